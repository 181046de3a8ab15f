#include "bbm/imx/BBMgr_GMPF_NFC_IMX28_BBT.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "ByteOrder.h"
#include "LM_Phapi.h"
#include "bbm/BlockPlacementCheck.h"
#include "bbm/imx/BCH_8bits_m13.h"
#include "ose.h"

BBM_REGISTER_SCHEME("Generic MPF NFC IMX28 BBT", 0x119, "..\\BBMgr_GMPF_NFC_IMX28_BBT",
                    &BBMgr_GMPF_NFC_IMX28_BBT::Construct)

namespace {
// Module state of the class: pages logged, and the FCB check passed in this job.
u32 once = 0;
u32 programming = 0;

const ImxVariant kImx = {.class_name = "BBMgr_GMPF_NFC_IMX28_BBT",
                         .banner = "BBMgr_IMX28_BBT built on %s %s - FW Blk:%d FCB:%x DBBT:%x %x %d %d dbg:%d",
                         .dtor_line = "IMX28 dtor %x",
                         .form = imx_boot::kImx28Form,
                         .start_page = false,
                         .check_every_fcb = false,
                         .attributes = false,
                         .once = &once,
                         .programming = &programming,
                         .query_above = 2,
                         .entry_above = 1};
const TemplateVariant kVariant = {.class_name = "BBMgr_GMPF_NFC_IMX28_BBT", .file = kSchemeFile};

// Released-table bits of the destructor line: the message bits, the logarithm
// table and the 8-step matrix outlive the encoder's set-up.
constexpr u32 kDtorBase = 0x40;

// Settings and image pages without which a socket's DBBT or chip-identification
// pages cannot be built: every socket fails with the first at power-up.
const char kNoImageHeader[] = "ImageBufGet failed";
const char kUnsignedHeader[] = "Image: DBBT signature incorrect";
const char kStartPageRefused[] = "Parameter out of range: iMX DBBT Starting Page # ";
const char kChipSectorRefused[] = "Parameter out of range: ChipID-Sector ";
constexpr u32 kDtorSetUp = 0x01 | 0x04 | 0x20;

// The 13 parity bytes of the last chunk of a coded page.
const u8* LastParity(const u8* page, u32 page_bytes) {
  u32 chunks = page_bytes / kImxBchChunkBytes;
  while (chunks && kImxBchMetaBytes + kImxBchChunkStride * chunks > page_bytes) --chunks;
  if (!chunks) return nullptr;
  return page + kImxBchMetaBytes + kImxBchChunkStride * (chunks - 1) + kImxBchChunkBytes;
}
}  // namespace

BBMgr_GMPF_NFC_IMX28_BBT::~BBMgr_GMPF_NFC_IMX28_BBT() {
  if (!m_dtorLine) return;
  char line[32];
  std::snprintf(line, sizeof line, m_dtorLine, m_encoderSetUp ? kDtorBase | kDtorSetUp : kDtorBase);
  m_flashapi_p->EvtLogWrite(line);
}
void BBMgr_GMPF_NFC_IMX28_BBT::AfterPlacement() {
  PartitionTemplate::AfterPlacement();
  m_dtorLine = Imx().dtor_line;
}
BadBlockMgr* BBMgr_GMPF_NFC_IMX28_BBT::Construct(BB_SCHEME_PARAMS* p) { return PlaceScheme<BBMgr_GMPF_NFC_IMX28_BBT>(p); }
const TemplateVariant& BBMgr_GMPF_NFC_IMX28_BBT::Var() const { return kVariant; }
const ImxVariant& BBMgr_GMPF_NFC_IMX28_BBT::Imx() const { return kImx; }

// ---- Initialize -----------------------------------------------------------------

