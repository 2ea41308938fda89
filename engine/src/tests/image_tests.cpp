// Image records: pixel memory, copies, masks, gamma correction, plugins.
#include <climits>
#include <cstring>

#include "imagetest.h"

namespace kztest {
namespace {

// It adds nothing to ImageTest and only gives these tests a suite name. In them Make yields an
// image whose pixels are allocated, while Keep takes one that was only created.
class ImageRecordTest : public ImageTest {};

TEST_F(ImageRecordTest, CreateRefusesDepthsOtherThan8And32) {
    EXPECT_EQ(RwImageCreate(4, 4, 16), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_INVIMAGEDEPTH);
    RwImage *image = Keep(RwImageCreate(4, 4, 8));
    ASSERT_NE(image, nullptr);
    // Creation makes the record alone; pixels and palette come with RwImageAllocatePixels or are
    // lent by the caller.
    EXPECT_EQ(image->cpPixels, nullptr);
    EXPECT_EQ(image->palette, nullptr);
    EXPECT_EQ(image->flags, 0);
    EXPECT_EQ(RwImageGetState(image), 0);
}

TEST_F(ImageRecordTest, StrideAndBlockFollowDepthAndWidth) {
    // Rows of 8-bit images are padded to a multiple of 4 bytes, so width 3 gives 4 and width 5
    // gives 8. At 32 bits a pixel takes 4 bytes and width 3 gives 12. A width of 0 gives stride 0
    // but still a palette.
    struct Case {
        RwInt32 width, height, depth, stride;
        bool palette;
    } cases[] = {
        {3, 5, 8, 4, true}, {4, 2, 8, 4, true}, {5, 1, 8, 8, true},
        {3, 5, 32, 12, false}, {1, 1, 32, 4, false}, {0, 3, 8, 0, true},
    };
    for (const Case &c : cases) {
        RwImage *image = Make(c.width, c.height, c.depth);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(RwImageGetStride(image), c.stride) << c.width << "x" << c.depth;
        EXPECT_TRUE(image->flags & rwIMAGEOWNSPIXELS);
        // Allocating the pixels counts as one change of the image.
        EXPECT_EQ(RwImageGetState(image), 1);
        if (c.palette) {
            // The palette sits directly behind the last row.
            EXPECT_EQ((RwUInt8 *)image->palette, image->cpPixels + c.height * c.stride);
            // All 256 entries are writable (checked by the sanitizer).
            std::memset(image->palette, 0x5A, 1024);
        } else {
            EXPECT_EQ(image->palette, nullptr);
        }
        // Writes whole rows, padding included, to show that the block covers height times stride.
        std::memset(image->cpPixels, 0x33, (size_t)(c.height * c.stride));
    }
}

TEST_F(ImageRecordTest, AllocateRefusesSizesThatAreNegativeOrOverflow) {
    // Each overflow happens at another point. For 70000 x 70000 the total of 280000 * 70000 bytes
    // is too large, for INT_MAX the stride itself is, and 46341 squared is 2147488281, just above
    // the largest 32-bit signed value.
    struct Case {
        RwInt32 width, height, depth;
    } cases[] = {
        {-1, 4, 8}, {4, -1, 32}, {70000, 70000, 32}, {INT_MAX, 1, 32}, {46341, 46341, 8},
    };
    for (const Case &c : cases) {
        // Creation accepts these sizes; they are refused only when memory is asked for.
        RwImage *image = Keep(RwImageCreate(c.width, c.height, c.depth));
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(RwImageAllocatePixels(image), nullptr) << c.width << "x" << c.height;
        EXPECT_EQ(TakeError().errorCode, E_RW_BADPARAM);
        EXPECT_EQ(image->cpPixels, nullptr);
        EXPECT_EQ(image->flags, 0);
        EXPECT_EQ(image->state, 0);
    }
}

TEST_F(ImageRecordTest, AllocateTwiceAndFreeBorrowedFail) {
    RwImage *image = Make(2, 2, 32);
    ASSERT_NE(image, nullptr);
    RwUInt8 *pixels = image->cpPixels;
    // A second allocation is refused without an error code, so callers have to look at the return
    // value. The first block stays in place and is not leaked.
    EXPECT_EQ(RwImageAllocatePixels(image), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_NOERROR);
    EXPECT_EQ(image->cpPixels, pixels);

    // A 2 x 2 image at 32 bits needs two rows of 8 bytes.
    RwUInt8 borrowed[16] = {};
    RwImage *other = Keep(RwImageCreate(2, 2, 32));
    RwImageSetPixels(other, borrowed);
    RwImageSetStride(other, 8);
    // The pixels were set by the caller and rwIMAGEOWNSPIXELS is not set, so the image has no
    // right to free them.
    EXPECT_EQ(RwImageFreePixels(other), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_INVIMAGEFORMAT);
    // One change for each of the two setters; the refused free adds none.
    EXPECT_EQ(RwImageGetState(other), 2);
}

TEST_F(ImageRecordTest, AllocationFailureLeavesImageUnchanged) {
    RwImage *image = Keep(RwImageCreate(8, 8, 8));
    {
        // The inner block limits the failing allocator to this one call.
        FailingMemoryScope failing(1);
        EXPECT_EQ(RwImageAllocatePixels(image), nullptr);
    }
    EXPECT_EQ(TakeError().errorCode, E_RW_NOMEM);
    EXPECT_EQ(image->cpPixels, nullptr);
    EXPECT_EQ(image->state, 0);
}

TEST_F(ImageRecordTest, DestroyLeavesBorrowedPixelsAlone) {
    RwUInt8 borrowed[4] = {1, 2, 3, 4};
    // Not handed to Keep, because the test destroys the image itself.
    RwImage *image = RwImageCreate(1, 1, 32);
    RwImageSetPixels(image, borrowed);
    EXPECT_TRUE(RwImageDestroy(image));
    // The buffer is on the stack and must outlive the image with its contents unchanged.
    EXPECT_EQ(borrowed[3], 4);
}

TEST_F(ImageRecordTest, ClosedModuleAndNullArgumentsAreRefused) {
    // Getters that return a number answer -1 for a missing image, those that return a pointer
    // answer null.
    EXPECT_EQ(RwImageGetWidth(nullptr), -1);
    EXPECT_EQ(TakeError().errorCode, E_RW_NULLP);
    EXPECT_EQ(RwImageGetPixels(nullptr), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_NULLP);
    EXPECT_FALSE(RwImageDestroy(nullptr));
    EXPECT_EQ(TakeError().errorCode, E_RW_NULLP);
    const RwInt32 open = imageModule.numInstances;
    // An instance count of 0 makes the module look closed. The old count is put back below, since
    // the rest of the fixture works with an open module.
    imageModule.numInstances = 0;
    EXPECT_EQ(RwImageCreate(1, 1, 8), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_PLUGINNOTINIT);
    imageModule.numInstances = open;
}

TEST_F(ImageRecordTest, StateWrapsAfter256Changes) {
    RwImage *image = Make(1, 1, 32);
    const RwInt32 start = RwImageGetState(image);
    // Setting the stride it already has still counts as a change.
    for (int i = 0; i < 255; ++i) RwImageSetStride(image, 4);
    // The state is kept to 8 bits: starting from 1, 255 changes give 256 & 0xFF, which is 0, and
    // one more leads back to 1. Comparing two states therefore misses exactly 256 changes.
    EXPECT_EQ(RwImageGetState(image), (start + 255) & 0xFF);
    RwImageSetStride(image, 4);
    EXPECT_EQ(RwImageGetState(image), start);
}

TEST_F(ImageRecordTest, CopyBetweenDepths) {
    RwImage *src = Make(3, 2, 8);
    // Red, green and alpha all depend on the index, so a wrong palette entry or swapped channels
    // show up.
    for (int i = 0; i < 256; ++i) src->palette[i] = {(RwUInt8)i, (RwUInt8)(255 - i), 7, (RwUInt8)(i / 2)};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) *Index(src, x, y) = (RwUInt8)(40 * y + 10 * x);

