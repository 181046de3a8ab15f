// What the GBBM v2.2 members share (the TLR image format, OBRI and ZEB file
// schemes): six special blocks per socket, their translation, the area
// settings and checks, the control pages of kinds 0 to 5 (and 6 where a member
// has it), the v2.2 spare forms and the special pages of 512-word main areas.
// Members keep the model's members under the same names.
#pragma once
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "bbm/replacement/Gbbm2Model.h"
#include "bbm/replacement/GbbmPageAssembly.h"
#include "bbm/replacement/GbbmPartitions.h"
#include "bbm/PseudoWindow.h"
#include "ose.h"

namespace gbbm22 {

constexpr u32 kSpecials = 6;
constexpr u32 kXsrPartiVersion = 0x00011000;

template <class S>
gbbm::SpecialBlocks SpecialsOf(S& s) {
  return {.low = {s.m_first_rsv_blk, s.m_second_rsv_blk, s.m_first_UPCB_blk, s.m_second_UPCB_blk},
          .n_low = 4,
          .high = {s.m_first_LPCB_blk, s.m_second_LPCB_blk},
          .n_high = 2};
}

template <class S>
gbbm::PartitionArrays PartitionsOf(S& s) {
  return {s.m_dwDevicePartitionID, s.m_dwDevicePartitionAttribute, s.m_dwDevicePartitionStart,
          s.m_dwDevicePartitionLength};
}

// The unlocked-area value and the bad-block limit, read before the framework
// sizes its lists from the limit (an RBA too small for it is refused later).
template <class S>
void ReadLimit(S& s) {
  s.SFValueGetPrivate("Unlocked area: Start block", &s.m_unlocked_value, __LINE__, s.File());
  u32 rba = 0;
  s.SFValueGetPrivate(BadBlockMgr::m_spec_func_RBA_size, &rba, __LINE__, s.File());
  s.m_blk_bad_max = rba >= kSpecials ? rba - kSpecials : 0;
}

template <class S>
void ReadAreas(S& s) {
  const char* f = s.File();
  s.SFValueGetPrivate(BadBlockMgr::m_spec_func_RBA_start, &s.m_usRBAStartNo, __LINE__, f);
  s.SFValueGetPrivate(BadBlockMgr::m_spec_func_RBA_size, &s.m_usRBABlkAmount, __LINE__, f);
  s.SFValueGetPrivate(BadBlockMgr::m_spec_func_UBA_start, &s.m_usUBAStartNo, __LINE__, f);
  gbbm::LogAreas(s.m_flashapi_p, gbbm2::AreasOf(s));
  s.m_UnlockedAreaStartBlk = s.m_unlocked_value;
  gbbm::LogUnlockedStart(s.m_flashapi_p, gbbm2::AreasOf(s));
}

// Special pages are built for 512 words, and for 1024 or 2048 words of exactly
// four sectors; 256 words are under development.
template <class S>
gbbm2::PageForm SpecialPageForm(const S& s) {
  const bool large = s.m_page_size == 1024 || s.m_page_size == 2048;
  if (s.m_page_size == 512 || (large && gbbm::FourSectorPage(gbbm2::ShapeOf(s)))) return gbbm2::PageForm::kBuilt;
  return s.m_page_size == 256 ? gbbm2::PageForm::kUnderDevelopment : gbbm2::PageForm::kNotDefined;
}

// The seven checks, the special pages' main area, the data blocks and the six
// special logical blocks selected for erase and program; a refused layout
// builds and selects nothing.
template <class S>
void CheckAndSelect(S& s) {
  const char* r = gbbm::CheckAreas(gbbm2::AreasOf(s), kSpecials, s.File(), __LINE__);
  const char* pages = gbbm2::RefusePageForm(s, SpecialPageForm(s));
  if (!s.m_refusal) s.m_refusal = r ? r : pages;
  s.m_DataBlkAmount = s.m_refusal ? 0 : gbbm::DataBlockCount(gbbm2::AreasOf(s));
  if (!s.m_refusal) gbbm::SelectAlways(s.m_flashapi_p, s.m_DataBlkAmount, s.m_DataBlkAmount + kSpecials);
}

// Listed blocks below `keep_below` (a member's boot area) get no replacement.
template <class S>
u32 CalculateReplacementBlks(S& s, u32 keep_below = 0) {
  int result = 0;
  for (int i = 0; i < MAX_SOCKET_NUM; ++i) {
    bool passed = false;
    result |= gbbm::ReplaceOnSocket(s, i, gbbm2::AreasOf(s), SpecialsOf(s), s.File(), __LINE__, &passed, keep_below);
    if (passed)
      ose::dbgprintf(" m_first_UPCB_blk[%d] = %d m_first_LPCB_blk[%d] = %d\n", i,
                     static_cast<int>(s.m_first_UPCB_blk[i]), i, static_cast<int>(s.m_first_LPCB_blk[i]));
  }
  return static_cast<u32>(result);
}

template <class S>
int BlockNumTranslate(S& s, u32 logical, u32* phys) {
  if (s.NumBlocksProgGet() < logical) bbm_err::Raise(s.File(), bbm_err::kNoBlock, __LINE__);
  if (logical < s.m_DataBlkAmount) {
    gbbm::TranslateData(s, gbbm2::AreasOf(s), logical, phys, s.File(), __LINE__);
    return 0;
  }
  const u32 d = logical - s.m_DataBlkAmount;
  if (d >= kSpecials) {
    bbm_err::Raise(s.File(), bbm_err::kNoBlock, __LINE__);
    return 0;
  }
  const u32* blocks[kSpecials] = {s.m_first_rsv_blk, s.m_second_rsv_blk, s.m_first_UPCB_blk,
                                  s.m_second_UPCB_blk, s.m_first_LPCB_blk, s.m_second_LPCB_blk};
  for (int i = 0; i < MAX_SOCKET_NUM; ++i) phys[i] = blocks[d][i];
  return 0;
}

// Spare bytes of a control page by main-area size and bus width: GBBM2's,
// with the FE bytes of the v2.2 form on a 16-bit bus with 512 words.
template <class S>
void SpareFor(S& s, u8* page, unsigned char kind) {
  gbbm2::SpareFor(s, page, kind);
  if (s.m_page_size != 512 || s.Spare512Values()) return;
  u8* spare = page + s.m_mainarea_sz_bytes;
  for (u32 b : {5u, 21u})
    if (b < s.m_spare_sz_bytes) spare[b] = 0xFE;
}

// How a member writes its control pages.
struct PageForm {
  u32 map_limit;        // listed blocks that fail the socket
  u32 map_sectors;      // sectors of a replacement map
  u32 part_count;       // entries of the partition page
  bool lpcb_names_first;  // LOCKPCHD names the first LPCB (else the second)
  u32 version = kXsrPartiVersion;  // of the partition page
  u32 locked_from = 0;             // first block the locked map takes
};

// The partition record from the entries, start and length in blocks when
// "Partition Table Format start size" says they are given in bytes. That
// setting is read here, after the scan's list checks: without it every socket
// is failed and the answer is false.
template <class S>
bool PutPartitionRecord(S& s) {
  const gbbm::PartitionArrays parts = PartitionsOf(s);
  const u32 block_bytes = s.m_pages_per_blk * s.m_mainarea_sz_bytes;
  for (u32 i = 0; i < s.m_partition_num; ++i) {
    u32 in_bytes = 0;
    s.SFValueGetPrivate("Partition Table Format start size", &in_bytes, __LINE__, s.File());
    gbbm::PutPartitionEntry(s.m_PartitionRecord, parts, i, in_bytes ? block_bytes : 0);
  }
  if (!s.MissingSetting()[0]) return true;
  s.RefuseAllSockets(s.MissingSetting());
  return false;
}

// The control pages of every socket, after the replacements; a member with
// seven kinds (S::kKinds) adds the second ULOCKPCH header and its info page.
template <class S>
u32 Generate(S& s, const PageForm& form) {
  u32 result = s.CalculateReplacementBlks();
  if (result) return result;
  const gbbm::Areas a = gbbm2::AreasOf(s);
  const u32 main = s.m_mainarea_sz_bytes;
  for (int i = 0; i < MAX_SOCKET_NUM; ++i) {
    u8* bufs[7] = {s.m_ULockPCBBuf[i], s.m_PartInfoBuf[i], s.m_LockPCBBuf[i], s.m_UnlockedMapBuf[i],
                   s.m_LockedMapBuf[i], nullptr, nullptr};
    if constexpr (S::kKinds == 7) {
      bufs[gbbm::kUnlockedHeader2] = s.m_ULockPCB2Buf[i];
      bufs[gbbm::kInfoPage] = s.m_EZEBInfoBuf[i];
    }
    for (unsigned char k : {gbbm::kUnlockedMap, gbbm::kLockedMap, gbbm::kPartInfo, gbbm::kInfoPage})
      if (k < S::kKinds) std::memset(bufs[k], 0xFF, s.m_pcb_buf_size);
    if (gbbm2::FailsMapLimit(s, i, form.map_limit, result)) continue;
    for (unsigned char k = 0; k < S::kKinds; ++k) {
      u8* b = bufs[k];
      switch (k) {
        case gbbm::kUnlockedHeader:
          gbbm::PutHeader(b, "ULOCKPCH", s.m_second_UPCB_blk[i]);
          break;
        case gbbm::kPartInfo:
          gbbm::PutXsrParti(b, main, form.version, form.part_count, s.m_PartitionRecord);
          break;
        case gbbm::kLockedHeader:
          gbbm::PutHeader(b, "LOCKPCHD", form.lpcb_names_first ? s.m_first_LPCB_blk[i] : s.m_second_LPCB_blk[i]);
          break;
        case gbbm::kUnlockedMap:
          gbbm::PutMap(s, i, b, main, form.map_sectors, gbbm::kMapTag, a.unlocked_start, a.rba_start, a.rba_start);
          break;
        case gbbm::kLockedMap:
          gbbm::PutMap(s, i, b, main, form.map_sectors, gbbm::kMapTag, form.locked_from, a.unlocked_start,
                       a.rba_start);
          break;
        case gbbm::kUnlockedHeader2:
          gbbm::PutHeader(b, "ULOCKPCH", s.m_first_UPCB_blk[i]);
          break;
        default:
          if constexpr (S::kKinds == 7) s.PutInfoPage(b);
      }
      SpareFor(s, b, k);
      gbbm::ToImageOrder(s, b, s.m_pcb_buf_size);
    }
  }
  return result;
}

// The first steps of a page request: the range check and a data block's image
// page; a block past the six special ones gets an erased page. True when the
// page was served; else *d is the special block.
template <class S>
bool DataPage(S& s, u32 blk, u32 page, BadBlockMgr::DATA_MODE_E& mode, u8* data[4], ImagePageInfo& info, u32* d) {
  if (s.NumBlocksProgGet() < blk || s.m_pages_per_blk < page) bbm_err::Raise(s.File(), bbm_err::kNoBlock, __LINE__);
  if (blk < s.m_DataBlkAmount) {
    s.BadBlockMgr::PageDataGet(blk, page, mode, data, info);
    return true;
  }
  *d = blk - s.m_DataBlkAmount;
  if (*d >= kSpecials || s.m_refusal) {
    if (*d >= kSpecials) bbm_err::Raise(s.File(), bbm_err::kNoBlock, __LINE__);
    gbbm2::HandOut(mode, data, BadBlockMgr::DATA_MODE_COMMON, s.m_refusal ? nullptr : s.m_ErasedPageBuf.get());
    return true;
  }
  return false;
}

// Special pages of a 512-word main area, d = 2 to 5: the buffers themselves on
// an 8-bit bus, their first sector doubled in the assembly buffer on a 16-bit bus.
template <class S>
void Page512(S& s, u32 d, u32 page, BadBlockMgr::DATA_MODE_E& mode, u8* data[4]) {
  gbbm2::HandOut(mode, data, BadBlockMgr::DATA_MODE_PER_DUT, s.m_ErasedPageBuf);
  if (d != 2 && d != 4) return;
  const bool locked = d == 4;
  const bool wide = s.m_bus_width != 8;
  if (wide && page >= 4) {
    mode = BadBlockMgr::DATA_MODE_COMMON;
    return;
  }
  for (int i = 0; i < MAX_SOCKET_NUM; ++i) {
    u8* src = nullptr;
    if (wide ? page == 0 : page < 2)
      src = locked ? s.m_LockPCBBuf[i] : s.m_ULockPCBBuf[i];
    else if (wide ? page == 1 : page < 4)
      src = locked ? static_cast<u8*>(s.m_PartInfoBuf[i]) : nullptr;
    else
      src = locked ? s.m_LockedMapBuf[i] : s.m_UnlockedMapBuf[i];
    if (!src) continue;
    if (!wide) {
      data[i] = src;
      continue;
    }
    gbbm::Doubled512(s.m_PageAsmBuf[i], src, s.m_pcb_buf_size);
    data[i] = s.m_PageAsmBuf[i];
  }
}

// The large special pages of the ZEB file form, d = 2 and 4, pages 0 and 1:
// the header page (the LPCB's with the partition page) and the map page, its
// sectors 2 and 3 from `empty` when given; the other pages erased.
template <class S>
void ZebLargePage(S& s, u32 d, u32 page, BadBlockMgr::DATA_MODE_E& mode, u8* data[4], const u8* empty) {
  gbbm2::HandOut(mode, data, BadBlockMgr::DATA_MODE_PER_DUT, s.m_ErasedPageBuf);
  if (page >= 2 || (d != 2 && d != 4)) return;
  const bool locked = d == 4;
  const gbbm::PageShape g = gbbm2::ShapeOf(s);
  for (int i = 0; i < MAX_SOCKET_NUM; ++i) {
    if (page == 0)
      gbbm::ZebHeaderPage(s.m_PageAsmBuf[i], g, locked ? s.m_LockPCBBuf[i] : s.m_ULockPCBBuf[i],
                          locked ? s.m_PartInfoBuf[i].get() : nullptr);
    else
      gbbm::ZebMapPage(s.m_PageAsmBuf[i], g, locked ? s.m_LockedMapBuf[i] : s.m_UnlockedMapBuf[i], empty);
    data[i] = s.m_PageAsmBuf[i];
  }
}

// The streaming path's second look at a per-socket page: one of the pages
// built into its window.
template <class S>
void IntoPseudoWindow(S& s, BadBlockMgr::DATA_MODE_E mode, u8* data[4], ImagePageInfo& info) {
  if (mode == BadBlockMgr::DATA_MODE_PER_DUT && pseudo_window::Is(info)) pseudo_window::Fill(info, data, s.m_page_sz_bytes);
}

// A page request: data blocks, then the special pages by main-area size; a
// large main area (1024 or 2048 words, four sectors) is served by `large`(d).
template <class S, class Large>
int ServePage(S& s, u32 blk, u32 page, BadBlockMgr::DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info,
              Large large) {
  u32 d = 0;
  if (DataPage(s, blk, page, mode, data, info, &d)) return 0;
  if (d < 2) gbbm2::HandOut(mode, data, BadBlockMgr::DATA_MODE_COMMON, s.m_ErasedPageBuf);
  const gbbm2::PageForm form = SpecialPageForm(s);
  if (form != gbbm2::PageForm::kBuilt) {
    // The errors for every special page; the erased pages of d = 0 and 1 stay
    // (per socket), the others get none.
    gbbm2::NoPage(s, mode, data, form == gbbm2::PageForm::kUnderDevelopment);
    if (d < 2) gbbm2::HandOut(mode, data, BadBlockMgr::DATA_MODE_PER_DUT, s.m_ErasedPageBuf);
  } else if (d >= 2) {
    if (s.m_page_size != 512)
      large(d);
    else
      Page512(s, d, page, mode, data);
  }
  IntoPseudoWindow(s, mode, data, info);
  return 0;
}

}  // namespace gbbm22
