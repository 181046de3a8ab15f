// Skipping with physical blocks 1 to 4 kept free: logical block 0 in block 0,
// logical L >= 1 on the L-th good block from block 5. Table page 0 of block 0
// is the image's page with the socket's bad-block count and one byte per
// block (0xFF good, 0xA5 bad) in its data, its eight 512-byte units coded with
// BCH t = 8 over GF(2^13).
#pragma once
#include "bbm/BBMgr_Skip.h"
#include "bbm/HostMem.h"

class BBMgr_Skip_With_Block0_BBT : public BBMgr_Skip {
 public:
  using BBMgr_Skip::BBMgr_Skip;
  ~BBMgr_Skip_With_Block0_BBT() override;

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  void Initialize() override;
  int BlockNumTranslate(u32 blk, u32* phys) override;
  using BBMgr_Skip::BlockNumTranslate;
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) override;
  int BadBlocksReadNotify() override;

  static constexpr u32 kUnitStride = 525;
  static constexpr u32 kMetaBytes = 12;

 protected:
  const char* File() const override;

 private:
  // The walk of logical block blk on DUT dut, not bounded by the device.
  static u64 Walk(const BadBlockMgr& s, int dut, u32 blk);
  // A socket whose last selected logical block walks past the device fails
  // (event-log line, SocketFailReport(6, its bit, 0, 1)); 1 when none is left.
  int FailPastDevice();
  // Data units that fit the raw page.
  u32 Units() const;
  void BuildPage(int dut, u32 page, const u8* image);

  HostMem<u8> m_pBBTable[4];
  HostMem<u8> m_pBBTPageBuf[4];
  HostMem<u8> m_linear;
  u32 m_BBTPages = 0;
  u8 m_bGenECC = 0;
  const char* m_refusal = nullptr;
};