void BBMgr_GMPF_NFC_IMX28_BBT::ReadImxSettings() {
  FlashProgAPI* h = m_flashapi_p;
  u32 v = 0;
  m_dwFWStartBlock = h->SFValueGet("iMX FW Starting Block #", &v) ? v : 8;
  m_dwDBBTCreate = h->SFValueGet("iMX DBBT Create?", &v) ? v : 0;
  m_dwFCBCopies = h->SFValueGet("iMX FCB Copies", &v) ? v : 4;
  m_dwDBBTCopies = h->SFValueGet("iMX DBBT Copies (if enabled)", &v) ? v : 4;
  if (Imx().start_page) m_dwDBBTStartPage = h->SFValueGet("iMX DBBT Starting Page #", &v) ? v : 256;
  m_dwDBBTLastPartition = h->SFValueGet("iMX DBBT last partition included in DBBT", &v) ? v : 0;
  m_dwDBBTLastBlock = 0;
  m_dwChipIDProgramming = h->SFValueGet("ChipID-Programming", &v) ? v : 0;
  m_dwChipIDSector = h->SFValueGet("ChipID-Sector", &v) ? v : 4096;
  // The text up to and including its terminator; the rest stays 0xFF.
  std::memset(m_bySignature, 0xFF, sizeof m_bySignature);
  char text[260];
  std::memset(text, 0, sizeof text);
  if (h->SFStringGet("SIGNATURE", text)) {
    text[sizeof text - 1] = '\0';
    const u8* t = reinterpret_cast<const u8*>(text);
    if (t[0] != 0xFF) {
      std::snprintf(m_szMsg, sizeof m_szMsg, "BBMgr_CHIP_ID Signature found blk#: %d  %x %x %x...%x", m_dwChipIDSector,
                    t[0], t[1], t[2], t[30]);
      Log();
    }
    const size_t n = std::strlen(text) + 1;
    std::memcpy(m_bySignature, text, n < sizeof m_bySignature ? n : sizeof m_bySignature);
    if (m_dwChipIDProgramming != 0) m_dwChipIDProgramming = 2;
  }
}

const char* BBMgr_GMPF_NFC_IMX28_BBT::ReadImageHeader() {
  const u64 offset = Imx().start_page
                         ? static_cast<u64>(m_dwDBBTStartPage) * m_rawpage_sz_bytes
                         : static_cast<u64>(m_dwFCBCopies) * m_pages_per_blk * m_rawpage_sz_bytes;
  ose::dbgprintf("%s::Initialize: loading %d bytes from offset %08X \n", Imx().class_name, m_rawpage_sz_bytes,
                 static_cast<u32>(offset));
  void* dest = m_pImageDBBTPage.get();
  const bool fits = offset + m_rawpage_sz_bytes <= 0xFFFFFFFFull && m_rawpage_sz_bytes <= m_page_sz_bytes;
  if (!fits || m_flashapi_p->ImageBufGet(static_cast<u32>(offset), &dest, m_rawpage_sz_bytes) < m_rawpage_sz_bytes) {
    Raise(bbm_err::kParameter, __LINE__, kNoImageHeader);
    return kNoImageHeader;
  }
  if (imx_boot::HasSignature(m_pImageDBBTPage)) return nullptr;
  Raise(bbm_err::kParameter, __LINE__, kUnsignedHeader);
  return kUnsignedHeader;
}