    RwImage *wide = Make(3, 2, 32);
    // From 8 to 32 bits each index is replaced by its palette colour. Pixel (2, 1) has index 60
    // and becomes 60, 195, 7, 30.
    ASSERT_EQ(RwImageCopy(wide, src), wide);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            const int i = 40 * y + 10 * x;
            EXPECT_EQ(Colour(*Pixel(wide, x, y)), Colour((RwUInt8)i, (RwUInt8)(255 - i), 7, (RwUInt8)(i / 2)));
        }
    // One change from allocating the pixels and one from the copy.
    EXPECT_EQ(RwImageGetState(wide), 2);

    RwImage *same = Make(3, 2, 8);
    // Between two 8-bit images the indices are copied as they are, so the palette has to come
    // along.
    ASSERT_EQ(RwImageCopy(same, src), same);
    EXPECT_EQ(std::memcmp(same->palette, src->palette, 1024), 0);
    EXPECT_EQ(*Index(same, 2, 1), 60);

    RwImage *narrow = Make(3, 2, 8);
    // There is no way back from 32 to 8 bits; that would mean building a palette.
    EXPECT_EQ(RwImageCopy(narrow, wide), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_INVIMAGEFORMAT);
    // The depths agree here, so the different width alone is refused.
    RwImage *other = Make(2, 2, 32);
    EXPECT_EQ(RwImageCopy(other, wide), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_INVIMAGESIZE);
}

