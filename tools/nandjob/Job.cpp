/*
 * Runs a list of NAND operations from a load module against a simulated programmer and reports how
 * the sockets fared. Run checks the options, builds the board and host, loads the image and drives
 * one Step per operation; program, verify and read go through HostJob, which hands the image to
 * the module window by window. Each step notes index ranges into the host's growing failure and
 * error lists, and after the session has stopped Verdicts turns those ranges into one verdict per
 * socket. Summary, log and JSON report are built from the same steps and verdicts.
 */
#include "Job.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "FlashAlg64.h"
#include "host/ModuleSession.h"
#include "host/SimHost.h"
#include "os/simos.h"
#include "rig/Programmer.h"
#include "sha256.h"

using namespace AlgorithmTypes;

namespace nandjob {

namespace {

constexpr u32 kPageBytes = simhw::kRawPageBytes;
constexpr u32 kPages = simhw::kPagesPerBlock;
constexpr u32 kBlockBytes = kPageBytes * kPages;
constexpr u32 kBlocks = simhw::kBlocks;
constexpr u32 kOtpPages = simhw::kOtpPages;
// The OTP pages follow the last block in the image, without a gap. The cast makes the product
// 64-bit, so it cannot wrap at 4 GiB.
constexpr u64 kOtpImageOffset = static_cast<u64>(kBlocks) * kBlockBytes;
// Host sector numbers run through the blocks first and then the OTP pages, so sector kBlocks + 2
// is OTP page 2.
constexpr u32 kOtpFirstSector = kBlocks;
constexpr u32 kSectors = kOtpFirstSector + kOtpPages;
constexpr u64 kMaxImageBytes = kOtpImageOffset + static_cast<u64>(kOtpPages) * kPageBytes;
// The scheme's way of failing a socket: operation 6, address 0, data 1.
constexpr u32 kSchemeFailOp = 6;

struct Operation {
  const char* name;
  u32 op;  // the host's current-operation code while it runs
};

// The operation names are matched as text again in Step, IsDeviceOperation and NeedsImage. A row
// added here without a branch in Step ends as ALG_NOT_SUPPORTED.
const Operation kOperations[] = {
    {"init", DEV_OP_NONE},       {"powerup", DEV_OP_NONE},     {"idcheck", DEV_OP_IDCHECK},
    {"erase", DEV_OP_ERASE},     {"blank", DEV_OP_BLANKCHECK}, {"program", DEV_OP_PROGRAM},
    {"verify", DEV_OP_VERIFY},   {"read", DEV_OP_READ},        {"protect", DEV_OP_PROTECT},
    {"readverify", simhost::hostop::kVerifyReadRange},         {"powerdown", DEV_OP_NONE},
};

// Codes without a case of their own read "operation", so a failure report with an unusual code
// still gives a readable line.
const char* OpName(DEV_OP_E op) {
  switch (op) {
    case DEV_OP_IDCHECK: return "identification";
    case DEV_OP_BLANKCHECK: return "blank check";
    case DEV_OP_ERASE: return "erase";
    case DEV_OP_PROGRAM: return "program";
    case DEV_OP_PROTECT: return "protect";
    case DEV_OP_VERIFY: return "verify";
    case DEV_OP_READ: return "read";
    default: return "operation";
  }
}

const char* ResultText(u32 r) {
  switch (r) {
    case ALG_OK: return "ok";
    case ALG_ABORTED: return "stopped by the host";
    case ALG_NOT_SUPPORTED: return "not supported";
    case ALG_BLANKCHECK_FAIL: return "blank check failed";
    case ALG_PROGRAM_FAIL: return "program failed";
    case ALG_PROTECT_FAIL: return "protect failed";
    case ALG_ERASE_FAIL: return "erase failed";
    case ALG_VERIFY_FAIL: return "verify failed";
    case ALG_READ_FAIL: return "read failed";
    default: return "unknown result";
  }
}

bool ParseU32(const std::string& s, u32* out) { return simhost::ParseNumber(s, out); }

// Empty items between separators are kept, but a trailing separator adds none: "1,,3" gives "1",
// "" and "3", "1," gives just "1", and an empty string gives no items.
std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::stringstream in(s);
  std::string item;
  while (std::getline(in, item, sep)) out.push_back(item);
  return out;
}

// Accepts 1 to 4 and leaves *socket alone on failure.
bool ParseSocket(const std::string& s, int* socket) {
  u32 v = 0;
  if (!ParseU32(s, &v) || v < 1 || v > 4) return false;
  *socket = static_cast<int>(v);
  return true;
}

// Turns the options into the simulated board's setup. Run builds the board from it, and
// WriteReport calls it again to name the FPGA version, so the result must depend on opt alone.
simhw::BoardConfig BoardConfigFor(const Options& opt) {
  simhw::BoardConfig cfg;
  // A kind other than these two keeps the version that BoardConfig starts with.
  if (opt.fpga == "standard") {
    cfg.fpga_version = 0x0009;
    cfg.fpga_revision = 0;
  } else if (opt.fpga == "stream") {
    cfg.fpga_version = 0xF117;
  }
  for (int s = 1; s <= 4; ++s) {
    // The board numbers its devices in the opposite order to the sockets: socket 1 is dut[3] and
    // socket 4 is dut[0]. The fault loops below use the same 4 - s, while the option lists such as
    // opt.bad are indexed by the socket number itself.
    simhw::SocketConfig& sc = cfg.dut[4 - s];
    sc.present = std::find(opt.empty.begin(), opt.empty.end(), s) == opt.empty.end();
    sc.faults.factory_bad_blocks = opt.bad[s];
    if (std::find(opt.wrong_id.begin(), opt.wrong_id.end(), s) != opt.wrong_id.end())
      sc.faults.id_bytes = {0x2C, 0xDA, 0x90, 0x95, 0x06};
  }
  // The page is passed on as ParsePageRef left it, which is -1 when the option named a block
  // alone.
  for (const PageRef& p : opt.fail_program) cfg.dut[4 - p.socket].faults.program_fail.push_back({p.block, p.page});
  for (const PageRef& p : opt.fail_erase) cfg.dut[4 - p.socket].faults.erase_fail.push_back(p.block);
  for (const PageRef& p : opt.grow_bad) cfg.dut[4 - p.socket].faults.grows_bad.push_back({p.block, 1});
  for (int s : opt.stuck_busy) cfg.dut[4 - s].faults.stuck_busy = true;
  for (const BitFlip& f : opt.flips) {
    simhw::ReadErrorFault e;
    e.block = f.block;
    e.page = f.page;
    e.bits = f.bits;
    // Flips from the options are entered as correctable errors, whatever their number of bits.
    e.correctable = true;
    cfg.dut[4 - f.socket].faults.read_errors.push_back(e);
  }
  return cfg;
}

std::vector<u8> DemoImage() {
  // Sixteen blocks of a recognisable pattern; factory-mark bytes left erased.
  std::vector<u8> img(16u * kBlockBytes);
  // A 32-bit xorshift generator with a fixed start value, so each run gets the same image and the
  // same digest. The start value must not be zero, because xorshift would then give nothing but
  // zeros.
  u32 x = 0x2545F491u;
  for (size_t i = 0; i < img.size(); ++i) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    img[i] = static_cast<u8>(x);
  }
  // Puts 0xFF at the first byte after the main area of each page, where random data would look
  // like a bad-block mark.
  for (size_t p = 0; p < img.size(); p += kPageBytes) img[p + simhw::kMainBytes] = 0xFF;
  return img;
}

// The host's image buffer: the device's size, the file's pages laid over
// erased ones. Only sectors that hold data are kept in memory, so a short
// file costs what it holds; which sectors hold data is noted on the way.
struct HostImage {
  // Shared, because Run hands this same object to the host with SetSparseImage.
  std::shared_ptr<simhost::SparseImage> bytes = std::make_shared<simhost::SparseImage>();
  std::string file;      // empty: the demonstration's image
  u64 file_size = 0;     // the user's data: what the host reports as its size
  std::string sha256;
  std::vector<bool> data = std::vector<bool>(kSectors, false);  // per host sector: a non-blank page

  // The file's bytes of one host sector (a block, or an OTP page), in order.
  void AddSector(u64 offset, const u8* p, size_t n) {
    // Takes one sector's bytes or fewer, starting on a sector boundary; both callers cut their
    // data that way. Blank sectors still count towards the size, so a file that ends in 0xFF pages
    // reports its full length.
    file_size = std::max<u64>(file_size, offset + n);
    // The buffer covers the whole main array even for a short file, and grows past it when OTP
    // pages follow.
    bytes->size = std::max<u64>(kOtpImageOffset, file_size);
    // An erased sector gets no extent and leaves its data flag false, so leaving it out of the
    // selection later is not counted as lost data.
    if (std::all_of(p, p + n, [](u8 b) { return b == 0xFF; })) return;
    // An offset in the main array is divided by the block size, one past it by the page size.
    // kOtpImageOffset + 2 * kPageBytes therefore becomes sector kBlocks + 2.
    const u32 sector = offset < kOtpImageOffset ? static_cast<u32>(offset / kBlockBytes)
                                                : kOtpFirstSector + static_cast<u32>((offset - kOtpImageOffset) / kPageBytes);
    data[sector] = true;
    bytes->extents[offset].assign(p, p + n);
  }
  // The in-memory counterpart of LoadImage: it cuts the data into the same sectors and hashes the
  // same bytes, so both sources fill the struct alike.
  void Add(const u8* p, u64 n) {
    simcommon::Sha256 h;
    h.Update(p, static_cast<size_t>(n));
    for (u64 off = 0; off < n;) {
      // kOtpImageOffset is a whole number of blocks, so a full block read below it ends at the
      // boundary at the latest and no piece spans both areas.
      const u64 len = std::min<u64>(off < kOtpImageOffset ? kBlockBytes : kPageBytes, n - off);
      AddSector(off, p + off, static_cast<size_t>(len));
      off += len;
    }
    const simcommon::Sha256::Digest d = h.Final();
    sha256 = simcommon::HexUpper(d.data(), d.size());
  }
  // The OTP pages the file holds.
  u32 OtpPages() const {
    // Counts whole pages. Image files have been checked to be a multiple of the page size, so the
    // division drops nothing.
    return file_size > kOtpImageOffset ? static_cast<u32>((file_size - kOtpImageOffset) / kPageBytes) : 0;
  }
};

