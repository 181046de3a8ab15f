// Settings fixture of every registered scheme identifier, run by the kit suite
// (tests/conformance/schemes) and the board suite (tests/conformance/board). A
// scheme that is registered must have a row here; the kit suite fails for one
// that has none.
//
// A row is built with named setters; what a row leaves out keeps the default
// below, which is the plain skip scheme's behaviour:
//
//   Row(0x96).OwnMarkBytes()
//   Row(0x5E).Settings({"Required good block area: Number of blocks=4"}).ProtectedBlocks(4)
//   Row(0x1).ImageBlocks(2001).DataBlocks({{0, 2}, {1996, 5}})   // long image, data near its end only
//   Row(0x1).Lay(3, 63, 0, {0x4E, 0x52, 0x00, 0x00})             // chosen bytes at block 3, page 63
//   Row(0x1).WorkSpace(0x233333).Detection(2)
//   Row(0x58).ExpectErrors({{553, "Only Large page devices supportted by this BBM now"}})
//   Row(0x1).ExpectErrors({40})                                    // code 40, any text
//   Row(0x1).LeavesOut({2008, 40}, "why")          // full-device image: no data there
//   Row(0xE3).Replaces({2046, 2}, {0, 1}, "why")   // data there, pages 0 .. 0 not checked
#pragma once
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "lm_types.h"

namespace conformance {

// Image blocks [first, first + count).
struct BlockRange {
  u32 first;
  u32 count;
};

// Pages [first, first + count) of a block.
struct PageRange {
  u32 first;
  u32 count;
};

// A stretch of the full-device image the scheme does not keep as given, and
// the reason its Part gives: with `keeps_data` false the image holds nothing
// there (the scheme leaves it out), with true it holds data whose pages the
// scheme replaces by its own or leaves empty (not looked for on the devices).
struct NotKept {
  BlockRange blocks;
  PageRange pages;
  bool keeps_data;
  std::string why;
};

// Bytes laid into the image over the random data: a structure a scheme reads
// (boot, table or header) at raw page `page` of image block `block`, from
// byte `offset` of the raw page (main area first, then the spare area).
struct LaidBytes {
  u32 block;
  u32 page;
  u32 offset;
  std::vector<u8> bytes;
};

// An error a row's jobs may raise: its code and, when given, its exact text
// (a code alone admits every text of it).
struct ExpectedError {
  ExpectedError(u32 c) : code(c) {}  // NOLINT: a bare code in a list
  ExpectedError(u32 c, std::string t) : code(c), text(std::move(t)), any_text(false) {}
  u32 code;
  std::string text;
  bool any_text = true;
};

struct SchemeFixture {
  u32 id = 0;
  // Settings besides "Bad block handling type", as NAME=VALUE.
  std::vector<std::string> settings;
  // Image size in blocks (raw pages, 64 x 4320 bytes per block).
  u32 image_blocks = 6;
  // The image blocks that carry random data, ascending and apart; every other
  // image block is erased and handed to no job window (empty: all of them). A
  // long image names its few blocks here and costs only those in memory and time.
  std::vector<BlockRange> data_blocks;
  // Chosen bytes laid over the random data; each lies inside one page of a
  // block that carries data.
  std::vector<LaidBytes> laid;
  // Largest number of bad blocks the random sets put on a socket.
  u32 max_bad = 40;
  // Whether every surviving socket must receive the same logical pages
  // (false for schemes that serve pages per socket on purpose).
  bool same_pages_on_all_sockets = true;
  // Blocks that must be good for the scheme to accept a socket (no random bad
  // block is put there: the edge sets cover them).
  u32 protected_blocks = 1;
  // Whether the scheme keeps image data off blocks that are bad on a socket
  // (from this block on: block 0 is programmed whatever its state by some).
  bool keeps_off_bad_blocks = true;
  u32 keeps_off_from = 0;
  // Whether a socket with more bad blocks than allowed, or one in the
  // protected blocks, must be failed at power-up.
  bool fails_unfit_sockets = true;
  // Leading image blocks the scheme programs and reads back (0: the whole image).
  u32 read_back_blocks = 0;
  // First logical block the scheme expects on-chip error correction on: the
  // device rewrites the spare area there, so only main areas read back as given.
  u32 onchip_ecc_from = ~0u;
  // Whether the blocks the scheme reads back hold the image block for block
  // (false for schemes that skip pages, place partitions or read other ranges
  // by design; their placement is checked byte for byte by the kit suite and
  // their unit tests, their pages by the verify).
  bool reads_back_image = true;
  // The scheme takes other spare bytes than this device's factory mark (spare
  // byte 0) as bad-block marks: on the board its image keeps its spare areas
  // erased, and the devices carry no factory bad blocks it could not see.
  bool own_mark_bytes = false;
  // Spare bytes a scheme reads its bad-block marks at besides the factory mark
  // (as a target that marked the device left them): the board's factory-bad
  // blocks carry a mark there as well, so they get bad blocks, and the image
  // keeps these bytes erased.
  std::vector<u32> mark_bytes;
  // Whether image page p of a block lands on page p of the block that receives
  // it, in that block's own turn (false for a scheme that moves pages or
  // writes a block's data in another block's turn): the fault matrix names a
  // failing page's image block by its bytes only where this holds.
  bool keeps_page_numbers = true;
  // Why the scheme puts pages of two image blocks on one physical block by
  // design (empty: it never does): the check that no physical block holds two
  // logical blocks then reads only the row's tables.
  std::string moves_pages_across_blocks;
  // The host's work space in bytes (0: the host's default, 64 MiB).
  u32 work_space_bytes = 0;
  // The scan setting "bad block detection" (0: not given): 2 runs the scheme's
  // table or page-check reader and falls back to the mark scan when it finds
  // nothing; 1 fails every socket instead.
  u32 bad_block_detection = 0;
  // The scheme cannot work on this device: it fails every socket at power-up,
  // so program and verify end with no socket left (6 and 11).
  bool refused_on_device = false;
  // A block bad on one socket is left out on every socket: image data there
  // fails the sockets without bad blocks too.
  bool bad_blocks_left_out_everywhere = false;
  // Errors the row's jobs may raise (on any path); every other error fails the job.
  std::vector<ExpectedError> expected_errors;

