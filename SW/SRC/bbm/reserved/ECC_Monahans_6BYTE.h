// Six-byte spare-area code of a 512-byte sector as the Monahans boot code
// checks it: the sector read as 256 16-bit words, each word split into its
// even and its odd bits, and one 256-value Hamming code over each half, the
// two codes' parities interleaved bit by bit.
#pragma once

// type: bytes per bus word; 1 takes each word low byte first, 2 high byte first.
void ECC_Monahans_6BYTE(const unsigned char* data, unsigned char* code, unsigned char type);