TEST_F(ImageRecordTest, MakeMaskTakesTheBrightestChannel) {
    RwImage *image = Make(2, 1, 32);
    *Pixel(image, 0, 0) = {200, 40, 90, 255};
    *Pixel(image, 1, 0) = {1, 2, 3, 4};
    ASSERT_EQ(RwImageMakeMask(image), image);
    // The old alpha is replaced and takes no part in the comparison: in the second pixel it is 4,
    // yet the result is 3, the largest of 1, 2 and 3.
    EXPECT_EQ(Colour(*Pixel(image, 0, 0)), Colour(200, 40, 90, 200));
    EXPECT_EQ(Colour(*Pixel(image, 1, 0)), Colour(1, 2, 3, 3));

    // An 8-bit image has no alpha per pixel, so the mask is written into its palette.
    RwImage *indexed = Make(1, 1, 8);
    indexed->palette[5] = {10, 250, 3, 0};
    RwImageMakeMask(indexed);
    EXPECT_EQ(Colour(indexed->palette[5]), Colour(10, 250, 3, 250));
}

TEST_F(ImageRecordTest, ApplyMaskPromotesOwned8BitImages) {
    RwImage *image = Make(2, 2, 8);
    for (int i = 0; i < 256; ++i) image->palette[i] = {(RwUInt8)i, 1, 2, 255};
    *Index(image, 0, 0) = 10;
    *Index(image, 1, 0) = 20;
    *Index(image, 0, 1) = 30;
    *Index(image, 1, 1) = 40;
    // The alphas are 100, 110, 101 and 111, one for each pixel, so a mix-up of rows and columns is
    // noticed.
    RwImage *mask = Make(2, 2, 32);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) *Pixel(mask, x, y) = {0, 0, 0, (RwUInt8)(100 + 10 * x + y)};
    const RwInt32 state = RwImageGetState(image);

    ASSERT_EQ(RwImageApplyMask(image, mask), image);
    // Two pixels with the same index may need different alphas, which a palette cannot give. The
    // image is therefore turned into a 32-bit one with a stride of 2 * 4 and no palette, and it
    // owns the new pixels.
    EXPECT_EQ(RwImageGetDepth(image), 32);
    EXPECT_EQ(RwImageGetStride(image), 8);
    EXPECT_EQ(RwImageGetPalette(image), nullptr);
    EXPECT_TRUE(image->flags & rwIMAGEOWNSPIXELS);
    EXPECT_EQ(Colour(*Pixel(image, 0, 0)), Colour(10, 1, 2, 100));
    EXPECT_EQ(Colour(*Pixel(image, 1, 1)), Colour(40, 1, 2, 111));
    // The promotion and the mask together count as four changes.
    EXPECT_EQ(RwImageGetState(image), state + 4);

    RwImage *indexedMask = Make(2, 2, 8);
    // With an 8-bit mask the alpha is taken through the mask's palette: index 5 gives 255 - 5 =
    // 250.
    for (int i = 0; i < 256; ++i) indexedMask->palette[i] = {0, 0, 0, (RwUInt8)(255 - i)};
    // Two rows with a stride of 4 make 8 bytes.
    std::memset(indexedMask->cpPixels, 5, 8);
    ASSERT_EQ(RwImageApplyMask(image, indexedMask), image);
    EXPECT_EQ(Colour(*Pixel(image, 1, 0)), Colour(20, 1, 2, 250));
}

