// The players' frame: movement and its limits, button 1, the swing and its
// racket boxes, the racket on the opponent, the turn, blinking, creation;
// and the timed effects with the ball's hold.

#include <cmath>
#include <utility>
#include <vector>

#include "matchtest.h"

namespace {

// Drives the players and the ball's hold through the global PlayerRecord, Ball and Hud, mostly one
// frame of 0.01 s at a time, and compares the fields afterwards. A test sets input flags, lets
// PlayerInputToDirection turn them into a direction, then calls PlayerControl(1) for a frame;
// PlayerControl(0) creates the players instead. The timed effects are added by their own functions
// and counted down by PlayerUpdateStats. These enumerators index a player's input flags, and the
// first four also index baseSpeed. Tests that need real objects use a second fixture that starts
// the program headless.
enum { UP = 0, DOWN = 1, LEFT = 2, RIGHT = 3, BUTTON1 = 4, BUTTON2 = 5 };

// Needs no running engine: the animation hook stands in for the model, so a test sees which
// sequences were asked for and for which player.
class PlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        matchtest::ResetMatchState();
        requests.clear();
        // The lambda captures nothing, so the list it fills has to be static; that is also why it
        // must be emptied before each test.
        PlayerAnimateRequestHook = [](int32_t sequence, uint8_t player) { requests.push_back({sequence, player}); };
    }
    // Without this the hook would go on recording into the list during tests of other fixtures.
    void TearDown() override { PlayerAnimateRequestHook = nullptr; }

    // The animation requests made since the test began: sequence, player.
    static inline std::vector<std::pair<int, int>> requests;

    // Only adds flags and never clears any, so a caller that reuses a record must zero them first.
    // The direction is worked out at once, because PlayerControl alone is not relied on to do it.
    static void Press(int player, std::initializer_list<int> flags)
    {
        for (int f : flags)
            PlayerRecord[player].input[f] = 1;
        PlayerInputToDirection((RwUInt16)player);
    }

    // Keeps the order of the requests, so the last element is the sequence asked for most
    // recently.
    static std::vector<int> AnimationsOf(int player)
    {
        std::vector<int> out;
        for (const auto &request : requests) {
            if (request.second == player)
                out.push_back(request.first);
        }
        return out;
    }
};

TEST_F(PlayerTest, LeftAndRightTogetherMoveByTheDifferenceAndFaceTheNet)
{
    // At 0.01 s a frame the difference of 10 moves the player by 0.1. Opposite flags cancel in the
    // direction, which becomes 4, and the player turns to the net at 180. The frame uses up both
    // flags.
    PlayerRecord[0].baseSpeed[LEFT] = 20.0f;
    PlayerRecord[0].baseSpeed[RIGHT] = 30.0f;
    Press(0, {LEFT, RIGHT});
    EXPECT_EQ(PlayerRecord[0].direction, 4);
    PlayerControl(1);
    EXPECT_FLOAT_EQ(PlayerRecord[0].pos[0], 0.1f);
    EXPECT_EQ(PlayerRecord[0].targetHeading, 180.0f);
    EXPECT_EQ(PlayerRecord[0].input[LEFT], 0u);
    EXPECT_EQ(PlayerRecord[0].input[RIGHT], 0u);
}

TEST_F(PlayerTest, DirectionsComeFromTheFourFlags)
{
    // The direction is a cell of a 3 by 3 grid, three times the row plus the column: UP, neither,
    // DOWN are rows 0 to 2 and LEFT, neither, RIGHT columns 0 to 2. DOWN with LEFT is 3 * 2 + 0 =
    // 6; opposites fall back to the middle.
    const struct {
        std::initializer_list<int> flags;
        int direction;
    } cases[] = {
        {{UP, LEFT}, 0}, {{UP}, 1}, {{UP, RIGHT}, 2}, {{LEFT}, 3}, {{}, 4},
        {{RIGHT}, 5}, {{DOWN, LEFT}, 6}, {{DOWN}, 7}, {{DOWN, RIGHT}, 8}, {{UP, DOWN}, 4},
    };
    for (const auto &c : cases) {
        for (int f = 0; f < 6; f++)
            PlayerRecord[1].input[f] = 0;
        Press(1, c.flags);
        EXPECT_EQ(PlayerRecord[1].direction, c.direction);
    }
}

