// The key optimiser: runs of interpolators merged where one blend
// reproduces their inner keys, unused keys dropped, and playback of the
// reduced sequences on every clump that shares them.
#include <cmath>
#include <random>

#include "animtest.h"
#include "coretest.h"

namespace kztest {
namespace {

// Checks that RpAnimClumpSequenceOptimize merges and drops what it may, and that the reduced
// sequence still plays the same motion. Most tests build a translation or rotation sequence named
// "s", pass it to Hold, call Optimize, and then read the result through the same sequence pointer,
// since the reduction happens in place. The fixture tracks one clump at a time in clump_. A test
// that loops over cases therefore destroys the clump and nulls the pointer before building the
// next one, and TearDown destroys whatever is left, including after an assertion ends a test
// early.
class AnimOptimizeTest : public AnimTest {
protected:
    void TearDown() override {
        if (clump_ != nullptr) RpClumpDestroy(clump_);
        AnimTest::TearDown();
    }
    // A one-frame clump whose frame holds `sequence`, added as a clump
    // sequence of its name.
    RpAnimSequence *Hold(RpAnimSequence *sequence) {
        std::vector<RwFrame *> frames;
        clump_ = MakeFrameClump(1, &frames);
        frame_ = frames[0];
        // Expectations rather than assertions, because gtest's ASSERT macros need a function
        // returning void and this one returns the sequence.
        EXPECT_TRUE(GiveToFrame(frame_, sequence));
        EXPECT_EQ(RpAnimClumpAddSequence(clump_, sequence->name, nullptr, nullptr), clump_);
        return sequence;
    }
    // The name is fixed, so a sequence must be called "s" to be reached from here. Success is the
    // clump itself coming back.
    RpClump *Optimize(RwReal tolerance) { return RpAnimClumpSequenceOptimize(clump_, "s", tolerance); }

