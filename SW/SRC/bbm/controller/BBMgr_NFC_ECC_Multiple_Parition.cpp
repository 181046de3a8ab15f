#include "bbm/controller/BBMgr_NFC_ECC_Multiple_Parition.h"

#include "DevTables.h"
#include "ModHeap.h"
#include "ose.h"

BBM_REGISTER_SCHEME("NFC MPF", 0x81, "..\\BBMgr_NFC_ECC_Multiple_Partition",
                    &BBMgr_NFC_ECC_Multiple_Parition::Construct)

namespace {
const char kNoMemory[] = "Malloc is not successful.";
}  // namespace

BBMgr_NFC_ECC_Multiple_Parition::~BBMgr_NFC_ECC_Multiple_Parition() {
  modheap::DeleteArray(m_pNfcBBmark, kMarkCodes);
  m_pNfcBBmark = nullptr;
}

BadBlockMgr* BBMgr_NFC_ECC_Multiple_Parition::Construct(BB_SCHEME_PARAMS* p) {
  return PlaceScheme<BBMgr_NFC_ECC_Multiple_Parition>(p);
}

void BBMgr_NFC_ECC_Multiple_Parition::AfterPlacement() {
  BBMgr_GenericMPF::AfterPlacement();
  m_pNfcBBmark = modheap::NewArray<u16>(kMarkCodes);  // all SKIP
  if (!m_pNfcBBmark) return;  // reported at Initialize
  u16* t = m_pNfcBBmark;
  if (m_dev_word_size == 1) {
    // Good when the low byte at spare byte 0, or else at 53, reads 0xFF.
    t[0] = SPECIAL_BBMARK_LOW_GOOD;
    t[53] = SPECIAL_BBMARK_LOW_GOOD;
    t[54] = SPECIAL_BBMARK_END;
  } else if (m_dev_word_size == 2) {
    t[0] = SPECIAL_BBMARK_WORD_GOOD;
    t[5] = SPECIAL_BBMARK_WORD_GOOD;
    t[6] = SPECIAL_BBMARK_END;
  } else {
    // Only the end code: every block reads bad rather than unchecked.
    t[0] = SPECIAL_BBMARK_END;
    SchemeRaise(bbm_err::kParameter, __LINE__, "device data width specified niether 16 nor 8!?");
  }
}

void BBMgr_NFC_ECC_Multiple_Parition::Initialize() {
  BBMgr_GenericMPF::Initialize();
  if (!m_pNfcBBmark) SchemeRaise(bbm_err::kParameter, __LINE__, kNoMemory);
}

int BBMgr_NFC_ECC_Multiple_Parition::BadBlocksReadNotify() {
  // Without the mark codes the scan could not tell this controller's marks.
  if (!m_pNfcBBmark) return RefuseAllSockets(kNoMemory);
  return BBMgr_GenericMPF::BadBlocksReadNotify();
}
