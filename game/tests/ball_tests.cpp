// The ball's frame: sweep tests of the rackets, the ground, the bounce's
// cost, the net bands, the hold, the edges, the shot's power and its
// flight time.

#include <cmath>
#include <limits>

#include "matchtest.h"

namespace {

// Checks the ball one frame at a time: a test places the ball, calls BallControl(2), then reads
// the result from the shared globals Ball, PlayerRecord, Hud and CourtNet and from the logged
// calls and sound cues. The frame moves the ball along a path, so tests that place it usually set
// the previous position to the same point. Where only a bounce or an edge matters, a running
// holdTimer stops the ball from moving. The table tests run one setup over many rows, and state
// left in the globals would leak from row to row without a new reset. BallCourtZone is called
// directly, without a frame.
class BallTest : public ::testing::Test {
protected:
    // This runs once per test, not once per table row, so the loops that call BallControl reset
    // the match state again for each row.
    void SetUp() override { matchtest::ResetMatchState(); }

    // Puts `player` where its racket box covers (0, 3, 10) and raises its
    // swing request.
    static void ReadyToHit(int player, int direction)
    {
        PlayerRecordType *r = &PlayerRecord[player];
        r->pos[0] = 0.0f;
        r->pos[2] = player == 0 ? 12.0f : -30.0f;
        // Box limits are offsets from the player's position, in the order x, y, z with the minimum
        // first. Player 0 at z = 12 covers 12 - 4 = 8 to 12 + 4 = 16, and player 1 at z = -30
        // covers -30 + 35 = 5 to -30 + 45 = 15, so both reach z = 10 from their own ends.
        const float box0[6] = {-2.0f, 2.0f, 0.0f, 8.0f, -4.0f, 4.0f};
        const float box1[6] = {-2.0f, 2.0f, 0.0f, 8.0f, 35.0f, 45.0f};
        for (int i = 0; i < 6; i++)
            r->hitBox[i] = player == 0 ? box0[i] : box1[i];
        r->direction = (RwInt8)direction;
        // One frame uses the request up whether or not the racket meets the ball, so it must be
        // raised again before another hit can be expected.
        r->swingRequest = 1;
    }
};

struct SweepCase {
    const char *name;
    float z;
    float vz;
    bool hits;
};

// The whole path of the frame counts, not just its end point. At -1000 units a second the ball
// goes from -25 to -35 and is never inside the box at either end of the frame, yet it must be hit.
// At -500 it goes from -20 to -25 and misses the near face at -28.
TEST_F(BallTest, RacketBoxesSweepTheBallsPathOfTheFrame)
{
    // Player 1's box spans z -32..-28; frames of 0.01 s.
    const SweepCase cases[] = {
        {"moves 10 units through the box", -25.0f, -1000.0f, true},
        {"ends inside the box", -25.0f, -400.0f, true},
        {"stops short of the box", -20.0f, -500.0f, false},
        {"was already past the box", -33.0f, -100.0f, false},
    };
    for (const SweepCase &c : cases) {
        SCOPED_TRACE(c.name);
        matchtest::ResetMatchState();
        ReadyToHit(1, 4);
        // Replaces the deep box from ReadyToHit, which reaches z = 5 to 15, with one around the
        // player at z = -30, giving -32 to -28.
        PlayerRecord[1].hitBox[4] = -2.0f;
        PlayerRecord[1].hitBox[5] = 2.0f;
        Ball.x = Ball.prevX = 0.0f;
        Ball.y = Ball.prevY = 4.0f;
        Ball.z = Ball.prevZ = c.z;
        Ball.vz = c.vz;
        // Starts at a value other than zero so that the hit's reset of the count shows, and a miss
        // can be seen to leave it alone.
        Ball.bounceCount = 3;
        BallControl(2);
        // Holds for hits and misses alike: a swing that finds no ball is spent too, and sounds cue
        // 26 instead of 25.
        EXPECT_EQ(PlayerRecord[1].swingRequest, 0u);
        EXPECT_EQ(Ball.lastEvent, c.hits ? 1 : 0);
        EXPECT_EQ(Ball.bounceCount, c.hits ? 0 : 3);
        EXPECT_EQ(matchtest::Cued(25), c.hits);
        EXPECT_EQ(matchtest::Cued(26), !c.hits);
        if (c.hits)
            EXPECT_GT(Ball.vz, 0.0f);  // back towards the positive-z end
        else
            EXPECT_EQ(Ball.vz, c.vz);
    }
}

struct GroundCase {
    const char *name;
    float y;
    float vy;
    bool bounces;
};

// The bounce replaces the vertical speed instead of reflecting it: falls at 5 and at 400 both
// leave at 60. Height 0 itself is not yet a bounce, while -0.0001 is.
TEST_F(BallTest, OnlyAHeightBelowZeroBouncesAndAlwaysAtTheCourtsSpeed)
{
    const GroundCase cases[] = {
        {"exactly on the ground", 0.0f, -50.0f, false},
        {"just below", -0.0001f, -5.0f, true},
        {"far below and falling fast", -3.0f, -400.0f, true},
    };
    for (const GroundCase &c : cases) {
        SCOPED_TRACE(c.name);
        matchtest::ResetMatchState();
        Ball.holdTimer = 1.0f;  // keeps the ball where it is put
        Ball.y = Ball.prevY = c.y;
        Ball.vx = 10.0f;
        Ball.vy = c.vy;
        Ball.vz = -20.0f;
        BallControl(2);
        if (c.bounces) {
            EXPECT_EQ(Ball.y, 0.0f);
            EXPECT_EQ(Ball.vy, 60.0f);
            // The bounce keeps 0.6 of the speed along the ground: 10 becomes 6 and -20 becomes
            // -12, with the direction unchanged.
            EXPECT_FLOAT_EQ(Ball.vx, 6.0f);
            EXPECT_FLOAT_EQ(Ball.vz, -12.0f);
            EXPECT_EQ(Ball.lastEvent, 2);
            EXPECT_EQ(matchtest::Calls("EffectSpawnType8").size(), 1u);
            EXPECT_TRUE(matchtest::Cued(7));
        } else {
            EXPECT_EQ(Ball.y, c.y);
            // The speed is exactly as set because a held ball gets no gravity; without the hold it
            // would have changed even though there was no bounce.
            EXPECT_EQ(Ball.vy, c.vy);
            EXPECT_EQ(Ball.bounceCount, 0);
            EXPECT_FALSE(matchtest::Cued(7));
        }
    }
}

// A player0NearEnd of 1 puts player 0 at the positive-z end, and 0 puts player 1 there.
struct BounceCostCase {
    const char *name;
    uint8_t bouncesBefore;
    float z;
    int player0NearEnd;
    int16_t energy0, energy1;
};

// The cost is player 0's stats[2] whoever pays: 200 - 7 = 193 for either player, never 200 - 11 =
// 189. It is charged from the second bounce on, and again at the third. The sign of z and the
// nearEnd flags choose the payer, so at z = 0 nobody pays.
TEST_F(BallTest, ASecondBounceCostsPlayerZerosThirdStatToThePlayerAtThatEnd)
{
    const BounceCostCase cases[] = {
        {"first bounce after a hit", 0, 10.0f, 1, 200, 200},
        {"second bounce at the positive-z end", 1, 10.0f, 1, 193, 200},
        {"second bounce at the negative-z end", 1, -10.0f, 1, 200, 193},
        {"third bounce", 2, -10.0f, 1, 200, 193},
        {"after the change of ends", 1, 10.0f, 0, 200, 193},
        {"on the net line", 1, 0.0f, 1, 200, 200},
    };
    for (const BounceCostCase &c : cases) {
        SCOPED_TRACE(c.name);
        matchtest::ResetMatchState();
        PlayerRecord[0].stats[2] = 7;
        // Differs from player 0's value so that a charge taken from the wrong record would show as
        // 189.
        PlayerRecord[1].stats[2] = 11;
        PlayerRecord[0].nearEnd = c.player0NearEnd;
        PlayerRecord[1].nearEnd = c.player0NearEnd ^ 1;
        PlayerControl(3);
        Ball.holdTimer = 1.0f;
        Ball.y = Ball.prevY = -1.0f;
        Ball.z = Ball.prevZ = c.z;
        Ball.bounceCount = c.bouncesBefore;
        BallControl(2);
        EXPECT_EQ(Ball.bounceCount, c.bouncesBefore + 1);
        EXPECT_EQ(Hud.energy[0], c.energy0);
        EXPECT_EQ(Hud.energy[1], c.energy1);
    }
}

struct SpecialBounceCase {
    uint8_t state;
    const char *call;
    int32_t mode;
};

// States 2 and 3 share one spawn call and differ in its mode, 1 against 0, while state 7 makes
// another call and adds cue 40. The bounce sets the state back to 0, so the load is released once.
TEST_F(BallTest, SpecialBallsReleaseTheirLoadAtTheBounce)
{
    const SpecialBounceCase cases[] = {
        {2, "ItemSpawnFlyer", 1},
        {3, "ItemSpawnFlyer", 0},
        {7, "EffectSpawnCourtLines", 0},
    };
    for (const SpecialBounceCase &c : cases) {
        SCOPED_TRACE(c.state);
        matchtest::ResetMatchState();
        Ball.holdTimer = 1.0f;
        Ball.state = c.state;
        Ball.x = Ball.prevX = 5.0f;
        // Below the ground already, so the ball bounces in this very frame, while the hold keeps x
        // at 5 for the check of the spawn position.
        Ball.y = Ball.prevY = -1.0f;
        BallControl(2);
        std::vector<MatchLoggedCall> calls = matchtest::Calls(c.call);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].n, c.mode);
        EXPECT_EQ(calls[0].a, 5.0f);
        EXPECT_EQ(calls[0].b, 0.0f);
        EXPECT_EQ(Ball.state, 0);
        EXPECT_EQ(matchtest::Cued(40), c.state == 7);
    }
    // A ball that does not bounce keeps its load.
    matchtest::ResetMatchState();
    Ball.state = 3;
    BallControl(2);
    EXPECT_EQ(Ball.state, 3);
    EXPECT_TRUE(matchtest::Calls("ItemSpawnFlyer").empty());
}

