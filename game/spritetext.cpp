// Sprite text: the glyph map, widths and colours of the font, and the pool
// of text objects laid out as glyph sprites.
#include <cstring>

#include "spritetext.h"

// Lays out strings as one sprite per character and keeps them in a fixed pool, where a text's
// handle is its pool index. TextInit must run first, since it builds the free list that creation
// draws from, and TextSetFont should precede creation because glyph sprites are made with the
// current font texture. TextCreate and TextCreateColumn take a slot and store each glyph's place
// and size; the later calls look the handle up through live and work on those glyphs. TextDestroy
// releases the sprites and returns the slot.
GWTexId TextFontTexture = -1;

namespace {

TextObject pool[TEXTMAXOBJECTS];
// Two doubly linked lists run through the pool's next and previous indices, with -1 as the end.
// After TextInit a slot is in exactly one of them.
RwInt32 liveHead = -1, liveTail = -1, freeHead = -1, freeTail = -1;

// Cells for codes beyond the run 32 to 96. A code listed in neither place, such as a lower-case
// ASCII letter, gets cell 0, the cell of the space.
const struct {
    RwUInt8 code, cell;
} kExtraCells[] = {
    {134, 121}, {136, 65},  {137, 122}, {138, 123}, {140, 66},  {153, 67},  {156, 68},  {161, 69},  {163, 70},
    {169, 71},  {174, 72},  {187, 124}, {188, 125}, {189, 126}, {190, 127}, {191, 73},  {192, 74},  {193, 75},
    {194, 76},  {196, 77},  {198, 78},  {199, 79},  {200, 80},  {201, 81},  {202, 82},  {203, 83},  {204, 84},
    {205, 85},  {206, 86},  {207, 87},  {209, 88},  {210, 89},  {211, 90},  {212, 91},  {214, 92},  {217, 93},
    {218, 94},  {219, 95},  {220, 96},  {223, 97},  {224, 98},  {225, 99},  {226, 100}, {228, 101}, {230, 102},
    {231, 103}, {232, 104}, {233, 105}, {234, 106}, {235, 107}, {236, 108}, {237, 109}, {238, 110}, {239, 111},
    {241, 112}, {242, 113}, {243, 114}, {244, 115}, {246, 116}, {249, 117}, {250, 118}, {251, 119}, {252, 120},
};

// The fourth value of a colour is used by TextFadeColour alone; makeGlyph passes on the first
// three.
struct Gradient {
    RwUInt8 top[4], bottom[4];
};

const Gradient kColours[TEXTCOLOURS] = {
    {{210, 255, 0, 255}, {255, 99, 0, 255}},   {{0, 200, 200, 255}, {0, 200, 0, 255}},
    {{255, 255, 0, 255}, {255, 150, 0, 255}},  {{255, 255, 255, 255}, {255, 255, 255, 255}},
    {{255, 255, 0, 255}, {255, 255, 0, 255}},  {{0, 255, 0, 255}, {0, 255, 0, 255}},
    {{0, 255, 255, 255}, {0, 255, 255, 255}},  {{70, 255, 255, 255}, {0, 150, 150, 255}},
    {{255, 0, 255, 0}, {255, 0, 255, 255}},    {{70, 255, 128, 255}, {0, 255, 255, 255}},
    {{255, 255, 255, 0}, {255, 255, 255, 0}},  {{255, 0, 0, 255}, {255, 100, 0, 255}},
    {{0, 0, 255, 255}, {0, 0, 255, 255}},      {{0, 128, 128, 128}, {0, 128, 128, 128}},
};

// Corner masks with one bit per corner: 3 selects corners 0 and 1, 12 selects 2 and 3.
constexpr RwUInt8 kTopCorners = 3;
constexpr RwUInt8 kBottomCorners = 12;

// A handle whose slot has been given out again resolves to the newer text, so holders must drop it
// once the text is destroyed.
TextObject *live(RwInt32 handle) {
    if (handle < 0 || handle >= TEXTMAXOBJECTS || !pool[handle].inUse) return nullptr;
    return &pool[handle];
}

// Takes the head of the free list and appends it to the live list, or answers -1 when the pool is
// used up. As release appends at the free tail, the slot freed longest ago is reused first.
RwInt32 allocate(RwUInt8 kind) {
    RwInt32 slot = freeHead;
    if (slot == -1) return -1;
    TextObject &t = pool[slot];
    freeHead = t.next;
    if (freeHead == -1) {
        freeTail = -1;
    } else {
        pool[freeHead].previous = -1;
    }
    t.inUse = 1;
    // The caller's kind stays here until TextClearDirty sets it to 0.
    t.fresh = kind;
    t.next = -1;
    t.previous = liveTail;
    if (liveTail == -1) {
        liveHead = slot;
    } else {
        pool[liveTail].next = slot;
    }
    liveTail = slot;
    // Later loops cover the whole glyph array, so entries past the end of the text must read as
    // having no sprite.
    for (TextGlyph &g : t.glyphs) g.sprite = -1;
    t.totalWidth = 0;
    return slot;
}

// The slot must be live: releasing a free one would break both lists. TextDestroy makes sure of
// this through live.
void release(RwInt32 slot) {
    TextObject &t = pool[slot];
    if (t.previous == -1) {
        liveHead = t.next;
    } else {
        pool[t.previous].next = t.next;
    }
    if (t.next == -1) {
        liveTail = t.previous;
    } else {
        pool[t.next].previous = t.previous;
    }
    t.inUse = 0;
    t.next = -1;
    t.previous = freeTail;
    if (freeTail == -1) {
        freeHead = slot;
    } else {
        pool[freeTail].next = slot;
    }
    freeTail = slot;
}

// The glyph sprite of one character with its cell and its colour's gradient.
GWSprId makeGlyph(RwUInt8 code, RwReal x, RwReal y, RwReal width, RwReal height, RwUInt8 colour, RwUInt8 pass,
                  RwUInt8 layer) {
    GWSprId sprite = GWSprCreate(TextFontTexture, x, y, width, height, pass, layer, 1);
    // A failed sprite leaves a gap in the text; the other calls skip negative sprites.
    if (sprite < 0) return -1;
    TextSetGlyph(sprite, code);
    // A colour outside the table leaves the glyph white.
    if (colour < TEXTCOLOURS) {
        const Gradient &g = kColours[colour];
        GWSprSetCornerRGB(sprite, g.top[0], g.top[1], g.top[2], kTopCorners);
        GWSprSetCornerRGB(sprite, g.bottom[0], g.bottom[1], g.bottom[2], kBottomCorners);
    }
    return sprite;
}

// The cap keeps the layout loops inside the glyph array; a longer text is cut off.
RwInt32 lengthOf(const RwChar *text) {
    RwInt32 n = 0;
    while (n < TEXTMAXGLYPHS && text[n] != '\0') n++;
    return n;
}

}  // namespace

