// The record through which the engine core reaches the display driver: the
// device record with the driver's system function, the numbered system
// requests and the standard-function slots.
#pragma once

#include "rwtypes.h"

struct RwIm2DVertex;

// Receives every device system request; TRUE when carried out.
typedef RwBool (*RwSystemFunc)(RwInt32 request, void *out, void *inOut, RwInt32 integer);

// Shape of every standard-function slot; the null standard returns FALSE.
typedef RwBool (*RwStandardFunc)(void *first, void *second, RwInt32 third);

// Render-state set: (state, value word); get: (state, where to store the
// value word). TRUE on success.
typedef RwBool (*RwRenderStateSetFunction)(RwInt32 state, void *value);
typedef RwBool (*RwRenderStateGetFunction)(RwInt32 state, void *value);

// Immediate-mode 2D drawing, screen-space vertices; TRUE on success.
typedef RwBool (*RwIm2DRenderLineFunction)(RwIm2DVertex *vertices, RwInt32 numVertices,
                                           RwInt32 vert1, RwInt32 vert2);
typedef RwBool (*RwIm2DRenderTriangleFunction)(RwIm2DVertex *vertices, RwInt32 numVertices,
                                               RwInt32 vert1, RwInt32 vert2, RwInt32 vert3);
typedef RwBool (*RwIm2DRenderPrimitiveFunction)(RwInt32 primType, RwIm2DVertex *vertices,
                                                RwInt32 numVertices);
typedef RwBool (*RwIm2DRenderIndexedPrimitiveFunction)(RwInt32 primType, RwIm2DVertex *vertices,
                                                       RwInt32 numVertices, RwUInt16 *indices,
                                                       RwInt32 numIndices);

// Immediate-mode 3D drawing over the vertices of the last transform.
typedef RwBool (*RwIm3DRenderLineFunction)(RwInt32 vert1, RwInt32 vert2);
typedef RwBool (*RwIm3DRenderTriangleFunction)(RwInt32 vert1, RwInt32 vert2, RwInt32 vert3);
typedef RwBool (*RwIm3DRenderPrimitiveFunction)(RwInt32 primType);
typedef RwBool (*RwIm3DRenderIndexedPrimitiveFunction)(RwInt32 primType, RwUInt16 *indices,
                                                       RwInt32 numIndices);

// The driver's device record; the engine instance holds a copy made by the
// register request at open.
typedef struct RwDevice {
    RwReal gammaCorrection;  // handed to the image gamma correction at start
    RwSystemFunc fpSystem;   // receives every system request
    RwReal zBufferNear;      // near screen Z
    RwReal zBufferFar;       // far screen Z
    RwRenderStateSetFunction fpRenderStateSet;
    RwRenderStateGetFunction fpRenderStateGet;
    RwIm2DRenderLineFunction fpIm2DRenderLine;
    RwIm2DRenderTriangleFunction fpIm2DRenderTriangle;
    RwIm2DRenderPrimitiveFunction fpIm2DRenderPrimitive;
    RwIm2DRenderIndexedPrimitiveFunction fpIm2DRenderIndexedPrimitive;
    // Installed by the driver's polygon pipe when it opens; null before.
    RwIm3DRenderLineFunction fpIm3DRenderLine;
    RwIm3DRenderTriangleFunction fpIm3DRenderTriangle;
    RwIm3DRenderPrimitiveFunction fpIm3DRenderPrimitive;
    RwIm3DRenderIndexedPrimitiveFunction fpIm3DRenderIndexedPrimitive;
} RwDevice;

static_assert(!rwPOINTER32 || sizeof(RwDevice) == 56, "the device record is 14 words");

