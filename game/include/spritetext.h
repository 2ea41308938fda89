// Sprite text: every word on screen drawn as a row (or a column) of glyph
// sprites cut from one font texture of 16 x 8 cells, from a pool of 50
// text objects. Texts take the game's 8-bit character set; codes without a
// glyph (lower-case letters among them) show as blanks.
#pragma once

#include "gw2d.h"
#include "gwcore.h"

#define TEXTMAXOBJECTS 50
#define TEXTMAXGLYPHS 50
#define TEXTCOLOURS 14

typedef struct TextGlyph {
    GWSprId sprite;  // -1 = none
    RwReal width, height;
    RwReal x, y;     // the glyph's centre at creation
} TextGlyph;

typedef struct TextObject {
    RwUInt32 inUse;
    RwInt32 next, previous;  // live or free list; -1 = none
    RwUInt8 fresh;           // the kind given at creation, until TextClearDirty
    RwUInt32 movable;        // 1 for rows, 0 for columns
    TextGlyph glyphs[TEXTMAXGLYPHS];
    RwReal totalWidth;
    RwReal referenceX;
} TextObject;

// The font texture TextSetFont loaded.
extern GWTexId TextFontTexture;

// Empties the pool: every slot free in order 0..49.
void TextInit(void);
// Loads the font texture; 0.
RwInt32 TextSetFont(const RwChar *name);

// A row of glyphs centred on (x, y): glyph widths of the table times
// `scale`, the scale lowered so that the row fits `maxWidth`; glyphs are
// 1.5 x the fitted scale high with `heightMode` 1, else 1.5 x `scale`.
// `kind` is the fresh flag, `colour` an entry of the colour table. The
// handle, or -1 when the pool is full. A string is cut at 50 characters;
// an empty one is 0 wide and makes no glyph.
RwInt32 TextCreate(const RwChar *text, RwReal scale, RwReal maxWidth, RwReal x, RwReal y, RwUInt8 heightMode,
                   RwUInt8 kind, RwUInt8 colour, RwUInt8 pass, RwUInt8 layer);
// A column of glyphs at x, centred on y, `pitch` apart (less when they do
// not fit `maxHeight`). The handle, or -1.
RwInt32 TextCreateColumn(const RwChar *text, RwReal pitch, RwReal maxHeight, RwReal x, RwReal y, RwUInt8 kind,
                         RwUInt8 colour, RwUInt8 pass, RwUInt8 layer);
// Releases the glyphs and the slot of the text the variable names and sets
// it to -1; a negative handle does nothing.
void TextDestroy(RwInt32 *handle);
// Gives the sprite the texture cell of the character.
void TextSetGlyph(GWSprId sprite, RwUInt8 code);

// Operations on a text; a handle that names no live text does nothing
// (TextGetWidth answers 0).
void TextFadeColour(RwInt32 handle, RwUInt8 fromColour, RwUInt8 toColour, RwReal seconds);
void TextPulse(RwInt32 handle, RwReal fromFactor, RwReal toFactor, RwReal seconds);
RwReal TextGetWidth(RwInt32 handle);
// Rows only: the glyphs placed or moved relative to the reference x.
void TextSetPos(RwInt32 handle, RwReal x, RwReal y);
void TextMoveTo(RwInt32 handle, RwReal x0, RwReal y0, RwReal x1, RwReal y1, RwReal seconds);
void TextSlide(RwInt32 handle, RwReal x0, RwReal x1, RwReal seconds);
// Clears the fresh flag of every live text.
void TextClearDirty(void);

// The pool record of a live text, or null (tests and tools).
const TextObject *TextGet(RwInt32 handle);
// The cell 0..127 of a character code and its width in units of the scale.
RwUInt8 TextGlyphCell(RwUInt8 code);
RwReal TextGlyphWidth(RwUInt8 code);
