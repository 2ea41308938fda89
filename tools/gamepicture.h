// Pictures drawn in memory for the game folder's textures: a canvas of
// RGBA pixels with a few painting tools, written as PNG (with alpha) or
// BMP.
#pragma once

#include <string>
#include <vector>

#include "gamemodel.h"

struct KzCanvas {
    RwInt32 width, height;
    std::vector<RwRGBA> pixels;  // row 0 at the top

    KzCanvas(RwInt32 w, RwInt32 h, RwRGBA fill);
    RwRGBA &At(RwInt32 x, RwInt32 y) { return pixels[(size_t)y * (size_t)width + (size_t)x]; }
    // Paints over with alpha blending; coordinates outside are skipped.
    void Blend(RwInt32 x, RwInt32 y, RwRGBA c);
    void Rect(RwInt32 x0, RwInt32 y0, RwInt32 x1, RwInt32 y1, RwRGBA c);  // x1, y1 excluded
    void Disc(RwReal cx, RwReal cy, RwReal r, RwRGBA c);
    void Ring(RwReal cx, RwReal cy, RwReal inner, RwReal outer, RwRGBA c);
    void Line(RwReal x0, RwReal y0, RwReal x1, RwReal y1, RwReal halfWidth, RwRGBA c);
    // A block letter of kzBlockGlyph, its cells `cell` pixels, top left at
    // (x, y); then a row of them `cell` apart.
    void Glyph(char ch, RwInt32 x, RwInt32 y, RwInt32 cell, RwRGBA c);
    void Text(const char *text, RwInt32 x, RwInt32 y, RwInt32 cell, RwRGBA c);
    // The width of Text's row.
    static RwInt32 TextWidth(const char *text, RwInt32 cell) { return (RwInt32)std::char_traits<char>::length(text) * 6 * cell - cell; }
    // A vertical blend from `top` to `bottom` over rows y0..y1 - 1.
    void Gradient(RwInt32 y0, RwInt32 y1, RwRGBA top, RwRGBA bottom);

    RwBool WritePng(const RwChar *path) const;
    RwBool WriteBmp(const RwChar *path) const;
};

// The colours of character `number`'s (1..8) face.
struct KzFaceColours {
    RwRGBA skin, hair, shirt;
};
KzFaceColours kzCharacterFaceColours(RwInt32 number);
// Paints character `number`'s head and shoulders as its portrait shows
// them, the head's middle at (cx, cy) and `scale` times the portrait's
// 128-pixel size.
void kzPaintCharacterFace(KzCanvas *canvas, RwInt32 number, RwReal cx, RwReal cy, RwReal scale);

// The rows of the game folder's pictures, appended to `rows`.
void kzAddPictureRows(std::vector<KzGameItem> *rows);

// The font picture fnt001 the tool carries (tools/content/fnt001.png):
// its PNG file's bytes.
const RwUInt8 *kzFontPicture(size_t *size);
// Draws the font picture afresh with FreeType into the PNG file `path`
// (kzfont-make; native builds only); FALSE when the font or a glyph is
// missing or the file cannot be written.
RwBool kzFontDraw(const RwChar *path);
