// The camera update cycle of the Direct3D driver: each camera's device,
// viewport and clear colour, the frame's begin and end, the clear, the
// show, and the fog values the pipelines read at every begin update. The
// standard functions themselves call DirectX (d3dcamera_win32.cpp); the
// state they share and the fog values are portable.
#pragma once

#include "d3ddrv.h"
#include "rwcamera.h"

// Fog of the camera in update: from the fog plane (the camera's fog
// distance) to the far plane (its far clip plane), fog scale = 255 / (far
// plane - fog plane), and for each step i the specular colour
// (255 - fog table[i]) << 24 that carries the fog in its alpha.
extern RwReal d3dFogPlane;
extern RwReal d3dFogFarPlane;
extern RwReal d3dFogScale;
extern RwUInt32 d3dFogColours[256];

extern RwCamera *d3dCurCamera;   // the camera in update, else null
extern RwBool d3dFlipPending;    // a flip without waiting for the vertical blank is under way
extern RwBool d3dSinglePrecision;  // the processor runs in the frame's precision
extern RwBool d3dMultiplyInstalled;  // the driver's matrix multiply is the engine's
extern RwUInt32 d3dBackgroundSends;  // clear colours sent to a device, for tests

// Refreshes the fog values from `camera` and the device fog table.
void rwD3DUpdateDeviceFogTable(RwCamera *camera);

// Standard functions 1, 10, 20 and 21 (Windows).
RwBool _rwD3DCameraBeginUpdate(void *unused, void *camera, RwInt32 unused2);
RwBool _rwD3DCameraEndUpdate(void *unused, void *unused2, RwInt32 unused3);
RwBool _rwD3DRasterShowRaster(void *raster, void *window, RwInt32 flags);
RwBool _rwD3DCameraClear(void *camera, void *colour, RwInt32 clearMode);

// (Re)creates the camera's Direct3D objects on its current rasters, sharing
// the device of another camera on the same frame-buffer raster (Windows).
RwBool rwD3DUpdateCameraWithNewDevice(RwCamera *camera);