struct NetCase {
    const char *name;
    float x;
    float y;  // height in the frame it crosses
    bool touches;
    float z, vz;  // after the frame
    float vyFactor;
};

// The height at the crossing picks the band. The two lower bands return the ball: it would have
// ended 2 units past the net and ends 2 * 0.3 = 0.6 in front of it, with 0.5 or 0.7 of its speed.
// The two upper bands let it through to z = -2 with 0.3 or 0.6 of its speed. A ball above the net
// or beside it keeps its full speed.
TEST_F(BallTest, NetBandsSendTheBallBackOrLetItThroughSlowed)
{
    // Frames of 0.01 s: the ball goes from z = 1 to z = -2 and sinks by 0.016.
    const NetCase cases[] = {
        {"band 0", 0.0f, 1.0f, true, 0.6f, 150.0f, 0.0f},
        {"band 1", 0.0f, 3.6f, true, 0.6f, 210.0f, 0.0f},
        {"band 2", 0.0f, 3.85f, true, -2.0f, -90.0f, 1.1f},
        {"band 3", 0.0f, 4.1f, true, -2.0f, -180.0f, 0.8f},
        {"above the net", 0.0f, 4.5f, false, -2.0f, -300.0f, 1.0f},
        {"beside the net", 24.0f, 1.0f, false, -2.0f, -300.0f, 1.0f},
    };
    for (const NetCase &c : cases) {
        SCOPED_TRACE(c.name);
        matchtest::ResetMatchState();
        CourtParams.netRebound = 0.3f;
        Ball.x = Ball.prevX = c.x;
        // Raised by the 0.016 the ball sinks during the frame, so that it is at the row's height
        // when the band is chosen.
        Ball.y = Ball.prevY = c.y + 0.016f;
        Ball.z = Ball.prevZ = 1.0f;
        Ball.vz = -300.0f;
        CourtNet.frame = 0;
        BallControl(2);
        EXPECT_NEAR(Ball.z, c.z, 1e-4);
        EXPECT_NEAR(Ball.vz, c.vz, 1e-3);
        // Gravity alone brings vy from 0 to -1.6 in the frame. The band then scales it: band 2
        // gives -1.6 * 1.1 = -1.76, and bands 0 and 1 leave no vertical speed.
        EXPECT_NEAR(Ball.vy, -1.6f * c.vyFactor, 1e-4);
        EXPECT_EQ(CourtNet.frame, c.touches ? 1 : 0);  // a wobble started
        EXPECT_EQ(Ball.netCooldown, c.touches ? 1 : 0);
        EXPECT_EQ(matchtest::Cued(5), c.touches);
    }
}

