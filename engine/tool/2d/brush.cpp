// Brushes: a colour and texture coordinates at each corner of the box of
// what is painted, a texture and a line width.
#include "rt2dpriv.h"

namespace {

// Keeps brushes in a form that painting can interpolate cheaply. The corners are stored as two
// rows, each a value at the row's start and a step to its end, so a painter needs only base + f *
// step along a row and, for fills, a blend between rows. Brushes come from a free list that must
// be opened before the first is created and closed after the last is destroyed.
const RwInt32 brushesPerBlock = 20;

struct {
    RwFreeList *freeList;
} brushModule;

RwRGBAReal realColour(const RwRGBA *c) {
    // The 0..255 scale is kept: painting truncates the reals to bytes.
    return {(RwReal)c->red, (RwReal)c->green, (RwReal)c->blue, (RwReal)c->alpha};
}

}  // namespace

RwBool _rt2dBrushOpen(void) {
    brushModule.freeList = RwFreeListCreate((RwInt32)sizeof(Rt2dBrush), brushesPerBlock);
    return brushModule.freeList != nullptr ? TRUE : FALSE;
}

// Nulling the list makes a second close harmless and lets Rt2dBrushCreate return null afterwards.
void _rt2dBrushClose(void) {
    if (brushModule.freeList != nullptr) {
        RwFreeListDestroy(brushModule.freeList);
        brushModule.freeList = nullptr;
    }
}

Rt2dBrush *Rt2dBrushCreate(void) {
    RWAPIFUNCTION();
    if (brushModule.freeList == nullptr) {
        return nullptr;
    }
    Rt2dBrush *brush = (Rt2dBrush *)RwFreeListAlloc(brushModule.freeList);
    if (brush == nullptr) {
        return nullptr;
    }
    // With zero steps both rows are white from end to end; the half width of 0.5 reads back as a
    // width of 1.
    const RwRGBAReal white = {255.0f, 255.0f, 255.0f, 255.0f};
    const RwRGBAReal none = {0.0f, 0.0f, 0.0f, 0.0f};
    *brush = Rt2dBrush{white, {0.0f, 0.0f}, none, {0.0f, 0.0f},
                       white, {0.0f, 0.0f}, none, {0.0f, 0.0f},
                       nullptr, 0.5f};
    return brush;
}

RwBool Rt2dBrushDestroy(Rt2dBrush *brush) {
    RWAPIFUNCTION();
    if (brush == nullptr) {
        return FALSE;
    }
    RwFreeListFree(brushModule.freeList, brush);
    return TRUE;
}

Rt2dBrush *Rt2dBrushSetRGBA(Rt2dBrush *brush, RwRGBA *col0, RwRGBA *col1, RwRGBA *col2,
                            RwRGBA *col3) {
    RWAPIFUNCTION();
    if (brush == nullptr || col0 == nullptr || col1 == nullptr || col2 == nullptr ||
        col3 == nullptr) {
        return nullptr;
    }
    // The null checks above cover every corner before anything is stored, so a refused call leaves
    // the brush as it was.
    const RwRGBAReal c0 = realColour(col0);
    const RwRGBAReal c1 = realColour(col1);
    const RwRGBAReal c2 = realColour(col2);
    const RwRGBAReal c3 = realColour(col3);
    // Corners 3 to 2 form the upper row and 0 to 1 the lower. Steps may be negative: red 255 at
    // corner 3 and 55 at corner 2 give -200, hence 155 halfway.
    brush->colorUp = c3;
    RwRGBARealSub(&brush->dColorUp, &c2, &c3);
    brush->colorDown = c0;
    RwRGBARealSub(&brush->dColorDown, &c1, &c0);
    return brush;
}

Rt2dBrush *Rt2dBrushSetUV(Rt2dBrush *brush, RwV2d *uv0, RwV2d *uv1, RwV2d *uv2, RwV2d *uv3) {
    RWAPIFUNCTION();
    if (brush == nullptr || uv0 == nullptr || uv1 == nullptr || uv2 == nullptr ||
        uv3 == nullptr) {
        return nullptr;
    }
    brush->uvUp = *uv3;
    brush->dUvUp = {uv2->x - uv3->x, uv2->y - uv3->y};
    brush->uvDown = *uv0;
    brush->dUvDown = {uv1->x - uv0->x, uv1->y - uv0->y};
    return brush;
}

Rt2dBrush *Rt2dBrushSetTexture(Rt2dBrush *brush, RwTexture *texture) {
    RWAPIFUNCTION();
    if (brush == nullptr) {
        return nullptr;
    }
    // Only the raster is kept and no reference is taken on the texture, so the raster must outlive
    // any painting with this brush.
    brush->texture = texture != nullptr ? RwTextureGetRaster(texture) : nullptr;
    // A null texture clears the raster yet also returns null, the same result as a null brush.
    return texture != nullptr ? brush : nullptr;
}

Rt2dBrush *Rt2dBrushSetWidth(Rt2dBrush *brush, RwReal width) {
    RWAPIFUNCTION();
    if (brush == nullptr) {
        return nullptr;
    }
    // Strokes offset each side of the line by this much: a width of 0.025 is stored as 0.0125.
    brush->halfWidth = width * 0.5f;
    return brush;
}

RwReal Rt2dBrushGetWidth(Rt2dBrush *brush) {
    RWAPIFUNCTION();
    return brush != nullptr ? brush->halfWidth * 2.0f : 0.0f;
}

void _rt2dWireRender(RwIm3DVertex *, RwInt32, RwUInt16 *, RwInt32) {}