// Reads a sector at a time and hashes as it goes, so the file is not held in memory as a whole.
// CheckImage must have accepted the size before, because the data flags have room for kSectors
// sectors and no more.
bool LoadImage(const std::string& path, HostImage* img, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = "cannot open image file " + path;
    return false;
  }
  img->file = path;
  simcommon::Sha256 h;
  std::vector<u8> buf(kBlockBytes);
  for (u64 off = 0;;) {
    // The read size drops from a block to a page at the OTP boundary, to match the sector that
    // AddSector derives from the offset.
    const u64 want = off < kOtpImageOffset ? kBlockBytes : kPageBytes;
    in.read(reinterpret_cast<char*>(buf.data()), static_cast<std::streamsize>(want));
    const size_t got = static_cast<size_t>(in.gcount());
    if (got) {
      h.Update(buf.data(), got);
      img->AddSector(off, buf.data(), got);
      off += got;
    }
    // A short read means the end of the file. Its bytes were added above, so a last partial block
    // is kept.
    if (got < want) break;
    if (off > kMaxImageBytes) break;
  }
  // Reaching the end sets the eof and fail bits but not bad, so this catches real read errors
  // without refusing a short last read.
  if (in.bad()) {
    *error = "cannot read image file " + path;
    return false;
  }
  const simcommon::Sha256::Digest d = h.Final();
  img->sha256 = simcommon::HexUpper(d.data(), d.size());
  return true;
}

// Digest and size of a file, read in 1 MiB pieces. A file that cannot be opened gives size 0 and
// the digest of no data rather than an error.
std::string FileSha256(const std::string& path, u64* size) {
  std::ifstream in(path, std::ios::binary);
  simcommon::Sha256 h;
  std::vector<char> buf(1u << 20);
  *size = 0;
  while (in) {
    in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
    // The last read usually comes up short and ends the loop, but gcount still tells how many
    // bytes it delivered, so they are hashed before the stream is tested again.
    const size_t got = static_cast<size_t>(in.gcount());
    h.Update(buf.data(), got);
    *size += got;
  }
  const simcommon::Sha256::Digest d = h.Final();
  return simcommon::HexUpper(d.data(), d.size());
}

// Sectors where `pick` holds, as ranges.
std::vector<Range> SectorRanges(const std::function<bool(u32)>& pick) {
  // Sectors are visited in rising order, so a hit either extends the last range or starts a new
  // one: 3, 4, 5 and 9 give 3-5 and 9-9. Blocks and OTP pages share the numbering, so one range
  // can run from the last block into the first OTP page.
  std::vector<Range> out;
  for (u32 s = 0; s < kSectors; ++s) {
    if (!pick(s)) continue;
    if (!out.empty() && out.back().last + 1 == s)
      out.back().last = s;
    else
      out.push_back({s, s});
  }
  return out;
}

// Cuts spaces and newlines at the end and leaves leading ones. A string of nothing else becomes
// empty.
std::string Trimmed(const std::string& l) {
  const size_t e = l.find_last_not_of(" \n");
  return e == std::string::npos ? "" : l.substr(0, e + 1);
}

// A stretch of the image the scheme leaves out or replaces by design, as the
// module names it in the event log when the image holds data there.
struct LeftOutRange {
  u32 first_block, last_block, first_page, last_page;
  std::string reason;
};
constexpr char kLeftOutLead[] = "Image data left out by design: ";

// Whether `line` is such a note ("<lead>blocks F-L, pages F-L: <reason>"); its range into `out`.
bool LeftOutByDesign(const std::string& line, LeftOutRange* out) {
  // Takes off the terminating zero that sizeof counts in the array.
  const size_t lead = sizeof kLeftOutLead - 1;
  if (line.compare(0, lead, kLeftOutLead) != 0) return false;
  LeftOutRange r;
  // The %n is stored only when the text matches as far as the colon. A line with four numbers but
  // another tail still makes sscanf return 4, and used staying 0 is what rejects it.
  int used = 0;
  if (std::sscanf(line.c_str() + lead, "blocks %u-%u, pages %u-%u: %n", &r.first_block, &r.last_block, &r.first_page,
                  &r.last_page, &used) != 4 || used <= 0)
    return false;
  r.reason = Trimmed(line.substr(lead + static_cast<size_t>(used)));
  if (out) *out = r;
  return true;
}

// Gathers the notes from the whole event log. A note logged more than once is listed once, at its
// first place. Step calls this before programming, and Run calls it again for the final report.
std::vector<LeftOutRange> LeftOutRanges(const simhost::SimHost& host) {
  std::vector<LeftOutRange> out;
  for (const std::string& l : host.EventLog()) {
    LeftOutRange r;
    if (!LeftOutByDesign(l, &r)) continue;
    const bool seen = std::any_of(out.begin(), out.end(), [&](const LeftOutRange& o) {
      return o.first_block == r.first_block && o.last_block == r.last_block && o.first_page == r.first_page &&
             o.last_page == r.last_page && o.reason == r.reason;
    });
    if (!seen) out.push_back(r);
  }
  return out;
}

// Names the pages only when the note covers part of a block. A note over blocks 0-3 and all their
// pages reads "blocks 0-3 (reason)"; one over page 5 of block 2 reads "block 2 page 5 (reason)".
std::string LeftOutText(const LeftOutRange& r) {
  std::string t = r.first_block == r.last_block ? "block " + std::to_string(r.first_block)
                                                : "blocks " + std::to_string(r.first_block) + "-" +
                                                      std::to_string(r.last_block);
  if (r.first_page != 0 || r.last_page + 1 != kPages)
    t += r.first_page == r.last_page ? " page " + std::to_string(r.first_page)
                                     : " pages " + std::to_string(r.first_page) + "-" + std::to_string(r.last_page);
  return t + " (" + r.reason + ")";
}

// The host side of one job: the device-sized image, selection, windows.
class HostJob {
 public:
  // Keeps references to the options, host and image, which must outlive the job. The number of OTP
  // pages is copied here, so the image has to be loaded before the job is built.
  HostJob(const Options& opt, simrig::Programmer& prog, const HostImage& image)
      : opt_(opt), host_(prog.Host()), image_(image), otp_pages_(image.OtpPages()) {}

  // Every kind covers the whole device's blocks and the OTP pages the image
  // holds; --select narrows them all. What the host selected for programming
  // is kept, to tell the module's deselection from the user's.
  void Select() {
    // Starts each kind from an empty selection, so nothing set earlier remains. Select must run
    // before the module does, since the copy taken at the end is the reference for what the module
    // later deselects.
    for (SECTOR_OP_E kind : {ERASE_SECTOR_OP, PROGRAM_SECTOR_OP, PROTECT_SECTOR_OP}) {
      host_.SelectAll(kind, false);
      if (opt_.select.empty()) {
        for (u32 b = 0; b < kBlocks; ++b) host_.SectorSelectSet(kind, b, true);
        for (u32 p = 0; p < otp_pages_; ++p) host_.SectorSelectSet(kind, kOtpFirstSector + p, true);
      } else {
        // Ranges may overlap or repeat, since selecting a sector twice changes nothing. The second
        // bound stops at the last sector.
        for (const Range& r : opt_.select)
          for (u32 s = r.first; s <= r.last && s < kSectors; ++s) host_.SectorSelectSet(kind, s, true);
      }
      host_.SectorSelectUpdate();
    }
    host_selected_.assign(kSectors, false);
    // Read back from the host rather than from the options, so it holds what the host really has
    // selected for programming.
    for (u32 s = 0; s < kSectors; ++s) host_selected_[s] = host_.SectorSelectGet(PROGRAM_SECTOR_OP, s);
  }

  // Image data the user's --select leaves out.
  std::vector<Range> DataNotSelected() const {
    // Compares with the copy made by Select, so sectors that the module dropped later do not show
    // up as left out by the user.
    return SectorRanges([&](u32 s) { return image_.data[s] && !host_selected_[s]; });
  }
  // Image data the host selected and the module took out of the program
  // selection since: it would not be programmed.
  // Blocks whose every page the module named as left out by design are no loss.
  std::vector<Range> DataDeselected(const std::function<bool(u32)>& by_design) {
    // A sector counts when it holds data, the host selected it, the module has deselected it
    // since, and no design note explains that. Step refuses to program if one is found.
    return SectorRanges([&](u32 s) {
      return image_.data[s] && host_selected_[s] && !host_.SectorSelectGet(PROGRAM_SECTOR_OP, s) && !by_design(s);
    });
  }