// The state is not reset between the three frames, because the cooldown left by one frame is what
// the next one has to see. The expected pattern is touch, skip, touch: the skipped frame also uses
// up the cooldown.
TEST_F(BallTest, TheNetIsNotTestedInTheFrameAfterATouch)
{
    bool touches[3];
    for (int frame = 0; frame < 3; frame++) {
        // Cleared each time so that a 1 afterwards can only come from a touch in this frame.
        CourtNet.frame = 0;
        Ball.x = Ball.prevX = 0.0f;
        Ball.y = Ball.prevY = 3.9f;
        Ball.z = Ball.prevZ = 1.0f;
        Ball.vy = 0.0f;
        Ball.vz = -300.0f;
        BallControl(2);
        touches[frame] = CourtNet.frame == 1;
    }
    EXPECT_TRUE(touches[0]);
    EXPECT_FALSE(touches[1]);  // cooldown: the crossing passes untested
    EXPECT_TRUE(touches[2]);
}

// Position and speed stay frozen, gravity included, but timeToLand and powerTimer still lose the
// frame's 0.01 s.
TEST_F(BallTest, AHeldBallHangsWhileItsTimersRun)
{
    Ball.holdTimer = 0.5f;
    Ball.x = Ball.prevX = 3.0f;
    Ball.y = Ball.prevY = 5.0f;
    Ball.z = Ball.prevZ = 10.0f;
    Ball.vx = 7.0f;
    Ball.vy = 20.0f;
    Ball.vz = 100.0f;
    Ball.timeToLand = 1.0f;
    Ball.powerTimer = 1.0f;
    BallControl(2);
    EXPECT_EQ(Ball.x, 3.0f);
    EXPECT_EQ(Ball.y, 5.0f);
    EXPECT_EQ(Ball.z, 10.0f);
    EXPECT_EQ(Ball.vy, 20.0f);
    EXPECT_FLOAT_EQ(Ball.timeToLand, 0.99f);
    EXPECT_FLOAT_EQ(Ball.powerTimer, 0.99f);
    // The test never sets the state itself: a powerTimer that is still running after the frame
    // goes with state 4.
    EXPECT_EQ(Ball.state, 4);
}

