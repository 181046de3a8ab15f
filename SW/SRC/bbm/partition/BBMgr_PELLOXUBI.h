// UBI partitions from the image's partition table, with the erase-counter
// header pages built here: each word stored least significant byte first and
// the 4-bit BCH sector code of every 512-byte sector in the spare area.
#pragma once
#include "bbm/ChunkLayout.h"
#include "bbm/partition/UbiPartitionScheme.h"

class BBMgr_PELLOXUBI : public UbiPartitionScheme {
 public:
  using UbiPartitionScheme::UbiPartitionScheme;
  ~BBMgr_PELLOXUBI() override;

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
  static const Variant kVariant;
  static const chunk_layout::ChunkLayout kChunks;

  void Initialize() override;

 protected:
  const Variant& Var() const override { return kVariant; }
  bool LoadHeaderPage(u32 p, unsigned char* page) override;
  bool ReloadsHeaderPages() const override { return false; }
};
