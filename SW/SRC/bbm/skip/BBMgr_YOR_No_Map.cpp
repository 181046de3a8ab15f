#include "bbm/skip/BBMgr_YOR_No_Map.h"

#include <cstdio>

#include "ose.h"

BBM_REGISTER_SCHEME("YOR No Map style", 0x7F, "..\\BBMgr_YOR_No_Map", &BBMgrYOR_No_Map::Construct)

BBMgrYOR_No_Map::~BBMgrYOR_No_Map() { ose::dbgprintf("BBMgrYOR_No_Map: dtor\n"); }

BadBlockMgr* BBMgrYOR_No_Map::Construct(BB_SCHEME_PARAMS* params) { return PlaceScheme<BBMgrYOR_No_Map>(params); }

const char* BBMgrYOR_No_Map::File() const { return kSchemeFile; }

bool BBMgrYOR_No_Map::OverLimit(int d, char* msg, u32 len) {
  if (m_bad_blk_cnt[d] <= m_reserved_blocks) return false;
  std::snprintf(msg, len, "Too many bad blocks in SKT%d (%d bad blks)",
                static_cast<int>(SocketNumChange(static_cast<u32>(d + 1))), static_cast<int>(m_bad_blk_cnt[d]));
  return true;
}
