// Operations on single sprites of the overlay: position, size, anchor,
// angle, corner colours and fades, texture and texture coordinates. The
// animations they start are carried out by the overlay's render pass.
#include <cmath>
#include <utility>

#include "gwoverlay.h"

namespace {

// 1 / seconds; a time of 0 or less finishes at the next drawing, which the
// render pass recognises by a rate that is not a positive finite number.
RwReal rateOf(RwReal seconds) { return seconds > 0.0f ? 1.0f / seconds : INFINITY; }

// Records a fade without touching the colour itself. Starting one overwrites whatever fade the
// corner still had, so the new one begins from its own start colour and not from the colour
// reached so far.
void startFade(GWSprFadeState &fade, RwRGBA from, RwRGBA to, RwReal seconds) {
    fade.running = 1;
    fade.start = from;
    // The differences are signed: red going from 200 to 50 gives -150, which an unsigned byte
    // could not hold.
    fade.deltaRed = (RwInt32)to.red - (RwInt32)from.red;
    fade.deltaGreen = (RwInt32)to.green - (RwInt32)from.green;
    fade.deltaBlue = (RwInt32)to.blue - (RwInt32)from.blue;
    fade.deltaAlpha = (RwInt32)to.alpha - (RwInt32)from.alpha;
    fade.rate = rateOf(seconds);
    fade.progress = 0.0f;
}

// The tile count a corner coordinate gets: the count, or its negation as
// a signed byte when the coordinate tested is 0 or below.
RwReal tileValue(RwUInt16 count, RwReal tested) {
    // Only the low eight bits count, so 256 acts as 0 and 300 as 44.
    RwUInt8 low = (RwUInt8)(count & 0xFF);
    if (tested > 0.0f) return (RwReal)low;
    // A count of 3 gives 256 - 3 = 253, which read as a signed byte is -3. The inner cast turns
    // the 256 of a zero count into 0.
    return (RwReal)(RwInt8)(RwUInt8)(256 - low);
}

// Answers 1 when both coordinates are negative and 0 when both are positive. Mixed signs, or a
// zero on either side, give -1, so callers must not treat the result as a plain truth value.
RwInt32 direction(RwReal a, RwReal b) {
    if (a < 0.0f && b < 0.0f) return 1;
    if (a > 0.0f && b > 0.0f) return 0;
    return -1;
}

}  // namespace

// ---- Position, size, anchor and angle ---------------------------------------------

void GWSprSetPos(GWSprId sprite, RwReal x, RwReal y) {
    GWSprite *s = _gwSprLive(sprite);
    if (s == nullptr) return;
    // Drops a running move, which would otherwise go on driving the position set below.
    s->moving = 0;
    s->x = x;
    s->y = y;
}

// The offset applies to wherever the sprite stands now. If a move was under way, it ends there and
// its target is forgotten.
void GWSprMoveBy(GWSprId sprite, RwReal dx, RwReal dy) {
    GWSprite *s = _gwSprLive(sprite);
    if (s == nullptr) return;
    s->moving = 0;
    s->x += dx;
    s->y += dy;
}

// Sets up a move from an explicit start, whatever the current position. x and y are not written
// here, so GWSprGetX and GWSprGetY still answer the old position right after the call.
void GWSprMoveTo(GWSprId sprite, RwReal x0, RwReal y0, RwReal x1, RwReal y1, RwReal seconds) {
    GWSprite *s = _gwSprLive(sprite);
    if (s == nullptr) return;
    s->moveFromX = x0;
    s->moveFromY = y0;
    s->moveToX = x1;
    s->moveToY = y1;
    s->moveDeltaX = x1 - x0;
    s->moveDeltaY = y1 - y0;
    s->moveRate = rateOf(seconds);
    // Progress goes back to zero so that a move started over an unfinished one runs its full time.
    s->moveProgress = 0.0f;
    s->moving = 1;
}

