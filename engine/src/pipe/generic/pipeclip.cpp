// Clipping and back-face culling: every triangle and line a render stage
// emits is rejected when it lies beyond one frustum plane, culled when it
// faces away, submitted as it is when wholly inside, and otherwise clipped
// plane by plane (near, far, top, bottom, left, right) in a ring of vertex
// numbers; the vertices clipping creates follow the context's own and are
// projected onto the screen, those on an edge of it exactly.
#include <cmath>

#include "rwpolypipe.h"

namespace {

// Fills clip vertex `made` on the segment from the outside vertex to the
// inside one.
typedef void (*ClipGenerator)(RwUInt32 made, RwUInt32 outside, RwUInt32 inside);

struct ClipPlane {
    RwUInt32 bit;
    ClipGenerator generate;
};

RwPipeVertex &pipeVertex(RwUInt32 n) { return _rwPipeState.pipeVerts[n]; }
RwIm2DVertex &deviceVertex(RwUInt32 n) { return _rwPipeState.devVerts[n]; }

// The parameter along the segment: 0 when the denominator is 0 (both ends
// on the plane's level, or -0.0 against +0.0) and never outside 0..1, so
// that the colour weight is always a number.
RwReal segmentParameter(RwReal numerator, RwReal denominator) {
    if (denominator == 0.0f) {
        return 0.0f;
    }
    const RwReal t = numerator / denominator;
    if (!(t >= 0.0f)) {
        return 0.0f;
    }
    return t > 1.0f ? 1.0f : t;
}

RwReal along(RwReal from, RwReal to, RwReal t) { return from + (to - from) * t; }

// Packed colour channel by channel: O + ((I - O) * w >> 8).
RwUInt32 blendColour(RwUInt32 outside, RwUInt32 inside, RwInt32 weight) {
    RwUInt32 result = 0;
    for (RwInt32 shift = 0; shift < 32; shift += 8) {
        const RwInt32 o = (RwInt32)((outside >> shift) & 0xFF);
        const RwInt32 i = (RwInt32)((inside >> shift) & 0xFF);
        const RwInt32 c = o + (((i - o) * weight) >> 8);
        result |= (RwUInt32)(c & 0xFF) << shift;
    }
    return result;
}

// Everything a generator shares: x, y, z, u and v along the segment, the
// device colour by the 8-bit weight. The caller then fixes the plane's own
// coordinate and sets the code.
void interpolate(RwUInt32 made, RwUInt32 outside, RwUInt32 inside, RwReal t) {
    const RwPipeVertex &o = pipeVertex(outside);
    const RwPipeVertex &i = pipeVertex(inside);
    RwPipeVertex &n = pipeVertex(made);
    n.x = along(o.x, i.x, t);
    n.y = along(o.y, i.y, t);
    n.z = along(o.z, i.z, t);
    n.u = along(o.u, i.u, t);
    n.v = along(o.v, i.v, t);
    n.red = o.red;
    n.green = o.green;
    n.blue = o.blue;
    n.alpha = o.alpha;
    const RwInt32 weight = (RwInt32)std::floor(t * 255.0f) & 0xFF;
    RwIm2DVertex &device = deviceVertex(made);
    device.emissiveColor =
        blendColour(deviceVertex(outside).emissiveColor, deviceVertex(inside).emissiveColor, weight);
    device.u = n.u;
    device.v = n.v;
}

RwUInt32 perspXBits(const RwPipeVertex &v) {
    return (std::signbit(v.x) ? rwCLIPXLO : 0u) | (v.x > v.z ? rwCLIPXHI : 0u);
}
RwUInt32 perspYBits(const RwPipeVertex &v) {
    return (std::signbit(v.y) ? rwCLIPYLO : 0u) | (v.y > v.z ? rwCLIPYHI : 0u);
}
RwUInt32 parallelXBits(const RwPipeVertex &v) {
    return (std::signbit(v.x) ? rwCLIPXLO : 0u) | (v.x > 1.0f ? rwCLIPXHI : 0u);
}
RwUInt32 parallelYBits(const RwPipeVertex &v) {
    return (std::signbit(v.y) ? rwCLIPYLO : 0u) | (v.y > 1.0f ? rwCLIPYHI : 0u);
}

// ---- Generators ---------------------------------------------------------------------

void generateOnDepth(RwUInt32 made, RwUInt32 outside, RwUInt32 inside, RwReal depth,
                     RwUInt32 bit, bool perspective) {
    const RwPipeVertex &o = pipeVertex(outside);
    const RwPipeVertex &i = pipeVertex(inside);
    interpolate(made, outside, inside, segmentParameter(depth - o.z, i.z - o.z));
    RwPipeVertex &n = pipeVertex(made);
    n.z = depth;
    n.clipCode = (RwUInt8)(bit | (perspective ? perspXBits(n) | perspYBits(n)
                                              : parallelXBits(n) | parallelYBits(n)));
}

void perspZLO(RwUInt32 made, RwUInt32 outside, RwUInt32 inside) {
    generateOnDepth(made, outside, inside, _rwPipeState.nearPlane, rwCLIPZLO, true);
}
void perspZHI(RwUInt32 made, RwUInt32 outside, RwUInt32 inside) {
    generateOnDepth(made, outside, inside, _rwPipeState.farPlane, rwCLIPZHI, true);
}
void parallelZLO(RwUInt32 made, RwUInt32 outside, RwUInt32 inside) {
    generateOnDepth(made, outside, inside, _rwPipeState.nearPlane, rwCLIPZLO, false);
}
void parallelZHI(RwUInt32 made, RwUInt32 outside, RwUInt32 inside) {
    generateOnDepth(made, outside, inside, _rwPipeState.farPlane, rwCLIPZHI, false);
}

// y = 0 and x = 0 are shared by both projections.
void generateYLO(RwUInt32 made, RwUInt32 outside, RwUInt32 inside, bool perspective) {
    const RwPipeVertex &o = pipeVertex(outside);
    const RwPipeVertex &i = pipeVertex(inside);
    const RwUInt32 code = o.clipCode;
    interpolate(made, outside, inside, segmentParameter(o.y, o.y - i.y));
    RwPipeVertex &n = pipeVertex(made);
    n.y = 0.0f;
    n.clipCode = (RwUInt8)((code & ~(rwCLIPXLO | rwCLIPXHI | rwCLIPYHI)) | rwCLIPYLO |
                           (perspective ? perspXBits(n) : parallelXBits(n)));
}

void perspYLO(RwUInt32 made, RwUInt32 outside, RwUInt32 inside) {
    generateYLO(made, outside, inside, true);
}
void parallelYLO(RwUInt32 made, RwUInt32 outside, RwUInt32 inside) {
    generateYLO(made, outside, inside, false);
}

void perspYHI(RwUInt32 made, RwUInt32 outside, RwUInt32 inside) {
    const RwPipeVertex &o = pipeVertex(outside);
    const RwPipeVertex &i = pipeVertex(inside);
    const RwUInt32 code = o.clipCode;
    interpolate(made, outside, inside,
                segmentParameter(o.y - o.z, (i.z - i.y) + (o.y - o.z)));
    RwPipeVertex &n = pipeVertex(made);
    n.y = n.z;
    n.clipCode = (RwUInt8)((code & ~(rwCLIPXLO | rwCLIPXHI | rwCLIPYLO)) | rwCLIPYHI |
                           perspXBits(n));
}

void parallelYHI(RwUInt32 made, RwUInt32 outside, RwUInt32 inside) {
    const RwPipeVertex &o = pipeVertex(outside);
    const RwPipeVertex &i = pipeVertex(inside);
    const RwUInt32 code = o.clipCode;
    interpolate(made, outside, inside, segmentParameter(1.0f - o.y, i.y - o.y));
    RwPipeVertex &n = pipeVertex(made);
    n.y = 1.0f;
    n.clipCode = (RwUInt8)((code & ~(rwCLIPXLO | rwCLIPXHI | rwCLIPYLO)) | rwCLIPYHI |
                           parallelXBits(n));
}

void generateXLO(RwUInt32 made, RwUInt32 outside, RwUInt32 inside) {
    const RwPipeVertex &o = pipeVertex(outside);
    const RwPipeVertex &i = pipeVertex(inside);
    const RwUInt32 code = o.clipCode;
    interpolate(made, outside, inside, segmentParameter(o.x, o.x - i.x));
    RwPipeVertex &n = pipeVertex(made);
    n.x = 0.0f;
    n.clipCode = (RwUInt8)((code & ~rwCLIPXHI) | rwCLIPXLO);
}

void perspXHI(RwUInt32 made, RwUInt32 outside, RwUInt32 inside) {
    const RwPipeVertex &o = pipeVertex(outside);
    const RwPipeVertex &i = pipeVertex(inside);
    const RwUInt32 code = o.clipCode;
    interpolate(made, outside, inside,
                segmentParameter(o.x - o.z, (i.z - i.x) + (o.x - o.z)));
    RwPipeVertex &n = pipeVertex(made);
    n.x = n.z;
    n.clipCode = (RwUInt8)((code & ~rwCLIPXLO) | rwCLIPXHI);
}

void parallelXHI(RwUInt32 made, RwUInt32 outside, RwUInt32 inside) {
    const RwPipeVertex &o = pipeVertex(outside);
    const RwPipeVertex &i = pipeVertex(inside);
    const RwUInt32 code = o.clipCode;
    interpolate(made, outside, inside, segmentParameter(1.0f - o.x, i.x - o.x));
    RwPipeVertex &n = pipeVertex(made);
    n.x = 1.0f;
    n.clipCode = (RwUInt8)((code & ~rwCLIPXLO) | rwCLIPXHI);
}

// In clipping order: near, far, top, bottom, left, right; three groups of
// two, the codes gathered again before each group.
const ClipPlane perspPlanes[6] = {{rwCLIPZLO, perspZLO}, {rwCLIPZHI, perspZHI},
                                  {rwCLIPYLO, perspYLO}, {rwCLIPYHI, perspYHI},
                                  {rwCLIPXLO, generateXLO}, {rwCLIPXHI, perspXHI}};
const ClipPlane parallelPlanes[6] = {{rwCLIPZLO, parallelZLO}, {rwCLIPZHI, parallelZHI},
                                     {rwCLIPYLO, parallelYLO}, {rwCLIPYHI, parallelYHI},
                                     {rwCLIPXLO, generateXLO}, {rwCLIPXHI, parallelXHI}};

// ---- Clip vertices ---------------------------------------------------------------------

// A new clip vertex of the current context, or false when the arrays have
// no room or its number would not fit a 16-bit index.
bool takeClipVertex(RwUInt32 *made) {
    rwPipeState &s = _rwPipeState;
    RwPipeContext &context = *s.current;
    if (context.nextVertex > 0xFFFFu ||
        (RwInt32)(context.firstVertex + context.nextVertex) >= s.capacity) {
        return false;
    }
    *made = context.nextVertex++;
    return true;
}

// Screen position, depth and fog of a clip vertex; those on a screen edge or
// on the near or far plane are put there exactly.
void projectClipVertex(RwUInt32 n) {
    const rwPipeState &s = _rwPipeState;
    const RwPipeVertex &v = pipeVertex(n);
    RwIm2DVertex &device = deviceVertex(n);
    const bool perspective = s.projection == rwPERSPECTIVE;
    const RwReal r = perspective ? 1.0f / v.z : 1.0f;
    const RwUInt32 code = v.clipCode;
    device.specularColor = s.fogColours[_rwPipeFogIndex(v.z)];
    device.recipZ = r;
    if ((code & 3) == rwCLIPXLO) {
        device.x = s.xOffset;
    } else if ((code & 3) == rwCLIPXHI) {
        device.x = s.xOffset + s.width;
    } else {
        device.x = v.x * r * s.width + s.xOffset;
    }
    if ((code & 15) == rwCLIPYLO) {
        device.y = s.yOffset;
    } else if ((code & 15) == rwCLIPYHI) {
        device.y = s.yOffset + s.height;
    } else {
        device.y = v.y * r * s.height + s.yOffset;
    }
    if ((code & rwCLIPMASK) == rwCLIPZLO) {
        device.z = s.nearScreenZ;
    } else if ((code & rwCLIPMASK) == rwCLIPZHI) {
        device.z = s.farScreenZ;
    } else {
        device.z = s.zScale * (perspective ? r : v.z) + s.zShift;
    }
}

// ---- The ring ------------------------------------------------------------------------------

struct ClipRing {
    RwUInt32 entry[rwPIPECLIPRINGSIZE];
    RwInt32 start;
    RwInt32 count;

