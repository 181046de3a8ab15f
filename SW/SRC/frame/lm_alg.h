// Module entry: the algorithm process, the start-up handshake and the factory.
#pragma once
#include "TWAlgorithm.h"
#include "ose.h"

TWAlgorithm* AlgoCreate();
void LmAlgInit();

// Signals of the start-up handshake.
constexpr ose::SIGSELECT ALG_CONNECT_SIG = 3;
constexpr ose::SIGSELECT ALG_DESTRUCT_SIG = 4;

struct AlgConnectSig {
  ose::SIGSELECT sig_no;
  void* ptr;  // host: ProgAPI*; reply: the algorithm's TWAlgorithm interface
};

extern "C" {
void lm_alg_main();
// The module's processes, ended by an entry with a null name.
extern const ose::ProcessDescriptor lm_process_table[];
}
