// The Direct3D driver's Win32 side: the DirectX records and objects its
// parts share, and the conversions between them and the driver's portable
// records. Included by *_win32.cpp files only.
#pragma once

#include <windows.h>

#include <ddraw.h>
#include <d3d.h>

#include "d3ddrv.h"

// One device entry: a DirectDraw driver with the Direct3D renderer chosen
// for it.
struct RwD3DSubSystem {
    GUID *guidPtr;  // null for the primary display driver, else &guid
    GUID guid;
    DWORD ddCaps;    // caps of the driver (hardware) or of the emulation (software)
    DWORD ddFXCaps;
    char name[rwSUBSYSTEMNAMESIZE];
    DDPIXELFORMAT zBufferFormat;  // z-buffer format chosen for the renderer
    BOOL zBufferless;             // the renderer needs no z-buffer
    BOOL hardware;                // HAL renderer; else the RGB software one
    D3DDEVICEDESC d3dDesc;        // the chosen renderer
    DWORD videoMemory;            // total video memory in bytes
};

static_assert(!rwPOINTER32 || sizeof(RwD3DSubSystem) == 404, "device entry is 404 bytes");

extern RwD3DSubSystem d3dSubSystems[rwD3DMAXSUBSYSTEMS];
extern HWND d3dWindow;                           // the output window given at open
extern BOOL d3dExclusiveLevel;                   // full-screen co-operative level in force
extern BOOL d3dDisplayModeSet;                   // the display mode was changed
extern IDirectDrawSurface4 *d3dPrimarySurface;   // the visible surface
extern IDirectDrawClipper *d3dClipper;           // the primary surface's clipper (windowed)
extern DDSURFACEDESC2 d3dPrimaryDesc;            // the display's size and pixel format
extern rwD3DCameraExt d3dFullScreenCameraExt;    // every camera's extension in full screen
extern DDSURFACEDESC2 d3dZBufferDesc;            // the full-screen z-buffer
extern DDSURFACEDESC2 d3dZBufferTemplate;        // z-buffer rasters are made from it
extern DDSURFACEDESC2 d3dOffscreenTemplate;      // camera and off-screen rasters
extern DDSURFACEDESC2 d3dTextureTemplate;        // system-memory surface in the display format

// ---- Start and capabilities ---------------------------------------------------

// Device requests of the display: open (0), start (2), stop (3) and focus (8).
RwBool devicesystemopen(void *out, void *inOut, RwInt32 in);
RwBool devicesystemstart(void *out, void *inOut, RwInt32 in);
RwBool devicesystemstop(void *out, void *inOut, RwInt32 in);
RwBool devicesystemfocus(void *out, void *inOut, RwInt32 gained);

// Releases whatever start made, in any state of start; safe when stopped.
void _D3DShutdown(void);

// Evaluates the renderer on the device of the static camera extension:
// surface templates, texture formats, preferred formats and colour-key
// limits. FALSE with E_RW_DEVICEERROR when no usable texture format is
// found (start goes on regardless).
RwBool rwD3DEvaluateCaps(void);

// Copies the renderer's triangle capabilities that the render states read.
void rwD3DCopyDeviceCaps(const D3DDEVICEDESC &desc);

// For tests: makes the windowed start's temporary device fail, so that
// start fails in its capability step, and a full-screen start's flipping
// chain fail once the display mode is set, so that the mode must be put
// back.
void _rwD3DFailCapabilityStep(RwBool fail);

// The DirectDraw surface description of a texture-format node.
struct RwD3DTextureFormat;
DDSURFACEDESC2 &rwD3DTextureFormatDesc(RwD3DTextureFormat *node);

// ---- Rasters --------------------------------------------------------------------

// Standard functions 4, 5, 15, 16, 24 and 25 (see the engine's table).
RwBool _rwD3DRasterCreate(void *unused, void *raster, RwInt32 flags);
RwBool _rwD3DRasterDestroy(void *unused, void *raster, RwInt32 unused2);
RwBool _rwD3DRasterLock(void *pixels, void *raster, RwInt32 flags);
RwBool _rwD3DRasterUnlock(void *unused, void *raster, RwInt32 unused2);
RwBool _rwD3DRasterLockPalette(void *palette, void *raster, RwInt32 unused);
RwBool _rwD3DRasterUnlockPalette(void *unused, void *raster, RwInt32 unused2);

// Makes the raster's texture surface from a complete description; FALSE
// when DirectDraw refuses.
RwBool rwD3DCreateTextureSurfaceWithSpecifiedFormat(RwRaster *raster, DDSURFACEDESC2 *ddSD2);

// Asks the raster's surface for its Direct3D texture interface; FALSE when
// it has none.
RwBool rwD3DCreateTextureInterface(RwRaster *raster);

// The driver's record of a DirectDraw pixel format.
RwD3DPixelFormat rwD3DPixelFormatFromDD(const DDPIXELFORMAT &pixelFormat);

// Releases a DirectX object when there is one and forgets it.
template <typename T>
void releaseAndClear(T *&object) {
    if (object != nullptr) object->Release();
    object = nullptr;
}

// Reports a failed DirectX result at the calling position; the result.
#define RWD3DCHECK(result) _rwRePrintErrorDDD3D((RwInt32)(result), RWFILENAME, __LINE__)

// ---- Surface utilities ----------------------------------------------------------

// Locks the whole surface for reading, for writing, or for both, filling
// `lpDDSD2`; FALSE when the lock fails (reported).
BOOL D3DLockSurfaceForRead(IDirectDrawSurface4 *ddSurface, DDSURFACEDESC2 *lpDDSD2);
BOOL D3DLockSurfaceForWrite(IDirectDrawSurface4 *ddSurface, DDSURFACEDESC2 *lpDDSD2);
BOOL D3DLockSurfaceForReadWrite(IDirectDrawSurface4 *ddSurface, DDSURFACEDESC2 *lpDDSD2);

// Unlocks the whole surface; FALSE with E_RW_NULLP for no surface, or when
// the unlock fails (reported).
BOOL D3DUnlockSurface(IDirectDrawSurface4 *ddSurface);

// The next level of a mip-mapped texture with a reference held, or null
// after the last level.
IDirectDrawSurface4 *getNextMipmap(IDirectDrawSurface4 *surface);

// Copies `source`'s pixels into `destination` row by row, the row length
// and row count taken from the destination. FALSE when either lock fails.
BOOL _D3DCopySurface(IDirectDrawSurface4 *destination, IDirectDrawSurface4 *source);
