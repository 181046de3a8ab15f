// Throughput of the spare-area codes: bytes encoded per second, for one chunk
// of each code and for a 4096-byte page coded chunk by chunk.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <vector>

#include "bbm/BchEncoder.h"
#include "bbm/EccGen3.h"
#include "bbm/Hamming.h"
#include "bbm/bbt/CalcBCH8m3ECC.h"
#include "bbm/bbt/Ecc_bch_1kIn_Out32Byte.h"
#include "bbm/bbt/nand_calculate_ecc_BRCM_bch.h"
#include "bbm/controller/ComputeNFC_ECC.h"
#include "bbm/controller/ReedSolomonECC.h"
#include "bbm/controller/make_ecc_512byte.h"
#include "bbm/imx/BCH_8bits_m13.h"
#include "bbm/reserved/Monahans_BCH.h"
#include "ose.h"

namespace ose {
// Stands in for the debug print that the linked code may call, so no output time gets into the
// measurements.
void dbgprintf(const char*, ...) {}
}  // namespace ose

namespace {

constexpr size_t kPage = 4096;

// The seed is fixed, so each run codes the same bytes and results can be compared.
std::vector<unsigned char> Data(size_t n) {
  std::mt19937 rng(1);
  std::vector<unsigned char> v(n);
  for (auto& b : v) b = static_cast<unsigned char>(rng());
  return v;
}

// chunk: bytes one call codes; calls: calls per iteration (1, or a page's worth).
template <class Fn>
void Run(benchmark::State& state, size_t chunk, size_t calls, Fn fn) {
  // The 64 extra bytes leave 16 before the first chunk and 48 after the last one.
  auto d = Data(chunk * calls + 64);
  unsigned char out[128];  // the widest parity: t = 40 over GF(2^14), 70 bytes
  for (auto _ : state) {
    for (size_t i = 0; i < calls; ++i) fn(d.data() + 16 + i * chunk, out);
    // Without these two the compiler could drop the coding, as nothing else reads the parity.
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * chunk * calls));
}

// Registers two benchmarks per code: a single chunk and a page's worth of chunks. The lambdas run
// long after this function has returned, so they hold chunk and fn by value.
void Register(const char* name, size_t chunk, void (*fn)(const unsigned char*, unsigned char*)) {
  char one[128], page[128];
  std::snprintf(one, sizeof one, "%s/chunk%zu", name, chunk);
  std::snprintf(page, sizeof page, "%s/page4096", name);
  benchmark::RegisterBenchmark(one, [=](benchmark::State& s) { Run(s, chunk, 1, fn); });
  benchmark::RegisterBenchmark(page, [=](benchmark::State& s) {
    // The number of calls is rounded up, so a page run may code more than 4096 bytes: chunks of
    // 519 take 8 calls, 4152 bytes. Run counts the bytes really coded, so the rates stay
    // comparable.
    Run(s, chunk, (kPage + chunk - 1) / chunk, fn);
  });
}

// This and the wrappers below bring each code to the one signature that Register takes. Here the
// result is returned by value and dropped, and out stays untouched.
void Hamming3(const unsigned char* d, unsigned char*) { EccGen3(d, false); }
void HammingNfc(const unsigned char* d, unsigned char* o) {
  // Only the low byte of the result is kept, enough to make use of it.
  o[0] = static_cast<unsigned char>(make_ecc_512byte(d));
}
void Rs9(const unsigned char* d, unsigned char* o) { calc_ecc(d, o); }
void Rs10(const unsigned char* d, unsigned char* o) { Compute512_ReedSolomon(d, o); }
void ImxBch8(const unsigned char* d, unsigned char* o) { BCH_8bits_m13(d, o, 512); }
void Bch18(const unsigned char* d, unsigned char* o) { Ecc_bch_1kIn_Out32Byte(d, o); }
void Bch4(const unsigned char* d, unsigned char* o) {
  nand_calculate_ecc_BRCM_bch(d, o, 14, 4224, 4168, 4, 521, 7);
}
void Bch8Calc(const unsigned char* d, unsigned char* o) { CalcBCH8m3ECC(8, 4096, 0, d, o); }
void Bch12Calc(const unsigned char* d, unsigned char* o) { CalcBCH8m3ECC(12, 4096, 0, d, o); }
void Bch40Calc(const unsigned char* d, unsigned char* o) { CalcBCH8m3ECC(40, 4096, 1, d, o); }
void BootRom(const unsigned char* d, unsigned char* o) { CalBootRomEcc(d, o); }

// The initialiser runs before main, so the benchmarks are known when the library starts them. The
// value itself has no other use.
const bool registered = [] {
  // The chunk size is given by hand and sets both the step between calls and the reported bytes,
  // so it has to match what the wrapper codes per call.
  Register("Hamming_EccGen3", 512, Hamming3);
  Register("Hamming_make_ecc_512byte", 512, HammingNfc);
  Register("RS_GF512_calc_ecc", 519, Rs9);
  Register("RS_GF1024_Compute512", 512, Rs10);
  Register("BCH8_m13_iMX", 512, ImxBch8);
  Register("BCH18_m14_1k", 1024, Bch18);
  Register("BCH4_m14_BRCM", 521, Bch4);
  Register("BCH8_m13_CalcBCH8m3ECC", 512, Bch8Calc);
  Register("BCH12_m13_CalcBCH8m3ECC", 512, Bch12Calc);
  Register("BCH40_m14_CalcBCH8m3ECC_nibble", 512, Bch40Calc);
  Register("BCH16_m15_BootRom", 2080, BootRom);
  // The shared codes by field, t and unit, as the schemes call them.
  for (unsigned poly : {0x201Bu, 0x5803u})
    for (unsigned t : {4u, 8u, 12u, 16u, 24u, 40u})
      for (size_t unit : {512u, 1024u, 4096u}) {
        char name[96];
        // Gives names such as BchCode_0x201b_t8/unit512; two polynomials, six strengths and three
        // units make 36 benchmarks.
        std::snprintf(name, sizeof name, "BchCode_%#x_t%u/unit%zu", poly, t, unit);
        benchmark::RegisterBenchmark(name, [=](benchmark::State& st) {
          // The code is looked up when the benchmark runs, not at registration. A pair without a
          // code gives null and is reported as skipped with an error, while the others go on.
          const ecc::BchEncoder* code = ecc::BchCode(poly, t);
          if (!code) {
            st.SkipWithError("no such code");
            return;
          }
          Run(st, unit, 1, [code, unit](const unsigned char* d, unsigned char* o) {
            // Each call starts with a new register, so no parity state carries over from the call
            // before. Feed has to take in the whole unit before Pack writes the parity.
            ecc::BchRegister r;
            code->Feed(r, d, unit);
            code->Pack(r, o, code->ParityBytes(), ecc::ParityPacking::kMsbFirst);
          });
        });
      }
  benchmark::RegisterBenchmark("HammingSum/unit512", [](benchmark::State& st) {
    // Eight units of 512 bytes make up one 4096-byte page per iteration.
    Run(st, 512, 8, [](const unsigned char* d, unsigned char* o) {
      const ecc::HammingSums h = ecc::HammingSum(d, 512);
      // The three sums are folded into one byte so that each of them counts as used.
      o[0] = static_cast<unsigned char>(h.odd_lines ^ h.total ^ h.columns);
    });
  });
  return true;
}();

}  // namespace
