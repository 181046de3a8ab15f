// The GBBM2 model shared by its members (Samsung GBBM2 and GBBM2_UPCB): the
// settings and their checks, the three special blocks, the translation, the
// PCB pages and the page service for 512-word and large main areas. Each
// member keeps the model's members under the same names; a member adds its
// own settings in ReadVariantSettings and chooses its 512-word spare values
// with Spare512Values.
#pragma once
#include <cstdio>
#include <cstring>
#include <type_traits>

#include "bbm/BadBlockMgr.h"
#include "bbm/replacement/GbbmAreas.h"
#include "bbm/replacement/GbbmPageForm.h"
#include "bbm/replacement/GbbmPcbPages.h"
#include "bbm/replacement/GbbmReplacement.h"
#include "ose.h"

namespace gbbm2 {

constexpr u32 kSpecials = 3;
constexpr u32 kMapLimit = 128;  // listed blocks that no longer fit one map sector
constexpr char kNoMemory[] = "No Enough Memory!";
constexpr char kUnderDevelopment[] = "Under development.";
constexpr char kNoSpareForm[] = "Not defined spare area.";

template <class S>
gbbm::Areas AreasOf(const S& s) {
  return {s.m_dev_blocks, s.m_img_blocks, s.m_usRBAStartNo, s.m_usRBABlkAmount, s.m_usUBAStartNo,
          s.m_UnlockedAreaStartBlk};
}

template <class S>
gbbm::PageShape ShapeOf(const S& s) {
  return {s.m_mainarea_sz_bytes, s.m_pcb_buf_size};
}

inline void HandOut(BadBlockMgr::DATA_MODE_E& mode, unsigned char* data[4], BadBlockMgr::DATA_MODE_E m,
                    unsigned char* p) {
  mode = m;
  for (int i = 0; i < MAX_SOCKET_NUM; ++i) data[i] = p;
}

// A main area the model does not build: 552 with its text (answered).
template <class S>
const char* RaiseNoPage(S& s, bool under_development) {
  if (under_development) {
    bbm_err::Raise(s.File(), bbm_err::kFailed, __LINE__, kUnderDevelopment);
    return kUnderDevelopment;
  }
  ose::dbgprintf("m_page_size = %d\n", static_cast<int>(s.m_page_size));
  bbm_err::Raise(s.File(), bbm_err::kFailed, __LINE__, kNoSpareForm);
  return kNoSpareForm;
}

// A member whose special pages cannot be built on this main area cannot keep
// its replacement record on any socket: its page text is raised once here
// and answered as the refusal (null when the pages are built).
template <class S>
const char* RefusePageForm(S& s, PageForm form) {
  return form == PageForm::kBuilt ? nullptr : RaiseNoPage(s, form == PageForm::kUnderDevelopment);
}

// The page buffers, taken once and erased at every Initialize.
template <class S>
bool PrepareBuffers(S& s) {
  s.m_pcb_buf_size = s.m_dev_word_size * (s.m_page_size + s.m_spare_sz);
  HostMem<unsigned char>* per_dut[] = {s.m_ULockPCBBuf, s.m_PartInfoBuf, s.m_LockPCBBuf, s.m_UnlockedMapBuf,
                                       s.m_LockedMapBuf, s.m_PageAsmBuf};
  bool ok = true;
  const auto prepare = [&](HostMem<unsigned char>& b) {
    if (!b) b.Alloc(s.m_flashapi_p, s.m_pcb_buf_size);
    if (b)
      std::memset(b, 0xFF, s.m_pcb_buf_size);
    else
      ok = false;
  };
  for (HostMem<unsigned char>* bufs : per_dut)
    for (int i = 0; i < MAX_SOCKET_NUM; ++i) prepare(bufs[i]);
  prepare(s.m_ErasedPageBuf);
  return ok;
}

// Whether a member reads the two OS settings (it names them).
template <class S, class = void>
struct ReadsOsSettings : std::false_type {};
template <class S>
struct ReadsOsSettings<S, std::void_t<decltype(S::m_OS_startblk_str)>> : std::true_type {};

template <class S>
void Initialize(S& s) {
  const char* f = s.File();
  s.SFValueGetPrivate("Unlocked area: Start block", &s.m_unlocked_value, __LINE__, f);
  // The lists are sized from the limit, so it is set before the framework's
  // Initialize; an RBA too small for it is refused below.
  u32 rba = 0;
  s.SFValueGetPrivate(BadBlockMgr::m_spec_func_RBA_size, &rba, __LINE__, f);
  s.m_blk_bad_max = rba >= kSpecials ? rba - kSpecials : 0;
  s.BadBlockMgr::Initialize();
  const bool buffers = PrepareBuffers(s);
  if (!buffers) bbm_err::Raise(f, bbm_err::kParameter, __LINE__, kNoMemory);
  s.SFValueGetPrivate(BadBlockMgr::m_spec_func_RBA_start, &s.m_usRBAStartNo, __LINE__, f);
  s.SFValueGetPrivate(BadBlockMgr::m_spec_func_RBA_size, &s.m_usRBABlkAmount, __LINE__, f);
  s.SFValueGetPrivate(BadBlockMgr::m_spec_func_UBA_start, &s.m_usUBAStartNo, __LINE__, f);
  gbbm::LogAreas(s.m_flashapi_p, AreasOf(s));
  if constexpr (ReadsOsSettings<S>::value) {
    u32 unused = 0;
    s.SFValueGetPrivate(S::m_OS_startblk_str, &unused, __LINE__, f);
    s.SFValueGetPrivate(S::m_OS_numblks_str, &unused, __LINE__, f);
  }
  s.m_UnlockedAreaStartBlk = s.m_unlocked_value;
  gbbm::LogUnlockedStart(s.m_flashapi_p, AreasOf(s));
  s.ReadVariantSettings();
  s.m_refusal = gbbm::CheckAreas(AreasOf(s), kSpecials, f, __LINE__);
  const char* pages = RefusePageForm(s, s.SpecialPageForm());
  if (!s.m_refusal) s.m_refusal = pages;
  if (!s.m_refusal && !buffers) s.m_refusal = kNoMemory;
  // A refused layout builds nothing: no data blocks, nothing selected.
  s.m_DataBlkAmount = s.m_refusal ? 0 : gbbm::DataBlockCount(AreasOf(s));
  if (!s.m_refusal) gbbm::SelectAlways(s.m_flashapi_p, s.m_DataBlkAmount, s.m_DataBlkAmount + kSpecials);
}

template <class S>
int BadBlocksReadNotify(S& s) {
  if (s.m_refusal) return s.RefuseAllSockets(s.m_refusal);
  const int r = s.BadBlockMgr::BadBlocksReadNotify();
  if (r) return r;
  return static_cast<int>(s.PCBBufferGenerate());
}

template <class S>
u32 CalculateReplacementBlks(S& s) {
  const gbbm::SpecialBlocks sb = {
      .low = {s.m_UPCB1Blk, s.m_UPCB2Blk, nullptr, nullptr}, .n_low = 2, .high = {s.m_LPCBBlk, nullptr}, .n_high = 1};
  int result = 0;
  for (int i = 0; i < MAX_SOCKET_NUM; ++i) result |= gbbm::ReplaceOnSocket(s, i, AreasOf(s), sb, s.File(), __LINE__);
  return static_cast<u32>(result);
}

template <class S>
void SpareFor(S& s, unsigned char* page, unsigned char kind) {
  unsigned char* spare = page + s.m_mainarea_sz_bytes;
  switch (s.m_page_size) {
    case 512:
      if (s.Spare512Values())
        s.SetSpareAreaValues(page, spare, kind);
      else
        std::memset(spare, 0xFF, s.m_spare_sz_bytes);
      break;
    case 1024:
    case 2048:
      s.SetSpareAreaValuesLargeDW(page, spare, kind);
      break;
    default:
      RaiseNoPage(s, s.m_page_size == 256);
  }
}

// A socket whose list no longer fits its maps (`limit` listed blocks) fails
// with "Map table is too small for %d blocks on DUT%d \n"; true when it did.
template <class S>
bool FailsMapLimit(S& s, int dut, u32 limit, u32& result) {
  if (s.ListedCount(dut) < limit) return false;
  char msg[80];
  std::snprintf(msg, sizeof msg, "Map table is too small for %d blocks on DUT%d \n", static_cast<int>(s.ListedCount(dut)),
                dut + 1);
  result |= static_cast<u32>(s.FailSocket(dut, msg));
  return true;
}

template <class S>
u32 PCBBufferGenerate(S& s) {
  u32 result = s.CalculateReplacementBlks();
  if (result) return result;
  const gbbm::Areas a = AreasOf(s);
  for (int i = 0; i < MAX_SOCKET_NUM; ++i) {
    unsigned char* bufs[5] = {s.m_ULockPCBBuf[i], s.m_PartInfoBuf[i], s.m_LockPCBBuf[i], s.m_UnlockedMapBuf[i],
                              s.m_LockedMapBuf[i]};
    std::memset(bufs[gbbm::kUnlockedMap], 0xFF, s.m_pcb_buf_size);
    std::memset(bufs[gbbm::kLockedMap], 0xFF, s.m_pcb_buf_size);
    if (FailsMapLimit(s, i, kMapLimit, result)) continue;
    for (unsigned char k = 0; k <= gbbm::kLockedMap; ++k) {
      unsigned char* b = bufs[k];
      if (k == gbbm::kUnlockedHeader) gbbm::PutHeader(b, "ULOCKPCH", s.m_UPCB2Blk[i]);
      if (k == gbbm::kLockedHeader) gbbm::PutHeader(b, "LOCKPCHD", s.m_LPCBBlk[i]);
      if (k == gbbm::kUnlockedMap)
        gbbm::PutMap(s, i, b, s.m_mainarea_sz_bytes, 1, gbbm::kMapTag, a.unlocked_start, a.rba_start, a.rba_start);
      if (k == gbbm::kLockedMap)
        gbbm::PutMap(s, i, b, s.m_mainarea_sz_bytes, 1, gbbm::kMapTag, 0, a.unlocked_start, a.rba_start);
      SpareFor(s, b, k);
      gbbm::ToImageOrder(s, b, s.m_pcb_buf_size);
    }
  }
  return result;
}

template <class S>
void SetSpareAreaValues(S& s, unsigned char* page, unsigned char* spare, unsigned char kind) {
  gbbm::PutSpare512(page, spare, s.m_spare_sz_bytes, kind, s.m_usRBAStartNo, s.m_dev_blocks, s.m_pages_per_blk);
}

template <class S>
void SetSpareAreaValuesLargeDW(S& s, unsigned char* spare, unsigned char kind) {
  gbbm::CheckKind(kind, gbbm::kLockedMap, s.File(), __LINE__);
  gbbm::PutSpareLarge(spare, s.m_spare_sz_bytes);
}

template <class S>
int BlockNumTranslate(S& s, u32 logical, u32* phys) {
  if (s.NumBlocksProgGet() < logical) bbm_err::Raise(s.File(), bbm_err::kNoBlock, __LINE__);
  if (logical < s.m_DataBlkAmount) {
    gbbm::TranslateData(s, AreasOf(s), logical, phys, s.File(), __LINE__);
    return 0;
  }
  const u32 d = logical - s.m_DataBlkAmount;
  if (d >= kSpecials) {
    bbm_err::Raise(s.File(), bbm_err::kNoBlock, __LINE__);
    return 0;
  }
  const u32* blocks[kSpecials] = {s.m_UPCB1Blk, s.m_UPCB2Blk, s.m_LPCBBlk};
  for (int i = 0; i < MAX_SOCKET_NUM; ++i) phys[i] = blocks[d][i];
  return 0;
}

template <class S>
u32 NumWordsProgPerPageGet(const S& s, u32 blk) {
  if (s.m_prog_spare_area == 0 && blk < s.m_DataBlkAmount) return s.m_page_size;
  return s.m_page_size + s.m_spare_sz;
}

template <class S>
u32 NumWordsReadPerPageGet(const S& s) {
  return s.m_prog_spare_area == 1 ? s.m_page_size + s.m_spare_sz : s.m_page_size;
}

// The first steps of a page request: the range check, and a data block's
// image page. True when the page was served; else *d is the special block.
template <class S>
bool DataPage(S& s, u32 blk, u32 page, BadBlockMgr::DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info,
              u32* d) {
  if (s.NumBlocksProgGet() < blk || s.m_pages_per_blk < page) bbm_err::Raise(s.File(), bbm_err::kNoBlock, __LINE__);
  if (blk < s.m_DataBlkAmount) {
    s.BadBlockMgr::PageDataGet(blk, page, mode, data, info);
    return true;
  }
  *d = blk - s.m_DataBlkAmount;
  if (*d >= kSpecials) bbm_err::Raise(s.File(), bbm_err::kNoBlock, __LINE__);
  // A refused scheme builds no special page.
  if (!s.m_refusal) return false;
  HandOut(mode, data, BadBlockMgr::DATA_MODE_COMMON, nullptr);
  return true;
}

// A special page of a 512-word main area: the prepared buffers themselves.
template <class S>
void Page512(S& s, u32 d, u32 blk, u32 page, BadBlockMgr::DATA_MODE_E& mode, unsigned char* data[4],
             ImagePageInfo& info) {
  if (d >= kSpecials || d == 1) {
    HandOut(mode, data, d == 1 ? BadBlockMgr::DATA_MODE_PER_DUT : BadBlockMgr::DATA_MODE_COMMON, s.m_ErasedPageBuf);
    return;
  }
  if (page == 2 || page == 3) {
    if (d == 2) {
      s.BadBlockMgr::PageDataGet(blk, page, mode, data, info);
      return;
    }
    HandOut(mode, data, BadBlockMgr::DATA_MODE_PER_DUT, s.m_ErasedPageBuf);
    return;
  }
  mode = BadBlockMgr::DATA_MODE_PER_DUT;
  for (int i = 0; i < MAX_SOCKET_NUM; ++i) {
    if (page < 2)
      data[i] = d == 0 ? s.m_ULockPCBBuf[i] : s.m_LockPCBBuf[i];
    else
      data[i] = d == 0 ? s.m_UnlockedMapBuf[i] : s.m_LockedMapBuf[i];
  }
}

// A page request the model does not build: its 552, and no page.
template <class S>
void NoPage(S& s, BadBlockMgr::DATA_MODE_E& mode, unsigned char* data[4], bool under_development) {
  RaiseNoPage(s, under_development);
  HandOut(mode, data, BadBlockMgr::DATA_MODE_COMMON, nullptr);
}


// The special pages the GBBM2 members serve alike: none on a main area the
// member does not build (its 552), the prepared buffers on 512 words. True
// when the page was served.
template <class S>
bool CommonSpecialPage(S& s, u32 d, u32 blk, u32 page, BadBlockMgr::DATA_MODE_E& mode, unsigned char* data[4],
                       ImagePageInfo& info) {
  const PageForm form = s.SpecialPageForm();
  if (form != PageForm::kBuilt) {
    NoPage(s, mode, data, form == PageForm::kUnderDevelopment);
    return true;
  }
  if (s.m_page_size != 512) return false;
  Page512(s, d, blk, page, mode, data, info);
  return true;
}

// Page 0 (header over `base`, or over an erased page) or page 1 (map) of a
// special block in a socket's assembly buffer, for large main areas.
template <class S>
unsigned char* Assemble(S& s, int dut, bool locked, u32 page, const unsigned char* base) {
  unsigned char* out = s.m_PageAsmBuf[dut];
  const gbbm::PageShape g = ShapeOf(s);
  if (page == 0) {
    if (base)
      std::memcpy(out, base, s.m_pcb_buf_size);
    else
      std::memset(out, 0xFF, s.m_pcb_buf_size);
    gbbm::PutHeaderSectors(out, g, locked ? s.m_LockPCBBuf[dut] : s.m_ULockPCBBuf[dut]);
  } else {
    gbbm::PutMapSectors(out, g, locked ? s.m_LockedMapBuf[dut] : s.m_UnlockedMapBuf[dut]);
  }
  return out;
}

}  // namespace gbbm2
