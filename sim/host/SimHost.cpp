#include "SimHost.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

using namespace AlgorithmTypes;

namespace simhost {

namespace {

std::string Trim(const std::string& s) {
  const size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return "";
  const size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

// The first byte below 0x20 (a tab aside) or 0x7F, or npos.
size_t ControlByte(const std::string& s) {
  for (size_t i = 0; i < s.size(); ++i) {
    const u8 c = static_cast<u8>(s[i]);
    if ((c < 0x20 && c != '\t') || c == 0x7F) return i;
  }
  return std::string::npos;
}

std::string Hex2(u8 c) {
  char t[8];
  std::snprintf(t, sizeof t, "0x%02X", c);
  return t;
}

// The text with anything unprintable shown as '?'.
std::string Printable(const std::string& s) {
  std::string out = s;
  for (char& c : out)
    if (static_cast<u8>(c) < 0x20 || static_cast<u8>(c) >= 0x7F) c = '?';
  return out;
}

}  // namespace

bool ParseNumber(const std::string& text, u32* out) {
  // Decimal or 0x-hex only: a leading zero is not octal ("010" is ten).
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const std::string digits = hex ? text.substr(2) : text;
  if (digits.empty() || !std::isxdigit(static_cast<unsigned char>(digits[0]))) return false;
  char* end = nullptr;
  errno = 0;
  const unsigned long long v = std::strtoull(digits.c_str(), &end, hex ? 16 : 10);
  if (errno || *end != '\0' || v > 0xFFFFFFFFull) return false;
  *out = static_cast<u32>(v);
  return true;
}

int SectorGroupLookup(const DEVSECTORGROUPS* groups, u32 sector, u64* start_offset, u32* sector_size) {
  u32 first = 0;
  for (int g = 0; groups[g].sector_size != 0 && groups[g].num_sectors != 0; ++g) {
    if (sector < first + groups[g].num_sectors) {
      if (start_offset)
        *start_offset = groups[g].start_addr + static_cast<u64>(sector - first) * groups[g].sector_size;
      if (sector_size) *sector_size = groups[g].sector_size;
      return g;
    }
    first += groups[g].num_sectors;
  }
  return -1;
}

size_t SparseImage::Read(u64 offset, u8* dst, size_t n) const {
  if (offset >= size) return 0;
  n = static_cast<size_t>(std::min<u64>(n, size - offset));
  std::memset(dst, 0xFF, n);
  // The extent that may reach into the range starts at or before its first byte.
  auto it = extents.upper_bound(offset);
  if (it != extents.begin()) --it;
  for (; it != extents.end() && it->first < offset + n; ++it) {
    const u64 beg = std::max(offset, it->first);
    const u64 end = std::min(offset + n, it->first + it->second.size());
    if (beg < end) std::memcpy(dst + (beg - offset), it->second.data() + (beg - it->first), end - beg);
  }
  return n;
}

SimHost::SimHost() {
  for (u32& s : socket_state_) s = ProgAPIConst::SOCKET_ACTIVE;
}

SimHost::~SimHost() {
  for (auto& a : allocations_) std::free(a.first);
}

bool SimHost::SetSetting(const std::string& assignment, std::string* error) {
  const size_t eq = assignment.find('=');
  const size_t ctl = ControlByte(assignment);
  if (ctl != std::string::npos) {
    if (error)
      *error = "setting \"" + Printable(assignment.substr(0, std::min(eq, ctl))) + "\" holds control byte " +
               Hex2(static_cast<u8>(assignment[ctl]));
    return false;
  }
  if (eq == std::string::npos || Trim(assignment.substr(0, eq)).empty()) {
    if (error) *error = "setting without NAME=VALUE: \"" + assignment + "\"";
    return false;
  }
  // The name is taken as given: some names end with a blank.
  SetString(assignment.substr(0, eq), Trim(assignment.substr(eq + 1)));
  return true;
}

void SimHost::SetValue(const std::string& name, u32 value) {
  settings_[name] = {std::to_string(value), true, value};
}

void SimHost::SetString(const std::string& name, const std::string& value) {
  Setting s{value, false, 0};
  s.numeric = ParseNumber(value, &s.value);
  settings_[name] = s;
}

void SimHost::ClearSetting(const std::string& name) { settings_.erase(name); }

std::map<std::string, std::string> SimHost::SettingsInForce() const {
  std::map<std::string, std::string> out;
  for (const auto& s : settings_) out[s.first] = s.second.text;
  return out;
}

bool SimHost::SettingValue(const std::string& name, u32* out) const {
  const auto it = settings_.find(name);
  if (it == settings_.end() || !it->second.numeric) return false;
  if (out) *out = it->second.value;
  return true;
}

bool SimHost::LoadSettingsFile(const std::string& path, std::string* error) {
  std::ifstream in(path);
  if (!in) {
    if (error) *error = "cannot open settings file " + path;
    return false;
  }
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    ++n;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t ctl = ControlByte(line);
    if (ctl != std::string::npos) {
      if (error)
        *error = "settings file " + path + " is not a text file (control byte " + Hex2(static_cast<u8>(line[ctl])) +
                 " in line " + std::to_string(n) + ")";
      return false;
    }
    const std::string t = Trim(line);
    if (t.empty() || t[0] == '#') continue;
    std::string err;
    if (!SetSetting(t, &err)) {
      if (error) *error = path + ":" + std::to_string(n) + ": " + err;
      return false;
    }
  }
  return true;
}

bool SimHost::LoadImageFile(const std::string& path, std::string* error, u64 max_bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot open image file " + path;
    return false;
  }
  // Read up to one byte past the bound: in one piece for a file of known size,
  // in pieces for a device file or pipe (one that never ends costs no more).
  std::vector<u8> bytes;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  in.seekg(0, std::ios::beg);
  if (!in) in.clear();
  u64 piece = 1u << 20;
  if (size > 0) {
    bytes.reserve(static_cast<size_t>(std::min<u64>(static_cast<u64>(size), max_bytes) + 1));
    piece = std::max<u64>(piece, static_cast<u64>(size) + 1);
  }
  while (in && bytes.size() <= max_bytes) {
    const u64 left = max_bytes - bytes.size();
    const u64 want = left >= piece ? piece : left + 1;
    const size_t at = bytes.size();
    bytes.resize(at + static_cast<size_t>(want));
    in.read(reinterpret_cast<char*>(bytes.data() + at), static_cast<std::streamsize>(want));
    bytes.resize(at + static_cast<size_t>(in.gcount()));
  }
  if (in.bad()) {
    if (error) *error = "cannot read image file " + path;
    return false;
  }
  if (bytes.size() > max_bytes) {
    if (error) *error = "image file " + path + " is larger than " + std::to_string(max_bytes) + " bytes";
    return false;
  }
  image_ = std::move(bytes);
  sparse_.reset();
  return true;
}

