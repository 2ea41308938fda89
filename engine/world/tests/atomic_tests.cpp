// Atomics: defaults, geometry references and spheres, interpolators, the
// world sphere under scaled frames, rendering, cloning and destruction.
#include <gtest/gtest.h>

#include "scenetest.h"

namespace {

using kztest::MakeStrip;
using kztest::SceneTest;
using kztest::WorldPipeRecorder;

// Exercises single atomics through the public calls and checks the fields, reference counts and
// dirty bits those calls leave behind. Most tests begin with Make, which builds one atomic on its
// own frame and parks both in the fixture, where TearDown finds them. Tests that create further
// atomics, clumps or geometries release them themselves. Frame state carries over from one call to
// the next, so tests about dirtiness synchronise first and then make the call under test.
class AtomicTest : public SceneTest {
   protected:
    void TearDown() override {
        // Both fields stay null in tests that never call Make. The atomic goes first, while the
        // frame it hangs on still exists.
        if (atomic_ != nullptr) RpAtomicDestroy(atomic_);
        if (frame_ != nullptr) RwFrameDestroy(frame_);
        SceneTest::TearDown();
    }
    // An atomic on a fresh frame with a two-target geometry: target 0 a
    // sphere of radius 1 at the origin, target 1 of radius 3 at (2, 0, 0).
    RpAtomic *Make() {
        RpGeometry *geometry = MakeStrip(3, 1, 0);
        // The strip already has target 0, so the added one gets index 1.
        RpGeometryAddMorphTarget(geometry);
        const RwSphere first = {{0.0f, 0.0f, 0.0f}, 1.0f};
        const RwSphere second = {{2.0f, 0.0f, 0.0f}, 3.0f};
        // The spheres must be in place before RpAtomicSetGeometry below, which copies target 0's
        // sphere into the atomic.
        RpMorphTargetSetBoundingSphere(RpGeometryGetMorphTarget(geometry, 0), &first);
        RpMorphTargetSetBoundingSphere(RpGeometryGetMorphTarget(geometry, 1), &second);
        // Call Make once per test: a second call would overwrite both fields, and TearDown would
        // miss the first pair.
        frame_ = RwFrameCreate();
        atomic_ = RpAtomicCreate();
        RpAtomicSetFrame(atomic_, frame_);
        RpAtomicSetGeometry(atomic_, geometry, 0);
        // Gives up the creation reference; the atomic's own keeps the geometry alive, at a count
        // of 1.
        RpGeometryDestroy(geometry);
        return atomic_;
    }
    RpAtomic *atomic_ = nullptr;
    RwFrame *frame_ = nullptr;
};

TEST_F(AtomicTest, NewAtomicDefaults) {
    RpAtomic *atomic = RpAtomicCreate();
    ASSERT_NE(atomic, nullptr);
    EXPECT_EQ(RpAtomicGetFlags(atomic), 0x05u);
    EXPECT_EQ(RpAtomicGetState(atomic), 1);
    EXPECT_EQ(RpAtomicGetFrame(atomic), nullptr);
    EXPECT_EQ(RpAtomicGetGeometry(atomic), nullptr);
    EXPECT_EQ(RpAtomicGetClump(atomic), nullptr);
    RpInterpolator *interpolator = &atomic->interpolator;
    EXPECT_EQ(interpolator->flags, 0x03u);
    EXPECT_EQ(RpInterpolatorGetScale(interpolator), 1.0f);
    EXPECT_EQ(RpInterpolatorGetValue(interpolator), 0.0f);
    EXPECT_EQ(atomic->boundingSphere.radius, 0.0f);
    EXPECT_EQ(atomic->worldBoundingSphere.radius, 0.0f);
    EXPECT_EQ(RpAtomicGetRenderCallBack(atomic), _rpAtomicDefaultRenderCallBack);
    RpAtomicDestroy(atomic);
}

TEST_F(AtomicTest, GeometryReferenceAndSphere) {
    RpAtomic *atomic = Make();
    RpGeometry *geometry = RpAtomicGetGeometry(atomic);
    EXPECT_EQ(geometry->refCount, 1);
    EXPECT_EQ(atomic->boundingSphere.radius, 1.0f);
    RwUInt8 state = RpAtomicGetState(atomic);
    // Setting the geometry already held counts as no change, so the state stays put.
    RpAtomicSetGeometry(atomic, geometry, 0);
    EXPECT_EQ(RpAtomicGetState(atomic), state);

    // Keeping the sphere leaves the synchronised frame alone.
    RpGeometry *other = RpGeometryCreateSpace(9.0f);
    // Make left the frame dirty; without this the check for a clean frame below would fail
    // whatever the flag did.
    rwFrameSyncDirty();
    // This releases the last reference to the first geometry, so the geometry pointer is dead from
    // here on.
    RpAtomicSetGeometry(atomic, other, rpATOMICKEEPSPHERE);
    EXPECT_EQ(atomic->boundingSphere.radius, 1.0f);
    EXPECT_FALSE(RwFrameDirty(frame_));
    RpAtomicSetGeometry(atomic, nullptr, 0);
    EXPECT_TRUE(RwFrameDirty(frame_));
    EXPECT_EQ(atomic->boundingSphere.radius, 1.0f);  // kept when the geometry goes
    EXPECT_EQ(other->refCount, 1);
    RpGeometryDestroy(other);
}

TEST_F(AtomicTest, InterpolatedSphere) {
    RpAtomic *atomic = Make();
    // The blend factor is value over scale. In the first case 1 / 2 = 0.5, giving radius 1 + 0.5 *
    // (3 - 1) = 2 and centre 0 + 0.5 * 2 = 1.
    struct Case {
        RwInt32 start, end;
        RwReal scale, value;
        RwReal radius, centreX;
    } cases[] = {
        {0, 1, 2.0f, 1.0f, 2.0f, 1.0f},  // halfway
        {1, 1, 1.0f, 0.0f, 3.0f, 2.0f},  // one target
        {0, 5, 1.0f, 0.5f, 1.0f, 0.0f},  // beyond the targets: target 0
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.end * 10 + c.start);
        RpInterpolator *interpolator = RpAtomicGetInterpolator(atomic);
        RpInterpolatorSetStartMorphTarget(interpolator, c.start);
        RpInterpolatorSetEndMorphTarget(interpolator, c.end);
        RpInterpolatorSetScale(interpolator, c.scale);
        RpInterpolatorSetValue(interpolator, c.value);
        // The getter recomputes the sphere and clears the resync flag; reading the field directly
        // could give the previous case's result.
        const RwSphere *sphere = RpAtomicGetBoundingSphere(atomic);
        EXPECT_EQ(sphere->radius, c.radius);
        EXPECT_EQ(sphere->center.x, c.centreX);
        EXPECT_EQ(interpolator->flags & rpINTERPOLATORRESYNCSPHERE, 0u);
    }
}

