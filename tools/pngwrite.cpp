// PNG pictures with alpha, written through libpng.
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

#include "contentrows.h"

namespace {

// Writes the rows through libpng; false when libpng gives up.
bool writeRows(png_structp png, png_infop info, FILE *file, RwInt32 width, RwInt32 height, png_bytepp rows) {
    // When libpng meets a fatal error it jumps back to this point, and setjmp then returns
    // nonzero. It must therefore precede the other libpng calls here. The jump runs no
    // destructors, which is why the vectors belong to the caller.
    if (setjmp(png_jmpbuf(png)) != 0) return false;
    png_init_io(png, file);
    png_set_IHDR(png, info, (png_uint_32)width, (png_uint_32)height, 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 6);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

RwBool kzWritePngFile(const RwChar *path, RwInt32 width, RwInt32 height,
                      RwRGBA (*pixel)(RwInt32 x, RwInt32 y, void *data), void *data) {
    if (width <= 0 || height <= 0) return FALSE;
    // Rows lie end to end, four bytes a pixel: in a picture 10 wide, pixel (2, 1) starts at (1 *
    // 10 + 2) * 4 = 48.
    std::vector<png_byte> pixels((size_t)width * (size_t)height * 4);
    for (RwInt32 y = 0; y < height; ++y) {
        for (RwInt32 x = 0; x < width; ++x) {
            const RwRGBA c = pixel(x, y, data);
            png_byte *p = &pixels[((size_t)y * (size_t)width + (size_t)x) * 4];
            p[0] = c.red;
            p[1] = c.green;
            p[2] = c.blue;
            p[3] = c.alpha;
        }
    }
    std::vector<png_bytep> rows((size_t)height);
    // These pointers lead into pixels, which must not be resized until the writing ends.
    for (RwInt32 y = 0; y < height; ++y) rows[(size_t)y] = &pixels[(size_t)y * (size_t)width * 4];
    FILE *file = std::fopen(path, "wb");
    if (file == nullptr) return FALSE;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    const bool written = png != nullptr && info != nullptr && writeRows(png, info, file, width, height, rows.data());
    png_destroy_write_struct(&png, &info);
    // Closing flushes what stdio still buffers, so a full disk may show only here; the result
    // counts as much as libpng's.
    const bool closed = std::fclose(file) == 0;
    return written && closed ? TRUE : FALSE;
}
