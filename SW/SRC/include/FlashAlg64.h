// Image-window interface, 64-bit table interface, and the flash algorithm that
// joins them with FlashAlg.
#pragma once
#include "FlashAlg.h"

class AlgImagePaging {
 public:
  AlgImagePaging() = default;
  virtual ~AlgImagePaging();
  virtual u32 Program(ImagePageInfo& info);
  virtual u32 Verify(ImagePageInfo& info);
  virtual u32 VerifySecProt();
  virtual u32 Read(ImagePageInfo& info);
  virtual bool IsSupported(AlgorithmTypes::ALG_SUPPORT_QUERY_E query, void** out);
};

class Alg64 {
 public:
  Alg64(DEVSECTORGROUPS* groups, DEVPARMS_64* parms64) : m_groups_p(groups), m_parms64_p(parms64) {}
  virtual DEVSECTORGROUPS* GetDevSectorGroups();
  virtual DEVPARMS_64* GetDevParms64();
  virtual ~Alg64();

 protected:
  DEVSECTORGROUPS* m_groups_p;
  DEVPARMS_64* m_parms64_p;
};

class FlashAlg64 : public AlgImagePaging, public FlashAlg, public Alg64 {
 public:
  FlashAlg64(DEVPARMS* parms, DEVPINS* pins, DEVSECTORGROUPS* groups, DEVPARMS_64* parms64,
             u32 algo_type);
  ~FlashAlg64() override;

  using AlgImagePaging::Program;
  using FlashAlg::Program;
  using AlgImagePaging::Verify;
  using FlashAlg::Verify;
  using AlgImagePaging::Read;
  using FlashAlg::Read;

  virtual u32 ReadSecProt();

  // The full object behind the pointer the host received.
  static FlashAlg64* FromTWAlgorithm(TWAlgorithm* alg) {
    return static_cast<FlashAlg64*>(static_cast<FlashAlg*>(alg));
  }

  using TWAlgorithm::operator new;
  using TWAlgorithm::operator delete;
};
