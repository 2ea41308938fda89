// Geometry: creation and its failures, references, locking and the mesh
// header, morph targets and spheres, triangle materials, transforms and
// space geometry.
#include <gtest/gtest.h>

#include <cmath>

#include "scenetest.h"

namespace {

using kztest::FailingMemoryScope;
using kztest::MakeStrip;
using kztest::SceneTest;

class GeometryTest : public SceneTest {};

TEST_F(GeometryTest, CreateRefusesBadCounts) {
    struct Case {
        RwInt32 numVerts, numTriangles;
        RwInt32 pluginID, code;
    } cases[] = {
        {65536, 0, rpGEOMETRYMODULEID, E_RP_WORLD_TOOMANYVERTICES},
        {-1, 0, rpGEOMETRYMODULEID, E_RW_BADPARAM},
        {0, -1, rpGEOMETRYMODULEID, E_RW_BADPARAM},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.numVerts);
        EXPECT_EQ(RpGeometryCreate(c.numVerts, c.numTriangles, 0), nullptr);
        RwError error = TakeError();
        EXPECT_EQ(error.errorCode, c.code);
    }
    // The largest count accepted, one below the refused 65536. Triangles store vertex indices in
    // 16 bits.
    RpGeometry *largest = RpGeometryCreate(65535, 0, 0);
    ASSERT_NE(largest, nullptr);
    RpGeometryDestroy(largest);
}

TEST_F(GeometryTest, NewGeometryHasOneMorphTargetAndZeroedTriangles) {
    RpGeometry *geometry = RpGeometryCreate(3, 2, rpGEOMETRYTEXTURED);
    ASSERT_NE(geometry, nullptr);
    EXPECT_EQ(RpGeometryGetNumMorphTargets(geometry), 1);
    EXPECT_EQ(geometry->refCount, 1);
    EXPECT_EQ(RpGeometryGetState(geometry), 2);
    EXPECT_EQ(geometry->mesh, nullptr);
    const RwSurfaceProperties *surface = RpGeometryGetSurfaceProperties(geometry);
    EXPECT_EQ(surface->ambient, 1.0f);
    EXPECT_EQ(surface->specular, 1.0f);
    EXPECT_EQ(surface->diffuse, 1.0f);
    for (RwInt32 t = 0; t < 2; ++t) {
        const RpTriangle &triangle = RpGeometryGetTriangles(geometry)[t];
        EXPECT_EQ(triangle.matIndex, rpTRIANGLENOMATERIAL);
        // The OR of the three indices is 0 just when all of them are 0.
        EXPECT_EQ(triangle.vertIndex[0] | triangle.vertIndex[1] | triangle.vertIndex[2], 0);
    }
    // Optional arrays follow the format: texture coordinates were asked for and exist, prelight
    // colours and normals were not and stay null.
    EXPECT_NE(RpGeometryGetVertexTexCoords(geometry), nullptr);
    EXPECT_EQ(RpGeometryGetPreLightColors(geometry), nullptr);
    EXPECT_EQ(RpMorphTargetGetVertexNormals(RpGeometryGetMorphTarget(geometry, 0)), nullptr);
    RpGeometryDestroy(geometry);
}

TEST_F(GeometryTest, NoVerticesMeansNoVertexArrays) {
    // The format asks for all the optional arrays, but with no vertices there is nothing to hold
    // and the pointers stay null. The four triangles do not change that.
    RpGeometry *geometry = RpGeometryCreate(
        0, 4, rpGEOMETRYPRELIT | rpGEOMETRYTEXTURED | rpGEOMETRYVERTEXCOLORS | rpGEOMETRYNORMALS);
    ASSERT_NE(geometry, nullptr);
    EXPECT_EQ(RpGeometryGetPreLightColors(geometry), nullptr);
    EXPECT_EQ(RpGeometryGetVertexTexCoords(geometry), nullptr);
    EXPECT_EQ(RpGeometryGetVertexColors(geometry), nullptr);
    EXPECT_EQ(RpMorphTargetGetVertices(RpGeometryGetMorphTarget(geometry, 0)), nullptr);
    RpGeometryDestroy(geometry);
}