RwUInt8 TextGlyphCell(RwUInt8 code) {
    if (code >= 32 && code <= 96) return (RwUInt8)(code - 32);
    for (const auto &extra : kExtraCells) {
        if (extra.code == code) return extra.cell;
    }
    return 0;
}

// Widths are in units of a normal character, and TextCreate multiplies them by its scale.
RwReal TextGlyphWidth(RwUInt8 code) {
    switch (code) {
    case 0:
        return 0.0f;
    case 33:
    case 47:
    case 58:
    case 59:
        return 0.6f;
    case 39:
    case 44:
    case 46:
        return 0.4f;
    case 73:
        return 0.5f;
    case 77:
    case 87:
        return 1.4f;
    case 136:
        return 1.6f;
    default:
        return 1.0f;
    }
}

// Chains all slots into the free list in index order, so the first text gets handle 0. Sprite
// handles are forgotten, not released, so destroy live texts before calling it again.
void TextInit(void) {
    for (RwInt32 i = 0; i < TEXTMAXOBJECTS; i++) {
        TextObject &t = pool[i];
        t.inUse = 0;
        t.previous = i - 1;
        t.next = i + 1 < TEXTMAXOBJECTS ? i + 1 : -1;
        for (TextGlyph &g : t.glyphs) g.sprite = -1;
    }
    freeHead = 0;
    freeTail = TEXTMAXOBJECTS - 1;
    liveHead = liveTail = -1;
}

