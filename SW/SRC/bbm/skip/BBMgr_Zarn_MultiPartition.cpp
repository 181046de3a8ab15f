#include "bbm/skip/BBMgr_Zarn_MultiPartition.h"

#include <cstdio>

#include "ose.h"

using namespace AlgorithmTypes;

BBM_REGISTER_SCHEME("Zarn MultiPartition", 0x5D, "..\\BBMgr_Zarn_MultiPartition", &BBMgr_ZarnMP::Construct)

namespace {
// An absent setting is reported, refused and leaves the value as it was.
void ReadSetting(FlashProgAPI* api, partition_refusal::Refusal& refusal, const char* name, const char* missing,
                 u32* value, int line) {
  u32 v = 0;
  if (api->SFValueGet(name, &v))
    *value = v;
  else
    refusal.Raise(kSchemeFile, static_cast<u16>(line), missing);
}
}  // namespace

BBMgr_ZarnMP::~BBMgr_ZarnMP() { ose::dbgprintf("BBMgr_ZarnMP: dtor\n"); }

BadBlockMgr* BBMgr_ZarnMP::Construct(BB_SCHEME_PARAMS* params) { return PlaceScheme<BBMgr_ZarnMP>(params); }

void BBMgr_ZarnMP::AfterPlacement() { ose::dbgprintf("BBMgr_ZarnMP: contruct\n"); }

void BBMgr_ZarnMP::Initialize() {
  BadBlockMgr::Initialize();
  // Without the four settings, or with reserves that do not fit their
  // partitions, the partitions are not where the target looks for them: a
  // boot code reserve above the tokens start lets a bad block push boot code
  // onto the tokens' first block.
  m_refusal.Clear();
  ReadSetting(m_flashapi_p, m_refusal, "ZMP: BootCode Parition MaxBB", "Missed Special Feature 'ZMP: BootCode Parition MaxBB'",
              &m_dwBootCodeMaxBB, __LINE__);
  ReadSetting(m_flashapi_p, m_refusal, "ZMP: Tokens Parition MaxBB", "Missed Special Feature 'ZMP: Tokens Parition MaxBB'",
              &m_dwTokensMaxBB, __LINE__);
  ReadSetting(m_flashapi_p, m_refusal, "ZMP: Tokens Parition Physical Block starts",
              "Missed ZMP: Tokens Parition Physical Block starts'", &m_dwTokensPhyStartBlock, __LINE__);
  ReadSetting(m_flashapi_p, m_refusal, "ZMP: OS Image Parition Physical Block starts",
              "Missed ZMP: OS Image Parition Physical Block starts'", &m_dwOSImagePhyStartBlock, __LINE__);
  const u32 bcm = m_dwBootCodeMaxBB, tmb = m_dwTokensMaxBB;
  const u32 tps = m_dwTokensPhyStartBlock, ops = m_dwOSImagePhyStartBlock;
  if (bcm > tps) m_refusal.Raise(kSchemeFile, __LINE__, "ERROR: m_dwBootCodeMaxBB>m_dwTokensPhyStartBlock");
  if (tmb >= ops - tps)
    m_refusal.Raise(kSchemeFile, __LINE__, "ERROR: m_dwTokensMaxBB>=m_dwOSImagePhyStartBlock-m_dwTokensPhyStartBlock");
  // The check above wraps past an OS image start below the tokens start,
  // whose reserve would then take blocks of the boot code partition.
  if (ops < tps)
    m_refusal.Raise(kSchemeFile, __LINE__, "Parameter out of range: ZMP: OS Image Parition Physical Block starts ");
  // Only blocks on the device: the settings may place the areas far past it.
  for (u32 b = tps - bcm; b < tps && b < m_dev_blocks; ++b) m_flashapi_p->SectorSelectSet(PROGRAM_SECTOR_OP, b, false);
  for (u32 b = ops - tmb; b < ops && b < m_dev_blocks; ++b) m_flashapi_p->SectorSelectSet(PROGRAM_SECTOR_OP, b, false);
  m_flashapi_p->SectorSelectUpdate();
  ose::dbgprintf("BBMgr_ZarnMP::Initialize ()\n");
  ose::dbgprintf("BCPMAXBB=#%d, TPMAXBB=#%d,TPBS=#%d,OPBS=#%d\n", static_cast<int>(bcm), static_cast<int>(tmb),
                 static_cast<int>(tps), static_cast<int>(ops));
}

