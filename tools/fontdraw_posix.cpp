// The font picture "fnt001": white glyphs with a dark rim on a transparent
// ground in a grid of 16 x 8 cells laid out as the game's character map,
// drawn from DejaVu Sans Bold (found through fontconfig) with FreeType.
// The tool does not draw it for each game folder: kzfont-make draws it once
// into tools/content/fnt001.png, which is committed and built into every
// build of the tool, so that a game folder made on any machine or by the
// Windows tool carries the same words.
// Each glyph is drawn into a box of the shape it has on a 640 x 480 screen
// (its table width x 640 against 1.5 x 480) and resampled into its cell.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "gamepicture.h"

namespace {

const RwInt32 fontSize = 512;
const RwInt32 cellWidth = fontSize / 16, cellHeight = fontSize / 8;
// The box a glyph of width 1 is drawn in before resampling.
const RwInt32 boxHeight = 192;

// Signs drawn from the font for the special cells, by cell.
struct Special {
    RwInt32 cell;
    RwUInt32 unicode;  // 0: drawn by hand (the key cap)
};
const Special specials[] = {
    {65, 0x221E},   // no limit
    {121, 0x25BA},  // the selector
    {122, 0x25C0},  // the arrow the game mirrors and turns
    {123, 0},       // a key cap
    {124, 0x2191}, {125, 0x2193}, {126, 0x2190}, {127, 0x2192},
};

// Windows-1252 codes of the accented letters and signs and their cells.
const RwUInt8 latinCodes[][2] = {
    {140, 66},  {153, 67},  {156, 68},  {161, 69},  {163, 70},  {169, 71},  {174, 72},  {191, 73},  {192, 74},
    {193, 75},  {194, 76},  {196, 77},  {198, 78},  {199, 79},  {200, 80},  {201, 81},  {202, 82},  {203, 83},
    {204, 84},  {205, 85},  {206, 86},  {207, 87},  {209, 88},  {210, 89},  {211, 90},  {212, 91},  {214, 92},
    {217, 93},  {218, 94},  {219, 95},  {220, 96},  {223, 97},  {224, 98},  {225, 99},  {226, 100}, {228, 101},
    {230, 102}, {231, 103}, {232, 104}, {233, 105}, {234, 106}, {235, 107}, {236, 108}, {237, 109}, {238, 110},
    {239, 111}, {241, 112}, {242, 113}, {243, 114}, {244, 115}, {246, 116}, {249, 117}, {250, 118}, {251, 119},
    {252, 120},
};

RwUInt32 unicodeOf(RwUInt8 code) {
    switch (code) {
    case 140: return 0x152;
    case 153: return 0x2122;
    case 156: return 0x153;
    default: return code;
    }
}

// The game's glyph widths, as the sprite text spaces them.
RwReal glyphWidth(RwInt32 code) {
    switch (code) {
    case 33: case 47: case 58: case 59: return 0.6f;
    case 39: case 44: case 46: return 0.4f;
    case 73: return 0.5f;
    case 77: case 87: return 1.4f;
    case 136: return 1.6f;
    default: return 1.0f;
    }
}

std::string fontFile(void) {
    std::string file;
    FcConfig *config = FcInitLoadConfigAndFonts();
    if (config == nullptr) return file;
    FcPattern *pattern = FcNameParse((const FcChar8 *)"DejaVu Sans:style=Bold");
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern *match = FcFontMatch(config, pattern, &result);
    FcChar8 *path = nullptr, *family = nullptr;
    if (match != nullptr && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch &&
        FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch &&
        std::strcmp((const char *)family, "DejaVu Sans") == 0) {
        file = (const char *)path;
    }
    if (match != nullptr) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    return file;
}

// A glyph box: coverage 0..1, `width` x boxHeight.
struct Box {
    RwInt32 width;
    std::vector<RwReal> cover;
};

// The character drawn into a box of its screen shape, its height about
// three quarters of the box, centred; a glyph wider than its box is drawn
// smaller.
bool drawGlyph(FT_Face face, RwUInt32 unicode, Box *box) {
    RwInt32 pixels = boxHeight * 70 / 100;
    for (int attempt = 0; attempt < 6; ++attempt, pixels = pixels * 85 / 100) {
        if (FT_Set_Pixel_Sizes(face, 0, (FT_UInt)pixels) != 0) return false;
        if (FT_Load_Char(face, unicode, FT_LOAD_RENDER) != 0) return false;
        const FT_GlyphSlot g = face->glyph;
        const RwInt32 w = (RwInt32)g->bitmap.width, h = (RwInt32)g->bitmap.rows;
        if (w > box->width - 4 && attempt < 5) continue;
        std::fill(box->cover.begin(), box->cover.end(), 0.0f);
        const RwInt32 baseline = boxHeight * 80 / 100;
        const RwInt32 left = (box->width - w) / 2;
        RwInt32 top = baseline - g->bitmap_top;
        top = std::max(0, std::min(top, boxHeight - h));
        for (RwInt32 y = 0; y < h; ++y) {
            for (RwInt32 x = 0; x < w; ++x) {
                const RwInt32 bx = left + x, by = top + y;
                if (bx < 0 || by < 0 || bx >= box->width || by >= boxHeight) continue;
                box->cover[(size_t)by * (size_t)box->width + (size_t)bx] =
                    (RwReal)g->bitmap.buffer[(size_t)y * (size_t)std::abs(g->bitmap.pitch) + (size_t)x] / 255.0f;
            }
        }
        return w > 0 && h > 0;
    }
    return false;
}

// The key cap: a rounded outline with a shadowed lower edge.
void drawKeyCap(Box *box) {
    std::fill(box->cover.begin(), box->cover.end(), 0.0f);
    const RwInt32 x0 = box->width * 12 / 100, x1 = box->width * 88 / 100;
    const RwInt32 y0 = boxHeight * 20 / 100, y1 = boxHeight * 85 / 100;
    const RwInt32 thick = boxHeight / 16;
    for (RwInt32 y = y0; y < y1; ++y) {
        for (RwInt32 x = x0; x < x1; ++x) {
            const bool edge = x < x0 + thick || x >= x1 - thick || y < y0 + thick || y >= y1 - 2 * thick;
            if (edge) box->cover[(size_t)y * (size_t)box->width + (size_t)x] = 1.0f;
        }
    }
}

// The box resampled into the cell at (cellX, cellY) by area: each pixel of
// the cell averages the part of the box it covers. Around the white glyph
// a dark rim of `rim` pixels keeps it readable on a busy ground whatever
// colour the game tints it (the tint multiplies white, and leaves the rim
// dark).
void putCell(KzCanvas *canvas, RwInt32 cell, const Box &box) {
    const RwInt32 rim = 2;
    const RwInt32 cellX = (cell & 15) * cellWidth, cellY = ((cell & 0x70) >> 4) * cellHeight;
    const RwReal sx = (RwReal)box.width / (RwReal)cellWidth, sy = (RwReal)boxHeight / (RwReal)cellHeight;
    std::vector<RwReal> cover((size_t)cellWidth * (size_t)cellHeight, 0.0f);
    for (RwInt32 y = 0; y < cellHeight; ++y) {
        for (RwInt32 x = 0; x < cellWidth; ++x) {
            const RwInt32 bx0 = (RwInt32)std::floor((RwReal)x * sx), bx1 = std::max(bx0 + 1, (RwInt32)std::floor((RwReal)(x + 1) * sx));
            const RwInt32 by0 = (RwInt32)std::floor((RwReal)y * sy), by1 = std::max(by0 + 1, (RwInt32)std::floor((RwReal)(y + 1) * sy));
            RwReal sum = 0.0f;
            RwInt32 count = 0;
            for (RwInt32 by = by0; by < std::min(by1, boxHeight); ++by) {
                for (RwInt32 bx = bx0; bx < std::min(bx1, box.width); ++bx, ++count) sum += box.cover[(size_t)by * (size_t)box.width + (size_t)bx];
            }
            cover[(size_t)y * (size_t)cellWidth + (size_t)x] = count > 0 ? sum / (RwReal)count : 0.0f;
        }
    }
    for (RwInt32 y = 0; y < cellHeight; ++y) {
        for (RwInt32 x = 0; x < cellWidth; ++x) {
            const RwReal a = cover[(size_t)y * (size_t)cellWidth + (size_t)x];
            RwReal edge = 0.0f;
            for (RwInt32 dy = -rim; dy <= rim; ++dy) {
                for (RwInt32 dx = -rim; dx <= rim; ++dx) {
                    const RwInt32 nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= cellWidth || ny >= cellHeight || dx * dx + dy * dy > rim * rim + 1) continue;
                    edge = std::max(edge, cover[(size_t)ny * (size_t)cellWidth + (size_t)nx]);
                }
            }
            // The glyph over its rim: white at coverage a, dark below it.
            const RwReal alpha = a + edge * (1.0f - a);
            const RwUInt8 alpha8 = (RwUInt8)std::min(255.0f, std::floor(alpha * 255.0f + 0.5f));
            const RwUInt8 grey = alpha > 0.0f ? (RwUInt8)std::floor(255.0f * a / alpha + 0.5f) : 0;
            canvas->At(cellX + x, cellY + y) = alpha8 > 0 ? RwRGBA{grey, grey, grey, alpha8} : RwRGBA{0, 0, 0, 0};
        }
    }
}

