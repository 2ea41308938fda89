// Writes the small PNG files the reader's tests and fuzz corpus start from,
// one per layout the reader has to take: palettes of 1 to 8 bits, grey of
// 1 to 16 bits, grey with alpha, RGB and RGBA of 8 and 16 bits,
// transparency chunks, interlacing, and two damaged files.
//   pnggen OUTPUT_FOLDER
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// One output file, described by data and a formula for its pixels. The table in main fills the
// fields by position, so their order matters. For palette layouts a sample is an index into the
// palette. The sample functions are plain pointers, so the lambdas given for them cannot capture
// anything.
struct Layout {
    const char *name;
    int width, height, bitDepth, colourType;
    bool interlaced;
    std::vector<png_color> palette;
    std::vector<png_byte> alphas;  // tRNS of a palette
    int transparentGrey;           // tRNS of grey, -1: none
    // Sample value of channel c of pixel (x, y), within the bit depth.
    unsigned (*sample)(int x, int y, int c);
};

// libpng requires that an error handler does not return. Ending the process here meets that rule,
// and encode therefore needs no setjmp and no clean-up path.
void failWrite(png_structp, png_const_charp message) {
    std::fprintf(stderr, "pnggen: %s\n", message);
    std::exit(1);
}

// The io pointer is the string that encode registered with png_set_write_fn. libpng calls this
// many times per file, and the pieces arrive in file order.
void appendBytes(png_structp png, png_bytep data, size_t length) {
    auto *out = (std::string *)png_get_io_ptr(png);
    out->append((const char *)data, length);
}

void flushNothing(png_structp) {}

// The default covers grey and palette files, which both store a single sample per pixel.
int channelsOf(int colourType) {
    switch (colourType) {
    case PNG_COLOR_TYPE_RGB: return 3;
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
    default: return 1;
    }
}

// Packs the samples of one row at the layout's bit depth, big-endian.
std::vector<png_byte> packRow(const Layout &l, int y) {
    const int channels = channelsOf(l.colourType);
    // Rows are rounded up to whole bytes: seven pixels of 2 bits are 14 bits and take 2 bytes. The
    // bytes start at zero because the packing below ORs samples into them.
    const size_t bits = (size_t)l.width * channels * l.bitDepth;
    std::vector<png_byte> row((bits + 7) / 8, 0);
    size_t at = 0;
    for (int x = 0; x < l.width; ++x) {
        for (int c = 0; c < channels; ++c, at += (size_t)l.bitDepth) {
            const unsigned v = l.sample(x, y, c);
            if (l.bitDepth == 16) {
                // Sixteen-bit samples start on a byte boundary, as the bit position moves in steps
                // of 16, so they can be assigned whole with the high byte first.
                row[at / 8] = (png_byte)(v >> 8);
                row[at / 8 + 1] = (png_byte)v;
            } else {
                // The first pixel takes the highest bits. At depth 2, pixel 1 starts at bit 2 and
                // is shifted by 8 - 2 - 2 = 4, so the samples 0, 1, 2, 3 pack to 0x1B. A sample
                // wider than the depth would spill into its neighbour.
                row[at / 8] |= (png_byte)(v << (8 - l.bitDepth - at % 8));
            }
        }
    }
    return row;
}

// Builds the complete PNG in memory, which lets main damage the bytes before saving them. The
// string must stay in place until libpng has finished, since libpng holds its address.
std::string encode(const Layout &l) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, failWrite, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, appendBytes, flushNothing);
    png_set_IHDR(png, info, (png_uint_32)l.width, (png_uint_32)l.height, l.bitDepth, l.colourType,
                 l.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!l.palette.empty()) png_set_PLTE(png, info, l.palette.data(), (int)l.palette.size());
    // A palette may have fewer alphas than colours, and the colours left over count as opaque.
    // Alphas take precedence: transparentGrey is looked at only when there are none.
    if (!l.alphas.empty()) {
        png_set_tRNS(png, info, l.alphas.data(), (int)l.alphas.size(), nullptr);
    } else if (l.transparentGrey >= 0) {
        png_color_16 grey = {};
        grey.gray = (png_uint_16)l.transparentGrey;
        // RGB files take their transparent colour from the other three fields, so the same level
        // serves them too: 9 in rgb_trns.png names the colour (9, 9, 9).
        grey.red = grey.green = grey.blue = grey.gray;
        png_set_tRNS(png, info, nullptr, 0, &grey);
    }
    std::vector<std::vector<png_byte>> rows;
    std::vector<png_bytep> pointers;
    for (int y = 0; y < l.height; ++y) rows.push_back(packRow(l, y));
    // libpng keeps only the pointers, while rows owns the bytes. Both vectors have to live until
    // png_write_png returns.
    for (auto &r : rows) pointers.push_back(r.data());
    png_set_rows(png, info, pointers.data());
    // Writes header, image data and end chunk in one call. Interlaced layouts also pass full rows,
    // and libpng picks the pixels of each pass out of them.
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// The folder must already exist, as fopen does not create it. Binary mode keeps newline
// translation away from the bytes, and a short write ends the program just like a failed open.
void save(const std::string &folder, const char *name, const std::string &bytes) {
    const std::string path = folder + "/" + name;
    FILE *f = std::fopen(path.c_str(), "wb");
    if (f == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
        std::fprintf(stderr, "pnggen: cannot write %s\n", path.c_str());
        std::exit(1);
    }
    std::fclose(f);
}

