// The special meters and shots; see special.h.

#include "special.h"

#include "effects.h"
#include "match.h"
#include "matchlater.h"

// Runs two charge meters that fire a player's special shot. SpecialUpdate fills a player's meter
// while input 4 is set and drains it otherwise; a drain that finds the meter full fires first,
// then empties it. Both meters are drawn after both players have been handled, so the picture
// matches this frame's fill. A meter belongs to an end of the court, not to a player:
// SpecialMeterOf picks it by nearEnd. SpecialCreate needs the bar textures loaded beforehand.
SpecialMeterType SpecialMeters[2] = {{-1, -1, -1, 0, 0, {0, 0, 255, 255}, {0, 0, 255}, 0},
                                     {-1, -1, -1, 0, 0, {0, 0, 255, 255}, {0, 0, 255}, 0}};
uint32_t SpecialFullCue;

static const uint8_t emptyRGBA[4] = {0, 0, 255, 255};
static const uint8_t fullRGBA[4] = {0, 255, 255, 255};

// Looked up afresh on each call, so a player whose nearEnd changes goes on with the other meter
// and its fill.
SpecialMeterType *SpecialMeterOf(uint8_t player)
{
    return &SpecialMeters[PlayerRecord[player].nearEnd == 1 ? 0 : 1];
}

void SpecialCreate(void)
{
    SpecialMeters[0].pulseClock = SpecialMeters[1].pulseClock = 0;
    if (TexSpecialBar >= 0 && TexSpecialBarBall >= 0) {
        static const float frameAt[2][2] = {{0.15f, 0.08f}, {0.85f, 0.92f}};
        // At the full width of 0.125, meter 1's bar starts at 0.915 - 0.125 = 0.79, which agrees
        // with drawMeter.
        static const float barAt[2][2] = {{0.085f, 0.0675f}, {0.79f, 0.9075f}};
        for (int m = 0; m < 2; m++) {
            SpecialMeterType &meter = SpecialMeters[m];
            meter.frameSprite = GWSprCreate(TexSpecialBar, frameAt[m][0], frameAt[m][1], 0.15f, 0.03f, 1, 3, 1);
            if (m == 1)
                GWSprFlipU(meter.frameSprite);
            meter.knobSprite = GWSprCreate(TexSpecialBarBall, frameAt[m][0], frameAt[m][1], 0.03f, 0.03f, 1, 3, 1);
            meter.barSprite = GWSprCreate(TexWhite, barAt[m][0], barAt[m][1], 0.125f, 0.025f, 1, 4, 0);
            for (GWSprId sprite : {meter.frameSprite, meter.knobSprite, meter.barSprite})
                GWSprSetCornerRGB(sprite, 255, 255, 255, 15);
        }
    }
    SpecialReset();
}

void SpecialFree(void)
{
    for (SpecialMeterType &meter : SpecialMeters) {
        GWSprRelease(&meter.frameSprite);
        GWSprRelease(&meter.knobSprite);
        GWSprRelease(&meter.barSprite);
    }
}

void SpecialReset(void)
{
    for (SpecialMeterType &meter : SpecialMeters) {
        // While fill and shownFill differ, drawMeter lays the meter out anew instead of taking it
        // as already drawn.
        meter.fill = 0.01f;
        meter.shownFill = 0;
    }
    SpecialMeters[0].pulseClock = 1.0f;
}

