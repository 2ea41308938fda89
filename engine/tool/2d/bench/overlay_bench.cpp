// The overlay's cost: 700 sprites a frame drawn as the overlay draws them
// (a path made, pushed, placed, turned, filled and dropped per sprite),
// against the same 700 quads drawn as one immediate-mode batch.
#include <benchmark/benchmark.h>

#include <vector>

#include "enginetest.h"
#include "rt2d.h"
#include "rwdrvmemrec.h"

namespace {

// Times two ways of drawing 700 textured quads in one frame, so the per-sprite path can be weighed
// against a single indexed triangle list. Both benchmarks draw through one shared scene, built on
// first use and kept inside an open camera update until the program exits. Each pass clears the
// driver's recorded primitives before it draws. Both count 700 items an iteration, which makes
// their item rates directly comparable.
const int spriteCount = 700;

// The engine on the memory driver inside a camera update, the toolkit
// open on the camera.
struct Scene {
    // As a member, the engine is destroyed only after the body of ~Scene has run, so the releases
    // there still have an engine to work on.
    kztest::MemoryEngine engine;
    RwCamera *camera = nullptr;
    RwRaster *texture = nullptr;
    RwTexture *sprites = nullptr;

    Scene() {
        if (!engine.Up()) return;
        RwFrame *frame = RwFrameCreate();
        RwRaster *raster = RwRasterCreate(640, 480, 0, rwRASTERTYPECAMERA);
        camera = RwCameraCreate();
        RwCameraSetFrame(camera, frame);
        RwCameraSetRaster(camera, raster);
        Rt2dOpen(camera);
        texture = RwRasterCreate(64, 64, 0, rwRASTERTYPETEXTURE);
        sprites = RwTextureCreate(texture);
        RwCameraBeginUpdate(camera);
    }
    // Everything given back before the engine goes down, which checks
    // that nothing is left.
    ~Scene() {
        // The camera stays null when the engine did not come up, and then nothing else was made
        // either.
        if (camera == nullptr) return;
        RwCameraEndUpdate(camera);
        // Takes the raster in `texture` with it, so that one has no destroy of its own.
        RwTextureDestroy(sprites);
        Rt2dClose();
        // Destroying a camera frees neither its raster nor its frame, so both are fetched while
        // the camera can still be asked.
        RwRaster *raster = RwCameraGetRaster(camera);
        RwFrame *frame = RwCameraGetFrame(camera);
        RwCameraSetFrame(camera, nullptr);
        RwCameraDestroy(camera);
        RwRasterDestroy(raster);
        RwFrameDestroy(frame);
    }
};

Scene &scene() {
    static Scene s;
    return s;
}

void BM_OverlaySprites(benchmark::State &state) {
    Scene &s = scene();
    Rt2dBrush *brush = Rt2dBrushCreate();
    RwRGBA white = {255, 255, 255, 255};
    RwV2d uv0 = {0, 1}, uv1 = {1, 1}, uv2 = {1, 0}, uv3 = {0, 0};
    Rt2dBrushSetRGBA(brush, &white, &white, &white, &white);
    Rt2dBrushSetUV(brush, &uv0, &uv1, &uv2, &uv3);
    Rt2dBrushSetWidth(brush, 0.025f);
    for (auto _ : state) {
        _rwMemDriverClearPrimitives();
        Rt2dBrushSetTexture(brush, s.sprites);
        for (int i = 0; i < spriteCount; i++) {
            Rt2dPath *path = Rt2dPathCreate();
            Rt2dCTMPush();
            Rt2dCTMTranslate(0.001f * (RwReal)i, 0.5f);
            Rt2dCTMRotate((RwReal)i);
            // The rectangle is centred on the origin, from -0.02 to 0.02 both ways, so the
            // rotation turns it about its own middle. The fill draws with the current matrix and
            // therefore has to come before the pop.
            Rt2dPathRect(path, -0.02f, -0.02f, 0.04f, 0.04f);
            Rt2dPathFill(path, brush);
            Rt2dPathDestroy(path);
            Rt2dCTMPop();
        }
        Rt2dBrushSetTexture(brush, nullptr);
    }
    Rt2dBrushDestroy(brush);
    state.SetItemsProcessed(state.iterations() * spriteCount);
}
BENCHMARK(BM_OverlaySprites);

void BM_OneBatchOfQuads(benchmark::State &state) {
    Scene &s = scene();
    std::vector<RwIm3DVertex> vertices(4 * spriteCount);
    std::vector<RwUInt16> indices(6 * spriteCount);
    RwMatrix matrix;
    // Read once, outside the timing: the sprite benchmark pops each matrix it pushes, so the run
    // order does not change what is read here.
    Rt2dCTMRead(&matrix);
    for (auto _ : state) {
        _rwMemDriverClearPrimitives();
        RwRenderStateSet(rwRENDERSTATETEXTURERASTER, s.texture);
        for (int i = 0; i < spriteCount; i++) {
            const RwReal x = 0.001f * (RwReal)i;
            const RwReal corners[4][2] = {{x - 0.02f, 0.48f}, {x + 0.02f, 0.48f},
                                          {x + 0.02f, 0.52f}, {x - 0.02f, 0.52f}};
            for (int c = 0; c < 4; c++) {
                RwIm3DVertex &v = vertices[4 * i + c];
                v.objVertex = {corners[c][0], corners[c][1], 1.0f};
                v.u = c == 1 || c == 2 ? 1.0f : 0.0f;
                v.v = c >= 2 ? 0.0f : 1.0f;
                v.color = {255, 255, 255, 255};
            }
            const RwUInt16 order[6] = {0, 1, 2, 0, 2, 3};
            // Each quad owns four vertices: quad 2 gets 8, 9, 10, 8, 10, 11. The highest index is
            // 4 * 699 + 3 = 2799, well within 16 bits.
            for (int k = 0; k < 6; k++) indices[6 * i + k] = (RwUInt16)(4 * i + order[k]);
        }
        if (RwIm3DTransform(vertices.data(), 4 * spriteCount, &matrix, rwIM3DVERTEXUV)) {
            RwIm3DRenderIndexedPrimitive(rwIMPRIMTRILIST, indices.data(), 6 * spriteCount);
            RwIm3DEnd();
        }
    }
    state.SetItemsProcessed(state.iterations() * spriteCount);
}
BENCHMARK(BM_OneBatchOfQuads);

}  // namespace
