// The wipe, the selector, the countdown, the legend and the bouncers.
#include <cstring>

#include "assets.h"
#include "fetables.h"
#include "fewidgets.h"
#include "gamedata.h"
#include "match.h"
#include "spritetext.h"

FeWipeState FeWipe = {-1, {-1, -1, -1, -1}, 1.0f, 0};
RwUInt32 FeWipeDone = 0;
FeSelectorState FeSelector = {{-1, -1}, 0.0f, 1};
FeCountdownState FeCountdownData = {{-1, -1}, 0.0f, 0};
FeLegendState FeLegendData = {{-1, -1, -1, -1, -1}, {-1, -1}, 0, 0xFF};
FeBouncerLists FeBouncers;

namespace {

// No bouncer holds a sprite before the first FeBouncerInit.
struct BouncerSprites {
    BouncerSprites() {
        for (FeBouncer &b : FeBouncers.slots) b.sprite = -1;
        FeBouncers.freeHead = FeBouncers.freeTail = FeBouncers.liveHead = FeBouncers.liveTail = -1;
    }
} bouncerSprites;

constexpr RwUInt8 kPass = 1;

// A glyph of the font as a sprite.
GWSprId glyphSprite(RwUInt8 code, RwReal x, RwReal y, RwReal width, RwReal height, RwUInt8 layer,
                    RwUInt8 centred) {
    GWSprId sprite = GWSprCreate(TextFontTexture, x, y, width, height, kPass, layer, centred);
    TextSetGlyph(sprite, code);
    return sprite;
}

}  // namespace

// ---- Wipe ---------------------------------------------------------------------

void FeWipeInit(void) {
    if (FeWipe.picture < 0) FeWipe.picture = GWSprCreate(TexWipe, 0.0f, 0.0f, 1.0f, 1.0f, kPass, 1, 0);
    FeWipe.quads[0] = GWSprCreate(TexBlack, 0.0f, 0.0f, 0.0f, 1.0f, kPass, 1, 0);
    FeWipe.quads[1] = GWSprCreate(TexBlack, 1.0f, 0.0f, 0.6f, 1.0f, kPass, 1, 0);
    FeWipe.quads[2] = GWSprCreate(TexBlack, 0.0f, 0.0f, 1.0f, 0.0f, kPass, 1, 0);
    FeWipe.quads[3] = GWSprCreate(TexBlack, 0.0f, 1.0f, 1.0f, 0.6f, kPass, 1, 0);
}

void FeWipeClose(void) {
    FeWipeDone = 0;
    FeWipe.progress = 1.0f;
    GWSprSetAlpha(FeWipe.picture, 255);
    FeWipe.mode = 1;
    for (int flag = MENU_UP; flag <= MENU_BACK; flag++) MenuInput[flag] = 0;
}

void FeWipeOpen(void) {
    FeWipe.progress = 0.0f;
    FeWipe.mode = 2;
    FeWipeDone = 0;
    // Every screen opens when built, also those a state shows one after
    // the other, and this is where a screen is known to be new. A key that
    // reached the game while the last one closed, after it had chosen (a
    // countdown's time out, a confirm), was meant for that one, and one
    // read while this one was loaded and built was pressed before the
    // player could see it: the new screen starts with no key pending and
    // takes none until it has been drawn.
    MenuInputClear();
    FeScreenBuilt();
}

void FeWipeUpdate(void) {
    if (FeWipe.mode == 1) {
        FeWipe.progress -= 3.0f * FrameTime;
        if (FeWipe.progress < 0.0f) {
            FeWipe.progress = 0.0f;
            FeWipeDone = 1;
        }
    } else if (FeWipe.mode == 2) {
        FeWipe.progress += 3.0f * FrameTime;
        if (FeWipe.progress >= 1.0f) {
            FeWipe.progress = 1.0f;
            FeWipe.mode = 3;
            GWSprSetAlpha(FeWipe.picture, 0);
            FeWipeDone = 1;
        }
    }
    RwReal l = 0.5f - 1.5f * FeWipe.progress;
    RwReal r = 0.5f + 1.5f * FeWipe.progress;
    RwReal lc = l > 0.0f ? l : 0.0f;
    RwReal rc = r < 1.0f ? r : 1.0f;
    GWSprSetWidth(FeWipe.quads[0], lc);
    GWSprSetPos(FeWipe.quads[1], rc, 0.0f);
    GWSprSetHeight(FeWipe.quads[2], lc);
    GWSprSetPos(FeWipe.quads[3], 0.0f, rc);
    GWSprSetPos(FeWipe.picture, l - 0.05f, l - 0.05f);
    GWSprSetWidth(FeWipe.picture, r - l + 0.1f);
    GWSprSetHeight(FeWipe.picture, r - l + 0.1f);
}

