// The launcher's pictures: the splash shown while the game starts (a court
// seen from behind its baseline under the game's name), the results
// dialog's background (a calm court green with faint lines) and the 21
// portraits: characters 1..8 as the game's portraits show them, every
// other number a tennis ball. Each portrait has a frame of its own colour.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "contentrows.h"
#include "gamepicture.h"

namespace {

// The results dialog copies 627 x 400 pixels of its background.
const RwInt32 resultsWidth = 627, resultsHeight = 400;
const RwInt32 splashWidth = 400, splashHeight = 300;
const RwInt32 portraitWidth = 96, portraitHeight = 64;
const RwInt32 portraitFrame = 2;

const RwRGBA lineWhite = {245, 245, 240, 255};
const RwRGBA ballYellow = {214, 232, 60, 255};

RwUInt8 clampByte(RwInt32 v) { return (RwUInt8)std::clamp(v, 0, 255); }

RwRGBA shade(RwRGBA c, RwInt32 by) {
    return RwRGBA{clampByte(c.red + by), clampByte(c.green + by), clampByte(c.blue + by), c.alpha};
}

// A shadow: a flat ellipse of half-axes rx, ry.
void paintShadow(KzCanvas *canvas, RwReal cx, RwReal cy, RwReal rx, RwReal ry) {
    for (RwInt32 y = (RwInt32)std::floor(cy - ry); y <= (RwInt32)std::floor(cy + ry); ++y) {
        for (RwInt32 x = (RwInt32)std::floor(cx - rx); x <= (RwInt32)std::floor(cx + rx); ++x) {
            const RwReal px = ((RwReal)x + 0.5f - cx) / rx, py = ((RwReal)y + 0.5f - cy) / ry;
            if (px * px + py * py <= 1.0f) canvas->Blend(x, y, kzRGBA(10, 40, 15, 110));
        }
    }
}

// A tennis ball at (cx, cy) of radius r: lit from the top left, with its two
// white seams curving in from the sides.
void paintBall(KzCanvas *canvas, RwReal cx, RwReal cy, RwReal r) {
    const RwInt32 x0 = (RwInt32)std::floor(cx - r - 1), x1 = (RwInt32)std::floor(cx + r + 1);
    const RwInt32 y0 = (RwInt32)std::floor(cy - r - 1), y1 = (RwInt32)std::floor(cy + r + 1);
    const RwReal seam = std::max(0.9f, r * 0.09f);
    for (RwInt32 y = y0; y <= y1; ++y) {
        for (RwInt32 x = x0; x <= x1; ++x) {
            const RwReal px = (RwReal)x + 0.5f - cx, py = (RwReal)y + 0.5f - cy;
            if (std::hypot(px, py) > r) continue;
            const RwReal left = std::hypot(px + 1.35f * r, py), right = std::hypot(px - 1.35f * r, py);
            if (std::fabs(left - 0.95f * r) <= seam || std::fabs(right - 0.95f * r) <= seam) {
                canvas->Blend(x, y, kzRGBA(250, 250, 235));
                continue;
            }
            // Brighter towards the top left, darker at the far edge.
            const RwReal light = (-px - py) / (2.0f * r);
            canvas->Blend(x, y, shade(ballYellow, (RwInt32)std::floor(40.0f * light)));
        }
    }
}

// ---- Splash ------------------------------------------------------------------

// The court seen from behind its near baseline: a court point `across`
// (court units, the doubles court 0.92 wide) and `depth` (1 the near
// baseline, 3 the far one) lands at x = middle + across * focal / depth,
// y = horizon + height / depth.
const RwReal horizon = 80.0f, eyeHeight = 210.0f, focal = 370.0f, courtMiddle = 200.0f;
const RwReal doublesHalf = 0.46f, singlesHalf = 0.345f, serviceFromNet = 0.538f;

RwReal screenX(RwReal across, RwReal depth) { return courtMiddle + across * focal / depth; }
RwReal screenY(RwReal depth) { return horizon + eyeHeight / depth; }

void courtLine(KzCanvas *canvas, RwReal a0, RwReal d0, RwReal a1, RwReal d1) {
    canvas->Line(screenX(a0, d0), screenY(d0), screenX(a1, d1), screenY(d1), 1.1f, lineWhite);
}

void paintSplashGround(KzCanvas *canvas) {
    // The sky down to the back wall behind the far end, then the grass, the
    // court in mown stripes across and a run-off around it.
    const RwInt32 wall = 104;
    canvas->Gradient(0, wall, kzRGBA(40, 90, 170), kzRGBA(160, 205, 240));
    canvas->Rect(0, wall, splashWidth, (RwInt32)screenY(3.6f), kzRGBA(20, 70, 45));
    canvas->Rect(0, wall, splashWidth, wall + 3, kzRGBA(235, 235, 225));
    for (RwInt32 y = (RwInt32)screenY(3.6f); y < splashHeight; ++y) {
        const RwReal depth = eyeHeight / ((RwReal)y + 0.5f - horizon);
        for (RwInt32 x = 0; x < splashWidth; ++x) {
            const RwReal across = ((RwReal)x + 0.5f - courtMiddle) * depth / focal;
            const bool court = std::fabs(across) <= doublesHalf + 0.08f && depth >= 0.8f && depth <= 3.2f;
            RwRGBA c = court ? kzRGBA(60, 150, 75) : kzRGBA(40, 120, 60);
            if (court && (RwInt32)std::floor(depth * 8.0f) % 2 == 0) c = shade(c, 10);
            canvas->At(x, y) = c;
        }
    }
    for (RwReal across : {-doublesHalf, -singlesHalf, singlesHalf, doublesHalf}) courtLine(canvas, across, 1, across, 3);
    for (RwReal depth : {1.0f, 3.0f}) courtLine(canvas, -doublesHalf, depth, doublesHalf, depth);
    for (RwReal depth : {2.0f - serviceFromNet, 2.0f + serviceFromNet}) courtLine(canvas, -singlesHalf, depth, singlesHalf, depth);
    courtLine(canvas, 0, 2.0f - serviceFromNet, 0, 2.0f + serviceFromNet);
    courtLine(canvas, 0, 1.0f, 0, 1.03f);
    courtLine(canvas, 0, 2.97f, 0, 3.0f);
}

// The net across the middle: posts, a see-through mesh and the white tape.
void paintSplashNet(KzCanvas *canvas) {
    const RwReal post = doublesHalf + 0.077f, netHeight = 0.077f * focal / 2.0f;
    const RwInt32 left = (RwInt32)screenX(-post, 2), right = (RwInt32)screenX(post, 2);
    const RwInt32 bottom = (RwInt32)screenY(2), top = bottom - (RwInt32)netHeight;
    canvas->Rect(left, top, right, bottom, kzRGBA(20, 25, 30, 120));
    for (RwInt32 x = left; x < right; x += 4) canvas->Rect(x, top, x + 1, bottom, kzRGBA(15, 20, 25, 150));
    for (RwInt32 y = top; y < bottom; y += 4) canvas->Rect(left, y, right, y + 1, kzRGBA(15, 20, 25, 150));
    canvas->Rect(left, top - 1, right, top + 2, lineWhite);
    canvas->Rect(left - 3, top - 3, left, bottom + 1, kzRGBA(50, 55, 60));
    canvas->Rect(right, top - 3, right + 3, bottom + 1, kzRGBA(50, 55, 60));
}

RwBool writeSplash(const RwChar *path) {
    KzCanvas canvas(splashWidth, splashHeight, kzRGBA(0, 0, 0));
    paintSplashGround(&canvas);
    paintSplashNet(&canvas);
    // A ball flying in over the net, its shadow on the court below it.
    paintShadow(&canvas, 282, 262, 12, 4);
    for (RwInt32 k = 1; k <= 4; ++k) {
        canvas.Disc(300.0f + 11.0f * (RwReal)k, 200.0f - 9.0f * (RwReal)k, 13.0f - 2.0f * (RwReal)k,
                    kzRGBA(ballYellow.red, ballYellow.green, ballYellow.blue, (RwUInt8)(120 - 25 * k)));
    }
    paintBall(&canvas, 290, 206, 15);
    // The game's name in block letters over the sky, with a dark shadow.
    const char *const title = "KELZAMAR";
    const RwInt32 cell = 7, x = (splashWidth - KzCanvas::TextWidth(title, cell)) / 2, y = 14;
    canvas.Text(title, x + 3, y + 3, cell, kzRGBA(10, 30, 70));
    canvas.Text(title, x, y, cell, kzRGBA(255, 225, 40));
    return canvas.WriteBmp(path);
}

// ---- Results background --------------------------------------------------------

// Court green fading to dark, a court seen from above in faint lines, and
// faint mown stripes.
RwBool writeResults(const RwChar *path) {
    KzCanvas canvas(resultsWidth, resultsHeight, kzRGBA(0, 0, 0));
    canvas.Gradient(0, resultsHeight, kzRGBA(36, 110, 62), kzRGBA(8, 34, 22));
    for (RwInt32 x = 0; x < resultsWidth; x += 44) canvas.Rect(x, 0, x + 22, resultsHeight, kzRGBA(255, 255, 255, 6));
    const RwRGBA faint = kzRGBA(255, 255, 255, 34);
    const RwReal left = 40, right = 587, top = 60, bottom = 340, middle = (left + right) / 2, across = (top + bottom) / 2;
    const RwReal singles = 35, service = 150;
    canvas.Line(left, top, right, top, 1.5f, faint);
    canvas.Line(left, bottom, right, bottom, 1.5f, faint);
    canvas.Line(left, top, left, bottom, 1.5f, faint);
    canvas.Line(right, top, right, bottom, 1.5f, faint);
    canvas.Line(left, top + singles, right, top + singles, 1.0f, faint);
    canvas.Line(left, bottom - singles, right, bottom - singles, 1.0f, faint);
    canvas.Line(middle - service, top + singles, middle - service, bottom - singles, 1.0f, faint);
    canvas.Line(middle + service, top + singles, middle + service, bottom - singles, 1.0f, faint);
    canvas.Line(middle - service, across, middle + service, across, 1.0f, faint);
    canvas.Line(middle, top - 12, middle, bottom + 12, 2.0f, kzRGBA(255, 255, 255, 24));
    return canvas.WriteBmp(path);
}

// ---- Portraits -----------------------------------------------------------------

RwBool writePortrait(const RwChar *path, RwInt32 n) {
    KzCanvas canvas(portraitWidth, portraitHeight, kzRGBA(0, 0, 0));
    if (n >= 1 && n <= 8) {
        canvas.Gradient(0, portraitHeight, kzRGBA(90, 170, 240), kzRGBA(30, 90, 60));
        kzPaintCharacterFace(&canvas, n, 48, 32, 0.6f);
    } else {
        // No-one, or no such character: a ball resting on court green.
        canvas.Gradient(0, portraitHeight, kzRGBA(50, 140, 75), kzRGBA(25, 85, 45));
        canvas.Rect(0, 44, portraitWidth, 46, kzRGBA(245, 245, 240, 160));
        paintShadow(&canvas, 52, 50, 17, 5);
        paintBall(&canvas, 48, 31, 16);
    }
    const RwRGBA frame = kzPortraitColour(n);
    canvas.Rect(0, 0, portraitWidth, portraitFrame, frame);
    canvas.Rect(0, portraitHeight - portraitFrame, portraitWidth, portraitHeight, frame);
    canvas.Rect(0, 0, portraitFrame, portraitHeight, frame);
    canvas.Rect(portraitWidth - portraitFrame, 0, portraitWidth, portraitHeight, frame);
    return canvas.WriteBmp(path);
}

bool makeParent(const RwChar *path) {
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    return !error;
}

}  // namespace

// From white (portrait 0) to a light cream (portrait 20), 3 apart in blue.
RwRGBA kzPortraitColour(RwInt32 n) { return RwRGBA{245, 245, (RwUInt8)(245 - 3 * n), 0xFF}; }

RwBool kzMakeSplashImage(const RwChar *, const RwChar *path) { return writeSplash(path); }

RwBool kzMakeResultsImage(const RwChar *, const RwChar *path) { return writeResults(path); }

RwBool kzMakePortraitImage(const RwChar *, const RwChar *path) {
    // The portrait's number is the one in its file name, "CharN.bmp".
    const std::string name = std::filesystem::path(path).stem().string();
    if (name.size() < 5 || name.compare(0, 4, "Char") != 0) return FALSE;
    RwInt32 n = (RwInt32)std::strtol(name.c_str() + 4, nullptr, 10);
    if (!makeParent(path)) return FALSE;
    return writePortrait(path, n);
}
