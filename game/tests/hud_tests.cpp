// The HUD: the energy meter's segments, damage, the energy answered to the
// match, the BONUS lights' stages, the games-won markers; and the clock.

#include <cstring>

#include "matchtest.h"

namespace {

// These tests read the global Hud directly and need no sprites. Clearing the segment levels and
// previous energies keeps one test's meter from passing for the next one's result.
class HudTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        matchtest::ResetMatchState();
        std::memset(Hud.segLevel, 0, sizeof Hud.segLevel);
        std::memset(Hud.segShown, 0, sizeof Hud.segShown);
        Hud.prevEnergy[0] = Hud.prevEnergy[1] = 0;
    }

    static std::vector<int> Levels(int side)
    {
        return std::vector<int>(Hud.segLevel[side], Hud.segLevel[side] + 7);
    }
};

// One meter update: the energy and maximum going in, then the energy left in Hud and the seven
// segment levels expected after it.
struct MeterCase {
    int16_t energy;
    uint16_t maximum;
    int16_t shown;
    std::vector<int> levels;
};

TEST_F(HudTest, TheMeterShowsThirtyUnitsASegmentAndTenAStep)
{
    // A segment holds three steps of ten. 45 fills one segment and leaves 15, one step of the
    // next; 200 fills six and leaves 20, two steps. 5 is too little for a step but is kept, while
    // 1 is set to 0.
    const MeterCase cases[] = {
        {210, 210, 210, {3, 3, 3, 3, 3, 3, 3}},
        {200, 210, 200, {3, 3, 3, 3, 3, 3, 2}},
        {45, 210, 45, {3, 1, 0, 0, 0, 0, 0}},
        {5, 210, 5, {0, 0, 0, 0, 0, 0, 0}},
        {1, 210, 0, {0, 0, 0, 0, 0, 0, 0}},
        // Above 210 the energy becomes the maximum, which may reach 255:
        // still seven segments.
        {255, 255, 255, {3, 3, 3, 3, 3, 3, 3}},
        {250, 240, 240, {3, 3, 3, 3, 3, 3, 3}},
    };
    for (const MeterCase &c : cases) {
        SCOPED_TRACE(c.energy);
        // Called again by hand so that each case starts from empty segments, not from the levels
        // of the case before.
        SetUp();
        PlayerRecord[1].stats[0] = c.maximum;
        Hud.energy[1] = c.energy;
        // Command 2 updates the meters of both sides, so its player argument does not matter here.
        HudEnergy(2, 0, 0);
        EXPECT_EQ(Hud.energy[1], c.shown);
        EXPECT_EQ(Levels(1), c.levels);
        EXPECT_EQ(Hud.prevEnergy[1], c.shown);
    }
}

