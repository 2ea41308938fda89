// The DirectX state the driver's parts share.
#include "d3dwin32.h"

// Holds the DirectX objects and surface descriptions shared by the whole driver, which start out
// null, FALSE or zeroed, and turns a DirectDraw pixel format into the driver's portable record.
RwD3DSubSystem d3dSubSystems[rwD3DMAXSUBSYSTEMS];
HWND d3dWindow = nullptr;
BOOL d3dExclusiveLevel = FALSE;
BOOL d3dDisplayModeSet = FALSE;
IDirectDrawSurface4 *d3dPrimarySurface = nullptr;
IDirectDrawClipper *d3dClipper = nullptr;
DDSURFACEDESC2 d3dPrimaryDesc;
rwD3DCameraExt d3dFullScreenCameraExt;
DDSURFACEDESC2 d3dZBufferDesc;
DDSURFACEDESC2 d3dZBufferTemplate;
DDSURFACEDESC2 d3dOffscreenTemplate;
DDSURFACEDESC2 d3dTextureTemplate;

RwD3DPixelFormat rwD3DPixelFormatFromDD(const DDPIXELFORMAT &pixelFormat) {
    RwD3DPixelFormat record;
    record.flags = pixelFormat.dwFlags;
    record.fourCC = pixelFormat.dwFourCC;
    // DDPIXELFORMAT keeps the bit count and masks in unions, so they mean RGB bits only when the
    // copied flags say so.
    record.bitCount = pixelFormat.dwRGBBitCount;
    record.redMask = pixelFormat.dwRBitMask;
    record.greenMask = pixelFormat.dwGBitMask;
    record.blueMask = pixelFormat.dwBBitMask;
    record.alphaMask = pixelFormat.dwRGBAlphaBitMask;
    return record;
}
