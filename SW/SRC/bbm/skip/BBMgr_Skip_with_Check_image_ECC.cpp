#include "bbm/skip/BBMgr_Skip_with_Check_image_ECC.h"

#include <cstdio>

#include "LM_Phapi.h"
#include "ose.h"

using namespace AlgorithmTypes;

BBMgr_Skip_with_Check_image_ECC::~BBMgr_Skip_with_Check_image_ECC() {
  ose::dbgprintf("BBMgr_Skip_with_Check_image_ECC: dtor\n");
}

BadBlockMgr* BBMgr_Skip_with_Check_image_ECC::Construct(BB_SCHEME_PARAMS* params) {
  return PlaceScheme<BBMgr_Skip_with_Check_image_ECC>(params);
}

int BBMgr_Skip_with_Check_image_ECC::Block0FixedTranslate(BBMgr_Skip* s, u32 blk, u32* phys, u32 start) {
  if (blk != 0) return s->BBMgr_Skip::BlockNumTranslate(blk, phys, start);
  for (int i = 0; i < MAX_SOCKET_NUM; ++i) phys[i] = 0;
  return 0;
}

int BBMgr_Skip_with_Check_image_ECC::BlockNumTranslate(u32 blk, u32* phys, u32 start) {
  return Block0FixedTranslate(this, blk, phys, start);
}

// The default checks without the one of block 0: a listed block 0 is passed
// over by the required-good-area test too.
int BBMgr_Skip_with_Check_image_ECC::BadBlocksReadNotify() {
  int result = 0;
  const u64 area_start = m_needed_good_blk_start;
  const u64 area_end = area_start + m_needed_good_blk_size;
  for (int i = 0; i < MAX_SOCKET_NUM; ++i) {
    const int s = static_cast<int>(SocketNumChange(static_cast<u32>(i + 1)));
    char msg[96];
    msg[0] = '\0';
    if (m_bad_blk_cnt[i] > m_blk_bad_max) {
      std::snprintf(msg, sizeof msg, "To many bad blocks on Skt%d, need:%d blocks", s,
                    static_cast<int>(m_bad_blk_cnt[i] + 1));
      m_bad_blk_cnt[i] = m_blk_bad_max;
    } else {
      for (u32 k = 0; m_bad_blk_table[i] && k < m_bad_blk_cnt[i] && k < m_bad_blk_list_len; ++k) {
        const u32 b = m_bad_blk_table[i][k].bad_blk;
        if (b != 0 && b >= area_start && b < area_end) {
          std::snprintf(msg, sizeof msg, "Bad block in Required good block area on Skt%d", s);
          break;
        }
      }
    }
    if (msg[0] == '\0') continue;
    m_flashapi_p->EvtLogWrite(msg);
    if (!m_flashapi_p->SocketFailReport(static_cast<DEV_OP_E>(6), static_cast<u8>(1u << i), 0, 1)) result = 1;
  }
  return result;
}

BBM_REGISTER_SCHEME("Skip with Check image ECC", 0xFE, "..\\BBMgr_Skip_with_Check_image_ECC",
                    &BBMgr_Skip_with_Check_image_ECC::Construct)
