// Stand-in for the programmer's host firmware: the FlashProgAPI object the
// module receives, with its whole state open to tests and to the job runner.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "DevTables.h"
#include "ProgAPI.h"

namespace simhost {

struct ErrorRecord {
  u32 code;
  u16 line;
  std::string file;
  std::string text;
  bool has_text;
};

struct SocketFailRecord {
  AlgorithmTypes::DEV_OP_E op;
  u8 dut_mask;
  u32 address;
  u16 data;
  // The event-log line written just before the report, the module's own words
  // for it (empty when the report came without one).
  std::string text;
  // Errors raised before the report (Errors() up to here).
  size_t errors_before = 0;
};

// A call the module made on power, pins or timing, kept in order.
struct HwCallRecord {
  std::string call;
  u32 a;
  u32 b;
};

// What the host knows of the programmer board (register addresses, socket
// power); the simulated board supplies it.
class BoardLink {
 public:
  virtual ~BoardLink() = default;
  virtual void* HWRegAddr(u32 id) = 0;
  virtual u32 SktAddr() = 0;
  virtual u32 GangSktAddr() = 0;
  virtual u32 CompareDataAddr() = 0;
  virtual u32 CompareMaskAddr() = 0;
  virtual u32 SingleSktAddr() = 0;
  virtual void SocketStateChanged(int socket, bool active) = 0;
  virtual void Delay(u32 units, bool long_delay) = 0;
  // The host drives chip enable on adapters whose FPGA does not.
  virtual void PinLevel(AlgorithmTypes::PIN_NAME_E pin, AlgorithmTypes::PIN_LEVEL_E level) = 0;
  // The mass-storage stream moved: the stream unit refills from there.
  virtual void StreamSeek(u64 pos) = 0;
  // The engine handed the stream back (report): the stream unit prefills one
  // half from where it stands, so that a window following on needs no seek.
  // Answers that position, or all ones when the board does not track it.
  virtual u64 StreamHandBack() { return ~0ull; }
};

// A long image of which only some stretches hold bytes; the rest reads erased
// (0xFF). Held shared, so that many hosts read one copy.
struct SparseImage {
  u64 size = 0;
  std::map<u64, std::vector<u8>> extents;  // image offset -> bytes; extents do not overlap
  // Copies image bytes [offset, offset + n) that lie inside the image; returns how many.
  size_t Read(u64 offset, u8* dst, size_t n) const;
};

// A number as the host's settings and command lines take it: decimal or
// 0x-hex, 32 bits.
bool ParseNumber(const std::string& text, u32* out);

// Host sector of an image offset and back, through the device's sector groups.
// Returns the group index, or -1 past the end record.
int SectorGroupLookup(const DEVSECTORGROUPS* groups, u32 sector, u64* start_offset, u32* sector_size);

// Current-operation codes of this host (CurrentOpGet). Besides the module's
// DEV_OP_E values for single operations, two codes name a verify by the step
// of the job it belongs to; the module tests only for these two values.
namespace hostop {
// The verify step that follows a program in the same job. With "Verify After
// Programming" 1 the sequencer compared every page while programming it, so
// the module skips its separate sequencer verify.
constexpr u32 kVerifyAfterProgram = 10;
// A verify over what a read covers: its block range ends at the scheme's read
// count (NumBlocksReadGet) instead of its program count.
constexpr u32 kVerifyReadRange = 13;
}  // namespace hostop

class SimHost : public FlashProgAPI {
 public:
  static constexpr int kSockets = 4;

  SimHost();
  virtual ~SimHost();  // after every host slot, so it moves none

