#include "bbm/mediatek/BBMgr_MTK_FDM45.h"

#include <cstdio>
#include <cstring>

#include "ByteOrder.h"
#include "bbm/mediatek/GetECCVal.h"
#include "bbm/mediatek/SetSpareAreaValues_Ver2.h"
#include "ose.h"

using namespace AlgorithmTypes;

BBM_REGISTER_SCHEME("MTK NAND FDM 4.5", 0x9D, "..\\BBMgr_MTK_FDM45", &BBMgr_MTK_FDM45::Construct)

namespace {
constexpr char kHeader[] = "MTK_FOTA_SUPER_BLOCK_HEADER_V01";
constexpr u32 kHeaderBytes = 31;
constexpr u32 kRangeEntry = 12;
constexpr u32 kSumBytes = 268;
}  // namespace

BBMgr_MTK_FDM45::~BBMgr_MTK_FDM45() { ose::dbgprintf("BBMgr_MTK_FDM45: dtor\n"); }

BadBlockMgr* BBMgr_MTK_FDM45::Construct(BB_SCHEME_PARAMS* params) { return PlaceScheme<BBMgr_MTK_FDM45>(params); }

const char* BBMgr_MTK_FDM45::File() const { return kSchemeFile; }

void BBMgr_MTK_FDM45::ReadPartitionFlags(u32 i, const char* prefix) {
  char name[48];
  std::snprintf(name, sizeof name, "%sMRFlag", prefix);
  SFValueGetPrivate(name, &m_dwPartitionMRFlag[i], __LINE__, kSchemeFile);
  std::snprintf(name, sizeof name, "%sMax blocks", prefix);
  SFValueGetPrivate(name, &m_dwPartitionMaxblocks[i], __LINE__, kSchemeFile);
}

void BBMgr_MTK_FDM45::ReadLayoutSettings() {
  SFValueGetPrivate("Version", &m_version, __LINE__, kSchemeFile);
  SFValueGetPrivate("Feature set", &m_Feature, __LINE__, kSchemeFile);
}

const char* BBMgr_MTK_FDM45::TagText(u32 i) const {
  return m_dwPartitionMRFlag[i] == 1 ? "ENFB" : m_dwPartitionMRFlag[i] == 2 ? "RESB" : nullptr;
}

void BBMgr_MTK_FDM45::SpareCode(const unsigned char* data, unsigned char* spare, bool pattern, int value) {
  if (m_version == 2)
    mtk::SetSpareAreaValues_Ver2(data, spare, pattern, value, m_page_size, m_spare_sz_bytes);
  else
    MTKFileTransModel::SpareCode(data, spare, pattern, value);
}

u32 BBMgr_MTK_FDM45::FirstNonCode() const {
  u32 e = 2;
  while (e < kParts && m_dwPartitionCodeFlag[e] == 1) ++e;
  // Partitions at or after the file-system partition are never code partitions.
  if (m_fs_present) {
    const u32 top = m_Codepart_num > 2 ? m_Codepart_num : 2;
    if (e > top) e = top;
  }
  return e;
}

u32 BBMgr_MTK_FDM45::FirstReserved(u32 e) const {
  u32 k = 2;
  while (k < e && m_dwPartitionMaxblocks[k] == 0) ++k;
  return k;
}

void BBMgr_MTK_FDM45::SelectMore() {
  if (Compatible()) return;
  // Partitions from E on before the file system get no blocks: withheld.
  const u32 e = FirstNonCode();
  if (e >= kParts || !Exists(e - 1)) return;
  for (u64 b = PartitionEnd(e - 1); b < m_FS_Start && b < m_dev_blocks; ++b)
    m_flashapi_p->SectorSelectSet(PROGRAM_SECTOR_OP, static_cast<u32>(b), false);
}

