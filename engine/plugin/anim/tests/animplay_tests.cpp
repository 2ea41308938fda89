// Playback: frames holding sequences, clump sequences gathered by name,
// started, stopped and advanced, and the poses they give the frames.
#include <algorithm>
#include <cmath>

#include "animtest.h"
#include "coretest.h"

namespace kztest {
namespace {

// Plays animation sequences on the frames of a small clump and checks the poses and lists that
// result. A test usually builds a clump into clump_ and frames_, gives sequences to its frames,
// gathers them under a name with RpAnimClumpAddSequence, then starts, advances and stops that
// name. Results are read from the frames' matrices and from the plugin's own record inside the
// clump. TearDown destroys whatever clump_ still points to, so a test that destroys its clump, or
// leaves it to the engine, must set clump_ to null.
class AnimPlayTest : public AnimTest {
protected:
    void TearDown() override {
        // Null means the test has already disposed of the clump. Otherwise it goes here, ahead of
        // the base class's teardown.
        if (clump_ != nullptr) RpClumpDestroy(clump_);
        AnimTest::TearDown();
    }
    // A clump of `numFrames` frames into clump_ and frames_.
    void MakeClump(RwInt32 numFrames) {
        clump_ = MakeFrameClump(numFrames, &frames_);
        // ASSERT_NE needs a function that returns void, so the clump comes back through clump_
        // instead of a return value.
        ASSERT_NE(clump_, nullptr);
    }
    // Slide and Steps move only x, so this one number from the frame's matrix tells the whole
    // pose.
    RwReal X(size_t frame) { return RwFrameGetMatrix(frames_[frame])->pos.x; }
    // The plugin's record lies inside the clump itself, at the byte offset registered for
    // rpANIMPLUGINID, hence the arithmetic on a byte pointer.
    RpAnimClumpData *Data() {
        return (RpAnimClumpData *)((RwUInt8 *)clump_ + RpClumpGetPluginOffset(rpANIMPLUGINID));
    }
    // Searches the running list, then the stopped one, and returns null if neither has the name.
    // Each list begins with a head entry that stands for no sequence, so the walk starts at the
    // entry after it.
    RpAnimClumpSequence *Find(const char *name) {
        for (RpAnimClumpSequence *list : {Data()->runningSequences, Data()->stoppedSequences}) {
            for (RpAnimClumpSequence *s = list->next; s != nullptr; s = s->next) {
                if (std::string(s->name) == name) return s;
            }
        }
        return nullptr;
    }

    RpClump *clump_ = nullptr;
    std::vector<RwFrame *> frames_;
};

// x moves from 0 to 10 over one interpolator of `duration`.
RpAnimSequence *Slide(const char *name, RwReal duration, RwReal from = 0, RwReal to = 10) {
    // Two keys joined by one interpolator. With the defaults and a duration of 1, time 0.25 gives
    // x = 2.5.
    return MakeTranslation(name, {{from, 0, 0}, {to, 0, 0}}, {{0, 1, duration}});
}

// x runs through 0, 1, 2, 3 over three one-second interpolators.
RpAnimSequence *Steps(const char *name) {
    // Played forwards, x equals the time: 2.5 seconds falls half way through the third span,
    // between keys 2 and 3, so x is 2.5.
    return MakeTranslation(name, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}},
                           {{0, 1, 1.0f}, {1, 2, 1.0f}, {2, 3, 1.0f}});
}

