/*
 * Registers a partition scheme under id 0x74 whose placement work is left to MPFModel, steered by
 * the constant kVariant record; the code here adds a line with the build date and time to the
 * event log.
 */
#include "bbm/BBMgr_GenericMPF.h"

#include <cstdio>

#include "ose.h"

BBM_REGISTER_SCHEME("Generic Multiple Partition", 0x74, "..\\BBMgr_GenericMPF", &BBMgr_GenericMPF::Construct)

const MPFModel::Variant BBMgr_GenericMPF::kVariant = {
    .file = kSchemeFile, .announce = ANNOUNCE_ALL, .marks = &mark_list::kWords0And5};

BBMgr_GenericMPF::~BBMgr_GenericMPF() { ose::dbgprintf("BBMgr_GenericMPF: dtor\n"); }

BadBlockMgr* BBMgr_GenericMPF::Construct(BB_SCHEME_PARAMS* params) { return PlaceScheme<BBMgr_GenericMPF>(params); }

void BBMgr_GenericMPF::AfterBaseInitialize() {
  char line[96];
  std::snprintf(line, sizeof line, "Generic Multiple Partition was built on %s %s", __DATE__, __TIME__);
  m_flashapi_p->EvtLogWrite(line);
}
