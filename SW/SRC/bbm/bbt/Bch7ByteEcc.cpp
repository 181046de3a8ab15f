#include "bbm/bbt/Bch7ByteEcc.h"

#include "bbm/skip/SkipBchCodes.h"

int ecc_caculator(const unsigned char* data, u32 len, unsigned char* code) {
  if (len > kBch7MaxData) return -1;
  bch_ecc(data, static_cast<int>(len), code, static_cast<int>(kBch7CodeBytes), 4);
  return 0;
}
