/*
 * Builds the engine on a simulated programmer for a test and gives it a bad block scheme whose
 * answers the test writes beforehand. SetUp puts global state back to a known start, Build creates
 * the programmer and then the engine, and TearDown removes them in reverse order. The scheme takes
 * its answers from g_script and records there what the engine asked. Settings have to be in place
 * before Build, and the script before the engine makes the call it answers.
 */
#include "EngineFixture.h"

#include <algorithm>
#include <cstring>

#include "DevTables.h"
#include "FlashAlg64.h"

namespace enginetest {

SchemeScript g_script;

void TestScheme::Initialize() {
  ++g_script.initialize_calls;
  BBMgr_Skip::Initialize();
  for (u32 b : g_script.deselect) m_flashapi_p->SectorSelectSet(AlgorithmTypes::PROGRAM_SECTOR_OP, b, false);
  if (!g_script.deselect.empty()) m_flashapi_p->SectorSelectUpdate();
}

// A scripted block gives one physical block per DUT, so {7, 7, 8, 7} moves DUT 2 alone; other
// blocks go through the skip scheme.
int TestScheme::BlockNumTranslate(u32 blk, u32* phys) {
  const auto it = g_script.translate.find(blk);
  if (it == g_script.translate.end()) return BBMgr_Skip::BlockNumTranslate(blk, phys);
  for (int i = 0; i < 4; ++i) phys[i] = it->second[i];
  return 0;
}

// Past the end of pre_blocks the answer is kNoBlock and phys is left untouched. That is also the
// answer to every index when a test sets the pre_prog count without listing blocks.
u32 TestScheme::GetPreProgBlock(u32 i, u32* phys) {
  if (i >= g_script.pre_blocks.size()) return kNoBlock;
  for (int d = 0; d < 4; ++d) phys[d] = g_script.pre_blocks[i].second[d];
  return g_script.pre_blocks[i].first;
}

int TestScheme::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) {
  const bool pre = std::any_of(g_script.pre_blocks.begin(), g_script.pre_blocks.end(),
                               [blk](const auto& b) { return b.first == blk; });
  if (!pre || blk < NumBlocksProgGet()) return BBMgr_Skip::PageDataGet(blk, page, mode, data, info);
  mode = DATA_MODE_COMMON;
  // All four DUTs share one pointer. The offset counts pages and not blocks, so the window has to
  // begin at this block.
  for (int i = 0; i < 4; ++i) data[i] = info.beg_data_p + static_cast<size_t>(page) * m_page_sz_bytes;
  return 0;
}

int TestScheme::GetBlocksToMarkBad(int* count, u32** blocks, unsigned char* pages, int* page_count) {
  if (g_script.zero_mark_page && pages) pages[simhw::kMainBytes] = 0x00;
  for (int i = 0; i < 4; ++i) {
    count[i] = static_cast<int>(g_script.mark_bad[i].size());
    // The pointers lead into g_script itself, so the lists must not change while the engine uses
    // them.
    blocks[i] = g_script.mark_bad[i].empty() ? nullptr : g_script.mark_bad[i].data();
  }
  *page_count = 1;
  return g_script.mark_bad_answer;
}

int TestScheme::BB_QueryStyle() {
  ++g_script.query_style_calls;
  return g_script.style;
}

int TestScheme::BB_MarkQueryPage(int, int blk, int& page, u16* expect, u16* mask) {
  ++g_script.mark_query_calls;
  // The hook runs before the page is answered, so a test can act at a chosen block of the scan.
  if (g_script.on_mark_query) g_script.on_mark_query(blk);
  page = 0;
  // Every main byte erased; the spare area is not compared.
  for (u32 k = 0; k < m_page_sz; ++k) {
    expect[k] = 0xFF;
    // Mask bits that are set drop out of the comparison: 0xFF00 checks the low byte, 0xFFFF
    // nothing. m_page_size ends the main area, m_page_sz the whole page.
    mask[k] = k < m_page_size ? 0xFF00 : 0xFFFF;
  }
  return 1;
}

// Folds the page into one mask of failing DUTs: words 0x1 and 0x4 give 0x5, which is added to the
// block's record, and bit 0 of the answer is set. Blocks without a failure get no entry.
u32 TestScheme::BB_MarkAnalyzePageResult(int, int blk, u16* result) {
  u16 m = 0;
  for (u32 k = 0; k < m_page_sz; ++k) m |= result[k];
  if (m) g_script.pagecheck_fails[static_cast<u32>(blk)] |= m;
  return (m ? 1u : 0u) | g_script.analyze_answer;
}

