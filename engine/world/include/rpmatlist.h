// Material lists: the growable array of material references that a
// geometry or world embeds (a triangle's material index is a position in
// it), and the material list chunk (0x8), in which a material used at
// several positions is written once and later positions refer back to it.
// Internal to the world plugin.
#pragma once

#include "rpmaterial.h"

typedef struct RpMaterialList {
    RpMaterial **materials;  // null until the list first holds a material
    RwInt32 numMaterials;    // slots in use, each holding one reference
    RwInt32 capacity;        // slots allocated; those past numMaterials are null
} RpMaterialList;

// Empties the record without releasing anything; returns `matList`.
RpMaterialList *rpMaterialListInitialize(RpMaterialList *matList);

// Drops every slot's reference in order, frees the array and zeroes the
// record; returns `matList`.
RpMaterialList *rpMaterialListDeinitialize(RpMaterialList *matList);

// `out` takes `in`'s count, capacity and a new array holding the same
// materials, each with a further reference (no array when `in` has none).
// `out`'s previous content is not released. Null with E_RW_NOMEM.
RpMaterialList *rpMaterialListCopy(RpMaterialList *matListOut, const RpMaterialList *matListIn);

// The material at `matIndex`, no reference added; null with
// E_RP_WORLD_MATRANGE outside 0..numMaterials-1.
RpMaterial *rpMaterialListGetMaterial(const RpMaterialList *matList, RwInt32 matIndex);

// Appends the material (even when already listed) with a reference of its
// own, growing the array by five slots when full; the new index, or -1
// with E_RW_NOMEM (list unchanged).
RwInt32 rpMaterialListAppendMaterial(RpMaterialList *matList, RpMaterial *material);

// The smallest index holding `material`, or -1 (no error) when none does.
RwInt32 findGeomMatIndex(const RpMaterialList *matList, const RpMaterial *material);

// Body size of the list's struct chunk: 4 + 4 x numMaterials.
RwUInt32 rpMaterialListStreamGetSizeActual(const RpMaterialList *matList);

// Body size of the material list chunk: the struct chunk and one material
// chunk for each material at its first position.
RwUInt32 rpMaterialListStreamGetSize(const RpMaterialList *matList);

// Writes the material list chunk, header included: each position that
// repeats a material refers to its nearest earlier copy, the others (-1)
// have their material chunk follow. Null as soon as a write fails.
const RpMaterialList *rpMaterialListStreamWrite(const RpMaterialList *matList, RwStream *stream);

// Reads a material list chunk body (the caller has read its header) into
// `matList`, which it initialises. Null, the list released and empty, when
// a chunk is missing or short, of another version (E_RW_BADVERSION), when
// the count is negative or disagrees with the struct's length (E_RW_READ),
// when an entry refers to its own or a later position
// (E_RP_WORLD_MATRANGE), or when a material cannot be read or stored.
RpMaterialList *rpMaterialListStreamRead(RwStream *stream, RpMaterialList *matList);