// One move of a single frame: the start x and z, the flag pressed, and the place expected after
// the limits are applied.
struct LimitCase {
    const char *name;
    int player;
    float x, z;
    int flag;
    float x1, z1;
};

TEST_F(PlayerTest, PlayersStayInTheirHalfByHalfTheirWidth)
{
    // Width 4: half a width of 2 from the lines; a move of 1 unit a frame.
    const LimitCase cases[] = {
        {"near end, towards the net", 0, 0.0f, 2.5f, UP, 0.0f, 2.0f},
        {"near end, towards the base line", 0, 0.0f, 45.5f, DOWN, 0.0f, 46.0f},
        {"far end, towards the base line", 1, 0.0f, -45.5f, UP, 0.0f, -46.0f},
        {"far end, towards the net", 1, 0.0f, -2.5f, DOWN, 0.0f, -2.0f},
        {"right side line", 0, 28.5f, 20.0f, RIGHT, 29.0f, 20.0f},
        {"left side line", 1, -28.5f, -20.0f, LEFT, -29.0f, -20.0f},
        {"inside", 0, 10.0f, 20.0f, RIGHT, 11.0f, 20.0f},
    };
    for (const LimitCase &c : cases) {
        SCOPED_TRACE(c.name);
        matchtest::ResetMatchState();
        // Speed 100 over 0.01 s gives the move of 1. From z 2.5 towards the net that would reach
        // 1.5, so the limit puts the player at 2; from 45.5 it would reach 46.5 and stops at 46.
        for (int i = 0; i < 4; i++)
            PlayerRecord[c.player].baseSpeed[i] = 100.0f;
        PlayerRecord[c.player].pos[0] = c.x;
        PlayerRecord[c.player].pos[2] = c.z;
        Press(c.player, {c.flag});
        PlayerControl(1);
        EXPECT_FLOAT_EQ(PlayerRecord[c.player].pos[0], c.x1);
        EXPECT_FLOAT_EQ(PlayerRecord[c.player].pos[2], c.z1);
    }
}

TEST_F(PlayerTest, ButtonOneHeldFreezesMovementAndItemsAndFacesTheNet)
{
    PlayerRecordType *r = &PlayerRecord[0];
    r->pos[0] = 5.0f;
    r->heading = 90.0f;
    r->input[BUTTON1] = 1;
    // Both the present and the previous flag are set, so the button counts as held, not as newly
    // pressed.
    r->prevInput[BUTTON1] = 1;
    Press(0, {RIGHT, BUTTON2});
    PlayerControl(1);
    EXPECT_EQ(r->pos[0], 5.0f);
    // The heading jumps from 90 straight to 180, where a normal turn would cover only 7.2 degrees
    // in this frame.
    EXPECT_EQ(r->heading, 180.0f);
    EXPECT_EQ(r->targetHeading, 180.0f);
    EXPECT_TRUE(matchtest::Calls("ItemUse").empty());
    // The flag stays and moves the player on the first free frame.
    EXPECT_EQ(r->input[RIGHT], 1u);
    // Nothing is pressed again: the RIGHT and BUTTON2 flags kept through the hold now act, moving
    // 30 * 0.01 = 0.3 and using the item once.
    r->input[BUTTON1] = 0;
    PlayerControl(1);
    EXPECT_FLOAT_EQ(r->pos[0], 5.3f);
    EXPECT_EQ(matchtest::Calls("ItemUse").size(), 1u);
}

