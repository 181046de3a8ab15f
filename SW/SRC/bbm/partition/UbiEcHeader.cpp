#include "bbm/partition/UbiEcHeader.h"

#include <cstring>

#include "ByteOrder.h"
#include "bbm/Crc32.h"

namespace ubi {

void ReverseWords(u8* p, u32 len) {
  for (u32 i = 0; i + 4 <= len; i += 4) {
    u8 t = p[i];
    p[i] = p[i + 3];
    p[i + 3] = t;
    t = p[i + 1];
    p[i + 1] = p[i + 2];
    p[i + 2] = t;
  }
}

void BuildEcHeader(u8* out, WordOrder order, u32 vid_hdr_offset, u32 data_offset, const u8 seq[4]) {
  std::memset(out, 0, kEcHeaderBytes);
  bo::PutBE32(out + 0, kEcMagic);
  out[4] = 1;  // version; bytes 5..7 padding, 8..15 erase counter 0
  bo::PutBE32(out + 16, vid_hdr_offset);
  bo::PutBE32(out + 20, data_offset);
  std::memcpy(out + 24, seq, 4);
  // The sequence bytes are given in the stored form: bring them to the
  // big-endian form before the CRC.
  if (order == WordOrder::kWordsReversed) ReverseWords(out + 24, 4);
  bo::PutBE32(out + 60, crc::Crc32(0xFFFFFFFFu, out, 60));
  if (order == WordOrder::kWordsReversed) ReverseWords(out, kEcHeaderBytes);
}

}  // namespace ubi
