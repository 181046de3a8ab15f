#include "bbm/bbt/BCH12.h"

#include "bbm/skip/SkipBchCodes.h"

void BCH12::Encode(const u8* data, u32 len, u8* code) {
  bch_ecc(data, static_cast<int>(len), code, static_cast<int>(kCodeBytes), 12);
}
