// Image resampling: box-filter goldens, enlargement, sizes refused.
#include "imagetest.h"

namespace kztest {
namespace {

// Builds small images, resamples them and compares single pixels with worked results. Sources go
// either through RwImageResample, which fills an image the test has already made, or through
// RwImageCreateResample, which returns a new one. The remaining tests cover what surrounds the
// filter: the gamma flag, sizes and depths that are refused with an error code, and memory
// released when an allocation fails.
class ResampleTest : public ImageTest {
protected:
    // One pixel high, so that only the horizontal filter weights affect the result.
    RwImage *Row(std::initializer_list<RwRGBA> colours) {
        RwImage *image = Make((RwInt32)colours.size(), 1, 32);
        RwInt32 x = 0;
        for (const RwRGBA &c : colours) *Pixel(image, x++, 0) = c;
        return image;
    }
};

// The mean of 0 and 255 is 127.5, which comes out as 127.
TEST_F(ResampleTest, HalvingBlackAndWhiteGives127) {
    RwImage *src = Row({{0, 0, 0, 255}, {255, 255, 255, 255}});
    RwImage *dst = Make(1, 1, 32);
    ASSERT_EQ(RwImageResample(dst, src), dst);
    EXPECT_EQ(Colour(*Pixel(dst, 0, 0)), Colour(127, 127, 127, 255));
}

TEST_F(ResampleTest, ThreeColumnsToTwoWeighTheSharedColumnUnevenly) {
    // Column 1 weighs 32767/65536 in the first box and 32768/65536 in the
    // second; columns 0 and 2 weigh 1 and 65535/65536.
    RwImage *src = Row({{0, 100, 0, 255}, {200, 0, 0, 255}, {0, 0, 200, 255}});
    RwImage *dst = Make(2, 1, 32);
    ASSERT_EQ(RwImageResample(dst, src), dst);
    // Red is 200 * 0.49998 / 1.49998 = 66.67, which gives 67, so the result is not simply cut off.
    // Blue in the second pixel is 200 * 0.99998 / 1.49998 = 133.33, which gives 133.
    EXPECT_EQ(Colour(*Pixel(dst, 0, 0)), Colour(67, 67, 0, 255));
    EXPECT_EQ(Colour(*Pixel(dst, 1, 0)), Colour(67, 0, 133, 255));
}

TEST_F(ResampleTest, DoublingRepeatsEachPixelInABlock) {
    RwImage *src = Make(2, 2, 32);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) *Pixel(src, x, y) = {(RwUInt8)(50 * x + 100 * y), 9, 250, 17};
    RwImage *dst = Make(4, 4, 32);
    ASSERT_EQ(RwImageResample(dst, src), dst);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(Colour(*Pixel(dst, x, y)), Colour(*Pixel(src, x / 2, y / 2))) << x << "," << y;
}

TEST_F(ResampleTest, EqualSizesCopyEveryPixel) {
    RwImage *src = Make(5, 3, 32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            *Pixel(src, x, y) = {(RwUInt8)(x * 51), (RwUInt8)(y * 127), (RwUInt8)(x * y * 17), (RwUInt8)(255 - x)};
    RwImage *dst = Make(5, 3, 32);
    ASSERT_EQ(RwImageResample(dst, src), dst);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(Colour(*Pixel(dst, x, y)), Colour(*Pixel(src, x, y)));
}

TEST_F(ResampleTest, GammaFlagIsCarried) {
    RwImage *src = Make(2, 2, 32);
    src->flags |= rwIMAGEGAMMAAPPLIED;
    RwImage *dst = Make(1, 1, 32);
    ASSERT_EQ(RwImageResample(dst, src), dst);
    EXPECT_TRUE(dst->flags & rwIMAGEGAMMAAPPLIED);
}

TEST_F(ResampleTest, SizesWithoutAStepAreRefused) {
    struct Case {
        RwInt32 srcWidth, srcHeight, dstWidth, dstHeight;
    } cases[] = {
        {2, 2, 0, 2},      // division by a zero width
        {2, 2, 2, 0},
        {65536, 1, 2, 1},  // past 16.16 fixed point
        {1, 1, 40000, 1},  // a step below 2 units
    };
    // Both images must exist first, so that the null result comes from the resample. In the last
    // case 65536 / 40000 leaves a step of just 1 unit.
    for (const Case &c : cases) {
        RwImage *src = Make(c.srcWidth, c.srcHeight, 32);
        RwImage *dst = Make(c.dstWidth, c.dstHeight, 32);
        ASSERT_NE(src, nullptr);
        ASSERT_NE(dst, nullptr);
        EXPECT_EQ(RwImageResample(dst, src), nullptr) << c.srcWidth << " to " << c.dstWidth;
        EXPECT_EQ(TakeError().errorCode, E_RW_INVIMAGESIZE);
    }
    EXPECT_EQ(RwImageCreateResample(Make(2, 2, 32), 0, 3), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_INVIMAGESIZE);
}

TEST_F(ResampleTest, EightBitSources) {
    RwImage *src = Make(2, 1, 8);
    src->palette[3] = {10, 20, 30, 40};
    src->palette[4] = {50, 60, 70, 80};
    *Index(src, 0, 0) = 3;
    *Index(src, 1, 0) = 4;
    src->flags |= rwIMAGEGAMMAAPPLIED;
    // The sizes match and the target is 32 bits deep, so the source's depth alone causes the
    // refusal. RwImageCreateResample accepts the same source and returns its palette colours.
    RwImage *dst = Make(2, 1, 32);
    EXPECT_EQ(RwImageResample(dst, src), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_INVIMAGEDEPTH);

    RwImage *made = Keep(RwImageCreateResample(src, 4, 2));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->depth, 32);
    // Going from 2 columns to 4, columns 0 and 1 repeat index 3, and columns 2 and 3 repeat index
    // 4.
    EXPECT_EQ(Colour(*Pixel(made, 1, 1)), Colour(10, 20, 30, 40));
    EXPECT_EQ(Colour(*Pixel(made, 2, 0)), Colour(50, 60, 70, 80));
    EXPECT_TRUE(made->flags & rwIMAGEGAMMAAPPLIED);
}

// Each allocation of a resample fails in turn until one succeeds: every
// failure leaves no block behind.
TEST_F(ResampleTest, CreateResampleReleasesEverythingOnFailure) {
    RwImage *src = Make(3, 3, 8);
    const long before = CountingMemory::Blocks();
    RwImage *made = nullptr;
    long failAt = 1;
    for (; made == nullptr && failAt < 50; ++failAt) {
        FailingMemoryScope failing(failAt);
        made = RwImageCreateResample(src, 2, 2);
        if (made == nullptr) {
            EXPECT_EQ(CountingMemory::Blocks(), before) << "allocation " << failAt << " failed";
            EXPECT_EQ(TakeError().errorCode, E_RW_NOMEM);
        }
    }
    ASSERT_NE(made, nullptr);
    // The loop's increment also runs after the successful pass, so a success at the first attempt
    // would leave failAt at 2.
    EXPECT_GT(failAt, 2) << "no allocation was failed";
    RwImageDestroy(made);
}

}  // namespace
}  // namespace kztest
