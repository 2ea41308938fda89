// The Direct3D driver's own records and state, shared by its source files.
//
// Everything here is portable: DirectDraw and Direct3D interfaces appear
// only as incomplete types, and pixel formats as the driver's own record.
// The *_win32.cpp files convert between these records and the DirectX ones
// and hold every DirectX call.
#pragma once

#include "rwcore.h"

struct IDirectDraw4;
struct IDirect3D3;
struct IDirect3DDevice3;
struct IDirect3DTexture2;
struct IDirect3DViewport3;
struct IDirect3DMaterial3;
struct IDirectDrawSurface4;
struct IDirectDrawPalette;

// Plugin id under which the driver adds its data to rasters and cameras.
#define rwID_D3DDRIVER 0x40C

// ---- Pixel formats ----------------------------------------------------------

// What the driver needs of a DirectDraw pixel format: the flags word, the
// FourCC, the bits per pixel and the four channel masks.
typedef struct RwD3DPixelFormat {
    RwUInt32 flags;      // DirectDraw's pixel-format flags
    RwUInt32 fourCC;     // non-zero for a compressed format
    RwUInt32 bitCount;   // bits per pixel
    RwUInt32 redMask;
    RwUInt32 greenMask;
    RwUInt32 blueMask;
    RwUInt32 alphaMask;  // meaningful only with rwD3DPFALPHAPIXELS
} RwD3DPixelFormat;

// The pixel-format flag that says the alpha mask is in use.
#define rwD3DPFALPHAPIXELS 0x1u

// Raster format code of a pixel format: a FourCC stands for itself;
// otherwise the bit depth and the set bits of each mask choose 565, 1555,
// 4444, other 16-bit, 888, other 24-bit, 8888, other 32-bit, or the 8- and
// 4-bit palettised codes. 0 for any other depth.
RwInt32 _rwD3DpixelFormatToRwFormat(const RwD3DPixelFormat *pixelFormat);

// ---- Per-raster and per-camera data ------------------------------------------

// A raster's pixel format, shared by a raster and its sub-rasters.
typedef struct RwD3DRasterFormat {
    RwInt32 refCount;              // 1 at creation; freed when it falls below 1
    RwUInt32 pixelFormatSize;      // DirectDraw's size field of the pixel format
    RwD3DPixelFormat pixelFormat;  // the surface's pixel format
} RwD3DRasterFormat;

static_assert(sizeof(RwD3DRasterFormat) == 36, "raster format record is 36 bytes");

typedef struct rwD3DCameraExt rwD3DCameraExt;

// The driver's data in every raster.
typedef struct RwD3DRasterExt {
    RwUInt8 lastClearColour[3];      // background last set by a camera clear
    RwUInt32 colourKey;              // source colour-key bit of the surface, or 0
    IDirectDrawSurface4 *ddSurface;  // owned; a sub-raster borrows its parent's
    IDirect3DTexture2 *d3dTexture;   // owned, texture rasters only
    RwD3DRasterFormat *rasFormat;    // shared, one reference held
    IDirectDrawPalette *ddPalette;   // owned, palettised textures only
    rwD3DCameraExt *cameraLink;      // first camera that owns a device on this raster
} RwD3DRasterExt;

static_assert(!rwPOINTER32 || sizeof(RwD3DRasterExt) == 28, "raster extension is 7 words");

// The driver's data in every camera: its Direct3D objects and the ring of
// cameras that share one device.
struct rwD3DCameraExt {
    IDirectDrawSurface4 *renderSurface;
    IDirectDrawSurface4 *zSurface;
    IDirect3DDevice3 *device;
    IDirect3DViewport3 *viewport;
    IDirect3DMaterial3 *backgroundMaterial;
    RwUInt8 backgroundColour[4];  // red, green, blue; the fourth byte is unused
    rwD3DCameraExt *next;         // a lone camera points to itself
    RwD3DRasterExt *ownerRaster;  // raster whose device this camera shares
};

static_assert(!rwPOINTER32 || sizeof(rwD3DCameraExt) == 32, "camera extension is 8 words");

// Camera extension constructor and destructor: the record starts empty (no
// references, a ring of one, no owner raster). Both return `object`.
void *_rwD3DCameraCtor(void *object, RwInt32 offset, RwInt32 size);
void *_rwD3DCameraDtor(void *object, RwInt32 offset, RwInt32 size);

// ---- Driver state -------------------------------------------------------------

// Flag of a full-screen video mode.
#define rwVIDEOMODEEXCLUSIVE 0x1

// Most device entries the driver lists.
#define rwD3DMAXSUBSYSTEMS 10

// One device entry; its layout is the Win32 side's.
typedef struct RwD3DSubSystem RwD3DSubSystem;