void BBMgr_GMPF_NFC_IMX28_BBT::Initialize() {
  if (!m_flashapi_p->SFValueGet("BBT Enabled", &m_dwBBTEnabled)) m_dwBBTEnabled = 0;
  m_dwDebugLevel = 1;
  m_flashapi_p->SFValueGet("Debug Messages in Eventlog", &m_dwDebugLevel);
  ReadImxSettings();
  std::snprintf(m_szMsg, sizeof m_szMsg, Imx().banner, __DATE__, __TIME__, m_dwFWStartBlock, m_dwFCBCopies,
                m_dwDBBTCopies, m_dwDBBTCreate, m_dwChipIDProgramming, m_dwChipIDSector, m_dwDebugLevel);
  Log();
  BadBlockMgr::Initialize();
  // The code's tables are shared and built on first use; nothing to hold here.
  m_encoderSetUp = true;
  for (int d = 0; d < 4; ++d) {
    HostMem<u8>* bufs[3] = {&m_pBBTPageBuf[d], &m_pDBBTHeaderPage[d], &m_pDBBTListPage[d]};
    bool ok = true;
    for (HostMem<u8>* b : bufs)
      if (!*b && !b->Alloc(m_flashapi_p, m_page_sz_bytes)) ok = false;
    if (!ok) Raise(bbm_err::kParameter, __LINE__, "Malloc is not successful.");
  }
  if (!m_pImageDBBTPage && !m_pImageDBBTPage.Alloc(m_flashapi_p, m_page_sz_bytes))
    Raise(bbm_err::kParameter, __LINE__, "Malloc is not successful.");
  // Without a signed header page, or with no room for the built pages in their
  // block, each socket's DBBT would be the image's page or nothing.
  const char* refused = nullptr;
  if (m_pImageDBBTPage) {
    std::memset(m_pImageDBBTPage, 0, m_page_sz_bytes);
    if (m_dwDBBTCreate != 0) refused = ReadImageHeader();
  }
  if (Imx().start_page && m_dwDBBTCreate != 0 && HeaderPageInBlock() == kNoBlock) {
    char msg[64];
    std::snprintf(msg, sizeof msg, "Parameter out of range: %s ", "iMX DBBT Starting Page #");
    Raise(bbm_err::kParameter, __LINE__, msg);
    if (!refused) refused = kStartPageRefused;
  }
  if (!m_bbt.m_pBadBlkFlags && !m_bbt.AllocFlags(m_flashapi_p, m_dev_blocks))
    Raise(bbm_err::kParameter, __LINE__, "Malloc is not successful.");
  ReadPartitions();
  if (refused) m_partition_refusal = refused;
  if (m_dwDBBTLastPartition > kParts) {
    char msg[80];
    std::snprintf(msg, sizeof msg, "Parameter out of range: %s ", "iMX DBBT last partition included in DBBT");
    Raise(bbm_err::kParameter, __LINE__, msg);
    m_dwDBBTLastPartition = 0;
  }
  if (m_dwDBBTLastPartition != 0) m_dwDBBTLastBlock = m_dwDevicePartitionEndBlock[m_dwDBBTLastPartition - 1];
  AnnounceChipId();
  AllocBlockMaps();
  if (!m_pSpecialBBmark) BuildMarkTable();
}

u32 BBMgr_GMPF_NFC_IMX28_BBT::HeaderPageInBlock() const {
  if (!Imx().start_page) return 0;
  const u32 p = m_pages_per_blk ? m_dwDBBTStartPage % m_pages_per_blk : 0;
  return static_cast<u64>(p) + 4 < m_pages_per_blk ? p : kNoBlock;
}

void BBMgr_GMPF_NFC_IMX28_BBT::AnnounceChipId() {
  using AlgorithmTypes::PROGRAM_SECTOR_OP;
  // The host's selection stands, but for the blocks after a skipping
  // partition's data: they map past its End.
  for (u32 n = 0; n < m_dwUsedPartitions; ++n) {
    if (!IsPartitionUsed(n) || KeepsBadBlocksInPlace(n)) continue;
    const u64 E = m_dwDevicePartitionEndBlock[n];
    for (u64 b = static_cast<u64>(m_dwDevicePartitionStartBlock[n]) + m_dwPartitionLength[n];
         b <= E && b < m_dev_blocks; ++b)
      m_flashapi_p->SectorSelectSet(PROGRAM_SECTOR_OP, static_cast<u32>(b), false);
  }
  if (m_dwChipIDProgramming != 0) {
    // Host sectors past the device are its OTP pages, and no map has an entry there.
    if (m_dwChipIDSector >= m_dev_blocks) {
      char msg[64];
      std::snprintf(msg, sizeof msg, "Parameter out of range: %s ", "ChipID-Sector");
      Raise(bbm_err::kParameter, __LINE__, msg);
      // The chip-identification page would be programmed nowhere.
      if (!m_partition_refusal) m_partition_refusal = kChipSectorRefused;
    } else {
      m_flashapi_p->SectorSelectSet(PROGRAM_SECTOR_OP, m_dwChipIDSector, true);
      std::snprintf(m_szMsg, sizeof m_szMsg, "iMX28 - Enabled CHIP_ID Block: %d", m_dwChipIDSector);
      Log();
    }
  }
  m_flashapi_p->SectorSelectUpdate();
}

