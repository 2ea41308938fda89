// Image and raster conversion: argument checks, the gamma flag, the raster
// format for an image, single pixels and rasters read from files.
#include <gtest/gtest.h>

#include <cstring>

#include "texturetest.h"

namespace {

using Colour = kztest::PixelColour;
using kztest::TextureTest;

// Converts small images to rasters and back, then judges the result by single pixels, flags,
// return values and error codes. The helpers record what they create in two vectors, and TearDown
// destroys it from there, so a test that stops at a failed ASSERT still gives its objects back.
// Rasters that a test gets from the engine by another route have to be added to the vector by
// hand. Image contents are written through the pixel pointer directly, with the row stride taken
// from the image.
class ImageRasterTest : public TextureTest {
protected:
    // The objects go first and the base class second, because the destroy calls must run while
    // what the base fixture set up is still there.
    void TearDown() override {
        for (RwImage *image : images_) RwImageDestroy(image);
        for (RwRaster *raster : rasters_) RwRasterDestroy(raster);
        TextureTest::TearDown();
    }
    // With pixels set to false the image has a size and depth but no pixel memory, which is the
    // incomplete state the refusal test needs.
    RwImage *Image(RwInt32 width, RwInt32 height, RwInt32 depth, bool pixels = true) {
        RwImage *image = RwImageCreate(width, height, depth);
        if (pixels) RwImageAllocatePixels(image);
        images_.push_back(image);
        return image;
    }
    // The depth is passed as 0 and the format comes from the flags. A failed creation is returned
    // as null but not recorded, so TearDown has no null raster to destroy.
    RwRaster *Raster(RwInt32 width, RwInt32 height, RwInt32 flags) {
        RwRaster *raster = RwRasterCreate(width, height, 0, flags);
        if (raster != nullptr) rasters_.push_back(raster);
        return raster;
    }
    // Valid for 32-bit images, since it steps 4 bytes per pixel. Rows are found by the stride:
    // pixel (4, 2) lies at 2 * stride + 16. The coordinates are not checked.
    static RwRGBA *Pixel(RwImage *image, RwInt32 x, RwInt32 y) {
        return (RwRGBA *)(void *)(image->cpPixels + y * image->stride + 4 * x);
    }

