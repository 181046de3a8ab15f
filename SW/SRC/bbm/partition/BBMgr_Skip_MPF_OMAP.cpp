/*
 * Registers the scheme under identifier 0xD9 and gives the partition model a bad-block mark list
 * whose length follows the main area of a page.
 */
#include "bbm/partition/BBMgr_Skip_MPF_OMAP.h"

#include "ose.h"

BBM_REGISTER_SCHEME("Qualcomm Multiple Partition style", 0xD9, "..\\BBMgr_Skip_MPF_OMAP", &BBMgr_Skip_MPF_OMAP::Construct)

const MPFModel::Variant BBMgr_Skip_MPF_OMAP::kVariant = {.file = kSchemeFile, .shortage_fmt = MPFVariant::kSktShortage};

BBMgr_Skip_MPF_OMAP::~BBMgr_Skip_MPF_OMAP() { ose::dbgprintf("BBMgr_Skip_MPF_OMAP: dtor\n"); }

BadBlockMgr* BBMgr_Skip_MPF_OMAP::Construct(BB_SCHEME_PARAMS* params) { return PlaceScheme<BBMgr_Skip_MPF_OMAP>(params); }

void BBMgr_Skip_MPF_OMAP::BuildSpecialBBmark() {
  // Other main areas get one code per spare byte.
  u32 entries = m_spare_sz * m_dev_word_size;
  // The product is the main area in bytes: 1024 words of 2 bytes select the 2048 case, so 64
  // entries.
  switch (m_page_size * m_dev_word_size) {
    case 512:
      entries = 16;
      break;
    case 2048:
      entries = 64;
      break;
    case 4096:
      entries = 224;
      break;
  }
  // A list that exists is kept, so repeated calls build it once.
  if (m_pSpecialBBmark) return;
  const mark_list::MarkLayout marks = mark_list::PartitionMarksOf(entries);
  m_pSpecialBBmark = mark_list::BuildMarkList(*this, marks, kSchemeFile);
}
