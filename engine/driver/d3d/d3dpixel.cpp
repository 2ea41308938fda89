// Pixel conversion and the raster format of an image.
#include "d3dpixel.h"

#include "d3dmachine.h"

// Packs colours into pixel words, unpacks them, and picks the format and size of the raster an
// image becomes. Both conversions reduce a format code to its field in bits 8 to 11, where 0
// stands for the display's format as it is at the time of the call. The image path classes the
// pixels by transparency, looks that class up in d3dFormatSlots and fits the size to these
// capabilities. Both must therefore be filled first: with zero capabilities a texture comes out 0
// by 0.
RwD3DTextureCaps d3dTextureCaps = {};

namespace {

const RwInt32 pixelFieldMask = 0x0F00;
// Lies outside pixelFieldMask, so a mip-mapped code converts pixels like the plain one.
const RwInt32 mipmapFlag = 0x8000;

enum : RwInt32 {
    field1555 = 0x100,
    field565 = 0x200,
    field4444 = 0x300,
    field8888 = 0x500,
    field888 = 0x600,
};

// The formats without an alpha channel keep 0 for the transparent pixel.
RwUInt32 keyed(RwUInt32 value, RwUInt8 alpha) {
    if (alpha == 0) return 0;
    // Visible black would pack to 0 and read back as transparent, so it becomes 1, the darkest
    // blue.
    return value != 0 ? value : 1;
}

// The pixel of `c` in a format field; FALSE for a field outside the table.
RwBool packColour(const RwRGBA &c, RwInt32 field, RwUInt32 *pixel) {
    // Widened to unsigned 32 bits so that alpha can be shifted into the top byte without reaching
    // a sign bit.
    const RwUInt32 r = c.red, g = c.green, b = c.blue, a = c.alpha;
    switch (field) {
    // Alpha keeps just its top bit, so 128 and above is visible. Red 255, green 0, blue 8, alpha
    // 255 gives 0x8000 + 0x7C00 + 1 = 0xFC01.
    case field1555:
        *pixel = (a & 0x80) << 8 | (r >> 3) << 10 | (g >> 3) << 5 | b >> 3;
        return TRUE;
    // Green has six bits: red 255, green 128, blue 0 gives 0xF800 + 0x0400 = 0xFC00.
    case field565:
        *pixel = keyed((r >> 3) << 11 | (g >> 2) << 5 | b >> 3, c.alpha);
        return TRUE;
    case field4444:
        *pixel = (a >> 4) << 12 | (r >> 4) << 8 | (g >> 4) << 4 | b >> 4;
        return TRUE;
    case field8888:
        *pixel = a << 24 | r << 16 | g << 8 | b;
        return TRUE;
    case field888:
        *pixel = keyed(r << 16 | g << 8 | b, c.alpha);
        return TRUE;
    default:
        return FALSE;
    }
}

RwUInt8 visibleAlpha(RwUInt32 p) { return p != 0 ? 255 : 0; }

// The colour of `p` in a format field; FALSE for a field outside the table.
RwBool unpackPixel(RwUInt32 p, RwInt32 field, RwRGBA *c) {
    switch (field) {
    // Each channel lands in the top bits of its byte: 0xFC01 gives red 248, green 0, blue 8, alpha
    // 255. A red of 255 thus returns as 248.
    case field1555:
        *c = RwRGBA{(RwUInt8)((p >> 7) & 0xF8), (RwUInt8)((p >> 2) & 0xF8),
                    (RwUInt8)((p & 0x1F) << 3), (RwUInt8)((p & 0x8000) != 0 ? 255 : 0)};
        return TRUE;
    case field565:
        *c = RwRGBA{(RwUInt8)((p >> 8) & 0xF8), (RwUInt8)((p >> 3) & 0xFC),
                    (RwUInt8)((p & 0x1F) << 3), visibleAlpha(p)};
        return TRUE;
    // Full alpha, 15 in the pixel, comes back as 240 and not 255.
    case field4444:
        *c = RwRGBA{(RwUInt8)((p >> 4) & 0xF0), (RwUInt8)(p & 0xF0), (RwUInt8)((p & 0x0F) << 4),
                    (RwUInt8)((p >> 8) & 0xF0)};
        return TRUE;
    case field8888:
        *c = RwRGBA{(RwUInt8)(p >> 16), (RwUInt8)(p >> 8), (RwUInt8)p, (RwUInt8)(p >> 24)};
        return TRUE;
    case field888:
        *c = RwRGBA{(RwUInt8)(p >> 16), (RwUInt8)(p >> 8), (RwUInt8)p, visibleAlpha(p)};
        return TRUE;
    default:
        return FALSE;
    }
}

// The display's own format field; 0 (never a usable field) when unknown.
RwInt32 displayField(void) { return d3dDisplayRasterFormat & pixelFieldMask; }

// Transparency class of an image's pixels: a translucent pixel ends the
// scan; without one, any masked pixel makes the image masked.
RwD3DImageClass classifyImage(const RwImage *image) {
    // Images with no pixels, 8-bit ones with no palette and depths other than 8 and 32 have no
    // alpha to judge and count as opaque.
    if (image->cpPixels == nullptr) return rwD3DOPAQUE;
    const bool palettised = image->depth == 8;
    if (palettised && image->palette == nullptr) return rwD3DOPAQUE;
    if (!palettised && image->depth != 32) return rwD3DOPAQUE;
    // Palettised images are judged on a coarser alpha: 240 and above is opaque.
    const RwUInt8 opaqueFrom = palettised ? 240 : 255;
    bool masked = false;
    for (RwInt32 y = 0; y < image->height; ++y) {
        const RwUInt8 *row = image->cpPixels + (ptrdiff_t)y * image->stride;
        for (RwInt32 x = 0; x < image->width; ++x) {
            const RwUInt8 alpha = palettised ? image->palette[row[x]].alpha
                                             : ((const RwRGBA *)row)[x].alpha;
            // Alpha 0 to 15 is masked; from 16 up to the opaque limit is translucent. An alpha of
            // 250 is opaque in a palette but translucent in a 32-bit image.
            if (alpha >= opaqueFrom) continue;
            if (alpha > 15) return rwD3DTRANSLUCENT;
            masked = true;
        }
    }
    return masked ? rwD3DMASKED : rwD3DOPAQUE;
}

// The lower limit is applied last, so it wins if the two limits conflict.
RwInt32 clampSide(RwInt32 side, RwInt32 least, RwInt32 most) {
    if (side > most) side = most;
    if (side < least) side = least;
    return side;
}

}  // namespace

