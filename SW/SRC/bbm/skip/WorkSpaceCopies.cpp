#include "bbm/skip/WorkSpaceCopies.h"

#include <cstring>

#include "bbm/BBMErrors.h"

bool WorkSpaceCopies::Take(FlashProgAPI* host, u32 area_bytes, u32 areas, const char* file, u16 line) {
  m_host = host;
  m_base = nullptr;
  void* p = nullptr;
  const u64 have = host->WorkSpaceGet(&p);
  if (!p || have < static_cast<u64>(area_bytes) * areas) {
    bbm_err::Raise(file, bbm_err::kWorkSpace, line, "Work Space not large enough, check Database !!!");
    return false;
  }
  m_base = static_cast<u8*>(p);
  m_area_bytes = area_bytes;
  m_areas = areas;
  return true;
}

bool WorkSpaceCopies::Load(u32 k, u64 image_offset, u32 len, const char* file, u16 line) {
  void* dest = Area(k);
  const bool fits = image_offset <= 0xFFFFFFFFu && len <= m_area_bytes && k < m_areas;
  if (!fits || m_host->ImageBufGet(static_cast<u32>(image_offset), &dest, len) < len) {
    bbm_err::Raise(file, bbm_err::kFailed, line, "ImageBufGet Failed");
    return false;
  }
  return true;
}

void WorkSpaceCopies::Copy(u32 from, u32 to) {
  if (from < m_areas && to < m_areas && from != to) std::memcpy(Area(to), Area(from), m_area_bytes);
}