TEST_F(AtomicTest, InterpolatorRefusesWhatItCannotBlend) {
    RpInterpolator *interpolator = RpAtomicGetInterpolator(Make());
    RpInterpolatorSetScale(interpolator, 4.0f);
    // Negative zero compares equal to zero, and the reciprocal of 1e-45f, a denormal, overflows to
    // infinity.
    RwReal refused[] = {0.0f, -0.0f, 1e-45f};
    for (RwReal scale : refused) {
        EXPECT_EQ(RpInterpolatorSetScale(interpolator, scale), nullptr);
        EXPECT_EQ(TakeError().errorCode, E_RW_BADPARAM);
    }
    EXPECT_EQ(RpInterpolatorGetScale(interpolator), 4.0f);
    // A refused scale leaves the old pair whole: 4 and its reciprocal 1 / 4.
    EXPECT_EQ(interpolator->recipScale, 0.25f);
    EXPECT_EQ(RpInterpolatorSetStartMorphTarget(interpolator, -1), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_BADPARAM);
    EXPECT_EQ(RpInterpolatorGetStartMorphTarget(interpolator), 0);
}

// Fetching the interpolator queues the frame's objects, not its matrices.
TEST_F(AtomicTest, InterpolatorAccessQueuesTheObjectsOnly) {
    RpAtomic *atomic = Make();
    // Clears the matrix bits Make set, so the bits checked below come from the fetch alone.
    rwFrameSyncDirty();
    RpAtomicGetInterpolator(atomic);
    EXPECT_TRUE(RwFrameDirty(frame_));
    EXPECT_EQ(frame_->object.privateFlags & (rwFRAMEDIRTYROOTLTM | rwFRAMEDIRTYLTM), 0);
    EXPECT_NE(frame_->object.privateFlags & rwFRAMEDIRTYROOTOBJECTS, 0);
}

