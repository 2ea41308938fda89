// The resources arena module: its globals in the engine instance, open and
// close.
#include "rwresources.h"

#include "rwengine.h"

namespace {

// Process-wide: where the module's globals sit and how many instances
// have it open.
struct {
    RwInt32 globalsOffset;
    RwInt32 numInstances;
} resourcesModule = {-1, 0};

}  // namespace

void *_rwResourcesOpen(void *instance, RwInt32 offset, RwInt32 size) {
    if (size < rwRESOURCESGLOBALSSIZE) return nullptr;
    resourcesModule.globalsOffset = offset;
    rwResourcesGlobals *globals = RWENGINEGLOBALS(rwResourcesGlobals, offset);
    globals->maxSize = rwRESOURCESDEFAULTARENASIZE;
    globals->currentSize = 0;
    globals->reusageSize = 0;
    rwLinkListInitialize(&globals->entryLists[0]);
    rwLinkListInitialize(&globals->entryLists[1]);
    globals->agedEntries = &globals->entryLists[0];
    globals->usedEntries = &globals->entryLists[1];
    resourcesModule.numInstances++;
    return instance;
}

void *_rwResourcesClose(void *instance, RwInt32 /*offset*/, RwInt32 /*size*/) {
    resourcesModule.numInstances--;
    return instance;
}
