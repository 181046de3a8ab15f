/*
 * Answers logical block 0 directly and leaves other blocks to the base walk.
 */
#include "bbm/skip/Block0Fixed.h"

int Block0FixedTranslate(BBMgr_Skip& s, u32 blk, u32* phys, u32 start) {
  // The qualified call bypasses virtual dispatch, so an override may call this helper without
  // recursing.
  if (blk != 0) return s.BBMgr_Skip::BlockNumTranslate(blk, phys, start);
  for (int i = 0; i < MAX_SOCKET_NUM; ++i) phys[i] = 0;
  return 0;
}