void SimHost::SetSocketActive(int socket, bool active) {
  if (socket < 1 || socket > kSockets) return;
  socket_state_[socket - 1] = active ? ProgAPIConst::SOCKET_ACTIVE : ProgAPIConst::SOCKET_OFF;
  if (board_) board_->SocketStateChanged(socket, active);
}

void SimHost::SelectAll(SECTOR_OP_E kind, bool on) {
  if (kind > PROTECT_SECTOR_OP) return;
  default_selected_[kind] = on;
  toggled_[kind].clear();
}

bool SimHost::HasError(u32 code) const {
  for (const auto& e : errors_)
    if (e.code == code) return true;
  return false;
}

bool SimHost::EventLogContains(const std::string& text) const {
  for (const auto& l : event_log_)
    if (l.find(text) != std::string::npos) return true;
  return false;
}

u8 SimHost::ActiveDutMask() const {
  u8 m = 0;
  for (int s = 1; s <= kSockets; ++s)
    if (socket_state_[s - 1] == ProgAPIConst::SOCKET_ACTIVE) m |= static_cast<u8>(1u << (4 - s));
  return m;
}

size_t SimHost::LiveAllocationBytes() const {
  size_t n = 0;
  for (const auto& a : allocations_) n += a.second;
  return n;
}

void SimHost::ClearRecords() {
  event_log_.clear();
  errors_.clear();
  socket_fails_.clear();
  hw_calls_.clear();
  lookups_.clear();
}

