// One job of the command-line host.
#pragma once
#include <ostream>
#include <string>
#include <vector>

namespace nandjob {

struct Options {
  std::string module_path = NANDJOB_DEFAULT_MODULE;
  std::string image_path;
  std::string settings_path;
  std::vector<std::string> settings;  // NAME=VALUE
  std::vector<int> sockets;
  std::vector<std::string> ops;
  std::string log_path;
  bool demo = false;
  bool echo = false;
};

bool IsOperation(const std::string& name);
std::string OperationNames();
std::vector<std::string> DemoOperations();

// Runs the job; returns the process exit code (0: every step passed).
int Run(const Options& opt, std::ostream& out, std::ostream& err);

}  // namespace nandjob