TEST_F(PlayerTest, ASwingStartsOnlyOnThePress)
{
    PlayerRecordType *r = &PlayerRecord[0];
    Ball.x = 5.0f;
    r->input[BUTTON1] = 1;
    PlayerControl(1);
    EXPECT_EQ(r->swingRequest, 1u);
    EXPECT_EQ(AnimationsOf(0), std::vector<int>{1});
    // Held: no new swing, whatever the ball does.
    r->prevInput[BUTTON1] = 1;
    // Cleared by hand, so that a request found after the next frames could only be a new one.
    r->swingRequest = 0;
    PlayerControl(1);
    PlayerControl(1);
    EXPECT_EQ(r->swingRequest, 0u);
    EXPECT_EQ(AnimationsOf(0).size(), 1u);
    // Released and pressed again: a new swing.
    r->prevInput[BUTTON1] = 0;
    // The present flag has stayed at 1 throughout; clearing the previous one is enough to make the
    // next frame see a press.
    PlayerControl(1);
    EXPECT_EQ(r->swingRequest, 1u);
    EXPECT_EQ(AnimationsOf(0).size(), 2u);
}

struct BoxCase {
    const char *name;
    int player;
    float ballX, ballY;
    int box;        // 0 forehand, 1 backhand, 2 overhead, -1 the previous one
    int animation;  // the last sequence asked for, -1 none
};

TEST_F(PlayerTest, TheRacketBoxFollowsTheBallsPlace)
{
    // Left and right swap forehand and backhand between the ends, since the players face each
    // other. The overhead needs a ball higher than 5 and less than 2 away sideways: 1.0 qualifies,
    // 2.0 does not. A ball exactly above at height 5 is on neither side nor high enough, so no box
    // is chosen.
    const BoxCase cases[] = {
        {"near end, ball to the right", 0, 5.0f, 3.0f, 0, 1},
        {"near end, ball to the left", 0, -5.0f, 3.0f, 1, 2},
        {"far end, ball to the right", 1, 5.0f, 3.0f, 1, 2},
        {"far end, ball to the left", 1, -5.0f, 3.0f, 0, 1},
        {"high and close", 0, 1.0f, 6.0f, 2, 3},
        {"high and just outside the overhead", 0, 2.0f, 6.0f, 0, 1},
        {"close but not high", 0, 1.0f, 5.0f, 0, 1},
        {"exactly above, not higher than 5", 0, 0.0f, 5.0f, -1, -1},
        {"exactly above and high", 1, 0.0f, 5.5f, 2, 3},
    };
    for (const BoxCase &c : cases) {
        SCOPED_TRACE(c.name);
        matchtest::ResetMatchState();
        requests.clear();
        PlayerRecordType *r = &PlayerRecord[c.player];
        // The nines match no real box, so a hit box left alone can be told from one that was
        // filled in.
        const float previous[6] = {9, 9, 9, 9, 9, 9};
        for (int i = 0; i < 6; i++)
            r->hitBox[i] = previous[i];
        Ball.x = c.ballX;
        Ball.y = c.ballY;
        r->input[BUTTON1] = 1;
        PlayerControl(1);
        int end = c.player == 0 ? 0 : 1;
        const float *expected = c.box == 0   ? r->forehandBox[end]
                                : c.box == 1 ? r->backhandBox[end]
                                : c.box == 2 ? r->overheadBox[end]
                                             : previous;
        for (int i = 0; i < 6; i++)
            EXPECT_EQ(r->hitBox[i], expected[i]) << i;
        std::vector<int> animations = AnimationsOf(c.player);
        // The swing is requested even when no box was chosen, but then no animation is.
        EXPECT_EQ(animations.empty() ? -1 : animations.back(), c.animation);
        EXPECT_EQ(r->swingRequest, 1u);
    }
}