struct EdgeCase {
    const char *name;
    float x, z, vx, vz;
    float x1, z1, vx1, vz1;
};

// The overshoot is mirrored at the line and the speed is turned round and cut to a tenth. With the
// side line at 31, x = 31.5 becomes 30.5 and 50 becomes -5. The axes are handled separately, so a
// ball beyond a corner is corrected in both within one frame, and a ball exactly on the line is
// left alone.
TEST_F(BallTest, EdgesReflectPositionAndSpeedWithTheEdgeRebound)
{
    const EdgeCase cases[] = {
        {"right edge", 31.5f, 0.5f, 50.0f, 5.0f, 30.5f, 0.5f, -5.0f, 5.0f},
        {"left edge", -32.0f, 0.5f, -40.0f, 5.0f, -30.0f, 0.5f, 4.0f, 5.0f},
        {"far end", 1.0f, 48.5f, 1.0f, 30.0f, 1.0f, 47.5f, 1.0f, -3.0f},
        {"near end and side", 33.0f, -49.0f, 10.0f, -20.0f, 29.0f, -47.0f, -1.0f, 2.0f},
        {"on the line", 31.0f, 48.0f, 10.0f, 20.0f, 31.0f, 48.0f, 10.0f, 20.0f},
    };
    for (const EdgeCase &c : cases) {
        SCOPED_TRACE(c.name);
        matchtest::ResetMatchState();
        Ball.holdTimer = 1.0f;
        Ball.x = Ball.prevX = c.x;
        Ball.z = Ball.prevZ = c.z;
        Ball.vx = c.vx;
        Ball.vz = c.vz;
        BallControl(2);
        EXPECT_FLOAT_EQ(Ball.x, c.x1);
        EXPECT_FLOAT_EQ(Ball.z, c.z1);
        EXPECT_FLOAT_EQ(Ball.vx, c.vx1);
        EXPECT_FLOAT_EQ(Ball.vz, c.vz1);
        EXPECT_EQ(matchtest::Cued(6), c.x != c.x1 || c.z != c.z1);
    }
}

