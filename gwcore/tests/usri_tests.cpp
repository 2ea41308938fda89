// The input layer on the headless platform: edges and states from scripted
// keyboard and joystick readings, focus changes, failed reads, and the
// frame clock on the fake clock.
#include <cstring>

#include "gwtest.h"

namespace {

using gwtest::Frame;

// One callback's view of the keys, indexed by GWUSRIKey. An edge is 1 on the frame a key goes
// down, 2 on the frame it comes up and 0 otherwise; a held keyboard key has state 0x80, a joystick
// key 1.
struct Seen {
    RwUInt8 state[256];
    RwUInt8 edge[256];
};
// Shared by all tests of the file, so each fixture or test must clear it before counting frames.
std::vector<Seen> seen;

// Copies both arrays, so that each frame can still be compared after later frames have been
// polled.
void GWCDECL keepArrays(RwUInt8 *state, RwUInt8 *edge) {
    Seen frame;
    std::memcpy(frame.state, state, 256);
    std::memcpy(frame.edge, edge, 256);
    seen.push_back(frame);
}

class InputTest : public gwtest::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        seen.clear();
        GWUSRISetCallback(keepArrays);
    }
    // Runs the frames, one pump turn each, after a first empty turn in which
    // the keyboard, not yet acquired, acquires.
    void Play(std::vector<GWHeadlessFrame> frames) {
        // The vector is a copy, so the caller's frame count stays as it was. After the extra turn
        // is erased below, seen[i] belongs to the caller's frames[i].
        frames.insert(frames.begin(), Frame());
        ASSERT_TRUE(GWHeadlessSetScript(frames.data(), (RwInt32)frames.size()));
        seen.clear();
        for (size_t i = 0; i < frames.size(); i++) RsFramePump();
        // With input shut down the callback records nothing, and erasing from an empty vector
        // would be undefined.
        if (!seen.empty()) seen.erase(seen.begin());
    }
};

// Two numberings of the same key: Return indexes the scripted keyboard reading, ReturnKey the
// state and edge arrays.
const int Return = 0x1C;
const GWUSRIKey ReturnKey = 44;

TEST_F(InputTest, AKeyHeldThreeFramesIsPressedOnceAndReleasedOnce) {
    Play({Frame({Return}), Frame({Return}), Frame({Return}), Frame(), Frame()});
    ASSERT_EQ(seen.size(), 5u);
    const RwUInt8 edges[] = {1, 0, 0, 2, 0};
    const RwUInt8 states[] = {0x80, 0x80, 0x80, 0, 0};
    for (size_t i = 0; i < 5; i++) {
        EXPECT_EQ(seen[i].edge[ReturnKey], edges[i]) << "frame " << i;
        EXPECT_EQ(seen[i].state[ReturnKey], states[i]) << "frame " << i;
    }
}

TEST_F(InputTest, ArrowKeysLandOnTheirOwnCodes) {
    // Scan code 0xC8 arrives as key 3 and 0xCB as key 1. The second frame keeps 0xC8 down and lets
    // 0xCB go, so key 1 gets the release edge while key 3 stays held.
    Play({Frame({0xC8, 0xCB}), Frame({0xC8})});
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].edge[3], 1);
    EXPECT_EQ(seen[0].edge[1], 1);
    EXPECT_EQ(seen[1].edge[1], 2);
    EXPECT_EQ(seen[1].state[3], 0x80);
}

class JoystickTest : public InputTest {
protected:
    GWHeadlessConfig Config() override {
        GWHeadlessConfig config = GWHeadlessDefaultConfig();
        config.joystick = 1;
        return config;
    }
};

// A negative button leaves all buttons up; otherwise the number is an index into the reading's
// button array.
GWHeadlessFrame joystickFrame(RwInt32 x, RwInt32 y, int button) {
    GWHeadlessFrame frame = Frame();
    frame.joystick.x = x;
    frame.joystick.y = y;
    if (button >= 0) frame.joystick.buttons[button] = 0x80;
    return frame;
}

