// The load module's one process.
#include "lm_alg.h"

extern "C" {

const ose::ProcessDescriptor lm_process_table[] = {
    {"lm_alg_main", lm_alg_main, 4000, 13},
    {nullptr, nullptr, 0, 0},
};

void lm_alg_main() {
  LmAlgInit();
  // LmAlgInit never returns; should it, the process ends itself.
  ose::zzstop(ose::current_process(), "..\\main", 143);
}

}  // extern "C"
