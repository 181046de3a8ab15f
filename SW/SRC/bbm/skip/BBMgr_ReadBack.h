// Reads a master device into the image: logical block L is physical block L,
// or L + the start block when the read range is moved to image block 0. Only
// the chosen range is read and, unless told otherwise, a block bad on any
// socket is left out on all. No socket fails for its bad blocks.
#pragma once
#include "bbm/BadBlockMgr.h"
#include "bbm/HostMem.h"

class BBMgr_ReadBack : public BadBlockMgr {
 public:
  using BadBlockMgr::BadBlockMgr;
  ~BBMgr_ReadBack() override;

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  void Initialize() override;
  int BlockNumTranslate(u32 blk, u32* phys) override;
  u32 NumBlocksProgGet() override;
  u32 NumBlocksReadGet() override;
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) override;
  int PageDataGetRead(u32 blk, u32 page, unsigned char*& data, ImagePageInfo& info) override;
  int BadBlocksReadNotify() override;
  bool HasSpecialBBmark() override { return m_pSpecialBBmark != nullptr; }
  u16* GetSpecialBBmark() override { return m_pSpecialBBmark; }

  bool m_read_bad_blocks = false;
  bool m_move_read_blocks = false;
  u32 m_read_from = 0;
  u32 m_read_total = 0;
  bool m_no_special_mark = true;
  HostMem<u16> m_pSpecialBBmark;

 private:
  // Whether blk is left out (on every socket) as bad on some socket.
  static bool LeftOutAsBad(const BadBlockMgr& s, u32 blk, int dut);
  u32 PhysBlock(u32 blk) const { return m_move_read_blocks ? blk + m_read_from : blk; }
  void ReadSettings();
  void MarkListBuild(u32 style);
  void Log(const char* text) { m_flashapi_p->EvtLogWrite(text); }
};