TEST_F(JoystickTest, AxesAndButtonsSetStatesOnly) {
    // Entry i is the key code of joystick button i; the codes do not follow the button order.
    const GWUSRIKey buttonKeys[8] = {120, 117, 119, 118, 123, 124, 121, 122};
    std::vector<GWHeadlessFrame> frames;
    for (int button = 0; button < 8; button++) frames.push_back(joystickFrame(0, 0, button));
    frames.push_back(joystickFrame(-1000, 0, -1));
    frames.push_back(joystickFrame(1000, 0, -1));
    frames.push_back(joystickFrame(0, -500, -1));
    frames.push_back(joystickFrame(0, 500, -1));
    frames.push_back(joystickFrame(0, 0, 8));  // buttons past the eighth are not keys
    Play(frames);
    ASSERT_EQ(seen.size(), frames.size());
    for (int button = 0; button < 8; button++) {
        for (int other = 0; other < 8; other++) {
            EXPECT_EQ(seen[button].state[buttonKeys[other]], other == button ? 1 : 0)
                << "button " << button << ", key of button " << other;
        }
    }
    const GWUSRIKey axisKeys[4] = {GWUSRIKEY_JOYLEFT, GWUSRIKEY_JOYRIGHT, GWUSRIKEY_JOYUP,
                                   GWUSRIKEY_JOYDOWN};
    for (int axis = 0; axis < 4; axis++) {
        for (int key = 0; key < 4; key++) {
            // The eight button frames come first, so the axis frames start at index 8, in the
            // order of axisKeys: negative x is left, positive x right, negative y up, positive y
            // down.
            EXPECT_EQ(seen[8 + axis].state[axisKeys[key]], key == axis ? 1 : 0);
        }
    }
    for (const Seen &frame : seen) {
        for (int key = 113; key <= 124; key++) EXPECT_EQ(frame.edge[key], 0);
    }
    for (int key = 113; key <= 124; key++) EXPECT_EQ(seen.back().state[key], 0);
}

TEST_F(InputTest, WithoutAJoystickItsKeysStayZero) {
    Play({joystickFrame(-1000, 1000, 0), joystickFrame(0, 0, 3)});
    for (const Seen &frame : seen) {
        for (int key = 113; key <= 124; key++) EXPECT_EQ(frame.state[key], 0);
    }
}

TEST_F(JoystickTest, AFailedReadThatCannotReacquireSkipsTheJoystickAndLeavesNoEdge) {
    // The failing frame also carries a stick deflection and button 0, so that a joystick read by
    // mistake would show up as JOYLEFT or key 120.
    GWHeadlessFrame failing = joystickFrame(-1000, 0, 0);
    for (int code : {Return}) failing.keys[code] = 0x80;
    failing.flags = GWHEADLESS_READFAILS | GWHEADLESS_ACQUIREFAILS;
    Play({Frame({Return}), failing, Frame({Return}), Frame()});
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].edge[ReturnKey], 1);
    // The failed frame: no edge repeated, the state kept, the joystick unread.
    EXPECT_EQ(seen[1].edge[ReturnKey], 0);
    EXPECT_EQ(seen[1].state[ReturnKey], 0x80);
    EXPECT_EQ(seen[1].state[GWUSRIKEY_JOYLEFT], 0);
    EXPECT_EQ(seen[1].state[120], 0);
    // Return counts as held through the failed frame, so reading it down again is no new press;
    // the release edge comes only with the empty last frame.
    EXPECT_EQ(seen[2].edge[ReturnKey], 0);
    EXPECT_EQ(seen[3].edge[ReturnKey], 2);
}

TEST_F(JoystickTest, AFailedReadThatReacquiresGoesOnWithTheLastBuffer) {
    GWHeadlessFrame failing = joystickFrame(-1000, 0, -1);
    // Return is down in the script here, but the failed read does not deliver it: its press edge
    // appears one frame later, while the joystick is already read in this one.
    failing.keys[Return] = 0x80;
    failing.flags = GWHEADLESS_READFAILS;
    Play({Frame(), failing, Frame({Return})});
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[1].edge[ReturnKey], 0);
    EXPECT_EQ(seen[1].state[GWUSRIKEY_JOYLEFT], 1);
    EXPECT_EQ(seen[2].edge[ReturnKey], 1);
}

