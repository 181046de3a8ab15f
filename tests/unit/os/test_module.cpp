// A small load module for the loader tests: it records whether its process
// existed when its static initialiser ran, answers a connect request (3) by
// echoing the pointer, acknowledges 4, stops itself on 5 and logs the rest.
#include "ose.h"
#include "simos.h"

namespace {

struct PtrSignal {
  ose::SIGSELECT sig_no;
  void* ptr;
};

struct Init {
  Init() { ose::dbgprintf("init: lm_alg_main %s\n", simos::FindProcess("lm_alg_main") ? "created" : "missing"); }
} g_init;

const ose::SIGSELECT kConnect[] = {1, 3};
const ose::SIGSELECT kAny[] = {0};

void Main() {
  ose::dbgprintf("run\n");
  ose::SIGNAL* req = ose::zzreceive(kConnect, "file_info_unavailable", 0);
  ose::SIGNAL* rep = ose::alloc(sizeof(PtrSignal), 3);
  reinterpret_cast<PtrSignal*>(rep)->ptr = reinterpret_cast<PtrSignal*>(req)->ptr;
  ose::zzsend(&rep, ose::zzsender(&req, "file_info_unavailable", 0), "file_info_unavailable", 0);
  ose::zzfree_buf(&req, "file_info_unavailable", 0);
  for (;;) {
    ose::SIGNAL* sig = ose::zzreceive(kAny, "file_info_unavailable", 0);
    if (sig->sig_no == 4) {
      ose::SIGNAL* ack = ose::alloc(4, 4);
      ose::zzsend(&ack, ose::zzsender(&sig, "file_info_unavailable", 0), "file_info_unavailable", 0);
    } else if (sig->sig_no == 5) {
      ose::zzfree_buf(&sig, "file_info_unavailable", 0);
      ose::zzstop(ose::current_process(), "..\\main", 143);
      ose::dbgprintf("after stop\n");
      return;
    } else {
      ose::dbgprintf("unknown %u\n", sig->sig_no);
    }
    ose::zzfree_buf(&sig, "file_info_unavailable", 0);
  }
}

}  // namespace

extern "C" {
extern const ose::ProcessDescriptor lm_process_table[];
const ose::ProcessDescriptor lm_process_table[] = {{"lm_alg_main", Main, 4000, 13}, {nullptr, nullptr, 0, 0}};
}