  // Calls an image operation window by window: the main array in windows of
  // blocks, then the OTP pages. A read's windows go to the read-out file.
  u32 Windows(const char* name, bool read, const std::function<u32(ImagePageInfo&)>& call) {
    // Stops at the first window that does not return ALG_OK and returns that result, so a failure
    // in the main array also skips the OTP windows. A read with --read-out writes its windows to
    // the file on the way.
    std::ofstream out;
    read_end_ = 0;
    if (read && !opt_.read_out.empty()) out.open(opt_.read_out, std::ios::binary | std::ios::trunc);
    // A step of 0 would keep the loop at block 0 for good, so it is raised to 1.
    const u32 step = opt_.window_blocks ? opt_.window_blocks : 1;
    const u32 total = kBlocks + otp_pages_;
    u32 r = ALG_OK;
    for (u32 first = 0; first < kBlocks && r == ALG_OK; first += step) {
      // The last window shrinks to the blocks left: with 2048 blocks and windows of 3, the one
      // starting at 2046 holds 2.
      const u32 n = std::min(step, kBlocks - first);
      Progress(name, first + n, total);
      r = Window(read, out, static_cast<u64>(first) * kBlockBytes, static_cast<u64>(n) * kBlockBytes, first, n, call);
    }
    // OTP pages go one per window whatever the window size, and just those the image holds, even
    // if --select names more.
    for (u32 p = 0; p < otp_pages_ && r == ALG_OK; ++p) {
      Progress(name, kBlocks + p + 1, total);
      r = Window(read, out, kOtpImageOffset + static_cast<u64>(p) * kPageBytes, kPageBytes, kOtpFirstSector + p, 1,
                 call);
    }
    if (out.is_open()) {
      // The file is closed before it is cut, so buffered bytes are on disk first and cannot
      // lengthen it again.
      out.close();
      // The read-out ends with the last sector read.
      std::error_code ec;
      // Windows are written whether selected or not, so this removes the erased tail behind the
      // last window with a selected sector.
      std::filesystem::resize_file(opt_.read_out, read_end_, ec);
      read_out_ok_ = out.good() && !ec;
    }
    return EndProgress(r);
  }

  bool ReadOutOk() const { return read_out_ok_; }
  // A program step ran earlier in this job: a verify then follows a program.
  bool programmed = false;

 private:
  // A window is the host's own buffer: the image bytes copied in (the module
  // may write into it, e.g. the streaming path's drain), or erased bytes for
  // a read to fill.
  u32 Window(bool read, std::ofstream& out, u64 off, u64 len, u32 first_sector, u32 sectors,
             const std::function<u32(ImagePageInfo&)>& call) {
    // Refilled for each window, so whatever the module wrote into the last one is gone. For a
    // read, the bytes the module leaves alone stay 0xFF.
    window_.assign(static_cast<size_t>(len), 0xFF);
    if (!read) host_.ImageRead(off, window_.data(), window_.size());
    info_ = ImagePageInfo{};
    info_.beg_data_p = window_.data();
    // Points at the last byte, not one past it, so a window must hold at least one byte.
    info_.end_data_p = window_.data() + len - 1;
    // The 64-bit offset is split into two halves: 0x108000000 becomes 0x08000000 here and 1 in
    // beg_offset_hi.
    info_.beg_offset = static_cast<u32>(off);
    info_.beg_offset_hi = static_cast<u32>(off >> 32);
    info_.first_sector = first_sector;
    info_.num_sectors = sectors;
    info_.data_source = opt_.fpga == "stream" ? DATA_SOURCE_MASS_STORAGE : 0;
    info_.stream_pos = off;
    const u32 r = call(info_);
    // The stream is open during a read with --read-out and at no other time. The window is written
    // even when the call failed, so the file keeps what was read up to then.
    if (out.is_open()) {
      out.seekp(static_cast<std::streamoff>(off));
      out.write(reinterpret_cast<const char*>(window_.data()), static_cast<std::streamsize>(len));
      // One selected sector is enough to move the end to the end of the whole window. Reads follow
      // the program selection too.
      for (u32 s = 0; s < sectors; ++s)
        if (host_.SectorSelectGet(PROGRAM_SECTOR_OP, first_sector + s)) read_end_ = off + len;
    }
    return r;
  }

  void Progress(const char* name, u32 done, u32 total) {
    // The line starts with a carriage return and has no newline, so each call overwrites the one
    // before. progress_shown_ tells EndProgress that the line still has to be ended.
    if (!opt_.progress) return;
    std::string active;
    for (int s = 1; s <= 4; ++s)
      if (host_.SocketState(s) == ProgAPIConst::SOCKET_ACTIVE) active += (active.empty() ? "" : ",") + std::to_string(s);
    std::fprintf(stderr, "\r%-8s block %u of %u, sockets active: %-8s", name, done, total,
                 active.empty() ? "none" : active.c_str());
    std::fflush(stderr);
    progress_shown_ = true;
  }

  // Hands the result through unchanged, so Windows can return it and close the progress line in
  // one step.
  u32 EndProgress(u32 r) {
    if (progress_shown_) std::fprintf(stderr, "\n");
    progress_shown_ = false;
    return r;
  }

  const Options& opt_;
  simhost::SimHost& host_;
  const HostImage& image_;
  u32 otp_pages_ = 0;
  // Starts as all selected, until Select replaces it with the host's real choice.
  std::vector<bool> host_selected_ = std::vector<bool>(kSectors, true);
  ImagePageInfo info_{};
  std::vector<u8> window_;
  u64 read_end_ = 0;
  bool read_out_ok_ = true;
  bool progress_shown_ = false;
};

// What one operation left behind. The from and end members are half-open index ranges into the
// host's lists of socket failures and errors, which keep growing through the job, so the records
// of a step can still be found after the last one.
struct StepResult {
  std::string name;
  bool ran = true;  // false: skipped, the job had stopped
  u32 result = ALG_OK;  // ALG_RESULT_E; identification: 0 pass, 1 fail
  std::string text;
  // The host's own reason to fail the step without running it.
  std::string refusal;
  std::string path;  // program/verify/read: the engine's path, from its trace
  size_t fails_from = 0, fails_end = 0;    // the failure reports made in the step
  size_t errors_from = 0, errors_end = 0;  // the errors raised in the step
  u8 active_before = 0;  // bit s - 1: socket s active when the step began
  u8 active_after = 0;   // bit s - 1: socket s still active after the step
  double hw_seconds = 0;
};

// The path an image operation took, as the engine's trace names it.
std::string PathTaken(const std::string& trace) {
  // The first match wins, so a streaming trace is named so even if the text also holds one of the
  // later marks. Text without a known mark gives an empty string, and the summary then leaves the
  // path out.
  if (trace.find("StdNand::PV_QV") != std::string::npos) return "streaming";
  if (trace.find("_SM()") != std::string::npos) return "sequencer";
  if (trace.find("StdNand::Program() blk") != std::string::npos ||
      trace.find("StdNand::Verify() blk") != std::string::npos || trace.find("StdNand::Read") != std::string::npos)
    return "standard";
  return "";
}

// Joins ranges as they are given, a single sector without a dash: 3-5 and 9-9 become "3-5, 9".
std::string RangesText(const std::vector<Range>& ranges) {
  std::string t;
  for (const Range& r : ranges) {
    if (!t.empty()) t += ", ";
    t += std::to_string(r.first);
    if (r.last != r.first) t += "-" + std::to_string(r.last);
  }
  return t;
}

// A host sector by name: a block, or an OTP page.
std::string SectorName(u32 s) {
  return s < kOtpFirstSector ? "block " + std::to_string(s) : "OTP page " + std::to_string(s - kOtpFirstSector);
}

// Carries out one operation and fills in its result, text, refusal and path; RunStep adds the
// rest. The cast to FlashAlg is unchecked, so the connected algorithm must really be one.
void Step(StepResult& r, TWAlgorithm* alg, simhost::SimHost& host, HostJob& job) {
  const std::string& name = r.name;
  FlashAlg* flash = static_cast<FlashAlg*>(alg);
  FlashAlg64* full = FlashAlg64::FromTWAlgorithm(alg);
  // The host's operation code has to be in place before the module is called. "readverify" shares
  // the Verify call with "verify" and differs by this code.
  for (const Operation& o : kOperations)
    if (name == o.name) host.SetCurrentOp(o.op);
  // Must follow the loop, because it replaces the plain verify code set there.
  if (name == "verify" && job.programmed) host.SetCurrentOp(simhost::hostop::kVerifyAfterProgram);
  if (name == "init" || name == "powerup" || name == "powerdown") {
    // These three steps store no result from the module, so the result stays ALG_OK and a raised
    // error is what can mark them as failed.
    if (name == "init") alg->Initialize();
    if (name == "powerup") alg->PowerUp();
    if (name == "powerdown") alg->PowerDown();
    r.text = "done";
    return;
  }
  if (name == "idcheck") {
    const bool pass = flash->IDCheck();
    // Here 1 just means fail and is not an ALG_RESULT_E value, so the text is set directly and
    // does not go through ResultText.
    r.result = pass ? 0u : 1u;
    r.text = pass ? "pass" : "fail";
    return;
  }
  if (name == "program") {
    // Image data the module took out of the selection would never reach a
    // device: the job fails before anything is programmed.
    const std::vector<LeftOutRange> left_out = LeftOutRanges(host);
    const std::vector<Range> dropped = job.DataDeselected([&](u32 sector) {
      // A note excuses a block when it covers all of its pages by itself. One for pages 0-3 alone
      // does not, since the other pages would still lose data.
      return std::any_of(left_out.begin(), left_out.end(), [&](const LeftOutRange& r) {
        return sector >= r.first_block && sector <= r.last_block && r.first_page == 0 && r.last_page + 1 >= kPages;
      });
    });
    // The return comes before Windows, so nothing is programmed. Run sees the refusal and skips
    // the steps that follow, except for a power-down.
    if (!dropped.empty()) {
      r.refusal = "image data in " + SectorName(dropped.front().first) +
                  " would not be programmed: the module took " +
                  (dropped.size() == 1 && dropped[0].first == dropped[0].last ? "sector " : "sectors ") +
                  RangesText(dropped) +
                  " out of the program selection";
      r.text = "not run";
      return;
    }
    // Set before the result is known, so a verify after a failed program still counts as one that
    // follows a program.
    job.programmed = true;
  }
  // Stays in place for a name that none of the lines below matches.
  u32 res = ALG_NOT_SUPPORTED;
  // The console text grows through the whole job, so the path is looked for from this point on;
  // otherwise an earlier step's trace could name it.
  const size_t trace_from = simos::ConsoleText().size();
  if (name == "erase") res = flash->Erase();
  if (name == "blank") res = flash->BlankCheck();
  if (name == "protect") res = flash->Protect();
  if (name == "program") res = job.Windows("program", false, [&](ImagePageInfo& i) { return full->Program(i); });
  if (name == "verify" || name == "readverify")
    res = job.Windows(name.c_str(), false, [&](ImagePageInfo& i) { return full->Verify(i); });
  if (name == "read") res = job.Windows("read", true, [&](ImagePageInfo& i) { return full->Read(i); });
  if (name == "program" || name == "verify" || name == "readverify" || name == "read")
    r.path = PathTaken(simos::ConsoleText().substr(trace_from));
  r.result = res;
  r.text = ResultText(res);
}