TEST_F(PlayerTest, ARacketOverTheOpponentStunsDamagesAndPushesIt)
{
    PlayerRecordType *p0 = &PlayerRecord[0];
    PlayerRecordType *p1 = &PlayerRecord[1];
    p0->stats[5] = 12;
    p0->pos[0] = 0.0f;
    p0->pos[2] = 3.0f;
    p1->pos[0] = 3.0f;
    p1->pos[2] = -2.0f;
    Ball.x = 10.0f;  // forehand box: x 0..6.5, z -1..7.25 around player 0
    // The opponent's centre at z -2 lies outside the box, which ends at -1; half its width of 2
    // brings it in, so the whole body counts for a hit.
    p0->input[BUTTON1] = 1;
    PlayerControl(1);
    // A hit uses up the request, so one swing cannot strike twice. The opponent loses 12 of 200
    // energy, the attacker's stats[5], and is pushed 6 away from the net, from -2 to -8.
    EXPECT_EQ(p0->swingRequest, 0u);
    EXPECT_EQ(p1->stunned, 1u);
    EXPECT_EQ(Hud.energy[1], 188);
    EXPECT_EQ(p1->pos[2], -8.0f);
    std::vector<MatchLoggedCall> whack = matchtest::Calls("EffectSpawnType7");
    ASSERT_EQ(whack.size(), 1u);
    EXPECT_EQ(whack[0].a, 3.0f);
    EXPECT_EQ(whack[0].b, 6.0f);
    // The effect appears at z -2, the place where the opponent was struck, not where the push left
    // it.
    EXPECT_EQ(whack[0].c, -2.0f);
    EXPECT_EQ(AnimationsOf(1), std::vector<int>{9});
    // Stunned, it neither moves nor swings.
    Press(1, {UP, BUTTON1});
    PlayerControl(1);
    EXPECT_EQ(p1->pos[2], -8.0f);
    EXPECT_EQ(p1->swingRequest, 0u);
}

TEST_F(PlayerTest, ThePushIsNotHeldInsideTheHalf)
{
    PlayerRecordType *p0 = &PlayerRecord[0];
    PlayerRecordType *p1 = &PlayerRecord[1];
    // The limits are ordered as low and high x, then y, then z. Setting the box and the request
    // directly skips the button, so no ball position can choose another box.
    const float reach[6] = {-10.0f, 10.0f, 0.0f, 8.0f, -80.0f, 0.0f};
    for (int i = 0; i < 6; i++)
        p0->hitBox[i] = reach[i];
    p0->swingRequest = 1;
    p1->pos[2] = -46.0f;
    PlayerControl(1);
    // Walking stops at -46, but the push adds its 6 on top of that.
    EXPECT_EQ(p1->pos[2], -52.0f);
}

TEST_F(PlayerTest, BothSwingingPlayersEachTestTheOther)
{
    PlayerRecordType *p0 = &PlayerRecord[0];
    PlayerRecordType *p1 = &PlayerRecord[1];
    // This box starts at x 50, far from the opponent, so the racket misses. A miss keeps its
    // request, while a hit clears it, which is how the two results are told apart below.
    const float none[6] = {50.0f, 60.0f, 0.0f, 8.0f, 0.0f, 1.0f};
    const float reach[6] = {-10.0f, 10.0f, 0.0f, 8.0f, -5.0f, 80.0f};
    for (int i = 0; i < 6; i++) {
        p0->hitBox[i] = none[i];
        p1->hitBox[i] = reach[i];
    }
    p0->swingRequest = 1;
    p1->swingRequest = 1;
    PlayerControl(1);
    // Player 0's racket missed; player 1's, tested after it, hit.
    EXPECT_EQ(p0->swingRequest, 1u);
    EXPECT_EQ(p1->swingRequest, 0u);
    EXPECT_EQ(p0->stunned, 1u);
    EXPECT_EQ(p1->stunned, 0u);
}

struct TurnCase {
    const char *name;
    float heading;
    int direction;
    float after;
};

// A frame turns by at most 720 * 0.01 = 7.2 degrees, and a target nearer than that is reached
// exactly: 85 goes to 90, and 3 stops at 0 without passing it. Crossing the circle wraps: 358 +
// 7.2 is 365.2, so 5.2. Direction 4 aims at the net, 180, which from 0 is equally far both ways.
TEST_F(PlayerTest, PlayersTurnAt720DegreesASecondTheShorterWay)
{
    // Player 0 at the positive-z end; frames of 0.01 s.
    const TurnCase cases[] = {
        {"up to 90", 0.0f, 5, 7.2f},
        {"lands exactly on the target", 85.0f, 5, 90.0f},
        {"equal ways turn upwards", 0.0f, 4, 7.2f},
        {"down towards 0", 10.0f, 7, 2.8f},
        {"down past 0 lands on it", 3.0f, 7, 0.0f},
        {"up across 360", 358.0f, 5, 5.2f},
        {"already there", 45.0f, 8, 45.0f},
    };
    for (const TurnCase &c : cases) {
        SCOPED_TRACE(c.name);
        matchtest::ResetMatchState();
        PlayerRecord[0].heading = c.heading;
        PlayerRecord[0].direction = (RwInt8)c.direction;
        PlayerControl(1);
        EXPECT_NEAR(PlayerRecord[0].heading, c.after, 1e-4);
    }
}

