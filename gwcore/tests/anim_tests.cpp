// Animated clumps: the skinned player in named mode, and in range mode with
// a "default" sequence built here and the ranges of a DFFANIMS.INI.
#include <cmath>
#include <string>
#include <vector>

#include "kzcontent.h"
#include "rpanim.h"
#include "rpbone.h"
#include "tablestest.h"

namespace {

using gwtest::TablesTest;

// Drives animated clumps through GWAnimPlay and GWAnimUpdate and compares what runs, the record's
// time and queue, the frames' rotations and the skin's vertices. The fixtures build on each other:
// AnimTest loads the player, and its two subclasses register it with GWAnimClumpInit, in named
// mode or over time ranges of one "default" sequence. A test then sets a step, plays a number and
// counts updates, so time is the number of updates times the step. Steps such as 0.25 add up
// without rounding, which lets tests hit a sequence's end exactly. Bare clumps fill the tables to
// their limits, and a callback looks at state in the middle of a frame pump.
const std::vector<std::string> roles = {"run",     "forehand", "backhand", "overhead", "swing",
                                        "idle",    "spare6",   "spare7",   "lost",     "struck",
                                        "spare10", "won",      "spare12",  "special",  "lying"};
// The values are indexes into `roles` and the numbers passed to GWAnimPlay in named mode, so both
// lists must keep the same order: won is 11 because roles[11] is "won".
enum Role { run = 0, forehand = 1, backhand = 2, overhead = 3, swing = 4, idle = 5, won = 11 };

// Spelled out here because M_PI is not part of standard C++.
const double pi = 3.14159265358979323846;

// Callback for RpAnimClumpForAllSequences. It gets the result vector through `data` and returns
// the sequence in both cases, so that the walk goes on past sequences that are not running.
RpAnimClumpSequence *collectRunning(RpAnimClumpSequence *sequence, RwBool running, void *data) {
    if (running) ((std::vector<std::string> *)data)->push_back(RpAnimClumpSequenceGetName(sequence));
    return sequence;
}

// The names of the clump's running sequences.
std::vector<std::string> running(RpClump *clump) {
    std::vector<std::string> names;
    RpAnimClumpForAllSequences(clump, collectRunning, &names);
    return names;
}

// Returning null ends RpClumpForAllAtomics after the first atomic; returning the atomic would go
// on and leave the last one in `data`.
RpAtomic *firstAtomic(RpAtomic *atomic, void *data) {
    *(RpAtomic **)data = atomic;
    return nullptr;
}

// Copies the vertices of morph target 0 by value, so a snapshot stays as it was when the skin is
// updated later. The clump must have an atomic: with none, `atomic` stays null and is still passed
// on.
std::vector<RwReal> skinVertices(RpClump *clump) {
    RpAtomic *atomic = nullptr;
    RpClumpForAllAtomics(clump, firstAtomic, &atomic);
    RpGeometry *geometry = RpAtomicGetGeometry(atomic);
    const RwV3d *points = RpMorphTargetGetVertices(RpGeometryGetMorphTarget(geometry, 0));
    std::vector<RwReal> values;
    for (RwInt32 v = 0; v < RpGeometryGetNumVertices(geometry); v++) {
        values.insert(values.end(), {points[v].x, points[v].y, points[v].z});
    }
    return values;
}

// Whether the skin already shows the bones' pose: skinning again changes
// nothing.
bool skinIsCurrent(RpClump *clump) {
    // The check changes what it checks: the skin is up to date afterwards whatever the answer was,
    // so a second call in a row says nothing about GWAnimUpdate. The comparison is exact, since
    // skinning twice from the same matrices gives the same floats.
    std::vector<RwReal> before = skinVertices(clump);
    RpBoneClumpSkinUpdate(clump);
    return skinVertices(clump) == before;
}

// Each frame's current rotation as a quaternion.
std::vector<RpQuat> framePose(RpClump *clump) {
    // The walk is depth first, parent before children, and leaves out the clump's own root frame.
    // framesWith goes in the same order, so index i means the same frame in both results, and also
    // in two clumps loaded from the same model.
    std::vector<RpQuat> pose;
    struct Walk {
        // A static member can be passed as a plain function pointer, which a capturing lambda
        // cannot, so the result travels in `data`. Returning the frame keeps the walk going to its
        // siblings.
        static RwFrame *visit(RwFrame *frame, void *data) {
            RpQuat quat;
            RpAnimQuatConvertFromMatrix(&quat, RwFrameGetMatrix(frame));
            ((std::vector<RpQuat> *)data)->push_back(quat);
            RwFrameForAllChildren(frame, visit, data);
            return frame;
        }
    };
    RwFrameForAllChildren(RpClumpGetFrame(clump), Walk::visit, &pose);
    return pose;
}

// For each frame below the root: whether it has a rotation of that name.
std::vector<bool> framesWith(RpClump *clump, const char *name) {
    // Carries both the name to look for and the answers, because the callback gets a single
    // pointer.
    struct Data {
        const char *name;
        std::vector<bool> has;
    } data = {name, {}};
    struct Walk {
        static RwFrame *visit(RwFrame *frame, void *data) {
            Data *d = (Data *)data;
            d->has.push_back(RpAnimFrameGetRotationSequence(frame, d->name) != nullptr);
            RwFrameForAllChildren(frame, visit, data);
            return frame;
        }
    };
    RwFrameForAllChildren(RpClumpGetFrame(clump), Walk::visit, &data);
    return data.has;
}

// Both sides must hold unit quaternions; the dot product is then the cosine of half the angle
// between the two turns. The tolerance of 1e-4 therefore lets through about 1.6 degrees. The size
// check leaves just this helper when it fails, and the calling test goes on.
void expectPose(const std::vector<RpQuat> &got, const std::vector<RpQuat> &want, const char *what) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); i++) {
        // q and -q are the same turn.
        RwReal dot = got[i].x * want[i].x + got[i].y * want[i].y + got[i].z * want[i].z + got[i].w * want[i].w;
        EXPECT_NEAR(std::fabs(dot), 1.0f, 1e-4f) << what << " frame " << i;
    }
}

