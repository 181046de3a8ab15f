// Start-up handshake with the host and destruction on request.
#include "lm_alg.h"

#include "ProgAPI.h"

namespace {

const char kNoFile[] = "file_info_unavailable";

union Signal {
  ose::SIGSELECT sig_no;
  AlgConnectSig connect;
};

}  // namespace

void LmAlgInit() {
  static const ose::SIGSELECT kConnectOnly[] = {1, ALG_CONNECT_SIG};
  static const ose::SIGSELECT kAny[] = {0};

  TWAlgorithm* alg = AlgoCreate();
  if (!alg) {
    ose::dbgprintf("LmAlgInit():  Unable to create algorithm.\n");
  } else {
    ose::SIGNAL* req = ose::zzreceive(kConnectOnly, kNoFile, 0);
    ose::dbgprintf("LmAlgInit():  Received ptr to ProgAPI\n");
    alg->ProgApiPtrSet(static_cast<ProgAPI*>(reinterpret_cast<Signal*>(req)->connect.ptr));

    ose::SIGNAL* reply = ose::alloc(sizeof(AlgConnectSig), ALG_CONNECT_SIG);
    reinterpret_cast<Signal*>(reply)->connect.ptr = alg;
    ose::zzsend(&reply, ose::zzsender(&req, kNoFile, 0), kNoFile, 0);
    ose::dbgprintf("LmAlgInit():  Sent ptr to TWAlgorithm.\n");
    ose::zzfree_buf(&req, kNoFile, 0);
  }

  for (;;) {
    ose::SIGNAL* sig = ose::zzreceive(kAny, kNoFile, 0);
    if (sig->sig_no == ALG_DESTRUCT_SIG) {
      if (alg) {
        TWAlgorithm::AlgorithmDestruct(alg);
        alg = nullptr;
      }
      ose::SIGNAL* reply = ose::alloc(sizeof(ose::SIGSELECT), ALG_DESTRUCT_SIG);
      ose::zzsend(&reply, ose::zzsender(&sig, kNoFile, 0), kNoFile, 0);
    } else {
      ose::dbgprintf("LmAlgInit(): Received unknown signal\n");
    }
    ose::zzfree_buf(&sig, kNoFile, 0);
  }
}