    RwUInt32 &at(RwInt32 position) { return entry[(start + position) % rwPIPECLIPRINGSIZE]; }
};

// One plane over the ring (Sutherland-Hodgman): the kept and generated
// vertices are written after the current end and become the ring. False
// when the primitive must be dropped: a new vertex could not be had, or the
// ring would hold more than its size of live entries.
bool clipRingAgainst(ClipRing &ring, const ClipPlane &plane) {
    rwPipeState &s = _rwPipeState;
    const RwInt32 count = ring.count;
    const RwInt32 outStart = (ring.start + count) % rwPIPECLIPRINGSIZE;
    RwInt32 written = 0;
    RwUInt32 p = ring.at(count - 1);
    bool pOutside = (pipeVertex(p).clipCode & plane.bit) != 0;
    auto append = [&](RwUInt32 vertex, RwInt32 unread) {
        if (unread + written + 1 > rwPIPECLIPRINGSIZE) {
            return false;
        }
        ring.entry[(outStart + written) % rwPIPECLIPRINGSIZE] = vertex;
        written++;
        if (unread + written > s.clipRingPeak) s.clipRingPeak = unread + written;
        return true;
    };
    for (RwInt32 j = 0; j < count; j++) {
        const RwUInt32 q = ring.at(j);
        const RwInt32 unread = count - j - 1;
        const bool qOutside = (pipeVertex(q).clipCode & plane.bit) != 0;
        if (!pOutside && !append(p, unread)) {
            return false;
        }
        if (pOutside != qOutside) {
            RwUInt32 made;
            if (!takeClipVertex(&made)) {
                return false;
            }
            plane.generate(made, pOutside ? p : q, pOutside ? q : p);
            if (!append(made, unread)) {
                return false;
            }
        }
        p = q;
        pOutside = qOutside;
    }
    ring.start = outStart;
    ring.count = written;
    return true;
}

RwUInt32 ringCodes(ClipRing &ring) {
    RwUInt32 codes = 0;
    for (RwInt32 i = 0; i < ring.count; i++) codes |= pipeVertex(ring.at(i)).clipCode;
    return codes;
}

// All six planes in order; false when the polygon falls below `fewest`
// vertices or must be dropped.
bool clipRing(ClipRing &ring, const ClipPlane *planes, RwInt32 fewest) {
    for (RwInt32 group = 0; group < 3; group++) {
        const RwUInt32 codes = ringCodes(ring);
        for (RwInt32 k = group * 2; k < group * 2 + 2; k++) {
            if ((codes & planes[k].bit) == 0) {
                continue;
            }
            if (!clipRingAgainst(ring, planes[k]) || ring.count < fewest) {
                return false;
            }
        }
    }
    return true;
}

void clipTriangle(RwUInt32 a, RwUInt32 b, RwUInt32 c, const ClipPlane *planes) {
    rwPipeState &s = _rwPipeState;
    ClipRing ring = {{a, b, c}, 0, 3};
    if (!clipRing(ring, planes, 3)) {
        return;
    }
    for (RwInt32 i = 0; i < ring.count; i++) {
        if (pipeVertex(ring.at(i)).clipCode != 0) projectClipVertex(ring.at(i));
    }
    if (!s.gouraud && ring.at(0) != a) {
        // Flat shading takes each triangle's colour from its first vertex:
        // lead with the first input vertex or a clip vertex that takes its
        // colour.
        const RwUInt32 numVertices = s.current->numVertices;
        while (ring.at(0) != a && ring.at(0) < numVertices) {
            ring.at(ring.count) = ring.at(0);
            ring.start = (ring.start + 1) % rwPIPECLIPRINGSIZE;
        }
        if (ring.at(0) != a) {
            deviceVertex(ring.at(0)).emissiveColor = deviceVertex(a).emissiveColor;
        }
    }
    for (RwInt32 i = 1; i + 1 < ring.count; i++) {
        if (!s.submitTriangle(ring.at(0), ring.at(i), ring.at(i + 1))) {
            return;
        }
    }
}

// One plane over a line; its ends keep their order.
bool clipEnds(RwUInt32 ends[2], const ClipPlane &plane) {
    const bool firstOutside = (pipeVertex(ends[0]).clipCode & plane.bit) != 0;
    const bool secondOutside = (pipeVertex(ends[1]).clipCode & plane.bit) != 0;
    if (firstOutside && secondOutside) {
        return false;
    }
    if (firstOutside || secondOutside) {
        const int out = firstOutside ? 0 : 1;
        RwUInt32 made;
        if (!takeClipVertex(&made)) {
            return false;
        }
        plane.generate(made, ends[out], ends[1 - out]);
        ends[out] = made;
    }
    return true;
}

void clipLine(RwUInt32 a, RwUInt32 b, const ClipPlane *planes) {
    rwPipeState &s = _rwPipeState;
    RwUInt32 ends[2] = {a, b};
    for (RwInt32 group = 0; group < 3; group++) {
        const RwUInt32 codes = pipeVertex(ends[0]).clipCode | pipeVertex(ends[1]).clipCode;
        for (RwInt32 k = group * 2; k < group * 2 + 2; k++) {
            if ((codes & planes[k].bit) != 0 && !clipEnds(ends, planes[k])) {
                return;
            }
        }
    }
    for (RwUInt32 end : ends) {
        if (pipeVertex(end).clipCode != 0) projectClipVertex(end);
    }
    if (!s.gouraud && ends[0] != a) {
        deviceVertex(ends[0]).emissiveColor = deviceVertex(a).emissiveColor;
    }
    s.submitLine(ends[0], ends[1]);
}

// Grows the arrays ahead of a clip; false when they cannot grow.
bool roomToClip(void) {
    rwPipeState &s = _rwPipeState;
    const RwPipeContext &context = *s.current;
    if ((RwInt32)(context.firstVertex + context.nextVertex + 20) > s.capacity) {
        return _rwResizePipe((RwInt32)context.nextVertex + 50) != FALSE;
    }
    return true;
}

bool droppedBySign(RwReal value, bool zeroDrops) {
    return std::signbit(value) || (zeroDrops && value == 0.0f);
}

}  // namespace