// Fixture: the skinned player loaded as the game loads it.
class AnimTest : public TablesTest {
protected:
    // The base SetUp comes first because Write and the model loading below need its surroundings.
    // The id is checked before it is used to fetch the clump, as a negative one stands for a
    // failed load here.
    void SetUp() override {
        TablesTest::SetUp();
        Write("models/.keep", "");
        ASSERT_TRUE(kzContentMake("models", "P001IG.dff"));
        GWModelId model = GWModelLoad("models\\P001IG.dff");
        ASSERT_GE(model, 0);
        player_ = GWModelGetClump(model);
    }
    // Record 0 is the player's as long as it was the first clump registered and has not been
    // removed; removing it moves the later records down.
    const GWAnimClump *Record() const { return GWAnimClumpGet(0); }
    void Updates(int count) {
        for (int i = 0; i < count; i++) GWAnimUpdate();
    }
    RpClump *player_ = nullptr;
};

// ---- Named mode ------------------------------------------------------------------------

class NamedTest : public AnimTest {
protected:
    // The last argument, 1, chooses named mode, where the clump's own sequence names get the
    // numbers. A successful init answers the clump itself, a refused one null.
    void SetUp() override {
        AnimTest::SetUp();
        ASSERT_EQ(GWAnimClumpInit(player_, "P001IG", 1), player_);
    }
};

// Right after init nothing runs and the step is 0.01 s. The sequence number reads GWANIMSEQNONE
// rather than 0, as 0 is a valid number, that of "run".
TEST_F(NamedTest, SequencesAreNumberedInTheOrderOfTheRoles) {
    ASSERT_EQ(GWAnimClumpCount(), 1);
    const GWAnimClump *record = Record();
    EXPECT_EQ(record->named, 1u);
    EXPECT_EQ(record->step, 0.01f);
    ASSERT_EQ(record->nameCount, roles.size());
    for (size_t i = 0; i < roles.size(); i++) EXPECT_EQ(record->names[i], roles[i]) << i;
    EXPECT_EQ(GWAnimGetSequence(player_), GWANIMSEQNONE);
    EXPECT_TRUE(running(player_).empty());
    GWAnimSetStep(player_, 0.05f);
    EXPECT_EQ(GWAnimGetStep(player_), 0.05f);
}

