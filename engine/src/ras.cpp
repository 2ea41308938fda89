// Sun raster files: the reader (1, 4, 8, 24 and 32 bits a pixel, plain or
// byte-encoded rows) and the writer (8 or 24 bits, standard type).
#include <cstring>

#include "image.h"
#include "rwerror.h"
#include "rwstream.h"

namespace {

// Turns Sun raster streams into images and writes images back out as such streams. Reading follows
// stream order: the header is checked and its sizes are bounded before anything is allocated, then
// the colour map fills the palette, and each row passes through one shared row buffer into the
// image. Writing checks depth and size first, then emits header, map and rows in that same order.
// Both directions take the padded row length from storedRowBytes, so they agree on the padding. A
// read that fails midway destroys the partly built image and returns null.
constexpr RwUInt32 rasMagic = 0x59A66A95;
constexpr RwUInt32 rasHeaderSize = 32;
constexpr RwUInt8 rasEscape = 0x80;

// The reader rejects types above rasRGB, so that must remain the largest value. Types other than
// rasBYTEENCODED are read as plain rows.
enum RASType : RwUInt32 { rasOLD = 0, rasSTANDARD = 1, rasBYTEENCODED = 2, rasRGB = 3 };
// Only the RGB and raw kinds are interpreted; a map with any other value is skipped by its length
// and does not fail the read.
enum RASMapType : RwUInt32 { rasNOMAP = 0, rasRGBMAP = 1, rasRAWMAP = 2 };

// Assembles the value byte by byte, so the host's byte order and the buffer's alignment do not
// matter: bytes 0, 0, 1, 44 give 300. The casts keep a top byte of 0x80 or more from being shifted
// into a signed int's sign bit.
inline RwUInt32 readBE32(const RwUInt8 *p) {
    return (RwUInt32)p[0] << 24 | (RwUInt32)p[1] << 16 | (RwUInt32)p[2] << 8 | (RwUInt32)p[3];
}
inline void writeBE32(RwUInt8 *p, RwUInt32 v) {
    p[0] = (RwUInt8)(v >> 24);
    p[1] = (RwUInt8)(v >> 16);
    p[2] = (RwUInt8)(v >> 8);
    p[3] = (RwUInt8)v;
}

// Fields follow the order of the header words but are filled one at a time, so the struct's memory
// layout is never relied on.
struct RASHeader {
    RwUInt32 magic;
    // Signed on purpose of the checks below: a stored word of 2^31 or more becomes negative and is
    // refused as a size.
    RwInt32 width;
    RwInt32 height;
    RwInt32 depth;
    RwUInt32 length;
    RwUInt32 type;
    RwUInt32 mapType;
    RwUInt32 mapLength;
};

// A short read counts as failure, and a zero length succeeds without touching the stream.
inline bool readExactly(RwStream *stream, void *buffer, RwUInt32 length) {
    return length == 0 || RwStreamRead(stream, buffer, length) == length;
}

// Bytes of one stored row: whole bytes, then rounded up to an even count;
// -1 when the size is not positive or the image's bytes overflow.
RwInt32 storedRowBytes(RwInt32 depth, RwInt32 width, RwInt32 height) {
    if (width <= 0 || height <= 0) return -1;
    // Adding 1 and clearing the low bit rounds up to even. At 24 bits a width of 3 takes 9 bytes
    // and is stored as 10; at 1 bit a width of 9 takes 2 bytes and stays 2.
    const RwInt64 row = (((RwInt64)depth * width + 7) / 8 + 1) & ~(RwInt64)1;
    // The 32-bit image's block bounds every byte count that follows.
    if (row > INT32_MAX || (RwInt64)width * 4 > INT32_MAX) return -1;
    // The row limits tested just before keep these 64-bit products themselves from overflowing.
    if (row * height > INT32_MAX || (RwInt64)width * 4 * height > INT32_MAX) return -1;
    return (RwInt32)row;
}

// Reads `total` bytes keeping the first `keep` of them in `kept`.
RwBool readKeeping(RwStream *stream, RwUInt8 *kept, RwUInt32 keep, RwUInt32 total) {
    if (keep > total) keep = total;
    if (!readExactly(stream, kept, keep)) return FALSE;
    // The surplus is skipped and not left behind, so the stream stands at the next item whatever
    // was kept.
    return total == keep || RwStreamSkip(stream, total - keep) != nullptr;
}

// Grey ramp over the indices a pixel of `depth` bits can take (black for
// 0, white for the largest), then over 0..255 for the entries beyond.
void defaultPalette(RwRGBA *palette, RwInt32 depth) {
    for (int i = 0; i < 256; ++i) palette[i] = {(RwUInt8)i, (RwUInt8)i, (RwUInt8)i, 255};
    // At depth 4 the largest index is 15, so index 5 becomes 5 * 255 / 15 = 85; at depth 1 the two
    // entries are 0 and 255. Depth 8 needs no rescaling.
    if (depth < 8) {
        const int top = (1 << depth) - 1;
        for (int i = 0; i <= top; ++i) {
            const RwUInt8 grey = (RwUInt8)(i * 255 / top);
            palette[i] = {grey, grey, grey, 255};
        }
    }
}

// Reads the colour map. An 8-bit image keeps at most 256 entries of it; a
// 32-bit image has no palette and the map is only passed over.
RwBool readColourMap(RwStream *stream, const RASHeader *h, RwImage *image) {
    if (image->depth != 8) {
        return h->mapLength == 0 || RwStreamSkip(stream, h->mapLength) != nullptr;
    }
    // The ramp goes in first, so entries that a short or absent map does not supply still hold a
    // defined colour.
    defaultPalette(image->palette, h->depth);
    if (h->mapLength == 0) return TRUE;
    if (h->mapType == rasRGBMAP) {
        // The map holds all reds, then all greens, then all blues. For 900 bytes each plane has
        // 300 entries: 256 are kept and 44 skipped per plane, which brings the stream to the start
        // of the next plane.
        const RwUInt32 n = h->mapLength / 3;
        const RwUInt32 keep = n < 256 ? n : 256;
        RwUInt8 planes[3][256];
        for (int p = 0; p < 3; ++p) {
            if (!readKeeping(stream, planes[p], keep, n)) return FALSE;
        }
        for (RwUInt32 i = 0; i < keep; ++i) {
            image->palette[i] = {planes[0][i], planes[1][i], planes[2][i], 255};
        }
        // A length that is not a multiple of 3 leaves bytes outside the
        // three planes.
        const RwUInt32 rest = h->mapLength - 3 * n;
        return rest == 0 || RwStreamSkip(stream, rest) != nullptr;
    }
    if (h->mapType == rasRAWMAP) {
        RwUInt8 grey[256];
        const RwUInt32 keep = h->mapLength < 256 ? h->mapLength : 256;
        if (!readKeeping(stream, grey, keep, h->mapLength)) return FALSE;
        for (RwUInt32 i = 0; i < keep; ++i) image->palette[i] = {grey[i], grey[i], grey[i], 255};
        return TRUE;
    }
    // An unknown kind of map leaves the ramp in place, but its bytes must still be passed to reach
    // the rows.
    return RwStreamSkip(stream, h->mapLength) != nullptr;
}

// Byte-encoded rows: the whole image as one run-length byte stream, runs
// crossing row ends; decoding stops once `height` rows are stored.
RwBool readEncodedRows(RwStream *stream, RwImage *image, RwInt32 depth, RwUInt8 *row,
                       RwInt32 rowBytes) {
    RwInt32 y = 0;
    RwInt32 filled = 0;
    while (y < image->height) {
        RwUInt8 code[3];
        RwUInt32 count = 1;
        if (!readExactly(stream, code, 1)) return FALSE;
        RwUInt8 value = code[0];
        // An escape followed by zero stands for one literal 0x80. Any other second byte is the run
        // length less one, with the value third: 0x80 0x03 0x41 yields four bytes of 0x41.
        if (code[0] == rasEscape) {
            if (!readExactly(stream, code + 1, 1)) return FALSE;
            if (code[1] != 0) {
                if (!readExactly(stream, code + 2, 1)) return FALSE;
                count = (RwUInt32)code[1] + 1;
                value = code[2];
            }
        }
        // Spreads a run over as many rows as it covers. With 4-byte rows and 3 bytes filled, a run
        // of 3 completes this row with one byte and puts two in the next. What remains of a run
        // after the last row is dropped.
        while (count > 0 && y < image->height) {
            const RwUInt32 room = (RwUInt32)(rowBytes - filled);
            const RwUInt32 take = count < room ? count : room;
            std::memset(row + filled, value, take);
            filled += (RwInt32)take;
            count -= take;
            if (filled == rowBytes) {
                // The buffer can be reused at once for the next row, so the span has to be stored
                // before filled returns to 0.
                rwImageSetSpan(image, y++, row, depth, 0);
                filled = 0;
            }
        }
    }
    return TRUE;
}

// Returns a new image owned by the caller, or null. A wrong magic number returns null without
// raising an error here, unlike an unsupported depth, type or size.
RwImage *readRASStream(RwStream *stream) {
    RwUInt8 bytes[rasHeaderSize];
    if (!readExactly(stream, bytes, rasHeaderSize)) return nullptr;
    RASHeader h;
    h.magic = readBE32(bytes);
    if (h.magic != rasMagic) return nullptr;
    h.width = (RwInt32)readBE32(bytes + 4);
    h.height = (RwInt32)readBE32(bytes + 8);
    h.depth = (RwInt32)readBE32(bytes + 12);
    h.length = readBE32(bytes + 16);
    h.type = readBE32(bytes + 20);
    h.mapType = readBE32(bytes + 24);
    h.mapLength = readBE32(bytes + 28);
    RwInt32 imageDepth = 0;
    // Depths up to 8 expand to one palette index per pixel, while 24 and 32 both become 32-bit
    // pixels without a palette.
    switch (h.depth) {
    case 1:
    case 4:
    case 8: imageDepth = 8; break;
    case 24:
    case 32: imageDepth = 32; break;
    default: RWERRORID(rwID_IMAGEMODULE, E_RW_INVIMAGEFORMAT); return nullptr;
    }
    if (h.type > rasRGB) {
        RWERRORID(rwID_IMAGEMODULE, E_RW_INVIMAGEFORMAT);
        return nullptr;
    }
    const RwInt32 rowBytes = storedRowBytes(h.depth, h.width, h.height);
    if (rowBytes < 0) {
        RWERRORID(rwID_IMAGEMODULE, E_RW_INVIMAGESIZE);
        return nullptr;
    }
    // Encoded rows have no length that follows from the dimensions, so -1 is passed in place of a
    // byte count.
    const RwInt64 storedBytes =
        h.type == rasBYTEENCODED ? -1 : (RwInt64)rowBytes * (RwInt64)h.height;
    if (!_rwImageFileSizeAccepted(stream, h.width, h.height, storedBytes)) return nullptr;
    RwImage *image = RwImageCreate(h.width, h.height, imageDepth);
    if (image == nullptr) return nullptr;
    // The map lies between header and rows, so it must be consumed here even for images that have
    // no palette.
    if (RwImageAllocatePixels(image) == nullptr || !readColourMap(stream, &h, image)) {
        RwImageDestroy(image);
        return nullptr;
    }
    RwUInt8 *row = (RwUInt8 *)RwMalloc((size_t)rowBytes);
    if (row == nullptr) {
        RWERRORID(rwID_IMAGEMODULE, E_RW_NOMEM, rowBytes);
        RwImageDestroy(image);
        return nullptr;
    }
    RwBool read = TRUE;
    if (h.type == rasBYTEENCODED) {
        read = readEncodedRows(stream, image, h.depth, row, rowBytes);
    } else {
        for (RwInt32 y = 0; y < h.height && read; ++y) {
            read = readExactly(stream, row, (RwUInt32)rowBytes);
            // The last argument is 1 only for rasRGB; encoded rows always pass 0.
            if (read) rwImageSetSpan(image, y, row, h.depth, h.type == rasRGB ? 1 : 0);
        }
    }
    RwFree(row);
    if (!read) {
        RwImageDestroy(image);
        return nullptr;
    }
    return image;
}

// ---- Writer ---------------------------------------------------------------

inline RwBool writeBytes(RwStream *stream, const void *bytes, RwUInt32 length) {
    return length == 0 || RwStreamWrite(stream, bytes, length) != nullptr;
}

// The palette as stored: gamma correction applied to the image is undone.
void storedColours(const RwImage *image, const RwRGBA *in, RwRGBA *out, RwUInt32 count) {
    if (image->flags & rwIMAGEGAMMAAPPLIED) {
        _rwImageGammaUnCorrectArrayOfRGBA(out, in, count);
    } else {
        std::memcpy(out, in, count * sizeof(RwRGBA));
    }
}

// Writes the 256-entry map as three planes, matching what readColourMap expects for rasRGBMAP,
// followed by the index rows.
RwBool rwImageWriteRAS8(RwStream *stream, const RwImage *image, RwUInt8 *row, RwInt32 rowBytes) {
    RwRGBA palette[256];
    storedColours(image, image->palette, palette, 256);
    RwUInt8 map[3 * 256];
    for (int i = 0; i < 256; ++i) {
        map[i] = palette[i].red;
        map[256 + i] = palette[i].green;
        map[512 + i] = palette[i].blue;
    }
    if (!writeBytes(stream, map, sizeof map)) return FALSE;
    // Odd widths pad with a zero byte, never with the byte behind the row.
    row[rowBytes - 1] = 0;
    for (RwInt32 y = 0; y < image->height; ++y) {
        // Copies width bytes, not rowBytes. At width 5 the row is 6 bytes, so the zero at index 5
        // survives every copy; at even widths the copy covers the whole row.
        std::memcpy(row, image->cpPixels + (ptrdiff_t)y * image->stride, (size_t)image->width);
        if (!writeBytes(stream, row, (RwUInt32)rowBytes)) return FALSE;
    }
    return TRUE;
}

// Drops alpha and stores each pixel as blue, green, red, undoing gamma one pixel at a time in a
// local copy so that the image stays unchanged.
RwBool rwImageWriteRAS32(RwStream *stream, const RwImage *image, RwUInt8 *row, RwInt32 rowBytes) {
    for (RwInt32 y = 0; y < image->height; ++y) {
        const RwRGBA *in =
            (const RwRGBA *)(static_cast<const void *>(image->cpPixels + (ptrdiff_t)y * image->stride));
        for (RwInt32 x = 0; x < image->width; ++x) {
            RwRGBA c;
            storedColours(image, &in[x], &c, 1);
            row[3 * x] = c.blue;
            row[3 * x + 1] = c.green;
            row[3 * x + 2] = c.red;
        }
        // Only odd widths leave a remainder: width 3 gives 10 bytes, and the padding byte at index
        // 9 repeats index 6, the last pixel's blue. Filling it keeps uninitialised buffer memory
        // out of the output.
        if (rowBytes % 3 != 0) row[rowBytes - 1] = row[rowBytes - 4];
        if (!writeBytes(stream, row, (RwUInt32)rowBytes)) return FALSE;
    }
    return TRUE;
}

inline RwInt32 fileDepthOf(const RwImage *image) { return image->depth == 8 ? 8 : 24; }

RwBool writeRASHeader(RwStream *stream, const RwImage *image, RwInt32 fileDepth, RwInt32 rowBytes) {
    RwUInt8 header[rasHeaderSize];
    writeBE32(header, rasMagic);
    writeBE32(header + 4, (RwUInt32)image->width);
    writeBE32(header + 8, (RwUInt32)image->height);
    writeBE32(header + 12, (RwUInt32)fileDepth);
    // The product cannot wrap, because storedRowBytes has already bounded it by INT32_MAX.
    writeBE32(header + 16, (RwUInt32)rowBytes * (RwUInt32)image->height);
    writeBE32(header + 20, rasSTANDARD);
    writeBE32(header + 24, rasRGBMAP);
    // 768 is three planes of 256 entries, exactly what rwImageWriteRAS8 emits next. A 24-bit file
    // announces a map of length zero.
    writeBE32(header + 28, fileDepth == 8 ? 768 : 0);
    return writeBytes(stream, header, sizeof header);
}

// Relies on RwImageWriteRAS having checked the size: a storedRowBytes result of -1 would otherwise
// reach the allocation.
RwBool encodeRAS(RwStream *stream, const RwImage *image) {
    const RwInt32 fileDepth = fileDepthOf(image);
    const RwInt32 rowBytes = storedRowBytes(fileDepth, image->width, image->height);
    RwUInt8 *row = (RwUInt8 *)RwMalloc((size_t)rowBytes);
    if (row == nullptr) {
        RWERRORID(rwID_IMAGEMODULE, E_RW_NOMEM, rowBytes);
        return FALSE;
    }
    // The && chain stops at the first failed write, and the row buffer is freed on either outcome.
    const RwBool written =
        writeRASHeader(stream, image, fileDepth, rowBytes) &&
        (fileDepth == 8 ? rwImageWriteRAS8(stream, image, row, rowBytes)
                        : rwImageWriteRAS32(stream, image, row, rowBytes));
    RwFree(row);
    return written;
}

}  // namespace

RwImage *RwImageReadRAS(const RwChar *imageName) {
    RWAPIFUNCTION();
    return _rwImageReadFile(imageName, readRASStream);
}

RwImage *RwImageWriteRAS(RwImage *image, const RwChar *imageName) {
    RWAPIFUNCTION();
    if (!_rwImageCheckWritable(image, imageName)) return nullptr;
    // Other depths must be stopped here, since fileDepthOf would treat anything but 8 as 32-bit
    // pixels.
    if (image->depth != 8 && image->depth != 32) {
        RWERRORID(rwID_IMAGEMODULE, E_RW_INVIMAGEDEPTH);
        return nullptr;
    }
    if (storedRowBytes(fileDepthOf(image), image->width, image->height) < 0) {
        RWERRORID(rwID_IMAGEMODULE, E_RW_INVIMAGESIZE);
        return nullptr;
    }
    return _rwImageWriteFile(image, imageName, encodeRAS);
}
