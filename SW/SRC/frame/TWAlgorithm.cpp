#include "TWAlgorithm.h"

#include "FlashAlg64.h"
#include "LM_Phapi.h"
#include "ModHeap.h"
#include "ose.h"

using namespace AlgorithmTypes;

TWAlgorithm::TWAlgorithm(DEVPARMS* parms, DEVPINS* pins, u32 algo_type, PROG_API_TYPE_E api_type)
    : m_prog_api_p(nullptr), m_parms_p(parms), m_pins_p(pins), m_algo_type(algo_type),
      m_api_type(api_type), m_skt_addr1(0), m_gang_addr1(0), m_skt_addr2(0), m_gang_addr2(0),
      m_skt_addr3(0), m_gang_addr3(0), m_cmp_data_addr(0), m_cmp_mask_addr(0) {
  ose::dbgprintf("TWAlgorithm Constructed\n");
}

TWAlgorithm::~TWAlgorithm() = default;

void* TWAlgorithm::operator new(size_t size) { return modheap::Alloc(static_cast<u32>(size)); }
void TWAlgorithm::operator delete(void* p) { modheap::Free(p); }

void TWAlgorithm::ProgApiPtrSet(ProgAPI* api) {
  m_prog_api_p = api;
  if (APITypeGet() == PROG_API_FLASH) LM_Phapi::LMRegisterAPI(static_cast<FlashProgAPI*>(api));
}

void TWAlgorithm::Initialize() {
  if (!m_prog_api_p) return;
  m_skt_addr1 = m_skt_addr2 = m_skt_addr3 = m_prog_api_p->SktAddrGet();
  m_gang_addr1 = m_gang_addr2 = m_gang_addr3 = m_prog_api_p->GangSktAddrGet();
  m_cmp_data_addr = m_prog_api_p->CompareDataAddrGet();
  m_cmp_mask_addr = m_prog_api_p->CompareMaskAddrGet();
  ose::dbgprintf("TWAlgorithm Initialized\n");
}

DEVPARMS* TWAlgorithm::GetDevParms() { return m_parms_p; }
DEVPINS* TWAlgorithm::GetDevPins() { return m_pins_p; }
u32 TWAlgorithm::AlgoTypeGet() { return m_algo_type; }
u32 TWAlgorithm::APITypeGet() { return m_api_type; }

void TWAlgorithm::PowerUp() {
  if (!m_prog_api_p || !m_parms_p) return;
  m_prog_api_p->VccSet(m_parms_p->voltage_vcc, 1);
  m_prog_api_p->VppSet(m_parms_p->voltage_vpp, 1);
  m_prog_api_p->VihSet(m_parms_p->voltage_vih, 1);
}

void TWAlgorithm::PowerDown() {
  if (!m_prog_api_p) return;
  m_prog_api_p->VccSet(0, 1);
  m_prog_api_p->VppSet(0, 1);
  m_prog_api_p->VihSet(0, 1);
}

void TWAlgorithm::AlgorithmDestruct(TWAlgorithm* alg) {
  if (!alg) return;
  // The type as the object answers it: a type word with bit 31 set is no type
  // of this list unless the object answers its low half (as the engine does).
  switch (alg->AlgoTypeGet()) {
    // Types 3 and 4 name the plain classes; with no destructor slot the object
    // is destroyed as that class and its memory returned to the module heap.
    case ALGO_TYPE_GENERIC:
      alg->TWAlgorithm::~TWAlgorithm();
      operator delete(alg);
      break;
    case ALGO_TYPE_FLASH: {
      FlashAlg* flash = static_cast<FlashAlg*>(alg);
      flash->FlashAlg::~FlashAlg();
      operator delete(flash);
      break;
    }
    case ALGO_TYPE_FLASH64:
    case ALGO_TYPE_FLASH64_B:
    case ALGO_TYPE_FLASH64_C: {
      FlashAlg64* full = FlashAlg64::FromTWAlgorithm(alg);
      // The full type word (not the engine's 16-bit answer) tells where it lives.
      if (alg->TWAlgorithm::AlgoTypeGet() & ALGO_TYPE_IN_ALIGNED_AREA) {
        ose::dbgprintf("TWAlg Destruct: manual delete from LM_Phapi buffer\n");
        full->~FlashAlg64();
        LM_Phapi::AlignedBufFree(full);
      } else {
        delete full;
      }
      break;
    }
    case ALGO_TYPE_FLASH64_OWNED:
      delete FlashAlg64::FromTWAlgorithm(alg);
      break;
    default:
      break;
  }
}