// Both x and prevX move to 200, so the next frame's path does not start from the old place on the
// court. The vertical speed is left as it was.
TEST_F(BallTest, OutOfPlayTheBallIsParkedBesideTheCourt)
{
    Ball.inPlay = 0;
    Ball.x = 5.0f;
    Ball.vy = -30.0f;
    BallControl(2);
    EXPECT_EQ(Ball.x, 200.0f);
    EXPECT_EQ(Ball.prevX, 200.0f);
    EXPECT_EQ(Ball.y, 3.0f);
    EXPECT_EQ(Ball.vy, -30.0f);
}

// Both swings meet the ball and both requests are spent, but the landing point and the direction
// of flight are those of player 1's shot.
TEST_F(BallTest, WhenBothPlayersHitInOneFramePlayerOnesShotStays)
{
    ReadyToHit(0, 1);
    ReadyToHit(1, 7);
    BallControl(2);
    EXPECT_EQ(PlayerRecord[0].swingRequest, 0u);
    EXPECT_EQ(PlayerRecord[1].swingRequest, 0u);
    // Player 1 is at the negative-z end: its targets are side 1's.
    EXPECT_EQ(Ball.landX, PlayerRecord[1].shotTargets[7][0]);
    EXPECT_EQ(Ball.landZ, PlayerRecord[1].shotTargets[7][1]);
    EXPECT_GT(Ball.vz, 0.0f);
}

struct PowerCase {
    const char *name;
    int player;
    float shotPower;
    int direction;
    uint8_t stateBefore;
    float flightTime;
    uint8_t stateAfter;
};

// The table's flight time of 1.0 s is divided by the power: 1.0 / 2.0 = 0.5 and 1.0 / 0.5 = 2.0.
// Pressing backward skips the division for a strong shot, and backward is direction 6 or 7 for
// player 0 but 1 for player 1, who faces the other way. A shortened flight sets state 4 and other
// shots clear an old 4, but a special state such as 2 survives the hit.
TEST_F(BallTest, ShotPowerShortensTheFlightUnlessTheStrikerPressesBackward)
{
    const PowerCase cases[] = {
        {"strong, forward", 0, 2.0f, 1, 0, 0.5f, 4},
        {"strong, player 0 backward", 0, 2.0f, 7, 4, 1.0f, 0},
        {"strong, player 0 backward-left", 0, 2.0f, 6, 0, 1.0f, 0},
        {"weak", 0, 0.5f, 1, 4, 2.0f, 0},
        {"normal", 0, 1.0f, 1, 0, 1.0f, 0},
        {"strong, special ball keeps its state", 0, 2.0f, 1, 2, 0.5f, 2},
        {"strong, player 1 backward", 1, 2.0f, 1, 0, 1.0f, 0},
        {"strong, player 1 forward", 1, 2.0f, 7, 0, 0.5f, 4},
    };
    for (const PowerCase &c : cases) {
        SCOPED_TRACE(c.name);
        matchtest::ResetMatchState();
        ReadyToHit(c.player, c.direction);
        PlayerRecord[c.player].shotPower = c.shotPower;
        Ball.state = c.stateBefore;
        BallControl(2);
        EXPECT_EQ(Ball.lastEvent, 1);
        EXPECT_FLOAT_EQ(Ball.timeToLand, c.flightTime);
        EXPECT_EQ(Ball.state, c.stateAfter);
        // A special ball's hit sounds its own way.
        EXPECT_EQ(matchtest::Cued(9), c.stateBefore == 2);
        EXPECT_EQ(matchtest::Cued(25), c.stateBefore != 2);
    }
}

