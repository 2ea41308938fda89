// The 2D overlay of the game engine library: a table of textures, a pool of
// sprites kept in layers and drawn in two passes a frame (pass 0 before the
// world, pass 1 after it) with the 2D toolkit on the current camera, the
// operations on single sprites, the pointer cursor, and the debug console
// printed over the camera's raster with the character set.
//
// Positions and sizes are in the 2D toolkit's user units (fractions of the
// screen's shorter side, x to the right, y upward). Animations (moves,
// resizes, turns, corner-colour fades) are carried out by the render pass
// by the last frame time of the input poll, and only while their sprite is
// drawn.
//
// Every operation does nothing before GW2DInit: creators then answer 0,
// getters 0, and the direction tests -1. Every operation that takes a
// handle checks it: a handle outside the table or naming a free record or
// slot is ignored in the same way.
#pragma once

#include "gwcore.h"
#include "rt2d.h"
#include "rtcharset.h"

// ---- Textures and sprites ----------------------------------------------------

#define GWTEXMAX 500
#define GWSPRMAX 700
#define GWSPRLAYERS 14
#define GWFONTMAX 10
#define GWSPRTEXTSIZE 256

typedef RwInt32 GWTexId;   // 0..499, -1 table full, -2 unreadable texture
typedef RwInt32 GWSprId;   // 0..699, -1 pool empty or none
typedef RwUInt8 GWSprLayer;  // 0..13: pass 0 uses 0..6, pass 1 7..13

// Corner bits of the corner operations: corner 0..3.
enum GWSprCornerMask : RwUInt8 {
    GWSPRCORNER0 = 1,
    GWSPRCORNER1 = 2,
    GWSPRCORNER2 = 4,
    GWSPRCORNER3 = 8,
    GWSPRCORNERALL = 15
};

// One corner's colour fade: start + delta x progress, progress advancing
// by rate (1 / seconds) per second of frame time.
typedef struct GWSprFadeState {
    RwUInt32 running;
    RwRGBA start;
    RwInt32 deltaRed, deltaGreen, deltaBlue, deltaAlpha;  // end minus start
    RwRGBA current;
    RwReal progress;
    RwReal rate;
} GWSprFadeState;

typedef struct GWSprite {
    RwUInt32 inUse;
    GWSprLayer layer;
    RwInt32 next;      // layer list while in use, free list while free; -1 none
    RwInt32 previous;
    RwUInt32 kind;     // 1 textured rectangle, 0 text
    RwUInt8 anchor;    // 0 (x, y) is a corner, 1 (x, y) is the centre
    // move
    RwUInt32 moving;
    RwReal moveFromX, moveFromY, moveToX, moveToY, moveDeltaX, moveDeltaY;
    RwReal x, y;
    RwReal moveProgress, moveRate;
    // resize
    RwUInt32 resizing;
    RwReal resizeFromWidth, resizeFromHeight, resizeToWidth, resizeToHeight;
    RwReal resizeDeltaHeight, resizeDeltaWidth;
    RwReal width, height;
    RwReal resizeProgress, resizeRate;
    // rotation (degrees, as Rt2dCTMRotate takes them)
    RwUInt32 rotating;
    RwReal rotateFrom, rotateTo, rotateDelta;
    RwReal angle;
    RwReal rotateProgress, rotateRate;
    GWTexId texture;
    RwRGBA colour[4];
    RwV2d uv[4];
    GWSprFadeState fade[4];
    RwChar text[GWSPRTEXTSIZE];  // text sprites
    RwInt32 font;                // text sprites: index into the font table
} GWSprite;

