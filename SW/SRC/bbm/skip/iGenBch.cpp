#include "bbm/skip/iGenBch.h"

#include "bbm/BchEncoder.h"

namespace vrl {

bool iGenBch(const u8* data, u8* spare) {
  const ecc::BchEncoder* bch = ecc::BchCode(0x4443, 12);
  if (!bch || bch->ParityBytes() != kCodeBytes) return false;
  ecc::BchRegister r;
  bch->Feed(r, data, kChunkDataBytes, ecc::BitOrder::kLsbFirst);
  bch->Feed(r, spare, kMsgSpareBytes, ecc::BitOrder::kLsbFirst);
  bch->Pack(r, spare + kMsgSpareBytes, kCodeBytes, ecc::ParityPacking::kLsbFirst);
  return true;
}

}  // namespace vrl
