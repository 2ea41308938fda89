// Textures and texture dictionaries: texture rasters with a name, a filter
// mode and an addressing mode, reference-counted and shared by name through
// dictionaries; and their chunk streams.
//
// Public operations (Rw names, except the plugin registrations and offset
// look-ups) refuse to work while the texture module is closed
// (E_RW_PLUGINNOTINIT) and refuse null pointers (E_RW_NULLP); they then
// change nothing and return null, FALSE or 0.
#pragma once

#include "rwlist.h"
#include "rwmem.h"
#include "rwobject.h"
#include "rwplugin.h"
#include "rwraster.h"
#include "rwstream.h"
#include "rwtypes.h"

#define rwID_TEXTUREMODULE 0x408

typedef struct RwTexture RwTexture;
typedef struct RwTexDictionary RwTexDictionary;

// Filter mode codes; 3 to 6 sample mipmap levels.
enum RwTextureFilterMode : RwInt32 {
    rwFILTERNAFILTERMODE = 0,
    rwFILTERNEAREST = 1,           // nearest texel
    rwFILTERLINEAR = 2,            // bilinear
    rwFILTERMIPNEAREST = 3,        // nearest texel of the nearest level
    rwFILTERMIPLINEAR = 4,         // bilinear within the nearest level
    rwFILTERLINEARMIPNEAREST = 5,  // nearest texel, blended between two levels
    rwFILTERLINEARMIPLINEAR = 6    // trilinear
};

// Addressing mode codes.
enum RwTextureAddressMode : RwInt32 {
    rwTEXTUREADDRESSNATEXTUREADDRESS = 0,
    rwTEXTUREADDRESSWRAP = 1,
    rwTEXTUREADDRESSMIRROR = 2,
    rwTEXTUREADDRESSCLAMP = 3,
    rwTEXTUREADDRESSBORDER = 4
};

// Plugin data follows the record (the texture registry's full size).
struct RwTexture {
    RwRaster *raster;            // texture raster, owned: destroyed with the texture
    RwUInt8 state;               // change counter, wraps at 256
    RwTexDictionary *dictionary;  // the dictionary that lists the texture, or null
    RwLLLink dictionaryLink;     // place in the dictionary's texture list
    RwChar *name;                // owned copy, or null
    RwChar *maskName;            // owned copy, or null
    RwUInt32 refCount;           // holders; the texture goes when it drops to 0
    RwInt32 filterMode;          // RwTextureFilterMode, stored as given
    RwInt32 addressing;          // RwTextureAddressMode, stored as given
};

static_assert(!rwPOINTER32 || sizeof(RwTexture) == 40, "texture record is 10 words");

// Plugin data follows the record (the dictionary registry's full size).
struct RwTexDictionary {
    RwObject object;          // type rwTEXDICTIONARY, parent null
    RwUInt8 state;            // bumped when a texture is added or removed
    RwLinkList textureList;   // the textures, most recently added first
    RwLLLink listLink;        // place in the module's list of dictionaries
};

// Builds a new texture (reference count 1, in no dictionary) from a name
// and a mask name (possibly null), or null.
typedef RwTexture *(*RwTextureReadCallBack)(const RwChar *name, const RwChar *maskName);

// Dictionary walks: return the texture to go on, null to stop.
typedef RwTexture *(*RwTextureForAllCallBack)(RwTexture *texture, void *data);

// The texture module's globals in the engine instance.
typedef struct rwTextureGlobals {
    RwLinkList dictionaryList;  // every dictionary, newest first
    RwFreeList *textureFreeList;  // texture records, 7 a block
    RwFreeList *texDictFreeList;  // dictionary records, 3 a block
    RwTexDictionary *currentDictionary;
    RwTextureReadCallBack readCallBack;
    RwBool autoMipMap;
    void *scratchMem;  // file names built by the default read callback
    RwInt16 scratchSize;
} rwTextureGlobals;

#define rwTEXTUREGLOBALSSIZE ((RwInt32)sizeof(rwTextureGlobals))

// ---- Module -----------------------------------------------------------------

// Engine module open: creates the texture and dictionary pools and the
// default dictionary (made current), switches auto-mipmapping off and
// installs the default read callback. Returns `instance`; null, with what
// was made released, when `size` is too small or a pool or the default
// dictionary cannot be had.
void *_rwTextureOpen(void *instance, RwInt32 offset, RwInt32 size);

// Engine module close: releases the scratch buffer, destroys every
// dictionary (and so their textures), newest first, and both pools (the
// records of textures in no dictionary go with them). Returns `instance`.
void *_rwTextureClose(void *instance, RwInt32 offset, RwInt32 size);

// ---- Textures ---------------------------------------------------------------

// New texture on `raster` (which it then owns): reference count 1, filter
// and addressing 1, no name, in no dictionary. Null when no record can be
// had or a plugin constructor fails.
RwTexture *RwTextureCreate(RwRaster *raster);

