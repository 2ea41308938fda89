// The world pipeline set-up reaches the world pipelines' table.
#include <gtest/gtest.h>

#include "worldtest.h"

namespace {

using kztest::WorldPipeRecorder;
using kztest::WorldTest;

// WorldPipeRecorder keeps its counts and hooks in static members, so they outlive a single test.
// The reset comes after the base set-up, so each test starts counting from zero and can expect
// exact numbers.
class WorldPipeTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        WorldPipeRecorder::Reset();
    }
};

TEST_F(WorldPipeTest, EachSetUpCallsItsSlot) {
    EXPECT_EQ(rpWorldPipeAttach(), TRUE);
    // Both pipelines start zeroed, so a stage that is non-null afterwards was filled by the set-up
    // call.
    RwRenderPipeline atomic = {};
    RwRenderPipeline sector = {};
    rpPipeSetupAtomPipe(&atomic);
    rpPipeSetupSectPipe(&sector);
    const auto &counts = WorldPipeRecorder::counts;
    EXPECT_EQ(counts.attaches, 1);
    EXPECT_EQ(counts.atomicPipes, 1);
    EXPECT_EQ(counts.sectorPipes, 1);
    ASSERT_NE(atomic.fpInstance, nullptr);
    ASSERT_NE(atomic.fpLight, nullptr);
    // The sector's light stage is the world module's to fill.
    EXPECT_EQ(sector.fpLight, nullptr);
    // Only the address of this int matters: the instance stage must hand it back as the record's
    // atomic.
    int object = 0;
    EXPECT_EQ(((RpAtomicPipeRecord *)atomic.fpInstance(&object))->atomic, (RpAtomic *)&object);
    // The light stage gets the apply-light stage as an argument and calls it, which is how
    // worldPipeApplyLight reaches 1 without a direct call here.
    atomic.fpLight(&object, atomic.fpApplyLight);
    sector.fpRender(&object);
    EXPECT_EQ(counts.stageRuns[kztest::worldPipeAtomic][kztest::worldPipeInstance], 1);
    EXPECT_EQ(counts.stageRuns[kztest::worldPipeAtomic][kztest::worldPipeLight], 1);
    EXPECT_EQ(counts.stageRuns[kztest::worldPipeAtomic][kztest::worldPipeApplyLight], 1);
    EXPECT_EQ(counts.stageRuns[kztest::worldPipeSector][kztest::worldPipeRender], 1);
}

TEST_F(WorldPipeTest, LightsAreCountedByType) {
    struct FakeLight {
        RwInt32 type;
        void (*apply)(RpLight *);
    } lights[3] = {{1, nullptr}, {2, nullptr}, {2, nullptr}};
    // FakeLight is known only to this test, so the recorder reads a light's type and stores its
    // apply function through these two hooks. Both must be set before the first
    // rpPipeSetupLightApply.
    WorldPipeRecorder::lightType = [](const RpLight *light) { return ((const FakeLight *)light)->type; };
    WorldPipeRecorder::storeApply = [](RpLight *light, void (*apply)(RpLight *)) {
        ((FakeLight *)light)->apply = apply;
    };
    for (FakeLight &light : lights) rpPipeSetupLightApply((RpLight *)&light);
    for (FakeLight &light : lights) light.apply((RpLight *)&light);
    // Types 1, 2, 2 give set-ups {1:1, 2:2}. Applying each light once and the last one again gives
    // {1:1, 2:3}.
    lights[2].apply((RpLight *)&lights[2]);
    EXPECT_EQ(WorldPipeRecorder::counts.lightSetups, (std::map<RwInt32, int>{{1, 1}, {2, 2}}));
    EXPECT_EQ(WorldPipeRecorder::counts.lightApplications, (std::map<RwInt32, int>{{1, 1}, {2, 3}}));
    // The hooks are static and cast to a type local to this test, so they must not stay set for
    // the next one.
    WorldPipeRecorder::lightType = nullptr;
    WorldPipeRecorder::storeApply = nullptr;
}

}  // namespace