void SimHost::VccSet(u16 level, u32 flag) { Record("VccSet", level, flag); }
void SimHost::VppSet(u16 level, u32 flag) { Record("VppSet", level, flag); }
void SimHost::VihSet(u16 level, u32 flag) { Record("VihSet", level, flag); }
void SimHost::PinLevelSet(PIN_NAME_E pin, PIN_LEVEL_E level, u32, u32) {
  Record("PinLevelSet", pin, level);
  if (board_) board_->PinLevel(pin, level);
}

u32 SimHost::SysEvtPoll() {
  ++polls_;
  reason_pending_ = false;
  if (abort_after_polls_ < 0) return 0;
  if (abort_after_polls_ == 0) return 1;
  --abort_after_polls_;
  return 0;
}

void SimHost::PinModeSet(PIN_NAME_E pin, u32 mode, u32) { Record("PinModeSet", pin, mode); }
void SimHost::DelayLong(u32 t) {
  Record("DelayLong", t, 0);
  if (board_) board_->Delay(t, true);
}
void SimHost::DelayShort(u32 t) {
  Record("DelayShort", t, 0);
  if (board_) board_->Delay(t, false);
}
u32 SimHost::SktAddrGet() { return board_ ? board_->SktAddr() : 0; }
u32 SimHost::GangSktAddrGet() { return board_ ? board_->GangSktAddr() : 0; }
u32 SimHost::CompareDataAddrGet() { return board_ ? board_->CompareDataAddr() : 0; }
u32 SimHost::CompareMaskAddrGet() { return board_ ? board_->CompareMaskAddr() : 0; }

const char* SimHost::InfoStrGet(u32 id) {
  if (id == ProgAPIConst::INFO_USER_DATA_SIZE) {
    image_size_text_ = std::to_string(UserDataSize());
    return image_size_text_.c_str();
  }
  return "";
}

bool SimHost::OptionFlagGet(u32 id) {
  const auto it = option_flags_.find(id);
  return it != option_flags_.end() && it->second;
}

u32 SimHost::SingleSktAddrGet() { return board_ ? board_->SingleSktAddr() : 0; }
void SimHost::PinInitStart(u32 n) { Record("PinInitStart", n, 0); }

bool SimHost::SocketFailReport(DEV_OP_E op, u8 dut_mask, u32 address, u16 data) {
  socket_fails_.push_back(
      {op, dut_mask, address, data, reason_pending_ ? event_log_.back() : std::string(), errors_.size()});
  reason_pending_ = false;
  // A reported socket stays off for the rest of the job.
  for (int d = 0; d < kSockets; ++d)
    if (dut_mask & (1u << d)) SetSocketActive(4 - d, false);
  return ActiveDutMask() != 0;
}

bool SimHost::SectorSelectGet(SECTOR_OP_E kind, u32 sector) {
  if (kind > PROTECT_SECTOR_OP) return false;
  return default_selected_[kind] != (toggled_[kind].count(sector) != 0);
}

void SimHost::SectorSelectSet(SECTOR_OP_E kind, u32 sector, bool on) {
  if (kind > PROTECT_SECTOR_OP) return;
  if (on == default_selected_[kind])
    toggled_[kind].erase(sector);
  else
    toggled_[kind].insert(sector);
  selection_pending_ = true;
}

void SimHost::SectorSelectUpdate() {
  selection_pending_ = false;
  ++selection_updates_;
}

void SimHost::AccessTimingSet(u32 t) { Record("AccessTimingSet", t, 0); }

void* SimHost::MemAlloc(u32 bytes) {
  ++alloc_calls_;
  if (alloc_fail_after_ == 0) return nullptr;
  if (alloc_fail_after_ > 0) --alloc_fail_after_;
  void* p = std::malloc(bytes ? bytes : 1);
  if (p) allocations_[p] = bytes;
  return p;
}

void SimHost::MemFree(void* p) {
  if (!p) return;
  const auto it = allocations_.find(p);
  if (it == allocations_.end()) {
    errors_.push_back({0, 0, "SimHost", "MemFree of a block the host did not allocate", true});
    return;
  }
  allocations_.erase(it);
  std::free(p);
}

bool SimHost::SFValueGet(const char* name, u32* out) {
  if (!name) return false;
  lookups_.push_back(name);
  const auto it = settings_.find(name);
  if (it == settings_.end() || !it->second.numeric) return false;
  if (out) *out = it->second.value;
  return true;
}

