// The generic world pipelines: the stages that instance world sectors and
// atomics into blocks in the resources arena, light the blocks, and colour
// and draw them by their materials, on the generic polygon pipe. The
// instance stages record their block in the current pipe context, where
// the later stages take it from.
#pragma once

#include "rpworld.h"
#include "rwpolypipe.h"
#include "rwerror.h"

// As RWASSERT, the message being `text`: the name by which the stages'
// assertions know an argument or an array the code calls otherwise.
#define rpPIPEASSERT(condition, text)                                                    \
    ((condition) ? (void)0                                                               \
                 : _rwDebugMessage(rwDEBUGASSERT, RWFILENAME, __LINE__, __func__, (text)))

// The world pipe interface's set-ups (rpGetWorldPipeInterface answers
// them in this order).
RwBool attachWorldPipe(void);
// Fill the instance, pre-light, apply-light, post-light and render slots;
// FALSE for a null pipeline. The transform slot is the polygon pipe's, the
// light slot the world module's.
RwBool initGenericAtomPipe(RwRenderPipeline *pipe);
RwBool initGenericSectPipe(RwRenderPipeline *pipe);

// ---- Instancing ---------------------------------------------------------------

// Block flags (the low byte of the world's or geometry's flags).
#define rpPIPEFLAGVERTEXCOLORS 0x02u
#define rpPIPEFLAGTEXCOORDS 0x04u
#define rpPIPEFLAGPRELIT 0x08u
#define rpPIPEFLAGNORMALS 0x10u

// The pipe data of the atomic pipeline: the atomic (where the world
// module's light stage finds it) and its block.
typedef struct RpAtomicPipeData {
    RpAtomicPipeRecord record;
    repEntry *block;
} RpAtomicPipeData;

// The instance stages. The sector's answers the sector's arena entry
// (owner the sector, its payload the block), the atomic's an
// RpAtomicPipeData; both record the block in the current context. Null,
// nothing to draw: no triangles, no mesh header, no room in the arena or
// in the pipe.
void *_rpWorldSectorInstance(void *worldSector);
void *_rpAtomicInstance(void *atomic);

// Triangles of a mesh header: per strip mesh of n indices max(0, n - 2),
// per list mesh n / 3.
RwUInt32 _rpMeshTriangleCount(const RpMeshHeader *header, const RpMesh *mesh);
RwUInt32 _rpMeshHeaderTriangleCount(const RpMeshHeader *header);

// Instanced vertex stride and type code for block flags, from the table
// the pipeline set-up builds.
void _rpPipeBuildVertexLayouts(void);
RwUInt32 _rpPipeVertexStride(RwUInt32 flags);
RwUInt16 _rpPipeVertexTypeCode(RwUInt32 flags);

// ---- Material render stage ------------------------------------------------------

// Colours, textures and draws the current block mesh by mesh.
void _rpPipeRender(void *data);

// Draws `numTriangles` triangles of the block from index `firstIndex`
// (in u16 units) with the raster (null: none), filter mode, addressing and
// the material colour as border colour.
void _rpRenderInstancedTriangles(repEntry *block, RwRaster *raster, RwInt32 filterMode,
                                 RwInt32 addressing, const RwRGBA *materialColour,
                                 RwUInt32 firstIndex, RwUInt32 numTriangles);

// Calls back once for each distinct vertex index of the mesh (through the
// pipe's vertex tag table, which must hold the block's vertices).
typedef void (*RpPipeVertexCallBack)(RwUInt32 index, void *data);
void _rpForAllVerticesInMesh(const RpMesh *mesh, RpPipeVertexCallBack callback, void *data);

// Whether the material stage writes the block's device colours: it has
// vertex colours, or some mesh has no material or one not opaque white.
RwBool _rpPipeMaterialStageColours(const repEntry *block);
// Gives the light the apply function of its type; other types keep what
// they have.
void initGenericLightApply(RpLight *light);

// Lighting stages: start every vertex at its prelight colour, add one
// light (shape of RpLightApplyFn), clamp and pack.
void _rpPipePreLight(void *data);
void _rpPipeApplyLight(void *data, const RpLight *light, const RwMatrix *inverseMatrix, RwReal scale,
                       const RwSurfaceProperties *surfaceProps);
void _rpPipePostLight(void *data);

// The apply functions by light type; `inverseMatrix` (null for world
// sectors) brings the light into the block's space, `scale` the radius.
void _rwApplyAmbientLight(void *data, const RpLight *light, const RwMatrix *inverseMatrix,
                          RwReal scale, const RwSurfaceProperties *surfaceProps);
void _rwApplyDirectionalLight(void *data, const RpLight *light, const RwMatrix *inverseMatrix,
                              RwReal scale, const RwSurfaceProperties *surfaceProps);
void _rwApplyPointLight(void *data, const RpLight *light, const RwMatrix *inverseMatrix,
                        RwReal scale, const RwSurfaceProperties *surfaceProps);
void _rwApplySpotLight(void *data, const RpLight *light, const RwMatrix *inverseMatrix, RwReal scale,
                       const RwSurfaceProperties *surfaceProps);
void _rwApplySpotSoftLight(void *data, const RpLight *light, const RwMatrix *inverseMatrix,
                           RwReal scale, const RwSurfaceProperties *surfaceProps);

// A colour component (0..255 scale) as a byte: floored, never the
// processor's rounding mode; its low byte, 0 beyond the 32-bit range.
RwUInt32 _rpPipeColourByte(RwReal value);
// alpha << 24 | red << 16 | green << 8 | blue of four such components.
RwUInt32 _rpPipePackColour(RwReal red, RwReal green, RwReal blue, RwReal alpha);
