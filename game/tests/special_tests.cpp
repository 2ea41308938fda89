// The special meters: charge, drain, the full sound and pulse, redraws;
// and the projectiles of every pattern at both ends.

#include <cmath>

#include "matchtest.h"

namespace {

// Both players get the same meter tuning and known places here, and the tests then drive the
// meters by hand. Projectiles are read back from the live effect list and sounds from the cue
// slots, so no match has to run.
class SpecialTest : public matchtest::MatchPartTest {
protected:
    void SetUp() override
    {
        // The base set-up zeroes the player records and sets the frame time to 0.02 s, so the
        // tuning below has to come after it.
        MatchPartTest::SetUp();
        if (HasFatalFailure())
            return;
        // Any handle serves: a sprite of no loaded texture draws untextured.
        TexWhite = TexSpecialBar = TexSpecialBarBall = 0;
        // At 0.02 s a frame these times gain 0.02 / 2 = 0.01 of a meter per frame held and lose
        // 0.02 / 4 = 0.005 per frame released.
        for (PlayerRecordType &r : PlayerRecord) {
            r.meterFillTime = 2.0f;
            r.meterDrainTime = 4.0f;
            r.specialSpeed = 50;
            r.specialHeight = 4;
            r.specialLifetime = 6;
        }
        PlayerRecord[0].pos[0] = 6;
        PlayerRecord[1].pos[0] = -8;
        SpecialFullCue = 0;
        SpecialCreate();
    }
    void TearDown() override
    {
        // The meters go first, while the headless program that holds their sprites is still
        // running.
        SpecialFree();
        MatchPartTest::TearDown();
    }
    struct Shot {
        float x, y, z, vx, vy, vz, life, heading;
    };
    // Follows the live list by index until a negative link and copies what it finds, so the result
    // stays valid when the effects change. The order is that of the list.
    static std::vector<Shot> Shots()
    {
        std::vector<Shot> out;
        for (int32_t i = EffectLiveHead; i >= 0; i = Effects[i].next) {
            const EffectObject &e = Effects[i];
            if (e.type == EFFECT_PROJECTILE)
                out.push_back({e.pos[0], e.pos[1], e.pos[2], e.vel[0], e.vel[1], e.vel[2], e.life, e.angle[1]});
        }
        return out;
    }
};

TEST_F(SpecialTest, EveryPatternFiresItsProjectilesFromEitherEnd)
{
    // Indexed by pattern; the last one fires nothing.
    const int counts[15] = {1, 4, 1, 3, 5, 3, 4, 5, 6, 7, 1, 2, 3, 4, 0};
    for (int end = 0; end < 2; end++) {
        for (uint8_t pattern = 0; pattern < 15; pattern++) {
            SCOPED_TRACE(testing::Message() << "end " << end << " pattern " << (int)pattern);
            // Starts each pattern on an empty effect list, so the count holds this shot alone.
            EffectInit();
            PlayerRecord[0].nearEnd = end == 0 ? 1 : 0;
            // The shooter's end sets the sign of z, and the opponent stands at the mirrored z. The
            // x places 6 and -8 from SetUp stay.
            PlayerRecord[0].pos[2] = end == 0 ? 30.0f : -30.0f;
            PlayerRecord[1].pos[2] = -PlayerRecord[0].pos[2];
            PlayerRecord[0].specialPattern = pattern;
            SpecialFire(0);
            std::vector<Shot> shots = Shots();
            ASSERT_EQ((int)shots.size(), counts[pattern]);
            float s = end == 0 ? -1.0f : 1.0f;  // towards the opponent
            if (pattern == 0 || pattern == 2) {
                EXPECT_EQ(shots[0].x, 6.0f);
                EXPECT_EQ(shots[0].y, 4.0f);
                EXPECT_EQ(shots[0].vz, s * 50);
                EXPECT_EQ(shots[0].life, 20.0f);
            }
            // With the shooter at x 6, z 30 this gives vx = 34 - 6 = 28 and vz = -20 - 30 = -50;
            // from the other end vx = -34 - 6 = -40 and vz = 50.
            if (pattern == 1) {
                // Towards (s x -34, s x 20) in half a second at speed / 100.
                EXPECT_FLOAT_EQ(shots[0].vx, (s * -34 - 6) / 0.5f * 0.5f);
                EXPECT_FLOAT_EQ(shots[0].vz, (s * 20 - PlayerRecord[0].pos[2]) / 0.5f * 0.5f);
                EXPECT_EQ(shots[0].vy, 0.0f);
            }
            if (pattern >= 5 && pattern <= 9) {
                // Dropped onto the opponent, whatever the ends.
                for (const Shot &shot : shots) {
                    EXPECT_NEAR(shot.x, -8 - 5, 16);
                    EXPECT_NEAR(shot.z, PlayerRecord[1].pos[2], 21);
                    EXPECT_EQ(shot.vx, 5.0f);
                    EXPECT_EQ(shot.vy, -50.0f);
                    EXPECT_GE(shot.y, 79.0f);
                }
                // The first drop is at x = -28, which is 15 from the centre of -13 and so inside
                // the range of 16 checked above.
                EXPECT_EQ(shots[0].x, -8 - 15 - 5.0f);
                EXPECT_EQ(shots[0].y, 100 + 10.0f);
            }
            if (pattern >= 10 && pattern <= 13) {
                // One row for each of the patterns 10 to 13. The count asserted above matches the
                // row length, so the index below stays in range.
                static const std::vector<float> headings[4] = {{0}, {-35, 35}, {-45, 0, 45}, {-60, 35, -35, 60}};
                for (size_t i = 0; i < shots.size(); i++) {
                    // From the near end the headings turn by half a circle: -35 and 35 become 145
                    // and 215.
                    EXPECT_EQ(shots[i].heading, headings[pattern - 10][i] + (end == 0 ? 180.0f : 0.0f));
                    EXPECT_EQ(shots[i].life, 6.0f);
                    EXPECT_EQ(shots[i].vx, 0.0f);
                }
            }
        }
    }
}

TEST_F(SpecialTest, OnlyAFullMeterFiresWhenTheButtonComesUp)
{
    PlayerRecord[0].specialPattern = 0;
    // Just short of full, the meter must lose one frame's drain, 0.005, and come to 0.994 without
    // firing.
    SpecialMeters[0].fill = 0.999f;
    SpecialDrain(0);
    EXPECT_TRUE(Shots().empty());
    EXPECT_NEAR(SpecialMeters[0].fill, 0.999f - 0.02f / 4, 1e-6);

    SpecialMeters[0].fill = 1.0f;
    // Forgets earlier cues, so the two found below come from this drain.
    matchtest::ClearCues();
    SpecialDrain(0);
    EXPECT_EQ(Shots().size(), 1u);
    EXPECT_EQ(SpecialMeters[0].fill, 0.0f);
    EXPECT_TRUE(matchtest::Cued(22));
    EXPECT_TRUE(matchtest::Cued(53));
}

TEST_F(SpecialTest, TheFullSoundPlaysOncePerChargeAndMeterZeroPulses)
{
    PlayerRecord[0].input[4] = 1;
    std::vector<int> cueFrames;
    int fullFrame = -1;
    for (int frame = 0; frame < 200; frame++) {
        // Cleared before each update, so a pending cue belongs to this frame.
        matchtest::ClearCues();
        SpecialUpdate();
        // Compares with exactly 1.0, so the charge must stop at that value and not run past it.
        if (fullFrame < 0 && SpecialMeters[0].fill == 1.0f)
            fullFrame = frame;
        if (matchtest::Cued(21))
            cueFrames.push_back(frame);
    }
    ASSERT_GT(fullFrame, 0);
    // The charge's sound the frame after 1.0 (with the first pulse), then
    // the pulse every 0.5 s (25 or 26 frames of 0.02 s: it must exceed 0.5).
    ASSERT_GE(cueFrames.size(), 3u);
    EXPECT_EQ(cueFrames[0], fullFrame + 1);
    EXPECT_NEAR(cueFrames[1] - cueFrames[0], 25.5, 0.5);
    EXPECT_NEAR(cueFrames[2] - cueFrames[1], 25.5, 0.5);
    EXPECT_EQ(SpecialFullCue, 1u);
    // Meter 1's pulse is silent.
    PlayerRecord[0].input[4] = 0;
    PlayerRecord[1].input[4] = 1;
    // Starts the second charge afresh, with only player 1's button held.
    SpecialReset();
    SpecialFullCue = 0;
    // 120 frames are 2.4 s, longer than the 2 s a whole charge takes.
    for (int frame = 0; frame < 120; frame++)
        SpecialUpdate();
    SpecialFullCue = 1;  // the charge's own sound is heard already
    matchtest::ClearCues();
    // 60 frames are 1.2 s, long enough for two pulses, so silence is not just a run that was too
    // short.
    for (int frame = 0; frame < 60; frame++)
        SpecialUpdate();
    EXPECT_EQ(SpecialMeters[1].fill, 1.0f);
    EXPECT_FALSE(matchtest::Cued(21));
}

TEST_F(SpecialTest, AResetMeterIsRedrawnAndTheBarsGrowFromTheirOuterEdges)
{
    SpecialReset();
    SpecialUpdate();
    EXPECT_EQ(SpecialMeters[0].shownFill, SpecialMeters[0].fill);
    EXPECT_EQ(SpecialMeters[1].shownFill, SpecialMeters[1].fill);
    SpecialMeters[0].fill = SpecialMeters[1].fill = 0.5f;
    PlayerRecord[0].input[4] = PlayerRecord[1].input[4] = 1;
    // With no time passing, the held buttons cannot add to the fill and the bars are drawn at
    // exactly half.
    FrameTime = 0;
    SpecialUpdate();
    EXPECT_FLOAT_EQ(GWSprGetWidth(SpecialMeters[0].barSprite), 0.0625f);
    EXPECT_FLOAT_EQ(GWSprGetX(SpecialMeters[0].barSprite), 0.085f);
    // Meter 1 keeps its right edge at 0.915, the mirror of meter 0's left edge at 0.085, so its x
    // moves as the bar grows.
    EXPECT_FLOAT_EQ(GWSprGetX(SpecialMeters[1].barSprite) + 0.0625f, 0.915f);
    // Half of 255 is 127.5, cut to 127.
    EXPECT_EQ(SpecialMeters[0].fillColour[1], 127);
}

TEST_F(SpecialTest, SingleFramePressesGainOneFrameAndDrain)
{
    CpuControlled[1] = 1;
    SpecialReset();
    float fill = SpecialMeters[1].fill;
    // Each swing gains 0.01 and loses 0.005, so three swings add 0.015 in all.
    for (int swing = 0; swing < 3; swing++) {
        PlayerRecord[1].input[4] = 1;
        SpecialUpdate();
        EXPECT_NEAR(SpecialMeters[1].fill, fill + 0.02f / 2, 1e-6);
        fill = SpecialMeters[1].fill;
        PlayerRecord[1].input[4] = 0;
        SpecialUpdate();
        EXPECT_NEAR(SpecialMeters[1].fill, fill - 0.02f / 4, 1e-6);
        fill = SpecialMeters[1].fill;
    }
    // A release below full must not fire.
    EXPECT_TRUE(Shots().empty());
}

}  // namespace
