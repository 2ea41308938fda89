// Immediate-mode 2D drawing and render states: thin front ends over the
// device record's functions. Vertices are already in screen space; the
// codes of the render states are fixed here so that every driver reads them
// alike.
#pragma once

#include "rwtypes.h"

// Screen-space vertex, the layout of the Direct3D flexible vertex format
// 0x1C4: transformed position with reciprocal w, two packed colours and one
// pair of texture coordinates.
typedef struct RwIm2DVertex {
    RwReal x;               // pixels from the left of the camera raster
    RwReal y;               // pixels from the top
    RwReal z;               // between the near and far screen Z
    RwReal recipZ;          // 1 / camera-space depth
    RwUInt32 emissiveColor; // alpha << 24 | red << 16 | green << 8 | blue
    RwUInt32 specularColor;
    RwReal u;
    RwReal v;
} RwIm2DVertex;

static_assert(sizeof(RwIm2DVertex) == 32, "screen vertex is eight words");

// Primitive types shared by immediate-mode 2D and 3D and the driver.
enum RwPrimitiveType : RwInt32 {
    rwPRIMTYPENAPRIMTYPE = 0,
    rwIMPRIMLINELIST = 1,  // n vertices: n / 2 lines
    rwIMPRIMPOLYLINE = 2,  // n - 1 connected lines
    rwIMPRIMTRILIST = 3,   // n / 3 triangles
    rwIMPRIMTRISTRIP = 4,  // n - 2 triangles sharing edges
    rwIMPRIMTRIFAN = 5     // n - 2 triangles around the first vertex
};

// Render-state codes; the value is one word whose meaning the comment gives.
enum RwRenderState : RwInt32 {
    rwRENDERSTATENARENDERSTATE = 0,
    rwRENDERSTATETEXTURERASTER = 1,       // texture raster pointer, null: untextured
    rwRENDERSTATETEXTUREADDRESS = 2,      // 1 wrap, 2 mirror, 3 clamp, 4 border colour
    rwRENDERSTATETEXTUREPERSPECTIVE = 3,  // boolean
    rwRENDERSTATEZTESTENABLE = 4,         // boolean
    rwRENDERSTATESHADEMODE = 5,           // RwShadeMode
    rwRENDERSTATEZWRITEENABLE = 6,        // boolean
    rwRENDERSTATETEXTUREFILTER = 7,       // 1..6: nearest, linear, then the mipmapped forms
    rwRENDERSTATESRCBLEND = 8,            // RwBlendFunction 1..11
    rwRENDERSTATEDESTBLEND = 9,           // RwBlendFunction 1..11
    rwRENDERSTATEVERTEXALPHAENABLE = 10,  // boolean
    rwRENDERSTATEBORDERCOLOR = 11,        // packed colour for addressing mode 4
    rwRENDERSTATEFOGENABLE = 12,          // boolean
    rwRENDERSTATEFOGCOLOR = 13,           // packed colour
    rwRENDERSTATEFOGTYPE = 14,            // RwFogType 1..3; reads 0 after a table
    rwRENDERSTATEFOGTABLE = 15,           // pointer to 256 bytes, copied
    rwRENDERSTATEALPHAPRIMITIVEBUFFER = 16 // boolean: hold back blended primitives
};

#define rwRENDERSTATEFIRST rwRENDERSTATETEXTURERASTER
#define rwRENDERSTATELAST rwRENDERSTATEALPHAPRIMITIVEBUFFER

enum RwShadeMode : RwInt32 {
    rwSHADEMODEFLAT = 1,
    rwSHADEMODEGOURAUD = 2
};

enum RwBlendFunction : RwInt32 {
    rwBLENDZERO = 1,
    rwBLENDONE = 2,
    rwBLENDSRCCOLOR = 3,
    rwBLENDINVSRCCOLOR = 4,
    rwBLENDSRCALPHA = 5,
    rwBLENDINVSRCALPHA = 6,
    rwBLENDDESTALPHA = 7,
    rwBLENDINVDESTALPHA = 8,
    rwBLENDDESTCOLOR = 9,
    rwBLENDINVDESTCOLOR = 10,
    rwBLENDSRCALPHASAT = 11
};

enum RwFogType : RwInt32 {
    rwFOGTYPENAFOGTYPE = 0,  // a caller's table is in use
    rwFOGTYPELINEAR = 1,
    rwFOGTYPEEXPONENTIAL = 2,
    rwFOGTYPEEXPONENTIAL2 = 3
};

// The device's screen depth of the near and far planes.
RwReal RwIm2DGetNearScreenZ(void);
RwReal RwIm2DGetFarScreenZ(void);

// Sets a render state through the device: the device's answer, or FALSE
// with E_RW_NOCAMERA (the device is not called) when no camera is between
// its begin and end update. `value` carries an integer, a boolean, a packed
// colour or a pointer.
RwBool RwRenderStateSet(RwInt32 state, void *value);

// Reads a render state through the device into `*value`; the device's
// answer. Needs no camera; FALSE when no device is installed.
RwBool RwRenderStateGet(RwInt32 state, void *value);

// Immediate-mode 2D drawing through the device; the device's answer. A
// call whose vertex numbers or indices do not lie below `numVertices`, or
// whose arrays are null while their counts are not 0, is refused with FALSE
// before it reaches the device, as is any call while no device is installed.
RwBool RwIm2DRenderLine(RwIm2DVertex *vertices, RwInt32 numVertices, RwInt32 vert1,
                        RwInt32 vert2);
RwBool RwIm2DRenderTriangle(RwIm2DVertex *vertices, RwInt32 numVertices, RwInt32 vert1,
                            RwInt32 vert2, RwInt32 vert3);
RwBool RwIm2DRenderPrimitive(RwInt32 primType, RwIm2DVertex *vertices, RwInt32 numVertices);
RwBool RwIm2DRenderIndexedPrimitive(RwInt32 primType, RwIm2DVertex *vertices,
                                    RwInt32 numVertices, RwUInt16 *indices, RwInt32 numIndices);
