// Driver against the simulated board: a fixture that builds a board, the
// stand-in host wired to it and the driver in the aligned area, and a few
// command sequences of the NAND protocol driven through the driver.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "HwAccess.h"
#include "LM_Phapi.h"
#include "host/SimHost.h"
#include "hw/Board.h"
#include "nand/NANDAPI.h"
#include "os/simos.h"
#include "rig/Programmer.h"

namespace hwtest {

using namespace AlgorithmTypes;

inline simhw::BoardConfig Config(u16 version, u8 revision) {
  simhw::BoardConfig c;
  c.fpga_version = version;
  c.fpga_revision = revision;
  return c;
}

inline std::vector<u8> PageData(u32 seed) {
  std::vector<u8> v(simhw::kRawPageBytes);
  u32 x = seed * 2654435761u + 12345;
  for (u8& b : v) {
    x = x * 1103515245u + 12345;
    b = static_cast<u8>(x >> 16);
  }
  return v;
}

class HwTest : public ::testing::Test {
 protected:
  void TearDown() override { Destroy(); }

  // Board, host and driver; `settings` are host settings set before the driver reads them.
  void Build(const simhw::BoardConfig& cfg, bool fpga_ce = false,
             const std::vector<std::pair<std::string, u32>>& settings = {}) {
    Destroy();
    rig = std::make_unique<simrig::Programmer>(cfg);
    board = &rig->Board();
    host = &rig->Host();
    for (const auto& s : settings) host->SetValue(s.first, s.second);
    LM_Phapi::m_flashapi_p = nullptr;
    LM_Phapi::m_initialized = false;
    LM_Phapi::LMRegisterAPI(host);
    simos::ConsoleClear();
    api = NANDHardwareAPI::CreateObj();
    ASSERT_NE(api, nullptr);
    ASSERT_EQ(api->Initialize(host, fpga_ce), 0u);
  }

  // What the engine does before a power-up: defaults, parameters and pins.
  void SetUpSequencer() {
    if (api->SpeedUpInstalled()) {
      api->SetFPGADefaults();
      NAND_API_PARMS p = {simhw::kRawPageBytes, 5, 8, 0, 1, 0};
      api->SM_InitNandParameters(&p);
    }
    api->InitPins(PIN_CE, PIN_WE, PIN_OE, PIN_ALE, PIN_CLE);
    hw::Write16(board->CompareMaskAddr(), 0xFF00);
  }

  void Destroy() {
    if (api) api->DeleteObj();
    api = nullptr;
    while (LM_Phapi::AlignedLiveBlocks()) LM_Phapi::AlignedBufFree(nullptr);
    LM_Phapi::m_flashapi_p = nullptr;
    LM_Phapi::m_initialized = false;
    rig.reset();
    board = nullptr;
    host = nullptr;
  }

  std::vector<std::string> ErrorTexts(u32 code) const {
    std::vector<std::string> v;
    for (const auto& e : host->Errors())
      if (e.code == code) v.push_back(e.text);
    return v;
  }
  bool Console(const std::string& text) const { return simos::ConsoleText().find(text) != std::string::npos; }
  u32 NoBreaches() const {
    u32 n = 0;
    for (int i = 0; i < 4; ++i)
      if (board->Dut(i)) n += static_cast<u32>(board->Dut(i)->Breaches().size());
    return n;
  }

  // ---- command sequences through the driver -------------------------------
  void Cmd(u8 c) {
    api->SetCLE(true);
    hw::Write16(board->GangSktAddr(), c);
    api->SetCLE(false);
  }
  void Addr(u8 a) {
    api->SetALE(true);
    hw::Write16(board->GangSktAddr(), a);
    api->SetALE(false);
  }
  // Column and row cycles, each DUT at its own block.
  void RowAddr(const u32 blocks[4], u32 page, u32 col = 0, bool row_only = false) {
    u32 row[4];
    for (int i = 0; i < 4; ++i) row[i] = blocks[i] * simhw::kPagesPerBlock + page;
    if (!row_only) {
      const u16 c0[4] = {u16(col & 0xFF), u16(col & 0xFF), u16(col & 0xFF), u16(col & 0xFF)};
      const u16 c1[4] = {u16(col >> 8), u16(col >> 8), u16(col >> 8), u16(col >> 8)};
      api->AddrWriteSet(c0);
      api->AddrWriteSet(c1);
    }
    for (int k = 0; k < 3; ++k) {
      u16 v[4];
      for (int i = 0; i < 4; ++i) v[i] = static_cast<u16>((row[i] >> (8 * k)) & 0xFF);
      api->AddrWriteSet(v);
    }
  }
  // Gang status reads until every DUT shows (status & ~mask) == want; the failing mask.
  u16 StatusMask(u8 want, u16 mask, int polls = 1) {
    hw::Write16(board->CompareDataAddr(), want);
    hw::Write16(board->CompareMaskAddr(), mask);
    Cmd(0x70);
    u16 m = 0;
    for (int i = 0; i < polls; ++i)
      if ((m = hw::Read16(board->GangSktAddr())) == 0) break;
    hw::Write16(board->CompareMaskAddr(), 0xFF00);
    return m;
  }
  u16 WaitReady() { return StatusMask(0x40, static_cast<u16>(~0x40), 100000); }
  u16 FailMask() { return StatusMask(0x00, static_cast<u16>(~0x01)); }
  void ProgramPage(const u32 blocks[4], u32 page, const u8* data, u32 n) {
    Cmd(0x80);
    RowAddr(blocks, page);
    api->DataWriteBuff8(data, n);
    Cmd(0x10);
    WaitReady();
  }
  void ReadPage(const u32 blocks[4], u32 page, u32 col = 0) {
    Cmd(0x00);
    RowAddr(blocks, page, col);
    Cmd(0x30);
    WaitReady();
    Cmd(0x00);
  }
  void EraseBlock(const u32 blocks[4]) {
    Cmd(0x60);
    RowAddr(blocks, 0, 0, true);
    Cmd(0xD0);
    WaitReady();
  }
  void SetFeature(u8 p1) {
    Cmd(0xEF);
    Addr(0x90);
    const u8 d[4] = {p1, 0, 0, 0};
    api->DataWriteBuff8(d, 4);
    WaitReady();
  }
  // Five address words of a page for the sequencer, DUT i in byte i.
  static void SeqAddr(const u32 blocks[4], u32 page, u32 out[5]) {
    out[0] = out[1] = 0;
    for (int k = 0; k < 3; ++k) {
      out[2 + k] = 0;
      for (int i = 0; i < 4; ++i)
        out[2 + k] |= (((blocks[i] * simhw::kPagesPerBlock + page) >> (8 * k)) & 0xFF) << (8 * i);
    }
  }

  std::unique_ptr<simrig::Programmer> rig;
  simhw::Board* board = nullptr;
  simhost::SimHost* host = nullptr;
  NANDHardwareAPI* api = nullptr;
};

}  // namespace hwtest
