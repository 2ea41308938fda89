// The raster module: its globals in the engine instance, the raster plugin
// registry, and its open and close.
#include "rwraster.h"

#include <cstring>

#include "rwengine.h"
#include "rwerror.h"

namespace {

// Process-wide: where the module's globals sit and how many instances
// have it open.
struct {
    RwInt32 globalsOffset;
    RwInt32 numInstances;
} rasterModule = {-1, 0};

RwPluginRegistry rasterRegistry = rwPLUGINREGISTRYINIT((RwInt32)sizeof(RwRaster), 0);

rwRasterGlobals *rasterGlobals() {
    return RWENGINEGLOBALS(rwRasterGlobals, rasterModule.globalsOffset);
}

}  // namespace

void *_rwRasterOpen(void *instance, RwInt32 offset, RwInt32 size) {
    if (size < rwRASTERGLOBALSSIZE) return nullptr;
    rasterModule.globalsOffset = offset;
    rwRasterGlobals *globals = rasterGlobals();
    std::memset(&globals->emptyRaster, 0, sizeof globals->emptyRaster);
    globals->emptyRaster.cCreateFlags = rwRASTERNOPIXELS;
    globals->rasterSP = 0;
    globals->rasterStack[0] = &globals->emptyRaster;
    globals->rasterFreeList = RwFreeListCreate(rasterRegistry.totalSize, 10);
    if (globals->rasterFreeList == nullptr) return nullptr;
    rasterModule.numInstances++;
    return instance;
}

void *_rwRasterClose(void *instance, RwInt32 /*offset*/, RwInt32 /*size*/) {
    rwRasterGlobals *globals = rasterGlobals();
    if (globals->rasterFreeList != nullptr) {
        RwFreeListDestroy(globals->rasterFreeList);
        globals->rasterFreeList = nullptr;
    }
    rasterModule.numInstances--;
    return instance;
}

RwInt32 RwRasterRegisterPlugin(RwInt32 size, RwInt32 pluginID, RwPluginConstructorFn constructCB,
                               RwPluginDestructorFn destructCB, RwPluginCopyFn copyCB) {
    RWAPIFUNCTION();
    if (rasterModule.numInstances != 0) {
        RWERRORID(rwID_RASTERMODULE, E_RW_PLUGININIT);
        return -1;
    }
    if (size < 0) {
        RWERRORID(rwID_RASTERMODULE, E_RW_BADPARAM, "Invalid data block size specified");
        return -1;
    }
    return rwPluginRegistryAddPlugin(&rasterRegistry, size, pluginID, constructCB, destructCB,
                                     copyCB);
}

RwInt32 RwRasterGetPluginOffset(RwInt32 pluginID) {
    RWAPIFUNCTION();
    return rwPluginRegistryGetPluginOffset(&rasterRegistry, pluginID);
}
