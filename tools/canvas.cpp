// The picture canvas and its painting tools.
#include <algorithm>
#include <cmath>

#include "gamepicture.h"

namespace {

// Reads one pixel for the PNG and BMP writers, which hand the canvas back through their untyped
// data pointer. x and y must already lie inside the canvas.
RwRGBA canvasPixel(RwInt32 x, RwInt32 y, void *data) {
    const KzCanvas *canvas = static_cast<const KzCanvas *>(data);
    return canvas->pixels[(size_t)y * (size_t)canvas->width + (size_t)x];
}

RwUInt8 mix(RwUInt8 under, RwUInt8 over, RwInt32 alpha) {
    // Adding 127 rounds to the nearest value instead of down: 10 over 0 at alpha 40 is 400 / 255,
    // about 1.57, and gives 2.
    return (RwUInt8)((under * (255 - alpha) + over * alpha + 127) / 255);
}

}  // namespace

KzCanvas::KzCanvas(RwInt32 w, RwInt32 h, RwRGBA fill) : width(w), height(h), pixels((size_t)w * (size_t)h, fill) {}

void KzCanvas::Blend(RwInt32 x, RwInt32 y, RwRGBA c) {
    // Ring and Line rely on this clip, since their loops may run past the canvas edges.
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    RwRGBA &p = At(x, y);
    if (c.alpha == 255) {
        p = c;
        return;
    }
    const RwInt32 a = c.alpha;
    // The new alpha covers its share and the old one fills part of the rest: 128 over 128 gives
    // 128 + 63 = 191.
    const RwInt32 outAlpha = a + p.alpha * (255 - a) / 255;
    // A fully transparent pixel has no colour worth mixing, so the new one goes in whole, with its
    // own alpha.
    if (p.alpha == 0) {
        p = c;
        return;
    }
    p = RwRGBA{mix(p.red, c.red, a), mix(p.green, c.green, a), mix(p.blue, c.blue, a), (RwUInt8)outAlpha};
}

void KzCanvas::Rect(RwInt32 x0, RwInt32 y0, RwInt32 x1, RwInt32 y1, RwRGBA c) {
    // x1 and y1 are exclusive, so rectangles that share an edge never blend a pixel twice.
    for (RwInt32 y = std::max(0, y0); y < std::min(height, y1); ++y) {
        for (RwInt32 x = std::max(0, x0); x < std::min(width, x1); ++x) Blend(x, y, c);
    }
}

// No distance is below -1, so the ring has no hole.
void KzCanvas::Disc(RwReal cx, RwReal cy, RwReal r, RwRGBA c) { Ring(cx, cy, -1.0f, r, c); }

void KzCanvas::Ring(RwReal cx, RwReal cy, RwReal inner, RwReal outer, RwRGBA c) {
    const RwInt32 x0 = (RwInt32)std::floor(cx - outer - 1), x1 = (RwInt32)std::floor(cx + outer + 1);
    const RwInt32 y0 = (RwInt32)std::floor(cy - outer - 1), y1 = (RwInt32)std::floor(cy + outer + 1);
    for (RwInt32 y = y0; y <= y1; ++y) {
        for (RwInt32 x = x0; x <= x1; ++x) {
            // Distances run from pixel centres, hence the 0.5. A pixel is either in or out; edges
            // are not smoothed.
            const RwReal d = std::hypot((RwReal)x + 0.5f - cx, (RwReal)y + 0.5f - cy);
            if (d <= outer && d >= inner) Blend(x, y, c);
        }
    }
}

void KzCanvas::Line(RwReal x0, RwReal y0, RwReal x1, RwReal y1, RwReal halfWidth, RwRGBA c) {
    const RwReal dx = x1 - x0, dy = y1 - y0;
    // The lower limit keeps the division below defined when both ends coincide; the line is then a
    // dot of radius halfWidth.
    const RwReal length2 = std::max(dx * dx + dy * dy, 1e-6f);
    const RwInt32 left = (RwInt32)std::floor(std::min(x0, x1) - halfWidth - 1);
    const RwInt32 right = (RwInt32)std::floor(std::max(x0, x1) + halfWidth + 1);
    const RwInt32 top = (RwInt32)std::floor(std::min(y0, y1) - halfWidth - 1);
    const RwInt32 bottom = (RwInt32)std::floor(std::max(y0, y1) + halfWidth + 1);
    for (RwInt32 y = top; y <= bottom; ++y) {
        for (RwInt32 x = left; x <= right; ++x) {
            const RwReal px = (RwReal)x + 0.5f - x0, py = (RwReal)y + 0.5f - y0;
            // t is the nearest point's place along the segment, 0 at the start and 1 at the end.
            // Clamping it rounds off the line's ends.
            const RwReal t = std::clamp((px * dx + py * dy) / length2, 0.0f, 1.0f);
            if (std::hypot(px - t * dx, py - t * dy) <= halfWidth) Blend(x, y, c);
        }
    }
}

void KzCanvas::Glyph(char ch, RwInt32 x, RwInt32 y, RwInt32 cell, RwRGBA c) {
    const char *const *rows = kzBlockGlyph(ch);
    if (rows == nullptr) return;
    for (RwInt32 row = 0; row < 7; ++row) {
        for (RwInt32 col = 0; col < 5; ++col) {
            if (rows[row][col] == '#') Rect(x + col * cell, y + row * cell, x + (col + 1) * cell, y + (row + 1) * cell, c);
        }
    }
}

void KzCanvas::Text(const char *text, RwInt32 x, RwInt32 y, RwInt32 cell, RwRGBA c) {
    // Five columns and a blank one make each step 6 cells. A character without a glyph still takes
    // its space.
    for (const char *p = text; *p != '\0'; ++p, x += 6 * cell) Glyph(*p, x, y, cell, c);
}

void KzCanvas::Gradient(RwInt32 y0, RwInt32 y1, RwRGBA top, RwRGBA bottom) {
    for (RwInt32 y = std::max(0, y0); y < std::min(height, y1); ++y) {
        // t counts from the unclipped y0, so a gradient that begins above the canvas keeps its
        // slope. A single row takes the top colour, which also avoids dividing by zero.
        const RwInt32 t = y1 - 1 > y0 ? (y - y0) * 255 / (y1 - 1 - y0) : 0;
        const RwRGBA c = {mix(top.red, bottom.red, t), mix(top.green, bottom.green, t), mix(top.blue, bottom.blue, t),
                          mix(top.alpha, bottom.alpha, t)};
        // Pixels are replaced, not blended, so the gradient's alpha wipes out what was there.
        for (RwInt32 x = 0; x < width; ++x) At(x, y) = c;
    }
}

RwBool KzCanvas::WritePng(const RwChar *path) const {
    return kzWritePngFile(path, width, height, canvasPixel, const_cast<KzCanvas *>(this));
}

RwBool KzCanvas::WriteBmp(const RwChar *path) const {
    return kzWriteImageFile(path, width, height, canvasPixel, const_cast<KzCanvas *>(this));
}
