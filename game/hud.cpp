// The match's heads-up display: the five BONUS lights, the energy meter
// with seven segments a side, and the rows of games-won markers.

#include <cmath>

#include "match.h"
#include "matchlater.h"

// Draws the match display from one shared Hud record, in three parts that are each created,
// updated and freed separately. The light and energy functions take a command number; setters
// change only the record, and the next update compares it with what was last shown and starts the
// fades. Energy and games won are counted per player, but their sprites belong to a screen side,
// so PlayerScreenSide links the two whenever they are drawn. Lights store the number of the player
// who holds them, or 2 for nobody.
HudState Hud;

// ---- Bonus lights --------------------------------------------------------------

static const float kLightX[5] = {0.365f, 0.43f, 0.5f, 0.57f, 0.635f};
static const RwUInt8 kLightGlyph[5] = {66, 79, 78, 85, 83};  // B O N U S

typedef struct LightColours {
    RwUInt8 top[4];
    RwUInt8 bottom[4];
} LightColours;

// Indexed by light state: 0 and 1 are the two players, 2 is a light nobody holds. The fourth entry
// keeps the mask in lightColours inside the table.
static const LightColours kLightColours[4] = {
    {{0, 255, 0, 191}, {0, 60, 0, 191}},
    {{255, 0, 0, 191}, {60, 0, 0, 192}},
    {{255, 255, 255, 64}, {60, 60, 60, 64}},
    {{0, 0, 0, 160}, {153, 153, 169, 63}},
};

static const LightColours *lightColours(uint8_t state)
{
    return &kLightColours[state & 3];
}

// Sets the colours at once, without a fade, for creating and resetting. Corner mask 3 takes the
// top pair and 12 the bottom pair.
static void lightColour(const HudLight *light)
{
    const LightColours *c = lightColours(light->state);
    GWSprSetCornerRGB(light->sprite, c->top[0], c->top[1], c->top[2], 3);
    GWSprSetCornerAlpha(light->sprite, c->top[3], 3);
    GWSprSetCornerRGB(light->sprite, c->bottom[0], c->bottom[1], c->bottom[2], 12);
    GWSprSetCornerAlpha(light->sprite, c->bottom[3], 12);
}

static void lightsCreate(void)
{
    for (int i = 0; i < 5; i++) {
        HudLight *light = &Hud.lights[i];
        light->sprite = GWSprCreate(TextFontTexture, kLightX[i], -0.15f, 0.08f, 0.1f, 1, 3, 1);
        light->state = 2;
        light->prevState = 2;
        light->t = 0.0f;
        light->y = -0.15f;
        lightColour(light);
        TextSetGlyph(light->sprite, kLightGlyph[i]);
    }
    Hud.stage = 0;
    Hud.holdTimer = 0.0f;
    Hud.complete = 0;
}

static void lightsFree(void)
{
    for (int i = 0; i < 5; i++)
        GWSprRelease(&Hud.lights[i].sprite);
}

// Moves the letters one after another towards `limit`; true when the last
// one got there.
static bool lightsAdvance(float limit)
{
    for (int i = 0; i < 5; i++) {
        HudLight *light = &Hud.lights[i];
        if (i > 0) {
            const HudLight *before = &Hud.lights[i - 1];
            // A letter starts once the one before it is more than 0.1 ahead or has arrived. The
            // second test lets the last stretch finish, when the leader stands still and the gap
            // can no longer grow.
            if (!(light->t + 0.1f < before->t || before->t == limit))
                continue;
        }
        light->t += 3.0f * FrameTime;
        if (light->t > limit)
            light->t = limit;
    }
    return Hud.lights[4].t == limit;
}

