// The device's description and the factory that builds the device object.
#include "DevTables.h"
#include "nand/StdNand_MT29FOTP.h"

using namespace AlgorithmTypes;

DEVPARMS _parms = {
    1,                 // host field
    2563,              // adapter_id
    100, 0,            // host fields
    0x2C,              // manufacturer_id
    0xAC,              // device_id
    8,                 // data_width
    0,                 // host field
    566360640u,        // device_size: 2048 x 64 x 4320 + 30 x 4320
    2078,              // sector_count: 2048 blocks + 30 OTP pages
    130,               // pin_count
    180, 800, 175, 0,  // voltage_vcc, voltage_vpp, voltage_vih, voltage_ref
    0,                 // host field
    100000,            // erase_poll_count
    1000,              // prog_poll_count
    0x01000003u,       // host field
    0x8000u,           // reserved1: mark offset from bits 0-14
    1,                 // reserved2
    0,                 // reserved3
    0xC0,              // reserved4
    0, 0, 0, 0, 0, 0, 0, 0, 0,
    0,
};

namespace {
constexpr DEVPINS U = {PIN_UNUSED, 0};
}

DEVPINS _pins[130] = {
    U, U, {0xBB, 1}, {0xBD, 1}, {0x01, 10}, {0x08, 1}, {0x0A, 1}, U, U, U,              // 1-10
    U, U, {0x0C, 1}, {0xBC, 1}, {0x03, 11}, U, U, U, U, U,                              // 11-20
    U, U, U, U, U, U, U, U, U, U,                                                       // 21-30
    U, U, U, U, U, U, U, U, U, U,                                                       // 31-40
    U, U, U, U, U, U, U, U, U, U,                                                       // 41-50
    U, U, U, U, U, U, U, U, U, U,                                                       // 51-60
    U, U, U, U, U, U, U, U, U, U,                                                       // 61-70
    U, U, U, U, U, U, U, U, U, U,                                                       // 71-80
    U, U, U, U, U, U, U, U, U, U,                                                       // 81-90
    U, U, U, U, U, U, U, U, U, U,                                                       // 91-100
    U, U, U, U, {0x23, 4}, {0x25, 4}, U, {0x27, 4}, U, U,                               // 101-110
    {0x20, 4}, {0x21, 4}, {0x22, 4}, U, {0x01, 10}, {0x26, 4}, U, U, U, U,              // 111-120
    U, U, U, U, U, {0x03, 11}, {0x24, 4}, U, U, U,                                      // 121-130
};

DEVSECTORGROUPS IntWemSectorGroups[3] = {
    {0, 276480, 2048},
    {566231040ull, 4320, 30},
    {0, 0, 0},
};

StdNandParamsPins alg_params = {
    2048,      // dev_blocks
    2048,      // img_blocks
    64,        // pages_per_blk
    40,        // blk_bad_max
    4096,      // page_size
    224,       // spare_sz
    6,         // ale_style: 5 address cycles
    10000,     // read_timeout
    10000,     // reset_timeout
    PIN_WE, PIN_OE, PIN_ALE, PIN_CLE, PIN_CE,
    PIN_NONE,  // pin_se
    nullptr,   // bb_scheme_sf_name: "Bad block handling type"
    0,         // sector_base
    0,
    0,         // wait_states
};

OTPSector OTPSectors[31] = {
#define OTP_REC(i) {0x800 + (i), 0, 2 + (i), 0}
    OTP_REC(0),  OTP_REC(1),  OTP_REC(2),  OTP_REC(3),  OTP_REC(4),  OTP_REC(5),  OTP_REC(6),  OTP_REC(7),
    OTP_REC(8),  OTP_REC(9),  OTP_REC(10), OTP_REC(11), OTP_REC(12), OTP_REC(13), OTP_REC(14), OTP_REC(15),
    OTP_REC(16), OTP_REC(17), OTP_REC(18), OTP_REC(19), OTP_REC(20), OTP_REC(21), OTP_REC(22), OTP_REC(23),
    OTP_REC(24), OTP_REC(25), OTP_REC(26), OTP_REC(27), OTP_REC(28), OTP_REC(29),
#undef OTP_REC
    {0, 0, 0, 0},
};

NAND_OTP_Info nandotp_info = {
    30,
    {2, {0x30, 0x65}},
    2,
    0x30,
    0x10,
    {0, 0},
    OTPSectors,
};

u16 default_BBmark_16bitsmallpage[33] = {
    SPECIAL_BBMARK_WORD_BAD, SPECIAL_BBMARK_SKIP, SPECIAL_BBMARK_SKIP, SPECIAL_BBMARK_SKIP,
    SPECIAL_BBMARK_SKIP,     SPECIAL_BBMARK_SKIP, SPECIAL_BBMARK_END,
};

u8 bDisable_QV = 0;

// Adapters whose sockets each have their own chip-enable line.
const u32 kPerSocketCEAdapters[26] = {
    2301, 2302, 2303, 2304, 2305, 2306, 2307, 2308, 2309, 2310, 2311, 2312, 2313,
    2314, 2315, 2316, 2317, 2318, 2319, 2320, 2321, 2322, 2323, 2324, 2325, 2326,
};

TWAlgorithm* AlgoCreate() {
  StdNand_MT29FOTP* obj = StdNand_MT29FOTP::CreateObj(&_parms, _pins, IntWemSectorGroups, &alg_params, &nandotp_info,
                                                      nullptr, nullptr, ALGO_TYPE_FLASH64, 0, 0, 0, 0, 0, false);
  if (!obj) return nullptr;
  return static_cast<FlashAlg*>(obj);
}
