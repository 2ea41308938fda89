// The game folder's pictures: item icons and the other textures of the
// front end and the match. Transparent pictures are PNG, the others BMP.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "gamepicture.h"

namespace {

const RwReal pi = 3.14159265f;
const RwRGBA clear = {0, 0, 0, 0};
const RwRGBA whiteInk = {255, 255, 255, 255};

using PictureBuilder = RwBool (*)(const RwChar *path, RwInt32 variant);

RwBool makePicture(PictureBuilder build, const RwChar *folder, const RwChar *path, RwInt32 variant) {
    (void)folder;
    return build(path, variant);
}

template <PictureBuilder build>
RwBool pictureRow(const RwChar *folder, const RwChar *path, RwInt32 variant) {
    return makePicture(build, folder, path, variant);
}

void addRow(std::vector<KzGameItem> *rows, const std::string &name, RwBool (*make)(const RwChar *, const RwChar *, RwInt32),
            RwInt32 variant) {
    rows->push_back(KzGameItem{"textures/" + name, make, variant});
}

std::string numbered(const char *format, RwInt32 n) {
    char name[64];
    std::snprintf(name, sizeof name, format, (int)n);
    return name;
}

// ---- Item icons ----------------------------------------------------------------

// Icon n (1..14): a round tile of its own colour with its own sign.
RwBool buildItemIcon(const RwChar *path, RwInt32 n) {
    static const RwRGBA tiles[14] = {
        {230, 60, 50, 255},  {50, 140, 230, 255}, {250, 190, 30, 255}, {90, 200, 80, 255},  {180, 80, 220, 255},
        {240, 120, 30, 255}, {40, 190, 190, 255}, {220, 60, 150, 255}, {120, 120, 130, 255}, {250, 230, 80, 255},
        {70, 90, 200, 255},  {160, 100, 60, 255}, {30, 160, 110, 255}, {200, 200, 220, 255}};
    KzCanvas c(64, 64, clear);
    const RwRGBA tile = tiles[(n - 1) % 14];
    c.Disc(32, 32, 30, kzRGBA(20, 20, 30));
    c.Disc(32, 32, 27, tile);
    const RwRGBA ink = n == 10 || n == 14 ? kzRGBA(30, 30, 40) : whiteInk;
    switch ((n - 1) % 7) {
    case 0: c.Line(20, 44, 44, 20, 4, ink); c.Line(20, 20, 44, 44, 4, ink); break;  // a cross
    case 1: c.Ring(32, 32, 9, 15, ink); break;                                       // a ring
    case 2:  // a bolt
        c.Line(36, 12, 24, 34, 4, ink);
        c.Line(24, 34, 40, 30, 4, ink);
        c.Line(40, 30, 28, 52, 4, ink);
        break;
    case 3: c.Line(32, 14, 32, 50, 4, ink); c.Line(14, 32, 50, 32, 4, ink); break;  // a plus
    case 4:  // an arrow up
        c.Line(32, 50, 32, 16, 4, ink);
        c.Line(32, 14, 20, 28, 4, ink);
        c.Line(32, 14, 44, 28, 4, ink);
        break;
    case 5: c.Disc(32, 32, 12, ink); c.Disc(32, 32, 6, tile); break;                 // a dot in a ring
    default:                                                                          // three dots
        for (RwInt32 i = 0; i < 3; ++i) c.Disc(18 + 14 * i, 32, 5, ink);
        break;
    }
    // Items past the seventh carry a bar under their sign.
    if (n > 7) c.Rect(20, 52, 44, 56, ink);
    return c.WritePng(path);
}

// The hand that points at the chosen item.
RwBool buildHand(const RwChar *path, RwInt32) {
    KzCanvas c(64, 64, clear);
    const RwRGBA skin = kzRGBA(245, 205, 160);
    const RwRGBA edge = kzRGBA(90, 50, 30);
    c.Rect(14, 26, 46, 56, edge);
    c.Rect(16, 28, 44, 54, skin);
    c.Rect(26, 4, 36, 30, edge);
    c.Rect(28, 6, 34, 30, skin);
    c.Rect(44, 30, 54, 42, edge);
    c.Rect(44, 32, 52, 40, skin);
    return c.WritePng(path);
}

// ---- Front end and HUD -------------------------------------------------------

RwBool buildFlat(const RwChar *path, RwInt32 shade) {
    KzCanvas c(64, 64, kzRGBA((RwUInt8)shade, (RwUInt8)shade, (RwUInt8)shade));
    return c.WriteBmp(path);
}

// A panel: translucent deep blue with a light border.
RwBool buildBox(const RwChar *path, RwInt32) {
    KzCanvas c(64, 64, kzRGBA(20, 40, 110, 190));
    c.Rect(0, 0, 64, 3, kzRGBA(150, 200, 255));
    c.Rect(0, 61, 64, 64, kzRGBA(150, 200, 255));
    c.Rect(0, 0, 3, 64, kzRGBA(150, 200, 255));
    c.Rect(61, 0, 64, 64, kzRGBA(150, 200, 255));
    return c.WritePng(path);
}

// A rim: a golden frame, transparent inside.
RwBool buildRim(const RwChar *path, RwInt32) {
    KzCanvas c(64, 64, clear);
    for (RwInt32 i = 0; i < 6; ++i) {
        const RwRGBA gold = kzRGBA((RwUInt8)(255 - 15 * i), (RwUInt8)(210 - 20 * i), 40);
        c.Rect(i, i, 64 - i, i + 1, gold);
        c.Rect(i, 63 - i, 64 - i, 64 - i, gold);
        c.Rect(i, i, i + 1, 64 - i, gold);
        c.Rect(63 - i, i, 64 - i, 64 - i, gold);
    }
    return c.WritePng(path);
}

RwBool buildLock(const RwChar *path, RwInt32) {
    KzCanvas c(64, 64, clear);
    c.Ring(32, 26, 10, 16, kzRGBA(170, 170, 180));
    c.Rect(12, 28, 52, 58, kzRGBA(60, 50, 20));
    c.Rect(14, 30, 50, 56, kzRGBA(230, 180, 40));
    c.Disc(32, 40, 5, kzRGBA(40, 30, 10));
    c.Rect(30, 42, 34, 52, kzRGBA(40, 30, 10));
    return c.WritePng(path);
}

RwBool buildVersus(const RwChar *path, RwInt32) {
    KzCanvas c(128, 64, clear);
    c.Text("VS", 64 - KzCanvas::TextWidth("VS", 7) / 2 + 3, 9, 7, kzRGBA(120, 20, 10));
    c.Text("VS", 64 - KzCanvas::TextWidth("VS", 7) / 2, 6, 7, kzRGBA(255, 220, 40));
    return c.WritePng(path);
}

// A tennis ball: yellow-green with a white seam.
RwBool buildBallPicture(const RwChar *path, RwInt32 size) {
    KzCanvas c(size, size, clear);
    const RwReal r = (RwReal)size * 0.46f, m = (RwReal)size * 0.5f;
    c.Disc(m, m, r, kzRGBA(200, 230, 40));
    c.Ring(m - r * 0.95f, m, r * 0.62f, r * 0.72f, kzRGBA(250, 250, 240));
    c.Ring(m + r * 0.95f, m, r * 0.62f, r * 0.72f, kzRGBA(250, 250, 240));
    // Outside the ball stays clear: the seams' rings were drawn past it.
    for (RwInt32 y = 0; y < size; ++y) {
        for (RwInt32 x = 0; x < size; ++x) {
            if (std::hypot((RwReal)x + 0.5f - m, (RwReal)y + 0.5f - m) > r) c.At(x, y) = clear;
        }
    }
    return c.WritePng(path);
}

// The wipe's window: black all round a clear rounded opening.
RwBool buildWipe(const RwChar *path, RwInt32) {
    KzCanvas c(256, 256, kzRGBA(0, 0, 0));
    c.Disc(128, 128, 100, kzRGBA(0, 0, 0, 0));
    for (RwInt32 y = 0; y < 256; ++y) {
        for (RwInt32 x = 0; x < 256; ++x) {
            if (std::hypot((RwReal)x + 0.5f - 128.0f, (RwReal)y + 0.5f - 128.0f) <= 100.0f) c.At(x, y) = clear;
        }
    }
    c.Ring(128, 128, 100, 106, kzRGBA(255, 210, 40));
    return c.WritePng(path);
}

RwBool buildSpecialBar(const RwChar *path, RwInt32) {
    KzCanvas c(128, 16, clear);
    for (RwInt32 x = 0; x < 128; ++x) {
        const RwRGBA colour = kzRGBA((RwUInt8)(40 + x * 215 / 127), (RwUInt8)(200 - x * 150 / 127), 40);
        c.Rect(x, 2, x + 1, 14, colour);
    }
    c.Rect(0, 0, 128, 2, kzRGBA(255, 255, 255));
    c.Rect(0, 14, 128, 16, kzRGBA(255, 255, 255));
    return c.WritePng(path);
}

RwBool buildTape(const RwChar *path, RwInt32 n) {
    KzCanvas c(32, 32, clear);
    const RwRGBA colour = n == 1 ? kzRGBA(255, 60, 120) : kzRGBA(60, 200, 255);
    for (RwInt32 x = 0; x < 32; ++x) {
        const RwReal y = 16.0f + 6.0f * std::sin((RwReal)x * pi / 8.0f);
        c.Rect(x, (RwInt32)y - 4, x + 1, (RwInt32)y + 4, colour);
    }
    return c.WritePng(path);
}

std::vector<RwV2d> starPoints(RwReal cx, RwReal cy, RwReal outer, RwReal inner, RwInt32 points) {
    std::vector<RwV2d> p;
    for (RwInt32 i = 0; i < 2 * points; ++i) {
        const RwReal a = -pi * 0.5f + pi * (RwReal)i / (RwReal)points;
        const RwReal r = i % 2 == 0 ? outer : inner;
        p.push_back(RwV2d{cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return p;
}

// Fills the polygon (even-odd).
void fillPolygon(KzCanvas *c, const std::vector<RwV2d> &p, RwRGBA colour) {
    for (RwInt32 y = 0; y < c->height; ++y) {
        for (RwInt32 x = 0; x < c->width; ++x) {
            const RwReal px = (RwReal)x + 0.5f, py = (RwReal)y + 0.5f;
            bool inside = false;
            for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
                if ((p[i].y > py) != (p[j].y > py) && px < (p[j].x - p[i].x) * (py - p[i].y) / (p[j].y - p[i].y) + p[i].x) inside = !inside;
            }
            if (inside) c->Blend(x, y, colour);
        }
    }
}

// A court in perspective from its corners (far left, far right, near right,
// near left): the surface, its lines, the centre line and the net.
void paintCourt(KzCanvas *c, const std::vector<RwV2d> &corners, RwRGBA surface) {
    fillPolygon(c, corners, surface);
    const RwRGBA line = kzRGBA(250, 250, 250);
    for (size_t i = 0; i < 4; ++i) {
        const RwV2d &a = corners[i], &b = corners[(i + 1) % 4];
        c->Line(a.x, a.y, b.x, b.y, 1, line);
    }
    const RwReal farY = corners[0].y, nearY = corners[3].y;
    const RwReal middleX = (corners[0].x + corners[1].x + corners[2].x + corners[3].x) / 4.0f;
    c->Line(middleX, farY + (nearY - farY) * 0.19f, middleX, farY + (nearY - farY) * 0.79f, 1, line);
    const RwReal t = 0.43f;
    const RwInt32 netY = (RwInt32)std::floor(farY + (nearY - farY) * t);
    const RwInt32 left = (RwInt32)std::floor(corners[0].x + (corners[3].x - corners[0].x) * t) - 3;
    const RwInt32 right = (RwInt32)std::floor(corners[1].x + (corners[2].x - corners[1].x) * t) + 4;
    c->Rect(left, netY + 1, right, netY + 5, kzRGBA(30, 30, 30));
    c->Rect(left, netY, right, netY + 1, line);
}

RwBool buildStar(const RwChar *path, RwInt32) {
    KzCanvas c(32, 32, clear);
    fillPolygon(&c, starPoints(16, 17, 15, 6, 5), kzRGBA(255, 230, 50));
    return c.WritePng(path);
}

// The energy meter's cell: a bolt on a green pill.
RwBool buildEnergy(const RwChar *path, RwInt32) {
    KzCanvas c(32, 32, clear);
    c.Disc(16, 16, 14, kzRGBA(40, 200, 70));
    fillPolygon(&c, {{18, 4}, {9, 18}, {15, 18}, {13, 28}, {23, 13}, {17, 13}}, kzRGBA(255, 250, 200));
    return c.WritePng(path);
}

RwBool buildSnow(const RwChar *path, RwInt32 n) {
    KzCanvas c(32, 32, clear);
    const RwRGBA flake = kzRGBA(250, 252, 255, 230);
    for (RwInt32 i = 0; i < 3; ++i) {
        const RwReal a = pi * (RwReal)i / 3.0f + (n == 2 ? pi / 6.0f : 0.0f);
        c.Line(16 - 13 * std::cos(a), 16 - 13 * std::sin(a), 16 + 13 * std::cos(a), 16 + 13 * std::sin(a), n == 1 ? 1.5f : 2.2f, flake);
    }
    c.Disc(16, 16, 3, flake);
    return c.WritePng(path);
}

// An arrow pointing right.
RwBool buildGoto(const RwChar *path, RwInt32) {
    KzCanvas c(64, 64, clear);
    fillPolygon(&c, {{6, 24}, {36, 24}, {36, 10}, {60, 32}, {36, 54}, {36, 40}, {6, 40}}, kzRGBA(255, 200, 30));
    return c.WritePng(path);
}

RwBool buildListBar(const RwChar *path, RwInt32) {
    KzCanvas c(128, 16, clear);
    for (RwInt32 x = 0; x < 128; ++x) {
        const RwUInt8 a = (RwUInt8)(x < 16 ? x * 12 : x > 111 ? (127 - x) * 12 : 200);
        c.Rect(x, 1, x + 1, 15, kzRGBA(40, 120, 230, a));
    }
    return c.WritePng(path);
}

// The character list's go-to item, which leads on to the court selection:
// a court in perspective with the go-to arrow pointing into it. Words
// would serve one language only.
RwBool buildGotoCourts(const RwChar *path, RwInt32) {
    KzCanvas c(128, 128, clear);
    paintCourt(&c, {{58, 30}, {110, 30}, {126, 112}, {42, 112}}, kzRGBA(70, 160, 70));
    fillPolygon(&c, {{4, 58}, {40, 58}, {40, 42}, {70, 71}, {40, 100}, {40, 84}, {4, 84}}, kzRGBA(90, 50, 0));
    fillPolygon(&c, {{2, 56}, {38, 56}, {38, 40}, {68, 69}, {38, 98}, {38, 82}, {2, 82}}, kzRGBA(255, 200, 30));
    return c.WritePng(path);
}

// ---- Logos and opening pictures -------------------------------------------------

// The opening flash: rays from the centre over a deep blue.
RwBool buildFlash(const RwChar *path, RwInt32) {
    KzCanvas c(256, 128, kzRGBA(10, 30, 90));
    for (RwInt32 y = 0; y < 128; ++y) {
        for (RwInt32 x = 0; x < 256; ++x) {
            const RwReal a = std::atan2((RwReal)y - 64.0f, ((RwReal)x - 128.0f) * 0.5f);
            const RwReal ray = 0.5f + 0.5f * std::cos(12.0f * a);
            const RwReal fall = std::max(0.0f, 1.0f - std::hypot(((RwReal)x - 128.0f) / 128.0f, ((RwReal)y - 64.0f) / 64.0f));
            const RwUInt8 v = (RwUInt8)std::min(255.0f, 40.0f + 200.0f * ray * fall);
            c.At(x, y) = kzRGBA(v, v, (RwUInt8)std::min(255, v + 60));
        }
    }
    return c.WriteBmp(path);
}

// The maker's letters Z, O, V, R: style 1 solid gold, style 2 red outlined.
RwBool buildLogoLetter(const RwChar *path, RwInt32 variant) {
    const char letter = "ZOVR"[variant % 10];
    const bool second = variant >= 10;
    KzCanvas c(64, 128, clear);
    if (second) {
        for (RwInt32 dx = -2; dx <= 2; dx += 2) {
            for (RwInt32 dy = -2; dy <= 2; dy += 2) c.Glyph(letter, 7 + dx, 22 + dy, 10, kzRGBA(255, 255, 255));
        }
        c.Glyph(letter, 7, 22, 10, kzRGBA(210, 30, 40));
    } else {
        c.Glyph(letter, 9, 24, 10, kzRGBA(90, 50, 0));
        c.Glyph(letter, 7, 22, 10, kzRGBA(255, 200, 30));
    }
    return c.WritePng(path);
}

RwBool buildWords(const RwChar *path, RwInt32 n) {
    const char *text = n == 1 ? "ARCADE WORKS" : "SPORT";
    KzCanvas c(n == 1 ? 256 : 128, 32, clear);
    const RwInt32 cell = n == 1 ? 3 : 4;
    c.Text(text, (c.width - KzCanvas::TextWidth(text, cell)) / 2, (32 - 7 * cell) / 2, cell, kzRGBA(250, 250, 250));
    return c.WritePng(path);
}

RwBool buildSign(const RwChar *path, RwInt32) {
    KzCanvas c(32, 32, clear);
    c.Ring(16, 16, 12, 15, kzRGBA(250, 250, 250));
    c.Text("R", 12, 10, 2, kzRGBA(250, 250, 250));
    return c.WritePng(path);
}

// The game's name for the title: KELZAMAR in gold over a dark ribbon.
RwBool buildTitleLogo(const RwChar *path, RwInt32) {
    const char *text = "KELZAMAR";
    KzCanvas c(256, 64, clear);
    const RwInt32 cell = 4;
    const RwInt32 x = (c.width - KzCanvas::TextWidth(text, cell)) / 2, y = (c.height - 7 * cell) / 2;
    c.Rect(0, y - 6, c.width, y + 7 * cell + 6, kzRGBA(20, 30, 80, 200));
    c.Text(text, x + 2, y + 2, cell, kzRGBA(80, 40, 0));
    c.Text(text, x, y, cell, kzRGBA(255, 210, 40));
    return c.WritePng(path);
}

// The match's KZ mark. Its sprite sits over the near right corner of the
// court, where the player and the ball go, so the mark is small, in the
// picture's corner that meets the screen's, and lets play show through.
RwBool buildMatchLogo(const RwChar *path, RwInt32) {
    KzCanvas c(64, 64, clear);
    const RwInt32 cell = 2, width = KzCanvas::TextWidth("KZ", cell), height = 7 * cell;
    const RwInt32 x = 64 - 5 - width, y = 64 - 5 - height;
    c.Rect(x - 3, y - 3, x + width + 4, y + height + 4, kzRGBA(20, 30, 80, 60));
    c.Text("KZ", x + 1, y + 1, cell, kzRGBA(80, 40, 0, 80));
    c.Text("KZ", x, y, cell, kzRGBA(255, 210, 40, 140));
    return c.WritePng(path);
}

// A game marker of the HUD: a ball for a game won, a ring for one to win.
RwBool buildWonMarker(const RwChar *path, RwInt32 won) {
    KzCanvas c(32, 32, clear);
    if (won == 1) {
        c.Disc(16, 16, 14, kzRGBA(255, 255, 255));
    } else {
        c.Ring(16, 16, 10, 14, kzRGBA(255, 255, 255));
    }
    return c.WritePng(path);
}

// The closing picture: a court at dusk seen from the stands.
RwBool buildClosing(const RwChar *path, RwInt32) {
    KzCanvas c(256, 256, clear);
    c.Gradient(0, 140, kzRGBA(30, 40, 110), kzRGBA(240, 140, 70));
    c.Gradient(140, 256, kzRGBA(40, 110, 50), kzRGBA(30, 80, 40));
    fillPolygon(&c, {{80, 150}, {176, 150}, {236, 250}, {20, 250}}, kzRGBA(70, 160, 70));
    for (RwReal t : {0.0f, 1.0f}) c.Line(80 + t * 96, 150, 20 + t * 216, 250, 1.2f, kzRGBA(250, 250, 250));
    c.Line(80, 150, 176, 150, 1.2f, kzRGBA(250, 250, 250));
    c.Line(20, 250, 236, 250, 1.5f, kzRGBA(250, 250, 250));
    c.Rect(50, 188, 206, 196, kzRGBA(30, 30, 30));
    c.Rect(50, 186, 206, 188, kzRGBA(250, 250, 250));
    // High in the corner: the thank-you words below it span most of the width.
    c.Disc(216, 32, 16, kzRGBA(255, 230, 150));
    return c.WriteBmp(path);
}

// The closing message in each of the six languages, over the picture.
RwBool buildClosingMessage(const RwChar *path, RwInt32 language) {
    // Language order: English, French, German, Italian, Spanish, Dutch.
    static const char *const words[6] = {"THANK YOU", "MERCI", "DANKE", "GRAZIE", "GRACIAS", "BEDANKT"};
    KzCanvas c(256, 64, clear);
    const char *text = words[(language - 1) % 6];
    const RwInt32 cell = 4;
    const RwInt32 x = (256 - KzCanvas::TextWidth(text, cell)) / 2;
    c.Text(text, x + 2, 20, cell, kzRGBA(20, 20, 40));
    c.Text(text, x, 18, cell, kzRGBA(255, 240, 120));
    return c.WritePng(path);
}

// ---- Court pictures and backdrop -------------------------------------------------

RwBool buildCourtPicture(const RwChar *path, RwInt32 court) {
    static const RwRGBA surfaces[3] = {{70, 160, 60, 255}, {200, 100, 55, 255}, {175, 215, 245, 255}};
    static const RwRGBA surrounds[3] = {{45, 115, 50, 255}, {150, 75, 45, 255}, {235, 240, 250, 255}};
    KzCanvas c(128, 128, surrounds[(court - 1) % 3]);
    c.Gradient(0, 30, kzRGBA(90, 160, 235), kzRGBA(170, 210, 250));
    paintCourt(&c, {{34, 36}, {94, 36}, {120, 122}, {8, 122}}, surfaces[(court - 1) % 3]);
    return c.WriteBmp(path);
}

// Court 1's backdrop layers, back to front: sky, hills, trees, stands (each
// clear where the layers behind show through), and the flyby (a blimp).
RwBool buildBackdrop(const RwChar *path, RwInt32 layer) {
    KzCanvas c(256, 128, clear);
    switch (layer) {
    case 1:
        c.Gradient(0, 128, kzRGBA(60, 130, 230), kzRGBA(190, 225, 255));
        for (RwInt32 i = 0; i < 5; ++i) {
            const RwReal x = 30.0f + 50.0f * (RwReal)i, y = 30.0f + 12.0f * (RwReal)(i % 2);
            for (RwInt32 k = 0; k < 3; ++k) c.Disc(x + 10.0f * (RwReal)k, y - 4.0f * (RwReal)(k % 2), 10, kzRGBA(255, 255, 255, 220));
        }
        break;
    case 2:
        for (RwInt32 x = 0; x < 256; ++x) {
            const RwReal h = 70.0f + 18.0f * std::sin((RwReal)x * 2.0f * pi / 256.0f * 2.0f) + 8.0f * std::sin((RwReal)x * 2.0f * pi / 256.0f * 5.0f);
            c.Rect(x, (RwInt32)h, x + 1, 128, kzRGBA(80, 140, 90));
        }
        break;
    case 3:
        for (RwInt32 i = 0; i < 16; ++i) {
            const RwReal x = 8.0f + 16.0f * (RwReal)i;
            c.Rect((RwInt32)x - 2, 96, (RwInt32)x + 2, 128, kzRGBA(90, 60, 30));
            c.Disc(x, 90.0f - 6.0f * (RwReal)(i % 3), 10.0f + 2.0f * (RwReal)(i % 2), kzRGBA(30, 100, 40));
        }
        break;
    case 4:
        for (RwInt32 row = 0; row < 4; ++row) {
            const RwInt32 y = 96 + 8 * row;
            c.Rect(0, y, 256, y + 8, row % 2 == 0 ? kzRGBA(120, 40, 40) : kzRGBA(150, 50, 50));
            for (RwInt32 x = 2 + 3 * (row % 2); x < 256; x += 6) {
                const RwUInt32 h = (RwUInt32)(x * 31 + row * 17) * 2654435761u;
                c.Disc((RwReal)x, (RwReal)y + 2.0f, 2.2f, kzRGBA((RwUInt8)(80 + (h >> 8) % 170u), (RwUInt8)(80 + (h >> 16) % 170u), (RwUInt8)(80 + (h >> 24) % 170u)));
            }
        }
        break;
    default:  // the flyby
        // Its nose points right, the way the game first flies it; the game
        // mirrors it for the way back.
        c = KzCanvas(64, 64, clear);
        for (RwInt32 y = 0; y < 64; ++y) {
            for (RwInt32 x = 0; x < 64; ++x) {
                if (std::hypot(((RwReal)x - 34.0f) / 26.0f, ((RwReal)y - 28.0f) / 12.0f) <= 1.0f) c.At(x, y) = kzRGBA(200, 200, 210);
            }
        }
        fillPolygon(&c, {{12, 28}, {2, 18}, {2, 38}}, kzRGBA(200, 40, 40));
        c.Rect(28, 40, 40, 46, kzRGBA(60, 60, 70));
        c.Text("KZ", 36, 22, 1, kzRGBA(200, 40, 40));
        break;
    }
    return c.WritePng(path);
}

// Ground left on either side of a billboard's word.
constexpr RwInt32 kBillboardMargin = 8;

// Billboards BB0001-BB0004: advertisements of our own.
RwBool buildBillboard(const RwChar *path, RwInt32 n) {
    static const char *const words[4] = {"ZOVR ARCADE", "KELZAMAR", "SUPER BALLS", "ICE COLA"};
    static const RwRGBA grounds[4] = {{20, 40, 120, 255}, {160, 20, 30, 255}, {240, 200, 30, 255}, {30, 150, 200, 255}};
    KzCanvas c(256, 64, grounds[(n - 1) % 4]);
    c.Rect(0, 0, 256, 4, kzRGBA(250, 250, 250));
    c.Rect(0, 60, 256, 64, kzRGBA(250, 250, 250));
    const char *text = words[(n - 1) % 4];
    // A long word takes smaller letters rather than running off the board.
    RwInt32 cell = 4;
    while (cell > 1 && KzCanvas::TextWidth(text, cell) > 256 - 2 * kBillboardMargin) --cell;
    c.Text(text, (256 - KzCanvas::TextWidth(text, cell)) / 2, (64 - 7 * cell) / 2, cell,
           n == 3 ? kzRGBA(30, 30, 30) : kzRGBA(255, 255, 255));
    return c.WriteBmp(path);
}

}  // namespace

void kzAddPictureRows(std::vector<KzGameItem> *rows) {
    for (RwInt32 n = 1; n <= 14; ++n) addRow(rows, numbered("IG%06d.png", n), pictureRow<buildItemIcon>, n);
    addRow(rows, "IG_HAND.png", pictureRow<buildHand>, 0);
    addRow(rows, "black.bmp", pictureRow<buildFlat>, 0);
    addRow(rows, "white.bmp", pictureRow<buildFlat>, 255);
    addRow(rows, "FE_BOX.png", pictureRow<buildBox>, 0);
    addRow(rows, "FE_RIM.png", pictureRow<buildRim>, 0);
    addRow(rows, "FE_Lock.png", pictureRow<buildLock>, 0);
    addRow(rows, "FE_VS.png", pictureRow<buildVersus>, 0);
    addRow(rows, "FE_Ball.png", pictureRow<buildBallPicture>, 64);
    addRow(rows, "KZWipe24.png", pictureRow<buildWipe>, 0);
    addRow(rows, "SPBAR.png", pictureRow<buildSpecialBar>, 0);
    addRow(rows, "SPBARBAL.png", pictureRow<buildBallPicture>, 16);
    addRow(rows, "IG_TAPE1.png", pictureRow<buildTape>, 1);
    addRow(rows, "IG_TAPE2.png", pictureRow<buildTape>, 2);
    addRow(rows, "IG_STAR.png", pictureRow<buildStar>, 0);
    addRow(rows, "IG_NRG01.png", pictureRow<buildEnergy>, 0);
    addRow(rows, "IG_SNOW1.png", pictureRow<buildSnow>, 1);
    addRow(rows, "IG_SNOW2.png", pictureRow<buildSnow>, 2);
    addRow(rows, "FE_GOTO.png", pictureRow<buildGoto>, 0);
    addRow(rows, "FE_LBAR.png", pictureRow<buildListBar>, 0);
    addRow(rows, "fe_pgot.png", pictureRow<buildGotoCourts>, 0);
    addRow(rows, "FL001.bmp", pictureRow<buildFlash>, 0);
    for (RwInt32 i = 0; i < 4; ++i) {
        const char letter[2] = {"ZOVR"[i], 0};
        addRow(rows, std::string(letter) + "001.png", pictureRow<buildLogoLetter>, i);
        addRow(rows, std::string(letter) + "002.png", pictureRow<buildLogoLetter>, 10 + i);
    }
    addRow(rows, "LGWORD1.png", pictureRow<buildWords>, 1);
    addRow(rows, "LGWORD2.png", pictureRow<buildWords>, 2);
    addRow(rows, "LGSIGN.png", pictureRow<buildSign>, 0);
    addRow(rows, "KZ-logo.png", pictureRow<buildTitleLogo>, 0);
    addRow(rows, "TMP_LOGO.png", pictureRow<buildMatchLogo>, 0);
    addRow(rows, "IG_WON01.png", pictureRow<buildWonMarker>, 1);
    addRow(rows, "IG_WON02.png", pictureRow<buildWonMarker>, 2);
    addRow(rows, "Splash.bmp", pictureRow<buildClosing>, 0);
    for (RwInt32 n = 1; n <= 6; ++n) addRow(rows, numbered("Splash%02d.png", n), pictureRow<buildClosingMessage>, n);
    for (RwInt32 n = 1; n <= 3; ++n) addRow(rows, numbered("C%02d_FE.bmp", n), pictureRow<buildCourtPicture>, n);
    for (RwInt32 n = 1; n <= 5; ++n) addRow(rows, numbered("C001BK%02d.png", n), pictureRow<buildBackdrop>, n);
    for (RwInt32 n = 1; n <= 4; ++n) addRow(rows, numbered("BB%04d.bmp", n), pictureRow<buildBillboard>, n);
}
