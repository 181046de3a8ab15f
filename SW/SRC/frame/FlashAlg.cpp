#include "FlashAlg.h"

#include "FlashAlg64.h"
#include "LM_Phapi.h"
#include "ose.h"

using namespace AlgorithmTypes;

namespace {

const char kFrameHeader[] = "..\\FlashAlg.h";

// Settings that override a field of the device parameter table.
struct Override {
  const char* name;
  u16 DEVPARMS::*f16;
  u32 DEVPARMS::*f32;
};

const Override kOverrides[] = {
    {"SFSPCFY: manufacturer_id", &DEVPARMS::manufacturer_id, nullptr},
    {"SFSPCFY: device_id", &DEVPARMS::device_id, nullptr},
    {"SFSPCFY: voltage_vcc", &DEVPARMS::voltage_vcc, nullptr},
    {"SFSPCFY: voltage_vpp", &DEVPARMS::voltage_vpp, nullptr},
    {"SFSPCFY: voltage_vih", &DEVPARMS::voltage_vih, nullptr},
    {"SFSPCFY: voltage_ref", &DEVPARMS::voltage_ref, nullptr},
    {"SFSPCFY: reserved1", nullptr, &DEVPARMS::reserved1},
    {"SFSPCFY: reserved2", nullptr, &DEVPARMS::reserved2},
    {"SFSPCFY: reserved3", nullptr, &DEVPARMS::reserved3},
    {"SFSPCFY: reserved4", nullptr, &DEVPARMS::reserved4},
    {"SFSPCFY: voltage_vcc_high", &DEVPARMS::voltage_vcc_high, nullptr},
    {"SFSPCFY: voltage_vpp_high", &DEVPARMS::voltage_vpp_high, nullptr},
    {"SFSPCFY: voltage_vih_high", &DEVPARMS::voltage_vih_high, nullptr},
    {"SFSPCFY: voltage_vcc_low", &DEVPARMS::voltage_vcc_low, nullptr},
    {"SFSPCFY: voltage_vpp_low", &DEVPARMS::voltage_vpp_low, nullptr},
    {"SFSPCFY: voltage_vih_low", &DEVPARMS::voltage_vih_low, nullptr},
    {"SFSPCFY: voltage_vcc_prog", &DEVPARMS::voltage_vcc_prog, nullptr},
    {"SFSPCFY: voltage_vpp_prog", &DEVPARMS::voltage_vpp_prog, nullptr},
    {"SFSPCFY: voltage_vih_prog", &DEVPARMS::voltage_vih_prog, nullptr},
};

}  // namespace

FlashAlg::FlashAlg(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sectors, u32 algo_type,
                   PROG_API_TYPE_E api_type)
    : TWAlgorithm(parms, pins, algo_type, api_type), m_flash_api_p(nullptr), m_sectors_p(sectors) {}

void FlashAlg::ProgApiPtrSet(ProgAPI* api) {
  TWAlgorithm::ProgApiPtrSet(api);
  m_flash_api_p = static_cast<FlashProgAPI*>(api);
}

void FlashAlg::Initialize() {
  TWAlgorithm::Initialize();
  if (!m_flash_api_p) return;
  m_flash_api_p->EvtLogWrite("FlashAlg:Initialize()\n");
  u32 value = 0xA5A51234u;
  bool any = false;
  for (const Override& o : kOverrides) {
    if (!m_flash_api_p->SFValueGet(o.name, &value)) continue;
    any = true;
    if (!m_parms_p) continue;
    if (o.f16)
      m_parms_p->*o.f16 = static_cast<u16>(value);
    else
      m_parms_p->*o.f32 = value;
  }
  if (any) m_flash_api_p->EvtLogWrite("FlashAlg:Initialize(), some SFSPCFY value found\n");
}

void FlashAlg::NotSupported(u16 line) { LM_Phapi::ExcErrorMsg(33, line, kFrameHeader, nullptr); }

void FlashAlg::PowerUp() { NotSupported(__LINE__); }
void FlashAlg::PowerDown() { NotSupported(__LINE__); }
bool FlashAlg::IDCheck() { NotSupported(__LINE__); return false; }
u32 FlashAlg::BlankCheck() { NotSupported(__LINE__); return ALG_NOT_SUPPORTED; }
u32 FlashAlg::Erase() { NotSupported(__LINE__); return ALG_NOT_SUPPORTED; }
u32 FlashAlg::Program() { NotSupported(__LINE__); return ALG_NOT_SUPPORTED; }
u32 FlashAlg::Protect() { NotSupported(__LINE__); return ALG_NOT_SUPPORTED; }
u32 FlashAlg::Verify() { NotSupported(__LINE__); return ALG_NOT_SUPPORTED; }
DEVSECTORS* FlashAlg::GetDevSectors() { return m_sectors_p; }
u32 FlashAlg::GetNumSectors() { return m_parms_p ? m_parms_p->sector_count : 0; }
u32 FlashAlg::Read() { NotSupported(__LINE__); return ALG_NOT_SUPPORTED; }
u32 FlashAlg::Function1(void*, int) { NotSupported(__LINE__); return 0; }
u32 FlashAlg::Function2(void*, int) { NotSupported(__LINE__); return 0; }
u32 FlashAlg::Function3(void*, int) { NotSupported(__LINE__); return 0; }
u32 FlashAlg::Op1(void*, int) { NotSupported(__LINE__); return 0; }
u32 FlashAlg::Op2(void*, int) { NotSupported(__LINE__); return 0; }
u32 FlashAlg::Op3(void*, int) { NotSupported(__LINE__); return 0; }
u32 FlashAlg::EraseBlock(int) { NotSupported(__LINE__); return 0; }
u32 FlashAlg::ProgramBlock(int) { NotSupported(__LINE__); return 0; }
u32 FlashAlg::ProtectBlock(int) { NotSupported(__LINE__); return 0; }

AlgImagePaging::~AlgImagePaging() = default;
u32 AlgImagePaging::Program(ImagePageInfo&) { FlashAlg::NotSupported(__LINE__); return ALG_NOT_SUPPORTED; }
u32 AlgImagePaging::Verify(ImagePageInfo&) { FlashAlg::NotSupported(__LINE__); return ALG_NOT_SUPPORTED; }
u32 AlgImagePaging::VerifySecProt() { FlashAlg::NotSupported(__LINE__); return ALG_NOT_SUPPORTED; }
u32 AlgImagePaging::Read(ImagePageInfo&) { FlashAlg::NotSupported(__LINE__); return ALG_NOT_SUPPORTED; }
bool AlgImagePaging::IsSupported(ALG_SUPPORT_QUERY_E query, void** out) {
  if (out) *out = nullptr;
  return query == ALG_SUPPORT_IMAGE_PAGING;
}

DEVSECTORGROUPS* Alg64::GetDevSectorGroups() { return m_groups_p; }
DEVPARMS_64* Alg64::GetDevParms64() { return m_parms64_p; }
Alg64::~Alg64() = default;

FlashAlg64::FlashAlg64(DEVPARMS* parms, DEVPINS* pins, DEVSECTORGROUPS* groups, DEVPARMS_64* parms64,
                       u32 algo_type)
    : AlgImagePaging(), FlashAlg(parms, pins, nullptr, algo_type, PROG_API_FLASH), Alg64(groups, parms64) {}

FlashAlg64::~FlashAlg64() = default;

u32 FlashAlg64::ReadSecProt() { NotSupported(__LINE__); return ALG_NOT_SUPPORTED; }