// ---- Cullers --------------------------------------------------------------------------------

RwInt32 _rwCull3DPerspTriangle(RwUInt32 a, RwUInt32 b, RwUInt32 c) {
    const RwPipeVertex &p0 = pipeVertex(a);
    const RwPipeVertex &p1 = pipeVertex(b);
    const RwPipeVertex &p2 = pipeVertex(c);
    const RwReal e1x = p0.x - p1.x, e1y = p0.y - p1.y, e1z = p0.z - p1.z;
    const RwReal e2x = p2.x - p1.x, e2y = p2.y - p1.y, e2z = p2.z - p1.z;
    const RwReal nx = e1y * e2z - e1z * e2y;
    const RwReal ny = e1z * e2x - e1x * e2z;
    const RwReal nz = e1x * e2y - e1y * e2x;
    return droppedBySign(nx * p0.x + ny * p0.y + nz * p0.z, true) ? 1 : 0;
}

RwInt32 _rwCull2DPerspTriangle(RwUInt32 a, RwUInt32 b, RwUInt32 c) {
    const RwIm2DVertex &v0 = deviceVertex(a);
    const RwIm2DVertex &v1 = deviceVertex(b);
    const RwIm2DVertex &v2 = deviceVertex(c);
    const RwReal area = (v2.y - v1.y) * (v0.x - v1.x) - (v2.x - v1.x) * (v0.y - v1.y);
    return droppedBySign(area, true) ? 1 : 0;
}

