// The crush of the loser, the confetti and its generator, the screen fade.

#include <cmath>

#include "matchtest.h"

namespace {

// Runs the end of a match through its global state and checks what the updates leave there: the
// falling weight, the confetti and the screen fade. A crush goes from CrushCreate and CrushStart
// through repeated CrushUpdate calls, and Crush, the cues and the Effects table show how far it
// has got. Confetti keeps its generator and spawn clock between calls, so SetUp zeroes both to
// make every test start alike. SetUp also measures the sample model's own height, which
// ObjectHeight takes off later readings.
class MatchEndTest : public matchtest::MatchPartTest {
protected:
    void SetUp() override
    {
        MatchPartTest::SetUp();
        if (HasFatalFailure())
            return;
        MdlWeight = model;
        // The sample clump's own height above its object's place.
        GWObjId probe = GWObjCreate(model);
        GWObjSetY(probe, 0);
        // offset is still 0 here, so this call gives the probe's raw height; later calls give the
        // height above the object's own place.
        offset = ObjectHeight(probe);
        GWObjDestroy(probe);
        FxRandom = 0;
        FxXIndex = 0;
        FxSpawnClock = 0;
    }
    void TearDown() override
    {
        CrushDestroy();
        ConfettiClear();
        MatchPartTest::TearDown();
    }
    float ObjectHeight(GWObjId object)
    {
        RwV3d pos;
        GWObjGetPos(object, &pos);
        return pos.y - offset;
    }
    static int LiveConfetti()
    {
        int n = 0;
        // The bound on n ends the walk if the list loops back on itself, giving a count that is
        // too high instead of a hang.
        for (int32_t i = ConfettiLiveHead; i >= 0 && n <= CONFETTISLOTS; i = Confetti[i].next)
            n++;
        return n;
    }
    float offset = 0;
};

TEST_F(MatchEndTest, TheWeightLandsAfterTwoSecondsAndThrowsItsDebris)
{
    ASSERT_EQ(CrushCreate(), 1u);
    CrushReset();
    PlayerRecord[1].pos[0] = 7;
    PlayerRecord[1].pos[2] = -25;
    CrushStart(1);
    MatchCam.effects = 0;
    // Cleared after CrushStart, so a cue 24 seen later can only come from the updates.
    matchtest::ClearCues();
    int frames = 0;
    while (Crush.state == 1 && frames < 1000) {
        ASSERT_EQ(CrushUpdate(), 0u);
        frames++;
        if (Crush.state == 1) {
            EXPECT_FALSE(matchtest::Cued(24));
        }
    }
    EXPECT_EQ(frames, 100);
    EXPECT_TRUE(matchtest::Cued(24));
    EXPECT_EQ(Crush.y, 0.0f);
    EXPECT_EQ(ObjectHeight(Crush.handle), 0.0f);
    EXPECT_EQ(MatchCam.effects, MATCHCAM_SHAKE);
    // With the victim at x 7, z -25, no piece may lie at z -37 with x strictly between -5 and 19;
    // the corners themselves are allowed.
    int debris = 0;
    for (const EffectObject &e : Effects) {
        if (e.type != EFFECT_MOVING)
            continue;
        debris++;
        EXPECT_EQ(e.pos[1], 1.0f);
        EXPECT_EQ(e.vel[1], 0.0f);
        // The ring is open on the -z side between its corners.
        EXPECT_FALSE(e.pos[2] == -25 - 12 && e.pos[0] > 7 - 12 && e.pos[0] < 7 + 12);
    }
    EXPECT_EQ(debris, 13);
    // The landing frame itself still returned 0; the finished crush is reported by the next call,
    // and a reset takes it back to 0.
    EXPECT_EQ(CrushUpdate(), 1u);
    CrushReset();
    EXPECT_EQ(CrushUpdate(), 0u);
}

TEST_F(MatchEndTest, TheVictimStaysUpUntilTheWeightComesDownOnIt)
{
    ASSERT_EQ(CrushCreate(), 1u);
    PlayerRecord[0].modelObj = GWObjCreate(model);
    PlayerRecord[0].overheadBox[0][3] = 10;
    CrushStart(0);
    while (Crush.state == 1) {
        CrushUpdate();
        // The model stands at 0.3 until the weight is below 8, then sinks with it, 8 lower: weight
        // at 5 puts it at -3, weight at 0 puts it at -8.
        float expected = Crush.y < 8 ? Crush.y - 8 : 0.3f;
        ASSERT_FLOAT_EQ(ObjectHeight(PlayerRecord[0].modelObj), expected) << "weight at " << Crush.y;
    }
    GWObjDestroy(PlayerRecord[0].modelObj);
}

TEST_F(MatchEndTest, AWeightThatCouldNotBeMadeStillCrushes)
{
    // Without a model there is no object to move, but the crush must still run its 100 frames, or
    // the end of the match would wait for ever.
    MdlWeight = -1;
    EXPECT_EQ(CrushCreate(), 0u);
    EXPECT_EQ(Crush.handle, -1);
    CrushStart(0);
    for (int i = 0; i < 100; i++)
        CrushUpdate();
    EXPECT_EQ(CrushUpdate(), 1u);
}

TEST_F(MatchEndTest, ConfettiComesEveryFourthFrameOfFourHundredths)
{
    // Three frames make 0.12 s, too short for a piece; the fourth makes 0.16 s and releases one.
    FrameTime = 0.04f;
    ConfettiInit(0);
    ConfettiOn();
    std::vector<int> spawnFrames;
    for (int frame = 1; frame <= 16; frame++) {
        int before = LiveConfetti();
        ConfettiUpdate();
        if (LiveConfetti() > before)
            spawnFrames.push_back(frame);
    }
    EXPECT_EQ(spawnFrames, (std::vector<int>{4, 8, 12, 16}));
    // Off: the pieces keep falling, none comes.
    ConfettiOff();
    for (int frame = 0; frame < 8; frame++)
        ConfettiUpdate();
    EXPECT_EQ(LiveConfetti(), 4);
    EXPECT_LT(Confetti[0].baseY, 1.1f - 0.5f);
}

TEST_F(MatchEndTest, TheGeneratorMixesTheFrameTimeAndNeverStandsStill)
{
    FrameTime = 0.04f;
    const uint32_t mix = 368373248u + 400u;
    FxRandom = 0;
    EXPECT_EQ(ConfettiNextRandom(), mix);
    EXPECT_EQ(ConfettiNextRandom(), (mix >> 3) ^ mix);
    // The state that the step would keep: it is knocked on by 0xFEED1234.
    uint32_t still = 0;
    // Each round shifts the remaining error right by 3 bits, so 11 rounds clear all 32; 20 leave a
    // margin, and the assertion confirms the fixed point.
    for (int i = 0; i < 20; i++)
        still = mix ^ (still >> 3);
    ASSERT_EQ((still >> 3) ^ mix, still);
    FxRandom = still;
    EXPECT_EQ(ConfettiNextRandom(), still ^ 0xFEED1234u);
}

TEST_F(MatchEndTest, PiecesFallBySpeedAndStarsDoNotPulse)
{
    struct Case {
        uint8_t mode;
        float fallSpeed;
        float seconds;
    } cases[] = {{0, 0.3f, 7.0f}, {1, 1.495f, 1.405f}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fallSpeed);
        ConfettiInit(c.mode);
        ConfettiOn();
        // A full second on the spawn clock makes the next update release a piece at once;
        // switching off right after keeps it the only one.
        FxSpawnClock = 1;
        ConfettiUpdate();
        ConfettiOff();
        int32_t slot = ConfettiLiveHead;
        ASSERT_GE(slot, 0);
        ConfettiPiece &p = Confetti[slot];
        // Speed and start are set by hand to make the time exact: from 1.1 down to -1.0 is 2.1,
        // which takes 7.0 s at 0.3 and about 1.405 s at 1.495.
        p.fallSpeed = c.fallSpeed;
        p.baseY = 1.1f;
        GWSprId sprite = p.handle;
        float width = GWSprGetWidth(sprite);
        int frames = 0;
        bool pulsed = false;
        while (Confetti[slot].inUse && frames < 10000) {
            ConfettiUpdate();
            frames++;
            if (Confetti[slot].inUse && std::fabs(GWSprGetWidth(sprite) - width) > 1e-6)
                pulsed = true;
        }
        EXPECT_NEAR(frames * FrameTime, c.seconds, 0.05);
        EXPECT_EQ(pulsed, c.mode == 0);
        EXPECT_EQ(GWSprGet(sprite), nullptr);
        ConfettiClear();
    }
}