TEST_F(ImageRecordTest, ApplyMaskFailuresLeaveTheImageIntact) {
    RwImage *image = Make(2, 2, 8);
    std::memset(image->cpPixels, 9, 8);
    RwImage *mask = Make(2, 2, 32);
    RwUInt8 *pixels = image->cpPixels;
    {
        // The promotion needs a new block. When that fails, the old pixels must still be in place,
        // so they may be given up only after the new ones exist.
        FailingMemoryScope failing(1);
        EXPECT_EQ(RwImageApplyMask(image, mask), nullptr);
    }
    EXPECT_EQ(TakeError().errorCode, E_RW_NOMEM);
    EXPECT_EQ(image->depth, 8);
    EXPECT_EQ(image->cpPixels, pixels);
    EXPECT_EQ(*Index(image, 1, 1), 9);

    RwUInt8 borrowed[8] = {};
    RwRGBA palette[256] = {};
    // The lender still expects 8-bit data in its own buffer, so an image with borrowed pixels
    // cannot be promoted and is refused unchanged.
    RwImage *lent = Keep(RwImageCreate(2, 2, 8));
    RwImageSetPixels(lent, borrowed);
    RwImageSetStride(lent, 4);
    RwImageSetPalette(lent, palette);
    EXPECT_EQ(RwImageApplyMask(lent, mask), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_INVIMAGEFORMAT);
    EXPECT_EQ(lent->depth, 8);
    EXPECT_EQ(lent->cpPixels, borrowed);

    // One pixel narrower than the image; a mask must have the same size.
    RwImage *small = Make(1, 2, 32);
    EXPECT_EQ(RwImageApplyMask(image, small), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_INVIMAGEMASK);
}

TEST_F(ImageRecordTest, GammaTables) {
    // The values are 255 * (in / 255) raised to 1 / 2.2 or to 2.2, rounded to the nearest integer.
    // For 128 the second gives about 55.98 and so 56, where cutting off would give 55.
    struct Case {
        RwUInt8 in, corrected, uncorrected;
    } cases[] = {{0, 0, 0}, {64, 136, 12}, {128, 186, 56}, {255, 255, 255}};
    ASSERT_TRUE(RwImageGammaCorrectionSetGamma(2.2f));
    EXPECT_FLOAT_EQ(RwImageGammaCorrectionGetGamma(), 2.2f);
    for (const Case &c : cases) {
        // The alpha of 17 must come through both directions unchanged, as gamma applies to the
        // colours only.
        RwRGBA in = {c.in, c.in, c.in, 17};
        RwRGBA out[2];
        _rwImageGammaCorrectArrayOfRGBA(&out[0], &in, 1);
        _rwImageGammaUnCorrectArrayOfRGBA(&out[1], &in, 1);
        EXPECT_EQ(Colour(out[0]), Colour(c.corrected, c.corrected, c.corrected, 17)) << (int)c.in;
        EXPECT_EQ(Colour(out[1]), Colour(c.uncorrected, c.uncorrected, c.uncorrected, 17));
    }
    ASSERT_TRUE(RwImageGammaCorrectionSetGamma(1.0f));
    // With a gamma of 1 both tables must be the identity. Source and destination are the same
    // colour here, so the conversion must also work in place.
    for (int i = 0; i < 256; ++i) {
        RwRGBA c = {(RwUInt8)i, (RwUInt8)i, (RwUInt8)i, 0};
        _rwImageGammaUnCorrectArrayOfRGBA(&c, &c, 1);
        RwRGBAGammaCorrect(&c);
        ASSERT_EQ(c.red, i);
    }
}

