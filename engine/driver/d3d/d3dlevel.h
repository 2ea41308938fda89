// How the texture code reaches surface levels: one table of lock, unlock,
// next level, release, palette and blit operations. Under Windows it is
// bound to DirectDraw; natively to memory levels, plain blocks of main
// memory that stand where a surface would, so that every conversion, copy
// and fill runs under the sanitizers. Tests switch bindings at will.
#pragma once

#include "d3ddrv.h"
#include "d3dras.h"

// A locked surface level.
typedef struct RwD3DLockedLevel {
    RwUInt8 *pixels;      // first byte of the level
    RwInt32 width;        // pixels per row
    RwInt32 height;       // rows
    RwInt32 pitch;        // bytes from one row to the next
    RwUInt32 linearSize;  // bytes of a compressed level; 0 for a level of rows
} RwD3DLockedLevel;

// Blit flags, DirectDraw's values.
#define rwD3DBLTCOLORFILL 0x400u
#define rwD3DBLTKEYSRC 0x8000u
#define rwD3DBLTWAIT 0x1000000u
#define rwD3DBLTDEPTHFILL 0x2000000u

typedef struct RwD3DSurfaceOps {
    // Locks the whole surface for `mode` (rwRASTERACCESSWRITE, READ or
    // READWRITE) and describes it; FALSE when it cannot be locked (the
    // binding reports why).
    RwBool (*lock)(IDirectDrawSurface4 *surface, RwInt32 mode, RwD3DLockedLevel *level);
    // Ends the lock; FALSE when it fails.
    RwBool (*unlock)(IDirectDrawSurface4 *surface);
    // The next mip-map level with a reference held, or null after the last.
    IDirectDrawSurface4 *(*nextLevel)(IDirectDrawSurface4 *surface);
    // Drops a reference nextLevel handed out.
    void (*release)(IDirectDrawSurface4 *surface);
    // Sets entries 0 to count - 1 of the palette; FALSE when refused
    // (reported).
    RwBool (*setPaletteEntries)(IDirectDrawPalette *palette, RwInt32 count,
                                const RwD3DPaletteEntry *entries);
    // One blit: `source` null with rwD3DBLTCOLORFILL or rwD3DBLTDEPTHFILL
    // fills `targetRect` with `fill`; otherwise copies (stretching when the
    // rectangles differ, leaving out the source's key colour with
    // rwD3DBLTKEYSRC). Null rectangles mean whole surfaces. FALSE when
    // refused (reported).
    RwBool (*blit)(IDirectDrawSurface4 *target, const RwRect *targetRect,
                   IDirectDrawSurface4 *source, const RwRect *sourceRect, RwUInt32 flags,
                   RwUInt32 fill);
} RwD3DSurfaceOps;

// The binding in use: DirectDraw's under Windows, memory levels elsewhere.
extern const RwD3DSurfaceOps *d3dSurfaceOps;

// Makes `ops` the binding; returns the one it replaces. For tests.
const RwD3DSurfaceOps *_rwD3DSetSurfaceOps(const RwD3DSurfaceOps *ops);

// Stores the low `bytes` bytes (1 to 4) of a pixel value at `at`, 3-byte
// pixels low byte first; loads one back.
void _rwD3DStorePixel(RwUInt8 *at, RwInt32 bytes, RwUInt32 value);
RwUInt32 _rwD3DLoadPixel(const RwUInt8 *at, RwInt32 bytes);

// ---- Memory levels ---------------------------------------------------------------

// One level of a memory surface; its address stands for the surface.
typedef struct RwD3DMemoryLevel {
    RwD3DLockedLevel level;          // pixels owned by the level
    struct RwD3DMemoryLevel *next;   // the level below, or null
    RwInt32 bytesPerPixel;           // of a level of rows
    RwBool locked;
    RwBool refuseLock;               // as a compressed surface or a lost one
    struct RwD3DSurfaceDesc *desc;   // top level of a texture surface: its description
} RwD3DMemoryLevel;

// The memory binding: locks refuse a level already locked or marked to
// refuse; blits fill rectangles of 16-, 24- and 32-bit levels and refuse
// copies, as a device without blitter would.
extern const RwD3DSurfaceOps _rwD3DMemorySurfaceOps;

// A chain of `levels` memory levels from `width` x `height` down, halving
// each side (never below 1), of `bitsPerPixel` bits with rows padded to a
// multiple of 4 bytes; `linear` makes each level one block of compressed
// 4 x 4 blocks of `bitsPerPixel` x 2 bytes (DXT1: 4, else 8). Null when
// memory runs out or a size is not positive.
RwD3DMemoryLevel *_rwD3DMemoryLevelsCreate(RwInt32 width, RwInt32 height, RwInt32 bitsPerPixel,
                                           RwInt32 levels, RwBool linear);

// Frees a chain made above.
void _rwD3DMemoryLevelsDestroy(RwD3DMemoryLevel *top);

inline IDirectDrawSurface4 *rwD3DMemorySurface(RwD3DMemoryLevel *level) {
    return (IDirectDrawSurface4 *)level;
}
inline RwD3DMemoryLevel *rwD3DMemoryLevel(IDirectDrawSurface4 *surface) {
    return (RwD3DMemoryLevel *)surface;
}

// A memory palette of 256 entries stands for a DirectDraw palette.
inline IDirectDrawPalette *rwD3DMemoryPalette(RwD3DPaletteEntry *entries) {
    return (IDirectDrawPalette *)entries;
}
