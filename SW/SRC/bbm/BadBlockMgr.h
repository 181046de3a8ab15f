// Abstract bad-block scheme: device geometry, image size, per-socket bad-block
// lists, the required-good area and the host interface, with the operations the
// engine asks for every block and page decision. The virtual operations keep a
// fixed slot order; derived families append theirs after the destructor.
#pragma once
#include <cstddef>

#include "AlgTypes.h"
#include "DevTables.h"
#include "ProgAPI.h"
#include "bbm/BBMErrors.h"

class BadBlockMgr {
 public:
  // One entry of a socket's bad-block list.
  struct BadBlkTable {
    u32 bad_blk;
    u32 replace_blk;  // written only by schemes that relocate bad blocks
  };

  // Construction values, in the order the engine fills them.
  struct BB_SCHEME_PARAMS {
    u32 dev_blocks;
    u32 img_blocks;
    u32 pages_per_blk;
    u32 blk_bad_max;
    u32 page_size;  // main-area bus words
    u32 spare_sz;   // spare bus words
    FlashProgAPI* flashapi_p;
    unsigned char dev_word_bits;
    u32 die_avail_start;
    u32 die_data_start;
    u32 die_avail_end;
    u32 die_data_end;
    u32 whole_avail_size;
  };

  // Image blocks [first_block, first_block + blocks), pages [first_page,
  // first_page + pages) of each, and why the scheme does not keep them as given.
  struct ImageLeftOut {
    u32 first_block;
    u32 blocks;
    u32 first_page;
    u32 pages;
    const char* reason;
  };

  enum DATA_MODE_E : u32 { DATA_MODE_COMMON = 0, DATA_MODE_PER_DUT = 1 };
  enum BB_SUPPORT_QUERY_E : u32 {
    BB_QUERY_SCHEME_NAME = 0,
    BB_QUERY_UNIQUE_ID = 1,
    BB_QUERY_FILE_NAME = 2,
    BB_QUERY_SCHEME_CTR = 3,
  };
  enum ALIGNED_BUF_E : u32 { ALIGNED_BUF_POOL = 1 };
  enum { BBMARK_DEFAULT = 0, BBMARK_PAGECHECK = 1, BBMARK_TABLE = 2 };
  enum { MARKBAD_WRITE = 0, MARKBAD_RECORD_ONLY = 1, MARKBAD_NONE = 2 };

  // A scheme's query function and its static constructor.
  typedef BadBlockMgr* (*BBSchemeCtr)(BB_SCHEME_PARAMS* params);
  typedef bool (*BBQueryFunc)(BB_SUPPORT_QUERY_E query, void** out);

  static constexpr u32 kMaxSchemes = 256;
  // Physical block "none": a map entry that holds no block.
  static constexpr u32 kNoBlock = 0xFFFFFFFFu;
  static constexpr u16 kAllDuts = 0xF;

  // Block translation (BlockNumTranslate and its skip forms) answers, per DUT,
  // the physical block that receives a logical block:
  // - a skip walk that runs off the device end keeps the walked value (saturated
  //   at kNoBlock), so arithmetic on the answer stays past the device, and
  //   raises error 40 as the scheme's rules say; the result is then 1;
  // - a scheme that keeps a map answers kNoBlock for an entry with no block;
  // - the engine never addresses a block at or beyond m_dev_blocks: its own
  //   translation turns such an answer into no block, and that is the one place
  //   that keeps such blocks off the device.

  // Setting names read by the framework and its schemes.
  static constexpr char m_spec_func_needed_good_blk_start[] = "Required good block area: Start block";
  static constexpr char m_spec_func_needed_good_blk_size[] = "Required good block area: Number of blocks";
  static constexpr char m_spec_func_spare_area_type[] = "Spare area";
  static constexpr char m_spec_func_RBA_start[] = "RBA area: Start block";
  static constexpr char m_spec_func_RBA_size[] = "RBA area: Number of blocks";
  static constexpr char m_spec_func_UBA_start[] = "UBA area: Start block";

  BadBlockMgr(u32 dev_blocks, u32 img_blocks, u32 pages_per_blk, u32 blk_bad_max, u32 page_size, u32 spare_sz,
              FlashProgAPI* flashapi_p, unsigned char dev_word_bits, u32 die_avail_start, u32 die_data_start,
              u32 die_avail_end, u32 die_data_end, u32 whole_avail_size, u32 bad_blk_mark_offset);

