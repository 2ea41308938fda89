// Writing worlds: the size of every chunk of a world and the chunks
// themselves, the sector tree in tree order.
#include "rpworldstream.h"

#include "rwpluginstream.h"
#include "worldstreammod.h"

namespace {

// What the world struct sums over the tree.
struct WorldTotals {
    RwInt32 numPolygons;
    RwInt32 numVertices;
    RwInt32 numPlanes;
    RwInt32 numSectors;
    RwInt32 collisionSize;
};

RwUInt32 roundUp4(RwUInt32 size) { return (size + 3u) & ~3u; }

// Adds the subtree's counts to `totals`; false when it holds plane sectors
// nested deeper than the readers and walks support. `depth` counts the
// plane sectors above `sector`.
bool addTotals(const RpSector *sector, RwInt32 depth, WorldTotals *totals) {
    // A negative type marks a world sector, a leaf of the tree; other values mean a plane sector.
    // The casts here and in the functions below rest on this test.
    if (sector->type < 0) {
        const RpWorldSector *worldSector = (const RpWorldSector *)sector;
        totals->numSectors++;
        totals->numPolygons += worldSector->numPolygons;
        totals->numVertices += worldSector->numVertices;
        // Each collision tree is rounded up before it is added, so trees of 5 and 6 bytes count as
        // 16, not 12. The sum is the space the trees use, not the fixed-size block that the sector
        // writer puts in the stream.
        totals->collisionSize += (RwInt32)roundUp4((RwUInt32)_rpCollSectorFindSize(worldSector->colSectorRoot));
        return true;
    }
    // Leaves have returned already, so the limit applies to planes alone: a plane with
    // rpWORLDSTREAMMAXDEPTH planes above it is refused, a leaf at that depth is not. After false
    // the totals cover only part of the tree and must not be used.
    if (depth >= rpWORLDSTREAMMAXDEPTH) return false;
    const RpPlaneSector *plane = (const RpPlaneSector *)sector;
    totals->numPlanes++;
    return addTotals(plane->leftSubTree, depth + 1, totals) &&
           addTotals(plane->rightSubTree, depth + 1, totals);
}

// Either kind of node: the body length of its chunk.
RwUInt32 sectorChunkSize(const RpSector *sector, const RpWorld *world, RwUInt32 flags) {
    // The result leaves out the node's own 12-byte chunk header, which the caller has to add.
    // Plane sectors lead back here for both children, so one call walks the whole subtree.
    if (sector->type < 0) {
        return _rpWorldSectorStreamGetSize((const RpWorldSector *)sector, world, flags);
    }
    return _rpPlaneSectorStreamGetSize((const RpPlaneSector *)sector, world, flags);
}

bool writeSectorChunk(const RpSector *sector, RwStream *stream, const RpWorld *world,
                      RwUInt32 flags) {
    if (sector->type < 0) {
        return _rpWorldSectorStreamWrite((const RpWorldSector *)sector, stream, world, flags) !=
               nullptr;
    }
    return _rpPlaneSectorStreamWrite((const RpPlaneSector *)sector, stream, world, flags) !=
           nullptr;
}

RwUInt32 isAtomicSector(const RpSector *sector) { return sector->type < 0 ? 1u : 0u; }

// The struct chunk's header and its body, assembled little-endian in
// `body`.
bool writeStruct(RwStream *stream, const RwUInt8 *body, RwUInt32 length) {
    // Suits structs that end with their fixed body, as those of worlds and plane sectors do. A
    // world sector's struct goes on with its arrays, so its writer emits header and body itself.
    return rwStreamWriteVersionedChunkHeader(stream, rwCHUNK_STRUCT, length,
                                             rwLIBRARYCURRENTVERSION) != nullptr &&
           RwStreamWrite(stream, body, length) != nullptr;
}

void putReals(RwUInt8 *bytes, const RwReal *reals, RwInt32 count) {
    for (RwInt32 i = 0; i < count; ++i) {
        rwLittleEndianPut32(bytes + 4 * i, rpWorldStreamStoredReal(reals[i]));
    }
}

// TRUE when the sector has every per-vertex array its world's flags name.
bool sectorHasArrays(const RpWorldSector *sector, RwUInt32 flags) {
    if (sector->numVertices == 0) return true;
    if (sector->vertices == nullptr) return false;
    // The flags belong to the world, and writeSectorArrays goes by them without looking at the
    // pointers. An array that is missing has to be caught here, before a null pointer reaches the
    // stream.
    if ((flags & rpWORLDNORMALS) != 0 && sector->normals == nullptr) return false;
    if ((flags & rpWORLDPRELIT) != 0 && sector->preLitLum == nullptr) return false;
    if ((flags & rpWORLDTEXTURED) != 0 && sector->texCoords == nullptr) return false;
    if ((flags & rpWORLDCOLORED) != 0 && sector->color == nullptr) return false;
    return sector->numPolygons == 0 || sector->polygons != nullptr;
}

// Byte arrays travel as they lie in memory; an empty one writes nothing.
bool writeBytes(RwStream *stream, const void *bytes, RwUInt32 length) {
    return length == 0 || RwStreamWrite(stream, bytes, length) != nullptr;
}

bool writeSectorArrays(const RpWorldSector *sector, RwStream *stream, RwUInt32 flags) {
    const RwUInt32 numVertices = sector->numVertices;
    if (numVertices > 0) {
        // No header or count stands between the arrays, so a reader can tell them apart only by
        // this order, the counts in the struct and the flags. With 10 vertices, 6 polygons and
        // just the prelit and textured flags, the lengths are 120 + 40 + 80 + 24 = 264 bytes.
        if (RwStreamWriteReal(stream, &sector->vertices[0].x,
                              (RwUInt32)sizeof(RwReal) * 3 * numVertices) == nullptr) {
            return false;
        }
        if ((flags & rpWORLDNORMALS) != 0 && !writeBytes(stream, sector->normals, 4 * numVertices)) {
            return false;
        }
        if ((flags & rpWORLDPRELIT) != 0 && !writeBytes(stream, sector->preLitLum, 4 * numVertices)) {
            return false;
        }
        if ((flags & rpWORLDTEXTURED) != 0 &&
            RwStreamWriteReal(stream, &sector->texCoords[0].u,
                              (RwUInt32)sizeof(RwReal) * 2 * numVertices) == nullptr) {
            return false;
        }
        if ((flags & rpWORLDCOLORED) != 0 && !writeBytes(stream, sector->color, 4 * numVertices)) {
            return false;
        }
    }
    return writeBytes(stream, sector->polygons, 4 * (RwUInt32)sector->numPolygons);
}

}  // namespace

