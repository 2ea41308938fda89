// One overlay pass over 700 live sprites, a tenth of them fading, against
// the same 700 rectangles filled straight through the 2D toolkit in one
// loop: what the pool, the layers and the animation steps add per frame.
#include <benchmark/benchmark.h>

#include "gw2d.h"
#include "gwheadless.h"
#include "rwdrvmemrec.h"

namespace {

const int spriteCount = GWSPRMAX;

RwReal SpriteX(int i) { return 0.001f * (RwReal)i; }

// The program headless with the overlay open, the pool full, inside an
// update of the current camera.
struct Scene {
    bool up = false;
    Scene() {
        if (!GWHeadlessStart(nullptr, nullptr)) return;
        GW2DInit();
        for (int i = 0; i < spriteCount; i++) {
            GWSprId h = GWSprCreate(-1, SpriteX(i), 0.5f, 0.04f, 0.04f, 1, 1 + i % 6, 1);
            GWSprSetRotation(h, (RwReal)i);
        }
        GWUSRI.frameMs = 16;
        up = RwCameraBeginUpdate(RsCurrentCamera) != nullptr;
    }
    ~Scene() {
        if (up) RwCameraEndUpdate(RsCurrentCamera);
        GWHeadlessStop();
    }
};

Scene &scene() {
    static Scene s;
    return s;
}

void BM_OverlayPass(benchmark::State &state) {
    if (!scene().up) {
        state.SkipWithError("no headless start");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        // A tenth fading, started anew so that they never end.
        for (GWSprId h = 0; h < spriteCount; h += 10) {
            GWSprFade(h, 255, 255, 255, 255, 0, 0, 0, 0, 1000.0f);
        }
        _rwMemDriverClearPrimitives();
        state.ResumeTiming();
        GW2DRender(1);
    }
    state.SetItemsProcessed(state.iterations() * spriteCount);
}
BENCHMARK(BM_OverlayPass)->Unit(benchmark::kMicrosecond);

void BM_DirectFills(benchmark::State &state) {
    if (!scene().up) {
        state.SkipWithError("no headless start");
        return;
    }
    Rt2dBrush *brush = Rt2dBrushCreate();
    RwRGBA white = {255, 255, 255, 255};
    RwV2d uv0 = {0, 1}, uv1 = {1, 1}, uv2 = {1, 0}, uv3 = {0, 0};
    Rt2dBrushSetRGBA(brush, &white, &white, &white, &white);
    Rt2dBrushSetUV(brush, &uv0, &uv1, &uv2, &uv3);
    Rt2dBrushSetWidth(brush, 0.025f);
    for (auto _ : state) {
        state.PauseTiming();
        _rwMemDriverClearPrimitives();
        state.ResumeTiming();
        for (int i = 0; i < spriteCount; i++) {
            Rt2dPath *path = Rt2dPathCreate();
            Rt2dCTMPush();
            Rt2dCTMTranslate(SpriteX(i), 0.5f);
            Rt2dCTMRotate((RwReal)i);
            Rt2dPathRect(path, -0.02f, -0.02f, 0.04f, 0.04f);
            Rt2dPathFill(path, brush);
            Rt2dPathDestroy(path);
            Rt2dCTMPop();
        }
    }
    Rt2dBrushDestroy(brush);
    state.SetItemsProcessed(state.iterations() * spriteCount);
}
BENCHMARK(BM_DirectFills)->Unit(benchmark::kMicrosecond);

}  // namespace