// Redraws or pulses meter m; meter 1 is the mirror of meter 0.
static void drawMeter(int m)
{
    SpecialMeterType &meter = SpecialMeters[m];
    // Meter 0 shows the empty colour on corners 0 and 3, meter 1 on 1 and 2.
    uint8_t emptyMask = m == 0 ? 9 : 6, fillMask = m == 0 ? 6 : 9;
    // A changed fill redraws and returns, so pulsing waits until the fill has stayed the same
    // since the last draw.
    if (meter.fill != meter.shownFill) {
        // At fill 0.5 the bar is 0.0625 wide, the knob sits at 0.1475 with size 0.04 and has
        // turned 540 degrees; a full meter makes three turns.
        float w = 0.125f * meter.fill;
        float size = 0.02f * meter.fill + 0.03f;
        if (m == 0) {
            GWSprSetPos(meter.knobSprite, 0.085f + w, 0.08f);
            GWSprSetRotation(meter.knobSprite, -(meter.fill * 360 * 3));
        } else {
            GWSprSetPos(meter.knobSprite, 0.915f - w, 0.92f);
            GWSprSetRotation(meter.knobSprite, meter.fill * 360 * 3);
            // Meter 1 grows to the left: its right edge stays at 0.915, so the bar must move
            // whenever its width changes. Meter 0's bar keeps its place.
            GWSprSetPos(meter.barSprite, 0.915f - w, 0.9075f);
        }
        GWSprSetWidth(meter.knobSprite, size);
        GWSprSetHeight(meter.knobSprite, size);
        GWSprSetWidth(meter.barSprite, w);
        for (int i = 0; i < 4; i++)
            meter.emptyColour[i] = emptyRGBA[i];
        GWSprSetCornerRGB(meter.barSprite, emptyRGBA[0], emptyRGBA[1], emptyRGBA[2], emptyMask);
        // Blends from the empty to the full colour; only green differs, so fill 0.5 gives 0, 127,
        // 255.
        for (int i = 0; i < 3; i++)
            meter.fillColour[i] = (uint8_t)(emptyRGBA[i] + (int)((float)(fullRGBA[i] - emptyRGBA[i]) * meter.fill));
        GWSprSetCornerRGB(meter.barSprite, meter.fillColour[0], meter.fillColour[1], meter.fillColour[2], fillMask);
        meter.shownFill = meter.fill;
        return;
    }
    if (!(meter.fill > 0.999f)) {
        // Any value above 0.5 makes the first pulse start at once when the meter is found full.
        meter.pulseClock = 10.0f;
        return;
    }
    meter.pulseClock += FrameTime;
    if (meter.pulseClock <= 0.5f)
        return;
    if (m == 0)
        SndCue(21, 0);
    meter.pulseClock = 0;
    const uint8_t *e = meter.emptyColour, *f = meter.fillColour;
    // The corners flash white and fade back to the colours kept by the last redraw, which is why
    // those are stored. The knob shrinks to 0.05, its size at fill 1.
    GWSprFadeCorners(meter.barSprite, 255, 255, 255, 255, e[0], e[1], e[2], e[3], 0.5f, emptyMask);
    GWSprFadeCorners(meter.barSprite, 255, 255, 255, 255, f[0], f[1], f[2], 255, 0.5f, fillMask);
    GWSprResizeTo(meter.knobSprite, 0.1f, 0.1f, 0.05f, 0.05f, 0.5f);
}

void SpecialUpdate(void)
{
    for (uint8_t p = 0; p < 2; p++) {
        if (PlayerRecord[p].input[4])
            SpecialFill(p);
        else
            SpecialDrain(p);
    }
    drawMeter(0);
    drawMeter(1);
}

void SpecialFill(uint8_t player)
{
    SpecialMeterType &meter = *SpecialMeterOf(player);
    // The exact comparison works because the clamp below stores 1.0f itself. The test comes before
    // the addition, so the cue follows on the call after the one that filled the meter.
    if (meter.fill == 1.0f) {
        if (SpecialFullCue == 0) {
            SndCue(21, 0);
            SpecialFullCue = 1;
        }
    } else {
        SpecialFullCue = 0;
    }
    meter.fill += FrameTime / PlayerRecord[player].meterFillTime;
    if (meter.fill > 1.0f)
        meter.fill = 1.0f;
}

void SpecialDrain(uint8_t player)
{
    SpecialMeterType &meter = *SpecialMeterOf(player);
    // Releasing the input at exactly 1 fires; at 0.99 the meter just drains. Zeroing the fill
    // keeps the next call from firing again.
    if (meter.fill == 1.0f) {
        PlayerPlayThenIdle(PlayerRecord[player].animSlots[13], player);
        SpecialFire(player);
        meter.fill = 0;
    }
    meter.fill -= FrameTime / PlayerRecord[player].meterDrainTime;
    if (meter.fill < 0)
        meter.fill = 0;
}

