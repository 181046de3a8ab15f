#include "bbm/skip/BBMgr_Zarn_MultiPartition.h"

#include <cstdio>

#include "LM_Phapi.h"
#include "bbm/skip/SkipCommon.h"
#include "ose.h"

using namespace AlgorithmTypes;

namespace {
const char kFile[] = "..\\BBMgr_Zarn_MultiPartition";

void Raise(u32 code, int line, const char* text) { LM_Phapi::ExcErrorMsg(code, static_cast<u16>(line), kFile, text); }

// An absent setting is reported and leaves the value as it was.
void ReadSetting(FlashProgAPI* api, const char* name, const char* missing, u32* value, int line) {
  u32 v = 0;
  if (api->SFValueGet(name, &v))
    *value = v;
  else
    Raise(553, line, missing);
}
}  // namespace

BBMgr_ZarnMP::BBMgr_ZarnMP(u32 dev_blocks, u32 img_blocks, u32 pages_per_blk, u32 blk_bad_max, u32 page_size,
                           u32 spare_sz, FlashProgAPI* flashapi_p, unsigned char dev_word_bits, u32 die_avail_start,
                           u32 die_data_start, u32 die_avail_end, u32 die_data_end, u32 whole_avail_size,
                           u32 bad_blk_mark_offset)
    : BadBlockMgr(dev_blocks, img_blocks, pages_per_blk, blk_bad_max, page_size, spare_sz, flashapi_p, dev_word_bits,
                  die_avail_start, die_data_start, die_avail_end, die_data_end, whole_avail_size,
                  bad_blk_mark_offset),
      m_dwBootCodeMaxBB(0),
      m_dwTokensMaxBB(0),
      m_dwTokensPhyStartBlock(0),
      m_dwOSImagePhyStartBlock(0) {
  ose::dbgprintf("BBMgr_ZarnMP: contruct\n");
}

BBMgr_ZarnMP::~BBMgr_ZarnMP() { ose::dbgprintf("BBMgr_ZarnMP: dtor\n"); }

BadBlockMgr* BBMgr_ZarnMP::Construct(BB_SCHEME_PARAMS* params) { return PlaceScheme<BBMgr_ZarnMP>(params); }

void BBMgr_ZarnMP::Initialize() {
  BadBlockMgr::Initialize();
  ReadSetting(m_flashapi_p, "ZMP: BootCode Parition MaxBB", "Missed Special Feature 'ZMP: BootCode Parition MaxBB'",
              &m_dwBootCodeMaxBB, __LINE__);
  ReadSetting(m_flashapi_p, "ZMP: Tokens Parition MaxBB", "Missed Special Feature 'ZMP: Tokens Parition MaxBB'",
              &m_dwTokensMaxBB, __LINE__);
  ReadSetting(m_flashapi_p, "ZMP: Tokens Parition Physical Block starts",
              "Missed ZMP: Tokens Parition Physical Block starts'", &m_dwTokensPhyStartBlock, __LINE__);
  ReadSetting(m_flashapi_p, "ZMP: OS Image Parition Physical Block starts",
              "Missed ZMP: OS Image Parition Physical Block starts'", &m_dwOSImagePhyStartBlock, __LINE__);
  const u32 bcm = m_dwBootCodeMaxBB, tmb = m_dwTokensMaxBB;
  const u32 tps = m_dwTokensPhyStartBlock, ops = m_dwOSImagePhyStartBlock;
  if (bcm > tps) Raise(553, __LINE__, "ERROR: m_dwBootCodeMaxBB>m_dwTokensPhyStartBlock");
  if (tmb >= ops - tps) Raise(553, __LINE__, "ERROR: m_dwTokensMaxBB>=m_dwOSImagePhyStartBlock-m_dwTokensPhyStartBlock");
  for (u32 b = tps - bcm; b < tps; ++b) m_flashapi_p->SectorSelectSet(PROGRAM_SECTOR_OP, b, false);
  for (u32 b = ops - tmb; b < ops; ++b) m_flashapi_p->SectorSelectSet(PROGRAM_SECTOR_OP, b, false);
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

bool BBMgr_ZarnMP::IsListedBad(int dut, u32 blk) const {
  const BadBlkTable* list = m_bad_blk_table[dut];
  for (u32 k = 0; list && k < m_bad_blk_cnt[dut] && k < m_bad_blk_list_len; ++k)
    if (list[k].bad_blk == blk) return true;
  return false;
}

u32 BBMgr_ZarnMP::BadBlocksIn(int dut, u32 from, u32 to) const {
  const BadBlkTable* list = m_bad_blk_table[dut];
  u32 n = 0;
  for (u32 k = 0; list && k < m_bad_blk_cnt[dut] && k < m_bad_blk_list_len; ++k)
    if (list[k].bad_blk >= from && list[k].bad_blk < to) ++n;
  return n;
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
    if (NumBlocksProgGet() > p) Raise(553, __LINE__, "Too many BadBlocks ERROR: Please use another chip to load!");
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) phys[s] = p;
    return 0;
  }
  const u32 tps = m_dwTokensPhyStartBlock, ops = m_dwOSImagePhyStartBlock;
  const u32 start = blk < tps ? 0 : (blk < ops ? tps : ops);
  u64 walked[4];
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) walked[s] = SkipWalk(s, blk, start);
  return skip_common::StoreWalks(walked, phys, m_dev_blocks, kFile, __LINE__);
}

bool BBMgr_ZarnMP::PartitionFail(const char* fmt, u32 count, int dut) {
  char msg[96];
  std::snprintf(msg, sizeof msg, fmt, static_cast<int>(count), dut);
  m_flashapi_p->EvtLogWrite(msg);
  return m_flashapi_p->SocketFailReport(static_cast<DEV_OP_E>(6), static_cast<u8>(1u << dut), 0, 0);
}

int BBMgr_ZarnMP::BadBlocksReadNotify() {
  int result = BadBlockMgr::BadBlocksReadNotify();
  if (result) return result;
  const u32 tps = m_dwTokensPhyStartBlock, ops = m_dwOSImagePhyStartBlock;
  const u32 count = NumBlocksProgGet();
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    const u32 nb = BadBlocksIn(s, 0, tps);
    const u32 nt = BadBlocksIn(s, tps, ops);
    // The OS partition's logical blocks [ops, count) need as many good blocks
    // in [ops, m_dev_blocks): its reserve is what the device has beyond count.
    const u32 nos = BadBlocksIn(s, ops, m_dev_blocks);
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

BBM_REGISTER_SCHEME("Zarn MultiPartition", 0x5D, "..\\BBMgr_Zarn_MultiPartition", &BBMgr_ZarnMP::Construct)