  // ---- set-up ------------------------------------------------------------
  void SetBoard(BoardLink* board) { board_ = board; }
  // Settings: "NAME=VALUE" (value decimal or 0x-hex is also numeric; the
  // NAME is kept exactly, blanks included, the VALUE trimmed). A
  // control byte (a NUL among them) in it is refused: the module's copy of
  // the text would end there or carry it on.
  bool SetSetting(const std::string& assignment, std::string* error = nullptr);
  void SetValue(const std::string& name, u32 value);
  void SetString(const std::string& name, const std::string& value);
  void ClearSetting(const std::string& name);
  // One "NAME=VALUE" per line; blank lines and lines starting with '#' are
  // skipped. A file holding control bytes is not a settings file: it is
  // refused without its bytes in the message.
  bool LoadSettingsFile(const std::string& path, std::string* error);
  void SetImage(std::vector<u8> image) {
    image_ = std::move(image);
    sparse_.reset();
  }
  // In place of a whole image: Image() is then empty, the reads below serve it.
  void SetSparseImage(std::shared_ptr<const SparseImage> image) {
    image_.clear();
    sparse_ = std::move(image);
  }
  // Refuses a file longer than max_bytes without reading past that bound.
  bool LoadImageFile(const std::string& path, std::string* error, u64 max_bytes = ~0ull);
  const std::vector<u8>& Image() const { return image_; }
  u64 ImageSize() const { return sparse_ ? sparse_->size : image_.size(); }
  // The user's data size the host reports (INFO_USER_DATA_SIZE): by default
  // the image's size; a host whose image buffer is the device's size reports
  // the file's here.
  void SetUserDataSize(u64 bytes) { user_data_size_ = bytes; }
  u64 UserDataSize() const { return user_data_size_ != kImageSize ? user_data_size_ : ImageSize(); }
  // Copies image bytes [offset, offset + n) that lie inside the image; returns how many.
  size_t ImageRead(u64 offset, u8* dst, size_t n) const;
  void SetJobType(u32 t) { job_type_ = t; }
  // A DEV_OP_E value or one of the hostop codes.
  void SetCurrentOp(u32 op) { current_op_ = op; }
  void SetOptionFlag(u32 id, bool v) { option_flags_[id] = v; }
  // Sockets 1..4: present and switched on by the user.
  void SetSocketActive(int socket, bool active);
  // Every sector of a kind selected (the default) or none.
  void SelectAll(AlgorithmTypes::SECTOR_OP_E kind, bool on);
  // Fault injection.
  void FailAllocationAfter(long n) { alloc_fail_after_ = n; }  // -1: never
  void AbortAfterPolls(long n) { abort_after_polls_ = n; }     // -1: never
  // The work space (WorkSpaceGet). By default 64 MiB, as a production host
  // gives: the largest need of a registered scheme on this device is 140 raw
  // blocks (38,707,200 bytes: the four-region Kestrelax2 at its highest count),
  // then 100 raw blocks (27,648,000 bytes); 64 MiB holds either with room. It
  // is allocated at the first request, so a host whose scheme never asks
  // costs nothing.
  static constexpr u32 kDefaultWorkSpaceBytes = 64u << 20;
  void SetWorkSpaceSize(u32 bytes) {
    work_space_bytes_ = bytes;
    work_space_.reset();
    work_space_size_ = 0;
  }
  u32 WorkSpaceSize() const { return work_space_bytes_; }

  // ---- inspection ---------------------------------------------------------
  const std::vector<std::string>& EventLog() const { return event_log_; }
  const std::vector<ErrorRecord>& Errors() const { return errors_; }
  const std::vector<SocketFailRecord>& SocketFails() const { return socket_fails_; }
  const std::vector<HwCallRecord>& HwCalls() const { return hw_calls_; }
  bool HasError(u32 code) const;
  bool EventLogContains(const std::string& text) const;
  u32 SocketState(int socket) const { return socket_state_[socket - 1]; }
  u8 ActiveDutMask() const;
  size_t LiveAllocations() const { return allocations_.size(); }
  u32 AllocationCalls() const { return alloc_calls_; }  // MemAlloc calls, refused ones too
  size_t LiveAllocationBytes() const;
  bool SelectionPending() const { return selection_pending_; }
  u32 SelectionUpdates() const { return selection_updates_; }
  u32 PollCount() const { return polls_; }
  const std::vector<std::string>& SettingLookups() const { return lookups_; }
  // NAME -> VALUE text of every setting given.
  std::map<std::string, std::string> SettingsInForce() const;
  // The setting's value when it is numeric (decimal or 0x-hex, 32 bits).
  bool SettingValue(const std::string& name, u32* out) const;
  void ClearRecords();