u8 ActiveSockets(const simhost::SimHost& host) {
  // Socket s is bit s - 1 here: sockets 1 and 3 active give 0b0101. The dut_mask of a failure
  // report counts from the other end.
  u8 m = 0;
  for (int s = 1; s <= 4; ++s)
    if (host.SocketState(s) == ProgAPIConst::SOCKET_ACTIVE) m |= static_cast<u8>(1u << (s - 1));
  return m;
}

// Runs one operation and notes what the sockets' verdicts need of it.
StepResult RunStep(const std::string& name, TWAlgorithm* alg, simrig::Programmer& prog, HostJob& job) {
  simhost::SimHost& host = prog.Host();
  StepResult r;
  r.name = name;
  // The marks are taken right before and after Step, so whatever the module reports in between
  // belongs to this operation. Hardware time is a running total, hence the difference.
  r.fails_from = host.SocketFails().size();
  r.errors_from = host.Errors().size();
  r.active_before = ActiveSockets(host);
  const double hw_from = prog.HardwareSeconds();
  Step(r, alg, host, job);
  r.hw_seconds = prog.HardwareSeconds() - hw_from;
  r.fails_end = host.SocketFails().size();
  r.errors_end = host.Errors().size();
  r.active_after = ActiveSockets(host);
  return r;
}

StepResult SkippedStep(const std::string& name, const simhost::SimHost& host) {
  StepResult r;
  r.name = name;
  r.ran = false;
  r.text = "not run: the job stopped";
  // Both ranges are empty and the socket masks stay 0, so a skipped step charges no socket and
  // does not count as failed.
  r.fails_from = r.fails_end = host.SocketFails().size();
  r.errors_from = r.errors_end = host.Errors().size();
  return r;
}

bool StepRaised(const StepResult& s) { return s.errors_end > s.errors_from; }
// A step can fail although the module answered ALG_OK, when it raised an error or the host refused
// to run it. A skipped step is not a failure.
bool StepFailed(const StepResult& s) { return s.ran && (s.result != ALG_OK || !s.refusal.empty() || StepRaised(s)); }

std::string ErrorText(const simhost::ErrorRecord& e) {
  std::string t = "error " + std::to_string(e.code);
  // An error whose text is only spaces and newlines is shown by its number alone.
  const size_t end = e.text.find_last_not_of(" \n");
  if (e.has_text && end != std::string::npos) t += ": " + e.text.substr(0, end + 1);
  return t;
}

// Why a step failed as a whole: the host's refusal, else the first error the
// module raised in it, else its result.
std::string StepReason(const StepResult& s, const simhost::SimHost& host) {
  // The refusal comes first because the module was not asked to program then. Of several errors,
  // the first one raised in the step is used.
  if (!s.refusal.empty()) return s.refusal;
  if (StepRaised(s)) return ErrorText(host.Errors()[s.errors_from]);
  return s.text;
}

// One thing that went wrong on a socket: a failure the module reported, or an
// operation that failed as a whole while the socket was still in the job.
struct SocketFailure {
  // Points into the host's failure list, so verdicts are built after the last step, when that list
  // no longer grows.
  const simhost::SocketFailRecord* record;  // null: the operation failed as a whole
  std::string operation;                    // as a whole: the operation's name
  std::string words;                        // the module's words for it, if any
  std::string decoded;                      // what the report itself says
};

struct SocketVerdict {
  int socket;
  bool present;
  std::vector<SocketFailure> failures;  // in the order they happened
  std::vector<std::string> bad_block_lines;  // the last report of the socket's bad blocks, whole
  std::vector<u32> bad_blocks;
  bool bad_blocks_disabled = false;
  u32 blocks_programmed = 0;
  std::vector<simhw::Breach> breaches;  // what the device recorded the job did wrong to it
};

std::string BreachText(const simhw::Breach& b) {
  return "device breach: " + b.text + " at block " + std::to_string(b.block) + " page " + std::to_string(b.page);
}

std::string Hex(u32 v) {
  std::ostringstream s;
  s << "0x" << std::hex << v;
  return s.str();
}

// A line of a socket's bad-block report ("SktN bad blocks= ..." and the
// lines of numbers that continue it): never a reason for a failure.
bool IsBadBlockTag(const std::string& l, int* socket) {
  // "Skt", one digit and the 12 characters of " bad blocks=" make 16, the least length and also
  // the place where BadBlockReport starts to read the numbers.
  if (l.size() < 16 || l.compare(0, 3, "Skt") != 0 || l[3] < '1' || l[3] > '4' || l.compare(4, 12, " bad blocks=") != 0)
    return false;
  if (socket) *socket = l[3] - '0';
  return true;
}
bool IsBadBlockContinuation(const std::string& l) {
  // digit means that a number has been seen since the last comma, any that there was one at all.
  // The line must end on a comma: "10, 11," counts, while "10, 11", "10,,11," and an empty line do
  // not.
  bool digit = false, any = false;
  for (char c : l) {
    if (c >= '0' && c <= '9') {
      digit = any = true;
    } else if (c == ',') {
      if (!digit) return false;
      digit = false;
    } else if (c != ' ' && c != '\n') {
      return false;
    }
  }
  return any && !digit;
}

// What a failure report says by itself. An address is block << 12 | page; a
// value whose page or block is past the device's is a code, not an address.
std::string Decoded(const simhost::SocketFailRecord& f) {
  // 0x5003 is block 5, page 3. The range check further down decides whether the value is read as
  // an address at all.
  const u32 blk = f.address >> 12, page = f.address & 0xFFF;
  const std::string data = "data " + Hex(f.data);
  // ID reports are handled before the range check, because their address is a byte index: 0 and 1
  // for the first two bytes, and 0xED02 for extra ID byte 2.
  if (f.op == DEV_OP_IDCHECK) {
    std::string byte;
    if (f.address == 0) byte = "maker ID byte (byte 0)";
    else if (f.address == 1) byte = "device ID byte (byte 1)";
    else if (f.address >= 0xED00 && f.address < 0xED00 + 16) byte = "extra ID byte " + std::to_string(f.address - 0xED00);
    else byte = "ID byte " + Hex(f.address);
    return "identification failed: the " + byte + " does not read " + Hex(f.data);
  }
  // This form would otherwise pass as block 0, page 0, so it has to be caught before the address
  // is used.
  if (f.op == kSchemeFailOp && f.address == 0 && f.data == 1) return "the module failed the socket";
  if (blk >= kBlocks || page >= kPages)
    return std::string(OpName(f.op)) + " failed, code " + Hex(f.address) + " (" + data + ")";
  const std::string at = " at block " + std::to_string(blk) + " page " + std::to_string(page);
  if (f.op == DEV_OP_READ && f.data == 0) return "time-out" + at + ": the device stayed busy";
  return std::string(OpName(f.op)) + " failed" + at + " (" + data + ")";
}

// The module's words for a report: the event-log line it wrote just before
// (not a bad-block report line), else, for a report that carries no address
// of its own, the error it raised last before it in the same step.
std::string Words(const simhost::SocketFailRecord& f, const simhost::SimHost& host, size_t step_errors_from) {
  // Bad-block lines and design notes are informative, so one that happens to stand before a report
  // is not taken as its reason.
  if (!f.text.empty() && !IsBadBlockTag(f.text, nullptr) && !IsBadBlockContinuation(f.text) &&
      !LeftOutByDesign(f.text, nullptr))
    return Trimmed(f.text);
  // The same tests as in Decoded: the scheme's own way of failing a socket, or a block or page
  // past the device's.
  const bool no_address = (f.op == kSchemeFailOp && f.address == 0 && f.data == 1) || (f.address >> 12) >= kBlocks ||
                          (f.address & 0xFFF) >= kPages;
  // errors_before is how many errors had been raised when the report was made, so the one before
  // it has index errors_before - 1. It must be above the step's start, or an error from an earlier
  // step would be blamed.
  if (no_address && f.op != DEV_OP_IDCHECK && f.errors_before > step_errors_from && f.errors_before <= host.Errors().size())
    return ErrorText(host.Errors()[f.errors_before - 1]);
  return "";
}

std::string FailureLine(const SocketFailure& f) {
  // Without a record the operation failed as a whole, and the line is its name and reason. With
  // one, the decoded report comes first and the module's words follow if there are any.
  if (!f.record) return f.operation + ": " + f.words;
  return f.words.empty() ? f.decoded : f.decoded + ": " + f.words;
}

bool SocketUsed(const Options& opt, int s) {
  // An empty socket list means that all four are used.
  return opt.sockets.empty() || std::find(opt.sockets.begin(), opt.sockets.end(), s) != opt.sockets.end();
}