TEST_F(JoystickTest, FocusLossUnacquiresJoystickThenKeyboardAndGainAcquiresKeyboardFirst) {
    Play({Frame()});
    GWHeadlessClearDeviceCalls();
    Play({Frame({}, GWHEADLESS_FOCUSLOST)});
    std::string lost = GWHeadlessDeviceCalls();
    // The empty first turn of Play, then the loss: unacquire both, and a
    // read that cannot re-acquire while unfocused.
    EXPECT_EQ(lost.substr(lost.size() - 3), "jkK") << lost;
    GWHeadlessClearDeviceCalls();
    // The script is set directly because Play would put an empty turn first, and its device calls
    // would then lead the log.
    GWHeadlessFrame gain = Frame({Return}, GWHEADLESS_FOCUSGAINED);
    ASSERT_TRUE(GWHeadlessSetScript(&gain, 1));
    seen.clear();
    RsFramePump();
    EXPECT_EQ(std::string(GWHeadlessDeviceCalls()).substr(0, 2), "KJ");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].edge[ReturnKey], 1);
}

TEST_F(InputTest, AKeyHeldWhileTheFocusGoesIsNotPressedAgain) {
    // No frame gives the focus back, so the last three all run without it. The state keeps its
    // last value and neither a second press nor a release is reported.
    Play({Frame({Return}), Frame({Return}, GWHEADLESS_FOCUSLOST), Frame({Return}), Frame({Return})});
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].edge[ReturnKey], 1);
    for (size_t i = 1; i < seen.size(); i++) {
        EXPECT_EQ(seen[i].edge[ReturnKey], 0) << "frame " << i;
        EXPECT_EQ(seen[i].state[ReturnKey], 0x80) << "frame " << i;
    }
}

TEST_F(InputTest, AfterShutdownOnlyTheClockRuns) {
    GWUSRIShutdown();
    Play({Frame({Return}), Frame()});
    EXPECT_TRUE(seen.empty());
    EXPECT_GE(GWTimeGetFrameMs(), 9u);
}

// ---- Frame clock -----------------------------------------------------------------

TEST_F(InputTest, EveryFrameLastsAtLeastNineMilliseconds) {
    // The values lie on both sides of the 9 ms limit: 3 ms of work is padded to at least 9, while
    // 25 ms must be counted in full.
    for (RwUInt32 work : {0u, 3u, 8u, 9u, 25u}) {
        GWHeadlessSetFrameWork(work);
        for (int turn = 0; turn < 20; turn++) {
            RwUInt32 before = GWHeadlessClock();
            RsFramePump();
            EXPECT_GE(GWTimeGetFrameMs(), 9u) << "work " << work;
            EXPECT_GE(GWTimeGetFrameMs(), work) << "work " << work;
            EXPECT_GE(GWHeadlessClock() - before, 9u);
        }
    }
}

TEST_F(InputTest, TheTestClockCountsTheSameTimeForEveryFrame) {
    // However long a frame's work takes, each counts the fixed time; the
    // limiter still waits, and 0 brings the measured time back.
    GWTimeSetFixedFrameMs(20);
    // Even 400 ms of work is reported as 20, although the clock itself moves on by the real time.
    for (RwUInt32 work : {0u, 9u, 25u, 400u}) {
        GWHeadlessSetFrameWork(work);
        RwUInt32 before = GWHeadlessClock();
        RsFramePump();
        EXPECT_EQ(GWTimeGetFrameMs(), 20u) << "work " << work;
        EXPECT_GE(GWHeadlessClock() - before, 9u) << "work " << work;
    }
    GWTimeSetFixedFrameMs(0);
    GWHeadlessSetFrameWork(400);
    RsFramePump();
    EXPECT_GE(GWTimeGetFrameMs(), 400u);
}