u32 BBMgr_GMPF_NFC_IMX28_BBT::NumBlocksProgGet() { return m_dev_blocks; }

void BBMgr_GMPF_NFC_IMX28_BBT::ReadPartitionExtra(u32 i) {
  if (!Imx().attributes) return;
  char name[40];
  std::snprintf(name, sizeof name, "QMP Partition %u Attribute", i + 1);
  SFValueGetPrivate(name, &m_dwPartitionAttribute[i], __LINE__, Var().file);
}

void BBMgr_GMPF_NFC_IMX28_BBT::PartitionFaultLine(u32 i, PartitionFault f) {
  const u32 S = m_dwDevicePartitionStartBlock[i], E = m_dwDevicePartitionEndBlock[i];
  if (f == kEndPastDevice)
    std::snprintf(m_szMsg, sizeof m_szMsg, "Partition Table Error: Partition End Address exceeds device size %x  %d %d ",
                  i, m_dev_blocks, E);
  else if (f == kStartAfterEnd)
    std::snprintf(m_szMsg, sizeof m_szMsg,
                  "Partition Table Error: Partition Start address exceeds end address %x  %d %d %d", i, m_dev_blocks, S,
                  E);
  else
    std::snprintf(m_szMsg, sizeof m_szMsg,
                  "Partition Table Error: Partition length exceeds partition size %x  %d %d %d", i, m_dev_blocks, S, E);
  Log();
}

// ---- maps -----------------------------------------------------------------------

const char* BBMgr_GMPF_NFC_IMX28_BBT::ShortOfBlocks(int dut, u32 n) const {
  if (n >= 2) return PartitionTemplate::ShortOfBlocks(dut, n);
  return m_BadBlksInPartition[dut][n] >= m_dwPartitionSize[n] ? "Not enough good blocks in partition %d on DUT%d  "
                                                               : nullptr;
}

void BBMgr_GMPF_NFC_IMX28_BBT::MapInPlace(int s, u32 n) {
  if (m_dwDebugLevel != 0) LogIgnoredBadBlocks(s, n);
}

bool BBMgr_GMPF_NFC_IMX28_BBT::Withheld(u32 blk, int dut) const {
  if (blk >= m_dwFWStartBlock || blk >= m_dev_blocks || !m_dwBlockMap[dut]) return false;
  return IsListedBad(dut, m_dwBlockMap[dut][blk]);
}

int BBMgr_GMPF_NFC_IMX28_BBT::BadBlocksReadNotify() {
  if (const int r = ListsAndMapsChecked()) return r;
  Once() = 0;
  Programming() = 0;
  m_served.Forget();
  MapBlocks();
  CreateDBBTPage();
  if (m_dwDebugLevel > 1) PrintMapping();
  const placement_check::Rules rules = {
      .withheld = &WithheldRule, .data_lost = true, .copies = &BootCopies};
  return placement_check::Check(*this, m_dev_blocks, rules);
}

