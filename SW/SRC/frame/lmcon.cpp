// The two data blocks that the host's loader reads from the module file: the
// load-module configuration (.lmcon) and the algorithm signature (.algo_sig).
// No code of the module reads them; they are kept by `used`/`retain` and built
// byte by byte so that every word is big-endian whatever the build host.
#include "lm_types.h"

#ifndef NAND_COMPILER_ID
#define NAND_COMPILER_ID "unknown"
#endif

namespace lmcon {
// A block of raw bytes, as the loader reads it.
template <u32 N>
struct alignas(4) Bytes {
  u8 b[N];
};
}  // namespace lmcon

namespace {

using lmcon::Bytes;

constexpr u32 kConfigSize = 4164;
constexpr u32 kConfigTextCapacity = 4096;
constexpr u32 kConfigTextOffset = 68;
constexpr u32 kConfigLabelOffset = 36;

constexpr char kConfigText[] =
    "OSE_LM_IDENTITY=5B47E21A\n"
    "OSE_LM_STACK_SIZES=64,128,256,512,0x400,0x800,0x1000,0x2000\n"
    "OSE_LM_SIGNAL_SIZES=8,16,32,64,128,0x100,0x400,0x1000\n"
    "OSE_LM_POOL_SIZE=0x8000\n"
    "OSE_LM_SUPERVISOR_MODE=YES\n"
    "OSE_LM_MAIN_NAME=5B47E21A\n"
    "OSE_LM_MAIN_STACK_SIZE=0x1000\n"
    "OSE_LM_MAIN_PRIORITY=20\n";
constexpr u32 kConfigTextLen = sizeof(kConfigText) - 1;
static_assert(kConfigTextLen == 270, "configuration text length");

constexpr u32 kSigSize = 1052;
constexpr u32 kSigMagicField = 40;
constexpr u32 kSigTextCapacity = 1000;

// Build date and signature are placeholders; lmsign stamps them after linking.
constexpr char kSigText[] =
    "OS=OSE 4.3.1\n"
    "Compiler=" NAND_COMPILER_ID "\n"
    "Builddate=January 1 1970 00:00:00\n"
    "Encryption=1\n"
    "Signature=0000000000000000000000000000000000000000000000000000000000";
static_assert(sizeof(kSigText) - 1 <= kSigTextCapacity, "signature text too long");

constexpr void PutBE32(u8* p, u32 v) {
  p[0] = static_cast<u8>(v >> 24);
  p[1] = static_cast<u8>(v >> 16);
  p[2] = static_cast<u8>(v >> 8);
  p[3] = static_cast<u8>(v);
}

constexpr void PutText(u8* p, const char* s) {
  while (*s) *p++ = static_cast<u8>(*s++);
}

constexpr Bytes<kConfigSize> MakeConfiguration() {
  Bytes<kConfigSize> c{};
  PutBE32(c.b + 0, 0x2BAD4ADA);
  PutBE32(c.b + 4, kConfigTextCapacity);
  PutBE32(c.b + 8, kConfigTextLen);
  // Offset 20 holds the block's own load address; the loader fills it, the file carries 0.
  PutText(c.b + kConfigLabelOffset, "OSE load module");
  PutText(c.b + kConfigTextOffset, kConfigText);
  return c;
}

constexpr Bytes<kSigSize> MakeSignature() {
  Bytes<kSigSize> s{};
  PutText(s.b, "Vantorel Corporation Algorithm");
  PutText(s.b + kSigMagicField, kSigText);
  return s;
}

}  // namespace

extern "C" {
extern const lmcon::Bytes<4164> lm_configuration;
extern const lmcon::Bytes<1052> algo_signature;

__attribute__((section(".lmcon"), used, retain))
const lmcon::Bytes<4164> lm_configuration = MakeConfiguration();

__attribute__((section(".algo_sig"), used, retain))
const lmcon::Bytes<1052> algo_signature = MakeSignature();
}