// Drops one reference; the last one runs the plugin destructors, takes the
// texture out of its dictionary, destroys its raster, releases its names
// and frees the record. TRUE.
RwBool RwTextureDestroy(RwTexture *texture);

// Adds a reference; returns `texture`.
RwTexture *RwTextureAddRef(RwTexture *texture);

// A null raster clears the texture's raster (not destroyed, state kept);
// a raster that is not a texture raster is refused with null, no error;
// otherwise the driver stores it (state +1). The previous raster is not
// destroyed. Returns `texture`, null when the driver refuses.
RwTexture *RwTextureSetRaster(RwTexture *texture, RwRaster *raster);
RwRaster *RwTextureGetRaster(const RwTexture *texture);

// Replace the name (mask name) with a copy of `name` (which may be the
// current one); state +1. Null with E_RW_NOMEM when the copy cannot be
// had: the texture is then left without that name.
RwTexture *RwTextureSetName(RwTexture *texture, const RwChar *name);
RwTexture *RwTextureSetMaskName(RwTexture *texture, const RwChar *maskName);
// The stored string, or null.
RwChar *RwTextureGetName(const RwTexture *texture);
RwChar *RwTextureGetMaskName(const RwTexture *texture);

// Store the code unchanged (no range check); state +1. Return `texture`.
RwTexture *RwTextureSetFilterMode(RwTexture *texture, RwInt32 filtering);
RwTexture *RwTextureSetAddressing(RwTexture *texture, RwInt32 addressing);
// The codes; 0 on failure.
RwInt32 RwTextureGetFilterMode(const RwTexture *texture);
RwInt32 RwTextureGetAddressing(const RwTexture *texture);

RwTexDictionary *RwTextureGetDictionary(const RwTexture *texture);
// The change counter; 0 on failure.
RwUInt8 RwTextureGetState(const RwTexture *texture);

// The texture called `name`: when one is listed (in the current dictionary,
// or with none current in any, newest first; letters a to z match either
// case) it is returned with one more reference and `maskName` is ignored;
// otherwise the read callback makes it and it is added to the current
// dictionary (to none when there is none). Null with E_RW_READTEXMASK when
// the callback fails.
RwTexture *RwTextureRead(const RwChar *name, const RwChar *maskName);

// Installs the read callback; FALSE with E_RW_NULLP for null (the previous
// one is kept).
RwBool RwTextureSetReadCallBack(RwTextureReadCallBack fpCallBack);
RwTextureReadCallBack RwTextureGetReadCallBack(void);

// Automatic mipmapping: when on, the default read callback asks the driver
// for mipmapped rasters. Set stores the flag unchanged and returns TRUE.
RwBool RwTextureSetAutoMipMapState(RwBool enable);
RwBool RwTextureGetAutoMipMapState(void);

// The default read callback: reads the image file `name` (its extension
// found along the image path) and, for a mask name that is neither null
// nor empty, the mask file; has the driver pick the raster format
// (mipmapped with auto-mipmapping on), resamples the image to a size the
// driver clamped, applies gamma and makes the texture (mask name "" for
// null). Null, with nothing left allocated, when a step fails
// (E_RW_INVIMAGEFORMAT when no raster format fits, E_RW_NOMEM for the
// scratch buffer or names too long for it).
RwTexture *_rwTextureDefaultRead(const RwChar *name, const RwChar *maskName);

// A texture on a new raster: as RwTextureCreate on `raster`, then named
// `name` and, when not null, `maskName`. A raster that gets no texture is
// destroyed; a null raster (one that could not be made) gives null.
RwTexture *_rwTextureCreateNamed(RwRaster *raster, const RwChar *name, const RwChar *maskName);

// Adds `size` bytes of plugin data to every texture; only while the module
// is closed (else E_RW_PLUGININIT), size not negative (else E_RW_BADPARAM).
// The data's offset, or -1.
RwInt32 RwTextureRegisterPlugin(RwInt32 size, RwInt32 pluginID, RwPluginConstructorFn constructCB,
                                RwPluginDestructorFn destructCB, RwPluginCopyFn copyCB);
// Offset of a plugin's data in a texture, or -1.
RwInt32 RwTextureGetPluginOffset(RwInt32 pluginID);
// TRUE when the guards around every plugin block are intact.
RwBool RwTextureValidatePlugins(const RwTexture *texture);

// ---- Dictionaries -----------------------------------------------------------

// New empty dictionary, listed first among the dictionaries, not current.
// Null when no record can be had or a plugin constructor fails.
RwTexDictionary *RwTexDictionaryCreate(void);

// Destroys the dictionary and every texture in it whatever its reference
// count (other holders' references die with it); the current dictionary
// becomes none when it was this one. TRUE.
RwBool RwTexDictionaryDestroy(RwTexDictionary *dict);

