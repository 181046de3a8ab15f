// Scheme test kit: runs a bad-block scheme the way the engine does, over an
// in-memory device of any geometry, with a recording host.
//
//   schemekit::KitHost host;                     // settings, log, errors, fails, memory, image
//   host.SetImage(bytes);                        // or SetSparseImage(image): long, erased between extents
//   schemekit::SchemeDriver drv(host, schemekit::Geometry::MT29C4G48());
//   drv.Device().SetBad(0, 5);                   // factory bad block 5 on DUT 0 (socket 4)
//   drv.Construct(0x1);                          // "Bad block handling type" = 0x1, via the registry
//   drv.Initialize();                            // mark offset, Initialize, NewImageDataNotify
//   drv.PowerUp();                               // scan, lists, PostBadBlockInfo, BadBlocksReadNotify
//   drv.Program();                               // image windows; pages land in drv.Device()
//   drv.Device().Page(0, 6, 0);                  // bytes of DUT 0, physical block 6, page 0
//   drv.Verify(); drv.Read(0, 4, 0); drv.PowerDown(); drv.Destroy();
//
// Engine call order played (per job): GetAllBBSchemes, Construct, GetBadBlockMarkOffset,
// Initialize, NewImageDataNotify, BB_QueryStyle (when "bad block detection" is set),
// BBMDisturbBlankCheck, GetNumBlocksPreProg; at power-up ResetVariantBeforeBBScan, the scan
// (BB_InitialHandleBBMark, the table or page-check operations, BB_GetBadBlockInfo),
// GetBlocksToMarkBad, NewDevicesNotify, ReportBadBlock per bad block ascending,
// ReportBackBadBlock, PostBadBlockInfo, BadBlocksReadNotify, pre-program flag restore; on
// the first Program after power-up the mark writing, zero fill and pre-program blocks; per
// selected logical block BlockNumTranslate (only below the scheme's counts),
// QueryExpOnChipECCState, then per page NumWords*PerPageGet and PageDataGet or
// PageDataGetRead; Read ends with NewImageDataNotify; PowerDown CleanUpGetBlocksToMarkBad;
// Destroy DeleteObj.
//
// The default scan takes the device's factory bad blocks of the active sockets; the
// special-mark code list is not evaluated. Page buffers handed to the scheme's table and
// page-check operations hold one native 16-bit value per bus word (8-bit bus: the byte).
// The kit defines the hardware accessors (hw::*) with a minimal board that answers the
// wrapper's register reads, so it must not be linked with the simulated board.
// Module classes carry no run-time type information: a test source that derives
// from one is compiled with -fno-rtti (the kit turns off vptr checks for callers).
// CMake: include(${PROJECT_SOURCE_DIR}/tests/support/schemekit.cmake), link `schemekit`.
#pragma once
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "bbm/BadBlockMgr.h"
#include "LM_Phapi.h"
#include "host/SimHost.h"

namespace schemekit {

struct Geometry {
  u32 blocks;
  u32 pages;
  u32 main_bytes;
  u32 spare_bytes;
  u32 bus_bits;
  u32 img_blocks;   // image blocks handed to the scheme
  u32 blk_bad_max;  // the engine's maximum bad blocks per socket

  static Geometry MT29C4G48();  // 2048 x 64 x (4096 + 224), 8-bit bus, 40 bad blocks
  static Geometry SmallPage();  // 2048 x 64 x (2048 + 64), 8-bit bus, 40 bad blocks
  u32 RawPageBytes() const { return main_bytes + spare_bytes; }
  u32 BlockBytes() const { return RawPageBytes() * pages; }
  u32 WordBytes() const { return bus_bits / 8; }
  BadBlockMgr::BB_SCHEME_PARAMS Params(FlashProgAPI* host) const;
};

// The recording host: SimHost, made the wrapper's host, with short image reads
// and forced socket-failure answers.
class KitHost : public simhost::SimHost {
 public:
  KitHost();
  ~KitHost() override;
  // ImageBufGet delivers at most this many bytes per call; -1: all it has.
  void LimitImageReads(long max_bytes) { image_read_limit_ = max_bytes; }
  // Answer of SocketFailReport: -1 true while a socket is still active, else forced.
  void AnswerSocketFails(int answer) { fail_answer_ = answer; }
  bool SocketFailReport(AlgorithmTypes::DEV_OP_E op, u8 dut_mask, u32 address, u16 data) override;
  u32 ImageBufGet(u32 image_offset, void** dest, u32 length) override;
  // Errors with this code, in order.
  std::vector<simhost::ErrorRecord> ErrorsWith(u32 code) const;

 private:
  long image_read_limit_ = -1;
  int fail_answer_ = -1;
};

// One device per DUT (0..3), sparse. Program only clears bits; every breach of the
// device's rules is recorded in Violations().
class MemDevice {
 public:
  explicit MemDevice(const Geometry& g);
  void SetBad(int dut, u32 blk, bool bad = true);
  bool IsBad(int dut, u32 blk) const;
  void Program(int dut, u32 blk, u32 page, const u8* data, u32 bytes);
  void Erase(int dut, u32 blk);
  // Raw page bytes (0xFF where never programmed).
  std::vector<u8> Page(int dut, u32 blk, u32 page) const;
  // The raw bytes of a programmed page, null for an erased one (no copy).
  const u8* PageBytes(int dut, u32 blk, u32 page) const;
  bool IsProgrammed(int dut, u32 blk, u32 page) const;
  u32 ProgramCount(int dut, u32 blk, u32 page) const;
  // Blocks of a DUT holding at least one programmed page, ascending.
  std::vector<u32> ProgrammedBlocks(int dut) const;
  const std::vector<std::string>& Violations() const { return violations_; }

