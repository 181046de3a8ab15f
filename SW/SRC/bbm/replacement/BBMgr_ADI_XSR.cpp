#include "bbm/replacement/BBMgr_ADI_XSR.h"

#include <cstdio>
#include <cstring>

#include "bbm/replacement/AdiXsrGetECC.h"
#include "bbm/replacement/Gbbm22Model.h"
#include "ose.h"

BBM_REGISTER_SCHEME("XSR with ADI solution", 0xAC, "..\\BBMgr_ADI_XSR", &BBMgr_ADI_XSR::Construct)

using namespace AlgorithmTypes;

namespace {
constexpr u32 kPartiVersion = 0x00010000;
constexpr u32 kMaxBootBlocks = 7;
}  // namespace

BadBlockMgr* BBMgr_ADI_XSR::Construct(BB_SCHEME_PARAMS* params) { return PlaceScheme<BBMgr_ADI_XSR>(params); }

BBMgr_ADI_XSR::~BBMgr_ADI_XSR() { ose::dbgprintf("BBMgr_ADI_XSR: dtor\n"); }

const char* BBMgr_ADI_XSR::File() const { return kSchemeFile; }

void BBMgr_ADI_XSR::InitializePartInfo() {
  m_partition_num = static_cast<unsigned char>(gbbm::ReadAllPartitions(*this, gbbm22::PartitionsOf(*this), kSchemeFile));
  ose::dbgprintf("m_partition_num = %d\n", m_partition_num);
}