// The socket's last bad-block report, all its lines, and the blocks in it.
void BadBlockReport(const std::vector<std::string>& log, int socket, SocketVerdict& sv) {
  // The log's size stands for "not found". The search runs to the end, so a report repeated later
  // replaces the earlier one.
  size_t at = log.size();
  for (size_t i = 0; i < log.size(); ++i) {
    int s = 0;
    if (IsBadBlockTag(log[i], &s) && s == socket) at = i;
  }
  if (at == log.size()) return;
  sv.bad_block_lines.push_back(log[at]);
  // The report goes on for as long as lines look like lists of numbers and ends at the first other
  // line.
  for (size_t i = at + 1; i < log.size() && IsBadBlockContinuation(log[i]); ++i) sv.bad_block_lines.push_back(log[i]);
  std::string first = log[at].substr(16);
  sv.bad_blocks_disabled = first.find("<disabled>") != std::string::npos;
  // The count in <..> and a "found(only N listed)" note are not blocks.
  const size_t close = first.find_last_of(">)");
  // "<2>17,40," becomes "17,40," and then blocks 17 and 40. Without a closing > or ) the text is
  // taken whole.
  first = close == std::string::npos ? first : first.substr(close + 1);
  std::vector<std::string> parts{first};
  parts.insert(parts.end(), sv.bad_block_lines.begin() + 1, sv.bad_block_lines.end());
  for (const std::string& p : parts)
    for (const std::string& item : Split(p, ',')) {
      u32 v = 0;
      // For an item of spaces find_first_not_of returns npos, which min turns into the length, so
      // substr gives an empty string instead of throwing. Items that are no numbers are passed
      // over.
      const std::string t = Trimmed(item.substr(std::min(item.find_first_not_of(' '), item.size())));
      if (!t.empty() && ParseU32(t, &v)) sv.bad_blocks.push_back(v);
    }
}

// A socket passes only if every operation passed on it: besides the failures
// the module reported for it, an operation that failed as a whole (no scheme,
// a raised error, a host stop, the host's refusal) fails every socket still
// active then.
std::vector<SocketVerdict> Verdicts(const Options& opt, simrig::Programmer& prog,
                                    const std::vector<StepResult>& steps) {
  // Builds one verdict for each socket in use, from the ranges that RunStep stored. It must run
  // after the last step, since it keeps pointers into the failure list and looks at the devices as
  // the job left them.
  std::vector<SocketVerdict> v;
  simhost::SimHost& host = prog.Host();
  const std::vector<simhost::SocketFailRecord>& fails = host.SocketFails();
  for (int s = 1; s <= 4; ++s) {
    if (!SocketUsed(opt, s)) continue;
    // An empty socket has no device. It still gets a verdict, marked as not present, and Passed
    // does not count it against the job.
    simhw::NandDevice* dev = prog.Board().Socket(s);
    SocketVerdict sv{s, dev != nullptr, {}, {}, {}, false, 0, dev ? dev->Breaches() : std::vector<simhw::Breach>()};
    // dut_mask holds socket 1 in bit 3 and socket 4 in bit 0, the reverse of active_after, where
    // socket 1 is bit 0. The two masks must not be mixed.
    const u8 bit = static_cast<u8>(1u << (4 - s));
    for (const StepResult& st : steps) {
      for (size_t i = st.fails_from; i < st.fails_end && i < fails.size(); ++i)
        if (fails[i].dut_mask & bit)
          sv.failures.push_back({&fails[i], "", Words(fails[i], host, st.errors_from), Decoded(fails[i])});
      // A socket that dropped out during the step is not charged here; its own reports stand for
      // it. The sockets still active have no report that explains the failure of the whole step.
      if (StepFailed(st) && (st.active_after & (1u << (s - 1))))
        sv.failures.push_back({nullptr, st.name, StepReason(st, host), ""});
    }
    BadBlockReport(host.EventLog(), s, sv);
    // Blocks holding programmed pages; a factory-bad block's marks are not the job's.
    if (dev)
      for (u32 b = 0; b < kBlocks; ++b) {
        // Blocks given with --bad are left out even if they were written, so the count shows the
        // blocks the job itself filled.
        if (std::find(opt.bad[s].begin(), opt.bad[s].end(), b) != opt.bad[s].end()) continue;
        for (u32 p = 0; p < kPages; ++p)
          if (!dev->PageErased(b, p)) {
            // One page that is not erased is enough, so the scan of a block ends there and the
            // block counts once.
            ++sv.blocks_programmed;
            break;
          }
      }
    v.push_back(sv);
  }
  return v;
}

// An empty socket passes. CheckJob refuses a job in which no socket in use has a device, so a job
// cannot pass on empty sockets alone.
bool Passed(const SocketVerdict& v) { return !v.present || (v.failures.empty() && v.breaches.empty()); }

std::string FirstFailure(const SocketVerdict& v) {
  // Reported failures come before device breaches. For a report with words from the module those
  // words stand alone here, while FailureLine shows them after the decoded form.
  if (!v.failures.empty()) {
    const SocketFailure& f = v.failures.front();
    return f.record ? (f.words.empty() ? f.decoded : f.words) : FailureLine(f);
  }
  return v.breaches.empty() ? "" : BreachText(v.breaches.front());
}

std::string SocketList(u8 mask) {
  std::string t;
  for (int s = 1; s <= 4; ++s)
    if (mask & (1u << (s - 1))) t += (t.empty() ? "" : ",") + std::to_string(s);
  return t;
}

// An operation's line: its result as the module answered, unless the step
// failed as a whole, and the sockets it failed on.
std::string StepLine(const StepResult& s, const simhost::SimHost& host) {
  std::string t = s.name + ": ";
  // Sockets active before the step and not after it: 0b1111 before and 0b1101 after leave 0b0010,
  // which is socket 2.
  const u8 lost = static_cast<u8>(s.active_before & ~s.active_after);
  if (!s.ran)
    return t + s.text;
  // Here the module answered ALG_OK or was not called, so its result would read like a success and
  // "fail" with the reason takes its place. With a bad result and an error, the next branch shows
  // both.
  if (!s.refusal.empty() || (StepRaised(s) && s.result == ALG_OK))
    t += "fail (" + StepReason(s, host) + ")";
  else if (StepRaised(s))
    t += std::to_string(s.result) + " (" + s.text + "; " + StepReason(s, host) + ")";
  else if (s.result == ALG_OK && lost && lost == s.active_before)
    t += "fail (every socket failed)";
  else
    t += std::to_string(s.result) + " (" + s.text + ")";
  if (!s.path.empty()) t += ", " + s.path + " path";
  // Sockets are named when some but not all of the active ones were lost. lost & (lost - 1) clears
  // the lowest bit, so it is non-zero for two or more sockets and picks the plural.
  if (lost && lost != s.active_before)
    t += std::string("; failed on socket") + (lost & (lost - 1) ? "s " : " ") + SocketList(lost);
  return t;
}

// Distinct errors (code, place, text) with how often each was raised, in the
// order first raised.
struct ErrorCount {
  // Points at the first record of its kind in the host's error list, so the list must stay as it
  // is while this is in use.
  const simhost::ErrorRecord* error;
  size_t count;
};
std::vector<ErrorCount> DistinctErrors(const simhost::SimHost& host) {
  std::vector<ErrorCount> out;
  // Code, file, line and text must all match for two errors to count as one, so the same code
  // raised from two places stays apart.
  for (const auto& e : host.Errors()) {
    auto it = std::find_if(out.begin(), out.end(), [&](const ErrorCount& c) {
      return c.error->code == e.code && c.error->line == e.line && c.error->file == e.file && c.error->text == e.text;
    });
    if (it == out.end())
      out.push_back({&e, 1});
    else
      ++it->count;
  }
  return out;
}

void PrintRecords(const simhost::SimHost& host, std::ostream& out) {
  out << "---- debug console ----\n" << simos::ConsoleText();
  // Texts may or may not end in a newline. One is added where it is missing, so that the next
  // heading starts on its own line.
  if (!simos::ConsoleText().empty() && simos::ConsoleText().back() != '\n') out << "\n";
  out << "---- event log ----\n";
  for (const std::string& l : host.EventLog()) {
    out << l;
    if (l.empty() || l.back() != '\n') out << "\n";
  }
  if (!host.Errors().empty()) {
    out << "---- errors ----\n";
    for (const auto& e : host.Errors())
      out << "error " << e.code << " at " << e.file << " line " << e.line << (e.has_text ? ": " + e.text : "") << "\n";
  }
}

// What the job's summary and report say beyond the steps and sockets.
struct JobFacts {
  std::vector<Range> not_selected;  // image data outside the user's --select
  std::vector<LeftOutRange> left_out;  // image data the scheme leaves out or replaces by design
  double hw_s = 0;
  double wall_s = 0;
};

bool JobPassed(const std::vector<SocketVerdict>& verdicts, const std::vector<StepResult>& steps,
               const simhost::SimHost& host) {
  // An error or a refusal fails the job by itself, even if no socket was active to be charged with
  // it. A bad result of a step counts through the sockets, to which Verdicts assigned it.
  if (!host.Errors().empty()) return false;
  for (const StepResult& s : steps)
    if (!s.refusal.empty()) return false;
  for (const SocketVerdict& v : verdicts)
    if (!Passed(v)) return false;
  return true;
}