// Six updates of 0.1 s bring the forehand to 0.6 s, and its end still belongs to it; the seventh
// goes past the end and takes the backhand off the queue. GWAnimGetSequence tells what plays, not
// what was asked for last.
TEST_F(NamedTest, AQueuedSequenceStartsAtOnceOnAFreshClumpAndTheNextWaitsForItsEnd) {
    GWAnimSetStep(player_, 0.1f);
    EXPECT_EQ(GWAnimPlay(player_, forehand, GWANIMPLAY_QUEUE), 1);
    EXPECT_EQ(GWAnimGetSequence(player_), forehand);
    EXPECT_EQ(running(player_), std::vector<std::string>{"forehand"});
    EXPECT_EQ(GWAnimPlay(player_, backhand, GWANIMPLAY_QUEUE), 1);
    EXPECT_EQ(GWAnimGetSequence(player_), forehand);
    EXPECT_EQ(Record()->queueCount, 1);
    // The forehand lasts 0.6 s: the backhand follows it.
    Updates(6);
    EXPECT_EQ(GWAnimGetSequence(player_), forehand);
    Updates(1);
    EXPECT_EQ(GWAnimGetSequence(player_), backhand);
    EXPECT_EQ(running(player_), std::vector<std::string>{"backhand"});
    EXPECT_EQ(Record()->queueCount, 0);
    // With nothing queued it loops.
    Updates(7);
    EXPECT_EQ(GWAnimGetSequence(player_), backhand);
    EXPECT_EQ(running(player_), std::vector<std::string>{"backhand"});
}

// The run starts at once, so forehand and backhand are the two that wait when the cut comes. Both
// are dropped, and the run stops in favour of idle.
TEST_F(NamedTest, ACutStartsAtOnceAndEmptiesTheQueue) {
    GWAnimPlay(player_, run, GWANIMPLAY_QUEUE);
    GWAnimPlay(player_, forehand, GWANIMPLAY_QUEUE);
    GWAnimPlay(player_, backhand, GWANIMPLAY_QUEUE);
    EXPECT_EQ(GWAnimPlay(player_, idle, GWANIMPLAY_CUT), 1);
    EXPECT_EQ(GWAnimGetSequence(player_), idle);
    EXPECT_EQ(Record()->queueCount, 0);
    EXPECT_EQ(running(player_), std::vector<std::string>{"idle"});
    // Other modes do nothing.
    EXPECT_EQ(GWAnimPlay(player_, run, 3), 1);
    EXPECT_EQ(GWAnimGetSequence(player_), idle);
}

// The swing is queued beforehand to show that a blend, like a cut, empties the queue. While
// blending, the number reads GWANIMSEQBLEND and a sequence named "blend" runs in place of run and
// overhead.
TEST_F(NamedTest, ABlendEndsAfterOneSecondAtItsTargetEvenWhenTheTimeHitsOneExactly) {
    GWAnimPlay(player_, run, GWANIMPLAY_CUT);
    GWAnimPlay(player_, swing, GWANIMPLAY_QUEUE);
    GWAnimSetStep(player_, 0.25f);
    Updates(1);
    EXPECT_EQ(GWAnimPlay(player_, overhead, GWANIMPLAY_BLEND), 1);
    EXPECT_EQ(GWAnimGetSequence(player_), GWANIMSEQBLEND);
    EXPECT_EQ(Record()->queueCount, 0);
    EXPECT_EQ(running(player_), std::vector<std::string>{"blend"});
    // A second blend while blending changes nothing.
    EXPECT_EQ(GWAnimPlay(player_, idle, GWANIMPLAY_BLEND), 1);
    EXPECT_EQ(Record()->blendTarget, overhead);
    // The pose at the blend's end: the overhead's first key.
    GWAnimClumpInit(GWModelGetClump(GWModelLoad("models\\P001IG.dff")), "P001IG", 1);
    // Relies on the load in the line above having got model id 1, the player's being 0.
    RpClump *reference = GWModelGetClump(1);
    // A step of 0 keeps the reference at the overhead's first key, because GWAnimUpdate advances
    // all registered clumps and not just the player.
    GWAnimSetStep(reference, 0.0f);
    GWAnimPlay(reference, overhead, GWANIMPLAY_CUT);
    // Frames that the overhead turns go to its first key, the others hold.
    std::vector<RpQuat> overheadStart = framePose(player_);
    std::vector<RpQuat> overheadKeys = framePose(reference);
    std::vector<bool> turned = framesWith(player_, "overhead");
    for (size_t i = 0; i < turned.size(); i++) {
        if (turned[i]) overheadStart[i] = overheadKeys[i];
    }
    Updates(4);  // the time reaches 1.0 exactly: the blend is at its end
    EXPECT_EQ(GWAnimGetSequence(player_), GWANIMSEQBLEND);
    EXPECT_TRUE(skinIsCurrent(player_));
    expectPose(framePose(player_), overheadStart, "blend at 1.0 s");
    // The fifth update takes the time to 1.25, past the end, and this is what switches to the
    // overhead.
    Updates(1);
    EXPECT_EQ(GWAnimGetSequence(player_), overhead);
    EXPECT_EQ(running(player_), std::vector<std::string>{"overhead"});
}

