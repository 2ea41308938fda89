// The driver's portable decisions about the machine's display: which device
// entries it lists and how it names them, which z-buffer format and video
// modes it takes, which texture formats it prefers, how it measures the
// renderer's colour keys, and the numbers of a full-screen viewport. The
// Win32 side asks DirectX and hands the answers to these functions; the
// tests hand them fakes.
#pragma once

#include "d3ddrv.h"

// ---- DirectDraw constants the decisions read ------------------------------------

// Pixel-format flags.
#define rwD3DPFPALETTEINDEXED4 0x8u
#define rwD3DPFPALETTEINDEXEDTO8 0x10u
#define rwD3DPFPALETTEINDEXED8 0x20u
#define rwD3DPFRGB 0x40u
#define rwD3DPFPALETTEINDEXED1 0x800u
#define rwD3DPFPALETTEINDEXED2 0x1000u

// Render bit depths of a renderer.
#define rwD3DBD8 0x800u
#define rwD3DBD16 0x400u
#define rwD3DBD24 0x200u
#define rwD3DBD32 0x100u

// Palette capabilities of a texture format.
#define rwD3DPCAPS4BIT 0x1u
#define rwD3DPCAPS8BIT 0x4u
#define rwD3DPCAPSALLOW256 0x40u
#define rwD3DPCAPSALPHA 0x400u

// ---- Device entries -------------------------------------------------------------

// How the entry enumeration reaches one DirectDraw driver; `driver` is the
// caller's record of it.
typedef struct RwD3DDriverProbe {
    // Creates the driver's DirectDraw objects and reads its capabilities;
    // FALSE skips the driver (the failed calls are reported).
    RwBool (*open)(void *driver);
    // Searches the driver's renderers for a software (hardware FALSE) or
    // hardware one that qualifies and keeps what it found; TRUE when found.
    RwBool (*findRenderer)(void *driver, RwBool hardware);
    // Fills entry `index` from the renderer just found, named `name`.
    void (*fillEntry)(void *driver, RwBool hardware, RwInt32 index, const RwChar *name);
    // Releases what open made.
    void (*close)(void *driver);
} RwD3DDriverProbe;

// One DirectDraw driver of the enumeration: reports it, then adds its
// software entry and its hardware entry (each when it has one) unless 9
// entries exist already, so the entries never pass rwD3DMAXSUBSYSTEMS.
void _rwD3DEnumDriverWith(const RwD3DDriverProbe *probe, void *driver,
                          const RwChar *description, const RwChar *driverName);

// Entry name: "%s (%s) S/W" (or H/W) of the description and the driver name
// when the driver name is present and not empty, else "%s S/W"; cut to
// rwSUBSYSTEMNAMESIZE - 1 characters and a NUL.
void _rwD3DSubSystemName(RwChar name[rwSUBSYSTEMNAMESIZE], const RwChar *description,
                         const RwChar *driverName, RwBool hardware);

// Whether a z-buffer format of `newBits` replaces the one taken so far
// (`taken` FALSE: none yet): the smallest depth of 16 bits or more wins,
// the first seen on ties; one under 16 bits is kept only until one of 16
// or more comes.
RwBool _rwD3DZBufferFormatBetter(RwBool taken, RwUInt32 takenBits, RwUInt32 newBits);

// Makes the last entry current after an open's enumeration; FALSE when
// there is none.
RwBool _rwD3DChooseLastSubSystem(void);

// Makes entry `index` the current entry record (the platform's).
void rwD3DSelectSubSystemEntry(RwInt32 index);

// Name of entry `index` (0 <= index < d3dNumSubSystems); the platform's.
const RwChar *_rwD3DSubSystemGetName(RwInt32 index);

// Rebuilds the current entry's mode list (the platform's); the outcome.
RwBool rwD3DUpdateModeList(void);

// ---- Video modes ------------------------------------------------------------------

// Frees the mode list: no modes, no current mode.
void _rwD3DFreeModeList(void);

// Offers a mode of `format` to the list: refused unless RGB and not
// palettised, of depth 8, 16, 24 or 32 that `renderBitDepths` (rwD3DBD*)
// holds, and, for a full-screen offer (flags bit 0), unless three surfaces
// of it fit `videoMemory`. Appended with `flags`; TRUE when added (a
// failed allocation refuses and keeps the list).
RwBool rwD3DTestModeAndAddToList(const RwD3DPixelFormat *format, RwInt32 width, RwInt32 height,
                                 RwInt32 flags, RwUInt32 renderBitDepths, RwUInt32 videoMemory);

// Makes the first mode current (none for an empty list).
void _rwD3DSelectFirstMode(void);

