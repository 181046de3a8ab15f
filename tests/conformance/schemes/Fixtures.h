// Settings fixture of every registered scheme identifier. A scheme that is
// registered must have a row here; the suite fails for one that has none.
#pragma once
#include <ostream>
#include <string>
#include <vector>

#include "lm_types.h"

namespace conformance {

// Bytes laid into the image over the random data: a structure a scheme reads
// at raw page `page` of image block `block`, from byte `offset` of the page.
struct LaidBytes {
  u32 block;
  u32 page;
  u32 offset;
  std::vector<u8> bytes;
};

struct SchemeFixture {
  u32 id;
  // Settings besides "Bad block handling type", as NAME=VALUE.
  std::vector<std::string> settings;
  // Image size in blocks (raw pages, 64 x 4320 bytes per block).
  u32 image_blocks;
  // Largest number of bad blocks the random sets put on a socket.
  u32 max_bad;
  // Whether every surviving socket must receive the same logical pages
  // (false for schemes that serve pages per socket on purpose).
  bool same_pages_on_all_sockets;
  // Blocks that must be good for the scheme to accept a socket (no random bad
  // block is put there: the edge sets cover them).
  u32 protected_blocks;
  // Whether the scheme keeps image data off blocks that are bad on a socket
  // (from this block on: block 0 is programmed whatever its state by some).
  bool keeps_off_bad_blocks;
  u32 keeps_off_from;
  // Whether a socket with more bad blocks than allowed, or one in the
  // protected blocks, must be failed at power-up.
  bool fails_unfit_sockets;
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
  // Chosen bytes laid over the random data.
  std::vector<LaidBytes> laid = {};
};

// The image with the fixture's laid bytes over it.
void LayBytes(const SchemeFixture& f, std::vector<u8>& img, u32 pages_per_block, u32 raw_page_bytes);

const std::vector<SchemeFixture>& Fixtures();

// Test parameters print as their identifier (keeps test names stable).
void PrintTo(const SchemeFixture& f, std::ostream* os);

}  // namespace conformance