TEST_F(ImageRecordTest, GammaAtOrBelowZeroIsRefused) {
    for (RwReal gamma : {0.0f, -1.0f, -0.001f}) {
        EXPECT_FALSE(RwImageGammaCorrectionSetGamma(gamma));
        EXPECT_EQ(TakeError().errorCode, E_RW_BADPARAM);
    }
    // The refused values left the gamma at 1.0, as it was before the loop.
    EXPECT_FLOAT_EQ(RwImageGammaCorrectionGetGamma(), 1.0f);
}

TEST_F(ImageRecordTest, GammaCorrectSetsFlagNotStateAndAppliesEachTime) {
    ASSERT_TRUE(RwImageGammaCorrectionSetGamma(2.2f));
    RwImage *image = Make(1, 1, 32);
    *Pixel(image, 0, 0) = {64, 64, 64, 64};
    const RwInt32 state = RwImageGetState(image);
    ASSERT_EQ(RwImageGammaCorrect(image), image);
    EXPECT_TRUE(image->flags & rwIMAGEGAMMAAPPLIED);
    // Code that watches only the state will not notice a gamma correction; the flag is the sign to
    // look for.
    EXPECT_EQ(RwImageGetState(image), state);
    EXPECT_EQ(Colour(*Pixel(image, 0, 0)), Colour(136, 136, 136, 64));
    // The flag does not stop a second pass: 136 is corrected again and becomes about 192. Callers
    // who want it once must test the flag themselves.
    RwImageGammaCorrect(image);
    EXPECT_GT(Pixel(image, 0, 0)->red, 136);

    // Without pixels or a palette there is nothing to correct, which counts as a null pointer
    // error.
    RwImage *bare = Keep(RwImageCreate(1, 1, 8));
    EXPECT_EQ(RwImageGammaCorrect(bare), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_NULLP);
}

// Puts red into bits 16 to 23 and the format into the low bits, so the test can see that both
// arguments arrived.
RwBool fakeRgbToPixel(void *pixel, void *rgb, RwInt32 format) {
    const RwRGBA *c = (const RwRGBA *)rgb;
    *(RwUInt32 *)pixel = (RwUInt32)c->red << 16 | (RwUInt32)format;
    return FALSE;
}

// Reverses fakeRgbToPixel for red and hands the format back as alpha.
RwBool fakePixelToRgb(void *rgb, void *pixel, RwInt32 format) {
    RwRGBA *c = (RwRGBA *)rgb;
    *c = {(RwUInt8)(*(RwUInt32 *)pixel >> 16), 0, 0, (RwUInt8)format};
    return TRUE;
}

TEST_F(ImageRecordTest, PixelConversionGoesThroughTheStandardFunctions) {
    // Replacing the two entries in the table of standard functions is enough, as the conversions
    // look them up there.
    RWSRCGLOBAL(standards)[rwSTANDARDRGBTOPIXEL] = fakeRgbToPixel;
    RWSRCGLOBAL(standards)[rwSTANDARDPIXELTORGB] = fakePixelToRgb;
    const RwRGBA colour = {0x12, 0, 0, 0};
    // Red 0x12 shifted by 16 and joined with 0x500 gives 0x120500. The fake returns FALSE, yet its
    // pixel is still handed on.
    EXPECT_EQ(RwRGBAToPixel(&colour, 0x500), 0x120500u);
    RwRGBA out;
    EXPECT_EQ(RwRGBASetFromPixel(&out, 0x340000, 9), &out);
    EXPECT_EQ(Colour(out), Colour(0x34, 0, 0, 9));
}

TEST_F(ImageRecordTest, PluginsRegisterOnlyWhileClosed) {
    // Plugins enlarge the image record, so their registration is refused once the engine is open
    // and images may exist.
    EXPECT_EQ(RwImageRegisterPlugin(4, 0x999, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(TakeError().errorCode, E_RW_PLUGININIT);
    RwImage *image = Make(1, 1, 8);
    EXPECT_TRUE(RwImageValidatePlugins(image));
    // The refused registration left no entry behind, so the id is unknown.
    EXPECT_EQ(RwImageGetPluginOffset(0x999), -1);
}

}  // namespace
}  // namespace kztest
