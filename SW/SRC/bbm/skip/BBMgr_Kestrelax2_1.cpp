#include "bbm/skip/BBMgr_Kestrelax2_1.h"

#include "ose.h"

BBM_REGISTER_SCHEME("Kestrelax2", 0x41, "..\\BBMgr_Kestrelax2_1_27", &BBMgr_Kestrelax2_1::Construct)

namespace {
const char kCountSetting[] = "Kestrelax2 - language cnt";
const char kCountRange[] = "Parameter out of range: Kestrelax2 - language cnt ";
const char kCountMissing[] = "Missing parameter: Kestrelax2 - language cnt";
// The regions must not reach into the area that ends at block 448.
constexpr u32 kLowestRegionStart = 449;
}  // namespace

BBMgr_Kestrelax2_1::~BBMgr_Kestrelax2_1() { ose::dbgprintf("BBMgr_Kestrelax2_1: dtor\n"); }

BadBlockMgr* BBMgr_Kestrelax2_1::Construct(BB_SCHEME_PARAMS* params) {
  return PlaceScheme<BBMgr_Kestrelax2_1>(params);
}

const char* BBMgr_Kestrelax2_1::OwnFile() const { return kSchemeFile; }

bool BBMgr_Kestrelax2_1::ReadSettings() {
  m_language_cnt = 0;
  if (!SFValueGetPrivate(kCountSetting, &m_language_cnt, __LINE__, kSchemeFile)) return Refuse(kCountMissing);
  const bool fits = (m_language_cnt == 4 || m_language_cnt == 5) &&
                    static_cast<u64>(m_language_cnt) * kRegionBlocks + kLowestRegionStart <= m_dev_blocks;
  if (fits) return true;
  SchemeRaise(bbm_err::kParameter, __LINE__, kCountRange);
  return Refuse(kCountRange);
}

void BBMgr_Kestrelax2_1::BuildPlan(Plan& p) const {
  const u32 dev = m_dev_blocks;
  const u32 rb = dev - kRegionBlocks * m_language_cnt;
  const Row rows[] = {
      {0, 0, kWalk, 0, dev - 1, 0, 0},       {1, 64, kWalk, 1, 64, 0, 0},
      {65, 65, kRun, 0, 0, 0, 1},            {66, 79, kRun, 0, 0, 1, 2},
      {80, 83, kRun, 0, 0, 8, 4},            {84, 87, kRun, 0, 0, 9, 4},
      {88, 128, kConst, 0, 128, 0, 0},       {129, 384, kWalk, 129, 384, 0, 0},
      {385, 448, kWalk, 385, 448, 0, 0},     {449, rb - 1, kWalk, 449, rb - 1, 0, 0},
      {rb, dev - 1, kRegions, 0, 0, 0, 0},
  };
  for (const Row& r : rows) p.rows[p.row_count++] = r;
  // S (first good from 65), P1 .. P7 (2-runs after S), Q1 and Q2 (4-runs).
  p.runs[p.run_count++] = {1, -1, 65, 2};
  p.runs[p.run_count++] = {2, 1, 0, 3};
  for (int k = 1; k < 7; ++k) p.runs[p.run_count++] = {2, 2, 0, 3};
  p.runs[p.run_count++] = {4, 2, 0, 4};
  p.runs[p.run_count++] = {4, 4, 0, 5};
  p.entries[p.entry_count++] = {0, kEntryGood, 1, 0, 0};
  p.entries[p.entry_count++] = {2, kEntryRun, 0, 0, 2};
  for (u32 k = 1; k <= 7; ++k) {
    p.entries[p.entry_count++] = {2 * k + 1, kEntryRun, k, 0, 3};
    p.entries[p.entry_count++] = {2 * k + 2, kEntryRun, k, 2, 3};
  }
  p.entries[p.entry_count++] = {17, kEntryRun, 8, 0, 4};
  p.entries[p.entry_count++] = {18, kEntryRun, 8, 4, 4};
  p.entries[p.entry_count++] = {19, kEntryRun, 9, 0, 5};
  p.entries[p.entry_count++] = {20, kEntryRun, 9, 4, 5};
  p.entries[p.entry_count++] = {21, kEntryRun, 9, 4, 5};
  p.entries[p.entry_count++] = {23, kEntryGood, 129, 0, 7};
  p.entries[p.entry_count++] = {25, kEntryGood, 385, 0, 8};
  const u32 constants[][2] = {{1, 65}, {22, 129}, {24, 385}, {26, 449}};
  for (const auto& c : constants) {
    p.constants[p.constant_count][0] = c[0];
    p.constants[p.constant_count++][1] = c[1];
  }
  p.regions = m_language_cnt;
  p.region_start = rb;
  p.region_row = 10;
  p.groups[p.group_count++] = {{80, 81, 0, 0, 0, 0}, 2, 0, false, 8};
  p.groups[p.group_count++] = {{84, 85, 0, 0, 0, 0}, 2, 10, false, 9};
  for (u32 r = 0; r < m_language_cnt; ++r) {
    const u32 rs = rb + kRegionBlocks * r;
    p.groups[p.group_count++] = {{rs, rs + 1, rs + 2, rs + 3, rs + 68, rs + 69}, 6, 20 + 30 * r, true, 0};
  }
}
