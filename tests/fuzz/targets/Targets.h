// The entry functions of the fuzz targets, their seeds built by code and the
// input fields their parsers read as numbers.
#pragma once
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include "FuzzKit.h"

// Both entries read the same input but use byte 0 differently, and return at once on an empty one.
// With 0x15 the header entry takes a 16-bit bus and 1 + 21 = 22 image blocks, while the table
// entry takes the same bus and scheme 0x11A from the low two bits.
int FuzzUbiHeader(const uint8_t* data, size_t size);
int FuzzUbiTable(const uint8_t* data, size_t size);
std::vector<std::vector<u8>> UbiSeeds();
// Offsets count from the start of the input, not of the image: the 4 lead bytes are added, so the
// count at image byte 4 is listed at 8.
std::vector<fuzzkit::Field> UbiFields();

int FuzzMtkImParse(const uint8_t* data, size_t size);
int FuzzMtkImFile(const uint8_t* data, size_t size);
std::vector<std::vector<u8>> MtkImSeeds();
std::vector<fuzzkit::Field> MtkImFields();

int FuzzRfnFmd4(const uint8_t* data, size_t size);
int FuzzRfnFmd5(const uint8_t* data, size_t size);
std::vector<std::vector<u8>> RfnFmd4Seeds();
std::vector<std::vector<u8>> RfnFmd5Seeds();
std::vector<fuzzkit::Field> RfnFmd4Fields();
std::vector<fuzzkit::Field> RfnFmd5Fields();

int FuzzMtkRegions(const uint8_t* data, size_t size);
int FuzzFdm45Regions(const uint8_t* data, size_t size);
std::vector<std::vector<u8>> MtkRegionSeeds();
std::vector<std::vector<u8>> Fdm45RegionSeeds();
// One list serves both region targets, so a layout change in either input has to suit the other
// too.
std::vector<fuzzkit::Field> RegionFields();

int FuzzStTablePages(const uint8_t* data, size_t size);
int FuzzWrenfoldTablePage(const uint8_t* data, size_t size);
std::vector<std::vector<u8>> StTableSeeds();
std::vector<std::vector<u8>> WrenfoldTableSeeds();
std::vector<fuzzkit::Field> StTableFields();
std::vector<fuzzkit::Field> WrenfoldTableFields();
int FuzzDetectionPages(const uint8_t* data, size_t size);
std::vector<std::vector<u8>> DetectionSeeds();
std::vector<fuzzkit::Field> DetectionFields();

int FuzzImx28Boot(const uint8_t* data, size_t size);
int FuzzImx6Boot(const uint8_t* data, size_t size);
int FuzzImx6SkipBoot(const uint8_t* data, size_t size);
std::vector<std::vector<u8>> Imx28BootSeeds();
std::vector<std::vector<u8>> Imx6BootSeeds();
std::vector<std::vector<u8>> Imx6SkipBootSeeds();
// Shared by the imx28_boot, imx6_boot and imx6_skip_boot rows, though each has its own seeds.
std::vector<fuzzkit::Field> ImxBootFields();
int FuzzImx28ChipId(const uint8_t* data, size_t size);
std::vector<std::vector<u8>> Imx28ChipIdSeeds();
std::vector<fuzzkit::Field> Imx28ChipIdFields();

int FuzzMx31Boot(const uint8_t* data, size_t size);
int FuzzMx51Boot(const uint8_t* data, size_t size);
std::vector<std::vector<u8>> Mx31BootSeeds();
std::vector<std::vector<u8>> Mx51BootSeeds();
std::vector<fuzzkit::Field> Mx31BootFields();
std::vector<fuzzkit::Field> Mx51BootFields();

int FuzzImxNfcTablePage(const uint8_t* data, size_t size);
std::vector<std::vector<u8>> ImxNfcTablePageSeeds();
std::vector<fuzzkit::Field> ImxNfcTablePageFields();

int FuzzUbifsHeaderPage(const uint8_t* data, size_t size);
int FuzzJ6HeaderPage(const uint8_t* data, size_t size);
int FuzzPelloxImageSeq(const uint8_t* data, size_t size);
int FuzzXr4415ImageSeq(const uint8_t* data, size_t size);
std::vector<std::vector<u8>> UbifsHeaderPageSeeds();
std::vector<std::vector<u8>> J6HeaderPageSeeds();
std::vector<std::vector<u8>> PelloxImageSeqSeeds();
std::vector<std::vector<u8>> Xr4415ImageSeqSeeds();
// The offsets are worked out from the 0x11A layout and used for all four header targets. That
// relies on each of them laying two slots of 64 bytes.
std::vector<fuzzkit::Field> UbiHeaderPageFields();

// Settings: one draw is an input of FuzzSettings for the identifier at
// `index` of SettingIds().
int FuzzSettings(const uint8_t* data, size_t size);
// The position in this list is what an input stores, low byte first: position 300 is bytes 0x2C,
// 0x01. Positions can shift, so kept files are matched by the identifier in their name.
const std::vector<u32>& SettingIds();
// Draws advance `rng`, so a later draw for an identifier depends on the ones before it; the driver
// seeds one generator per identifier.
std::vector<u8> SettingDraw(u32 index, std::mt19937& rng);
std::vector<std::vector<u8>> SettingSeeds();
