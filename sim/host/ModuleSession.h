// The host's side of a module's life: load (a module file through the OS
// stand-in, or the module code linked into this program), the connect
// handshake that hands over the host interface and returns the algorithm
// object, and the destruct request at the end.
#pragma once
#include <string>

#include "ProgAPI.h"
#include "ose.h"

class TWAlgorithm;

namespace simhost {

class ModuleSession {
 public:
  ModuleSession() = default;
  ~ModuleSession();
  ModuleSession(const ModuleSession&) = delete;
  ModuleSession& operator=(const ModuleSession&) = delete;

  // Loads and starts a module file. False with the reason in `error`.
  bool LoadFile(const std::string& path, std::string* error);
  // Starts the module code linked into this program as its process.
  bool StartLinked(ose::OSENTRYPOINT entry, std::string* error);

  // Sends the host interface (signal 3) and waits for the algorithm object.
  // Returns null when no answer came within the time-out.
  TWAlgorithm* Connect(ProgAPI* api, unsigned timeout_ms = 5000);
  // Sends signal 4 and waits for its acknowledgement.
  bool Destruct(unsigned timeout_ms = 5000);
  // Ends the module's process and unloads it.
  void Stop();

  ose::PROCESS ModuleProcess() const { return proc_; }
  TWAlgorithm* Algorithm() const { return alg_; }

 private:
  bool FindProcess(std::string* error);

  ose::PROCESS proc_ = 0;
  TWAlgorithm* alg_ = nullptr;
  bool loaded_file_ = false;
  bool started_ = false;
};

}  // namespace simhost
