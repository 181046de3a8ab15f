// MTK RFN/TB4/DU7 V306: the RFN layout with a B-Image as the last code
// partition beside the U-Image, the ex-header record built per page from the
// image, and the FMD5 remap records reset for each new set of devices.
#pragma once
#include "bbm/mediatek/MTKRfnModel.h"

class BBMgr_MTK_RFN_V306 : public MTKRfnModel {
 public:
  using MTKRfnModel::MTKRfnModel;
  ~BBMgr_MTK_RFN_V306() override;
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  void NewDevicesNotify() override;

  HostMem<u8> m_ex_header_data;
  int m_uImageIdx = -1;

 protected:
  const char* File() const override;
  void AfterExHeaderSettings() override;
  void CheckImages() override;
  bool BuildsExRecords() const override { return false; }
  void ExRecord(int dut, u32 from, u8* out) override;
  u32 ListedCodeParts() const override;
  int KeptUImage() const override { return m_uImageIdx; }
  bool LastIsUImage(u32) const override { return false; }
  u32 AddressBits() const override { return 0x41u; }
  void SpaceImageRecord(int dut, u8* at) const override;

 private:
  bool LastIsBImage() const;
};
