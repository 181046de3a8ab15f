// Model of one NAND device in a socket: 2048 blocks x 64 pages x (4096 + 224)
// bytes, 30 OTP pages, ONFI-style command protocol with busy times, on-chip
// ECC, and the physics a programmer must respect. Every breach of the physics
// or the protocol is recorded, not refused, so tests can assert there was none.
#pragma once
#include <array>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "lm_types.h"

namespace simhw {

constexpr u32 kBlocks = 2048;
constexpr u32 kPagesPerBlock = 64;
constexpr u32 kMainBytes = 4096;
constexpr u32 kSpareBytes = 224;
constexpr u32 kRawPageBytes = kMainBytes + kSpareBytes;
constexpr u32 kOtpPages = 30;
constexpr u32 kOtpFirstPage = 2;     // OTP pages are pages 2..31 of block 0 in OTP mode
constexpr u32 kOtpLockPage = 1;      // programming this page in OTP mode locks the area
constexpr u32 kSectors = kMainBytes / 512;
constexpr u32 kEccStrength = 4;      // bits corrected per 512-byte sector
constexpr u32 kBadBlockMarkByte = kMainBytes;  // spare byte 0 of page 0

// Status register bits.
constexpr u8 kStatusFail = 0x01;
constexpr u8 kStatusRewrite = 0x08;  // on-chip ECC corrected bits in the last read
constexpr u8 kStatusArdy = 0x20;
constexpr u8 kStatusRdy = 0x40;
constexpr u8 kStatusWpN = 0x80;

// Feature 0x90 (array operation mode), parameter 1.
constexpr u8 kFeatArrayMode = 0x90;
constexpr u8 kFeatOtp = 0x01;
constexpr u8 kFeatOtpProtect = 0x02;
constexpr u8 kFeatEcc = 0x08;

// Typical times of a 4 Gbit SLC device; all configurable.
struct DeviceTiming {
  u64 tR_ns = 25000;
  u64 tPROG_ns = 200000;
  u64 tBERS_ns = 700000;
  u64 tRST_ns = 5000;
  u64 tFEAT_ns = 1000;
};

struct ReadErrorFault {
  u32 block = 0;
  u32 page = 0;
  u32 bits = 1;              // flipped bits per read
  bool correctable = true;   // spread over sectors within the ECC strength, else all in sector 0
};
struct PageFault {
  u32 block = 0;
  s32 page = -1;             // -1: every page of the block
};
struct WearFault {
  u32 block = 0;
  u32 ops = 1;               // program/erase operations after which the block fails
};

struct DeviceFaults {
  // Marked as the maker marks them: 0x00 at spare byte 0 of the first page.
  std::vector<u32> factory_bad_blocks;
  // Spare bytes of that page that a factory-bad block also reads 0x00 at: the
  // marks a target's own bad-block scheme left on the device.
  std::vector<u32> extra_mark_bytes;
  std::vector<PageFault> program_fail;
  std::vector<u32> erase_fail;
  std::vector<WearFault> grows_bad;
  std::vector<ReadErrorFault> read_errors;
  bool stuck_busy = false;
  std::vector<u8> id_bytes;  // empty: the device's own
};

enum class BreachKind {
  ProgramNeedsBitsSet,   // a program that would have to turn a 0 bit back into 1
  PartialProgramLimit,   // more programs of one page than the device allows
  PageOrder,             // a page programmed below an already programmed page of its block
  CommandWhileBusy,      // a command other than status/reset while the device was busy
  UnexpectedCycle,       // an address or data cycle that no command expects
  AddressOutOfRange,     // a row beyond the device
  DataOnBadBlock,        // a factory-bad block programmed with data (not a mark or a zero fill)
};

struct Breach {
  BreachKind kind;
  u32 block;
  u32 page;
  std::string text;
};

// Pages that sockets of one board hold alike, kept once, found by their bytes
// (sockets with bad blocks hold the same pages at other addresses). A device
// whose fresh page gets the bytes of a page some socket holds shares it; one
// that changes a shared page copies it first.
class PageShare {
 public:
  using Page = std::shared_ptr<u8[]>;
  // A held page of these bytes, or null.
  Page Find(const u8* raw, u64 hash) const;
  void Add(const Page& p, u64 hash);
  static u64 Hash(const u8* raw);

 private:
  std::unordered_map<u64, std::weak_ptr<u8[]>> m_pages;
};

class NandDevice {
 public:
  static constexpr u32 kPartialProgramLimit = 4;
  static const u8 kDefaultId[5];

  NandDevice(const DeviceFaults& faults, const DeviceTiming& timing);

  // Bus cycles. `now` is the board clock at the cycle.
  void Command(u8 cmd, u64 now);
  void Address(u8 a, u64 now);
  void WriteData(u8 d, u64 now);
  u8 ReadData(u64 now) {
    // The usual cycle, a byte of the page register, without the dispatch.
    if (m_out == Out::Data && m_col < kRawPageBytes && Ready(now)) return m_reg[m_col++];
    return ReadDataCycle(now);
  }
  // n data cycles `step` ns apart from `now`: the same as n single cycles,
  // in one call (the sequencer moves whole pages).
  void WriteDataBurst(const u8* d, u32 n, u64 now, u64 step);
  void ReadDataBurst(u8* out, u32 n, u64 now, u64 step);
  // The bytes the next n data reads from `now` on answer, where they come
  // straight from the page register (null otherwise); nothing moves.
  const u8* DataAhead(u32 n, u64 now) const {
    return m_out == Out::Data && Ready(now) && m_col <= kRawPageBytes && n <= kRawPageBytes - m_col ? m_reg + m_col
                                                                                                   : nullptr;
  }

