// The texture module: its globals in the engine instance, open and close.
#include "rwtexture.h"

#include <cstring>

#include "rwengine.h"

namespace {

// Process-wide: where the module's globals sit and how many instances
// have it open.
struct {
    RwInt32 globalsOffset;
    RwInt32 numInstances;
} textureModule = {-1, 0};

}  // namespace

void *_rwTextureOpen(void *instance, RwInt32 offset, RwInt32 size) {
    if (size < rwTEXTUREGLOBALSSIZE) return nullptr;
    textureModule.globalsOffset = offset;
    rwTextureGlobals *globals = RWENGINEGLOBALS(rwTextureGlobals, offset);
    std::memset(globals, 0, sizeof *globals);
    rwLinkListInitialize(&globals->dictionaryList);
    textureModule.numInstances++;
    return instance;
}

void *_rwTextureClose(void *instance, RwInt32 /*offset*/, RwInt32 /*size*/) {
    textureModule.numInstances--;
    return instance;
}
