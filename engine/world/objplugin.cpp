// Plugin registrations shared by the scene object kinds.
#include "objplugin.h"

#include "rwerror.h"
#include "rwpluginstream.h"

RwInt32 _rpObjectRegisterPlugin(RwPluginRegistry *registry, RwInt32 moduleInstances,
                                RwInt32 moduleID, RwInt32 size, RwInt32 pluginID,
                                RwPluginConstructorFn constructCB, RwPluginDestructorFn destructCB,
                                RwPluginCopyFn copyCB) {
    RWAPIFUNCTION();
    // The module sizes its free list from the registry when it opens.
    RWASSERT(!moduleInstances);
    // A block added now would make objects larger than the entries that the open module's free
    // list was sized for.
    if (moduleInstances != 0) {
        RWERRORID(moduleID, E_RW_PLUGININIT);
        return -1;
    }
    RWASSERT(size >= 0);
    // Only negative sizes are refused; a size of 0 goes on to the registry.
    if (size < 0) {
        RWERRORID(moduleID, E_RW_BADPARAM, "Invalid data block size specified");
        return -1;
    }
    return rwPluginRegistryAddPlugin(registry, size, pluginID, constructCB, destructCB, copyCB);
}

// Unlike _rpObjectRegisterPlugin, this makes no check that the module is closed: it passes on
// callbacks and no block size.
RwInt32 _rpObjectRegisterPluginStream(RwPluginRegistry *registry, RwInt32 moduleID,
                                      RwInt32 pluginID, RwPluginStreamReadFn readCB,
                                      RwPluginStreamWriteFn writeCB,
                                      RwPluginStreamGetSizeFn getSizeCB) {
    RWAPIFUNCTION();
    RWASSERT(readCB);
    RWASSERT(writeCB);
    RWASSERT(getSizeCB);
    // One missing callback refuses the whole set before the registry is touched, so a plugin is
    // not left with only some of the three.
    if (readCB == nullptr || writeCB == nullptr || getSizeCB == nullptr) {
        RWERRORID(moduleID, E_RW_NULLP);
        return -1;
    }
    return rwPluginRegistryAddPluginStream(registry, pluginID, readCB, writeCB, getSizeCB);
}
