// Images into rasters on memory levels and back: conversion, the box
// filter of mip-map levels, palette matching, the alpha bleed and reading.
#include <gtest/gtest.h>

#include <string>

#include "d3dimage.h"
#include "d3dlevel_test.h"

namespace {

using kztest::DebugCapture;
using kztest::LevelRaster;
using kztest::LevelTest;
using kztest::TestImage;

// The casts let the tests pass plain int values; brace initialisation would reject the narrowing
// without them.
RwRGBA rgba(int r, int g, int b, int a) {
    return RwRGBA{(RwUInt8)r, (RwUInt8)g, (RwUInt8)b, (RwUInt8)a};
}

using D3DImageTest = LevelTest;

TEST_F(D3DImageTest, OneLevelConvertsEveryPixel) {
    struct Case {
        const char *what;
        RwD3DPixelFormat format;
        RwRGBA colour;
        // In 565 the colour 200, 100, 50 shrinks to 25, 25, 6, and 25 x 2048 + 25 x 32 + 6 is
        // 0xCB26. In 1555 it becomes 25, 12, 6 with the alpha bit clear, which is 0x6586. 565 has
        // no alpha bit, so a transparent pixel becomes 0 there.
        RwUInt32 pixel;
    } cases[] = {
        {"565", kztest::kFormat565, rgba(200, 100, 50, 255), 0xCB26},
        {"1555 transparent keeps its colour", kztest::kFormat1555, rgba(200, 100, 50, 0), 0x6586},
        {"888, three bytes", kztest::kFormat888, rgba(200, 100, 50, 255), 0xC86432},
        {"8888", kztest::kFormat8888, rgba(200, 100, 50, 255), 0xFFC86432},
        {"565 transparent is the key", kztest::kFormat565, rgba(200, 100, 50, 0), 0},
    };
    for (const Case &c : cases) {
        LevelRaster r(3, 2, c.format);
        // The fill marks every byte, so the padding check below can tell whether a row was written
        // too far.
        r.fill(0xEE);
        TestImage image = TestImage::TrueColour(3, 2, c.colour);
        ASSERT_TRUE(_rwD3DRasterSetImage(r.raster(), &image.image, 0)) << c.what;
        for (RwInt32 y = 0; y < 2; ++y) {
            for (RwInt32 x = 0; x < 3; ++x) EXPECT_EQ(r.pixel(0, x, y), c.pixel) << c.what;
        }
        // Locking the level supplies the pitch, and the raster must end up with it as its stride.
        EXPECT_EQ(r.raster()->stride, r.level(0)->level.pitch) << c.what;
        // Padding after the row is left alone.
        const RwD3DLockedLevel &l = r.level(0)->level;
        const RwInt32 rowBytes = 3 * (RwInt32)(c.format.bitCount / 8);
        // A row may fill the pitch exactly, and then there is no padding byte to look at.
        if (l.pitch > rowBytes) {
            EXPECT_EQ(l.pixels[rowBytes], 0xEE) << c.what;
        }
    }
}

TEST_F(D3DImageTest, PalettisedImagesGoThroughTheirPalette) {
    TestImage image = TestImage::Palettised(2, 2, 7);
    image.palette[7] = rgba(200, 100, 50, 255);
    LevelRaster r(2, 2, kztest::kFormat565);
    ASSERT_TRUE(_rwD3DRasterSetImage(r.raster(), &image.image, 0));
    // The same colour gives the same pixel as in the true colour test, so the palette lookup comes
    // before the conversion.
    EXPECT_EQ(r.pixel(0, 1, 1), 0xCB26u);
}

TEST_F(D3DImageTest, MipLevelsAreBoxFilteredFromTheWholeImage) {
    // Level 1 of a 2 x 2 image of reds 1, 2, 2, 2 is their truncated mean.
    TestImage image = TestImage::TrueColour(2, 2, rgba(2, 100, 0, 255));
    image.at(0, 0).red = 1;
    LevelRaster r(2, 2, kztest::kFormat8888, 2);
    ASSERT_TRUE(_rwD3DRasterSetImage(r.raster(), &image.image, 0));
    // Level 0 is a plain copy, so its first pixel keeps red 1.
    EXPECT_EQ(r.pixel(0, 0, 0), 0xFF016400u);
    // The reds add up to 7, and 7 / 4 truncates to 1. Rounding would give 2.
    EXPECT_EQ(r.pixel(1, 0, 0), 0xFF016400u);

    // A 64 x 32 texture has six levels, down to 2 x 1; a seventh is not
    // touched.
    TestImage big = TestImage::TrueColour(64, 32, rgba(255, 255, 255, 255));
    LevelRaster chain(64, 32, kztest::kFormat565, 7);
    // Zero differs from the white pixel 0xFFFF, so a level that was never written shows up.
    chain.fill(0);
    ASSERT_TRUE(_rwD3DRasterSetImage(chain.raster(), &big.image, 0));
    for (int level = 0; level < 6; ++level) EXPECT_EQ(chain.pixel(level, 0, 0), 0xFFFFu) << level;
    EXPECT_EQ(chain.pixel(5, 1, 0), 0xFFFFu);
    // The chain stops once the shorter side is 1. The spare seventh level is no error and keeps
    // its fill.
    EXPECT_EQ(chain.pixel(6, 0, 0), 0u);

    // A chain that ends early fails after writing what it has.
    LevelRaster shortChain(64, 32, kztest::kFormat565, 3);
    shortChain.fill(0);
    // Six levels are needed and three exist. The caller gets FALSE, yet the levels present hold
    // the image, so a failure does not mean an untouched raster.
    EXPECT_FALSE(_rwD3DRasterSetImage(shortChain.raster(), &big.image, 0));
    EXPECT_EQ(shortChain.pixel(2, 0, 0), 0xFFFFu);
}

TEST_F(D3DImageTest, LevelsAreWrittenWithinTheirOwnSize) {
    // The image is larger than the surface and its levels (8 x 4, 4 x 2,
    // 2 x 1 against 4 x 2, 2 x 1, 1 x 1): nothing is written past any level
    // (the sanitizers watch).
    TestImage image = TestImage::TrueColour(8, 4, rgba(255, 0, 0, 255));
    LevelRaster r(4, 2, kztest::kFormat565, 3);
    ASSERT_TRUE(_rwD3DRasterSetImage(r.raster(), &image.image, 0));
    EXPECT_EQ(r.pixel(2, 0, 0), 0xF800u);
    // A single level goes by another path than a chain, so the clipping is checked there as well,
    // with a surface smaller than the image both ways.
    LevelRaster one(3, 1, kztest::kFormat888);
    ASSERT_TRUE(_rwD3DRasterSetImage(one.raster(), &image.image, 0));
    EXPECT_EQ(one.pixel(0, 2, 0), 0xFF0000u);
}

TEST_F(D3DImageTest, TransparentPixelsTakeAVisibleNeighboursColour) {
    TestImage image = TestImage::TrueColour(3, 1, rgba(255, 0, 0, 255));
    // The middle pixel is transparent black between opaque red and opaque blue, so its result
    // shows which neighbour is preferred.
    image.at(1, 0) = rgba(0, 0, 0, 0);
    image.at(2, 0) = rgba(0, 0, 255, 255);
    LevelRaster r(3, 1, kztest::kFormat4444);
    ASSERT_TRUE(_rwD3DRasterSetImage(r.raster(), &image.image, 0));
    // The left neighbour wins. The pixel takes its colour bits but keeps alpha 0, so it stays
    // invisible; just the colour that filtering could blend in has changed.
    EXPECT_EQ(r.pixel(0, 1, 0), 0x0F00u) << "red, alpha 0";
    EXPECT_EQ(r.pixel(0, 2, 0), 0xF00Fu);

    // With no visible neighbour a pixel stays as converted.
    for (RwRGBA colour : {rgba(0, 0, 0, 0), rgba(32, 64, 96, 0)}) {
        TestImage lone = TestImage::TrueColour(1, 1, colour);
        LevelRaster single(1, 1, kztest::kFormat4444);
        ASSERT_TRUE(_rwD3DRasterSetImage(single.raster(), &lone.image, 0));
        // The top four bits of each channel are kept: 32, 64, 96 becomes 2, 4, 6, or 0x0246, with
        // alpha 0.
        EXPECT_EQ(single.pixel(0, 0, 0), (RwUInt32)((colour.red >> 4) << 8 |
                                                     (colour.green >> 4) << 4 | colour.blue >> 4));
    }

    // A column: the pixel below is used when left and right are transparent.
    TestImage column = TestImage::TrueColour(1, 2, rgba(0, 0, 0, 0));
    column.at(0, 1) = rgba(0, 255, 0, 255);
    LevelRaster tall(1, 2, kztest::kFormat1555);
    ASSERT_TRUE(_rwD3DRasterSetImage(tall.raster(), &column.image, 0));
    // 0x03E0 is full green, 31 x 32, with the alpha bit clear. In a column one pixel wide there is
    // no left or right neighbour to ask.
    EXPECT_EQ(tall.pixel(0, 0, 0), 0x03E0u);

    // Alpha above the low 16 bits: nothing is bled.
    TestImage wide = TestImage::TrueColour(2, 1, rgba(255, 0, 0, 255));
    wide.at(1, 0) = rgba(0, 0, 0, 0);
    LevelRaster deep(2, 1, kztest::kFormat8888);
    ASSERT_TRUE(_rwD3DRasterSetImage(deep.raster(), &wide.image, 0));
    // The alpha of this format sits in the top byte, so the pixel stays 0 beside its red
    // neighbour.
    EXPECT_EQ(deep.pixel(0, 1, 0), 0u);
}

TEST_F(D3DImageTest, PaletteMatching) {
    RwRGBA palette[4] = {rgba(0, 0, 0, 0), rgba(0, 0, 0, 0), rgba(10, 10, 10, 255),
                         rgba(0, 0, 0, 0)};
    // One bit for each palette entry, so 32 bytes cover 256 entries. The lowest bit of the first
    // byte is entry 0.
    RwUInt8 usage[32] = {0};
    usage[0] = 0x05;  // entries 0 and 2 in use
    // 30 x 100² + 59 x 100² + 11 x 100² = 1,000,000 exactly: matched.
    EXPECT_EQ(nearestPaletteColor(palette, rgba(110, 110, 110, 255), 4, usage), 2);
    // A match within the limit leaves the palette as it was.
    EXPECT_EQ(palette[1].alpha, 0);
    // One step farther: the first unused entry takes the colour.
    EXPECT_EQ(nearestPaletteColor(palette, rgba(111, 110, 110, 255), 4, usage), 1);
    EXPECT_EQ(palette[1].red, 111);
    EXPECT_EQ(palette[1].alpha, 255);
    // Equal distances: the lower index.
    RwRGBA twins[2] = {rgba(5, 5, 5, 5), rgba(5, 5, 5, 5)};
    EXPECT_EQ(nearestPaletteColor(twins, rgba(5, 5, 5, 5), 2, usage), 0);
    // Every entry used: the nearest after all.
    std::memset(usage, 0xFF, sizeof usage);
    // The step above left 111, 110, 110 here, which is closer to white than entry 2. Clearing it
    // makes entry 2 the nearest again.
    palette[1] = rgba(0, 0, 0, 0);
    // Entry 2 is far beyond the limit, but with no entry free it is the best that can be had, and
    // the palette is not changed.
    EXPECT_EQ(nearestPaletteColor(palette, rgba(255, 255, 255, 255), 4, usage), 2);
}

TEST_F(D3DImageTest, PalettisedRastersTakeIndicesAndPalette) {
    RwD3DPaletteEntry rasterPalette[256] = {};
    TestImage image = TestImage::Palettised(2, 2, 3);
    image.palette[3] = rgba(1, 2, 3, 4);
    LevelRaster r(2, 2, kztest::kFormatPal8, 1, 0x26);
    // The raster's palette writes into the local array, so the test can read the entries directly.
    r.ext()->ddPalette = rwD3DMemoryPalette(rasterPalette);
    ASSERT_TRUE(_rwD3DRasterSetImage(r.raster(), &image.image, 0));
    EXPECT_EQ(r.pixel(0, 1, 1), 3u);
    EXPECT_EQ(rasterPalette[3].red, 1);
    // The palette entry has no alpha field of its own; the colour's alpha travels in flags.
    EXPECT_EQ(rasterPalette[3].flags, 4);

    // Mip-mapped: level 1 is the quantised mean; a mean far from every
    // entry takes the first unused entry, which the raster's palette gets.
    TestImage mixed = TestImage::Palettised(2, 2, 0);
    for (int i = 0; i < 256; ++i) mixed.palette[(size_t)i] = rgba(0, 0, 0, 255);
    mixed.palette[1] = rgba(255, 255, 255, 255);
    // Two of the four pixels are white and two black, so the mean of level 1 is 510 / 4, truncated
    // to 127.
    mixed.indices[1] = mixed.indices[2] = 1;
    LevelRaster chain(2, 2, kztest::kFormatPal8, 2, 0x26);
    chain.ext()->ddPalette = rwD3DMemoryPalette(rasterPalette);
    ASSERT_TRUE(_rwD3DRasterSetImage(chain.raster(), &mixed.image, 0));
    EXPECT_EQ(chain.pixel(0, 1, 0), 1u);
    // Grey 127 is 100 x 127² = 1,612,900 from black and still farther from white, both over the
    // limit of 1,000,000. Entries 0 and 1 are in use, so entry 2 takes the grey.
    EXPECT_EQ(chain.pixel(1, 0, 0), 2u);
    // The new colour is written into the image's own palette too, so the caller's image is changed
    // by the call.
    EXPECT_EQ(mixed.palette[2].red, 127);
    EXPECT_EQ(rasterPalette[2].red, 127);
}

TEST_F(D3DImageTest, WritersRefuseWhatTheyCannotHold) {
    TestImage trueColour = TestImage::TrueColour(2, 2, rgba(1, 2, 3, 255));
    TestImage palettised = TestImage::Palettised(2, 2, 0);
    const RwD3DPixelFormat pal4 = {0x8, 0, 4, 0, 0, 0, 0};
    struct Case {
        const char *what;
        RwD3DPixelFormat format;
        RwInt32 levels;
        // The cases point at the two images above, and the refusals must hold for both single
        // levels and chains, which are written by different paths.
        RwImage *image;
    } cases[] = {
        {"4-bit", pal4, 1, &palettised.image},
        {"4-bit mip-mapped", pal4, 2, &palettised.image},
        {"32-bit image into 8-bit", kztest::kFormatPal8, 1, &trueColour.image},
        {"32-bit image into mip-mapped 8-bit", kztest::kFormatPal8, 2, &trueColour.image},
    };
    for (const Case &c : cases) {
        LevelRaster r(2, 2, c.format, c.levels);
        EXPECT_FALSE(_rwD3DRasterSetImage(r.raster(), c.image, 0)) << c.what;
    }
    LevelRaster noPixels(2, 2, kztest::kFormat565);
    noPixels.raster()->cCreateFlags = rwRASTERNOPIXELS;
    DebugCapture capture;
    EXPECT_FALSE(_rwD3DRasterSetImage(noPixels.raster(), &trueColour.image, 0));
    // back() on an empty list is undefined, so the list is asserted to hold something first.
    ASSERT_FALSE(capture.Messages().empty());
    EXPECT_NE(capture.Messages().back().text.find("_rwD3DRasterSetImage(): Raster has no pixels"),
              std::string::npos);

    LevelRaster locked(2, 2, kztest::kFormat565);
    // The level now refuses its lock, and the failure has to reach the caller.
    locked.level(0)->refuseLock = TRUE;
    EXPECT_FALSE(_rwD3DRasterSetImage(locked.raster(), &trueColour.image, 0));
}

TEST_F(D3DImageTest, ReadingBackUnpacksByTheSurfacesMasks) {
    struct Case {
        const char *what;
        RwD3DPixelFormat format;
        RwUInt32 pixel;
        // Channels are shifted up without filling the low bits, so full red in 565 is 31 x 8 = 248
        // and full green 63 x 4 = 252. Alpha comes back as 0 or 255 in these cases: 0x80 reads as
        // 255, and the 1555 pixel without its alpha bit loses its colour as well.
        RwRGBA colour;
    } cases[] = {
        {"565 keeps zero low bits", kztest::kFormat565, 0xFFFF, rgba(248, 252, 248, 255)},
        {"565 key", kztest::kFormat565, 0, rgba(0, 0, 0, 0)},
        {"888", kztest::kFormat888, 0xC86432, rgba(200, 100, 50, 255)},
        {"8888 by its masks, red first", kztest::kFormat8888, 0x80C86432,
         rgba(200, 100, 50, 255)},
        {"1555 without alpha", kztest::kFormat1555, 0x6586, rgba(0, 0, 0, 0)},
    };
    for (const Case &c : cases) {
        LevelRaster r(2, 1, c.format);
        // The second pixel is the one set, so the reader must also step by the right number of
        // bytes.
        r.setPixel(0, 1, 0, c.pixel);
        // The 9s match no expected colour, so a pixel the reader skipped cannot pass.
        TestImage image = TestImage::TrueColour(2, 1, rgba(9, 9, 9, 9));
        ASSERT_TRUE(_rwD3DImageGetRaster(&image.image, r.raster(), 0)) << c.what;
        const RwRGBA got = image.at(1, 0);
        // The cast makes a failure print a number; an 8-bit value would be shown as a character.
        EXPECT_EQ((int)got.red, c.colour.red) << c.what;
        EXPECT_EQ((int)got.green, c.colour.green) << c.what;
        EXPECT_EQ((int)got.blue, c.colour.blue) << c.what;
        EXPECT_EQ((int)got.alpha, c.colour.alpha) << c.what;
    }
}

TEST_F(D3DImageTest, ReadingBackRefuses) {
    LevelRaster r(2, 2, kztest::kFormat565);
    TestImage palettised = TestImage::Palettised(2, 2, 0);
    // Reading back needs a true colour image; a palettised one is refused and an error is set.
    EXPECT_FALSE(_rwD3DImageGetRaster(&palettised.image, r.raster(), 0));
    const RwError error = TakeError();
    EXPECT_EQ(error.errorCode, E_RW_INVIMAGESIZE);

    TestImage empty = TestImage::TrueColour(2, 2, rgba(0, 0, 0, 0));
    // An image whose pixels were never allocated has nowhere to put the result and is refused.
    empty.image.cpPixels = nullptr;
    EXPECT_FALSE(_rwD3DImageGetRaster(&empty.image, r.raster(), 0));

    TestImage image = TestImage::TrueColour(2, 2, rgba(0, 0, 0, 0));
    r.level(0)->refuseLock = TRUE;
    EXPECT_FALSE(_rwD3DImageGetRaster(&image.image, r.raster(), 0));

    // A smaller image reads only what it can hold.
    LevelRaster big(8, 8, kztest::kFormat565);
    TestImage small = TestImage::TrueColour(2, 1, rgba(0, 0, 0, 0));
    // Size differences are no error: the 2 x 1 image limits the copy from the 8 x 8 raster, so
    // nothing is written past its pixels.
    EXPECT_TRUE(_rwD3DImageGetRaster(&small.image, big.raster(), 0));
}

}  // namespace