// The reader's tests repeat this formula, so a change here has to be made there as well. Colour
// 11, for example, is (176, 244, 33). Red fits a byte up to entry 15 and would wrap to 0 at entry
// 16.
std::vector<png_color> paletteOf(int n) {
    std::vector<png_color> p;
    for (int i = 0; i < n; ++i) p.push_back({(png_byte)(i * 16), (png_byte)(255 - i), (png_byte)(i * 3)});
    return p;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: pnggen OUTPUT_FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    // Expected pixels in the reader's tests are worked out from these formulas. In grey8.png, for
    // instance, x * 127 + (x == 2) gives 0, 127 and 255, so both ends of the range occur.
    const Layout layouts[] = {
        {"pal1.png", 8, 1, 1, PNG_COLOR_TYPE_PALETTE, false, paletteOf(2), {}, -1,
         [](int x, int, int) { return (unsigned)(x & 1); }},
        {"pal2.png", 4, 1, 2, PNG_COLOR_TYPE_PALETTE, false, paletteOf(4), {}, -1,
         [](int x, int, int) { return (unsigned)x; }},
        {"pal4.png", 16, 1, 4, PNG_COLOR_TYPE_PALETTE, false, paletteOf(16), {}, -1,
         [](int x, int, int) { return (unsigned)x; }},
        {"pal8.png", 3, 2, 8, PNG_COLOR_TYPE_PALETTE, false, paletteOf(16), {}, -1,
         [](int x, int y, int) { return (unsigned)(x * 5 + y); }},
        {"pal8_trns.png", 4, 1, 8, PNG_COLOR_TYPE_PALETTE, false, paletteOf(5), {0, 128, 255}, -1,
         [](int x, int, int) { return (unsigned)x; }},
        {"grey1.png", 8, 1, 1, PNG_COLOR_TYPE_GRAY, false, {}, {}, -1,
         [](int x, int, int) { return (unsigned)(x & 1); }},
        {"grey2.png", 4, 1, 2, PNG_COLOR_TYPE_GRAY, false, {}, {}, -1,
         [](int x, int, int) { return (unsigned)x; }},
        {"grey1_trns.png", 8, 1, 1, PNG_COLOR_TYPE_GRAY, false, {}, {}, 0,
         [](int x, int, int) { return (unsigned)(x & 1); }},
        {"grey4_trns.png", 16, 1, 4, PNG_COLOR_TYPE_GRAY, false, {}, {}, 5,
         [](int x, int, int) { return (unsigned)x; }},
        {"grey8.png", 3, 1, 8, PNG_COLOR_TYPE_GRAY, false, {}, {}, -1,
         [](int x, int, int) { return (unsigned)(x * 127 + (x == 2)); }},
        {"grey8_trns.png", 3, 1, 8, PNG_COLOR_TYPE_GRAY, false, {}, {}, 77,
         [](int x, int, int) { return (unsigned)(76 + x); }},
        {"grey16.png", 2, 1, 16, PNG_COLOR_TYPE_GRAY, false, {}, {}, -1,
         [](int x, int, int) { return x == 0 ? 0x1234u : 0xFFFFu; }},
        {"greyalpha.png", 2, 1, 8, PNG_COLOR_TYPE_GRAY_ALPHA, false, {}, {}, -1,
         [](int x, int, int c) { return (unsigned)(c == 0 ? 10 + 190 * x : 20 + 235 * x); }},
        {"rgb.png", 2, 2, 8, PNG_COLOR_TYPE_RGB, false, {}, {}, -1,
         [](int x, int y, int c) { return (unsigned)(c == 0 ? 100 * x : c == 1 ? 100 * y : 7); }},
        {"rgb_trns.png", 2, 1, 8, PNG_COLOR_TYPE_RGB, false, {}, {}, 9,
         [](int, int, int) { return 9u; }},
        {"rgba.png", 2, 1, 8, PNG_COLOR_TYPE_RGB_ALPHA, false, {}, {}, -1,
         [](int x, int, int c) { return (unsigned)(c * 60 + x); }},
        {"rgb16.png", 2, 1, 16, PNG_COLOR_TYPE_RGB, false, {}, {}, -1,
         [](int x, int, int c) { return (unsigned)(0x1234 + 0x4444 * c + 0x100 * x); }},
        {"rgba16.png", 1, 1, 16, PNG_COLOR_TYPE_RGB_ALPHA, false, {}, {}, -1,
         [](int, int, int c) { return (unsigned)(0x2000 * (c + 1)); }},
        {"interlaced.png", 5, 5, 8, PNG_COLOR_TYPE_RGB, true, {}, {}, -1,
         [](int x, int y, int c) { return (unsigned)(c == 0 ? 50 * x : c == 1 ? 50 * y : x + y); }},
        {"interlaced_grey2.png", 7, 3, 2, PNG_COLOR_TYPE_GRAY, true, {}, {}, -1,
         [](int x, int y, int) { return (unsigned)((x + y) & 3); }},
        {"big.png", 16, 16, 8, PNG_COLOR_TYPE_RGB, false, {}, {}, -1,
         [](int x, int y, int c) { return (unsigned)((x * 31 + y * 17 + c * 101) & 0xFF); }},
    };
    for (const Layout &l : layouts) {
        std::string bytes = encode(l);
        // big.png is only raw material for the two damaged files and is not saved whole. The 30
        // bytes cut off are the 12-byte end chunk, the 4-byte check sum of the image data and 14
        // bytes of the data itself.
        if (std::string(l.name) == "big.png") {
            // Cut inside the image data: the end chunk and the data's
            // last bytes are missing.
            save(folder, "truncated.png", bytes.substr(0, bytes.size() - 30));
            // A changed header byte no longer matches the header's CRC.
            bytes[20] ^= 0x01;
            // Offset 20 is the top byte of the height, so 16 turns into 16777232 while the stored
            // check sum still belongs to 16.
            save(folder, "bad_crc.png", bytes);
            continue;
        }
        save(folder, l.name, bytes);
    }
    return 0;
}
