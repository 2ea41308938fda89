// Vertices per second through the atomic pipeline's per-frame work
// (transform, ambient, directional and point light, clipping and the
// render stage's submission) for a 20,000-vertex atomic, wholly inside
// the frustum and half outside it, against a plain loop in the same
// program that does the same arithmetic per vertex without any stages.
// Named Vertices/<case>/<ours|reference> for scripts/bench-ratios.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "enginetest.h"
#include "worldpipetest.h"

namespace {

// 100 by 200 vertices make 99 x 199 cells of two triangles, 39,402 in all. The highest vertex
// number, 19,999, fits the 16-bit indices; a much larger grid would not.
constexpr RwInt32 gridColumns = 100;
constexpr RwInt32 gridRows = 200;  // 20,000 vertices
constexpr RwReal gridStep = 0.05f;

// Swallows debug messages so that none land among the benchmark results.
void quietHandler(RwDebugType, const RwChar *) {}

// Submission ends at the device: the indices are counted, not drawn.
RwInt64 submittedIndices = 0;
// Takes the place of the device's indexed draw call for as long as the scene lives. It returns
// TRUE so that the pipeline sees a successful draw.
RwBool countIndexed(RwInt32, RwIm2DVertex *, RwInt32, RwUInt16 *, RwInt32 numIndices) {
    submittedIndices += numIndices;
    return TRUE;
}

// A flat grid facing the camera (normals toward it, so every light
// reaches it), 5 x 10 units, centred on its origin.
RpGeometry *grid() {
    kztest::TestGeometry desc;
    desc.format = rpGEOMETRYNORMALS | rpGEOMETRYLIGHT;
    for (RwInt32 r = 0; r < gridRows; r++) {
        for (RwInt32 c = 0; c < gridColumns; c++) {
            kztest::TestVertex v;
            // The halves are integer divisions, 50 and 100, so x runs from -2.5 to 2.45 and y from
            // -5 to 4.95, with one vertex exactly on the origin.
            v.position = {((RwReal)c - gridColumns / 2) * gridStep,
                          ((RwReal)r - gridRows / 2) * gridStep, 0.0f};
            v.normal = {0.0f, 0.0f, -1.0f};
            desc.vertices.push_back(v);
        }
    }
    for (RwInt32 r = 0; r + 1 < gridRows; r++) {
        for (RwInt32 c = 0; c + 1 < gridColumns; c++) {
            const RwUInt16 i = (RwUInt16)(r * gridColumns + c);
            // The first cell gives (0, 100, 1) and (1, 100, 101). Both wind the same way round,
            // toward -z like the normals, which is where the camera stands.
            desc.triangles.push_back({i, (RwUInt16)(i + gridColumns), (RwUInt16)(i + 1), 0});
            desc.triangles.push_back(
                {(RwUInt16)(i + 1), (RwUInt16)(i + gridColumns), (RwUInt16)(i + gridColumns + 1), 0});
        }
    }
    return kztest::MakeGeometry(desc);
}

// The engine with the world plugin, a world with the three lights, the
// grid atomic in it and a camera 12 units in front of it.
struct Scene {
    kztest::MemoryEngine engine;
    RpWorld *world = nullptr;
    RpAtomic *atomic = nullptr;
    RwCamera *camera = nullptr;
    RpLight *ambient = nullptr;
    RpLight *directional = nullptr;
    RpLight *point = nullptr;
    RwIm2DRenderIndexedPrimitiveFunction savedIndexed = nullptr;