RwInt32 TextSetFont(const RwChar *name) {
    TextFontTexture = GWTexLoad(name);
    return 0;
}

RwInt32 TextCreate(const RwChar *text, RwReal scale, RwReal maxWidth, RwReal x, RwReal y, RwUInt8 heightMode,
                   RwUInt8 kind, RwUInt8 colour, RwUInt8 pass, RwUInt8 layer) {
    RwInt32 handle = allocate(kind);
    if (handle < 0) return -1;
    TextObject &t = pool[handle];
    t.movable = 1;
    RwInt32 n = lengthOf(text);
    RwReal units = 0.0f;
    for (RwInt32 i = 0; i < n; i++) units += TextGlyphWidth((RwUInt8)text[i]);
    RwReal fitted = scale;
    RwReal width = units * scale;
    // The test on units avoids dividing by zero for an empty text, which still takes a slot but
    // has no glyphs.
    if (units > 0.0f && width > maxWidth) {
        fitted = maxWidth / units;
        width = maxWidth;
    }
    t.totalWidth = width;
    t.referenceX = x;
    RwReal left = x - width / 2.0f;
    // In mode 1 a narrowed text also gets lower; otherwise it keeps its height. In the example
    // above that is 0.1125 against 0.15.
    RwReal height = 1.5f * (heightMode == 1 ? fitted : scale);
    for (RwInt32 i = 0; i < n; i++) {
        TextGlyph &g = t.glyphs[i];
        RwUInt8 code = (RwUInt8)text[i];
        g.width = fitted * TextGlyphWidth(code);
        g.height = height;
        g.x = left + g.width / 2.0f;
        g.y = y;
        g.sprite = makeGlyph(code, g.x, g.y, g.width, g.height, colour, pass, layer);
        left += g.width;
    }
    return handle;
}

RwInt32 TextCreateColumn(const RwChar *text, RwReal pitch, RwReal maxHeight, RwReal x, RwReal y, RwUInt8 kind,
                         RwUInt8 colour, RwUInt8 pass, RwUInt8 layer) {
    RwInt32 handle = allocate(kind);
    if (handle < 0) return -1;
    TextObject &t = pool[handle];
    t.movable = 0;
    RwInt32 n = lengthOf(text);
    if (n < 1) n = 1;  // the terminator itself, a blank glyph
    // The step is the smaller of the pitch and an equal share of maxHeight: four characters in 0.4
    // with pitch 0.2 step by 0.1.
    RwReal p = maxHeight / (RwReal)n;
    if (pitch < p) p = pitch;
    t.referenceX = y;
    t.totalWidth = 0.75f * p;
    // The first character gets the largest y. With four characters, step 0.1 and y 0.5 the glyphs
    // stand at 0.6, 0.5, 0.4 and 0.3.
    RwReal glyphY = (RwReal)n * p / 2.0f + y - p;
    for (RwInt32 i = 0; i < n; i++) {
        TextGlyph &g = t.glyphs[i];
        g.width = 0.75f * p;
        g.height = p;
        g.x = x - 0.75f * p * 0.5f;
        g.y = glyphY;
        g.sprite = makeGlyph((RwUInt8)text[i], g.x, g.y, g.width, g.height, colour, pass, layer);
        glyphY -= p;
    }
    return handle;
}

void TextDestroy(RwInt32 *handle) {
    if (handle == nullptr || *handle < 0) return;
    TextObject *t = live(*handle);
    if (t != nullptr) {
        for (TextGlyph &g : t->glyphs) GWSprRelease(&g.sprite);
        release(*handle);
    }
    *handle = -1;
}

