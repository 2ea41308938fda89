// What the recording polygon pipe keeps for the tests that run the engine
// on the memory driver: the last immediate-mode 3D transform it took and
// the depth of its contexts. The immediate-mode 3D calls it accepts go into
// the memory driver's primitive log (rwdrvmemrec.h) with source 3.
#pragma once

#include "rwcamera.h"
#include "rwcore.h"
#include "rwmatrix.h"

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
