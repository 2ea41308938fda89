// Windows bitmap files: the reader (1, 4, 8 and 24 bits a pixel, plain or
// 8-bit run-length rows) and the 24-bit writer.
#include <cstring>

#include "image.h"
#include "rwchunk.h"
#include "rwerror.h"
#include "rwstream.h"

namespace {

// The header after its size field, up to the largest header accepted.
constexpr RwInt32 headerAreaSize = 1024;
constexpr RwInt32 coreHeaderSize = 12;
constexpr RwInt32 infoHeaderSize = 40;
constexpr RwUInt32 fileHeaderSize = 14;
constexpr RwInt32 maxColours = 256;

enum BMPCompression : RwUInt32 { bmpRGB = 0, bmpRLE8 = 1, bmpRLE4 = 2 };

// What the reader takes from the headers.
struct BMPInfo {
    RwUInt32 pixelOffset;
    RwInt32 headerSize;
    RwInt32 width;
    RwInt32 height;
    RwInt32 bits;
    RwUInt32 compression;
    RwInt32 colours;
};

inline bool readExactly(RwStream *stream, void *buffer, RwUInt32 length) {
    return RwStreamRead(stream, buffer, length) == length;
}

// Reads the file header and the bitmap header; FALSE on a short read, a
// wrong signature (no error) or a header the reader cannot take.
RwBool readHeaders(RwStream *stream, BMPInfo *info) {
    RwUInt8 file[18];
    if (!readExactly(stream, file, 4) || file[0] != 'B' || file[1] != 'M') return FALSE;
    if (!readExactly(stream, file + 4, 14)) return FALSE;
    info->pixelOffset = rwLittleEndianGet32(file + 10);
    const RwUInt32 headerSize = rwLittleEndianGet32(file + 14);
    // 12 is the core header; 40 and above the information header and its
    // longer successors, whose extra fields are not needed.
    if (headerSize != (RwUInt32)coreHeaderSize &&
        (headerSize < (RwUInt32)infoHeaderSize || headerSize > (RwUInt32)headerAreaSize + 4)) {
        RWERRORID(rwID_IMAGEMODULE, E_RW_INVIMAGEFORMAT);
        return FALSE;
    }
    info->headerSize = (RwInt32)headerSize;
    RwUInt8 header[headerAreaSize];
    if (!readExactly(stream, header, headerSize - 4)) return FALSE;
    if (headerSize == (RwUInt32)coreHeaderSize) {
        info->width = (RwInt16)rwLittleEndianGet16(header);
        info->height = (RwInt16)rwLittleEndianGet16(header + 2);
        info->bits = rwLittleEndianGet16(header + 6);
        info->compression = bmpRGB;
        info->colours = info->bits <= 8 ? 1 << info->bits : 0;
    } else {
        info->width = (RwInt32)rwLittleEndianGet32(header);
        info->height = (RwInt32)rwLittleEndianGet32(header + 4);
        info->bits = rwLittleEndianGet16(header + 10);
        info->compression = rwLittleEndianGet32(header + 12);
        const RwUInt32 used = rwLittleEndianGet32(header + 28);
        const RwInt32 all = info->bits <= 8 ? 1 << info->bits : 0;
        info->colours = used >= 1 && used <= (RwUInt32)all ? (RwInt32)used : all;
    }
    if (info->bits != 1 && info->bits != 4 && info->bits != 8 && info->bits != 24) {
        RWERRORID(rwID_IMAGEMODULE, E_RW_INVIMAGEFORMAT);
        return FALSE;
    }
    if (info->compression == bmpRLE4 ||
        (info->bits < 24 && info->compression != bmpRGB && info->compression != bmpRLE8)) {
        RWERRORID(rwID_IMAGEMODULE, E_RW_INVIMAGEFORMAT);
        return FALSE;
    }
    if (info->colours > maxColours) info->colours = maxColours;
    return TRUE;
}

// Bytes of one stored row: the row's bits rounded up to whole 32-bit words;
// -1 when the size is not positive or the image's bytes overflow.
RwInt32 storedRowBytes(RwInt32 bits, RwInt32 width, RwInt32 height) {
    if (width <= 0 || height <= 0) return -1;
    const RwInt64 row = (((RwInt64)bits * width + 7) / 8 + 3) & ~(RwInt64)3;
    // The 32-bit image's block bounds every byte count that follows.
    if (row > INT32_MAX || (RwInt64)width * 4 > INT32_MAX) return -1;
    if (row * height > INT32_MAX || (RwInt64)width * 4 * height > INT32_MAX) return -1;
    return (RwInt32)row;
}

// Colour table into the palette: blue, green, red (and a reserved byte
// after an information header).
RwBool readColourTable(RwStream *stream, const BMPInfo *info, RwRGBA *palette) {
    const RwInt32 entryBytes = info->headerSize == coreHeaderSize ? 3 : 4;
    RwUInt8 table[maxColours * 4];
    if (info->colours == 0) return TRUE;
    if (!readExactly(stream, table, (RwUInt32)(info->colours * entryBytes))) return FALSE;
    for (RwInt32 i = 0; i < info->colours; ++i) {
        const RwUInt8 *e = table + i * entryBytes;
        palette[i] = {e[2], e[1], e[0], 255};
    }
    return TRUE;
}

// One row of 8-bit run-length data into `row` (`length` bytes, zeroed once
// by the caller and kept between rows). FALSE on a short read, a position
// jump, or a run or literal that would pass the end of the row.
RwBool decodeRLE8Row(RwStream *stream, RwUInt8 *row, RwInt32 length, RwBool *endOfPicture) {
    RwInt32 position = 0;
    for (;;) {
        RwUInt8 pair[2];
        if (!readExactly(stream, pair, 2)) return FALSE;
        const RwInt32 count = pair[0];
        const RwInt32 value = pair[1];
        if (count != 0) {
            if (count > length - position) return FALSE;
            std::memset(row + position, value, (size_t)count);
            position += count;
        } else if (value == 0) {
            return TRUE;
        } else if (value == 1) {
            *endOfPicture = TRUE;
            return TRUE;
        } else if (value == 2) {
            return FALSE;
        } else {
            if (value > length - position) return FALSE;
            if (!readExactly(stream, row + position, (RwUInt32)value)) return FALSE;
            position += value;
            if (value & 1) {
                RwUInt8 pad;
                if (!readExactly(stream, &pad, 1)) return FALSE;
            }
        }
    }
}

RwBool readPixels(RwStream *stream, const BMPInfo *info, RwImage *image, RwUInt8 *row,
                  RwInt32 rowBytes) {
    if (info->compression == bmpRGB || info->bits == 24) {
        for (RwInt32 y = 0; y < info->height; ++y) {
            if (!readExactly(stream, row, (RwUInt32)rowBytes)) return FALSE;
            rwImageSetSpan(image, info->height - 1 - y, row, info->bits, 0);
        }
        return TRUE;
    }
    RwBool endOfPicture = FALSE;
    RwInt32 y = 0;
    for (; y < info->height && !endOfPicture; ++y) {
        if (!decodeRLE8Row(stream, row, rowBytes, &endOfPicture)) return FALSE;
        rwImageSetSpan(image, info->height - 1 - y, row, info->bits, 1);
    }
    // Rows a picture that ends early leaves out (the top ones) are index 0
    // rather than whatever the allocation held.
    std::memset(image->cpPixels, 0, (size_t)(info->height - y) * (size_t)image->stride);
    return TRUE;
}

RwImage *readBMPStream(RwStream *stream) {
    BMPInfo info;
    if (!readHeaders(stream, &info)) return nullptr;
    const RwInt32 rowBytes = storedRowBytes(info.bits, info.width, info.height);
    if (rowBytes < 0) {
        RWERRORID(rwID_IMAGEMODULE, E_RW_INVIMAGESIZE);
        return nullptr;
    }
    // Plain rows start at the pixel offset and fill the rest of the file.
    const RwUInt32 headerBytes = fileHeaderSize + (RwUInt32)info.headerSize;
    const RwInt64 gap = info.pixelOffset > headerBytes ? info.pixelOffset - headerBytes : 0;
    const RwInt64 storedBytes =
        info.compression == bmpRLE8 ? -1 : gap + (RwInt64)rowBytes * (RwInt64)info.height;
    if (!_rwImageFileSizeAccepted(stream, info.width, info.height, storedBytes)) return nullptr;
    RwImage *image = RwImageCreate(info.width, info.height, info.bits == 24 ? 32 : 8);
    if (image == nullptr) return nullptr;
    if (RwImageAllocatePixels(image) == nullptr) {
        RwImageDestroy(image);
        return nullptr;
    }
    RwUInt32 consumed = fileHeaderSize + (RwUInt32)info.headerSize;
    if (info.bits < 24) {
        // Entries the table does not give stay black.
        std::memset(image->palette, 0, 256 * sizeof(RwRGBA));
        for (int i = 0; i < 256; ++i) image->palette[i].alpha = 255;
        if (!readColourTable(stream, &info, image->palette)) {
            RwImageDestroy(image);
            return nullptr;
        }
        consumed += (RwUInt32)(info.colours * (info.headerSize == coreHeaderSize ? 3 : 4));
    }
    if (info.pixelOffset < consumed) {
        RWERRORID(rwID_IMAGEMODULE, E_RW_INVIMAGEFORMAT);
        RwImageDestroy(image);
        return nullptr;
    }
    if (info.pixelOffset > consumed && RwStreamSkip(stream, info.pixelOffset - consumed) == nullptr) {
        RwImageDestroy(image);
        return nullptr;
    }
    RwUInt8 *row = (RwUInt8 *)RwCalloc(1, (size_t)rowBytes);
    if (row == nullptr) {
        RWERRORID(rwID_IMAGEMODULE, E_RW_NOMEM, rowBytes);
        RwImageDestroy(image);
        return nullptr;
    }
    const RwBool read = readPixels(stream, &info, image, row, rowBytes);
    RwFree(row);
    if (!read) {
        RwImageDestroy(image);
        return nullptr;
    }
    return image;
}

// ---- Writer ---------------------------------------------------------------

enum BMPHeaderKind : RwInt32 { bmpINFOHEADER = 1, bmpCOREHEADER = 2 };

RwInt32 BMPlenfileheader(RwInt32 kind) {
    if (kind == bmpINFOHEADER || kind == bmpCOREHEADER) return (RwInt32)fileHeaderSize;
    RWMESSAGE("error - BMPlenfileheader");
    return 0;
}

RwInt32 BMPleninfoheader(RwInt32 kind) {
    if (kind == bmpINFOHEADER) return infoHeaderSize;
    if (kind == bmpCOREHEADER) return coreHeaderSize;
    RWMESSAGE("error - BMPleninfoheader");
    return 0;
}

// The writer puts out no colour table.
RwInt32 BMPlenrgbtable(RwInt32 /*kind*/, RwInt32 /*bits*/) { return 0; }

RwInt64 BMPlenline(RwInt32 kind, RwInt32 bits, RwInt32 width) {
    if (kind != bmpINFOHEADER && kind != bmpCOREHEADER) {
        RWMESSAGE("error - BMPlenline");
        return 0;
    }
    return ((RwInt64)width * bits + 31) / 32 * 4;
}

RwInt64 BMPlenbits(RwInt32 kind, RwInt32 bits, RwInt32 width, RwInt32 height) {
    return BMPlenline(kind, bits, width) * height;
}

RwInt32 BMPoffbits(RwInt32 kind, RwInt32 bits) {
    return BMPlenfileheader(kind) + BMPleninfoheader(kind) + BMPlenrgbtable(kind, bits);
}

RwInt64 BMPlenfile(RwInt32 kind, RwInt32 bits, RwInt32 width, RwInt32 height) {
    return BMPoffbits(kind, bits) + BMPlenbits(kind, bits, width, height);
}

// Writes `length` bytes (none for 0); FALSE when the stream refuses.
inline RwBool writeBytes(RwStream *stream, const void *bytes, RwUInt32 length) {
    return length == 0 || RwStreamWrite(stream, bytes, length) != nullptr;
}

RwBool BMPwritefileheader(RwStream *stream, RwInt32 kind, RwInt32 bits, RwInt32 width,
                          RwInt32 height) {
    RwUInt8 header[fileHeaderSize];
    header[0] = 'B';
    header[1] = 'M';
    rwLittleEndianPut32(header + 2, (RwUInt32)BMPlenfile(kind, bits, width, height));
    rwLittleEndianPut16(header + 6, 0);
    rwLittleEndianPut16(header + 8, 0);
    rwLittleEndianPut32(header + 10, (RwUInt32)BMPoffbits(kind, bits));
    return writeBytes(stream, header, sizeof header);
}

// Returns the bytes written, or -1 when the write fails.
RwInt32 BMPwriteinfoheader(RwStream *stream, RwInt32 kind, RwInt32 bits, RwInt32 width,
                           RwInt32 height) {
    RwUInt8 header[infoHeaderSize] = {};
    RwInt32 length = 0;
    if (kind == bmpINFOHEADER) {
        rwLittleEndianPut32(header, infoHeaderSize);
        rwLittleEndianPut32(header + 4, (RwUInt32)width);
        rwLittleEndianPut32(header + 8, (RwUInt32)height);
        rwLittleEndianPut16(header + 12, 1);
        rwLittleEndianPut16(header + 14, (RwUInt16)bits);
        // Compression, image size, resolutions and colour counts stay 0.
        length = infoHeaderSize;
    } else if (kind == bmpCOREHEADER) {
        rwLittleEndianPut32(header, coreHeaderSize);
        rwLittleEndianPut16(header + 4, (RwUInt16)width);
        rwLittleEndianPut16(header + 6, (RwUInt16)height);
        rwLittleEndianPut16(header + 8, 1);
        rwLittleEndianPut16(header + 10, (RwUInt16)bits);
        length = coreHeaderSize;
    } else {
        RWMESSAGE("error - BMPwriteinfoheader");
        return 0;
    }
    return writeBytes(stream, header, (RwUInt32)length) ? length : -1;
}

// One image row as blue, green, red bytes padded with zeros to `length`.
RwBool BMPwriterow(RwStream *stream, const RwImage *image, RwInt32 y, RwUInt8 *row,
                   RwInt32 length) {
    const RwUInt8 *in = image->cpPixels + (ptrdiff_t)y * image->stride;
    for (RwInt32 x = 0; x < image->width; ++x) {
        const RwRGBA c = image->depth == 8
                             ? image->palette[in[x]]
                             : *(const RwRGBA *)(static_cast<const void *>(in + 4 * x));
        row[3 * x] = c.blue;
        row[3 * x + 1] = c.green;
        row[3 * x + 2] = c.red;
    }
    std::memset(row + 3 * image->width, 0, (size_t)(length - 3 * image->width));
    return writeBytes(stream, row, (RwUInt32)length);
}

// Rows bottom first; returns the bytes written, -1 on failure.
RwInt64 BMPwritebits(RwStream *stream, const RwImage *image, RwInt32 kind, RwInt32 bits) {
    if (bits < 24) return -1;
    const RwInt32 length = (RwInt32)BMPlenline(kind, bits, image->width);
    RwUInt8 *row = (RwUInt8 *)RwMalloc(length > 0 ? (size_t)length : 1);
    if (row == nullptr) {
        RWERRORID(rwID_IMAGEMODULE, E_RW_NOMEM, length);
        return -1;
    }
    RwInt64 written = 0;
    for (RwInt32 y = image->height - 1; y >= 0; --y) {
        if (!BMPwriterow(stream, image, y, row, length)) {
            RwFree(row);
            return -1;
        }
        written += length;
    }
    RwFree(row);
    return written;
}

// The whole file; FALSE when any part fails to be written.
RwBool BMPEncode(RwStream *stream, const RwImage *image) {
    const RwInt32 kind = bmpINFOHEADER;
    const RwInt32 bits = 24;
    RWMESSAGE(_rwDebugFormat("error - Using %d bits per pixel", bits));
    if (!BMPwritefileheader(stream, kind, bits, image->width, image->height)) return FALSE;
    const RwInt32 infoLength = BMPwriteinfoheader(stream, kind, bits, image->width, image->height);
    if (infoLength < 0) return FALSE;
    if ((RwInt32)fileHeaderSize + infoLength != BMPleninfoheader(kind) + BMPlenfileheader(kind)) {
        RWMESSAGE("error - BMPEncode");
    }
    const RwInt64 written = BMPwritebits(stream, image, kind, bits);
    if (written < 0) return FALSE;
    if (written + fileHeaderSize + infoLength !=
        BMPlenbits(kind, bits, image->width, image->height) + BMPoffbits(kind, bits)) {
        RWMESSAGE("error - BMPEncode");
    }
    return TRUE;
}

}  // namespace

RwImage *RwImageReadBMP(const RwChar *imageName) {
    RWAPIFUNCTION();
    return _rwImageReadFile(imageName, readBMPStream);
}

RwImage *RwImageWriteBMP(RwImage *image, const RwChar *imageName) {
    RWAPIFUNCTION();
    if (!_rwImageCheckWritable(image, imageName)) return nullptr;
    // The file's sizes are 32-bit and its width and height signed.
    if (image->width < 0 || image->height < 0 ||
        BMPlenfile(bmpINFOHEADER, 24, image->width, image->height) > INT32_MAX) {
        RWERRORID(rwID_IMAGEMODULE, E_RW_INVIMAGESIZE);
        return nullptr;
    }
    return _rwImageWriteFile(image, imageName, BMPEncode);
}
