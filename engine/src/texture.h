// What the texture module's files share: textures, dictionaries and their
// streams (texture.cpp, texdict.cpp, texstream.cpp).
#pragma once

#include "rwmodcheck.h"
#include "rwengine.h"
#include "rwtexture.h"

// Process-wide: where the module's globals sit and how many instances
// have it open.
struct rwTextureModule {
    RwInt32 globalsOffset;
    RwInt32 numInstances;
};
extern rwTextureModule textureModule;

// The plugin registries of textures and dictionaries.
extern RwPluginRegistry textureTKList;
extern RwPluginRegistry texDictTKList;

#define RWTEXTUREGLOBAL(field) \
    (RWENGINEGLOBALS(rwTextureGlobals, textureModule.globalsOffset)->field)

#define TEXTURECHECKOPEN(failure) \
    RWCHECKOPEN(textureModule.numInstances, rwID_TEXTUREMODULE, failure)
#define TEXTURECHECKNULL(isNull, failure) RWCHECKNULL(isNull, rwID_TEXTUREMODULE, failure)

#define TEXTUREERROR(code, ...) RWERRORID(rwID_TEXTUREMODULE, (code)__VA_OPT__(, ) __VA_ARGS__)

// The name comparison of the dictionaries: equal when both strings end
// together and every byte matches, the letters a to z counting as A to Z
// on either side.
RwBool _rwTextureNamesMatch(const RwChar *a, const RwChar *b);

// The plugin registrations of textures and dictionaries on their registry:
// refused while the module is open (E_RW_PLUGININIT) or for a negative
// size (E_RW_BADPARAM). The data's offset, or -1.
RwInt32 _rwTextureRegistryAddPlugin(RwPluginRegistry *registry, RwInt32 size, RwInt32 pluginID,
                                    RwPluginConstructorFn constructCB,
                                    RwPluginDestructorFn destructCB, RwPluginCopyFn copyCB);

// Their stream callbacks: all three required (else -1 with E_RW_NULLP).
RwInt32 _rwTextureRegistryAddPluginStream(RwPluginRegistry *registry, RwInt32 pluginID,
                                          RwPluginStreamReadFn readCB,
                                          RwPluginStreamWriteFn writeCB,
                                          RwPluginStreamGetSizeFn getSizeCB);
