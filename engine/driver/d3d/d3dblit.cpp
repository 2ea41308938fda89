// Raster blits, fills and the raster context.
#include "d3dblit.h"

#include <cstring>

#include "d3dlevel.h"
#include "d3dpixel.h"

RwD3DRasterContext d3dRasterContext = {};

namespace {

// A rectangle in 64 bits, so that positions near the integer limits add
// and multiply without overflow.
struct Span {
    RwInt64 x, y, w, h;
};

Span widen(const RwRect &r) { return Span{r.x, r.y, r.w, r.h}; }
RwRect narrow(const Span &s) { return RwRect{(RwInt32)s.x, (RwInt32)s.y, (RwInt32)s.w, (RwInt32)s.h}; }

bool outside(const Span &d, const Span &c) {
    return d.x + d.w <= c.x || d.y + d.h <= c.y || d.x >= c.x + c.w || d.y >= c.y + c.h;
}

RwRect moved(const RwRect &r, RwInt32 dx, RwInt32 dy) {
    return RwRect{(RwInt32)((RwInt64)r.x + dx), (RwInt32)((RwInt64)r.y + dy), r.w, r.h};
}

RwD3DRasterExt *targetExt(void) {
    RwRaster *target = d3dRasterContext.target;
    return target != nullptr ? rwD3DRasterGetExt(target) : nullptr;
}

bool targetHasSurface(void) {
    const RwD3DRasterExt *ext = targetExt();
    return ext != nullptr && ext->ddSurface != nullptr;
}

// Whether a source pixel of `bytes` bytes is drawn by a masked copy.
// `mask32` holds the bits of a 32-bit pixel that decide: its alpha, or
// its colour when it has no alpha (the unused byte of an X8R8G8B8 pixel is
// 0, and pixel 0 is the key colour of such formats).
bool visible(const RwUInt8 *pixel, RwInt32 bytes, RwUInt32 alphaMask16, RwUInt32 mask32) {
    switch (bytes) {
    case 4:
        return (_rwD3DLoadPixel(pixel, 4) & mask32) != 0;
    case 3:
        return (pixel[0] | pixel[1] | pixel[2]) != 0;
    case 2: {
        const RwUInt32 value = _rwD3DLoadPixel(pixel, 2);
        return alphaMask16 != 0 ? (value & alphaMask16) != 0 : value != 0;
    }
    default:
        return false;
    }
}

// The 16-bit alpha mask of the display, 0 when it has no alpha.
RwUInt32 displayAlphaMask16(void) {
    if ((d3dDisplayPixelFormat.flags & rwD3DPFALPHAPIXELS) == 0) return 0;
    return d3dDisplayPixelFormat.alphaMask & 0xFFFF;
}

// The bits of the source's 32-bit pixels that make them visible: the
// alpha mask, or the colour masks of a format without alpha (the top byte
// when the source has no format of its own).
RwUInt32 sourceMask32(RwRaster *source) {
    const RwD3DRasterFormat *format = rwD3DRasterGetExt(source)->rasFormat;
    if (format == nullptr || format->pixelFormat.bitCount != 32) return 0xFF000000u;
    const RwD3DPixelFormat &f = format->pixelFormat;
    if ((f.flags & rwD3DPFALPHAPIXELS) != 0 && f.alphaMask != 0) return f.alphaMask;
    const RwUInt32 colour = f.redMask | f.greenMask | f.blueMask;
    return colour != 0 ? colour : 0xFF000000u;
}

// Both rasters locked for a software copy, with the first pixels of the
// two rectangles. Nothing is drawn when either lock fails, when the depths
// differ (a deeper source would write past the target's rows) or when a
// rectangle does not lie within its locked level.
struct SoftwareCopy {
    RwRaster *source;
    RwRaster *target;
    RwInt32 bytes = 0;
    const RwUInt8 *from = nullptr;
    RwInt32 fromPitch = 0;
    RwUInt8 *to = nullptr;
    RwInt32 toPitch = 0;
    bool sourceLocked = false;
    bool targetLocked = false;

