#include "bbm/BBMgr_QualcommMPF.h"

#include "LM_Phapi.h"
#include "bbm/BadBlockMarkList.h"
#include "ose.h"

namespace {
const char kFile[] = "..\\BBMgr_QualcommMPF";
}

const MPFModel::Variant BBMgr_QualcommMPF::kVariant = {
    kFile, "QMP Partition %d Start", "QMP Partition %d End", "QMP Partition %d Length", 16,
    "Not enough blocks in partition %d on SKT %d \n", ANNOUNCE_GAPS,
};


BBMgr_QualcommMPF::~BBMgr_QualcommMPF() { ose::dbgprintf("BBMgr_QualcommMPF: dtor\n"); }

BadBlockMgr* BBMgr_QualcommMPF::Construct(BB_SCHEME_PARAMS* params) {
  return PlaceScheme<BBMgr_QualcommMPF>(params);
}

void BBMgr_QualcommMPF::BuildSpecialBBmark() {
  const u32 main_bytes = m_page_size * m_dev_word_size;
  if (main_bytes != 512 && main_bytes != 2048 && main_bytes != 4096 && main_bytes != 8192) {
    LM_Phapi::ExcErrorMsg(553, __LINE__, kFile, "Page Size is not supported");
    return;
  }
  if (m_pSpecialBBmark) return;
  const u32 entries = m_spare_sz * m_dev_word_size;
  m_pSpecialBBmark = mark_list::AllocList(m_flashapi_p, entries);
  const mark_list::UserMark user = mark_list::ReadUserMark(m_flashapi_p);
  if (!m_pSpecialBBmark) return;
  if (!mark_list::FillModelList(m_pSpecialBBmark, entries, m_dev_word_size, m_page_size, user, kFile)) {
    // No list for a bus the codes cannot describe.
    m_flashapi_p->MemFree(m_pSpecialBBmark);
    m_pSpecialBBmark = nullptr;
  }
}

BBM_REGISTER_SCHEME("Qualcomm Multiple Partition style", 0x1A, "..\\BBMgr_QualcommMPF", &BBMgr_QualcommMPF::Construct)