  // Scheme objects live in the aligned-buffer area; null when it has no room
  // (the constructor then does not run).
  static void* operator new(std::size_t size, ALIGNED_BUF_E tag) noexcept;
  static void operator delete(void* p, ALIGNED_BUF_E tag) noexcept;
  // Runs the destructor and returns the block; the scheme must be the newest block.
  void DeleteObj();

  // ---- the virtual operations, in slot order --------------------------------
  virtual void Initialize();                                          // 1
  virtual int BlockNumTranslate(u32 blk, u32* phys) = 0;              // 2
  virtual u32 NumBlocksProgGet() = 0;                                 // 3
  virtual u32 NumBlocksReadGet() = 0;                                 // 4
  virtual u32 NumWordsProgPerPageGet(u32 blk, u32 page);              // 5
  virtual u32 NumWordsReadPerPageGet(u32 blk, u32 page);              // 6
  virtual int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4],
                          ImagePageInfo& info);                       // 7
  virtual int PageDataGetRead(u32 blk, u32 page, unsigned char*& data, ImagePageInfo& info);  // 8
  virtual int ReportBadBlock(u16 dut_mask, u32 blk);                  // 9
  virtual int ReportBackBadBlock(unsigned char* bad_map);             // 10
  virtual void NewDevicesNotify();                                    // 11
  virtual int BadBlocksReadNotify();                                  // 12
  virtual void NewImageDataNotify();                                  // 13
  virtual u32 GetBadBlockMarkOffset() { return m_bad_blk_mark_offset; }  // 14
  virtual void PostBadBlockInfo();                                    // 15
  virtual int GetBlocksToMarkBad(int* count, u32** blocks, unsigned char* pages, int* page_count);  // 16
  virtual void CleanUpGetBlocksToMarkBad(int* count, u32** blocks);   // 17
  virtual int FillBadBlocksWithZeros();                               // 18
  virtual int EraseBadBlockBeforeFillWithZeros();                     // 19
  virtual bool HasSpecialBBmark() { return false; }                   // 20
  virtual u16* GetSpecialBBmark() { return nullptr; }                 // 21
  virtual void ResetVariantBeforeBBScan() {}                          // 22
  virtual u32 GetNumBlocksPreProg() { return 0; }                     // 23
  virtual u32 GetPreProgBlock(u32, u32*) { return kNoBlock; }         // 24
  virtual int BlockNumTranslate_Skip(u32 blk, u32* phys, u32 start);  // 25
  virtual void BBMgr_SwapEndian(unsigned char* src, u32 len, unsigned char* dst, unsigned char width);  // 26
  virtual int BBMDisturbBlankCheck() { return 0; }                    // 27
  virtual void BBTable_Flexmemcpy(unsigned char* dst, const unsigned char* src, u32 n,
                                  unsigned char width);               // 28
  virtual int BB_QueryStyle() { return BBMARK_DEFAULT; }              // 29
  virtual int BB_InitialHandleBBMark() { return 1; }                  // 30
  virtual int BB_MarkQueryPage(int, int, int&, u16*, u16*) { return 0; }  // 31
  virtual u32 BB_MarkAnalyzePageResult(int, int, u16*) { return 0xFF00; }  // 32
  virtual int BB_MarkGetNumPages(int) { return 0; }                   // 33
  virtual int BB_TableQueryPage(int, int&, int&) { return 0; }        // 34
  virtual int BB_TableAnalyzeResult(int, u16**) { return 0; }         // 35
  virtual int BB_TableGetNumPages() { return 0; }                     // 36
  virtual bool BB_GetBadBlockInfo(unsigned char*) { return false; }   // 37
  virtual int GetPIValue(u32* value, u32 index);                      // 38
  virtual int QueryExpOnChipECCState(int) { return 0; }               // 39
  virtual int NeedBBMStyleErase() { return 0; }                       // 40
  virtual int ErrorBitsAllowedPerPage(int) { return -1; }             // 41
  virtual int ErrorBitsAllowedPerSector(int blk) { return ErrorBitsAllowedPerPage(blk); }  // 42
  virtual int TotallyErrorBitsAllowedInBlock(int) { return -1; }      // 43
  virtual ~BadBlockMgr();                                             // 44
  // Entry k of the image ranges the scheme leaves out or replaces by its own
  // pages by design (a header, a table or list page, pages it leaves empty):
  // image data there is not the job's loss, so the engine notes it instead of
  // refusing it. False past the last entry; the default has none.
  virtual bool ImageLeftOutByDesign(u32 k, ImageLeftOut* out) const;  // 45

  // ---- registry and selection ------------------------------------------------
  static int AddBBScheme(BBQueryFunc fn);
  static int GetAllBBSchemes();
  // Builds the scheme named by the setting (null name: "Bad block handling type").
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params, char* setting_name);
  static bool GetBBSchemeCallBack(int id, BBQueryFunc* out);
  static bool BBSchemeGetName(BBQueryFunc fn, const char** out);
  static bool BBSchemeContruct(BBQueryFunc fn, BB_SCHEME_PARAMS* params, BadBlockMgr** out);

  // Answers a query function's four questions from a scheme file's constants.
  static bool SchemeQueryAnswer(BB_SUPPORT_QUERY_E query, void** out, const char* name, u32 id,
                                const char* file, BBSchemeCtr ctr);
  // Places a T in the aligned area with the record's 13 values and a mark
  // offset, then runs T's AfterPlacement (null when the area has no room).
  template <class T>
  static BadBlockMgr* PlaceScheme(const BB_SCHEME_PARAMS* p, u32 mark_offset = 0) {
    T* s = new (ALIGNED_BUF_POOL)
        T(p->dev_blocks, p->img_blocks, p->pages_per_blk, p->blk_bad_max, p->page_size, p->spare_sz,
          p->flashapi_p, p->dev_word_bits, p->die_avail_start, p->die_data_start, p->die_avail_end,
          p->die_data_end, p->whole_avail_size, mark_offset);
    if (s) s->AfterPlacement();
    return s;
  }
  // Work a scheme does once it is placed (settings read at construction, the
  // constructor's debug line). A scheme hides it with its own, which calls its
  // base's first; found by name from PlaceScheme<T>, so it takes no slot.
  void AfterPlacement() {}

  // ---- services --------------------------------------------------------------
  static u32 SocketNumChange(u32 n) { return 5 - n; }
  // A DUT's listed bad blocks: the count clamped to the list's length (0 without
  // a list), entry k of them, whether blk is among them, and how many lie in
  // [from, to).
  u32 ListedCount(int dut) const;
  u32 ListedBlock(int dut, u32 k) const { return m_bad_blk_table[dut][k].bad_blk; }
  bool IsListedBad(int dut, u32 blk) const;
  // The replacement a relocating scheme recorded for a listed blk; `otherwise`
  // when blk is not listed.
  u32 ListedReplacement(int dut, u32 blk, u32 otherwise) const;
  u32 ListedIn(int dut, u64 from, u64 to) const;
  // A socket failed by the scheme: `reason` (when given) to the event log, then
  // SocketFailReport(kFailOp, the DUT's bit, 0, 1). 1 when no socket is left.
  int FailSocket(int dut, const char* reason);
  // The same for the sockets of `mask`, with the report's own address, data and
  // operation where the scheme gives them.
  int FailSockets(u8 mask, const char* reason, u32 address = 0, u16 data = 1,
                  AlgorithmTypes::DEV_OP_E op = bbm_err::kFailOp);
  // A socket whose list is longer than the scheme's table can hold fails as
  // the too-many case of the list checks (its label, listed + 1).
  int FailTooManyBadBlocks(int dut, u32 listed);
  // A scheme that cannot work at all: every socket failed with `reason`; call
  // it from BadBlocksReadNotify and return its answer (1 when no socket is left).
  int RefuseAllSockets(const char* reason);
  // A required setting: 553 "Missing parameter: <name>" when the host has none.
  // A scheme cannot work without its required settings, so the first missing
  // one is kept, and the list checks then fail every socket with its text.
  bool SFValueGetPrivate(const char* name, u32* value, u16 line, const char* file);
  // The text of the first required setting found missing ("" when none).
  const char* MissingSetting() const { return m_missing_setting; }
  // The image page (blk, page) inside the window; null when the window does
  // not hold it whole.
  u8* WindowPage(u32 blk, u32 page, const ImagePageInfo& info) const;
  // The list checks of BadBlocksReadNotify: a required setting missing (every
  // socket fails), too many bad blocks, block 0 (when it must be good) and the
  // required-good area; fails the socket with its line.
  int CheckBadBlockLists(bool block0_must_be_good);
  // Whether Initialize got the per-socket bad-block lists from the module heap.
  bool ListsReady() const;
  // False when the user-data image does not fit (error 41 raised).
  bool UserDataSizeCheck(u32 max_bytes);
  // The wrapper's active-DUT mask (low eight bits), the wrapper made ready first.
  static u16 ActiveDUTMask();

  // The registry: filled slots 0 .. iNumBBQEntries - 1 in registration order.
  static BBQueryFunc BBQ_Ptrs[kMaxSchemes];
  static int iNumBBQEntries;

  // ---- data, in declaration order ---------------------------------------------
  u32 m_dev_blocks;
  u32 m_img_blocks;
  u32 m_die_avail_start;
  u32 m_die_data_start;
  u32 m_whole_avail_size;
  u32 m_die_avail_end;
  u32 m_die_data_end;
  u32 m_pages_per_blk;
  u32 m_page_size;
  u32 m_mainarea_sz;
  u32 m_spare_sz;
  u32 m_page_sz;
  u32 m_mainarea_sz_bytes;
  u32 m_spare_sz_bytes;
  u32 m_rawpage_sz_bytes;
  u32 m_page_sz_bytes;
  u32 m_dev_word_size;
  u32 m_dev_word_bits;
  u32 m_prog_spare_area;
  u32 m_blk_bad_max;
  u32 m_needed_good_blk_start;
  u32 m_needed_good_blk_size;
  bool m_initialized;
  FlashProgAPI* m_flashapi_p;
  BadBlkTable* m_bad_blk_table[4];
  u32* m_bad_blk_array;
  u32 m_bad_blk_cnt[4];
  u32 m_bad_blk_found[4];
  u32 m_bad_blk_mark_offset;
  u32 m_post_info_cnt;
  // Entries each list was allocated with; a list never grows past it, whatever
  // m_blk_bad_max says later.
  u32 m_bad_blk_list_len;
  // "Missing parameter: <name>" of the first required setting the host did
  // not have; kept for the scheme's life ("" when none).
  char m_missing_setting[160] = "";

  // Skip walk of one DUT: the block reached from blk when the DUT's listed bad
  // blocks at or after start are skipped. Computed wide so it cannot wrap.
  u64 SkipWalk(int dut, u32 blk, u32 start) const;

 protected:
  // The skip translation every skip-style scheme shares: the walk of each DUT
  // into phys, kept as walked past the device end (see the contract above);
  // error 40 (no text, `file`, `line`) for each DUT of `report` that ran past
  // it. 1 when any DUT ran past the device end.
  int SkipTranslate(u32 blk, u32* phys, u32 start, u16 report, const char* file, int line);
  // The plain skip program count: min(image blocks, device blocks - maximum bad
  // blocks), unsigned.
  u32 PlainSkipBlocks() const;

 protected:
  // Storage is returned by DeleteObj, never by a delete expression.
  static void operator delete(void*) noexcept {}

 private:
  BadBlockMgr(const BadBlockMgr&) = delete;
  BadBlockMgr& operator=(const BadBlockMgr&) = delete;
};