// Draws the character (or the key cap) into its cell; false when the font
// lacks it.
bool fillCell(FT_Face face, KzCanvas *canvas, RwInt32 cell, RwUInt32 unicode, RwReal width) {
    Box box;
    box.width = std::max(8, (RwInt32)std::floor((RwReal)boxHeight * width * 640.0f / (1.5f * 480.0f)));
    box.cover.assign((size_t)box.width * (size_t)boxHeight, 0.0f);
    if (unicode == 0) {
        drawKeyCap(&box);
    } else if (FT_Get_Char_Index(face, unicode) == 0 || !drawGlyph(face, unicode, &box)) {
        return false;
    }
    putCell(canvas, cell, box);
    return true;
}

}  // namespace

RwBool kzFontDraw(const RwChar *path) {
    const std::string file = fontFile();
    if (file.empty()) return FALSE;
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) return FALSE;
    FT_Face face = nullptr;
    bool drawn = FT_New_Face(library, file.c_str(), 0, &face) == 0;
    KzCanvas canvas(fontSize, fontSize, RwRGBA{0, 0, 0, 0});
    // Codes 33 to 96 in cells 1 to 64; cell 0 (the space and every code
    // without a glyph) stays blank.
    for (RwInt32 code = 33; drawn && code <= 96; ++code) drawn = fillCell(face, &canvas, code - 32, (RwUInt32)code, glyphWidth(code));
    for (const auto &latin : latinCodes) {
        if (drawn) drawn = fillCell(face, &canvas, latin[1], unicodeOf(latin[0]), glyphWidth(latin[0]));
    }
    static const RwInt32 specialCodes[] = {136, 134, 137, 138, 187, 188, 189, 190};
    for (size_t i = 0; drawn && i < sizeof specials / sizeof specials[0]; ++i) {
        drawn = fillCell(face, &canvas, specials[i].cell, specials[i].unicode, glyphWidth(specialCodes[i]));
    }
    if (face != nullptr) FT_Done_Face(face);
    FT_Done_FreeType(library);
    return drawn ? canvas.WritePng(path) : FALSE;
}
