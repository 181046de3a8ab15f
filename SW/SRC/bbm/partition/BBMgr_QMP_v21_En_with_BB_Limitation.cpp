#include "bbm/partition/BBMgr_QMP_v21_En_with_BB_Limitation.h"

#include <cstdio>

#include "ose.h"

BBM_REGISTER_SCHEME("QMP v21 En with BB Limitation", 0x12A, "..\\BBMgr_QMP_v21_En_with_BB_Limitation",
                    &BBMgr_QMP_v21_En_with_BB_Limitation::Construct)

const PartitionModelV21::Variant BBMgr_QMP_v21_En_with_BB_Limitation::kVariant = {.file = kSchemeFile};

BBMgr_QMP_v21_En_with_BB_Limitation::~BBMgr_QMP_v21_En_with_BB_Limitation() {
  ose::dbgprintf("BBMgr_QMP_v21_En_with_BB_Limitation: dtor\n");
}

BadBlockMgr* BBMgr_QMP_v21_En_with_BB_Limitation::Construct(BB_SCHEME_PARAMS* params) {
  return PlaceScheme<BBMgr_QMP_v21_En_with_BB_Limitation>(params);
}

void BBMgr_QMP_v21_En_with_BB_Limitation::BeforeSettings() {
  for (u32 i = 0; i < kAreas; ++i) {
    char name[64];
    const int a = static_cast<int>(i + 1);
    m_dwBBLStartBlock[i] = m_dwBBLEndBlock[i] = m_dwBBLMaxBadBlks[i] = kUnused;
    std::snprintf(name, sizeof name, "BBL Partition %d Start", a);
    if (!m_flashapi_p->SFValueGet(name, &m_dwBBLStartBlock[i])) m_dwBBLStartBlock[i] = kUnused;
    std::snprintf(name, sizeof name, "BBL Partition %d End", a);
    if (!m_flashapi_p->SFValueGet(name, &m_dwBBLEndBlock[i])) m_dwBBLEndBlock[i] = kUnused;
    std::snprintf(name, sizeof name, "BBL Partition %d Maximum Num of BB Allowed", a);
    if (!m_flashapi_p->SFValueGet(name, &m_dwBBLMaxBadBlks[i])) m_dwBBLMaxBadBlks[i] = kUnused;
    if (m_dev_blocks < m_dwBBLEndBlock[i] && m_dwBBLEndBlock[i] != kUnused)
      SchemeRaise(bbm_err::kParameter, __LINE__, "BBL Partition End Address exceeds device size.");
  }
}

void BBMgr_QMP_v21_En_with_BB_Limitation::ClearCounts(int dut) {
  for (u32& c : m_BBLBadBlks[dut]) c = 0;
}

void BBMgr_QMP_v21_En_with_BB_Limitation::CheckAreas(int dut, u32 n) {
  if (n >= kAreas) return;
  const u32 bad = ListedIn(dut, m_dwBBLStartBlock[n], u64{m_dwBBLEndBlock[n]} + 1);
  m_BBLBadBlks[dut][n] = bad;
  if (bad <= m_dwBBLMaxBadBlks[n]) return;
  char msg[128];
  std::snprintf(msg, sizeof msg,
                "Actual numbers of BB are over max number of BB allowed in the Special Area  %d on DUT%d \n",
                static_cast<int>(n + 1), static_cast<int>(SocketNumChange(static_cast<u32>(dut + 1))));
  FailSocket(dut, msg);
}
