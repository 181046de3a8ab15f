#include "bbm/partition/BBMgr_QMP_BRCM_ECC.h"

#include "ose.h"

BBMgr_QMP_BRCM_ECC::BBMgr_QMP_BRCM_ECC(u32 dev_blocks, u32 img_blocks, u32 pages_per_blk, u32 blk_bad_max,
                                       u32 page_size, u32 spare_sz, FlashProgAPI* flashapi_p,
                                       unsigned char dev_word_bits, u32 die_avail_start, u32 die_data_start,
                                       u32 die_avail_end, u32 die_data_end, u32 whole_avail_size,
                                       u32 bad_blk_mark_offset)
    : BBMgr_QualcommMPF(dev_blocks, img_blocks, pages_per_blk, blk_bad_max, page_size, spare_sz, flashapi_p,
                        dev_word_bits, die_avail_start, die_data_start, die_avail_end, die_data_end,
                        whole_avail_size, bad_blk_mark_offset) {
  ose::dbgprintf("BBMgr_QMP_BRCM_ECC construct\n");
}

BBMgr_QMP_BRCM_ECC::~BBMgr_QMP_BRCM_ECC() { ose::dbgprintf("BBMgr_QMP_BRCM_ECC Destruct()\n"); }

BadBlockMgr* BBMgr_QMP_BRCM_ECC::Construct(BB_SCHEME_PARAMS* params) {
  return PlaceScheme<BBMgr_QMP_BRCM_ECC>(params);
}

void BBMgr_QMP_BRCM_ECC::Initialize() {
  ose::dbgprintf("BBMgr_QMP_BRCM_ECC Initialize()\n");
  BBMgr_QualcommMPF::Initialize();
}

BBM_REGISTER_SCHEME("QMP with BRCM ECC", 0xE7, "..\\BBMgr_QMPBRCMECC", &BBMgr_QMP_BRCM_ECC::Construct)
