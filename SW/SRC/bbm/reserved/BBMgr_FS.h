// The last m_blk_bad_max blocks form a reserved area; each listed bad block of
// a socket gets the next good reserved block, and the pairs go into a map
// merged into page 0 of block 0 (bytes 8 on), which must be good.
#pragma once
#include "bbm/BadBlockMgr.h"
#include "bbm/HostMem.h"

class BBMgrFS : public BadBlockMgr {
 public:
  using BadBlockMgr::BadBlockMgr;
  ~BBMgrFS() override;

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  void Initialize() override;
  int BlockNumTranslate(u32 blk, u32* phys) override;
  u32 NumBlocksProgGet() override;
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) override;
  int PageDataGetRead(u32 blk, u32 page, unsigned char*& data, ImagePageInfo& info) override;
  int BadBlocksReadNotify() override;

  u32 m_usRBAStartNo = 0;
  u32 m_usRBABlkAmount = 0;
  u32 m_map_page_bytes = 0;
  HostMem<u8> m_map_page[4];
  HostMem<u8> m_page0_buf[4];

 private:
  // Replacements and map pages of all sockets; 1 when no socket is left.
  bool BMPBufferGenerate();
  void Put16(u8* p, u32 v) const;

  const char* m_refusal = nullptr;
};