// The world radius grows with the frame's largest axis scale, whichever
// axis that is.
TEST_F(AtomicTest, WorldSphereScalesByTheLargestAxis) {
    RpAtomic *atomic = Make();
    struct Case {
        RwV3d scale;
        RwReal radius;
    } cases[] = {
        {{1.0f, 1.0f, 2.0f}, 2.0f},
        {{3.0f, 1.0f, 1.0f}, 3.0f},
        {{1.0f, 4.0f, 0.5f}, 4.0f},
    };
    for (const Case &c : cases) {
        // Replacing drops the previous case's scale and offset; otherwise the cases would
        // compound.
        RwFrameScale(frame_, &c.scale, rwCOMBINEOPREPLACE);
        const RwV3d offset = {5.0f, 0.0f, 0.0f};
        // Applied after the scale, so the offset itself isn't scaled: the centre stays at 5 even
        // when x is scaled by 3.
        RwFrameTranslate(frame_, &offset, rwCOMBINEOPAFTER);
        const RwSphere *world = rpAtomicCalcWorldBoundingSphere(atomic);
        // The local radius is 1, so the expected radius is the largest scale itself.
        EXPECT_FLOAT_EQ(world->radius, c.radius);
        EXPECT_EQ(world->center.x, 5.0f);
    }
}

TEST_F(AtomicTest, RenderIgnoresTheVisibleFlag) {
    RpAtomic *atomic = Make();
    RpAtomicSetFlags(atomic, 0);
    WorldPipeRecorder::Reset();
    EXPECT_EQ(RpAtomicRender(atomic), atomic);
    EXPECT_EQ(
        WorldPipeRecorder::counts.stageRuns[kztest::worldPipeAtomic][kztest::worldPipeInstance], 1);
    // The render call hands back whatever the callback returns, here null.
    EXPECT_EQ(RpAtomicSetRenderCallBack(atomic, [](RpAtomic *) -> RpAtomic * { return nullptr; }),
              atomic);
    EXPECT_EQ(RpAtomicRender(atomic), nullptr);
}

TEST_F(AtomicTest, CloneSharesTheGeometry) {
    RpAtomic *atomic = Make();
    // Differs from the default 0, so the clone's value can only have come from the copy.
    RpInterpolatorSetValue(RpAtomicGetInterpolator(atomic), 0.5f);
    RpAtomic *clone = RpAtomicClone(atomic);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(RpAtomicGetGeometry(clone), RpAtomicGetGeometry(atomic));
    EXPECT_EQ(RpAtomicGetGeometry(atomic)->refCount, 2);
    EXPECT_EQ(RpAtomicGetFrame(clone), nullptr);
    EXPECT_EQ(RpInterpolatorGetValue(&clone->interpolator), 0.5f);
    RpAtomicDestroy(clone);
    EXPECT_EQ(RpAtomicGetGeometry(atomic)->refCount, 1);
}

// A destroyed atomic leaves its clump's list: the clump's later walks and
// destruction never reach the freed record.
TEST_F(AtomicTest, DestroyTakesTheAtomicOutOfItsClump) {
    // These atomics stay out of atomic_: the clump destroys the one it still holds, and TearDown
    // would free it again.
    RpClump *clump = RpClumpCreate();
    RpAtomic *first = RpAtomicCreate();
    RpAtomic *second = RpAtomicCreate();
    RpClumpAddAtomic(clump, first);
    RpClumpAddAtomic(clump, second);
    RpAtomicDestroy(first);
    EXPECT_EQ(RpClumpGetNumAtomics(clump), 1);
    RpClumpDestroy(clump);
}

TEST_F(AtomicTest, PluginsRegisterOnlyWhileClosed) {
    // The fixture has already opened the engine, so registration comes too late and returns -1.
    EXPECT_EQ(RpAtomicRegisterPlugin(4, 0x7F1, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(TakeError().errorCode, E_RW_PLUGININIT);
}

// A plain TEST, without the fixture that opens the engine, so each call must answer with its
// failure value: null, 0 or -1.
TEST(AtomicClosed, OperationsRefuseWhileTheModuleIsClosed) {
    EXPECT_EQ(RpAtomicCreate(), nullptr);
    EXPECT_EQ(RpAtomicGetFlags(nullptr), 0u);
    EXPECT_EQ(RpInterpolatorGetStartMorphTarget(nullptr), -1);
}

}  // namespace
