#include "bbm/skip/BBMgr_Segger_StorageLayer.h"

#include <cstring>
#include <utility>

#include "bbm/skip/FS__ECC256_Calc.h"
#include "ose.h"

BBM_REGISTER_SCHEME("Skip with Segger StorageLayer", 0x136, "..\\BBMgr_Segger_StorageLayer",
                    &BBMgr_Segger_StorageLayer::Construct)

namespace {
const char kPageRefusal[] = "Current only support 2048 bytes devices.";
const char kNoMemory[] = "Malloc is not successful.\n";
constexpr u32 kMainBytes = 2048;
constexpr u32 kUnits = kMainBytes / segger::kEcc256Bytes;
// Spare offset each unit's code is written at (then its 16-bit pairs swapped).
constexpr u32 kCodeAt[kUnits] = {13, 8, 29, 24, 45, 40, 61, 56};
}  // namespace

void BBMgr_Segger_StorageLayer::AfterPlacement() {
  BBMgr_Skip::AfterPlacement();
  ose::dbgprintf("BBMgr_Segger_StorageLayer: Ctor\n");
}

BBMgr_Segger_StorageLayer::~BBMgr_Segger_StorageLayer() { ose::dbgprintf("BBMgr_Segger_StorageLayer: dtor\n"); }

BadBlockMgr* BBMgr_Segger_StorageLayer::Construct(BB_SCHEME_PARAMS* params) {
  return PlaceScheme<BBMgr_Segger_StorageLayer>(params);
}

void BBMgr_Segger_StorageLayer::Initialize() {
  BadBlockMgr::Initialize();
  m_refusal = nullptr;
  // The code placement is laid out for eight units: any other main area is refused.
  if (m_mainarea_sz_bytes != kMainBytes) {
    SchemeRaise(bbm_err::kParameter, __LINE__, kPageRefusal);
    m_refusal = kPageRefusal;
  }
  for (auto& p : m_pPageBuf) {
    if (!p) p.Alloc(m_flashapi_p, m_rawpage_sz_bytes);
    if (!p) {
      if (!m_refusal) {
        SchemeRaise(bbm_err::kParameter, __LINE__, kNoMemory);
        m_refusal = kNoMemory;
      }
      continue;
    }
    std::memset(p, 0xFF, m_rawpage_sz_bytes);
  }
}

int BBMgr_Segger_StorageLayer::BadBlocksReadNotify() {
  if (m_refusal) return RefuseAllSockets(m_refusal);
  return BadBlockMgr::BadBlocksReadNotify();
}

int BBMgr_Segger_StorageLayer::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4],
                                           ImagePageInfo& info) {
  BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  mode = DATA_MODE_COMMON;
  if (blk != 0) return 0;
  unsigned char* buf = m_refusal ? nullptr : m_pPageBuf[0].get();
  const unsigned char* src = data[0];
  if (buf && src) {
    std::memcpy(buf, src, m_rawpage_sz_bytes);
    unsigned char* spare = buf + kMainBytes;
    for (u32 i = 0; i < kUnits; ++i) {
      const u32 ecc = segger::FS__ECC256_Calc(src + segger::kEcc256Bytes * i);
      unsigned char* c = spare + kCodeAt[i];
      c[0] = segger::EccHi(ecc);
      c[1] = segger::EccLo(ecc);
      c[2] = segger::EccTop(ecc);
      unsigned char* w = spare + (kCodeAt[i] & ~1u);
      std::swap(w[0], w[1]);
      std::swap(w[2], w[3]);
    }
  } else {
    buf = nullptr;
  }
  for (int i = 0; i < MAX_SOCKET_NUM; ++i) data[i] = buf;
  return 0;
}
