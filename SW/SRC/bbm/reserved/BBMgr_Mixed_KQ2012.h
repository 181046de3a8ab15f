// Typed partitions: three boot-loader blocks (1-3) each opening with a boot
// header, a three-block RAW partition that moves past bad blocks, RSC and ARM
// DSP partitions that skip bad blocks inside fixed windows, and a descriptor
// page (last page of block 0, page 0 of the RAW block) naming where each
// partition landed on the socket.
#pragma once
#include "bbm/BadBlockMgr.h"
#include "bbm/HostMem.h"
#include "bbm/PseudoWindow.h"

struct KqPart {
  u32 start_blk;
  u32 start_page;
  u32 size_byte;
  u32 pages;
  u32 end;
  u32 extra;  // RSC: attribute low 24 bits; ARM DSP: checksum
  u32 used;
};

struct KqLayout {
  static constexpr u32 kBoot = 3, kRsc = 48, kDsp = 2, kDspComp = 16;
  KqPart boot[kBoot];
  u32 n_boot;
  KqPart rsc[kRsc];
  u32 n_rsc;
  KqPart rsc_comp[kRsc];
  KqPart dsp[kDsp];
  u32 n_dsp;
  KqPart dsp_comp[kDspComp];
  u32 raw_start;
  u32 has_raw;
};

class BBMgr_Mixed_KQ2012 : public BadBlockMgr {
 public:
  using BadBlockMgr::BadBlockMgr;
  ~BBMgr_Mixed_KQ2012() override;

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  void Initialize() override;
  int BlockNumTranslate(u32 blk, u32* phys) override;
  u32 NumBlocksProgGet() override;
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) override;
  int PageDataGetRead(u32 blk, u32 page, unsigned char*& data, ImagePageInfo& info) override;
  int BadBlocksReadNotify() override;
  int BBMDisturbBlankCheck() override { return 1; }

  // Maps of every socket; 1 when a socket failure left no socket.
  int MapBlocks();

  static constexpr u32 kRscWindow = 25;
  static constexpr u32 kDspWindow = 80;
  static constexpr u32 kHeaderWords = 128;
  // The boot-loader blocks [kFirstBoot, kEndBoot).
  static constexpr u32 kFirstBoot = 1, kEndBoot = 4;

  HostMem<u32> m_PartAttr;
  HostMem<KqLayout> m_layout;
  u32 m_ReservedBlocks = 16;
  u32 m_bootHeaderVersion = 0;
  u32 m_StartBootAddr = 0;
  HostMem<u32> m_dwBlockMap[4];
  u32 m_startRaw[4] = {0, 0, 0, 0};
  u32 m_endRaw[4] = {0, 0, 0, 0};
  u32 m_endDsp = 0;
  u32 m_lastBlock = 0;
  HostMem<u8> m_DescPage[4];
  HostMem<u32> m_header[3];
  HostMem<u8> m_bootPage[3];
  // Per socket and logical block: 1 when the block's erased image pages are
  // left out there, because a moved partition took its physical block.
  HostMem<u8> m_withheld[4];

 private:
  // Blocks a socket gives no data (unmapped or withheld) are not placed.
  static bool Unmapped(const BadBlockMgr& s, u32 blk, int dut);
  // A boot-loader block bad on the socket: it gets no page there.
  static bool BadBootBlock(const BadBlockMgr& s, u32 blk, int dut);
  // The boot-loader blocks are copies of one another.
  static bool BootCopies(const BadBlockMgr& s, u32 blk, u32* first, u32* end);
  // Whether the block's pages are the image's own (no page of the scheme's).
  bool PlainImageBlock(u32 blk) const;
  // Where two logical blocks share a physical block on socket s, or one is
  // kept in place on a block bad there, an erased image block among them is
  // withheld there.
  void WithholdBlankBlocks(int s);
  void ReadPartitions();
  void Refuse(int line, const char* text);
  bool ReadPart(u32 n, const char* what, KqPart& p, bool derived);
  // One window's skip map; true when the socket failed.
  bool MapWindow(int s, const KqPart& p, u32 window, const KqPart* check, int line, const char* text, int& none_left);
  void BuildBootPages();
  void BuildDescPage(int s);
  bool InPlainWindow(u32 blk) const;

  const char* m_refusal = nullptr;
  char m_refusal_text[96] = {};
  pseudo_window::LastServed m_last;
};
