#include "bbm/skip/BBMgr_YOR_No_Map_Config.h"

#include <cstdio>

#include "ose.h"

BBM_REGISTER_SCHEME("YOR No Map Config style", 0xA9, "..\\BBMgr_YOR_No_Map_Config", &BBMgrYOR_No_Map_Config::Construct)

BBMgrYOR_No_Map_Config::~BBMgrYOR_No_Map_Config() { ose::dbgprintf("BBMgrYOR_No_Map_Config: dtor\n"); }

BadBlockMgr* BBMgrYOR_No_Map_Config::Construct(BB_SCHEME_PARAMS* params) {
  return PlaceScheme<BBMgrYOR_No_Map_Config>(params);
}

void BBMgrYOR_No_Map_Config::AfterPlacement() {
  YorBootArea::AfterPlacement();
  m_allowed_bad_blocks = m_reserved_blocks;
}

const char* BBMgrYOR_No_Map_Config::File() const { return kSchemeFile; }

void BBMgrYOR_No_Map_Config::ReadSettings() {
  u32 v = 0;
  if (m_flashapi_p->SFValueGet("# of Allowable Bad Blocks in Boot Area", &v)) m_allowed_bad_blocks = v;
}

bool BBMgrYOR_No_Map_Config::OverLimit(int d, char* msg, u32 len) {
  const u32 n = ListedIn(d, 0, m_boot_blocks);
  if (n <= m_allowed_bad_blocks) return false;
  std::snprintf(msg, len, "Too many bad blocks in Boot Storage Area of SKT%d (%d bad blks)",
                static_cast<int>(SocketNumChange(static_cast<u32>(d + 1))), static_cast<int>(n));
  return true;
}
