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

// Device system request codes. Each is sent as (request, out, inOut,
// integer) through _rwDeviceSystemRequest and answers TRUE when carried out;
// a null out where the request fills one is declined. Every pointer stays
// the caller's: the driver keeps none beyond the call unless said so.
enum RwDeviceSystemRequest : RwInt32 {
    // (-, open params of RwEngineOpen (the driver's own record, may say which
    // display), 0): opens the device system; nothing is drawn until start.
    rwDEVICESYSTEMOPEN = 0,
    // (-, -, 0): closes what open opened; FALSE (nothing changes) while started.
    rwDEVICESYSTEMCLOSE = 1,
    // (-, -, 0): starts the selected sub-system and video mode; installs the
    // drawing Im2D functions in the engine's copy of the device record.
    rwDEVICESYSTEMSTART = 2,
    // (-, -, 0): stops what start started; the device stays open.
    rwDEVICESYSTEMSTOP = 3,
    // (RwDevice *out, RwOsMemoryInterface *inOut, 0): copies the driver's
    // device record into out; the driver may keep inOut (the instance's memory
    // interface) until close and register its raster plugin. Result not tested.
    rwDEVICESYSTEMREGISTER = 4,
    // (RwInt32 *count out, -, 0): the number of video modes.
    rwDEVICESYSTEMGETNUMMODES = 5,
    // (RwVideoMode *out, -, mode index): fills the caller's record; FALSE for
    // an index outside 0..count-1.
    rwDEVICESYSTEMGETMODEINFO = 6,
    // (-, -, mode index): selects the mode the next start uses; FALSE for a
    // bad index.
    rwDEVICESYSTEMUSEMODE = 7,
    // (-, -, 1 the application gained the focus, 0 it lost it).
    rwDEVICESYSTEMFOCUS = 8,
    // (-, RwRenderPipeline *inOut, 0): fills the stages of a new pipeline
    // that the driver provides and leaves the others at their defaults;
    // FALSE (the pipeline is then destroyed) for null.
    rwDEVICESYSTEMINITPIPELINE = 9,
    // (RwInt32 *index out, -, 0): the current video mode.
    rwDEVICESYSTEMGETMODE = 10,
    // (RwStandardFunc *slots out, -, number of slots): every slot gets the
    // null standard first, then each id the driver implements its function;
    // ids outside 0..slots-1 are ignored. Result not tested.
    rwDEVICESYSTEMSTANDARDS = 11,
    // (RwInt32 *bytes out, -, 0): the texture memory size.
    rwDEVICESYSTEMGETTEXMEMSIZE = 12,
    // (RwInt32 *count out, -, 0): the number of sub-systems; when declined
    // the engine answers 1.
    rwDEVICESYSTEMGETNUMSUBSYSTEMS = 13,
    // (RwSubSystemInfo *out, -, sub-system index): fills the caller's record,
    // its name first; when declined the engine names sub-system 0 itself.
    rwDEVICESYSTEMGETSUBSYSTEMINFO = 14,
    // (RwInt32 *index out, -, 0): the current sub-system; the engine answers 0
    // when declined.
    rwDEVICESYSTEMGETCURRENTSUBSYSTEM = 15,
    // (-, -, sub-system index): selects the sub-system the next start uses;
    // when declined the engine accepts index 0 only.
    rwDEVICESYSTEMSETSUBSYSTEM = 16,
    // (-, -, 0): sent last by RwEngineStart, once every module is open. Never
    // fails, whatever the driver answers.
    rwDEVICESYSTEMFINALIZESTART = 17,
    // (-, -, 0): sent first by RwEngineStop, before any module closes. Never
    // fails, whatever the driver answers.
    rwDEVICESYSTEMINITIATESTOP = 18,
    // (RwInt32 *size out, -, 0): the largest side of a texture raster.
    rwDEVICESYSTEMGETMAXTEXTURESIZE = 19
};

