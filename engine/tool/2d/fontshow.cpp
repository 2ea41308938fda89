// Measuring, showing and flowing text in a font.
#include <cmath>
#include <cstring>

#include "fontpriv.h"

namespace {

// Glyphs per batch of quads.
const RwInt32 quadsPerBatch = 64;
// A glyph quad has four corners and two triangles, hence 4 vertices and 6 indices: 256 and 384 for
// a full batch, so a vertex number fits easily in RwUInt16.
const RwInt32 batchVertices = 4 * quadsPerBatch;
const RwInt32 batchIndices = 6 * quadsPerBatch;

void *word(intptr_t value) { return reinterpret_cast<void *>(value); }

// The spacing belongs to the advance, not to the glyph's drawn width. Text that is drawn and text
// that is measured must both count it, or anchors and line breaks drift apart.
RwReal advanceOf(const Rt2dFont *font, RwUInt8 c) {
    return font->glyphs[c].width + font->intergapSpacing;
}

// Width of `length` bytes of `text` in font units.
RwReal rangeWidth(const Rt2dFont *font, const RwChar *text, size_t length) {
    RwReal width = 0.0f;
    for (size_t i = 0; i < length; i++) {
        // The cast matters where RwChar is signed: byte 0xE9 would otherwise be -23 and index
        // before the glyph table. Spacing follows the last glyph too, so widths 0.5 and 0.25 with
        // spacing 0.1 give 0.95.
        width += advanceOf(font, (RwUInt8)text[i]);
    }
    return width;
}

// Blends one row of the brush: `base` at the left end of the text, `base + step` at the right,
// with `f` as the fraction of the total width passed so far.
RwRGBA rowColour(const RwRGBAReal &base, const RwRGBAReal &step, RwReal f) {
    return {_rt2dChannelByte(base.red + f * step.red), _rt2dChannelByte(base.green + f * step.green),
            _rt2dChannelByte(base.blue + f * step.blue),
            _rt2dChannelByte(base.alpha + f * step.alpha)};
}

// Collects quads that share one raster, so that a run of glyphs costs one draw call. It has no
// constructor: the counts and the raster must be set before the first use.
struct QuadBatch {
    RwIm3DVertex vertices[batchVertices];
    RwUInt16 indices[batchIndices];
    RwInt32 numVertices;
    RwInt32 numIndices;
    RwRaster *raster;

