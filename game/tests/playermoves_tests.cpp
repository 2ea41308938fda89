// The players' animation roles and scripted moves, headless.
#include <cmath>
#include <functional>

#include "kzcontent.h"
#include "matchtest.h"

namespace {

class PlayerMoves : public gametest::HeadlessGameTest {
protected:
    void SetUp() override {
        HeadlessGameTest::SetUp();
        if (HasFatalFailure()) return;
        matchtest::ResetMatchState();
        MatchFlags = 0x1FFFF;
        FrameTime = 0.01f;
        FrameRate = 100;
    }
};

TEST_F(PlayerMoves, WalkAnswersOneOnlyInAFrameThatSetAllFourFlags) {
    PlayerRecordType &r = PlayerRecord[0];
    for (float &s : r.speed) s = 20.0f;
    // Already on its spot (x 0, z 23 at the positive-z end): at once.
    r.pos[0] = 0;
    r.pos[2] = 23;
    EXPECT_EQ(PlayerWalk(0), 1u);
    EXPECT_EQ(PlayerLapPhase, 0.0f);
    r.pos[0] = 3;
    r.pos[2] = 30;
    int arrived = -1;
    for (int frame = 0; frame < 100 && arrived < 0; frame++) {
        uint32_t answer = PlayerWalk(0);
        bool all = r.input[0] && r.input[1] && r.input[2] && r.input[3];
        EXPECT_EQ(answer, all ? 1u : 0u) << frame;
        if (answer) arrived = frame;
    }
    // 7 units at 0.2 a frame, ending within a few steps of the spot.
    EXPECT_GE(arrived, 30);
    EXPECT_LE(arrived, 36);
    EXPECT_NEAR(r.pos[2], 23.0f, 0.61f);
    EXPECT_NEAR(r.pos[0], 0.0f, 0.61f);
    // The negative-z end's spot.
    PlayerRecordType &q = PlayerRecord[1];
    for (float &s : q.speed) s = 20.0f;
    q.pos[0] = 0;
    q.pos[2] = -23;
    EXPECT_EQ(PlayerWalk(1), 1u);
}

TEST_F(PlayerMoves, ChangeOfEndsHopsOverTheNetOnceEachAndSwapsTheEnds) {
    FrameTime = 0.02f;  // 125 frames
    PlayerChangeEnds(0);
    std::vector<int> wobbles;
    int hopCues = 0;
    int frames = 0;
    uint32_t done = 0;
    while (!done && frames < 200) {
        CourtNet.frame = 0;
        matchtest::ClearCues();
        done = PlayerChangeEnds(1);
        frames++;
        bool hopping = false;
        for (const PlayerRecordType &r : PlayerRecord) hopping |= r.pos[2] > -5 && r.pos[2] < 0;
        if (!done) {
            EXPECT_EQ(CourtNet.frame == 1, hopping) << frames;
        }
        hopCues += matchtest::Cued(15) ? 1 : 0;
        // Each crosses to the other half, bowing out by 10 to its own side.
        EXPECT_NEAR(PlayerRecord[0].pos[2], -PlayerRecord[1].pos[2], 1e-4);
        EXPECT_NEAR(PlayerRecord[0].pos[0], -PlayerRecord[1].pos[0], 1e-4);
    }
    EXPECT_EQ(done, 1u);
    EXPECT_NEAR(frames, 125, 1);  // 2.5 s
    EXPECT_EQ(hopCues, 1);
    EXPECT_EQ(PlayerRecord[0].nearEnd, 0);
    EXPECT_EQ(PlayerRecord[1].nearEnd, 1);
    EXPECT_EQ(PlayerScreenSide[0], 1);
    EXPECT_EQ(PlayerScreenSide[1], 0);
    EXPECT_EQ(PlayerChangePhase, 0.0f);
}

TEST_F(PlayerMoves, VictoryLapIsAnEllipseInTheWinnersHalf) {
    struct Case {
        float t, x, zNear, zFar;
    } cases[] = {{0, 0, 36, -4}, {0.5f, 25, 20, -20}, {1, 0, 4, -36}};
    FrameTime = 1.25f;  // half a lap phase a call
    for (int nearEnd : {1, 0}) {
        PlayerRecord[1].nearEnd = nearEnd;
        PlayerLapPhase = -0.5f;
        for (const Case &c : cases) {
            PlayerVictoryLap(1);
            EXPECT_NEAR(PlayerLapPhase, c.t, 1e-6);
            EXPECT_NEAR(PlayerRecord[1].pos[0], c.x, 1e-4) << c.t;
            EXPECT_NEAR(PlayerRecord[1].pos[2], nearEnd ? c.zNear : c.zFar, 1e-4) << c.t;
        }
    }
}

TEST_F(PlayerMoves, IndicatorStatesAndTheirTimings) {
    PlayerIndicator[0].indicatorObj = PlayerIndicator[1].indicatorObj = 0;  // a handle; placing a missing object is ignored
    PlayerExtraModels(2);
    std::vector<int> enter[2];
    for (int frame = 0; frame < 320; frame++) {
        uint8_t before[2] = {PlayerIndicator[0].indicatorState, PlayerIndicator[1].indicatorState};
        matchtest::ClearCues();
        PlayerExtraModels(3);
        for (int p = 0; p < 2; p++)
            if (PlayerIndicator[p].indicatorState != before[p]) enter[p].push_back(frame);
        if (PlayerIndicator[0].indicatorState == 5 && before[0] == 4) {
            EXPECT_TRUE(matchtest::Cued(13));
        }
        if (frame == 0) {
            EXPECT_TRUE(matchtest::Cued(12));
        }
    }
    // 1 -> 2 at once; the drop of 49 at 2 a frame; 31.4159 of bobbing at
    // 0.157 a frame; the quarter turn at 3.6 a frame; 100 sideways at 2 a frame.
    for (int p = 0; p < 2; p++) {
        ASSERT_EQ(enter[p].size(), 5u) << p;
        EXPECT_EQ(enter[p][0], 0);
        EXPECT_EQ(enter[p][1], 25);
        EXPECT_EQ(enter[p][2] - enter[p][1], 201);
        EXPECT_EQ(enter[p][3] - enter[p][2], 26);
        EXPECT_EQ(enter[p][4] - enter[p][3], 51);
        EXPECT_EQ(PlayerIndicator[p].indicatorState, 0);
    }
    PlayerExtraModels(2);
    for (int i = 0; i < 250; i++) PlayerExtraModels(3);
    for (int i = 0; i < 5; i++) PlayerExtraModels(3);
    EXPECT_GT(PlayerIndicator[0].roll, 0.0f);
    EXPECT_LT(PlayerIndicator[1].roll, 0.0f);
    PlayerExtraModels(4);
    EXPECT_EQ(PlayerIndicator[0].indicatorState, 0);
    EXPECT_EQ(PlayerIndicator[0].dropY, 50.0f);
    PlayerIndicator[0].indicatorObj = PlayerIndicator[1].indicatorObj = -1;
}

TEST_F(PlayerMoves, FacesSwapSoTheUpperLeftShowsThePositiveZPlayer) {
    GW2DInit();
    EXPECT_EQ(PlayerFaceFade(1), 1u);  // before any fade
    PlayerRecord[0].faceSprite = GWSprCreate(-1, 0.1f, 0.9f, 0.1f, 0.1f, 1, 7, 1);
    PlayerRecord[1].faceSprite = GWSprCreate(-1, 0.9f, 0.9f, 0.1f, 0.1f, 1, 7, 1);
    PlayerRecord[0].faceTexture = 11;
    PlayerRecord[1].faceTexture = 22;
    EXPECT_EQ(PlayerFaceFade(1), 1u);
    EXPECT_EQ(PlayerFaceFade(0), 0u);
    EXPECT_EQ(PlayerFaceFade(1), 0u);  // fading
    EXPECT_EQ(PlayerFaceFade(4), 0u);
    PlayerRecord[0].nearEnd = 0;
    PlayerRecord[1].nearEnd = 1;
    PlayerControl(3);
    EXPECT_EQ(PlayerFaceFade(2), 1u);
    EXPECT_EQ(GWSprGet(PlayerRecord[0].faceSprite)->texture, 22);
    EXPECT_EQ(GWSprGet(PlayerRecord[1].faceSprite)->texture, 11);
    EXPECT_EQ(PlayerFaceFade(3), 1u);
    EXPECT_EQ(PlayerFaceFade(5), 0u);
}

TEST_F(PlayerMoves, GameEndAndResumeSetTheFlagsAndTheGhost) {
    PlayerStartAnim(1);
    EXPECT_EQ(PlayerRecord[1].down, 1u);
    EXPECT_EQ(GhostOut, 1u);
    EXPECT_EQ(MatchFlags & (0x4 | 0x8 | 0x4000), 0u);
    // Lying down, the ghost is called to the player every frame.
    for (float x : {3.0f, -7.0f}) {
        PlayerRecord[1].pos[0] = x;
        Ghost.rising = 0;
        PlayerAnimate(-1, 0);
        EXPECT_EQ(Ghost.rising, 1u);
        EXPECT_EQ(Ghost.x, x);
    }
    GridPaused = 0;
    PlayerResumeIdle(1);
    EXPECT_EQ(PlayerRecord[1].down, 0u);
    EXPECT_EQ(MatchFlags & (0x4 | 0x8 | 0x4000), 0x400Cu);
    EXPECT_EQ(GridPaused, 1);
    // Under timed effect 5 a hit shows no reaction and keeps the bit.
    PlayerRecord[0].effectTime[4] = 1.0f;
    PlayerHitReact(0);
    EXPECT_EQ(MatchFlags & 0x4, 0x4u);
    PlayerRecord[0].effectTime[4] = 0;
    PlayerHitReact(0);
    EXPECT_EQ(MatchFlags & 0x4, 0u);
}

// Both players made, as a match makes them, from the skinned player of the
// sample content, whose named sequences stand in the order of the roles.
class SkinnedPlayers : public PlayerMoves {
protected:
    void SetUp() override {
        PlayerMoves::SetUp();
        if (HasFatalFailure()) return;
        GW2DInit();
        Folder()->Write("models/shadow.dff", gametest::ClumpFileBytes());
        ASSERT_TRUE(kzContentMake("models", "P001IG.dff"));
        for (auto &set : MdlPlayerSet) {
            set[0] = GWModelLoad("models\\P001IG.dff");
            set[1] = GWModelLoad("models\\shadow.dff");
            ASSERT_GE(set[0], 0);
            ASSERT_GE(set[1], 0);
        }
        PlayerControl(0);
        for (const PlayerRecordType &r : PlayerRecord) {
            ASSERT_NE(r.animClump, nullptr);
            GWAnimSetStep(r.animClump, 0.1f);
        }
    }
    void TearDown() override {
        PlayerControl(2);
        for (auto &set : MdlPlayerSet) set[0] = set[1] = -1;
        PlayerMoves::TearDown();
    }