    Scene() {
        // The order matters: plugins are attached after the engine is initialised and before it is
        // opened. The || chain keeps that order and stops at the first step that fails.
        if (!engine.Init() || !RpWorldPluginAttach() || !engine.Open() || !engine.Start()) std::abort();
        RwDebugSetHandler(quietHandler);
        RpMaterial *material = RpMaterialCreate();
        const RwInt32 cells[3] = {2, 1, 2};
        world = kztest::MakeGround(40.0f, 4.0f, cells, rpWORLDNORMALS, {material});
        RpMaterialDestroy(material);
        if (world == nullptr) std::abort();
        const RwV3d &o = world->worldOrigin;

        RpGeometry *geometry = grid();
        atomic = RpAtomicCreate();
        RwFrame *frame = RwFrameCreate();
        if (geometry == nullptr || atomic == nullptr || frame == nullptr) std::abort();
        RpAtomicSetFrame(atomic, frame);
        RpAtomicSetGeometry(atomic, geometry, 0);
        // Drops the creator's reference; the atomic keeps the geometry alive, and reference()
        // reads it later.
        RpGeometryDestroy(geometry);
        const RwV3d at = {o.x + 20.0f, o.y + 6.0f, o.z + 20.0f};
        RwFrameTranslate(frame, &at, rwCOMBINEOPREPLACE);
        RpWorldAddAtomic(world, atomic);

        ambient = RpLightCreate(rpLIGHTAMBIENT);
        // plain() repeats this grey as 0.3 x 255 = 76.5, so a change here has to be made there as
        // well.
        const RwRGBAReal grey = {0.3f, 0.3f, 0.3f, 1.0f};
        RpLightSetColor(ambient, &grey);
        RpWorldAddLight(world, ambient);
        directional = RpLightCreate(rpLIGHTDIRECTIONAL);
        RwFrame *sun = RwFrameCreate();
        const RwV3d axis = {1, 0, 0};
        // Turning the z axis by 20 degrees about x gives roughly (0, -0.34, 0.94), the direction
        // written into plain().
        RwFrameRotate(sun, &axis, 20.0f, rwCOMBINEOPREPLACE);
        RpLightSetFrame(directional, sun);
        RpWorldAddLight(world, directional);
        point = RpLightCreate(rpLIGHTPOINT);
        RwFrame *lamp = RwFrameCreate();
        // The offset (1, 0, -3) from the atomic and the radius 8 below are repeated in plain() as
        // `lampPos` and `radius`.
        const RwV3d lampAt = {at.x + 1.0f, at.y, at.z - 3.0f};
        RwFrameTranslate(lamp, &lampAt, rwCOMBINEOPREPLACE);
        RpLightSetFrame(point, lamp);
        RpLightSetRadius(point, 8.0f);
        RpWorldAddLight(world, point);

        camera = RwCameraCreate();
        RwFrame *eye = RwFrameCreate();
        const RwV3d eyeAt = {at.x, at.y, at.z - 12.0f};
        RwFrameTranslate(eye, &eyeAt, rwCOMBINEOPREPLACE);
        RwCameraSetFrame(camera, eye);
        // The same 640 by 480 is used in plain() to scale to screen positions.
        RwCameraSetRaster(camera, RwRasterCreate(640, 480, 0, rwRASTERTYPECAMERA));
        RwCameraSetFarClipPlane(camera, 200.0f);
        RpWorldAddCamera(world, camera);
        savedIndexed = RWSRCGLOBAL(device).fpIm2DRenderIndexedPrimitive;
        RWSRCGLOBAL(device).fpIm2DRenderIndexedPrimitive = countIndexed;
    }

    // The device's own draw call goes back first, then objects leave the world before they are
    // destroyed, the world follows, and the engine goes down last because all of the others need
    // it.
    ~Scene() {
        RWSRCGLOBAL(device).fpIm2DRenderIndexedPrimitive = savedIndexed;
        // The raster and frame are fetched now because they cannot be asked of the camera once it
        // is gone; both are destroyed separately from it.
        RwRaster *raster = RwCameraGetRaster(camera);
        RwFrame *eye = RwCameraGetFrame(camera);
        RpWorldRemoveCamera(world, camera);
        RwCameraDestroy(camera);
        RwRasterDestroy(raster);
        RwFrameDestroy(eye);
        for (RpLight *light : {ambient, directional, point}) {
            RpWorldRemoveLight(world, light);
            RwFrame *frame = RpLightGetFrame(light);
            RpLightDestroy(light);
            // The ambient light was never given a frame, so its pointer can be null here.
            if (frame != nullptr) RwFrameDestroy(frame);
        }
        RwFrame *frame = RpAtomicGetFrame(atomic);
        RpWorldRemoveAtomic(world, atomic);
        RpAtomicDestroy(atomic);
        RwFrameDestroy(frame);
        RpWorldDestroy(world);
        engine.Down();
    }