// A change runs through stages: 1 brings the letters in, 2 recolours them and holds for a second,
// 3 takes them out, and 0 is rest. A light changed during stage 2 or 3 sends the row back to stage
// 1.
static void lightsUpdate(void)
{
    for (int i = 0; i < 5; i++) {
        // This comparison also catches states written by HudUnpackLights, which doesn't set the
        // stage itself.
        if (Hud.lights[i].state != Hud.lights[i].prevState)
            Hud.stage = 1;
    }
    if (Hud.stage == 1 && lightsAdvance(0.45f)) {
        Hud.stage = 2;
        Hud.holdTimer = 0.0f;
        for (int i = 0; i < 5; i++) {
            HudLight *light = &Hud.lights[i];
            if (light->state == light->prevState)
                continue;
            const LightColours *c = lightColours(light->state);
            GWSprResizeTo(light->sprite, 0.1f, 0.12f, 0.08f, 0.1f, 1.0f);
            GWSprFadeCorners(light->sprite, 255, 255, 255, 255, c->top[0], c->top[1], c->top[2], c->top[3],
                             1.0f, 3);
            GWSprFadeCorners(light->sprite, 200, 200, 200, 255, c->bottom[0], c->bottom[1], c->bottom[2],
                             c->bottom[3], 1.0f, 12);
            // Marks the change as shown. Without it the loop at the top would put the row back to
            // stage 1 on every update.
            light->prevState = light->state;
            SndCue(11, 0);
        }
    }
    if (Hud.stage == 2) {
        Hud.holdTimer += FrameTime;
        if (Hud.holdTimer > 1.0f) {
            Hud.stage = 3;
            SndCue(13, 0);
        }
    }
    if (Hud.stage == 3 && lightsAdvance(1.0f)) {
        Hud.stage = 0;
        // Position is the same at t = 1 and t = 0, so the letters don't jump and the next pass can
        // start from 0.
        for (int i = 0; i < 5; i++)
            Hud.lights[i].t = 0.0f;
    }
    bool waiting = false;
    for (int i = 0; i < 5; i++) {
        if (Hud.lights[i].state == 2 || GWSprIsFading(Hud.lights[i].sprite))
            waiting = true;
    }
    // Complete means that all five lights are held and their fades are over. Stage 1 is excluded
    // because a changed light has not begun its fade yet. The flag then stays set until a reset or
    // a new creation.
    if (!waiting && Hud.stage != 1)
        Hud.complete = 1;
    for (int i = 0; i < 5; i++) {
        HudLight *light = &Hud.lights[i];
        // Half a sine wave: y is -0.05 at t = 0, about 0.098 at the hold point of 0.45, and -0.05
        // again at t = 1.
        light->y = std::sin(light->t * 3.14159f) * 0.15f - 0.05f;
        GWSprSetPos(light->sprite, kLightX[i], light->y);
    }
}

static void lightsReset(void)
{
    for (int i = 0; i < 5; i++) {
        Hud.lights[i].state = 2;
        // Writing both states keeps the next update from seeing a change, so a reset doesn't bring
        // the letters in.
        Hud.lights[i].prevState = 2;
        lightColour(&Hud.lights[i]);
    }
    Hud.complete = 0;
}

void HudLights(uint8_t command)
{
    switch (command) {
    case 0: lightsCreate(); break;
    case 1: lightsFree(); break;
    case 2: lightsUpdate(); break;
    case 3: lightsReset(); break;
    default: break;
    }
}

void HudSetLight(uint8_t light, uint8_t state)
{
    if (light >= 5)
        return;
    Hud.lights[light].state = state;
    if (state != Hud.lights[light].prevState)
        Hud.stage = 1;
}

uint32_t HudBonusComplete(void)
{
    return Hud.complete;
}

int8_t HudGetLight(uint8_t light)
{
    if (light >= 5)
        return 0;
    return (int8_t)Hud.lights[light].state;
}

// Two bits a light, with light 0 in the highest pair. States 0, 1, 2, 2, 2 give 64 + 32 + 8 + 2 =
// 106.
uint16_t HudPackLights(void)
{
    uint16_t v = 0;
    for (int i = 0; i < 5; i++)
        v = (uint16_t)(v * 4 + (Hud.lights[i].state & 3));
    return v;
}

void HudUnpackLights(uint16_t v)
{
    // Goes from the last light to the first, since the last was packed into the lowest bits. Only
    // state is written, so the next update animates whatever differs.
    for (int i = 4; i >= 0; i--) {
        Hud.lights[i].state = (uint8_t)(v & 3);
        v >>= 2;
    }
}

// ---- Energy meter ------------------------------------------------------------------

typedef struct SegmentLook {
    RwUInt8 rgba[4];
    float width, height;
} SegmentLook;

// Indexed by level: 0 is empty, then red, yellow and green. The empty look is the largest though
// fully transparent, so a segment that goes out swells as it fades.
static const SegmentLook kSegments[4] = {
    {{0, 0, 0, 0}, 0.05f, 0.1f},
    {{255, 0, 0, 255}, 0.015f, 0.03f},
    {{255, 255, 0, 255}, 0.02f, 0.04f},
    {{0, 255, 0, 255}, 0.025f, 0.05f},
};

// Side 1 mirrors side 0: segment 0 lies nearest the edge at 0.08 or 0.92, and segment 6 at 0.20 or
// 0.80.
static float segmentX(int side, int k)
{
    float x = 0.08f + 0.02f * (float)k;
    return side == 0 ? x : 1.0f - x;
}