void BBMgr_ADI_XSR::Initialize() {
  m_refusal = nullptr;
  ose::dbgprintf("BBMgr_ADI_XSR::Initialize");
  InitializePartInfo();
  SFValueGetPrivate("Unlocked area: Start block", &m_unlocked_value, __LINE__, kSchemeFile);
  u32 rba_first = 0;
  SFValueGetPrivate(m_spec_func_RBA_size, &rba_first, __LINE__, kSchemeFile);
  m_blk_bad_max = rba_first >= gbbm22::kSpecials ? rba_first - gbbm22::kSpecials : 0;
  BadBlockMgr::Initialize();

  bool ok = gbbm2::PrepareBuffers(*this);
  for (HostMem<unsigned char>* b : {&m_PartitionRecord, &m_EmptyMapBuf}) {
    const u32 bytes = b == &m_PartitionRecord ? gbbm::kPartitionRecordBytes : m_pcb_buf_size;
    if (!*b) b->Alloc(m_flashapi_p, bytes);
    if (*b)
      std::memset(*b, 0xFF, bytes);
    else
      ok = false;
  }
  if (!ok) SchemeRaise(bbm_err::kParameter, __LINE__, gbbm2::kNoMemory);

  SFValueGetPrivate(m_spec_func_RBA_start, &m_usRBAStartNo, __LINE__, kSchemeFile);
  SFValueGetPrivate(m_spec_func_RBA_size, &m_usRBABlkAmount, __LINE__, kSchemeFile);
  SFValueGetPrivate("BootCode SizeBlock", &m_dwBootLoaderBlks, __LINE__, kSchemeFile);
  char line[96];
  std::snprintf(line, sizeof line, "m_usRBAStartNo=%d, m_usRBABlkAmount=%d m_dwBootLoaderBlks = %d",
                static_cast<int>(m_usRBAStartNo), static_cast<int>(m_usRBABlkAmount),
                static_cast<int>(m_dwBootLoaderBlks));
  m_flashapi_p->EvtLogWrite(line);
  m_UnlockedAreaStartBlk = m_unlocked_value;
  gbbm::LogUnlockedStart(m_flashapi_p, gbbm2::AreasOf(*this));

  const u64 rba_end = u64{m_usRBAStartNo} + m_usRBABlkAmount;
  const struct {
    bool fails;
    const char* text;
  } checks[] = {
      {m_usRBABlkAmount != rba_first, "RBA block number does not match"},
      {m_img_blocks > m_dev_blocks, "Image blks exceed device blks"},
      {rba_end > m_dev_blocks, "RBA area exceeds device size."},
      {m_UnlockedAreaStartBlk < kBootAreaBlocks, "Start of second partition is below UBA start"},
      {m_usRBAStartNo <= m_UnlockedAreaStartBlk, "Start of second partition overlaps with RBA area"},
      {m_dwBootLoaderBlks > kMaxBootBlocks, "bootloader block size overlaps with XSR area"},
  };
  for (const auto& c : checks) {
    if (!c.fails) continue;
    SchemeRaise(bbm_err::kParameter, __LINE__, c.text);
    if (!m_refusal) m_refusal = c.text;
  }
  // The limit and the data blocks must not wrap, and the special logical
  // blocks must start where the page data put them (an image of the device's
  // size with the RBA at its end).
  const char* room = gbbm::CheckRoom(gbbm2::AreasOf(*this), gbbm22::kSpecials, kSchemeFile, __LINE__);
  if (!m_refusal) m_refusal = room;
  if (!room && m_img_blocks - m_usRBABlkAmount != m_usRBAStartNo) {
    static const char kNotAtEnd[] = "RBA area is not at the end of the device";
    SchemeRaise(bbm_err::kParameter, __LINE__, kNotAtEnd);
    if (!m_refusal) m_refusal = kNotAtEnd;
  }
  const char* pages = gbbm2::RefusePageForm(*this, gbbm22::SpecialPageForm(*this));
  if (!m_refusal) m_refusal = pages;
  if (!m_refusal && !ok) m_refusal = gbbm2::kNoMemory;
  m_DataBlkAmount = m_refusal ? 0 : m_img_blocks - m_usRBABlkAmount;

  if (!m_refusal) {
    for (u32 b = m_dwBootLoaderBlks; b < kBootAreaBlocks; ++b) m_flashapi_p->SectorSelectSet(PROGRAM_SECTOR_OP, b, false);
    for (u32 b = m_usRBAStartNo; b < m_usRBAStartNo + gbbm22::kSpecials; ++b)
      m_flashapi_p->SectorSelectSet(PROGRAM_SECTOR_OP, b, true);
    for (u32 b = m_usRBAStartNo + gbbm22::kSpecials; b < m_dev_blocks; ++b)
      m_flashapi_p->SectorSelectSet(PROGRAM_SECTOR_OP, b, false);
    m_flashapi_p->SectorSelectUpdate();
  }
  if (m_img_blocks > m_dev_blocks) SchemeRaise(bbm_err::kParameter, __LINE__, "Image blks exceed device blks");
}

int BBMgr_ADI_XSR::BadBlocksReadNotify() {
  ose::dbgprintf("BBMgr_ADI_XSR::Initialize");
  if (m_refusal) return RefuseAllSockets(m_refusal);
  int result = BadBlockMgr::BadBlocksReadNotify();
  if (result) return result;
  for (int i = 0; i < MAX_SOCKET_NUM; ++i) {
    const int n = static_cast<int>(SocketNumChange(static_cast<u32>(i + 1)));
    char msg[128];
    if (m_bad_blk_cnt[i] > m_blk_bad_max)
      std::snprintf(msg, sizeof msg, "Found too many bad blocks: %d, on DUT%d, max allowed is %d \n",
                    static_cast<int>(m_bad_blk_cnt[i]), n, static_cast<int>(m_blk_bad_max));
    else if (ListedIn(i, 0, kBootAreaBlocks) > kBootAreaBlocks - m_dwBootLoaderBlks)
      std::snprintf(msg, sizeof msg,
                    "There are too many bad blocks in BootLoader Area on the device need:%d blocks of padding on "
                    "DUT%d \n",
                    2, n);
    else
      continue;
    result |= FailSocket(i, msg);
  }
  return result ? result : static_cast<int>(PCBBufferGenerate());
}

u32 BBMgr_ADI_XSR::CalculateReplacementBlks() { return gbbm22::CalculateReplacementBlks(*this, kBootAreaBlocks); }