TEST_F(PlayerTest, AFrameRateOutsideFiveToAThousandBecomesFive)
{
    // Both limits are included. A rate that is too high also becomes 5, not 1000, so 1001 and 4
    // give the same result.
    const float rates[][2] = {{4.0f, 5.0f}, {5.0f, 5.0f}, {1000.0f, 1000.0f}, {1001.0f, 5.0f}, {60.0f, 60.0f}};
    for (const auto &r : rates) {
        FrameRate = r[0];
        PlayerControl(1);
        EXPECT_EQ(FrameRate, r[1]) << r[0];
    }
}

TEST_F(PlayerTest, ABlinkingPlayerVanishesOneFrameInFour)
{
    // Ten seconds far outlast the eight frames, so the effect cannot end during the count. The
    // count wraps from 3 to 0.
    PlayerAddEffect5(0, 10.0f);
    std::vector<float> counts;
    for (int frame = 0; frame < 8; frame++) {
        PlayerControl(1);
        EXPECT_EQ(PlayerRecord[0].blinking, 1u);
        counts.push_back(PlayerRecord[0].blinkCount);
    }
    EXPECT_EQ(counts, (std::vector<float>{1, 2, 3, 0, 1, 2, 3, 0}));
    EXPECT_EQ(PlayerRecord[1].blinkCount, 0.0f);
}

// Creation makes objects, sprites and lights: the program runs headless.
class PlayerCreateTest : public gametest::HeadlessGameTest {
protected:
    void SetUp() override
    {
        gametest::HeadlessGameTest::SetUp();
        matchtest::ResetMatchState();
    }
};

TEST_F(PlayerCreateTest, ABlinkingPlayersModelStepsAsideOneFrameInFour)
{
    Folder()->Write("models/blink.dff", gametest::ClumpFileBytes());
    GWModelId model = GWModelLoad("models\\blink.dff");
    ASSERT_GE(model, 0);
    PlayerRecord[0].modelObj = GWObjCreate(model);
    ASSERT_GE(PlayerRecord[0].modelObj, 0);
    PlayerRecord[0].pos[0] = 4.0f;
    PlayerAddEffect5(0, 10.0f);
    std::vector<float> xs;
    for (int frame = 0; frame < 8; frame++) {
        PlayerControl(1);
        RwV3d at;
        GWObjGetPos(PlayerRecord[0].modelObj, &at);
        xs.push_back(at.x);
    }
    // Positions count from the world's origin: compare with the first.
    std::vector<float> steps;
    // The first frame shows the player in place, so it serves as the zero point; the frames on
    // which the blink count returns to 0 stand 200 further in x.
    for (float x : xs)
        steps.push_back(x - xs[0]);
    EXPECT_EQ(steps, (std::vector<float>{0, 0, 0, 200, 0, 0, 0, 200}));
    GWObjDestroy(PlayerRecord[0].modelObj);
    GWModelDestroy(model);
}

