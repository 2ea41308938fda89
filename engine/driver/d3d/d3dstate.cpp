// The driver state its parts share.
#include "d3ddrv.h"

RwInt32 d3dNumSubSystems = 0;
RwInt32 d3dCurSubSystem = 0;
// While this or d3dCurVideoModeEntry is null, devicesystemstart returns FALSE.
RwD3DSubSystem *d3dCurSubSystemEntry = nullptr;
RwVideoMode *d3dVideoModes = nullptr;
RwInt32 d3dNumVideoModes = 0;
// Starts at -1, which is no index, because 0 would name the first mode.
RwInt32 d3dCurVideoMode = -1;
RwVideoMode *d3dCurVideoModeEntry = nullptr;
IDirectDraw4 *d3dDirectDraw4 = nullptr;
IDirect3D3 *d3dDirect3D3 = nullptr;
// -1 marks an offset not yet set, since 0 could be a real one.
RwInt32 d3dRasterExtOffset = -1;
RwInt32 d3dCameraExtOffset = -1;
RwInt32 d3dDisplayRasterFormat = 0;
RwInt32 d3dDisplayRasterDepth = 0;
RwD3DPixelFormat d3dDisplayPixelFormat = {};
RwInt32 d3dZBufferRasterFormat = 0;
RwInt32 d3dZBufferRasterDepth = 0;
RwBool d3dZBufferless = FALSE;
RwDevice *d3dEngineDevice = nullptr;
RwOsMemoryInterface *d3dMemoryFuncs = nullptr;