RwBool _rwD3DDeviceFiltersMipmaps(void) {
    return (d3dTextureCaps.filterCaps & rwD3DPTFILTERCAPSMIPMAPS) != 0;
}

RwBool _rwD3DRGBToPixel(void *pixel, void *colour, RwInt32 format) {
    RWASSERT(pixel && colour);
    if (pixel == nullptr || colour == nullptr) return FALSE;
    const RwRGBA &c = *(const RwRGBA *)colour;
    const RwInt32 field = format & pixelFieldMask;
    RwUInt32 value = 0;
    if (field == 0) {
        if (!packColour(c, displayField(), &value)) return FALSE;
        // Applies the rule for formats without alpha to the display's format, whichever it is. On
        // an 8888 display, red 255 with alpha 0 packs to 0x00FF0000 and becomes 0 here.
        value = keyed(value, c.alpha);
    } else if (!packColour(c, field, &value)) {
        return FALSE;
    }
    *(RwUInt32 *)pixel = value;
    return TRUE;
}

RwBool _rwD3DPixelToRGB(void *colour, void *pixel, RwInt32 format) {
    RWASSERT(colour && pixel);
    if (colour == nullptr || pixel == nullptr) return FALSE;
    const RwUInt32 p = *(const RwUInt32 *)pixel;
    const RwInt32 field = format & pixelFieldMask;
    RwRGBA c;
    if (field == 0) {
        if (!unpackPixel(p, displayField(), &c)) return FALSE;
        // Replaces the alpha bits of the display's pixel, to match how _rwD3DRGBToPixel keys it.
        c.alpha = visibleAlpha(p);
    } else if (!unpackPixel(p, field, &c)) {
        return FALSE;
    }
    *(RwRGBA *)colour = c;
    return TRUE;
}

// Doubles while the result still fits: for 100 the limit is 50, so 32 doubles to 64 and the loop
// ends. Comparing with half the value keeps top from overflowing.
RwInt32 _rwD3DRoundDownToPowerOfTwo(RwInt32 value) {
    if (value <= 0) return 0;
    RwInt32 top = 1;
    while (top <= value / 2) top *= 2;
    return top;
}

RwBool _rwD3DImageFindRasterFormat(void *rasterArg, void *imageArg, RwInt32 flags) {
    RwRaster *raster = (RwRaster *)rasterArg;
    const RwImage *image = (const RwImage *)imageArg;
    RWASSERT(raster && image);
    if (raster == nullptr || image == nullptr) return FALSE;
    raster->width = image->width;
    raster->height = image->height;
    raster->depth = 0;
    const RwInt32 type = flags & rwRASTERTYPEMASK;
    raster->cType = (RwUInt8)type;
    raster->cCreateFlags = (RwUInt8)(flags & rwRASTERCREATEFLAGSMASK);
    switch (type) {
    // These types keep the image's size and leave cPixelFormat untouched.
    case rwRASTERTYPEPLAIN:
    case rwRASTERTYPEZBUFFER:
    case rwRASTERTYPECAMERA:
        return TRUE;
    case rwRASTERTYPETEXTURE:
        break;
    default:
        RWERROR(E_RW_INVRASTERFORMAT);
        return FALSE;
    }

    const RwD3DImageClass imageClass = classifyImage(image);
    const RwD3DTextureFormat *entry = image->depth == 8 ? d3dFormatSlots.palettised[imageClass]
                                                        : d3dFormatSlots.trueColour[imageClass];
    // The mip-map flag is taken from the caller, not from the listed format, and kept only if the
    // renderer can filter between levels. No entry for the class gives format 0.
    RwInt32 format = entry != nullptr ? entry->code & ~mipmapFlag : 0;
    if (_rwD3DDeviceFiltersMipmaps()) format |= flags & mipmapFlag;
    // Stores bits 8 to 15 of the code: 0x8300 becomes 0x83.
    raster->cPixelFormat = (RwUInt8)(format >> 8);

    const RwD3DTextureCaps &caps = d3dTextureCaps;
    // With sides limited to 256, powers of two and squares required, a 300 by 100 image is clamped
    // to 256 by 100, rounded to 256 by 64 and ends as 64 by 64.
    RwInt32 width = clampSide(raster->width, caps.minWidth, caps.maxWidth);
    RwInt32 height = clampSide(raster->height, caps.minHeight, caps.maxHeight);
    if ((format & mipmapFlag) != 0 || (caps.textureCaps & rwD3DPTEXTURECAPSPOW2) != 0) {
        width = _rwD3DRoundDownToPowerOfTwo(width);
        height = _rwD3DRoundDownToPowerOfTwo(height);
    }
    // Done after the rounding, so the side taken for both is already a power of two when one is
    // needed.
    if ((caps.textureCaps & rwD3DPTEXTURECAPSSQUAREONLY) != 0) {
        width = height = width < height ? width : height;
    }
    raster->width = width;
    raster->height = height;
    return TRUE;
}