TEST_F(PlayerCreateTest, CreationKeepsHeadingSwingStateAndTimedEffects)
{
    PlayerRecordType *r = &PlayerRecord[1];
    // The values differ from what a fresh record would hold, so a field that creation overwrote
    // would show.
    r->heading = 123.0f;
    r->targetHeading = 45.0f;
    r->swingTime = 0.3f;
    r->swingRequest = 1;
    r->down = 1;
    r->effectTime[2] = 4.0f;
    r->stunned = 1;
    r->shotPowerBase = 3.0f;
    r->pos[0] = 7.0f;
    r->stats[0] = 150;
    PlayerRecord[0].nearEnd = 0;
    PlayerControl(0);
    EXPECT_EQ(r->heading, 123.0f);
    EXPECT_EQ(r->targetHeading, 45.0f);
    EXPECT_EQ(r->swingTime, 0.3f);
    EXPECT_EQ(r->swingRequest, 1u);
    EXPECT_EQ(r->down, 1u);
    EXPECT_EQ(r->effectTime[2], 4.0f);
    // What creation does set.
    EXPECT_EQ(r->stunned, 0u);
    EXPECT_EQ(r->shotPowerBase, 1.0f);
    EXPECT_EQ(r->swingReady, 1.0f);
    EXPECT_EQ(r->pos[0], 0.0f);
    EXPECT_EQ(r->pos[2], -30.0f);
    EXPECT_EQ(PlayerRecord[0].nearEnd, 1);
    EXPECT_EQ(PlayerScreenSide[0], 0);
    // The energy shown is taken from stats[0], set to 150 above, not from a fixed full value.
    EXPECT_EQ(Hud.energy[1], 150);
    PlayerControl(2);
}

// ---- Timed effects ------------------------------------------------------------------

TEST_F(PlayerTest, BothSpeedEffectsMultiply)
{
    PlayerRecordType *r = &PlayerRecord[0];
    r->effect2Factor = 3.0f;
    r->effect1Factor = 0.5f;
    // Effect 2 counts down only for a moving player, so a direction other than 4 is needed for its
    // 0.99 below. The speeds are 30 * 3 * 0.5 = 45.
    r->direction = 5;
    PlayerAddEffect1(0, 1.0f);
    PlayerAddEffect2(0, 1.0f);
    PlayerUpdateStats();
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(r->speed[i], 45.0f);
    EXPECT_FLOAT_EQ(r->effectTime[0], 0.99f);
    EXPECT_FLOAT_EQ(r->effectTime[1], 0.99f);
    EXPECT_EQ(PlayerRecord[1].speed[0], 30.0f);
}

TEST_F(PlayerTest, EffectTwoRunsDownOnlyWhileMovingAndLeavesATrail)
{
    PlayerRecordType *r = &PlayerRecord[0];
    r->effect2Factor = 2.0f;
    PlayerAddEffect2(0, 1.0f);
    // Standing still keeps the remaining time whole, yet the doubled speed already applies, ready
    // for the first step.
    for (int frame = 0; frame < 5; frame++)
        PlayerUpdateStats();
    EXPECT_EQ(r->effectTime[1], 1.0f);
    EXPECT_EQ(r->speed[0], 60.0f);
    EXPECT_TRUE(matchtest::Calls("EffectSpawnClump").empty());
    r->direction = 1;
    // Twelve frames are 0.12 s, taking the time from 1 to 0.88 and leaving room for two passes of
    // 0.05 s but not for a third.
    for (int frame = 0; frame < 12; frame++)
        PlayerUpdateStats();
    EXPECT_NEAR(r->effectTime[1], 0.88f, 1e-5);
    // A puff each time the trail clock passes 0.05 s.
    EXPECT_EQ(matchtest::Calls("EffectSpawnClump").size(), 2u);
}

struct PowerEffectCase {
    const char *name;
    float effect3, effect4;
    float shotPower;
};

TEST_F(PlayerTest, ShotPowerEffectsMultiply)
{
    // Effect 3 doubles the power and effect 4 halves it, so together they cancel. A time of zero
    // or below counts as no effect.
    const PowerEffectCase cases[] = {
        {"none", 0.0f, 0.0f, 1.0f},
        {"stronger", 1.0f, 0.0f, 2.0f},
        {"weaker", 0.0f, 1.0f, 0.5f},
        {"both", 1.0f, 1.0f, 1.0f},
        {"run out", -1.0f, 0.0f, 1.0f},
    };
    for (const PowerEffectCase &c : cases) {
        SCOPED_TRACE(c.name);
        matchtest::ResetMatchState();
        PlayerAddEffect3(1, c.effect3);
        PlayerAddEffect4(1, c.effect4);
        PlayerUpdateStats();
        EXPECT_EQ(PlayerRecord[1].shotPower, c.shotPower);
    }
}