    std::vector<RwImage *> images_;
    std::vector<RwRaster *> rasters_;
};

TEST_F(ImageRasterTest, IncompleteImagesAreRefused) {
    RwRaster *raster = Raster(64, 64, rwRASTERTYPETEXTURE);
    RwImage *noPalette = Image(64, 64, 8);
    noPalette->palette = nullptr;  // pixels, but no palette to read them by
    RwImage *noPixels = Image(64, 64, 32, false);
    // Each incomplete image is tried as destination, as source and as the subject of the format
    // query, and all three must refuse it with the same error.
    for (RwImage *image : {noPalette, noPixels}) {
        RwInt32 w, h, d, f;
        EXPECT_EQ(RwImageSetFromRaster(image, raster), nullptr);
        EXPECT_EQ(TakeError().errorCode, E_RW_NULLP);
        EXPECT_EQ(RwRasterSetFromImage(raster, image), nullptr);
        EXPECT_EQ(TakeError().errorCode, E_RW_NULLP);
        EXPECT_EQ(RwImageFindRasterFormat(image, rwRASTERTYPETEXTURE, &w, &h, &d, &f), nullptr);
        EXPECT_EQ(TakeError().errorCode, E_RW_NULLP);
    }
    // A 32-bit image needs no palette.
    RwImage *trueColour = Image(64, 64, 32);
    // The same raster now converts in both directions, which shows that the refusals above came
    // from the images and not from the raster.
    EXPECT_EQ(RwRasterSetFromImage(raster, trueColour), raster);
    EXPECT_EQ(RwImageSetFromRaster(trueColour, raster), trueColour);
}

TEST_F(ImageRasterTest, SizesMustAgree) {
    RwRaster *raster = Raster(64, 32, rwRASTERTYPETEXTURE);
    // This image has the raster's own size. Its first pixel gives the raster a known content that
    // the last check looks for.
    RwImage *small = Image(64, 32, 32);
    *Pixel(small, 0, 0) = {1, 2, 3, 4};
    ASSERT_EQ(RwRasterSetFromImage(raster, small), raster);
    RwImage *image = Image(64, 64, 32);
    // Were the refused copy to write anyway, pixel (0, 0) would read back as 0xAB bytes instead of
    // 1, 2, 3, 4.
    std::memset(image->cpPixels, 0xAB, (size_t)image->stride * 64);
    // The widths agree at 64 and the heights differ, 64 against 32, so comparing widths alone
    // would let this pair through.
    EXPECT_EQ(RwRasterSetFromImage(raster, image), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_INVIMAGESIZE);
    EXPECT_EQ(RwImageSetFromRaster(image, raster), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_INVIMAGESIZE);
    RwRGBA pixel;
    ASSERT_NE(RwRGBAGetRasterPixel(&pixel, raster, 0, 0), nullptr);
    EXPECT_EQ(Colour(pixel), Colour(1, 2, 3, 4));
}

TEST_F(ImageRasterTest, TheGammaFlagCrossesBothWays) {
    RwRaster *raster = Raster(4, 4, rwRASTERTYPETEXTURE);
    RwImage *corrected = Image(4, 4, 32);
    RwImageGammaCorrect(corrected);
    ASSERT_EQ(RwRasterSetFromImage(raster, corrected), raster);
    EXPECT_EQ(raster->cPrivateFlags & rwRASTERGAMMAAPPLIED, rwRASTERGAMMAAPPLIED);
    // This image is never gamma corrected itself, so the flag found on it afterwards must have
    // come from the raster.
    RwImage *fresh = Image(4, 4, 32);
    ASSERT_EQ(RwImageSetFromRaster(fresh, raster), fresh);
    EXPECT_EQ(fresh->flags & rwIMAGEGAMMAAPPLIED, rwIMAGEGAMMAAPPLIED);
}

TEST_F(ImageRasterTest, PixelsSurviveEveryFormat) {
    struct Case {
        const char *name;
        RwInt32 format;
        RwInt32 imageDepth;
        // The narrow formats drop low bits and refill them from the top ones. In 565, red 0x87
        // keeps 5 bits, 16, and widens to 16 * 8 + 4 = 0x84, while green 0x45 keeps 6 bits and
        // comes back whole. A format without alpha reads as 0xFF, and the single alpha bit of 1555
        // turns 0x99 into 0xFF.
        Colour expected;  // of pixel (1, 0)
    };
    // Pixel (1, 0) is (0x87, 0x45, 0x23, 0x99), or palette index 1 which
    // holds the same colour.
    const Case cases[] = {
        {"8888", rwRASTERPIXEL8888, 32, {0x87, 0x45, 0x23, 0x99}},
        {"888", rwRASTERPIXEL888, 32, {0x87, 0x45, 0x23, 0xFF}},
        {"565", rwRASTERPIXEL565, 32, {0x84, 0x45, 0x21, 0xFF}},
        {"1555", rwRASTERPIXEL1555, 32, {0x84, 0x42, 0x21, 0xFF}},
        {"4444", rwRASTERPIXEL4444, 32, {0x88, 0x44, 0x22, 0x99}},
        {"palette 8", rwRASTERPALETTE8 | rwRASTERPIXEL8888, 8, {0x87, 0x45, 0x23, 0x99}},
        {"palette 4", rwRASTERPALETTE4 | rwRASTERPIXEL8888, 8, {0x87, 0x45, 0x23, 0x99}},
        {"8888 from palette", rwRASTERPIXEL8888, 8, {0x87, 0x45, 0x23, 0x99}},
    };
    const RwRGBA colour = {0x87, 0x45, 0x23, 0x99};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RwRaster *raster = Raster(3, 2, rwRASTERTYPETEXTURE | c.format);
        ASSERT_NE(raster, nullptr);
        RwImage *image = Image(3, 2, c.imageDepth);
        if (c.imageDepth == 8) {
            std::memset(image->cpPixels, 0, (size_t)image->stride * 2);
            // One pixel has index 1 and the rest index 0. Palette entry 0 is left unset because no
            // check reads a pixel that uses it.
            image->cpPixels[1] = 1;
            image->palette[1] = colour;
        } else {
            std::memset(image->cpPixels, 0, (size_t)image->stride * 2);
            *Pixel(image, 1, 0) = colour;
        }
        ASSERT_EQ(RwRasterSetFromImage(raster, image), raster);
        // Starts as zeros, which match no expected colour, so a read that wrote nothing would fail
        // the comparison.
        RwRGBA pixel = {0, 0, 0, 0};
        ASSERT_NE(RwRGBAGetRasterPixel(&pixel, raster, 1, 0), nullptr);
        EXPECT_EQ(Colour(pixel), c.expected);
        // Back into an image of the same depth: palette rasters give back
        // their indices, the others their colours.
        const bool palette = (c.format & (rwRASTERPALETTE8 | rwRASTERPALETTE4)) != 0;
        // The depth follows the raster's format, not the first image's: "8888 from palette" goes
        // in with 8 bits and comes back with 32.
        RwImage *back = Image(3, 2, palette ? 8 : 32);
        ASSERT_EQ(RwImageSetFromRaster(back, raster), back);
        if (palette) {
            EXPECT_EQ(back->cpPixels[1], 1);
            EXPECT_EQ(Colour(back->palette[1]), Colour(colour));
        } else {
            EXPECT_EQ(Colour(*Pixel(back, 1, 0)), c.expected);
        }
    }
}

