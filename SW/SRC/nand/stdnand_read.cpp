// Read path: the devices' contents back into the host's image window, and the
// two secondary-protection operations of the image interface.
#include "ByteOrder.h"
#include "HwAccess.h"
#include "LM_Phapi.h"
#include "bbm/BadBlockMgr.h"
#include "ose.h"
#include "stdnand.h"

using namespace AlgorithmTypes;

namespace {
const char kFile[] = "..\\stdnand_read";
}

// Leaves *narrowed false when the four sockets are inside, or when none is. A partial set, such as
// 0x5, is passed to SetDutsState, and *narrowed stays true even if that call fails, so the caller
// still knows to restore the sockets.
bool StdNand::NarrowToInside(const u32* phys, bool* narrowed) {
  *narrowed = false;
  const u8 inside = InsideDutsGet(phys);
  if (inside == 0xF) return true;
  if (!inside) return false;
  *narrowed = true;
  return SetDutsState(inside);
}

// Takes successive words from one fixed address, so dest fills in the order the device puts them
// out. dest must hold 2 * words bytes at 16-bit width, where 0x1234 is stored as 0x12, 0x34, and
// words bytes otherwise.
void StdNand::SingleSocketRead(u8* dest, u32 words) {
  if (!m_SingleSkt) m_SingleSkt = m_flash_api_p->SingleSktAddrGet();
  if (m_DataWidth == 16) {
    for (u32 w = 0; w < words; ++w) bo::PutBE16(dest + 2 * w, hw::Read16(m_SingleSkt));
  } else {
    for (u32 w = 0; w < words; ++w) dest[w] = static_cast<u8>(hw::Read16(m_SingleSkt));
  }
}

u32 StdNand::Read(ImagePageInfo& info) {
  FlashProgAPI* api = m_flash_api_p;
  if (!api || !m_bb_mgr_p) {
    LM_Phapi::ExcErrorMsg(32, __LINE__, kFile, "Read before initialisation");
    return ALG_READ_FAIL;
  }
  const u32 first = info.first_sector;
  // Widened before the add so that the sum cannot wrap; it serves the log line, while the loop is
  // bounded by last.
  const u64 end = static_cast<u64>(first) + info.num_sectors;
  const u32 last = BlockRangeEnd(info, m_bb_mgr_p->NumBlocksReadGet());
  ose::dbgprintf("StdNand::Read()  blk %d to %d (paging end block is %d) \n", static_cast<int>(first),
                 static_cast<int>(last) - 1, static_cast<int>(end - 1));
  m_ReadRan = true;
  SwitchToDie(0, nullptr);
  ChipEnable(true);
  const u32 wb = WordBytes();
  u32 r = 0;
  bool aborted = false;
  for (u32 b = first; b < last && r == 0; ++b) {
    if (api->SysEvtPoll()) {
      r = ALG_ABORTED;
      aborted = true;
      break;
    }
    u32 phys[kDuts], die_blk[kDuts], die_idx[kDuts];
    BlockNumTranslate(b, phys, die_blk, die_idx);
    // A socket whose block lies outside the device is not read.
    bool narrowed = false;
    if (NarrowToInside(phys, &narrowed)) {
      for (u32 d = 0; d < DieCount() && r == 0; ++d) {
        if (!CheckDieExist(d, die_idx) || !SwitchToDie(d, die_idx)) continue;
        for (u32 p = 0; p < m_PagesPerBlk && r == 0; ++p) {
          u32 words = m_bb_mgr_p->NumWordsReadPerPageGet(b, p);
          u8* data = nullptr;
          m_bb_mgr_p->PageDataGetRead(b, p, data, info);
          if (!data) continue;
          // A destination inside the window takes no more than the window holds.
          if (data >= info.beg_data_p && data <= info.end_data_p) {
            // end_data_p is the last valid byte, hence the + 1. With 5 bytes left and 2-byte
            // words, room is 2, and the odd byte is not written.
            const u32 room = static_cast<u32>((info.end_data_p - data + 1) / wb);
            if (words > room) words = room;
          }
          api->ReadPhaseSet(ProgAPIConst::READ_PHASE_COMMAND);
          if (!PageReadStart(b, die_blk, p)) {
            // The break leaves just the page loop; the r == 0 tests then stop the die and block
            // loops, after any narrowing is undone.
            r = ALG_READ_FAIL;
            break;
          }
          api->ReadPhaseSet(ProgAPIConst::READ_PHASE_DATA);
          SingleSocketRead(data, words);
        }
      }
    }
    if (narrowed) SetDutsState(0xFF);
  }
  if (r == 0 && HasOTPArea()) r = ReadOTP(info);
  api->ReadPhaseSet(ProgAPIConst::READ_PHASE_COMMAND);
  // The reset also runs after an abort or a failed read, and its own failure replaces the earlier
  // result.
  if (ResetDevice()) r = ALG_READ_FAIL;
  api->ReadPhaseSet(ProgAPIConst::READ_PHASE_DATA);
  if (r == 0 && !aborted) m_bb_mgr_p->NewImageDataNotify();
  return r;
}

u32 StdNand::VerifySecProt() {
  SwitchToDie(0, nullptr);
  return 0;
}

u32 StdNand::ReadSecProt() {
  SwitchToDie(0, nullptr);
  return 0;
}