    bool begin(const RwRect &s, const RwRect &d) {
        RwD3DRasterExt *sourceExt = rwD3DRasterGetExt(source);
        RwD3DRasterExt *destExt = rwD3DRasterGetExt(target);
        if (sourceExt->ddSurface == nullptr || destExt->ddSurface == nullptr) return false;
        if (source->depth != target->depth) return false;
        bytes = (source->depth + 7) / 8;
        RwD3DLockedLevel in, out;
        if (!d3dSurfaceOps->lock(sourceExt->ddSurface, rwRASTERACCESSREAD, &in)) return false;
        sourceLocked = true;
        if (!d3dSurfaceOps->lock(destExt->ddSurface, rwRASTERACCESSWRITE, &out)) return false;
        targetLocked = true;
        if (!within(in, source, s) || !within(out, target, d)) return false;
        fromPitch = in.pitch;
        toPitch = out.pitch;
        from = _rwD3DLockedPixels(in.pixels, in.pitch, source) + (ptrdiff_t)s.y * in.pitch +
               (ptrdiff_t)s.x * bytes;
        to = _rwD3DLockedPixels(out.pixels, out.pitch, target) + (ptrdiff_t)d.y * out.pitch +
             (ptrdiff_t)d.x * bytes;
        return true;
    }
    static bool within(const RwD3DLockedLevel &level, const RwRaster *raster, const RwRect &r) {
        const RwInt64 left = (RwInt64)raster->offsetX + r.x;
        const RwInt64 top = (RwInt64)raster->offsetY + r.y;
        return level.linearSize == 0 && left >= 0 && top >= 0 && r.w >= 0 && r.h >= 0 &&
               left + r.w <= level.width && top + r.h <= level.height;
    }
    ~SoftwareCopy() {
        if (targetLocked) d3dSurfaceOps->unlock(rwD3DRasterGetExt(target)->ddSurface);
        if (sourceLocked) d3dSurfaceOps->unlock(rwD3DRasterGetExt(source)->ddSurface);
    }
};

// Masked software copy; at the source's size when the rectangles have the
// same size, else stepped with integer error terms.
void softwareMasked(RwRaster *source, const RwRect &s, const RwRect &d) {
    SoftwareCopy copy = {source, d3dRasterContext.target};
    if (!copy.begin(s, d)) return;
    const RwUInt32 alphaMask = displayAlphaMask16();
    const RwUInt32 mask32 = sourceMask32(source);
    const RwInt32 bytes = copy.bytes;
    RwInt64 rowTerm = -(RwInt64)d.h;
    RwInt32 sourceRow = 0;
    for (RwInt32 j = 0; j < d.h; ++j) {
        const RwUInt8 *in = copy.from + (ptrdiff_t)sourceRow * copy.fromPitch;
        RwUInt8 *out = copy.to + (ptrdiff_t)j * copy.toPitch;
        RwInt64 columnTerm = -(RwInt64)d.w;
        RwInt32 sourceColumn = 0;
        for (RwInt32 i = 0; i < d.w; ++i) {
            const RwUInt8 *pixel = in + (ptrdiff_t)sourceColumn * bytes;
            if (visible(pixel, bytes, alphaMask, mask32)) {
                std::memcpy(out + (ptrdiff_t)i * bytes, pixel, (size_t)bytes);
            }
            for (columnTerm += s.w; columnTerm >= 0; columnTerm -= d.w) ++sourceColumn;
        }
        for (rowTerm += s.h; rowTerm >= 0; rowTerm -= d.h) ++sourceRow;
    }
}

void softwareOpaque(RwRaster *source, const RwRect &s, const RwRect &d) {
    SoftwareCopy copy = {source, d3dRasterContext.target};
    if (!copy.begin(s, d)) return;
    for (RwInt32 j = 0; j < d.h; ++j) {
        std::memcpy(copy.to + (ptrdiff_t)j * copy.toPitch, copy.from + (ptrdiff_t)j * copy.fromPitch,
                    (size_t)d.w * (size_t)copy.bytes);
    }
}

// One DirectDraw copy from the source's rectangle to the target's.
RwBool hardwareCopy(RwRaster *source, const RwRect &s, const RwRect &d, RwUInt32 flags) {
    IDirectDrawSurface4 *from = rwD3DRasterGetExt(source)->ddSurface;
    if (from == nullptr) return FALSE;
    const RwRect sourceRect = moved(s, source->offsetX, source->offsetY);
    const RwRect targetRect = moved(d, d3dRasterContext.offsetX, d3dRasterContext.offsetY);
    return d3dSurfaceOps->blit(targetExt()->ddSurface, &targetRect, from, &sourceRect, flags, 0);
}

void masked(RwRaster *source, const RwRect &s, const RwRect &d) {
    if ((d3dTextureCaps.textureCaps & rwD3DPTEXTURECAPSTRANSPARENCY) != 0 &&
        hardwareCopy(source, s, d, rwD3DBLTKEYSRC | rwD3DBLTWAIT)) {
        return;
    }
    softwareMasked(source, s, d);
}

// The whole source at `position`, clipped; FALSE when nothing is left.
RwBool placeAt(const RwRaster *source, const RwInt32 *position, RwRect *s, RwRect *d) {
    *s = RwRect{0, 0, source->width, source->height};
    *d = RwRect{position[0], position[1], source->width, source->height};
    return _D3DClipUnscaledSprite(s, d, &d3dRasterContext.clip);
}

// Clips one axis of the destination to the clip's span, cutting the
// source by as many pixels, or in proportion to the sizes before the cut.
void clipAxis(RwInt64 &source, RwInt64 &sourceSize, RwInt64 &dest, RwInt64 &destSize,
              RwInt64 clip, RwInt64 clipSize, bool scaled) {
    const RwInt64 fullSource = sourceSize, fullDest = destSize;
    if (dest < clip) {
        const RwInt64 k = clip - dest, cut = scaled ? k * fullSource / fullDest : k;
        source += cut;
        sourceSize -= cut;
        destSize -= k;
        dest = clip;
    }
    if (dest + destSize > clip + clipSize) {
        const RwInt64 k = dest + destSize - (clip + clipSize);
        sourceSize -= scaled ? k * fullSource / fullDest : k;
        destSize -= k;
    }
}

RwBool clipSprite(RwRect *rpSrce, RwRect *rpDest, const RwRect *clip, bool scaled) {
    RWASSERT(rpSrce);
    RWASSERT(rpDest);
    if (rpSrce == nullptr || rpDest == nullptr || clip == nullptr) return FALSE;
    Span s = widen(*rpSrce), d = widen(*rpDest);
    const Span c = widen(*clip);
    // An empty rectangle has no proportion to cut by.
    if (d.w < 1 || d.h < 1 || (scaled && (s.w < 1 || s.h < 1)) || outside(d, c)) return FALSE;
    clipAxis(s.x, s.w, d.x, d.w, c.x, c.w, scaled);
    clipAxis(s.y, s.h, d.y, d.h, c.y, c.h, scaled);
    if (!scaled) {
        s.w = d.w;
        s.h = d.h;
    }
    if (d.w < 1 || d.h < 1 || s.w < 1 || s.h < 1) return FALSE;
    *rpSrce = narrow(s);
    *rpDest = narrow(d);
    return TRUE;
}

}  // namespace