TEST_F(AnimPlayTest, FramesHoldOneSequencePerNameAndKind) {
    MakeClump(1);
    RwFrame *frame = frames_[0];
    // -1 marks a frame that was never given a sequence. It differs from the 0 that is left below
    // once the last translation has been removed.
    EXPECT_EQ(RpAnimFrameGetNumTranslationSequences(frame), -1);
    RpAnimSequence *walk = Slide("walk", 1);
    RpAnimSequence *twin = Slide("walk", 2);
    RpAnimSequence *turn = MakeRotation("walk", {{0, 0, 0, 1}}, {});
    ASSERT_EQ(RpAnimFrameAddSequence(frame, walk), frame);
    ASSERT_EQ(RpAnimFrameAddSequence(frame, twin), frame);  // name taken: nothing changes
    ASSERT_EQ(RpAnimFrameAddSequence(frame, turn), frame);
    // One reference is the test's and one the frame's. The twin stays at 1 although the call
    // returned the frame, so the return value alone does not tell that a sequence was taken.
    EXPECT_EQ(walk->refCount, 2);
    EXPECT_EQ(twin->refCount, 1);
    EXPECT_EQ(RpAnimFrameGetNumTranslationSequences(frame), 1);
    EXPECT_EQ(RpAnimFrameGetNumRotationSequences(frame), 1);
    EXPECT_EQ(RpAnimFrameGetTranslationSequence(frame, "walk"), walk);
    // The rotation shares the name "walk" with the translation, since names need to be unique only
    // within one kind.
    EXPECT_EQ(RpAnimFrameGetRotationSequence(frame, "walk"), turn);
    // Names are compared with regard to case.
    EXPECT_EQ(RpAnimFrameGetTranslationSequence(frame, "Walk"), nullptr);

    // The frame does hold a translation called "walk", but removal goes by the sequence itself and
    // not by its name.
    EXPECT_EQ(RpAnimFrameRemoveSequence(frame, twin), nullptr);  // not held
    ASSERT_EQ(RpAnimFrameRemoveSequence(frame, walk), frame);
    EXPECT_EQ(walk->refCount, 1);
    EXPECT_EQ(RpAnimFrameGetNumTranslationSequences(frame), 0);
    EXPECT_EQ(RpAnimFrameRemoveSequence(frame, walk), nullptr);
    // Each call drops the test's own reference. That was the last one for walk and twin, while
    // turn goes from 2 to 1 and can still be read below.
    for (RpAnimSequence *s : {walk, twin, turn}) RpAnimSequenceDestroy(s);
    EXPECT_EQ(turn->refCount, 1);  // the frame's
}

TEST_F(AnimPlayTest, FrameWalkVisitsRotationsThenTranslationsNewestFirst) {
    MakeClump(1);
    for (const char *name : {"t1", "t2"}) ASSERT_TRUE(GiveToFrame(frames_[0], Slide(name, 1)));
    for (const char *name : {"r1", "r2"}) {
        ASSERT_TRUE(GiveToFrame(frames_[0], MakeRotation(name, {{0, 0, 0, 1}}, {})));
    }
    std::vector<std::string> names;
    // The callback is a plain function, so the lambda captures nothing and the vector reaches it
    // through the data pointer. Returning the sequence keeps the walk going.
    auto record = [](RpAnimSequence *s, void *data) {
        ((std::vector<std::string> *)data)->push_back(s->name);
        return s;
    };
    RpAnimFrameForAllSequences(frames_[0], record, &names);
    // A new sequence goes to the head of its list, so t1 followed by t2 is met as t2, t1.
    EXPECT_EQ(names, (std::vector<std::string>{"r2", "r1", "t2", "t1"}));
    names.clear();
    RpAnimFrameForAllSequences(
        frames_[0],
        [](RpAnimSequence *s, void *data) -> RpAnimSequence * {
            ((std::vector<std::string> *)data)->push_back(s->name);
            // Returning null ends the walk, so only the first sequence visited is recorded.
            return nullptr;
        },
        &names);
    EXPECT_EQ(names, (std::vector<std::string>{"r2"}));
}

