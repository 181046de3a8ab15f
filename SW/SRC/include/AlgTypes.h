// Types shared by the module and its host: operation codes, result codes,
// algorithm kinds, the image window.
#pragma once
#include "lm_types.h"

namespace AlgorithmTypes {

// Host operation codes, passed with socket failures and answered by CurrentOpGet.
enum DEV_OP_E : u32 {
  DEV_OP_IDCHECK = 0,
  DEV_OP_BLANKCHECK = 1,
  DEV_OP_ERASE = 2,
  DEV_OP_PROGRAM = 3,
  DEV_OP_PROTECT = 4,
  DEV_OP_VERIFY = 5,
  DEV_OP_READ = 6,
  DEV_OP_NONE = 23,
};

// Kinds of host block selection.
enum SECTOR_OP_E : u32 {
  ERASE_SECTOR_OP = 0,
  PROGRAM_SECTOR_OP = 1,
  PROTECT_SECTOR_OP = 2,
};

enum PIN_LEVEL_E : u32 { PIN_LOW = 0, PIN_HIGH = 1 };

// Pin codes of the device's pin table and of the sequencer pins.
enum PIN_NAME_E : u32 {
  PIN_NONE = 0,
  PIN_VCC = 0x01,
  PIN_GND = 0x03,
  PIN_CE = 0x08,
  PIN_WE = 0x0A,
  PIN_WP = 0x0C,
  PIN_DQ0 = 0x20, PIN_DQ1 = 0x21, PIN_DQ2 = 0x22, PIN_DQ3 = 0x23,
  PIN_DQ4 = 0x24, PIN_DQ5 = 0x25, PIN_DQ6 = 0x26, PIN_DQ7 = 0x27,
  PIN_UNUSED = 31,
  PIN_SE_J317 = 0xA9,
  PIN_OE = 0xBB,
  PIN_ALE = 0xBC,
  PIN_CLE = 0xBD,
};

enum ALGO_TYPE_E : u32 {
  ALGO_TYPE_GENERIC = 3,
  ALGO_TYPE_FLASH = 4,
  ALGO_TYPE_FLASH64 = 5,
  ALGO_TYPE_FLASH64_OWNED = 6,
  ALGO_TYPE_FLASH64_B = 8,
  ALGO_TYPE_FLASH64_C = 9,
};
constexpr u32 ALGO_TYPE_IN_ALIGNED_AREA = 0x80000000u;

enum PROG_API_TYPE_E : u32 { PROG_API_BASIC = 1, PROG_API_FLASH = 2 };

enum ALG_SUPPORT_QUERY_E : u32 {
  ALG_SUPPORT_IMAGE_PAGING = 0,
  ALG_SUPPORT_QUERY_1 = 1,
  ALG_SUPPORT_QUORVANE = 2,
  ALG_SUPPORT_QUERY_3 = 3,
};

// Operation results.
enum ALG_RESULT_E : u32 {
  ALG_OK = 0,
  ALG_ABORTED = 1,
  ALG_NOT_SUPPORTED = 2,
  ALG_BLANKCHECK_FAIL = 3,
  ALG_PROGRAM_FAIL = 6,
  ALG_PROTECT_FAIL = 7,
  ALG_ERASE_FAIL = 10,
  ALG_VERIFY_FAIL = 11,
  ALG_READ_FAIL = 12,
};

}  // namespace AlgorithmTypes

// The image window of one Program, Verify or Read call (shared with the host).
struct ImagePageInfo {
  u8* beg_data_p;      // first byte of the window in memory
  u8* end_data_p;      // last byte of the window, inclusive
  u32 beg_offset;      // low word of the image byte offset of beg_data_p
  u32 first_sector;    // first logical block (2048 + i: OTP page i)
  u32 num_sectors;     // number of blocks
  u8 host_byte_a;
  u8 host_byte_b;
  u16 host_half_a;
  u16 host_half_b;
  u8 host_byte_c;
  u8 unused_27;
  u32 beg_offset_hi;   // high word of the image offset
  u32 data_source;     // 4 = mass-storage stream, 1 in the pseudo window
  u32 unused_36;
  u64 stream_pos;      // stream position of beg_data_p; all ones = use the image offset
};

namespace AlgorithmTypes {
constexpr u32 DATA_SOURCE_PSEUDO = 1;
constexpr u32 DATA_SOURCE_MASS_STORAGE = 4;
constexpr u64 STREAM_POS_NONE = ~0ull;
}  // namespace AlgorithmTypes