u32 BBMgr_ZarnMP::NumBlocksProgGet() {
  const u32 usable = m_dev_blocks - m_blk_bad_max + m_dwTokensMaxBB + m_dwBootCodeMaxBB;
  return m_img_blocks < usable ? m_img_blocks : usable;
}

u32 BBMgr_ZarnMP::NumBlocksReadGet() { return NumBlocksProgGet(); }

bool BBMgr_ZarnMP::IsReserveBlock(u32 blk) const {
  const u32 tps = m_dwTokensPhyStartBlock, ops = m_dwOSImagePhyStartBlock;
  return (tps - m_dwBootCodeMaxBB <= blk && blk < tps) || (ops - m_dwTokensMaxBB <= blk && blk < ops);
}



int BBMgr_ZarnMP::BlockNumTranslate(u32 blk, u32* phys) {
  if (IsReserveBlock(blk)) {
    // The highest block that is good on every socket.
    u32 p = m_dev_blocks - 1;
    for (int s = 0; s < MAX_SOCKET_NUM && p > 0;) {
      if (IsListedBad(s, p)) {
        --p;
        s = 0;
      } else {
        ++s;
      }
    }
    if (NumBlocksProgGet() > p) SchemeRaise(bbm_err::kParameter, __LINE__, "Too many BadBlocks ERROR: Please use another chip to load!");
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) phys[s] = p;
    return 0;
  }
  const u32 tps = m_dwTokensPhyStartBlock, ops = m_dwOSImagePhyStartBlock;
  const u32 start = blk < tps ? 0 : (blk < ops ? tps : ops);
  return SkipTranslate(blk, phys, start, kAllDuts, kSchemeFile, __LINE__);
}

bool BBMgr_ZarnMP::PartitionFail(const char* fmt, u32 count, int dut) {
  char msg[96];
  std::snprintf(msg, sizeof msg, fmt, static_cast<int>(count), dut);
  return FailSockets(static_cast<u8>(1u << dut), msg, 0, 0) == 0;
}

int BBMgr_ZarnMP::BadBlocksReadNotify() {
  if (m_refusal.Refused()) return RefuseAllSockets(m_refusal.Text());
  int result = BadBlockMgr::BadBlocksReadNotify();
  if (result) return result;
  const u32 tps = m_dwTokensPhyStartBlock, ops = m_dwOSImagePhyStartBlock;
  const u32 count = NumBlocksProgGet();
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    const u32 nb = ListedIn(s, 0, tps);
    const u32 nt = ListedIn(s, tps, ops);
    // The OS partition's logical blocks [ops, count) need as many good blocks
    // in [ops, m_dev_blocks): its reserve is what the device has beyond count.
    const u32 nos = ListedIn(s, ops, m_dev_blocks);
    bool alive = true;
    if (nb > m_dwBootCodeMaxBB)
      alive = PartitionFail("There are too many bad blocks#%d in bootcode partition on DUT%d", nb, s);
    else if (nt > m_dwTokensMaxBB)
      alive = PartitionFail("There are too many bad blocks#%d in tokens partition on DUT%d", nt, s);
    else if (count > ops && static_cast<u64>(nos) + count > m_dev_blocks)
      alive = PartitionFail("There are too many bad blocks#%d in OS image partition on DUT%d", nos, s);
    if (!alive) result = 1;
  }
  return result;
}
