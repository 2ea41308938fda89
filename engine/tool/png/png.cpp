// The PNG image reader over libpng. libpng reports errors by long jump back
// into decodePNG: nothing between that function and libpng may own an
// object with a destructor, and what the error path frees is kept in
// volatile storage.
#include <png.h>

#include <csetjmp>

#include "rtpng.h"

namespace {

png_voidp _rwPNGMalloc(png_structp /*png*/, png_alloc_size_t size) {
    return RwOsGetMemoryInterface()->rwmalloc(size);
}

void _rwPNGFree(png_structp /*png*/, png_voidp memory) {
    RwOsGetMemoryInterface()->rwfree(memory);
}

// libpng asks for exactly `length` bytes; a short read is a libpng error.
void _rwPNGRead(png_structp png, png_bytep destination, size_t length) {
    RwStream *stream = (RwStream *)png_get_io_ptr(png);
    if (stream == nullptr) png_error(png, "No stream to read from");
    while (length > 0) {
        const RwUInt32 part = length > 0x40000000u ? 0x40000000u : (RwUInt32)length;
        if (RwStreamRead(stream, destination, part) != part) png_error(png, "Read Error");
        destination += part;
        length -= part;
    }
}

void pngErrorMessage(png_structp png, png_const_charp message) {
    _rwDebugMessage(rwDEBUGMESSAGE, RWFILENAME, __LINE__, "RwImageReadPNG", message);
    png_longjmp(png, 1);
}

// Warnings (unknown chunks, odd profiles) do not stop a read.
void pngWarningDropped(png_structp, png_const_charp) {}

// What the error path releases.
struct PNGReadState {
    RwImage *volatile image;
    png_bytep *volatile rows;
};

// Palette of an 8-bit image: a grey ramp, then the file's colours and
// transparency.
void setPalette(png_structp png, png_infop info, int colourType, int bitDepth, RwRGBA *palette) {
    for (int i = 0; i < 256; ++i) palette[i] = {(RwUInt8)i, (RwUInt8)i, (RwUInt8)i, 255};
    png_colorp colours = nullptr;
    int numColours = 0;
    if (png_get_valid(png, info, PNG_INFO_PLTE) &&
        png_get_PLTE(png, info, &colours, &numColours) != 0 && colours != nullptr) {
        for (int i = 0; i < numColours && i < 256; ++i) {
            palette[i].red = colours[i].red;
            palette[i].green = colours[i].green;
            palette[i].blue = colours[i].blue;
        }
    }
    png_bytep alphas = nullptr;
    int numAlphas = 0;
    png_color_16p transparent = nullptr;
    if (!png_get_valid(png, info, PNG_INFO_tRNS) ||
        png_get_tRNS(png, info, &alphas, &numAlphas, &transparent) == 0) {
        return;
    }
    if (colourType == PNG_COLOR_TYPE_PALETTE) {
        for (int i = 0; alphas != nullptr && i < numAlphas && i < 256; ++i) palette[i].alpha = alphas[i];
    } else if (transparent != nullptr) {
        // A grey file names one transparent level in its own bit depth;
        // the pixels arrive scaled to 8 bits (16-bit levels keep their
        // high byte).
        const unsigned level = transparent->gray;
        if (bitDepth == 16) {
            palette[level >> 8].alpha = 0;
        } else if (level < (1u << bitDepth)) {
            palette[level * 255u / ((1u << bitDepth) - 1u)].alpha = 0;
        }
    }
}

// Everything after the error return point; FALSE on a failure that is not
// libpng's (libpng's come back by long jump).
RwBool readPNGBody(png_structp png, png_infop info, PNGReadState *state) {
    png_read_info(png, info);
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colourType = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colourType, nullptr, nullptr, nullptr);
    png_set_strip_16(png);
    RwInt32 depth = 32;
    switch (colourType) {
    case PNG_COLOR_TYPE_GRAY:
        depth = 8;
        // Only the samples: expanding the transparency chunk as well would
        // add an alpha channel the 8-bit rows have no room for.
        if (bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
        break;
    case PNG_COLOR_TYPE_PALETTE:
        depth = 8;
        if (bitDepth < 8) png_set_packing(png);
        break;
    case PNG_COLOR_TYPE_RGB: png_set_filler(png, 0xFF, PNG_FILLER_AFTER); break;
    case PNG_COLOR_TYPE_GRAY_ALPHA: png_set_gray_to_rgb(png); break;
    case PNG_COLOR_TYPE_RGB_ALPHA: break;
    default: return FALSE;
    }
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // The rows are sized from what libpng hands back after its transforms;
    // a layout other than the image's is refused rather than overrun.
    const png_byte channels = depth == 8 ? 1 : 4;
    if (width > INT32_MAX || height > INT32_MAX || png_get_bit_depth(png, info) != 8 ||
        png_get_channels(png, info) != channels ||
        png_get_rowbytes(png, info) != (size_t)width * channels) {
        return FALSE;
    }
    // Compressed rows say nothing of their size until they are inflated.
    if (!_rwImageFileSizeAccepted((RwStream *)png_get_io_ptr(png), (RwInt32)width,
                                  (RwInt32)height, -1)) {
        return FALSE;
    }
    RwImage *image = RwImageCreate((RwInt32)width, (RwInt32)height, depth);
    if (image == nullptr) return FALSE;
    state->image = image;
    if (RwImageAllocatePixels(image) == nullptr) return FALSE;
    png_bytep *rows = (png_bytep *)_rwPNGMalloc(png, (size_t)height * sizeof(png_bytep));
    if (rows == nullptr) {
        RWERRORID(rwID_PNGTOOLKIT, E_RW_NOMEM, (RwInt32)(height * sizeof(png_bytep)));
        return FALSE;
    }
    state->rows = rows;
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = image->cpPixels + (size_t)y * image->stride;
    if (depth == 8) setPalette(png, info, colourType, bitDepth, image->palette);
    png_read_image(png, rows);
    png_read_end(png, nullptr);
    return TRUE;
}

RwImage *decodePNG(RwStream *stream) {
    png_structp png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, nullptr, pngErrorMessage,
                                               pngWarningDropped, nullptr, _rwPNGMalloc,
                                               _rwPNGFree);
    if (png == nullptr) return nullptr;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return nullptr;
    }
    PNGReadState state = {nullptr, nullptr};
    volatile RwBool read = FALSE;
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_set_read_fn(png, stream, _rwPNGRead);
        read = readPNGBody(png, info, &state);
    }
    RwImage *image = state.image;
    if (state.rows != nullptr) _rwPNGFree(png, state.rows);
    png_destroy_read_struct(&png, &info, nullptr);
    if (!read && image != nullptr) {
        RwImageDestroy(image);
        image = nullptr;
    }
    return image;
}

}  // namespace

RwImage *RwImageReadPNG(const RwChar *imageName) {
    RWAPIFUNCTION();
    return _rwImageReadFile(imageName, decodePNG);
}