// At 0.05 s an update, the one-second blend begun at update 10 takes about twenty updates, so the
// forty cover run, blend and won. skinIsCurrent brings the skin up to date itself, so the
// comparison with `previous` shows that the bones moved, while the check before it shows that the
// update had already skinned them.
TEST_F(NamedTest, TheSkinFollowsTheBonesInEveryUpdate) {
    GWAnimSetStep(player_, 0.05f);
    GWAnimPlay(player_, run, GWANIMPLAY_CUT);
    std::vector<RwReal> previous = skinVertices(player_);
    for (int update = 0; update < 40; update++) {
        if (update == 10) GWAnimPlay(player_, won, GWANIMPLAY_BLEND);
        GWAnimUpdate();
        EXPECT_TRUE(skinIsCurrent(player_)) << update;
        std::vector<RwReal> now = skinVertices(player_);
        EXPECT_NE(now, previous) << update;
        previous = now;
    }
    EXPECT_EQ(GWAnimGetSequence(player_), won);
}

// Three pumps at the default step of 0.01 s make 0.03 s. The comparison needs a tolerance because
// 0.01 has no exact binary form.
TEST_F(NamedTest, TheFramePumpAdvancesAnimatedClumps) {
    GWAnimPlay(player_, run, GWANIMPLAY_CUT);
    for (int turn = 0; turn < 3; turn++) RsFramePump();
    EXPECT_NEAR(Record()->time, 0.03f, 1e-6f);
}

// A clump never given to GWAnimClumpInit has no record, so playing answers 0 and its step reads 0.
// Setting a step on it must not leak into the player's record.
TEST_F(NamedTest, UnknownClumpsAndNumbersChangeNothing) {
    RpClump *stranger = GWModelGetClump(GWModelLoad("models\\P001IG.dff"));
    EXPECT_EQ(GWAnimPlay(stranger, run, GWANIMPLAY_CUT), 0);
    EXPECT_EQ(GWAnimGetSequence(stranger), GWANIMSEQNONE);
    EXPECT_EQ(GWAnimGetStep(stranger), 0.0f);
    GWAnimSetStep(stranger, 1.0f);
    EXPECT_EQ(GWAnimClumpRemove(stranger), 1);  // never animated: nothing removed
    EXPECT_EQ(GWAnimClumpCount(), 1);
    EXPECT_EQ(GWAnimGetStep(player_), 0.01f);
    for (RwInt32 mode : {GWANIMPLAY_QUEUE, GWANIMPLAY_BLEND, GWANIMPLAY_CUT}) {
        // The roles take 0 to 14, so 15 is the first number without a name. 200 lies beyond the
        // name table's capacity as well.
        EXPECT_EQ(GWAnimPlay(player_, 15, mode), 0) << mode;
        EXPECT_EQ(GWAnimPlay(player_, 200, mode), 0) << mode;
    }
    EXPECT_EQ(GWAnimGetSequence(player_), GWANIMSEQNONE);
    EXPECT_TRUE(running(player_).empty());
}

// No update runs between the two calls, so the removal finds the blend at its very start, and
// begun from a clump that was playing nothing. The walk looks for rotations and translations
// separately, as a frame can carry either under the name "blend".
TEST_F(NamedTest, RemovingAClumpTakesItsBlendSequencesOffEvenMidBlend) {
    GWAnimPlay(player_, run, GWANIMPLAY_BLEND);
    EXPECT_EQ(GWAnimClumpRemove(player_), 1);
    EXPECT_EQ(GWAnimClumpCount(), 0);
    RwInt32 blends = 0;
    struct Walk {
        static RwFrame *visit(RwFrame *frame, void *data) {
            if (RpAnimFrameGetRotationSequence(frame, "blend") != nullptr) ++*(RwInt32 *)data;
            if (RpAnimFrameGetTranslationSequence(frame, "blend") != nullptr) ++*(RwInt32 *)data;
            RwFrameForAllChildren(frame, visit, data);
            return frame;
        }
    };
    RwFrameForAllChildren(RpClumpGetFrame(player_), Walk::visit, &blends);
    EXPECT_EQ(blends, 0);
}