TEST_F(InputTest, TheFrameRateIsTheRunningAverage) {
    for (int turn = 0; turn < 1000; turn++) RsFramePump();
    // Frames of 9 ms: about 111 a second, never more.
    EXPECT_GT(GWTimeGetFPS(), 105.0f);
    EXPECT_LT(GWTimeGetFPS(), 111.5f);
}

TEST_F(InputTest, TheLimiterSpinsAcrossTheClockWrap) {
    // The clock stands 16 ms before the 32-bit wrap, and five turns of at least 9 ms pass it.
    // Elapsed time must come from unsigned subtraction: from 0xFFFFFFF9 to 2 is 9 ms. The upper
    // bound catches a huge difference. The first poll is not checked, since its frame spans the
    // jump of the clock.
    GWHeadlessSetClock(0xFFFFFFF0u);
    GWUSRIPoll();
    for (int turn = 0; turn < 5; turn++) {
        GWUSRIPoll();
        EXPECT_GE(GWTimeGetFrameMs(), 9u);
        EXPECT_LT(GWTimeGetFrameMs(), 20u);
    }
}

TEST_F(InputTest, TheFrameCounterRestartsAfterTwoHundredMillionFrames) {
    // The counter still reaches 200000000; the poll after that sets it to 0. The next one counts 1
    // and takes the start time anew, from the clock as it stood before that poll.
    GWUSRI.frameCounter = 199999999u;
    GWUSRIPoll();
    EXPECT_EQ(GWUSRI.frameCounter, 200000000u);
    GWUSRIPoll();
    EXPECT_EQ(GWUSRI.frameCounter, 0u);
    RwUInt32 now = GWHeadlessClock();
    GWUSRIPoll();
    EXPECT_EQ(GWUSRI.frameCounter, 1u);
    EXPECT_EQ(GWUSRI.startTime, now);
}

// The period is 1000 / rate in whole milliseconds: 60 gives 16, 30 gives 33 and 255 gives 3. A
// rate of 0 is stored but leaves the running timer at its last period.
TEST_F(InputTest, TheRateSetsTheTimerAndZeroKeepsIt) {
    EXPECT_EQ(GWHeadlessTimerPeriod(), 16u);  // set at input start
    GWUSRISetRate(60);
    EXPECT_EQ(GWHeadlessTimerPeriod(), 16u);
    GWUSRISetRate(30);
    EXPECT_EQ(GWHeadlessTimerPeriod(), 33u);
    GWUSRISetRate(0);
    EXPECT_EQ(GWHeadlessTimerPeriod(), 33u);
    EXPECT_EQ(GWUSRI.rate, 0);
    GWUSRISetRate(255);
    EXPECT_EQ(GWHeadlessTimerPeriod(), 3u);
}

// Derives from HeadlessTest directly, so no callback is installed and seen is not cleared before
// the test body.
class FailingInputTest : public gwtest::HeadlessTest {
protected:
    GWHeadlessConfig Config() override {
        GWHeadlessConfig config = GWHeadlessDefaultConfig();
        config.inputFails = 1;
        return config;
    }
};

TEST_F(FailingInputTest, WithoutInputTheBoxShowsAndNoTimerRuns) {
    ASSERT_EQ(GWHeadlessMessageCount(), 1);
    EXPECT_STREQ(GWHeadlessGetMessage(0)->text, "Error initializing GWUSRI");
    EXPECT_STREQ(GWHeadlessGetMessage(0)->caption, "GWUSRI");
    EXPECT_EQ(GWHeadlessGetMessage(0)->kind, rsMESSAGESTOP);
    EXPECT_EQ(GWHeadlessTimerPeriod(), 0u);
    // Setting a rate must not start a timer when the input start has failed.
    GWUSRISetRate(60);
    EXPECT_EQ(GWHeadlessTimerPeriod(), 0u);
    seen.clear();
    GWUSRISetCallback(keepArrays);
    RsFramePump();
    // The callback still runs once per pump turn, even though no input device was set up.
    EXPECT_EQ(seen.size(), 1u);
}

}  // namespace
