// The generic polygon pipe: the back half of every render pipeline. An
// instance stage fills an instanced block (repEntry) and records it in the
// current pipeline context; the transform stage turns the block's vertices
// into camera-space pipe vertices with clip codes and into screen-space
// device vertices with fog; later stages colour them; the render stage
// hands triangles and lines to the clip-and-buffer functions, which cull,
// clip against the six frustum planes and append indices that are drawn as
// immediate-mode 2D indexed primitives.
#pragma once

#include "rwcore.h"

// Clip bits: one per frustum plane. On a vertex that clipping generated,
// the bit of the plane it was made on means "lies on that plane".
enum RwClipFlag : RwUInt32 {
    rwCLIPXLO = 1,   // x < 0 (sign bit: -0.0 is outside)
    rwCLIPXHI = 2,   // x > z perspective, x > 1 parallel
    rwCLIPYLO = 4,   // y < 0 (sign bit)
    rwCLIPYHI = 8,   // y > z perspective, y > 1 parallel
    rwCLIPZLO = 16,  // z < near plane
    rwCLIPZHI = 32,  // z > far plane
    rwCLIPMASK = 63
};

// One instanced vertex in camera space.
typedef struct RwPipeVertex {
    RwReal x, y, z;
    RwUInt8 clipCode;  // RwClipFlag bits
    RwReal red, green, blue, alpha;  // 0..255 while lights accumulate
    RwReal u, v;
} RwPipeVertex;

static_assert(!rwPOINTER32 || sizeof(RwPipeVertex) == 40, "pipe vertex is ten words");

// The instanced block an instance stage hands on; for world sectors and
// atomics the payload of a resources-arena entry. Vertex layouts by type
// code: position at 0, normal at 12, prelight colour at 24 (4 bytes), then
// for code 2 u, v at 28; code 4 a vertex colour at 36; code 6 both.
typedef struct repEntry {
    RwUInt32 serialNum;    // of the mesh header it was built from
    RwUInt32 flags;        // of the world or geometry
    RwUInt32 numVertices;
    RwUInt32 stride;       // bytes per instanced vertex
    RwUInt8 *vertices;
    RwUInt32 numTriangles;
    RwUInt32 indexStride;  // 6
    RwUInt32 indexOffset;  // 0
    RwUInt16 *indices;     // three per triangle
    RwUInt16 typeCode;     // 0, 2, 4 or 6
    RwUInt16 litFlag;      // bit 0: a light was applied
    void *meshHeader;
    const RwMatrix *cameraMatrix;  // object to camera space
} repEntry;

// Instanced vertex type codes and their strides.
#define rwPIPETYPEUV 2         // bit: u, v at byte 28
#define rwPIPETYPECOLOR 4      // bit: vertex colour at byte 36
#define rwPIPEUVOFFSET 28
#define rwPIPECOLOROFFSET 36

// Called by the transform stage with the block when no plane rejects all of
// its vertices: copies what the block's type carries into the vertices.
typedef void (*RwPipeOverloadFn)(repEntry *block);

// One nesting level of the pipe.
typedef struct RwPipeContext {
    RwPipeOverloadFn overload;
    RwUInt32 clipOr;       // OR of the current block's clip codes
    RwUInt32 clipAnd;      // AND of them: non-zero, all beyond one plane
    RwUInt32 firstVertex;  // where this context's vertices begin in the arrays
    RwUInt32 numVertices;  // instanced vertices of the current block
    RwUInt32 nextVertex;   // next vertex for clipping, relative to firstVertex
    repEntry *block;       // the block the instance stage recorded
} RwPipeContext;


// Growable index list; indices are relative to the current context.
typedef struct RwPipeIndexBuffer {
    RwUInt16 *indices;
    RwInt32 capacity;  // in indices
    RwInt32 count;
} RwPipeIndexBuffer;

