// MTK RFN/TB4/DU7 V310: the whole layout from the image's IM file (boot, code
// and file-system images placed through the image's list of physical blocks),
// every page in the controller's 528-byte sector format with a BCH code per
// sector on the pages it generates, and a re-mark block by which a later job
// recognises a programmed device.
#pragma once
#include "bbm/BBMgr_Qualcomm.h"
#include "bbm/HostMem.h"
#include "bbm/mediatek/MTKImFile.h"

class BBMgr_MTK_RFN_V310 : public BBMgr_Qualcomm {
 public:
  static constexpr char REMARK_PATTERN[] = "REMARKED BLOCK";
  static constexpr u16 GOOD_BI[2] = {0xFFFF, 0x1234};
  static constexpr int BI_OFFSET[2] = {512, 512};
  static constexpr u32 kSector = 528;
  static constexpr u32 kMaxPattern = 512;

  using BBMgr_Qualcomm::BBMgr_Qualcomm;
  ~BBMgr_MTK_RFN_V310() override;
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  void Initialize() override;
  int BlockNumTranslate(u32 blk, u32* phys) override;
  using BBMgr_Skip::BlockNumTranslate;
  u32 NumBlocksProgGet() override;
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) override;
  void NewDevicesNotify() override;
  int BadBlocksReadNotify() override;
  bool ImageLeftOutByDesign(u32 k, ImageLeftOut* out) const override;
  int BB_QueryStyle() override { return BBMARK_PAGECHECK; }
  int BB_MarkGetNumPages(int) override { return 2; }
  int BB_MarkQueryPage(int q, int blk, int& page, u16* expect, u16* mask) override;
  u32 BB_MarkAnalyzePageResult(int q, int blk, u16* result) override;
  bool BB_GetBadBlockInfo(unsigned char* map) override;

  // Image bytes at offset into buffer (main-area bytes only when main_only);
  // the number of bytes delivered, 0 on a refused request.
  u32 GetImageData(u64 offset, u8* buffer, u32 size, bool main_only);
  void DisableBlocks(u32 first, u32 end);
  void EnableBlocks(u32 first, u32 end);
  // Eight 528-byte units of 512 main and 16 spare bytes; the rest 0xFF.
  void ConvertFormat(const u8* src, u8* dst) const;
  // The BCH code of each 528-byte sector of a converted page.
  void AddSectorCodes(u8* page) const;

  HostMem<mtk_im::File> m_im;
  const char* m_refusal = nullptr;
  HostMem<u32> m_list, m_entries;
  HostMem<u32> m_dwBlockMap[4], m_dwBlockIdx[4], m_fsTableBytes[4];
  HostMem<u8> m_badFlag[4], m_page_buf[4], m_common_page, m_scratch_page, m_biCompare[2];
  // Per physical block, bit i: on DUT i page 0 reads erased but for the
  // factory mark, a bad block never programmed. Its BI reads erased, so the
  // BI alone would take it for good on a programmed device.
  HostMem<u8> m_unprogrammedBad;
  // Per socket, every region's table pages one after the other (region r at
  // m_fsCopyAt[r] raw pages).
  HostMem<u8> m_fsTablePages[4];
  u32 m_fsCopyAt[mtk_im::kMaxRegions] = {};
  u32 m_fsCopyPages = 0;
  HostMem<char> m_rmarkPattern;
  u16 m_goodBi[2] = {GOOD_BI[0], GOOD_BI[1]};
  struct Remap {  // pages
    u32 start, end, last;
  };
  HostMem<Remap> m_bootRemap[4], m_codeRemap[4];
  u32 m_brlytStart[4] = {}, m_brlytEnd[4] = {};
  u32 m_cbrPrev[4] = {}, m_cbrStart[4] = {}, m_cbrEnd[4] = {};
  u8* m_lastOut[4] = {};  // the per-socket pages of the last call (the pseudo window's source)

 protected:
  const char* File() const override;

 private:
  mtk_im::Geometry ImGeometry();
  bool Good(int s, u32 phys) const { return phys < m_dev_blocks && !m_badFlag[s][phys]; }
  // Fails the socket with its line (by default: not enough blocks), its maps cleared.
  int FailNoBlocks(int s, const char* line = nullptr);
  bool RecordCheck(int s, const mtk_im::Record& r);
  bool BootRemap(int s);
  bool CodeRemap(int s);
  bool FsRemap(int s);
  void Place(int s, u32 blk, u32 phys, u32 idx);
  void PutU32(u8* p, u32 v) const;
  u32 GetU32(const u8* p) const;
  void Swap16(u8* p, u32 n) const;
  bool BuildPage(int s, u32 blk, u32 page, u8* buf);
  void RemarkPage(u32 page, u8* out) const;
};
