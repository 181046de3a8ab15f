// Plain skipping; pages of up to eight update areas that are not blank go out
// with a BCH-12 code per 1024 data bytes in an interleaved chunk layout.
#pragma once
#include "bbm/BBMgr_Skip.h"
#include "bbm/HostMem.h"

class BBMgr_Skip_VRL : public BBMgr_Skip {
 public:
  using BBMgr_Skip::BBMgr_Skip;
  ~BBMgr_Skip_VRL() override;

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  void Initialize() override;
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) override;
  int BadBlocksReadNotify() override;

  // Codes every chunk of a raw page in place.
  void SetSpareAreaValues(unsigned char* page);

  struct UpdateInfo {
    u32 StartBlock;
    u32 EndBlock;
    u32 StartPage;
    u32 EndPage;
  };
  static constexpr u32 kAreas = 8;

  HostMem<unsigned char> m_pPageBuf;
  u32 m_dwAreaStart[kAreas] = {};
  u32 m_dwAreaSize[kAreas] = {};
  UpdateInfo m_UpdateInfo[kAreas] = {};

 private:
  bool InArea(const UpdateInfo& a, u32 blk, u32 page) const;
  u32 Chunks() const;
  const char* m_refusal = nullptr;
};
