// The engine built on the simulated programmer, and a configurable test scheme
// (registered under its own identifier) for the scan styles and the hand-over.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "LM_Phapi.h"
#include "bbm/BBMgr_Skip.h"
#include "nand/StdNand_MT29FOTP.h"
#include "rig/Programmer.h"

namespace enginetest {

constexpr u32 kTestSchemeId = 0x7E1;

// What the test scheme answers and what it saw.
struct SchemeScript {
  int style = BadBlockMgr::BBMARK_DEFAULT;
  std::vector<u16> codes;                                // special marks (empty: none)
  int mark_pages_below = 0;                              // page check: one page for blocks below this
  u32 analyze_answer = 0;                                // page check: answer beyond the failed-page bit
  std::vector<std::pair<int, int>> table_pages;          // table: (block, page)
  bool give_info = false;                                // BB_GetBadBlockInfo fills the map from `info`
  std::map<u32, u8> info;
  std::map<u32, std::array<u32, 4>> translate;           // logical block -> physical per DUT
  int mark_bad_answer = BadBlockMgr::MARKBAD_NONE;
  std::vector<u32> mark_bad[4];
  u32 mark_offset = 0;
  u32 pre_prog = 0;
  // Blocks to pre-program: image block and the physical block per DUT (sets the count).
  std::vector<std::pair<u32, std::array<u32, 4>>> pre_blocks;
  int bbm_erase = 0;                                     // NeedBBMStyleErase
  u32 prog_blocks = 0;                                   // NumBlocksProgGet (0: the skip scheme's)
  bool zero_mark_page = false;                           // mark pages carry 0x00 at spare byte 0
  std::vector<BadBlockMgr::ImageLeftOut> left_out;       // ImageLeftOutByDesign's ranges
  std::vector<u32> deselect;                             // blocks Initialize takes out of the program selection
  std::function<void(int blk)> on_mark_query;            // page check: called for each page asked
  // Recorded.
  int initialize_calls = 0;
  int query_style_calls = 0;
  int mark_query_calls = 0;
  std::map<u32, u16> pagecheck_fails;                    // block -> OR of failing-DUT masks
  std::vector<std::array<std::vector<u16>, 4>> table_seen;  // first words of each table page per DUT
};
extern SchemeScript g_script;

class TestScheme : public BBMgr_Skip {
 public:
  using BBMgr_Skip::BBMgr_Skip;
  using BBMgr_Skip::BlockNumTranslate;
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p) { return PlaceScheme<TestScheme>(p, g_script.mark_offset); }
  void Initialize() override;
  int BlockNumTranslate(u32 blk, u32* phys) override;
  int GetBlocksToMarkBad(int* count, u32** blocks, unsigned char* pages, int* page_count) override;
  bool HasSpecialBBmark() override { return !g_script.codes.empty(); }
  u16* GetSpecialBBmark() override { return g_script.codes.empty() ? nullptr : g_script.codes.data(); }
  u32 GetNumBlocksPreProg() override {
    return g_script.pre_blocks.empty() ? g_script.pre_prog : static_cast<u32>(g_script.pre_blocks.size());
  }
  u32 GetPreProgBlock(u32 i, u32* phys) override;
  // Pre-program blocks past the program count come from the pre-program window.
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) override;
  int NeedBBMStyleErase() override { return g_script.bbm_erase; }
  u32 NumBlocksProgGet() override { return g_script.prog_blocks ? g_script.prog_blocks : BBMgr_Skip::NumBlocksProgGet(); }
  int BB_QueryStyle() override;
  int BB_MarkQueryPage(int index, int blk, int& page, u16* expect, u16* mask) override;
  u32 BB_MarkAnalyzePageResult(int index, int blk, u16* result) override;
  int BB_MarkGetNumPages(int blk) override { return blk < g_script.mark_pages_below ? 1 : 0; }
  int BB_TableQueryPage(int index, int& blk, int& page) override;
  int BB_TableAnalyzeResult(int index, u16** pages) override;
  int BB_TableGetNumPages() override { return static_cast<int>(g_script.table_pages.size()); }
  bool BB_GetBadBlockInfo(unsigned char* map) override;
  bool ImageLeftOutByDesign(u32 k, ImageLeftOut* out) const override {
    if (k >= g_script.left_out.size()) return false;
    *out = g_script.left_out[k];
    return true;
  }
};

// The device object as the factory builds it, with the engine's inner
// operations open to the tests.
class Engine : public StdNand_MT29FOTP {
 public:
  using StdNand_MT29FOTP::StdNand_MT29FOTP;
  using StdNand::CmdCycle;
  using StdNand::GangRead;
  using StdNand::CompareDataSet;
  using StdNand::CompareMaskSet;
  void ProgDoneSet(bool on) { m_bProgDone = on; }
};

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Builds the programmer with the board and the engine; settings go to Host() first.
  void Build(const simhw::BoardConfig& cfg = Board16());
  void BuildAndInit(const simhw::BoardConfig& cfg = Board16()) {
    Build(cfg);
    eng->Initialize();
  }
  // An accelerated board without the register and page-memory self-test cost.
  static simhw::BoardConfig Board16();
  simhost::SimHost& Host() { return rig->Host(); }
  simhw::Board& Board() { return rig->Board(); }
  simhw::NandDevice& Dut(int d) { return *rig->Board().Dut(d); }
  // Writes one spare byte of a page as if programmed.
  void MarkSpare(int dut, u32 blk, u32 page, u32 spare_byte, u8 v);
  bool Logged(const std::string& text) const;
  size_t ErrorsWith(u32 code, const std::string& text) const;
  size_t Breaches() const;

  DEVPARMS parms;
  StdNandParamsPins params;
  std::unique_ptr<simrig::Programmer> rig;
  Engine* eng = nullptr;
  std::array<u16, 33> saved_marks_{};
  std::vector<std::pair<std::string, u32>> settings_;
  // Die table handed to the engine (null: the one-die default).
  NandDieInfo* dies_ = nullptr;

 public:
  // Settings applied to the host at Build.
  void Set(const std::string& name, u32 v) { settings_.push_back({name, v}); }
};

}  // namespace enginetest