int BBMgr_MTK_FDM45::MapCodeArea(int dut, bool* failed) {
  if (Compatible()) return MTKFileTransModel::MapCodeArea(dut, failed);
  const u32 e = FirstNonCode();
  const u32 k = FirstReserved(e);
  u32 skipped_end = m_FS_Start;
  if (k < e && Exists(k) && m_dwPartitionStartBlock[k] < skipped_end) skipped_end = m_dwPartitionStartBlock[k];
  Skipped(dut, 0, skipped_end);
  // Each later partition starts from its predecessor's reserved blocks (or
  // right after its last block) and takes the good blocks upward.
  const u64 code_end = m_fs_present ? m_FS_Start : m_dev_blocks;
  int fault_part = -1;
  for (u32 p = k; p < e && fault_part < 0; ++p) {
    const u32 q = p - 1;
    if (!Exists(p) || !Exists(q)) continue;
    const u64 first = Phys(dut, m_dwPartitionStartBlock[q]);
    const u64 last = m_dwPartitionSize[q] ? Phys(dut, PartitionEnd(q) - 1) : first;
    u64 base = m_dwPartitionMaxblocks[q] ? first + m_dwPartitionMaxblocks[q] : last + 1;
    for (u64 a = m_dwPartitionStartBlock[p]; a < PartitionEnd(p) && a < code_end; ++a) {
      base = mtk::FirstGood(*this, dut, base);
      m_dwBlockMap[dut][a] = mtk::Entry(base++);
    }
  }
  // A partition that runs past its reserved blocks, into the next partition or
  // the file-system area, or off the device, cannot be laid out.
  for (u32 q = 0; q < e && fault_part < 0; ++q) {
    if (!Exists(q) || m_dwPartitionSize[q] == 0 || m_dwPartitionStartBlock[q] >= code_end) continue;
    const u64 first = Phys(dut, m_dwPartitionStartBlock[q]);
    const u64 last = Phys(dut, PartitionEnd(q) - 1);
    // Reserved blocks bound a partition whose successor starts from them.
    const bool past_reserve = q + 1 >= k && q + 1 < e && m_dwPartitionMaxblocks[q] && last >= first + m_dwPartitionMaxblocks[q];
    const bool past_area = last >= code_end || last == kNoBlock;
    if (past_reserve || past_area) fault_part = static_cast<int>(q);
  }
  if (fault_part < 0) return 0;
  char line[96];
  std::snprintf(line, sizeof line, "Partition %d runs out of its blocks, on DUT%d \n", fault_part + 1,
                static_cast<int>(SocketNumChange(static_cast<u32>(dut + 1))));
  *failed = true;
  return FailSocket(dut, line);
}

MTKFileTransModel::PageKind BBMgr_MTK_FDM45::KindOf(u32 blk, u32 page) const {
  if (blk == 0 && page == 0) return {Kind::kRecord, 0};
  if (blk >= m_FS_Start) return MTKFileTransModel::KindOf(blk, page);
  if (Compatible()) return MTKFileTransModel::KindOf(blk, page);
  if (blk == m_dwPartitionStartBlock[1] && page <= 2)
    return {page == 0 ? Kind::kSuperHeader : page == 1 ? Kind::kSuperRanges : Kind::kSuperTable, 0};
  return BlockAddressKind(blk, page);
}

bool BBMgr_MTK_FDM45::Build(const PageKind& k, u32 blk, u32 page, int dut, unsigned char* buf) {
  switch (k.kind) {
    case Kind::kSuperHeader:
      std::memcpy(buf, kHeader, kHeaderBytes);
      return false;
    case Kind::kSuperRanges: {
      bo::PutLE32(buf + 4, m_Codepart_num - 2);
      for (u32 p = 2; p < kParts; ++p) {
        unsigned char* e = buf + 8 + kRangeEntry * (p - 2) + (p >= 12 ? 16 : 0);
        u32 first = 0, last = 0, reserved = 0;
        if (p < m_Codepart_num) {
          first = Phys(dut, m_dwPartitionStartBlock[p]);
          last = m_dwPartitionSize[p] ? Phys(dut, PartitionEnd(p) - 1) : first;
          reserved = m_dwPartitionMaxblocks[p] ? first + m_dwPartitionMaxblocks[p] - 1 : last;
        }
        bo::PutLE32(e, first);
        bo::PutLE32(e + 4, last);
        bo::PutLE32(e + 8, reserved);
      }
      std::memset(buf + 128, 0xFF, 16);
      std::memset(buf + 192, 0, kSumBytes - 192);
      u32 sum = 0;
      for (u32 w = 0; w < kSumBytes; w += 4) sum += bo::GetLE32(buf + w);
      bo::PutLE32(buf + kSumBytes, sum);
      return true;
    }
    case Kind::kSuperTable:
      BuildPartitionTable(2, m_Codepart_num - 2, 4, dut, buf);
      return true;
    default:
      return MTKFileTransModel::Build(k, blk, page, dut, buf);
  }
}
