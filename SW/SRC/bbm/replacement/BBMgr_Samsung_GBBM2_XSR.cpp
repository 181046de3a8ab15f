#include "bbm/replacement/BBMgr_Samsung_GBBM2_XSR.h"

#include <cstring>

#include "bbm/replacement/ECC_GenM.h"
#include "bbm/replacement/Gbbm22Model.h"
#include "ose.h"

BBM_REGISTER_SCHEME("Samsung GBBM2 XSR", 0x106, "..\\BBMgr_Samsung_GBBM2_XSR", &BBMgr_Samsung_GBBM2_XSR::Construct)

namespace {
constexpr unsigned char kLockedMapTag[4] = {0xFE, 0xFC, 0x00, 0x00};
constexpr unsigned char kPartiSignature[8] = {'P', 'A', 'R', 'T', 'I', 0, 0, 0};
constexpr unsigned char kErasedMark[4] = {0x01, 0xF8, 0x00, 0x00};
}  // namespace

BadBlockMgr* BBMgr_Samsung_GBBM2_XSR::Construct(BB_SCHEME_PARAMS* params) {
  return PlaceScheme<BBMgr_Samsung_GBBM2_XSR>(params);
}

void BBMgr_Samsung_GBBM2_XSR::AfterPlacement() { ose::dbgprintf("BBMgr_Samsung_GBBM2_XSR::ctor\n"); }

BBMgr_Samsung_GBBM2_XSR::~BBMgr_Samsung_GBBM2_XSR() { ose::dbgprintf("BBMgr_Samsung_GBBM2_XSR: dtor\n"); }

const char* BBMgr_Samsung_GBBM2_XSR::File() const { return kSchemeFile; }

void BBMgr_Samsung_GBBM2_XSR::InitializePartInfo() {
  const gbbm::PartitionArrays parts = gbbm22::PartitionsOf(*this);
  const u32 read = gbbm::ReadAllPartitions(*this, parts, kSchemeFile);
  for (u32 i = 0; i < read; ++i)
    ose::dbgprintf(
        "m_Partition = %d, m_dwDevicePartitionID = %4X, m_dwDevicePartitionAttribute = %4X, "
        "m_dwDevicePartitionStart = %4X, m_dwDevicePartitionLength = %4X, ",
        static_cast<int>(i), parts.id[i], parts.attribute[i], parts.start[i], parts.length[i]);
  m_partition_num = static_cast<unsigned char>(gbbm::CountWithStart(parts, read));
}

void BBMgr_Samsung_GBBM2_XSR::Initialize() {
  ose::dbgprintf("OK1 ");
  InitializePartInfo();
  ose::dbgprintf("OK1 ");
  if (!m_PartitionRecord) m_PartitionRecord.Alloc(m_flashapi_p, gbbm::kPartitionRecordBytes);
  if (m_PartitionRecord) std::memset(m_PartitionRecord, 0xFF, gbbm::kPartitionRecordBytes);
  gbbm2::Initialize(*this);
  if (!m_PartitionRecord) {
    SchemeRaise(bbm_err::kParameter, __LINE__, gbbm2::kNoMemory);
    if (!m_refusal) m_refusal = gbbm2::kNoMemory;
    m_DataBlkAmount = 0;
  }
}

int BBMgr_Samsung_GBBM2_XSR::BlockNumTranslate(u32 blk, u32* phys) { return gbbm2::BlockNumTranslate(*this, blk, phys); }

u32 BBMgr_Samsung_GBBM2_XSR::NumWordsProgPerPageGet(u32 blk, u32) { return gbbm2::NumWordsProgPerPageGet(*this, blk); }

u32 BBMgr_Samsung_GBBM2_XSR::NumWordsReadPerPageGet(u32, u32) { return gbbm2::NumWordsReadPerPageGet(*this); }

int BBMgr_Samsung_GBBM2_XSR::BadBlocksReadNotify() { return gbbm2::BadBlocksReadNotify(*this); }

