// The game clock: counts each game down in centiseconds on six glyph
// sprites, gives extra time when the energies are close, beeps through
// the last ten seconds and adds up the time played.

#include <cmath>

#include "match.h"
#include "matchlater.h"

ClockState Clock = {0.0f, 0.0f, 0.0f, 0, {-1, -1, -1, -1, -1, -1}};

// A clock length of this many seconds means the games have no clock.
static const uint16_t kNoClock = 999;

typedef struct ClockSlot {
    float x, y;
    float width, height;
    float pulseWidth, pulseHeight;
} ClockSlot;

static const ClockSlot kSlots[6] = {
    {0.43f, 0.97f, 0.04f, 0.05f, 0.08f, 0.08f},
    {0.47f, 0.97f, 0.04f, 0.05f, 0.08f, 0.08f},
    {0.51f, 0.97f, 0.04f, 0.05f, 0.08f, 0.08f},
    {0.53f, 0.985f, 0.015f, 0.035f, 0.04f, 0.05f},
    {0.55f, 0.975f, 0.025f, 0.03f, 0.05f, 0.05f},
    {0.57f, 0.975f, 0.025f, 0.03f, 0.05f, 0.05f},
};

static bool clockShown(void)
{
    return CourtParams.clockLength != kNoClock;
}

void ClockCreate(void)
{
    if (clockShown()) {
        static const RwUInt8 glyphs[6] = {48, 48, 48, 39, 48, 48};
        for (int i = 0; i < 6; i++) {
            float w = kSlots[i].width, h = kSlots[i].height;
            if (i == 3)
                h = 0.05f;
            Clock.slots[i] = GWSprCreate(TextFontTexture, kSlots[i].x, kSlots[i].y, w, h, 1, 1, 1);
            TextSetGlyph(Clock.slots[i], glyphs[i]);
        }
    } else {
        static const RwChar noClock[2] = {(RwChar)136, 0};
        Clock.slots[0] = TextCreate(noClock, 0.04f, 0.27f, 0.5f, 0.975f, 0, 0, 4, 1, 3);
        for (int i = 1; i < 6; i++)
            Clock.slots[i] = -1;
    }
    // The previous match's last game was counted when its clock was
    // destroyed: the first setting must not count it again.
    Clock.total = 0.0f;
    Clock.start = 0.0f;
    Clock.remaining = 0.0f;
}

// Whole units of a non-negative count, held to 32 bits.
static uint32_t wholeUnits(float value)
{
    if (!(value > 0.0f))
        return 0;
    if (value >= 4294967040.0f)
        return 4294967040u;
    return (uint32_t)value;
}

static void clockShowDigits(void)
{
    uint32_t r = wholeUnits(Clock.remaining);
    uint32_t digits[6];
    digits[5] = r % 10;
    digits[4] = (r % 100) / 10;
    digits[3] = 0;
    digits[2] = (r % 1000) / 100;
    digits[1] = (r % 10000) / 1000;
    digits[0] = r / 10000;
    for (int i = 0; i < 6; i++) {
        if (i == 3)
            continue;
        RwUInt8 code = (RwUInt8)(48 + (digits[i] % 10));
        if (i == 1 && digits[1] == 0 && digits[0] == 0)
            code = 32;
        if (i == 0 && digits[0] == 0)
            code = 32;
        TextSetGlyph(Clock.slots[i], code);
    }
}

void ClockResetDigits(void)
{
    if (!clockShown())
        return;
    for (int i = 0; i < 6; i++) {
        GWSprId s = Clock.slots[i];
        GWSprSetCornerRGB(s, 255, 255, 0, 3);
        GWSprSetCornerRGB(s, 255, 0, 0, 12);
        GWSprResizeTo(s, kSlots[i].width, kSlots[i].height, kSlots[i].width, kSlots[i].height, 1.0f);
    }
}

void ClockSet(uint16_t seconds)
{
    Clock.total += Clock.start - Clock.remaining;
    Clock.remaining = (float)seconds * 100.0f;
    Clock.start = Clock.remaining;
    ClockResetDigits();
    // The clock stands still through the intro and the change of ends: it
    // must show the time just set, not the last game's or the creation's.
    if (clockShown())
        clockShowDigits();
}

uint32_t ClockUpdate(void)
{
    if (!clockShown())
        return 1;
    Clock.remaining -= FrameTime * 100.0f;
    if (Clock.remaining < 0.0f) {
        uint8_t e0 = (uint8_t)HudEnergy(3, 0, 0);
        uint8_t e1 = (uint8_t)HudEnergy(3, 1, 0);
        uint8_t difference = e0 > e1 ? (uint8_t)(e0 - e1) : (uint8_t)(e1 - e0);
        Clock.remaining = 0.0f;
        if (difference < 40) {
            ClockSet(10);
            EffectSpawnText(LangTextTable[FeLanguage][105], 0.5f, 1.0f, 0.5f, 5);
            ClockSet(10);
        }
    }
    // Whole seconds in 32 bits: clocks longer than 255 s must not read as
    // their last ten seconds.
    uint32_t seconds = wholeUnits(Clock.remaining / 100.0f);
    if (seconds < 10 && seconds != Clock.lastBeep) {
        SndCue(31, 0);
        for (int i = 0; i < 6; i++) {
            GWSprId s = Clock.slots[i];
            GWSprFadeCorners(s, 255, 255, 255, 255, 255, 255, 0, 255, 0.5f, 3);
            GWSprFadeCorners(s, 255, 255, 255, 255, 255, 0, 0, 255, 0.5f, 12);
            GWSprResizeTo(s, kSlots[i].pulseWidth, kSlots[i].pulseHeight, kSlots[i].width, kSlots[i].height, 1.0f);
        }
    }
    Clock.lastBeep = seconds;
    clockShowDigits();
    return Clock.remaining == 0.0f ? 0 : 1;
}

float ClockElapsed(void)
{
    return Clock.start - Clock.remaining;
}

float ClockGetTotalTime(void)
{
    return Clock.total;
}

void ClockDestroy(void)
{
    if (clockShown()) {
        for (int i = 0; i < 6; i++) {
            if (Clock.slots[i] != -1)
                GWSprRelease(&Clock.slots[i]);
        }
    } else {
        TextDestroy(&Clock.slots[0]);
    }
    Clock.total += ClockElapsed();
}
