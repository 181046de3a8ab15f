// The TLR image format scheme and its OBRI copy: partition entries from
// "NumOfPartEntry", the EZEB information, the 28 page buffers laid into the
// host's work space, and their special pages for large main areas.
#pragma once
#include <cstring>

#include "ByteOrder.h"
#include "bbm/replacement/Gbbm22Model.h"

namespace gbbm22 {

constexpr char kNoWorkSpace[] = "Work Space not large enough, check Database !!!";
constexpr char kTooManyEntries[] = "Parameter out of range: NumOfPartEntry ";

template <class S>
void InitializePartInfo(S& s) {
  s.SFValueGetPrivate("NumOfPartEntry", &s.m_NumOfPartEntry, __LINE__, s.File());
  // The arrays, the record and the page hold 31 entries: more is refused and
  // nothing past them is read.
  if (s.m_NumOfPartEntry > gbbm::kMaxPartitions) {
    bbm_err::Raise(s.File(), bbm_err::kParameter, __LINE__, kTooManyEntries);
    s.m_refusal = kTooManyEntries;
  }
  gbbm::ReadPartitionEntries(s, PartitionsOf(s), s.m_NumOfPartEntry, s.File());
}

// The 28 slots, laid once into a work space that holds them all; the heap
// buffers, taken once. All erased at every Initialize.
template <class S>
const char* PrepareBuffers(S& s) {
  void* base = nullptr;
  const u32 have = s.m_flashapi_p->WorkSpaceGet(&base);
  s.m_pcb_buf_size = s.m_dev_word_size * (s.m_page_size + s.m_spare_sz);
  if (!base || u64{have} < u64{S::kSlots} * s.m_pcb_buf_size) {
    bbm_err::Raise(s.File(), bbm_err::kWorkSpace, __LINE__, kNoWorkSpace);
    return kNoWorkSpace;
  }
  unsigned char** kinds[7] = {s.m_ULockPCBBuf,    s.m_PartInfoBuf, s.m_UnlockedMapBuf, s.m_LockedMapBuf,
                              s.m_LockPCBBuf,     s.m_EZEBInfoBuf, s.m_ULockPCB2Buf};
  if (!s.m_ULockPCBBuf[0]) {
    unsigned char* slot = static_cast<unsigned char*>(base);
    for (auto* bufs : kinds)
      for (int i = 0; i < MAX_SOCKET_NUM; ++i, slot += s.m_pcb_buf_size) bufs[i] = slot;
  }
  std::memset(s.m_ULockPCBBuf[0], 0xFF, u64{S::kSlots} * s.m_pcb_buf_size);
  bool ok = true;
  const auto prepare = [&](HostMem<unsigned char>& b, u32 bytes) {
    if (!b) b.Alloc(s.m_flashapi_p, bytes);
    if (b)
      std::memset(b, 0xFF, bytes);
    else
      ok = false;
  };
  for (auto& b : s.m_PageAsmBuf) prepare(b, s.m_pcb_buf_size);
  prepare(s.m_PartitionRecord, gbbm::kPartitionRecordBytes);
  prepare(s.m_ErasedPageBuf, s.m_pcb_buf_size);
  if (ok) return nullptr;
  bbm_err::Raise(s.File(), bbm_err::kParameter, __LINE__, gbbm2::kNoMemory);
  return gbbm2::kNoMemory;
}

// Each text up to its terminator (at most 252 bytes), the rest of its field
// zero; an absent text leaves its field zero.
template <class S>
void ReadEzeb(S& s) {
  s.SFValueGetPrivate("EZEBID", &s.m_EZEBID, __LINE__, s.File());
  s.SFValueGetPrivate("EZEBSize", &s.m_EZEBSize, __LINE__, s.File());
  std::memset(s.m_EZEBInf, 0xFF, sizeof s.m_EZEBInf);
  const char* const names[2] = {"EZEBInf1", "EZEBInf2"};
  for (int f = 0; f < 2; ++f) {
    char text[257];
    std::memset(text, 0, sizeof text);
    s.m_flashapi_p->SFStringGet(names[f], text);
    text[sizeof text - 1] = '\0';
    unsigned char* field = s.m_EZEBInf + 252 * f;
    std::memset(field, 0, 252);
    std::memcpy(field, text, strnlen(text, 252));
  }
}

template <class S>
void Initialize(S& s) {
  s.m_refusal = nullptr;
  s.InitializePartInfo();
  ReadLimit(s);
  s.BadBlockMgr::Initialize();
  const char* buffers = PrepareBuffers(s);
  if (!s.m_refusal) s.m_refusal = buffers;
  ReadAreas(s);
  ReadEzeb(s);
  CheckAndSelect(s);
}

template <class S>
void PutInfoPage(const S& s, unsigned char* main) {
  if (s.m_mainarea_sz_bytes < 512) return;
  bo::PutLE32(main, s.m_EZEBID);
  bo::PutLE32(main + 4, s.m_EZEBSize);
  std::memcpy(main + 8, s.m_EZEBInf, 504);
}

template <class S>
u32 PCBBufferGenerate(S& s) {
  if (s.m_refusal) return 1;
  gbbm::PutPartitionRecord(s.m_PartitionRecord, PartitionsOf(s), s.m_NumOfPartEntry);
  return Generate(s, {255, 4, s.m_NumOfPartEntry, false});
}

template <class S>
void SetSpareAreaValuesLargeDW(S& s, unsigned char* spare, unsigned char kind) {
  gbbm::CheckKind(kind, gbbm::kInfoPage, s.File(), __LINE__);
  gbbm::PutSpareLarge(spare, s.m_spare_sz_bytes);
}

// A special page of d = 2 to 5 for 1024 or 2048 words: two coded pairs of
// sectors per page, or the erased page.
template <class S>
void PageLarge(S& s, u32 d, u32 page, BadBlockMgr::DATA_MODE_E& mode, unsigned char* data[4]) {
  gbbm2::HandOut(mode, data, BadBlockMgr::DATA_MODE_PER_DUT, s.m_ErasedPageBuf);
  const bool wide_page = s.m_page_size == 2048;
  if (page >= 2 || d == 5 || (d == 3 && !wide_page)) return;
  const gbbm::PageShape g = gbbm2::ShapeOf(s);
  for (int i = 0; i < MAX_SOCKET_NUM; ++i) {
    const unsigned char* first = nullptr;   // buffer of sectors 0-1
    const unsigned char* second = nullptr;  // buffer of sectors 2-3
    u32 second_at = 0;                      // byte of its 512-byte source
    if (page == 1) {
      first = second = d == 4 ? s.m_LockedMapBuf[i] : s.m_UnlockedMapBuf[i];
      second_at = gbbm::kSectorBytes;
    } else if (d == 4) {
      first = s.m_LockPCBBuf[i];
      second = s.m_PartInfoBuf[i];
    } else {
      first = d == 2 ? s.m_ULockPCBBuf[i] : s.m_ULockPCB2Buf[i];
      second = wide_page ? s.m_EZEBInfoBuf[i] : nullptr;
    }
    unsigned char* out = s.m_PageAsmBuf[i];
    std::memset(out, 0xFF, s.m_pcb_buf_size);
    gbbm::PutCodedPair(out, g, 0, first, first);
    gbbm::PutCodedPair(out, g, 1, second ? second + second_at : nullptr, second);
    data[i] = out;
  }
}

template <class S>
int PageDataGet(S& s, u32 blk, u32 page, BadBlockMgr::DATA_MODE_E& mode, unsigned char* data[4],
                ImagePageInfo& info) {
  return ServePage(s, blk, page, mode, data, info, [&](u32 d) { PageLarge(s, d, page, mode, data); });
}

}  // namespace gbbm22