// Every allocation of a create fails in turn: each failure leaves nothing
// allocated (the leak checker watches the morph target array a failed add
// has grown) and reports E_RW_NOMEM.
TEST_F(GeometryTest, CreateFailuresLeaveNothingAllocated) {
    const RwUInt32 format =
        rpGEOMETRYPRELIT | rpGEOMETRYTEXTURED | rpGEOMETRYVERTEXCOLORS | rpGEOMETRYNORMALS;
    // Counts up the allocation that fails until the create makes fewer than n of them and
    // succeeds. That success ends the loop, so the number of allocations need not be known
    // beforehand.
    for (long n = 1;; ++n) {
        RpGeometry *geometry;
        {
            // The scope closes right after the create, so the checks below and the destroy
            // allocate normally again.
            FailingMemoryScope failing(n);
            geometry = RpGeometryCreate(8, 4, format);
        }
        if (geometry != nullptr) {
            // Success at n = 6 or later means that at least five different allocations were seen
            // to fail.
            EXPECT_GT(n, 5);  // three arrays, triangles, morph targets, positions
            RpGeometryDestroy(geometry);
            break;
        }
        RwError error = TakeError();
        EXPECT_EQ(error.errorCode, E_RW_NOMEM) << "allocation " << n;
        // Stops the loop if creation keeps failing for some other reason.
        ASSERT_LT(n, 20);
    }
}

TEST_F(GeometryTest, LockingPolygonsDropsTheMeshUntilUnlock) {
    RpGeometry *geometry = MakeStrip(4, 2, 0);
    ASSERT_NE(geometry->mesh, nullptr);
    auto countMesh = [](RpMesh *mesh, void *data) {
        ++*(int *)data;
        return mesh;
    };
    int meshes = 0;
    // A vertex lock leaves the mesh in place, so it can still be walked and the unlock has nothing
    // to rebuild. The pointer kept below confirms that it stays the same header.
    RpGeometryLock(geometry, rpGEOMETRYLOCKVERTICES);
    EXPECT_EQ(RpGeometryForAllMeshes(geometry, countMesh, &meshes), geometry);
    EXPECT_EQ(meshes, 1);
    RpMeshHeader *kept = geometry->mesh;
    EXPECT_EQ(RpGeometryUnlock(geometry), geometry);
    EXPECT_EQ(geometry->mesh, kept);
    // Changing polygons makes the mesh stale, so it is dropped at the lock. Until the unlock, code
    // that walks the meshes gets null and must allow for it.
    RpGeometryLock(geometry, rpGEOMETRYLOCKPOLYGONS);
    EXPECT_EQ(geometry->mesh, nullptr);
    EXPECT_EQ(RpGeometryForAllMeshes(geometry, countMesh, &meshes), nullptr);
    // The vertex flag from the first lock is still set although that lock was released: flags add
    // up over locks and the unlock does not clear them.
    EXPECT_EQ(geometry->lockFlags, rpGEOMETRYLOCKVERTICES | rpGEOMETRYLOCKPOLYGONS);
    EXPECT_EQ(RpGeometryUnlock(geometry), geometry);
    EXPECT_NE(geometry->mesh, nullptr);
    RpGeometryDestroy(geometry);
}

// What the mesh optimisation standard function last received as positions.
const RwV3d *optimisedPositions = nullptr;
// The engine's own function, saved by the test before recordOptimise is installed, because the
// recorder forwards to it.
RwStandardFunc realOptimise = nullptr;

// Notes the positions pointer and then runs the real optimiser, so meshes are still built as
// usual.
RwBool recordOptimise(void *input, void *output, RwInt32 flags) {
    optimisedPositions = ((RpMeshOptimiseInput *)input)->vertices;
    return realOptimise(input, output, flags);
}