// ---- Sizes ----------------------------------------------------------------------

RwUInt32 _rpWorldSectorStreamGetSizeActual(const RpWorldSector *sector, const RpWorld *,
                                           RwUInt32 flags) {
    // This length goes into the struct header ahead of the data, so it has to match what the
    // writer then emits: the fixed fields, the arrays the flags name and, if there is a collision
    // tree, its block.
    return (RwUInt32)rpWorldStreamSectorStructSize(flags, sector->numVertices, sector->numPolygons,
                                                   sector->colSectorRoot != nullptr);
}

RwUInt32 _rpWorldSectorStreamGetSize(const RpWorldSector *sector, const RpWorld *world,
                                     RwUInt32 flags) {
    // The 24 covers two chunk headers of 12 bytes, one for the struct and one for the plugin data.
    return _rpWorldSectorStreamGetSizeActual(sector, world, flags) + 24 +
           (RwUInt32)rwPluginRegistryGetSize(&_rpSectorRegistry, sector);
}

RwUInt32 _rpPlaneSectorStreamGetSize(const RpPlaneSector *plane, const RpWorld *world,
                                     RwUInt32 flags) {
    // The 60 is the struct's header and body, 12 + 24, plus 2 * 12 for the headers of the two
    // child chunks, which sectorChunkSize leaves out.
    return 60 + sectorChunkSize(plane->leftSubTree, world, flags) +
           sectorChunkSize(plane->rightSubTree, world, flags);
}

