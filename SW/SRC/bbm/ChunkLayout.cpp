#include "bbm/ChunkLayout.h"

#include "bbm/BadBlockMgr.h"

namespace chunk_layout {

namespace {

bool Fits(const ChunkLayout& l, u32 main_bytes, u32 spare_bytes) {
  if (l.chunk_bytes == 0) return true;
  if (!l.encode || l.parity_bytes == 0 || main_bytes % l.chunk_bytes) return false;
  const u32 n = main_bytes / l.chunk_bytes;
  if (n == 0) return false;
  const u64 last_end = u64{l.parity_offset} + u64{n - 1} * l.parity_stride + l.parity_bytes;
  // Parities must not overlap one another.
  return last_end <= spare_bytes && (n == 1 || l.parity_stride >= l.parity_bytes);
}

}  // namespace

u32 ChunkCount(const ChunkLayout& layout, u32 main_bytes) {
  return layout.chunk_bytes ? main_bytes / layout.chunk_bytes : 0;
}

bool Check(const ChunkLayout& layout, const BadBlockMgr& s, const char* file) {
  if (Fits(layout, s.m_mainarea_sz_bytes, s.m_spare_sz_bytes)) return true;
  bbm_err::Raise(file, bbm_err::kParameter, __LINE__, "Parameter out of range: spare area layout ");
  return false;
}

void FillPage(const ChunkLayout& layout, unsigned char* page, u32 main_bytes, u32 spare_bytes) {
  if (layout.chunk_bytes == 0 || !Fits(layout, main_bytes, spare_bytes)) return;
  unsigned char* spare = page + main_bytes;
  const u32 n = ChunkCount(layout, main_bytes);
  for (u32 c = 0; c < n; ++c)
    layout.encode(page + c * layout.chunk_bytes, layout.chunk_bytes,
                  spare + layout.parity_offset + c * layout.parity_stride);
}

}  // namespace chunk_layout
