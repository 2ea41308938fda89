// The generic world pipelines: the stages that light the instanced blocks
// of world sectors and atomics and colour and draw them by their
// materials, on the generic polygon pipe. The stages take their block from
// the current pipe context.
#pragma once

#include "rpworld.h"
#include "rwpolypipe.h"

// The world pipe interface's set-ups (rpGetWorldPipeInterface answers
// them in this order).
RwBool attachWorldPipe(void);
// Fill the pre-light, apply-light and post-light slots; FALSE for a null
// pipeline. The light slot is the world module's.
RwBool initGenericAtomPipe(RwRenderPipeline *pipe);
RwBool initGenericSectPipe(RwRenderPipeline *pipe);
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
