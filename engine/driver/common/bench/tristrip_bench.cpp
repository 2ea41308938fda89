// Strip and list generation for a 20,000-triangle mesh: time per mesh and,
// for strips, how many triangles each strip holds before the strips of the
// material are joined.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "coretest.h"
#include "rptristrip.h"

namespace {

RpMeshModule benchModule = {-1, 0};

void *openModule(void *instance, RwInt32 offset, RwInt32) {
    benchModule.globalsOffset = offset;
    rpMeshModuleGlobals(&benchModule)->nextSerialNum = 1;
    rpMeshModuleGlobals(&benchModule)->stripPool = nullptr;
    benchModule.numInstances++;
    return instance;
}

void *closeModule(void *instance, RwInt32, RwInt32) {
    benchModule.numInstances--;
    return instance;
}

// A grid of 100 x 100 quads, two triangles each, in shuffled order, with
// one material, or a few (`materials`).
std::vector<RpBuildMeshTriangle> gridMesh(RpMaterial *materials, int numMaterials) {
    const int side = 100;
    std::vector<RpBuildMeshTriangle> tris;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            RwUInt16 v0 = (RwUInt16)(y * (side + 1) + x), v1 = (RwUInt16)(v0 + 1);
            RwUInt16 v2 = (RwUInt16)(v0 + side + 1), v3 = (RwUInt16)(v2 + 1);
            RpMaterial *m = &materials[(x / 25 + y / 25) % numMaterials];
            tris.push_back({{v0, v2, v1}, m});
            tris.push_back({{v1, v2, v3}, m});
        }
    }
    std::mt19937 rng(7);
    std::shuffle(tris.begin(), tris.end(), rng);
    return tris;
}

// Strips in a joined strip: joins leave three or more degenerate triangles
// in a row, the turns inside a strip one.
int countStrips(const RpMesh &mesh) {
    int strips = 1, run = 0;
    for (RwUInt32 k = 0; k + 2 < mesh.numIndices; ++k) {
        const RwUInt16 *s = mesh.indices + k;
        bool degenerate = s[0] == s[1] || s[1] == s[2] || s[0] == s[2];
        run = degenerate ? run + 1 : 0;
        if (run == 3) strips++;
    }
    return strips;
}

void generate(benchmark::State &state, bool strip, int numMaterials) {
    kztest::CoreInit();
    {
        kztest::TestEngine engine;
        engine.RegisterModule(rpMESHGLOBALSSIZE, rpMESHMODULEID, openModule, closeModule);
        engine.Start();
        RpMaterial materials[4] = {};
        for (RpMaterial &m : materials) m.color = {255, 255, 255, 255};
        std::vector<RpBuildMeshTriangle> tris = gridMesh(materials, numMaterials);
        RpBuildMesh buildMesh = {(RwUInt32)tris.size(), (RwUInt32)tris.size(), tris.data()};
        RpMeshOptimiseInput input = {&buildMesh, &benchModule, nullptr, 1};
        int strips = 0;
        for (auto _ : state) {
            RpMeshHeader *header = nullptr;
            rpMeshOptimise(&input, &header, strip ? 1 : 0);
            if (header == nullptr) {
                state.SkipWithError("optimisation failed");
                break;
            }
            strips = 0;
            for (RwUInt32 m = 0; m < header->numMeshes; ++m) {
                strips += countStrips(rpMeshHeaderGetMeshes(header)[m]);
            }
            state.counters["indices"] = header->totalIndices;
            RwFree(header);
        }
        state.counters["triangles"] = (double)tris.size();
        if (strip) state.counters["tris_per_strip"] = (double)tris.size() / strips;
        engine.Stop();
    }
    kztest::CoreShutdown();
}

void BM_TriStrip20000(benchmark::State &state) { generate(state, true, 1); }
void BM_TriStrip20000FourMaterials(benchmark::State &state) { generate(state, true, 4); }
void BM_TriList20000(benchmark::State &state) { generate(state, false, 1); }

BENCHMARK(BM_TriStrip20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TriStrip20000FourMaterials)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TriList20000)->Unit(benchmark::kMillisecond);

}  // namespace

