// MediaTek Android NAND writer 6516: plain skipping, plus one mark block after
// the image that goes to the device's last block: the re-mark text with a zero
// bad-block mark in four pages and, in its last page, the socket's bad blocks.
#pragma once
#include "bbm/BBMgr_Skip.h"
#include "bbm/HostMem.h"

class BBMgr_MTK6516 : public BBMgr_Skip {
 public:
  static constexpr char MARK[] = "RE-MARK BAD BLOCK MECHANISM IS ENABLED!!";
  static constexpr u32 kMarkBytes = sizeof(MARK);  // 41, the terminator included

  using BBMgr_Skip::BBMgr_Skip;
  ~BBMgr_MTK6516() override;
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  void Initialize() override;
  int BlockNumTranslate(u32 blk, u32* phys) override { return BlockNumTranslate(blk, phys, 0); }
  int BlockNumTranslate(u32 blk, u32* phys, u32 start) override;
  u32 NumBlocksProgGet() override;
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) override;
  int BadBlocksReadNotify() override;
  int NeedBBMStyleErase() override { return 1; }
  virtual void SwapBuff(unsigned char* buf, unsigned long len);

  u16 m_MarkBlk = 0;
  unsigned char m_bSetBBTable = 0;
  u32 m_MarkPos = 0;
  HostMem<unsigned char> m_BBListBuf[4];

 protected:
  const char* File() const override;

 private:
  HostMem<unsigned char> m_MarkPage;
  const char* m_refusal = nullptr;
};
