// The texture chain: every texture raster that owns a DirectDraw surface,
// in the order they were added. Direct3D manages the textures' memory
// itself; the chain hands the render states a raster's texture interface,
// forgets a raster when it is destroyed, and lists what is resident when a
// texture cannot be created.
#pragma once

#include "d3ddrv.h"

// One chained raster.
typedef struct RwD3DTexChainEntry {
    struct RwD3DTexChainEntry *next;
    IDirectDrawSurface4 *ddSurface;  // the raster's surface when added; no reference
    RwD3DRasterExt *rasExt;
} RwD3DTexChainEntry;

static_assert(!rwPOINTER32 || sizeof(RwD3DTexChainEntry) == 12, "chain entry is 3 words");

// Empties the chain (the device starts). TRUE.
RwBool _rwD3DTexCacheOpen(void);

// Nothing to undo: entries go only with their rasters. TRUE.
RwBool _rwD3DTexCacheClose(void);

// Appends `raster` with its current surface. A raster already chained is
// reported and chained again; an entry that cannot be allocated leaves the
// raster unchained (its texture still works).
void _rwD3DCacheChain(RwRaster *raster);

// Removes and frees every entry of `raster`.
void _rwD3DTexCacheReleaseRaster(RwRaster *raster);

// The raster's texture interface, or null.
IDirect3DTexture2 *_rwD3DTexCacheAccessRaster(RwRaster *raster);

// As the two above, for a raster's extension.
void _rwD3DChainAppend(RwD3DRasterExt *rasExt);
void _rwD3DChainRelease(RwD3DRasterExt *rasExt);

// The first entry, or null for an empty chain.
RwD3DTexChainEntry *_rwD3DChainFirst(void);

// How the listing reads surfaces; the platform supplies DirectDraw's.
typedef struct RwD3DSurfaceReader {
    // The surface's width and height: FALSE when they cannot be read (the
    // reader reports why).
    RwBool (*getSize)(IDirectDrawSurface4 *surface, RwInt32 *width, RwInt32 *height);
    // The surface's next mip-map level with a reference held, or null.
    IDirectDrawSurface4 *(*nextLevel)(IDirectDrawSurface4 *surface);
    // Drops a reference that nextLevel handed out.
    void (*release)(IDirectDrawSurface4 *surface);
} RwD3DSurfaceReader;

// Sends one MESSAGE per entry ("WxH", or "Mipmap WxH" for a surface with
// levels below it) and then the total and top-level pixel counts, each
// also in units of 512 pixels. Entries whose size cannot be read are left
// out.
void _rwD3DPrintChainWith(const RwD3DSurfaceReader *reader);

// The listing over DirectDraw surfaces (Windows).
void _rwD3DPrintChain(void);

// Asks Direct3D to evict every managed texture (the window regained focus).
// FALSE when the device is not started or the call fails (reported).
RwBool _rwD3DReloadTextureCache(void);
