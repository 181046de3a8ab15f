#include "bbm/skip/BBMgr_Kestrelax2.h"

#include "ose.h"

BBM_REGISTER_SCHEME("Kestrelax2", 0x33, "..\\BBMgr_Kestrelax2", &BBMgr_Kestrelax2::Construct)

BBMgr_Kestrelax2::~BBMgr_Kestrelax2() { ose::dbgprintf("BBMgr_Kestrelax2: dtor\n"); }

BadBlockMgr* BBMgr_Kestrelax2::Construct(BB_SCHEME_PARAMS* params) { return PlaceScheme<BBMgr_Kestrelax2>(params); }

const char* BBMgr_Kestrelax2::OwnFile() const { return kSchemeFile; }

void BBMgr_Kestrelax2::BuildPlan(Plan& p) const {
  const u32 dev = m_dev_blocks;
  const u32 r0 = dev - 1524;
  const Row rows[] = {
      {0, 0, kWalk, 0, dev - 1, 0, 0},           {1, 64, kWalk, 1, 64, 0, 0},
      {65, 78, kRun, 0, 0, 0, 2},                {79, 81, kRun, 0, 0, 7, 3},
      {82, 192, kConst, 0, 192, 0, 0},           {193, 448, kWalk, 193, 448, 0, 0},
      {449, 512, kWalk, 449, 512, 0, 0},         {513, r0 - 1, kWalk, 513, r0 - 1, 0, 0},
      {r0, dev - 331, kRegions, 0, 0, 0, 0},     {dev - 330, dev - 1, kWalk, dev - 330, dev - 1, 0, 0},
  };
  for (const Row& r : rows) p.rows[p.row_count++] = r;
  // P1 .. P7 (2-runs from 65 on), then Q (a 3-run after P7).
  p.runs[p.run_count++] = {2, -1, 65, 2};
  for (int k = 1; k < 7; ++k) p.runs[p.run_count++] = {2, 2, 0, 2};
  p.runs[p.run_count++] = {3, 2, 0, 3};
  p.entries[p.entry_count++] = {0, kEntryGood, 1, 0, 0};
  for (u32 k = 0; k < 7; ++k) {
    p.entries[p.entry_count++] = {2 + 2 * k, kEntryRun, k, 0, 2};
    p.entries[p.entry_count++] = {3 + 2 * k, kEntryRun, k, 2, 2};
  }
  p.entries[p.entry_count++] = {16, kEntryRun, 7, 0, 3};
  p.entries[p.entry_count++] = {17, kEntryRun, 7, 3, 3};
  p.entries[p.entry_count++] = {18, kEntryRun, 7, 3, 3};
  p.entries[p.entry_count++] = {20, kEntryGood, 193, 0, 5};
  p.entries[p.entry_count++] = {22, kEntryGood, 449, 0, 6};
  const u32 constants[][2] = {{1, 65}, {19, 193}, {21, 449}, {23, 513}, {24, dev - 330}, {25, dev}};
  for (const auto& c : constants) {
    p.constants[p.constant_count][0] = c[0];
    p.constants[p.constant_count++][1] = c[1];
  }
  p.regions = 3;
  p.region_start = r0;
  p.region_row = 8;
  for (u32 r = 0; r < 3; ++r) {
    const u32 rs = r0 + kRegionBlocks * r;
    p.groups[p.group_count++] = {{rs, rs + 1, rs + 2, rs + 3, rs + 68, rs + 69}, 6, 30 * r, true, 0};
  }
  p.groups[p.group_count++] = {{79, 80, 0, 0, 0, 0}, 2, 90, false, 7};
}