TEST_F(MatchEndTest, TheFadeSpriteIsMadeOnceAndCommandsWaitForIt)
{
    // Only command 0 makes the sprite, so the others must leave the handle at -1.
    for (uint8_t command = 1; command <= 5; command++)
        FadeScreen(command);
    EXPECT_EQ(FadeScreenSprite, -1);
    FadeScreen(0);
    GWSprId sprite = FadeScreenSprite;
    ASSERT_GE(sprite, 0);
    // Half-way through the fade in, a second command 0 leaves it alone.
    GWSprite *s = const_cast<GWSprite *>(GWSprGet(sprite));
    // A progress that a restarted fade would lose shows whether the second command 0 touched the
    // sprite.
    s->fade[0].progress = 0.5f;
    FadeScreen(0);
    EXPECT_EQ(FadeScreenSprite, sprite);
    EXPECT_EQ(GWSprGet(sprite)->fade[0].progress, 0.5f);
    EXPECT_EQ(GWSprGet(sprite)->fade[0].deltaAlpha, 255);
    struct Case {
        uint8_t command;
        uint8_t from;
        int delta;
    } cases[] = {{1, 255, -255}, {2, 0, 255}, {3, 0, 100}, {4, 100, -100}};
    for (const Case &c : cases) {
        FadeScreen(c.command);
        for (int corner = 0; corner < 4; corner++) {
            EXPECT_EQ(GWSprGet(sprite)->fade[corner].start.alpha, c.from) << "command " << (int)c.command;
            EXPECT_EQ(GWSprGet(sprite)->fade[corner].deltaAlpha, c.delta) << "command " << (int)c.command;
        }
    }
    GWSprRelease(&FadeScreenSprite);
}

}  // namespace