// The index must lie below the BB_TableGetNumPages count.
int TestScheme::BB_TableQueryPage(int index, int& blk, int& page) {
  blk = g_script.table_pages[static_cast<size_t>(index)].first;
  page = g_script.table_pages[static_cast<size_t>(index)].second;
  return 1;
}

int TestScheme::BB_TableAnalyzeResult(int, u16** pages) {
  std::array<std::vector<u16>, 4> seen;
  for (int d = 0; d < 4; ++d) seen[d].assign(pages[d], pages[d] + 4);
  g_script.table_seen.push_back(seen);
  return 1;
}

bool TestScheme::BB_GetBadBlockInfo(unsigned char* map) {
  if (!g_script.give_info) return false;
  // Blocks missing from info keep whatever the caller's map already held.
  for (const auto& e : g_script.info) map[e.first] = e.second;
  return true;
}

BBM_REGISTER_SCHEME("Engine test scheme", kTestSchemeId, "..\\EngineTestScheme", &TestScheme::Construct)

void EngineTest::SetUp() {
  LM_Phapi::m_flashapi_p = nullptr;
  LM_Phapi::m_initialized = false;
  while (LM_Phapi::AlignedLiveBlocks()) LM_Phapi::AlignedBufFree(nullptr);
  bDisable_QV = 0;
  // This mark table is global; TearDown restores it from the copy, so a change in one test does
  // not reach the next.
  std::copy(std::begin(default_BBmark_16bitsmallpage), std::end(default_BBmark_16bitsmallpage),
            saved_marks_.begin());
  // Tests edit these copies, as with parms.reserved4, and the shared tables stay as they are.
  parms = _parms;
  params = alg_params;
  g_script = SchemeScript();
  // Build passes settings on in order, so a test's own value for this name follows the default.
  Set("Bad block handling type", 1);
}

void EngineTest::TearDown() {
  // The engine goes first because it holds a pointer to the host inside rig. It was placed in an
  // aligned buffer, so plain delete would not fit.
  if (eng) TWAlgorithm::AlgorithmDestruct(static_cast<FlashAlg*>(eng));
  eng = nullptr;
  rig.reset();
  while (LM_Phapi::AlignedLiveBlocks()) LM_Phapi::AlignedBufFree(nullptr);
  LM_Phapi::m_flashapi_p = nullptr;
  LM_Phapi::m_initialized = false;
  std::copy(saved_marks_.begin(), saved_marks_.end(), std::begin(default_BBmark_16bitsmallpage));
  bDisable_QV = 0;
}

simhw::BoardConfig EngineTest::Board16() {
  simhw::BoardConfig cfg;
  cfg.fpga_version = 0x0010;  // standard FPGA: the processor drives every cycle
  cfg.fpga_revision = 0;
  return cfg;
}

void EngineTest::Build(const simhw::BoardConfig& cfg) {
  rig = std::make_unique<simrig::Programmer>(cfg);
  for (const auto& s : settings_) Host().SetValue(s.first, s.second);
  void* block = LM_Phapi::AlignedBufGet(sizeof(Engine));
  ASSERT_NE(block, nullptr);
  eng = new (block) Engine(&parms, _pins, IntWemSectorGroups, &params, &nandotp_info, dies_, nullptr,
                           AlgorithmTypes::ALGO_TYPE_FLASH64, 0, 0, 0, 0, 0, false);
  static_cast<FlashAlg*>(eng)->ProgApiPtrSet(&Host());
}

void EngineTest::MarkSpare(int dut, u32 blk, u32 page, u32 spare_byte, u8 v) {
  // Reads the page first so that earlier marks survive: calls for spare bytes 0 and 53 of one page
  // add up.
  std::vector<u8> raw(simhw::kRawPageBytes);
  Dut(dut).ReadRaw(blk, page, raw.data());
  raw[simhw::kMainBytes + spare_byte] = v;
  Dut(dut).Preload(blk, page, raw.data(), simhw::kRawPageBytes);
}

bool EngineTest::Logged(const std::string& text) const {
  const auto& log = rig->Host().EventLog();
  // Matches a whole log entry, the trailing newline included.
  return std::find(log.begin(), log.end(), text) != log.end();
}

size_t EngineTest::ErrorsWith(u32 code, const std::string& text) const {
  size_t n = 0;
  for (const auto& e : rig->Host().Errors())
    if (e.code == code && e.text == text) ++n;
  return n;
}

size_t EngineTest::Breaches() const {
  size_t n = 0;
  for (int d = 0; d < 4; ++d)
    if (rig->Board().Dut(d)) n += rig->Board().Dut(d)->Breaches().size();
  return n;
}

}  // namespace enginetest
