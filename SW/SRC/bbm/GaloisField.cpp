#include "bbm/GaloisField.h"

namespace ecc {

namespace {

// Smallest member of the cyclotomic coset of e modulo n.
u32 CosetLeader(u32 e, u32 n) {
  u32 lead = e;
  for (u32 x = (2u * e) % n; x != e; x = (2u * x) % n)
    if (x < lead) lead = x;
  return lead;
}

// g ^= (src << shift) over words.
void XorShifted(u64* dst, const u64* src, u32 words, u32 shift) {
  const u32 ws = shift / 64, bs = shift % 64;
  for (u32 i = words; i-- > ws;) {
    u64 v = src[i - ws] << bs;
    if (bs && i - ws > 0) v |= src[i - ws - 1] >> (64 - bs);
    dst[i] ^= v;
  }
}

}  // namespace

u32 BchGeneratorBuild(const GaloisField& gf, u32 t, u64* g, u32 g_words) {
  const u32 n = gf.Order();
  const u32 m = gf.M();
  if (!g_words || m < 2 || m > 16 || t == 0 || 2 * t >= n) return 0;
  for (u32 i = 0; i < g_words; ++i) g[i] = 0;
  g[0] = 1;
  u32 degree = 0;
  u64 prod[32];
  if (g_words > 32) return 0;

  for (u32 j = 1; j < 2 * t; j += 2) {
    if (CosetLeader(j, n) != j) continue;
    // Minimal polynomial of alpha^j: product of (x + alpha^e) over its coset.
    u32 c[17] = {1};
    u32 dm = 0;
    u32 e = j;
    u32 a = gf.Alpha(j);  // alpha^e; squaring walks the coset
    do {
      if (dm == m) return 0;
      c[dm + 1] = c[dm];
      for (u32 i = dm; i > 0; --i) c[i] = c[i - 1] ^ gf.Mul(a, c[i]);
      c[0] = gf.Mul(a, c[0]);
      ++dm;
      e = (2u * e) % n;
      a = gf.Mul(a, a);
    } while (e != j);
    if (degree + dm >= 64 * g_words) return 0;
    for (u32 i = 0; i < g_words; ++i) prod[i] = 0;
    for (u32 i = 0; i <= dm; ++i) {
      if (c[i] > 1) return 0;  // not a binary polynomial: poly is not primitive
      if (c[i]) XorShifted(prod, g, g_words, i);
    }
    for (u32 i = 0; i < g_words; ++i) g[i] = prod[i];
    degree += dm;
  }
  return degree;
}

}  // namespace ecc
