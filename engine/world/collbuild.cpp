// The collision tree builder.
#include <cstring>

#include "rpcollbuild.h"
#include "worldmod.h"
#include "worldobj.h"

namespace {

// Splitting stops at this many polygons: below it a split costs more tests
// than it saves.
const RwInt32 leafPolygons = 4;

// The first node whose children would lie past the tree's 128 nodes.
const RwInt32 firstLastLevelNode = rpCOLLTREEMAXNODES / 2;

struct Extent {
    RwReal low;
    RwReal high;
    RwUInt8 highVertex;  // the corner with the highest coordinate
};

struct Build {
    RpWorldSector *sector;
    RwUInt8 *tree;
    RwInt32 *order;    // polygon indices in their new order
    RwInt32 placed;    // entries of `order` filled
    RwInt32 *scratch;  // room for the polygons of one node's children
};

Extent polygonExtent(const RpWorldSector *sector, RwInt32 polygon, RwInt32 axis) {
    Extent extent = {0.0f, 0.0f, 0};
    for (int i = 0; i < 3; ++i) {
        const RwUInt8 v = sector->polygons[polygon].vertIndex[i];
        const RwReal c = rpSectorAxisValue(&sector->vertices[v], axis);
        if (i == 0 || c < extent.low) extent.low = c;
        if (i == 0 || c > extent.high) {
            extent.high = c;
            extent.highVertex = v;
        }
    }
    return extent;
}

struct Split {
    RwInt32 axis;
    RwUInt8 vertex;
    RwReal value;
    RwInt32 score;
};

// The split of `polygons` that leaves the fewest to test on the larger side
// plus at the node; false when every split keeps too many at the node or
// leaves a side as large as the whole.
bool chooseSplit(const RpWorldSector *sector, const RwInt32 *polygons, RwInt32 count,
                 Split *best) {
    bool found = false;
    for (RwInt32 axis = 0; axis <= 8; axis += 4) {
        for (RwInt32 c = 0; c < count; ++c) {
            const Extent candidate = polygonExtent(sector, polygons[c], axis);
            const RwReal value = candidate.high;
            RwInt32 low = 0, high = 0;
            for (RwInt32 p = 0; p < count; ++p) {
                const Extent e = polygonExtent(sector, polygons[p], axis);
                if (e.high <= value) {
                    ++low;
                } else if (e.low > value) {
                    ++high;
                }
            }
            const RwInt32 kept = count - low - high;
            if (kept > rpCOLLTREEMAXSPLITPOLYGONS || low == count || high == count) continue;
            const RwInt32 score = (low > high ? low : high) + kept;
            if (!found || score < best->score) {
                *best = Split{axis, candidate.highVertex, value, score};
                found = true;
            }
        }
    }
    return found;
}

// Writes node n's polygons (placing them next in the order) and its bytes.
bool placeNode(Build *build, RwInt32 n, RwUInt8 first, const RwInt32 *polygons, RwInt32 count) {
    if (count > 0 && build->placed > 255) return false;  // its index would not fit a byte
    const RwUInt8 start = count > 0 ? (RwUInt8)build->placed : 0;
    for (RwInt32 i = 0; i < count; ++i) build->order[build->placed++] = polygons[i];
    RwUInt8 *bytes = build->tree + 3 * n;
    bytes[0] = (RwUInt8)(bytes[0] | first);
    bytes[2] = start;
    return true;
}

// Builds the subtree of node n over `polygons` (which it may reorder).
bool buildNode(Build *build, RwInt32 n, RwInt32 *polygons, RwInt32 count) {
    const RpWorldSector *sector = build->sector;
    Split split{};
    if (count <= leafPolygons || n >= firstLastLevelNode ||
        !chooseSplit(sector, polygons, count, &split)) {
        if (count > rpCOLLTREEMAXLEAFPOLYGONS) return false;
        return placeNode(build, n, (RwUInt8)count, polygons, count);
    }
    // Partition into kept, low and high, in that order.
    RwInt32 kept = 0, low = 0, high = 0;
    RwInt32 *lows = build->scratch, *highs = build->scratch + count;
    for (RwInt32 p = 0; p < count; ++p) {
        const Extent e = polygonExtent(sector, polygons[p], split.axis);
        if (e.high <= split.value) {
            lows[low++] = polygons[p];
        } else if (e.low > split.value) {
            highs[high++] = polygons[p];
        } else {
            polygons[kept++] = polygons[p];
        }
    }
    std::memcpy(polygons + kept, lows, sizeof(RwInt32) * (size_t)low);
    std::memcpy(polygons + kept + low, highs, sizeof(RwInt32) * (size_t)high);
    build->tree[3 * n + 1] = split.vertex;
    const RwUInt8 first = (RwUInt8)(rpCOLLTREESPLIT | (RwUInt32)(split.axis << 3) | (RwUInt32)kept);
    return placeNode(build, n, first, polygons, kept) &&
           buildNode(build, 2 * n, polygons + kept, low) &&
           buildNode(build, 2 * n + 1, polygons + kept + low, high);
}

RpWorldSector *buildSector(RpWorldSector *sector, void *) {
    return RpCollisionWorldSectorBuild(sector);
}

}  // namespace