TEST_F(GeometryTest, LargeSingleTargetGeometryGivesTheOptimiserPositions) {
    realOptimise = RWSRCGLOBAL(standards)[rwSTANDARDMESHOPTIMISE];
    // The table of standard functions is global, so the real entry is put back at the end for the
    // tests that follow.
    RWSRCGLOBAL(standards)[rwSTANDARDMESHOPTIMISE] = recordOptimise;
    struct Case {
        RwInt32 numTriangles, numMorphTargets;
        // Positions are handed over for more than 200 triangles and exactly one morph target. The
        // rows sit on both sides of each limit: 200 is not enough, 201 is, and 201 with a second
        // target is not.
        bool positions;
    } cases[] = {{200, 1, false}, {201, 1, true}, {201, 2, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.numTriangles * 10 + c.numMorphTargets);
        RpGeometry *geometry = MakeStrip(10, c.numTriangles, 0);
        if (c.numMorphTargets == 2) RpGeometryAddMorphTarget(geometry);
        // The unlock rebuilds the mesh, and so calls the optimiser, after a polygon lock.
        RpGeometryLock(geometry, rpGEOMETRYLOCKPOLYGONS);
        // Forgets whatever building the strip itself recorded, so the check sees the unlock alone.
        optimisedPositions = nullptr;
        ASSERT_EQ(RpGeometryUnlock(geometry), geometry);
        // Compares pointers: the optimiser gets the morph target's own array and not a copy.
        EXPECT_EQ(optimisedPositions, c.positions ? geometry->morphTarget[0].verts : nullptr);
        RpGeometryDestroy(geometry);
    }
    RWSRCGLOBAL(standards)[rwSTANDARDMESHOPTIMISE] = realOptimise;
}

TEST_F(GeometryTest, TriangleMaterialTakesTheFirstSlotAndOneReference) {
    RpGeometry *geometry = MakeStrip(3, 1, 0);
    RpMaterial *other = RpMaterialCreate();
    RpMaterial *material = RpMaterialCreate();
    // The material sits in slots 2 and 5, so the lookup has two candidates. Each slot holds a
    // reference, which with the creator's makes 3.
    RpMaterial *slots[6] = {other, other, material, other, other, material};
    for (RpMaterial *m : slots) rpMaterialListAppendMaterial(&geometry->matList, m);
    EXPECT_EQ(material->refCount, 3);
    RpTriangle *triangle = &geometry->triangles[0];
    EXPECT_EQ(RpGeometryTriangleSetMaterial(geometry, triangle, material), geometry);
    // The first match, slot 2, is taken. The triangle adds one reference of its own, which setting
    // it to null gives back.
    EXPECT_EQ(triangle->matIndex, 2);
    EXPECT_EQ(material->refCount, 4);
    EXPECT_EQ(RpGeometryTriangleGetMaterial(geometry, triangle), material);
    EXPECT_EQ(RpGeometryTriangleSetMaterial(geometry, triangle, nullptr), geometry);
    EXPECT_EQ(triangle->matIndex, rpTRIANGLENOMATERIAL);
    EXPECT_EQ(material->refCount, 3);
    // A material not yet listed is appended once.
    RpMaterial *fresh = RpMaterialCreate();
    RpGeometryTriangleSetMaterial(geometry, triangle, fresh);
    EXPECT_EQ(RpGeometryGetNumMaterials(geometry), 7);
    // One reference each for the creator, the list and the triangle.
    EXPECT_EQ(fresh->refCount, 3);
    // The seven materials have indices 0 to 6, so 7 is the first one out of range.
    EXPECT_EQ(RpGeometryGetMaterial(geometry, 7), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RP_WORLD_MATRANGE);
    // Gives back the creator's references. The materials live on through the list until the
    // geometry is destroyed.
    RpMaterialDestroy(fresh);
    RpMaterialDestroy(other);
    RpMaterialDestroy(material);
    RpGeometryDestroy(geometry);
}

