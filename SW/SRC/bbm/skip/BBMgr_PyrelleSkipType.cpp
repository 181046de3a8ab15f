#include "bbm/skip/BBMgr_PyrelleSkipType.h"

#include "LM_Phapi.h"
#include "bbm/skip/SkipPartition.h"
#include "ose.h"

using namespace AlgorithmTypes;
namespace sp = skip_partition;

namespace {
const char kFile[] = "..\\BBMgr_PyrelleSkipType";
const char kLengthSetting[] = "Pyrelle FileSystem Partition Length";
constexpr u32 kBootBlocks = 8;
constexpr u32 kBootImageBlocks = 4;
}  // namespace

BBMgr_PyrelleSkipType::BBMgr_PyrelleSkipType(u32 dev_blocks, u32 img_blocks, u32 pages_per_blk, u32 blk_bad_max,
                                             u32 page_size, u32 spare_sz, FlashProgAPI* flashapi_p,
                                             unsigned char dev_word_bits, u32 die_avail_start, u32 die_data_start,
                                             u32 die_avail_end, u32 die_data_end, u32 whole_avail_size,
                                             u32 bad_blk_mark_offset)
    : BBMgr_Skip(dev_blocks, img_blocks, pages_per_blk, blk_bad_max, page_size, spare_sz, flashapi_p, dev_word_bits,
                 die_avail_start, die_data_start, die_avail_end, die_data_end, whole_avail_size, bad_blk_mark_offset),
      m_dwDevicePartitionStartBlock{},
      m_dwDevicePartitionEndBlock{},
      m_dwPartitionLength{},
      m_dwPartitionMaxBad{},
      m_BadBlksInPartition{},
      m_dwBlockMap{nullptr, nullptr, nullptr, nullptr},
      m_refusal(nullptr) {
  ose::dbgprintf("BBMgr_PyrelleSkipType: construct\n");
}

BBMgr_PyrelleSkipType::~BBMgr_PyrelleSkipType() {
  ose::dbgprintf("BBMgr_PyrelleSkipType: dtor\n");
  for (u32*& map : m_dwBlockMap) {
    if (map) m_flashapi_p->MemFree(map);
    map = nullptr;
  }
}

BadBlockMgr* BBMgr_PyrelleSkipType::Construct(BB_SCHEME_PARAMS* params) {
  return PlaceScheme<BBMgr_PyrelleSkipType>(params);
}

void BBMgr_PyrelleSkipType::Refuse(u32 code, int line, const char* reason) {
  LM_Phapi::ExcErrorMsg(code, static_cast<u16>(line), kFile, reason);
  if (!m_refusal) m_refusal = reason;
}

void BBMgr_PyrelleSkipType::Initialize() {
  BBMgr_Skip::Initialize();
  ose::dbgprintf("*******StdNand was built at %s*******************\n", __DATE__ " " __TIME__);
  u32 length = 0;
  if (!SFValueGetPrivate(kLengthSetting, &length, static_cast<u16>(__LINE__), kFile)) {
    if (!m_refusal) m_refusal = "Missing parameter: Pyrelle FileSystem Partition Length";
    return;
  }
  // The file-system blocks must fit behind the boot partition.
  if (m_dev_blocks < kBootBlocks || length > m_dev_blocks - kBootBlocks)
    return Refuse(553, __LINE__, "Parameter out of range: Pyrelle FileSystem Partition Length ");
  m_dwDevicePartitionStartBlock[0] = 0;
  m_dwDevicePartitionEndBlock[0] = kBootBlocks - 1;
  m_dwPartitionLength[0] = kBootImageBlocks;
  m_dwPartitionMaxBad[0] = kBootImageBlocks;
  m_dwDevicePartitionStartBlock[1] = kBootBlocks;
  m_dwDevicePartitionEndBlock[1] = m_dev_blocks - 1;
  m_dwPartitionLength[1] = length;
  const u32 spare = m_dev_blocks - kBootBlocks - length;
  m_dwPartitionMaxBad[1] = spare < 20 ? spare : m_blk_bad_max;

  const u32 programmed = length + kBootImageBlocks;
  for (u32 b = 0; b < programmed; ++b) m_flashapi_p->SectorSelectSet(PROGRAM_SECTOR_OP, b, true);
  for (u32 b = programmed; b < m_dev_blocks; ++b) m_flashapi_p->SectorSelectSet(PROGRAM_SECTOR_OP, b, false);
  m_flashapi_p->SectorSelectUpdate();

  for (u32*& map : m_dwBlockMap) {
    if (!map) map = sp::AllocMap(m_flashapi_p, m_dev_blocks);
    if (!map) return Refuse(553, __LINE__, "No Enough Memory!");
  }
  if (m_dev_word_bits == 16)
    m_flashapi_p->EvtLogWrite(
        "Warning: Mixed style for 16bit device has not been implemented yet. Only support remapping function under "
        "16bit mode.\n");
}

int BBMgr_PyrelleSkipType::BlockNumTranslate(u32 blk, u32* phys) {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s)
    phys[s] = blk < m_dev_blocks && m_dwBlockMap[s] ? m_dwBlockMap[s][blk] : kNoBlock;
  return 0;
}

u32 BBMgr_PyrelleSkipType::NumBlocksProgGet() { return m_img_blocks < m_dev_blocks ? m_img_blocks : m_dev_blocks; }

int BBMgr_PyrelleSkipType::BadBlocksReadNotify() {
  if (m_refusal) return sp::RefuseAll(m_flashapi_p, m_refusal);
  const int result = BadBlockMgr::BadBlocksReadNotify();
  if (result) return result;
  bool alive = true;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!m_dwBlockMap[s]) continue;
    for (u32 b = 0; b < m_dev_blocks; ++b) m_dwBlockMap[s][b] = kNoBlock;
    const sp::List list = sp::ListOf(*this, s);
    sp::Placer placer(m_dwBlockMap[s], m_dev_blocks, list);
    for (u32 i = 0; i < 2; ++i) {
      const u32 start = m_dwDevicePartitionStartBlock[i], end = m_dwDevicePartitionEndBlock[i];
      m_BadBlksInPartition[s][i] = sp::CountListed(list, start, end);
      if (m_BadBlksInPartition[s][i] > m_dwPartitionMaxBad[i] &&
          !sp::FailShortage(m_flashapi_p, "Not enough blocks in partition %d on skt %d \n", i, s))
        alive = false;
      // The file system's logical blocks start at 4, right after the boot image.
      const u32 first_logical = i == 0 ? start : start - kBootImageBlocks;
      placer.Begin(start);
      for (u32 k = first_logical; k < first_logical + (end - start + 1); ++k) placer.Normal(k);
    }
  }
  return alive ? 0 : 1;
}

BBM_REGISTER_SCHEME("Mixed style Multiple Partition", 0xCB, "..\\BBMgr_PyrelleSkipType",
                    &BBMgr_PyrelleSkipType::Construct)