RwInt32 _rwCullParallelTriangle(RwUInt32 a, RwUInt32 b, RwUInt32 c) {
    const RwPipeVertex &v0 = pipeVertex(a);
    const RwPipeVertex &v1 = pipeVertex(b);
    const RwPipeVertex &v2 = pipeVertex(c);
    const RwReal area = (v2.y - v1.y) * (v0.x - v1.x) - (v2.x - v1.x) * (v0.y - v1.y);
    return droppedBySign(area, false) ? 1 : 0;
}

// ---- Clippers --------------------------------------------------------------------------------

void _rwClipPerspTriangle(RwUInt32 a, RwUInt32 b, RwUInt32 c) { clipTriangle(a, b, c, perspPlanes); }
void _rwClipParallelTriangle(RwUInt32 a, RwUInt32 b, RwUInt32 c) {
    clipTriangle(a, b, c, parallelPlanes);
}
void _rwClipPerspLine(RwUInt32 a, RwUInt32 b) { clipLine(a, b, perspPlanes); }
void _rwClipParallelLine(RwUInt32 a, RwUInt32 b) { clipLine(a, b, parallelPlanes); }

void _rwPipeSetClipAndCull(RwInt32 projection) {
    rwPipeState &s = _rwPipeState;
    if (projection == rwPARALLEL) {
        s.clipLine = _rwClipParallelLine;
        s.clipTriangle = _rwClipParallelTriangle;
        s.cull3D = _rwCullParallelTriangle;
        s.cull2D = _rwCullParallelTriangle;
    } else {
        s.clipLine = _rwClipPerspLine;
        s.clipTriangle = _rwClipPerspTriangle;
        s.cull3D = _rwCull3DPerspTriangle;
        s.cull2D = _rwCull2DPerspTriangle;
    }
}

