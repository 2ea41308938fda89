// The colour-keyed pixel converter.
//
// The colour-key thresholds only ever rise and are shared by the whole
// program, so only the last test raises them, and only at bit counts the
// other tests do not use.
#include <gtest/gtest.h>

#include "d3dconvert.h"

namespace {

const RwD3DPixelFormat format565 = {0, 0, 16, 0xF800, 0x07E0, 0x001F, 0};
const RwD3DPixelFormat format1555 = {rwD3DPFALPHAPIXELS, 0, 16, 0x7C00, 0x03E0, 0x001F, 0x8000};
const RwD3DPixelFormat format8888 = {rwD3DPFALPHAPIXELS, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000};

struct Colour {
    RwUInt8 r, g, b, a;
    bool operator==(const Colour &o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

std::ostream &operator<<(std::ostream &out, const Colour &c) {
    return out << "(" << (int)c.r << ", " << (int)c.g << ", " << (int)c.b << ", " << (int)c.a << ")";
}

Colour unconvert(RwUInt32 pixel) {
    Colour c = {1, 1, 1, 1};
    EXPECT_TRUE(D3DUnconvertPixel(&c.r, &c.g, &c.b, &c.a, pixel));
    return c;
}

TEST(D3DConvert, TopBitOfTheLowestRun) {
    struct Case {
        RwUInt32 mask;
        RwInt32 top;
    };
    const Case cases[] = {{0xF800, 15}, {0, 0},       {0x80000000, 31}, {0x0F0F, 3},
                          {0x1, 0},     {0x07E0, 10}, {0xFF000000, 31}, {0x00FF0000, 23}};
    for (const Case &c : cases) EXPECT_EQ(_TopBitPos(c.mask), c.top) << std::hex << c.mask;
}

// A colour and a pixel of a destination format that belong together.
struct PixelCase {
    const char *what;
    const RwD3DPixelFormat *format;
    Colour colour;
    RwUInt32 pixel;
};

// Pixels at the thresholds every program starts with.
const PixelCase convertCases[] = {
    // 565: red moves left by 8, green left by 3, blue right by 3.
    {"565 red", &format565, {0x80, 0, 0, 255}, 0x8000},
    {"565 green", &format565, {0, 0x80, 0, 255}, 0x0400},
    {"565 blue", &format565, {0, 0, 0x80, 255}, 0x0010},
    {"565 white", &format565, {255, 255, 255, 255}, 0xFFFF},
    // Opaque black is lifted to (8, 8, 8) so that it is not the key colour.
    {"565 opaque black", &format565, {0, 0, 0, 255}, 0x0841},
    {"565 opaque dark, one channel at its threshold", &format565, {8, 0, 0, 255}, 0x0800},
    {"565 transparent colour", &format565, {255, 128, 64, 127}, 0},
    // With alpha bits the transparent colour keeps its colour.
    {"1555 transparent red", &format1555, {0xF8, 0, 0, 0}, 0x7C00},
    {"1555 opaque red", &format1555, {0xF8, 0, 0, 255}, 0xFC00},
    {"1555 opaque black", &format1555, {0, 0, 0, 255}, 0x8421},
    {"8888 half alpha", &format8888, {16, 32, 48, 0x80}, 0x80102030},
    // Alpha formats lift opaque near-black too.
    {"8888 opaque near-black", &format8888, {1, 2, 3, 255}, 0xFF080808},
};

TEST(D3DConvert, ConvertsWithTheColourKeyRules) {
    for (const PixelCase &c : convertCases) {
        D3DSetUpForDepthConversion(c.format);
        EXPECT_EQ(D3DConvertPixel(c.colour.r, c.colour.g, c.colour.b, c.colour.a), c.pixel)
            << c.what;
    }
}

const PixelCase unconvertCases[] = {
    {"565 key colour", &format565, {0, 0, 0, 0}, 0},
    {"565 red", &format565, {0xF8, 0, 0, 255}, 0xF800},
    {"565 all", &format565, {0xF8, 0xFC, 0xF8, 255}, 0xFFFF},
    {"1555 without bit 15", &format1555, {0, 0, 0, 0}, 0x7FFF},
    {"1555 with bit 15", &format1555, {0xF8, 0, 0, 255}, 0xFC00},
    {"8888 alpha only", &format8888, {0, 0, 0, 255}, 0x01000000},
};

TEST(D3DConvert, UnconvertsOpaqueAndTransparentPixels) {
    for (const PixelCase &c : unconvertCases) {
        D3DSetUpForDepthConversion(c.format);
        EXPECT_EQ(unconvert(c.pixel), c.colour) << c.what;
    }
}

TEST(D3DConvert, FormatWithoutAlphaFlagIgnoresItsAlphaMask) {
    RwD3DPixelFormat noFlag = format1555;
    noFlag.flags = 0;
    D3DSetUpForDepthConversion(&noFlag);
    EXPECT_EQ(D3DConvertPixel(0xF8, 0, 0, 255), 0x7C00u);
    EXPECT_EQ(D3DConvertPixel(0xF8, 0, 0, 0), 0u) << "black is the key without alpha";
}

// Last in this file: raises thresholds for good.
TEST(D3DConvert, ThresholdsRisePerChannelBitCountAndNeverFall) {
    // 3-3-2: red and green have 3 bits, blue 2.
    const RwD3DPixelFormat format332 = {0, 0, 8, 0xE0, 0x1C, 0x03, 0};
    D3DSetUpForDepthConversion(&format332);
    D3DSetColorKeyThreshold(40, 30, 20);
    D3DSetColorKeyThreshold(10, 50, 10);  // only green rises
    EXPECT_EQ(_rwD3DColorKeyThreshold(0, 3), 40u);
    EXPECT_EQ(_rwD3DColorKeyThreshold(1, 3), 50u);
    EXPECT_EQ(_rwD3DColorKeyThreshold(2, 2), 20u);
    // Each table has its own entry per bit count.
    EXPECT_EQ(_rwD3DColorKeyThreshold(0, 2), 8u);
    EXPECT_EQ(_rwD3DColorKeyThreshold(2, 3), 8u);
    EXPECT_EQ(_rwD3DColorKeyThreshold(0, 5), 8u);
    // Opaque black on 3-3-2 is lifted to (40, 50, 20).
    EXPECT_EQ(D3DConvertPixel(0, 0, 0, 255), (40u & 0xE0) | ((50u >> 3) & 0x1C) | ((20u >> 6) & 3));
    // 565 still converts at its own bit counts.
    D3DSetUpForDepthConversion(&format565);
    EXPECT_EQ(D3DConvertPixel(0, 0, 0, 255), 0x0841u);

    // A 32-bit channel has no table entry: nothing is raised or lifted.
    const RwD3DPixelFormat wide = {0, 0, 32, 0xFFFFFFFF, 0, 0, 0};
    D3DSetUpForDepthConversion(&wide);
    D3DSetColorKeyThreshold(200, 200, 200);
    EXPECT_EQ(_rwD3DColorKeyThreshold(0, 31), 8u);
    EXPECT_EQ(_rwD3DColorKeyThreshold(0, 32), 0u);
    EXPECT_EQ(D3DConvertPixel(0, 0, 0, 255), 0u);
}

}  // namespace