// Records move down when one before them goes; two clumps blending at once
// each end at their own target.
TEST_F(NamedTest, ClumpsKeepTheirOwnRecordsAndBlendTargets) {
    RpClump *second = GWModelGetClump(GWModelLoad("models\\P001IG.dff"));
    RpClump *third = GWModelGetClump(GWModelLoad("models\\P001IG.dff"));
    GWAnimClumpInit(second, "P001IG", 1);
    GWAnimClumpInit(third, "P001IG", 1);
    GWAnimSetStep(third, 0.25f);
    GWAnimSetStep(second, 0.25f);
    GWAnimPlay(second, overhead, GWANIMPLAY_BLEND);
    GWAnimPlay(third, swing, GWANIMPLAY_BLEND);
    GWAnimClumpRemove(player_);
    EXPECT_EQ(GWAnimClumpGet(0)->clump, second);
    EXPECT_EQ(GWAnimClumpGet(1)->clump, third);
    Updates(5);
    EXPECT_EQ(GWAnimGetSequence(second), overhead);
    EXPECT_EQ(GWAnimGetSequence(third), swing);
    EXPECT_EQ(GWAnimGetStep(third), 0.25f);
}

// ---- Range mode ---------------------------------------------------------------------

// Gives every frame below the root a "default" rotation of 11 keys half a
// second apart (five seconds), turning 10 degrees a key about x.
RwFrame *addDefault(RwFrame *frame, void *) {
    // Eleven keys need ten interpolators, one for each gap, and ten gaps of 0.5 s make the five
    // seconds.
    RpAnimSequence *sequence = RpAnimSequenceCreate("default", rpANIMSEQUENCEROTATE, 11, 10);
    for (RwInt32 k = 0; k < 11; k++) {
        // A quaternion holds half the angle, hence 5 degrees a key for a turn of 10. Key 4, at 2.0
        // s, gets half = 20 degrees and so turns 40.
        double half = k * 5.0 * pi / 180.0;
        RpQuat quat = {(RwReal)std::sin(half), 0.0f, 0.0f, (RwReal)std::cos(half)};
        RpAnimSequenceSetRotateKey(sequence, k, &quat);
        if (k > 0) RpAnimSequenceSetInterpolator(sequence, k - 1, k - 1, k, 0.5f);
    }
    RpAnimFrameAddSequence(frame, sequence);
    // Gives up the creator's hold after the frame has taken the sequence; the frame goes on using
    // it, as the range tests play it later.
    RpAnimSequenceDestroy(sequence);
    RwFrameForAllChildren(frame, addDefault, nullptr);
    return frame;
}

// Starts and ends are frame numbers at 30 a second. Range 3 has no end and [MANY] has neither
// starts nor ends, which exercises the defaults: a missing end counts as frame 100.
const char *const rangesIni =
    "[P001R]\r\n"
    "SequenceCount=4\r\n"
    "SequenceStart0=0\r\nSequenceEnd0=15\r\n"
    "SequenceStart1=15\r\nSequenceEnd1=30\r\n"
    "SequenceStart2=30\r\nSequenceEnd2=60\r\n"
    "SequenceStart3=60\r\n"
    "[MANY]\r\n"
    "SequenceCount=40\r\n";

class RangeTest : public AnimTest {
protected:
    // The "default" sequences and the INI are in place before the clump is registered. The last
    // argument, 0, chooses range mode, where numbers stand for the INI's ranges instead of
    // sequence names.
    void SetUp() override {
        AnimTest::SetUp();
        RwFrameForAllChildren(RpClumpGetFrame(player_), addDefault, nullptr);
        Write("DFFANIMS.INI", rangesIni);
        ASSERT_EQ(GWAnimClumpInit(player_, "P001R", 0), player_);
    }
};