// Registration of a scheme file, placed right after its includes: the four
// constants, the query function and the static registration, which runs in link
// order at start-up. The file text is given here only: the file's code uses
// kSchemeFile and SchemeRaise (a raise under that text).
#define BBM_REGISTER_SCHEME(NAME, ID, FILE, CTR)                                                      \
  namespace {                                                                                        \
  [[maybe_unused]] constexpr char kSchemeFile[] = FILE;                                              \
  [[maybe_unused]] inline void SchemeRaise(u32 code, int line, const char* text = nullptr) {          \
    bbm_err::Raise(kSchemeFile, code, static_cast<u16>(line), text);                                 \
  }                                                                                                  \
  const char _BBSchemeName[] = NAME;                                                                 \
  const u32 _BBUniqueID = ID;                                                                        \
  BadBlockMgr::BBSchemeCtr const _fpBBSchemeCtr = CTR;                                               \
  bool QueryBBScheme(BadBlockMgr::BB_SUPPORT_QUERY_E query, void** out) {                            \
    return BadBlockMgr::SchemeQueryAnswer(query, out, _BBSchemeName, _BBUniqueID, kSchemeFile,        \
                                          _fpBBSchemeCtr);                                           \
  }                                                                                                  \
  [[maybe_unused]] const int _BBDummy = BadBlockMgr::AddBBScheme(&QueryBBScheme);                    \
  }