TEST_F(GeometryTest, VertexIndicesMustLieBelowTheVertexCount) {
    RpGeometry *geometry = MakeStrip(3, 1, 0);
    RpTriangle *triangle = &geometry->triangles[0];
    // With three vertices the highest index is 2, so the 3 in the middle spoils the whole call.
    EXPECT_EQ(RpGeometryTriangleSetVertexIndices(geometry, triangle, 0, 3, 1), nullptr);
    RwError error = TakeError();
    EXPECT_EQ(error.errorCode, E_RW_BADPARAM);
    RwUInt16 v1, v3;
    // Outputs that are not wanted may be null. The third index still reads 2 and not the requested
    // 1, so the refused call changed nothing there either.
    RpGeometryTriangleGetVertexIndices(geometry, triangle, &v1, nullptr, &v3);
    EXPECT_EQ(v1, 0);
    EXPECT_EQ(v3, 2);
    RpGeometryDestroy(geometry);
}

TEST_F(GeometryTest, RemovingAMorphTargetMovesTheLaterOnesDown) {
    RpGeometry *geometry = MakeStrip(2, 0, rpGEOMETRYNORMALS);
    RpGeometryAddMorphTarget(geometry);
    RpGeometryAddMorphTarget(geometry);
    // Taken after both adds, because adding a target grows the array that holds them.
    RwV3d *second = geometry->morphTarget[1].verts;
    RwV3d *third = geometry->morphTarget[2].verts;
    // Positions and normals share one block: with two vertices the normals start two entries after
    // the positions.
    EXPECT_EQ(geometry->morphTarget[1].normals, second + 2);
    RwUInt8 state = RpGeometryGetState(geometry);
    EXPECT_EQ(RpGeometryRemoveMorphTarget(geometry, 0), geometry);
    EXPECT_EQ(RpGeometryGetNumMorphTargets(geometry), 2);
    // The entries move down but their vertex arrays stay where they were, so pointers to positions
    // survive while target indices shift by one.
    EXPECT_EQ(RpGeometryGetMorphTarget(geometry, 0)->verts, second);
    EXPECT_EQ(RpGeometryGetMorphTarget(geometry, 1)->verts, third);
    EXPECT_EQ(RpGeometryGetMorphTarget(geometry, 2), nullptr);
    // The state is a byte that wraps from 255 to 0. The sum is an int and must be cut back to a
    // byte to compare equal.
    EXPECT_EQ(RpGeometryGetState(geometry), (RwUInt8)(state + 1));
    RpGeometryDestroy(geometry);
}

TEST_F(GeometryTest, BoundingSphereOfPositions) {
    RpGeometry *geometry = MakeStrip(3, 0, 0);
    geometry->morphTarget[0].verts[2] = RwV3d{2.0f, 0.0f, 0.0f};
    geometry->morphTarget[0].verts[1] = RwV3d{0.0f, 0.0f, 0.0f};
    RwSphere sphere;
    RpMorphTargetCalcBoundingSphere(&geometry->morphTarget[0], &sphere);
    EXPECT_EQ(sphere.center.x, 1.0f);
    EXPECT_EQ(sphere.center.y, 0.0f);
    // Half the extent from x = 0 to 2 is 1, which is then enlarged by a factor of 1.001. Code
    // comparing radii has to allow for that margin.
    EXPECT_FLOAT_EQ(sphere.radius, 1.001f);
    RpGeometryDestroy(geometry);
}

// No positions: the point at the origin, and no error from an empty box.
TEST_F(GeometryTest, BoundingSphereOfNoVerticesIsTheOrigin) {
    RpGeometry *geometry = RpGeometryCreate(0, 0, 0);
    // Filled with 7 so that the zeros checked below must have been written by the call.
    RwSphere sphere = {{7.0f, 7.0f, 7.0f}, 7.0f};
    TakeError();
    RpMorphTargetCalcBoundingSphere(&geometry->morphTarget[0], &sphere);
    EXPECT_EQ(sphere.center.x, 0.0f);
    EXPECT_EQ(sphere.center.y, 0.0f);
    EXPECT_EQ(sphere.center.z, 0.0f);
    EXPECT_EQ(sphere.radius, 0.0f);
    EXPECT_EQ(TakeError().errorCode, E_RW_NOERROR);
    RpGeometryDestroy(geometry);
}

