// Painting paths with a brush: the fill covers every closed sub-path with
// one triangle strip that zig-zags between the front and the back of its
// points, the stroke lays a band of the brush's width along every
// sub-path. Both draw immediate-mode 3D triangle strips on the drawing
// plane in batches of fixed buffers, so painting allocates nothing.
#include <cmath>

#include "rt2dpriv.h"

namespace {

// Vertices and indices of one batch.
const RwInt32 batchSize = 256;
// Index positions after which the batch is drawn and the strip restarted.
const RwInt32 batchFull = 254;

void *word(intptr_t value) { return reinterpret_cast<void *>(value); }

RwRGBA colourBytes(const RwRGBAReal &c, RwReal alphaFactor) {
    return {_rt2dChannelByte(c.red), _rt2dChannelByte(c.green), _rt2dChannelByte(c.blue),
            _rt2dChannelByte(c.alpha * alphaFactor)};
}

RwRGBAReal lerpColour(const RwRGBAReal &base, const RwRGBAReal &step, RwReal f) {
    return {base.red + f * step.red, base.green + f * step.green, base.blue + f * step.blue,
            base.alpha + f * step.alpha};
}

RwV2d lerpUV(const RwV2d &base, const RwV2d &step, RwReal f) {
    return {base.x + f * step.x, base.y + f * step.y};
}

void setVertex(RwIm3DVertex *v, RwReal x, RwReal y, const RwRGBAReal &colour, const RwV2d &uv,
               RwReal alphaFactor) {
    *v = RwIm3DVertex{};
    v->objVertex = {x, y, rt2dGlobals.layerDepth};
    v->u = uv.x;
    v->v = uv.y;
    v->color = colourBytes(colour, alphaFactor);
}

// One batch of a strip: vertices and index list in fixed buffers.
struct StripBatch {
    RwIm3DVertex vertices[batchSize];
    RwUInt16 indices[batchSize];
    RwInt32 numVertices;
    RwInt32 numIndices;
};

void drawBatch(StripBatch &batch) {
    if (batch.numIndices < 3) {
        return;
    }
    if (RwIm3DTransform(batch.vertices, batch.numVertices, _rt2dCTMGet(), rwIM3DVERTEXUV) ==
        nullptr) {
        return;
    }
    RwIm3DRenderIndexedPrimitive(rwIMPRIMTRISTRIP, batch.indices, batch.numIndices);
    RwIm3DEnd();
    _rt2dWireRender(batch.vertices, batch.numVertices, batch.indices, batch.numIndices);
}

void setPaintStates(const Rt2dBrush *brush) {
    RwRenderStateSet(rwRENDERSTATEVERTEXALPHAENABLE, word(TRUE));
    RwRenderStateSet(rwRENDERSTATETEXTURERASTER, brush->texture);
}

// The points of a sub-path as painted: its own, or its flattened form in
// the scratch path.
const Rt2dPath *paintedPoints(const Rt2dPath *sub) {
    if (sub->flat) {
        return sub;
    }
    Rt2dPath *scratch = _rt2dScratchPath();
    if (scratch == nullptr || _rt2dSubPathFlatten(scratch, sub) == nullptr) {
        return nullptr;
    }
    return scratch;
}

// ---- Fill -------------------------------------------------------------------------

// Bilinear brush values over the box of the filled points.
struct FillBox {
    RwReal minX;
    RwReal minY;
    RwReal invWidth;   // 0 for a box of no width
    RwReal invHeight;  // 0 for a box of no height
};

void fillVertex(RwIm3DVertex *v, const rt2dPathNode &p, const FillBox &box,
                const Rt2dBrush *brush) {
    const RwReal s = (p.x - box.minX) * box.invWidth;
    const RwReal t = (p.y - box.minY) * box.invHeight;
    const RwRGBAReal lower = lerpColour(brush->colorDown, brush->dColorDown, s);
    const RwRGBAReal upper = lerpColour(brush->colorUp, brush->dColorUp, s);
    const RwV2d lowerUV = lerpUV(brush->uvDown, brush->dUvDown, s);
    const RwV2d upperUV = lerpUV(brush->uvUp, brush->dUvUp, s);
    const RwRGBAReal colour = {lower.red + t * (upper.red - lower.red),
                               lower.green + t * (upper.green - lower.green),
                               lower.blue + t * (upper.blue - lower.blue),
                               lower.alpha + t * (upper.alpha - lower.alpha)};
    const RwV2d uv = {lowerUV.x + t * (upperUV.x - lowerUV.x),
                      lowerUV.y + t * (upperUV.y - lowerUV.y)};
    setVertex(v, p.x, p.y, colour, uv, 1.0f);
}

RwReal inverseOrZero(RwReal extent) { return extent != 0.0f ? 1.0f / extent : 0.0f; }

void fillSubPath(const Rt2dPath *sub, const Rt2dBrush *brush) {
    const Rt2dPath *flat = paintedPoints(sub);
    if (flat == nullptr) {
        return;
    }
    const rt2dPathNode *p = _rt2dSubPathNodes(flat);
    const RwInt32 n = _rt2dSubPathCount(flat);
    // A closed outline repeats its first point: fewer than three points
    // enclose nothing (and the strip would start before the first).
    if (n < 3) {
        return;
    }
    RwReal box[4] = {p[0].x, p[0].y, p[0].x, p[0].y};
    _rt2dFlatSubPathExtendBBox(flat, box);
    const FillBox fillBox = {box[0], box[1], inverseOrZero(box[2] - box[0]),
                             inverseOrZero(box[3] - box[1])};
    setPaintStates(brush);

    StripBatch batch;
    const rt2dPathNode *lastBack = &p[n - 2];
    const rt2dPathNode *lastFront = &p[0];
    auto restart = [&]() {
        fillVertex(&batch.vertices[0], *lastBack, fillBox, brush);
        fillVertex(&batch.vertices[1], *lastFront, fillBox, brush);
        batch.indices[0] = 0;
        batch.indices[1] = 1;
        batch.numVertices = batch.numIndices = 2;
    };
    restart();
    // Steps go in pairs, a front point then a back one, whose index
    // positions enter the list exchanged: the strip runs back, front.
    for (RwInt32 k = 1; k <= n - 1; k += 2) {
        if (batch.numIndices >= batchFull) {
            drawBatch(batch);
            restart();
        }
        const RwInt32 at = batch.numVertices;
        lastFront = &p[k / 2 + 1];
        fillVertex(&batch.vertices[at], *lastFront, fillBox, brush);
        if (k + 1 <= n - 1) {
            lastBack = &p[n - (k + 1) / 2 - 2];
            fillVertex(&batch.vertices[at + 1], *lastBack, fillBox, brush);
            batch.indices[at] = (RwUInt16)(at + 1);
            batch.indices[at + 1] = (RwUInt16)at;
            batch.numVertices += 2;
            batch.numIndices += 2;
        } else {
            batch.indices[at] = (RwUInt16)at;
            batch.numVertices++;
            batch.numIndices++;
        }
    }
    drawBatch(batch);
}

// ---- Stroke ---------------------------------------------------------------------------

// The mitre offset at a joint between the edges with unit normals `before`
// and `after`, of length w across the band.
RwV2d mitreOffset(RwV2d before, RwV2d after, RwReal w) {
    const RwV2d s = _rt2dNormalize({before.x + after.x, before.y + after.y});
    const RwReal cosine = after.x * s.x + after.y * s.y;
    if (cosine == 0.0f) {
        // A turn right back has no mitre: the band keeps its width along
        // the normal of an edge that has one.
        const RwV2d along = after.x != 0.0f || after.y != 0.0f ? after : before;
        return {along.x * w, along.y * w};
    }
    return {s.x * w / cosine, s.y * w / cosine};
}

struct StrokeRows {
    const Rt2dBrush *brush;
    RwReal alphaFactor;
};

void strokeVertex(RwIm3DVertex *v, RwReal x, RwReal y, RwReal f, bool upper,
                  const StrokeRows &rows) {
    const Rt2dBrush *b = rows.brush;
    const RwRGBAReal colour = upper ? lerpColour(b->colorUp, b->dColorUp, f)
                                    : lerpColour(b->colorDown, b->dColorDown, f);
    const RwV2d uv = upper ? lerpUV(b->uvUp, b->dUvUp, f) : lerpUV(b->uvDown, b->dUvDown, f);
    setVertex(v, x, y, colour, uv, rows.alphaFactor);
}

void strokeSubPath(const Rt2dPath *sub, const Rt2dBrush *brush) {
    const Rt2dPath *flat = paintedPoints(sub);
    if (flat == nullptr) {
        return;
    }
    rt2dPathNode *p = _rt2dSubPathNodes(flat);
    const RwInt32 n = _rt2dSubPathCount(flat);
    if (n < 2) {
        return;
    }
    // Lines thinner than a pixel are drawn a pixel wide and as much more
    // transparent.
    RwReal w = brush->halfWidth;
    StrokeRows rows = {brush, 1.0f};
    RwV2d xstep, ystep, origin;
    Rt2dDeviceGetStep(&xstep, &ystep, &origin);
    const RwReal halfPixel = std::sqrt(xstep.x * xstep.x + xstep.y * xstep.y) * 0.5f;
    if (w < halfPixel) {
        rows.alphaFactor = brush->halfWidth / halfPixel;
        w = halfPixel;
    }

    p[0].dist = 0.0f;
    for (RwInt32 i = 1; i < n; i++) {
        const RwReal dx = p[i].x - p[i - 1].x;
        const RwReal dy = p[i].y - p[i - 1].y;
        p[i].dist = p[i - 1].dist + std::sqrt(dx * dx + dy * dy);
    }
    const RwReal length = p[n - 1].dist;
    // A band of no length gets the first row values all along.
    const RwReal invLength = length > 0.0f ? 1.0f / length : 0.0f;
    setPaintStates(brush);

    auto edgeNormal = [&](RwInt32 i) {  // of the edge from point i to i + 1
        return _rt2dEdgeNormal(p[i].x, p[i].y, p[i + 1].x, p[i + 1].y);
    };
    auto offsetAt = [&](RwInt32 i) {
        RwV2d before, after;
        if (i == 0 || i == n - 1) {
            if (flat->closed) {
                before = edgeNormal(n - 2);
                after = edgeNormal(0);
            } else {
                before = after = edgeNormal(i == 0 ? 0 : n - 2);
            }
        } else {
            before = edgeNormal(i - 1);
            after = edgeNormal(i);
        }
        return mitreOffset(before, after, w);
    };

    StripBatch batch;
    RwV2d s = offsetAt(0);
    auto restart = [&](RwInt32 i) {
        const RwReal f = p[i].dist * invLength;
        strokeVertex(&batch.vertices[0], p[i].x - s.x, p[i].y - s.y, f, true, rows);
        strokeVertex(&batch.vertices[1], p[i].x + s.x, p[i].y + s.y, f, false, rows);
        batch.indices[0] = 0;
        batch.indices[1] = 1;
        batch.numVertices = batch.numIndices = 2;
    };
    restart(0);
    for (RwInt32 i = 1; i < n; i++) {
        if (batch.numIndices >= batchFull) {
            drawBatch(batch);
            restart(i - 1);
        }
        s = offsetAt(i);
        const RwReal f = p[i].dist * invLength;
        const RwInt32 at = batch.numVertices;
        strokeVertex(&batch.vertices[at], p[i].x + s.x, p[i].y + s.y, f, false, rows);
        strokeVertex(&batch.vertices[at + 1], p[i].x - s.x, p[i].y - s.y, f, true, rows);
        batch.indices[at] = (RwUInt16)(at + 1);
        batch.indices[at + 1] = (RwUInt16)at;
        batch.numVertices += 2;
        batch.numIndices += 2;
    }
    drawBatch(batch);
}

}  // namespace

RwUInt8 _rt2dChannelByte(RwReal c) {
    if (!(c > 0.0f)) {
        return 0;
    }
    if (c > 255.0f) {
        return 255;
    }
    return (RwUInt8)std::floor(c);
}

Rt2dPath *Rt2dPathFill(Rt2dPath *path, Rt2dBrush *brush) {
    RWAPIFUNCTION();
    if (path == nullptr || brush == nullptr) {
        return nullptr;
    }
    for (const Rt2dPath *sub = path; sub != nullptr; sub = sub->next) {
        if (sub->closed) {
            fillSubPath(sub, brush);
        }
    }
    return path;
}

Rt2dPath *Rt2dPathStroke(Rt2dPath *path, Rt2dBrush *brush) {
    RWAPIFUNCTION();
    if (path == nullptr || brush == nullptr) {
        return nullptr;
    }
    for (const Rt2dPath *sub = path; sub != nullptr; sub = sub->next) {
        strokeSubPath(sub, brush);
    }
    return path;
}