 private:
  struct PageData {
    std::vector<u8> bytes;
    u32 programs = 0;
  };
  static u64 Key(u32 blk, u32 page) { return (static_cast<u64>(blk) << 32) | page; }
  void Breach(const std::string& what) { violations_.push_back(what); }

  Geometry g_;
  std::vector<std::set<u32>> bad_;
  std::vector<std::map<u64, PageData>> pages_;
  std::vector<std::string> violations_;
};

// One page write of the driver: which data went where.
struct PageWrite {
  int dut;
  u32 logical_blk;  // image block (pre-program: the image block; fill and marks: kNoLogical)
  u32 page;
  u32 phys_blk;
  u32 bytes;
};
constexpr u32 kNoLogical = 0xFFFFFFFFu;

class SchemeDriver {
 public:
  SchemeDriver(KitHost& host, const Geometry& g);
  ~SchemeDriver();  // destroys a scheme still held

  // Bytes taken from the aligned area before the scheme (as the engine object
  // and the sequencer driver would), released after it.
  void ReserveArea(u32 bytes) { reserve_bytes_ = bytes; }
  // Blocks per Program/Verify/Read window (0: the whole range in one window).
  void SetWindowBlocks(u32 n) { window_blocks_ = n; }

  BadBlockMgr* Construct(u32 id);  // sets "Bad block handling type" = id first
  BadBlockMgr* Construct();        // the host's setting as it stands
  void Initialize();
  int PowerUp();                   // BadBlocksReadNotify's answer
  // Pages written; logical blocks [first, first + count) in windows.
  u32 Program(u32 first, u32 count);
  u32 Program();                   // every block the image covers
  // Mismatching (socket, page) pairs; each is also kept in Mismatches().
  u32 Verify(u32 first, u32 count);
  u32 Verify();
  // The host's window after a read from DUT `dut` (pages not read keep `fill`).
  std::vector<u8> Read(u32 first, u32 count, int dut, u8 fill = 0xFF);
  void PowerDown();
  void Destroy();

  BadBlockMgr* Scheme() const { return scheme_; }
  MemDevice& Device() { return device_; }
  const Geometry& Geo() const { return g_; }
  KitHost& Host() { return host_; }
  u32 MarkOffset() const { return mark_offset_; }
  const std::vector<u8>& BadMap() const { return bad_map_; }
  const std::vector<PageWrite>& Writes() const { return writes_; }
  const std::vector<PageWrite>& Mismatches() const { return mismatches_; }
  // The engine's translation: the scheme's answer only below its block counts.
  void Translate(u32 blk, u32 phys[4]);
  // Raw page of the host's image (0xFF past its end).
  std::vector<u8> ImagePage(u32 blk, u32 page) const;
  u32 ImageBlocks() const;

 private:
  struct Window {
    std::vector<u8> bytes;
    ImagePageInfo info;
  };
  Window MakeWindow(u32 first, u32 count, bool from_image, u8 fill) const;
  // Called for each socket that receives data for a page: DUT, logical block,
  // page, physical block, the data and its length.
  typedef std::function<void(int, u32, u32, u32, const u8*, u32)> PageVisit;
  // The pages of one logical block as the scheme gives them.
  void BlockPages(Window& w, u32 blk, const u32 phys[4], const PageVisit& visit);
  // The selected blocks of [first, first + count) below limit, window by window.
  void SelectedBlocks(u32 first, u32 count, u32 limit, const PageVisit& visit);
  void Scan();
  void FirstProgramDuties();
  u32 WritePage(int dut, u32 logical, u32 phys, u32 page, const u8* data, u32 bytes);
  u16 ActiveMask() const { return host_.ActiveDutMask(); }

  KitHost& host_;
  Geometry g_;
  MemDevice device_;
  BadBlockMgr* scheme_ = nullptr;
  void* reserve_ = nullptr;
  u32 reserve_bytes_ = 0;
  u32 window_blocks_ = 0;
  u32 mark_offset_ = 0;
  std::vector<u8> bad_map_;
  std::vector<u8> first_map_;
  std::vector<PageWrite> writes_;
  std::vector<PageWrite> mismatches_;
  int markbad_answer_ = BadBlockMgr::MARKBAD_NONE;
  int markbad_count_[4] = {0, 0, 0, 0};
  u32* markbad_lists_[4] = {nullptr, nullptr, nullptr, nullptr};
  std::vector<u8> mark_page_;
  int mark_pages_ = 0;
  bool first_program_due_ = false;
  bool read_ran_ = false;
  std::vector<bool> preprog_flags_;
};

// Identifiers of the registry in slot order, and a registered scheme's name
// (empty when the identifier is not registered).
std::vector<u32> RegisteredIds();
std::string RegisteredName(u32 id);

// The debug console of the module (whatever it printed since the last clear).
std::string ConsoleText();
void ConsoleClear();

}  // namespace schemekit
