#include "bbm/skip/BBMgr_Segger_StorageLayer.h"

#include <cstring>
#include <utility>

#include "LM_Phapi.h"
#include "bbm/skip/FS__ECC256_Calc.h"
#include "bbm/skip/Refusal.h"
#include "ose.h"

namespace {
const char kFile[] = "..\\BBMgr_Segger_StorageLayer";
const char kPageRefusal[] = "Current only support 2048 bytes devices.";
const char kNoMemory[] = "Malloc is not successful.\n";
constexpr u32 kMainBytes = 2048;
constexpr u32 kUnits = kMainBytes / segger::kEcc256Bytes;
// Spare offset each unit's code is written at (then its 16-bit pairs swapped).
constexpr u32 kCodeAt[kUnits] = {13, 8, 29, 24, 45, 40, 61, 56};
}  // namespace

BBMgr_Segger_StorageLayer::BBMgr_Segger_StorageLayer(u32 dev_blocks, u32 img_blocks, u32 pages_per_blk,
                                                     u32 blk_bad_max, u32 page_size, u32 spare_sz,
                                                     FlashProgAPI* flashapi_p, unsigned char dev_word_bits,
                                                     u32 die_avail_start, u32 die_data_start, u32 die_avail_end,
                                                     u32 die_data_end, u32 whole_avail_size, u32 bad_blk_mark_offset)
    : BBMgr_Skip(dev_blocks, img_blocks, pages_per_blk, blk_bad_max, page_size, spare_sz, flashapi_p, dev_word_bits,
                 die_avail_start, die_data_start, die_avail_end, die_data_end, whole_avail_size,
                 bad_blk_mark_offset) {
  ose::dbgprintf("BBMgr_Segger_StorageLayer: Ctor\n");
}

BBMgr_Segger_StorageLayer::~BBMgr_Segger_StorageLayer() {
  ose::dbgprintf("BBMgr_Segger_StorageLayer: dtor\n");
  for (auto& p : m_pPageBuf) {
    m_flashapi_p->MemFree(p);
    p = nullptr;
  }
}

BadBlockMgr* BBMgr_Segger_StorageLayer::Construct(BB_SCHEME_PARAMS* params) {
  return PlaceScheme<BBMgr_Segger_StorageLayer>(params);
}

void BBMgr_Segger_StorageLayer::Initialize() {
  BadBlockMgr::Initialize();
  m_refusal = nullptr;
  // The code placement is laid out for eight units: any other main area is refused.
  if (m_mainarea_sz_bytes != kMainBytes) {
    LM_Phapi::ExcErrorMsg(553, __LINE__, kFile, kPageRefusal);
    m_refusal = kPageRefusal;
  }
  for (auto& p : m_pPageBuf) {
    if (!p) p = static_cast<unsigned char*>(m_flashapi_p->MemAlloc(m_rawpage_sz_bytes));
    if (!p) {
      if (!m_refusal) {
        LM_Phapi::ExcErrorMsg(553, __LINE__, kFile, kNoMemory);
        m_refusal = kNoMemory;
      }
      continue;
    }
    std::memset(p, 0xFF, m_rawpage_sz_bytes);
  }
}

int BBMgr_Segger_StorageLayer::BadBlocksReadNotify() {
  if (m_refusal) return refusal::FailEverySocket(*this, m_refusal);
  return BadBlockMgr::BadBlocksReadNotify();
}

int BBMgr_Segger_StorageLayer::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4],
                                           ImagePageInfo& info) {
  BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  mode = DATA_MODE_COMMON;
  if (blk != 0) return 0;
  unsigned char* buf = m_refusal ? nullptr : m_pPageBuf[0];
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

BBM_REGISTER_SCHEME("Skip with Segger StorageLayer", 0x136, "..\\BBMgr_Segger_StorageLayer",
                    &BBMgr_Segger_StorageLayer::Construct)