RwUInt32 RpWorldStreamGetSize(const RpWorld *world) {
    RWAPIFUNCTION();
    BINWORLDCHECKS(0, world == nullptr);
    // A tree too deep to write has no size either.
    WorldTotals totals = {};
    // Only the depth test matters here and the sums are dropped. It has to come first, because
    // sectorChunkSize recurses without a limit of its own.
    if (!addTotals(world->rootSector, 0, &totals)) return 0;
    // The 100 is the 52-byte struct plus four 12-byte headers: struct, material list, root sector
    // and plugin data.
    return 100 + rpMaterialListStreamGetSize(&world->matList) +
           sectorChunkSize(world->rootSector, world, world->object.flags) +
           (RwUInt32)rwPluginRegistryGetSize(&_rpWorldRegistry, world);
}

// ---- Writing --------------------------------------------------------------------

const RpWorld *RpWorldStreamWrite(const RpWorld *world, RwStream *stream) {
    RWAPIFUNCTION();
    BINWORLDCHECKS(nullptr, world == nullptr || stream == nullptr);
    WorldTotals totals = {};
    // Runs before the first write, so a tree that is too deep leaves the stream untouched.
    if (!addTotals(world->rootSector, 0, &totals)) {
        RWERRORID(rpBINWORLDMODULEID, E_RW_BADPARAM, "Sector tree is deeper than 64 planes");
        return nullptr;
    }
    const RwUInt32 flags = RpWorldGetFlags(world);
    // A header states its chunk's length before the data, so the whole tree is sized first. Each
    // sector writer does the same for its own chunk; a leaf under three planes is thus sized five
    // times in one write.
    if (rwStreamWriteVersionedChunkHeader(stream, rwCHUNK_WORLD, RpWorldStreamGetSize(world),
                                          rwLIBRARYCURRENTVERSION) == nullptr) {
        return nullptr;
    }
    RwUInt8 body[rpWORLDSTRUCTSIZE];
    rwLittleEndianPut32(body + 0, isAtomicSector(world->rootSector));
    RwV3d inverseOrigin;
    // The stream holds the origin negated: an x of 10 is stored as -10.
    RwV3dScale(&inverseOrigin, &world->worldOrigin, -1.0f);
    const RwReal reals[6] = {inverseOrigin.x,           inverseOrigin.y,
                             inverseOrigin.z,           world->surfaceProps.ambient,
                             world->surfaceProps.specular, world->surfaceProps.diffuse};
    putReals(body + 4, reals, 6);
    rwLittleEndianPut32(body + 28, (RwUInt32)totals.numPolygons);
    rwLittleEndianPut32(body + 32, (RwUInt32)totals.numVertices);
    rwLittleEndianPut32(body + 36, (RwUInt32)totals.numPlanes);
    rwLittleEndianPut32(body + 40, (RwUInt32)totals.numSectors);
    rwLittleEndianPut32(body + 44, (RwUInt32)totals.collisionSize);
    // The extra bit goes into the stored word only; the sector writers get `flags` without it.
    rwLittleEndianPut32(body + 48, flags | rpWORLDFORMATPLANEVALUES);
    // The chain fixes the chunk order and stops at the first failure. Whatever was written by then
    // stays in the stream, so a nullptr result means an incomplete world chunk.
    if (!writeStruct(stream, body, sizeof body) ||
        rpMaterialListStreamWrite(&world->matList, stream) == nullptr ||
        !writeSectorChunk(world->rootSector, stream, world, flags) ||
        rwPluginRegistryWriteDataChunks(&_rpWorldRegistry, stream, world) == nullptr) {
        return nullptr;
    }
    return world;
}

