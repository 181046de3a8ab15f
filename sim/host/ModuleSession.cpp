#include "ModuleSession.h"

#include "os/simos.h"

namespace simhost {

namespace {
constexpr ose::SIGSELECT kConnect = 3;
constexpr ose::SIGSELECT kDestruct = 4;

struct ConnectSig {
  ose::SIGSELECT sig_no;
  void* ptr;
};
}  // namespace

ModuleSession::~ModuleSession() { Stop(); }

bool ModuleSession::FindProcess(std::string* error) {
  proc_ = simos::FindProcess("lm_alg_main");
  if (!proc_ && error) *error = "the module's process lm_alg_main is not running";
  return proc_ != 0;
}

bool ModuleSession::LoadFile(const std::string& path, std::string* error) {
  simos::AttachCurrentThread("host");
  if (!simos::LoadModule(path, error)) return false;
  loaded_file_ = started_ = true;
  return FindProcess(error);
}

bool ModuleSession::StartLinked(ose::OSENTRYPOINT entry, std::string* error) {
  simos::AttachCurrentThread("host");
  proc_ = simos::CreateProcess("lm_alg_main", entry, 4000, 13);
  if (!proc_ || !simos::StartProcess(proc_)) {
    if (error) *error = "cannot start the module's process";
    return false;
  }
  started_ = true;
  return true;
}

TWAlgorithm* ModuleSession::Connect(ProgAPI* api, unsigned timeout_ms) {
  if (!proc_) return nullptr;
  ose::SIGNAL* sig = simos::Alloc(sizeof(ConnectSig), kConnect);
  reinterpret_cast<ConnectSig*>(sig)->ptr = api;
  simos::Send(&sig, proc_);
  static const ose::SIGSELECT kSel[] = {1, kConnect};
  ose::SIGNAL* reply = simos::ReceiveFor(kSel, timeout_ms);
  if (!reply) return nullptr;
  alg_ = static_cast<TWAlgorithm*>(reinterpret_cast<ConnectSig*>(reply)->ptr);
  simos::FreeBuf(&reply);
  return alg_;
}

bool ModuleSession::Destruct(unsigned timeout_ms) {
  if (!proc_) return false;
  ose::SIGNAL* sig = simos::Alloc(sizeof(ose::SIGSELECT), kDestruct);
  simos::Send(&sig, proc_);
  static const ose::SIGSELECT kSel[] = {1, kDestruct};
  ose::SIGNAL* reply = simos::ReceiveFor(kSel, timeout_ms);
  if (!reply) return false;
  simos::FreeBuf(&reply);
  alg_ = nullptr;
  return true;
}

void ModuleSession::Stop() {
  if (!started_) return;
  if (loaded_file_) {
    simos::UnloadModule();
  } else if (proc_) {
    simos::KillProcess(proc_);
    simos::JoinProcess(proc_);
  }
  started_ = loaded_file_ = false;
  proc_ = 0;
  alg_ = nullptr;
}

}  // namespace simhost
