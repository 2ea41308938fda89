// Immediate-mode 3D: draws lines, triangles and primitive lists from an
// array of object-space vertices without building geometry. The module's
// own render pipeline transforms the array for the current camera
// (RwIm3DTransform); the render calls then draw out of the transformed set
// until RwIm3DEnd closes it.
#pragma once

#include "rwcolour.h"
#include "rwpipeline.h"
#include "rwtypes.h"
#include "rwvector.h"

#define rwID_IM3DMODULE 0x40A

// One vertex of the caller's array, ten words; arrays are packed.
typedef struct RwIm3DVertex {
    RwV3d objVertex;  // object-space position
    RwV3d objNormal;  // carried along, never read by immediate-mode 3D
    RwUInt32 reserved;  // carried along, never read
    RwReal u;         // read only with rwIM3DVERTEXUV
    RwReal v;
    RwRGBA color;     // becomes the device vertex's packed emissive colour
} RwIm3DVertex;

static_assert(sizeof(RwIm3DVertex) == 40, "immediate-mode 3D vertex is ten words");

// Transform flags.
enum RwIm3DTransformFlags : RwUInt32 {
    rwIM3DVERTEXUV = 1  // the vertices carry texture coordinates
};

// Largest vertex count of one transform: indices are 16-bit.
#define rwIM3DMAXVERTICES 65536

// What RwIm3DTransform hands to its pipeline's instance stage.
typedef struct RwIm3DTransformRequest {
    RwIm3DVertex *vertices;
    RwInt32 numVertices;
    RwUInt32 flags;      // RwIm3DTransformFlags
    RwMatrix *matrix;    // object-to-world, or null for world-space vertices
} RwIm3DTransformRequest;

// The module's globals in the engine instance.
typedef struct rwIm3DGlobals {
    RwRenderPipeline *pipeline;
} rwIm3DGlobals;

#define rwIM3DGLOBALSSIZE ((RwInt32)sizeof(rwIm3DGlobals))

// Engine module open (id 0x40A): creates the module's pipeline and lets the
// polygon pipe fill its stages. Returns `instance`; null when the pipeline
// cannot be created or `size` is too small.
void *_rwIm3DOpen(void *instance, RwInt32 offset, RwInt32 size);

// Engine module close: destroys the pipeline; returns `instance`.
void *_rwIm3DClose(void *instance, RwInt32 offset, RwInt32 size);

// The module's pipeline, whose stages a caller may replace; null with
// E_RW_PLUGINNOTINIT.
RwRenderPipeline *RwIm3DGetRenderPipeline(void);

// Transforms `numVertices` vertices by `matrix` (null: none) and the
// current camera's view matrix, for the render calls that follow. Returns
// `vertices`, the module's pipeline then staying current until RwIm3DEnd;
// null (nothing to end, pipeline stack as before) with E_RW_PLUGINNOTINIT,
// E_RW_NULLP, E_RW_P2_TOOMANYVERTS for a count below 0 or above 65536, or
// when the pipeline cannot be pushed or run.
void *RwIm3DTransform(RwIm3DVertex *vertices, RwInt32 numVertices, RwMatrix *matrix,
                      RwUInt32 flags);

// Draw from the transformed vertices through the device, clipped to the
// view volume; the device's answer. Vertex numbers and indices must lie
// below the transformed count; FALSE when no device function is installed
// or the index array is null.
RwBool RwIm3DRenderLine(RwInt32 vert1, RwInt32 vert2);
RwBool RwIm3DRenderTriangle(RwInt32 vert1, RwInt32 vert2, RwInt32 vert3);
RwBool RwIm3DRenderPrimitive(RwInt32 primType);
RwBool RwIm3DRenderIndexedPrimitive(RwInt32 primType, RwUInt16 *indices, RwInt32 numIndices);

// Closes the transformed set: pops the current pipeline. TRUE when one was
// popped.
RwBool RwIm3DEnd(void);
