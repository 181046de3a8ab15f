// Places the image in pairs of blocks, skipping every physical pair that holds
// a bad block, and records each socket's placement in the table pages of the
// image's eight table blocks, whose sector codes are computed again.
#pragma once
#include "bbm/BadBlockMgr.h"
#include "bbm/HostMem.h"

class BBMgr_Skip_Partition_Table : public BadBlockMgr {
 public:
  using BadBlockMgr::BadBlockMgr;
  ~BBMgr_Skip_Partition_Table() override;
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  void Initialize() override;
  int BlockNumTranslate(u32 blk, u32* phys) override;
  u32 NumBlocksProgGet() override;
  u32 NumBlocksReadGet() override;
  int BadBlocksReadNotify() override;
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) override;

  // False when a shortage left no socket.
  bool MapBlocks();
  // One record: the value's low byte, its next byte, 0, 0.
  static void UpdateInfo(unsigned char* dst, u32 value);

  HostMem<u32> m_dwBlockMap[4];
  HostMem<unsigned char> m_pPageBuf[4];
  u32 m_dwDevPartitionSt[2] = {0, 64};
  u32 m_dwDevPartitionLen[2] = {0, 3776};
  u32 m_dwDataPartitionStart = 112;
  u32 m_dwFreeBlockNum = 208;
  u32 m_dwGoodBlockNum[4] = {};
  u32 m_dwLostBlockNum[4] = {};
  u32 m_dwFreeMapNum[4] = {};

 private:
  // Map entry blk of a DUT; outside the map it reads as unmapped.
  u32 Mapped(int dut, u64 blk) const;
  // Places logical pairs from k on physical pairs from j while k < k_end; the
  // first pair that does not fit the map or phys_limit ends the placement.
  void PlacePairs(int dut, u64& k, u64& j, u64 k_end, u64 phys_limit);
  void PatchPage(int dut, unsigned char* page, u32 blk, u32 pg);
  void RecodeSector(unsigned char* page, u32 sector);
  void Refuse(u32 code, int line, const char* reason);
  const char* m_refusal = nullptr;
};