void FeWipeFree(void) {
    if (FeWipe.picture < 0) return;
    GWSprRelease(&FeWipe.picture);
    for (GWSprId &quad : FeWipe.quads) GWSprRelease(&quad);
}

// ---- Selector -------------------------------------------------------------------

void FeSelectorCreate(RwReal x0, RwReal x1, RwReal y) {
    FeSelector.sprites[0] = glyphSprite(134, x0, y, 0.06f, 0.08f, 3, 0);
    GWSprFlipU(FeSelector.sprites[0]);
    FeSelector.sprites[1] = glyphSprite(134, x1, y, 0.06f, 0.08f, 3, 0);
}

void FeSelectorMove(RwReal x0, RwReal x1, RwReal y) {
    GWSprSetPos(FeSelector.sprites[0], x0, y);
    GWSprSetPos(FeSelector.sprites[1], x1, y);
}

void FeSelectorUpdate(void) {
    if (FeSelector.sprites[0] < 0 && FeSelector.sprites[1] < 0) return;
    RwReal d = 120.0f * FrameTime;
    if (FeSelector.direction != 1) {
        FeSelector.angle -= d;
        if (FeSelector.angle < -20.0f) FeSelector.direction = 1;
    } else {
        FeSelector.angle += d;
        if (FeSelector.angle > 20.0f) FeSelector.direction = 0;
    }
    GWSprSetRotation(FeSelector.sprites[0], FeSelector.angle);
    GWSprSetRotation(FeSelector.sprites[1], -FeSelector.angle);
}

void FeSelectorFree(void) {
    GWSprRelease(&FeSelector.sprites[0]);
    GWSprRelease(&FeSelector.sprites[1]);
}

// ---- Countdown ------------------------------------------------------------------

RwUInt8 FeCountdown(RwUInt8 command, RwUInt8 value) {
    FeCountdownState &c = FeCountdownData;
    switch (command) {
    case FECOUNT_CREATE:
        c.digits[0] = glyphSprite('0', 0.05f, 0.13f, 0.04f, 0.07f, 4, 1);
        c.digits[1] = glyphSprite('0', 0.09f, 0.13f, 0.04f, 0.07f, 4, 1);
        for (GWSprId digit : c.digits) GWSprSetRGB(digit, 255, 128, 255);
        c.value = 0.0f;
        c.running = 1;
        break;
    case FECOUNT_SET:
        c.value = (RwReal)value;
        break;
    case FECOUNT_TICK:
        if (c.running) {
            c.value -= FrameTime;
            if (c.value < 0.0f) c.value = 0.0f;
            RwUInt32 n = (RwUInt32)c.value;
            TextSetGlyph(c.digits[0], (RwUInt8)('0' + (n % 100) / 10));
            TextSetGlyph(c.digits[1], (RwUInt8)('0' + n % 10));
        }
        break;
    case FECOUNT_QUERY:
        if (c.value == 0.0f) return 1;
        break;
    case FECOUNT_FREE:
        GWSprRelease(&c.digits[0]);
        GWSprRelease(&c.digits[1]);
        c.running = 0;
        break;
    default:
        break;
    }
    return (RwUInt8)(RwUInt32)c.value;
}

// ---- Legend ---------------------------------------------------------------------

