// MediaTek sector code: four bytes of line and column parities over 512 bytes,
// and the spare layout built on it (spare code 1) that the MediaTek schemes
// write into every page they generate.
#pragma once
#include "lm_types.h"

namespace mtk {

// Code of data[0..511] into code[0..3]; 512 bytes of 0xFF give 00 00 00 00.
void GetECCVal(const unsigned char* data, unsigned char* code);

// Spare code 1 of one raw page: `data` is the main area, `spare` the spare area
// of `spare_bytes` bytes; main_words is the main area in bus words (2048 selects
// the four-sector layout). A pattern page carries `value` instead of the sum.
void SetSpareAreaValues(const unsigned char* data, unsigned char* spare, bool pattern, int value, u32 main_words,
                        u32 spare_bytes);

// Spare byte 0 is this device's bad-block mark: a code byte there would make
// the block read bad at the next scan and to the target. Runs `write` (a spare
// code into `spare`) and puts the page's own byte back there.
template <class Write>
void KeepingMarkByte(unsigned char* spare, Write&& write) {
  const unsigned char mark = spare[0];
  write();
  spare[0] = mark;
}

}  // namespace mtk