static uint8_t playerAtSide(int side)
{
    // Assumes the players hold opposite sides: whichever side isn't player 0's is taken as player
    // 1's.
    return PlayerScreenSide[0] == side ? 0 : 1;
}

static void energyRefill(void)
{
    for (int p = 0; p < 2; p++)
        Hud.energy[p] = (int16_t)PlayerRecord[p].stats[0];
}

// Reads the players' stats, so those must be set beforehand. With the shown levels and previous
// energies at 0, the first update sees a change and fades the meter in.
static void energyCreate(void)
{
    energyRefill();
    for (int side = 0; side < 2; side++) {
        for (int k = 0; k < 7; k++) {
            GWSprId s = GWSprCreate(TexEnergy, segmentX(side, k), side == 0 ? 0.03f : 0.97f, 0.025f, 0.05f, 1,
                                    3, 1);
            GWSprSetAlpha(s, 0);
            Hud.segSprite[side][k] = s;
            Hud.segLevel[side][k] = 0;
            Hud.segShown[side][k] = 0;
        }
    }
    Hud.prevEnergy[0] = 0;
    Hud.prevEnergy[1] = 0;
}

static void energyFree(void)
{
    for (int side = 0; side < 2; side++) {
        for (int k = 0; k < 7; k++)
            GWSprRelease(&Hud.segSprite[side][k]);
    }
}

static void energyShow(int side, uint8_t p)
{
    int32_t energy = Hud.energy[p];
    if (energy < Hud.prevEnergy[p]) {
        GWSprId face = PlayerRecord[side].faceSprite;
        GWSprFade(face, 255, 0, 0, 255, 255, 255, 255, 255, 0.5f);
        GWSprResizeTo(face, 0.1f, 0.125f, 0.075f, 0.1f, 0.5f);
    }
    // A maximum energy above 210 would give an eighth full segment: the
    // meter has seven.
    int32_t full = energy / 30;
    if (full < 0)
        full = 0;
    if (full > 7)
        full = 7;
    int32_t partial = (int32_t)(uint8_t)energy / 10 - 3 * full;
    if (partial < 0)
        partial = 0;
    if (partial > 2)
        partial = 2;
    for (int k = 0; k < 7; k++) {
        uint16_t level;
        if (k < full)
            level = 3;
        else if (k == full)
            level = (uint16_t)partial;
        else
            level = 0;
        Hud.segLevel[side][k] = level;
        // Only segments whose level changed are animated; restarting the others would make the
        // whole meter flash at every change.
        if (level == Hud.segShown[side][k])
            continue;
        const SegmentLook *from = &kSegments[Hud.segShown[side][k] & 3];
        const SegmentLook *to = &kSegments[level];
        GWSprId s = Hud.segSprite[side][k];
        GWSprFade(s, 255, 255, 255, 255, to->rgba[0], to->rgba[1], to->rgba[2], to->rgba[3], 0.5f);
        GWSprResizeTo(s, from->width, from->height, to->width, to->height, 0.5f);
        Hud.segShown[side][k] = level;
    }
}

static void energyUpdate(void)
{
    for (int side = 0; side < 2; side++) {
        uint8_t p = playerAtSide(side);
        // An energy of 1 counts as none. Above 210, seven segments of 30, it goes back to the
        // player's starting value: 215 with a starting value of 150 becomes 150, while 200 is
        // kept.
        if (Hud.energy[p] <= 1)
            Hud.energy[p] = 0;
        else if (Hud.energy[p] > 210)
            Hud.energy[p] = (int16_t)PlayerRecord[p].stats[0];
        if (Hud.energy[p] != Hud.prevEnergy[p])
            energyShow(side, p);
        Hud.prevEnergy[p] = Hud.energy[p];
    }
}

static void energyDamage(uint8_t p, uint16_t amount)
{
    // While this effect lasts a hit costs nothing and makes no sound.
    if (PlayerRecord[p].effectTime[4] != 0.0f)
        return;
    SndCue(17, 0);
    // Compared before subtracting, so energy stops at 0 instead of going negative. Below 60, less
    // than two full segments, a second cue follows.
    if ((int32_t)amount >= Hud.energy[p])
        Hud.energy[p] = 0;
    else
        Hud.energy[p] = (int16_t)(Hud.energy[p] - amount);
    if (Hud.energy[p] < 60)
        SndCue(51, 0);
}

