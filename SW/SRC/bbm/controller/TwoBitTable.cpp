#include "bbm/controller/TwoBitTable.h"

#include <cstring>

namespace two_bit_table {

namespace {
const u8 kMainSig[kSignatureBytes] = {'B', 'b', 't', '0'};
const u8 kMirrorSig[kSignatureBytes] = {'1', 't', 'b', 'B'};
}  // namespace

const u8* Signature(int kind) {
  if (kind == kMain) return kMainSig;
  if (kind == kMirror) return kMirrorSig;
  return nullptr;
}

bool PutSignature(u8* at, int kind, u8 version) {
  const u8* sig = Signature(kind);
  if (!sig) return false;
  std::memcpy(at, sig, kSignatureBytes);
  at[kSignatureBytes] = version;
  return true;
}

int KindAt(const u8* at) {
  if (std::memcmp(at, kMainSig, kSignatureBytes) == 0) return kMain;
  if (std::memcmp(at, kMirrorSig, kSignatureBytes) == 0) return kMirror;
  return 0;
}

}  // namespace two_bit_table