    RpClump *clump_ = nullptr;
    RwFrame *frame_ = nullptr;
};

// Lists each interpolator as {start key, end key, duration} so that whole sequences compare with
// one EXPECT_EQ. The comparison is exact, durations included.
std::vector<std::vector<float>> spans(const RpAnimSequence *s) {
    std::vector<std::vector<float>> out;
    for (RwInt32 i = 0; i < s->numInterpolators; ++i) {
        const RpAnimInterpolator &interp = s->interpolators[i];
        out.push_back({(float)interp.startKey, (float)interp.endKey, interp.duration});
    }
    return out;
}

// Reads the keys as vectors, so it is only for translation sequences.
std::vector<float> xs(const RpAnimSequence *s) {
    std::vector<float> out;
    for (RwInt32 k = 0; k < s->numKeys; ++k) out.push_back(((const RwV3d *)s->keys)[k].x);
    return out;
}

// With y and z at zero, the x values alone decide whether a key lies on a blend.
RpAnimSequence *xSequence(const std::vector<float> &keys, const std::vector<Span> &interps) {
    std::vector<RwV3d> v;
    for (float x : keys) v.push_back({x, 0, 0});
    return MakeTranslation("s", v, interps);
}

// Every key is 3, so any blend gives exactly 3 and even tolerance 0 merges the whole run. The
// closed case ends on key 0, where it began, so one key is left instead of two. The expected
// durations are written as sums from left to right because float addition depends on order and the
// spans compare exactly.
TEST_F(AnimOptimizeTest, EqualKeysCollapseToOneInterpolator) {
    const struct {
        const char *name;
        std::vector<Span> interps;
        std::vector<std::vector<float>> spans;
        RwInt32 keys;
    } cases[] = {
        {"open", {{0, 1, 0.1f}, {1, 2, 0.5f}, {2, 3, 0.2f}, {3, 4, 0.3f}}, {{0, 1, 0.1f + 0.5f + 0.2f + 0.3f}}, 2},
        {"closed", {{0, 1, 0.1f}, {1, 2, 0.5f}, {2, 3, 0.2f}, {3, 0, 0.3f}}, {{0, 0, 0.1f + 0.5f + 0.2f + 0.3f}}, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        RpAnimSequence *s = Hold(xSequence({3, 3, 3, 3, 3}, c.interps));
        ASSERT_EQ(Optimize(0.0f), clump_);
        EXPECT_EQ(spans(s), c.spans);
        EXPECT_EQ(s->numKeys, c.keys);
        EXPECT_EQ(xs(s), std::vector<float>((size_t)c.keys, 3.0f));
        RpClumpDestroy(clump_);
        clump_ = nullptr;
    }
}

// In "two runs and a step", the blend from 0 to 2 gives 1 at half time, so that key goes;
// stretching the run to 5 would give 1.67 where the key is 1, so it stops at 2. The step from 2 to
// 5 stands alone, and 5 to 7 merges like the first run.
TEST_F(AnimOptimizeTest, RunsMergeWhereTheBlendHoldsAndKeysAreRenumbered) {
    const struct {
        const char *name;
        std::vector<float> keys;
        std::vector<Span> interps;
        RwReal tolerance;
        std::vector<float> keysAfter;
        // Key indices here count positions in keysAfter, not in the original keys.
        std::vector<std::vector<float>> spansAfter;
    } cases[] = {
        {"one interpolator stands", {0, 9}, {{0, 1, 1}}, 100.0f, {0, 9}, {{0, 1, 1}}},
        {"two runs and a step",
         {0, 1, 2, 5, 6, 7},
         {{0, 1, 1}, {1, 2, 1}, {2, 3, 1}, {3, 4, 1}, {4, 5, 1}},
         0.01f,
         {0, 2, 5, 7},
         {{0, 1, 2}, {1, 2, 1}, {2, 3, 2}}},
        {"tolerance 0 takes exact blends", {0, 2, 4, 8}, {{0, 1, 1}, {1, 2, 1}, {2, 3, 1}}, 0.0f,
         {0, 4, 8}, {{0, 1, 2}, {1, 2, 1}}},
        {"tolerance 0 keeps a key a little off", {0, 2.000001f, 4}, {{0, 1, 1}, {1, 2, 1}}, 0.0f,
         {0, 2.000001f, 4}, {{0, 1, 1}, {1, 2, 1}}},
        {"a difference equal to the tolerance passes", {0, 2.5f, 4}, {{0, 1, 1}, {1, 2, 1}}, 0.5f,
         {0, 4}, {{0, 1, 2}}},
        // Blended by time over the run's length, as playback blends: key
        // 0.4 at 0.2 s of 2 s is not on the line from 0 to 2.
        {"blend parameter is the share of the run's time", {0, 0.4f, 2}, {{0, 1, 0.2f}, {1, 2, 1.8f}},
         0.01f, {0, 0.4f, 2}, {{0, 1, 0.2f}, {1, 2, 1.8f}}},
        {"keys only merged-away spans used go", {0, 1, 2, 99}, {{0, 1, 1}, {1, 2, 1}}, 0.01f, {0, 2},
         {{0, 1, 2}}},
        {"runs of no time compare against their start", {5, 5.5f, 6}, {{0, 1, 0}, {1, 2, 0}}, 0.01f,
         {5, 5.5f, 6}, {{0, 1, 0}, {1, 2, 0}}},
        {"runs of no time merge what equals their start", {5, 5, 6}, {{0, 1, 0}, {1, 2, 0}}, 0.01f,
         {5, 6}, {{0, 1, 0}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        RpAnimSequence *s = Hold(xSequence(c.keys, c.interps));
        ASSERT_EQ(Optimize(c.tolerance), clump_);
        EXPECT_EQ(xs(s), c.keysAfter);
        EXPECT_EQ(spans(s), c.spansAfter);
        RpClumpDestroy(clump_);
        clump_ = nullptr;
    }
}

// Equal end keys have no arc between them: in _rpQuatSlerp such a pair takes the linear weights,
// as sin(theta) is too small to divide by. The blend then stays at q, so an inner key passes only
// if it is itself within tolerance of q: 1e-4 off passes at 1e-3, 40 degrees off does not.
TEST_F(AnimOptimizeTest, IdenticalEndQuaternionsHoldThroughTheRun) {
    const RwV3d axis = {0, 1, 0};
    const RpQuat q = QuatOfRotation(axis, 40);
    const RpQuat near = {q.x + 1e-4f, q.y, q.z, q.w};
    const RpQuat far = QuatOfRotation(axis, 80);
    const std::vector<Span> interps = {{0, 1, 1}, {1, 2, 1}, {2, 3, 1}};
    const struct {
        const char *name;
        RpQuat inner;
        RwInt32 interpolators;
    } cases[] = {{"inner keys near the ends", near, 1}, {"an inner key away", far, 3}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        RpAnimSequence *s = Hold(MakeRotation("s", {q, c.inner, q, q}, interps));
        ASSERT_EQ(Optimize(1e-3f), clump_);
        EXPECT_EQ(s->numInterpolators, c.interpolators);
        RpClumpDestroy(clump_);
        clump_ = nullptr;
    }
}

// Smooth random sequences: after optimising with tolerance e, playing the
// clump to each original key's time gives that key within e.
TEST_F(AnimOptimizeTest, OptimisedSequencesPlayWithinTheTolerance) {
    const RwReal tolerance = 0.01f;
    for (unsigned seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        const float a = 0.5f + unit(random), b = unit(random) * 6, c = 0.2f + unit(random);
        const RwV3d axis = {0.6f, 0.0f, 0.8f};
        std::vector<RwV3d> positions;
        std::vector<RpQuat> rotations;
        std::vector<Span> interps;
        std::vector<RwReal> times = {0.0f};
        for (int k = 0; k < 60; ++k) {
            const float t = (float)k * 0.1f;
            // Values follow an even 0.1 step while the durations drawn below vary from 0.05 to
            // 0.15, so a blend by key count instead of time would show up as an error.
            positions.push_back({std::sin(a * t + b), c * t, std::cos(a * t) * 0.5f});
            rotations.push_back(QuatOfRotation(axis, 30.0f * std::sin(a * t + b) + 40.0f * c * t));
            if (k > 0) {
                const RwReal duration = 0.05f + 0.1f * unit(random);
                interps.push_back({k - 1, k, duration});
                times.push_back(times.back() + duration);
            }
        }
        std::vector<RwFrame *> frames;
        clump_ = MakeFrameClump(1, &frames);
        // Both sequences share the name and the frame, so a single Optimize call has to reduce
        // translation and rotation together.
        ASSERT_TRUE(GiveToFrame(frames[0], MakeTranslation("s", positions, interps)));
        ASSERT_TRUE(GiveToFrame(frames[0], MakeRotation("s", rotations, interps)));
        ASSERT_EQ(RpAnimClumpAddSequence(clump_, "s", nullptr, nullptr), clump_);
        ASSERT_EQ(Optimize(tolerance), clump_);
        const RpAnimSequence *moved = RpAnimFrameGetTranslationSequence(frames[0], "s");
        // Without this, an optimiser that changed nothing would pass the playback checks below.
        EXPECT_LT(moved->numInterpolators, (RwInt32)interps.size());
        // The matrix carries the rotation at the engine's square root
        // precision; keys compare with that much slack.
        const double slack = 1e-4;
        for (size_t k = 0; k < times.size(); ++k) {
            SCOPED_TRACE(k);
            RpAnimClumpStopSequence(clump_, "s");
            ASSERT_EQ(RpAnimClumpStartSequence(clump_, "s", 1, 0, times[k]), clump_);
            const RwV3d &p = RwFrameGetMatrix(frames[0])->pos;
            EXPECT_NEAR(p.x, positions[k].x, tolerance + slack);
            EXPECT_NEAR(p.y, positions[k].y, tolerance + slack);
            EXPECT_NEAR(p.z, positions[k].z, tolerance + slack);
            EXPECT_TRUE(SameRotation(FrameRotation(frames[0]), rotations[k], tolerance + slack));
        }
        RpClumpDestroy(clump_);
        clump_ = nullptr;
    }
}

TEST_F(AnimOptimizeTest, AClonePlayingTheSequenceGoesOnFromAnInterpolatorThatExists) {
    std::vector<RwV3d> zigzag;
    std::vector<Span> interps;
    for (int k = 0; k < 50; ++k) {
        // Rises 0 to 9, falls 10 to 1, and repeats, so the turns are at keys 10, 20, 30 and 40.
        // The 49 interpolators form five straight runs, hence the 5 expected below.
        zigzag.push_back({(k / 10) % 2 == 0 ? (float)(k % 10) : (float)(10 - k % 10), 0, 0});
        if (k > 0) interps.push_back({k - 1, k, 0.1f});
    }
    RpAnimSequence *s = Hold(MakeTranslation("s", zigzag, interps));
    RpClump *clone = RpClumpClone(clump_);
    ASSERT_NE(clone, nullptr);
    // At 0.1 s each, 4.5 s lies around interpolator 45, far beyond the five that remain once the
    // other clump is optimised.
    ASSERT_EQ(RpAnimClumpStartSequence(clone, "s", 1, 0, 4.5f), clone);
    ASSERT_EQ(RpAnimClumpStartSequence(clump_, "s", 0, 0, 1.0f), clump_);
    ASSERT_EQ(Optimize(0.01f), clump_);
    EXPECT_EQ(s->numInterpolators, 5);
    for (RwReal step : {0.01f, 0.2f, 0.3f}) {
        ASSERT_EQ(RpAnimClumpAddTime(clone, step), clone);
        ASSERT_EQ(RpAnimClumpAddTime(clump_, step), clump_);
    }
    RwFrame *cloneFrame = RpClumpGetFrame(clone);
    EXPECT_GE(RwFrameGetMatrix(cloneFrame)->pos.x, 0.0f);
    EXPECT_LE(RwFrameGetMatrix(cloneFrame)->pos.x, 9.0f);
    RpClumpDestroy(clone);
}

// Indices run past 32767, the limit of a signed 16-bit integer. In x the keys alternate 0 and 1,
// so a blend across two spans misses the middle key by 1, well over the tolerance. Each y holds
// the key's original index, which identifies it after renumbering.
TEST_F(AnimOptimizeTest, FortyThousandKeysKeepTheirIndices) {
    // Ten unused keys first, then a zigzag that nothing merges.
    const RwInt32 unused = 10, used = 40000;
    std::vector<RwV3d> keys;
    std::vector<Span> interps;
    for (RwInt32 k = 0; k < unused + used; ++k) {
        keys.push_back({(float)(k % 2), (float)k, 0});
        if (k > unused) interps.push_back({k - 1, k, 0.01f});
    }
    RpAnimSequence *s = Hold(MakeTranslation("s", keys, interps));
    ASSERT_EQ(Optimize(0.1f), clump_);
    ASSERT_EQ(s->numKeys, used);
    ASSERT_EQ(s->numInterpolators, used - 1);
    for (RwInt32 i = 0; i < s->numInterpolators; i += 997) {
        EXPECT_EQ(s->interpolators[i].startKey, i);
        EXPECT_EQ(s->interpolators[i].endKey, i + 1);
    }
    // The stride of 997 skips the last interpolator, so it is checked here: its end key 39999 must
    // still be the original key 40009.
    const RpAnimInterpolator &last = s->interpolators[used - 2];
    EXPECT_EQ(last.endKey, used - 1);
    EXPECT_EQ(((const RwV3d *)s->keys)[last.endKey].y, (float)(unused + used - 1));
}

TEST_F(AnimOptimizeTest, UnknownNamesAndMemoryRunningOut) {
    RpAnimSequence *s = Hold(xSequence({0, 1, 2}, {{0, 1, 1}, {1, 2, 1}}));
    EXPECT_EQ(RpAnimClumpSequenceOptimize(clump_, "other", 1.0f), nullptr);
    EXPECT_EQ(RpAnimClumpSequenceOptimize(nullptr, "s", 1.0f), nullptr);
    EXPECT_EQ(TakeError().errorCode, (RwInt32)E_RW_NULLP);
    // Raises failAt until a call gets through and merges the two interpolators into one. The bound
    // of 20 at the end of the body stops the loop if that never happens.
    for (long failAt = 1; s->numInterpolators > 1; ++failAt) {
        {
            // The inner block ends the scope before the error is taken and the sequence inspected.
            FailingMemoryScope failing(failAt);
            Optimize(0.01f);
        }
        TakeError();
        // Either as it was or merged.
        EXPECT_TRUE(s->numInterpolators == 2 || s->numInterpolators == 1);
        ASSERT_LT(failAt, 20);
    }
}

}  // namespace
}  // namespace kztest
