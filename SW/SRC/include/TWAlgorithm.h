// General algorithm interface that the host calls. The host calls by slot, so
// the slots follow the interface's table and there is no virtual destructor;
// objects are destroyed only through AlgorithmDestruct, which knows each type.
#pragma once
#include <new>
#include "DevTables.h"
#include "ProgAPI.h"

class TWAlgorithm {
 public:
  TWAlgorithm(DEVPARMS* parms, DEVPINS* pins, u32 algo_type, AlgorithmTypes::PROG_API_TYPE_E api_type);

  virtual void ProgApiPtrSet(ProgAPI* api);
  virtual void Initialize();
  virtual DEVPARMS* GetDevParms();
  virtual DEVPINS* GetDevPins();
  virtual u32 AlgoTypeGet();
  virtual u32 APITypeGet();
  virtual void PowerUp();
  virtual void PowerDown();

  // Destroys an algorithm object that the host received (signal 4).
  static void AlgorithmDestruct(TWAlgorithm* alg);

  // Objects not placed in the aligned area live on the module heap.
  static void* operator new(size_t size);
  static void operator delete(void* p);
  static void* operator new(size_t, void* where) { return where; }
  static void operator delete(void*, void*) {}

 protected:
  ~TWAlgorithm();

  ProgAPI* m_prog_api_p;
  DEVPARMS* m_parms_p;
  DEVPINS* m_pins_p;
  u32 m_algo_type;
  AlgorithmTypes::PROG_API_TYPE_E m_api_type;
  u32 m_skt_addr1;
  u32 m_gang_addr1;
  u32 m_skt_addr2;
  u32 m_gang_addr2;
  u32 m_skt_addr3;
  u32 m_gang_addr3;
  u32 m_cmp_data_addr;
  u32 m_cmp_mask_addr;
};