    // Moves the camera across by half the view's width at the grid when
    // `half`, so that one half of the grid lies beyond a side of the view.
    void Aim(bool half) {
        RwFrame *eye = RwCameraGetFrame(camera);
        const RwV3d atomicAt = RwFrameGetLTM(RpAtomicGetFrame(atomic))->pos;
        // The view window times the distance of 12 is half the view's width at the grid. Moving by
        // that much puts one side of the view on the grid's centre line.
        const RwReal shift = half ? camera->viewWindow.x * 12.0f : 0.0f;
        // Worked out from the atomic's place and set with replace, so repeated calls do not add up
        // and the cases can run in any order.
        const RwV3d eyeAt = {atomicAt.x + shift, atomicAt.y, atomicAt.z - 12.0f};
        RwFrameTranslate(eye, &eyeAt, rwCOMBINEOPREPLACE);
    }
};

Scene &scene() {
    // Built on the first call and shared by all the cases, so engine start-up happens before any
    // timed loop.
    static Scene once;
    return once;
}

void ours(benchmark::State &state, bool half) {
    Scene &s = scene();
    s.Aim(half);
    // Aim has to come first, so that this update works with the camera's new position. The atomic
    // is rendered only between this call and RwCameraEndUpdate.
    RwCameraBeginUpdate(s.camera);
    RpAtomicRender(s.atomic);  // the block is made once, outside the loop
    // Clears what the warm-up render counted, so that the total divided by the iterations is the
    // number for one pass.
    submittedIndices = 0;
    for (auto _ : state) {
        RpAtomicRender(s.atomic);
    }
    RwCameraEndUpdate(s.camera);
    state.counters["triangles"] = (double)submittedIndices / 3.0 / (double)state.iterations();
    // Counts all 20,000 vertices per pass, also those outside the view, as plain() does, so the
    // two rates can be compared directly.
    state.SetItemsProcessed(state.iterations() * gridRows * gridColumns);
}

// The same arithmetic per vertex without stages: the 3 x 4 transform, the
// clip code, the three lights, the colour packed with floors, the screen
// position, and every triangle whose corners are all inside appended.
struct Reference {
    std::vector<RwV3d> positions, normals;
    std::vector<RwUInt16> triangles;
    std::vector<RwPipeVertex> camera;
    std::vector<RwIm2DVertex> device;
    // Given the same size as `triangles`, so it has room even when no triangle is dropped.
    std::vector<RwUInt16> out;
};

Reference &reference() {
    // The data is copied from the scene's own geometry, once, so both loops work on the same
    // vertices and triangles.
    static Reference r = [] {
        Reference made;
        RpGeometry *geometry = scene().atomic->geometry;
        const RpMorphTarget &target = geometry->morphTarget[0];
        made.positions.assign(target.verts, target.verts + geometry->numVertices);
        made.normals.assign(target.normals, target.normals + geometry->numVertices);
        for (RwInt32 t = 0; t < geometry->numTriangles; t++) {
            for (RwUInt16 v : geometry->triangles[t].vertIndex) made.triangles.push_back(v);
        }
        made.camera.resize(made.positions.size());
        made.device.resize(made.positions.size());
        made.out.resize(made.triangles.size());
        return made;
    }();
    return r;
}

RwUInt32 packByte(RwReal c) {
    // Clamps before rounding down: 76.5 becomes 76, 316.2 becomes 255 and anything negative
    // becomes 0, so the result fits one byte of the packed colour.
    c = std::floor(c < 0.0f ? 0.0f : (c > 255.0f ? 255.0f : c));
    return (RwUInt32)(RwInt32)c;
}

void plain(benchmark::State &state, bool half) {
    Scene &s = scene();
    s.Aim(half);
    RwCameraBeginUpdate(s.camera);
    // Fetched before the loop, so the copying done on the first call is not timed.
    Reference &r = reference();
    RwMatrix m;
    std::memset(&m, 0, sizeof m);
    // Joins object to world and world to camera into one matrix, so each vertex needs a single
    // transform.
    RwMatrixMultiply(&m, RwFrameGetLTM(RpAtomicGetFrame(s.atomic)), &s.camera->viewMatrix);
    const RwReal width = 640, height = 480, nearPlane = s.camera->nearPlane,
                 farPlane = s.camera->farPlane, zScale = s.camera->zScale, zShift = s.camera->zShift;
    // World directions and offsets hold in object space too, because the atomic's frame only moves
    // it and does not turn it.
    const RwV3d lightDir = {0.0f, -0.34f, 0.94f};  // in object space
    const RwV3d lampPos = {1.0f, 0.0f, -3.0f};
    const RwReal radius = 8.0f, ambient = 0.3f * 255.0f, diffuse = 255.0f;
    size_t count = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < r.positions.size(); i++) {
            const RwV3d &p = r.positions[i];
            const RwV3d &n = r.normals[i];
            RwPipeVertex &v = r.camera[i];
            v.x = p.x * m.right.x + p.y * m.up.x + p.z * m.at.x + m.pos.x;
            v.y = p.x * m.right.y + p.y * m.up.y + p.z * m.at.y + m.pos.y;
            v.z = p.x * m.right.z + p.y * m.up.z + p.z * m.at.z + m.pos.z;
            RwUInt8 code = 0;
            // A point is in view when x and y lie between 0 and z, and z between the near and far
            // planes. signbit also counts -0.0 as outside, which a plain `< 0` test would not.
            if (std::signbit(v.x)) code |= rwCLIPXLO;
            if (v.x > v.z) code |= rwCLIPXHI;
            if (std::signbit(v.y)) code |= rwCLIPYLO;
            if (v.y > v.z) code |= rwCLIPYHI;
            if (v.z < nearPlane) code |= rwCLIPZLO;
            if (v.z > farPlane) code |= rwCLIPZHI;
            v.clipCode = code;
            RwReal c = ambient;
            // The light travels along `lightDir`, so a surface facing it has a negative dot
            // product. With the normal (0, 0, -1) this gives 0.94 x 255 = 239.7, which together
            // with the ambient 76.5 already passes 255.
            const RwReal d = -(n.x * lightDir.x + n.y * lightDir.y + n.z * lightDir.z) * diffuse;
            if (d > 0.0f) c += d;
            const RwV3d to = {lampPos.x - p.x, lampPos.y - p.y, lampPos.z - p.z};
            const RwReal facing = n.x * to.x + n.y * to.y + n.z * to.z;
            const RwReal dist2 = to.x * to.x + to.y * to.y + to.z * to.z;
            if (facing > 0.0f && dist2 < radius * radius) {
                // `to` is not normalised, so `facing` still carries the distance, and the product
                // comes to cosine x (1 - distance / radius). The vertex at (1, 0, 0) is 3 from the
                // lamp: (1/3 - 1/8) x 3 = 0.625, which adds about 159. A positive `facing` also
                // means the distance is not 0.
                c += (1.0f / std::sqrt(dist2) - 1.0f / radius) * facing * diffuse;
            }
            RwIm2DVertex &out = r.device[i];
            out.emissiveColor = 0xFF000000u | packByte(c) << 16 | packByte(c) << 8 | packByte(c);
            // Vertices outside keep an old or unset screen position; this does no harm because the
            // triangle loop drops every triangle that uses one.
            if (code == 0) {
                const RwReal w = 1.0f / v.z;
                out.x = v.x * w * width;
                out.y = v.y * w * height;
                out.z = zScale * w + zShift;
                out.recipZ = w;
            }
        }
        // Starts again on each pass, so after the loop it holds one pass only, and the counter
        // below is not divided by the iterations as it is in ours().
        count = 0;
        for (size_t t = 0; t < r.triangles.size(); t += 3) {
            const RwUInt16 *tri = &r.triangles[t];
            // The combined codes are 0 only when all three corners are inside. A triangle that
            // crosses the edge of the view is dropped whole, not cut.
            if ((r.camera[tri[0]].clipCode | r.camera[tri[1]].clipCode | r.camera[tri[2]].clipCode) != 0) {
                continue;
            }
            std::memcpy(&r.out[count], tri, 3 * sizeof(RwUInt16));
            count += 3;
        }
        // Makes the results count as used, so that the compiler cannot remove the work being
        // timed.
        benchmark::DoNotOptimize(r.out.data());
        benchmark::DoNotOptimize(count);
    }
    RwCameraEndUpdate(s.camera);
    state.counters["triangles"] = (double)count / 3.0;
    state.SetItemsProcessed(state.iterations() * gridRows * gridColumns);
}

// The flag at the end is the `half` argument. Name replaces the generated name, so the two sides
// of a case differ only in the last part and can be paired.
BENCHMARK_CAPTURE(ours, inside, false)->Name("Vertices/inside/ours");
BENCHMARK_CAPTURE(plain, inside, false)->Name("Vertices/inside/reference");
BENCHMARK_CAPTURE(ours, halfOutside, true)->Name("Vertices/halfOutside/ours");
BENCHMARK_CAPTURE(plain, halfOutside, true)->Name("Vertices/halfOutside/reference");

}  // namespace
