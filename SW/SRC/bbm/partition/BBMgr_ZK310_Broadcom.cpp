/*
 * Lays out partitions in the target's remapped block numbers and turns the chosen blocks back into
 * device blocks. BadBlocksReadNotify sets the window base, converts and sorts each socket's bad
 * blocks, and only then calls MapBlocks, which sees them through the WalkList overrides.
 * Initialize has to come first, as it allocates the converted lists.
 */
#include "bbm/partition/BBMgr_ZK310_Broadcom.h"

#include <algorithm>

#include "LM_Phapi.h"
#include "ose.h"

BBM_REGISTER_SCHEME("BroadCom XOR Remapping", 0x56, "..\\BBMgr_ZK310_Broadcom", &BBMgr_ZK310_Broadcom::Construct)

namespace {
// The remapped window ends at 512 MiB.
constexpr u64 kWindowEnd = 0x20000000u;
}  // namespace

const MPFModel::Variant BBMgr_ZK310_Broadcom::kVariant = {.file = kSchemeFile};

BBMgr_ZK310_Broadcom::~BBMgr_ZK310_Broadcom() { ose::dbgprintf("BBMgr_ZK310_Broadcom: dtor\n"); }

BadBlockMgr* BBMgr_ZK310_Broadcom::Construct(BB_SCHEME_PARAMS* params) {
  return PlaceScheme<BBMgr_ZK310_Broadcom>(params);
}

u64 BBMgr_ZK310_Broadcom::BlockBytes() const { return u64{m_page_size} * m_dev_word_size * m_pages_per_blk; }

u32 BBMgr_ZK310_Broadcom::WindowBase() const {
  const u64 device_bytes = BlockBytes() * m_dev_blocks;
  // For a device of exactly 128 MiB or 256 MiB, base plus size is 0x20000000, the window's end.
  if (device_bytes <= 0x08000000u) return 0x18000000u;
  if (device_bytes <= 0x10000000u) return 0x10000000u;
  return 0;
}

// Unsigned 32-bit byte addresses, as the target computes them.
u32 BBMgr_ZK310_Broadcom::ToRemapped(u32 d) const {
  const u64 b = BlockBytes();
  // A zero block size would divide by zero below, and one over 32 bits does not fit the target's
  // addresses.
  if (b == 0 || b > 0xFFFFFFFFu) return kNoBlock;
  const u32 addr = static_cast<u32>(u64{d} * b);
  // With 128 KiB blocks and base 0x18000000, device block 0 becomes (0x1FC00000 - 0x18000000) /
  // 0x20000 = 992. ToDeviceBlock undoes this in reverse order: add the base, then apply the
  // exclusive-or.
  return static_cast<u32>(((addr ^ kXor) - m_dwStartOffset) / b);
}

u32 BBMgr_ZK310_Broadcom::ToDeviceBlock(u32 c) const {
  const u64 b = BlockBytes();
  if (b == 0 || b > 0xFFFFFFFFu) return kNoBlock;
  const u32 addr = static_cast<u32>(u64{c} * b) + m_dwStartOffset;
  const u32 d = static_cast<u32>((addr ^ kXor) / b);
  // An address outside the device becomes kNoBlock, so callers never get a number at or past
  // m_dev_blocks.
  return d < m_dev_blocks ? d : kNoBlock;
}

void BBMgr_ZK310_Broadcom::Initialize() {
  MPFModel::Initialize();
  // Sized once, for the lists as the first Initialize made them.
  if (!m_remapped_len) m_remapped_len = m_bad_blk_list_len;
  for (auto& list : m_dwRemappedBadBlk) {
    if (list) continue;
    if (!list.Alloc(m_flashapi_p, m_remapped_len)) RaiseNoMemory(__LINE__);
  }
}

void BBMgr_ZK310_Broadcom::AfterPartitionsRead() {
  m_dwStartOffset = WindowBase();
  ose::dbgprintf("m_dev_blocks = %d, m_dwStartOffset = 0x%4X\n", static_cast<int>(m_dev_blocks), m_dwStartOffset);
}

int BBMgr_ZK310_Broadcom::BadBlocksReadNotify() {
  const int result = BadBlockMgr::BadBlocksReadNotify();
  if (result) return result;
  m_dwStartOffset = WindowBase();
  for (int d = 0; d < MAX_SOCKET_NUM; ++d) {
    // Cleared before the null test, so a socket without a list also ends with a count of 0.
    m_remapped_cnt[d] = 0;
    u32* out = m_dwRemappedBadBlk[d];
    if (!out) continue;
    // The list keeps its first allocated length, so a longer bad-block list is cut to fit.
    const u32 n = std::min(ListedCount(d), m_remapped_len);
    for (u32 k = 0; k < n; ++k) out[k] = ToRemapped(ListedBlock(d, k));
    // The exclusive-or changes the order: in the 128 KiB example, device blocks 0 and 32 become
    // 992 and 960. Sorting makes the list ascending again.
    std::sort(out, out + n);
    m_remapped_cnt[d] = n;
  }
  const int refused = MapBlocks();
  // Without its converted list a socket's bad blocks are unknown here: no block.
  for (int d = 0; d < MAX_SOCKET_NUM; ++d)
    if (!m_dwRemappedBadBlk[d] && m_dwBlockMap[d])
      for (u32 b = 0; b < m_dev_blocks; ++b) m_dwBlockMap[d][b] = kNoBlock;
  return refused;
}

MPFModel::Walk BBMgr_ZK310_Broadcom::PartitionWalk(u32 n) const {
  // Blocks at or past the window's end have no remapped address.
  const u64 b = BlockBytes();
  // b is tested first to keep the division from running on zero. With 128 KiB blocks the limit is
  // 4096: a Start of 4095 is inside, 4096 is not.
  const bool inside = b && m_dwDevicePartitionStartBlock[n] < kWindowEnd / b;
  return {inside, true, false};
}