// Frame 15 becomes 15 / 30 = 0.5 s and 60 becomes 2.0 s, both exact in a float. Range 3 ends at
// the default frame, 100 / 30 = 3.3333 s.
TEST_F(RangeTest, RangesComeFromTheIniInFramesOfAThirtiethOfASecond) {
    const GWAnimClump *record = Record();
    EXPECT_EQ(record->named, 0u);
    ASSERT_EQ(record->rangeCount, 4);
    EXPECT_EQ(record->ranges[1].start, 0.5f);
    EXPECT_EQ(record->ranges[2].start, 1.0f);
    EXPECT_EQ(record->ranges[2].end, 2.0f);
    EXPECT_EQ(record->ranges[3].start, 2.0f);
    EXPECT_NEAR(record->ranges[3].end, 3.3333f, 1e-4f);
    // A section holding too many takes sixteen; a missing one none.
    RpClump *many = GWModelGetClump(GWModelLoad("models\\P001IG.dff"));
    RpClump *none = GWModelGetClump(GWModelLoad("models\\P001IG.dff"));
    GWAnimClumpInit(many, "MANY", 0);
    GWAnimClumpInit(none, "NOSUCH", 0);
    // The count of 40 is cut to the table's size, so index 15 is the last valid range. With a
    // count of 0 even number 0 is refused.
    EXPECT_EQ(GWAnimClumpGet(1)->rangeCount, GWANIMMAXRANGES);
    EXPECT_EQ(GWAnimClumpGet(1)->ranges[15].end, (RwReal)(100 / 30.0));
    EXPECT_EQ(GWAnimClumpGet(2)->rangeCount, 0);
    EXPECT_EQ(GWAnimPlay(none, 0, GWANIMPLAY_QUEUE), 0);
    EXPECT_EQ(GWAnimGetSequence(none), GWANIMSEQNONE);
}

// Range 2 runs from 1.0 to 2.0 s. The update that lands on 2.0 stays there; the next would give
// 2.25 and goes back to 1.0, dropping the 0.25 it went over.
TEST_F(RangeTest, ARangeGoesOnAtItsEndAndRestartsAboveIt) {
    GWAnimSetStep(player_, 0.25f);
    EXPECT_EQ(GWAnimPlay(player_, 2, GWANIMPLAY_CUT), 1);
    EXPECT_EQ(Record()->time, 1.0f);
    EXPECT_EQ(running(player_), std::vector<std::string>{"default"});
    const RwReal times[] = {1.25f, 1.5f, 1.75f, 2.0f, 1.0f, 1.25f};
    for (RwReal want : times) {
        GWAnimUpdate();
        EXPECT_EQ(Record()->time, want);
        EXPECT_EQ(GWAnimGetSequence(player_), 2);
        EXPECT_TRUE(skinIsCurrent(player_)) << want;
    }
}

// Range 1 runs from 0.5 to 1.0 s, so two updates land on its end and the third goes past it. Range
// 3 then starts at exactly 2.0 s, without the surplus of 0.25.
TEST_F(RangeTest, QueuedRangesFollowWhenTheCurrentOneEnds) {
    GWAnimSetStep(player_, 0.25f);
    EXPECT_EQ(GWAnimPlay(player_, 1, GWANIMPLAY_QUEUE), 1);
    EXPECT_EQ(GWAnimGetSequence(player_), 1);
    EXPECT_EQ(Record()->time, 0.5f);
    EXPECT_EQ(GWAnimPlay(player_, 3, GWANIMPLAY_QUEUE), 1);
    Updates(2);  // 1.0: the end of range 1
    EXPECT_EQ(GWAnimGetSequence(player_), 1);
    Updates(1);
    EXPECT_EQ(GWAnimGetSequence(player_), 3);
    EXPECT_EQ(Record()->time, 2.0f);
    EXPECT_EQ(Record()->queueCount, 0);
}