TEST_F(AnimPlayTest, AddGathersTheFramesOfTheNameAndTheLongestDuration) {
    MakeClump(4);
    // The spans of a sequence add up: 0.5 on this frame against 1.5 + 0.25 = 1.75 on frame 3, and
    // the clump sequence takes the longer. These values are exact in binary, so they can be
    // compared for equality.
    ASSERT_TRUE(GiveToFrame(frames_[1], Slide("run", 0.5f)));
    ASSERT_TRUE(GiveToFrame(frames_[3], MakeRotation("run", {{0, 0, 0, 1}, {0, 0, 0, 1}},
                                                     {{0, 1, 1.5f}, {1, 0, 0.25f}})));
    ASSERT_TRUE(GiveToFrame(frames_[2], MakeRotation("run", {{0, 0, 0, 1}}, {})));  // nothing to play
    ASSERT_EQ(RpAnimClumpAddSequence(clump_, "run", nullptr, nullptr), clump_);
    RpAnimClumpSequence *run = Find("run");
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->duration, 1.75f);
    std::vector<RwFrame *> taking;
    for (RpAnimFrameListEntry *e = run->frameList; e != nullptr; e = e->next) {
        taking.push_back(e->frame);
    }
    // Frame 2 is left out although it holds a "run", because a sequence without interpolators has
    // nothing to advance.
    EXPECT_EQ(taking, (std::vector<RwFrame *>{frames_[3], frames_[1]}));  // children first
    EXPECT_EQ(Data()->numAnimClumpSequences, 1);
    // This list covers all four frames of the clump, not just the two that take part in "run".
    EXPECT_EQ(Data()->frameList.numFrames, 4);

    // Both refusals must leave the count and the lists as they were, which the lines after them
    // check.
    EXPECT_EQ(RpAnimClumpAddSequence(clump_, "run", nullptr, nullptr), nullptr);  // taken
    EXPECT_EQ(RpAnimClumpAddSequence(clump_, "swim", nullptr, nullptr), nullptr);  // no frame
    EXPECT_EQ(Data()->numAnimClumpSequences, 1);
    EXPECT_EQ(ClumpSequences(clump_), (std::vector<std::pair<std::string, bool>>{{"run", false}}));
}

TEST_F(AnimPlayTest, OnlyStoppedSequencesStartOrGoAndOnlyRunningOnesStop) {
    MakeClump(1);
    ASSERT_TRUE(GiveToFrame(frames_[0], Slide("a", 1)));
    ASSERT_EQ(RpAnimClumpAddSequence(clump_, "a", nullptr, nullptr), clump_);
    // A sequence that has just been added is stopped, so there is nothing to stop yet.
    EXPECT_EQ(RpAnimClumpStopSequence(clump_, "a"), nullptr);
    // The arguments after the name are the direction (1 is forwards), the priority and the start
    // time.
    ASSERT_EQ(RpAnimClumpStartSequence(clump_, "a", 1, 0, 0.25f), clump_);
    EXPECT_EQ(RpAnimClumpStartSequence(clump_, "a", 1, 0, 0.75f), nullptr);
    // The refused second start asked for 0.75. The time is still 0.25, and x is 2.5, so it changed
    // nothing.
    EXPECT_EQ(Find("a")->currentTime, 0.25f);
    EXPECT_EQ(X(0), 2.5f);
    // A running sequence has to be stopped before it can be removed.
    EXPECT_EQ(RpAnimClumpRemoveSequence(clump_, "a"), nullptr);
    ASSERT_EQ(RpAnimClumpStopSequence(clump_, "a"), clump_);
    EXPECT_EQ(X(0), 2.5f);  // the pose stays
    // "b" was never added to the clump, so there is nothing to start.
    EXPECT_EQ(RpAnimClumpStartSequence(clump_, "b", 1, 0, 0), nullptr);
    ASSERT_EQ(RpAnimClumpRemoveSequence(clump_, "a"), clump_);
    EXPECT_EQ(Data()->numAnimClumpSequences, 0);
    EXPECT_TRUE(ClumpSequences(clump_).empty());
}

TEST_F(AnimPlayTest, StartPosesInsideTheSpanOfItsTime) {
    MakeClump(2);
    ASSERT_TRUE(GiveToFrame(frames_[1], Steps("s")));
    ASSERT_EQ(RpAnimClumpAddSequence(clump_, "s", nullptr, nullptr), clump_);
    // The first two spans use up 2 of the 2.5 seconds, which leaves 0.5 inside interpolator 2: x =
    // 2 + 0.5.
    ASSERT_EQ(RpAnimClumpStartSequence(clump_, "s", 1, 0, 2.5f), clump_);
    EXPECT_EQ(X(1), 2.5f);
    // The playing state belongs to the frame's entry in the clump sequence. It keeps the index of
    // the current interpolator and the time within that span, not the time since the start of the
    // sequence.
    RpAnimState *state = Find("s")->frameList->state.translateState;
    EXPECT_EQ(state->currentInterp, 2);
    EXPECT_EQ(state->time, 0.5f);
}

