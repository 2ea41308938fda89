// The replay of buffered translucent triangles, against sorting their keys
// alone in the same run:
//   Replay/10000/ours     100 indexed lists of 100 triangles at random
//                         depths, held back and then replayed: recalled,
//                         split, sorted far to near and drawn in batches
//                         through device calls that keep nothing
//   Replay/10000/stdsort  std::sort of the same 10,000 depth keys
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "coretest.h"
#include "d3dim2d.h"
#include "d3drecord.h"

namespace {

const int lists = 100;
const int trianglesPerList = 100;

struct Scene {
    std::vector<std::vector<RwIm2DVertex>> vertices;
    std::vector<RwUInt16> indices;
    std::vector<RwReal> keys;  // each triangle's sum of depths
    Scene() {
        std::mt19937 random(2024);
        std::uniform_real_distribution<float> place(0.0f, 600.0f), depth(0.0f, 0.99f);
        for (int list = 0; list < lists; ++list) {
            std::vector<RwIm2DVertex> v;
            for (int t = 0; t < trianglesPerList; ++t) {
                const RwReal x = place(random), y = place(random), z = depth(random);
                v.push_back({x, y, z, 1.0f, 0x80FF0000u, 0, 0, 0});
                v.push_back({x + 20, y, z, 1.0f, 0x80FF0000u, 0, 0, 0});
                v.push_back({x, y + 20, z, 1.0f, 0x80FF0000u, 0, 0, 0});
                keys.push_back(z + z + z);
            }
            vertices.push_back(std::move(v));
        }
        for (int i = 0; i < 3 * trianglesPerList; ++i) indices.push_back((RwUInt16)i);
    }
};

// The driver's buffers open on a camera in update whose device records
// nothing, translucent primitives held back.
struct Frame {
    RwDevice device = {};
    rwD3DCameraExt ext = {};
    kztest::D3DRecorder recorder{false};
    Frame() {
        kztest::CoreInit();
        std::memset(&d3dDeviceCaps, 0xFF, sizeof d3dDeviceCaps);
        d3dEngineDevice = &device;
        _rwD3DOpen();
        ext.device = (IDirect3DDevice3 *)(uintptr_t)0xD3D0;
        ext.next = &ext;
        curCamExt = &ext;
        _rwD3DSetStartRenderingState(ext.device);
        _rwD3DSetRenderState(rwRENDERSTATEVERTEXALPHAENABLE, (void *)1);
        _rwD3DSetRenderState(rwRENDERSTATEALPHAPRIMITIVEBUFFER, (void *)1);
    }
    ~Frame() {
        curCamExt = nullptr;
        _rwD3DClose();
        d3dEngineDevice = nullptr;
        kztest::CoreShutdown();
    }
};

void ReplayOurs(benchmark::State &state) {
    Scene scene;
    Frame frame;
    for (auto _ : state) {
        state.PauseTiming();
        for (std::vector<RwIm2DVertex> &v : scene.vertices) {
            rwD3DIm2DRenderIndexedPrimitive(rwIMPRIMTRILIST, v.data(), (RwInt32)v.size(),
                                            scene.indices.data(), (RwInt32)scene.indices.size());
        }
        state.ResumeTiming();
        replayBufferedAlphaPolys();
    }
    state.SetItemsProcessed(state.iterations() * lists * trianglesPerList);
    state.counters["draws"] = (double)frame.recorder.Draws() / (double)state.iterations();
}

void ReplayStdSort(benchmark::State &state) {
    Scene scene;
    std::vector<RwReal> keys;
    for (auto _ : state) {
        keys = scene.keys;
        std::sort(keys.begin(), keys.end(), std::greater<RwReal>());
        benchmark::DoNotOptimize(keys.data());
    }
    state.SetItemsProcessed(state.iterations() * lists * trianglesPerList);
}

}  // namespace

BENCHMARK(ReplayOurs)->Name("Replay/10000/ours");
BENCHMARK(ReplayStdSort)->Name("Replay/10000/stdsort");