RwBool _D3DClipUnscaledSprite(RwRect *rpSrce, RwRect *rpDest, const RwRect *clip) {
    return clipSprite(rpSrce, rpDest, clip, false);
}

RwBool _D3DClipScaledSprite(RwRect *rpSrce, RwRect *rpDest, const RwRect *clip) {
    return clipSprite(rpSrce, rpDest, clip, true);
}

RwBool _rwD3DSetRasterContext(void *, void *rasterArg, RwInt32) {
    RwRaster *raster = (RwRaster *)rasterArg;
    RWASSERT(raster);
    if (raster == nullptr) return FALSE;
    // The engine's empty raster carries no driver data at all.
    if (raster->parent == nullptr) {
        d3dRasterContext = RwD3DRasterContext{};
        return TRUE;
    }
    if (rwD3DRasterGetExt(raster)->ddSurface == nullptr) return FALSE;
    d3dRasterContext.target = raster;
    d3dRasterContext.offsetX = raster->offsetX;
    d3dRasterContext.offsetY = raster->offsetY;
    d3dRasterContext.clip = RwRect{0, 0, raster->width, raster->height};
    return TRUE;
}

RwBool _rwD3DRasterClearRect(void *, void *rectArg, RwInt32 value) {
    const RwRect *rect = (const RwRect *)rectArg;
    RWASSERT(rect);
    if (rect == nullptr || !targetHasSurface()) return FALSE;
    RwRaster *target = d3dRasterContext.target;
    RwD3DRasterExt *ext = targetExt();
    // Clip to the target: outside it there is no surface to fill.
    Span r = widen(*rect);
    const Span c = widen(d3dRasterContext.clip);
    if (r.w < 1 || r.h < 1 || outside(r, c)) return TRUE;
    if (r.x < c.x) r.w -= c.x - r.x, r.x = c.x;
    if (r.y < c.y) r.h -= c.y - r.y, r.y = c.y;
    if (r.x + r.w > c.x + c.w) r.w = c.x + c.w - r.x;
    if (r.y + r.h > c.y + c.h) r.h = c.y + c.h - r.y;
    const RwRect area = narrow(r);

    if (target->cType == rwRASTERTYPEZBUFFER || target->cType == rwRASTERTYPECAMERA) {
        const RwUInt32 fill =
            target->cType == rwRASTERTYPEZBUFFER ? rwD3DBLTDEPTHFILL : rwD3DBLTCOLORFILL;
        const RwRect onSurface = moved(area, d3dRasterContext.offsetX, d3dRasterContext.offsetY);
        return d3dSurfaceOps->blit(ext->ddSurface, &onSurface, nullptr, nullptr,
                                   fill | rwD3DBLTWAIT, (RwUInt32)value);
    }
    if (target->depth < 16) return TRUE;
    RwD3DLockedLevel locked;
    if (!d3dSurfaceOps->lock(ext->ddSurface, rwRASTERACCESSWRITE, &locked)) return TRUE;
    if (SoftwareCopy::within(locked, target, area)) {
        const RwUInt16 word = (RwUInt16)value;
        RwUInt8 *first = _rwD3DLockedPixels(locked.pixels, locked.pitch, target);
        for (RwInt32 y = area.y; y < area.y + area.h; ++y) {
            RwUInt8 *row = first + (ptrdiff_t)y * locked.pitch;
            for (RwInt32 x = area.x; x < area.x + area.w; ++x) std::memcpy(row + 2 * (ptrdiff_t)x, &word, 2);
        }
    }
    d3dSurfaceOps->unlock(ext->ddSurface);
    return TRUE;
}