  // ---- the full-device job: an image of the device's size, every window handed over
  // Its data blocks (empty: kFullDeviceData), besides the row's own data
  // blocks, less what the scheme leaves out.
  std::vector<BlockRange> full_device_data;
  std::vector<NotKept> not_kept;
  // When not empty: the full-device image holds the row's own data blocks
  // only, for this reason (the scheme leaves every other image block out).
  std::string own_data_only;
  // The part of every page looked for on the devices: bytes the scheme
  // leaves as the image gives them (default the main area).
  u32 kept_offset = 0;
  u32 kept_bytes = 4096;
};

// The full-device job's default data blocks: the first blocks, one in the
// middle, the blocks just below the plain program count (2008) and the top
// blocks where many schemes place tables, headers, marks and maps.
extern const std::vector<BlockRange> kFullDeviceData;

// Named setters over a fixture row; converts to the row.
class Row {
 public:
  explicit Row(u32 id) { f_.id = id; }
  Row& Settings(std::vector<std::string> s) { f_.settings = std::move(s); return *this; }
  Row& ImageBlocks(u32 n) { f_.image_blocks = n; return *this; }
  Row& DataBlocks(std::vector<BlockRange> r) { f_.data_blocks = std::move(r); return *this; }
  Row& Lay(u32 block, u32 page, u32 offset, std::vector<u8> bytes) {
    f_.laid.push_back({block, page, offset, std::move(bytes)});
    return *this;
  }
  Row& MaxBad(u32 n) { f_.max_bad = n; return *this; }
  Row& SamePagesOnAllSockets(bool v) { f_.same_pages_on_all_sockets = v; return *this; }
  Row& ProtectedBlocks(u32 n) { f_.protected_blocks = n; return *this; }
  Row& KeepsOffBadBlocks(bool v) { f_.keeps_off_bad_blocks = v; return *this; }
  Row& KeepsOffFrom(u32 blk) { f_.keeps_off_from = blk; return *this; }
  Row& FailsUnfitSockets(bool v) { f_.fails_unfit_sockets = v; return *this; }
  Row& ReadBackBlocks(u32 n) { f_.read_back_blocks = n; return *this; }
  Row& OnchipEccFrom(u32 blk) { f_.onchip_ecc_from = blk; return *this; }
  Row& ReadsBackImage(bool v) { f_.reads_back_image = v; return *this; }
  Row& OwnMarkBytes(bool v = true) { f_.own_mark_bytes = v; return *this; }
  Row& MarkBytes(std::vector<u32> spare_bytes) { f_.mark_bytes = std::move(spare_bytes); return *this; }
  Row& KeepsPageNumbers(bool v) { f_.keeps_page_numbers = v; return *this; }
  Row& MovesPagesAcrossBlocks(std::string why) { f_.moves_pages_across_blocks = std::move(why); return *this; }
  Row& WorkSpace(u32 bytes) { f_.work_space_bytes = bytes; return *this; }
  Row& Detection(u32 v) { f_.bad_block_detection = v; return *this; }
  Row& RefusedOnDevice() { f_.refused_on_device = true; return *this; }
  Row& BadBlocksLeftOutEverywhere() { f_.bad_blocks_left_out_everywhere = true; return *this; }
  Row& ExpectErrors(std::vector<ExpectedError> e) {
    f_.expected_errors.insert(f_.expected_errors.end(), e.begin(), e.end());
    return *this;
  }
  // The full-device job's data blocks in place of kFullDeviceData.
  Row& FullDeviceData(std::vector<BlockRange> r) { f_.full_device_data = std::move(r); return *this; }
  // The scheme leaves these image blocks out by design: the full-device image holds nothing there.
  Row& LeavesOut(BlockRange blocks, std::string why) {
    f_.not_kept.push_back({blocks, {0, ~0u}, false, std::move(why)});
    return *this;
  }
  // The scheme leaves out every image block but the row's own data blocks.
  Row& LeavesOutAllButItsData(std::string why) {
    f_.own_data_only = std::move(why);
    return *this;
  }
  // The scheme writes its own pages there (or leaves them empty) by design:
  // the image holds data there, but those pages are not looked for.
  Row& Replaces(BlockRange blocks, PageRange pages, std::string why) {
    f_.not_kept.push_back({blocks, pages, true, std::move(why)});
    return *this;
  }
  Row& Replaces(BlockRange blocks, std::string why) { return Replaces(blocks, {0, ~0u}, std::move(why)); }
  // The bytes of each page that the scheme keeps as given (the rest it rewrites).
  Row& KeptBytes(u32 offset, u32 bytes) {
    f_.kept_offset = offset;
    f_.kept_bytes = bytes;
    return *this;
  }
  operator SchemeFixture() const { return f_; }

 private:
  SchemeFixture f_;
};

const std::vector<SchemeFixture>& Fixtures();

// The blocks that carry data: `data_blocks`, or the whole image.
std::vector<BlockRange> DataRanges(const SchemeFixture& f);

// The row's full-device job: an image of `device_blocks` blocks whose data
// blocks are the row's own, its full-device data blocks (or kFullDeviceData)
// and nothing where the scheme leaves the image out.
SchemeFixture FullDevice(const SchemeFixture& f, u32 device_blocks);

// Whether the full-device check looks for image block `block`'s page `page`.
bool PageKept(const SchemeFixture& f, u32 block, u32 page);

// What is wrong with a row ("" when nothing): data blocks out of order,
// overlapping or past the image, laid bytes outside a data block's page.
std::string RowProblem(const SchemeFixture& f, u32 block_pages, u32 page_bytes);

// Test parameters print as their identifier (keeps test names stable).
void PrintTo(const SchemeFixture& f, std::ostream* os);

}  // namespace conformance
