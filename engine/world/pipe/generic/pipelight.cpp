// The lighting stages of the generic world pipelines: every vertex starts
// at its prelight colour, each light adds to the pipe vertex's floats
// without limit, and post-light clamps and, unless the material stage will
// colour the vertices, packs them into the device vertices.
#include <cmath>
#include <cstring>

#include "rpworldpipegen.h"

namespace {

// Offsets in an instanced vertex.
constexpr RwUInt32 normalOffset = 12;
// Both offsets repeat those of the instancing code and must stay equal to them: a 12-byte
// position, a 12-byte normal, then the four prelight bytes at 24, which is why the smallest stride
// is 28.
constexpr RwUInt32 prelightOffset = 24;

// Private flag of a light whose red, green and blue are equal.
constexpr RwUInt8 lightGrey = 1;

// Null without a context, when the context's clipAnd is non-zero, or when instancing left no block
// because the pipe could not grow. The stages below then return without touching a vertex.
repEntry *currentBlock() {
    RwPipeContext *context = _rwPipeState.current;
    if (context == nullptr || context->clipAnd != 0) return nullptr;
    return context->block;
}

// Copied out, since the block is raw bytes and a cast pointer would break the language's aliasing
// rules.
RwV3d readV3d(const RwUInt8 *at) {
    RwV3d v;
    std::memcpy(&v, at, sizeof(v));
    return v;
}

RwReal dot(const RwV3d &a, const RwV3d &b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The light's frame matrix, or null for a light without a frame.
const RwMatrix *lightMatrix(const RpLight *light) {
    RwFrame *frame = static_cast<RwFrame *>(light->object.object.parent);
    return frame != nullptr ? RwFrameGetLTM(frame) : nullptr;
}

// The light's direction (its frame's "at"), in the block's space.
RwV3d lightDirection(const RwMatrix *ltm, const RwMatrix *inverseMatrix) {
    RwV3d at = ltm->at;
    if (inverseMatrix != nullptr) {
        RwV3dTransformVectors(&at, &at, 1, inverseMatrix);
        // The matrix may scale, and the cone test in applyLocal holds only for a direction of
        // length 1. Without a matrix the frame's "at" is used as it stands.
        _rwV3dNormalize(&at, &at);
    }
    return at;
}

RwV3d lightPosition(const RwMatrix *ltm, const RwMatrix *inverseMatrix) {
    RwV3d pos = ltm->pos;
    if (inverseMatrix != nullptr) RwV3dTransformPoints(&pos, &pos, 1, inverseMatrix);
    return pos;
}

// `amount` already carries the 255 scale. For a light flagged grey only red is read, so the flag
// must be cleared once the three components differ, or green and blue are lost.
void addColour(RwPipeVertex *vertex, const RpLight *light, RwReal amount) {
    if ((light->object.object.privateFlags & lightGrey) != 0) {
        RwReal grey = amount * light->color.red;
        vertex->red += grey;
        vertex->green += grey;
        vertex->blue += grey;
    } else {
        vertex->red += amount * light->color.red;
        vertex->green += amount * light->color.green;
        vertex->blue += amount * light->color.blue;
    }
}

// A template argument of applyLocal, so the choice of cone is fixed at compile time for each light
// type, not made per vertex.
enum ConeKind { coneNone, coneHard, coneSoft };

// Point and spot lights: a vertex facing the light and inside its radius
// (and cone) gets (1/|V| - 1/R) * (N.V) * diffuse * 255 of the colour.
template <ConeKind cone>
void applyLocal(const RpLight *light, const RwMatrix *inverseMatrix, RwReal scale,
                const RwSurfaceProperties *surfaceProps) {
    repEntry *block = currentBlock();
    const RwMatrix *ltm = lightMatrix(light);
    if (block == nullptr || ltm == nullptr) return;
    RwV3d pos = lightPosition(ltm, inverseMatrix);
    RwV3d direction = {0.0f, 0.0f, 0.0f};
    if (cone != coneNone) direction = lightDirection(ltm, inverseMatrix);
    RwReal radius = light->radius;
    // Positions are compared in the block's space, so the radius has to be brought there too.
    if (inverseMatrix != nullptr) radius *= scale;
    RwReal radiusSquared = radius * radius;
    // Stops a zero radius before the division below; written as a negation so that a NaN is turned
    // away as well.
    if (!(radiusSquared > 0.0f)) return;
    RwReal invRadius = 1.0f / radius;
    RwReal strength = surfaceProps->diffuse * 255.0f;
    RwReal coneValue = light->cone;

    RwPipeVertex *pipeVertex = _rwPipeState.pipeVerts;
    const RwUInt8 *vertex = block->vertices;
    for (RwUInt32 i = 0; i < block->numVertices; i++, pipeVertex++, vertex += block->stride) {
        RwV3d p = readV3d(vertex);
        RwV3d n = readV3d(vertex + normalOffset);
        RwV3d v = {pos.x - p.x, pos.y - p.y, pos.z - p.z};
        RwReal d = dot(n, v);
        // V runs from the vertex to the light and is not normalised. A vertex at the light's own
        // position gives 0 and leaves here, before the reciprocal root. So does a block without
        // normals, whose normal bytes were zeroed at allocation.
        if (!(d > 0.0f)) continue;
        RwReal distSquared = dot(v, v);
        if (!(distSquared < radiusSquared)) continue;
        RwReal factor = 1.0f;
        if (cone != coneNone) {
            RwReal dist = _rwRSqrt(&distSquared);
            // On the axis V is -dist * direction, so s is null; off it by an angle a, |s| is 2 *
            // dist * sin(a / 2). The cone value is thus a chord length at distance 1, not an
            // angle: a value of 1 lets through vertices less than 60 degrees off the axis.
            RwV3d s = {v.x + dist * direction.x, v.y + dist * direction.y, v.z + dist * direction.z};
            RwReal sSquared = dot(s, s);
            RwReal coneDist = coneValue * dist;
            RwReal coneSquared = coneDist * coneDist;
            if (!(sSquared < coneSquared)) continue;
            // Fades from 1 on the axis to 0 at the cone's edge; halfway out by |s| it is 1 - 0.25
            // = 0.75.
            if (cone == coneSoft) factor = 1.0f - sSquared / coneSquared;
        }
        // d still holds the length of V, so for a unit normal this is the cosine times (1 - |V| /
        // R), a linear fall to 0 at the radius. With R = 10, |V| = 5, the normal straight at the
        // light and diffuse 1: (0.2 - 0.1) * 5 * 255 = 127.5.
        RwReal amount = (_rwRInvSqrt(&distSquared) - invRadius) * d * strength * factor;
        addColour(pipeVertex, light, amount);
    }
}

// Clamps red, green and blue to 0..255 (alpha is left alone).
void clampColour(RwPipeVertex *vertex) {
    RwReal *channels[3] = {&vertex->red, &vertex->green, &vertex->blue};
    for (RwReal *c : channels) {
        if (*c < 0.0f) *c = 0.0f;
        else if (*c > 255.0f) *c = 255.0f;
    }
}

}  // namespace

// One such mesh decides for the whole block: post-light then packs none of its vertices, not even
// those of white meshes.
RwBool _rpPipeMaterialStageColours(const repEntry *block) {
    if ((block->flags & rpPIPEFLAGVERTEXCOLORS) != 0) return TRUE;
    const RpMeshHeader *header = static_cast<const RpMeshHeader *>(block->meshHeader);
    if (header == nullptr) return FALSE;
    const RpMesh *mesh = rpMeshHeaderGetMeshes(header);
    for (RwUInt32 i = 0; i < header->numMeshes; i++, mesh++) {
        const RpMaterial *material = mesh->material;
        if (material == nullptr) return TRUE;
        const RwRGBA &c = material->color;
        if (c.red != 255 || c.green != 255 || c.blue != 255 || c.alpha != 255) return TRUE;
    }
    return FALSE;
}

RwUInt32 _rpPipeColourByte(RwReal value) {
    RwReal floored = std::floor(value);
    // Converting a float outside the integer's range is undefined, so those, infinities and NaN
    // end here as 0. Inside the range the low byte wraps: 256 gives 0 and -0.5 floors to -1 and
    // gives 255, so callers clamp first.
    if (!(floored >= -2147483648.0f && floored < 2147483648.0f)) return 0;
    return (RwUInt32)(RwInt32)floored & 0xFFu;
}

RwUInt32 _rpPipePackColour(RwReal red, RwReal green, RwReal blue, RwReal alpha) {
    return _rpPipeColourByte(alpha) << 24 | _rpPipeColourByte(red) << 16 |
           _rpPipeColourByte(green) << 8 | _rpPipeColourByte(blue);
}

void initGenericLightApply(RpLight *light) {
    RWASSERT(light);
    if (light == nullptr) return;
    switch (light->object.object.subType) {
    case rpLIGHTDIRECTIONAL: light->applyLight = _rwApplyDirectionalLight; break;
    case rpLIGHTAMBIENT: light->applyLight = _rwApplyAmbientLight; break;
    case rpLIGHTPOINT: light->applyLight = _rwApplyPointLight; break;
    case rpLIGHTSPOT: light->applyLight = _rwApplySpotLight; break;
    case rpLIGHTSPOTSOFT: light->applyLight = _rwApplySpotSoftLight; break;
    default: break;
    }
}

// Assigns where the lights add, so it must run before them; otherwise their sums are overwritten.
// It also clears what an earlier block left in the pipe vertices, and is the one stage here that
// writes alpha.
void _rpPipePreLight(void *) {
    repEntry *block = currentBlock();
    if (block == nullptr) return;
    RwPipeVertex *pipeVertex = _rwPipeState.pipeVerts;
    const RwUInt8 *vertex = block->vertices + prelightOffset;
    for (RwUInt32 i = 0; i < block->numVertices; i++, pipeVertex++, vertex += block->stride) {
        pipeVertex->red = vertex[0];
        pipeVertex->green = vertex[1];
        pipeVertex->blue = vertex[2];
        pipeVertex->alpha = vertex[3];
    }
}

void _rpPipeApplyLight(void *data, const RpLight *light, const RwMatrix *inverseMatrix, RwReal scale,
                       const RwSurfaceProperties *surfaceProps) {
    rpPIPEASSERT(light, "voidLight");
    rpPIPEASSERT(light == nullptr || light->object.object.type == rwLIGHT,
                 "(((const RwObject *)(voidLight))->type)==(3)");
    RWASSERT(surfaceProps);
    if (light == nullptr || surfaceProps == nullptr || light->object.object.type != rwLIGHT) return;
    repEntry *block = currentBlock();
    if (block == nullptr) return;
    // Set even if the light then reaches no vertex; instancing clears it whenever it hands the
    // block on. Post-light clamps only when it is set.
    block->litFlag |= 1;
    if (light->applyLight != nullptr) light->applyLight(data, light, inverseMatrix, scale, surfaceProps);
}

// Needs neither normal nor frame, so an ambient light without a frame still works.
void _rwApplyAmbientLight(void *, const RpLight *light, const RwMatrix *, RwReal,
                          const RwSurfaceProperties *surfaceProps) {
    repEntry *block = currentBlock();
    if (block == nullptr) return;
    RwReal amount = surfaceProps->ambient * 255.0f;
    RwPipeVertex *pipeVertex = _rwPipeState.pipeVerts;
    for (RwUInt32 i = 0; i < block->numVertices; i++, pipeVertex++) addColour(pipeVertex, light, amount);
}

void _rwApplyDirectionalLight(void *, const RpLight *light, const RwMatrix *inverseMatrix, RwReal,
                              const RwSurfaceProperties *surfaceProps) {
    repEntry *block = currentBlock();
    const RwMatrix *ltm = lightMatrix(light);
    if (block == nullptr || ltm == nullptr) return;
    RwV3d direction = lightDirection(ltm, inverseMatrix);
    // Negative because the direction points away from the light. Folding the strength into the
    // vector makes the dot product the finished amount: direction (0, 0, -1), normal (0, 0, 1) and
    // diffuse 0.5 give 127.5.
    RwReal strength = -surfaceProps->diffuse * 255.0f;
    RwV3d scaled = {direction.x * strength, direction.y * strength, direction.z * strength};
    RwPipeVertex *pipeVertex = _rwPipeState.pipeVerts;
    const RwUInt8 *vertex = block->vertices + normalOffset;
    for (RwUInt32 i = 0; i < block->numVertices; i++, pipeVertex++, vertex += block->stride) {
        RwV3d n = readV3d(vertex);
        RwReal d = dot(n, scaled);
        if (d > 0.0f) addColour(pipeVertex, light, d);
    }
}

void _rwApplyPointLight(void *, const RpLight *light, const RwMatrix *inverseMatrix, RwReal scale,
                        const RwSurfaceProperties *surfaceProps) {
    applyLocal<coneNone>(light, inverseMatrix, scale, surfaceProps);
}

void _rwApplySpotLight(void *, const RpLight *light, const RwMatrix *inverseMatrix, RwReal scale,
                       const RwSurfaceProperties *surfaceProps) {
    applyLocal<coneHard>(light, inverseMatrix, scale, surfaceProps);
}

void _rwApplySpotSoftLight(void *, const RpLight *light, const RwMatrix *inverseMatrix, RwReal scale,
                           const RwSurfaceProperties *surfaceProps) {
    applyLocal<coneSoft>(light, inverseMatrix, scale, surfaceProps);
}

// Runs after the last light, as clamping between lights would change their sum.
void _rpPipePostLight(void *) {
    repEntry *block = currentBlock();
    if (block == nullptr) return;
    bool lit = (block->litFlag & 1) != 0;
    bool packHere = !_rpPipeMaterialStageColours(block);
    RwPipeVertex *pipeVertex = _rwPipeState.pipeVerts;
    RwIm2DVertex *device = _rwPipeState.devVerts;
    for (RwUInt32 i = 0; i < block->numVertices; i++, pipeVertex++, device++) {
        // An unlit block still holds prelight bytes, already within 0..255. Lit ones are clamped
        // even when not packed here, so the floats left in the pipe vertices are in range.
        if (lit) clampColour(pipeVertex);
        if (packHere) {
            device->emissiveColor =
                _rpPipePackColour(pipeVertex->red, pipeVertex->green, pipeVertex->blue, pipeVertex->alpha);
        }
    }
}
