// The game clock: its digits, the warning pulse of the last ten seconds,
// extra time, no clock, and the time played.

#include <string>

#include "matchtest.h"

namespace {

// Steps the match clock one frame at a time by setting FrameTime and calling ClockUpdate, then
// checks the slot sprites, the cue and call logs and the time totals. The fixture reads the slots
// back as text by putting candidate glyphs on a scratch sprite and comparing texture coordinates.
// A test calls ClockCreate itself, and ClockSet where it needs a starting time; TearDown destroys
// the clock while the 2D layer is still up. ClockSet takes whole seconds, but Clock.remaining and
// the totals count hundredths.
class ClockTest : public gametest::HeadlessGameTest {
protected:
    void SetUp() override
    {
        gametest::HeadlessGameTest::SetUp();
        GW2DInit();
        TextInit();
        matchtest::ResetMatchState();
        reference = GWSprCreate(TextFontTexture, 0.5f, 0.5f, 0.1f, 0.1f, 1, 1, 1);
    }
    void TearDown() override
    {
        ClockDestroy();
        GW2DShutdown();
        gametest::HeadlessGameTest::TearDown();
    }

    // The characters the six slots show ('?' for a glyph of no digit,
    // blank or apostrophe).
    std::string Shown() const
    {
        std::string out;
        for (int i = 0; i < 6; i++)
            out += ShownBy(Clock.slots[i]);
        return out;
    }

    // Tries the twelve known characters in turn on the reference sprite and returns the first
    // whose cell matches. A slot without a live sprite matches none and reads as '?'.
    char ShownBy(GWSprId sprite) const
    {
        const char *codes = "0123456789 '";
        for (const char *c = codes; *c; c++) {
            TextSetGlyph(reference, (RwUInt8)*c);
            if (SameCell(sprite, reference))
                return *c;
        }
        return '?';
    }

    static bool SameCell(GWSprId a, GWSprId b)
    {
        const GWSprite *sa = GWSprGet(a);
        const GWSprite *sb = GWSprGet(b);
        if (sa == nullptr || sb == nullptr)
            return false;
        for (int i = 0; i < 4; i++) {
            if (sa->uv[i].x != sb->uv[i].x || sa->uv[i].y != sb->uv[i].y)
                return false;
        }
        return true;
    }

    // One frame of `seconds`; true when it started the warning pulse.
    // The pulse comes with the beep, cue 31.
    static bool FramePulses(float seconds)
    {
        // A pulse from an earlier frame may still be running; stopping it first means that a
        // resize seen below was started by this update.
        for (int i = 0; i < 6; i++)
            GWSprStopResize(Clock.slots[i]);
        matchtest::ClearCues();
        FrameTime = seconds;
        ClockUpdate();
        const GWSprite *s = GWSprGet(Clock.slots[2]);
        bool pulse = s->resizing && s->resizeFromWidth == 0.08f;
        EXPECT_EQ(matchtest::Cued(31), pulse);
        return pulse;
    }

