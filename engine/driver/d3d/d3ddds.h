// The DDS image block that native textures and ".dds" files share: the
// magic "DDS ", the 124-byte surface description of the top level as the
// 32-bit platform lays it out (kept field by field, little-endian, on every
// platform), the bytes of each level and, for palettised textures, the
// palette. Texture dictionaries and ".dds" files are untrusted: every size
// is checked against the locked levels and the chunk it comes in.
#pragma once

#include "d3ddrv.h"
#include "d3dlevel.h"
#include "d3dmachine.h"

// Bytes of the stored description and of the magic with it.
#define rwD3DDDSDESCSIZE 124
#define rwD3DDDSHEADERSIZE 128

// The magic and the native texture's platform word, as bytes.
#define rwD3DDDSMAGIC "DDS "
#define rwD3DPLATFORMTAG "D3D"

// Surface-description flags, caps and pixel-format flags the block uses
// (DirectDraw's values).
#define rwD3DDDSDCKSRCBLT 0x10000u
#define rwD3DDDSDPITCH 0x8u
#define rwD3DDDSDMIPMAPCOUNT 0x20000u
#define rwD3DDDSDLINEARSIZE 0x80000u
#define rwD3DDDSCAPSCOMPLEX 0x8u
#define rwD3DDDSCAPSSYSTEMMEMORY 0x800u
#define rwD3DDDSCAPSTEXTURE 0x1000u
#define rwD3DDDSCAPSMIPMAP 0x400000u
#define rwD3DDDSCAPS2TEXTUREMANAGE 0x10u
#define rwD3DPFFOURCC 0x4u

// The FourCC of "DXTn".
#define rwD3DFOURCCDXT(n) ((RwUInt32)'D' | (RwUInt32)'X' << 8 | (RwUInt32)'T' << 16 | \
                           (RwUInt32)('0' + (n)) << 24)

// A DirectDraw surface description as the driver keeps it; the Win32 side
// converts it to and from DDSURFACEDESC2. The surface pointer is not kept.
typedef struct RwD3DSurfaceDesc {
    RwUInt32 size;              // 124 in a stored block
    RwUInt32 flags;             // DDSD_* bits
    RwUInt32 height;
    RwUInt32 width;
    RwUInt32 pitchOrLinearSize; // lPitch, or dwLinearSize with DDSD_LINEARSIZE
    RwUInt32 backBufferCount;
    RwUInt32 mipMapCount;
    RwUInt32 alphaBitDepth;
    RwUInt32 reserved;
    RwUInt32 colourKeys[4][2];  // dest overlay, dest blit, source overlay, source blit
    RwUInt32 pixelFormatSize;
    RwD3DPixelFormat pixelFormat;
    RwUInt32 caps[4];           // dwCaps, dwCaps2, dwCaps3, dwCaps4
    RwUInt32 textureStage;
} RwD3DSurfaceDesc;

// The 124 stored bytes of a description (`size` written as 124, the
// surface pointer's slot as 0) and back (the pointer's slot ignored).
void _rwD3DSurfaceDescEncode(const RwD3DSurfaceDesc *desc, RwUInt8 bytes[rwD3DDDSDESCSIZE]);
void _rwD3DSurfaceDescDecode(const RwUInt8 bytes[rwD3DDDSDESCSIZE], RwD3DSurfaceDesc *desc);

// What the block code needs of the platform beyond the level table: the
// surface description, texture surfaces, palettes, texture interfaces and
// the texture-format list's descriptions.
typedef struct RwD3DTextureOps {
    // The surface's description (GetSurfaceDesc); FALSE when refused.
    RwBool (*describe)(IDirectDrawSurface4 *surface, RwD3DSurfaceDesc *desc);
    // Makes the raster's texture surface (and levels) from `desc`: its
    // surface, format record, depth and colour-key bit; FALSE when refused.
    RwBool (*createTexture)(RwRaster *raster, RwD3DSurfaceDesc *desc);
    // Drops the reference a raster held on its surface.
    void (*releaseSurface)(IDirectDrawSurface4 *surface);
    // The palette's capability word and its first `count` entries.
    RwBool (*getPalette)(IDirectDrawPalette *palette, RwUInt32 *caps, RwInt32 count,
                         RwD3DPaletteEntry *entries);
    // Makes a palette of `caps` and `entries` (256 or 16) for the raster's
    // surface and sets it there; FALSE when refused.
    RwBool (*createPalette)(RwRaster *raster, RwUInt32 caps, const RwD3DPaletteEntry *entries);
    // Gives the raster its texture interface; FALSE when refused.
    RwBool (*createInterface)(RwRaster *raster);
    // The description of a texture-format list entry.
    void (*formatDesc)(const RwD3DTextureFormat *entry, RwD3DSurfaceDesc *desc);
    // Lists the texture chain (on a surface that cannot be made).
    void (*printChain)(void);
} RwD3DTextureOps;

// DirectDraw's under Windows, memory levels elsewhere; tests switch them.
extern const RwD3DTextureOps *d3dTextureOps;
const RwD3DTextureOps *_rwD3DSetTextureOps(const RwD3DTextureOps *ops);

// Memory levels as texture surfaces: entries' descriptions are read as the
// stored 124 bytes in their surfaceDesc; surfaces past 4096 on a side or of
// a depth other than 4, 8, 16, 24 or 32 (a FourCC: "DXT1" to "DXT5") are
// refused; palettes are blocks of 256 entries.
extern const RwD3DTextureOps _rwD3DMemoryTextureOps;

// Standard functions 4 and 5 over memory levels, for tests and fuzz
// targets that run the engine's rasters without a display: create makes
// only rasters without pixels, destroy frees what the block code gave them.
RwBool _rwD3DMemoryRasterCreate(void *unused, void *raster, RwInt32 flags);
RwBool _rwD3DMemoryRasterDestroy(void *unused, void *raster, RwInt32 unused2);

// The texture-format entry a compressed image is converted into when the
// device cannot texture from it: alpha bits wanted 1 for DXT1, 4 for DXT2
// and DXT3, 8 for DXT4 and DXT5 (null for other FourCCs); the first entry
// with exactly that many alpha bits and at least 4 bits of each colour,
// else the one with the most alpha bits among those colours. Null when
// there is none.
RwD3DTextureFormat *findBestPixelFormatMatch(RwUInt32 fourCC);

// Bytes of the block of the raster's surface (levels that cannot be
// locked count 0); FALSE for a raster without a surface.
RwBool sizeDDSInStream(RwRaster *raster, RwUInt32 *size);

// Writes the block of the raster; FALSE when a write fails.
RwBool writeDDSToStream(RwStream *stream, RwRaster *raster);

// Reads one block into a new texture raster, or null. `length` is the
// chunk's length, 0 for unknown: a block that would read past it fails,
// and what it leaves unread is skipped.
RwRaster *readDDSFromStream(RwStream *stream, RwUInt32 length);
