// Matrices: hints, products, inverses, the combined transforms and the
// rotation query.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "mathtest.h"

namespace {

using kztest::MathTest;
using kztest::RealBits;

// Runs the matrix functions on small transforms with known answers and checks the rows, the flags
// and the state counter of the result. Points are row vectors, so the first factor of a product
// acts first and pos holds the translation. The flags are claims that pick a path: an identity is
// copied, an orthonormal matrix is inverted by transposing, and one with no claim takes the
// general path. Tests therefore clear the flags when they write rows by hand and then call a
// function that would believe them. Each test gets a fresh identity in m_, and further matrices
// come from Identity() on the stack.
class MatrixTest : public MathTest {
protected:
    void SetUp() override {
        MathTest::SetUp();
        m_ = RwMatrixCreate();
        ASSERT_NE(m_, nullptr);
    }
    void TearDown() override {
        RwMatrixDestroy(m_);
        MathTest::TearDown();
    }
    RwMatrix *m_ = nullptr;
};

// A tolerance of 0 asks for equal values, though 0 and -0 still count as equal.
void ExpectRow(const RwV3d &row, RwReal x, RwReal y, RwReal z, RwReal tolerance) {
    EXPECT_NEAR(row.x, x, tolerance);
    EXPECT_NEAR(row.y, y, tolerance);
    EXPECT_NEAR(row.z, z, tolerance);
}

// Largest difference between the twelve entries of two matrices.
RwReal RowsDistance(const RwMatrix &a, const RwMatrix &b) {
    // Steps through twelve floats from right.x, so right, up, at and pos must lie one after
    // another in RwMatrix with nothing between them. Flags and state are not compared.
    const RwReal *pa = &a.right.x, *pb = &b.right.x;
    RwReal worst = 0.0f;
    for (int i = 0; i < 12; i++) worst = std::fmax(worst, std::fabs(pa[i] - pb[i]));
    return worst;
}

// Filled in by hand with both claims set and a state of 0, so a test can use it without a matrix
// from RwMatrixCreate.
RwMatrix Identity() {
    RwMatrix m;
    m.right = {1.0f, 0.0f, 0.0f};
    m.up = {0.0f, 1.0f, 0.0f};
    m.at = {0.0f, 0.0f, 1.0f};
    m.pos = {0.0f, 0.0f, 0.0f};
    m.flags = rwMATRIXFLAGORTHONORMAL | rwMATRIXFLAGIDENTITY;
    m.state = 0;
    return m;
}

TEST_F(MatrixTest, CreateGivesTheFlaggedIdentity) {
    // 0x3 is the orthonormal type and 0x20000 the identity claim. Later tests expect 0x3 alone
    // from a rotation, which keeps the type but is no longer the identity.
    EXPECT_EQ(m_->flags, 0x20003u);
    EXPECT_EQ(RwMatrixGetState(m_), 0);
    EXPECT_EQ(RowsDistance(*m_, Identity()), 0.0f);
    // The accessors give the address of the row inside the matrix, not a copy, so writing through
    // them changes the matrix.
    EXPECT_EQ(RwMatrixGetRight(m_), &m_->right);
    EXPECT_EQ(RwMatrixGetPos(m_), &m_->pos);

    // Update is the call to make after editing rows by hand: it withdraws both claims and raises
    // the state by one.
    RwMatrixUpdate(m_);
    EXPECT_EQ(m_->flags, 0u);
    EXPECT_EQ(m_->state, 1);
    m_->flags |= 0x100;  // bits the module does not own are carried along
    RwMatrixSetIdentity(m_);
    EXPECT_EQ(m_->flags, 0x20103u);
    EXPECT_EQ(m_->state, 2);
}

TEST_F(MatrixTest, IdentityProductsAreCopiesBumpingStateTwice) {
    RwMatrix other = Identity();
    const RwV3d axis = {0.0f, 1.0f, 0.0f}, shift = {1.0f, 2.0f, 3.0f};
    RwMatrixRotate(&other, &axis, 30.0f, rwCOMBINEOPREPLACE);
    RwMatrixTranslate(&other, &shift, rwCOMBINEOPAFTER);
    other.flags |= 0x400;
    // The product takes over this count and adds two, 41 + 2 = 43, whatever out held before. In
    // the second round out already holds 43 and must end at 43 again.
    other.state = 41;

    RwMatrix out = Identity();
    for (int identityFirst = 0; identityFirst < 2; identityFirst++) {
        if (identityFirst) {
            RwMatrixMultiply(&out, m_, &other);
        } else {
            RwMatrixMultiply(&out, &other, m_);
        }
        // Compared byte for byte, because a copy must not change even the last bit.
        EXPECT_EQ(std::memcmp(&out.right, &other.right, 12 * sizeof(RwReal)), 0);
        EXPECT_EQ(out.flags, other.flags);
        EXPECT_EQ(out.state, 43);
    }
}

TEST_F(MatrixTest, WithoutTheIdentityOptimisationTheProductIsComputed) {
    RwMatrix ones = Identity();
    ones.pos = {1.0f, 1.0f, 1.0f};
    ones.flags = 0;
    RwMatrix out;
    // Both claims are set beforehand, so the zero expected below proves that the product clears
    // old flags in its destination.
    out.flags = rwMATRIXFLAGORTHONORMAL | rwMATRIXFLAGIDENTITY;
    out.state = 0;
    // m_ claims to be the identity but is not; only the optimisation
    // believes the claim.
    m_->pos = {5.0f, 0.0f, 0.0f};
    rwMatrixSetOptimizations(0);
    RwMatrixMultiply(&out, m_, &ones);
    // The computed sum is 5 + 1. Believing the identity claim would have copied the other factor
    // and given 1.
    EXPECT_EQ(out.pos.x, 6.0f);
    EXPECT_EQ(out.flags, 0u);  // a factor of no known type: no type
    EXPECT_EQ(out.state, 1);
    // The setting belongs to the module and not to a matrix, so it is put back for the tests that
    // run later.
    rwMatrixSetOptimizations(rwMATRIXOPTIMIZEIDENTITY);
    m_->pos = {0.0f, 0.0f, 0.0f};
}

TEST_F(MatrixTest, ProductOfRowVectorsAppliesTheFirstFactorFirst) {
    RwMatrix a = Identity(), b = Identity(), out = Identity();
    const RwV3d z = {0.0f, 0.0f, 1.0f}, shift = {1.0f, 0.0f, 0.0f};
    RwMatrixTranslate(&a, &shift, rwCOMBINEOPREPLACE);
    RwMatrixRotate(&b, &z, 90.0f, rwCOMBINEOPREPLACE);
    // Translate, then turn: (1, 0, 0) ends on the y axis.
    RwMatrixMultiply(&out, &a, &b);
    ExpectRow(out.pos, 0.0f, 1.0f, 0.0f, 1e-6f);
    // Neither the shift nor the turn is an identity, so the claim that out started with must be
    // gone.
    EXPECT_EQ(out.flags & rwMATRIXFLAGIDENTITY, 0u);
}

TEST_F(MatrixTest, RotateNinetyDegreesAboutALongZAxis) {
    // The length of 2 checks that the axis is normalised. Used as it stands, it would not give the
    // unit rows expected below.
    const RwV3d axis = {0.0f, 0.0f, 2.0f};
    EXPECT_EQ(RwMatrixRotate(m_, &axis, 90.0f, rwCOMBINEOPREPLACE), m_);
    ExpectRow(m_->right, 0.0f, 1.0f, 0.0f, 1e-6f);
    ExpectRow(m_->up, -1.0f, 0.0f, 0.0f, 1e-6f);
    ExpectRow(m_->at, 0.0f, 0.0f, 1.0f, 1e-6f);
    EXPECT_EQ(m_->flags, 0x3u);
    EXPECT_EQ(m_->state, 1);
}

TEST_F(MatrixTest, RotateAboutAZeroAxisIsNoRotationAndClaimsNoType) {
    const RwV3d zero = {0.0f, 0.0f, 0.0f};
    RwMatrixRotate(m_, &zero, 60.0f, rwCOMBINEOPREPLACE);
    // With a zero axis every term that contains the axis vanishes and the cosine alone is left on
    // the diagonal: cos 60 = 0.5. The other entries must be exactly zero.
    const RwReal c = m_->right.x;
    EXPECT_NEAR(c, 0.5f, 1e-6f);
    ExpectRow(m_->right, c, 0.0f, 0.0f, 0.0f);
    ExpectRow(m_->up, 0.0f, c, 0.0f, 0.0f);
    ExpectRow(m_->at, 0.0f, 0.0f, c, 0.0f);
    EXPECT_EQ(m_->flags & rwMATRIXFLAGORTHONORMAL, 0u);

    // So its inverse scales by 1/cos instead of transposing.
    RwMatrix inverse = Identity();
    RwMatrixInvert(&inverse, m_);
    // The general path gives 1 / 0.5 = 2. Transposing would have left 0.5 in place.
    EXPECT_NEAR(inverse.right.x, 2.0f, 1e-5f);
    EXPECT_NEAR(inverse.at.z, 2.0f, 1e-5f);
}

TEST_F(MatrixTest, BadCombineValuesAreRefusedAndChangeNothing) {
    const RwV3d v = {1.0f, 2.0f, 3.0f};
    RwMatrix t = Identity();
    RwMatrixRotate(m_, &v, 10.0f, rwCOMBINEOPREPLACE);
    const RwMatrix before = *m_;
    // 3 and the -1 used below lie just outside the valid operations, one on each side.
    const RwCombineOp bad = (RwCombineOp)3;
    EXPECT_EQ(RwMatrixRotate(m_, &v, 45.0f, bad), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_BADPARAM);
    EXPECT_EQ(RwMatrixRotateOneMinusCosineSine(m_, &v, 1.0f, 0.0f, bad), nullptr);
    EXPECT_EQ(RwMatrixScale(m_, &v, bad), nullptr);
    EXPECT_EQ(RwMatrixTranslate(m_, &v, bad), nullptr);
    EXPECT_EQ(RwMatrixTransform(m_, &t, (RwCombineOp)-1), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_BADPARAM);
    // The whole structure is compared, so a refused call may not touch the flags or raise the
    // state either.
    EXPECT_EQ(std::memcmp(m_, &before, sizeof(RwMatrix)), 0);
}

TEST_F(MatrixTest, ScaleAfterScalesPositionButBeforeDoesNot) {
    const RwV3d shift = {1.0f, 2.0f, 3.0f}, scale = {2.0f, 3.0f, 4.0f};
    RwMatrixTranslate(m_, &shift, rwCOMBINEOPREPLACE);
    RwMatrix before = *m_;
    // Scaling first and shifting second leaves the position as it was, since the shift is never
    // scaled.
    RwMatrixScale(&before, &scale, rwCOMBINEOPBEFORE);
    ExpectRow(before.pos, 1.0f, 2.0f, 3.0f, 0.0f);
    ExpectRow(before.up, 0.0f, 3.0f, 0.0f, 0.0f);
    EXPECT_EQ(before.flags & 0x20003u, 0u);

    RwMatrixScale(m_, &scale, rwCOMBINEOPAFTER);
    // The position is scaled entry by entry here: 1 * 2, 2 * 3 and 3 * 4.
    ExpectRow(m_->pos, 2.0f, 6.0f, 12.0f, 0.0f);
    ExpectRow(m_->at, 0.0f, 0.0f, 4.0f, 0.0f);

    RwMatrixScale(m_, &scale, rwCOMBINEOPREPLACE);
    // Replace throws away the old contents, the translation included.
    ExpectRow(m_->pos, 0.0f, 0.0f, 0.0f, 0.0f);
    ExpectRow(m_->right, 2.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(m_->flags & 0x20003u, 0u);
}

TEST_F(MatrixTest, TranslateCombinesInEitherOrder) {
    const RwV3d z = {0.0f, 0.0f, 1.0f}, shift = {1.0f, 0.0f, 0.0f};
    RwMatrixRotate(m_, &z, 90.0f, rwCOMBINEOPREPLACE);
    RwMatrix before = *m_;
    RwMatrixTranslate(&before, &shift, rwCOMBINEOPBEFORE);  // shift, then turn
    ExpectRow(before.pos, 0.0f, 1.0f, 0.0f, 1e-6f);
    RwMatrixTranslate(m_, &shift, rwCOMBINEOPAFTER);  // turn, then shift
    // The tolerance can be 0 because the rotation left the position at zero and the shift is
    // simply added to it.
    ExpectRow(m_->pos, 1.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(m_->flags, 0x3u);  // a translation keeps the type
}

TEST_F(MatrixTest, TransformCombinesWholeMatrices) {
    RwMatrix t = Identity();
    const RwV3d shift = {0.0f, 5.0f, 0.0f}, scale = {2.0f, 2.0f, 2.0f};
    RwMatrixTranslate(&t, &shift, rwCOMBINEOPREPLACE);
    RwMatrixScale(m_, &scale, rwCOMBINEOPREPLACE);
    const RwUInt8 state = m_->state;

    RwMatrix after = *m_;
    RwMatrixTransform(&after, &t, rwCOMBINEOPAFTER);  // scale, then shift
    ExpectRow(after.pos, 0.0f, 5.0f, 0.0f, 0.0f);
    // The state is 8 bits wide, so the cast makes the expected value wrap from 255 to 0 just as
    // the counter does.
    EXPECT_EQ(after.state, (RwUInt8)(state + 1));
    RwMatrixTransform(m_, &t, rwCOMBINEOPBEFORE);  // shift, then scale
    // The shift of 5 passes through the scale of 2 and becomes 10. In the other order above it
    // stayed 5.
    ExpectRow(m_->pos, 0.0f, 10.0f, 0.0f, 0.0f);
    EXPECT_EQ(m_->flags & 0x20003u, 0u);

    RwMatrixTransform(m_, &t, rwCOMBINEOPREPLACE);
    EXPECT_EQ(RowsDistance(*m_, t), 0.0f);
    EXPECT_EQ(m_->flags, t.flags);
}

TEST_F(MatrixTest, InvertingZerosGivesZerosAndNoError) {
    std::memset(&m_->right, 0, 12 * sizeof(RwReal));
    // Without this the matrix would still claim to be the identity, and the inverse would be a
    // copy rather than a computation.
    m_->flags = 0;
    RwMatrix out = Identity();
    EXPECT_EQ(RwMatrixInvert(&out, m_), &out);
    // A zero determinant is an ordinary case here: the result is all zeros and the caller gets no
    // error to test for.
    EXPECT_EQ(TakeError().errorCode, E_RW_NOERROR);
    const RwMatrix zero = {};
    EXPECT_EQ(RowsDistance(out, zero), 0.0f);
    EXPECT_EQ(out.flags & 0x20003u, 0u);
}

TEST_F(MatrixTest, InvertingTheIdentityCopiesIt) {
    RwMatrix out;
    out.flags = 0;
    out.state = 9;
    m_->state = 4;
    RwMatrixInvert(&out, m_);
    EXPECT_EQ(RowsDistance(out, Identity()), 0.0f);
    EXPECT_EQ(out.flags, 0x20003u);
    // Counts on from the source, 4 + 1, and forgets the 9 that out held. Inverting an identity
    // adds one, where an identity product adds two.
    EXPECT_EQ(out.state, 5);
}

// A random rigid transform, its rotation built from an axis normalised in
// double precision so that the matrix is orthonormal to the last bits.
RwMatrix RandomRigid(std::mt19937 &random) {
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    double ax, ay, az, length;
    // Draws points in a cube and keeps those inside the unit ball, which favours no direction.
    // Lengths under 0.1 are drawn again, so the division below stays accurate.
    do {
        ax = unit(random);
        ay = unit(random);
        az = unit(random);
        length = std::sqrt(ax * ax + ay * ay + az * az);
    } while (length < 0.1 || length > 1.0);
    const RwV3d axis = {(RwReal)(ax / length), (RwReal)(ay / length), (RwReal)(az / length)};
    const double angle = unit(random) * 3.14159265358979;
    const RwV3d shift = {(RwReal)(10 * unit(random)), (RwReal)(10 * unit(random)),
                         (RwReal)(10 * unit(random))};
    RwMatrix m = Identity();
    // One minus the cosine is formed in double before rounding, because in single precision a
    // small angle would lose most of its digits.
    RwMatrixRotateOneMinusCosineSine(&m, &axis, (RwReal)(1.0 - std::cos(angle)),
                                     (RwReal)std::sin(angle), rwCOMBINEOPREPLACE);
    RwMatrixTranslate(&m, &shift, rwCOMBINEOPAFTER);
    return m;
}

TEST_F(MatrixTest, TransposeAndGeneralInversesAgreeOnRigidTransforms) {
    // The fixed seed repeats the same matrices on each run of a build, so the index printed on
    // failure identifies the case.
    std::mt19937 random(1234);
    for (int i = 0; i < 10000; i++) {
        const RwMatrix m = RandomRigid(random);
        ASSERT_EQ(m.flags, 0x3u);
        RwMatrix general = m;
        RwMatrixUpdate(&general);  // claims no type: the general path
        RwMatrix viaTranspose = Identity(), viaAdjugate = Identity();
        RwMatrixInvert(&viaTranspose, &m);
        RwMatrixInvert(&viaAdjugate, &general);
        EXPECT_EQ(viaTranspose.flags, 0x3u);
        EXPECT_EQ(viaAdjugate.flags & 0x20003u, 0u);
        ASSERT_LE(RowsDistance(viaTranspose, viaAdjugate), 1e-5f) << i;

        for (const RwMatrix *inverse : {&viaTranspose, &viaAdjugate}) {
            RwMatrix product = Identity();
            // Agreement between the two paths could hide an error they share, so each inverse is
            // also multiplied back to the identity.
            RwMatrixMultiply(&product, &m, inverse);
            ASSERT_LE(RowsDistance(product, Identity()), 1e-5f) << i;
        }
    }
}

TEST_F(MatrixTest, OrthoNormalizeRebuildsFromTheRowsThatAreLeft) {
    // Right is missing, up is too long and at leans towards up. Up becomes (0, 1, 0), up x at is
    // (3, 0, 0) and normalises to (1, 0, 0), and right x up then gives (0, 0, 1).
    m_->right = {0.0f, 0.0f, 0.0f};
    m_->up = {0.0f, 2.0f, 0.0f};
    m_->at = {0.0f, 0.3f, 3.0f};
    m_->pos = {7.0f, 8.0f, 9.0f};
    m_->flags = 0;
    // Source and destination are the same matrix, so the function must work in place.
    EXPECT_EQ(RwMatrixOrthoNormalize(m_, m_), m_);
    // Up is kept, right = up x at, at = right x up.
    ExpectRow(m_->up, 0.0f, 1.0f, 0.0f, 1e-3f);
    ExpectRow(m_->right, 1.0f, 0.0f, 0.0f, 1e-3f);
    ExpectRow(m_->at, 0.0f, 0.0f, 1.0f, 1e-3f);
    ExpectRow(m_->pos, 7.0f, 8.0f, 9.0f, 0.0f);
    EXPECT_EQ(m_->flags, 0x3u);

    // A sheared matrix comes out orthonormal.
    RwMatrix sheared = Identity();
    sheared.right = {1.0f, 0.2f, 0.0f};
    sheared.up = {0.1f, 1.5f, 0.3f};
    sheared.at = {0.0f, -0.2f, 0.8f};
    sheared.flags = 0;
    RwMatrix out = Identity();
    RwMatrixOrthoNormalize(&out, &sheared);
    EXPECT_TRUE(rwMatrixIsOrthonormalPositive(&out, 1e-3f));
}

TEST_F(MatrixTest, QueryRotateOfIdentityAndHalfTurn) {
    RwV3d axis, center;
    // The -1 shows that an angle of 0 is really written for the identity and not just left over.
    RwReal angle = -1.0f;
    EXPECT_EQ(RwMatrixQueryRotate(m_, &axis, &angle, &center), m_);
    ExpectRow(axis, 0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(angle, 0.0f);
    ExpectRow(center, 0.0f, 0.0f, 0.0f, 0.0f);

    const RwV3d y = {0.0f, 1.0f, 0.0f};
    // A half turn has a symmetric matrix, so the differences across the diagonal that normally
    // give the axis are all zero, and it has to be found another way.
    RwMatrixRotate(m_, &y, 180.0f, rwCOMBINEOPREPLACE);
    RwMatrixQueryRotate(m_, &axis, &angle, &center);
    ExpectRow(axis, 0.0f, 1.0f, 0.0f, 1e-4f);
    EXPECT_NEAR(angle, 180.0f, 1e-4f);
}

TEST_F(MatrixTest, QueryRotateFindsTheCentreOnTheAxis) {
    struct Case {
        RwV3d axis;
        RwReal angle;
        // The centre has no part along the axis, otherwise any point of the line would do and the
        // comparison would have no single answer.
        RwV3d center;   // a point on the axis, nearest the origin
        RwReal along;   // translation along the axis (a screw)
    };
    const Case cases[] = {
        {{0.0f, 1.0f, 0.0f}, 180.0f, {1.0f, 0.0f, 0.0f}, 0.0f},  // I - R singular twice over
        {{0.0f, 0.0f, 1.0f}, 90.0f, {1.0f, 2.0f, 0.0f}, 0.0f},
        {{0.0f, 0.0f, 1.0f}, 90.0f, {1.0f, 2.0f, 0.0f}, 5.0f},
        {{1.0f, 0.0f, 0.0f}, 30.0f, {0.0f, -3.0f, 4.0f}, -2.0f},
    };
    for (const Case &c : cases) {
        // Rotation about the line through c: p -> (p - c) R + c, then the
        // slide along the axis.
        RwMatrix m = Identity();
        const RwV3d toOrigin = {-c.center.x, -c.center.y, -c.center.z};
        // The way back carries the slide as well. In the third case it is (1, 2, 0) + 5 * (0, 0,
        // 1) = (1, 2, 5), yet the centre must still come out as (1, 2, 0).
        const RwV3d back = {c.center.x + c.along * c.axis.x, c.center.y + c.along * c.axis.y,
                            c.center.z + c.along * c.axis.z};
        RwMatrixTranslate(&m, &toOrigin, rwCOMBINEOPREPLACE);
        RwMatrixRotate(&m, &c.axis, c.angle, rwCOMBINEOPAFTER);
        RwMatrixTranslate(&m, &back, rwCOMBINEOPAFTER);

        RwV3d axis, center;
        RwReal angle;
        RwMatrixQueryRotate(&m, &axis, &angle, &center);
        ExpectRow(axis, c.axis.x, c.axis.y, c.axis.z, 1e-4f);
        EXPECT_NEAR(angle, c.angle, 1e-3f);
        ExpectRow(center, c.center.x, c.center.y, c.center.z, 1e-4f);
    }
}

TEST_F(MatrixTest, ErrorMeasures) {
    RwMatrix m = Identity();
    EXPECT_EQ(rwMatrixDeterminant(&m), 1.0f);
    EXPECT_EQ(rwMatrixIdentityError(&m), 0.0f);
    m.right = {2.0f, 0.0f, 0.0f};
    m.up = {1.0f, 1.0f, 0.0f};
    m.pos = {0.0f, 0.0f, 3.0f};
    EXPECT_EQ(rwMatrixDeterminant(&m), 2.0f);
    // Sums the squared errors of the squared row lengths: right gives (4 - 1)^2 = 9, up gives (2 -
    // 1)^2 = 1 and at gives 0.
    EXPECT_EQ(rwMatrixNormalError(&m), 9.0f + 1.0f);
    // The one pair of rows not at right angles is right and up, with a dot product of 2, squared
    // to 4.
    EXPECT_EQ(rwMatrixOrthogonalError(&m), 4.0f);
    // Squared differences from the identity: right.x gives 1, up.x gives 1 and pos.z gives 9.
    EXPECT_EQ(rwMatrixIdentityError(&m), 1.0f + 1.0f + 9.0f);
    // The flags still claim an identity from Identity(), so these two queries must judge by the
    // rows.
    EXPECT_FALSE(rwMatrixIsIdentity(&m, _IDENTITY_TOL));
    EXPECT_FALSE(rwMatrixIsOrthonormalPositive(&m, _ORTHONORMAL_TOL));
    m.at = {0.0f, 0.0f, -1.0f};  // a mirror is orthonormal but not positive
    m.right = {1.0f, 0.0f, 0.0f};
    m.up = {0.0f, 1.0f, 0.0f};
    EXPECT_FALSE(rwMatrixIsOrthonormalPositive(&m, _ORTHONORMAL_TOL));
}

TEST_F(MatrixTest, FreeListMatricesAndNullArguments) {
    EXPECT_EQ(RwMatrixMultiply(nullptr, m_, m_), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_NULLP);
    EXPECT_FALSE(RwMatrixDestroy(nullptr));
    EXPECT_EQ(RwMatrixGetState(nullptr), 0);
    RwV3d axis;
    RwReal angle;
    EXPECT_EQ(RwMatrixQueryRotate(m_, &axis, &angle, nullptr), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_NULLP);
    // Twelve are held at once before any is given back, so each creation has to supply a separate
    // matrix.
    RwMatrix *many[12];
    for (RwMatrix *&m : many) {
        m = RwMatrixCreate();
        ASSERT_NE(m, nullptr);
    }
    for (RwMatrix *m : many) EXPECT_TRUE(RwMatrixDestroy(m));
}

// Bits that every build must reproduce: the product, the inverse and the
// rotation (whose sine and cosine the engine computes itself).
TEST_F(MatrixTest, GoldenBits) {
    const RwV3d axis = {1.0f, 2.0f, 3.0f}, shift = {0.5f, -1.25f, 2.0f};
    RwMatrixRotate(m_, &axis, 37.5f, rwCOMBINEOPREPLACE);
    RwMatrixTranslate(m_, &shift, rwCOMBINEOPAFTER);
    RwMatrix turn = Identity(), product = Identity(), inverse = Identity();
    const RwV3d other = {-0.3f, 0.1f, 0.9f};
    RwMatrixRotate(&turn, &other, -123.0f, rwCOMBINEOPREPLACE);
    RwMatrixMultiply(&product, m_, &turn);
    // Withdraws the type, so the inverse below is computed by the general path and not by
    // transposing.
    RwMatrixUpdate(&product);
    RwMatrixInvert(&inverse, &product);
    RwV3d queryAxis, center;
    RwReal angle;
    RwMatrixQueryRotate(&product, &queryAxis, &angle, &center);

    // One line of entries for each of m_, product and inverse, in the order right, up, at, pos.
    const RwUInt32 expected[3][12] = {
        {0x3F4EE08C, 0x3F04827A, 0xBE8FEE56, 0xBEEACA37, 0x3F5A3693, 0x3E80A54E, 0x3EBD4672,
         0xBD97D457, 0x3F6D1B49, 0x3F000000, 0xBFA00000, 0x40000000},
        {0x3E616712, 0xBF6C2B28, 0xBEA26420, 0x3F2C6BD2, 0xBDBB47B4, 0x3F3BCB57, 0xBF34A892,
         0xBEC002A2, 0x3F19EE18, 0xC00DB0AC, 0x3C873F50, 0x3F7473E1},
        {0x3E615A58, 0x3F2C6B0F, 0xBF34A1DF, 0xBF6C2651, 0xBDBB4A73, 0xBEC001AA, 0xBEA2540E,
         0x3F3BC162, 0x3F19E0C0, 0x3F4E2129, 0x3F4AD176, 0xC0085058},
    };
    const RwMatrix *results[3] = {m_, &product, &inverse};
    for (int m = 0; m < 3; m++) {
        const RwReal *p = &results[m]->right.x;
        // Comparing bits catches a difference in the last place, and even 0 against -0, which a
        // tolerance would hide.
        for (int i = 0; i < 12; i++) EXPECT_EQ(RealBits(p[i]), expected[m][i]) << m << "," << i;
    }
    EXPECT_EQ(RealBits(angle), 0x42C384A0u);
    EXPECT_EQ(RealBits(center.x), 0xBF1ED3F4u);
    EXPECT_EQ(RealBits(center.y), 0x3EB66338u);
    EXPECT_EQ(RealBits(center.z), 0xBF0486A8u);
}

}  // namespace