namespace {

const RwUInt8 kLegendGlyphs[5] = {189, 190, 187, 188, 138};
const RwReal kLegendX[5] = {0.0f, 0.08f, 0.16f, 0.24f, 0.92f};

void legendText(int line) {
    static const RwReal y[2] = {0.065f, 0.025f};
    FeLegendData.texts[line] =
        TextCreate(LangTextTable[FeLanguage % LANGCOUNT][139 + line], 0.025f, 0.55f, 0.62f, y[line], 0, 1, 4, kPass, 3);
}

}  // namespace

void FeLegend(RwUInt8 command, RwUInt8 mask) {
    FeLegendState &g = FeLegendData;
    if (command == FELEGEND_CREATE) {
        if (g.created) return;
        for (int i = 0; i < 5; i++) g.glyphs[i] = glyphSprite(kLegendGlyphs[i], kLegendX[i], 0.0f, 0.08f, 0.08f, 3, 0);
        legendText(0);
        legendText(1);
        // Made lit with both lines: the next mask fades out what it leaves
        // out, whatever the legend showed before it was last freed.
        g.previousMask = 0xFF;
        g.created = 1;
    } else if (command == FELEGEND_UPDATE) {
        if (!g.created) return;
        for (int i = 0; i < 5; i++) {
            RwUInt8 bit = (RwUInt8)(2 << i);
            bool now = (mask & bit) != 0, before = (g.previousMask & bit) != 0;
            if (now && !before) GWSprFade(g.glyphs[i], 128, 128, 128, 128, 255, 255, 255, 255, 0.5f);
            if (!now && before) GWSprFade(g.glyphs[i], 255, 255, 255, 255, 128, 128, 128, 128, 0.5f);
        }
        TextDestroy(&g.texts[0]);
        TextDestroy(&g.texts[1]);
        if (mask & 64) legendText(0);
        if (mask & 128) legendText(1);
        g.previousMask = mask;
    } else if (command == FELEGEND_FREE) {
        for (GWSprId &glyph : g.glyphs) GWSprRelease(&glyph);
        TextDestroy(&g.texts[0]);
        TextDestroy(&g.texts[1]);
        g.created = 0;
    }
}

// ---- Bouncers -------------------------------------------------------------------

namespace {

const RwRGBA kBouncerColour[8] = {{60, 60, 100, 255},  {255, 0, 0, 255},   {0, 255, 0, 255},
                                  {255, 255, 0, 255},  {0, 0, 255, 255},   {255, 0, 255, 255},
                                  {0, 255, 255, 255},  {255, 255, 255, 255}};
const RwReal kBouncerSize[8] = {0.02f, 0.025f, 0.03f, 0.035f, 0.04f, 0.05f, 0.055f, 0.06f};

struct BouncerStart {
    RwUInt8 step;
    RwReal x, y, vx, vy;
};
const BouncerStart kBouncerStarts[10] = {
    {1, 0.5f, 0.5f, 0.2f, 0.12f},    {2, 0.2f, 0.67f, -0.1f, -0.06f}, {3, 0.67f, 0.2f, 0.14f, 0.02f},
    {2, 0.11f, 0.23f, -0.2f, 0.1f},  {1, 0.07f, 0.9f, 0.06f, -0.16f}, {3, 0.55f, 0.8f, -0.16f, 0.2f},
    {2, 0.18f, 0.7f, 0.2f, 0.14f},   {1, 0.9f, 0.2f, -0.2f, 0.12f},   {4, 0.7f, 0.9f, 0.1f, -0.04f},
    {2, 0.6f, 0.78f, -0.12f, 0.04f},
};

// Appends the slot to the list of `head` and `tail`.
void append(RwInt32 slot, RwInt32 &head, RwInt32 &tail) {
    FeBouncer &b = FeBouncers.slots[slot];
    b.next = -1;
    b.previous = tail;
    if (tail >= 0) FeBouncers.slots[tail].next = slot;
    else head = slot;
    tail = slot;
}

// Bounces one coordinate off the edges 0 and 1 by the step's half size.
void bounce(FeBouncer &b, RwReal &position, RwReal &velocity) {
    RwReal half = kBouncerSize[b.step] / 2.0f;
    if (position + half > 1.0f) {
        b.step = (RwUInt8)((b.step + 1) % 8);
        position = 1.0f - kBouncerSize[b.step] / 2.0f;
        velocity = -velocity;
    } else if (position - half < 0.0f) {
        b.step = (RwUInt8)((b.step + 1) % 8);
        position = kBouncerSize[b.step] / 2.0f;
        velocity = -velocity;
    }
}

}  // namespace

