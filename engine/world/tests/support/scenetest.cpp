/*
 * Brings up the scene modules with the light recorder hooked in and makes small geometry and
 * clumps whose every value follows from an index. MakeStrip fills a geometry and builds its
 * meshes, MakeModel splits one such strip between two materials and hangs it on two frames of a
 * hierarchy, and WriteClump and ReadClump carry a clump through bytes. The recorder's hooks are
 * static, so they must be set before the engine comes up and cleared after it goes down. Builders
 * drop their own references once another object holds the part.
 */
#include "scenetest.h"

namespace kztest {

const WorldModule worldGeometryModule = {rpGEOMETRYGLOBALSSIZE, rpGEOMETRYMODULEID, _rpGeometryOpen,
                                         _rpGeometryClose};
const WorldModule worldClumpModule = {rpCLUMPGLOBALSSIZE, rpCLUMPMODULEID, _rpClumpOpen,
                                      _rpClumpClose};
const WorldModule worldLightModule = {rpLIGHTGLOBALSSIZE, rpLIGHTMODULEID, _rpLightOpen,
                                      _rpLightClose};

std::vector<WorldModule> SceneModules() {
    return {worldMaterialModule, worldMeshModule, worldGeometryModule, worldClumpModule,
            worldLightModule};
}

namespace {

// The type is read from the base object inside the light, where it is kept as the subtype.
RwInt32 recordedLightType(const RpLight *light) { return light->object.object.subType; }

void storeRecordedApply(RpLight *light, void (*apply)(RpLight *)) {
    // The recorder's apply function only counts; nothing calls it through
    // the light's own type.
    light->applyLight = reinterpret_cast<RpLightApplyFn>(reinterpret_cast<void *>(apply));
}

}  // namespace

void SceneTest::SetUp() {
    // The reset clears what an earlier test recorded. The hooks follow before the base SetUp, so
    // they are ready for whatever the engine does while starting.
    WorldPipeRecorder::Reset();
    WorldPipeRecorder::lightType = recordedLightType;
    WorldPipeRecorder::storeApply = storeRecordedApply;
    WorldTest::SetUp();
}

void SceneTest::TearDown() {
    // The engine goes down with the hooks still set; clearing them afterwards keeps them from
    // reaching suites that do not use lights.
    WorldTest::TearDown();
    WorldPipeRecorder::lightType = nullptr;
    WorldPipeRecorder::storeApply = nullptr;
}

RpGeometry *MakeStrip(RwInt32 numVerts, RwInt32 numTriangles, RwUInt32 format) {
    RpGeometry *geometry = RpGeometryCreate(numVerts, numTriangles, format);
    if (geometry == nullptr) return nullptr;
    RpMorphTarget *morphTarget = RpGeometryGetMorphTarget(geometry, 0);
    for (RwInt32 i = 0; i < numVerts; ++i) {
        morphTarget->verts[i] = RwV3d{(RwReal)i, 0.0f, 0.0f};
        // An array is null when the format lacks it, so each optional one is tested before it is
        // filled.
        if (morphTarget->normals != nullptr) morphTarget->normals[i] = RwV3d{0.0f, 0.0f, 1.0f};
        if (geometry->texCoords != nullptr) {
            // Steps of 1/4 and 1/8 are exact in floating point: vertex 4 gets (1, 0.5).
            geometry->texCoords[i] = RwTexCoords{(RwReal)i * 0.25f, 1.0f - (RwReal)i * 0.125f};
        }
        // Channels wrap at 256: vertex 100 has blue 300 - 256 = 44.
        const RwRGBA colour = {(RwUInt8)i, (RwUInt8)(2 * i), (RwUInt8)(3 * i), 255};
        if (geometry->preLightColors != nullptr) geometry->preLightColors[i] = colour;
        if (geometry->vertexColors != nullptr) geometry->vertexColors[i] = colour;
    }
    // The vertex test keeps the modulo from dividing by zero. With six vertices, triangle 4 wraps
    // to (4, 5, 0).
    for (RwInt32 t = 0; t < numTriangles && numVerts > 0; ++t) {
        RpGeometryTriangleSetVertexIndices(geometry, &geometry->triangles[t],
                                           (RwUInt16)(t % numVerts), (RwUInt16)((t + 1) % numVerts),
                                           (RwUInt16)((t + 2) % numVerts));
    }
    RwSphere sphere;
    RpMorphTargetCalcBoundingSphere(morphTarget, &sphere);
    RpMorphTargetSetBoundingSphere(morphTarget, &sphere);
    // Unlocking builds the meshes, so it comes after the triangles are set, and a failure there
    // discards the geometry.
    if (RpGeometryUnlock(geometry) == nullptr) {
        RpGeometryDestroy(geometry);
        return nullptr;
    }
    return geometry;
}

RpClump *MakeModel(RwTexture *texture) {
    RpGeometry *geometry = MakeStrip(
        6, 4, rpGEOMETRYNORMALS | rpGEOMETRYTEXTURED | rpGEOMETRYPRELIT | rpGEOMETRYLIGHT);
    RpMaterial *plain = RpMaterialCreate();
    RpMaterial *textured = RpMaterialCreate();
    const RwRGBA red = {200, 10, 20, 255};
    RpMaterialSetColor(plain, &red);
    if (texture != nullptr) RpMaterialSetTexture(textured, texture);
    // Only the polygons are locked: a change of material regroups the triangles into meshes but
    // leaves the vertices alone.
    RpGeometryLock(geometry, rpGEOMETRYLOCKPOLYGONS);
    for (RwInt32 t = 0; t < geometry->numTriangles; ++t) {
        // Of the four triangles, 0 and 2 are plain and 1 and 3 textured, so each material gets a
        // mesh of its own.
        RpGeometryTriangleSetMaterial(geometry, &geometry->triangles[t], t % 2 ? textured : plain);
    }
    RpGeometryUnlock(geometry);
    // The geometry's material list holds both materials by now.
    RpMaterialDestroy(plain);
    RpMaterialDestroy(textured);

    RwFrame *root = RwFrameCreate();
    RwFrame *child = RwFrameCreate();
    RwFrame *grandchild = RwFrameCreate();
    const RwV3d offset = {1.0f, 2.0f, 3.0f};
    const RwV3d twice = {2.0f, 2.0f, 2.0f};
    const RwV3d placed = {0.0f, 0.0f, -4.0f};
    RwFrameTranslate(root, &placed, rwCOMBINEOPREPLACE);
    RwFrameTranslate(child, &offset, rwCOMBINEOPREPLACE);
    RwFrameScale(grandchild, &twice, rwCOMBINEOPREPLACE);
    RwFrameAddChild(root, child);
    // Down the chain a point is scaled, then moved by the child and by the root: (1, 0, 0) on the
    // grandchild ends at (2, 0, 0) + (1, 2, 3) + (0, 0, -4) = (3, 2, -1).
    RwFrameAddChild(child, grandchild);

    RpClump *clump = RpClumpCreate();
    RpClumpSetFrame(clump, root);
    RwFrame *frames[2] = {root, grandchild};
    for (RwFrame *frame : frames) {
        RpAtomic *atomic = RpAtomicCreate();
        RpAtomicSetGeometry(atomic, geometry, 0);
        RpAtomicSetFrame(atomic, frame);
        RpClumpAddAtomic(clump, atomic);
    }
    // The atomic is taken from the head of the clump's list, whichever of the two stands there.
    // Its flags are replaced, not added to.
    RpAtomicSetFlags(rwLLLinkGetData(clump->atomicList.link.next, RpAtomic, inClumpLink),
                     rpATOMICVISIBLE);
    // Two references remain, one for each atomic.
    RpGeometryDestroy(geometry);
    return clump;
}

std::string WriteClump(RpClump *clump) {
    MemoryWriter out;
    if (RpClumpStreamWrite(clump, out.Stream()) == nullptr) return std::string();
    return out.Bytes();
}

RpClump *ReadClump(const std::string &bytes, StreamKind kind) {
    KindReader in(kind, bytes);
    // The stream is tested first, so the search is not run on a stream that failed to open.
    if (in.Stream() == nullptr || !RwStreamFindChunk(in.Stream(), rwCHUNK_CLUMP, nullptr, nullptr)) return nullptr;
    return RpClumpStreamRead(in.Stream());
}

}  // namespace kztest
