// Sixteen "SMP" partitions, and the last logical block kept for a bad-block
// table on the highest good block of the last four: page 0 a signature page the
// same on every socket, page 1 the socket's table (two bytes per block for
// blocks 0..1023), both in 519-byte units under the 7-byte BCH code.
#pragma once
#include "bbm/HostMem.h"
#include "bbm/MPFModel.h"

class BBMgr_M7000_MPF_BBT : public MPFModel {
 public:
  using MPFModel::MPFModel;
  ~BBMgr_M7000_MPF_BBT() override;

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
  void AfterPlacement();

  void Initialize() override;
  int BadBlocksReadNotify() override;
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) override;

  // The five code units of a table-block page.
  static void MakeSpare(u8* page);

  static constexpr u32 kCodedBytes = 2112;  // five units
  static constexpr u32 kTableBlocks = 1024;  // blocks the table describes
  static const Variant kVariant;

 protected:
  const Variant& Var() const override { return kVariant; }
  void AfterBaseInitialize() override;
  void SocketMapped(int dut) override;

 private:
  // Buffer bytes of a table-block page: the raw page, at least the coded units.
  u32 PageBytes() const { return m_page_sz_bytes > kCodedBytes ? m_page_sz_bytes : kCodedBytes; }
  void BuildTablePage(int dut);
  void SwapEndianBuff(u8* buf);

  HostMem<u8> m_pSigPage;
  HostMem<u8> m_pBBTPageBuf[4];
  const char* m_refusal = nullptr;
};
