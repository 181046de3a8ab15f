/*
 * Serves image pages while withholding them from sockets where the mapped block is bad.
 * CheckPartition lets boot areas keep their bad blocks in place, so the map can point at a bad
 * block; PageDataGet finds such blocks through Withheld and gives that socket no data. Its
 * per-socket answers are kept in m_served, and a repeated request is replayed from there.
 */
#include "bbm/controller/BBMgr_MPF_DaVinci.h"

#include <cstdio>

#include "LM_Phapi.h"
#include "ose.h"

BBM_REGISTER_SCHEME("MPF - Davinci", 0x11C, "..\\BBMgr_MPF_DaVinci", &BBMgr_MPF_DaVinci::Construct)

namespace {
const TemplateVariant kVariant = {.class_name = "BBMgr_MPF_DaVinci", .file = kSchemeFile};
// The boot descriptor's signature, bytes 1..3 of page 0 of block 1.
constexpr u8 kDescriptor[3] = {0xED, 0xAC, 0xA1};
}  // namespace

BBMgr_MPF_DaVinci::~BBMgr_MPF_DaVinci() { ose::dbgprintf("BBMgr_MPF_DaVinci: dtor\n"); }
BadBlockMgr* BBMgr_MPF_DaVinci::Construct(BB_SCHEME_PARAMS* p) { return PlaceScheme<BBMgr_MPF_DaVinci>(p); }
const TemplateVariant& BBMgr_MPF_DaVinci::Var() const { return kVariant; }

void BBMgr_MPF_DaVinci::ReadSettingsAndBanner() {
  m_dwKernelBlock = kDefaultKernelBlock;
  m_flashapi_p->SFValueGet("Kernel Block #", &m_dwKernelBlock);
  m_dwDebugLevel = 1;
  m_flashapi_p->SFValueGet("Debug Messages in Eventlog", &m_dwDebugLevel);
  // No table partition: every used partition is announced from Start.
  m_dwBBTEnabled = 1;
  std::snprintf(m_szMsg, sizeof m_szMsg, "BBMgr_MPF_DaVinci was built on %s %s    Bbt-P?:%d dbg:%d", __DATE__,
                __TIME__, m_dwKernelBlock, m_dwDebugLevel);
  Log();
}

// Partitions that don't keep bad blocks in place go through the base class check unchanged.
void BBMgr_MPF_DaVinci::CheckPartition(int s, u32 n) {
  if (!KeepsBadBlocksInPlace(n)) {
    PartitionTemplate::CheckPartition(s, n);
    return;
  }
  // A boot area fails only when none of its blocks is good.
  const u32 bad = m_BadBlksInPartition[s][n];
  // A boot area of four blocks passes with three bad ones and fails with four.
  if (bad >= m_dwPartitionSize[n]) {
    std::snprintf(m_szMsg, sizeof m_szMsg, "Not enough good blocks in partition %d on DUT%d  ", n,
                  SocketNumChange(s + 1));
    Log();
    FailSocket(s, nullptr);
  }
  // Step M5's asserts; the blocks stay on themselves.
  const u32 S = m_dwDevicePartitionStartBlock[n], E = m_dwDevicePartitionEndBlock[n];
  if (E >= m_dev_blocks) Raise(bbm_err::kAssert, __LINE__, "assert failed: endPart<m_dev_blocks");
  if (static_cast<s32>(S) < 0) Raise(bbm_err::kAssert, __LINE__, "assert failed: logBlock>=0");
  if (m_dwDebugLevel > 1) LogIgnoredBadBlocks(s, n);
}

// Whatever the partition: the socket's block for blk is one of its bad blocks.
bool BBMgr_MPF_DaVinci::Withheld(u32 blk, int dut) const {
  // A block outside the device or a socket without a map is not withheld.
  if (blk >= m_dev_blocks || !m_dwBlockMap[dut]) return false;
  const u32 p = m_dwBlockMap[dut][blk];
  // An entry that lies outside the device is tested first, so only real block numbers reach the
  // list.
  return p < m_dev_blocks && IsListedBad(dut, p);
}

int BBMgr_MPF_DaVinci::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4],
                                   ImagePageInfo& info) {
  // A repeated request gets the kept answer, without a second signature test or another set of log
  // lines.
  if (m_served.Replay(blk, page, data, info, m_page_sz_bytes)) {
    mode = DATA_MODE_PER_DUT;
    return 1;
  }
  // The old record goes before the new request is worked out, since an answer common to all
  // sockets is not stored and would leave it standing.
  m_served.Forget();
  const int r = BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  mode = DATA_MODE_COMMON;
  const u32* op = m_flashapi_p->CurrentOpGet();
  // The blank check reads through its own scratch window: no image bytes there.
  const bool blank_check = op && *op == AlgorithmTypes::DEV_OP_BLANKCHECK;
  const u8* d = data[0];
  // The signature is judged only if bytes 1 to 3 are all nonzero: FF FF FF is reported, while a
  // page with a zero among them passes. Block 1 must also lie below the kernel block, so a setting
  // of 1 or 0 turns the test off.
  if (blk < m_dwKernelBlock && blk == 1 && page == 0 && !blank_check && d && d[1] && d[2] && d[3] &&
      (d[1] != kDescriptor[0] || d[2] != kDescriptor[1] || d[3] != kDescriptor[2])) {
    std::snprintf(m_szMsg, sizeof m_szMsg, "Image does not have proper Signature- %2X %2X %2X %2X!", d[1], d[2], d[3],
                  d[4]);
    Log();
    Raise(bbm_err::kFailed, __LINE__, "Signature missing in image.");
  }
  // The mode changes only once a socket is withheld. Its pointer is cleared and the pointers of
  // the others stay as they were.
  for (int s = 0; s < 4; ++s) {
    if (!Withheld(blk, s)) continue;
    mode = DATA_MODE_PER_DUT;
    data[s] = nullptr;
    // Limited to page 0 so that a bad block isn't logged again for each of its pages.
    if (m_dwDebugLevel != 0 && page == 0) {
      std::snprintf(m_szMsg, sizeof m_szMsg, "Device bad block igored DUT %x block#: %x", 4 - s, blk);
      Log();
    }
  }
  if (mode == DATA_MODE_PER_DUT) m_served.Keep(blk, page, data);
  return r;
}