// Cullers answer 1 to drop the triangle; clippers emit through the submit
// slots. Vertex numbers are relative to the current context.
typedef RwInt32 (*RwPipeCullFn)(RwUInt32 a, RwUInt32 b, RwUInt32 c);
typedef void (*RwPipeClipTriangleFn)(RwUInt32 a, RwUInt32 b, RwUInt32 c);
typedef void (*RwPipeClipLineFn)(RwUInt32 a, RwUInt32 b);

// Entries of the fog colour table.
#define rwPIPEFOGTABLESIZE 256

// Entries of the clip ring.
#define rwPIPECLIPRINGSIZE 16

typedef struct rwPipeState {
    // Selects the clippers and cullers for a projection (1 perspective).
    void (*setClipAndCull)(RwInt32 projection);
    // Chooses the current context's overload for a vertex type code.
    void (*setOverload)(RwUInt32 typeCode);
    // Indexed primitives: reset the buffers and the context's clip
    // vertices; submit one triangle or line (FALSE: dropped, no room);
    // draw what was submitted.
    void (*resetIndexedPrim)(void);
    RwBool (*submitTriangle)(RwUInt32 a, RwUInt32 b, RwUInt32 c);
    RwBool (*submitLine)(RwUInt32 a, RwUInt32 b);
    void (*drawIndexedPrim)(void);
    // Culling and clipping for the current projection.
    RwPipeCullFn cull3D;  // camera-space positions, when a vertex is clipped
    RwPipeCullFn cull2D;  // screen positions, when no vertex is clipped
    RwPipeClipTriangleFn clipTriangle;
    RwPipeClipLineFn clipLine;

    // Taken from the camera at set-up.
    RwInt32 projection;  // 1 perspective, 2 parallel
    RwReal zScale, zShift;
    RwReal width, height;      // of the camera raster
    RwReal xOffset, yOffset;   // of the camera raster in its parent
    RwReal nearPlane, farPlane;
    RwReal nearScreenZ, farScreenZ;  // of immediate-mode 2D
    RwReal fogPlane, fogFarPlane, fogScale;
    RwUInt32 fogColours[rwPIPEFOGTABLESIZE];  // specular values by fog index

    RwInt32 gouraud;  // 1 interpolate clip colours, 0 flat shading

    RwInt32 contextDepth;     // 0..rwMAXPIPECONTEXT
    RwPipeContext *current;   // null at depth 0
    RwPipeContext contexts[rwMAXPIPECONTEXT];

    // The arrays from the current context's first vertex on.
    RwIm2DVertex *devVerts;
    RwPipeVertex *pipeVerts;

    RwPipeIndexBuffer triangles;
    RwPipeIndexBuffer lines;

    RwUInt8 *vertexTags;  // one bit per vertex, for the material stage
    RwInt32 vertexTagsSize;

    RwIm2DVertex *devVertexArray;
    RwPipeVertex *pipeVertexArray;
    RwInt32 capacity;  // vertices in each array

    repEntry *im3DBlock;  // immediate mode's one block, with its matrix
    RwMatrix *im3DMatrix;

    // Most clip-ring entries live in one pass since the pipe opened (the
    // ring holds rwPIPECLIPRINGSIZE); kept for the tests.
    RwInt32 clipRingPeak;
} rwPipeState;

extern rwPipeState _rwPipeState;

// ---- Set-up tables and module ---------------------------------------------

// Registers the module (plugin id rwID_POLYPIPEMODULE, no globals); the
// registration's result.
RwInt32 attachGenericPipe(void);
// Per camera update: clip and cull by projection, the camera's values, fog,
// depth test and writes on.
void initGenericPipeForCamera(void *camera);
// State 5 (shade mode): value 2 interpolates clip colours, else flat.
void initGenericPipeForRenderState(RwInt32 state, void *value);
// Immediate-mode 3D stages; FALSE for a null pipeline.
RwBool initGenericIm3DPipe(RwRenderPipeline *pipeline);

// Engine module open: empty arrays and buffers, stage slots, context
// functions, the immediate-mode 3D device functions and block. Null when
// memory runs out (nothing is left allocated).
void *_rwPolyPipeOpen(void *instance, RwInt32 offset, RwInt32 size);
void *_rwPolyPipeClose(void *instance, RwInt32 offset, RwInt32 size);