// Integrates the shot independently of BallControl, so it checks that the launch speeds, the
// gravity and the flight time agree with one another.
TEST_F(BallTest, TheShotLandsOnItsTargetAfterTheFlightTime)
{
    ReadyToHit(0, 0);
    PlayerRecord[0].shotTargets[0][0] = -18.0f;
    PlayerRecord[0].shotTargets[0][1] = -34.0f;
    // Filling all zone pairs for direction 0 makes the expected 1.25 s independent of where the
    // players stand.
    for (int i = 0; i < 9; i++)
        for (int j = 0; j < 9; j++)
            PlayerRecord[0].flightTime[i][j][0] = 1.25f;
    BallControl(2);
    float t = Ball.timeToLand;
    ASSERT_FLOAT_EQ(t, 1.25f);
    // Fly the shot in small steps without rackets, net or edges.
    float x = Ball.x, y = Ball.y, z = Ball.z, vy = Ball.vy;
    // Steps of 1.25 / 100000 = 0.0000125 s keep the error of this simple integration well inside
    // the tolerances.
    const int steps = 100000;
    float dt = t / steps;
    for (int i = 0; i < steps; i++) {
        vy -= CourtParams.gravity * dt;
        y += vy * dt;
        x += Ball.vx * dt;
        z += Ball.vz * dt;
    }
    EXPECT_NEAR(x, -18.0f, 0.01);
    EXPECT_NEAR(z, -34.0f, 0.01);
    EXPECT_NEAR(y, 0.0f, 0.05);
}

struct EndsCase {
    const char *name;
    int player;
    int side;  // PlayerScreenSide of the striker
    int direction;
    float targetZ;
    float flightTime;
};

// Each player's tables as the character loader builds them: the targets
// and the depth factor of a shot mirrored by player index, here a deep
// shot 1.5 s, a middle one 1.0 s and a short one 0.6 s whatever the zones.
// The flight time follows the target's depth from either end.
TEST_F(BallTest, AfterAChangeOfEndsADeepShotFliesLongAndAShortShotShort)
{
    const float depthTime[3] = {1.5f, 1.0f, 0.6f};
    const EndsCase cases[] = {
        {"player 0 at its own end, deep", 0, 0, 1, -34.0f, 1.5f},
        {"player 0 at its own end, short", 0, 0, 7, -7.0f, 0.6f},
        {"player 1 at its own end, deep", 1, 1, 7, 34.0f, 1.5f},
        {"player 1 at its own end, short", 1, 1, 1, 7.0f, 0.6f},
        {"player 0 after the change, deep", 0, 1, 7, 34.0f, 1.5f},
        {"player 0 after the change, short", 0, 1, 1, 7.0f, 0.6f},
        {"player 1 after the change, deep", 1, 0, 1, -34.0f, 1.5f},
        {"player 1 after the change, short", 1, 0, 7, -7.0f, 0.6f},
    };
    // Rows of three go from deep to short for player 0. Player 1 gets the same points turned round
    // the court's centre: its direction 7 is -targets[1], which is z = 34 and therefore deep.
    const float targets[9][2] = {{-18, -34}, {0, -34}, {18, -34}, {-18, -17}, {0, -17},
                                 {18, -17},  {-18, -7}, {0, -7},  {18, -7}};
    for (const EndsCase &c : cases) {
        SCOPED_TRACE(c.name);
        matchtest::ResetMatchState();
        for (int p = 0; p < 2; p++) {
            PlayerRecordType *r = &PlayerRecord[p];
            for (int k = 0; k < 9; k++) {
                for (int xz = 0; xz < 2; xz++)
                    r->shotTargets[k][xz] = p == 0 ? targets[k][xz] : -targets[8 - k][xz];
                // Matches the time to the mirrored targets: direction 7 is short for player 0 (7 /
                // 3 = 2, 0.6 s) and deep for player 1 (2 - 2 = 0, 1.5 s). After a change of ends,
                // player 0's own entry 7 would give -7 and 0.6 s, but the shot must land at 34
                // after 1.5 s.
                int column = p == 0 ? k / 3 : 2 - k / 3;
                for (int i = 0; i < 9; i++)
                    for (int j = 0; j < 9; j++)
                        r->flightTime[i][j][k] = depthTime[column];
            }
        }
        PlayerScreenSide[c.player] = (uint8_t)c.side;
        PlayerScreenSide[c.player ^ 1] = (uint8_t)(c.side ^ 1);
        // The striker's racket covers the ball at (0, 3, 10) from its end.
        PlayerRecordType *r = &PlayerRecord[c.player];
        r->pos[0] = 0.0f;
        r->pos[2] = c.side == 0 ? 12.0f : -30.0f;
        const float box[6] = {-2.0f, 2.0f, 0.0f, 8.0f, c.side == 0 ? -4.0f : 35.0f, c.side == 0 ? 4.0f : 45.0f};
        for (int i = 0; i < 6; i++)
            r->hitBox[i] = box[i];
        PlayerRecord[c.player ^ 1].pos[2] = c.side == 0 ? -30.0f : 30.0f;
        r->direction = (RwInt8)c.direction;
        r->swingRequest = 1;
        BallControl(2);
        // Stops here if the racket missed, since the landing point and the time would then not
        // belong to this shot.
        ASSERT_EQ(Ball.lastEvent, 1);
        EXPECT_EQ(Ball.landZ, c.targetZ);
        EXPECT_FLOAT_EQ(Ball.timeToLand, c.flightTime);
    }
}