void SpecialFire(uint8_t player)
{
    // Fan rows are target x and z, mirrored by s; drop rows are x, y and z offsets around the
    // opponent.
    static const float fan1[][2] = {{-34, 20}, {-10, 50}, {10, 50}, {34, 20}};
    static const float fan3[][2] = {{-34, 30}, {0, 50}, {34, 30}};
    static const float fan4[][2] = {{-34, 25}, {-20, 50}, {0, 50}, {20, 50}, {34, 25}};
    static const float drop8[][3] = {{-15, 10, 0},   {-10, -20, -10}, {10, 0, -10}, {15, 5, 0},
                                     {10, -15, 10},  {-15, -15, 10},  {0, -1, -20}};
    static const float drop5[][3] = {{-15, 10, -10}, {0, -10, 10}, {15, 0, -15}, {5, 5, -5}};
    static const float drop7[][3] = {{-15, 10, -5}, {0, -20, -10}, {15, 0, -5}, {10, 5, 15}, {-10, -15, 15}};
    static const float headings11[] = {-35, 35}, headings12[] = {-45, 0, 45}, headings13[] = {-60, 35, -35, 60};
    if (player > 1)
        return;
    const PlayerRecordType &p = PlayerRecord[player], &o = PlayerRecord[1 - player];
    SndCue(22, 0);
    // Cues 53 and 54 are the slots SndLoadPlayerSamples fills for players 0 and 1.
    SndCue(player == 1 ? 54 : 53, 0);
    float s = p.nearEnd != 1 ? 1.0f : -1.0f;
    float x = p.pos[0], y = p.specialHeight, z = p.pos[2];
    // A specialSpeed of 100 gives factor 1, at which a fan shot covers the way to its target in
    // 0.5 time units; 50 takes twice as long.
    float k = p.specialSpeed / 100;
    float turn = p.nearEnd == 1 ? 180.0f : 0.0f;
    auto fan = [&](const float (*rows)[2], int count) {
        for (int i = 0; i < count; i++)
            EffectSpawnProjectile(x, y, z, (s * rows[i][0] - x) / 0.5f * k, 0, (s * rows[i][1] - z) / 0.5f * k,
                                  player, 20, 0);
    };
    // Shots start about 100 above the opponent and 5 short in x. At specialSpeed 100 the fall
    // lasts about one time unit, in which the sideways speed of 5 makes up that shift.
    auto drop = [&](const float (*rows)[3], int count) {
        for (int i = 0; i < count; i++)
            EffectSpawnProjectile(o.pos[0] + rows[i][0] - 5, 100 + rows[i][1], o.pos[2] + rows[i][2], 5,
                                  -p.specialSpeed, 0, player, 20, 0);
    };
    // Headings are relative to the shooter's end: at the near end -35 becomes 145. These shots
    // start with zero velocity and live for specialLifetime.
    auto home = [&](const float *headings, int count) {
        for (int i = 0; i < count; i++)
            EffectSpawnProjectile(x, y, z, 0, 0, 0, player, p.specialLifetime, headings[i] + turn);
    };
    // Some patterns share a table and differ in how many rows they use: 5 takes three rows of
    // drop5, 6 all four. A count must not exceed its table. An unknown pattern spawns nothing,
    // though its cues are already queued.
    switch (p.specialPattern) {
    case 0:
    case 2: EffectSpawnProjectile(x, y, z, 0, 0, s * p.specialSpeed, player, 20, 0); break;
    case 1: fan(fan1, 4); break;
    case 3: fan(fan3, 3); break;
    case 4: fan(fan4, 5); break;
    case 5: drop(drop5, 3); break;
    case 6: drop(drop5, 4); break;
    case 7: drop(drop7, 5); break;
    case 8: drop(drop8, 6); break;
    case 9: drop(drop8, 7); break;
    case 10: EffectSpawnProjectile(x, y, z, 0, 0, 0, player, p.specialLifetime, turn); break;
    case 11: home(headings11, 2); break;
    case 12: home(headings12, 3); break;
    case 13: home(headings13, 4); break;
    default: break;
    }
}
