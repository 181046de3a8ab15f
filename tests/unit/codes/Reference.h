// Plain reference arithmetic for the code tests, written independently of the
// module's engines: table-based GF(2^m), generators as products over their
// roots, and bit- or symbol-serial long division.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace ref {

using Bits = std::vector<uint8_t>;  // one 0/1 per entry

struct Field {
  Field(int m, uint32_t poly);
  uint32_t Mul(uint32_t a, uint32_t b) const;
  uint32_t Alpha(uint64_t e) const { return exp[e % n]; }
  int m;
  uint32_t n;  // 2^m - 1
  std::vector<uint32_t> exp, log;
};

// Exponents e of all roots alpha^e of the binary BCH generator: the union of
// the cyclotomic cosets of 1 .. 2t, ascending.
std::vector<uint32_t> BchRoots(const Field& f, int t);
// prod (x + alpha^e) over the roots; coefficient of x^i at index i (must be 0/1).
Bits BchGenerator(const Field& f, int t);
// Remainder of msg(x) * x^D mod g(x); msg[0] is the highest-order coefficient.
// Result index i = coefficient of x^i.
Bits Remainder(const Bits& msg, const Bits& g);
// Value at alpha^j of the binary polynomial with c[i] the coefficient of x^i.
uint32_t EvalBinary(const Field& f, const Bits& c, uint32_t j);

// Bits of bytes, in the given order within each byte.
Bits BytesMsbFirst(const uint8_t* p, size_t n);
Bits BytesLsbFirst(const uint8_t* p, size_t n);

// Reed-Solomon generator prod_{j=1..nroots} (x + alpha^j), index i = x^i.
std::vector<uint32_t> RsGenerator(const Field& f, int nroots);
// Remainder of sym(x) x^nroots mod g(x); sym[0] highest order; index i = x^i.
std::vector<uint32_t> RsRemainder(const Field& f, const std::vector<uint32_t>& sym,
                                  const std::vector<uint32_t>& g);
// Value at alpha^j of the polynomial with c[i] the coefficient of x^i.
uint32_t Eval(const Field& f, const std::vector<uint32_t>& c, uint32_t j);

std::vector<uint8_t> Hex(const std::string& text);  // "0a 1B ..." -> bytes
std::vector<uint8_t> RandomBytes(size_t n, uint32_t seed);

}  // namespace ref