    GWSprId reference = -1;
};

TEST_F(ClockTest, DigitsShowSecondsTenthsAndHundredthsWithLeadingBlanks)
{
    const struct {
        float centiseconds;
        const char *shown;
    } cases[] = {
        {999.0f, "  9'99"},
        {10000.0f, "100'00"},
        {6000.0f, " 60'00"},
        {5.0f, "  0'05"},
        {99999.0f, "999'99"},
    };
    ClockCreate();
    EXPECT_EQ(Shown(), "000'00");
    for (const auto &c : cases) {
        Clock.remaining = c.centiseconds;
        FrameTime = 0.0f;
        EXPECT_EQ(ClockUpdate(), 1u);
        EXPECT_EQ(Shown(), c.shown) << c.centiseconds;
    }
}

TEST_F(ClockTest, SettingTheClockShowsTheTimeSetAtOnce)
{
    // The intro and the change of ends show the clock still: each setting
    // is on screen before the game's first update.
    Hud.energy[0] = 200;
    Hud.energy[1] = 100;
    CourtParams.clockLength = 480;
    ClockCreate();
    const struct {
        float playFor;  // seconds played on the previous setting
        uint16_t seconds;
        const char *shown;
    } cases[] = {
        {0.0f, 90, " 90'00"},
        {53.65f, 90, " 90'00"},  // the last game ended with 36.35 s left
        {90.0f, 90, " 90'00"},   // it ran out
        {10.0f, 480, "480'00"},
        {1.0f, 5, "  5'00"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.seconds);
        FrameTime = c.playFor;
        if (c.playFor > 0.0f)
            ClockUpdate();
        ClockSet(c.seconds);
        EXPECT_EQ(Shown(), c.shown);
    }
}

TEST_F(ClockTest, OnePulsePerWholeSecondFromNineToZero)
{
    Hud.energy[0] = 200;
    Hud.energy[1] = 100;
    ClockCreate();
    ClockSet(11);
    std::vector<int> pulses;
    for (int frame = 0; frame < 120 && Clock.remaining > 0.0f; frame++) {
        float before = Clock.remaining;
        if (FramePulses(0.1f))
            pulses.push_back((int)(before / 100.0f - 0.1f));
    }
    EXPECT_EQ(Clock.remaining, 0.0f);
    EXPECT_EQ(pulses, (std::vector<int>{9, 8, 7, 6, 5, 4, 3, 2, 1, 0}));
    // Run out with energies 100 apart: no extra time, no more pulses.
    EXPECT_EQ(ClockUpdate(), 0u);
    EXPECT_FALSE(FramePulses(0.1f));
}

// Counts from 266 s down to 255 s. The seconds 265 to 256 have low bytes 9 to 0, the same numbers
// that pulse at the end, so a seconds count cut to eight bits would pulse here.
TEST_F(ClockTest, LongClocksDoNotPulseAtFourMinutesTwentyFive)
{
    CourtParams.clockLength = 480;
    ClockCreate();
    ClockSet(480);
    Clock.remaining = 26600.0f;
    int pulses = 0;
    while (Clock.remaining > 25500.0f)
        pulses += FramePulses(0.1f) ? 1 : 0;
    EXPECT_EQ(pulses, 0);
}

// A gap of 39 when time runs out earns extra time and a gap of 40 does not: 100 against 61 plays
// on whoever leads, 100 against 60 ends.
TEST_F(ClockTest, CloseEnergiesGetTenSecondsMore)
{
    const struct {
        int16_t energy0, energy1;
        bool extra;
    } cases[] = {{100, 61, true}, {61, 100, true}, {100, 60, false}, {255, 255, true}, {0, 40, false}};
    ClockCreate();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.energy1);
        MatchCallLogClear();
        Hud.energy[0] = c.energy0;
        Hud.energy[1] = c.energy1;
        ClockSet(1);
        // Overshoots the one-second clock by half a second; the exact 1000 or 0 below shows the
        // excess is dropped, not carried over.
        FrameTime = 1.5f;
        EXPECT_EQ(ClockUpdate(), c.extra ? 1u : 0u);
        EXPECT_EQ(Clock.remaining, c.extra ? 1000.0f : 0.0f);
        std::vector<MatchLoggedCall> texts = matchtest::Calls("EffectSpawnText");
        ASSERT_EQ(texts.size(), c.extra ? 1u : 0u);
        if (c.extra) {
            EXPECT_EQ(texts[0].text, (const void *)LangTextTable[FeLanguage][105]);
        }
    }
}

TEST_F(ClockTest, WithoutAClockTheSignShowsAndNothingCounts)
{
    CourtParams.clockLength = 999;
    ClockCreate();
    ClockSet(999);
    // With the clock length at 999 the first slot holds a text object's id, not a digit sprite's.
    const TextObject *sign = TextGet(Clock.slots[0]);
    ASSERT_NE(sign, nullptr);
    TextSetGlyph(reference, 136);
    EXPECT_TRUE(SameCell(sign->glyphs[0].sprite, reference));
    EXPECT_EQ(sign->glyphs[1].sprite, -1);
    FrameTime = 5.0f;
    for (int i = 0; i < 10; i++)
        EXPECT_EQ(ClockUpdate(), 1u);
    // A new setting adds the time played on the previous one to the total, so this would bring to
    // light any of the 50 seconds above that had been counted.
    ClockSet(999);
    EXPECT_EQ(ClockGetTotalTime(), 0.0f);
}

TEST_F(ClockTest, TheTimePlayedAddsUpOverSettingsAndTheDestruction)
{
    ClockCreate();
    ClockSet(30);
    FrameTime = 0.5f;
    for (int i = 0; i < 10; i++)
        ClockUpdate();
    EXPECT_FLOAT_EQ(ClockElapsed(), 500.0f);
    ClockSet(30);
    EXPECT_FLOAT_EQ(ClockGetTotalTime(), 500.0f);
    ClockUpdate();
    // Destroying the clock adds the one 0.5 s frame since the last setting, 50 hundredths on top
    // of 500, and the total can still be read afterwards.
    ClockDestroy();
    EXPECT_FLOAT_EQ(ClockGetTotalTime(), 550.0f);
    // The next match counts from nothing, its first setting included.
    ClockCreate();
    ClockSet(30);
    EXPECT_EQ(ClockGetTotalTime(), 0.0f);
}

}  // namespace
