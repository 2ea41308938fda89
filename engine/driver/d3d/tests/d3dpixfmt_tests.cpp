// Raster format codes of pixel formats.
#include <gtest/gtest.h>

#include "d3ddrv.h"

namespace {

struct FormatCase {
    const char *name;
    RwD3DPixelFormat format;  // flags, FourCC, bits, red, green, blue, alpha
    RwInt32 code;
};

const RwUInt32 A = rwD3DPFALPHAPIXELS;

const FormatCase formatCases[] = {
    {"565", {0, 0, 16, 0xF800, 0x07E0, 0x001F, 0}, 0x200},
    {"1555", {A, 0, 16, 0x7C00, 0x03E0, 0x001F, 0x8000}, 0x100},
    {"4444", {A, 0, 16, 0x0F00, 0x00F0, 0x000F, 0xF000}, 0x300},
    {"555 without alpha", {0, 0, 16, 0x7C00, 0x03E0, 0x001F, 0}, 0x700},
    {"888", {0, 0, 24, 0xFF0000, 0x00FF00, 0x0000FF, 0}, 0x600},
    {"other 24-bit", {0, 0, 24, 0xFF0000, 0x00FF00, 0x0000FE, 0}, 0x800},
    {"8888", {A, 0, 32, 0xFF0000, 0x00FF00, 0x0000FF, 0xFF000000}, 0x500},
    {"32-bit without alpha bits", {0, 0, 32, 0xFF0000, 0x00FF00, 0x0000FF, 0}, 0x900},
    {"8-bit palettised", {0x20, 0, 8, 0, 0, 0, 0}, 0x2600},
    {"4-bit palettised", {0x8, 0, 4, 0, 0, 0, 0}, 0x4600},
    {"FourCC DXT1", {0x4, 0x31545844, 0, 0, 0, 0, 0}, 0x31545844},
    {"12-bit count", {0, 0, 12, 0xF00, 0x0F0, 0x00F, 0}, 0},
    // A channel too wide for its digit of the key must not pass for 1555.
    {"17-bit alpha in 16 bits", {A, 0, 16, 0x7C00, 0x03E0, 0x001F, 0x1FFFF}, 0x700},
};

TEST(D3DPixelFormat, CodeFollowsDepthAndChannelBits) {
    for (const FormatCase &c : formatCases) {
        EXPECT_EQ(_rwD3DpixelFormatToRwFormat(&c.format), c.code) << c.name;
    }
}

}  // namespace
