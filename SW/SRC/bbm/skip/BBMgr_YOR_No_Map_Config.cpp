#include "bbm/skip/BBMgr_YOR_No_Map_Config.h"

#include <cstdio>

#include "ose.h"

namespace {
const char kFile[] = "..\\BBMgr_YOR_No_Map_Config";
}

BBMgrYOR_No_Map_Config::~BBMgrYOR_No_Map_Config() { ose::dbgprintf("BBMgrYOR_No_Map_Config: dtor\n"); }

BadBlockMgr* BBMgrYOR_No_Map_Config::Construct(BB_SCHEME_PARAMS* params) {
  BBMgrYOR_No_Map_Config* s = static_cast<BBMgrYOR_No_Map_Config*>(PlaceScheme<BBMgrYOR_No_Map_Config>(params));
  if (s) {
    s->SetUpArea();
    s->m_allowed_bad_blocks = s->m_reserved_blocks;
  }
  return s;
}

const char* BBMgrYOR_No_Map_Config::File() const { return kFile; }

void BBMgrYOR_No_Map_Config::ReadSettings() {
  u32 v = 0;
  if (m_flashapi_p->SFValueGet("# of Allowable Bad Blocks in Boot Area", &v)) m_allowed_bad_blocks = v;
}

bool BBMgrYOR_No_Map_Config::OverLimit(int d, char* msg, u32 len) {
  u32 n = 0;
  for (u32 k = 0; m_bad_blk_table[d] && k < m_bad_blk_cnt[d] && k < m_bad_blk_list_len; ++k)
    if (m_bad_blk_table[d][k].bad_blk < m_boot_blocks) ++n;
  if (n <= m_allowed_bad_blocks) return false;
  std::snprintf(msg, len, "Too many bad blocks in Boot Storage Area of SKT%d (%d bad blks)",
                static_cast<int>(SocketNumChange(static_cast<u32>(d + 1))), static_cast<int>(n));
  return true;
}

BBM_REGISTER_SCHEME("YOR No Map Config style", 0xA9, "..\\BBMgr_YOR_No_Map_Config", &BBMgrYOR_No_Map_Config::Construct)
