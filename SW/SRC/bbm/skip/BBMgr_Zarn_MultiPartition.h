// Three partitions at fixed physical blocks (boot code from 0, tokens, OS
// image), bad blocks skipped inside each partition only. The boot-code and
// tokens partitions end in reserve blocks that are taken out of the program
// selection and map to the highest block good on all sockets.
#pragma once
#include "bbm/BadBlockMgr.h"

class BBMgr_ZarnMP : public BadBlockMgr {
 public:
  BBMgr_ZarnMP(u32 dev_blocks, u32 img_blocks, u32 pages_per_blk, u32 blk_bad_max, u32 page_size, u32 spare_sz,
               FlashProgAPI* flashapi_p, unsigned char dev_word_bits, u32 die_avail_start, u32 die_data_start,
               u32 die_avail_end, u32 die_data_end, u32 whole_avail_size, u32 bad_blk_mark_offset);
  ~BBMgr_ZarnMP() override;

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  void Initialize() override;
  int BlockNumTranslate(u32 blk, u32* phys) override;
  u32 NumBlocksProgGet() override;
  u32 NumBlocksReadGet() override;
  int BadBlocksReadNotify() override;

  u32 m_dwBootCodeMaxBB;
  u32 m_dwTokensMaxBB;
  u32 m_dwTokensPhyStartBlock;
  u32 m_dwOSImagePhyStartBlock;

 private:
  bool IsReserveBlock(u32 blk) const;
  bool IsListedBad(int dut, u32 blk) const;
  // Listed bad blocks of a DUT in [from, to).
  u32 BadBlocksIn(int dut, u32 from, u32 to) const;
  // Event log and socket failure of a partition with too many bad blocks; false
  // when no socket is left.
  bool PartitionFail(const char* fmt, u32 count, int dut);
};
