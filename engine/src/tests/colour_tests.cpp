// Colours: the real arithmetic and the byte conversions.
#include <gtest/gtest.h>

#include "mathtest.h"

namespace {

using kztest::CoreTest;
using kztest::MathTest;

// Checks colour conversion between bytes and reals, and adding, subtracting and scaling of real
// colours. The suite runs on the math fixture because the operations need their module open; the
// last test uses the bare core fixture to show the refusal. Results come back through an output
// pointer, so failures are seen in the error code and in an output left unchanged.
class ColourTest : public MathTest {};

TEST_F(ColourTest, RealsToBytesRoundAndWrap) {
    struct Case {
        RwReal channel;
        RwUInt8 byte;
    };
    // The bytes match channel * 255 + 0.5, cut to an integer and reduced to its low eight bits. So
    // 0.997 gives 254.735 and 254, 1.5 gives 383 - 256 = 127, and -0.1 gives -25, which wraps to
    // 231.
    const Case cases[] = {
        {1.0f, 255}, {0.5f, 128}, {0.0f, 0},   {0.999f, 255}, {0.997f, 254},
        {0.001f, 0}, {1.5f, 127}, {-0.1f, 231},  // nothing is clamped
    };
    for (const Case &c : cases) {
        const RwRGBAReal real = {c.channel, c.channel, c.channel, c.channel};
        RwRGBA bytes = {1, 2, 3, 4};
        RwRGBAFromRwRGBAReal(&bytes, &real);
        EXPECT_EQ(bytes.red, c.byte) << c.channel;
        EXPECT_EQ(bytes.alpha, c.byte) << c.channel;
    }
}

TEST_F(ColourTest, BytesToRealsToBytesIsLossless) {
    // Red runs through all 256 bytes and green through the same range backwards. The rounding half
    // in the way back absorbs the small error of the real scale factor.
    for (int value = 0; value < 256; value++) {
        const RwRGBA in = {(RwUInt8)value, (RwUInt8)(255 - value), (RwUInt8)(value / 2), 255};
        RwRGBAReal real;
        RwRGBARealFromRwRGBA(&real, &in);
        RwRGBA out;
        RwRGBAFromRwRGBAReal(&out, &real);
        ASSERT_EQ(out.red, in.red);
        ASSERT_EQ(out.green, in.green);
        ASSERT_EQ(out.blue, in.blue);
        ASSERT_EQ(out.alpha, in.alpha);
    }
    const RwRGBA full = {255, 0, 128, 255};
    RwRGBAReal real;
    RwRGBARealFromRwRGBA(&real, &full);
    EXPECT_NEAR(real.red, 1.0f, 1e-6f);
    EXPECT_EQ(real.green, 0.0f);
    EXPECT_EQ(real.blue, 128 * 0.003921568859f);
}

TEST_F(ColourTest, RealArithmeticCoversAlphaAndAllowsAliasing) {
    RwRGBAReal a = {0.5f, 0.25f, 1.0f, 0.8f};
    const RwRGBAReal b = {0.25f, 0.25f, 0.5f, 0.1f};
    RwRGBAReal out;
    RwRGBARealAdd(&out, &a, &b);
    EXPECT_EQ(out.red, 0.75f);
    // The expected sum is written as the same float addition, because 0.8f + 0.1f need not equal
    // 0.9f.
    EXPECT_EQ(out.alpha, 0.8f + 0.1f);
    RwRGBARealSub(&out, &a, &b);
    EXPECT_EQ(out.blue, 0.5f);
    EXPECT_EQ(out.green, 0.0f);
    // Source and destination are the same colour here. Halving changes just the exponent, so exact
    // comparison is fine.
    RwRGBARealScale(&a, &a, 0.5f);
    EXPECT_EQ(a.red, 0.25f);
    EXPECT_EQ(a.alpha, 0.4f);
}

TEST_F(ColourTest, NullArgumentsWriteNothing) {
    RwRGBA bytes = {1, 2, 3, 4};
    RwRGBAFromRwRGBAReal(&bytes, nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_NULLP);
    EXPECT_EQ(bytes.red, 1);
    RwRGBARealAdd(nullptr, nullptr, nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_NULLP);
}

// CoreTest does not open the math modules, so the call must fail with its own error code and leave
// the bytes alone.
TEST_F(CoreTest, ColourOperationsNeedTheModuleOpen) {
    const RwRGBAReal real = {1.0f, 1.0f, 1.0f, 1.0f};
    RwRGBA bytes = {1, 2, 3, 4};
    RwRGBAFromRwRGBAReal(&bytes, &real);
    EXPECT_EQ(TakeError().errorCode, E_RW_PLUGINNOTINIT);
    EXPECT_EQ(bytes.red, 1);
}

}  // namespace
