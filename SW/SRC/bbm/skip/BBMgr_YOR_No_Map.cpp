#include "bbm/skip/BBMgr_YOR_No_Map.h"

#include <cstdio>

#include "ose.h"

namespace {
const char kFile[] = "..\\BBMgr_YOR_No_Map";
}

BBMgrYOR_No_Map::~BBMgrYOR_No_Map() { ose::dbgprintf("BBMgrYOR_No_Map: dtor\n"); }

BadBlockMgr* BBMgrYOR_No_Map::Construct(BB_SCHEME_PARAMS* params) {
  BBMgrYOR_No_Map* s = static_cast<BBMgrYOR_No_Map*>(PlaceScheme<BBMgrYOR_No_Map>(params));
  if (s) s->SetUpArea();
  return s;
}

const char* BBMgrYOR_No_Map::File() const { return kFile; }

bool BBMgrYOR_No_Map::OverLimit(int d, char* msg, u32 len) {
  if (m_bad_blk_cnt[d] <= m_reserved_blocks) return false;
  std::snprintf(msg, len, "Too many bad blocks in SKT%d (%d bad blks)",
                static_cast<int>(SocketNumChange(static_cast<u32>(d + 1))), static_cast<int>(m_bad_blk_cnt[d]));
  return true;
}

BBM_REGISTER_SCHEME("YOR No Map style", 0x7F, "..\\BBMgr_YOR_No_Map", &BBMgrYOR_No_Map::Construct)
