// Textures and texture dictionaries: rasters with a name, filtering and
// addressing, shared by name through dictionaries.
#pragma once

#include "rwlist.h"
#include "rwmem.h"
#include "rwtypes.h"

#define rwID_TEXTUREMODULE 0x408

typedef struct RwTexture RwTexture;
typedef struct RwTexDictionary RwTexDictionary;

// Builds a new texture (reference count 1, in no dictionary) from a name
// and a mask name, or null.
typedef RwTexture *(*RwTextureReadCallBack)(const RwChar *name, const RwChar *maskName);

// The texture module's globals in the engine instance.
typedef struct rwTextureGlobals {
    RwLinkList dictionaryList;  // every dictionary, newest first
    RwFreeList *textureFreeList;
    RwFreeList *texDictFreeList;
    RwTexDictionary *currentDictionary;
    RwTextureReadCallBack readCallBack;
    RwBool autoMipMap;
    void *scratchMem;  // work buffer of the default read callback
    RwInt16 scratchSize;
} rwTextureGlobals;

#define rwTEXTUREGLOBALSSIZE ((RwInt32)sizeof(rwTextureGlobals))

// Engine module open and close; both return `instance` (open: null when
// `size` is too small for the globals).
void *_rwTextureOpen(void *instance, RwInt32 offset, RwInt32 size);
void *_rwTextureClose(void *instance, RwInt32 offset, RwInt32 size);