uint16_t HudEnergy(uint8_t command, uint8_t player, uint16_t amount)
{
    uint8_t p = player & 1;
    switch (command) {
    case 0: energyCreate(); break;
    case 1: energyFree(); break;
    case 2: energyUpdate(); break;
    case 3:
        // Held to a byte: an energy pushed past 255 by a pickup is still
        // the larger one until the meter's update corrects it.
        if (Hud.energy[p] < 0)
            return 0;
        return Hud.energy[p] > 255 ? 255 : (uint16_t)Hud.energy[p];
    case 4: Hud.energy[p] = (int16_t)amount; break;
    case 5: energyRefill(); break;
    case 6: energyDamage(p, amount); break;
    // Adds without an upper limit and leaves the correction to the next update, command 2.
    case 7: Hud.energy[p] = (int16_t)(Hud.energy[p] + amount); break;
    default: break;
    }
    return 0;
}

// ---- Games won ----------------------------------------------------------------------

static uint8_t gamesToWin(void)
{
    // Seven is the number of marker slots on each side, so loops that use this stay inside the
    // array.
    return CourtParams.gamesToWin > 7 ? 7 : CourtParams.gamesToWin;
}

static float markerX(int side, int i)
{
    return side == 0 ? 0.36f - 0.022f * (float)i : 0.64f + 0.022f * (float)i;
}

void HudWonMarkers(void)
{
    Hud.wonTexture = GWTexLoad("IG_WON01");
    Hud.toWinTexture = GWTexLoad("IG_WON02");
    for (int side = 0; side < 2; side++) {
        // Freeing and resetting go through all seven slots, so those beyond the games to win hold
        // -1 rather than an old handle.
        for (int i = 0; i < 7; i++)
            Hud.marker[side][i] = -1;
    }
    for (int i = 0; i < gamesToWin(); i++) {
        for (int side = 0; side < 2; side++) {
            GWSprId s = GWSprCreate(Hud.toWinTexture, markerX(side, i), 0.9632f, 0.02f, 0.03f, 1, 3, 1);
            GWSprSetRGB(s, 0, 255, 0);
            Hud.marker[side][i] = s;
        }
    }
    Hud.won[0] = 0;
    Hud.won[1] = 0;
}

void HudFreeWonMarkers(void)
{
    // Sprites go before the textures they show. The handles are set to -1 afterwards, so calling
    // this again doesn't destroy a texture twice.
    for (int i = 0; i < 7; i++) {
        for (int side = 0; side < 2; side++)
            GWSprRelease(&Hud.marker[side][i]);
    }
    if (Hud.wonTexture != -1) {
        GWTexDestroy(Hud.wonTexture);
        Hud.wonTexture = -1;
    }
    if (Hud.toWinTexture != -1) {
        GWTexDestroy(Hud.toWinTexture);
        Hud.toWinTexture = -1;
    }
}

void HudMarkWon(uint8_t player)
{
    uint8_t p = player & 1;
    int side = PlayerScreenSide[p] & 1;
    if (Hud.won[p] < 7) {
        // The count before the increment is the index of the next marker: with two games won, the
        // third win changes marker 2.
        GWSprId s = Hud.marker[side][Hud.won[p]];
        GWSprSetTexture(s, Hud.wonTexture);
        GWSprFade(s, 255, 255, 255, 255, 0, 255, 0, 255, 0.5f);
        GWSprResizeTo(s, 0.06f, 0.08f, 0.02f, 0.03f, 0.5f);
    }
    Hud.won[p]++;
    if (Hud.won[p] > CourtParams.gamesToWin)
        Hud.won[p] = CourtParams.gamesToWin;
}

// Needed when the players change sides, as the counts stay with the players and the markers with
// the screen. All markers go back to unwon first, or the old side would keep its wins.
void HudRedrawWon(void)
{
    for (int side = 0; side < 2; side++) {
        for (int i = 0; i < gamesToWin(); i++) {
            GWSprSetTexture(Hud.marker[side][i], Hud.toWinTexture);
            GWSprSetRGB(Hud.marker[side][i], 0, 255, 0);
        }
    }
    for (int side = 0; side < 2; side++) {
        uint8_t p = playerAtSide(side);
        // The count is limited by CourtParams.gamesToWin, which may exceed 7, so the slot limit is
        // tested as well.
        for (int i = 0; i < Hud.won[p] && i < 7; i++)
            GWSprSetTexture(Hud.marker[side][i], Hud.wonTexture);
    }
}

uint8_t HudGetWon(uint8_t player)
{
    return Hud.won[player & 1];
}

void HudResetWon(void)
{
    Hud.won[0] = 0;
    Hud.won[1] = 0;
    for (int side = 0; side < 2; side++) {
        for (int i = 0; i < 7; i++)
            GWSprSetTexture(Hud.marker[side][i], Hud.toWinTexture);
    }
}