u32 BBMgr_Samsung_GBBM2_XSR::CalculateReplacementBlks() { return gbbm2::CalculateReplacementBlks(*this); }

void BBMgr_Samsung_GBBM2_XSR::SetSpareAreaValues(unsigned char* page, unsigned char* spare,
                                                 unsigned char special_block) {
  gbbm2::SetSpareAreaValues(*this, page, spare, special_block);
}

void BBMgr_Samsung_GBBM2_XSR::SetSpareAreaValuesLargeDW(unsigned char*, unsigned char* spare,
                                                        unsigned char special_block) {
  gbbm2::SetSpareAreaValuesLargeDW(*this, spare, special_block);
}

u32 BBMgr_Samsung_GBBM2_XSR::PCBBufferGenerate() {
  if (m_refusal) return 1;
  if (!gbbm22::PutPartitionRecord(*this)) return 1;
  u32 result = CalculateReplacementBlks();
  if (result) return result;
  const gbbm::Areas a = gbbm2::AreasOf(*this);
  const u32 main = m_mainarea_sz_bytes;
  for (int i = 0; i < MAX_SOCKET_NUM; ++i) {
    unsigned char* bufs[5] = {m_ULockPCBBuf[i], m_PartInfoBuf[i], m_LockPCBBuf[i], m_UnlockedMapBuf[i],
                              m_LockedMapBuf[i]};
    std::memset(bufs[gbbm::kPartInfo], 0x00, main);
    std::memset(bufs[gbbm::kPartInfo] + main, 0xFF, m_pcb_buf_size - main);
    std::memset(bufs[gbbm::kUnlockedMap], 0xFF, m_pcb_buf_size);
    std::memset(bufs[gbbm::kLockedMap], 0xFF, m_pcb_buf_size);
    if (gbbm2::FailsMapLimit(*this, i, gbbm2::kMapLimit, result)) continue;
    for (unsigned char k = 0; k <= gbbm::kLockedMap; ++k) {
      unsigned char* b = bufs[k];
      switch (k) {
        case gbbm::kUnlockedHeader:
          gbbm::PutHeader(b, "ULOCKPCH", m_UPCB2Blk[i]);
          break;
        case gbbm::kPartInfo:
          gbbm::PutXsrParti(b, main, gbbm22::kXsrPartiVersion, m_partition_num, m_PartitionRecord);
          if (main >= sizeof kPartiSignature) std::memcpy(b, kPartiSignature, sizeof kPartiSignature);
          break;
        case gbbm::kLockedHeader:
          gbbm::PutHeader(b, "LOCKPCHD", m_LPCBBlk[i]);
          break;
        case gbbm::kUnlockedMap:
          gbbm::PutMap(*this, i, b, main, 1, gbbm::kMapTag, a.unlocked_start, a.rba_start, a.rba_start);
          break;
        default:
          gbbm::PutMap(*this, i, b, main, 1, kLockedMapTag, 0, a.unlocked_start, a.rba_start);
      }
      gbbm22::SpareFor(*this, b, k);
      gbbm::ToImageOrder(*this, b, m_pcb_buf_size);
    }
  }
  return result;
}

// 512 words on a 16-bit bus: the source buffer with its first sector twice.
void BBMgr_Samsung_GBBM2_XSR::Page512Wide(u32 d, u32 page, DATA_MODE_E& mode, unsigned char* data[4]) {
  gbbm2::HandOut(mode, data, DATA_MODE_PER_DUT, m_ErasedPageBuf);
  if (d == 1 || (d == 0 && page == 1)) return;
  if (page >= 4) {
    mode = DATA_MODE_COMMON;
    return;
  }
  const bool locked = d == 2;
  for (int i = 0; i < MAX_SOCKET_NUM; ++i) {
    const unsigned char* src = page == 0   ? (locked ? m_LockPCBBuf[i] : m_ULockPCBBuf[i])
                               : page == 1 ? m_PartInfoBuf[i]
                                           : (locked ? m_LockedMapBuf[i] : m_UnlockedMapBuf[i]);
    gbbm::Doubled512(m_PageAsmBuf[i], src, m_pcb_buf_size);
    data[i] = m_PageAsmBuf[i];
  }
}