struct ZoneCase {
    const char *name;
    float x, z;
    uint8_t zone;
};

// Places beyond a line take the zone just inside it: z = 70 and z = -70 both give 2, and x = 40
// gives 6. NaN fails ordinary comparisons and could slip through a range check, so it has a fixed
// result, 1, as well.
TEST_F(BallTest, CourtZonesStayInsideTheFlightTable)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const ZoneCase cases[] = {
        {"middle of the near half", 0.0f, 30.0f, 5},
        {"base-line third, right", 20.0f, 40.0f, 3},
        {"within a unit of the net", 0.0f, 0.5f, 8},
        {"on the net line", 0.0f, 0.0f, 8},
        {"pushed far beyond the base line", 0.0f, 70.0f, 2},
        {"far beyond the other base line", 0.0f, -70.0f, 2},
        {"beyond the right side line", 40.0f, 30.0f, 6},
        {"beyond the left side line", -40.0f, -30.0f, 4},
        {"no place at all", nan, nan, 1},
    };
    for (const ZoneCase &c : cases) {
        SCOPED_TRACE(c.name);
        PlayerRecord[0].pos[0] = c.x;
        PlayerRecord[0].pos[2] = c.z;
        EXPECT_EQ(BallCourtZone(0), c.zone);
    }
}

struct FlightGuardCase {
    const char *name;
    float tableValue;
    float shotPower;
};

// The time divides the distance to the target, so zero, NaN or a negative value would spoil the
// launch speeds. A shot power of 0 reaches the same guard through the division 1.0 / 0.0, which is
// infinite.
TEST_F(BallTest, AFlightTimeThatIsNotPositiveAndFiniteBecomesATenth)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const FlightGuardCase cases[] = {
        {"zero in the table", 0.0f, 1.0f},
        {"negative in the table", -1.0f, 1.0f},
        {"undefined in the table", nan, 1.0f},
        {"no shot power", 1.0f, 0.0f},
    };
    for (const FlightGuardCase &c : cases) {
        SCOPED_TRACE(c.name);
        matchtest::ResetMatchState();
        ReadyToHit(0, 1);
        PlayerRecord[0].shotPower = c.shotPower;
        for (int i = 0; i < 9; i++)
            for (int j = 0; j < 9; j++)
                PlayerRecord[0].flightTime[i][j][1] = c.tableValue;
        BallControl(2);
        EXPECT_EQ(Ball.timeToLand, 0.1f);
        EXPECT_TRUE(std::isfinite(Ball.vx) && std::isfinite(Ball.vy) && std::isfinite(Ball.vz));
    }
}

}  // namespace
