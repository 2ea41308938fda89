/*
 * Gives each test a temporary folder and fills it with RenderWare models and worlds in stream
 * form. The writers share one path: a clump or world is built or handed in, turned into a byte
 * string and destroyed, and the bytes go to the folder through Write. Their gtest assertions
 * return only from the writer, so a test runs on after a failed write.
 */
#include "tablestest.h"

#include "scenetest.h"
#include "worldstreamtest.h"

namespace gwtest {

void TablesTest::SetUp() {
    // The folder is made before the base fixture starts and deleted after its teardown, so Write
    // works throughout.
    folder_ = new TempFolder();
    HeadlessTest::SetUp();
}

void TablesTest::TearDown() {
    HeadlessTest::TearDown();
    delete folder_;
    folder_ = nullptr;
}

void TablesTest::Write(const std::string &name, const std::string &bytes) const {
    folder_->Write(name, bytes);
}

void TablesTest::WriteModelFile(const std::string &name) const {
    RpClump *clump = kztest::MakeModel(nullptr);
    ASSERT_NE(clump, nullptr);
    std::string bytes = kztest::WriteClump(clump);
    RpClumpDestroy(clump);
    ASSERT_FALSE(bytes.empty());
    Write(name, bytes);
}

void TablesTest::WriteClumpFile(const std::string &name, RpClump *clump) const {
    ASSERT_NE(clump, nullptr);
    std::string bytes = kztest::WriteClump(clump);
    RpClumpDestroy(clump);
    ASSERT_FALSE(bytes.empty());
    Write(name, bytes);
}

RpClump *MakeStripModel(RwInt32 triangles, RwInt32 morphTargets) {
    RpGeometry *geometry = kztest::MakeStrip(triangles + 2, triangles, rpGEOMETRYNORMALS);
    if (geometry == nullptr) return nullptr;
    RpGeometryLock(geometry, rpGEOMETRYLOCKVERTICES);
    RwInt32 vertices = RpGeometryGetNumVertices(geometry);
    // Target 0 comes with the geometry, so the loop adds only the others. With morphTargets 3,
    // vertex 4 lies at x = 8 in target 1 and at x = 12 in target 2.
    for (RwInt32 t = 1; t < morphTargets; t++) {
        RwInt32 index = RpGeometryAddMorphTarget(geometry);
        RpMorphTarget *target = RpGeometryGetMorphTarget(geometry, index);
        RwV3d *points = RpMorphTargetGetVertices(target);
        RwV3d *normals = RpMorphTargetGetVertexNormals(target);
        for (RwInt32 v = 0; v < vertices; v++) {
            points[v] = {(RwReal)(v * (t + 1)), 0.0f, 0.0f};
            normals[v] = {0.0f, 0.0f, 1.0f};
        }
    }
    RpGeometryUnlock(geometry);
    RpClump *clump = RpClumpCreate();
    RwFrame *frame = RwFrameCreate();
    RpAtomic *atomic = RpAtomicCreate();
    RpClumpSetFrame(clump, frame);
    RpAtomicSetFrame(atomic, frame);
    RpAtomicSetGeometry(atomic, geometry, 0);
    // The atomic holds its own reference, so this drops only the creator's.
    RpGeometryDestroy(geometry);
    RpClumpAddAtomic(clump, atomic);
    return clump;
}

void TablesTest::WriteWorldFile(const std::string &name) const {
    RpWorld *world = kztest::MakeRowWorld(2, 2);
    ASSERT_NE(world, nullptr);
    std::string bytes = kztest::WriteWorld(world);
    RpWorldDestroy(world);
    ASSERT_FALSE(bytes.empty());
    Write(name, bytes);
}

}  // namespace gwtest
