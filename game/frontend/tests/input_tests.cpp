// The input callback and the default bindings.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <limits>
#include <random>
#include <vector>

#include "feloop.h"
#include "femenu.h"
#include "fescreens.h"
#include "fetables.h"
#include "match.h"

namespace {

// The two 256-entry key tables FeInputCallback takes, indexed by key code. press() marks a key as
// down and newly pressed, hold() as down with no new press, which is the difference between a menu
// flag and a player flag. Both return the object, so a call can be built in one expression.
struct Keys {
    RwUInt8 state[256] = {};
    RwUInt8 edge[256] = {};
    Keys &press(std::initializer_list<int> codes) {
        for (int c : codes) state[c] = edge[c] = 1;
        return *this;
    }
    Keys &hold(std::initializer_list<int> codes) {
        for (int c : codes) state[c] = 1;
        return *this;
    }
};

// Puts the globals the callback reads and writes into a known state before each test: default
// bindings, two human players, and a poll count of 0 with a flush pending.
class Input : public ::testing::Test {
protected:
    void SetUp() override {
        std::memset(PlayerRecord, 0, sizeof PlayerRecord);
        std::memset(MenuInput, 0, sizeof MenuInput);
        CpuControlled[0] = CpuControlled[1] = 0;
        FeSetDefaultKeys();
        // Mode 1 is the menus and mode 0 a match. TearDown puts back 1 because the mode is a
        // global that outlives the fixture.
        FeInputMode = 1;
        FeInputFlush = 1;
        FePollCount = 0;
        FeLastKey = 0;
        FeScreenSeen = 1;
    }
    void TearDown() override { FeInputMode = 1; }
    // Calls the callback until the menu keys count (41 calls since a reset).
    static void settle() {
        // Stops with the count at 40, so the caller's next call is the 41st, the first whose menu
        // keys act. The pending flush is used up on the way.
        Keys none;
        while (FePollCount < 40) FeInputCallback(none.state, none.edge);
    }
    // Takes its keys by value, so a flush clears the copy. A test that checks the clearing must
    // pass its own arrays to FeInputCallback.
    static void call(Keys keys) { FeInputCallback(keys.state, keys.edge); }
};

TEST_F(Input, DefaultBindings) {
    // A key's position is the index of the flag it sets: 98 is entry 4 of player 1's keys and so
    // sets input[4].
    const RwUInt8 p1[6] = {3, 4, 1, 2, 98, 99}, p2[6] = {52, 66, 67, 68, 69, 56};
    const RwUInt8 menu[8] = {3, 4, 1, 2, 44, 30, 41, 17};
    EXPECT_EQ(std::memcmp(PlayerRecord[0].keys.keys, p1, 6), 0);
    EXPECT_EQ(std::memcmp(PlayerRecord[1].keys.keys, p2, 6), 0);
    EXPECT_EQ(std::memcmp(FeMenuKeys, menu, 8), 0);
}

TEST_F(Input, MenuFlags) {
    struct Case {
        const char *what;
        RwInt32 mode;
        std::vector<int> pressed;
        std::vector<int> flags;  // MenuInput flags set
        // Whether the call puts FePollCount back to 0, which starts another quiet period, instead
        // of counting on to 41.
        bool resetsCount;
    } cases[] = {
        {"menu up", 1, {3}, {MENU_UP}, false},
        {"menu left, right", 1, {1, 2}, {MENU_LEFT, MENU_RIGHT}, false},
        {"menu return and backspace", 1, {44, 30}, {MENU_CONFIRM, MENU_BACK}, false},
        {"menu escape is back", 1, {17}, {MENU_BACK}, false},
        {"menu P is nothing", 1, {41}, {}, false},
        {"match up, down, return", 0, {3, 4, 44}, {MENU_UP, MENU_DOWN, MENU_CONFIRM}, false},
        {"match left, right, back are nothing", 0, {1, 2, 30}, {}, false},
        {"match escape pauses", 0, {17}, {MENU_PAUSE}, true},
        {"match P overlays", 0, {41}, {MENU_OVERLAY}, true},
    };
    for (const Case &c : cases) {
        // With no flush pending and the count at 40, the single call below is the 41st, so its
        // keys are neither cleared nor ignored.
        FeInputFlush = 0;
        FePollCount = 40;
        std::memset(MenuInput, 0, sizeof MenuInput);
        FeInputMode = c.mode;
        Keys keys;
        for (int k : c.pressed) keys.press({k});
        call(keys);
        // Checks all eight flags, so a case with an empty list proves that its key sets nothing.
        for (int flag = 0; flag < 8; flag++) {
            bool expected = std::find(c.flags.begin(), c.flags.end(), flag) != c.flags.end();
            EXPECT_EQ(MenuInput[flag], expected ? 1 : 0) << c.what << " flag " << flag;
        }
        EXPECT_EQ(FePollCount, c.resetsCount ? 0u : 41u) << c.what;
    }
    // Escape is back in the menus whatever the back binding.
    FePollCount = 40;
    std::memset(MenuInput, 0, sizeof MenuInput);
    FeInputMode = 1;
    // The new binding does not leak into the fixture's other tests, as SetUp sets the default keys
    // again.
    FeMenuKeys[MENU_BACK] = 58;
    call(Keys().press({17}));
    EXPECT_EQ(MenuInput[MENU_BACK], 1);
    // A held key without an edge sets no menu flag.
    std::memset(MenuInput, 0, sizeof MenuInput);
    // The count is already 41 here, so the missing edge, not the quiet period, is what keeps the
    // flags at 0.
    call(Keys().hold({3, 44}));
    EXPECT_EQ(MenuInput[MENU_UP] | MenuInput[MENU_CONFIRM], 0);
}

TEST_F(Input, FirstFortyCallsSetNoMenuFlag) {
    for (int call = 1; call <= 41; call++) {
        // Built afresh for each call, because the flush in the first call clears the states it is
        // given.
        Keys keys;
        keys.press({44});
        FeInputCallback(keys.state, keys.edge);
        EXPECT_EQ(MenuInput[MENU_CONFIRM], call == 41 ? 1 : 0) << call;
    }
    // The first call cleared the key states it was given.
    Keys first;
    first.press({44});
    // The count stood at 41, so the 1 expected below shows that a flush restarts it and then
    // counts its own call.
    FeInputFlush = 1;
    FeInputCallback(first.state, first.edge);
    EXPECT_EQ(first.state[44], 0);
    EXPECT_EQ(FeInputFlush, 0);
    EXPECT_EQ(FePollCount, 1u);
    // P or Escape in a match: another 40 quiet calls.
    settle();
    FeInputMode = 0;
    call(Keys().press({41}));
    EXPECT_EQ(FePollCount, 0u);
    std::memset(MenuInput, 0, sizeof MenuInput);
    // These calls take the count from 0 to 40. Had one of the Escapes acted, it would have reset
    // the count, and the call after the loop would not pause.
    for (int i = 0; i < 40; i++) call(Keys().press({17}));
    EXPECT_EQ(MenuInput[MENU_PAUSE], 0);
    call(Keys().press({17}));
    EXPECT_EQ(MenuInput[MENU_PAUSE], 1);
}

TEST_F(Input, PlayerFlags) {
    settle();
    struct Case {
        const char *what;
        RwInt32 mode;
        RwUInt8 cpu;
        std::vector<int> held;
        // Indexed by player, then by flag. Keys 3, 2 and 98 are entries 0, 3 and 4 of player 1's
        // bindings, which gives {1, 0, 0, 1, 1, 0}.
        RwUInt32 expected[2][6];
    } cases[] = {
        {"player 1 arrows and keypad 0", 0, 0, {3, 2, 98}, {{1, 0, 0, 1, 1, 0}, {0, 0, 0, 0, 0, 0}}},
        {"player 2 up with J, down with M", 0, 0, {52, 66}, {{0, 0, 0, 0, 0, 0}, {1, 1, 0, 0, 0, 0}}},
        {"player 2 buttons", 0, 0, {69, 56, 67}, {{0, 0, 0, 0, 0, 0}, {0, 0, 1, 0, 1, 1}}},
        {"menus: no player flag", 1, 0, {3, 98, 52}, {{0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}}},
        {"computer players keep theirs", 0, 1, {3, 52}, {{0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}}},
    };
    for (const Case &c : cases) {
        // Starting from zero, the computer players' case shows that held keys write nothing into
        // their flags.
        std::memset(PlayerRecord[0].input, 0, sizeof PlayerRecord[0].input);
        std::memset(PlayerRecord[1].input, 0, sizeof PlayerRecord[1].input);
        FeInputMode = c.mode;
        CpuControlled[0] = CpuControlled[1] = c.cpu;
        Keys keys;
        for (int k : c.held) keys.hold({k});
        call(keys);
        for (int p = 0; p < 2; p++) {
            for (int f = 0; f < 6; f++) EXPECT_EQ(PlayerRecord[p].input[f], c.expected[p][f]) << c.what << " " << p << f;
        }
    }
    CpuControlled[0] = CpuControlled[1] = 0;
    // In the menus the previous flags take the current ones and the buttons
    // clear, the directions stay; a computer player's flags stay as they are.
    FeInputMode = 1;
    const RwUInt32 before[6] = {1, 0, 1, 0, 1, 1};
    std::memcpy(PlayerRecord[0].input, before, sizeof before);
    std::memcpy(PlayerRecord[1].input, before, sizeof before);
    CpuControlled[1] = 1;
    // Keys 4 and 99 are player 1's flags 1 and 5, and 66 is player 2's flag 1. None of them may
    // turn up in the results.
    call(Keys().hold({4, 99, 66}));
    EXPECT_EQ(std::memcmp(PlayerRecord[0].prevInput, before, sizeof before), 0);
    const RwUInt32 after[6] = {1, 0, 1, 0, 0, 0};
    EXPECT_EQ(std::memcmp(PlayerRecord[0].input, after, sizeof after), 0);
    EXPECT_EQ(std::memcmp(PlayerRecord[1].input, before, sizeof before), 0);
    // before[0] is 1, so a 0 here proves that the computer player's flags were not copied to
    // prevInput.
    EXPECT_EQ(PlayerRecord[1].prevInput[0], 0u);
    CpuControlled[1] = 0;
}

TEST_F(Input, LastKeyIsTheLowestPressedAndStays) {
    // These calls fall within the first forty, so the last key is recorded even while menu keys
    // are ignored.
    call(Keys().press({44, 30, 200}));
    EXPECT_EQ(FeLastKey, 30);
    call(Keys());
    EXPECT_EQ(FeLastKey, 30);
    Keys released;
    released.edge[17] = 2;  // a release is no press
    call(released);
    EXPECT_EQ(FeLastKey, 30);
    // 255 is the last index of the table, so the search must include it.
    call(Keys().press({255}));
    EXPECT_EQ(FeLastKey, 255);
}

TEST(FrameClock, MeanOfTheLastFiveSamples) {
    std::memset(FrameTimeSamples, 0, sizeof FrameTimeSamples);
    // One sample of 20 ms and four zeros average 4 ms: a FrameTime of 0.004 seconds and a
    // FrameRate of 250.
    FeFrameClock(20);
    EXPECT_EQ(FrameTime, 20.0f / 5.0f / 1000.0f);
    EXPECT_EQ(FrameRate, 1.0f / FrameTime);
    // Five new samples push out the 20. The oldest, 10, ends at index 0, and the mean is 190 / 5 =
    // 38 ms.
    for (RwUInt32 ms : {10u, 30u, 40u, 50u, 60u}) FeFrameClock(ms);
    EXPECT_EQ(FrameTimeSamples[0], 10.0f);
    EXPECT_EQ(FrameTime, (10.0f + 30.0f + 40.0f + 50.0f + 60.0f) / 5.0f / 1000.0f);
    // A mean of zero is not special-cased: the rate is 1 / 0 in floating point, which is infinity.
    for (int i = 0; i < 5; i++) FeFrameClock(0);
    EXPECT_EQ(FrameTime, 0.0f);
    EXPECT_EQ(FrameRate, std::numeric_limits<RwReal>::infinity());
}

// Sets or (with an empty value) clears a variable of the environment.
void setVariable(const char *name, const std::string &value) {
#ifdef _WIN32
    _putenv_s(name, value.c_str());
#else
    // setenv with an empty value would leave the variable defined, so clearing it takes unsetenv.
    // On Windows, _putenv_s removes it when given an empty value.
    if (value.empty()) unsetenv(name);
    else setenv(name, value.c_str(), 1);
#endif
}

TEST(Trace, OneLineAPassWithTheMatchWhileItRuns) {
    // A name of its own: builds side by side on one machine run this suite
    // at the same time.
    std::string name = testing::TempDir() + "kzfrontend-trace-" + std::to_string(std::random_device{}()) + ".txt";
    std::remove(name.c_str());
    FeTracePass();  // no file yet: only counted
    setVariable("KZ_TRACE", name);
    FeTraceOpen();
    setVariable("KZ_TRACE", "");
    // Drops the pass counted before the trace was opened, so the first written line is pass 1.
    FePassCount = 0;
    FeState = 5;
    FeSubState = 1;
    FeLanguage = 2;
    // Up and Return pressed while menu keys are still ignored: the trace
    // names both, once.
    RwUInt8 keyState[256] = {}, keyEdge[256] = {};
    keyEdge[3] = keyEdge[44] = 1;
    keyEdge[30] = 2;  // let go: no press
    FeInputFlush = 0;
    FePollCount = 0;
    FeInputCallback(keyState, keyEdge);
    std::memset(MenuInput, 0, sizeof MenuInput);
    FePollCount = 40;  // the last call whose menu keys are ignored
    FeTracePass();
    FeLanguage = 0;
    // Past 40 the line no longer ends in "quiet". The keys are gone too, since the previous line
    // already reported them.
    FePollCount = 41;
    FeState = 6;
    FeMenuItem = 3;
    FeTwoPlayers = 0;
    FeTracePass();
    FeTwoPlayers = 1;
    FeState = 12;
    FeChoosingPlayer = 1;
    FeTracePass();
    FeChoosingPlayer = 0;
    FeState = 13;
    // The trace prints the chosen entry's number, 3, and not its index, 1.
    FeCourtList[1].number = 3;
    FeCourtIndex = 1;
    FeTracePass();
    FeCourtList[1].number = 0;
    FeCourtIndex = 0;
    // With the run flag up, the line also carries the phase, positions, energy and games won.
    Match.runFlag = 1;
    Match.now.phase = 1;
    Match.now.subPhase = 2;
    PlayerRecord[0].pos[0] = 1.5f;
    PlayerRecord[1].pos[2] = -40.0f;
    Hud.energy[0] = 200;
    Hud.energy[1] = 17;
    Hud.won[1] = 3;
    FeState = 20;
    FeSubState = 0;
    FeTracePass();
    Match.paused = 1;
    Match.menuChoice = 1;
    Match.now.phase = 2;
    // Clears the earlier presses, so that the next callback reports 17 alone.
    std::memset(keyEdge, 0, sizeof keyEdge);
    keyEdge[17] = 1;
    FeInputCallback(keyState, keyEdge);
    std::memset(MenuInput, 0, sizeof MenuInput);
    FeTracePass();
    Match.paused = 0;
    Match.menuChoice = 0;
    Match.runFlag = 0;
    FeTraceClose();
    FeTracePass();  // closed: nothing more
    FILE *file = std::fopen(name.c_str(), "r");
    ASSERT_NE(file, nullptr);
    char line[6][256] = {};
    for (auto &text : line) ASSERT_NE(std::fgets(text, sizeof text, file), nullptr);
    // The end of the file after six lines proves that the passes before the open and after the
    // close wrote nothing.
    EXPECT_EQ(std::fgetc(file), EOF);
    std::fclose(file);
    std::remove(name.c_str());
    EXPECT_STREQ(line[0], "pass 1 state 5 sub 1 language 2 keys 3 44 quiet\n");
    EXPECT_STREQ(line[1], "pass 2 state 6 sub 1 item 3 players 1\n");
    EXPECT_STREQ(line[2], "pass 3 state 12 sub 1 choosing 1\n");
    EXPECT_STREQ(line[3], "pass 4 state 13 sub 1 court 3\n");
    EXPECT_STREQ(line[4],
                 "pass 5 state 20 sub 0 phase 1 2 p0 1.50 0.00 0.00 energy 200 won 0 "
                 "p1 0.00 0.00 -40.00 energy 17 won 3\n");
    EXPECT_STREQ(line[5],
                 "pass 6 state 20 sub 0 phase 2 2 p0 1.50 0.00 0.00 energy 200 won 0 "
                 "p1 0.00 0.00 -40.00 energy 17 won 3 choice 1 keys 17\n");
    // Six written passes and the one after FeTraceClose, which still counts.
    EXPECT_EQ(FePassCount, 7u);
    FeState = 0;
    FeSubState = 0;
}

}  // namespace
