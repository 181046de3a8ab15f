#include "bbm/skip/BBMgr_Skip_Partition.h"

#include "ose.h"

BBM_REGISTER_SCHEME("Skip with Partition style", 0x42, "..\\BBMgr_Skip_Partition", &BBMgr_SkipMPF::Construct)

namespace {
const SkipMPFModel::Variant kVariant = {.file = kSchemeFile};
}

BBMgr_SkipMPF::~BBMgr_SkipMPF() { ose::dbgprintf("BBMgr_SkipMPF: dtor\n"); }

BadBlockMgr* BBMgr_SkipMPF::Construct(BB_SCHEME_PARAMS* params) { return PlaceScheme<BBMgr_SkipMPF>(params); }

const SkipMPFModel::Variant& BBMgr_SkipMPF::Var() const { return kVariant; }
