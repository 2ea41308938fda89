// The world builder: sectors of a grid of cells, each with the triangles
// whose centroid lies in its cell, under a tree of plane sectors.
#include "rpworldbuild.h"

#include <cmath>
#include <vector>

namespace {

// Polygons address their sector's vertices with one byte.
const RwInt32 maxSectorVertices = 256;
// The count goes into a sector's 16-bit numPolygons, so 65536 polygons would wrap to 0.
const RwInt32 maxSectorPolygons = 65535;
// A polygon's matIndex is one byte, which reaches materials 0 to 255.
const RwInt32 maxMaterials = 256;

// A subtree under construction: its root and the extents its sectors'
// boxes reach.
using Subtree = RpSectorSubtree;

// A range of cells along each axis.
struct CellRange {
    // Each axis runs from lo up to but not including hi, so {0, 20} is twenty cells and two halves
    // can share their middle value.
    RwInt32 lo[3];
    RwInt32 hi[3];
};

// Checks counts, pointers and indices before anything is made, so the functions below index the
// description's arrays without testing again. A description with no triangles passes and gives a
// world of empty sectors.
bool describedSoundly(const RtWorldBuildDesc *desc) {
    if (desc->cells[0] < 1 || desc->cells[1] < 1 || desc->cells[2] < 1) return false;
    if (desc->numMaterials < 0 || desc->numMaterials > maxMaterials) return false;
    if (desc->numVertices < 0 || desc->numTriangles < 0) return false;
    if (desc->numVertices > 0 && desc->vertices == nullptr) return false;
    if (desc->numTriangles > 0 && desc->triangles == nullptr) return false;
    if (desc->numMaterials > 0 && desc->materials == nullptr) return false;
    for (RwInt32 i = 0; i < desc->numMaterials; ++i) {
        if (desc->materials[i] == nullptr) return false;
    }
    for (RwInt32 t = 0; t < desc->numTriangles; ++t) {
        const RtWorldBuildTriangle &triangle = desc->triangles[t];
        // With no materials every matIndex fails here, so a description that has triangles needs
        // at least one material.
        if (triangle.matIndex < 0 || triangle.matIndex >= desc->numMaterials) return false;
        for (RwInt32 v : triangle.vertIndex) {
            if (v < 0 || v >= desc->numVertices) return false;
        }
    }
    return true;
}

// Reads a component by number, 0 for x, 1 for y and 2 for z, so that the grid sums can loop over
// the axes.
RwReal axisOf(const RwV3d &v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

// The cell holding a triangle's centroid, clamped into the grid.
RwInt32 cellOfTriangle(const RtWorldBuildDesc *desc, const RtWorldBuildTriangle &triangle) {
    RwInt32 index[3];
    for (int axis = 0; axis < 3; ++axis) {
        RwReal centroid = 0.0f;
        for (RwInt32 v : triangle.vertIndex) centroid += axisOf(desc->vertices[v].position, axis);
        centroid /= 3.0f;
        const RwReal lower = axisOf(desc->box.inf, axis);
        const RwReal size = (axisOf(desc->box.sup, axis) - lower) / (RwReal)desc->cells[axis];
        // A box 0 to 60 wide in 20 cells has cells of size 3, so a centroid at 7.5 gives
        // floor(2.5), cell 2. An axis on which the box is flat has size 0; it takes cell 0 instead
        // of dividing by zero.
        RwInt32 cell = size > 0.0f ? (RwInt32)std::floor((centroid - lower) / size) : 0;
        if (cell < 0) cell = 0;
        // A centroid on the upper face gives an index one past the end, 60 / 3 = 20 in that box,
        // and belongs to cell 19. Triangles outside the box land in the nearest border cell in the
        // same way, so none is dropped.
        if (cell >= desc->cells[axis]) cell = desc->cells[axis] - 1;
        index[axis] = cell;
    }
    // The numbering must match cellIndex, which is used to pick up these lists: x runs fastest,
    // then y, then z. In a grid of 20 x 1 x 15, cell (2, 0, 3) is (3 * 1 + 0) * 20 + 2 = 62.
    return (index[2] * desc->cells[1] + index[1]) * desc->cells[0] + index[0];
}

// The box of cell (x, y, z) in stored coordinates.
RwBBox cellBox(const RtWorldBuildDesc *desc, const RwV3d &origin, const RwInt32 cell[3]) {
    RwReal inf[3], sup[3];
    for (int axis = 0; axis < 3; ++axis) {
        const RwReal lower = axisOf(desc->box.inf, axis);
        const RwReal size = (axisOf(desc->box.sup, axis) - lower) / (RwReal)desc->cells[axis];
        const RwReal shift = axisOf(origin, axis);
        inf[axis] = lower + size * (RwReal)cell[axis] + shift;
        // The last cell ends at the box's own upper face, not at a multiple of size, so rounding
        // can't leave the grid short of the box or past it.
        sup[axis] = cell[axis] + 1 == desc->cells[axis] ? axisOf(desc->box.sup, axis) + shift
                                                        : lower + size * (RwReal)(cell[axis] + 1) + shift;
    }
    // The initialiser takes the upper corner first, then the lower.
    return RwBBox{{sup[0], sup[1], sup[2]}, {inf[0], inf[1], inf[2]}};
}

// Scales a unit normal to signed bytes: 0.5 becomes 64 and -1 becomes -128. A component of 1
// scales to 128, which a signed byte can't hold, so it is clamped to 127.
RpVertexNormal packNormal(const RwV3d &n) {
    auto pack = [](RwReal value) {
        RwReal scaled = std::round(value * 128.0f);
        if (scaled > 127.0f) scaled = 127.0f;
        if (scaled < -128.0f) scaled = -128.0f;
        return (RwInt8)scaled;
    };
    return RpVertexNormal{pack(n.x), pack(n.y), pack(n.z), 0};
}

// The memory comes uninitialised and the caller must fill it. Null counts as failure, so callers
// leave out arrays of zero elements, for which an allocator may return null.
template <typename T>
bool allocateArray(T **array, RwInt32 count) {
    *array = (T *)RwMalloc(sizeof(T) * (size_t)count);
    return *array != nullptr;
}

// Fills a new sector with the triangles of one cell. Null with the error
// set; nothing kept.
RpWorldSector *buildSector(const RtWorldBuildDesc *desc, const RwV3d &origin, const RwInt32 cell[3],
                           const std::vector<RwInt32> &triangles) {
    // The two tables are inverses: used goes from sector index to description index, local goes
    // back, with -1 for a vertex not met yet. Triangles (7, 2, 9) and (9, 2, 4) give used = 7, 2,
    // 9, 4 and the polygons (0, 1, 2) and (2, 1, 3). A vertex shared between cells is copied into
    // each of their sectors.
    std::vector<RwInt32> used;  // the desc's vertex index of each sector vertex
    std::vector<RwInt32> local((size_t)desc->numVertices, -1);
    for (RwInt32 t : triangles) {
        for (RwInt32 v : desc->triangles[t].vertIndex) {
            if (local[(size_t)v] >= 0) continue;
            local[(size_t)v] = (RwInt32)used.size();
            used.push_back(v);
        }
    }
    // Tested before the sector exists, so there is nothing to undo. Exactly 256 vertices still
    // fit, as indices 0 to 255.
    if ((RwInt32)used.size() > maxSectorVertices || (RwInt32)triangles.size() > maxSectorPolygons) {
        RPWORLDERROR(rpWORLDMODULEID, E_RP_WORLD_TOOMANYVERTICES);
        return nullptr;
    }
    RpWorldSector *sector = _rpWorldSectorCreate();
    if (sector == nullptr) return nullptr;
    sector->boundingBox = cellBox(desc, origin, cell);
    const RwInt32 numVertices = (RwInt32)used.size();
    const RwInt32 numPolygons = (RwInt32)triangles.size();
    bool allocated = true;
    // An empty cell gets no arrays but is still a sector with its cell's box, because the tree
    // needs one for every cell.
    if (numVertices > 0) {
        allocated = allocateArray(&sector->vertices, numVertices);
        if (allocated && (desc->flags & rpWORLDNORMALS) != 0) {
            allocated = allocateArray(&sector->normals, numVertices);
        }
        if (allocated && (desc->flags & rpWORLDTEXTURED) != 0) {
            allocated = allocateArray(&sector->texCoords, numVertices);
        }
        if (allocated && (desc->flags & rpWORLDCOLORED) != 0) {
            allocated = allocateArray(&sector->color, numVertices);
        }
        if (allocated && (desc->flags & rpWORLDPRELIT) != 0) {
            allocated = allocateArray(&sector->preLitLum, numVertices);
        }
    }
    if (allocated && numPolygons > 0) allocated = allocateArray(&sector->polygons, numPolygons);
    // Each array is stored in the sector as soon as it is allocated, so destroying the sector is
    // the whole clean-up. The size reported is that of the positions, whichever array failed.
    if (!allocated) {
        _rpSectorDestroyRecurse((RpSector *)sector);
        RWERRORID(rpWORLDMODULEID, E_RW_NOMEM, (RwInt32)(sizeof(RwV3d) * (size_t)numVertices));
        return nullptr;
    }
    // The limits checked above make these narrowing casts exact.
    sector->numVertices = (RwUInt16)numVertices;
    sector->numPolygons = (RwUInt16)numPolygons;
    for (RwInt32 i = 0; i < numVertices; ++i) {
        const RtWorldBuildVertex &vertex = desc->vertices[used[(size_t)i]];
        RwV3dAdd(&sector->vertices[i], &vertex.position, &origin);
        // A triangle is placed by its centroid and may reach out of its cell. In a cell from 0 to
        // 3, corners at x = 1, 2 and 5 have their centroid at 2.67, and the box grows to 5.
        RwBBoxAddPoint(&sector->boundingBox, &sector->vertices[i]);
        // The optional arrays are told by their pointers, not by the flags, which relies on a new
        // sector having them null.
        if (sector->normals != nullptr) sector->normals[i] = packNormal(vertex.normal);
        if (sector->texCoords != nullptr) sector->texCoords[i] = vertex.texCoords;
        if (sector->color != nullptr) sector->color[i] = vertex.color;
        if (sector->preLitLum != nullptr) sector->preLitLum[i] = vertex.preLitLum;
    }
    for (RwInt32 p = 0; p < numPolygons; ++p) {
        const RtWorldBuildTriangle &triangle = desc->triangles[triangles[(size_t)p]];
        RpPolygon &polygon = sector->polygons[p];
        polygon.matIndex = (RwUInt8)triangle.matIndex;
        for (int corner = 0; corner < 3; ++corner) {
            // The first pass visited these same triangles, so every corner has an index here, and
            // the vertex limit makes it fit the byte.
            polygon.vertIndex[corner] = (RwUInt8)local[(size_t)triangle.vertIndex[corner]];
        }
    }
    return sector;
}

RwInt32 cellIndex(const RtWorldBuildDesc *desc, RwInt32 x, RwInt32 y, RwInt32 z) {
    return (z * desc->cells[1] + y) * desc->cells[0] + x;
}

// The tree over a range of cells whose sectors are made; the sectors pass
// to the tree. On failure the sectors of the range are destroyed.
bool buildTree(const RtWorldBuildDesc *desc, const RwV3d &origin,
               std::vector<RpWorldSector *> &sectors, const CellRange &range, Subtree *out) {
    int axis = 0;
    RwInt32 widest = 0;
    for (int a = 0; a < 3; ++a) {
        const RwInt32 count = range.hi[a] - range.lo[a];
        // The strict comparison keeps the earlier axis on a tie. A grid of 20 x 1 x 15 is first
        // halved along x into 10 and 10; then z, with 15, is the widest.
        if (count > widest) {
            widest = count;
            axis = a;
        }
    }
    // The widest axis has one cell, so the range is a single cell and its sector becomes a leaf.
    if (widest == 1) {
        RpWorldSector *sector = sectors[(size_t)cellIndex(desc, range.lo[0], range.lo[1], range.lo[2])];
        out->root = (RpSector *)sector;
        out->extent = sector->boundingBox;
        return true;
    }
    // At least two cells are left along the axis, so neither half is empty and the recursion ends.
    // Fifteen cells from 0 split at 7, into 7 and 8.
    const RwInt32 mid = range.lo[axis] + widest / 2;
    CellRange leftRange = range, rightRange = range;
    leftRange.hi[axis] = mid;
    rightRange.lo[axis] = mid;
    Subtree left, right;
    if (!buildTree(desc, origin, sectors, leftRange, &left)) {
        // The right range's sectors are not in a tree yet.
        for (RwInt32 z = rightRange.lo[2]; z < rightRange.hi[2]; ++z)
            for (RwInt32 y = rightRange.lo[1]; y < rightRange.hi[1]; ++y)
                for (RwInt32 x = rightRange.lo[0]; x < rightRange.hi[0]; ++x)
                    _rpSectorDestroyRecurse((RpSector *)sectors[(size_t)cellIndex(desc, x, y, z)]);
        return false;
    }
    if (!buildTree(desc, origin, sectors, rightRange, &right)) {
        // The failed call has already destroyed the right range, and the left one is a finished
        // tree that goes by its root.
        _rpSectorDestroyRecurse(left.root);
        return false;
    }
    // The plane names its axis by the byte offset of the component in a vector: 0, 4 or 8 with
    // four-byte reals.
    const RwInt32 offset = axis * (RwInt32)sizeof(RwReal);
    // The split lies on the boundary between the two halves' cells.
    const RwReal lower = axisOf(desc->box.inf, axis);
    const RwReal size = (axisOf(desc->box.sup, axis) - lower) / (RwReal)desc->cells[axis];
    // The size is derived as in cellOfTriangle, so the plane lies where the triangles were
    // divided; the origin takes it into stored coordinates. With a box from 0 to 60 in 20 cells,
    // mid 10 gives 30 plus the origin's x.
    const RwReal value = lower + size * (RwReal)mid + axisOf(origin, axis);
    return _rpSectorJoinSubtrees(offset, value, &left, &right, out) != FALSE;
}

}  // namespace

// Validates, makes an empty world, sorts triangles into cells, makes all the sectors, joins them
// into a tree and puts the tree in place of the world's root. The sectors belong to the local
// array until buildTree takes them and to the world once the root is replaced; each failure path
// frees according to that stage.
RpWorld *RtWorldBuildCreate(const RtWorldBuildDesc *desc) {
    RWAPIFUNCTION();
    if (desc == nullptr) {
        RWERRORID(rpWORLDMODULEID, E_RW_NULLP);
        return nullptr;
    }
    if (!describedSoundly(desc)) {
        RWERRORID(rpWORLDMODULEID, E_RW_BADPARAM, "World description does not hold together");
        return nullptr;
    }
    RpWorld *world = RpWorldCreate(&desc->box);
    if (world == nullptr) return nullptr;
    RpWorldSetFlags(world, desc->flags);
    for (RwInt32 i = 0; i < desc->numMaterials; ++i) {
        // Materials are appended in the description's order because polygons keep their matIndex
        // unchanged.
        if (rpMaterialListAppendMaterial(&world->matList, desc->materials[i]) < 0) {
            RpWorldDestroy(world);
            return nullptr;
        }
    }

    const RwInt32 numCells = desc->cells[0] * desc->cells[1] * desc->cells[2];
    std::vector<std::vector<RwInt32>> cellTriangles((size_t)numCells);
    for (RwInt32 t = 0; t < desc->numTriangles; ++t) {
        // Each triangle goes whole into one cell, neither split nor repeated, and a cell keeps its
        // triangles in the description's order.
        cellTriangles[(size_t)cellOfTriangle(desc, desc->triangles[t])].push_back(t);
    }
    std::vector<RpWorldSector *> sectors((size_t)numCells, nullptr);
    for (RwInt32 z = 0; z < desc->cells[2]; ++z) {
        for (RwInt32 y = 0; y < desc->cells[1]; ++y) {
            for (RwInt32 x = 0; x < desc->cells[0]; ++x) {
                const RwInt32 cell[3] = {x, y, z};
                const RwInt32 index = cellIndex(desc, x, y, z);
                sectors[(size_t)index] =
                    buildSector(desc, world->worldOrigin, cell, cellTriangles[(size_t)index]);
                if (sectors[(size_t)index] != nullptr) continue;
                // The world doesn't know these sectors yet, so destroying it would not reach them.
                // Null entries are the cell that failed and those after it.
                for (RpWorldSector *made : sectors) {
                    if (made != nullptr) _rpSectorDestroyRecurse((RpSector *)made);
                }
                RpWorldDestroy(world);
                return nullptr;
            }
        }
    }
    const CellRange all = {{0, 0, 0}, {desc->cells[0], desc->cells[1], desc->cells[2]}};
    Subtree tree;
    // On failure the sectors are no longer this function's to free, so just the world goes, still
    // with its first root.
    if (!buildTree(desc, world->worldOrigin, sectors, all, &tree)) {
        RpWorldDestroy(world);
        return nullptr;
    }
    // The tree replaces the one empty sector the world was made with.
    rpWorldLock(world);
    _rpSectorDestroyRecurse(world->rootSector);
    // From here the world owns the tree, and a failed unlock needs no more than RpWorldDestroy.
    world->rootSector = tree.root;
    // Triangles may reach outside the described box. Adding two opposite corners of the tree's
    // extent is enough to make the world's box cover all of it.
    RwBBoxAddPoint(&world->boundingBox, &tree.extent.inf);
    RwBBoxAddPoint(&world->boundingBox, &tree.extent.sup);
    if (rpWorldUnlock(world) == nullptr) {
        RpWorldDestroy(world);
        return nullptr;
    }
    return world;
}
