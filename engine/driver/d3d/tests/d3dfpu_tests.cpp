// The frame's processor state, the driver's matrix multiply, and the fog
// values a camera's begin update computes.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "coretest.h"
#include "d3dcamera.h"
#include "d3dfpu.h"
#include "d3drenderstate.h"

namespace {

#if defined(__i386__) || defined(__x86_64__)
// An x87 conversion in the control word's rounding mode.
RwInt32 x87Round(double value) {
    RwInt32 result;
    // fldl pushes the value on the x87 stack and fistpl pops it into a 32-bit integer, rounding as
    // the control word says. A C++ cast would not do, since it always truncates.
    __asm__ __volatile__("fldl %1\n\tfistpl %0" : "=m"(result) : "m"(value) : "st");
    return result;
}

TEST(D3DFPUTest, FrameRunsInSinglePrecisionRoundingDown) {
    // The caller's word serves twice: it is what the restore must bring back, and the last
    // statement of the test loads it again.
    const RwUInt16 caller = _rwD3DFPUControlWord();
    _rwD3DFPUSetSinglePrecision();
    const RwUInt16 frame = _rwD3DFPUControlWord();
    // Bits 8 and 9 hold the precision and bits 10 and 11 the rounding. 0x0400 is precision 0,
    // single, with rounding 1, down.
    EXPECT_EQ(frame & 0x0F00, 0x0400);
    // The bits outside those two fields, the exception masks among them, must come through
    // unchanged.
    EXPECT_EQ(frame & ~0x0F00, caller & ~0x0F00);
    EXPECT_EQ(x87Round(2.7), 2);
    // The negative value tells rounding down from truncation, which would give -2.
    EXPECT_EQ(x87Round(-2.3), -3);
    _rwD3DFPUControlRestore();
    EXPECT_EQ(_rwD3DFPUControlWord(), caller);
    EXPECT_EQ(x87Round(2.7), 3);  // the caller's rounding to nearest

    // The set does not nest: a second set saves the frame's word.
    _rwD3DFPUSetSinglePrecision();
    // The first set saves the caller's word, and this one overwrites it with the frame's. The
    // restore that follows therefore leaves the frame's word loaded.
    _rwD3DFPUSetSinglePrecision();
    _rwD3DFPUControlRestore();
    EXPECT_EQ(_rwD3DFPUControlWord(), frame);
    _rwD3DFPUSetSinglePrecision();
    const RwUInt16 again = _rwD3DFPUControlWord();
    EXPECT_EQ(again, frame);
    // Back to the caller's word for the rest of the suite.
    __asm__ __volatile__("fldcw %0" : : "m"(caller));
}
#endif

void RandomMatrix(std::mt19937 &random, RwMatrix &m) {
    std::uniform_real_distribution<float> value(-100.0f, 100.0f);
    RwV3d *rows[4] = {&m.right, &m.up, &m.at, &m.pos};
    for (RwV3d *row : rows) {
        row->x = value(random);
        row->y = value(random);
        row->z = value(random);
    }
    // The callers pass matrices straight from the stack, so flags and state are cleared too; the
    // multiplies would otherwise be handed indeterminate words.
    m.flags = 0;
    m.state = 0;
}

bool SameValues(const RwMatrix &a, const RwMatrix &b) {
    const RwV3d *ra[4] = {&a.right, &a.up, &a.at, &a.pos};
    const RwV3d *rb[4] = {&b.right, &b.up, &b.at, &b.pos};
    for (int i = 0; i < 4; ++i) {
        // Comparing bytes is stricter than ==, as 0.0 and -0.0 differ here. Going row by row
        // leaves flags and state out of the comparison.
        if (std::memcmp(ra[i], rb[i], sizeof(RwV3d)) != 0) return false;
    }
    return true;
}

TEST(D3DMatrixTest, MultiplyEqualsTheEnginesBitForBit) {
    // A fixed seed makes the sequence repeat, so the round number printed on a failure leads back
    // to the same pair of matrices.
    std::mt19937 random(1234);
    for (int round = 0; round < 400; ++round) {
        RwMatrix a, b, ours, engines;
        RandomMatrix(random, a);
        RandomMatrix(random, b);
        _rwD3DMatrixMultiplyAsm(&ours, &a, &b);
        _rwMatrixMultiply(&engines, &a, &b);
        ASSERT_TRUE(SameValues(ours, engines)) << round;
    }
}

TEST(D3DMatrixTest, IdentityTimesBIsB) {
    std::mt19937 random(99);
    for (int round = 0; round < 50; ++round) {
        // The initialiser belongs to identity alone; b and product start out indeterminate.
        // RandomMatrix fills b, and the multiply must write all 12 values of product.
        RwMatrix identity = {}, b, product;
        identity.right.x = identity.up.y = identity.at.z = 1.0f;
        RandomMatrix(random, b);
        product.flags = 0xABCD;
        _rwD3DMatrixMultiplyAsm(&product, &identity, &b);
        ASSERT_TRUE(SameValues(product, b)) << round;
        EXPECT_EQ(product.flags, 0xABCDu);  // only the 12 values are written
    }
}

TEST(D3DCameraFogTest, FogValuesFollowTheCameraAndTheFogTable) {
    struct Case {
        RwReal fogDistance, farPlane, scale;
    } cases[] = {
        {0.0f, 1.0f, 255.0f},
        {10.0f, 100.0f, 255.0f / 90.0f},
        {5.0f, 5.5f, 510.0f},
        {-20.0f, 235.0f, 1.0f},
    };
    // With an identity table each fog colour follows directly from its index, which makes the
    // expected values below easy to work out.
    for (int i = 0; i < 256; ++i) d3dRenderStateCache.fogTable[i] = (RwUInt8)i;
    for (const Case &c : cases) {
        RwCamera camera = {};
        camera.fogDistance = c.fogDistance;
        camera.farPlane = c.farPlane;
        rwD3DUpdateDeviceFogTable(&camera);
        EXPECT_EQ(d3dFogPlane, c.fogDistance);
        EXPECT_EQ(d3dFogFarPlane, c.farPlane);
        // The scale is 255 / (farPlane - fogDistance): 255 / (5.5 - 5) is 510, and 255 / (235 +
        // 20) is 1.
        EXPECT_FLOAT_EQ(d3dFogScale, c.scale) << c.fogDistance;
        EXPECT_EQ(d3dFogColours[0], 0xFF000000u);
        // The top byte is 255 minus the table entry, so entry 128 gives 127, or 0x7F, and the ends
        // give 0xFF and 0.
        EXPECT_EQ(d3dFogColours[128], 0x7F000000u);
        EXPECT_EQ(d3dFogColours[255], 0u);
    }
    d3dRenderStateCache.fogTable[7] = 200;
    RwCamera camera = {};
    // fogDistance stays 0 from the initialiser, so the range the scale divides by is 1 and not 0.
    camera.farPlane = 1.0f;
    rwD3DUpdateDeviceFogTable(&camera);
    // Entry 7 now holds 200, and 255 - 200 is 55. This shows that the table's contents count and
    // not the index.
    EXPECT_EQ(d3dFogColours[7], 55u << 24);
}

}  // namespace