u32 BBMgr_ADI_XSR::PCBBufferGenerate() {
  if (m_refusal) return 1;
  if (!gbbm22::PutPartitionRecord(*this)) return 1;
  const u32 result = gbbm22::Generate(*this, {128, 1, m_partition_num, false, kPartiVersion, kBootAreaBlocks});
  if (result) return result;
  // The empty map is one page for every socket.
  std::memset(m_EmptyMapBuf, 0xFF, m_pcb_buf_size);
  std::memcpy(m_EmptyMapBuf, gbbm::kMapTag, 4);
  gbbm22::SpareFor(*this, m_EmptyMapBuf, gbbm::kUnlockedHeader2);
  gbbm::ToImageOrder(*this, m_EmptyMapBuf, m_pcb_buf_size);
  return 0;
}

int BBMgr_ADI_XSR::BlockNumTranslate(u32 blk, u32* phys) {
  // A refused layout places no block, boot area included.
  if (m_refusal) {
    for (int i = 0; i < MAX_SOCKET_NUM; ++i) phys[i] = kNoBlock;
    return 0;
  }
  if (blk >= kBootAreaBlocks) {
    if (blk > m_dev_blocks) {
      SchemeRaise(bbm_err::kNoBlock, __LINE__);
      return 0;
    }
    return gbbm22::BlockNumTranslate(*this, blk, phys);
  }
  if (NumBlocksProgGet() < blk) SchemeRaise(bbm_err::kNoBlock, __LINE__);
  // Logical block k of the boot area lands on its k-th good block; block 0
  // always counts as good.
  for (int i = 0; i < MAX_SOCKET_NUM; ++i) {
    u64 p = blk, low = 0;
    for (;;) {
      u64 count = ListedIn(i, low, p + 1);
      if (low == 0 && IsListedBad(i, 0)) --count;
      if (!count) break;
      low = p + 1;
      p += count;
    }
    phys[i] = static_cast<u32>(p);
  }
  return 0;
}

u32 BBMgr_ADI_XSR::NumWordsProgPerPageGet(u32 blk, u32) { return gbbm2::NumWordsProgPerPageGet(*this, blk); }

u32 BBMgr_ADI_XSR::NumWordsReadPerPageGet(u32, u32) { return gbbm2::NumWordsReadPerPageGet(*this); }

void BBMgr_ADI_XSR::SetSpareAreaValues(unsigned char* page, unsigned char* spare, unsigned char special_block) {
  gbbm2::SetSpareAreaValues(*this, page, spare, special_block);
}

void BBMgr_ADI_XSR::SetSpareAreaValuesLargeDW(unsigned char* page, unsigned char* spare, unsigned char) {
  unsigned char v[15] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
  GetECC(page, v + 8);
  std::memcpy(spare, v, m_spare_sz_bytes < sizeof v ? m_spare_sz_bytes : sizeof v);
}

void BBMgr_ADI_XSR::GetECC(const unsigned char* data, unsigned char* ecc) {
  adi_xsr::GetECC(data, ecc, m_dev_word_size);
}

void BBMgr_ADI_XSR::SwapEndianBuff(unsigned char* buf, u32 len, u32 width) {
  if (width != 2 && width != 4) return;
  for (u32 at = 0; at + width <= len; at += width)
    for (u32 k = 0; k < width / 2; ++k) {
      const unsigned char t = buf[at + k];
      buf[at + k] = buf[at + width - 1 - k];
      buf[at + width - 1 - k] = t;
    }
}

int BBMgr_ADI_XSR::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) {
  if (blk == 511) ose::dbgprintf("block_num = 511, blk_num = %d\n", static_cast<int>(blk - m_DataBlkAmount));
  return gbbm22::ServePage(*this, blk, page, mode, data, info, [&](u32 d) {
    gbbm22::ZebLargePage(*this, d, page, mode, data, m_EmptyMapBuf);
  });
}