// Unlike in named mode, the blend is over in the update that reaches 1.0, the fourth, and not in
// the one after. That update puts the bones at the range's start and leaves the skin one pose
// behind.
TEST_F(RangeTest, ABlendEndsAtTheTargetsStartWithoutASkinUpdateInThatFrame) {
    GWAnimSetStep(player_, 0.25f);
    GWAnimPlay(player_, 0, GWANIMPLAY_CUT);
    Updates(1);
    // The pose at the start of range 3, for comparison.
    RpClump *reference = GWModelGetClump(GWModelLoad("models\\P001IG.dff"));
    // The sequences belong to the frames of one clump, so a newly loaded one needs its own before
    // it can play the range.
    RwFrameForAllChildren(RpClumpGetFrame(reference), addDefault, nullptr);
    GWAnimClumpInit(reference, "P001R", 0);
    GWAnimSetStep(reference, 0.0f);
    GWAnimPlay(reference, 3, GWANIMPLAY_CUT);
    std::vector<RpQuat> rangeStart = framePose(reference);
    EXPECT_EQ(GWAnimPlay(player_, 3, GWANIMPLAY_BLEND), 1);
    EXPECT_EQ(GWAnimGetSequence(player_), GWANIMSEQBLEND);
    for (int update = 0; update < 3; update++) {
        GWAnimUpdate();
        EXPECT_EQ(GWAnimGetSequence(player_), GWANIMSEQBLEND);
        EXPECT_TRUE(skinIsCurrent(player_)) << update;
    }
    GWAnimUpdate();  // 1.0
    EXPECT_EQ(GWAnimGetSequence(player_), 3);
    EXPECT_EQ(Record()->time, 2.0f);
    expectPose(framePose(player_), rangeStart, "blend end");
    EXPECT_FALSE(skinIsCurrent(player_));
    EXPECT_EQ(running(player_), std::vector<std::string>{"default"});
}

// Range 1 starts at key 1 (0.5 s, 10 degrees) and range 3 at key 4 (2.0 s, 40 degrees). One update
// of 0.5 s is half of the one-second blend, and 10 + (40 - 10) / 2 = 25 degrees.
TEST_F(RangeTest, TheBlendCarriesTheFramesFromWhereTheyAreToTheRangeStart) {
    GWAnimSetStep(player_, 0.5f);
    GWAnimPlay(player_, 1, GWANIMPLAY_CUT);  // 10 degrees a key from 0.5 s: 10 degrees
    std::vector<RpQuat> from = framePose(player_);
    GWAnimPlay(player_, 3, GWANIMPLAY_BLEND);  // range 3 starts at 2.0 s: 40 degrees
    std::vector<RpQuat> halfway = framePose(player_);
    expectPose(halfway, from, "blend start");
    GWAnimUpdate();
    // Half a second into the blend: 25 degrees about x on every frame.
    const double half = 25.0 * 0.5 * pi / 180.0;
    // One quaternion for each frame, since addDefault gave all of them the same turn; 25 degrees
    // makes about (0.216, 0, 0, 0.976).
    std::vector<RpQuat> want(from.size(), RpQuat{(RwReal)std::sin(half), 0, 0, (RwReal)std::cos(half)});
    expectPose(framePose(player_), want, "half way");
}

// ---- Capacities ---------------------------------------------------------------------

RpClump *makeBareClump(RwInt32 sequences) {
    RpClump *clump = RpClumpCreate();
    RwFrame *root = RwFrameCreate();
    RwFrame *child = RwFrameCreate();
    RwFrameAddChild(root, child);
    RpClumpSetFrame(clump, root);
    for (RwInt32 s = 0; s < sequences; s++) {
        // Names must differ for each sequence to count as one of its own: s0, s1 and so on.
        std::string name = "s" + std::to_string(s);
        RpAnimSequence *sequence = RpAnimSequenceCreate(name.c_str(), rpANIMSEQUENCETRANSLATE, 2, 1);
        RwV3d zero = {0, 0, 0};
        RpAnimSequenceSetTranslateKey(sequence, 0, &zero);
        RpAnimSequenceSetTranslateKey(sequence, 1, &zero);
        RpAnimSequenceSetInterpolator(sequence, 0, 0, 1, 1.0f);
        RpAnimFrameAddSequence(child, sequence);
        RpAnimSequenceDestroy(sequence);
    }
    return clump;
}