// The boot ROM takes the FCB from any good FCB copy and the DBBT from any good
// DBBT copy: a socket's bad copy block loses nothing when another copy holds its data.
bool BBMgr_GMPF_NFC_IMX28_BBT::BootCopies(const BadBlockMgr& s, u32 blk, u32* first, u32* end) {
  const auto& m = static_cast<const BBMgr_GMPF_NFC_IMX28_BBT&>(s);
  const u32 fcb = m.m_dwFCBCopies < m.m_dwFWStartBlock ? m.m_dwFCBCopies : m.m_dwFWStartBlock;
  if (blk < fcb) {
    *first = 0;
    *end = fcb;
  } else if (blk < m.m_dwFWStartBlock) {
    *first = fcb;
    *end = m.m_dwFWStartBlock;
  } else {
    return false;
  }
  return true;
}

// ---- boot structures -------------------------------------------------------------

void BBMgr_GMPF_NFC_IMX28_BBT::ComputeCheckSum_IMX28(const u8* page, u8* out4, u32 start, u32 count) {
  const u32 sum = imx_boot::CheckSum(page + start, count);
  bo::PutLE32(out4, sum);
  if (m_dwDebugLevel > 1) {
    std::snprintf(m_szMsg, sizeof m_szMsg, "CheckSum32 : %4x %2x %2x %2x %2x ", sum, out4[0], out4[1], out4[2], out4[3]);
    Log();
  }
}

void BBMgr_GMPF_NFC_IMX28_BBT::CheckFcb(u32 blk, u32 page, const u8* p) {
  if (!p || m_page_sz_bytes < imx_boot::kFcbPageBytes) return;
  u8 sum[4];
  ComputeCheckSum_IMX28(p, sum, imx_boot::kFcbSumAt + 4, imx_boot::kSumBytes);
  if (std::memcmp(sum, p + imx_boot::kFcbSumAt, 4) != 0) {
    // The page is still programmed as the image gives it.
    std::snprintf(m_szMsg, sizeof m_szMsg, "FCB  Blk:%d P:%d S:%x ChkSum32: %X%X%X%X does not match image!", blk, page,
                  m_page_sz_bytes, sum[0], sum[1], sum[2], sum[3]);
    Log();
    Raise(bbm_err::kFailed, __LINE__, "FCB checksum error in Image!");
    return;
  }
  Programming() = 1;
  std::snprintf(m_szMsg, sizeof m_szMsg, "FCB  Blk:%d P:%d S:%x ChkSum32: %X%X%X%X recalculated & matched image.", blk,
                page, m_page_sz_bytes, sum[0], sum[1], sum[2], sum[3]);
  Log();
  for (u32 i = 0; i < imx_boot::kFcbBytes; ++i) {
    const u8 want = imx_boot::FcbCheckByte(p[imx_boot::kFcbSumAt + i]);
    const u8 have = p[imx_boot::kFcbCheckAt + i];
    if (want == have) continue;
    std::snprintf(m_szMsg, sizeof m_szMsg, "FCB  Blk:%d P:%d S:%x ECC: %X <-> %X does not match image!", blk, page,
                  m_page_sz_bytes, have, want);
    Log();
    Raise(bbm_err::kFailed, __LINE__, "FCB ECC error in Image!");
  }
  std::snprintf(m_szMsg, sizeof m_szMsg, "FCB  Blk:%d P:%d S:%x ECC-SED: recalculated & Verified with image.", blk, page,
                m_page_sz_bytes);
  Log();
}

