// Vector arithmetic, the table roots and the bulk transforms.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "mathtest.h"

namespace {

using kztest::CoreTest;
using kztest::MathTest;
using kztest::RealBits;

// Copies the bytes instead of casting the pointer, so no aliasing rule is broken. It undoes
// RealBits: 0x40000000 gives 2.0f.
RwReal BitsReal(RwUInt32 bits) {
    RwReal value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// 128-bit unsigned product of a < 2^64 and b < 2^32, as (high, low).
struct Wide {
    uint64_t high;
    uint64_t low;
};
// Splits a into 32-bit halves and multiplies each by b. The carry out of the low product goes into
// hi, which cannot overflow: (2^32 - 1)^2 + 2^32 - 1 is still below 2^64.
Wide MulWide(uint64_t a, uint32_t b) {
    const uint64_t lo = (a & 0xFFFFFFFFu) * b;
    const uint64_t hi = (a >> 32) * b + (lo >> 32);
    return {hi >> 32, (hi << 32) | (lo & 0xFFFFFFFFu)};
}
// The high words decide, and the low words count only when those are equal.
bool WideLessEqual(Wide a, Wide b) { return a.high < b.high || (a.high == b.high && a.low <= b.low); }

// The real the table entry `index` was built from: 1.0 upwards for the
// upper half, 2.0 upwards for the lower, one table step (0x1000 in the
// bits) per entry.
RwReal TableArgument(int index) {
    // Index 2048 gives 1.0 and 4095 ends at 0x3FFFF000, just under 2. Index 0 gives 2.0 and 2047
    // ends at 0x407FF000, just under 4. One step is 2^-11 in the upper half and 2^-10 in the
    // lower.
    return index >= rwSQRTTABLESIZE ? BitsReal(0x3F800000u + (RwUInt32)(index - 2048) * 0x1000u)
                                    : BitsReal(0x40000000u + (RwUInt32)index * 0x1000u);
}

// x in [1, 4) as X / 2^23 with X an integer.
uint64_t Scaled(RwReal x) { return (uint64_t)std::ldexp((double)x, 23); }

// TRUE when y is sqrt(x) rounded to nearest (x in [1, 4), y in [1, 2]):
// (2Y - 1)^2 <= X 2^25 <= (2Y + 1)^2 with y = Y / 2^23.
bool IsRoundedRoot(RwReal x, RwReal y) {
    // Neighbouring reals here are 2^-23 apart, so the rounding limits lie at (2Y - 1) / 2^24 and
    // (2Y + 1) / 2^24; squaring them and clearing the fractions gives the integer test. For x = 1,
    // X and Y are 2^23 and 2^48 lies between (2^24 - 1)^2 and (2^24 + 1)^2. Every term stays near
    // 2^50 or below, so 64 bits are enough.
    const uint64_t X = Scaled(x), Y = (uint64_t)std::ldexp((double)y, 23);
    const uint64_t lowMid = 2 * Y - 1, highMid = 2 * Y + 1;
    return lowMid * lowMid <= (X << 25) && (X << 25) <= highMid * highMid;
}

// TRUE when z is 1/sqrt(x) rounded to nearest (x in (1, 4), z in (0.5, 1)):
// (2Z - 1)^2 X <= 2^73 <= (2Z + 1)^2 X with z = Z / 2^24.
bool IsRoundedInverseRoot(RwReal x, RwReal z) {
    // Below 1.0 the reals are 2^-24 apart, hence the finer scale for Z. The squares reach about
    // 2^50 and X almost 2^25, so their product needs the 128-bit helpers.
    const uint64_t X = Scaled(x), Z = (uint64_t)std::ldexp((double)z, 24);
    const uint64_t lowMid = 2 * Z - 1, highMid = 2 * Z + 1;
    // This is 2^73, as bit 9 of the high word has the weight 2^(64 + 9).
    const Wide limit = {uint64_t(1) << 9, 0};
    return WideLessEqual(MulWide(lowMid * lowMid, (uint32_t)X), limit) &&
           WideLessEqual(limit, MulWide(highMid * highMid, (uint32_t)X));
}

class VectorTest : public MathTest {
protected:
    // Gives the tests the tables themselves, so that entries can be checked without going through
    // the root functions.
    rwVectorGlobals *Globals() { return RWENGINEGLOBALS(rwVectorGlobals, offsets_.vector); }
};

// Rebuilds each entry's argument, adds the bias back and tests the result in integers, so no
// library root with its own rounding takes part in the judgement.
TEST_F(VectorTest, EveryTableEntryIsItsRoundedRootLessTheBias) {
    const RwUInt32 *roots = Globals()->sqrtTable;
    const RwUInt32 *inverses = Globals()->invSqrtTable;
    for (int i = 0; i < 2 * rwSQRTTABLESIZE; i++) {
        const RwReal x = TableArgument(i);
        const bool upper = i >= rwSQRTTABLESIZE;
        // The bias is half the bits of the range's first argument: 0x3F800000 / 2 for the upper
        // half and 0x40000000 / 2 for the lower. So the entry for 1.0 must hold 0x1FC00000, which
        // adds up to 0x3F800000. The inverse table uses the same two constants the other way
        // round.
        const RwReal root = BitsReal(roots[i] + (upper ? 0x1FC00000u : 0x20000000u));
        const RwReal inverse = BitsReal(inverses[i] + (upper ? 0x20000000u : 0x1FC00000u));
        ASSERT_TRUE(IsRoundedRoot(x, root)) << i;
        // The check is sharp: the neighbouring reals fail it.
        ASSERT_FALSE(IsRoundedRoot(x, BitsReal(RealBits(root) + 1))) << i;
        ASSERT_FALSE(IsRoundedRoot(x, BitsReal(RealBits(root) - 1))) << i;
        // The inverse of 1.0 is 1.0 itself, outside the open range (0.5, 1) that
        // IsRoundedInverseRoot handles, so it is compared exactly.
        if (x == 1.0f) {
            ASSERT_EQ(inverse, 1.0f);
        } else {
            ASSERT_TRUE(IsRoundedInverseRoot(x, inverse)) << i;
            ASSERT_FALSE(IsRoundedInverseRoot(x, BitsReal(RealBits(inverse) + 1))) << i;
            ASSERT_FALSE(IsRoundedInverseRoot(x, BitsReal(RealBits(inverse) - 1))) << i;
        }
    }
}

TEST_F(VectorTest, TableRootsOfKnownValues) {
    struct Case {
        RwReal in;
        RwReal root;
        RwReal inverse;
    };
    // Zero gives 0 for the inverse root too, not infinity.
    const Case cases[] = {
        {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, {4.0f, 2.0f, 0.5f}, {0.25f, 0.5f, 2.0f},
        {-4.0f, 2.0f, 0.5f},  // the sign never reaches the result
    };
    for (const Case &c : cases) {
        EXPECT_EQ(_rwRSqrt(&c.in), c.root) << c.in;
        EXPECT_EQ(_rwRInvSqrt(&c.in), c.inverse) << c.in;
    }
    // 2.0 is itself a table argument, so its root is the correctly rounded one. 123.456 falls
    // between two arguments: its true root is about 11.11108, and the value expected below pins
    // the table's coarser answer.
    const RwReal two = 2.0f, big = 123.456f;
    EXPECT_EQ(RealBits(_rwRSqrt(&two)), 0x3FB504F3u);
    EXPECT_EQ((double)_rwRSqrt(&two), 1.4142135381698608);
    EXPECT_EQ((double)_rwRSqrt(&big), 11.111649513244629);
}

TEST_F(VectorTest, TableRootsStayWithinTheirPrecisionOverManyBinades) {
    std::mt19937 random(7);
    // Drawing the exponent evenly, rather than the value, gives small and large binades equal
    // weight and covers odd and even exponents, which use different halves of the tables.
    std::uniform_real_distribution<double> exponent(-30.0, 30.0);
    for (int i = 0; i < 20000; i++) {
        const RwReal x = (RwReal)std::exp2(exponent(random));
        const double exact = std::sqrt((double)x);
        // Neighbouring table arguments differ by at most 1/2048 of their value and a root halves a
        // relative error, which gives the bound of 1/4096. Taking ratios keeps that bound the same
        // for tiny and huge x.
        EXPECT_NEAR(_rwRSqrt(&x) / exact, 1.0, 1.0 / 4096) << x;
        EXPECT_NEAR(_rwRInvSqrt(&x) * exact, 1.0, 1.0 / 4096) << x;
    }
}

TEST_F(VectorTest, V2dLengthIsTheRoundedExactRoot) {
    std::mt19937 random(11);
    std::uniform_real_distribution<RwReal> coordinate(-1000.0f, 1000.0f);
    for (int i = 0; i < 20000; i++) {
        const RwV2d v = {coordinate(random), coordinate(random)};
        // The sum is rounded to a real before the root is taken, so the expected length is the
        // root of this rounded sum, not of the exact one.
        const RwReal squared = v.x * v.x + v.y * v.y;
        // A double root of a real, rounded to a real, is the rounded root.
        ASSERT_EQ(RwV2dLength(&v), (RwReal)std::sqrt((double)squared)) << v.x << "," << v.y;
    }
    const RwV2d threeFour = {3.0f, 4.0f};
    EXPECT_EQ(RwV2dLength(&threeFour), 5.0f);
}

TEST_F(VectorTest, NormalizeZeroVectors) {
    const RwV3d zero3 = {0.0f, 0.0f, 0.0f};
    // The nines make it visible that the output is overwritten with zeros and not just left alone.
    RwV3d out3 = {9.0f, 9.0f, 9.0f};
    EXPECT_EQ(RwV3dNormalize(&out3, &zero3), 0.0f);
    EXPECT_EQ(TakeError().errorCode, E_RW_ZEROLENGTH);
    EXPECT_EQ(out3.x, 0.0f);
    EXPECT_EQ(out3.y, 0.0f);
    EXPECT_EQ(out3.z, 0.0f);

    // The underscored form gives the same zeros but raises no error, so its callers must test the
    // returned 0 themselves.
    out3 = {9.0f, 9.0f, 9.0f};
    EXPECT_EQ(_rwV3dNormalize(&out3, &zero3), 0.0f);
    EXPECT_EQ(TakeError().errorCode, E_RW_NOERROR);
    EXPECT_EQ(out3.x, 0.0f);

    const RwV2d zero2 = {0.0f, 0.0f};
    RwV2d out2 = {9.0f, 9.0f};
    EXPECT_EQ(RwV2dNormalize(&out2, &zero2), 0.0f);
    EXPECT_EQ(TakeError().errorCode, E_RW_ZEROLENGTH);
    EXPECT_EQ(out2.x, 0.0f);
    EXPECT_EQ(out2.y, 0.0f);

    // Coincident points have no line normal.
    const RwV2d p = {2.0f, 3.0f}, q = {2.0f, 3.0f};
    RwV2d normal = {9.0f, 9.0f};
    RwV2dLineNormal(&normal, &p, &q);
    EXPECT_EQ(TakeError().errorCode, E_RW_ZEROLENGTH);
    EXPECT_EQ(normal.x, 0.0f);
    EXPECT_EQ(normal.y, 0.0f);
}

TEST_F(VectorTest, NormalizeGivesTableLengthAndUnitVector) {
    const RwV3d in = {3.0f, 4.0f, 0.0f};
    RwV3d out;
    // The length comes from the tables, so it is allowed a relative error of 1/4096 and not
    // compared exactly.
    EXPECT_NEAR(RwV3dNormalize(&out, &in), 5.0f, 5.0f / 4096);
    EXPECT_NEAR(std::sqrt(out.x * out.x + out.y * out.y + out.z * out.z), 1.0, 1.0 / 4096);
    EXPECT_NEAR(out.x, 0.6f, 1e-3f);
    EXPECT_EQ(TakeError().errorCode, E_RW_NOERROR);

    // Unlike RwV3dNormalize, this one returns the reciprocal of the length: 1/5 for a vector of
    // length 5.
    const RwReal reciprocal = _rwV3dNormalize(&out, &in);
    EXPECT_NEAR(reciprocal, 0.2f, 0.2f / 4096);

    const RwV2d in2 = {0.0f, -8.0f};
    RwV2d out2;
    EXPECT_NEAR(RwV2dNormalize(&out2, &in2), 8.0f, 8.0f / 4096);
    EXPECT_NEAR(out2.y, -1.0f, 1.0f / 4096);

    // The line normal is the left-hand perpendicular of the direction.
    const RwV2d from = {1.0f, 1.0f}, to = {1.0f, 5.0f};
    // The direction is (0, 4), its unit vector (0, 1), and a quarter turn to the left gives (-1,
    // 0).
    RwV2dLineNormal(&out2, &from, &to);
    EXPECT_NEAR(out2.x, -1.0f, 1.0f / 4096);
    EXPECT_EQ(out2.y, 0.0f);
}

TEST_F(VectorTest, ElementwiseArithmetic) {
    const RwV3d a = {1.0f, -2.0f, 3.5f}, b = {0.5f, 4.0f, -1.0f};
    RwV3d out;
    RwV3dAdd(&out, &a, &b);
    EXPECT_EQ(out.x, 1.5f);
    EXPECT_EQ(out.y, 2.0f);
    EXPECT_EQ(out.z, 2.5f);
    RwV3dSub(&out, &a, &b);
    EXPECT_EQ(out.y, -6.0f);
    RwV3dScale(&out, &a, 2.0f);
    EXPECT_EQ(out.z, 7.0f);
    RwV3dIncrementScaled(&out, &b, 2.0f);  // (2, -4, 7) + (1, 8, -2)
    EXPECT_EQ(out.x, 3.0f);
    EXPECT_EQ(out.y, 4.0f);
    EXPECT_EQ(out.z, 5.0f);
    RwV3dNegate(&out, &out);
    EXPECT_EQ(out.x, -3.0f);
    EXPECT_EQ(RwV3dDotProduct(&a, &b), 0.5f - 8.0f - 3.5f);
    // 0.25 + 16 + 1. The 3D length must equal the table root exactly, whereas RwV2dLength gives
    // the rounded exact root.
    const RwReal bSquared = 17.25f;
    EXPECT_EQ(RwV3dLength(&b), _rwRSqrt(&bSquared));

    const RwV2d p = {3.0f, -1.0f}, q = {2.0f, 2.0f};
    RwV2d r;
    RwV2dAdd(&r, &p, &q);
    EXPECT_EQ(r.x, 5.0f);
    RwV2dSub(&r, &p, &q);
    EXPECT_EQ(r.y, -3.0f);
    RwV2dScale(&r, &p, -2.0f);
    EXPECT_EQ(r.x, -6.0f);
    EXPECT_EQ(RwV2dDotProduct(&p, &q), 4.0f);
    // The perpendicular of (x, y) is (-y, x), so (3, -1) becomes (1, 3).
    RwV2dPerp(&r, &p);
    EXPECT_EQ(r.x, 1.0f);
    EXPECT_EQ(r.y, 3.0f);
    // In place the perpendicular reads x after writing it.
    r = p;
    RwV2dPerp(&r, &r);
    EXPECT_EQ(r.x, 1.0f);
    EXPECT_EQ(r.y, 1.0f);
}

TEST_F(VectorTest, CrossProductRefusesAnAliasedOutput) {
    RwV3d a = {1.0f, 0.0f, 0.0f}, b = {0.0f, 1.0f, 0.0f}, out;
    RwV3dCrossProduct(&out, &a, &b);
    EXPECT_EQ(out.z, 1.0f);
    EXPECT_EQ(out.x, 0.0f);

    // Either operand as the output must be refused before anything is written, since a component
    // stored early would spoil the later ones. The byte comparison proves the operand kept its old
    // value.
    for (RwV3d *alias : {&a, &b}) {
        const RwV3d before = *alias;
        RwV3dCrossProduct(alias, &a, &b);
        EXPECT_EQ(TakeError().errorCode, E_RW_BADPARAM);
        EXPECT_EQ(std::memcmp(alias, &before, sizeof before), 0);
    }
}

TEST_F(VectorTest, NullArgumentsAreRefusedWithTheirFailureValues) {
    const RwV3d v = {1.0f, 2.0f, 3.0f};
    const RwV2d w = {1.0f, 2.0f};
    RwMatrix m;
    std::memset(&m, 0, sizeof m);
    // -1 is also a possible dot product, so the value alone does not tell a caller that the call
    // failed.
    EXPECT_EQ(RwV3dDotProduct(&v, nullptr), -1.0f);
    EXPECT_EQ(RwV2dDotProduct(nullptr, &w), -1.0f);
    EXPECT_EQ(RwV3dLength(nullptr), 0.0f);
    EXPECT_EQ(RwV2dLength(nullptr), 0.0f);
    EXPECT_EQ(RwV3dNormalize(nullptr, &v), 0.0f);
    EXPECT_EQ(RwV3dTransformPoints(nullptr, &v, 1, &m), nullptr);
    // The cast supplies a non-null output, which leaves the null matrix as the only reason to
    // refuse.
    EXPECT_EQ(RwV3dTransformVectors((RwV3d *)&v, &v, 1, nullptr), nullptr);
    RwV3dAdd(nullptr, &v, &v);
    EXPECT_EQ(TakeError().errorCode, E_RW_NULLP);
}

TEST_F(VectorTest, TransformsApplyTheMatrixRows) {
    RwMatrix m;
    m.right = {0.0f, 1.0f, 0.0f};
    m.up = {-1.0f, 0.0f, 0.0f};
    m.at = {0.0f, 0.0f, 2.0f};
    m.pos = {10.0f, 20.0f, 30.0f};
    m.flags = 0;
    m.state = 0;
    RwV3d points[2] = {{1.0f, 2.0f, 3.0f}, {-1.0f, 0.0f, 0.5f}};
    RwV3d out[2];
    EXPECT_EQ(RwV3dTransformPoints(out, points, 2, &m), out);
    // A point becomes x * right + y * up + z * at + pos, so for (1, 2, 3) x is -2 + 10, y is 1 +
    // 20 and z is 6 + 30.
    EXPECT_EQ(out[0].x, 8.0f);
    EXPECT_EQ(out[0].y, 21.0f);
    EXPECT_EQ(out[0].z, 36.0f);
    EXPECT_EQ(out[1].x, 10.0f);
    EXPECT_EQ(out[1].y, 19.0f);
    EXPECT_EQ(out[1].z, 31.0f);
    // Vectors leave out pos: the same input gives -2 and 6 where the point gave 8 and 36.
    EXPECT_EQ(RwV3dTransformVectors(out, points, 1, &m), out);
    EXPECT_EQ(out[0].x, -2.0f);
    EXPECT_EQ(out[0].z, 6.0f);

    // In place, and no element at all for a count of 0.
    EXPECT_EQ(RwV3dTransformPoints(points, points, 2, &m), points);
    EXPECT_EQ(points[1].y, 19.0f);
    const RwV3d untouched = out[1];
    EXPECT_EQ(RwV3dTransformPoints(out, points, 0, &m), out);
    EXPECT_EQ(std::memcmp(&out[1], &untouched, sizeof untouched), 0);
}

RwV3d *ZeroTransform(RwV3d *out, const RwV3d *, RwInt32 count, const RwMatrix *) {
    for (RwInt32 i = 0; i < count; i++) out[i] = {0.0f, 0.0f, 0.0f};
    return out;
}

TEST_F(VectorTest, TransformFunctionsCanBeReplacedAndRestored) {
    RwMatrix m;
    m.right = {1.0f, 0.0f, 0.0f};
    m.up = {0.0f, 1.0f, 0.0f};
    m.at = {0.0f, 0.0f, 1.0f};
    m.pos = {1.0f, 1.0f, 1.0f};
    const RwV3d in = {1.0f, 2.0f, 3.0f};
    RwV3d out;
    // Only the point function is replaced. The null second argument leaves vectors with the
    // built-in transform, which is why x is still 1 below.
    EXPECT_TRUE(rwVectorSetMultFn(ZeroTransform, nullptr));
    RwV3dTransformPoints(&out, &in, 1, &m);
    EXPECT_EQ(out.x, 0.0f);
    RwV3dTransformVectors(&out, &in, 1, &m);
    EXPECT_EQ(out.x, 1.0f);
    // Null restores the built-in function: z is 3 + 1 again.
    rwVectorSetMultFn(nullptr, nullptr);
    RwV3dTransformPoints(&out, &in, 1, &m);
    EXPECT_EQ(out.z, 4.0f);
}

// Without the vector module open every public operation refuses.
TEST_F(CoreTest, VectorOperationsNeedTheModuleOpen) {
    // The values returned match those for null arguments; the error code tells the two cases
    // apart.
    const RwV3d v = {1.0f, 2.0f, 3.0f};
    RwV3d out;
    EXPECT_EQ(RwV3dDotProduct(&v, &v), -1.0f);
    EXPECT_EQ(TakeError().errorCode, E_RW_PLUGINNOTINIT);
    EXPECT_EQ(RwV3dNormalize(&out, &v), 0.0f);
    EXPECT_EQ(TakeError().errorCode, E_RW_PLUGINNOTINIT);
    const RwV2d w = {3.0f, 4.0f};
    EXPECT_EQ(RwV2dLength(&w), 0.0f);
    EXPECT_EQ(TakeError().errorCode, E_RW_PLUGINNOTINIT);
}

TEST(VectorModule, OpenFailsWhenATableCannotBeAllocated) {
    // Each of the two tables has its own allocation, and losing either must make the start fail.
    for (long failAt = 1; failAt <= 2; failAt++) {
        kztest::TestEngine engine;  // outlives the core, which releases its registry
        ASSERT_TRUE(kztest::CoreInit());
        engine.RegisterErrorModule();
        kztest::RegisterMathModules(engine);
        // The failing interface goes in after registration, so that only allocations made from
        // here on can be hit.
        const RwOsMemoryInterface saved = RWSRCGLOBAL(memoryInterface);
        RWSRCGLOBAL(memoryInterface) = kztest::FailingMemory::Interface();
        kztest::FailingMemory::FailAt(failAt);
        EXPECT_FALSE(engine.Start()) << failAt;
        // Failure is switched off and the saved interface put back before the shutdown, which then
        // runs with the same memory functions as the core's start.
        kztest::FailingMemory::FailAt(0);
        RWSRCGLOBAL(memoryInterface) = saved;
        kztest::CoreShutdown();
    }
}

}  // namespace