RwBool _rwD3DRasterClear(void *, void *, RwInt32 value) {
    if (d3dRasterContext.target == nullptr) return FALSE;
    RwRect whole = {0, 0, d3dRasterContext.target->width, d3dRasterContext.target->height};
    return _rwD3DRasterClearRect(nullptr, &whole, value);
}

RwBool _rwD3DRasterRender(void *rasterArg, void *positionArg, RwInt32) {
    RwRaster *source = (RwRaster *)rasterArg;
    const RwInt32 *position = (const RwInt32 *)positionArg;
    RWASSERT(source && position);
    if (source == nullptr || position == nullptr || !targetHasSurface()) return FALSE;
    RwRect s, d;
    if (placeAt(source, position, &s, &d)) masked(source, s, d);
    return TRUE;
}

RwBool _rwD3DRasterRenderScaled(void *rasterArg, void *rectArg, RwInt32) {
    RwRaster *source = (RwRaster *)rasterArg;
    const RwRect *rect = (const RwRect *)rectArg;
    RWASSERT(source && rect);
    if (source == nullptr || rect == nullptr || !targetHasSurface()) return FALSE;
    RwRect s = {0, 0, source->width, source->height};
    RwRect d = *rect;
    if (_D3DClipScaledSprite(&s, &d, &d3dRasterContext.clip)) masked(source, s, d);
    return TRUE;
}

RwBool _rwD3DRasterRenderFast(void *rasterArg, void *positionArg, RwInt32) {
    RwRaster *source = (RwRaster *)rasterArg;
    const RwInt32 *position = (const RwInt32 *)positionArg;
    RWASSERT(source && position);
    if (source == nullptr || position == nullptr || !targetHasSurface()) return FALSE;
    RwRect s, d;
    if (placeAt(source, position, &s, &d) && !hardwareCopy(source, s, d, rwD3DBLTWAIT)) {
        softwareOpaque(source, s, d);
    }
    return TRUE;
}
