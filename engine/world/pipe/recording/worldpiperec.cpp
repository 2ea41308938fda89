// The recording world pipelines: rpGetWorldPipeInterface for the programs
// that pick the recording pipeline set.
#include "rpworldpiperec.h"

namespace kztest {

// Answers the world pipe interface with set-ups that install counting stages. Counts gather in one
// static record shared by all pipelines until Reset clears it, and the two hooks below let a test
// supply light types and store apply functions.
WorldPipeCounts WorldPipeRecorder::counts;
RwInt32 (*WorldPipeRecorder::lightType)(const RpLight *) = nullptr;
void (*WorldPipeRecorder::storeApply)(RpLight *, void (*)(RpLight *)) = nullptr;

void WorldPipeRecorder::ApplyLight(RpLight *light) {
    // A type not seen before starts at zero in the map, so its first application leaves 1.
    counts.lightApplications[lightType != nullptr ? lightType(light) : 0]++;
}

namespace {

template <WorldPipeKind kind>
void *recordInstance(void *object) {
    WorldPipeRecorder::counts.stageRuns[kind][worldPipeInstance]++;
    if (kind == worldPipeSector) {
        // Sector lighting finds the sector as the owner of its instanced block.
        static RwResEntry entry;
        // The entry is static and reused: the pointer returned is good only until the next sector
        // is instanced, which overwrites the owner.
        entry.owner = object;
        return &entry;
    }
    if (kind != worldPipeAtomic) return object;
    // Atomic lighting finds the atomic at the head of the record.
    static RpAtomicPipeRecord record;
    // Also one reused static record, so a second atomic replaces the first.
    record.atomic = (RpAtomic *)object;
    return &record;
}

template <WorldPipeKind kind, WorldPipeStage stage>
void recordStage(void *) {
    WorldPipeRecorder::counts.stageRuns[kind][stage]++;
}

template <WorldPipeKind kind>
void recordLight(void *data, RwPipeApplyLightFn applyLight) {
    WorldPipeRecorder::counts.stageRuns[kind][worldPipeLight]++;
    // Calls what it is handed, so passing the pipeline's own counting apply stage raises both the
    // light count and the apply count.
    if (applyLight != nullptr) applyLight(data);
}

// Fills every stage but the light stage; `lightToo` adds the light stage.
template <WorldPipeKind kind>
void fillStages(RwRenderPipeline *pipeline, bool lightToo) {
    pipeline->fpInstance = recordInstance<kind>;
    pipeline->fpTransform = recordStage<kind, worldPipeTransform>;
    pipeline->fpPreLight = recordStage<kind, worldPipePreLight>;
    pipeline->fpApplyLight = recordStage<kind, worldPipeApplyLight>;
    // Without this a sector pipeline keeps the light stage it came with.
    if (lightToo) pipeline->fpLight = recordLight<kind>;
    pipeline->fpPostLight = recordStage<kind, worldPipePostLight>;
    pipeline->fpRender = recordStage<kind, worldPipeRender>;
}

RwBool recordAttach(void) {
    WorldPipeRecorder::counts.attaches++;
    return TRUE;
}

void recordAtomicPipe(RwRenderPipeline *pipeline) {
    WorldPipeRecorder::counts.atomicPipes++;
    // The set-up is counted even when there is no pipeline to fill.
    if (pipeline != nullptr) fillStages<worldPipeAtomic>(pipeline, true);
}

void recordSectorPipe(RwRenderPipeline *pipeline) {
    WorldPipeRecorder::counts.sectorPipes++;
    if (pipeline != nullptr) fillStages<worldPipeSector>(pipeline, false);
}

void recordLightApply(RpLight *light) {
    RwInt32 type = WorldPipeRecorder::lightType != nullptr ? WorldPipeRecorder::lightType(light) : 0;
    WorldPipeRecorder::counts.lightSetups[type]++;
    // The set-up is counted either way; without the hook ApplyLight is never handed to the light.
    if (WorldPipeRecorder::storeApply != nullptr) {
        WorldPipeRecorder::storeApply(light, WorldPipeRecorder::ApplyLight);
    }
}

const RpWorldPipeInterface recordingInterface = {recordAttach, recordAtomicPipe, recordSectorPipe,
                                                 recordLightApply, nullptr};

}  // namespace
}  // namespace kztest

const RpWorldPipeInterface *rpGetWorldPipeInterface(void) { return &kztest::recordingInterface; }
