// The math library: random numbers, vectors, matrices and their prints.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "gwcore.h"

namespace {

TEST(MathRandom, FromSeedZeroTheSequenceIsFixed) {
    EXPECT_EQ(GWMathSetSeed(0), 1);
    // Each call takes the next value, so adding, dropping or reordering a call before these checks
    // shifts every value after it.
    EXPECT_EQ(GWMathRandom(), -3);
    EXPECT_EQ(GWMathRandom(), 32756);
    const RwInt32 next[] = {-32711, 288, -1443, 25556, 29479, -16326, 16677, -17852, 9047, 12470};
    for (RwInt32 want : next) EXPECT_EQ(GWMathRandom(), want);
    // The same seed gives the same sequence; every value stays in 16 bits.
    GWMathSetSeed(12345);
    std::vector<RwInt32> first;
    for (int i = 0; i < 1000; i++) {
        first.push_back(GWMathRandom());
        EXPECT_GE(first.back(), -32768);
        EXPECT_LE(first.back(), 32767);
    }
    GWMathSetSeed(12345);
    for (int i = 0; i < 1000; i++) EXPECT_EQ(GWMathRandom(), first[(size_t)i]);
}

// The matrix is not symmetric (row 0 column 1 is -1, row 1 column 0 is 1), so a result stored
// transposed differs from one that is not. It also has an inverse, with determinant -528.5.
// Changing a value changes the golden words below.
Matrix44 sample() {
    Matrix44 m;
    const RwReal values[16] = {2, -1, 0, 3, 1, 4, -2, 0.5f, 0, 3, 5, -1, 7, -3, 2, 1};
    std::memcpy(m.m, values, sizeof values);
    return m;
}

TEST(MathMatrix, MultiplyingByTheIdentityGivesTheTranspose) {
    Matrix44 identity, m = sample(), out;
    GWMat44Identity(&identity);
    GWMat44Mul(&out, &identity, &m);
    for (int r = 0; r < 4; r++) {
        // Row c, column r of the result must equal row r, column c of the input: for r = 0, c = 1,
        // out.m[4] is m.m[1] = -1.
        for (int c = 0; c < 4; c++) EXPECT_EQ(out.m[4 * c + r], m.m[4 * r + c]) << r << "," << c;
    }
}

TEST(MathMatrix, TheInverseTimesTheMatrixIsTheIdentity) {
    Matrix44 m = sample(), inverse, product;
    // Invert takes its source first and its result second, the other way round from GWMat44Mul.
    GWMat44Invert(&m, &inverse);
    // Mul stores the transpose of the product; the identity is its own.
    GWMat44Mul(&product, &m, &inverse);
    // Indices 0, 5, 10 and 15, the multiples of 5, are the diagonal.
    for (int i = 0; i < 16; i++) EXPECT_NEAR(product.m[i], i % 5 == 0 ? 1.0f : 0.0f, 1e-5f) << i;
    // Neighbouring f32 values near 528 are about 0.00006 apart, so the tolerance allows some 16
    // steps of rounding.
    EXPECT_NEAR(GWMat44Det(&m), -528.5f, 1e-3f);
}

TEST(MathMatrix, ASingularMatrixPrintsTheMessageAndHoldsNonFiniteElements) {
    Matrix44 m = sample(), out;
    // Row 1 becomes 4, -2, 0, 6, so two rows depend on each other and the determinant is zero.
    for (int c = 0; c < 4; c++) m.m[4 + c] = 2.0f * m.m[c];  // row 1 = 2 x row 0
    EXPECT_EQ(GWMat44Det(&m), 0.0f);
    testing::internal::CaptureStdout();
    GWMat44Invert(&m, &out);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Non-singular matrix, no inverse!\n");
    bool nonFinite = false;
    // One infinity or NaN among the 16 is enough: the test does not fix which elements overflow.
    for (RwReal value : out.m) nonFinite = nonFinite || !std::isfinite(value);
    EXPECT_TRUE(nonFinite);
}

TEST(MathMatrix, SetScaleChangesOnlyTheDiagonal) {
    Matrix34 m;
    GWMat34RotY(&m, 0.7f);
    // Recognisable patterns in the padding words make a stray write to them show, in the
    // whole-struct comparison and in the check after SetPos.
    m.pad0 = 0xAAAAAAAAu;
    m.pad3 = 0x55555555u;
    Matrix34 before = m;
    Vec3D scale = {2.0f, 3.0f, 4.0f};
    GWMat34SetScale(&m, &scale);
    EXPECT_EQ(m.right.x, 2.0f);
    EXPECT_EQ(m.up.y, 3.0f);
    EXPECT_EQ(m.at.z, 4.0f);
    // With the three scaled elements put back, the struct must match its earlier copy byte for
    // byte. Any other element or padding word that SetScale touched would fail here.
    m.right.x = before.right.x;
    m.up.y = before.up.y;
    m.at.z = before.at.z;
    EXPECT_EQ(std::memcmp(&m, &before, sizeof m), 0);
    Vec3D pos = {1.0f, 2.0f, 3.0f};
    GWMat34SetPos(&m, &pos);
    EXPECT_EQ(m.pos.z, 3.0f);
    EXPECT_EQ(m.pad0, 0xAAAAAAAAu);
}

// One unit in the last place of f32.
void expectWithinUlp(RwReal got, double want, const std::string &what) {
    // The wanted value is rounded to f32 first, and the limit is the gap from it to the next
    // larger f32. Near 1 that is about 0.00000012. For a wanted 0 it is the smallest denormal, so
    // zeros must be all but exact.
    RwReal nearest = (RwReal)want;
    EXPECT_LE(std::fabs(got - nearest), std::nextafter(std::fabs(nearest), INFINITY) - std::fabs(nearest))
        << what;
}

TEST(MathMatrix, RotationsFollowTheirFormulas) {
    const RwReal a = 0.6f;
    // The f32 angle is widened, not written again as 0.6, so the formulas use exactly the angle
    // the functions were given.
    const double s = std::sin((double)a), c = std::cos((double)a);
    Matrix34 x, y, z;
    GWMat34RotX(&x, a);
    GWMat34RotY(&y, a);
    GWMat34RotZ(&z, a);
    const struct {
        const Matrix34 *m;
        double rows[4][3];
        const char *name;
    } cases[] = {{&x, {{1, 0, 0}, {0, c, s}, {0, -s, c}, {0, 0, 0}}, "x"},
                 {&y, {{c, 0, -s}, {0, 1, 0}, {s, 0, c}, {0, 0, 0}}, "y"},
                 {&z, {{c, s, 0}, {-s, c, 0}, {0, 0, 1}, {0, 0, 0}}, "z"}};
    for (const auto &row : cases) {
        // Taking the four vectors by address steps over the padding words between them. The order
        // right, up, at, pos is that of the rows in the table.
        const Vec3D *rows[4] = {&row.m->right, &row.m->up, &row.m->at, &row.m->pos};
        for (int r = 0; r < 4; r++) {
            expectWithinUlp(rows[r]->x, row.rows[r][0], std::string(row.name) + " row " + std::to_string(r));
            expectWithinUlp(rows[r]->y, row.rows[r][1], std::string(row.name) + " row " + std::to_string(r));
            expectWithinUlp(rows[r]->z, row.rows[r][2], std::string(row.name) + " row " + std::to_string(r));
        }
    }
    // The 4 x 4 forms hold the same rotation with a 1 in element 15.
    Matrix44 y44;
    GWMat44RotY(&y44, a);
    // The expected values come from the 3 x 4 result, not from the formulas, so both forms must
    // agree exactly and not just within a rounding step.
    const RwReal want44[16] = {y.right.x, 0, y.right.z, 0, 0, 1, 0, 0, y.at.x, 0, y.at.z, 0, 0, 0, 0, 1};
    for (int i = 0; i < 16; i++) EXPECT_EQ(y44.m[i], want44[i]) << i;
}

TEST(MathVector, SmallOperations) {
    Vec2D v = {1.0f, 2.0f}, out;
    // Swaps and negates both parts: (1, 2) becomes (-2, -1).
    GWVec2SwapNegate(&out, &v);
    EXPECT_EQ(out.x, -2.0f);
    EXPECT_EQ(out.y, -1.0f);
    GWVec2NegateX(&out, &v);
    EXPECT_EQ(out.x, -1.0f);
    EXPECT_EQ(out.y, 2.0f);
    // Outputs may be their inputs in element-wise operations.
    Vec3D a = {1, 2, 3}, b = {4, 5, 6};
    // Leaves (5, 7, 9) in a, which is the left operand of the cross product below.
    GWVec3Add(&a, &a, &b);
    EXPECT_EQ(a.z, 9.0f);
    // x = 7*6 - 9*5 = -3, y = 9*4 - 5*6 = 6, z = 5*5 - 7*4 = -3. The result overwrites an operand,
    // so it must be complete before it is stored: with x already -3, y would come out as 36 + 18 =
    // 54.
    GWVec3Cross(&a, &a, &b);  // (5, 7, 9) x (4, 5, 6)
    EXPECT_EQ(a.x, -3.0f);
    EXPECT_EQ(a.y, 6.0f);
    EXPECT_EQ(a.z, -3.0f);
    // The normal (0, 2, 0) is not of unit length, so the projection has to divide by its squared
    // length. For y = 5 the plane gives 2*5 - 4 = 6, and 6 / 4 * 2 = 3 is the step down to y = 2.
    Vec4D plane = {0, 2, 0, -4};  // y = 2
    Vec3D p = {1, 5, 1}, onPlane;
    GWVec3ProjectOnPlane(&onPlane, &p, &plane);
    EXPECT_EQ(onPlane.y, 2.0f);
    EXPECT_EQ(onPlane.x, 1.0f);
    EXPECT_EQ(GWMathZero(), 0.0f);
    GWMathNop();
}

// A hexadecimal image of each result, so that the three builds can be
// compared bit for bit.
std::string bits(const std::vector<RwReal> &values) {
    std::string text;
    for (RwReal value : values) {
        uint32_t word;
        // Copying the bytes reads the f32's bits without breaking the aliasing rules. Each value
        // becomes eight digits and a space, so 1.0 is "3f800000 " and the wanted strings end in a
        // space.
        std::memcpy(&word, &value, sizeof word);
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "%08x ", (unsigned)word);
        text += buffer;
    }
    return text;
}

