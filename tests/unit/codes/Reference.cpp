/*
 * Computes field tables, generator polynomials and remainders by plain schoolbook steps, to check
 * the codes under test against. A Field is built first, and the generator and evaluation functions
 * multiply through its tables. Messages run from the highest order down, while generators,
 * remainders and evaluated polynomials are indexed by power, so a codeword needs its message
 * reversed before it is evaluated.
 */
#include "Reference.h"

#include <cstdlib>
#include <random>
#include <set>
#include <sstream>
#include <stdexcept>

namespace ref {

Field::Field(int m_, uint32_t poly) : m(m_), n((1u << m_) - 1), exp(2 * ((1u << m_) - 1)), log(1u << m_) {
  uint32_t v = 1;
  for (uint32_t i = 0; i < n; ++i) {
    // The powers are stored twice in a row so that Mul can index with the sum of two logs, at most
    // 2n - 2, without a modulo.
    exp[i] = exp[i + n] = v;
    log[v] = i;
    v <<= 1;
    if (v >> m) v ^= poly;
  }
  if (v != 1) throw std::runtime_error("polynomial not primitive");
}

uint32_t Field::Mul(uint32_t a, uint32_t b) const {
  // Zero has no logarithm; its table entry is just the initial 0 and must not be used.
  if (!a || !b) return 0;
  return exp[log[a] + log[b]];
}

std::vector<uint32_t> BchRoots(const Field& f, int t) {
  std::set<uint32_t> roots;
  for (uint32_t i = 1; i <= static_cast<uint32_t>(2 * t); ++i) {
    uint64_t e = i;
    // Doubling an exponent m times walks its whole coset: 3 gives 6, 12, 24 and so on, modulo n.
    // The set drops exponents reached from several starts.
    for (int j = 0; j < f.m; ++j, e = (e * 2) % f.n) roots.insert(static_cast<uint32_t>(e));
  }
  return {roots.begin(), roots.end()};
}

Bits BchGenerator(const Field& f, int t) {
  std::vector<uint32_t> g{1};
  for (uint32_t e : BchRoots(f, t)) {
    const uint32_t a = f.Alpha(e);
    // Multiplies g by (x + a): each coefficient moves up one power and is added, times a, at its
    // old place.
    std::vector<uint32_t> h(g.size() + 1, 0);
    for (size_t i = 0; i < g.size(); ++i) {
      h[i + 1] ^= g[i];
      h[i] ^= f.Mul(a, g[i]);
    }
    g.swap(h);
  }
  Bits out;
  for (uint32_t c : g) {
    // Complete cosets multiply out to coefficients 0 and 1, so anything else means the root set is
    // wrong.
    if (c > 1) throw std::runtime_error("generator not binary");
    out.push_back(static_cast<uint8_t>(c));
  }
  return out;
}

Bits Remainder(const Bits& msg, const Bits& g) {
  const size_t d = g.size() - 1;
  // Long division of msg(x) x^d: work on the full dividend, highest first.
  Bits w(msg);
  w.resize(msg.size() + d, 0);
  // The leading coefficient of g is 1, so each step clears w[i] and the last d entries are left as
  // the remainder.
  for (size_t i = 0; i < msg.size(); ++i)
    if (w[i])
      for (size_t k = 0; k <= d; ++k) w[i + k] ^= g[d - k];
  Bits r(d);
  for (size_t i = 0; i < d; ++i) r[i] = w[w.size() - 1 - i];
  return r;
}

uint32_t EvalBinary(const Field& f, const Bits& c, uint32_t j) {
  uint32_t s = 0;
  for (size_t i = 0; i < c.size(); ++i)
    if (c[i]) s ^= f.Alpha(static_cast<uint64_t>(i) * j);
  return s;
}

Bits BytesMsbFirst(const uint8_t* p, size_t n) {
  Bits b;
  for (size_t i = 0; i < n; ++i)
    for (int k = 7; k >= 0; --k) b.push_back((p[i] >> k) & 1);
  return b;
}

Bits BytesLsbFirst(const uint8_t* p, size_t n) {
  Bits b;
  for (size_t i = 0; i < n; ++i)
    for (int k = 0; k < 8; ++k) b.push_back((p[i] >> k) & 1);
  return b;
}

std::vector<uint32_t> RsGenerator(const Field& f, int nroots) {
  std::vector<uint32_t> g{1};
  for (int j = 1; j <= nroots; ++j) {
    std::vector<uint32_t> h(g.size() + 1, 0);
    for (size_t i = 0; i < g.size(); ++i) {
      h[i + 1] ^= g[i];
      h[i] ^= f.Mul(f.Alpha(j), g[i]);
    }
    g.swap(h);
  }
  return g;
}

std::vector<uint32_t> RsRemainder(const Field& f, const std::vector<uint32_t>& sym,
                                  const std::vector<uint32_t>& g) {
  const size_t d = g.size() - 1;
  std::vector<uint32_t> w(sym);
  w.resize(sym.size() + d, 0);
  // The symbol is copied first because the step k = 0 clears w[i] while later steps still need it.
  for (size_t i = 0; i < sym.size(); ++i)
    if (const uint32_t c = w[i])
      for (size_t k = 0; k <= d; ++k) w[i + k] ^= f.Mul(c, g[d - k]);
  std::vector<uint32_t> r(d);
  for (size_t i = 0; i < d; ++i) r[i] = w[w.size() - 1 - i];
  return r;
}

uint32_t Eval(const Field& f, const std::vector<uint32_t>& c, uint32_t j) {
  uint32_t s = 0;
  for (size_t i = 0; i < c.size(); ++i) s ^= f.Mul(c[i], f.Alpha(static_cast<uint64_t>(i) * j));
  return s;
}

std::vector<uint8_t> Hex(const std::string& text) {
  std::istringstream in(text);
  std::vector<uint8_t> out;
  std::string tok;
  while (in >> tok) out.push_back(static_cast<uint8_t>(std::strtoul(tok.c_str(), nullptr, 16)));
  // Tokens are split at white space and read in base 16, so each byte needs its own token.
  return out;
}

std::vector<uint8_t> RandomBytes(size_t n, uint32_t seed) {
  // The generator's sequence is fixed by the C++ standard, so a seed gives the same bytes on each
  // platform.
  std::mt19937 rng(seed);
  std::vector<uint8_t> v(n);
  for (auto& b : v) b = static_cast<uint8_t>(rng());
  return v;
}

}  // namespace ref