  bool Ready(u64 now) const { return !m_faults.stuck_busy && now >= m_busy_until; }
  u64 BusyUntil() const { return m_faults.stuck_busy ? ~0ull : m_busy_until; }

  // Inspection for tests (no physics, no time).
  void ReadRaw(u32 block, u32 page, u8* out) const;   // kRawPageBytes, 0xFF where erased
  u8 RawByte(u32 block, u32 page, u32 col) const;
  bool PageErased(u32 block, u32 page) const;
  u32 ProgramCount(u32 block, u32 page) const;
  void ReadOtpRaw(u32 otp_page, u8* out) const;
  bool OtpLocked() const { return m_otp_locked; }
  u8 Features(u8 addr) const { return addr == kFeatArrayMode ? m_feat90 : 0; }
  const std::vector<Breach>& Breaches() const { return m_breaches; }
  u32 Programs() const { return m_programs; }
  u32 Erases() const { return m_erases; }
  u32 EraseCount(u32 block) const { return block < kBlocks ? m_block_erases[block] : 0; }  // erase commands, failed ones too
  u32 Reads() const { return m_reads; }
  size_t AllocatedBlocks() const;

  // Commands the device received, in order, while recording is on (off by
  // default: a whole job sends millions).
  void RecordCommands(bool on) {
    m_record_cmds = on;
    m_cmds.clear();
  }
  const std::vector<u8>& Commands() const { return m_cmds; }

  // A device that answers READ ID differently from now on (a fault arising mid-job).
  void SetId(const std::vector<u8>& id);

  // Test set-up: write bytes into the array as if programmed once.
  void Preload(u32 block, u32 page, const u8* raw, u32 len);

  // Pages shared with the other sockets of the board (null: none).
  void SharePages(std::shared_ptr<PageShare> share) { m_share = std::move(share); }

 private:
  enum class St : u8 {
    Idle, ReadAddr, ProgAddr, EraseAddr, IdAddr, FeatSetAddr, FeatSetData, FeatGetAddr,
    ColChangeAddr, LegacyReadAddr, LegacyProgAddr, LegacyLockAddr
  };
  enum class Out : u8 { Data, Status, Id, Onfi, Features, None };

  struct Block {
    std::array<PageShare::Page, kPagesPerBlock> page;
    std::array<u8, kPagesPerBlock> nprog{};
    s32 highest = -1;
  };

  u8 ReadDataCycle(u64 now);
  u32 Row() const;
  u32 Col() const { return static_cast<u32>(m_addr[0]) | (static_cast<u32>(m_addr[1]) << 8); }
  u32 StartColumn() const { return m_naddr >= 5 ? Col() : (m_naddr == 4 ? m_addr[0] : 0); }
  void Busy(u64 now, u64 t) { m_busy_until = now + t; }
  void Record(BreachKind k, u32 block, u32 page, const char* text);
  bool FactoryBad(u32 block) const;
  bool MarkOrFill() const;
  bool BlockFails(u32 block, u32 page) const;
  void CountOp(u32 block);
  u8* PageFor(u32 block, u32 page);
  void DoRead(bool otp, u64 now);
  void DoProgram(bool otp, u64 now);
  void DoErase(u64 now);
  void DoLock(u64 now);
  void ProgramInto(u8* dst, u8& nprog, u32 block, u32 page);
  bool ProgramShared(Block& b, u32 block, u32 page);
  void AddEccParity();
  void ApplyReadErrors(u32 block, u32 page);

  DeviceFaults m_faults;
  DeviceTiming m_t;
  std::vector<std::unique_ptr<Block>> m_blocks;
  std::vector<u32> m_block_ops;
  std::vector<u32> m_block_erases;
  std::array<std::unique_ptr<u8[]>, kOtpPages> m_otp;
  std::array<u8, kOtpPages> m_otp_nprog{};
  bool m_otp_locked = false;

  u8 m_reg[kRawPageBytes];  // page register
  St m_state = St::Idle;
  Out m_out = Out::Data;
  Out m_data_out = Out::Data;  // what 0x00 returns to after READ STATUS
  u8 m_cmd = 0;
  u8 m_addr[5] = {};
  u32 m_naddr = 0;
  u8 m_prog_addr[5] = {};
  u32 m_prog_naddr = 0;
  bool m_data_started = false;
  u32 m_col = 0;
  u32 m_idx = 0;
  u8 m_feat_addr = 0;
  u8 m_feat_in[4] = {};
  u8 m_feat90 = 0;
  u8 m_status = kStatusRdy | kStatusArdy | kStatusWpN;
  u64 m_busy_until = 0;
  u8 m_id[8] = {};
  u32 m_id_len = 5;
  std::vector<Breach> m_breaches;
  std::shared_ptr<PageShare> m_share;
  u32 m_programs = 0, m_erases = 0, m_reads = 0;
  bool m_record_cmds = false;
  std::vector<u8> m_cmds;
};

}  // namespace simhw
