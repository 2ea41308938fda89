// Reading worlds: the world, its sectors and all their arrays carved in
// stream order out of one block sized from the world struct's totals.
// World files come from outside, so every count, index and node is checked
// against what the block and the sector hold before anything trusts it.
#include "rpworldstream.h"

#include "rpcollision.h"
#include "rwpluginstream.h"
#include "worldstreammod.h"

namespace {

// Records in the block start on this boundary, whatever the pointer size.
const RwUInt64 carveAlignment = 8;

// Arrays a sector may carve besides itself: vertices, normals, pre-lit
// luminance, texture coordinates, colours, polygons, collision tree. Each
// may waste up to carveAlignment - 1 bytes of padding.
const RwUInt64 sectorArrayKinds = 7;

// Largest block the reader asks for: the registration records the size in
// 32 bits, and no world of the game comes near it.
const RwUInt64 maxBlockSize = 0x7FFFFFFF;

// Fewest stored bytes a vertex, a polygon, an atomic sector chunk and a
// plane sector chunk take (chunk, struct header, struct, extension header).
const RwUInt64 minStoredVertex = 12;
const RwUInt64 minStoredPolygon = 4;
const RwUInt64 minStoredSector = 12 + 12 + rpSECTORSTRUCTSIZE + 12;
const RwUInt64 minStoredPlane = 12 + 12 + rpPLANESTRUCTSIZE;

// The fields of the stored world struct.
struct WorldStruct {
    RwInt32 rootIsSector;
    RwV3d inverseOrigin;
    RwSurfaceProperties surfaceProps;
    RwInt32 numPolygons;
    RwInt32 numVertices;
    RwInt32 numPlanes;
    RwInt32 numSectors;
    RwInt32 collisionSize;
    RwUInt32 format;
};

// The unused part of the world's block.
struct WorldBlock {
    RwUInt8 *next;
    RwUInt8 *end;
};

// What the sector readers need along the way.
struct ReadContext {
    WorldBlock block;
    RpWorld *world;
    RwUInt32 format;
};

RwUInt64 alignUp(RwUInt64 size) { return (size + carveAlignment - 1) & ~(carveAlignment - 1); }

// `bytes` from the block (aligned); null with E_RW_READ when the block,
// sized from the totals, has no room: the file holds more than it says.
void *carve(WorldBlock *block, RwUInt64 bytes) {
    const RwUInt64 size = alignUp(bytes);
    if (size > (RwUInt64)(block->end - block->next)) {
        RWERRORID(rpBINWORLDMODULEID, E_RW_READ);
        return nullptr;
    }
    void *memory = block->next;
    block->next += size;
    return memory;
}

void raiseBadData() { RWERRORID(rpBINWORLDMODULEID, E_RW_READ); }

// Finds the next chunk of `type` and checks its version; the body length
// through `length`.
bool findChunk(RwStream *stream, RwUInt32 type, RwUInt32 *length) {
    RwUInt32 version = 0;
    if (!RwStreamFindChunk(stream, type, length, &version)) return false;
    if (version != rwLIBRARYCURRENTVERSION) {
        RWERRORID(rpBINWORLDMODULEID, E_RW_BADVERSION);
        return false;
    }
    return true;
}

// Reads a struct chunk of at most `size` bytes into `body`, zero-filling
// what a shorter chunk leaves out and passing over what a longer one adds.
bool readStructChunk(RwStream *stream, RwUInt8 *body, RwUInt32 size) {
    RwUInt32 length = 0;
    if (!findChunk(stream, rwCHUNK_STRUCT, &length)) return false;
    std::memset(body, 0, size);
    const RwUInt32 kept = length < size ? length : size;
    if (kept > 0 && RwStreamRead(stream, body, kept) != kept) return false;
    return length == kept || RwStreamSkip(stream, length - kept) != nullptr;
}

RwInt32 get32(const RwUInt8 *bytes) { return (RwInt32)rwLittleEndianGet32(bytes); }
RwReal getReal(const RwUInt8 *bytes) {
    return rpWorldStreamRealFromStored(rwLittleEndianGet32(bytes));
}

bool readWorldStruct(RwStream *stream, WorldStruct *out) {
    RwUInt8 body[rpWORLDSTRUCTSIZE];
    if (!readStructChunk(stream, body, sizeof body)) return false;
    out->rootIsSector = get32(body + 0);
    out->inverseOrigin = RwV3d{getReal(body + 4), getReal(body + 8), getReal(body + 12)};
    out->surfaceProps = RwSurfaceProperties{getReal(body + 16), getReal(body + 20), getReal(body + 24)};
    out->numPolygons = get32(body + 28);
    out->numVertices = get32(body + 32);
    out->numPlanes = get32(body + 36);
    out->numSectors = get32(body + 40);
    out->collisionSize = get32(body + 44);
    out->format = (RwUInt32)get32(body + 48);
    return true;
}

// The block the totals call for, or 0 when they are negative. Every
// record and array is counted at its size in memory, plus the padding the
// alignment of each carve may add.
RwUInt64 blockSize(const WorldStruct *totals) {
    if (totals->numPolygons < 0 || totals->numVertices < 0 || totals->numPlanes < 0 ||
        totals->numSectors < 0 || totals->collisionSize < 0) {
        return 0;
    }
    const RwUInt32 format = totals->format;
    RwUInt64 perVertex = sizeof(RwV3d);
    if ((format & rpWORLDNORMALS) != 0) perVertex += sizeof(RpVertexNormal);
    if ((format & rpWORLDPRELIT) != 0) perVertex += sizeof(RwRGBA);
    if ((format & rpWORLDTEXTURED) != 0) perVertex += sizeof(RwTexCoords);
    if ((format & rpWORLDCOLORED) != 0) perVertex += sizeof(RwRGBA);
    const RwUInt64 perSector =
        alignUp((RwUInt64)_rpSectorRegistry.totalSize) + sectorArrayKinds * (carveAlignment - 1);
    return alignUp((RwUInt64)_rpWorldRegistry.totalSize) + perSector * (RwUInt64)totals->numSectors +
           alignUp(sizeof(RpPlaneSector)) * (RwUInt64)totals->numPlanes +
           perVertex * (RwUInt64)totals->numVertices +
           sizeof(RpPolygon) * (RwUInt64)totals->numPolygons + (RwUInt64)totals->collisionSize;
}

// FALSE when the stream holds fewer bytes than the totals need at the
// least; such a file is refused before a block is allocated for it. Every
// byte of collision data kept comes from a stored block at least as large.
bool streamCanHold(RwStream *stream, const WorldStruct *totals) {
    const RwUInt64 needed = minStoredVertex * (RwUInt64)totals->numVertices +
                            minStoredPolygon * (RwUInt64)totals->numPolygons +
                            minStoredSector * (RwUInt64)totals->numSectors +
                            minStoredPlane * (RwUInt64)totals->numPlanes +
                            (RwUInt64)totals->collisionSize;
    return _rwStreamHasBytes(stream, needed) != FALSE;
}

// ---- Collision trees ---------------------------------------------------------------

// TRUE when every node reachable from the root names only nodes of the
// stored block, polygons of the sector and, at a split, a vertex of the
// sector on the x, y or z axis.
bool collisionTreeSound(const RwUInt8 *tree, RwInt32 numPolygons, RwInt32 numVertices) {
    // A tree of 128 nodes is 7 levels deep: at most 7 nodes wait.
    RwInt32 pending[8];
    RwInt32 count = 0;
    RwInt32 node = 1;
    for (;;) {
        const RwUInt8 *bytes = tree + 3 * node;
        const bool split = (bytes[0] & rpCOLLTREESPLIT) != 0;
        const RwInt32 numNodePolygons = rpCollTreeNodePolygons(bytes[0]);
        if ((RwInt32)bytes[2] + numNodePolygons > numPolygons) return false;
        if (split) {
            if (2 * node + 1 >= rpCOLLTREEMAXNODES) return false;
            if (rpCollTreeNodeAxis(bytes[0]) == 12) return false;
            if ((RwInt32)bytes[1] >= numVertices) return false;
            pending[count++] = 2 * node + 1;
            node = 2 * node;
        } else if (count > 0) {
            node = pending[--count];
        } else {
            return true;
        }
    }
}

// ---- Sectors -----------------------------------------------------------------------

// Destroys the mesh headers and runs the plugin destructors of a subtree
// whose sectors were read in full (their arrays stay in the block).
RpWorldSector *destroySectorMesh(RpWorldSector *sector, void *) {
    if (sector->mesh != nullptr) {
        rpMeshDestroy(sector->mesh);
        sector->mesh = nullptr;
    }
    return sector;
}

void releaseSubtree(RpSector *root) {
    if (root == nullptr) return;
    _rpSectorTreeWalk(root, destroySectorMesh, nullptr);
    _rpSectorDeinstanceAll(root);
}

// The sector struct's counts, or false for values a sector cannot hold.
struct SectorStruct {
    RwInt32 windowBase;
    RwInt32 numPolygons;
    RwInt32 numVertices;
    RwBBox box;
    bool collision;
    RwUInt32 extraBytes;  // what the struct chunk holds past the collision block
};

bool readSectorStruct(RwStream *stream, RwUInt32 format, SectorStruct *out) {
    RwUInt32 length = 0;
    if (!findChunk(stream, rwCHUNK_STRUCT, &length)) return false;
    RwUInt8 body[rpSECTORSTRUCTSIZE];
    if (RwStreamRead(stream, body, sizeof body) != sizeof body) return false;
    out->windowBase = get32(body + 0);
    out->numPolygons = get32(body + 4);
    out->numVertices = get32(body + 8);
    out->box.inf = RwV3d{getReal(body + 12), getReal(body + 16), getReal(body + 20)};
    out->box.sup = RwV3d{getReal(body + 24), getReal(body + 28), getReal(body + 32)};
    out->collision = get32(body + 36) != 0;
    // The sector keeps these in 16 bits.
    const RwInt32 fields[3] = {out->windowBase, out->numPolygons, out->numVertices};
    for (RwInt32 value : fields) {
        if (value < 0 || value > 0xFFFF) {
            raiseBadData();
            return false;
        }
    }
    // The arrays must lie inside the struct chunk; bytes it holds beyond
    // them are passed over.
    const RwUInt64 used = rpWorldStreamSectorStructSize(format, (RwUInt64)out->numVertices,
                                                        (RwUInt64)out->numPolygons, out->collision);
    if ((RwUInt64)length < used) {
        raiseBadData();
        return false;
    }
    out->extraBytes = (RwUInt32)((RwUInt64)length - used);
    return true;
}

template <typename T>
T *carveArray(WorldBlock *block, RwInt32 count) {
    return (T *)carve(block, sizeof(T) * (RwUInt64)count);
}

// Carves `count` records of bytes that lie in the stream as in memory and
// reads them.
template <typename T>
bool readByteRecords(RwStream *stream, WorldBlock *block, T **array, RwInt32 count) {
    static_assert(sizeof(T) == 4, "stored as four bytes a record");
    *array = carveArray<T>(block, count);
    const RwUInt32 length = (RwUInt32)sizeof(T) * (RwUInt32)count;
    return *array != nullptr && RwStreamRead(stream, *array, length) == length;
}

// Carves `count` records of `reals` reals each and reads them.
template <typename T>
bool readRealRecords(RwStream *stream, WorldBlock *block, T **array, RwInt32 count, RwUInt32 reals) {
    static_assert(sizeof(T) % sizeof(RwReal) == 0, "records of reals");
    *array = carveArray<T>(block, count);
    return *array != nullptr &&
           RwStreamReadReal(stream, (RwReal *)(void *)*array,
                            (RwUInt32)sizeof(RwReal) * reals * (RwUInt32)count) != nullptr;
}

// Carves and reads the vertex arrays the format names and the polygons.
bool readSectorArrays(RwStream *stream, ReadContext *context, RpWorldSector *sector) {
    const RwInt32 numVertices = sector->numVertices;
    const RwUInt32 format = context->format;
    WorldBlock *block = &context->block;
    if (numVertices > 0) {
        if (!readRealRecords(stream, block, &sector->vertices, numVertices, 3)) return false;
        if ((format & rpWORLDNORMALS) != 0 &&
            !readByteRecords(stream, block, &sector->normals, numVertices)) {
            return false;
        }
        if ((format & rpWORLDPRELIT) != 0 &&
            !readByteRecords(stream, block, &sector->preLitLum, numVertices)) {
            return false;
        }
        if ((format & rpWORLDTEXTURED) != 0 &&
            !readRealRecords(stream, block, &sector->texCoords, numVertices, 2)) {
            return false;
        }
        if ((format & rpWORLDCOLORED) != 0 &&
            !readByteRecords(stream, block, &sector->color, numVertices)) {
            return false;
        }
    }
    return sector->numPolygons == 0 ||
           readByteRecords(stream, block, &sector->polygons, sector->numPolygons);
}

// TRUE when every polygon names vertices of the sector and a material of
// the world's list.
bool polygonsSound(const RpWorldSector *sector, RwInt32 numMaterials) {
    for (RwInt32 i = 0; i < (RwInt32)sector->numPolygons; ++i) {
        const RpPolygon *polygon = &sector->polygons[i];
        if ((RwInt32)sector->matListWindowBase + polygon->matIndex >= numMaterials) return false;
        for (RwUInt8 v : polygon->vertIndex) {
            if (v >= sector->numVertices) return false;
        }
    }
    return true;
}

// Reads the stored collision block, checks the tree and keeps the part of
// it the tree uses.
bool readCollisionTree(RwStream *stream, ReadContext *context, RpWorldSector *sector) {
    RwUInt8 tree[rpCOLLSECTORBLOCKSIZE];
    if (RwStreamRead(stream, tree, sizeof tree) != sizeof tree) return false;
    if (!collisionTreeSound(tree, sector->numPolygons, sector->numVertices)) {
        raiseBadData();
        return false;
    }
    const RwInt32 size = _rpCollSectorFindSize(tree);
    if (size > rpCOLLSECTORBLOCKSIZE) {
        raiseBadData();
        return false;
    }
    sector->colSectorRoot = (RwUInt8 *)carve(&context->block, ((RwUInt64)size + 3) & ~3ull);
    if (sector->colSectorRoot == nullptr) return false;
    std::memcpy(sector->colSectorRoot, tree, (size_t)size);
    return true;
}

void initialiseSector(RpWorldSector *sector, const SectorStruct *stored) {
    _rpWorldSectorInitialise(sector);
    sector->matListWindowBase = (RwUInt16)stored->windowBase;
    sector->numVertices = (RwUInt16)stored->numVertices;
    sector->numPolygons = (RwUInt16)stored->numPolygons;
    sector->boundingBox = stored->box;
}

RpWorldSector *readWorldSector(RwStream *stream, ReadContext *context) {
    SectorStruct stored;
    if (!readSectorStruct(stream, context->format, &stored)) return nullptr;
    RpWorldSector *sector =
        (RpWorldSector *)carve(&context->block, (RwUInt64)_rpSectorRegistry.totalSize);
    if (sector == nullptr) return nullptr;
    initialiseSector(sector, &stored);
    if (!readSectorArrays(stream, context, sector)) return nullptr;
    if (!polygonsSound(sector, context->world->matList.numMaterials)) {
        raiseBadData();
        return nullptr;
    }
    if (stored.collision) {
        if (!readCollisionTree(stream, context, sector)) return nullptr;
    } else if (sector->numPolygons > 0) {
        RWMESSAGE("Atomic sector has no collision information");
    }
    if (stored.extraBytes > 0 && RwStreamSkip(stream, stored.extraBytes) == nullptr) return nullptr;
    if (rwPluginRegistryInitObject(&_rpSectorRegistry, sector) == nullptr) return nullptr;
    if (rwPluginRegistryReadDataChunks(&_rpSectorRegistry, stream, sector) == nullptr) {
        destroySectorMesh(sector, nullptr);
        rwPluginRegistryDeInitObject(&_rpSectorRegistry, sector);
        return nullptr;
    }
    return sector;
}

RpSector *readChild(RwStream *stream, ReadContext *context, RwInt32 isSector, RwInt32 depth);

RpPlaneSector *readPlaneSector(RwStream *stream, ReadContext *context, RwInt32 depth) {
    if (depth > rpWORLDSTREAMMAXDEPTH) {
        raiseBadData();
        return nullptr;
    }
    RwUInt8 body[rpPLANESTRUCTSIZE];
    if (!readStructChunk(stream, body, sizeof body)) return nullptr;
    const RwInt32 axis = get32(body + 0);
    // The axis is a byte offset into a vector.
    if (axis != 0 && axis != 4 && axis != 8) {
        raiseBadData();
        return nullptr;
    }
    RpPlaneSector *plane =
        (RpPlaneSector *)carve(&context->block, (RwUInt64)sizeof(RpPlaneSector));
    if (plane == nullptr) return nullptr;
    plane->type = axis;
    plane->value = getReal(body + 4);
    const bool planeValues = (context->format & rpWORLDFORMATPLANEVALUES) != 0;
    plane->leftValue = planeValues ? getReal(body + 16) : plane->value;
    plane->rightValue = planeValues ? getReal(body + 20) : plane->value;
    plane->leftSubTree = readChild(stream, context, get32(body + 8), depth);
    if (plane->leftSubTree == nullptr) return nullptr;
    plane->rightSubTree = readChild(stream, context, get32(body + 12), depth);
    if (plane->rightSubTree == nullptr) {
        releaseSubtree(plane->leftSubTree);
        return nullptr;
    }
    return plane;
}

// Reads the chunk of a node whose parent lies `depth` plane sectors deep.
RpSector *readChild(RwStream *stream, ReadContext *context, RwInt32 isSector, RwInt32 depth) {
    RwUInt32 length = 0;
    if (isSector == 0) {
        if (!findChunk(stream, rwCHUNK_PLANESECT, &length)) return nullptr;
        return (RpSector *)readPlaneSector(stream, context, depth + 1);
    }
    if (!findChunk(stream, rwCHUNK_ATOMICSECT, &length)) return nullptr;
    return (RpSector *)readWorldSector(stream, context);
}

// ---- Worlds ------------------------------------------------------------------------

RpWorldSector *addSectorBox(RpWorldSector *sector, void *data) {
    RwBBox *box = (RwBBox *)data;
    RwBBoxAddPoint(box, &sector->boundingBox.inf);
    RwBBoxAddPoint(box, &sector->boundingBox.sup);
    return sector;
}

RpWorldSector *firstSectorBox(RpWorldSector *sector, void *data) {
    *(RwBBox *)data = sector->boundingBox;
    return nullptr;
}

// The box of every vertex; for a world without vertices the box its
// sectors' boxes span.
void findWorldBox(RpWorld *world) {
    RwBBox *box = &world->boundingBox;
    _rpSectorTreeWalk(world->rootSector, firstSectorBox, box);
    _rpSectorTreeWalk(world->rootSector, addSectorBox, box);
    rpWorldFindBBox(world, box);
}

// The world's fields before its sectors are read, from the stored struct.
void initialiseWorld(RpWorld *world, const WorldStruct *stored) {
    world->object.type = rwWORLD;
    world->object.subType = 0;
    world->object.flags = 0;
    world->object.privateFlags = rpWORLDSINGLEMALLOC;
    world->object.parent = nullptr;
    rpMaterialListInitialize(&world->matList);
    world->rootSector = nullptr;
    world->numClumpsInWorld = 0;
    rwLinkListInitialize(&world->clumpList);
    world->currentClumpLink = rwLinkListGetTerminator(&world->clumpList);
    rwLinkListInitialize(&world->lightList);
    rwLinkListInitialize(&world->directionalLightList);
    world->boundingBox = RwBBox{{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};
    world->renderCallBack = rpSectorDefaultRenderCallBack;
    world->state = 0;
    RpWorldSetFlags(world, stored->format & 0xFF);
    world->state = 0;
    RpWorldSetRenderOrder(world, rpWORLDRENDERBACK2FRONT);
    RpWorldSetSurfaceProperties(world, &stored->surfaceProps);
    RwV3dScale(&world->worldOrigin, &stored->inverseOrigin, -1.0f);
}

// Undoes a read that failed before the world was whole: the sectors'
// meshes and plugin data, the materials (with their textures), the
// registration and the block.
void releaseWorldRead(RpWorld *world, void *block) {
    releaseSubtree(world->rootSector);
    world->rootSector = nullptr;
    rpMaterialListDeinitialize(&world->matList);
    rpWorldUnregisterWorld(world);
    RwFree(block);
}

RpMaterial *resetTexture(RpMaterial *material, void *) {
    RwTexture *texture = RpMaterialGetTexture(material);
    if (texture != nullptr) RpMaterialSetTexture(material, texture);
    return material;
}

}  // namespace

RpWorld *RpWorldStreamRead(RwStream *stream) {
    RWAPIFUNCTION();
    BINWORLDCHECKS(nullptr, stream == nullptr);
    WorldStruct stored;
    if (!readWorldStruct(stream, &stored)) return nullptr;
    const RwUInt64 size = blockSize(&stored);
    if (size == 0 || !streamCanHold(stream, &stored)) {
        raiseBadData();
        return nullptr;
    }
    if (size > maxBlockSize) {
        RPNOMEM(rpBINWORLDMODULEID, size);
        return nullptr;
    }
    void *block = RwMalloc((size_t)size);
    if (block == nullptr) {
        RPNOMEM(rpBINWORLDMODULEID, size);
        return nullptr;
    }
    ReadContext context = {{(RwUInt8 *)block, (RwUInt8 *)block + size}, nullptr,
                           stored.format};
    RpWorld *world = (RpWorld *)carve(&context.block, (RwUInt64)_rpWorldRegistry.totalSize);
    context.world = world;
    initialiseWorld(world, &stored);
    if (!rpWorldRegisterWorld(world, (RwUInt32)size)) {
        RwFree(block);
        return nullptr;
    }
    RwUInt32 length = 0;
    if (!findChunk(stream, rwCHUNK_MATLIST, &length) ||
        rpMaterialListStreamRead(stream, &world->matList) == nullptr) {
        releaseWorldRead(world, block);
        return nullptr;
    }
    world->rootSector = readChild(stream, &context, stored.rootIsSector, 0);
    if (world->rootSector == nullptr) {
        releaseWorldRead(world, block);
        return nullptr;
    }
    findWorldBox(world);
    RpWorldSetSectorRenderCallBack(world, rpSectorDefaultRenderCallBack);
    RpWorldForAllMaterials(world, resetTexture, nullptr);
    if (rwPluginRegistryInitObject(&_rpWorldRegistry, world) == nullptr) {
        releaseWorldRead(world, block);
        return nullptr;
    }
    if (rwPluginRegistryReadDataChunks(&_rpWorldRegistry, stream, world) == nullptr) {
        rwPluginRegistryDeInitObject(&_rpWorldRegistry, world);
        releaseWorldRead(world, block);
        return nullptr;
    }
    if (rpWorldUnlock(world) == nullptr) {
        RpWorldDestroy(world);
        return nullptr;
    }
    return world;
}
