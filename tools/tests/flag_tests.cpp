// The animated flag: written by the content table, read back through the
// engine's readers, played, and written again.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "contenttest.h"

namespace {

using kztest::ContentTest;

using kztest::FileBytes;
using kztest::ReadModelFile;

// The pole's frame and then each cloth segment's, following the only child
// of each frame.
std::vector<RwFrame *> flagFrames(RpClump *clump) {
    // Only the first child is followed, so a frame with a second child is reported as a failure
    // and its other branches are left out of the list.
    std::vector<RwFrame *> frames;
    for (RwFrame *frame = RpClumpGetFrame(clump); frame != nullptr; frame = frame->child) {
        frames.push_back(frame);
        EXPECT_TRUE(frame->child == nullptr || frame->child->next == nullptr);
    }
    return frames;
}

// The signed angle in degrees of a rotation about +y given as a quaternion.
double yAngle(const RpQuat &q) { return 2.0 * std::atan2((double)q.y, (double)q.w) * 180.0 / 3.14159265358979323846; }

// The angle of segment `segment`'s wave at `time` (0..1 s), straight from
// the table: a linear sweep between the angles of neighbouring keys.
double expectedAngle(RwInt32 segment, double time) {
    const KzSequenceDesc *wave = kzFlagSegmentWave(segment);
    double start = 0;
    for (RwInt32 i = 0; i < wave->numInterpolators; ++i) {
        const RpAnimInterpolator &span = wave->interpolators[i];
        // A time exactly on a key belongs to the span that ends there. The last span also takes
        // any time beyond its end, so a sum of durations that rounds to just under the time asked
        // for still finds a span.
        if (time <= start + span.duration || i == wave->numInterpolators - 1) {
            // A key is four reals, x, y, z and w, so key 2 starts at real 8.
            const RwReal *a = wave->keys + 4 * span.startKey, *b = wave->keys + 4 * span.endKey;
            const double from = yAngle({a[0], a[1], a[2], a[3]});
            const double to = yAngle({b[0], b[1], b[2], b[3]});
            // From 10 to 30 degrees over a span that starts at 0.25 and lasts 0.25, time 0.3 gives
            // 10 + 20 * 0.05 / 0.25 = 14.
            return from + (to - from) * (time - start) / span.duration;
        }
        start += span.duration;
    }
    // Reached only when the wave has no interpolators.
    return 0;
}

TEST_F(ContentTest, FlagWavesAsItsTablesSay) {
    ASSERT_TRUE(kzContentMake(Folder().c_str(), "flag.dff"));
    RpClump *flag = ReadModelFile(folder_ / "flag.dff");
    ASSERT_NE(flag, nullptr);
    EXPECT_EQ(RpClumpGetNumAtomics(flag), 1 + kzFlagSegmentCount());
    const std::vector<RwFrame *> frames = flagFrames(flag);
    // The pole is index 0, so segment s is frames[s + 1] from here on. The size has to be right
    // before the loops below index by segment.
    ASSERT_EQ((RwInt32)frames.size(), 1 + kzFlagSegmentCount());
    EXPECT_EQ(RpAnimFrameGetNumRotationSequences(frames[0]), -1);

    ASSERT_EQ(RpAnimClumpAddSequence(flag, "wave", nullptr, nullptr), flag);
    ASSERT_EQ(RpAnimClumpStartSequence(flag, "wave", 1, 0, 0.0f), flag);
    // Taken before any time is added, as the positions the hinges must keep. These are the frames'
    // own matrices, relative to their parents, so a segment's pose does not include the turns of
    // the segments before it.
    const std::vector<RwV3d> hinges = [&] {
        std::vector<RwV3d> h;
        for (RwFrame *f : frames) h.push_back(RwFrameGetMatrix(f)->pos);
        return h;
    }();
    // Steps of the game's kind; the last passes the end of the loop.
    const double steps[] = {0.1, 0.15, 0.2, 0.3, 0.125, 0.375};
    double time = 0;
    for (double step : steps) {
        RpAnimClumpAddTime(flag, (RwReal)step);
        time += step;
        // The steps add up to 1.25, so taking off one loop is enough: the last check is at 0.25,
        // the time the second step already checked, now on the second lap.
        const double wrapped = time > 1.0 ? time - 1.0 : time;
        for (RwInt32 s = 0; s < kzFlagSegmentCount(); ++s) {
            SCOPED_TRACE(testing::Message() << "time " << time << " segment " << s);
            RwFrame *frame = frames[(size_t)s + 1];
            RpQuat q;
            ASSERT_TRUE(RpAnimQuatConvertFromMatrix(&q, RwFrameGetMatrix(frame)));
            // yAngle reads only y and w, so its answer means something only while x and z stay at
            // zero.
            EXPECT_NEAR(q.x, 0.0, 1e-5);
            EXPECT_NEAR(q.z, 0.0, 1e-5);
            EXPECT_NEAR(yAngle(q), expectedAngle(s, wrapped), 0.02);
            const RwV3d &pos = RwFrameGetMatrix(frame)->pos;
            // Compared exactly, unlike the angles: playing the wave must turn a segment without
            // touching its position.
            EXPECT_EQ(pos.x, hinges[(size_t)s + 1].x);
            EXPECT_EQ(pos.y, hinges[(size_t)s + 1].y);
            EXPECT_EQ(pos.z, hinges[(size_t)s + 1].z);
        }
    }
    RpClumpDestroy(flag);
}

TEST_F(ContentTest, FlagFileSurvivesTwoRoundTrips) {
    ASSERT_TRUE(kzContentMake(Folder().c_str(), "flag.dff"));
    RpClump *once = ReadModelFile(folder_ / "flag.dff");
    ASSERT_NE(once, nullptr);
    ASSERT_TRUE(kzWriteClumpFile(once, (folder_ / "once.dff").string().c_str()));
    RpClump *twice = ReadModelFile(folder_ / "once.dff");
    ASSERT_NE(twice, nullptr);
    ASSERT_TRUE(kzWriteClumpFile(twice, (folder_ / "twice.dff").string().c_str()));
    const std::string first = FileBytes(folder_ / "flag.dff");
    // The first rewrite is held only to the file's length, since reading can change the order of
    // what is written; the second must give back the file byte for byte.
    EXPECT_EQ(FileBytes(folder_ / "once.dff").size(), first.size());
    EXPECT_EQ(FileBytes(folder_ / "twice.dff"), first);
    RpClumpDestroy(twice);
    RpClumpDestroy(once);
}

TEST_F(ContentTest, RigidModelsRefuseWhatTheirTablesGetWrong) {
    const KzMaterialDesc material = {nullptr, {255, 255, 255, 255}};
    const KzBox box = {{0, 0, 0}, {1, 1, 1}, 0};
    // Material 1 is one past the end, as the list passed below holds a single material.
    const KzBox badBox = {{0, 0, 0}, {1, 1, 1}, 1};
    const RwReal keys[] = {0, 0, 0, 1, 0, 0};
    // The six reals make two translation keys of three, 0 and 1, so an end key of 2 lies just
    // outside.
    const RpAnimInterpolator pastTheKeys = {0, 2, 1.0f};
    const KzSequenceDesc badSequence = {"s", rpANIMSEQUENCETRANSLATE, keys, 2, &pastTheKeys, 1};
    const struct {
        const char *what;
        KzPartDesc parts[2];
        RwInt32 numParts;
    } cases[] = {
        {"root with a parent", {{0, {0, 0, 0}, &box, 1, nullptr, 0}}, 1},
        {"parent after the child", {{-1, {0, 0, 0}, &box, 1, nullptr, 0}, {1, {0, 0, 0}, &box, 1, nullptr, 0}}, 2},
        {"material outside the list", {{-1, {0, 0, 0}, &badBox, 1, nullptr, 0}}, 1},
        {"key index outside the keys", {{-1, {0, 0, 0}, &box, 1, nullptr, 0}, {0, {0, 0, 0}, &box, 1, &badSequence, 1}}, 2},
    };
    // Each row breaks one rule. A first part must have parent -1, and a later part must name an
    // earlier one, so part 1 naming itself is refused too. The error is taken in each round, right
    // after the call that should have set it.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(kzRigidModelCreate(c.parts, c.numParts, &material, 1), nullptr);
        EXPECT_EQ(TakeError().errorCode, E_RW_BADPARAM);
    }
}

}  // namespace