// Uses TablesTest directly, without a player, so the first bare clump gets record 0 and the table
// is filled from empty.
TEST_F(TablesTest, AnimatedClumpTablesStayWithinTheirCapacities) {
    // 200 sequence names: the first 128 are numbered.
    RpClump *named = makeBareClump(200);
    ASSERT_EQ(GWAnimClumpInit(named, "X", 1), named);
    EXPECT_EQ(GWAnimClumpGet(0)->nameCount, GWANIMMAXNAMES);
    EXPECT_EQ(GWAnimClumpGet(0)->names[127][0], 's');
    EXPECT_EQ(GWAnimPlay(named, 127, GWANIMPLAY_CUT), 1);
    EXPECT_EQ(GWAnimPlay(named, 128, GWANIMPLAY_CUT), 0);
    // 33 queued numbers: 32 wait.
    for (int i = 0; i < 40; i++) EXPECT_EQ(GWAnimPlay(named, 1, GWANIMPLAY_QUEUE), 1);
    EXPECT_EQ(GWAnimClumpGet(0)->queueCount, GWANIMMAXQUEUE);
    // The table holds 32 clumps; a 33rd is refused.
    std::vector<RpClump *> clumps = {named};
    for (int i = 1; i < GWANIMMAXCLUMPS; i++) {
        clumps.push_back(makeBareClump(1));
        ASSERT_EQ(GWAnimClumpInit(clumps.back(), "X", 0), clumps.back()) << i;
    }
    RpClump *extra = makeBareClump(1);
    EXPECT_EQ(GWAnimClumpInit(extra, "X", 0), nullptr);
    EXPECT_EQ(GWAnimClumpCount(), GWANIMMAXCLUMPS);
    // One update over a full table, with clumps that have sequences but neither ranges nor a skin.
    GWAnimUpdate();
    for (RpClump *clump : clumps) {
        // Removal comes before destruction, or the table would keep a pointer to a freed clump.
        // `extra` was refused a record and needs none.
        EXPECT_EQ(GWAnimClumpRemove(clump), 1);
        RpClumpDestroy(clump);
    }
    EXPECT_EQ(GWAnimClumpCount(), 0);
    RpClumpDestroy(extra);
}

}  // namespace

// ---- The frame pump -------------------------------------------------------------------

struct AnimPumpSeen {
    // Positions and time are copied during the poll, because the pump goes on changing the
    // originals before the test can look at them.
    RwV3d object;
    RwReal animTime;
    RwV3d camera;
    int calls;
} animPumpSeen;
// The callback's parameters have no room for the test's own data, so the ids reach it through
// these globals. They must be set before the pump runs.
GWObjId pumpObject;
GWCamId pumpCamera;

// Runs inside RsFramePump at its input poll and records how far the turn has got by then. The
// count lets the test tell one call from none, when the fields would still be zero.
void GWCDECL seeTheTurn(RwUInt8 *, RwUInt8 *) {
    animPumpSeen.object = RwFrameGetMatrix(RpClumpGetFrame(GWObjGetClump(pumpObject)))->pos;
    animPumpSeen.animTime = GWAnimClumpGet(0)->time;
    animPumpSeen.camera = RwFrameGetMatrix(RwCameraGetFrame(GWCameraTable[pumpCamera].camera))->pos;
    animPumpSeen.calls++;
}

// One pump moves the object by its velocity, 1 along x, and the animation by one step of 0.01 s.
// The callback sees both done while the camera still stands where it was; the camera has caught up
// once the pump returns.
TEST_F(NamedTest, ThePumpMovesAndAnimatesBeforeTheInputAndAttachesAfterIt) {
    GWAnimPlay(player_, run, GWANIMPLAY_CUT);
    pumpObject = GWObjCreate(0);
    pumpCamera = GWCamCreate();
    RwV3d start = {0, 0, 0}, velocity = {1, 0, 0};
    GWObjSetMotionPos(pumpObject, &start);
    GWObjSetVelocity(pumpObject, &velocity);
    GWObjSetMotion(pumpObject, 1);
    GWCamAttach(pumpCamera, pumpObject);
    RwV3d cameraBefore = RwFrameGetMatrix(RwCameraGetFrame(GWCameraTable[pumpCamera].camera))->pos;
    animPumpSeen = {};
    GWUSRISetCallback(seeTheTurn);
    RsFramePump();
    // Taken off again so that pumps in later tests do not call into this one's ids.
    GWUSRISetCallback(nullptr);
    ASSERT_EQ(animPumpSeen.calls, 1);
    // Motion positions count from the world's origin, while frame matrices hold world positions,
    // so the origin is added to what is expected.
    const RwV3d origin = *RpWorldGetOrigin(GWWorld);
    EXPECT_EQ(animPumpSeen.object.x, origin.x + 1.0f);  // moved before the poll
    EXPECT_EQ(animPumpSeen.animTime, 0.01f);            // animated before the poll
    EXPECT_EQ(animPumpSeen.camera.x, cameraBefore.x);   // attached after it
    RwV3d cameraAfter = RwFrameGetMatrix(RwCameraGetFrame(GWCameraTable[pumpCamera].camera))->pos;
    EXPECT_EQ(cameraAfter.x, origin.x + 1.0f);
}
