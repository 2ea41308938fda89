// What the memory driver records in place of drawing, for the programs and
// tests that run the engine without a display: the immediate-mode
// primitives it was asked to draw, the last immediate-mode 3D transform,
// the depth of its polygon pipe, its camera updates and presented frames.
#pragma once

#include "rwcamera.h"
#include "rwcore.h"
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

// The last request the immediate-mode 3D instance stage took.
typedef struct RwMemDriverTransform {
    RwInt32 numVertices;
    RwUInt32 flags;
    RwMatrix *matrix;  // object matrix, or null
    RwCamera *camera;  // current camera at the transform
    RwInt32 count;     // transforms since the polygon pipe opened
} RwMemDriverTransform;

const RwMemDriverTransform *_rwMemDriverGetLastTransform(void);

// Contexts open in the polygon pipe (0..rwMAXPIPECONTEXT).
RwInt32 _rwMemDriverGetPipeDepth(void);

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