TEST_F(PlayerTest, ANegativeAdditionShortensAnEffect)
{
    PlayerAddEffect3(0, 1.0f);
    PlayerAddEffect3(0, -0.5f);
    EXPECT_EQ(PlayerRecord[0].effectTime[2], 0.5f);
    // The sum is not held at zero: 0.5 - 2 stays at -1.5, so a later addition has to make up that
    // debt before the effect works again.
    PlayerAddEffect3(0, -2.0f);
    PlayerUpdateStats();
    // Not applied and not counted.
    EXPECT_EQ(PlayerRecord[0].effectTime[2], -1.5f);
    EXPECT_EQ(PlayerRecord[0].shotPower, 1.0f);
}

TEST_F(PlayerTest, EffectFiveBlinksUntilItRunsOut)
{
    // The first frame leaves 0.005 s and still blinks. The second would go below zero, so the time
    // is set to exactly 0 and the blinking stops.
    PlayerAddEffect5(1, 0.015f);
    PlayerUpdateStats();
    EXPECT_EQ(PlayerRecord[1].blinking, 1u);
    PlayerUpdateStats();
    EXPECT_EQ(PlayerRecord[1].blinking, 0u);
    EXPECT_EQ(PlayerRecord[1].effectTime[4], 0.0f);
}

// The ball's state, the index of the model it shows and the hold left, before and after one
// update.
struct HoldCase {
    const char *name;
    uint8_t state, modelIndex;
    float hold;
    uint8_t stateAfter, modelAfter;
    float holdAfter;
};

// A frame takes 0.02 off the hold, so 1.0 becomes 0.98, while 0.015 runs out and is set to 0. A
// running hold puts the ball in its held form, 0 to 1 or 7 to 8, and its end returns it, 5 to 2.
// The model index is brought into line with the state afterwards.
TEST_F(PlayerTest, TheHoldFallsByTwiceTheFrameTimeAndMovesTheBallsForm)
{
    const HoldCase cases[] = {
        {"runs on", 0, 0, 1.0f, 1, 1, 0.98f},
        {"power shot stays", 4, 4, 1.0f, 4, 4, 0.98f},
        {"special ball held", 7, 7, 1.0f, 8, 8, 0.98f},
        {"runs out on a free ball: in and out, no new object", 0, 0, 0.005f, 0, 0, 0.0f},
        {"runs out on a held ball: released", 5, 5, 0.015f, 2, 2, 0.0f},
        {"no hold, object follows the state", 3, 0, 0.0f, 3, 3, 0.0f},
    };
    for (const HoldCase &c : cases) {
        SCOPED_TRACE(c.name);
        matchtest::ResetMatchState();
        Ball.state = c.state;
        Ball.modelIndex = c.modelIndex;
        Ball.holdTimer = c.hold;
        PlayerUpdateStats();
        EXPECT_EQ(Ball.state, c.stateAfter);
        EXPECT_EQ(Ball.modelIndex, c.modelAfter);
        EXPECT_NEAR(Ball.holdTimer, c.holdAfter, 1e-6);
    }
}

TEST_F(PlayerTest, AHoldAddedMovesTheBallToItsHeldForm)
{
    const uint8_t before[] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    // States 0, 2, 3 and 7 have a separate held form; the others stay as they are, so adding a
    // hold to a ball already held does not change its state again.
    const uint8_t after[] = {1, 1, 5, 6, 4, 5, 6, 8, 8};
    for (int i = 0; i < 9; i++) {
        Ball.state = before[i];
        // Zeroed for each state, so the timer must equal the 2.0 just added.
        Ball.holdTimer = 0.0f;
        BallAddHold(1, 2.0f);
        EXPECT_EQ(Ball.state, after[i]) << i;
        EXPECT_EQ(Ball.holdTimer, 2.0f);
    }
}

}  // namespace
