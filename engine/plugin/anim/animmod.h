// What the animation plugin's files share: the module record, its globals
// and the opening checks of its public operations.
#pragma once

#include "rpanim.h"
#include "rwmodcheck.h"

// Process-wide: where the module's globals sit and how many instances have
// it open.
struct rpAnimModuleRecord {
    RwInt32 globalsOffset;
    RwInt32 numInstances;
};

extern rpAnimModuleRecord _rpAnimModule;

inline rpAnimGlobals *_rpAnimGetGlobals() {
    return RWENGINEGLOBALS(rpAnimGlobals, _rpAnimModule.globalsOffset);
}

#define ANIMCHECKS(failure, isNull)                                     \
    RWCHECKOPEN(_rpAnimModule.numInstances, rpANIMPLUGINID, failure); \
    RWCHECKNULL(isNull, rpANIMPLUGINID, failure)
