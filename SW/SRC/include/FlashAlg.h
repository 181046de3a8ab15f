// Flash algorithm interface: the general interface plus the device operations.
// Operations a device does not provide answer as not supported (error 33).
#pragma once
#include "TWAlgorithm.h"

class FlashAlg : public TWAlgorithm {
 public:
  FlashAlg(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sectors, u32 algo_type,
           AlgorithmTypes::PROG_API_TYPE_E api_type);

  void ProgApiPtrSet(ProgAPI* api) override;
  void Initialize() override;
  void PowerUp() override;
  void PowerDown() override;

  virtual bool IDCheck();
  virtual u32 BlankCheck();
  virtual u32 Erase();
  virtual u32 Program();
  virtual u32 Protect();
  virtual u32 Verify();
  virtual DEVSECTORS* GetDevSectors();
  virtual u32 GetNumSectors();
  virtual u32 Read();
  virtual u32 Function1(void* p, int n);
  virtual u32 Function2(void* p, int n);
  virtual u32 Function3(void* p, int n);
  virtual u32 Op1(void* p, int n);
  virtual u32 Op2(void* p, int n);
  virtual u32 Op3(void* p, int n);
  virtual u32 EraseBlock(int blk);
  virtual u32 ProgramBlock(int blk);
  virtual u32 ProtectBlock(int blk);

 // Reports an operation this device does not provide.
  static void NotSupported(u16 line);

 protected:
  ~FlashAlg() = default;
  friend class TWAlgorithm;  // AlgorithmDestruct destroys plain FlashAlg objects

  FlashProgAPI* m_flash_api_p;
  DEVSECTORS* m_sectors_p;
};
