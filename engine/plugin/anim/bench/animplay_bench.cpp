// Playing a character's animation: RpAnimClumpAddTime on a hierarchy of 30
// frames with three running sequences, each with rotation and translation
// keys on every frame, beside the same frames moved by RwFrameRotate and
// RwFrameTranslate alone, the floor any playback pays.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "animtest.h"

namespace {

constexpr RwInt32 frameCount = 30;
const char *const sequenceNames[] = {"run", "swing", "breathe"};

void quietHandler(RwDebugType, const RwChar *) {}

void ensureEngine() {
    static kztest::WorldEngine engine;
    static const bool up = engine.Up(
        {}, [](void *) { return RpWorldPluginAttach() != FALSE && RpAnimPluginAttach() != FALSE; });
    if (!up) std::abort();
    RwDebugSetHandler(quietHandler);
}

// Eight keys a sequence, seven spans of 0.1 s; sequence `s` turns about
// its own axis and moves along it.
void giveSequences(RwFrame *frame, RwInt32 index) {
    const RwV3d axes[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int s = 0; s < 3; ++s) {
        std::vector<RpQuat> rotations;
        std::vector<RwV3d> positions;
        std::vector<kztest::Span> spans;
        for (int k = 0; k < 8; ++k) {
            rotations.push_back(kztest::QuatOfRotation(axes[s], (RwReal)(k * 10 + index)));
            positions.push_back({axes[s].x * k, axes[s].y * k, axes[s].z * k});
            if (k > 0) spans.push_back({k - 1, k, 0.1f});
        }
        kztest::GiveToFrame(frame, kztest::MakeRotation(sequenceNames[s], rotations, spans));
        kztest::GiveToFrame(frame, kztest::MakeTranslation(sequenceNames[s], positions, spans));
    }
}

void BM_AnimClumpAddTime(benchmark::State &state) {
    ensureEngine();
    std::vector<RwFrame *> frames;
    RpClump *clump = kztest::MakeFrameClump(frameCount, &frames);
    for (RwInt32 i = 0; i < frameCount; ++i) giveSequences(frames[(size_t)i], i);
    for (int s = 0; s < 3; ++s) {
        RpAnimClumpAddSequence(clump, sequenceNames[s], nullptr, nullptr);
        RpAnimClumpStartSequence(clump, sequenceNames[s], 1, s, 0.0f);
    }
    for (auto _ : state) {
        RpAnimClumpAddTime(clump, 1.0f / 60.0f);
        benchmark::DoNotOptimize(RwFrameGetMatrix(frames[frameCount - 1]));
    }
    state.SetItemsProcessed((int64_t)state.iterations() * frameCount);
    RpClumpDestroy(clump);
}
BENCHMARK(BM_AnimClumpAddTime);

void BM_FrameRotateAndTranslate(benchmark::State &state) {
    ensureEngine();
    std::vector<RwFrame *> frames;
    RpClump *clump = kztest::MakeFrameClump(frameCount, &frames);
    const RwV3d axis = {0, 1, 0}, step = {0.01f, 0, 0};
    for (auto _ : state) {
        for (RwFrame *frame : frames) {
            RwFrameRotate(frame, &axis, 1.0f, rwCOMBINEOPREPLACE);
            RwFrameTranslate(frame, &step, rwCOMBINEOPAFTER);
        }
        benchmark::DoNotOptimize(RwFrameGetMatrix(frames[frameCount - 1]));
    }
    state.SetItemsProcessed((int64_t)state.iterations() * frameCount);
    RpClumpDestroy(clump);
}
BENCHMARK(BM_FrameRotateAndTranslate);

}  // namespace
