// Material lists and the material list chunk.
#include "rpmatlist.h"

#include <cstring>

#include "rwchunk.h"
#include "worldmod.h"

namespace {

// Slots a full list grows by.
const RwInt32 matListGrowth = 5;

// Entries read from a stream at a time: the entry array grows with the
// entries that actually arrive, not with the count the stream claims.
const RwInt32 entryReadStep = 1024;

// The nearest earlier position holding the same material as `index`, or -1.
RwInt32 sharedEarlierIndex(const RpMaterialList *matList, RwInt32 index) {
    // Walks backwards, so the nearest match wins: for materials A, B, A, A the four positions give
    // -1, -1, 0, 2. Position 0 skips the loop and gives -1. Materials are compared by pointer, so
    // two equal but separate materials do not count as shared.
    for (RwInt32 j = index - 1; j >= 0; --j) {
        if (matList->materials[j] == matList->materials[index]) return j;
    }
    return -1;
}

// Reads `count` stored entries into a new array of the memory interface's;
// null when the stream runs short or memory runs out.
RwInt32 *readEntries(RwStream *stream, RwInt32 count) {
    RwInt32 *entries = nullptr;
    RwInt32 capacity = 0;
    // With a `count` of 0 the loop never runs and the result is null, just as on failure, so
    // rpMaterialListStreamRead calls this for a positive count only.
    for (RwInt32 done = 0; done < count;) {
        RwInt32 step = count - done < entryReadStep ? count - done : entryReadStep;
        if (done + step > capacity) {
            // The first block is one step, later ones double, and `count` caps them all: 2500
            // entries arrive in steps of 1024, 1024 and 452 with capacities 1024, 2048 and 2500.
            // The caller has matched `count` against a 32-bit chunk length, which keeps it below
            // 2^30, so the doubling cannot overflow.
            RwInt32 grown = capacity == 0 ? step : capacity;
            grown = capacity + grown > count ? count : capacity + grown;
            RwInt32 *larger = (RwInt32 *)RwRealloc(entries, (size_t)grown * sizeof(RwInt32));
            // `entries` still holds the old block here, and the free after the loop gives it back.
            if (larger == nullptr) {
                RPNOMEM(rpMATERIALMODULEID, (RwUInt64)grown * sizeof(RwInt32));
                break;
            }
            entries = larger;
            capacity = grown;
        }
        if (RwStreamReadInt(stream, entries + done, (RwUInt32)step * sizeof(RwInt32)) == nullptr) {
            break;
        }
        done += step;
        // The only way out with an array is a complete one; every break falls through to the free
        // below.
        if (done == count) return entries;
    }
    if (entries != nullptr) RwFree(entries);
    return nullptr;
}

// The material for entry `index` with a reference for the caller: read
// from the stream for a negative entry, else the earlier position's.
RpMaterial *entryMaterial(RwStream *stream, const RpMaterialList *matList, RwInt32 entry) {
    // A non-negative entry is the position of an earlier entry with the same material; a negative
    // one means that the material's own chunk comes next in the stream.
    if (entry >= 0) {
        // Only positions already read can be shared.
        if (entry >= matList->numMaterials) {
            RPWORLDERROR(rpMATERIALMODULEID, E_RP_WORLD_MATRANGE);
            return nullptr;
        }
        // Adds a reference so that both kinds of entry hand over one that the caller must drop.
        return RpMaterialAddRef(matList->materials[entry]);
    }
    RwUInt32 version = 0;
    if (!RwStreamFindChunk(stream, rwCHUNK_MATERIAL, nullptr, &version)) return nullptr;
    if (!rwChunkVersionAccepted(version)) {
        RWERRORID(rpMATERIALMODULEID, E_RW_BADVERSION);
        return nullptr;
    }
    return RpMaterialStreamRead(stream);
}

}  // namespace

// Overwrites the fields without releasing anything, so it is for a new list or one already
// emptied; rpMaterialListDeinitialize is the call for a list that still holds materials.
RpMaterialList *rpMaterialListInitialize(RpMaterialList *matList) {
    RWAPIFUNCTION();
    RPCHECKNULL(matList == nullptr, rpMATERIALMODULEID, nullptr);
    matList->materials = nullptr;
    matList->numMaterials = 0;
    matList->capacity = 0;
    return matList;
}

// Each position holds a reference of its own, so a material listed twice is released twice. The
// list ends up empty and can be filled again.
RpMaterialList *rpMaterialListDeinitialize(RpMaterialList *matList) {
    RWAPIFUNCTION();
    RPCHECKNULL(matList == nullptr, rpMATERIALMODULEID, nullptr);
    for (RwInt32 i = 0; i < matList->numMaterials; ++i) {
        RpMaterialDestroy(matList->materials[i]);
        matList->materials[i] = nullptr;
    }
    if (matList->materials != nullptr) RwFree(matList->materials);
    return rpMaterialListInitialize(matList);
}

