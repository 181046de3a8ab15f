// The boot area of the YOR schemes: only the area at the start of the device is
// programmed; a bad block in its data part is not skipped but replaced from
// the top of the area, counting downward. No map is written to the device.
#pragma once
#include "bbm/BadBlockMgr.h"

class YorBootArea : public BadBlockMgr {
 public:
  using BadBlockMgr::BadBlockMgr;
  ~YorBootArea() override;

  void Initialize() override;
  int BlockNumTranslate(u32 blk, u32* phys) override;
  u32 NumBlocksProgGet() override;
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  int BadBlocksReadNotify() override;
  // Finds the area of this geometry and allocates the maps.
  void AfterPlacement();

  u32 m_boot_blocks = 0;      // B: blocks of the boot area
  u32 m_reserved_blocks = 0;  // R: its top blocks, the replacements
  u32* m_pBootBlockMap[4] = {nullptr, nullptr, nullptr, nullptr};

 protected:
  virtual const char* File() const = 0;
  // Reads the carrier's settings at Initialize.
  virtual void ReadSettings() {}
  // The carrier's limit check of DUT d: true with the event-log line in msg.
  virtual bool OverLimit(int d, char* msg, u32 len) = 0;

 private:
  // Builds DUT d's map; false when a replacement would enter the data part.
  bool MapDut(int d);
};