// Standard-function ids: slot numbers in the instance's `standards`. Each
// slot is called as (first, second, third) and answers TRUE when it did
// what was asked; FALSE is the operation's failure (the null standard, which
// every id a driver leaves out keeps, always answers FALSE). Records passed
// in stay the engine's; "out" arguments are the caller's storage.
enum RwStandardFunctionId : RwInt32 {
    // Never called; keeps the null standard.
    rwSTANDARDNASTANDARD = 0,
    // (-, RwCamera *, 0): the camera's frame buffer (and depth buffer, when
    // set) becomes the drawing target until end update; FALSE when they
    // cannot be drawn to. Tested for null by the caller.
    rwSTANDARDCAMERABEGINUPDATE = 1,
    // (RwUInt32 *pixel out, const RwRGBA *, raster format bits): the colour
    // as a pixel value of that format; FALSE for a format it cannot hold.
    rwSTANDARDRGBTOPIXEL = 2,
    // (RwRGBA *out, const RwUInt32 *pixel value, raster format bits): the
    // colour of the pixel value.
    rwSTANDARDPIXELTORGB = 3,
    // (-, RwRaster *, type | create flags | format bits): the core has set
    // width, height, depth and zeroed the rest; the driver sets type, flags,
    // format, depth and stride and allocates the storage it keeps with the
    // raster (none with rwRASTERNOPIXELS or a zero size) until destroy.
    rwSTANDARDRASTERCREATE = 4,
    // (-, RwRaster *, 0): frees what create allocated; the core frees the
    // record itself. Also undoes a create that a raster plugin then refused.
    // Result ignored.
    rwSTANDARDRASTERDESTROY = 5,
    // (RwImage *, RwRaster *, 0): copies the raster's pixels (over the common
    // size) into the image's own pixels, palette indices for an 8-bit image.
    rwSTANDARDIMAGEGETRASTER = 6,
    // (RwRaster *, const RwImage *, 0): copies the image's pixels (over the
    // common size) into the raster's storage in the raster's format.
    rwSTANDARDRASTERSETIMAGE = 7,
    // (RwTexture *, RwRaster * of texture type (checked by the caller), 0):
    // stores the raster in the texture's `raster`; no failure path.
    rwSTANDARDTEXTURESETRASTER = 8,
    // (RwRaster *scratch out, const RwImage *, raster type and flags): fills
    // the scratch record's width, height, depth, type, format and create flags
    // with the raster the driver would make for the image; never a raster.
    rwSTANDARDIMAGEFINDRASTERFORMAT = 9,
    // (-, RwCamera *, 0): ends the update begin update started; FALSE when
    // none is under way. Tested for null by the caller.
    rwSTANDARDCAMERAENDUPDATE = 10,
    // (-, RwRaster *, 0): the raster becomes the target of raster clears and
    // renders; the raster stack's empty bottom entry (no parent) means none.
    rwSTANDARDSETRASTERCONTEXT = 11,
    // (RwRaster *sub, RwRaster *parent, 0): the core has set the sub-raster's
    // size and offsets within the top-level raster; it shows that storage and
    // keeps none of its own.
    rwSTANDARDRASTERSUBRASTER = 12,
    // (-, const RwRect * in the context raster's coordinates, pixel value):
    // fills the rectangle, clipped to the current context raster. Result
    // ignored, as for the clear, renders and unlocks below.
    rwSTANDARDRASTERCLEARRECT = 13,
    // (-, -, pixel value): fills the whole current context raster.
    rwSTANDARDRASTERCLEAR = 14,
    // (RwUInt8 **pixels out, RwRaster *, lock flags: read 1, write 2): the
    // address of the raster's pixel (0, 0) until unlock, rows `stride` bytes
    // apart; FALSE when it has no pixels or is already locked.
    rwSTANDARDRASTERLOCK = 15,
    // (-, RwRaster *, 0): ends the lock; the pixel address is no longer valid.
    rwSTANDARDRASTERUNLOCK = 16,
    // (RwRaster *, const RwInt32 position[2], 0): draws the raster at (x, y)
    // of the current context raster.
    rwSTANDARDRASTERRENDER = 17,
    // (RwRaster *, const RwRect *, 0): draws the raster stretched over the
    // rectangle of the current context raster.
    rwSTANDARDRASTERRENDERSCALED = 18,
    // (RwRaster *, const RwInt32 position[2], 0): as render.
    rwSTANDARDRASTERRENDERFAST = 19,
    // (RwRaster * of camera type, device argument (the window), flags):
    // presents the raster on the display.
    rwSTANDARDRASTERSHOWRASTER = 20,
    // (RwCamera *, const RwRGBA * (may be null without rwCAMERACLEARIMAGE),
    // clear mode bits): fills the frame buffer with the colour and/or resets
    // the depth buffer. Tested for null by the caller.
    rwSTANDARDCAMERACLEAR = 21,
    // (-, -, TRUE to draw the world front to back, FALSE back to front):
    // a hint from the world's sector walk. Result ignored.
    rwSTANDARDHINTRENDERF2B = 22,
    // (RpMeshOptimiseInput *, RpMeshHeader ** out, bit 0: strips): builds a
    // mesh header from the build mesh (see rptristrip.h); the caller owns the
    // header and then destroys the build mesh.
    rwSTANDARDMESHOPTIMISE = 23,
    // (RwUInt8 **palette out, RwRaster *, lock flags): the raster's palette of
    // RwRGBA entries until unlock; FALSE when it has none or it is locked.
    rwSTANDARDRASTERLOCKPALETTE = 24,
    // (-, RwRaster *, 0): ends the palette lock.
    rwSTANDARDRASTERUNLOCKPALETTE = 25,
    // (RwUInt32 *bytes out, const RwTexture *, 0): the bytes the driver's form
    // of the texture takes inside its native texture chunk.
    rwSTANDARDNATIVETEXTUREGETSIZE = 26,
    // (RwStream * after the native texture chunk's header, RwTexture ** out,
    // chunk length): reads the driver's form and makes a texture (reference
    // count 1, in no dictionary) on a new raster, which the caller then owns;
    // the stream stands at the texture's plugin data. On FALSE the texture
    // out is null and nothing is left behind.
    rwSTANDARDNATIVETEXTUREREAD = 27,
    // (RwStream * after the native texture chunk's header, const RwTexture *,
    // chunk length): writes exactly the bytes GETSIZE announced.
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