// Opens the 2D toolkit on the current camera, makes the brush, empties the
// pool and sets the image path ".\textures\" and the font path ".\fonts\".
void GW2DInit(void);
// Destroys the console, frees every sprite, destroys every texture and font.
void GW2DShutdown(void);
// Closes the 2D toolkit.
void GW2DClose(void);
// Points the 2D toolkit at the current camera.
void GW2DSetCamera(void);
// Draws pass 0 or 1 (any other value: 0) with z-test and z-write off.
void GW2DRender(RwUInt8 pass);
// Draws the layers of one pass, advancing the drawn sprites' animations.
void GW2DRenderPass(RwUInt8 pass);
// While set, the passes draw ahead of the next frame (a held pass's
// picture, drawn for a screenshot as the next frame would draw it): the
// animations move to where that frame shows them, and it does not move
// them again.
void GW2DSetAhead(RwBool ahead);

// Loads a texture through the image path into the first free slot: its
// handle, -1 when the table is full, -2 when the texture cannot be read.
GWTexId GWTexLoad(const RwChar *name);
// The answer of RwTextureDestroy (TRUE); 0 for a free or bad handle.
RwInt32 GWTexDestroy(GWTexId texture);
void GWTexDestroyAll(void);
// The texture of a slot, or null.
RwTexture *GWTexGet(GWTexId texture);

// A textured rectangle of white corners and texture coordinates (0, 1),
// (1, 1), (1, 0), (0, 0) at corners 0..3, at (x, y) (a corner, or with
// anchor 1 the centre) in layer `layer` (above 6 counts as 6) of `pass`
// (1, or 0 for any other value). The handle, or -1 when the pool is empty.
// The texture may be any handle; one that names no loaded texture draws
// untextured.
GWSprId GWSprCreate(GWTexId texture, RwReal x, RwReal y, RwReal width, RwReal height,
                    RwUInt8 pass, RwUInt8 layer, RwUInt8 anchor);
// A text sprite: white, no animations, at (x, y) with the text's height,
// up to 255 characters of `text` and font `font` of the font table.
GWSprId GWSprCreateText(RwInt32 font, RwReal x, RwReal y, RwReal height, const RwChar *text,
                        RwUInt8 pass, RwUInt8 layer);
// Frees the sprite the variable names (when it is one) and sets it to -1.
void GWSprRelease(GWSprId *sprite);
void GWSprFreeAll(void);
// Sprites drawn by the last pass.
RwUInt32 GWSprGetDrawnCount(void);

// The pool itself: every record free, in index order; every layer empty.
void GWSprPoolReset(void);
// Takes the head of the free list into the tail of `layer` (above 13 counts
// as 13); -1 when the pool is empty.
GWSprId GWSprAlloc(GWSprLayer layer);
// Puts a sprite in use back at the tail of the free list.
void GWSprFree(GWSprId sprite);
// The record of a sprite in use, or null (for tests and tools).
const GWSprite *GWSprGet(GWSprId sprite);
// Head of a layer's list, -1 when empty or no such layer.
GWSprId GWSprLayerHead(GWSprLayer layer);

// Destroys every font of the font table.
void GW2DFontsDestroy(void);

// ---- Sprite operations --------------------------------------------------------
// Setters of position, size and angle stop that animation; the animation
// starters record end points and a rate of 1 / seconds (0 seconds: the
// animation ends at the next drawing).

void GWSprSetPos(GWSprId sprite, RwReal x, RwReal y);
void GWSprMoveBy(GWSprId sprite, RwReal dx, RwReal dy);
void GWSprMoveTo(GWSprId sprite, RwReal x0, RwReal y0, RwReal x1, RwReal y1, RwReal seconds);
// A move of x alone; y keeps its value.
void GWSprMoveXTo(GWSprId sprite, RwReal x0, RwReal x1, RwReal seconds);
RwReal GWSprGetX(GWSprId sprite);
RwReal GWSprGetY(GWSprId sprite);
RwReal GWSprGetMinX(GWSprId sprite);
RwReal GWSprGetMinY(GWSprId sprite);
RwReal GWSprGetMaxX(GWSprId sprite);  // x + width
RwReal GWSprGetMaxY(GWSprId sprite);  // y + height
void GWSprSetWidth(GWSprId sprite, RwReal width);
void GWSprSetHeight(GWSprId sprite, RwReal height);
RwReal GWSprGetWidth(GWSprId sprite);
RwReal GWSprGetHeight(GWSprId sprite);
void GWSprResizeTo(GWSprId sprite, RwReal w0, RwReal h0, RwReal w1, RwReal h1, RwReal seconds);
void GWSprStopResize(GWSprId sprite);
RwReal GWSprGetResizeProgress(GWSprId sprite);
// Anchor mode 0 or 1; other values give 0.
void GWSprSetCentre(GWSprId sprite, RwUInt8 mode);
RwUInt8 GWSprGetCentre(GWSprId sprite);
void GWSprSetRotation(GWSprId sprite, RwReal angle);
void GWSprRotateTo(GWSprId sprite, RwReal from, RwReal to, RwReal seconds);

