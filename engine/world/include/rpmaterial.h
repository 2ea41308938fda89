// Materials: a colour and an optional texture that triangles point to
// through their material index, shared by reference count, with plugin
// data and the material chunk (0x7) of the binary stream.
//
// Every operation below except the plugin registrations and
// RpMaterialGetPluginOffset fails with E_RW_PLUGINNOTINIT while the material
// module is closed, and with E_RW_NULLP for a null material, colour or
// stream; it then returns null, FALSE, 0 or -1.
#pragma once

#include "rpworldtypes.h"
#include "rwplugin.h"
#include "rwstream.h"

#define rpMATERIALMODULEID 0x501

// The material module's globals in the engine instance.
typedef struct rpMaterialGlobals {
    RwFreeList *materialFreeList;  // records of the registry's full size, 20 a block
} rpMaterialGlobals;

#define rpMATERIALGLOBALSSIZE ((RwInt32)sizeof(rpMaterialGlobals))

// Engine module open: records the offset and creates the free list; null
// when it cannot. Close destroys the free list (materials still alive go
// with it). Both return `instance` otherwise.
void *_rpMaterialOpen(void *instance, RwInt32 offset, RwInt32 size);
void *_rpMaterialClose(void *instance, RwInt32 offset, RwInt32 size);

// A new material: white, opaque, untextured, reference count 1, state 0,
// plugin data constructed. Null when no record can be had or a plugin
// constructor fails.
RpMaterial *RpMaterialCreate(void);

// Drops one reference; at zero destroys the plugin data, releases the
// texture and frees the record. TRUE either way.
RwBool RpMaterialDestroy(RpMaterial *material);

// Adds a reference; returns `material`.
RpMaterial *RpMaterialAddRef(RpMaterial *material);

// The state counter, advanced (wrapping) by every change of colour or
// texture.
RwUInt8 RpMaterialGetState(const RpMaterial *material);

// Copies the colour and advances the state; returns `material`.
RpMaterial *RpMaterialSetColor(RpMaterial *material, const RwRGBA *color);

// The material's own colour (it stays the material's).
const RwRGBA *RpMaterialGetColor(const RpMaterial *material);

// Takes a reference on `texture` (may be null) before releasing the one
// held, so setting the texture already held is safe; re-applies the colour
// and advances the state (by two in all). Returns `material`.
RpMaterial *RpMaterialSetTexture(RpMaterial *material, RwTexture *texture);

// The texture, or null.
RwTexture *RpMaterialGetTexture(const RpMaterial *material);

// Adds per-material plugin data; only while the module is closed. The
// block's offset, or -1: E_RW_PLUGININIT while open, E_RW_BADPARAM for a
// negative size.
RwInt32 RpMaterialRegisterPlugin(RwInt32 size, RwInt32 pluginID,
                                 RwPluginConstructorFn constructCB,
                                 RwPluginDestructorFn destructCB, RwPluginCopyFn copyCB);

// Binds stream callbacks to a registered plugin; all three are needed
// (E_RW_BADPARAM otherwise). The plugin's offset, or -1.
RwInt32 RpMaterialRegisterPluginStream(RwInt32 pluginID, RwPluginStreamReadFn readCB,
                                       RwPluginStreamWriteFn writeCB,
                                       RwPluginStreamGetSizeFn getSizeCB);

// Offset of the plugin's block in every material, or -1.
RwInt32 RpMaterialGetPluginOffset(RwInt32 pluginID);

// TRUE when the guard words around the material's plugin data are intact.
RwBool RpMaterialValidatePlugins(const RpMaterial *material);

// Body size of the material's chunk (its own header not counted): the
// struct chunk (28), the texture chunk when textured, the extension chunk.
RwUInt32 RpMaterialStreamGetSize(const RpMaterial *material);

// Writes the material chunk, header included; null as soon as a write
// fails.
const RpMaterial *RpMaterialStreamWrite(const RpMaterial *material, RwStream *stream);

// Reads a material chunk body (the caller has read its header): a new
// material with one reference, or null (E_RW_BADVERSION for a struct or
// texture chunk of another version; a missing or short chunk or unreadable
// plugin data adds no error of its own). A texture that cannot be loaded
// leaves the material untextured. A struct chunk longer than the struct is
// read up to the struct's size and the rest skipped.
RpMaterial *RpMaterialStreamRead(RwStream *stream);