TEST_F(ImageRasterTest, ConversionsTheDriverCannotMakeAreRefused) {
    // The driver does not reduce colours to a palette, nor read a
    // true-colour raster into an 8-bit image.
    RwRaster *palette = Raster(2, 2, rwRASTERTYPETEXTURE | rwRASTERPALETTE8);
    EXPECT_EQ(RwRasterSetFromImage(palette, Image(2, 2, 32)), nullptr);
    RwRaster *trueColour = Raster(2, 2, rwRASTERTYPETEXTURE);
    EXPECT_EQ(RwImageSetFromRaster(Image(2, 2, 8), trueColour), nullptr);
    // Indices beyond a 4-bit palette.
    RwRaster *small = Raster(2, 2, rwRASTERTYPETEXTURE | rwRASTERPALETTE4);
    RwImage *indices = Image(2, 2, 8);
    // A 4-bit palette has entries 0 to 15, so 16 is the first index that does not fit.
    std::memset(indices->cpPixels, 16, (size_t)indices->stride * 2);
    EXPECT_EQ(RwRasterSetFromImage(small, indices), nullptr);
}

TEST_F(ImageRasterTest, TheRasterFormatForAnImage) {
    struct Case {
        const char *name;
        RwInt32 width, height, depth, type;
        RwInt32 outWidth, outHeight, outDepth, outFormat;
    };
    const RwInt32 max = rwMEMDRIVERMAXTEXTURESIZE;
    // Compared with the first row, an 8-bit image adds 0x2000 and the mipmap flag adds 0x8000. A
    // texture over the limit is clamped, and a clamped palette image also loses its palette format
    // and becomes 32 bits deep. A plain raster keeps its width of max + 1 and gets no palette
    // format either.
    const Case cases[] = {
        {"texture", 64, 32, 32, rwRASTERTYPETEXTURE, 64, 32, 32, 0x0504},
        {"palette texture", 64, 32, 8, rwRASTERTYPETEXTURE, 64, 32, 8, 0x2504},
        {"mipmapped", 64, 32, 32, rwRASTERTYPETEXTURE | rwRASTERMIPMAPPED, 64, 32, 32, 0x8504},
        {"too wide", max + 1, 32, 32, rwRASTERTYPETEXTURE, max, 32, 32, 0x0504},
        {"too tall palette", 8, max * 2, 8, rwRASTERTYPETEXTURE, 8, max, 32, 0x0504},
        {"plain, not clamped", max + 1, 4, 8, rwRASTERTYPEPLAIN, max + 1, 4, 32, 0x0500},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RwImage *image = Image(c.width, c.height, c.depth);
        RwInt32 w = 0, h = 0, d = 0, f = 0;
        ASSERT_EQ(RwImageFindRasterFormat(image, c.type, &w, &h, &d, &f), image);
        EXPECT_EQ(w, c.outWidth);
        EXPECT_EQ(h, c.outHeight);
        EXPECT_EQ(d, c.outDepth);
        EXPECT_EQ(f, c.outFormat);
        // The answer can be given to RwRasterCreate as it is.
        EXPECT_NE(Raster(w, h, f), nullptr);
    }
}