void GWSprMoveXTo(GWSprId sprite, RwReal x0, RwReal x1, RwReal seconds) {
    GWSprite *s = _gwSprLive(sprite);
    if (s == nullptr) return;
    // Both ends get the current y, so the sprite holds its height on screen. As this replaces the
    // whole move, the vertical part of one already running ends at the y it had reached.
    GWSprMoveTo(sprite, x0, s->y, x1, s->y, seconds);
}

RwReal GWSprGetX(GWSprId sprite) {
    const GWSprite *s = _gwSprLive(sprite);
    // A sprite that is not live answers 0, which a caller cannot tell from a real position of 0.
    return s != nullptr ? s->x : 0.0f;
}

RwReal GWSprGetY(GWSprId sprite) {
    const GWSprite *s = _gwSprLive(sprite);
    return s != nullptr ? s->y : 0.0f;
}

RwReal GWSprGetMinX(GWSprId sprite) { return GWSprGetX(sprite); }

RwReal GWSprGetMinY(GWSprId sprite) { return GWSprGetY(sprite); }

RwReal GWSprGetMaxX(GWSprId sprite) {
    const GWSprite *s = _gwSprLive(sprite);
    // Plain sum of position and width, with anchor and angle left out: x 10 and width 30 give 40.
    return s != nullptr ? s->x + s->width : 0.0f;
}

RwReal GWSprGetMaxY(GWSprId sprite) {
    const GWSprite *s = _gwSprLive(sprite);
    return s != nullptr ? s->y + s->height : 0.0f;
}

void GWSprSetWidth(GWSprId sprite, RwReal width) {
    GWSprite *s = _gwSprLive(sprite);
    if (s == nullptr) return;
    // One flag covers both dimensions, so setting the width also ends a running change of height,
    // which stays at the value it had reached.
    s->resizing = 0;
    s->width = width;
}

void GWSprSetHeight(GWSprId sprite, RwReal height) {
    GWSprite *s = _gwSprLive(sprite);
    if (s == nullptr) return;
    s->resizing = 0;
    s->height = height;
}

RwReal GWSprGetWidth(GWSprId sprite) {
    const GWSprite *s = _gwSprLive(sprite);
    return s != nullptr ? s->width : 0.0f;
}

RwReal GWSprGetHeight(GWSprId sprite) {
    const GWSprite *s = _gwSprLive(sprite);
    return s != nullptr ? s->height : 0.0f;
}

// Works as GWSprMoveTo does: the start size is the one given, not the current one, and width and
// height are left alone until the animation is carried out.
void GWSprResizeTo(GWSprId sprite, RwReal w0, RwReal h0, RwReal w1, RwReal h1, RwReal seconds) {
    GWSprite *s = _gwSprLive(sprite);
    if (s == nullptr) return;
    s->resizeFromWidth = w0;
    s->resizeFromHeight = h0;
    s->resizeToWidth = w1;
    s->resizeToHeight = h1;
    s->resizeDeltaWidth = w1 - w0;
    s->resizeDeltaHeight = h1 - h0;
    s->resizeRate = rateOf(seconds);
    s->resizeProgress = 0.0f;
    s->resizing = 1;
}

void GWSprStopResize(GWSprId sprite) {
    GWSprite *s = _gwSprLive(sprite);
    // Only the flag is cleared. The size stays as it is, and so does the progress that
    // GWSprGetResizeProgress answers.
    if (s != nullptr) s->resizing = 0;
}

RwReal GWSprGetResizeProgress(GWSprId sprite) {
    const GWSprite *s = _gwSprLive(sprite);
    // The progress of the latest resize, kept after it was stopped or replaced by a fixed size; a
    // value below 1 does not prove that one is running.
    return s != nullptr ? s->resizeProgress : 0.0f;
}