// Counts the end callbacks, then loops as the default does.
struct EndLog {
    int calls = 0;
    // A wrapped time is not negative, so -1 shows that no callback has come.
    RwReal lastTime = -1;
};
RpClump *countEnd(RpClump *clump, RpAnimClumpSequence *sequence, RwReal time, void *data) {
    EndLog *log = (EndLog *)data;
    log->calls++;
    // The time arrives already wrapped into the sequence: 1.2 seconds into a duration of 1 is
    // reported as about 0.2.
    log->lastTime = time;
    // The default callback does the looping. Without this call the sequence would not be restarted
    // from the wrapped time.
    return _rpAnimClumpSequenceDefaultCallBack(clump, sequence, time, nullptr);
}

TEST_F(AnimPlayTest, PassingTheEndWrapsAndRestartsPosed) {
    MakeClump(1);
    ASSERT_TRUE(GiveToFrame(frames_[0], Slide("loop", 1.0f)));
    EndLog log;
    ASSERT_EQ(RpAnimClumpAddSequence(clump_, "loop", countEnd, &log), clump_);
    ASSERT_EQ(RpAnimClumpStartSequence(clump_, "loop", 1, 0, 0), clump_);
    RpAnimClumpAddTime(clump_, 0.5f);
    RpAnimClumpAddTime(clump_, 0.5f);  // reaching the duration exactly is not passing it
    EXPECT_EQ(log.calls, 0);
    // At exactly 1.0 the frame stands on the last key instead of jumping back to the first.
    EXPECT_EQ(X(0), 10.0f);
    ASSERT_EQ(RpAnimClumpStopSequence(clump_, "loop"), clump_);
    // Starting again from 0 puts the clock back, so that the sums below do not include the full
    // second already played.
    ASSERT_EQ(RpAnimClumpStartSequence(clump_, "loop", 1, 0, 0), clump_);
    // The time goes 0.4, 0.8, 1.2 and only the third step passes the end, hence a single callback.
    for (int i = 0; i < 3; ++i) RpAnimClumpAddTime(clump_, 0.4f);
    EXPECT_EQ(log.calls, 1);
    // Built from the same float operations as the playback, because 0.2f would differ in its last
    // bits and the comparisons below are exact.
    const RwReal wrapped = (0.4f + 0.4f + 0.4f) - 1.0f;
    EXPECT_EQ(log.lastTime, wrapped);
    EXPECT_EQ(Find("loop")->currentTime, wrapped);
    EXPECT_EQ(ClumpSequences(clump_),
              (std::vector<std::pair<std::string, bool>>{{"loop", true}}));
    // The position has also been through the interpolation, so it is compared only to within
    // rounding: 0.2 of the way from 0 to 10.
    EXPECT_FLOAT_EQ(X(0), 2.0f);
}

TEST_F(AnimPlayTest, BackwardsFromZeroStartsAtTheLastKey) {
    MakeClump(1);
    ASSERT_TRUE(GiveToFrame(frames_[0], Steps("s")));
    ASSERT_EQ(RpAnimClumpAddSequence(clump_, "s", nullptr, nullptr), clump_);
    // With the direction 0, a start time of 0 means the end of the sequence, so x begins at the
    // last key, 3.
    ASSERT_EQ(RpAnimClumpStartSequence(clump_, "s", 0, 0, 0), clump_);
    EXPECT_EQ(X(0), 3.0f);
    RpAnimClumpAddTime(clump_, 1.25f);
    // One second takes x from 3 to 2 and the remaining 0.25 carries it a quarter of the way to 1,
    // giving 1.75.
    EXPECT_EQ(X(0), 1.75f);
}

