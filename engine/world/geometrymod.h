// What the geometry module's files share: the module record and the
// geometry plugin registry.
#pragma once

#include "rpgeometry.h"

// Process-wide: where the module's globals sit and how many instances have
// it open.
struct rpGeometryModuleRecord {
    RwInt32 globalsOffset;
    RwInt32 numInstances;
};

extern rpGeometryModuleRecord _rpGeometryModule;
extern RwPluginRegistry _rpGeometryRegistry;
