// What the memory driver records in place of drawing, for the programs and
// tests that run the engine without a display: the immediate-mode
// primitives it was asked to draw (2D by the driver, 3D by the recording
// polygon pipe, rwpiperec.h), its camera updates and presented frames.
#pragma once

#include "rwcamera.h"
#include "rwcore.h"
#include "rwim2d.h"
#include "rwim3d.h"
#include "rwmatrix.h"
#include "rwraster.h"

// Entries of the driver's fog tables.
#define rwMEMDRIVERFOGTABLESIZE 256

// Primitives kept in the log; later ones are only counted.
#define rwMEMDRIVERPRIMITIVELOGSIZE 256

// Which drawing call a logged primitive came from.
enum RwMemDriverDrawCall : RwInt32 {
    rwMEMDRIVERLINE = 1,
    rwMEMDRIVERTRIANGLE = 2,
    rwMEMDRIVERPRIMITIVE = 3,
    rwMEMDRIVERINDEXED = 4
};

// One primitive the driver accepted.
typedef struct RwMemDriverPrimitive {
    RwInt32 source;       // 2: immediate-mode 2D, 3: immediate-mode 3D
    RwInt32 call;         // RwMemDriverDrawCall
    RwInt32 primType;     // 1..5 for primitive calls, 0 for lines and triangles
    RwInt32 numVertices;  // vertices the call could index
    RwInt32 numIndices;   // indexed calls
    RwInt32 vertex[3];    // line and triangle vertex numbers; first index; -1 unused
    RwBool smooth;        // 3D: clip vertices would get interpolated colours
} RwMemDriverPrimitive;

// Primitives accepted since the last clear (also those past the log's end).
RwInt32 _rwMemDriverGetPrimitiveCount(void);
// The logged primitive `index`, or null beyond the log.
const RwMemDriverPrimitive *_rwMemDriverGetPrimitive(RwInt32 index);
void _rwMemDriverClearPrimitives(void);

// Appends a copy of `primitive` to the log (only counted once the log is
// full).
void _rwMemDriverRecordPrimitive(const RwMemDriverPrimitive *primitive);

// What a logged primitive was drawn from. Immediate-mode 2D vertices are
// those given to the render call; immediate-mode 3D ones those given to
// RwIm3DTransform, with its matrix and flags. Valid until the log is
// cleared.
typedef struct RwMemDriverPrimitiveData {
    const RwIm2DVertex *vertices2D;  // source 2, else null
    const RwIm3DVertex *vertices3D;  // source 3, else null
    RwInt32 numVertices;
    const RwUInt16 *indices;  // indexed calls, else null
    RwInt32 numIndices;
    RwBool hasMatrix;  // 3D: the transform was given a matrix
    RwMatrix matrix;   // 3D: a copy of it
    RwUInt32 flags;    // 3D: the transform's flags
    void *renderStates[rwRENDERSTATELAST + 1];  // in force at the call, by state code
} RwMemDriverPrimitiveData;

// As _rwMemDriverRecordPrimitive, and a logged primitive keeps copies of
// the arrays `drawnFrom` names (null: none) with its matrix and flags; the
// render states kept are the driver's own at the call.
void _rwMemDriverRecordPrimitiveData(const RwMemDriverPrimitive *primitive,
                                     const RwMemDriverPrimitiveData *drawnFrom);

// What logged primitive `index` was drawn from, or null beyond the log.
const RwMemDriverPrimitiveData *_rwMemDriverGetPrimitiveData(RwInt32 index);

// The checks the recorders make before they accept a call: a primitive
// type of 1..5; an index array present when numIndices is above 0, no
// negative count and every index below numVertices.
RwBool _rwMemDriverPrimTypeOk(RwInt32 primType);
RwBool _rwMemDriverIndicesOk(const RwUInt16 *indices, RwInt32 numIndices, RwInt32 numVertices);

// One of the driver's fog tables (1 linear, 2 exponential, 3 exponential
// squared), or null for another type.
const RwUInt8 *_rwMemDriverFogTable(RwInt32 fogType);

// Camera updates and presentation.
typedef struct RwMemDriverCameraLog {
    RwCamera *current;    // between the camera's begin and end update
    RwInt32 beginCount;   // accepted begin updates
    RwInt32 endCount;     // accepted end updates
    RwInt32 framesShown;  // rasters presented
    RwRaster *context;    // target of raster clears, null: none
} RwMemDriverCameraLog;

// The driver's camera and raster-context state as it stands.
RwMemDriverCameraLog _rwMemDriverGetCameraLog(void);