// ---- Clip and buffer ------------------------------------------------------------------------

void _rwClipAndBufferTriangle(RwUInt32 a, RwUInt32 b, RwUInt32 c) {
    rwPipeState &s = _rwPipeState;
    const RwUInt32 ca = pipeVertex(a).clipCode;
    const RwUInt32 cb = pipeVertex(b).clipCode;
    const RwUInt32 cc = pipeVertex(c).clipCode;
    if ((ca & cb & cc) != 0) {
        return;
    }
    if ((ca | cb | cc) == 0) {
        if (s.cull2D(a, b, c) != 1) s.submitTriangle(a, b, c);
        return;
    }
    if (s.cull3D(a, b, c) == 1 || !roomToClip()) {
        return;
    }
    s.clipTriangle(a, b, c);
}

void _rwClipAndBufferLine(RwUInt32 a, RwUInt32 b) {
    rwPipeState &s = _rwPipeState;
    const RwUInt32 ca = pipeVertex(a).clipCode;
    const RwUInt32 cb = pipeVertex(b).clipCode;
    if ((ca & cb) != 0) {
        return;
    }
    if ((ca | cb) == 0) {
        s.submitLine(a, b);
        return;
    }
    if (!roomToClip()) {
        return;
    }
    s.clipLine(a, b);
}
