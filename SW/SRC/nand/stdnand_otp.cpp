// One-time-programmable area, generic form: parts that enter the area with a
// command sequence from the device table. Device classes replace these.
#include "LM_Phapi.h"
#include "bbm/BadBlockMgr.h"
#include "ose.h"
#include "stdnand.h"

using namespace AlgorithmTypes;

namespace {
const char kFile[] = "..\\stdnand_otp";
enum class OtpOp { Program, Verify, Blank, Read };
}  // namespace

// Half-open range test: first_sector 10 with num_sectors 2 accepts 10 and 11 and refuses 12, and a
// count of 0 accepts nothing. The sum is formed in 64 bits so that a window ending near the top of
// the u32 range cannot wrap.
bool StdNand::OTPInWindow(const ImagePageInfo& info, u32 sector) const {
  return sector >= info.first_sector && static_cast<u64>(sector) < static_cast<u64>(info.first_sector) + info.num_sectors;
}

// Finds a sector's bytes in the host's buffer from the distance between its start and the window's
// first sector. On failure data is null, while size still holds what SectorLocate gave.
bool StdNand::OTPSectorData(const ImagePageInfo& info, u32 sector, u8** data, u32* size) {
  u64 at = 0, base = 0;
  u32 n = 0, first_size = 0;
  SectorLocate(m_groups_p, sector, &at, &n);
  SectorLocate(m_groups_p, info.first_sector, &base, &first_size);
  *data = nullptr;
  *size = n;
  if (!n || at < base || !info.beg_data_p) return false;
  // The distance is in device words, so it is scaled by the bus width: with m_DataWidth 16, a
  // distance of 0x400 becomes byte offset 0x800.
  const u64 off = (at - base) * m_DataWidth / 8;
  // end_data_p points at the last byte, not past it, hence the + 1. An end before the beginning
  // counts as no room.
  const u64 room = info.end_data_p >= info.beg_data_p ? static_cast<u64>(info.end_data_p - info.beg_data_p) + 1 : 0;
  // The host's window must hold the whole sector.
  if (off + n > room) {
    LM_Phapi::ExcErrorMsg(553, __LINE__, kFile, "Parameter out of range: ImagePageInfo ");
    return false;
  }
  *data = info.beg_data_p + off;
  return true;
}

// One loop serves the four operations. The kind arrives as an int because OtpOp is local to this
// file. A null info means there is no image window, as for the blank check, so records are then
// not filtered by window and data stays null.
u32 StdNand::GenericOTPRun(int kind, ImagePageInfo* info) {
  FlashProgAPI* api = m_flash_api_p;
  const NAND_OTP_Info* otp = m_otp_info_p;
  const OtpOp op = static_cast<OtpOp>(kind);
  const u32 fail = op == OtpOp::Program ? ALG_PROGRAM_FAIL : op == OtpOp::Verify ? ALG_VERIFY_FAIL
                   : op == OtpOp::Blank ? ALG_BLANKCHECK_FAIL : ALG_READ_FAIL;
  // A forced blank check takes in sectors the host has not selected; the other operations still
  // respect the selection.
  const bool force = op == OtpOp::Blank && m_ForceOTPBlankCheck;
  const u32 wb = WordBytes();
  u32 r = 0;
  for (u32 i = 0; i < otp->otp_pages && r == 0; ++i) {
    const OTPSector& rec = otp->otp_sectors[i];
    if (info && !OTPInWindow(*info, rec.host_sector)) continue;
    if (!force && !api->SectorSelectGet(PROGRAM_SECTOR_OP, rec.host_sector)) continue;
    u8* data = nullptr;
    u32 size = 0;
    if (info && !OTPSectorData(*info, rec.host_sector, &data, &size)) continue;
    if (!info) {
      u64 at = 0;
      SectorLocate(m_groups_p, rec.host_sector, &at, &size);
    }
    const u32 words = size / wb;
    // The table gives one device block per record, so the four sockets start from the same number
    // before translation.
    u32 blk[kDuts] = {rec.device_block, rec.device_block, rec.device_block, rec.device_block};
    u32 die_blk[kDuts], die_idx[kDuts];
    BlockNumTranslate(kNoBlock, blk, die_blk, die_idx);
    if (op == OtpOp::Read && i == 0) api->DelayLong(50000);
    for (u32 d = 0; d < DieCount() && r == 0; ++d) {
      if (!CheckDieExist(d, die_idx) || !SwitchToDie(d, die_idx)) continue;
      ChipEnable(true);
      if (ResetDie()) {
        // After a failed reset, verify and blank check answer ALG_READ_FAIL as well, not their own
        // code in fail.
        r = op == OtpOp::Program ? ALG_PROGRAM_FAIL : ALG_READ_FAIL;
        break;
      }
      for (u32 k = 0; k < otp->otp_entry_cmds.count && k < sizeof otp->otp_entry_cmds.cmds; ++k)
        CmdCycle(otp->otp_entry_cmds.cmds[k]);
      // 0x80 opens a page program and 0x00 a page read; the address cycles must follow directly.
      CmdCycle(op == OtpOp::Program ? 0x80 : 0x00);
      AddrCyclesSend(die_blk, rec.device_page, rec.column, 0);
      if (op == OtpOp::Program) {
        PageProgramGang(data, words);
        if (otp->otp_flags & 0x2u) CmdCycle(otp->prog_confirm_cmd);
        api->DelayShort(5);
        continue;
      }
      if (otp->otp_flags & 0x1u) CmdCycle(otp->read_confirm_cmd);
      api->DelayShort(5);
      if (op == OtpOp::Read) {
        SingleSocketRead(data, words);
        continue;
      }
      CompareMaskSet(BusCompareMask());
      const u32 base = DeviceAddrCompute(rec.device_block, rec.device_page) + rec.column;
      for (u32 w = 0; w < words; ++w) {
        // On a 16-bit bus the image holds the high byte first: bytes 0x12, 0x34 are expected as
        // 0x1234. The blank check must be tested first, since data is null there.
        const u16 exp = op == OtpOp::Blank ? 0xFFFF : (wb == 2 ? static_cast<u16>(data[2 * w] << 8 | data[2 * w + 1]) : data[w]);
        CompareDataSet(exp);
        const u16 m = GangRead();
        // A true answer from MisCompare lets the compare go on with the next word; false ends the
        // run with this operation's failure code.
        if (m && !MisCompare(op == OtpOp::Blank ? DEV_OP_BLANKCHECK : DEV_OP_VERIFY, static_cast<u8>(m & 0xFF),
                             base + w, exp)) {
          r = fail;
          break;
        }
      }
    }
  }
  SwitchToDie(0, nullptr);
  return r;
}

u32 StdNand::BlankCheckOTP() { return GenericOTPRun(static_cast<int>(OtpOp::Blank), nullptr); }
u32 StdNand::ProgramOTP(ImagePageInfo& info) { return GenericOTPRun(static_cast<int>(OtpOp::Program), &info); }
u32 StdNand::VerifyOTP(ImagePageInfo& info) { return GenericOTPRun(static_cast<int>(OtpOp::Verify), &info); }
u32 StdNand::ReadOTP(ImagePageInfo& info) {
  GenericOTPRun(static_cast<int>(OtpOp::Read), &info);
  return 0;
}

u32 StdNand::Protect() {
  ose::dbgprintf("StdNand::Protect() \n");
  SwitchToDie(0, nullptr);
  return 0;
}
