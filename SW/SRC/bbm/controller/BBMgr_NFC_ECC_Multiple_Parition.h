// The generic sixteen-partition scheme with a fixed mark table that checks two
// spare positions, and the device's initial bad blocks filled with zeros at the
// first Program after power-up.
#pragma once
#include "bbm/BBMgr_GenericMPF.h"

class BBMgr_NFC_ECC_Multiple_Parition : public BBMgr_GenericMPF {
 public:
  static constexpr u32 kMarkCodes = 64;

  using BBMgr_GenericMPF::BBMgr_GenericMPF;
  ~BBMgr_NFC_ECC_Multiple_Parition() override;
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
  // The constructor's part: the mark codes by bus width.
  void AfterPlacement();

  int FillBadBlocksWithZeros() override { return 1; }
  bool HasSpecialBBmark() override { return m_pNfcBBmark != nullptr; }
  u16* GetSpecialBBmark() override { return m_pNfcBBmark; }
  void Initialize() override;
  int BadBlocksReadNotify() override;

  // The engine's mark codes, from the module's own heap (null: none to be had).
  u16* m_pNfcBBmark = nullptr;
};
