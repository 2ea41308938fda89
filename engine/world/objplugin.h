// The plugin registrations that every scene object kind (geometry, atomics,
// clumps, lights) offers, over the kind's registry and module.
#pragma once

#include "rwplugin.h"

// Adds a plugin block to `registry`; only while the kind's module is closed
// (`moduleInstances` 0). The block's offset, or -1: E_RW_PLUGININIT while
// open, E_RW_BADPARAM ("Invalid data block size specified") for a negative
// size, both raised under `moduleID`.
RwInt32 _rpObjectRegisterPlugin(RwPluginRegistry *registry, RwInt32 moduleInstances,
                                RwInt32 moduleID, RwInt32 size, RwInt32 pluginID,
                                RwPluginConstructorFn constructCB, RwPluginDestructorFn destructCB,
                                RwPluginCopyFn copyCB);

// Binds stream callbacks to a plugin of `registry`; all three are needed
// (E_RW_NULLP under `moduleID` otherwise). The plugin's offset, or -1.
RwInt32 _rpObjectRegisterPluginStream(RwPluginRegistry *registry, RwInt32 moduleID,
                                      RwInt32 pluginID, RwPluginStreamReadFn readCB,
                                      RwPluginStreamWriteFn writeCB,
                                      RwPluginStreamGetSizeFn getSizeCB);
