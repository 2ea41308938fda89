/*
 * Builds worlds for collision queries from the leaves up: sectors first, then the planes over
 * them, then the world that takes the finished tree as its root. Callers give their own
 * coordinates, and the world's origin is added once while sectors and planes are made, so the
 * world has to exist before its tree. Atomics are different: they are placed at coordinates that
 * are already stored ones. The recorders and the counting callback share no state and write only
 * through their data pointer.
 */
#include "colltest.h"

namespace kztest {

void CollisionTest::SetUp() {
    ASSERT_TRUE(engine_.Init());
    // Plugins can be attached only between Init and Open, because opening the engine fixes the
    // sizes of the objects they extend.
    ASSERT_TRUE(RpWorldPluginAttach());
    ASSERT_TRUE(engine_.Open());
    ASSERT_TRUE(engine_.Start());
}

RwError CollisionTest::TakeError() {
    RwError error = {0, 0};
    RwErrorGet(&error);
    return error;
}

RwV3d Stored(const RpWorld *world, RwReal x, RwReal y, RwReal z) {
    const RwV3d caller{x, y, z};
    RwV3d stored;
    RwV3dAdd(&stored, &caller, &world->worldOrigin);
    return stored;
}

RpWorld *MakeWorldWithTree(const RwBBox &box, RpSector *(*makeRoot)(const RpWorld *world)) {
    RpWorld *world = RpWorldCreate(&box);
    if (world == nullptr) return nullptr;
    // The callback gets the world because it needs worldOrigin. Until it succeeds the world keeps
    // its own root, so a failure leaves a complete world to destroy.
    RpSector *root = makeRoot(world);
    if (root == nullptr) {
        RpWorldDestroy(world);
        return nullptr;
    }
    // The old root is destroyed before its pointer is overwritten, since nothing else refers to
    // it. From here on the new tree belongs to the world.
    _rpSectorDestroyRecurse(world->rootSector);
    world->rootSector = root;
    // The polygons name material 0.
    RpMaterial *material = RpMaterialCreate();
    rpMaterialListAppendMaterial(&world->matList, material);
    // The list holds its own reference, so this drops only the builder's and the material lives as
    // long as the world's list.
    RpMaterialDestroy(material);
    return world;
}

RpWorldSector *MakeCollSector(const RpWorld *world, const CollSectorDesc &desc, bool collision) {
    RpWorldSector *sector = _rpWorldSectorCreate();
    if (sector == nullptr) return nullptr;
    const size_t numPolygons = desc.triangles.size();
    sector->numPolygons = (RwUInt16)numPolygons;
    // Indices are bytes: 85 triangles use vertices 0 to 254, while an 86th would need 255 to 257
    // and wrap round to 0 and 1.
    sector->numVertices = (RwUInt16)(3 * numPolygons);
    if (numPolygons > 0) {
        sector->vertices = (RwV3d *)RwMalloc(sizeof(RwV3d) * 3 * numPolygons);
        sector->polygons = (RpPolygon *)RwMalloc(sizeof(RpPolygon) * numPolygons);
    }
    for (size_t p = 0; p < numPolygons; ++p) {
        for (int i = 0; i < 3; ++i) {
            const RwV3d &c = desc.triangles[p].corners[i];
            // Vertices lie in triangle order: corner 1 of triangle 2 is vertex 3 * 2 + 1 = 7.
            sector->vertices[3 * p + (size_t)i] = Stored(world, c.x, c.y, c.z);
            sector->polygons[p].vertIndex[i] = (RwUInt8)(3 * p + (size_t)i);
        }
        sector->polygons[p].matIndex = 0;
    }
    // The box is taken from the description and not measured, so it may be larger than the
    // triangles, as the flat floor's is.
    RwV3dAdd(&sector->boundingBox.inf, &desc.box.inf, &world->worldOrigin);
    RwV3dAdd(&sector->boundingBox.sup, &desc.box.sup, &world->worldOrigin);
    // The tree is built last, when vertices, polygons and box are all in place. If that fails the
    // whole sector goes, so a caller who asked for a tree does not get a sector without one.
    if (collision && RpCollisionWorldSectorBuild(sector) == nullptr) {
        _rpSectorDestroyRecurse((RpSector *)sector);
        return nullptr;
    }
    return sector;
}

RpSector *MakeCollPlane(const RpWorld *world, RwInt32 axis, RwReal value, RpSector *left,
                        RpSector *right) {
    // Only the origin's component on the plane's own axis counts. The axis is a byte offset, 0 for
    // x and 8 for z.
    const RwReal stored = value + rpSectorAxisValue(&world->worldOrigin, axis);
    return (RpSector *)_rpPlaneSectorCreate(axis, stored, left, right, stored, stored);
}

namespace {

const RwReal floorSquare = 4;

// Two triangles facing up over the square from (x, z) to (x, z) + the
// square's size.
void addFloorSquare(CollSectorDesc *desc, RwReal x, RwReal z) {
    const RwReal e = floorSquare;
    const RwV3d a{x, 0, z}, b{x + e, 0, z}, c{x + e, 0, z + e}, d{x, 0, z + e};
    // The order of corners decides the facing: (d - a) x (c - a) points to +y, and so does (c - a)
    // x (b - a) of the second triangle.
    desc->triangles.push_back(CollTriangle{{a, d, c}});
    desc->triangles.push_back(CollTriangle{{a, c, b}});
}

CollSectorDesc floorDesc(RwReal x0, RwReal x1, RwReal z0, RwReal z1) {
    CollSectorDesc desc;
    // Both ranges must be multiples of the square's size, or the last square would stick out of
    // the box. The range -8..0 by -12..0 gives 2 * 3 squares, so 12 triangles.
    for (RwReal x = x0; x < x1; x += floorSquare) {
        for (RwReal z = z0; z < z1; z += floorSquare) addFloorSquare(&desc, x, z);
    }
    desc.box.inf = RwV3d{x0, 0, z0};
    desc.box.sup = RwV3d{x1, 4, z1};
    return desc;
}

RpSector *makeCourtRoot(const RpWorld *world) {
    // The floor gives 2 * 6 squares and 24 triangles, so the net's two triangles have indices 24
    // and 25 in this sector.
    CollSectorDesc right = floorDesc(0, 8, -12, 12);
    // The net, facing -z.
    right.triangles.push_back(CollTriangle{{{0, 0, 0}, {0, 1, 0}, {8, 1, 0}}});
    right.triangles.push_back(CollTriangle{{{0, 0, 0}, {8, 1, 0}, {8, 0, 0}}});
    RpSector *nearSide = (RpSector *)MakeCollSector(world, floorDesc(-8, 0, -12, 0), true);
    RpSector *farSide = (RpSector *)MakeCollSector(world, floorDesc(-8, 0, 0, 12), true);
    RpSector *rightSide = (RpSector *)MakeCollSector(world, right, true);
    // The squares end exactly at x = 0 and z = 0, so no triangle crosses a plane whose two sides
    // both stop at the split.
    RpSector *left = MakeCollPlane(world, 8, 0, nearSide, farSide);
    return MakeCollPlane(world, 0, 0, left, rightSide);
}

RpWorldSector *countSector(RpWorldSector *sector, void *data) {
    ++*(int *)data;
    return sector;
}

}  // namespace

RpWorld *MakeCourtWorld(void) {
    // RwBBox takes its upper corner first.
    const RwBBox box{{8, 4, 12}, {-8, 0, -12}};
    return MakeWorldWithTree(box, makeCourtRoot);
}

RpAtomic *MakePlacedAtomic(RpWorld *world, const RwV3d &at, RwReal radius) {
    RpGeometry *geometry = RpGeometryCreate(3, 1, 0);
    if (geometry == nullptr) return nullptr;
    RpMorphTarget *target = RpGeometryGetMorphTarget(geometry, 0);
    RwV3d *verts = RpMorphTargetGetVertices(target);
    verts[0] = RwV3d{-1, 0, -1};
    verts[1] = RwV3d{0, 0, 1};
    verts[2] = RwV3d{1, 0, -1};
    RpGeometryTriangleSetVertexIndices(geometry, &RpGeometryGetTriangles(geometry)[0], 0, 1, 2);
    // The sphere is the caller's choice and not fitted to the triangle, whose corners lie up to
    // about 1.41 from the centre. The radius thus decides which sectors the atomic overlaps.
    const RwSphere sphere{{0, 0, 0}, radius};
    RpMorphTargetSetBoundingSphere(target, &sphere);
    RpGeometryUnlock(geometry);
    RpAtomic *atomic = RpAtomicCreate();
    RwFrame *frame = RwFrameCreate();
    RpAtomicSetGeometry(atomic, geometry, 0);
    // The atomic keeps its own reference to the geometry.
    RpGeometryDestroy(geometry);
    RwFrameTranslate(frame, &at, rwCOMBINEOPREPLACE);
    RpAtomicSetFrame(atomic, frame);
    if (world != nullptr) RpWorldAddAtomic(world, atomic);
    rwFrameSyncDirty();
    return atomic;
}

void DestroyPlacedAtomic(RpAtomic *atomic) {
    RpWorld *world = RpAtomicGetWorld(atomic);
    if (world != nullptr) RpWorldRemoveAtomic(world, atomic);
    // The frame is fetched before it is detached, since the atomic is the only way to reach it and
    // does not destroy it.
    RwFrame *frame = RpAtomicGetFrame(atomic);
    RpAtomicSetFrame(atomic, nullptr);
    RpAtomicDestroy(atomic);
    if (frame != nullptr) RwFrameDestroy(frame);
}

int CountTies(RpAtomic *atomic) {
    int count = 0;
    RpAtomicForAllWorldSectors(atomic, countSector, &count);
    return count;
}

RpCollisionTriangle *RecordPolygonHit(RpIntersection *, RpWorldSector *sector,
                                      RpCollisionTriangle *triangle, RwReal distance,
                                      void *data) {
    ((std::vector<PolygonHit> *)data)
        ->push_back(PolygonHit{sector, triangle->index, triangle->normal, distance});
    // Returning the triangle keeps the query going; null would end it at the first hit.
    return triangle;
}

RpAtomic *RecordAtomicHit(RpIntersection *, RpWorldSector *sector, RpAtomic *atomic,
                          RwReal distance, void *data) {
    ((std::vector<AtomicHit> *)data)->push_back(AtomicHit{sector, atomic, distance});
    return atomic;
}

}  // namespace kztest