  // ---- FlashProgAPI ---------------------------------------------------------
  void VccSet(u16 level, u32 flag) override;
  void VppSet(u16 level, u32 flag) override;
  void VihSet(u16 level, u32 flag) override;
  void PinLevelSet(AlgorithmTypes::PIN_NAME_E pin, AlgorithmTypes::PIN_LEVEL_E level, u32 a, u32 b) override;
  u32 SysEvtPoll() override;
  void PinModeSet(AlgorithmTypes::PIN_NAME_E pin, u32 mode, u32 flag) override;
  void DelayLong(u32 t) override;
  void DelayShort(u32 t) override;
  u32 SktAddrGet() override;
  u32 GangSktAddrGet() override;
  u32 CompareDataAddrGet() override;
  u32 CompareMaskAddrGet() override;
  const char* InfoStrGet(u32 id) override;
  bool OptionFlagGet(u32 id) override;
  u32 SingleSktAddrGet() override;
  void PinInitStart(u32 n) override;
  bool SocketFailReport(AlgorithmTypes::DEV_OP_E op, u8 dut_mask, u32 address, u16 data) override;
  bool SectorSelectGet(AlgorithmTypes::SECTOR_OP_E kind, u32 sector) override;
  void SectorSelectSet(AlgorithmTypes::SECTOR_OP_E kind, u32 sector, bool on) override;
  void SectorSelectUpdate() override;
  void AccessTimingSet(u32 t) override;
  void* MemAlloc(u32 bytes) override;
  void MemFree(void* p) override;
  bool SFValueGet(const char* name, u32* out) override;
  bool SFStringGet(const char* name, char* out) override;
  void EvtLogWrite(const char* text) override;
  bool PinValidCheck(AlgorithmTypes::PIN_NAME_E pin) override;
  void ErrorRaise(u32 code, u16 line, const char* file, const char* text) override;
  void SocketStateSet(u32 state, u32 socket) override;
  u32* CurrentOpGet() override;
  u32 SocketStateGet(u16 socket) override;
  u32 WorkSpaceGet(void** out) override;
  u32 ImageBufGet(u32 image_offset, void** dest, u32 length) override;
  void ReadPhaseSet(u32 phase) override;
  void* HWRegAddrGet(u32 id) override;
  void BBScanDoneSet(bool done) override;
  void PowerStateSet(bool on) override;
  u32 JobTypeGet() override;
  bool MassStorageSeek(u32 mode, u64* a, u64* b, u64* c) override;

  // The mass-storage stream over the image: the board's stream unit reads it.
  // Returns bytes delivered (0xFF fill past the image end is the reader's choice).
  size_t StreamRead(u8* dst, size_t n);
  u64 StreamPos() const { return stream_pos_; }
  void FailNextSeek() { fail_next_seek_ = true; }
  // Positions the engine reported (mode 2), in order.
  const std::vector<u64>& StreamReports() const { return stream_reports_; }

  // Longest text SFStringGet copies (the caller's buffer must hold it).
  static constexpr size_t kMaxSettingText = 255;

 private:
  struct Setting {
    std::string text;
    bool numeric;
    u32 value;
  };
  void Record(const char* call, u32 a, u32 b) {
    hw_calls_.push_back({call, a, b});
    reason_pending_ = false;
  }

  BoardLink* board_ = nullptr;
  std::map<std::string, Setting> settings_;
  std::vector<std::string> lookups_;
  std::vector<u8> image_;
  std::shared_ptr<const SparseImage> sparse_;
  std::string image_size_text_;
  static constexpr u64 kImageSize = ~0ull;  // user data size: the image's
  u64 user_data_size_ = kImageSize;
  u32 job_type_ = ProgAPIConst::JOB_PROGRAM;
  u32 current_op_ = AlgorithmTypes::DEV_OP_NONE;
  std::map<u32, bool> option_flags_;
  u32 socket_state_[kSockets];
  std::vector<std::string> event_log_;
  std::vector<ErrorRecord> errors_;
  std::vector<SocketFailRecord> socket_fails_;
  // The last event-log line was the module's last call: a socket failure
  // reported next takes it as its reason.
  bool reason_pending_ = false;
  std::vector<HwCallRecord> hw_calls_;
  std::map<void*, u32> allocations_;
  long alloc_fail_after_ = -1;
  u32 alloc_calls_ = 0;
  long abort_after_polls_ = -1;
  u32 polls_ = 0;
  u32 work_space_bytes_ = kDefaultWorkSpaceBytes;
  // Allocated at the first request with calloc: a large block comes zeroed
  // from the system, so a job pays only for the pages it touches.
  struct FreeBytes {
    void operator()(u8* p) const { std::free(p); }
  };
  std::unique_ptr<u8, FreeBytes> work_space_;
  u32 work_space_size_ = 0;
  // Per selection kind: the sectors whose selection differs from the default.
  bool default_selected_[3] = {true, true, true};
  std::set<u32> toggled_[3];
  bool selection_pending_ = false;
  u32 selection_updates_ = 0;
  u64 stream_pos_ = ~0ull;  // no position until the first seek: the stream unit holds nothing yet
  bool fail_next_seek_ = false;
  std::vector<u64> stream_reports_;
};

}  // namespace simhost
