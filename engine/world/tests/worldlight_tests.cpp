// Lighting of atomics and world sectors: which lights reach the apply-light
// stage, in which order and how often.
#include <gtest/gtest.h>

#include "worldobjtest.h"

namespace kztest {
namespace {

// The three-level world with an atomic straddling the x split and a point
// light reaching the same two sectors.
class LightingTests : public ThreeLevelWorldTest {
protected:
    void SetUp() override {
        ThreeLevelWorldTest::SetUp();
        atomic_ = AtomicOf(MakeSphere(world_, Stored(world_, 4, 2, 2), 0.5f));
        point_ = MakeLight(rpLIGHTPOINT, Stored(world_, 4, 2, 2), 1.0f);
        directional_ = MakeLight(rpLIGHTDIRECTIONAL, Stored(world_, 0, 0, 0), 0.0f);
        RpWorldAddLight(world_, point_);
        RpWorldAddLight(world_, directional_);
        Sync();
        ASSERT_EQ(TiedSectors(atomic_).size(), 2u);
        ASSERT_EQ(TiedSectors(point_).size(), 2u);
    }
    void TearDown() override {
        RWSRCGLOBAL(curWorld) = nullptr;
        WorldObjTest::TearDown();
    }
    // Runs the atomic light stage as the atomic pipeline would.
    void LightAtomic() {
        RpAtomicPipeRecord record = {atomic_};
        _rpAtomicLight(&record, RpAtomicGetRenderPipeline()->fpApplyLight);
    }
    void LightSector(RpWorldSector *sector) {
        if (sector->repEntry == nullptr) {
            RwResourcesAllocateResEntry(sector, &sector->repEntry, 0, nullptr);
        }
        _rpWorldSectorLight(sector->repEntry, RpWorldGetRenderPipeline()->fpApplyLight);
    }
    std::vector<const RpLight *> Applied() const {
        std::vector<const RpLight *> lights;
        for (const LightApplication &a : Log().lights) lights.push_back(a.light);
        return lights;
    }

    RpAtomic *atomic_ = nullptr;
    RpLight *point_ = nullptr;
    RpLight *directional_ = nullptr;
};

TEST_F(LightingTests, GlobalLightsFirstAndALocalLightOnce) {
    RWSRCGLOBAL(curWorld) = world_;
    const RwUInt16 before = RWSRCGLOBAL(lightFrame);
    LightAtomic();
    EXPECT_EQ(Applied(), (std::vector<const RpLight *>{directional_, point_}));
    for (const LightApplication &a : Log().lights) {
        EXPECT_EQ(a.owner, atomic_);
        EXPECT_TRUE(a.withMatrix);
    }
    EXPECT_EQ(RWSRCGLOBAL(lightFrame), (RwUInt16)(before + 1));
    EXPECT_EQ(point_->lightFrame, RWSRCGLOBAL(lightFrame));
    // The next pass lights it again.
    LightAtomic();
    EXPECT_EQ(Applied().size(), 4u);
}

TEST_F(LightingTests, ALightNotForAtomicsIsSkippedButStamped) {
    RpLightSetFlags(point_, rpLIGHTLIGHTWORLD);
    RpLightSetFlags(directional_, rpLIGHTLIGHTWORLD);
    RWSRCGLOBAL(curWorld) = world_;
    LightAtomic();
    EXPECT_TRUE(Applied().empty());
    EXPECT_EQ(point_->lightFrame, RWSRCGLOBAL(lightFrame));
}

TEST_F(LightingTests, NoCurrentWorldOrUnlitGeometryMeansNoLight) {
    LightAtomic();
    EXPECT_TRUE(Applied().empty());
    RWSRCGLOBAL(curWorld) = world_;
    RpGeometrySetFlags(atomic_->geometry, atomic_->geometry->object.flags & ~rpGEOMETRYLIGHT);
    LightAtomic();
    EXPECT_TRUE(Applied().empty());
}

TEST_F(LightingTests, SectorsTakeGlobalThenLocalLightsForWorlds) {
    RpWorldSector *lit = TiedSectors(point_)[0];
    RpWorldSector *dark = Cell(1, 1, 1);
    // Outside a camera update nothing is lit.
    LightSector(lit);
    EXPECT_TRUE(Applied().empty());

    RWSRCGLOBAL(curWorld) = world_;
    LightSector(lit);
    EXPECT_EQ(Applied(), (std::vector<const RpLight *>{directional_, point_}));
    for (const LightApplication &a : Log().lights) {
        EXPECT_EQ(a.owner, lit);
        EXPECT_FALSE(a.withMatrix);
    }
    Log().lights.clear();
    LightSector(dark);
    EXPECT_EQ(Applied(), (std::vector<const RpLight *>{directional_}));

    Log().lights.clear();
    RpLightSetFlags(point_, rpLIGHTLIGHTATOMICS);
    RpWorldRemoveLight(world_, directional_);
    LightSector(lit);
    EXPECT_TRUE(Applied().empty());
}

// Through the pipelines: a camera update renders the world and lights both
// the sectors and the atomic.
TEST_F(LightingTests, RenderingLightsThroughThePipelines) {
    EXPECT_EQ(RpAtomicGetRenderPipeline()->fpLight, _rpAtomicLight);
    EXPECT_EQ(RpWorldGetRenderPipeline()->fpLight, _rpWorldSectorLight);
    RwCamera *camera = MakeCamera(world_, Stored(world_, -20, 4, 4), {1, 0, 0}, {0, 1, 0}, 100.0f);
    ASSERT_NE(RwCameraBeginUpdate(camera), nullptr);
    RpWorldRender(world_);
    RwCameraEndUpdate(camera);
    int atomicLights = 0;
    int sectorLights = 0;
    for (const LightApplication &a : Log().lights) {
        if (a.owner == atomic_) {
            ++atomicLights;
        } else {
            ++sectorLights;
        }
    }
    EXPECT_EQ(atomicLights, 2);
    EXPECT_EQ(sectorLights, 8 + 2);  // the directional light everywhere, the point light twice
    EXPECT_EQ(Log().atomics, (std::vector<RpAtomic *>{atomic_}));
}

}  // namespace
}  // namespace kztest
