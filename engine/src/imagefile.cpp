// What the image file readers and writers share: storing one decoded row
// into an image, and running a decoder or encoder over a named file.
#include <cstring>

#include "image.h"
#include "rwerror.h"
#include "rwstream.h"

namespace {

// Palette index of pixel `x` of a span of 1, 4 or 8 bits a pixel; the most
// significant bits of each byte come first.
inline RwUInt8 spanIndex(const RwUInt8 *span, RwInt32 x, RwInt32 bits) {
    switch (bits) {
    // The upper bits of x choose the byte and the lower three the bit, counted from the top: pixel
    // 10 is in byte 1, shifted down by 7 - 2 = 5.
    case 1: return (RwUInt8)((span[x >> 3] >> (7 - (x & 7))) & 1);
    // Even pixels sit in the high half of the byte, so 0xA3 yields index 10 and then 3.
    case 4: return (RwUInt8)((x & 1) ? span[x >> 1] & 0x0F : span[x >> 1] >> 4);
    default: return span[x];
    }
}

}  // namespace

// Palette spans go into an 8-bit image as indices and into a 32-bit image as the colours its
// palette gives them; direct colours fit only a 32-bit image. The caller must pass a row inside
// the image, allocated pixels and a span long enough for the width, as none of this is checked.
// The rgbOrder argument matters only for 24-bit spans.
RwBool rwImageSetSpan(RwImage *image, RwInt32 row, const RwUInt8 *span, RwInt32 spanBits,
                      RwInt32 rgbOrder) {
    RwUInt8 *out = image->cpPixels + (ptrdiff_t)row * image->stride;
    const RwInt32 width = image->width;
    const bool indexed = spanBits == 1 || spanBits == 4 || spanBits == 8;
    if (image->depth == 8 && indexed) {
        if (spanBits == 8) {
            std::memcpy(out, span, (size_t)width);
        } else {
            for (RwInt32 x = 0; x < width; ++x) out[x] = spanIndex(span, x, spanBits);
        }
        return TRUE;
    }
    // A 32-bit image normally has no palette, so one has to be set on it before palette spans can
    // be expanded.
    if (image->depth != 32 || (indexed && image->palette == nullptr)) {
        RWERRORID(rwID_IMAGEMODULE, E_RW_INVIMAGEDEPTH);
        return FALSE;
    }
    RwRGBA *pixel = (RwRGBA *)(static_cast<void *>(out));
    switch (spanBits) {
    case 1:
    case 4:
    case 8:
        for (RwInt32 x = 0; x < width; ++x) pixel[x] = image->palette[spanIndex(span, x, spanBits)];
        break;
    case 15:
        for (RwInt32 x = 0; x < width; ++x) {
            const RwUInt32 word = (RwUInt32)span[2 * x] | (RwUInt32)span[2 * x + 1] << 8;
            // Words are stored low byte first. Each 5-bit channel moves to the top of its byte and
            // the low three bits stay 0, so full red, 0x7C00, becomes 0xF8 and not 255.
            pixel[x] = {(RwUInt8)((word >> 7) & 0xF8), (RwUInt8)((word >> 2) & 0xF8),
                        (RwUInt8)((word & 0x1F) << 3), 255};
        }
        break;
    case 16:
        for (RwInt32 x = 0; x < width; ++x) {
            const RwUInt32 word = (RwUInt32)span[2 * x] | (RwUInt32)span[2 * x + 1] << 8;
            // Green has six bits here and keeps a step of 4 instead of 8: 0x07E0 >> 3 gives 0xFC.
            pixel[x] = {(RwUInt8)((word >> 8) & 0xF8), (RwUInt8)((word >> 3) & 0xFC),
                        (RwUInt8)((word & 0x1F) << 3), 255};
        }
        break;
    case 24:
        for (RwInt32 x = 0; x < width; ++x) {
            const RwUInt8 *p = span + 3 * x;
            pixel[x] = rgbOrder ? RwRGBA{p[0], p[1], p[2], 255} : RwRGBA{p[2], p[1], p[0], 255};
        }
        break;
    case 32:
        for (RwInt32 x = 0; x < width; ++x) {
            const RwUInt8 *p = span + 4 * x;
            // The fourth byte of the span is skipped and the pixel is made opaque.
            pixel[x] = {p[0], p[1], p[2], 255};
        }
        break;
    default:
        RWERRORID(rwID_IMAGEMODULE, E_RW_INVIMAGEDEPTH);
        return FALSE;
    }
    return TRUE;
}

RwImage *_rwImageReadFile(const RwChar *imageName, RwImageStreamDecodeFn decode) {
    if (imageName == nullptr) {
        RWERRORID(rwID_IMAGEMODULE, E_RW_NULLP);
        return nullptr;
    }
    RwStream *stream = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMREAD, imageName);
    if (stream == nullptr) return nullptr;
    RwImage *image = decode(stream);
    // The stream is closed whether or not decoding worked, and a null image passes through to the
    // caller. The close result can be ignored because nothing was written.
    RwStreamClose(stream, nullptr);
    return image;
}

RwBool _rwImageFileSizeAccepted(RwStream *stream, RwInt32 width, RwInt32 height,
                                RwInt64 storedBytes) {
    // A storedBytes of 0 or more is the amount of data the stream must still hold, so dimensions
    // that promise more than the file contains are refused. A negative value means there is no
    // such amount to compare, and then only the limit on each side applies.
    const bool fits = storedBytes >= 0
                          ? _rwStreamHasBytes(stream, (RwUInt64)storedBytes) != FALSE
                          : width <= rwIMAGEFILEMAXSIDE && height <= rwIMAGEFILEMAXSIDE;
    if (!fits) RWERRORID(rwID_IMAGEMODULE, E_RW_INVIMAGESIZE);
    return fits ? TRUE : FALSE;
}

RwBool _rwImageCheckWritable(const RwImage *image, const RwChar *imageName) {
    if (image == nullptr || imageName == nullptr || image->cpPixels == nullptr ||
        (image->depth == 8 && image->palette == nullptr)) {
        RWERRORID(rwID_IMAGEMODULE, E_RW_NULLP);
        return FALSE;
    }
    return TRUE;
}

RwImage *_rwImageWriteFile(RwImage *image, const RwChar *imageName, RwImageStreamEncodeFn encode) {
    RwStream *stream = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMWRITE, imageName);
    if (stream == nullptr) return nullptr;
    // The result is kept rather than returned at once, so that the stream is closed after a failed
    // write too.
    const RwBool written = encode(stream, image);
    // A file that cannot be closed may not hold all its bytes.
    const RwBool closed = RwStreamClose(stream, nullptr);
    return written && closed ? image : nullptr;
}