void GWSprSetCentre(GWSprId sprite, RwUInt8 mode) {
    GWSprite *s = _gwSprLive(sprite);
    // Modes above 1 fall back to 0, so the stored anchor is 0 or 1.
    if (s != nullptr) s->anchor = mode > 1 ? 0 : mode;
}

RwUInt8 GWSprGetCentre(GWSprId sprite) {
    const GWSprite *s = _gwSprLive(sprite);
    return s != nullptr ? s->anchor : 0;
}

void GWSprSetRotation(GWSprId sprite, RwReal angle) {
    GWSprite *s = _gwSprLive(sprite);
    if (s == nullptr) return;
    s->rotating = 0;
    s->angle = angle;
}

void GWSprRotateTo(GWSprId sprite, RwReal from, RwReal to, RwReal seconds) {
    GWSprite *s = _gwSprLive(sprite);
    if (s == nullptr) return;
    s->rotateFrom = from;
    s->rotateTo = to;
    // The difference is taken as it stands, with no wrapping to the shorter way round: from 350 to
    // 10 turns by -340, not by 20.
    s->rotateDelta = to - from;
    s->rotateRate = rateOf(seconds);
    s->rotateProgress = 0.0f;
    s->rotating = 1;
}

// ---- Colours and fades --------------------------------------------------------------

void GWSprSetCornerRGB(GWSprId sprite, RwUInt8 red, RwUInt8 green, RwUInt8 blue, RwUInt8 mask) {
    GWSprite *s = _gwSprLive(sprite);
    if (s == nullptr) return;
    for (int k = 0; k < 4; k++) {
        // Bit k of the mask selects corner k, so a mask of 5 colours corners 0 and 2. Alpha is
        // left alone, and higher bits have no effect.
        if ((mask & (1 << k)) == 0) continue;
        s->colour[k].red = red;
        s->colour[k].green = green;
        s->colour[k].blue = blue;
    }
}

void GWSprSetRGB(GWSprId sprite, RwUInt8 red, RwUInt8 green, RwUInt8 blue) {
    GWSprSetCornerRGB(sprite, red, green, blue, GWSPRCORNERALL);
}

void GWSprSetCornerAlpha(GWSprId sprite, RwUInt8 alpha, RwUInt8 mask) {
    GWSprite *s = _gwSprLive(sprite);
    if (s == nullptr) return;
    for (int k = 0; k < 4; k++) {
        if ((mask & (1 << k)) != 0) s->colour[k].alpha = alpha;
    }
}

void GWSprSetAlpha(GWSprId sprite, RwUInt8 alpha) {
    GWSprSetCornerAlpha(sprite, alpha, GWSPRCORNERALL);
}

RwUInt8 GWSprGetAlpha(GWSprId sprite) {
    const GWSprite *s = _gwSprLive(sprite);
    // Corner 0 stands for the whole sprite; when the corners differ, GWSprGetCornerAlpha reads the
    // others.
    return s != nullptr ? s->colour[0].alpha : 0;
}

RwUInt8 GWSprGetCornerAlpha(GWSprId sprite, RwUInt8 mask) {
    const GWSprite *s = _gwSprLive(sprite);
    if (s == nullptr) return 0;
    // Searching downwards makes the highest selected corner win: a mask of 6 names corners 1 and 2
    // and answers the alpha of corner 2.
    for (int k = 3; k >= 0; k--) {
        if ((mask & (1 << k)) != 0) return s->colour[k].alpha;
    }
    return 0;
}

void GWSprFadeCorners(GWSprId sprite, RwUInt8 r0, RwUInt8 g0, RwUInt8 b0, RwUInt8 a0,
                      RwUInt8 r1, RwUInt8 g1, RwUInt8 b1, RwUInt8 a1, RwReal seconds,
                      RwUInt8 mask) {
    GWSprite *s = _gwSprLive(sprite);
    if (s == nullptr) return;
    for (int k = 0; k < 4; k++) {
        // Each selected corner gets a fade state of its own with the same values; corners outside
        // the mask keep the fades they have.
        if ((mask & (1 << k)) != 0) startFade(s->fade[k], {r0, g0, b0, a0}, {r1, g1, b1, a1}, seconds);
    }
}