TEST_F(AnimPlayTest, FramesWhoseSequencesEndedHoldTheirLastPose) {
    for (RwInt32 forward : {1, 0}) {
        SCOPED_TRACE(forward);
        MakeClump(2);
        ASSERT_TRUE(GiveToFrame(frames_[0], Slide("s", 1.0f)));
        ASSERT_TRUE(GiveToFrame(frames_[1], Slide("s", 2.0f)));
        ASSERT_EQ(RpAnimClumpAddSequence(clump_, "s", nullptr, nullptr), clump_);
        ASSERT_EQ(RpAnimClumpStartSequence(clump_, "s", forward, 0, 0), clump_);
        // The clump sequence lasts 2 seconds, the longer of the two, so 1.5 does not wrap it.
        // Frame 0 ran out after 1 second, while frame 1 is three quarters through.
        RpAnimClumpAddTime(clump_, 1.5f);
        // Backwards, frame 0 sets out from its own last key at once and has reached 0. Had it
        // waited for the longer sequence to come down to its length, x would be 5 here.
        EXPECT_EQ(X(0), forward ? 10.0f : 0.0f);
        EXPECT_EQ(X(1), forward ? 7.5f : 2.5f);
        RpClumpDestroy(clump_);
        // Lets the next round build its own clump, and keeps TearDown from destroying this one
        // again after the last round.
        clump_ = nullptr;
    }
}

TEST_F(AnimPlayTest, HigherPriorityWinsAndOfEqualOnesTheEarlierStarted) {
    // Sequence "one" holds x at 1 and "two" holds it at 2, so the expected x names the winner. The
    // last two rows differ only in the order of starting.
    const struct {
        const char *what;
        const char *first;
        RwInt32 firstPriority;
        const char *second;
        RwInt32 secondPriority;
        RwReal expected;
    } cases[] = {
        {"high first", "one", 1, "two", 0, 1.0f},
        {"high second", "two", 0, "one", 1, 1.0f},
        {"equal", "one", 0, "two", 0, 1.0f},
        {"equal, other order", "two", 0, "one", 0, 2.0f},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        MakeClump(1);
        // Both keys are equal, so x does not depend on the time and shows only which sequence
        // posed the frame.
        ASSERT_TRUE(GiveToFrame(frames_[0], Slide("one", 1.0f, 1, 1)));
        ASSERT_TRUE(GiveToFrame(frames_[0], Slide("two", 1.0f, 2, 2)));
        // The order of adding is the same in each row, so it cannot account for the different
        // winners.
        ASSERT_EQ(RpAnimClumpAddSequence(clump_, "one", nullptr, nullptr), clump_);
        ASSERT_EQ(RpAnimClumpAddSequence(clump_, "two", nullptr, nullptr), clump_);
        RpAnimClumpStartSequence(clump_, c.first, 1, c.firstPriority, 0);
        RpAnimClumpStartSequence(clump_, c.second, 1, c.secondPriority, 0);
        RpAnimClumpAddTime(clump_, 0.25f);
        EXPECT_EQ(X(0), c.expected);
        RpClumpDestroy(clump_);
        clump_ = nullptr;
    }
}

TEST_F(AnimPlayTest, EachKindLeavesTheOtherPartOfTheMatrix) {
    MakeClump(2);
    const RwV3d position = {4, 5, 6};
    // Frame 0 gets a position and frame 1 a rotation that the sequences do not touch. Each is
    // later compared with what was set here.
    RwFrameTranslate(frames_[0], &position, rwCOMBINEOPREPLACE);
    const RwV3d axis = {1, 0, 0};
    RwFrameRotate(frames_[1], &axis, 90, rwCOMBINEOPREPLACE);
    const RpQuat before = FrameRotation(frames_[1]);
    ASSERT_TRUE(GiveToFrame(frames_[0], MakeRotation("m", {{0, 0, 0, 1}, QuatOfRotation({0, 1, 0}, 90)},
                                                     {{0, 1, 1.0f}})));
    ASSERT_TRUE(GiveToFrame(frames_[1], Slide("m", 1.0f)));
    ASSERT_EQ(RpAnimClumpAddSequence(clump_, "m", nullptr, nullptr), clump_);
    ASSERT_EQ(RpAnimClumpStartSequence(clump_, "m", 1, 0, 0.5f), clump_);
    const RwMatrix *rotated = RwFrameGetMatrix(frames_[0]);
    // The rotation sequence must leave the position exactly as it was, so no tolerance is given.
    EXPECT_EQ(rotated->pos.x, 4.0f);
    EXPECT_EQ(rotated->pos.y, 5.0f);
    EXPECT_EQ(rotated->pos.z, 6.0f);
    // Time 0.5 of a one-second turn from 0 to 90 degrees about y gives 45 degrees.
    const RpQuat got = FrameRotation(frames_[0]), want = QuatOfRotation({0, 1, 0}, 45);
    EXPECT_TRUE(SameRotation(got, want, 1e-4)) << got.x << " " << got.y << " " << got.z << " " << got.w;
    EXPECT_EQ(X(1), 5.0f);
    // The tolerance is 0, unlike above, because a translation must not rewrite the rotation at
    // all.
    EXPECT_TRUE(SameRotation(FrameRotation(frames_[1]), before, 0));
}