// Device system request codes.
enum RwDeviceSystemRequest : RwInt32 {
    rwDEVICESYSTEMOPEN = 0,
    rwDEVICESYSTEMCLOSE = 1,
    rwDEVICESYSTEMSTART = 2,
    rwDEVICESYSTEMSTOP = 3,
    rwDEVICESYSTEMREGISTER = 4,
    rwDEVICESYSTEMGETNUMMODES = 5,
    rwDEVICESYSTEMGETMODEINFO = 6,
    rwDEVICESYSTEMUSEMODE = 7,
    rwDEVICESYSTEMFOCUS = 8,
    rwDEVICESYSTEMINITPIPELINE = 9,
    rwDEVICESYSTEMGETMODE = 10,
    rwDEVICESYSTEMSTANDARDS = 11,
    rwDEVICESYSTEMGETTEXMEMSIZE = 12,
    rwDEVICESYSTEMGETNUMSUBSYSTEMS = 13,
    rwDEVICESYSTEMGETSUBSYSTEMINFO = 14,
    rwDEVICESYSTEMGETCURRENTSUBSYSTEM = 15,
    rwDEVICESYSTEMSETSUBSYSTEM = 16,
    rwDEVICESYSTEMFINALIZESTART = 17,
    rwDEVICESYSTEMINITIATESTOP = 18,
    rwDEVICESYSTEMGETMAXTEXTURESIZE = 19
};

// Standard-function ids: slot numbers in the instance's `standards`.
enum RwStandardFunctionId : RwInt32 {
    rwSTANDARDNASTANDARD = 0,
    rwSTANDARDCAMERABEGINUPDATE = 1,
    rwSTANDARDRGBTOPIXEL = 2,
    rwSTANDARDPIXELTORGB = 3,
    rwSTANDARDRASTERCREATE = 4,
    rwSTANDARDRASTERDESTROY = 5,
    rwSTANDARDIMAGEGETRASTER = 6,
    rwSTANDARDRASTERSETIMAGE = 7,
    rwSTANDARDTEXTURESETRASTER = 8,
    rwSTANDARDIMAGEFINDRASTERFORMAT = 9,
    rwSTANDARDCAMERAENDUPDATE = 10,
    rwSTANDARDSETRASTERCONTEXT = 11,
    rwSTANDARDRASTERSUBRASTER = 12,
    rwSTANDARDRASTERCLEARRECT = 13,
    rwSTANDARDRASTERCLEAR = 14,
    rwSTANDARDRASTERLOCK = 15,
    rwSTANDARDRASTERUNLOCK = 16,
    rwSTANDARDRASTERRENDER = 17,
    rwSTANDARDRASTERRENDERSCALED = 18,
    rwSTANDARDRASTERRENDERFAST = 19,
    rwSTANDARDRASTERSHOWRASTER = 20,
    rwSTANDARDCAMERACLEAR = 21,
    rwSTANDARDHINTRENDERF2B = 22,
    rwSTANDARDMESHOPTIMISE = 23,
    rwSTANDARDRASTERLOCKPALETTE = 24,
    rwSTANDARDRASTERUNLOCKPALETTE = 25,
    rwSTANDARDNATIVETEXTUREGETSIZE = 26,
    rwSTANDARDNATIVETEXTUREREAD = 27,
    rwSTANDARDNATIVETEXTUREWRITE = 28,
    rwSTANDARDNUMOFSTANDARD = 29
};

// The standard-function slots, indexed by id.
typedef RwStandardFunc RwStandardFunctions[rwSTANDARDNUMOFSTANDARD];

// What the driver fills for a video mode (request 6); the engine passes it
// through unread.
typedef struct RwVideoMode {
    RwInt32 width;
    RwInt32 height;
    RwInt32 depth;  // bits per pixel
    RwInt32 flags;  // driver-specific
} RwVideoMode;

// Characters of a sub-system name, terminator included.
#define rwSUBSYSTEMNAMESIZE 80

// What the driver fills for a sub-system (request 14): its name first.
typedef struct RwSubSystemInfo {
    RwChar name[rwSUBSYSTEMNAMESIZE];
} RwSubSystemInfo;

// Sends one system request to `device`'s system function. When the driver
// declines, the engine falls back: request 13 answers 1 sub-system, 14
// names sub-system 0 "Only rendering sub system", 15 answers index 0, 16
// accepts index 0, 17 and 18 always succeed. Any other declined request
// raises E_RW_SYSTEMREQUEST with its code and returns FALSE.
RwBool _rwDeviceSystemRequest(RwDevice *device, RwInt32 request, void *out, void *inOut,
                              RwInt32 integer);

// Defined by the driver a program links (exactly one): its static device
// record, asked for at every engine open. Never null for a working driver.
RwDevice *_rwDeviceGetHandle(void);