bool SimHost::SFStringGet(const char* name, char* out) {
  if (!name) return false;
  lookups_.push_back(name);
  const auto it = settings_.find(name);
  if (it == settings_.end()) return false;
  if (out) {
    const size_t n = it->second.text.size() < kMaxSettingText ? it->second.text.size() : kMaxSettingText;
    std::memcpy(out, it->second.text.data(), n);
    out[n] = '\0';
  }
  return true;
}

void SimHost::EvtLogWrite(const char* text) {
  event_log_.push_back(text ? text : "");
  reason_pending_ = !event_log_.back().empty();
}

bool SimHost::PinValidCheck(PIN_NAME_E pin) { return pin != PIN_NONE && pin != PIN_UNUSED; }

void SimHost::ErrorRaise(u32 code, u16 line, const char* file, const char* text) {
  errors_.push_back({code, line, file ? file : "", text ? text : "", text != nullptr});
}

void SimHost::SocketStateSet(u32 state, u32 socket) {
  if (socket < 1 || socket > kSockets) return;
  socket_state_[socket - 1] = state;
  if (board_) board_->SocketStateChanged(static_cast<int>(socket), state == ProgAPIConst::SOCKET_ACTIVE);
}

u32* SimHost::CurrentOpGet() { return &current_op_; }

u32 SimHost::SocketStateGet(u16 socket) {
  if (socket < 1 || socket > kSockets) return ProgAPIConst::SOCKET_OFF;
  return socket_state_[socket - 1];
}

u32 SimHost::WorkSpaceGet(void** out) {
  if (work_space_size_ != work_space_bytes_) {
    work_space_.reset(work_space_bytes_ ? static_cast<u8*>(std::calloc(work_space_bytes_, 1)) : nullptr);
    work_space_size_ = work_space_ ? work_space_bytes_ : 0;
  }
  if (out) *out = work_space_.get();
  return work_space_size_;
}

size_t SimHost::ImageRead(u64 offset, u8* dst, size_t n) const {
  if (sparse_) return sparse_->Read(offset, dst, n);
  if (offset >= image_.size()) return 0;
  n = static_cast<size_t>(std::min<u64>(n, image_.size() - offset));
  std::memcpy(dst, image_.data() + offset, n);
  return n;
}

u32 SimHost::ImageBufGet(u32 image_offset, void** dest, u32 length) {
  if (!dest || !*dest) return 0;
  return static_cast<u32>(ImageRead(image_offset, static_cast<u8*>(*dest), length));
}

void SimHost::ReadPhaseSet(u32 phase) { Record("ReadPhaseSet", phase, 0); }
void* SimHost::HWRegAddrGet(u32 id) { return board_ ? board_->HWRegAddr(id) : nullptr; }
void SimHost::BBScanDoneSet(bool done) { Record("BBScanDoneSet", done, 0); }
void SimHost::PowerStateSet(bool on) { Record("PowerStateSet", on, 0); }
u32 SimHost::JobTypeGet() { return job_type_; }

bool SimHost::MassStorageSeek(u32 mode, u64* state, u64* pos, u64* extra) {
  switch (mode) {
    case ProgAPIConst::MSS_REPORT:
      if (pos) stream_reports_.push_back(*pos);
      if (board_) {
        const u64 at = board_->StreamHandBack();
        if (at != ~0ull) stream_pos_ = at;
      }
      return true;
    case ProgAPIConst::MSS_QUERY:
      if (state) *state = 1;
      if (pos) *pos = stream_pos_;
      if (extra) *extra = 0;
      return true;
    case ProgAPIConst::MSS_SEEK:
      if (fail_next_seek_ || !pos || *pos > ImageSize()) {
        fail_next_seek_ = false;
        return false;
      }
      stream_pos_ = *pos;
      if (board_) board_->StreamSeek(stream_pos_);
      return true;
    default:
      return false;
  }
}

size_t SimHost::StreamRead(u8* dst, size_t n) {
  const size_t got = ImageRead(stream_pos_, dst, n);
  std::memset(dst + got, 0xFF, n - got);
  stream_pos_ += n;
  return got;
}

}  // namespace simhost
