// Plain skipping under the BCH24-EC identity; the image carries its own codes
// (kChunks).
#pragma once
#include "bbm/BBMgr_Skip.h"
#include "bbm/ChunkLayout.h"

class BBMgr_Skip_BCH24EC : public BBMgr_Skip {
 public:
  using BBMgr_Skip::BBMgr_Skip;
  ~BBMgr_Skip_BCH24EC() override;

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
  static const chunk_layout::ChunkLayout kChunks;

  void Initialize() override;
};
