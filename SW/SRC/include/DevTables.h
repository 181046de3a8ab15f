// Device description records shared with the host (native structs, fields in
// the host's order) and the engine's parameter records.
#pragma once
#include "AlgTypes.h"

struct DEVPARMS {
  u32 host_f0;
  u32 adapter_id;
  u8 host_f8;
  u8 host_f9;
  u16 manufacturer_id;
  u16 device_id;
  u8 data_width;
  u8 host_f15;
  u32 device_size;
  u32 sector_count;
  u16 pin_count;
  u16 voltage_vcc;
  u16 voltage_vpp;
  u16 voltage_vih;
  u16 voltage_ref;
  u16 host_f34;
  u32 erase_poll_count;
  u32 prog_poll_count;
  u32 host_f44;
  u32 reserved1;
  u32 reserved2;
  u32 reserved3;
  u32 reserved4;
  u16 voltage_vcc_high;
  u16 voltage_vpp_high;
  u16 voltage_vih_high;
  u16 voltage_vcc_low;
  u16 voltage_vpp_low;
  u16 voltage_vih_low;
  u16 voltage_vcc_prog;
  u16 voltage_vpp_prog;
  u16 voltage_vih_prog;
  u16 pad;
};
static_assert(sizeof(DEVPARMS) == 84, "DEVPARMS layout");

struct DEVPINS {
  u32 pin;    // PIN_NAME_E
  u32 param;
};

struct DEVSECTORGROUPS {
  u64 start_addr;
  u32 sector_size;
  u32 num_sectors;
};
static_assert(sizeof(DEVSECTORGROUPS) == 16, "DEVSECTORGROUPS layout");

struct DEVSECTORS;     // not used by this device
struct DEVPARMS_64;    // not used by this device

struct StdNandParamsPins {
  u32 dev_blocks;
  u32 img_blocks;
  u32 pages_per_blk;
  u32 blk_bad_max;
  u32 page_size;
  u32 spare_sz;
  u32 ale_style;
  u32 read_timeout;
  u32 reset_timeout;
  AlgorithmTypes::PIN_NAME_E pin_we;
  AlgorithmTypes::PIN_NAME_E pin_oe;
  AlgorithmTypes::PIN_NAME_E pin_ale;
  AlgorithmTypes::PIN_NAME_E pin_cle;
  AlgorithmTypes::PIN_NAME_E pin_ce;
  AlgorithmTypes::PIN_NAME_E pin_se;
  const char* bb_scheme_sf_name;
  u32 sector_base;
  u8 unused;
  u8 wait_states;
};

struct OTPSector {
  u32 host_sector;
  u32 device_block;
  u32 device_page;
  u32 column;
};

struct NAND_OTP_Info {
  u32 otp_pages;
  struct {
    u8 count;
    u8 cmds[11];
  } otp_entry_cmds;
  u32 otp_flags;        // bit 0: OTP read needs a confirm command, bit 1: OTP program does
  u8 read_confirm_cmd;
  u8 prog_confirm_cmd;
  u8 reserved[2];
  const OTPSector* otp_sectors;
};

struct NandDieInfo {
  u32 die_device_id;
  u32 die_pin_ce;
  u32 die_first_blk;
  u32 die_last_blk;  // inclusive
};

// Special bad-block-mark codes, one per spare-area bus word.
enum SPECIAL_BBMARK_E : u16 {
  SPECIAL_BBMARK_SKIP = 0,
  SPECIAL_BBMARK_WORD_GOOD = 1,
  SPECIAL_BBMARK_WORD_BAD = 2,
  SPECIAL_BBMARK_LOW_GOOD = 3,
  SPECIAL_BBMARK_LOW_BAD = 4,
  SPECIAL_BBMARK_HIGH_GOOD = 5,
  SPECIAL_BBMARK_HIGH_BAD = 6,
  SPECIAL_BBMARK_END = 15,
};

// The device's tables (shared, writable: initialisation may change fields).
extern DEVPARMS _parms;
extern DEVPINS _pins[130];
extern DEVSECTORGROUPS IntWemSectorGroups[3];
extern StdNandParamsPins alg_params;
extern OTPSector OTPSectors[31];
extern NAND_OTP_Info nandotp_info;
extern u16 default_BBmark_16bitsmallpage[33];
extern u8 bDisable_QV;

// Socket adapters that drive chip enable per socket, and the adapter that
// needs the extra select pin.
extern const u32 kPerSocketCEAdapters[26];
constexpr u32 kAdapterJ317 = 3170;
