/*
 * Adapts the shared RFN model to images whose last code partition may be a B-Image. CheckImages
 * settles the U-Image index, which SpaceImageRecord later writes out beside the B-Image range.
 * ExRecord patches one buffer anew for each page, so AfterExHeaderSettings has to allocate it
 * first.
 */
#include "bbm/mediatek/BBMgr_MTK_RFN_V306.h"

#include <cstring>

#include "ose.h"

BBM_REGISTER_SCHEME("MTK RFN/TB4/DU7 Style V306", 0xB9, "..\\BBMgr_MTK_RFN_V306", &BBMgr_MTK_RFN_V306::Construct)

namespace {
constexpr char kBImage[] = "B-Image is not the last code image";
constexpr char kUImage[] = "U-Image is not the last code image";
}  // namespace

BBMgr_MTK_RFN_V306::~BBMgr_MTK_RFN_V306() { ose::dbgprintf("BBMgr_MTK_RFN_V306: dtor\n"); }

BadBlockMgr* BBMgr_MTK_RFN_V306::Construct(BB_SCHEME_PARAMS* params) {
  return PlaceScheme<BBMgr_MTK_RFN_V306>(params);
}

const char* BBMgr_MTK_RFN_V306::File() const { return kSchemeFile; }

void BBMgr_MTK_RFN_V306::NewDevicesNotify() {
  MTKRfnModel::NewDevicesNotify();
  if (Fmd5()) ResetRemapRecords();
}

void BBMgr_MTK_RFN_V306::AfterExHeaderSettings() {
  // Filled only when freshly allocated; a buffer kept from an earlier call is reused as it is.
  if (!m_ex_header_data && m_ex_header_data.Alloc(m_flashapi_p, kExBytes))
    std::memset(m_ex_header_data, 0xFF, kExBytes);
  if (!m_ex_header_data) Refuse("Not Enough Available Memory.", 0, true);
}

bool BBMgr_MTK_RFN_V306::LastIsBImage() const {
  const u32 n = m_num_code_partitions;
  // The test for n > 0 comes first because n - 1 would wrap for an image without code partitions.
  return n > 0 && (m_dwPartitionAttribute[n - 1] & 0x80u) != 0;
}

void BBMgr_MTK_RFN_V306::CheckImages() {
  m_uImageIdx = -1;
  // The list and space pages name a U-Image only beside a B-Image in the last
  // place: images laid out otherwise are refused.
  for (u32 i = 0; i + 1 < m_num_code_partitions; ++i) {
    if (m_dwPartitionAttribute[i] & 0x80u) Refuse(kBImage, 0, true);
    if (!(m_dwPartitionAttribute[i] & 0x10u)) continue;
    if (LastIsBImage())
      m_uImageIdx = static_cast<int>(i);
    else
      Refuse(kUImage, 0, true);
  }
}

void BBMgr_MTK_RFN_V306::ExRecord(int dut, u32 from, u8* out) {
  // Built afresh for each page from the image's own record; the host's
  // window is never written.
  if (!m_ex_header_data) {
    std::memset(out, 0xFF, kExBytes);
    return;
  }
  PatchedExRecord(dut, from, m_ex_header_data);
  std::memcpy(out, m_ex_header_data, kExBytes);
}

// A last B-Image is not listed: five partitions ending in one give 4.
u32 BBMgr_MTK_RFN_V306::ListedCodeParts() const { return m_num_code_partitions - (LastIsBImage() ? 1u : 0u); }

void BBMgr_MTK_RFN_V306::SpaceImageRecord(int dut, u8* at) const {
  // U-Image range in bytes 0 to 7, B-Image range in 8 to 15; an absent one stays 0xFF.
  std::memset(at, 0xFF, 16);
  const u32 n = ListedCodeParts();
  if (m_uImageIdx > 0 && static_cast<u32>(m_uImageIdx) < n) PutRange(dut, static_cast<u32>(m_uImageIdx), at);
  if (LastIsBImage()) PutRange(dut, m_num_code_partitions - 1, at + 8);
}