// Colours of the corners; a running fade overrides them at the next drawing.
void GWSprSetRGB(GWSprId sprite, RwUInt8 red, RwUInt8 green, RwUInt8 blue);
void GWSprSetCornerRGB(GWSprId sprite, RwUInt8 red, RwUInt8 green, RwUInt8 blue, RwUInt8 mask);
void GWSprSetAlpha(GWSprId sprite, RwUInt8 alpha);
void GWSprSetCornerAlpha(GWSprId sprite, RwUInt8 alpha, RwUInt8 mask);
// Alpha of corner 0.
RwUInt8 GWSprGetAlpha(GWSprId sprite);
// Alpha of the highest corner in the mask; 0 for an empty mask.
RwUInt8 GWSprGetCornerAlpha(GWSprId sprite, RwUInt8 mask);
void GWSprFade(GWSprId sprite, RwUInt8 r0, RwUInt8 g0, RwUInt8 b0, RwUInt8 a0, RwUInt8 r1,
               RwUInt8 g1, RwUInt8 b1, RwUInt8 a1, RwReal seconds);
void GWSprFadeCorners(GWSprId sprite, RwUInt8 r0, RwUInt8 g0, RwUInt8 b0, RwUInt8 a0,
                      RwUInt8 r1, RwUInt8 g1, RwUInt8 b1, RwUInt8 a1, RwReal seconds,
                      RwUInt8 mask);
// 1 while corner 0's fade runs.
RwInt32 GWSprIsFading(GWSprId sprite);

void GWSprSetTexture(GWSprId sprite, GWTexId texture);
void GWSprSetUV(GWSprId sprite, RwReal u0, RwReal v0, RwReal u1, RwReal v1, RwReal u2, RwReal v2,
                RwReal u3, RwReal v3);
// Mirrors the texture across: u of corners 0 <-> 1 and 2 <-> 3.
void GWSprFlipU(GWSprId sprite);
// Mirrors it up and down: v of corners 0 <-> 3 and 1 <-> 2.
void GWSprFlipV(GWSprId sprite);
// 1 when the u of corners 1 and 2 are both below 0, 0 when both above, else -1.
RwInt32 GWSprGetUDirection(GWSprId sprite);
// The same for the v of corners 0 and 1.
RwInt32 GWSprGetVDirection(GWSprId sprite);
// Repeats the texture `count` (low 8 bits) times across: the u of corners
// 1 and 2 become the count, or minus it (as a signed byte) when the u of
// corner 1 is 0 or below.
void GWSprSetTileU(GWSprId sprite, RwUInt16 count);
// The same on the v of corners 0 and 1, tested on corner 0.
void GWSprSetTileV(GWSprId sprite, RwUInt16 count);

// ---- Cursor -------------------------------------------------------------------

// Makes the arrow's raster: 1, or 0 when no raster can be had.
RwInt32 GWCursorCreate(void);
// 1 when there was no raster; else destroys it and answers 0.
RwInt32 GWCursorDestroy(void);
// Copies the arrow onto the camera's raster at the cursor position (kept
// inside the raster) while it is visible.
void GWCursorRender(RwCamera *camera);
void GWCursorShow(RwInt32 visible);
void GWCursorMove(RwReal dx, RwReal dy);
void GWCursorSetPos(RwReal x, RwReal y);
void GWCursorGetPos(RwReal *x, RwReal *y);