void BBMgr_GMPF_NFC_IMX28_BBT::CreateDBBTPage() {
  for (bool& b : m_pagesBuilt) b = false;
  if (m_dwDBBTCreate == 0) return;
  const std::clock_t t0 = std::clock();
  if (!imx_boot::EncoderKnownAnswer()) Raise(bbm_err::kFailed, __LINE__, "DBBT->ECC Generation error!");
  const u16 active = ActiveDUTMask();
  for (int s = 0; s < 4; ++s) {
    if (!m_pDBBTHeaderPage[s] || !m_pDBBTListPage[s] || !m_pImageDBBTPage) {
      if (active & (1u << s)) FailSocket(s, nullptr);
      continue;
    }
    u32 n = ListedCount(s);
    if (m_dwDBBTLastPartition != 0) {
      u32 k = 0;
      while (k < n && ListedBlock(s, k) <= m_dwDBBTLastBlock) ++k;
      n = k;
    }
    u8* h = m_pDBBTHeaderPage[s];
    if (imx_boot::BuildHeaderPage(h, m_pImageDBBTPage, m_page_sz_bytes, m_mainarea_sz_bytes, Imx().form, n,
                                  m_dev_word_bits)) {
      const u8* par = LastParity(h, m_page_sz_bytes);
      if (Once() == 0 && par) {
        std::snprintf(m_szMsg, sizeof m_szMsg,
                      "DBBT Page:%d Added CRC: %2X %2X %2X %2X,  ECC: %2X%2X%2X%2X  %2X%2X%2X%2X  %2X%2X%2X%2X %2X ", 0,
                      h[10], h[11], h[12], h[13], par[0], par[1], par[2], par[3], par[4], par[5], par[6], par[7], par[8],
                      par[9], par[10], par[11], par[12]);
        Log();
        ++Once();
      }
    } else {
      Raise(bbm_err::kFailed, __LINE__, "DBBT->ECC Signature error!");
    }
    imx_boot::BuildListPage(m_pDBBTListPage[s], m_page_sz_bytes, m_mainarea_sz_bytes, Imx().form, *this, s, n,
                            m_dev_word_bits);
    m_pagesBuilt[s] = true;
  }
  const long ms = static_cast<long>((std::clock() - t0) * 1000 / CLOCKS_PER_SEC);
  ose::dbgprintf("%s::CreateDBBTPage() took %04d ms \n", Imx().class_name, static_cast<int>(ms));
}

// ---- pages ------------------------------------------------------------------------

// The chip-identification block's pages are its own image pages when the
// window holds them (the windows of the image); otherwise the window is the
// block's one page, its first page, padded with 0xFF when shorter. False when
// nothing can be served.
bool BBMgr_GMPF_NFC_IMX28_BBT::ChipIdPage(u32 blk, u32 page, DATA_MODE_E&, unsigned char* data[4],
                                          ImagePageInfo& info) {
  for (int d = 0; d < 4; ++d) data[d] = nullptr;
  if (u8* own = WindowPage(blk, page, info)) {
    for (int d = 0; d < 4; ++d) data[d] = own;
    return true;
  }
  if (!info.beg_data_p || !info.end_data_p || info.end_data_p < info.beg_data_p) return false;
  const u64 bytes = static_cast<u64>(info.end_data_p - info.beg_data_p) + 1;
  const bool probe = *m_flashapi_p->CurrentOpGet() == AlgorithmTypes::DEV_OP_BLANKCHECK;
  if (!probe) {
    if (bytes > m_page_sz_bytes)
      Raise(bbm_err::kAssert, __LINE__, "assert failed: img_page_sz <= m_page_sz_bytes");
    if (info.num_sectors != 1)
      Raise(bbm_err::kAssert, __LINE__, "assert failed: img_page_info.num_sectors == 1");
  }
  u8* p = info.beg_data_p;
  if (bytes < m_page_sz_bytes) {
    if (!m_chipWindow && !m_chipWindow.Alloc(m_flashapi_p, m_page_sz_bytes)) {
      Raise(bbm_err::kParameter, __LINE__, "Malloc is not successful.");
      return false;
    }
    std::memset(m_chipWindow, 0xFF, m_page_sz_bytes);
    std::memcpy(m_chipWindow, p, static_cast<size_t>(bytes));
    p = m_chipWindow;
  }
  for (int d = 0; d < 4; ++d) data[d] = p;
  return true;
}

