// What the picture, the still decoder and the player share.
#ifndef SETUP_GIF_INTERNAL_H
#define SETUP_GIF_INTERNAL_H

#include <stddef.h>
#include <stdint.h>

#include "setup_picture.h"

// Memory through the host table in use.
void *pictureAlloc(size_t size);
void pictureRelease(void *block);

// A bitmap of width x height at bits per pixel, header filled as the
// decoders set it (biClrUsed 0, colour entries 0), pixels 0. 0 when the
// size is not positive, too large, or memory is out (dib then empty).
int dibCreate(SetupDib *dib, int32_t width, int32_t height, uint32_t bits);
void dibFree(SetupDib *dib);
// Pixel x, y (from the top) of a 1, 4 or 8-bit bitmap; inside it.
uint32_t dibGetPixel(const SetupDib *dib, int32_t x, int32_t y);
void dibSetPixel(SetupDib *dib, int32_t x, int32_t y, uint32_t value);

// Frees the player state and the saved copy.
void gifPlayerFree(void);

// Bounded reading of the GIF data: every read checks the size first.
typedef struct GifCursor {
    const uint8_t *data;
    size_t size;
    size_t pos;
} GifCursor;

int gifCursorByte(GifCursor *cur, uint8_t *out);
int gifCursorBytes(GifCursor *cur, uint8_t *out, size_t n);
int gifCursorSkip(GifCursor *cur, size_t n);
// Skips data sub-blocks up to and including the zero size byte.
int gifSkipSubBlocks(GifCursor *cur);

typedef struct GifColorTable {
    uint8_t rgb[256 * 3];
    uint32_t count;
    int present;
} GifColorTable;

// The letters GIF, the logical screen descriptor and the global colour
// table (which becomes table when present, else table has none). Leaves cur after the table.
typedef struct GifScreen {
    uint8_t flags;
    uint8_t backgroundIndex;
} GifScreen;
int gifReadHeader(GifCursor *cur, GifScreen *screen, GifColorTable *table);

// An image descriptor's fields (the separator already read).
typedef struct GifDescriptor {
    uint32_t left, top, width, height;
    uint8_t flags;
} GifDescriptor;
int gifReadImageDesc(GifCursor *cur, GifDescriptor *desc);

// The local colour table of desc, when it has one, becomes table; answers
// the frame's colour depth (1, 4 or 8).
int gifReadLocalTable(GifCursor *cur, const GifDescriptor *desc, GifColorTable *table,
                      uint32_t *depth);

// The frame's bitmap: desc's size at depth, colour entries from table.
// Frames of width or height 0 are refused.
int gifFrameCreate(SetupDib *frame, const GifDescriptor *desc, const GifColorTable *table,
                   uint32_t depth);

// Composition of a tick's frame into the picture: transparent pixels take
// the picture's pixel, every pixel is written into the picture too, both
// clipped to the picture.
typedef struct GifCompose {
    SetupDib *picture;
    int transparent;
    uint32_t transparentIndex;
} GifCompose;

// Decodes the image data of desc (the minimum code size byte and the data
// sub-blocks) into frame, composing it when compose is not NULL. Leaves cur
// after the image's block terminator (or at the end of the data when it
// has none).
int gifDecodeImage(GifCursor *cur, const GifDescriptor *desc, SetupDib *frame,
                   const GifCompose *compose);

#endif