// The font sheet is 16 cells wide and 8 high. Code 65 is cell 33, column 1 and row 2, so u runs
// from 0.0625 to 0.125 and v from 0.25 to 0.375.
void TextSetGlyph(GWSprId sprite, RwUInt8 code) {
    RwUInt8 cell = TextGlyphCell(code);
    RwReal left = (RwReal)(cell & 15) * 0.0625f, right = left + 0.0625f;
    RwReal low = (RwReal)((cell & 0x70) >> 4) * 0.125f, high = low + 0.125f;
    GWSprSetUV(sprite, left, high, right, high, right, low, left, low);
}

void TextFadeColour(RwInt32 handle, RwUInt8 fromColour, RwUInt8 toColour, RwReal seconds) {
    TextObject *t = live(handle);
    if (t == nullptr || fromColour >= TEXTCOLOURS || toColour >= TEXTCOLOURS) return;
    const Gradient &a = kColours[fromColour], &b = kColours[toColour];
    for (const TextGlyph &g : t->glyphs) {
        if (g.sprite < 0) continue;
        // The two corner pairs fade separately, so the text keeps a top and bottom gradient all
        // the way.
        GWSprFadeCorners(g.sprite, a.top[0], a.top[1], a.top[2], a.top[3], b.top[0], b.top[1], b.top[2], b.top[3],
                         seconds, kTopCorners);
        GWSprFadeCorners(g.sprite, a.bottom[0], a.bottom[1], a.bottom[2], a.bottom[3], b.bottom[0], b.bottom[1],
                         b.bottom[2], b.bottom[3], seconds, kBottomCorners);
    }
}

void TextPulse(RwInt32 handle, RwReal fromFactor, RwReal toFactor, RwReal seconds) {
    TextObject *t = live(handle);
    if (t == nullptr) return;
    for (const TextGlyph &g : t->glyphs) {
        if (g.sprite < 0) continue;
        // Factors apply to the sizes stored at creation, so repeated pulses do not build up.
        GWSprResizeTo(g.sprite, fromFactor * g.width, fromFactor * g.height, toFactor * g.width,
                      toFactor * g.height, seconds);
    }
}

RwReal TextGetWidth(RwInt32 handle) {
    TextObject *t = live(handle);
    return t != nullptr ? t->totalWidth : 0.0f;
}

void TextSetPos(RwInt32 handle, RwReal x, RwReal y) {
    TextObject *t = live(handle);
    // Columns are turned away because one y for all glyphs would pile them onto a single row.
    if (t == nullptr || !t->movable) return;
    for (const TextGlyph &g : t->glyphs) {
        if (g.sprite >= 0) GWSprSetPos(g.sprite, g.x - t->referenceX + x, y);
    }
    t->referenceX = x;
}

void TextMoveTo(RwInt32 handle, RwReal x0, RwReal y0, RwReal x1, RwReal y1, RwReal seconds) {
    TextObject *t = live(handle);
    if (t == nullptr || !t->movable) return;
    for (const TextGlyph &g : t->glyphs) {
        if (g.sprite >= 0) GWSprMoveTo(g.sprite, g.x - t->referenceX + x0, y0, g.x - t->referenceX + x1, y1, seconds);
    }
    t->referenceX = x0;
}

void TextSlide(RwInt32 handle, RwReal x0, RwReal x1, RwReal seconds) {
    TextObject *t = live(handle);
    if (t == nullptr || !t->movable) return;
    for (const TextGlyph &g : t->glyphs) {
        if (g.sprite >= 0) GWSprMoveXTo(g.sprite, g.x - t->referenceX + x0, g.x - t->referenceX + x1, seconds);
    }
    t->referenceX = x0;
}

void TextClearDirty(void) {
    for (RwInt32 slot = liveHead; slot != -1; slot = pool[slot].next) pool[slot].fresh = 0;
}

const TextObject *TextGet(RwInt32 handle) { return live(handle); }