    // Submits what has been gathered and empties the batch, even when the transform call fails, so
    // the quads are dropped then. RwIm3DEnd is called just for a transform that succeeded. The
    // matrix is fetched here, so the quads take the transform current at the time of drawing.
    void Draw() {
        if (numVertices > 0 &&
            RwIm3DTransform(vertices, numVertices, _rt2dCTMGet(), rwIM3DVERTEXUV) != nullptr) {
            RwIm3DRenderIndexedPrimitive(rwIMPRIMTRILIST, indices, numIndices);
            RwIm3DEnd();
        }
        numVertices = numIndices = 0;
    }
};

// Draws `length` bytes of `text` with its baseline at `anchor` and moves
// the anchor past them. False when no transform could be pushed.
bool showRange(Rt2dFont *font, const RwChar *text, size_t length, RwReal height, RwV2d *anchor,
               Rt2dBrush *brush) {
    const RwReal total = rangeWidth(font, text, length);
    RwRenderStateSet(rwRENDERSTATEVERTEXALPHAENABLE, word(TRUE));
    RwRenderStateSet(rwRENDERSTATESRCBLEND, word(rwBLENDSRCALPHA));
    // With ONE as the destination factor the glyphs add light to what is behind them instead of
    // covering it.
    RwRenderStateSet(rwRENDERSTATEDESTBLEND, word(rwBLENDONE));
    if (!Rt2dCTMPush()) {
        return false;
    }
    // Each call acts on points before the earlier ones, so read these three upwards: drop by the
    // baseline, scale to the height, move to the anchor. With baseline 0.25, height 2 and anchor
    // (5, 3), glyph point (0, 0.25) goes to (0, 0) and then to (5, 3).
    Rt2dCTMTranslate(anchor->x, anchor->y);
    Rt2dCTMScale(height, height);
    Rt2dCTMTranslate(0.0f, -font->baseline);

    QuadBatch batch;
    batch.numVertices = batch.numIndices = 0;
    batch.raster = nullptr;
    RwReal x = 0.0f;
    // Empty text or a zero total width gives 0 here, which avoids a division by zero and leaves
    // the colours at the left end's values.
    const RwReal invTotal = total != 0.0f ? 1.0f / total : 0.0f;
    for (size_t i = 0; i < length; i++) {
        const Rt2dFontGlyph &g = font->glyphs[(RwUInt8)text[i]];
        const RwReal advance = g.width + font->intergapSpacing;
        if (g.raster == nullptr) {
            if (g.path != nullptr && brush != nullptr) {
                Rt2dPathStroke(g.path, brush);
            }
            Rt2dCTMTranslate(advance, 0.0f);
        } else {
            // Quads waiting under another raster must be drawn before the texture state changes.
            // The count test leaves room for four more vertices: 252 still fits a quad, 256 does
            // not.
            if (g.raster != batch.raster || batch.numVertices > batchVertices - 4) {
                batch.Draw();
                batch.raster = g.raster;
                RwRenderStateSet(rwRENDERSTATETEXTURERASTER, g.raster);
            }
            // The brush's colours run over the whole string, not over each glyph. Two glyphs of
            // width 0.5 without spacing get the fractions 0 to 0.5 and 0.5 to 1.
            const RwReal f0 = x * invTotal;
            const RwReal f1 = (x + g.width) * invTotal;
            const RwRGBAReal white = {255.0f, 255.0f, 255.0f, 255.0f};
            const RwRGBAReal none = {0.0f, 0.0f, 0.0f, 0.0f};
            const RwRGBAReal &down = brush != nullptr ? brush->colorDown : white;
            const RwRGBAReal &dDown = brush != nullptr ? brush->dColorDown : none;
            const RwRGBAReal &up = brush != nullptr ? brush->colorUp : white;
            const RwRGBAReal &dUp = brush != nullptr ? brush->dColorUp : none;
            const struct {
                RwReal x, y, u, v;
                RwRGBA colour;
            } corners[4] = {
                {x, 0.0f, g.uvLeft, g.uvBottom, rowColour(down, dDown, f0)},
                {x + g.width, 0.0f, g.uvRight, g.uvBottom, rowColour(down, dDown, f1)},
                {x + g.width, 1.0f, g.uvRight, g.uvTop, rowColour(up, dUp, f1)},
                {x, 1.0f, g.uvLeft, g.uvTop, rowColour(up, dUp, f0)},
            };
            const RwInt32 at = batch.numVertices;
            for (int c = 0; c < 4; c++) {
                RwIm3DVertex &v = batch.vertices[at + c];
                v = RwIm3DVertex{};
                // The toolkit's transforms leave z alone, so the layer depth has to be put in here
                // to place the quad on the drawing plane.
                v.objVertex = {corners[c].x, corners[c].y, rt2dGlobals.layerDepth};
                v.u = corners[c].u;
                v.v = corners[c].v;
                v.color = corners[c].colour;
            }
            // Corners run lower left, lower right, upper right, upper left, and both triangles
            // share the diagonal 0-2. The second quad, with `at` 4, gets 4, 5, 6, 4, 6, 7.
            const RwUInt16 order[6] = {0, 1, 2, 0, 2, 3};
            for (int k = 0; k < 6; k++) {
                batch.indices[batch.numIndices + k] = (RwUInt16)(at + order[k]);
            }
            batch.numVertices += 4;
            batch.numIndices += 6;
        }
        x += advance;
    }
    batch.Draw();
    // `x` is in font units, so the height turns it into user units.
    anchor->x += x * height;
    Rt2dCTMPop();
    RwRenderStateSet(rwRENDERSTATESRCBLEND, word(rwBLENDSRCALPHA));
    RwRenderStateSet(rwRENDERSTATEDESTBLEND, word(rwBLENDINVSRCALPHA));
    return true;
}

// A fixed set of bytes, independent of the locale; a no-break space is not among them and does not
// end a line.
bool isWhiteSpace(RwChar c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

Rt2dFont *Rt2dFontSetIntergapSpacing(Rt2dFont *font, RwReal spacing) {
    RWAPIFUNCTION();
    if (font == nullptr) {
        return nullptr;
    }
    font->intergapSpacing = spacing;
    return font;
}

RwReal Rt2dFontGetHeight(Rt2dFont *font) {
    RWAPIFUNCTION();
    if (font == nullptr) {
        return 0.0f;
    }
    RwV2d xstep, ystep, origin;
    Rt2dDeviceGetStep(&xstep, &ystep, &origin);
    // The step is the user-space size of one raster row, taken as a length so that a rotated
    // transform works too. With a step of 1/480 and a font 24 pixels high the result is 0.05.
    return std::sqrt(ystep.x * ystep.x + ystep.y * ystep.y) * font->height;
}

RwReal Rt2dFontGetStringWidth(Rt2dFont *font, const RwChar *string, RwReal height) {
    RWAPIFUNCTION();
    if (font == nullptr || string == nullptr) {
        return 0.0f;
    }
    return rangeWidth(font, string, std::strlen(string)) * height;
}

Rt2dFont *Rt2dFontShow(Rt2dFont *font, const RwChar *string, RwReal height, RwV2d *anchor,
                       Rt2dBrush *brush) {
    RWAPIFUNCTION();
    if (font == nullptr || string == nullptr || anchor == nullptr) {
        return nullptr;
    }
    return showRange(font, string, std::strlen(string), height, anchor, brush) ? font : nullptr;
}

Rt2dFont *Rt2dFontFlow(Rt2dFont *font, const RwChar *string, RwReal height, Rt2dBBox *bbox,
                       RwInt32 justification, Rt2dBrush *brush) {
    RWAPIFUNCTION();
    // Lines move down by the height: without one the box never fills.
    if (font == nullptr || string == nullptr || bbox == nullptr || !(height > 0.0f)) {
        return nullptr;
    }
    // Line widths are summed in font units, so the box is converted once instead of scaling every
    // advance.
    const RwReal boxWidth = bbox->w / height;
    // Combines the share of the free space that goes to the left of a line with the scale back to
    // user units. For a box 10 wide at height 2, a line of 3 font units leaves 5 - 3 = 2 free;
    // centred, it shifts by 2 * 1 = 2 user units.
    const RwReal justify = justification == 1 ? height * 0.5f
                           : justification == 2 ? height
                                                : 0.0f;
    RwReal baseline = bbox->y + bbox->h - height;
    const size_t length = std::strlen(string);

    size_t lineStart = 0;
    size_t lastBreak = 0;
    bool haveBreak = false;  // a break since the line start
    RwReal widthBeforeBreak = 0.0f;
    RwReal width = 0.0f;
    bool previousBroke = false;
    for (size_t i = 0; i < length; i++) {
        const RwChar c = string[i];
        if (isWhiteSpace(c)) {
            // Just the first character of a run of white space is recorded, so the width used for
            // justification leaves out the blanks at the line's end.
            if (!previousBroke) {
                lastBreak = i;
                widthBeforeBreak = width;
                haveBreak = true;
            }
            previousBroke = true;
        } else {
            previousBroke = false;
        }
        width += advanceOf(font, (RwUInt8)c);
        // A line that fits exactly is kept. A newline ends the line whatever its width, and has
        // just been recorded as a break itself unless it continues a run.
        if (!(width > boxWidth) && c != '\n') {
            continue;
        }
        // A word wider than the box has no break to end its line at: it is
        // never drawn, and every line below would start with it again until
        // the box is full.
        if (!haveBreak) {
            return nullptr;
        }
        RwV2d anchor = {(boxWidth - widthBeforeBreak) * justify + bbox->x, baseline};
        showRange(font, string + lineStart, lastBreak - lineStart, height, &anchor, brush);
        size_t next = lastBreak;
        // The whole run is skipped, newlines included, so several newlines in a row end one line
        // and leave no blank lines.
        while (next < length && isWhiteSpace(string[next])) {
            next++;
        }
        lineStart = next;
        // The next line is measured from its start again.
        haveBreak = false;
        previousBroke = false;
        width = 0.0f;
        // The loop's increment brings `i` back to `next`. The break character itself is skipped,
        // so `next` is at least 1 and the subtraction cannot wrap.
        i = next - 1;
        baseline -= height;
        // A baseline exactly on the lower edge still counts as inside. Lines already drawn stay
        // drawn when null is returned.
        if (baseline < bbox->y) {
            return nullptr;
        }
    }
    // The loop draws a line when it meets its end, so text after the last break is still waiting
    // here.
    if (lineStart < length) {
        RwV2d anchor = {(boxWidth - rangeWidth(font, string + lineStart, length - lineStart)) *
                                justify +
                            bbox->x,
                        baseline};
        showRange(font, string + lineStart, length - lineStart, height, &anchor, brush);
    }
    return font;
}