RpWorldSector *RpCollisionWorldSectorBuild(RpWorldSector *sector) {
    RWAPIFUNCTION();
    RPCHECKNULL(sector == nullptr, rpCOLLISIONMODULEID, nullptr);
    const RwInt32 count = sector->numPolygons;
    const size_t treeBytes = rpCOLLTREEMAXNODES * 3;
    // The order, two scratch halves and a working copy of the indices.
    const size_t work = sizeof(RwInt32) * ((size_t)count * 4 + 1);
    RwUInt8 *tree = (RwUInt8 *)RwMalloc(treeBytes);
    RwInt32 *indices = (RwInt32 *)RwMalloc(work);
    RpPolygon *polygons = (RpPolygon *)RwMalloc(sizeof(RpPolygon) * ((size_t)count + 1));
    if (tree == nullptr || indices == nullptr || polygons == nullptr) {
        RPNOMEM(rpCOLLISIONMODULEID, treeBytes + work);
        if (tree != nullptr) RwFree(tree);
        if (indices != nullptr) RwFree(indices);
        if (polygons != nullptr) RwFree(polygons);
        return nullptr;
    }
    std::memset(tree, 0, treeBytes);
    RwInt32 *working = indices + count;
    Build build{sector, tree, indices, 0, indices + 2 * count};
    for (RwInt32 i = 0; i < count; ++i) working[i] = i;
    const bool built = buildNode(&build, 1, working, count);
    if (built) {
        for (RwInt32 i = 0; i < count; ++i) polygons[i] = sector->polygons[indices[i]];
        if (count > 0) std::memcpy(sector->polygons, polygons, sizeof(RpPolygon) * (size_t)count);
    }
    RwFree(indices);
    RwFree(polygons);
    if (!built) {
        RwFree(tree);
        RWERRORID(rpCOLLISIONMODULEID, E_RW_BADPARAM, "Too many polygons for a collision tree");
        return nullptr;
    }
    if (sector->colSectorRoot != nullptr) RwFree(sector->colSectorRoot);
    sector->colSectorRoot = tree;
    return sector;
}

RpWorld *RpCollisionWorldBuild(RpWorld *world) {
    RWAPIFUNCTION();
    RPCHECKNULL(world == nullptr, rpCOLLISIONMODULEID, nullptr);
    if ((world->object.privateFlags & rpWORLDSINGLEMALLOC) != 0) {
        RWERRORID(rpCOLLISIONMODULEID, E_RW_BADPARAM, "World sectors share one block");
        return nullptr;
    }
    if (_rpSectorTreeWalk(world->rootSector, buildSector, nullptr) != rpSECTORWALKDONE) {
        return nullptr;
    }
    return world;
}