int BBMgr_GMPF_NFC_IMX28_BBT::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4],
                                          ImagePageInfo& info) {
  if (m_served.Replay(blk, page, data, info, m_page_sz_bytes)) {
    mode = DATA_MODE_PER_DUT;
    return 1;
  }
  const bool chip = m_dwChipIDProgramming != 0 && m_dwChipIDSector < m_dev_blocks && blk == m_dwChipIDSector;
  int r = 1;
  if (chip) r = ChipIdPage(blk, page, mode, data, info) ? 1 : 0;
  else r = BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  mode = DATA_MODE_COMMON;
  // The blank check's look (scratch window) and a page without data only ask
  // which sockets receive data.
  const bool probe = *m_flashapi_p->CurrentOpGet() == AlgorithmTypes::DEV_OP_BLANKCHECK || !data[0];
  bool per_dut = false;
  if (blk < m_dwFWStartBlock) {
    if (!probe && blk < m_dwFCBCopies && page == 0 && (blk == 0 || Imx().check_every_fcb)) CheckFcb(blk, page, data[0]);
    const u32 hp = HeaderPageInBlock();
    if (!probe && m_dwDBBTCreate != 0 && blk >= m_dwFCBCopies && hp != kNoBlock && (page == hp || page == hp + 4)) {
      per_dut = true;
      for (int s = 0; s < 4; ++s)
        if (m_pagesBuilt[s]) data[s] = page == hp ? m_pDBBTHeaderPage[s].get() : m_pDBBTListPage[s].get();
    }
    for (int s = 0; s < 4; ++s) {
      if (!Withheld(blk, s)) continue;
      per_dut = true;
      data[s] = nullptr;
      if (m_dwDebugLevel != 0 && page == 0 && !probe) {
        std::snprintf(m_szMsg, sizeof m_szMsg, "PageDataGet-Device bad block igored DUT %x block: %x", 4 - s, blk);
        Log();
      }
    }
  } else if (chip && page == 0 && !probe && Programming() != 0) {
    std::snprintf(m_szMsg, sizeof m_szMsg, "CHIP-ID - blk: %d %d %x %x %x", blk, m_dwChipIDProgramming,
                  m_bySignature[0], m_bySignature[1], m_bySignature[2]);
    Log();
    per_dut = true;
    const u16 active = ActiveDUTMask();
    const u8* window = data[0];
    for (int s = 0; s < 4; ++s) {
      u8* b = m_pBBTPageBuf[s];
      if (!(active & (1u << s)) || !b) continue;
      std::memcpy(b, window, m_page_sz_bytes);
      if (imx_boot::BuildChipIdPage(b, m_page_sz_bytes, m_bySignature, m_dev_word_bits)) {
        std::snprintf(m_szMsg, sizeof m_szMsg, "CHIP-ID - Blk:%d P:%d - Relocated to offset %d  %2X %2X %2X %2X", blk,
                      page, imx_boot::kChipIdAt, b[10], b[11], b[12], b[13]);
        Log();
        ++Once();
        const u8* par = LastParity(b, m_page_sz_bytes);
        if (par) {
          std::snprintf(m_szMsg, sizeof m_szMsg,
                        "CID B:%d P:%d d: %2X%2X%2X%2X %2X%2X%2X%2X  %2X%2X%2X%2X  crc: %2X%2X%2X%2X %2X%2X%2X%2X  "
                        "%2X%2X%2X%2X %2X ",
                        blk, page, b[10], b[11], b[12], b[13], b[14], b[15], b[16], b[17], b[18], b[19], b[20], b[21],
                        par[0], par[1], par[2], par[3], par[4], par[5], par[6], par[7], par[8], par[9], par[10],
                        par[11], par[12]);
          Log();
        }
      }
      data[s] = b;
    }
  }
  if (!per_dut) {
    m_served.Forget();
    return r;
  }
  mode = DATA_MODE_PER_DUT;
  if (!pseudo_window::Is(info)) m_served.Keep(blk, page, data);
  else pseudo_window::Fill(info, data, m_page_sz_bytes);
  return r;
}