// Shares the materials instead of duplicating them, with one more reference for each filled
// position. Whatever `matListOut` held before is overwritten, not released, and it stays untouched
// if memory runs out.
RpMaterialList *rpMaterialListCopy(RpMaterialList *matListOut, const RpMaterialList *matListIn) {
    RWAPIFUNCTION();
    RPCHECKNULL(matListOut == nullptr || matListIn == nullptr, rpMATERIALMODULEID, nullptr);
    RpMaterial **materials = nullptr;
    if (matListIn->materials != nullptr) {
        // Spare slots are copied along with used ones: a list with 7 materials and room for 10
        // gives a copy with room for 10, its last three slots null.
        size_t bytes = (size_t)matListIn->capacity * sizeof(RpMaterial *);
        materials = (RpMaterial **)RwMalloc(bytes);
        if (materials == nullptr) {
            RPNOMEM(rpMATERIALMODULEID, bytes);
            return nullptr;
        }
        for (RwInt32 i = 0; i < matListIn->capacity; ++i) {
            materials[i] = i < matListIn->numMaterials ? RpMaterialAddRef(matListIn->materials[i])
                                                       : nullptr;
        }
    }
    matListOut->materials = materials;
    matListOut->numMaterials = matListIn->numMaterials;
    matListOut->capacity = matListIn->capacity;
    return matListOut;
}

// The returned material is borrowed: no reference is added, so the caller must not destroy it
// without adding one first.
RpMaterial *rpMaterialListGetMaterial(const RpMaterialList *matList, RwInt32 matIndex) {
    RWAPIFUNCTION();
    RPCHECKNULL(matList == nullptr, rpMATERIALMODULEID, nullptr);
    RWASSERT((matIndex >= 0) && (matIndex < matList->numMaterials));
    if (matIndex < 0 || matIndex >= matList->numMaterials) {
        RPWORLDERROR(rpMATERIALMODULEID, E_RP_WORLD_MATRANGE);
        return nullptr;
    }
    return matList->materials[matIndex];
}

// Returns the new entry's position, or -1 with the list unchanged. The list adds its own reference
// and the caller keeps the one it had. A material already in the list is appended again, not
// merged.
RwInt32 rpMaterialListAppendMaterial(RpMaterialList *matList, RpMaterial *material) {
    RWAPIFUNCTION();
    RPCHECKNULL(matList == nullptr || material == nullptr, rpMATERIALMODULEID, -1);
    if (matList->numMaterials >= matList->capacity) {
        // Above 2147483642 the next growth step of 5 would overflow a signed 32-bit capacity.
        if (matList->capacity > 0x7FFFFFFF - matListGrowth) {
            RPNOMEM(rpMATERIALMODULEID, ((RwUInt64)matList->capacity + matListGrowth) * sizeof(RpMaterial *));
            return -1;
        }
        // Growth is by a fixed step from any starting size: an empty list goes to 5 and then 10,
        // while a full list of 7 read from a stream goes to 12.
        RwInt32 capacity = matList->capacity + matListGrowth;
        RwUInt64 bytes = (RwUInt64)capacity * sizeof(RpMaterial *);
        RpMaterial **materials = nullptr;
        // Where size_t has 32 bits, a larger byte count would be cut short by the cast; instead
        // `materials` stays null and the out-of-memory path is taken.
        if (bytes <= (RwUInt64)SIZE_MAX) {
            materials = matList->materials == nullptr
                            ? (RpMaterial **)RwMalloc((size_t)bytes)
                            : (RpMaterial **)RwRealloc(matList->materials, (size_t)bytes);
        }
        if (materials == nullptr) {
            RPNOMEM(rpMATERIALMODULEID, bytes);
            return -1;
        }
        for (RwInt32 i = matList->numMaterials; i < capacity; ++i) materials[i] = nullptr;
        matList->materials = materials;
        matList->capacity = capacity;
    }
    matList->materials[matList->numMaterials++] = RpMaterialAddRef(material);
    return matList->numMaterials - 1;
}

// A material listed more than once gives its first position. A material not in the list gives -1
// without raising an error; rpMeshWrite stores position 0 in that case.
RwInt32 findGeomMatIndex(const RpMaterialList *matList, const RpMaterial *material) {
    RWAPIFUNCTION();
    RPCHECKNULL(matList == nullptr || material == nullptr, rpMATERIALMODULEID, -1);
    for (RwInt32 i = 0; i < matList->numMaterials; ++i) {
        if (matList->materials[i] == material) return i;
    }
    return -1;
}

// Payload of the inner struct chunk: one word for the count and one per entry, so 3 materials take
// 16 bytes. Chunk headers are not included.
RwUInt32 rpMaterialListStreamGetSizeActual(const RpMaterialList *matList) {
    RWAPIFUNCTION();
    RPCHECKNULL(matList == nullptr, rpMATERIALMODULEID, 0);
    return (RwUInt32)(sizeof(RwInt32) + sizeof(RwInt32) * (RwUInt32)matList->numMaterials);
}