void GWSprFade(GWSprId sprite, RwUInt8 r0, RwUInt8 g0, RwUInt8 b0, RwUInt8 a0, RwUInt8 r1,
               RwUInt8 g1, RwUInt8 b1, RwUInt8 a1, RwReal seconds) {
    GWSprFadeCorners(sprite, r0, g0, b0, a0, r1, g1, b1, a1, seconds, GWSPRCORNERALL);
}

RwInt32 GWSprIsFading(GWSprId sprite) {
    const GWSprite *s = _gwSprLive(sprite);
    // Looks at corner 0 alone, so a fade started by GWSprFadeCorners with a mask lacking bit 0 is
    // not reported.
    return s != nullptr && s->fade[0].running ? 1 : 0;
}

// ---- Texture and texture coordinates ---------------------------------------------------

void GWSprSetTexture(GWSprId sprite, GWTexId texture) {
    GWSprite *s = _gwSprLive(sprite);
    if (s != nullptr) s->texture = texture;
}

void GWSprSetUV(GWSprId sprite, RwReal u0, RwReal v0, RwReal u1, RwReal v1, RwReal u2, RwReal v2,
                RwReal u3, RwReal v3) {
    GWSprite *s = _gwSprLive(sprite);
    if (s == nullptr) return;
    s->uv[0] = {u0, v0};
    s->uv[1] = {u1, v1};
    s->uv[2] = {u2, v2};
    s->uv[3] = {u3, v3};
}

// Exchanges u along the corner pairs 0-1 and 2-3, while GWSprFlipV uses the pairs 0-3 and 1-2.
// Calling either twice restores the coordinates.
void GWSprFlipU(GWSprId sprite) {
    GWSprite *s = _gwSprLive(sprite);
    if (s == nullptr) return;
    std::swap(s->uv[0].x, s->uv[1].x);
    std::swap(s->uv[2].x, s->uv[3].x);
}

void GWSprFlipV(GWSprId sprite) {
    GWSprite *s = _gwSprLive(sprite);
    if (s == nullptr) return;
    std::swap(s->uv[0].y, s->uv[3].y);
    std::swap(s->uv[1].y, s->uv[2].y);
}

RwInt32 GWSprGetUDirection(GWSprId sprite) {
    const GWSprite *s = _gwSprLive(sprite);
    // Reads corners 1 and 2, the two that GWSprSetTileU writes, so after tiling with a count of 3
    // the sign tells which way u runs.
    return s != nullptr ? direction(s->uv[1].x, s->uv[2].x) : -1;
}

RwInt32 GWSprGetVDirection(GWSprId sprite) {
    const GWSprite *s = _gwSprLive(sprite);
    return s != nullptr ? direction(s->uv[0].y, s->uv[1].y) : -1;
}

void GWSprSetTileU(GWSprId sprite, RwUInt16 count) {
    GWSprite *s = _gwSprLive(sprite);
    if (s == nullptr) return;
    // The sign is taken from corner 1 before both corners are overwritten, which keeps a mirrored
    // sprite mirrored: with -1 there, a count of 4 stores -4. A coordinate of 0 counts as mirrored
    // too.
    RwReal value = tileValue(count, s->uv[1].x);
    s->uv[1].x = value;
    s->uv[2].x = value;
}

void GWSprSetTileV(GWSprId sprite, RwUInt16 count) {
    GWSprite *s = _gwSprLive(sprite);
    if (s == nullptr) return;
    // Same rule for v, with corner 0 deciding for corners 0 and 1.
    RwReal value = tileValue(count, s->uv[0].y);
    s->uv[0].y = value;
    s->uv[1].y = value;
}