void PrintSummary(const std::vector<StepResult>& steps, const std::vector<SocketVerdict>& verdicts,
                  const simhost::SimHost& host, const JobFacts& facts, std::ostream& out) {
  // Run calls this twice with the same facts, for the screen and for the log, so it must not
  // change them.
  out << "---- summary ----\n";
  for (const StepResult& s : steps) out << StepLine(s, host) << "\n";
  for (const SocketVerdict& v : verdicts) {
    out << "socket " << v.socket << ": ";
    if (!v.present)
      out << "empty\n";
    else if (Passed(v))
      out << "pass\n";
    else
      out << "FAIL: " << FirstFailure(v) << "\n";
    // The FAIL line above gives the short form of the first failure. This list repeats it in full,
    // together with the ones after it.
    for (const auto& f : v.failures) out << "  " << FailureLine(f) << "\n";
    // The report holds every breach; the summary the first few.
    constexpr size_t kShownBreaches = 8;
    // With 11 breaches, 8 are printed and the line after them says "... 3 more device breaches".
    for (size_t i = 0; i < v.breaches.size() && i < kShownBreaches; ++i)
      out << "  " << BreachText(v.breaches[i]) << "\n";
    if (v.breaches.size() > kShownBreaches)
      out << "  ... " << v.breaches.size() - kShownBreaches << " more device breaches\n";
    for (const auto& l : v.bad_block_lines) out << "  " << l << (l.empty() || l.back() != '\n' ? "\n" : "");
  }
  if (!facts.not_selected.empty())
    out << "image data outside --select, not programmed: sectors " << RangesText(facts.not_selected) << "\n";
  if (!facts.left_out.empty()) {
    out << "image data the scheme leaves out or replaces by design: ";
    for (size_t i = 0; i < facts.left_out.size(); ++i) out << (i ? ", " : "") << LeftOutText(facts.left_out[i]);
    out << "\n";
  }
  const std::vector<ErrorCount> errors = DistinctErrors(host);
  if (!errors.empty()) {
    out << "errors raised: " << host.Errors().size() << "\n";
    for (const ErrorCount& e : errors)
      out << "  " << ErrorText(*e.error) << " (" << e.error->file << " line " << e.error->line << "), " << e.count
          << (e.count == 1 ? " time" : " times") << "\n";
  }
  out << "hardware time: " << facts.hw_s << " s\n";
  out << "wall time: " << facts.wall_s << " s\n";
  out << "verdict: " << (JobPassed(verdicts, steps, host) ? "pass" : "FAIL") << "\n";
}

// Writes two files per device, socketN.bin and socketN-otp.bin. A file that cannot be written
// makes the result false, but the other sockets are still dumped.
bool Dump(const Options& opt, simrig::Programmer& prog, std::ostream& err) {
  bool ok = true;
  for (int s = 1; s <= 4; ++s) {
    simhw::NandDevice* dev = prog.Board().Socket(s);
    if (!dev) continue;
    const std::string base = opt.dump_dir + "/socket" + std::to_string(s);
    std::ofstream f(base + ".bin", std::ios::binary);
    std::vector<u8> page(kPageBytes);
    // The dump starts at the first chosen block, not at block 0: with blocks 10 to 12, file offset
    // 0 is page 0 of block 10.
    for (u32 b = opt.dump_blocks.first; b <= opt.dump_blocks.last && b < kBlocks; ++b)
      for (u32 p = 0; p < kPages; ++p) {
        dev->ReadRaw(b, p, page.data());
        f.write(reinterpret_cast<const char*>(page.data()), kPageBytes);
      }
    if (!f) {
      err << "nandjob: cannot write " << base << ".bin\n";
      ok = false;
    }
    // The OTP pages are dumped as a whole, whatever --dump-blocks says.
    std::vector<u8> otp(static_cast<size_t>(kOtpPages) * kPageBytes);
    for (u32 p = 0; p < kOtpPages; ++p) dev->ReadOtpRaw(p, otp.data() + static_cast<size_t>(p) * kPageBytes);
    std::ofstream fo(base + "-otp.bin", std::ios::binary);
    fo.write(reinterpret_cast<const char*>(otp.data()), static_cast<std::streamsize>(otp.size()));
    if (!fo) {
      err << "nandjob: cannot write " << base << "-otp.bin\n";
      ok = false;
    }
  }
  return ok;
}

// The scheme the job ran: its number from the settings, its name as the
// module logged it.
std::string SchemeName(const simhost::SimHost& host) {
  const std::string tag = "Bad blocking scheme = ";
  // Takes the first line that begins with the tag, and gives an empty name if the module logged
  // none.
  for (const std::string& l : host.EventLog())
    if (l.compare(0, tag.size(), tag) == 0) return Trimmed(l.substr(tag.size()));
  return "";
}

nlohmann::json RangesJson(const std::vector<Range>& ranges) {
  // Starting from an explicit array makes an empty list appear as [] in the report; a default json
  // value would be null.
  nlohmann::json j = nlohmann::json::array();
  for (const Range& r : ranges) j.push_back({{"first", r.first}, {"last", r.last}});
  return j;
}

bool WriteReport(const Options& opt, const std::vector<StepResult>& steps, const std::vector<SocketVerdict>& verdicts,
                 const simhost::SimHost& host, const HostImage& image, const JobFacts& facts, int rc,
                 std::ostream& err) {
  nlohmann::json j;
  // The status as it stands before the report is written, with earlier failures to write the log,
  // dump or read-out already counted.
  j["exit_status"] = rc;
  j["verdict"] = JobPassed(verdicts, steps, host) ? "pass" : "fail";
  u64 module_size = 0;
  const std::string module_sha = FileSha256(opt.module_path, &module_size);
  j["module"] = {{"file", opt.module_path}, {"size", module_size}, {"sha256", module_sha}};
  // A size of 0 means that the job had no image, which the report shows as null.
  if (image.file_size)
    j["image"] = {{"file", image.file.empty() ? "(demonstration image)" : image.file},
                  {"size", image.file_size},
                  {"sha256", image.sha256}};
  else
    j["image"] = nullptr;
  u32 scheme = 0;
  // The number is null when the setting is missing or not numeric, so it cannot be mistaken for
  // scheme 0.
  j["scheme"] = {{"number", host.SettingValue("Bad block handling type", &scheme) ? nlohmann::json(scheme)
                                                                                   : nlohmann::json(nullptr)},
                 {"name", SchemeName(host)}};
  j["settings"] = host.SettingsInForce();
  std::string path;
  // Takes the path of the first step that has one. The entries of the single operations carry
  // their own.
  for (const StepResult& s : steps)
    if (path.empty()) path = s.path;
  // Rebuilt from the same options as the board, so it gives the version the job ran with.
  const simhw::BoardConfig cfg = BoardConfigFor(opt);
  j["fpga"] = {{"kind", opt.fpga}, {"version", Hex(cfg.fpga_version)}, {"revision", cfg.fpga_revision}, {"path", path}};
  j["image_data_not_selected"] = RangesJson(facts.not_selected);
  j["image_data_left_out_by_design"] = nlohmann::json::array();
  for (const LeftOutRange& r : facts.left_out)
    j["image_data_left_out_by_design"].push_back({{"first_block", r.first_block},
                                                  {"last_block", r.last_block},
                                                  {"first_page", r.first_page},
                                                  {"last_page", r.last_page},
                                                  {"reason", r.reason}});
  // "operations" comes into being with the first push_back, so a job without steps has no such
  // key, unlike the lists above that start as empty arrays.
  for (const StepResult& s : steps) {
    nlohmann::json o = {{"name", s.name},
                        {"ran", s.ran},
                        {"result", s.result},
                        {"failed", StepFailed(s)},
                        {"text", s.text},
                        {"path", s.path},
                        {"hardware_seconds", s.hw_seconds},
                        {"errors_raised", s.errors_end - s.errors_from},
                        {"summary", StepLine(s, host)}};
    if (StepFailed(s)) o["reason"] = StepReason(s, host);
    j["operations"].push_back(o);
  }
  for (const SocketVerdict& v : verdicts) {
    nlohmann::json sj = {{"socket", v.socket}, {"present", v.present},
                         {"verdict", !v.present ? "empty" : Passed(v) ? "pass" : "fail"}};
    if (!Passed(v)) sj["first_failure"] = FirstFailure(v);
    sj["breaches"] = nlohmann::json::array();
    for (const auto& b : v.breaches)
      sj["breaches"].push_back({{"kind", static_cast<int>(b.kind)}, {"block", b.block}, {"page", b.page}, {"text", b.text}});
    sj["failures"] = nlohmann::json::array();
    // The two kinds of failure have different keys: a module report carries its address and data,
    // a step that failed as a whole has "job_operation" instead.
    for (const auto& f : v.failures) {
      if (f.record)
        sj["failures"].push_back({{"operation", static_cast<u32>(f.record->op)},
                                  {"operation_name", OpName(f.record->op)},
                                  {"address", f.record->address},
                                  {"data", f.record->data},
                                  {"decoded", f.decoded},
                                  {"text", f.words}});
      else
        sj["failures"].push_back({{"job_operation", f.operation}, {"text", f.words}});
    }
    sj["bad_block_report"] = v.bad_block_lines;
    sj["bad_blocks"] = v.bad_blocks;
    sj["blocks_programmed"] = v.blocks_programmed;
    j["sockets"].push_back(sj);
  }
  j["event_log"] = host.EventLog();
  j["errors"] = nlohmann::json::array();
  for (const auto& e : host.Errors())
    j["errors"].push_back({{"code", e.code}, {"line", e.line}, {"file", e.file}, {"text", e.text}});
  j["distinct_errors"] = nlohmann::json::array();
  for (const ErrorCount& e : DistinctErrors(host))
    j["distinct_errors"].push_back({{"code", e.error->code},
                                    {"line", e.error->line},
                                    {"file", e.error->file},
                                    {"text", e.error->text},
                                    {"count", e.count}});
  j["hardware_seconds"] = facts.hw_s;
  j["wall_seconds"] = facts.wall_s;
  std::ofstream f(opt.report);
  f << j.dump(2) << "\n";
  if (!f) err << "nandjob: cannot write " << opt.report << "\n";
  return static_cast<bool>(f);
}

// A file the job reads: it must be a regular file (not a directory, device or pipe).
bool CheckInputFile(const std::string& what, const std::string& path, std::string* error) {
  std::error_code ec;
  // status follows symbolic links, so a link to a regular file is accepted.
  const std::filesystem::file_status st = std::filesystem::status(path, ec);
  if (ec || !std::filesystem::exists(st)) {
    *error = "cannot open " + what + " " + path;
    return false;
  }
  if (!std::filesystem::is_regular_file(st)) {
    *error = what + " " + path + " is not a regular file";
    return false;
  }
  return true;
}