TEST_F(GeometryTest, SharedGeometryOutlivesAllButItsLastReference) {
    RpGeometry *geometry = MakeStrip(3, 1, 0);
    rpGeometryAddRef(geometry);
    EXPECT_TRUE(RpGeometryDestroy(geometry));
    // The second reference keeps the geometry alive after the first destroy, which is why its
    // fields may still be read here. The next destroy gives up the last one.
    EXPECT_EQ(geometry->refCount, 1);
    EXPECT_EQ(RpGeometryGetNumVertices(geometry), 3);
    EXPECT_TRUE(RpGeometryDestroy(geometry));
}

TEST_F(GeometryTest, TransformRenormalisesNormalsAndRecomputesSpheres) {
    RpGeometry *geometry = MakeStrip(3, 1, rpGEOMETRYNORMALS);
    RwMatrix *scale = RwMatrixCreate();
    const RwV3d factors = {3.0f, 3.0f, 3.0f};
    RwMatrixScale(scale, &factors, rwCOMBINEOPREPLACE);
    EXPECT_EQ(RpGeometryTransform(geometry, scale), geometry);
    const RpMorphTarget *morphTarget = &geometry->morphTarget[0];
    // The last vertex of the strip starts at x = 2 and is scaled by 3.
    EXPECT_EQ(morphTarget->verts[2].x, 6.0f);
    // Without renormalising, the scale would leave this normal 3 long.
    EXPECT_FLOAT_EQ(RwV3dLength(&morphTarget->normals[1]), 1.0f);
    // The sphere follows the positions: the centre goes from 1 to 3 and the radius triples, still
    // with its 1.001 margin.
    EXPECT_EQ(morphTarget->boundingSphere.center.x, 3.0f);
    EXPECT_FLOAT_EQ(morphTarget->boundingSphere.radius, 3.0f * 1.001f);
    RwMatrixDestroy(scale);
    RpGeometryDestroy(geometry);
}

TEST_F(GeometryTest, SpaceGeometry) {
    EXPECT_EQ(RpGeometryCreateSpace(-1.0f), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_BADPARAM);
    // Has no vertices or triangles; the radius asked for is stored straight in the morph target's
    // bounding sphere, centred on the origin.
    RpGeometry *space = RpGeometryCreateSpace(5.0f);
    ASSERT_NE(space, nullptr);
    EXPECT_EQ(RpGeometryGetNumVertices(space), 0);
    EXPECT_EQ(RpGeometryGetNumTriangles(space), 0);
    EXPECT_EQ(space->morphTarget[0].boundingSphere.radius, 5.0f);
    EXPECT_EQ(space->morphTarget[0].boundingSphere.center.x, 0.0f);
    RpGeometryDestroy(space);

    RpMaterial *material = RpMaterialCreate();
    RpGeometry *low = rpGeometryCreateLowPriority(material, 2.0f);
    ASSERT_NE(low, nullptr);
    EXPECT_EQ(RpGeometryTriangleGetMaterial(low, &low->triangles[0]), material);
    EXPECT_EQ(material->refCount, 3);  // ours, the list's, the triangle's
    RpGeometryDestroy(low);
    // Destroying the geometry gives back both the list's and the triangle's reference and leaves
    // the creator's.
    EXPECT_EQ(material->refCount, 1);
    RpMaterialDestroy(material);
}

TEST_F(GeometryTest, PluginsRegisterOnlyWhileClosed) {
    // The fixture has the engine running, so registration comes too late: -1 is returned, and the
    // ID has no offset afterwards.
    EXPECT_EQ(RpGeometryRegisterPlugin(4, 0x7F0, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(TakeError().errorCode, E_RW_PLUGININIT);
    EXPECT_EQ(RpGeometryGetPluginOffset(0x7F0), -1);
}

// Uses no fixture, so nothing has opened the module. The null geometry must be answered with -1
// and not read.
TEST(GeometryClosed, OperationsRefuseWhileTheModuleIsClosed) {
    EXPECT_EQ(RpGeometryCreate(1, 1, 0), nullptr);
    EXPECT_EQ(RpGeometryGetNumVertices(nullptr), -1);
}

}  // namespace
