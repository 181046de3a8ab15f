// MediaTek file-transfer format: the shared MediaTek layout with MFlag tags
// ("ENFB" and block-address pages) and the file-system blocks given by the
// file-system partition's MFlag.
#pragma once
#include "bbm/mediatek/MTKFileTransModel.h"

class BBMgr_MTK : public MTKFileTransModel {
 public:
  using MTKFileTransModel::MTKFileTransModel;
  ~BBMgr_MTK() override;
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  u32 m_dwPartitionMFlag[kParts] = {};

 protected:
  const char* File() const override;
  void ReadPartitionFlags(u32 i, const char* prefix) override;
  u32 TagFlag(u32 i) const override { return m_dwPartitionMFlag[i]; }
  u32 FsBlocksOf(u32 i) const override { return m_dwPartitionMFlag[i]; }
  const char* FsBlocksSetting() const override { return "MTK Partition %u MFlag"; }
};
