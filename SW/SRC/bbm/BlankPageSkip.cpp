#include "bbm/BlankPageSkip.h"

#include <cstring>

#include "ModHeap.h"
#include "ose.h"

namespace blank_page {

unsigned char* NewBlank(u32 bytes) {
  unsigned char* blank = modheap::NewArray<unsigned char>(bytes);
  if (blank) std::memset(blank, 0xFF, bytes);
  return blank;
}

void DeleteBlank(unsigned char*& blank, u32 bytes) {
  modheap::DeleteArray(blank, bytes);
  blank = nullptr;
}

bool SkipBlank(const unsigned char* blank, u32 bytes, unsigned char* data[4], u32 blk, u32 page) {
  if (!data[0] || !blank || std::memcmp(data[0], blank, bytes) != 0) return false;
  for (int i = 0; i < 4; ++i) data[i] = nullptr;
  ose::dbgprintf("Page Skip on Blk = %d, Page = %d\n", static_cast<int>(blk), static_cast<int>(page));
  return true;
}

bool SkipWhileProgramming(FlashProgAPI* host, const unsigned char* blank, u32 bytes, unsigned char* data[4],
                          u32 blk, u32 page) {
  const u32* op = host->CurrentOpGet();
  if (!op || *op != AlgorithmTypes::DEV_OP_PROGRAM) return false;
  return SkipBlank(blank, bytes, data, blk, page);
}

}  // namespace blank_page