void FeBouncerInit(void) {
    FeBouncers.freeHead = FeBouncers.freeTail = -1;
    FeBouncers.liveHead = FeBouncers.liveTail = -1;
    for (RwInt32 i = 0; i < FEBOUNCERS; i++) {
        FeBouncers.slots[i] = FeBouncer{};
        FeBouncers.slots[i].sprite = -1;
        append(i, FeBouncers.freeHead, FeBouncers.freeTail);
    }
    FeBouncerSpawn();
}

RwInt32 FeBouncerAlloc(void) {
    RwInt32 slot = FeBouncers.freeHead;
    if (slot < 0) return -1;
    FeBouncer &b = FeBouncers.slots[slot];
    FeBouncers.freeHead = b.next;
    if (FeBouncers.freeHead >= 0) FeBouncers.slots[FeBouncers.freeHead].previous = -1;
    else FeBouncers.freeTail = -1;
    b.inUse = 1;
    append(slot, FeBouncers.liveHead, FeBouncers.liveTail);
    return slot;
}

void FeBouncerFree(RwInt32 slot) {
    if (slot < 0 || slot >= FEBOUNCERS || !FeBouncers.slots[slot].inUse) return;
    FeBouncer &b = FeBouncers.slots[slot];
    if (b.previous >= 0) FeBouncers.slots[b.previous].next = b.next;
    else FeBouncers.liveHead = b.next;
    if (b.next >= 0) FeBouncers.slots[b.next].previous = b.previous;
    else FeBouncers.liveTail = b.previous;
    b.inUse = 0;
    append(slot, FeBouncers.freeHead, FeBouncers.freeTail);
}

void FeBouncerSpawn(void) {
    for (const BouncerStart &start : kBouncerStarts) {
        RwInt32 slot = FeBouncerAlloc();
        if (slot < 0) return;
        FeBouncer &b = FeBouncers.slots[slot];
        b.step = b.shownStep = start.step;
        b.x = start.x;
        b.y = start.y;
        b.vx = start.vx;
        b.vy = start.vy;
        RwReal size = kBouncerSize[b.step];
        b.sprite = GWSprCreate(TexFeBall, b.x, b.y, size, size, kPass, 6, 1);
        const RwRGBA &colour = kBouncerColour[b.step];
        GWSprSetRGB(b.sprite, colour.red, colour.green, colour.blue);
        GWSprSetAlpha(b.sprite, colour.alpha);
    }
}

void FeBouncerUpdate(void) {
    for (RwInt32 slot = FeBouncers.liveHead; slot >= 0; slot = FeBouncers.slots[slot].next) {
        FeBouncer &b = FeBouncers.slots[slot];
        b.x += b.vx * FrameTime;
        bounce(b, b.x, b.vx);
        b.y += b.vy * FrameTime;
        bounce(b, b.y, b.vy);
        if (b.step != b.shownStep) {
            const RwRGBA &from = kBouncerColour[b.shownStep];
            const RwRGBA &to = kBouncerColour[b.step];
            GWSprFade(b.sprite, from.red, from.green, from.blue, from.alpha, to.red, to.green, to.blue, to.alpha,
                      1.0f);
            RwReal s0 = kBouncerSize[b.shownStep], s1 = kBouncerSize[b.step];
            GWSprResizeTo(b.sprite, s0, s0, s1, s1, 1.0f);
            b.shownStep = b.step;
        }
        GWSprSetPos(b.sprite, b.x, b.y);
    }
}

void FeBouncerFreeAll(void) {
    for (RwInt32 i = 0; i < FEBOUNCERS; i++) {
        if (FeBouncers.slots[i].sprite < 0) continue;
        GWSprRelease(&FeBouncers.slots[i].sprite);
        FeBouncerFree(i);
    }
}