    static int Playing(uint8_t p) { return GWAnimGetSequence(PlayerRecord[p].animClump); }

    // Runs the animations until player p's sequence changes; the new one,
    // or -1 when it plays on (a sequence with nothing queued loops).
    static int Next(uint8_t p) {
        const int was = Playing(p);
        for (int i = 0; i < 100; i++) {
            GWAnimUpdate();
            if (Playing(p) != was) return Playing(p);
        }
        return -1;
    }
};

TEST_F(SkinnedPlayers, TheSequencesPlayedFollowTheRoles) {
    EXPECT_EQ(Playing(0), 5);  // created idle
    EXPECT_EQ(Playing(1), 5);
    struct Case {
        const char *what;
        std::function<void()> act;
        int now, next;
    } cases[] = {
        {"forehand", [] { PlayerAnimate(1, 0); }, 1, 5},
        {"backhand", [] { PlayerAnimate(2, 0); }, 2, 5},
        {"overhead", [] { PlayerAnimate(3, 0); }, 3, 5},
        {"swing", [] { PlayerAnimate(4, 0); }, 4, 5},
        {"struck while stunned", [] { PlayerRecord[0].stunned = 1; PlayerAnimate(9, 0); }, 9, 5},
        {"struck, not stunned", [] { PlayerAnimate(9, 0); }, 5, -1},
        {"a role with no sequence", [] { PlayerAnimate(6, 0); }, 5, -1},
        {"game lost", [] { PlayerAnimate(8, 0); }, 8, 14},
        {"hit by an effect", [] { PlayerHitReact(0); }, 9, 5},
        {"victory", [] { PlayerPlayThenIdle(11, 0); }, 11, 5},
        {"special shot", [] { PlayerPlayThenIdle(13, 0); }, 13, 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        GWAnimPlay(PlayerRecord[0].animClump, 5, GWANIMPLAY_CUT);
        PlayerRecord[0].stunned = 0;
        c.act();
        EXPECT_EQ(Playing(0), c.now);
        EXPECT_EQ(Next(0), c.next);
    }
    // The end of a game: the winner celebrates, the loser falls and lies.
    PlayerStartAnim(1);
    EXPECT_EQ(Playing(0), 11);
    EXPECT_EQ(Playing(1), 8);
    EXPECT_EQ(Next(1), 14);
    PlayerResumeIdle(1);
    EXPECT_EQ(Playing(1), 5);
}

TEST_F(SkinnedPlayers, IdleAndRunSwitchWithTheDirectionAndAStunEndsWithTheIdle) {
    PlayerRecordType &r = PlayerRecord[0];
    r.direction = 1;
    PlayerAnimate(-1, 0);
    EXPECT_EQ(Playing(0), 0);
    r.direction = 4;
    PlayerAnimate(-1, 0);
    EXPECT_EQ(Playing(0), 5);
    // Struck: no switch to running, and the stun lasts until the idle plays.
    r.stunned = 1;
    PlayerAnimate(9, 0);
    r.direction = 1;
    int frames = 0;
    while (Playing(0) == 9 && frames < 100) {
        PlayerAnimate(-1, 0);
        EXPECT_EQ(r.stunned, 1u) << frames;
        GWAnimUpdate();
        frames++;
    }
    EXPECT_EQ(Playing(0), 5);
    PlayerAnimate(-1, 0);
    EXPECT_EQ(r.stunned, 0u);
    EXPECT_EQ(Playing(0), 0);
}

}  // namespace