// Back to the state at program start: the toolkit closed if the overlay
// opened it, the pool, tables and cursor emptied (the headless stop).
void _gw2DReset(void);

// ---- Debug console ------------------------------------------------------------

#define GWCONCELLWIDTH 8
#define GWCONCELLHEIGHT 14
// Sizes of the formatting buffers, terminator included; longer texts are cut.
#define GWCONPRINTSIZE 1024
#define GWCONPRINTATSIZE 128
// Pinned texts kept; further ones are not pinned.
#define GWCONMAXPINS 64

// Key codes of line input that browse the history.
#define GWCONKEYUP 147
#define GWCONKEYDOWN 148

struct GWConsole;
// Draws a console into `raster` when `flag` is non-zero; 1.
typedef RwInt32 (*GWConDrawFunction)(struct GWConsole *console, RwInt32 flag, RwRaster *raster);

typedef struct GWConsole {
    RwInt32 spare[2];  // 0 and 10
    RwInt32 cursorColumn;
    RwInt32 cursorRow;
    RwInt32 columns;
    RwInt32 rows;
    RtCharset *charset;
    GWConDrawFunction draw;
    RwRaster *raster;
    RwChar *grid;  // columns x rows cells, row after row, 0 = empty
    RwInt32 historyLines;  // 0 = no history
    RwInt32 historyWrite;
    RwInt32 historyBrowse;
    RwChar *history;       // historyLines x columns characters
    const RwChar *const *words;  // completion words ending with null, or null
    RwChar *line;          // the finished line GWConInputKey answers (columns + 1)
} GWConsole;

// Creates the console of the current camera and sets the ready flag.
RwBool GWConOpen(void);
// The application's width / 8 columns and height / 14 rows over the
// current camera's raster, white on clear, the cursor on the last row.
RwBool GWConCreate(void);
// Destroys the console made by GWConCreate; 1.
RwInt32 GWConDestroy(void);
// The console GWConCreate made, or null.
GWConsole *GWConGet(void);
// Formats (1,023 characters at most) and prints from column 0 of the
// cursor row.
void GWConPrintf(const RwChar *format, ...);
// Formats (127 characters at most) and pins the text at the cell of the
// fractions (x, y) of the console; it keeps its place while the console
// scrolls. Characters that fall outside the grid are dropped.
void GWConPrintAt(RwReal x, RwReal y, const RwChar *format, ...);
// Prints on the line above the last one, scrolling only the rows above.
void GWConPrintStatus(const RwChar *text);
// Draws every non-empty cell with the character set onto the current raster.
void GWConDraw(void);
// Line input: puts the key; the finished line for Enter (13), else null.
RwChar *GWConInputKey(GWConsole *console, RwUInt8 key);

// A console of columns x rows cells (red on clear) drawing into `raster`
// with `draw` (null: the default one); null when no memory or character set.
GWConsole *GWConConsoleCreate(RwInt32 columns, RwInt32 rows, GWConDrawFunction draw,
                              RwRaster *raster);
void GWConConsoleDestroy(GWConsole *console);
void GWConClear(GWConsole *console);
void GWConSetColours(GWConsole *console, const RwRGBA *foreground, const RwRGBA *background);
// The word list (ending with null) that tab completes from; 1.
RwInt32 GWConSetWords(GWConsole *console, const RwChar *const *words);
RwBool GWConHistoryCreate(GWConsole *console, RwInt32 lines);
void GWConHistoryDestroy(GWConsole *console);
// The console's size in pixels; the console.
GWConsole *GWConGetSize(GWConsole *console, RwInt32 *width, RwInt32 *height);
// The console's draw function with its raster; its answer.
RwInt32 GWConDrawCall(GWConsole *console, RwInt32 flag);
// Puts one character at the cursor as line input and printing do.
void GWConPutChar(GWConsole *console, RwChar c);

// The shared state: whether the shell's console exists and whether drawing
// is enabled (1 at program start).
extern RwInt32 GWConReady;
extern RwInt32 GWConDrawEnabled;