TEST_F(AnimPlayTest, StopAllWalkStopsEveryRunningSequence) {
    MakeClump(1);
    const char *names[] = {"a", "b", "c", "d"};
    for (const char *name : names) {
        ASSERT_TRUE(GiveToFrame(frames_[0], Slide(name, 1.0f)));
        ASSERT_EQ(RpAnimClumpAddSequence(clump_, name, nullptr, nullptr), clump_);
    }
    // "d" is added but not started, so the walk has a stopped sequence to meet as well.
    for (const char *name : {"a", "b", "c"}) RpAnimClumpStartSequence(clump_, name, 1, 0, 0);
    RpAnimClumpForAllSequences(
        clump_,
        [](RpAnimClumpSequence *sequence, RwBool running, void *clump) -> RpAnimClumpSequence * {
            // Ends the walk at the first stopped sequence. All running ones are reached only
            // because the walk goes through the running list before the stopped one.
            if (!running) return nullptr;
            // Stopping moves the visited sequence to the other list in the middle of the walk, so
            // the walk must have fetched the next entry before it calls back. Otherwise it would
            // carry on in the stopped list and leave some running.
            RpAnimClumpStopSequence((RpClump *)clump, RpAnimClumpSequenceGetName(sequence));
            return sequence;
        },
        clump_);
    for (const auto &[name, running] : ClumpSequences(clump_)) {
        EXPECT_FALSE(running) << name;
    }
    // All four are still in the clump: stopping moved them between the lists and lost none.
    EXPECT_EQ(ClumpSequences(clump_).size(), 4u);
}

TEST_F(AnimPlayTest, DegenerateDurationsEndWithoutHanging) {
    MakeClump(3);
    // Every span of no length: the clump sequence lasts 0 seconds.
    ASSERT_TRUE(GiveToFrame(frames_[0], MakeTranslation("still", {{7, 0, 0}, {9, 0, 0}},
                                                        {{0, 1, 0.0f}})));
    // A span of no length between two that have one.
    ASSERT_TRUE(GiveToFrame(frames_[1], MakeTranslation("gap", {{0, 0, 0}, {1, 0, 0}, {5, 0, 0}},
                                                        {{0, 1, 1.0f}, {1, 2, 0.0f}})));
    ASSERT_TRUE(GiveToFrame(frames_[2], Slide("tiny", 0.001f)));
    for (const char *name : {"still", "gap", "tiny"}) {
        ASSERT_EQ(RpAnimClumpAddSequence(clump_, name, nullptr, nullptr), clump_);
    }
    EXPECT_EQ(Find("still")->duration, 0.0f);
    ASSERT_EQ(RpAnimClumpStartSequence(clump_, "still", 1, 0, 0), clump_);
    EXPECT_EQ(X(0), 7.0f);
    // Any step passes a duration of 0. The wrapped time is 0 again, so the frame is back at its
    // first key, 7.
    RpAnimClumpAddTime(clump_, 0.1f);
    EXPECT_EQ(X(0), 7.0f);
    EXPECT_EQ(Find("still")->currentTime, 0.0f);
    ASSERT_EQ(RpAnimClumpStopSequence(clump_, "still"), clump_);  // restarted, still running

    // Time 1.0 uses up the whole first span and lands at the start of the empty one, where a
    // fraction of the span cannot be computed.
    ASSERT_EQ(RpAnimClumpStartSequence(clump_, "gap", 1, 0, 1.0f), clump_);
    EXPECT_EQ(X(1), 1.0f);  // the empty span poses its start key
    ASSERT_EQ(RpAnimClumpStopSequence(clump_, "gap"), clump_);

    ASSERT_EQ(RpAnimClumpStartSequence(clump_, "tiny", 1, 0, 0), clump_);
    // Taking off 0.001 at a time could never finish: floats near 1e9 lie 64 apart, so such a
    // subtraction changes nothing. The wrap has to get its result in another way.
    RpAnimClumpAddTime(clump_, 1e9f);
    const RwReal time = Find("tiny")->currentTime;
    EXPECT_GE(time, 0.0f);
    // The duration itself is allowed, since only a time beyond it wraps.
    EXPECT_LE(time, 0.001f);
    EXPECT_TRUE(std::isfinite(X(2)));
}

