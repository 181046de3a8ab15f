#include "bbm/skip/BBMgr_PyrelleSkipType.h"

#include "bbm/skip/SkipPartition.h"
#include "ose.h"

using namespace AlgorithmTypes;
namespace sp = skip_partition;

BBM_REGISTER_SCHEME("Mixed style Multiple Partition", 0xCB, "..\\BBMgr_PyrelleSkipType",
                    &BBMgr_PyrelleSkipType::Construct)

namespace {
const char kLengthSetting[] = "Pyrelle FileSystem Partition Length";
constexpr u32 kBootBlocks = 8;
constexpr u32 kBootImageBlocks = 4;
}  // namespace

BBMgr_PyrelleSkipType::~BBMgr_PyrelleSkipType() { ose::dbgprintf("BBMgr_PyrelleSkipType: dtor\n"); }

BadBlockMgr* BBMgr_PyrelleSkipType::Construct(BB_SCHEME_PARAMS* params) {
  return PlaceScheme<BBMgr_PyrelleSkipType>(params);
}

void BBMgr_PyrelleSkipType::AfterPlacement() {
  BBMgr_Skip::AfterPlacement();
  ose::dbgprintf("BBMgr_PyrelleSkipType: construct\n");
}

const char* BBMgr_PyrelleSkipType::File() const { return kSchemeFile; }

void BBMgr_PyrelleSkipType::Refuse(u32 code, int line, const char* reason) {
  SchemeRaise(code, line, reason);
  if (!m_refusal) m_refusal = reason;
}

void BBMgr_PyrelleSkipType::Initialize() {
  BBMgr_Skip::Initialize();
  ose::dbgprintf("*******StdNand was built at %s*******************\n", __DATE__ " " __TIME__);
  u32 length = 0;
  if (!SFValueGetPrivate(kLengthSetting, &length, static_cast<u16>(__LINE__), kSchemeFile)) {
    if (!m_refusal) m_refusal = "Missing parameter: Pyrelle FileSystem Partition Length";
    return;
  }
  // The file-system blocks must fit behind the boot partition.
  if (m_dev_blocks < kBootBlocks || length > m_dev_blocks - kBootBlocks)
    return Refuse(bbm_err::kParameter, __LINE__, "Parameter out of range: Pyrelle FileSystem Partition Length ");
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

  for (HostMem<u32>& map : m_dwBlockMap)
    if (!sp::AllocMap(map, m_flashapi_p, m_dev_blocks)) return Refuse(bbm_err::kParameter, __LINE__, "No Enough Memory!");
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
  if (m_refusal) return RefuseAllSockets(m_refusal);
  const int result = BadBlockMgr::BadBlocksReadNotify();
  if (result) return result;
  bool alive = true;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!m_dwBlockMap[s]) continue;
    sp::ClearMap(m_dwBlockMap[s], m_dev_blocks);
    sp::Placer placer(m_dwBlockMap[s], *this, s);
    for (u32 i = 0; i < 2; ++i) {
      const u32 start = m_dwDevicePartitionStartBlock[i], end = m_dwDevicePartitionEndBlock[i];
      m_BadBlksInPartition[s][i] = ListedIn(s, start, u64{end} + 1);
      if (m_BadBlksInPartition[s][i] > m_dwPartitionMaxBad[i] &&
          !sp::FailShortage(*this, "Not enough blocks in partition %d on skt %d \n", i, s))
        alive = false;
      // The file system's logical blocks start at 4, right after the boot image.
      const u32 first_logical = i == 0 ? start : start - kBootImageBlocks;
      placer.Begin(start);
      for (u32 k = first_logical; k < first_logical + (end - start + 1); ++k) placer.Normal(k);
    }
  }
  return alive ? 0 : 1;
}