// A file the job writes: opened for appending, so nothing is lost when the
// check fails or the job never reaches it.
bool CheckOutputFile(const std::string& what, const std::string& path, std::string* error) {
  // An empty path means that the option was not given, so there is nothing to check.
  if (path.empty()) return true;
  std::error_code ec;
  // Must be asked before the open, which creates a missing file. The answer decides whether the
  // probe file is removed again at the end.
  const bool existed = std::filesystem::exists(path, ec);
  std::ofstream f(path, std::ios::app);
  if (!f) {
    *error = "cannot write " + what + " " + path;
    return false;
  }
  f.close();
  if (!existed) std::filesystem::remove(path, ec);
  return true;
}

bool CheckImage(const std::string& path, std::string* error) {
  if (!CheckInputFile("image file", path, error)) return false;
  std::error_code ec;
  const u64 size = std::filesystem::file_size(path, ec);
  if (ec) {
    *error = "cannot open image file " + path;
    return false;
  }
  // Zero is a multiple of the page size and would pass the next test, so an empty file needs a
  // test of its own.
  if (size == 0) {
    *error = "image file " + path + " is empty";
    return false;
  }
  if (size % kPageBytes) {
    *error = "image file " + path + " has " + std::to_string(size) + " bytes, not a whole number of " +
             std::to_string(kPageBytes) + "-byte pages";
    return false;
  }
  if (size > kMaxImageBytes) {
    *error = "image file " + path + " has " + std::to_string(size) + " bytes, more than the device's " +
             std::to_string(kBlocks) + " blocks and " + std::to_string(kOtpPages) + " OTP pages (" +
             std::to_string(kMaxImageBytes) + " bytes)";
    return false;
  }
  return true;
}

bool IsDeviceOperation(const std::string& op) {
  // init, idcheck, powerup and powerdown are not listed, so CheckJob lets them stand before a
  // power-up.
  return op == "erase" || op == "blank" || op == "program" || op == "verify" || op == "readverify" ||
         op == "read" || op == "protect";
}

bool NeedsImage(const std::string& op) { return op == "program" || op == "verify" || op == "readverify"; }

// Settings whose values the host knows to be numbers.
const char* const kNumericSettings[] = {"Bad block handling type"};

// A value that reads as a number (an optional sign, then decimal digits or
// 0x and hex digits) but is no 32-bit one: no setting could mean it, and the
// store would keep it as text, which a numeric lookup does not find.
bool LooksNumeric(const std::string& v) {
  // The value must not be empty, because its first character is read at once; CheckSettings tests
  // for that first. "-5" and "0x1FFFFFFFF" look numeric, while "0x", "+" and "12ab" do not.
  size_t i = v[0] == '-' || v[0] == '+' ? 1 : 0;
  const bool hex = v.compare(i, 2, "0x") == 0 || v.compare(i, 2, "0X") == 0;
  if (hex) i += 2;
  if (i >= v.size()) return false;
  for (; i < v.size(); ++i)
    if (!(hex ? std::isxdigit(static_cast<unsigned char>(v[i])) : std::isdigit(static_cast<unsigned char>(v[i]))))
      return false;
  return true;
}

bool CheckSettings(const simhost::SimHost& host, std::string* error) {
  for (const auto& s : host.SettingsInForce()) {
    const bool known = std::find_if(std::begin(kNumericSettings), std::end(kNumericSettings),
                                    [&](const char* n) { return s.first == n; }) != std::end(kNumericSettings);
    // A setting passes if the host can read it as a number, or if it is not a listed one and its
    // text does not look like a number. "mode=fast" would pass, "mode=4294967296" is refused, and
    // the listed setting must be a number.
    if (host.SettingValue(s.first, nullptr) || (!known && (s.second.empty() || !LooksNumeric(s.second)))) continue;
    *error = "setting \"" + s.first + "=" + s.second + "\": not a number from 0 to 4294967295 (decimal or 0x-hex)";
    return false;
  }
  return true;
}

// What can be known wrong before the job starts; nothing is programmed then.
bool CheckJob(const Options& opt, std::string* error) {
  // The checks that just read come first. Those that open output files or create the dump
  // directory stand at the end, so a job refused earlier leaves the file system as it was.
  if (!CheckInputFile("module file", opt.module_path, error)) {
    *error = "cannot load the module: " + *error;
    return false;
  }
  if (!opt.settings_path.empty() && !CheckInputFile("settings file", opt.settings_path, error)) return false;
  if (!opt.image_path.empty() && !CheckImage(opt.image_path, error)) return false;
  if (opt.window_blocks < 1 || opt.window_blocks > kBlocks) {
    *error = "--window-blocks " + std::to_string(opt.window_blocks) + " is out of range (1 to " +
             std::to_string(kBlocks) + ")";
    return false;
  }
  for (const Range& r : opt.select)
    if (r.last >= kOtpFirstSector + kOtpPages) {
      *error = "--select " + std::to_string(r.last) + " is beyond the device (sectors 0 to " +
               std::to_string(kOtpFirstSector + kOtpPages - 1) + ")";
      return false;
    }
  // Testing the last block is enough, because ParseRange does not accept a range whose end is
  // below its start.
  if (opt.dump_blocks.last >= kBlocks) {
    *error = "--dump-blocks " + std::to_string(opt.dump_blocks.last) + " is beyond the device (blocks 0 to " +
             std::to_string(kBlocks - 1) + ")";
    return false;
  }
  bool powered = false;
  for (const std::string& op : opt.ops) {
    // Follows the power state through the list, so "powerup,erase,powerdown,read" is refused at
    // the read.
    if (op == "powerup") powered = true;
    if (op == "powerdown") powered = false;
    if (IsDeviceOperation(op) && !powered) {
      *error = "--ops: " + op + " needs a powerup before it (the bad-block scan runs there)";
      return false;
    }
  }
  if (opt.image_path.empty() && !opt.demo)
    for (const std::string& op : opt.ops)
      if (NeedsImage(op)) {
        *error = "--ops: " + op + " needs an --image";
        return false;
      }
  bool any_device = false;
  // Looks at the sockets in use alone. One device among them is enough for the job to go on.
  for (int s = 1; s <= 4; ++s)
    any_device |= SocketUsed(opt, s) && std::find(opt.empty.begin(), opt.empty.end(), s) == opt.empty.end();
  if (!any_device) {
    *error = "every socket in use is empty: there is no device to work on";
    return false;
  }
  if (!CheckOutputFile("log file", opt.log_path, error) || !CheckOutputFile("report file", opt.report, error) ||
      !CheckOutputFile("read-out file", opt.read_out, error))
    return false;
  if (!opt.dump_dir.empty()) {
    std::error_code ec;
    // create_directories also returns false when the directory is already there, so its return
    // value is not used and the directory itself is tested.
    std::filesystem::create_directories(opt.dump_dir, ec);
    if (ec || !std::filesystem::is_directory(opt.dump_dir, ec)) {
      *error = "cannot create dump directory " + opt.dump_dir;
      return false;
    }
  }
  return true;
}

}  // namespace

bool ParseCount(const std::string& option, const std::string& text, long* out, std::string* error) {
  u32 v = 0;
  // The upper limit keeps the value within a 32-bit long, so the cast below cannot change it.
  if (!ParseU32(text, &v) || v > 0x7FFFFFFFu) {
    *error = "bad " + option + " \"" + text + "\" (a count from 0 to 2147483647)";
    return false;
  }
  *out = static_cast<long>(v);
  return true;
}

bool ParseWorkSpace(const std::string& text, u32* out, std::string* error) {
  // Limits in bytes after the suffix is applied. "64M" is 64 * 1048576 = 67108864, and a number
  // without a suffix is taken as bytes.
  constexpr u64 kMin = 1u << 10, kMax = 1u << 30;
  std::string digits = text;
  u64 unit = 1;
  if (!digits.empty() && (digits.back() == 'K' || digits.back() == 'M')) {
    unit = digits.back() == 'K' ? 1u << 10 : 1u << 20;
    digits.pop_back();
  }
  u32 v = 0;
  const bool parsed = ParseU32(digits, &v);
  // The product is formed in 64 bits: "4096M" is 2^32, which would wrap to 0 in 32 bits. Past this
  // test it is at most 2^30 and fits the u32.
  if (!parsed || static_cast<u64>(v) * unit < kMin || static_cast<u64>(v) * unit > kMax) {
    *error = "bad --work-space \"" + text + "\" (bytes from 1K to 1024M, e.g. 65536, 512K, 64M)";
    return false;
  }
  *out = static_cast<u32>(static_cast<u64>(v) * unit);
  return true;
}

bool ParseSocketList(const std::string& text, std::vector<int>* out, std::string* error) {
  // Empty items are skipped, so "1,,3" gives sockets 1 and 3. Sockets are added to those already
  // in the list, and the ones before a bad item stay there.
  for (const std::string& s : Split(text, ',')) {
    if (s.empty()) continue;
    int n = 0;
    if (!ParseSocket(s, &n)) {
      *error = "bad socket \"" + s + "\" (sockets are 1 to 4)";
      return false;
    }
    out->push_back(n);
  }
  return true;
}

bool ParseBadBlocks(const std::string& text, Options& opt, std::string* error) {
  // "2:3,9" adds blocks 3 and 9 to opt.bad[2]. A second --bad for the same socket adds to the
  // first.
  const size_t colon = text.find(':');
  int s = 0;
  if (colon == std::string::npos || !ParseSocket(text.substr(0, colon), &s)) {
    *error = "bad --bad \"" + text + "\" (form S:B[,B...], socket 1 to 4)";
    return false;
  }
  for (const std::string& b : Split(text.substr(colon + 1), ',')) {
    u32 v = 0;
    if (!ParseU32(b, &v) || v >= kBlocks) {
      *error = "bad block \"" + b + "\" in --bad \"" + text + "\" (blocks 0 to 2047)";
      return false;
    }
    opt.bad[s].push_back(v);
  }
  return true;
}