TEST_F(ImageRasterTest, SinglePixels) {
    RwRaster *raster = Raster(5, 3, rwRASTERTYPETEXTURE);
    RwImage *image = Image(5, 3, 32);
    std::memset(image->cpPixels, 0, (size_t)image->stride * 3);
    *Pixel(image, 4, 2) = {9, 8, 7, 6};
    RwRasterSetFromImage(raster, image);
    // Opened after the raster is filled, so the counts below belong to the read: fetching one
    // pixel creates one temporary raster and destroys it again.
    kztest::DriverLog log;
    RwRGBA pixel = {0, 0, 0, 0};
    EXPECT_EQ(RwRGBAGetRasterPixel(&pixel, raster, 4, 2), &pixel);
    EXPECT_EQ(Colour(pixel), Colour(9, 8, 7, 6));
    int created = 0, destroyed = 0;
    for (const auto &call : log.Calls()) {
        if (call.code == rwSTANDARDRASTERCREATE) ++created;
        if (call.code == rwSTANDARDRASTERDESTROY) ++destroyed;
    }
    EXPECT_EQ(created, 1);
    EXPECT_EQ(destroyed, 1);
    // The first column past the right edge, the first row past the bottom and a negative column. A
    // test against the upper limits alone would miss the last.
    for (auto [x, y] : {std::pair{5, 0}, std::pair{0, 3}, std::pair{-1, 0}}) {
        EXPECT_EQ(RwRGBAGetRasterPixel(&pixel, raster, x, y), nullptr);
        EXPECT_EQ(TakeError().errorCode, E_RW_BADPARAM);
    }
    EXPECT_TRUE(debug_->Contains(rwDEBUGERROR, "Index out of range"));
}

TEST_F(ImageRasterTest, RastersFromFiles) {
    Picture("wood", {6, 2, 32, {1, 2, 3, 4}});
    Picture("woodm", {6, 2, 32, {90, 90, 90, 255}});
    RwRaster *plain = RwRasterRead("wood.tst");
    ASSERT_NE(plain, nullptr);
    // This raster did not come from the Raster helper, so it is recorded here for TearDown to
    // destroy.
    rasters_.push_back(plain);
    EXPECT_EQ(RwRasterGetWidth(plain), 6);
    EXPECT_EQ(plain->cType, rwRASTERTYPEPLAIN);
    RwRGBA pixel;
    RwRGBAGetRasterPixel(&pixel, plain, 5, 1);
    EXPECT_EQ(Colour(pixel), Colour(1, 2, 3, 4));
    RwRaster *masked = RwRasterReadMaskedRaster("wood.tst", "woodm.tst");
    ASSERT_NE(masked, nullptr);
    rasters_.push_back(masked);
    RwRGBAGetRasterPixel(&pixel, masked, 0, 0);
    // The mask has colour 90 and alpha 255, so a result of 90 shows that the mask's colour becomes
    // the alpha, not its own alpha.
    EXPECT_EQ(pixel.alpha, 90);

    kztest::DriverLog log;
    EXPECT_EQ(RwRasterRead("wood.xyz"), nullptr);
    EXPECT_EQ(RwRasterRead(nullptr), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_NULLP);
    // Neither the unknown file ending nor the null name may get as far as a driver call.
    EXPECT_TRUE(log.Calls().empty());
}

}  // namespace
