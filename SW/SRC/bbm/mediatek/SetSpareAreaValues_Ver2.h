// Spare code 2 of the MediaTek schemes: three-byte inverted Hamming codes per
// 256 bytes and a two-byte code over the first spare bytes of a pattern page.
#pragma once
#include "lm_types.h"

namespace mtk {

// Code of data[0..255] into code[0..2]; 256 bytes of 0xFF give 7F F7 FF.
void make_ecc_256_ECC2(unsigned char* code, const unsigned char* data);
// Code of data[0..7] into code[0..1]; eight bytes of 0xFF give 7F 7F.
void make_ecc_8_ECC2(unsigned char* code, const unsigned char* data);

// Spare code 2 of one raw page (the value is not written); main_words as for
// spare code 1. Nothing is written past spare_bytes.
void SetSpareAreaValues_Ver2(const unsigned char* data, unsigned char* spare, bool pattern, int value,
                             u32 main_words, u32 spare_bytes);

}  // namespace mtk