// ---- read-back ----------------------------------------------------------------------

int BBMgr_GMPF_NFC_IMX28_BBT::BB_InitialHandleBBMark() {
  m_bbt.Begin(m_dev_blocks);
  m_dbbt.Begin();
  return 1;
}

int BBMgr_GMPF_NFC_IMX28_BBT::BB_TableQueryPage(int q, int& block, int& page) {
  if (q < 0 || q >= imx_boot::kReadPages) return 0;
  imx_boot::ReadPosition(q, block, page);
  if (m_dwDebugLevel > Imx().query_above) {
    std::snprintf(m_szMsg, sizeof m_szMsg, "TableQuery  pI, bchkI, pchkI  %d %d %d", q, block, page);
    Log();
  }
  return 1;
}

int BBMgr_GMPF_NFC_IMX28_BBT::BB_TableAnalyzeResult(int q, u16** words) {
  if (m_dwDebugLevel != 0 && q == 0) {
    std::snprintf(m_szMsg, sizeof m_szMsg, "Searching DBBT pageindex:#%d MaxBlk#:%d Psize:%X", q, imx_boot::kReadPages,
                  m_page_size);
    Log();
  }
  if (m_dwDebugLevel > 2 && q >= 0 && q < 10) {
    std::snprintf(m_szMsg, sizeof m_szMsg, "Searching DBBT pageindex:#%d MaxBlk#:%x Psize:%X", q, m_dev_blocks,
                  m_page_size);
    Log();
  }
  if (q < 0 || q >= imx_boot::kReadPages) return 0;
  const u16 active = ActiveDUTMask();
  for (int d = 0; d < 4; ++d) {
    u8* buf = m_pBBTPageBuf[d];
    if (!(active & (1u << d)) || !buf || !words || !words[d]) continue;
    Flexmemcpy(buf, reinterpret_cast<const u8*>(words[d]), m_page_size + m_spare_sz, 0);
    BBMgr_SwapEndian(buf, 0, nullptr, 0);
    if (m_dwDebugLevel > 1) {
      std::snprintf(m_szMsg, sizeof m_szMsg, "Dut:%d Indx:%d, p_size:%x Active_dut:%x dut:%x, Adr:%x data: %x %x %x %x",
                    4 - d, q, m_page_size, active, d, 14, buf[14], buf[15], buf[16], buf[17]);
      Log();
    }
    m_dbbt.Analyze(m_flashapi_p, q, d, buf, m_page_sz_bytes, m_bbt.m_pBadBlkFlags, m_dev_blocks, m_bbt.m_nBBTFoundIndex,
                   m_dwDebugLevel, Imx().entry_above);
  }
  return 1;
}

bool BBMgr_GMPF_NFC_IMX28_BBT::BB_GetBadBlockInfo(unsigned char* info) {
  if (!info || m_bbt.m_nBBTFoundIndex == -1 || !m_bbt.m_pBadBlkFlags) return false;
  const u16 active = ActiveDUTMask();
  // A header whose list was not found tells nothing of that device's bad
  // blocks: the engine's mark scan decides for the whole batch.
  for (int d = 0; d < 4; ++d)
    if ((active & (1u << d)) && m_dbbt.HeaderSeen(d) && !m_dbbt.ListMatched(d)) return false;
  for (int d = 0; d < 4; ++d) {
    if (!(active & (1u << d)) || m_dbbt.HeaderSeen(d)) continue;
    std::snprintf(m_szMsg, sizeof m_szMsg, "Fresh and Reprogram devices are mixed  skt:%x badDUT:%x %x", 4 - d, 1u << d,
                  m_bbt.m_nBBTFoundIndex);
    Log();
    FailSockets(static_cast<u8>(1u << d), nullptr, two_bit_table::kMixedBatchAddress);
  }
  std::memcpy(info, m_bbt.m_pBadBlkFlags, m_dev_blocks);
  return true;
}
