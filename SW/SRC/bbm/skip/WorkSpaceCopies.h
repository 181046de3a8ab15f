// Areas of equal size in the host's work space: image data read once into
// some, per-socket copies kept in others. Size and reads are checked.
#pragma once
#include "ProgAPI.h"

class WorkSpaceCopies {
 public:
  // Takes the work space for `areas` areas of `area_bytes`; false, with error
  // 545 raised under `file`, when the host's is smaller.
  bool Take(FlashProgAPI* host, u32 area_bytes, u32 areas, const char* file, u16 line);
  bool Ready() const { return m_base != nullptr; }
  u8* Area(u32 k) const { return m_base + static_cast<u64>(k) * m_area_bytes; }
  u32 AreaBytes() const { return m_area_bytes; }
  // Reads len image bytes from image_offset into area k; false, with error 552
  // raised, when the host delivers fewer.
  bool Load(u32 k, u64 image_offset, u32 len, const char* file, u16 line);
  // Area `from` into area `to`.
  void Copy(u32 from, u32 to);
  void Release() { m_base = nullptr; }

 private:
  FlashProgAPI* m_host = nullptr;
  u8* m_base = nullptr;
  u32 m_area_bytes = 0;
  u32 m_areas = 0;
};