const RpWorldSector *_rpWorldSectorStreamWrite(const RpWorldSector *sector, RwStream *stream,
                                               const RpWorld *world, RwUInt32 flags) {
    RWAPIFUNCTION();
    RPCHECKNULL(sector == nullptr || stream == nullptr, rpBINWORLDMODULEID, nullptr);
    // Tested before this sector's header goes out, so that no length is announced for data that
    // cannot follow.
    if (!sectorHasArrays(sector, flags)) {
        RWERRORID(rpBINWORLDMODULEID, E_RW_BADPARAM, "Sector lacks an array its world's flags name");
        return nullptr;
    }
    if (rwStreamWriteVersionedChunkHeader(stream, rwCHUNK_ATOMICSECT,
                                          _rpWorldSectorStreamGetSize(sector, world, flags),
                                          rwLIBRARYCURRENTVERSION) == nullptr) {
        return nullptr;
    }
    RwUInt8 body[rpSECTORSTRUCTSIZE];
    rwLittleEndianPut32(body + 0, sector->matListWindowBase);
    rwLittleEndianPut32(body + 4, sector->numPolygons);
    rwLittleEndianPut32(body + 8, sector->numVertices);
    const RwReal corners[6] = {sector->boundingBox.inf.x, sector->boundingBox.inf.y,
                               sector->boundingBox.inf.z, sector->boundingBox.sup.x,
                               sector->boundingBox.sup.y, sector->boundingBox.sup.z};
    putReals(body + 12, corners, 6);
    rwLittleEndianPut32(body + 36, sector->colSectorRoot != nullptr ? 1u : 0u);
    rwLittleEndianPut32(body + 40, 0);
    if (rwStreamWriteVersionedChunkHeader(stream, rwCHUNK_STRUCT,
                                          _rpWorldSectorStreamGetSizeActual(sector, world, flags),
                                          rwLIBRARYCURRENTVERSION) == nullptr ||
        RwStreamWrite(stream, body, sizeof body) == nullptr ||
        !writeSectorArrays(sector, stream, flags)) {
        return nullptr;
    }
    // The word at offset 36 tells a reader whether this block is present, so both must test
    // colSectorRoot alike. The struct's length counts the block too. The tree must fit in
    // rpCOLLSECTORBLOCKSIZE bytes: the copy takes the tree's own size, the write sends the full
    // block.
    if (sector->colSectorRoot != nullptr) {
        // The bytes past the tree mean nothing; zeros keep files repeatable.
        RwUInt8 block[rpCOLLSECTORBLOCKSIZE] = {};
        std::memcpy(block, sector->colSectorRoot,
                    (size_t)_rpCollSectorFindSize(sector->colSectorRoot));
        if (RwStreamWrite(stream, block, sizeof block) == nullptr) return nullptr;
    }
    if (rwPluginRegistryWriteDataChunks(&_rpSectorRegistry, stream, sector) == nullptr) {
        return nullptr;
    }
    return sector;
}

const RpPlaneSector *_rpPlaneSectorStreamWrite(const RpPlaneSector *plane, RwStream *stream,
                                               const RpWorld *world, RwUInt32 flags) {
    RWAPIFUNCTION();
    RPCHECKNULL(plane == nullptr || stream == nullptr, rpBINWORLDMODULEID, nullptr);
    if (rwStreamWriteVersionedChunkHeader(stream, rwCHUNK_PLANESECT,
                                          _rpPlaneSectorStreamGetSize(plane, world, flags),
                                          rwLIBRARYCURRENTVERSION) == nullptr) {
        return nullptr;
    }
    RwUInt8 body[rpPLANESTRUCTSIZE];
    rwLittleEndianPut32(body + 0, (RwUInt32)plane->type);
    rwLittleEndianPut32(body + 4, rpWorldStreamStoredReal(plane->value));
    // Both children's kinds are stored ahead of the children, so a reader knows which type of
    // chunk to expect for each.
    rwLittleEndianPut32(body + 8, isAtomicSector(plane->leftSubTree));
    rwLittleEndianPut32(body + 12, isAtomicSector(plane->rightSubTree));
    rwLittleEndianPut32(body + 16, rpWorldStreamStoredReal(plane->leftValue));
    rwLittleEndianPut32(body + 20, rpWorldStreamStoredReal(plane->rightValue));
    // The tree goes out in pre-order: this plane, its whole left subtree, then its whole right
    // one. Depth is not limited here; RpWorldStreamWrite has tested it through addTotals before
    // the first sector is written.
    if (!writeStruct(stream, body, sizeof body) ||
        !writeSectorChunk(plane->leftSubTree, stream, world, flags) ||
        !writeSectorChunk(plane->rightSubTree, stream, world, flags)) {
        return nullptr;
    }
    return plane;
}
