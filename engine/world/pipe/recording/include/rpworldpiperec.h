// The recording world pipelines: a pipeline set whose set-ups fill every
// stage with a counting stage, so that test programs and benchmarks see
// which pipelines were made and which stages ran without drawing anything.
#pragma once

#include <map>

#include "rpworld.h"

namespace kztest {

// The stages of a render pipeline, in their record's order.
enum WorldPipeStage {
    worldPipeInstance,
    worldPipeTransform,
    worldPipePreLight,
    worldPipeApplyLight,
    worldPipeLight,
    worldPipePostLight,
    worldPipeRender,
    worldPipeStageCount
};

// Which kind of pipeline a recorded stage ran in.
enum WorldPipeKind { worldPipeAtomic, worldPipeSector, worldPipeKindCount };

// What the recording world pipelines saw since the last Reset.
struct WorldPipeCounts {
    int attaches = 0;
    int atomicPipes = 0;  // atomic pipelines set up
    int sectorPipes = 0;  // world-sector pipelines set up
    int stageRuns[worldPipeKindCount][worldPipeStageCount] = {};
    std::map<RwInt32, int> lightSetups;        // by light type
    std::map<RwInt32, int> lightApplications;  // by light type
};

// The recording stand-in that rpGetWorldPipeInterface answers with in test
// programs (which link it instead of the generic world pipelines). Set-ups
// fill every stage they own with a counting stage (the atomic instance
// stage hands on an RpAtomicPipeRecord holding the atomic, as atomic
// lighting expects; the sector one the object itself) and leave a sector
// pipeline's light stage alone.
class WorldPipeRecorder {
public:
    static WorldPipeCounts counts;
    static void Reset() { counts = WorldPipeCounts(); }

    // How the recorder learns a light's type and gives the light its apply
    // function; set by the suites of the light module. Without them every
    // light counts as type 0 and keeps no apply function.
    static RwInt32 (*lightType)(const RpLight *light);
    static void (*storeApply)(RpLight *light, void (*apply)(RpLight *light));

    // The apply function the recorder gives lights: counts one application
    // of the light's type.
    static void ApplyLight(RpLight *light);
};

}  // namespace kztest