bool ParsePageRef(const std::string& text, bool with_page, PageRef* out, std::string* error) {
  // "2:100" gives page -1, meaning that no page was named, and "2:100:7" gives page 7. The third
  // field is accepted only when with_page is set.
  const std::vector<std::string> f = Split(text, ':');
  u32 blk = 0, page = 0;
  int s = 0;
  const bool ok = (f.size() == 2 || (with_page && f.size() == 3)) && ParseSocket(f[0], &s) && ParseU32(f[1], &blk) &&
                  blk < kBlocks && (f.size() == 2 || (ParseU32(f[2], &page) && page < kPages));
  if (!ok) {
    *error = "bad fault \"" + text + "\" (form S:B" + (with_page ? "[:P]" : "") + ")";
    return false;
  }
  *out = {s, blk, f.size() == 3 ? static_cast<s32>(page) : -1};
  return true;
}

bool ParseFlip(const std::string& text, BitFlip* out, std::string* error) {
  const std::vector<std::string> f = Split(text, ':');
  // Parsed into a local value first, so *out stays untouched when a later field is wrong.
  BitFlip b{};
  const bool ok = f.size() == 4 && ParseSocket(f[0], &b.socket) && ParseU32(f[1], &b.block) && b.block < kBlocks &&
                  ParseU32(f[2], &b.page) && b.page < kPages && ParseU32(f[3], &b.bits) && b.bits > 0 &&
                  b.bits <= kPageBytes * 8;
  if (!ok) {
    *error = "bad --flip \"" + text + "\" (form S:B:P:N, N from 1 to " + std::to_string(kPageBytes * 8) +
             " bits of a page)";
    return false;
  }
  *out = b;
  return true;
}

bool ParseRange(const std::string& text, Range* out, std::string* error) {
  const size_t dash = text.find('-');
  Range r{};
  // Without a dash the comma expression copies the number into last and yields true, so "5"
  // becomes 5-5. "7-3" parses but is refused below because it runs backwards.
  const bool ok = dash == std::string::npos
                      ? ParseU32(text, &r.first) && (r.last = r.first, true)
                      : ParseU32(text.substr(0, dash), &r.first) && ParseU32(text.substr(dash + 1), &r.last);
  if (!ok || r.last < r.first) {
    *error = "bad range \"" + text + "\" (form A-B or A)";
    return false;
  }
  *out = r;
  return true;
}

bool ParseRanges(const std::string& text, std::vector<Range>* out, std::string* error) {
  // Ranges are added in the order given and are neither sorted nor merged. An empty text adds none
  // and still succeeds.
  for (const std::string& part : Split(text, ',')) {
    Range r{};
    if (!ParseRange(part, &r, error)) return false;
    out->push_back(r);
  }
  return true;
}

bool IsOperation(const std::string& name) {
  for (const Operation& o : kOperations)
    if (name == o.name) return true;
  return false;
}

std::string OperationNames() {
  std::string s;
  // Built from the table, so the list of names cannot drift from what IsOperation accepts.
  for (const Operation& o : kOperations) s += (s.empty() ? "" : ",") + std::string(o.name);
  return s;
}

std::vector<std::string> ProductionOperations() { return {"powerup", "erase", "blank", "program", "verify", "powerdown"}; }
std::vector<std::string> DemoOperations() { return ProductionOperations(); }

void SetUpDemo(Options& opt) {
  // Its scheme unless the settings file or --set names one.
  opt.default_settings.push_back("Bad block handling type=1");
  // One bad block given by the user, on whichever socket, keeps the built-in ones out, so the two
  // sets are not mixed.
  bool any_bad = false;
  for (const auto& b : opt.bad) any_bad |= !b.empty();
  if (!any_bad) {
    opt.bad[2] = {3, 9};
    opt.bad[4] = {1, 2, 2047};
  }
}

// Returns 0 when the job passed, 1 when it failed and 2 when it could not be started or an output
// could not be written. A failed job stays 1 even if an output fails as well.
int Run(const Options& opt, std::ostream& out, std::ostream& err) {
  const auto wall_start = std::chrono::steady_clock::now();
  std::string error;
  if (!CheckJob(opt, &error)) {
    err << "nandjob: " << error << "\n";
    return 2;
  }
  simrig::Programmer programmer(BoardConfigFor(opt));
  simhost::SimHost& host = programmer.Host();
  // Settings are applied from the weakest to the strongest source: the built-in defaults, the
  // settings file, then the options.
  for (const std::string& s : opt.default_settings) host.SetSetting(s);
  if (!opt.settings_path.empty() && !host.LoadSettingsFile(opt.settings_path, &error)) {
    err << "nandjob: " << error << "\n";
    return 2;
  }
  for (const std::string& s : opt.settings)
    if (!host.SetSetting(s, &error)) {
      err << "nandjob: " << error << "\n";
      return 2;
    }
  // Checked after all sources are in, so a bad value is refused wherever it came from.
  if (!CheckSettings(host, &error)) {
    err << "nandjob: " << error << "\n";
    return 2;
  }
  // The image buffer is the device's size: pages past the file read erased.
  HostImage image;
  if (!opt.image_path.empty()) {
    if (!LoadImage(opt.image_path, &image, &error)) {
      err << "nandjob: " << error << "\n";
      return 2;
    }
  } else if (opt.demo) {
    const std::vector<u8> demo = DemoImage();
    image.Add(demo.data(), demo.size());
  }
  // Without an image the host gets no buffer and no data size.
  if (image.file_size) {
    host.SetSparseImage(image.bytes);
    host.SetUserDataSize(image.file_size);
  }
  for (int s = 1; s <= 4; ++s) host.SetSocketActive(s, SocketUsed(opt, s));
  if (opt.abort_after >= 0) host.AbortAfterPolls(opt.abort_after);
  host.SetWorkSpaceSize(opt.work_space);
  // Comes after the image is loaded, since the job takes the number of OTP pages from it, and
  // before the module is loaded, so that the selection is in place when the module starts.
  HostJob job(opt, programmer, image);
  job.Select();

  simos::SetConsoleEcho(opt.echo);
  int rc = 0;
  std::vector<StepResult> steps;
  {
    // Declared in an inner block, after the programmer and its host, so the session is gone while
    // the objects the module worked on still exist.
    simhost::ModuleSession session;
    // A bare file name is the file in the current directory, not a library search.
    const std::string module = opt.module_path.find('/') == std::string::npos ? "./" + opt.module_path : opt.module_path;
    if (!session.LoadFile(module, &error)) {
      err << "nandjob: cannot load the module: " << error << "\n";
      return 2;
    }
    TWAlgorithm* alg = session.Connect(&host);
    if (!alg) {
      err << "nandjob: the module did not answer the connect request\n";
      rc = 1;
    } else {
      // The host initialises the algorithm before anything else.
      std::vector<std::string> ops = opt.ops;
      // An "init" that stands later in the list does not count; one is put in front then as well.
      if (ops.empty() || ops.front() != "init") ops.insert(ops.begin(), "init");
      // A raised error or the host's refusal stops the job: what follows is
      // not run, but for a power-down, which switches the sockets off.
      bool stopped = false;
      for (const std::string& op : ops) {
        // A skipped operation still gets an entry, so the summary lists what was asked for and not
        // just what ran.
        if (stopped && op != "powerdown") {
          steps.push_back(SkippedStep(op, host));
          continue;
        }
        steps.push_back(RunStep(op, alg, programmer, job));
        // A step that failed by its result alone sets the exit status but does not stop the job:
        // after a failed blank check the program step still runs.
        if (StepFailed(steps.back())) rc = 1;
        if (StepRaised(steps.back()) || !steps.back().refusal.empty()) stopped = true;
      }
      // Asked for just when the connection was made, while Stop below runs in both cases.
      if (!session.Destruct()) {
        err << "nandjob: the module did not acknowledge the destruct request\n";
        rc = 1;
      }
    }
    session.Stop();
  }
  const std::vector<SocketVerdict> verdicts = Verdicts(opt, programmer, steps);
  // Sockets can fail while each step answers ALG_OK, for example through a breach that the device
  // recorded, so the steps alone do not settle the status.
  if (!JobPassed(verdicts, steps, host)) rc = 1;
  JobFacts facts;
  facts.not_selected = job.DataNotSelected();
  facts.left_out = LeftOutRanges(host);
  facts.hw_s = programmer.HardwareSeconds();
  facts.wall_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();

  PrintRecords(host, out);
  PrintSummary(steps, verdicts, host, facts, out);
  if (!opt.log_path.empty()) {
    std::ofstream log(opt.log_path);
    // The log gets the same text as the screen, written after the job is over; it is not a running
    // log.
    PrintRecords(host, log);
    PrintSummary(steps, verdicts, host, facts, log);
    if (!log) {
      err << "nandjob: cannot write " << opt.log_path << "\n";
      // Keeps a 1 from the job and turns only a 0 into 2.
      rc = rc ? rc : 2;
    }
  }
  if (!opt.dump_dir.empty() && !Dump(opt, programmer, err)) rc = rc ? rc : 2;
  if (!opt.read_out.empty() && !job.ReadOutOk()) {
    err << "nandjob: cannot write " << opt.read_out << "\n";
    rc = rc ? rc : 2;
  }
  // Comes last so that the status it receives includes failures to write the log, the dump and the
  // read-out.
  if (!opt.report.empty() && !WriteReport(opt, steps, verdicts, host, image, facts, rc, err)) rc = rc ? rc : 2;
  return rc;
}

}  // namespace nandjob
