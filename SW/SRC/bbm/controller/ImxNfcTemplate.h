// What the two first-generation i.MX NFC table members share on the partition
// template: the debug level and partition count kept in each member file's
// statics, the table page in the controller's layout (bit map from byte 0, the
// signature at L = main-area words / 4, then the two Hamming codes), and the
// read-back of that page.
#pragma once
#include "bbm/controller/PartitionTemplate.h"

class ImxNfcTemplate : public PartitionTemplate {
 public:
  using PartitionTemplate::PartitionTemplate;

  void Initialize() override;
  int BadBlocksReadNotify() override;
  u32 GetPreProgBlock(u32 n, u32* phys) override;
  int BB_TableAnalyzeResult(int i, u16** words) override;

  // First signature byte of the table page.
  u32 SigPos() const { return m_page_size / 4; }
  // DUT dut's table page of `kind` in its buffer: from 0xFF, or over the bytes
  // the buffer holds from L + 11 on (keep_tail).
  void BuildTablePage(int dut, int kind, bool keep_tail);

 protected:
  // The member file's statics.
  virtual u32& AlgDebug() const = 0;
  virtual s32& MaxPartitions() const = 0;
  // The setting again (an absent one keeps the last value), for the lines.
  void ReadDebug();
  void ReadSettingsAndBanner() override;
  SelfMapLine SelfMappedLine() const override { return kSelfTarget; }
  bool TablePagesReady();  // the four buffers, or the active sockets failed

  two_bit_table::ReadLayout m_layout = {};
};