TEST(MathGolden, ResultsAreTheSameOnEveryBuild) {
    const Vec2D a2 = {0.3f, -1.7f}, b2 = {2.25f, 0.1f};
    const Vec3D a3 = {0.3f, -1.7f, 2.9f}, b3 = {-4.1f, 0.6f, 1.3f};
    const Vec4D a4 = {0.3f, -1.7f, 2.9f, 0.7f}, b4 = {-4.1f, 0.6f, 1.3f, -2.2f};
    const Matrix44 m = sample();
    // Each row computes its values when the loop below calls run. The lambdas hold references to
    // the inputs above, so those must outlive the table.
    const struct {
        const char *name;
        std::function<std::vector<RwReal>()> run;
        const char *want;
    } rows[] = {
        {"vec2", [&] {
             Vec2D n, s;
             GWVec2Normalize(&n, &a2);
             GWVec2Sub(&s, &a2, &b2);
             return std::vector<RwReal>{GWVec2Dot(&a2, &b2), GWVec2Length(&a2), n.x, n.y, s.x};
         },
         "3f0147ae 3fdcf657 3e31f4c8 bf7c1ac6 bff9999a "},
        {"vec3", [&] {
             Vec3D n, c, l;
             GWVec3Normalize(&n, &a3);
             GWVec3Cross(&c, &a3, &b3);
             // The third argument weighs the second vector: x is 0.3 + 0.35 * (-4.1 - 0.3) =
             // -1.24, the word bf9eb852.
             GWVec3Lerp(&l, &a3, &b3, 0.35f);
             return std::vector<RwReal>{GWVec3Dot(&a3, &b3), GWVec3Length(&a3), GWVec3Distance(&a3, &b3),
                                        n.x, n.z, c.x, c.y, c.z, l.x, l.y, l.z};
         },
         "3fc28f5c 4057fe7c 40a6ec1a 3db60ca8 3f5bf9f5 c07cccce c1447ae2 c0d947af bf9eb852 bf651eb8 4015c290 "},
        {"vec3 plane", [&] {
             Vec3D out;
             GWVec3ProjectOnPlane(&out, &a3, &b4);
             return std::vector<RwReal>{out.x, out.y, out.z};
         },
         "3e1bd37b bfd6d4bb 403c998c "},
        {"vec4", [&] {
             Vec4D s;
             GWVec4Sub(&s, &a4, &b4);
             return std::vector<RwReal>{GWVec4Dot(&a4, &b4), s.w};
         },
         "bca3d700 4039999a "},
        {"mat44 mul", [&] {
             Matrix44 out;
             // The product is stored transposed: element 1 is row 1 times column 0, 1*2 + 4*1 -
             // 2*0 + 0.5*7 = 9.5, the word 41180000. Row 0 times column 1 would be -15.
             GWMat44Mul(&out, &m, &m);
             return std::vector<RwReal>(out.m, out.m + 16);
         },
         "41c00000 41180000 c0800000 41900000 c1700000 40f00000 41f00000 c1800000 41000000 c1880000 41880000 41900000 41080000 40f00000 c0900000 41940000 "},
        {"mat44 invert", [&] {
             Matrix44 out;
             GWMat44Invert(&m, &out);
             return std::vector<RwReal>(out.m, out.m + 16);
         },
         "bd95312a 3dd901b2 bc8b8117 3e181930 3bd901b2 3e305161 3da2c146 bcd901b2 3d95312a bdd901b2 3e23b947 bbba0174 3ec4a989 bc5901b2 3d1b0136 bddce1ba "},
        {"mat44 projection", [&] {
             Matrix44 out;
             // For the argument 3, element 11 is -1/3, the word beaaaaab.
             GWMat44Projection(&out, 3.0f);
             return std::vector<RwReal>{out.m[10], out.m[11], out.m[15]};
         },
         "00000000 beaaaaab 3f800000 "},
        {"determinants", [&] {
             // The arguments run row by row: 0.3*0.7 - 1.7*(-2.9) = 5.14 gives the first word. The
             // last word is the -528.5 that the inverse test checks with a tolerance.
             return std::vector<RwReal>{GWMat22Det(0.3f, 1.7f, -2.9f, 0.7f),
                                        GWMat33Det(0.3f, 1.7f, -2.9f, 0.7f, 4.1f, 0.6f, 1.3f, -2.2f, 0.9f),
                                        GWMat44Det(&m)};
         },
         "40a47ae2 41ad72b1 c4042000 "},
    };
    // Comparing text also tells -0 from 0, and a failure prints the words that differ.
    for (const auto &row : rows) EXPECT_EQ(bits(row.run()), row.want) << row.name;
}

TEST(MathPrint, LinesHaveTheirFormats) {
    Vec2D v2 = {1, 2};
    Matrix22 m22 = {{1, 2, 3, 4}};
    Matrix34 m34;
    GWMat34Identity(&m34);
    char expected[512];
    testing::internal::CaptureStdout();
    GWVec2Print(&v2);
    GWMat22Print(&m22);
    GWMat34Print(&m34);
    std::string got = testing::internal::GetCapturedStdout();
    // The lines hold the objects' addresses, so the expected text is built at run time from the
    // same three objects, with %p formatted by the same C library.
    std::snprintf(expected, sizeof expected,
                  "Vec2D (%p) : 1.000000 2.000000\n"
                  "Matrix22 (%p) : 1.000000 2.000000\n"
                  "                    : 3.000000 4.000000\n"
                  "Matrix34 (%p) : 1.000000 0.000000 0.000000\n"
                  "                    : 0.000000 1.000000 0.000000\n"
                  "                    : 0.000000 0.000000 1.000000\n"
                  "                    : 0.000000 0.000000 0.000000\n",
                  (void *)&v2, (void *)&m22, (void *)&m34);
    EXPECT_EQ(got, expected);
}

}  // namespace