TEST_F(HudTest, EachSideShowsThePlayerAtItsEnd)
{
    Hud.energy[0] = 60;
    Hud.energy[1] = 90;
    HudEnergy(2, 0, 0);
    EXPECT_EQ(Levels(0), (std::vector<int>{3, 3, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Levels(1), (std::vector<int>{3, 3, 3, 0, 0, 0, 0}));
    // Player 0 leaves the near end, and PlayerControl(3) then makes the change of ends take
    // effect. Side 0 must now show player 1.
    PlayerRecord[0].nearEnd = 0;
    PlayerControl(3);
    // The energies move by one so that they differ from the last ones shown, yet they still fill
    // two and three whole segments.
    Hud.energy[0] = 61;
    Hud.energy[1] = 91;
    HudEnergy(2, 0, 0);
    EXPECT_EQ(Levels(0), (std::vector<int>{3, 3, 3, 0, 0, 0, 0}));
    EXPECT_EQ(Levels(1), (std::vector<int>{3, 3, 0, 0, 0, 0, 0}));
}

// after is the energy expected for player 0; hurt and low tell whether each cue must sound.
struct DamageCase {
    const char *name;
    int16_t energy;
    uint16_t amount;
    float protection;
    int16_t after;
    bool hurt, low;  // cues 17 and 51
};

TEST_F(HudTest, DamageTakesEnergyDownToZeroUnlessTheDamagedPlayerIsProtected)
{
    // Damage of 0 still sounds the hurt cue, and damage beyond what is left stops at 0. The low
    // cue needs a result under 60: 70 is silent, 59 sounds. Protection suppresses the loss and
    // both cues.
    const DamageCase cases[] = {
        {"no damage", 100, 0, 0.0f, 100, true, false},
        {"some", 100, 30, 0.0f, 70, true, false},
        {"down below 60", 100, 41, 0.0f, 59, true, true},
        {"all of it", 100, 100, 0.0f, 0, true, true},
        {"more than there is", 100, 150, 0.0f, 0, true, true},
        {"protected", 100, 30, 2.0f, 100, false, false},
    };
    for (const DamageCase &c : cases) {
        SCOPED_TRACE(c.name);
        matchtest::ClearCues();
        Hud.energy[0] = c.energy;
        // Player 1 is already below 60, so a low cue in the first two cases would mean the wrong
        // player's energy was tested.
        Hud.energy[1] = 50;
        PlayerRecord[0].effectTime[4] = c.protection;
        HudEnergy(6, 0, c.amount);
        EXPECT_EQ(Hud.energy[0], c.after);
        EXPECT_EQ(Hud.energy[1], 50);
        EXPECT_EQ(matchtest::Cued(17), c.hurt);
        EXPECT_EQ(matchtest::Cued(51), c.low);
    }
}

// The answer is limited to 0..255 and not cut to its low byte, which would turn 256 into 0 and 257
// into 1. The stored energy itself is left as it is.
TEST_F(HudTest, TheMatchReadsTheEnergyHeldToAByte)
{
    const struct {
        int16_t energy;
        uint16_t answer;
    } cases[] = {{0, 0}, {1, 1}, {100, 100}, {255, 255}, {256, 255}, {257, 255}, {-3, 0}};
    for (const auto &c : cases) {
        Hud.energy[1] = c.energy;
        EXPECT_EQ(HudEnergy(3, 1, 0), c.answer) << c.energy;
    }
    // A pickup adds without a limit; the meter's update corrects it.
    Hud.energy[0] = 250;
    HudEnergy(7, 0, 7);
    EXPECT_EQ(Hud.energy[0], 257);
    EXPECT_EQ(HudEnergy(3, 0, 0), 255);
    HudEnergy(2, 0, 0);
    EXPECT_EQ(Hud.energy[0], 210);
    HudEnergy(4, 1, 33);
    EXPECT_EQ(Hud.energy[1], 33);
    PlayerRecord[1].stats[0] = 180;
    // Command 5 fills both players to their own maximum in stats[0], whichever player is passed.
    HudEnergy(5, 0, 0);
    EXPECT_EQ(Hud.energy[0], 210);
    EXPECT_EQ(Hud.energy[1], 180);
    // A command of 8 answers 0 and changes no energy.
    EXPECT_EQ(HudEnergy(8, 1, 5), 0);
    EXPECT_EQ(Hud.energy[1], 180);
}

// Runs the lights' update for `frames` frames of 0.05 s; the stage of each.
std::vector<int> LightStages(int frames)
{
    std::vector<int> stages;
    for (int i = 0; i < frames; i++) {
        HudLights(2);
        stages.push_back(Hud.stage);
    }
    return stages;
}

TEST_F(HudTest, LightsShowHoldAndHideAfterALetterIsTaken)
{
    HudLights(0);
    FrameTime = 0.05f;
    HudSetLight(2, 1);
    EXPECT_EQ(Hud.stage, 1);
    // t of a letter rises 0.15 a frame to 0.45; each follows the one before.
    std::vector<int> stages = LightStages(60);
    int firstHold = -1, firstHide = -1, firstIdle = -1;
    for (int i = 0; i < (int)stages.size(); i++) {
        if (stages[i] == 2 && firstHold < 0)
            firstHold = i;
        if (stages[i] == 3 && firstHide < 0)
            firstHide = i;
        // Stage 0 counts as idle only once hiding has been seen, so an early 0 cannot pass for the
        // end of the cycle.
        if (stages[i] == 0 && firstHide >= 0 && firstIdle < 0)
            firstIdle = i;
    }
    ASSERT_GT(firstHold, 0);
    // One second is 20 frames of 0.05 s; one frame either way allows for rounding in the summed
    // time.
    EXPECT_GE(firstHide - firstHold, 19);  // held for about 1 s
    EXPECT_LE(firstHide - firstHold, 21);
    EXPECT_GT(firstIdle, firstHide);
    EXPECT_EQ(Hud.lights[2].prevState, 1);
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(Hud.lights[i].t, 0.0f);
    EXPECT_EQ(HudGetLight(2), 1);
    EXPECT_EQ(HudBonusComplete(), 0u);  // four letters still to take
    HudLights(1);
}

TEST_F(HudTest, TheFifthLetterTakenWhileHidingRestartsTheShowing)
{
    HudLights(0);
    FrameTime = 0.05f;
    for (int i = 0; i < 4; i++)
        HudSetLight((uint8_t)i, 0);
    while (Hud.stage != 3)
        HudLights(2);
    // One more update puts the row partway through hiding, the moment at which the fifth letter
    // has to bring it back.
    HudLights(2);
    EXPECT_EQ(Hud.stage, 3);
    EXPECT_EQ(HudBonusComplete(), 0u);
    HudSetLight(4, 1);
    EXPECT_EQ(Hud.stage, 1);
    int frames = 0;
    while (Hud.stage == 1 && frames++ < 100)
        HudLights(2);
    EXPECT_EQ(Hud.stage, 2);
    // prevState has caught up with the new owner by the time the row reaches its hold.
    EXPECT_EQ(Hud.lights[4].prevState, 1);
    // Every letter taken and the row settled: the bonus is complete.
    HudLights(2);
    EXPECT_EQ(HudBonusComplete(), 1u);
    // Command 3 gives the letters back: each state becomes 2, held by neither player, and the
    // bonus is no longer complete.
    HudLights(3);
    EXPECT_EQ(HudBonusComplete(), 0u);
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(HudGetLight((uint8_t)i), 2);
    HudLights(1);
}

TEST_F(HudTest, PackedLightsRoundTrip)
{
    const uint8_t rows[][5] = {{0, 0, 0, 0, 0}, {3, 3, 3, 3, 3}, {0, 1, 2, 3, 0}, {2, 2, 1, 0, 3}};
    for (const auto &row : rows) {
        for (int i = 0; i < 5; i++)
            Hud.lights[i].state = row[i];
        uint16_t packed = HudPackLights();
        // Two bits a light with light 0 highest. The row 0, 1, 2, 3, 0 packs to 64 + 32 + 12 =
        // 108.
        EXPECT_EQ(packed, (((row[0] * 4 + row[1]) * 4 + row[2]) * 4 + row[3]) * 4 + row[4]);
        // 9 does not fit in two bits, so a light that unpacking failed to write would stand out.
        for (int i = 0; i < 5; i++)
            Hud.lights[i].state = 9;
        HudUnpackLights(packed);
        for (int i = 0; i < 5; i++)
            EXPECT_EQ(Hud.lights[i].state, row[i]);
    }
    // Five lights use ten bits; the upper six of the word are ignored and do not come back.
    HudUnpackLights(0xFFFF);
    EXPECT_EQ(HudPackLights(), 0x3FF);
}

// ---- Sprites on the overlay: the program runs headless -----------------------------

class HudSpriteTest : public gametest::HeadlessGameTest {
protected:
    void SetUp() override
    {
        gametest::HeadlessGameTest::SetUp();
        // The marker textures must be in the test's folder before the markers are made. Two plain
        // colours are enough, since the tests compare texture handles and not pixels.
        Folder()->Write("textures/IG_WON01.bmp", matchtest::SolidBmp(0, 255, 0));
        Folder()->Write("textures/IG_WON02.bmp", matchtest::SolidBmp(0, 0, 255));
        GW2DInit();
        matchtest::ResetMatchState();
    }
    void TearDown() override
    {
        // The 2D layer closes before the headless program under it, the reverse of SetUp.
        GW2DShutdown();
        gametest::HeadlessGameTest::TearDown();
    }
};

TEST_F(HudSpriteTest, SevenGamesToWinMakeSevenMarkersASide)
{
    CourtParams.gamesToWin = 7;
    HudWonMarkers();
    for (int i = 0; i < 7; i++) {
        ASSERT_GE(Hud.marker[0][i], 0);
        ASSERT_GE(Hud.marker[1][i], 0);
        // Markers run outwards from the middle: side 0 goes left from 0.36 and side 1 right from
        // 0.64, so the seventh pair stands at 0.228 and 0.772.
        EXPECT_FLOAT_EQ(GWSprGetX(Hud.marker[0][i]), 0.36f - 0.022f * (float)i);
        EXPECT_FLOAT_EQ(GWSprGetX(Hud.marker[1][i]), 0.64f + 0.022f * (float)i);
    }
    HudMarkWon(1);
    HudMarkWon(1);
    EXPECT_EQ(HudGetWon(1), 2);
    // Two wins fill markers 0 and 1, so marker 2 is the first that must still show the other
    // texture.
    EXPECT_EQ(GWSprGet(Hud.marker[1][1])->texture, Hud.wonTexture);
    EXPECT_EQ(GWSprGet(Hud.marker[1][2])->texture, Hud.toWinTexture);
    // After the change of ends player 1's games show on side 0.
    PlayerRecord[0].nearEnd = 0;
    PlayerControl(3);
    // Wins belong to the player and markers to the side, so after the ends change the textures
    // have to be assigned again.
    HudRedrawWon();
    EXPECT_EQ(GWSprGet(Hud.marker[0][1])->texture, Hud.wonTexture);
    EXPECT_EQ(GWSprGet(Hud.marker[1][0])->texture, Hud.toWinTexture);
    HudFreeWonMarkers();
    EXPECT_EQ(Hud.marker[0][6], -1);
}

// The count stops at gamesToWin, which keeps it within the markers made for that side.
TEST_F(HudSpriteTest, AGameWonBeyondTheGamesToWinIsNotCounted)
{
    CourtParams.gamesToWin = 1;
    HudWonMarkers();
    HudMarkWon(0);
    HudMarkWon(0);
    EXPECT_EQ(HudGetWon(0), 1);
    HudFreeWonMarkers();
}

}  // namespace
