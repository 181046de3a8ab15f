// MediaTek NAND FDM 4.5: the shared MediaTek layout with MRFlag tags ("ENFB",
// "RESB"), code partitions that reserve a number of physical blocks, the
// super-block pages at the start of partition 2 and a choice of spare code.
#pragma once
#include "bbm/mediatek/MTKFileTransModel.h"

class BBMgr_MTK_FDM45 : public MTKFileTransModel {
 public:
  using MTKFileTransModel::MTKFileTransModel;
  ~BBMgr_MTK_FDM45() override;
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  u32 m_dwPartitionMRFlag[kParts] = {};
  u32 m_dwPartitionMaxblocks[kParts] = {};
  u32 m_version = 0;
  u32 m_Feature = 0;

 protected:
  const char* File() const override;
  void ReadPartitionFlags(u32 i, const char* prefix) override;
  void ReadLayoutSettings() override;
  u32 TagFlag(u32 i) const override { return m_dwPartitionMRFlag[i]; }
  u32 FsBlocksOf(u32 i) const override { return m_dwPartitionMaxblocks[i]; }
  const char* FsBlocksSetting() const override { return "MTK Partition %u Max blocks"; }
  const char* TagText(u32 i) const override;
  u32 CountBytes() const override { return 4; }
  void SelectMore() override;
  int MapCodeArea(int dut, bool* failed) override;
  PageKind KindOf(u32 blk, u32 page) const override;
  bool Build(const PageKind& k, u32 blk, u32 page, int dut, unsigned char* buf) override;
  void SpareCode(const unsigned char* data, unsigned char* spare, bool pattern, int value) override;

 private:
  bool Compatible() const { return (m_Feature & 1u) != 0; }
  // E: the first partition from index 2 whose CodeFlag is not 1, kept below the
  // file-system partition; k: the first from 2 below E with reserved blocks.
  u32 FirstNonCode() const;
  u32 FirstReserved(u32 e) const;
};
