// What the clump module's files share: the module record, its globals and
// the atomic and clump plugin registries.
#pragma once

#include "rpclump.h"

// Process-wide: where the module's globals sit and how many instances have
// it open.
struct rpClumpModuleRecord {
    RwInt32 globalsOffset;
    RwInt32 numInstances;
};

extern rpClumpModuleRecord _rpClumpModule;
extern RwPluginRegistry _rpAtomicRegistry;
extern RwPluginRegistry _rpClumpRegistry;

inline rpClumpGlobals *_rpClumpGetGlobals() {
    return RWENGINEGLOBALS(rpClumpGlobals, _rpClumpModule.globalsOffset);
}
