// Three fixed partitions (boot code from logical block 0, data 1 from 384,
// data 2 from 1024), each placed on the good blocks from its first physical
// block on, and a Reed-Solomon coded system block in pages 0-7 of block 0
// that names the partitions and lists each one's bad blocks.
#pragma once
#include "bbm/BadBlockMgr.h"
#include "bbm/HostMem.h"

class BBMgr_QuindelK7_Skip : public BadBlockMgr {
 public:
  using BadBlockMgr::BadBlockMgr;
  ~BBMgr_QuindelK7_Skip() override;

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  void Initialize() override;
  int BlockNumTranslate(u32 blk, u32* phys) override;
  u32 NumBlocksProgGet() override;
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) override;
  int BadBlocksReadNotify() override;

  static constexpr u32 kPartitions = 3;
  static constexpr u32 kSystemBlockBytes = 16384;
  static constexpr u32 kCodedPages = 8;
  static constexpr u32 kCodedPageBytes = 2112;

  // Partition bounds in blocks: starts of partitions 1 and 2, and the end.
  u32 m_part1_start = 0;
  u32 m_part2_start = 0;
  u32 m_end = 0;
  u32 m_size[kPartitions] = {0, 0, 0};  // boot and code, data 1, data 2
  HostMem<u32> m_block_map[4];
  HostMem<unsigned char> m_system_block[4];
  HostMem<unsigned char> m_system_image[4];  // eight full raw pages
  bool m_built[4] = {false, false, false, false};

 private:
  // Per socket: fills the system block's fixed fields, the block map and the
  // lists; false when the socket cannot hold the partitions (it is failed).
  bool MapBlocks(int dut, int& none_left);
  bool add_bad_block(int dut, u32 partition, u32 blk);
  void fill_k7_system_parameters(int dut);
  void gen_nand_system_block_image(int dut);
  void DumpPage(int dut, const unsigned char* page) const;
  u32 ImageBytes() const { return kCodedPages * m_rawpage_sz_bytes; }

  const char* m_refusal = nullptr;
};
