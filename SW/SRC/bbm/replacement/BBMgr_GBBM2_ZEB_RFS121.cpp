#include "bbm/replacement/BBMgr_GBBM2_ZEB_RFS121.h"

#include <cstring>

#include "bbm/replacement/Gbbm22Model.h"
#include "bbm/replacement/GbbmHammingCode4.h"
#include "ose.h"

BBM_REGISTER_SCHEME("Samsung GBBM2.2 For ZEB File", 0x4D, "..\\BBMgr_GBBM2_ZEB_RFS121",
                    &BBMgr_GBBM2_ZEB_RFS121::Construct)

BadBlockMgr* BBMgr_GBBM2_ZEB_RFS121::Construct(BB_SCHEME_PARAMS* params) {
  return PlaceScheme<BBMgr_GBBM2_ZEB_RFS121>(params);
}

void BBMgr_GBBM2_ZEB_RFS121::AfterPlacement() { ose::dbgprintf("BBMgr_GBBM2_ZEB_RFS121::ctor\n"); }

BBMgr_GBBM2_ZEB_RFS121::~BBMgr_GBBM2_ZEB_RFS121() { ose::dbgprintf("BBMgr_GBBM2_ZEB_RFS121: dtor\n"); }

const char* BBMgr_GBBM2_ZEB_RFS121::File() const { return kSchemeFile; }

void BBMgr_GBBM2_ZEB_RFS121::InitializePartInfo() {
  const gbbm::PartitionArrays parts = gbbm22::PartitionsOf(*this);
  const u32 read = gbbm::ReadAllPartitions(*this, parts, kSchemeFile);
  m_partition_num = static_cast<unsigned char>(gbbm::CountWithStart(parts, read));
  ose::dbgprintf("m_partition_num = %d\n", m_partition_num);
}

void BBMgr_GBBM2_ZEB_RFS121::Initialize() {
  m_refusal = nullptr;
  InitializePartInfo();
  gbbm22::ReadLimit(*this);
  BadBlockMgr::Initialize();
  bool ok = gbbm2::PrepareBuffers(*this);
  if (!m_PartitionRecord) m_PartitionRecord.Alloc(m_flashapi_p, gbbm::kPartitionRecordBytes);
  if (m_PartitionRecord)
    std::memset(m_PartitionRecord, 0xFF, gbbm::kPartitionRecordBytes);
  else
    ok = false;
  if (!ok) {
    SchemeRaise(bbm_err::kParameter, __LINE__, gbbm2::kNoMemory);
    m_refusal = gbbm2::kNoMemory;
  }
  gbbm22::ReadAreas(*this);
  gbbm22::CheckAndSelect(*this);
}

int BBMgr_GBBM2_ZEB_RFS121::BlockNumTranslate(u32 blk, u32* phys) {
  return gbbm22::BlockNumTranslate(*this, blk, phys);
}

u32 BBMgr_GBBM2_ZEB_RFS121::NumWordsProgPerPageGet(u32 blk, u32) {
  return gbbm2::NumWordsProgPerPageGet(*this, blk);
}

u32 BBMgr_GBBM2_ZEB_RFS121::NumWordsReadPerPageGet(u32, u32) { return gbbm2::NumWordsReadPerPageGet(*this); }

int BBMgr_GBBM2_ZEB_RFS121::BadBlocksReadNotify() { return gbbm2::BadBlocksReadNotify(*this); }

u32 BBMgr_GBBM2_ZEB_RFS121::PCBBufferGenerate() {
  if (m_refusal) return 1;
  if (!gbbm22::PutPartitionRecord(*this)) return 1;
  return gbbm22::Generate(*this, {128, 1, m_partition_num, true});
}

u32 BBMgr_GBBM2_ZEB_RFS121::CalculateReplacementBlks() { return gbbm22::CalculateReplacementBlks(*this); }

void BBMgr_GBBM2_ZEB_RFS121::SetSpareAreaValues(unsigned char* page, unsigned char* spare,
                                                unsigned char special_block) {
  gbbm2::SetSpareAreaValues(*this, page, spare, special_block);
}

void BBMgr_GBBM2_ZEB_RFS121::SetSpareAreaValuesLargeDW(unsigned char* page, unsigned char* spare,
                                                       unsigned char special_block) {
  unsigned char v[16];
  GetECC(page, v + 8);
  std::memset(v, 0xFF, 8);
  gbbm::CheckKind(special_block, gbbm::kLockedMap, kSchemeFile, __LINE__);
  v[5] = 0xFE;
  std::memset(v + 12, 0xFF, 4);
  std::memcpy(spare, v, m_spare_sz_bytes < sizeof v ? m_spare_sz_bytes : sizeof v);
}

void BBMgr_GBBM2_ZEB_RFS121::GetECC(const unsigned char* data, unsigned char* ecc) { gbbm::HammingCode4(data, ecc); }

int BBMgr_GBBM2_ZEB_RFS121::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4],
                                        ImagePageInfo& info) {
  if (blk == 511) ose::dbgprintf("block_num = 511, blk_num = %d\n", static_cast<int>(blk - m_DataBlkAmount));
  return gbbm22::ServePage(*this, blk, page, mode, data, info,
                           [&](u32 d) { gbbm22::ZebLargePage(*this, d, page, mode, data, nullptr); });
}
