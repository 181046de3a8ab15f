// nandjob: the command-line host. Loads the module file through the stand-in
// OS, hands it the stand-in host interface, runs the requested operations on
// the simulated programmer and prints what the module said.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "FlashAlg64.h"
#include "host/ModuleSession.h"
#include "host/SimHost.h"
#include "os/simos.h"

#include "Job.h"

namespace {

std::vector<std::string> SplitList(const std::string& s) {
  std::vector<std::string> out;
  std::stringstream in(s);
  std::string item;
  while (std::getline(in, item, ','))
    if (!item.empty()) out.push_back(item);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  nandjob::Options opt;
  std::string sockets = "1,2,3,4";
  std::string ops;
  std::vector<std::string> sets;

  CLI::App app{"Runs a programming job on the simulated programmer with the load module."};
  app.add_option("--module", opt.module_path, "Load module file")->capture_default_str();
  app.add_option("--image", opt.image_path, "Image file (raw pages: data and spare bytes)");
  app.add_option("--settings", opt.settings_path, "Settings file of NAME=VALUE lines");
  app.add_option("--set", sets, "One setting NAME=VALUE (repeatable)");
  app.add_option("--sockets", sockets, "Sockets in use, e.g. 1,2,4")->capture_default_str();
  app.add_option("--ops", ops, "Operations in order: " + nandjob::OperationNames());
  app.add_option("--log", opt.log_path, "Also write the debug console and event log to this file");
  app.add_flag("--demo", opt.demo, "Run a short demonstration job");
  app.add_flag("--echo", opt.echo, "Echo the debug console while the job runs");
  CLI11_PARSE(app, argc, argv);

  for (const std::string& s : SplitList(sockets)) {
    int n = 0;
    if (std::sscanf(s.c_str(), "%d", &n) != 1 || n < 1 || n > 4) {
      std::cerr << "nandjob: bad socket \"" << s << "\" (sockets are 1 to 4)\n";
      return 2;
    }
    opt.sockets.push_back(n);
  }
  opt.settings = sets;
  opt.ops = SplitList(ops);
  if (opt.ops.empty()) opt.ops = opt.demo ? nandjob::DemoOperations() : std::vector<std::string>{};
  for (const std::string& o : opt.ops) {
    if (!nandjob::IsOperation(o)) {
      std::cerr << "nandjob: unknown operation \"" << o << "\" (" << nandjob::OperationNames() << ")\n";
      return 2;
    }
  }
  return nandjob::Run(opt, std::cout, std::cerr);
}
