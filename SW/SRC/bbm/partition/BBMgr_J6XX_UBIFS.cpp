#include "bbm/partition/BBMgr_J6XX_UBIFS.h"

#include "ose.h"

BBM_REGISTER_SCHEME("J6XX UBIFS Style", 0x104, "..\\BBMgr_J6XX_UBIFS", &BBMgr_J6XX_UBIFS::Construct)

const UbiPartitionScheme::Variant BBMgr_J6XX_UBIFS::kVariant = {
    "BBMgr_J6XX_UBIFS",
    kSchemeFile,
    false,  // flags traced by value
    true,   // blank-state trace
    false,  // a short image is an assertion
    "assert failed: dwSt < m_img_blocks",
    "assert failed: dwEnd < m_img_blocks",
    "m_Blank_info[%d] start = %d, end = %d\n",
    "UBI Loading complite\n",
    false,  // no boot page
    false,  // a partition ending beyond the device is still mapped
    true,   // notification traced
    TRACE_LAST_TEN,
};

BBMgr_J6XX_UBIFS::~BBMgr_J6XX_UBIFS() { ose::dbgprintf("BBMgr_J6XX_UBIFS: dtor\n"); }

BadBlockMgr* BBMgr_J6XX_UBIFS::Construct(BB_SCHEME_PARAMS* params) { return PlaceScheme<BBMgr_J6XX_UBIFS>(params); }

bool BBMgr_J6XX_UBIFS::LoadHeaderPage(u32 p, unsigned char* page) { return ReadHeaderPage(u64{p + 1} * kHeaderStride, page); }