// Everything that follows the list chunk's own header: the struct chunk with its header, then a
// chunk for each material that is not a repeat. rpMaterialListStreamWrite stores this value in the
// header, so the two must agree on what gets written.
RwUInt32 rpMaterialListStreamGetSize(const RpMaterialList *matList) {
    RWAPIFUNCTION();
    RPCHECKNULL(matList == nullptr, rpMATERIALMODULEID, 0);
    RwUInt32 size = rwCHUNKHEADERSIZE + rpMaterialListStreamGetSizeActual(matList);
    for (RwInt32 i = 0; i < matList->numMaterials; ++i) {
        if (sharedEarlierIndex(matList, i) < 0) {
            size += rwCHUNKHEADERSIZE + RpMaterialStreamGetSize(matList->materials[i]);
        }
    }
    return size;
}

// Writes the list header, then the struct chunk with the count and all entries, then the
// materials. A failed write returns null and leaves what was already written in the stream.
const RpMaterialList *rpMaterialListStreamWrite(const RpMaterialList *matList, RwStream *stream) {
    RWAPIFUNCTION();
    RPCHECKNULL(matList == nullptr || stream == nullptr, rpMATERIALMODULEID, nullptr);
    if (rwStreamWriteVersionedChunkHeader(stream, rwCHUNK_MATLIST,
                                          rpMaterialListStreamGetSize(matList),
                                          rwLIBRARYCURRENTVERSION) == nullptr ||
        rwStreamWriteVersionedChunkHeader(stream, rwCHUNK_STRUCT,
                                          rpMaterialListStreamGetSizeActual(matList),
                                          rwLIBRARYCURRENTVERSION) == nullptr ||
        RwStreamWriteInt(stream, &matList->numMaterials, sizeof(RwInt32)) == nullptr) {
        return nullptr;
    }
    for (RwInt32 i = 0; i < matList->numMaterials; ++i) {
        RwInt32 entry = sharedEarlierIndex(matList, i);
        if (RwStreamWriteInt(stream, &entry, sizeof entry) == nullptr) return nullptr;
    }
    // The materials need a second pass because the reader takes in the whole entry table first and
    // only then the material chunks, in list order.
    for (RwInt32 i = 0; i < matList->numMaterials; ++i) {
        if (sharedEarlierIndex(matList, i) < 0 &&
            RpMaterialStreamWrite(matList->materials[i], stream) == nullptr) {
            return nullptr;
        }
    }
    return matList;
}

// Starts at the struct chunk, so the caller must already have found the material list chunk around
// it. A failed read leaves the list empty.
RpMaterialList *rpMaterialListStreamRead(RwStream *stream, RpMaterialList *matList) {
    RWAPIFUNCTION();
    RPCHECKNULL(stream == nullptr || matList == nullptr, rpMATERIALMODULEID, nullptr);
    rpMaterialListInitialize(matList);
    RwUInt32 length = 0, version = 0;
    if (!RwStreamFindChunk(stream, rwCHUNK_STRUCT, &length, &version)) return nullptr;
    if (!rwChunkVersionAccepted(version)) {
        RWERRORID(rpMATERIALMODULEID, E_RW_BADVERSION);
        return nullptr;
    }
    RwInt32 count = 0;
    if (RwStreamReadInt(stream, &count, sizeof count) == nullptr) return nullptr;
    // The length must match the count exactly: 3 entries need 16 bytes. The sum is done in 64 bits
    // so that a huge count cannot wrap round to a matching length, and negative counts are turned
    // away before the cast.
    if (count < 0 || (RwUInt64)length != sizeof(RwInt32) + sizeof(RwInt32) * (RwUInt64)count) {
        RWERRORID(rpMATERIALMODULEID, E_RW_READ);
        return nullptr;
    }
    RwInt32 *entries = nullptr;
    if (count > 0) {
        entries = readEntries(stream, count);
        if (entries == nullptr) return nullptr;
        // Every entry has arrived, so the count is real: room for all of
        // them at once spares the appends a reallocation every five.
        matList->materials = (RpMaterial **)RwCalloc((size_t)count, sizeof(RpMaterial *));
        if (matList->materials == nullptr) {
            RPNOMEM(rpMATERIALMODULEID, (RwUInt64)count * sizeof(RpMaterial *));
            RwFree(entries);
            return nullptr;
        }
        // Only the capacity is set here. numMaterials rises with each append, so while entry i is
        // read it equals i, and entryMaterial accepts just the positions before it.
        matList->capacity = count;
    }
    for (RwInt32 i = 0; i < count; ++i) {
        RpMaterial *material = entryMaterial(stream, matList, entries[i]);
        RwInt32 index = material != nullptr ? rpMaterialListAppendMaterial(matList, material) : -1;
        // The list now holds its own reference; the reader's goes.
        if (material != nullptr) RpMaterialDestroy(material);
        // Covers both a material that could not be read and an append that failed. Deinitializing
        // drops the references of the entries added so far.
        if (index < 0) {
            RwFree(entries);
            rpMaterialListDeinitialize(matList);
            return nullptr;
        }
    }
    if (entries != nullptr) RwFree(entries);
    return matList;
}