// ---- Texture formats ----------------------------------------------------------------

// Bytes of a DirectDraw surface description on this target.
#define rwD3DSURFACEDESCSIZE (rwPOINTER32 ? 124 : 136)

// One texture format the device accepts.
typedef struct RwD3DTextureFormat RwD3DTextureFormat;
struct RwD3DTextureFormat {
    // The DirectDraw surface description textures of this format are made
    // from; only the Win32 side reads it.
    alignas(void *) RwUInt8 surfaceDesc[rwD3DSURFACEDESCSIZE];
    RwUInt32 paletteCaps;      // rwD3DPCAPS* bits, 0 for a format without a palette
    RwInt32 code;              // raster format code
    RwD3DTextureFormat *next;  // list order: newest first
};

static_assert(!rwPOINTER32 || sizeof(RwD3DTextureFormat) == 136, "format node is 136 bytes");

// Formats by code and the preferred formats; null where the device has none.
typedef struct RwD3DFormatSlots {
    RwD3DTextureFormat *format1555;
    RwD3DTextureFormat *format4444;
    RwD3DTextureFormat *format565;
    RwD3DTextureFormat *format8888;
    RwD3DTextureFormat *format888;
    RwD3DTextureFormat *formatPal4;
    RwD3DTextureFormat *formatPal8;
    RwD3DTextureFormat *preferred16;
    RwD3DTextureFormat *preferred24;
    RwD3DTextureFormat *preferred32;
    // By image class: translucent, masked, opaque.
    RwD3DTextureFormat *trueColour[3];
    RwD3DTextureFormat *palettised[3];
} RwD3DFormatSlots;

enum RwD3DImageClass { rwD3DTRANSLUCENT = 0, rwD3DMASKED = 1, rwD3DOPAQUE = 2 };

extern RwFreeList *formatFreeList;
extern RwD3DTextureFormat *d3dTextureFormats;
extern RwD3DFormatSlots d3dFormatSlots;

// Creates the node free list (5 nodes a block) and empties the list and
// every slot. FALSE with E_RW_DEVICEERROR "Unable to create D3D Texture
// format free list".
RwBool _rwD3DTextureFormatsOpen(void);

// Returns every node, destroys the free list and empties list and slots.
void _rwD3DTextureFormatsClose(void);

// A node from the free list at the head of the list, its description
// zeroed; null when the free list is exhausted.
RwD3DTextureFormat *newFormatinList(void);

// Gives an enumerated node its palette caps from its code and stores it
// in the slot of its code.
void _rwD3DTextureFormatClassify(RwD3DTextureFormat *node);

// Adds the alpha-palette copies (codes 0x4500 and 0x2500) of the 4-bit and
// 8-bit palettised nodes.
void _rwD3DAddAlphaPaletteFormats(void);

// Chooses the preferred formats; `modulateAlpha` and `transparency` are the
// renderer's blend and colour-key capabilities. FALSE with
// E_RW_DEVICEERROR "Unable to find any suitable texture formats" without a
// 565, 1555 or 4444 format.
RwBool _rwD3DChoosePreferredFormats(RwBool modulateAlpha, RwBool transparency);

// The node of exactly `code` (pixel format and palette flags), or null.
// Of several nodes with the code, the one laid out as the display (same
// depth and masks), else the newest.
RwD3DTextureFormat *_rwD3DFindTextureFormat(RwInt32 code);

// ---- Colour-key limits ----------------------------------------------------------------

// How the measure draws with one texture format; `context` is the caller's.
typedef struct RwD3DColorKeyProbe {
    // Fills the whole texture with `pixel`; FALSE when the fill fails.
    RwBool (*fill)(void *context, RwUInt32 pixel);
    // Draws the texture and reads it back: TRUE when the texel was drawn
    // (it was not keyed away).
    RwBool (*drawn)(void *context);
} RwD3DColorKeyProbe;

// Finds, for red, green and blue in turn, the smallest value from 1 to 32
// that the renderer draws instead of keying away, in texels of `format`;
// when all three are found below 32 it raises the converter's thresholds
// to them (D3DSetColorKeyThreshold), writes them to `found` and answers
// TRUE. A failed fill ends the measure without a result.
RwBool _rwD3DMeasureColorKeyWith(const RwD3DColorKeyProbe *probe, void *context,
                                 const RwD3DPixelFormat *format, RwUInt8 found[3]);

// ---- Viewport ---------------------------------------------------------------------------

// Clip height (2 x height / width) and clip y (half of it) of a viewport of
// the given size.
void _rwD3DViewportClip(RwInt32 width, RwInt32 height, RwReal *clipHeight, RwReal *clipY);