gbbm2::PageForm BBMgr_Samsung_GBBM2_XSR::SpecialPageForm() const {
  // Four 512-byte sectors and their pieces need 2048 main bytes (a 16-bit bus).
  if (m_page_size == 512 || (m_page_size == 1024 && gbbm::FourSectorPage(gbbm2::ShapeOf(*this))))
    return gbbm2::PageForm::kBuilt;
  return m_page_size == 256 || m_page_size == 2048 ? gbbm2::PageForm::kUnderDevelopment
                                                   : gbbm2::PageForm::kNotDefined;
}

// 1024 words: four sectors per page, each with its code in its spare piece.
void BBMgr_Samsung_GBBM2_XSR::Page1024(u32 d, u32 page, DATA_MODE_E& mode, unsigned char* data[4]) {
  const gbbm::PageShape g = gbbm2::ShapeOf(*this);
  gbbm2::HandOut(mode, data, DATA_MODE_PER_DUT, m_ErasedPageBuf);
  if (d == 1 || page >= 2) return;
  const bool locked = d == 2;
  for (int i = 0; i < MAX_SOCKET_NUM; ++i) {
    unsigned char* out = m_PageAsmBuf[i];
    if (page == 1) {
      gbbm::PutMapSectors(out, g, locked ? m_LockedMapBuf[i] : m_UnlockedMapBuf[i]);
    } else if (locked) {
      gbbm::ZebHeaderPage(out, g, m_LockPCBBuf[i], m_PartInfoBuf[i]);
    } else {
      gbbm::ZebHeaderPage(out, g, m_ULockPCBBuf[i], nullptr);
      for (u32 k = 2; k < 4; ++k) {
        std::memcpy(out + k * gbbm::kSectorBytes + 4, kErasedMark, sizeof kErasedMark);
        out[g.main_bytes + k * gbbm::kSparePieceBytes + 4] = 0xFE;
      }
    }
    // Erased pages keep their bytes: their code is FF FF FF.
    for (u32 k = 0; k < 4; ++k) {
      unsigned char code[3];
      xsr::ECC_GenM(out + k * gbbm::kSectorBytes, code);
      unsigned char* piece = out + g.main_bytes + k * gbbm::kSparePieceBytes;
      piece[8] = code[1];
      piece[9] = code[0];
      piece[10] = piece[11];
      piece[11] = code[2];
    }
    data[i] = out;
  }
}

int BBMgr_Samsung_GBBM2_XSR::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4],
                                         ImagePageInfo& info) {
  if (blk == 511) ose::dbgprintf("block_num = 511, blk_num = %d\n", static_cast<int>(blk - m_DataBlkAmount));
  u32 d = 0;
  if (gbbm2::DataPage(*this, blk, page, mode, data, info, &d)) return 0;
  if (d >= gbbm2::kSpecials) {
    gbbm2::HandOut(mode, data, DATA_MODE_COMMON, m_ErasedPageBuf);
    return 0;
  }
  const gbbm2::PageForm form = SpecialPageForm();
  if (form != gbbm2::PageForm::kBuilt) {
    gbbm2::NoPage(*this, mode, data, form == gbbm2::PageForm::kUnderDevelopment);
    return 0;
  }
  if (m_page_size == 1024) {
    Page1024(d, page, mode, data);
  } else if (m_bus_width != 8) {
    Page512Wide(d, page, mode, data);
  } else if (d == 2 && (page == 2 || page == 3)) {
    mode = DATA_MODE_PER_DUT;
    for (int i = 0; i < MAX_SOCKET_NUM; ++i) data[i] = m_PartInfoBuf[i];
  } else {
    gbbm2::Page512(*this, d, blk, page, mode, data, info);
  }
  gbbm22::IntoPseudoWindow(*this, mode, data, info);
  return 0;
}
