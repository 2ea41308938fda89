// The transform stage: instanced vertices to camera space, their clip
// codes, and screen coordinates and fog for the vertices inside the
// frustum.
#include <cmath>
#include <cstring>

#include "rwpolypipe.h"

// Sets one bit for each frustum plane the camera-space point lies beyond, so 0 means inside. With
// perspective, x and y run from 0 to z: x = 3 at z = 2 sets rwCLIPXHI, while x = 2 sits on the
// limit and stays inside. With a parallel projection the upper limit is 1 at any depth.
RwUInt32 _rwPipeClipCode(RwInt32 projection, RwReal x, RwReal y, RwReal z, RwReal nearPlane,
                         RwReal farPlane) {
    // The low tests look at the sign bit: a vertex at -0.0 is outside.
    const RwReal xHigh = projection == rwPERSPECTIVE ? z : 1.0f;
    const RwReal yHigh = projection == rwPERSPECTIVE ? z : 1.0f;
    RwUInt32 code = 0;
    if (std::signbit(x)) code |= rwCLIPXLO;
    if (x > xHigh) code |= rwCLIPXHI;
    if (std::signbit(y)) code |= rwCLIPYLO;
    if (y > yHigh) code |= rwCLIPYHI;
    if (z < nearPlane) code |= rwCLIPZLO;
    if (z > farPlane) code |= rwCLIPZHI;
    return code;
}

// Turns a depth into an index from 0 to 255 for fogColours. With the fog plane at 10 and the far
// plane at 61 the scale is 5, so z = 20.5 gives 52.5 and step 52.
RwInt32 _rwPipeFogIndex(RwReal z) {
    const rwPipeState &s = _rwPipeState;
    if (!(z > s.fogPlane)) {
        return 0;  // also a depth that is not a number
    }
    if (z >= s.fogFarPlane) {
        return 255;
    }
    const RwReal step = std::floor((z - s.fogPlane) * s.fogScale);
    if (!(step > 0.0f)) {
        return 0;
    }
    return step >= 255.0f ? 255 : (RwInt32)step;
}

void _rwD3DPipeTransform(void * /*data*/) {
    rwPipeState &s = _rwPipeState;
    RwPipeContext *context = s.current;
    repEntry *block = context != nullptr ? context->block : nullptr;
    if (block == nullptr || block->cameraMatrix == nullptr) {
        _rwDebugMessage(rwDEBUGASSERT, RWFILENAME, __LINE__, __func__, "repEntry");
        return;
    }
    const RwMatrix &m = *block->cameraMatrix;
    const bool perspective = s.projection == rwPERSPECTIVE;
    RwUInt32 clipOr = 0;
    // Starts with all plane bits set, so that only those shared by every vertex survive the loop.
    RwUInt32 clipAnd = rwCLIPMASK;
    const RwUInt8 *source = block->vertices;
    for (RwUInt32 i = 0; i < block->numVertices; i++, source += block->stride) {
        RwReal p[3];
        std::memcpy(p, source, sizeof p);
        RwPipeVertex &vertex = s.pipeVerts[i];
        vertex.x = p[0] * m.right.x + p[1] * m.up.x + p[2] * m.at.x + m.pos.x;
        vertex.y = p[0] * m.right.y + p[1] * m.up.y + p[2] * m.at.y + m.pos.y;
        vertex.z = p[0] * m.right.z + p[1] * m.up.z + p[2] * m.at.z + m.pos.z;
        const RwUInt32 code =
            _rwPipeClipCode(s.projection, vertex.x, vertex.y, vertex.z, s.nearPlane, s.farPlane);
        vertex.clipCode = (RwUInt8)code;
        clipOr |= code;
        clipAnd &= code;
        if (code != 0) {
            // The device vertex is left as it was: the clipper reads an outside vertex's
            // camera-space values and projects the new vertices itself.
            continue;
        }
        RwIm2DVertex &device = s.devVerts[i];
        const RwReal r = perspective ? 1.0f / vertex.z : 1.0f;
        device.x = vertex.x * r * s.width + s.xOffset;
        device.y = vertex.y * r * s.height + s.yOffset;
        device.z = s.zScale * (perspective ? r : vertex.z) + s.zShift;
        device.recipZ = r;
        device.specularColor = s.fogColours[_rwPipeFogIndex(vertex.z)];
    }
    context->clipOr = clipOr;
    context->clipAnd = clipAnd;
    // A bit left in clipAnd means that the whole block lies beyond one plane, so its remaining
    // instance data is not worth copying.
    if (clipAnd == 0) {
        context->overload(block);
    }
}
