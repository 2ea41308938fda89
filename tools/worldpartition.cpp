// The partitioner: a triangle soup split into world sectors small enough
// for the stored format, under a tree of plane sectors.
#include <algorithm>
#include <cmath>

#include "kzcontent.h"
#include "rpcollbuild.h"

// At most 256 vertices, because a polygon stores its corners as bytes, 0 to 255. soupSound refuses
// limits above these two values.
const KzSectorLimits kzDefaultSectorLimits = {256, 127};

namespace {

// What every step of the build reads.
struct Build {
    const KzMesh *mesh;
    RwUInt32 flags;
    KzSectorLimits limits;
    // Added to each vertex as it is written into a sector. The centroids are kept without it, so a
    // split plane has to add it as well.
    RwV3d origin;
    std::vector<RwV3d> centroids;  // of each triangle
};

// A subtree made: its root and the box its sectors' boxes span.
using Subtree = RpSectorSubtree;

// Materials of one sector lie within this many of its window base.
const RwInt32 sectorMaterialSpan = 256;
// Plane sectors the walks support on one path.
const RwInt32 maxTreeDepth = 64;

RwReal axisOf(const RwV3d &v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

// The later steps index vertices and materials without checks of their own and rely on this one.
// At least three vertices must be allowed, or a single triangle might never fit a sector.
bool soupSound(const KzMesh *mesh, RwInt32 numMaterials, const KzSectorLimits *limits) {
    if (limits->maxVertices < 3 || limits->maxVertices > 256) return false;
    if (limits->maxPolygons < 1 || limits->maxPolygons > 127) return false;
    const RwInt32 numVertices = (RwInt32)mesh->vertices.size();
    for (const KzTriangle &t : mesh->triangles) {
        if (t.material < 0 || t.material >= numMaterials) return false;
        for (RwInt32 v : t.vertex) {
            if (v < 0 || v >= numVertices) return false;
        }
    }
    return true;
}

// The distinct vertices the triangles use, in ascending order (a sector
// vertex's index is its position here).
std::vector<RwInt32> usedVertices(const Build &build, const std::vector<RwInt32> &triangles) {
    // Triangles (4, 2, 7) and (7, 2, 9) give 2, 4, 7, 9, so mesh vertex 7 becomes sector vertex 2.
    std::vector<RwInt32> used;
    for (RwInt32 t : triangles) {
        for (RwInt32 v : build.mesh->triangles[(size_t)t].vertex) used.push_back(v);
    }
    std::sort(used.begin(), used.end());
    used.erase(std::unique(used.begin(), used.end()), used.end());
    return used;
}

bool fitsOneSector(const Build &build, const std::vector<RwInt32> &triangles) {
    if ((RwInt32)triangles.size() > build.limits.maxPolygons) return false;
    RwInt32 lowest = 0x7FFFFFFF, highest = -1;
    for (RwInt32 t : triangles) {
        lowest = std::min(lowest, build.mesh->triangles[(size_t)t].material);
        highest = std::max(highest, build.mesh->triangles[(size_t)t].material);
    }
    // A polygon stores its material as a byte counted from the sector's lowest one. Materials 10
    // to 265 fit, with 255 as the last index; 10 to 266 do not.
    if (highest - lowest >= sectorMaterialSpan) return false;
    return (RwInt32)usedVertices(build, triangles).size() <= build.limits.maxVertices;
}

RpVertexNormal packNormal(const RwV3d &n) {
    auto pack = [](RwReal value) {
        // A component of 0.5 becomes 64 and -1 becomes -128, but 1 would become 128, which a
        // signed byte cannot hold, so it is clamped to 127.
        const RwReal scaled = std::round(value * 128.0f);
        return (RwInt8)std::clamp(scaled, -128.0f, 127.0f);
    };
    return RpVertexNormal{pack(n.x), pack(n.y), pack(n.z), 0};
}

template <typename T>
bool allocateFor(T **array, size_t count) {
    *array = (T *)RwMalloc(sizeof(T) * count);
    return *array != nullptr;
}

// A sector of the triangles (its collision tree is built with the world's).
RpWorldSector *makeSector(const Build &build, const std::vector<RwInt32> &triangles) {
    const std::vector<RwInt32> used = usedVertices(build, triangles);
    const size_t numVertices = used.size(), numPolygons = triangles.size();
    RpWorldSector *sector = _rpWorldSectorCreate();
    if (sector == nullptr) return nullptr;
    // The chain stops at the first failed allocation. Arrays the flags do not ask for stay null,
    // and the copy loop below goes by that.
    bool made = allocateFor(&sector->vertices, numVertices) &&
                allocateFor(&sector->polygons, numPolygons);
    if (made && (build.flags & rpWORLDNORMALS) != 0) made = allocateFor(&sector->normals, numVertices);
    if (made && (build.flags & rpWORLDTEXTURED) != 0) made = allocateFor(&sector->texCoords, numVertices);
    if (made && (build.flags & rpWORLDPRELIT) != 0) made = allocateFor(&sector->preLitLum, numVertices);
    if (made && (build.flags & rpWORLDCOLORED) != 0) made = allocateFor(&sector->color, numVertices);
    if (!made) {
        _rpSectorDestroyRecurse((RpSector *)sector);
        return nullptr;
    }
    sector->numVertices = (RwUInt16)numVertices;
    sector->numPolygons = (RwUInt16)numPolygons;
    for (size_t i = 0; i < numVertices; ++i) {
        const KzVertex &vertex = build.mesh->vertices[(size_t)used[i]];
        // Sectors hold world positions, so the origin is added here, and the bounding box computed
        // from these vertices includes it.
        RwV3dAdd(&sector->vertices[i], &vertex.position, &build.origin);
        if (sector->normals != nullptr) sector->normals[i] = packNormal(vertex.normal);
        if (sector->texCoords != nullptr) sector->texCoords[i] = vertex.uv;
        if (sector->preLitLum != nullptr) sector->preLitLum[i] = vertex.prelit;
        if (sector->color != nullptr) sector->color[i] = vertex.prelit;
    }
    RwBBoxCalculate(&sector->boundingBox, sector->vertices, (RwInt32)numVertices);
    RwInt32 base = 0x7FFFFFFF;
    for (RwInt32 t : triangles) base = std::min(base, build.mesh->triangles[(size_t)t].material);
    // With materials 300 and 302 the base is 300 and the polygons store 0 and 2. fitsOneSector has
    // made sure that the difference fits a byte.
    sector->matListWindowBase = (RwUInt16)base;
    for (size_t p = 0; p < numPolygons; ++p) {
        const KzTriangle &triangle = build.mesh->triangles[(size_t)triangles[p]];
        RpPolygon &polygon = sector->polygons[p];
        polygon.matIndex = (RwUInt8)(triangle.material - base);
        for (int corner = 0; corner < 3; ++corner) {
            // The search finds the exact entry, since the list is sorted and holds every corner of
            // these triangles.
            const auto at = std::lower_bound(used.begin(), used.end(), triangle.vertex[corner]);
            polygon.vertIndex[corner] = (RwUInt8)(at - used.begin());
        }
    }
    return sector;
}

// The axis along which the triangles' centroids spread widest.
int widestAxis(const Build &build, const std::vector<RwInt32> &triangles) {
    RwBBox box;
    // The box starts from the first centroid, so the list must not be empty.
    RwBBoxInitialize(&box, &build.centroids[(size_t)triangles[0]]);
    for (RwInt32 t : triangles) RwBBoxAddPoint(&box, &build.centroids[(size_t)t]);
    RwV3d spread;
    RwV3dSub(&spread, &box.sup, &box.inf);
    // On a tie x goes before y and y before z, so the same mesh gives the same tree.
    if (spread.x >= spread.y && spread.x >= spread.z) return 0;
    return spread.y >= spread.z ? 1 : 2;
}

// Makes one sector when the triangles fit, otherwise halves them and recurses. The list is taken
// by value because it is sorted in place.
bool buildTree(const Build &build, std::vector<RwInt32> triangles, RwInt32 depth, Subtree *out) {
    if (fitsOneSector(build, triangles)) {
        RpWorldSector *sector = makeSector(build, triangles);
        if (sector == nullptr) return false;
        out->root = (RpSector *)sector;
        out->extent = sector->boundingBox;
        return true;
    }
    // The root has depth 0, so a sector can lie below at most 64 planes.
    if (depth >= maxTreeDepth) {
        RPWORLDERROR(rpWORLDMODULEID, E_RP_WORLD_TOOMANYVERTICES);
        return false;
    }
    const int axis = widestAxis(build, triangles);
    // Stable, so triangles with equal centroids keep their order and the split is repeatable.
    std::stable_sort(triangles.begin(), triangles.end(), [&](RwInt32 a, RwInt32 b) {
        return axisOf(build.centroids[(size_t)a], axis) < axisOf(build.centroids[(size_t)b], axis);
    });
    // Halving by count always makes progress, even when all centroids coincide: 5 triangles become
    // 2 and 3. A single triangle always fits a sector, so at least two arrive here and neither
    // half is empty.
    const size_t middle = triangles.size() / 2;
    // The plane lies midway between the two centroids beside the cut, moved into world space: 2
    // and 4 with an origin of 10 give 13. A triangle's corners may still reach across it, as only
    // its centroid decides the side.
    const RwReal split = 0.5f * (axisOf(build.centroids[(size_t)triangles[middle - 1]], axis) +
                                 axisOf(build.centroids[(size_t)triangles[middle]], axis)) +
                         axisOf(build.origin, axis);
    Subtree left, right;
    if (!buildTree(build, std::vector<RwInt32>(triangles.begin(), triangles.begin() + (long)middle),
                   depth + 1, &left)) {
        return false;
    }
    if (!buildTree(build, std::vector<RwInt32>(triangles.begin() + (long)middle, triangles.end()),
                   depth + 1, &right)) {
        // The left half hangs under no parent yet, so it has to be freed here.
        _rpSectorDestroyRecurse(left.root);
        return false;
    }
    // The plane's axis is given as a byte offset into RwV3d: 0 for x, one RwReal further for y,
    // two for z.
    const RwInt32 offset = axis * (RwInt32)sizeof(RwReal);
    return _rpSectorJoinSubtrees(offset, split, &left, &right, out) != FALSE;
}

}  // namespace

RpWorld *kzWorldBuild(const KzMesh *mesh, const std::vector<RpMaterial *> &materials,
                      RwUInt32 flags, const KzSectorLimits *limits) {
    if (!soupSound(mesh, (RwInt32)materials.size(), limits)) {
        RWERRORID(rpWORLDMODULEID, E_RW_BADPARAM, "World soup does not hold together");
        return nullptr;
    }
    const RwBBox box = kzMeshBBox(mesh);
    RpWorld *world = RpWorldCreate(&box);
    if (world == nullptr) return nullptr;
    RpWorldSetFlags(world, flags);
    for (RpMaterial *material : materials) {
        if (rpMaterialListAppendMaterial(&world->matList, material) < 0) {
            RpWorldDestroy(world);
            return nullptr;
        }
    }
    // buildTree needs at least one triangle, so an empty mesh returns before it.
    if (mesh->triangles.empty()) return world;

    Build build = {mesh, flags, *limits, world->worldOrigin, {}};
    for (const KzTriangle &t : mesh->triangles) {
        RwV3d centroid = {0.0f, 0.0f, 0.0f};
        // The mean of the corners, still without the origin: x values 0, 3 and 6 give 3.
        for (RwInt32 v : t.vertex) RwV3dAdd(&centroid, &centroid, &mesh->vertices[(size_t)v].position);
        RwV3dScale(&centroid, &centroid, 1.0f / 3.0f);
        build.centroids.push_back(centroid);
    }
    std::vector<RwInt32> all(mesh->triangles.size());
    for (size_t i = 0; i < all.size(); ++i) all[i] = (RwInt32)i;
    Subtree tree;
    if (!buildTree(build, all, 0, &tree)) {
        RpWorldDestroy(world);
        return nullptr;
    }
    // The tree replaces the one empty sector the world was made with.
    rpWorldLock(world);
    // The old root is given up only once the whole tree exists, so a failed build above leaves a
    // world that can be destroyed as usual.
    _rpSectorDestroyRecurse(world->rootSector);
    world->rootSector = tree.root;
    rpWorldFindBBox(world, &world->boundingBox);
    // From here the tree belongs to the world, so destroying the world on failure covers it. The
    // collision data is built before the unlock, which is not tried if that build fails.
    if (RpCollisionWorldBuild(world) == nullptr || rpWorldUnlock(world) == nullptr) {
        RpWorldDestroy(world);
        return nullptr;
    }
    return world;
}
