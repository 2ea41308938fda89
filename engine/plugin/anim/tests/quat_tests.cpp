// Quaternions: the matrix conversions, the slerp set-up and slerp, and the
// translation blend.
#include <cmath>
#include <cstring>
#include <random>

#include "animtest.h"

namespace kztest {
namespace {

// Checks quaternion code against hand-worked rotations, direct calls of the dominant-diagonal
// cases and round trips. The fixture adds nothing to AnimTest, and the tests build their keys,
// matrices and caches locally. Slerp tests first fill a cache from a pair of keys, then pass the
// same two keys and that cache to the slerp, since the cache belongs to that pair. Comparisons are
// exact where a key or a plain float expression must come back, and use a tolerance where roots or
// trigonometry round.
class QuatTest : public AnimTest {};

// Value-initialised, so the flags and position start at zero and no identity hint is set: a
// conversion has only the three rows to go by.
RwMatrix MatrixOfRows(const RwV3d &right, const RwV3d &up, const RwV3d &at) {
    RwMatrix m{};
    m.right = right;
    m.up = up;
    m.at = at;
    return m;
}

// Stricter than comparing components: 0 and -0 differ here, and so do q and -q, although both
// stand for one rotation.
bool SameBits(const RpQuat &a, const RpQuat &b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST_F(QuatTest, IdentityTakesThePositiveTraceCase) {
    const RwMatrix m = MatrixOfRows({1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    // Starting from 9s shows up a component the conversion fails to write. The trace is 3, so w is
    // sqrt(3 + 1) / 2 = 1.
    RpQuat q{9, 9, 9, 9};
    ASSERT_TRUE(RpAnimQuatConvertFromMatrix(&q, &m));
    EXPECT_EQ(q.x, 0.0f);
    EXPECT_EQ(q.y, 0.0f);
    EXPECT_EQ(q.z, 0.0f);
    EXPECT_EQ(q.w, 1.0f);
}

// Each matrix with a trace of at most 0 goes to the dominant-diagonal case
// named, ties broken towards y and then z.
TEST_F(QuatTest, NonPositiveTracesTakeTheDominantDiagonalCase) {
    using CaseFn = RpQuat *(*)(RpQuat *, const RwMatrix *);
    const RwReal h = 0.70710678f;
    // The first three entries must stay in the order x, y, z: the half-turn loop at the end uses
    // the axis number as an index here. The last entry is no rotation, as its first row is zero.
    // It only serves the choice of case: its diagonal (0, -h, h) has trace 0, x beats y, and z
    // then beats x.
    const struct {
        const char *what;
        RwMatrix matrix;
        CaseFn expected;
    } cases[] = {
        {"180 about x", MatrixOfRows({1, 0, 0}, {0, -1, 0}, {0, 0, -1}), QuatFromXDiagDomMatrix},
        {"180 about y", MatrixOfRows({-1, 0, 0}, {0, 1, 0}, {0, 0, -1}), QuatFromYDiagDomMatrix},
        {"180 about z", MatrixOfRows({-1, 0, 0}, {0, -1, 0}, {0, 0, 1}), QuatFromZDiagDomMatrix},
        // 180 degrees about (1, 1, 0) / sqrt 2: diagonal (0, 0, -1).
        {"right.x = up.y > at.z", MatrixOfRows({0, 1, 0}, {1, 0, 0}, {0, 0, -1}),
         QuatFromYDiagDomMatrix},
        // 120 degrees about (1, 1, 1) / sqrt 3: diagonal (0, 0, 0).
        {"equal diagonal", MatrixOfRows({0, 1, 0}, {0, 0, 1}, {1, 0, 0}), QuatFromZDiagDomMatrix},
        {"x beats y, z beats x", MatrixOfRows({0, 0, 0}, {0, -h, 0}, {0, 0, h}),
         QuatFromZDiagDomMatrix},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        RpQuat got{}, expected{};
        ASSERT_TRUE(RpAnimQuatConvertFromMatrix(&got, &c.matrix));
        // Calling the case function directly gives the reference, so the bits match without the
        // test repeating its arithmetic.
        c.expected(&expected, &c.matrix);
        EXPECT_TRUE(SameBits(got, expected));
    }
    // Half turns about x, y and z: the unit vector of the axis.
    for (int axis = 0; axis < 3; ++axis) {
        // A half turn has cos 90 = 0 as its w, which leaves just the axis.
        RpQuat q{};
        RpAnimQuatConvertFromMatrix(&q, &cases[axis].matrix);
        EXPECT_EQ(q.x, axis == 0 ? 1.0f : 0.0f);
        EXPECT_EQ(q.y, axis == 1 ? 1.0f : 0.0f);
        EXPECT_EQ(q.z, axis == 2 ? 1.0f : 0.0f);
        EXPECT_EQ(q.w, 0.0f);
    }
}

TEST_F(QuatTest, UnitQuaternionsSurviveMatrixAndBack) {
    // A fixed seed repeats the same samples on each run, so a failure can be reproduced.
    std::mt19937 random(26);
    std::uniform_real_distribution<float> component(-1.0f, 1.0f);
    for (int i = 0; i < 2000; ++i) {
        RpQuat q{component(random), component(random), component(random), component(random)};
        const double len = std::sqrt((double)q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
        // Besides short samples, this keeps a zero length out of the division below.
        if (len < 0.1) continue;
        q = {(RwReal)(q.x / len), (RwReal)(q.y / len), (RwReal)(q.z / len), (RwReal)(q.w / len)};
        RwMatrix m{};
        // A stale position and identity flag go in on purpose: the conversion has to zero the one,
        // and clear the other while setting the orthonormal flag.
        m.pos = {5, 6, 7};
        m.flags = rwMATRIXFLAGIDENTITY;
        ASSERT_TRUE(_rpQuatConvertToMatrix(&q, &m));
        EXPECT_EQ(m.pos.x, 0.0f);
        EXPECT_EQ(m.pos.y, 0.0f);
        EXPECT_EQ(m.pos.z, 0.0f);
        EXPECT_EQ(m.flags & (rwMATRIXFLAGIDENTITY | rwMATRIXFLAGORTHONORMAL),
                  rwMATRIXFLAGORTHONORMAL);
        RpQuat back{};
        ASSERT_TRUE(RpAnimQuatConvertFromMatrix(&back, &m));
        // The way back may pick either sign, so q and -q both pass.
        ASSERT_TRUE(SameRotation(q, back, 2e-4))
            << q.x << " " << q.y << " " << q.z << " " << q.w << " came back as " << back.x << " "
            << back.y << " " << back.z << " " << back.w;
    }
}

TEST_F(QuatTest, ScaledQuaternionGivesTheSameRotation) {
    const RpQuat unit = QuatOfRotation({0, 1, 0}, 90);
    // The length is 3, so products of two components grow ninefold. Unless the conversion divides
    // by the squared length, right.z would come out as -9 instead of -1.
    const RpQuat scaled = {unit.x * 3, unit.y * 3, unit.z * 3, unit.w * 3};
    RwMatrix a{}, b{};
    _rpQuatConvertToMatrix(&unit, &a);
    _rpQuatConvertToMatrix(&scaled, &b);
    EXPECT_NEAR(b.right.z, -1.0f, 1e-6);
    EXPECT_NEAR(b.at.x, 1.0f, 1e-6);
    EXPECT_NEAR(a.right.z, b.right.z, 1e-6);
}

// Every span, on either side of the sphere (the end key negated gives the
// same rotation), turns about z by t of its angle.
TEST_F(QuatTest, SlerpTurnsInProportionToTime) {
    const RpQuat start = {0, 0, 0, 1};
    // Half of 2 degrees has cosine 0.99985, below the 0.99999 that the nearly parallel test
    // asserts. Staying under 180 keeps the turn from the start key the shorter way round.
    const RwReal spans[] = {2.0f, 90.0f, 160.0f};
    const RwReal times[] = {0.1f, 0.25f, 0.5f, 0.9f};
    for (RwReal span : spans) {
        for (RwReal sign : {1.0f, -1.0f}) {
            RpQuat end = QuatOfRotation({0, 0, 1}, span);
            // With the start at w = 1 the dot product of the keys is end.w, so sign -1 makes it
            // negative. For 90 degrees it is -0.707, and interpolating without flipping the end
            // would go the long way, through 270 degrees.
            end = {end.x * sign, end.y * sign, end.z * sign, end.w * sign};
            RpAnimSlerpCache cache;
            _rpQuatSetupSlerpCache(&start, &end, &cache);
            for (RwReal t : times) {
                SCOPED_TRACE(testing::Message() << "span " << span << " sign " << sign << " t " << t);
                RpQuat q{};
                ASSERT_TRUE(_rpQuatSlerp(&q, &start, &end, t, &cache));
                // For t = 0.25 and span 90 this expects 22.5 degrees. A result of the opposite
                // sign would read as 337.5, so the test also pins the result to the start's side.
                EXPECT_NEAR(QuatAngle(q), t * span, 1e-3);
                EXPECT_NEAR(q.x, 0.0f, 1e-7);
                EXPECT_NEAR(q.y, 0.0f, 1e-7);
            }
        }
    }
}

TEST_F(QuatTest, SlerpEndsAreTheKeysPassedIn) {
    const RpQuat start = QuatOfRotation({1, 0, 0}, 30);
    RpQuat end = QuatOfRotation({0, 1, 0}, 100);
    end = {-end.x, -end.y, -end.z, -end.w};
    RpAnimSlerpCache cache;
    _rpQuatSetupSlerpCache(&start, &end, &cache);
    // The dot product of the keys as passed is -cos 15 * cos 50, about -0.62. The set-up flips the
    // end in its cache to make the cosine positive, hence the opposite w below.
    ASSERT_GT(cache.cosTheta, 0.0f);
    EXPECT_EQ(cache.endQuat.w, -end.w);
    RpQuat q{};
    for (RwReal t : {0.0f, -1.0f}) {
        _rpQuatSlerp(&q, &start, &end, t, &cache);
        EXPECT_TRUE(SameBits(q, start));
    }
    // From t = 1 on the caller's own end key is returned, not the flipped copy in the cache.
    for (RwReal t : {1.0f, 2.0f}) {
        _rpQuatSlerp(&q, &start, &end, t, &cache);
        EXPECT_TRUE(SameBits(q, end));
    }
}

TEST_F(QuatTest, NearlyParallelKeysBlendLinearly) {
    const RpQuat start = {0, 0, 0, 1};
    const RpQuat end = QuatOfRotation({0, 0, 1}, 0.4f);  // cosine 0.999994
    RpAnimSlerpCache cache;
    _rpQuatSetupSlerpCache(&start, &end, &cache);
    ASSERT_GE(cache.cosTheta, 0.99999f);
    const RwReal t = 0.3f;
    RpQuat q{};
    _rpQuatSlerp(&q, &start, &end, t, &cache);
    const RwReal a = 1.0f - t;
    // These are plain weighted sums in the same float arithmetic, so equality can be exact.
    // Normalising the result would break it: its length is about 0.0000013 short of 1.
    EXPECT_EQ(q.z, start.z * a + end.z * t);
    EXPECT_EQ(q.w, a * start.w + t * end.w);
}

TEST_F(QuatTest, EqualKeysNeverDivideBySinTheta) {
    const RpQuat key = QuatOfRotation({0.6f, 0.8f, 0}, 70);
    RpAnimSlerpCache cache;
    _rpQuatSetupSlerpCache(&key, &key, &cache);
    EXPECT_EQ(cache.theta, 0.0f);
    // The reciprocal of a zero sine is infinite, and a very large value is accepted too. Using it
    // in the weights would turn the result into NaN or noise, which the checks below would catch.
    EXPECT_TRUE(std::isinf(cache.invSinTheta) || cache.invSinTheta > 1e6f);
    RpQuat q{};
    _rpQuatSlerp(&q, &key, &key, 0.5f, &cache);
    EXPECT_NEAR(q.x, key.x, 1e-6);
    EXPECT_NEAR(q.y, key.y, 1e-6);
    EXPECT_NEAR(q.w, key.w, 1e-6);
}

TEST_F(QuatTest, TranslationBlendIsNotClamped) {
    const RwV3d start = {1, 2, 3}, end = {3, 2, 1};
    // At t = 2 the blend runs on past the end key: x is 1 + 2 * (3 - 1) = 5 and z is 3 + 2 * (1 -
    // 3) = -1. These values are exact in float, so no tolerance is needed.
    const struct {
        RwReal t;
        RwV3d expected;
    } cases[] = {{0.0f, {1, 2, 3}}, {0.5f, {2, 2, 2}}, {1.0f, {3, 2, 1}}, {2.0f, {5, 2, -1}}};
    for (const auto &c : cases) {
        RwV3d blend{};
        ASSERT_EQ(_rpTranslateKeyBlend(&blend, &start, &end, c.t), &blend);
        EXPECT_EQ(blend.x, c.expected.x);
        EXPECT_EQ(blend.y, c.expected.y);
        EXPECT_EQ(blend.z, c.expected.z);
    }
}

TEST_F(QuatTest, NullArgumentsAreRefused) {
    RpQuat q{};
    RwMatrix m{};
    RwV3d v{};
    RpAnimSlerpCache cache{};
    EXPECT_FALSE(RpAnimQuatConvertFromMatrix(nullptr, &m));
    EXPECT_FALSE(RpAnimQuatConvertFromMatrix(&q, nullptr));
    // Conversion from a matrix refuses null without raising an error, unlike the three functions
    // below, which report E_RW_NULLP.
    EXPECT_EQ(TakeError().errorCode, E_RW_NOERROR);
    EXPECT_FALSE(_rpQuatConvertToMatrix(nullptr, &m));
    EXPECT_EQ(TakeError().errorCode, E_RW_NULLP);
    EXPECT_FALSE(_rpQuatSlerp(&q, &q, nullptr, 0.5f, &cache));
    EXPECT_EQ(TakeError().errorCode, E_RW_NULLP);
    EXPECT_EQ(_rpTranslateKeyBlend(&v, nullptr, &v, 0.5f), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_NULLP);
}

}  // namespace
}  // namespace kztest
