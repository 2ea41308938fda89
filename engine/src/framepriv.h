// What the frame hierarchy and the frame synchronisation share inside the
// frame module.
#pragma once

#include "rwmodcheck.h"
#include "rwframe.h"

// Process-wide: where the module's globals sit and how many instances have
// it open.
struct rwFrameModule {
    RwInt32 globalsOffset;
    RwInt32 numInstances;
};
extern rwFrameModule _rwFrameModule;

#define FRAMECHECKOPEN(failure) RWCHECKOPEN(_rwFrameModule.numInstances, rwID_FRAMEMODULE, failure)
#define FRAMECHECKNULL(isNull, failure) RWCHECKNULL(isNull, rwID_FRAMEMODULE, failure)

const RwUInt8 rwFRAMEDIRTYROOT = rwFRAMEDIRTYROOTLTM | rwFRAMEDIRTYROOTOBJECTS;
const RwUInt8 rwFRAMEDIRTYSUBTREE = rwFRAMEDIRTYLTM | rwFRAMEDIRTYOBJECTS;

// Flags `frame` and its hierarchy dirty (RwFrameUpdateObjects without its
// checks).
void rwFrameFlagDirty(RwFrame *frame);