TEST_F(AnimPlayTest, WrappingMatchesRepeatedSubtraction) {
    const RwReal durations[] = {1.0f, 0.3f, 2.5f, 0.001f};
    for (RwReal duration : durations) {
        for (RwReal over : {0.0f, 1e-7f, 0.1f, 0.5f, 0.999f, 1.0f}) {
            RwReal time = duration + over * duration;
            // Wrapping is about times past the end. An excess of 0 gives the duration itself, so
            // that case is skipped.
            if (!(time > duration)) continue;
            // The model to match subtracts only while the time is greater than the duration, so an
            // exact multiple ends at the duration and not at 0: 2.0 in 1.0 gives 1.0.
            RwReal looped = time;
            while (looped > duration) looped -= duration;
            EXPECT_EQ(_rpAnimWrapTime(time, duration), looped) << time << " in " << duration;
        }
    }
    // Durations that are zero, negative, NaN or infinite give 0, and so does an infinite time, so
    // the caller gets a finite number in each of these cases.
    EXPECT_EQ(_rpAnimWrapTime(5.0f, 0.0f), 0.0f);
    EXPECT_EQ(_rpAnimWrapTime(5.0f, -1.0f), 0.0f);
    EXPECT_EQ(_rpAnimWrapTime(5.0f, NAN), 0.0f);
    EXPECT_EQ(_rpAnimWrapTime(5.0f, INFINITY), 0.0f);
    EXPECT_EQ(_rpAnimWrapTime(INFINITY, 1.0f), 0.0f);
}

TEST_F(AnimPlayTest, CopiesShareTheSequencesButNotTheTag) {
    MakeClump(2);
    RpAnimSequence *slide = Slide("s", 1.0f);
    ASSERT_TRUE(RpAnimFrameAddSequence(frames_[1], slide));
    ASSERT_TRUE(GiveToFrame(frames_[1], MakeRotation("r", {{0, 0, 0, 1}}, {})));
    RpAnimFrameSetTag(frames_[1], 12);
    RwFrame *copy = RwFrameCloneHierarchy(frames_[1]);
    ASSERT_NE(copy, nullptr);
    // The same pointer, so cloning a frame shares its sequences and does not copy them.
    EXPECT_EQ(RpAnimFrameGetTranslationSequence(copy, "s"), slide);
    EXPECT_EQ(RpAnimFrameGetNumRotationSequences(copy), 1);
    // One reference each for the test, the original frame and its copy.
    EXPECT_EQ(slide->refCount, 3);
    EXPECT_EQ(RpAnimFrameGetTag(frames_[1]), 12);
    // -1 is the tag of a frame that has none, so the tag stays with the original.
    EXPECT_EQ(RpAnimFrameGetTag(copy), -1);
    RwFrameDestroyHierarchy(copy);
    EXPECT_EQ(slide->refCount, 2);
    RpAnimSequenceDestroy(slide);
}

