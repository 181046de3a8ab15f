// i.MX boot structures as a test image carries them, built from their layout
// alone: a firmware configuration block (checksum and one 5-bit check byte per
// FCB byte) and the settings of the boot-area partitions.
#pragma once
#include <string>
#include <vector>

#include "lm_types.h"

namespace imximage {

// The check byte of one FCB byte c (bits c0..c7).
inline u8 CheckByte(u8 c) {
  auto b = [c](int k) { return (c >> k) & 1; };
  const int p0 = b(6) ^ b(5) ^ b(3) ^ b(2);
  const int p1 = b(7) ^ b(5) ^ b(4) ^ b(2) ^ b(1);
  const int p2 = b(7) ^ b(6) ^ b(5) ^ b(1) ^ b(0);
  const int p3 = b(7) ^ b(4) ^ b(3) ^ b(0);
  const int p4 = b(6) ^ b(4) ^ b(3) ^ b(2) ^ b(1) ^ b(0);
  return static_cast<u8>(p0 | p1 << 1 | p2 << 2 | p3 << 3 | p4 << 4);
}

// Page bytes 12..1035 of an FCB page: the checksum (complemented byte sum of
// bytes 16..523, little-endian), 508 FCB bytes from `seed`, the check bytes.
inline std::vector<u8> Fcb(u8 seed = 0x5A) {
  std::vector<u8> f(1024);
  u32 sum = 0;
  for (u32 i = 4; i < 512; ++i) {
    f[i] = static_cast<u8>(seed + i * 37 + (i >> 3));
    sum += f[i];
  }
  sum = ~sum;
  for (int k = 0; k < 4; ++k) f[k] = static_cast<u8>(sum >> (8 * k));
  for (u32 i = 0; i < 512; ++i) f[512 + i] = CheckByte(f[i]);
  return f;
}
constexpr u32 kFcbAt = 12;

// "DBBT" at 14..17 and the size byte at 18 of a header page.
inline std::vector<u8> DbbtSignature(u8 size_byte = 0) { return {'D', 'B', 'B', 'T', size_byte}; }
constexpr u32 kDbbtSigAt = 14;

struct Part {
  u32 start, end, length;
};
// "QMP Partition N Start/End/Length" (and Attribute when asked) for the given
// partitions, the rest unused.
inline std::vector<std::string> Partitions(const std::vector<Part>& parts, bool attributes = false) {
  std::vector<std::string> s;
  for (u32 n = 1; n <= 16; ++n) {
    const std::string p = "QMP Partition " + std::to_string(n) + " ";
    const bool used = n <= parts.size();
    s.push_back(p + "Start=" + std::to_string(used ? parts[n - 1].start : 0xFFFFFFFFu));
    s.push_back(p + "End=" + std::to_string(used ? parts[n - 1].end : 0xFFFFFFFFu));
    s.push_back(p + "Length=" + std::to_string(used ? parts[n - 1].length : 0));
    if (attributes) s.push_back(p + "Attribute=0");
  }
  return s;
}
// FCB blocks 0..3, DBBT blocks 4..7, firmware from 8 (4 blocks).
inline std::vector<Part> BootArea() { return {{0, 3, 4}, {4, 7, 4}, {8, 99, 4}}; }

}  // namespace imximage
