// UBI partitions from the image's partition table; header pages come from the
// header block at a 2112-byte stride. An erased page 0 of a UBI data block
// receives the header page and the rest of that block stays erased; a spare
// block is formatted only where the image left it erased.
#pragma once
#include "bbm/partition/UbiPartitionScheme.h"

class BBMgr_J6XX_UBIFS : public UbiPartitionScheme {
 public:
  using UbiPartitionScheme::UbiPartitionScheme;
  ~BBMgr_J6XX_UBIFS() override;

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
  static const Variant kVariant;
  // Image stride of the header pages: the geometry of 2048 + 64-byte pages.
  static constexpr u32 kHeaderStride = 2112;

 protected:
  const Variant& Var() const override { return kVariant; }
  bool LoadHeaderPage(u32 p, unsigned char* page) override;
};