// Moves `texture` to the head of `dict` (out of any dictionary it was in,
// whose state is not bumped); bumps the texture's and `dict`'s state.
// Returns `texture`.
RwTexture *RwTexDictionaryAddTexture(RwTexDictionary *dict, RwTexture *texture);

// Takes `texture` out of its dictionary, bumping both states; a texture in
// none is left alone. Returns `texture`.
RwTexture *RwTexDictionaryRemoveTexture(RwTexture *texture);

// The most recently added texture of `dict` whose name matches (letters a
// to z in either case, other bytes exactly), or null. No reference is
// added.
RwTexture *RwTexDictionaryFindNamedTexture(RwTexDictionary *dict, const RwChar *name);

// Calls fpCallBack(texture, data) for each texture, newest first, reading
// the next one before the call (the callback may destroy the texture or
// move it); stops when the callback returns null. Returns `dict`.
RwTexDictionary *RwTexDictionaryForAllTextures(RwTexDictionary *dict,
                                               RwTextureForAllCallBack fpCallBack, void *data);

// Makes `dict` current (null: none); returns `dict`.
RwTexDictionary *RwTexDictionarySetCurrent(RwTexDictionary *dict);
RwTexDictionary *RwTexDictionaryGetCurrent(void);

// The change counter; 0 on failure.
RwUInt8 RwTexDictionaryGetState(const RwTexDictionary *dict);

// As the texture plugin functions, for dictionaries.
RwInt32 RwTexDictionaryRegisterPlugin(RwInt32 size, RwInt32 pluginID,
                                      RwPluginConstructorFn constructCB,
                                      RwPluginDestructorFn destructCB, RwPluginCopyFn copyCB);
RwInt32 RwTexDictionaryGetPluginOffset(RwInt32 pluginID);
RwBool RwTexDictionaryValidatePlugins(const RwTexDictionary *dict);

// Destroys `texture` outright, whatever its reference count; returns it
// (its record is then gone). The walk of RwTexDictionaryDestroy.
RwTexture *_rwTexDictReallyDestroyTexture(RwTexture *texture, void *data);

// ---- Streams ----------------------------------------------------------------

// Body length of the texture chunk (type 0x6): 52 + the two string bodies +
// the plugin data. 0 with E_RW_NULLP for null.
RwUInt32 RwTextureStreamGetSize(const RwTexture *texture);

// Writes the texture chunk, header included: filter and addressing, name,
// mask name and plugin data. Returns `texture`, null when a write fails.
const RwTexture *RwTextureStreamWrite(const RwTexture *texture, RwStream *stream);

// Reads a texture chunk whose header the caller has found: the texture is
// read by name (RwTextureRead), so a listed one comes back with one more
// reference and keeps its own modes; a new one takes the stored modes.
// The stored filter mode switches auto-mipmapping on (3 to 6) or off.
// Returns the texture with one reference for the caller; null when the
// data is damaged (E_RW_BADVERSION, or the string readers' errors), when
// the texture cannot be read (E_RW_READTEXMASK; the stream is then left
// after the chunk), or when its plugin data cannot be read.
RwTexture *RwTextureStreamRead(RwStream *stream);

// Attaches stream callbacks to a texture plugin; all three are required
// (else -1 with E_RW_NULLP). The plugin's offset, or -1 when not
// registered. Allowed while the module is closed.
RwInt32 RwTextureRegisterPluginStream(RwInt32 pluginID, RwPluginStreamReadFn readCB,
                                      RwPluginStreamWriteFn writeCB,
                                      RwPluginStreamGetSizeFn getSizeCB);

// Body length of the dictionary chunk (type 0x16): 16 + for each texture
// 24 + its native size + its plugin data + 12 + the dictionary's plugin
// data. 0 when the driver cannot size a texture, or with E_RW_NULLP.
RwUInt32 RwTexDictionaryStreamGetSize(const RwTexDictionary *dict);

// Writes the dictionary chunk, header included: the count, each texture in
// the driver's native form (newest first) with its plugin data, then the
// dictionary's plugin data (also after a failed texture). Returns `dict`,
// null when the size cannot be had or anything fails.
const RwTexDictionary *RwTexDictionaryStreamWrite(const RwTexDictionary *dict, RwStream *stream);

// Reads a dictionary chunk whose header the caller has found into a new
// dictionary (not made current); each texture read is added at the head,
// so the stored order comes back reversed. Null, with every texture read
// and the dictionary destroyed, when anything fails (E_RW_BADVERSION for a
// struct or native texture chunk of another version).
RwTexDictionary *RwTexDictionaryStreamRead(RwStream *stream);

// As RwTextureRegisterPluginStream, for dictionaries.
RwInt32 RwTexDictionaryRegisterPluginStream(RwInt32 pluginID, RwPluginStreamReadFn readCB,
                                            RwPluginStreamWriteFn writeCB,
                                            RwPluginStreamGetSizeFn getSizeCB);