TEST_F(AnimPlayTest, ClonesHaveEverySequenceStopped) {
    MakeClump(3);
    for (const char *name : {"a", "b"}) {
        ASSERT_TRUE(GiveToFrame(frames_[2], Slide(name, 1.0f)));
        ASSERT_EQ(RpAnimClumpAddSequence(clump_, name, nullptr, nullptr), clump_);
    }
    // "a" is running while the clump is cloned and "b" is stopped, yet both must arrive stopped.
    RpAnimClumpStartSequence(clump_, "a", 1, 0, 0.5f);
    RpClump *clone = RpClumpClone(clump_);
    ASSERT_NE(clone, nullptr);
    auto sequences = ClumpSequences(clone);
    // Sorted so that the test does not depend on the order of the clone's list.
    std::sort(sequences.begin(), sequences.end());
    EXPECT_EQ(sequences, (std::vector<std::pair<std::string, bool>>{{"a", false}, {"b", false}}));
    ASSERT_EQ(RpAnimClumpStartSequence(clone, "a", 1, 0, 0.25f), clone);
    // The same lookup as Data(), which reaches only clump_.
    const RpAnimClumpData *cloneData =
        (RpAnimClumpData *)((RwUInt8 *)clone + RpClumpGetPluginOffset(rpANIMPLUGINID));
    // The entry after the head is the one sequence started on the clone. Its frame must belong to
    // the clone's own hierarchy.
    RwFrame *cloneFrame = cloneData->runningSequences->next->frameList->frame;
    EXPECT_NE(cloneFrame, frames_[2]);
    EXPECT_EQ(RwFrameGetMatrix(cloneFrame)->pos.x, 2.5f);
    // The original still stands where time 0.5 put it, so starting the clone at 0.25 did not move
    // it.
    EXPECT_EQ(X(2), 5.0f);
    RpClumpDestroy(clone);
}

TEST_F(AnimPlayTest, DestroyingAClumpLeavesTheSequencesToTheirHolders) {
    MakeClump(2);
    RpAnimSequence *slide = Slide("s", 1.0f);
    ASSERT_TRUE(RpAnimFrameAddSequence(frames_[1], slide));
    ASSERT_EQ(RpAnimClumpAddSequence(clump_, "s", nullptr, nullptr), clump_);
    RpAnimClumpStartSequence(clump_, "s", 1, 0, 0);
    // The sequence is still running here. The clump gives up its list entries and the frame its
    // reference, which takes the count from 2 to 1.
    RpClumpDestroy(clump_);
    clump_ = nullptr;
    EXPECT_EQ(slide->refCount, 1);
    EXPECT_STREQ(RpAnimSequenceGetName(slide), "s");
    RpAnimSequenceDestroy(slide);
}

TEST_F(AnimPlayTest, ClumpsAliveAtEngineCloseReleaseTheirFramesSequences) {
    MakeClump(2);
    ASSERT_TRUE(GiveToFrame(frames_[1], Slide("s", 1.0f)));
    ASSERT_EQ(RpAnimClumpAddSequence(clump_, "s", nullptr, nullptr), clump_);
    // Null also keeps TearDown from destroying the clump a second time.
    clump_ = nullptr;  // the clump module's close destroys it, after the animation module's
    engine_.Down();
}

TEST_F(AnimPlayTest, MemoryRunningOutMakesNothing) {
    MakeClump(4);
    for (RwFrame *frame : frames_) {
        ASSERT_TRUE(GiveToFrame(frame, Slide("s", 1.0f)));
        ASSERT_TRUE(GiveToFrame(frame, MakeRotation("s", {{0, 0, 0, 1}}, {{0, 0, 1.0f}})));
    }
    long n = 1;
    for (;; ++n) {
        RpClump *added;
        {
            // The scope covers only the add, so the checks after it run with memory working again.
            // Raising n by one each round moves the failure to the next allocation.
            FailingMemoryScope failing(n);
            added = RpAnimClumpAddSequence(clump_, "s", nullptr, nullptr);
        }
        if (added != nullptr) break;
        // A failed add must leave no half-built entry, or the next round would find the name
        // taken.
        EXPECT_EQ(Data()->numAnimClumpSequences, 0);
        EXPECT_TRUE(ClumpSequences(clump_).empty());
    }
    // Makes sure that at least ten failures were tried before the add succeeded.
    EXPECT_GT(n, 10);
    RwFrame *lone = RwFrameCreate();
    ASSERT_NE(lone, nullptr);
    RpAnimSequence *slide = Slide("x", 1.0f);
    {
        FailingMemoryScope failing(1);
        // This frame has not held a sequence before. The reference count may rise only once the
        // sequence is really attached, so it must still be 1 below.
        EXPECT_EQ(RpAnimFrameAddSequence(lone, slide), nullptr);
    }
    EXPECT_EQ(slide->refCount, 1);
    RpAnimSequenceDestroy(slide);
    RwFrameDestroy(lone);
}

}  // namespace
}  // namespace kztest