// The state the driver's parts share. Zero or null at program start unless
// said otherwise; the DirectX descriptions and templates are kept by the
// Win32 side.
extern RwInt32 d3dNumSubSystems;                // device entries, 0 to rwD3DMAXSUBSYSTEMS
extern RwInt32 d3dCurSubSystem;                 // index of the current entry
extern RwD3DSubSystem *d3dCurSubSystemEntry;    // the current entry, null before open
extern RwVideoMode *d3dVideoModes;              // modes of the current entry (engine memory)
extern RwInt32 d3dNumVideoModes;
extern RwInt32 d3dCurVideoMode;                 // -1 when there is none
extern RwVideoMode *d3dCurVideoModeEntry;       // null when there is none
extern IDirectDraw4 *d3dDirectDraw4;            // non-null while the device is started
extern IDirect3D3 *d3dDirect3D3;                // the Direct3D object while started
extern RwInt32 d3dRasterExtOffset;              // of RwD3DRasterExt in every raster; -1 before register
extern RwInt32 d3dCameraExtOffset;              // of rwD3DCameraExt in every camera; -1 before register
extern RwInt32 d3dDisplayRasterFormat;         // format code of the display
extern RwInt32 d3dDisplayRasterDepth;          // bits per pixel of the display
extern RwD3DPixelFormat d3dDisplayPixelFormat; // the display's pixel format
extern RwInt32 d3dZBufferRasterFormat;         // format code of z-buffer rasters
extern RwInt32 d3dZBufferRasterDepth;          // bits per pixel of z-buffer rasters
extern RwBool d3dZBufferless;                  // the renderer needs no z-buffer
extern RwDevice *d3dEngineDevice;               // the engine's copy of the device record
extern RwOsMemoryInterface *d3dMemoryFuncs;     // the engine's memory interface
extern rwD3DCameraExt *curCamExt;               // the camera in update, else null

// Whether the current video mode is a full-screen one.
inline bool rwD3DFullScreen() {
    return d3dCurVideoModeEntry != nullptr &&
           (d3dCurVideoModeEntry->flags & rwVIDEOMODEEXCLUSIVE) != 0;
}

// The raster's extension; the raster extension must be registered.
inline RwD3DRasterExt *rwD3DRasterGetExt(RwRaster *raster) {
    return (RwD3DRasterExt *)((RwUInt8 *)raster + d3dRasterExtOffset);
}

// ---- Device requests ------------------------------------------------------------

// One device request's handler: (out, inOut, in) as the engine passes them.
typedef RwBool (*RwD3DRequestFn)(void *out, void *inOut, RwInt32 in);

typedef struct RwD3DRequestRow {
    RwInt32 request;
    RwD3DRequestFn handler;
} RwD3DRequestRow;

typedef struct RwD3DStandardRow {
    RwInt32 id;
    RwStandardFunc function;
} RwD3DStandardRow;

// The requests and standard functions that only the platform's display can
// answer, kept beside its DirectX code; a platform without a display has
// none. Rows here take precedence over the portable rows of the same number.
typedef struct RwD3DPlatformTables {
    const RwD3DRequestRow *requests;
    RwInt32 numRequests;
    const RwD3DStandardRow *standards;
    RwInt32 numStandards;
} RwD3DPlatformTables;

extern const RwD3DPlatformTables _rwD3DPlatform;

// The request function in the driver's device record: hands each request
// to its handler; FALSE for a request without one.
RwBool rwD3DSystem(RwInt32 request, void *out, void *inOut, RwInt32 in);

// The standard function of every slot the driver leaves empty: FALSE.
RwBool rwD3DNullStandard(void *first, void *second, RwInt32 third);

// Installed by the polygon pipe the program links: fills the driver's
// stages of a newly created pipeline and returns it.
RwRenderPipeline *_rwRenderPipelineInitDefaults(RwRenderPipeline *pipeline);

// ---- Drawing buffers ------------------------------------------------------------

// Opens the driver's drawing buffers at device start: FALSE when they
// cannot be made. Close frees them at stop.
RwBool _rwD3DOpen(void);
void _rwD3DClose(void);

// Sends a new device its start state.
void _rwD3DSetStartRenderingState(IDirect3DDevice3 *device);

// ---- DirectX results ---------------------------------------------------------

// Reports a failed DirectX result on the debugger output: the position
// "file(line):", the result's name, ": ", a one-line description and a
// line break, or "Unknown error code\n" after the position for a result the
// driver does not know. A zero result prints nothing. Returns `result`, so
// a caller can test the call and report it in one expression.
RwInt32 _rwRePrintErrorDDD3D(RwInt32 result, const RwChar *file, RwInt32 line);

// Name and description of a DirectX result, or null when it is not known.
const RwChar *_rwD3DErrorName(RwInt32 result);
const RwChar *_rwD3DErrorDescription(RwInt32 result);

// Number of results the driver knows by name, and the value of entry
// `index` (for walking the table).
RwInt32 _rwD3DErrorCount(void);
RwInt32 _rwD3DErrorValue(RwInt32 index);

// Where the driver writes its debugger output (the platform's debugger
// output unless replaced); returns the previous writer. For tests.
typedef void (*RwD3DDebugOutputFn)(const RwChar *text);
RwD3DDebugOutputFn _rwD3DSetDebugOutput(RwD3DDebugOutputFn output);

// Writes `text` through the current writer.
void _rwD3DDebugOutput(const RwChar *text);