RwBool rwPolyPipePushContext(RwRenderPipeline *pipeline);
RwBool rwPolyPipePopContext(void);

// ---- Growth ------------------------------------------------------------------

// Grows both vertex arrays to the current context's first vertex plus
// `extra`; FALSE (arrays and capacity kept) when memory runs out.
RwBool _rwResizePipe(RwInt32 extra);
RwBool _rwResizePipeIndexBuffer(RwPipeIndexBuffer *buffer, RwInt32 capacity);
RwBool _rwResizeVertexTagTable(RwInt32 numVertices);
RwBool initializePipeIndexBuffer(RwPipeIndexBuffer *buffer);
void deinitializePipeIndexBuffer(RwPipeIndexBuffer *buffer);

// ---- Indexed primitives (reached through the state's slots) ------------------

void _rwResetIndexedPrim(void);
RwBool _rwSubmitIndexedTriangle(RwUInt32 a, RwUInt32 b, RwUInt32 c);
RwBool _rwSubmitIndexedLine(RwUInt32 a, RwUInt32 b);
void _rwDrawIndexedPrim(void);

// ---- Transform ------------------------------------------------------------------

void _rwSetPolygonOverload(RwUInt32 typeCode);
void _rwPipeSetOverload(RwUInt32 typeCode);
void _rwCamDevNULLFromInst(repEntry *block);
void _rwCamDevUVFromInst(repEntry *block);

// The clip code of a camera-space point for a projection and clip planes.
RwUInt32 _rwPipeClipCode(RwInt32 projection, RwReal x, RwReal y, RwReal z, RwReal nearPlane,
                         RwReal farPlane);
// The fog table index (0..255) of a camera-space depth.
RwInt32 _rwPipeFogIndex(RwReal z);

// The transform stage; takes the block from the current context.
void _rwD3DPipeTransform(void *data);

// ---- Clipping and culling --------------------------------------------------------

void _rwPipeSetClipAndCull(RwInt32 projection);
void _rwClipAndBufferTriangle(RwUInt32 a, RwUInt32 b, RwUInt32 c);
void _rwClipAndBufferLine(RwUInt32 a, RwUInt32 b);

RwInt32 _rwCull3DPerspTriangle(RwUInt32 a, RwUInt32 b, RwUInt32 c);
RwInt32 _rwCull2DPerspTriangle(RwUInt32 a, RwUInt32 b, RwUInt32 c);
RwInt32 _rwCullParallelTriangle(RwUInt32 a, RwUInt32 b, RwUInt32 c);
void _rwClipPerspTriangle(RwUInt32 a, RwUInt32 b, RwUInt32 c);
void _rwClipParallelTriangle(RwUInt32 a, RwUInt32 b, RwUInt32 c);
void _rwClipPerspLine(RwUInt32 a, RwUInt32 b);
void _rwClipParallelLine(RwUInt32 a, RwUInt32 b);

// ---- Immediate-mode 3D ---------------------------------------------------------

void *rwImmediateModeInstance(void *object);
void rwImmediateModePreLight(void *data);
void rwImmediateModePostLight(void *data);
void rwPipeNULLRender(void *data);

// Device functions over the vertices of the last transform: FALSE, drawing
// nothing, for a vertex number or index at or beyond the transformed count
// or an unknown primitive type; TRUE otherwise (also when every vertex lies
// beyond one plane and nothing is drawn).
RwBool _rwIm3DRenderLine(RwInt32 vert1, RwInt32 vert2);
RwBool _rwIm3DRenderTriangle(RwInt32 vert1, RwInt32 vert2, RwInt32 vert3);
RwBool _rwIm3DRenderPrimitive(RwInt32 primType);
RwBool _rwIm3DRenderIndexedPrimitive(RwInt32 primType, RwUInt16 *indices, RwInt32 numIndices);
