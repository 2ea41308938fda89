// Camera view and frustum: the view matrix, corners, planes and box built
// from the frame, and the sphere test.
#include <gtest/gtest.h>

#include <cmath>

#include "camtest.h"

namespace {

using kztest::CameraTest;

// Checks the view matrix, frustum corners, planes and bounding box that a camera gets from its
// frame, then the sphere test that reads those planes. Each test takes a camera from the fixture,
// may change its projection, window, offset, clip planes or the fixture's frame, and runs
// rwFrameSyncDirty, because the derived values are rebuilt in that pass and not in the setters.
// The expect helpers compare the result with numbers worked out by hand, while screenOf projects a
// corner back through the view matrix so that matrix and corners check each other.
const RwReal tolerance = 1e-6f;
// The perspective side planes in these tests lean at 45 degrees, so their unit normals have two
// components of size 1/sqrt(2).
const RwReal rootHalf = 0.70710678f;

void expectV3d(const RwV3d &actual, RwReal x, RwReal y, RwReal z, const char *what) {
    SCOPED_TRACE(what);
    EXPECT_NEAR(actual.x, x, tolerance);
    EXPECT_NEAR(actual.y, y, tolerance);
    EXPECT_NEAR(actual.z, z, tolerance);
}

// The reference to an array of exactly 8 rows makes a table of another size a compile error.
// Corners 0 to 3 lie on the near plane and 4 to 7 on the far plane, both in the same order round
// the window.
void expectCorners(const RwCamera *camera, const RwReal (&corners)[8][3]) {
    for (int k = 0; k < 8; k++) {
        SCOPED_TRACE(testing::Message() << "corner " << k);
        expectV3d(camera->frustumCorners[k], corners[k][0], corners[k][1], corners[k][2],
                  "corner");
    }
}

// A plane holds the points where dot(normal, p) equals distance. Normals point out of the frustum,
// so a point inside gives a dot product no greater than distance for each of the six planes.
struct PlaneCase {
    RwReal nx, ny, nz, distance;
};

void expectPlanes(const RwCamera *camera, const PlaneCase (&expected)[6]) {
    for (int p = 0; p < 6; p++) {
        SCOPED_TRACE(testing::Message() << "plane " << p);
        const RwFrustumPlane &plane = camera->frustumPlanes[p];
        expectV3d(plane.plane.normal, expected[p].nx, expected[p].ny, expected[p].nz, "normal");
        EXPECT_NEAR(plane.plane.distance, expected[p].distance, tolerance);
        // The flags follow the sign bit and not a comparison with zero, so a component of -0.0
        // must give 0 although -0.0 >= 0 is true. A change in how a normal is negated can
        // therefore flip a flag while the normal still compares equal.
        EXPECT_EQ(plane.nonNegX, std::signbit(plane.plane.normal.x) ? 0 : 1);
        EXPECT_EQ(plane.nonNegY, std::signbit(plane.plane.normal.y) ? 0 : 1);
        EXPECT_EQ(plane.nonNegZ, std::signbit(plane.plane.normal.z) ? 0 : 1);
    }
}

// Screen position of a world point through the camera's view matrix.
RwV2d screenOf(const RwCamera *camera, const RwV3d &p) {
    const RwMatrix &m = camera->viewMatrix;
    const RwReal x = p.x * m.right.x + p.y * m.up.x + p.z * m.at.x + m.pos.x;
    const RwReal y = p.x * m.right.y + p.y * m.up.y + p.z * m.at.y + m.pos.y;
    const RwReal z = p.x * m.right.z + p.y * m.up.z + p.z * m.at.z + m.pos.z;
    // In perspective the matrix leaves the depth in z, and dividing by it gives window coordinates
    // from 0 to 1. A parallel view already has them in x and y.
    if (camera->projection == rwPERSPECTIVE) {
        return RwV2d{x / z, y / z};
    }
    return RwV2d{x, y};
}

TEST_F(CameraTest, PerspectiveFrustumOnIdentityFrame) {
    RwCamera *camera = MakeCameraOnFrame();
    ASSERT_TRUE(rwFrameSyncDirty());

    const RwMatrix &view = camera->viewMatrix;
    expectV3d(view.right, -0.5f, 0.0f, 0.0f, "right");
    expectV3d(view.up, 0.0f, -0.5f, 0.0f, "up");
    // The 0.5 in at becomes the window's centre after the divide by z. For corner 1, (-0.05, 0.05,
    // 0.05), x is 0.025 + 0.025 = 0.05, and 0.05 / 0.05 = 1, the right edge; corner 0 gives 0.
    expectV3d(view.at, 0.5f, 0.5f, 1.0f, "at");
    expectV3d(view.pos, 0.0f, 0.0f, 0.0f, "pos");

    const RwReal corners[8][3] = {{0.05f, 0.05f, 0.05f}, {-0.05f, 0.05f, 0.05f},
                                  {-0.05f, -0.05f, 0.05f}, {0.05f, -0.05f, 0.05f},
                                  {10, 10, 10}, {-10, 10, 10}, {-10, -10, 10}, {10, -10, 10}};
    expectCorners(camera, corners);
    // The order is far, near, then the sides x = -z, y = z, x = z and y = -z. The near normal
    // points towards the eye, so its distance is -0.05, and the sides pass through the eye at the
    // origin, so theirs is 0.
    const PlaneCase planes[6] = {{0, 0, 1, 10},
                                 {0, 0, -1, -0.05f},
                                 {-rootHalf, 0, -rootHalf, 0},
                                 {0, rootHalf, -rootHalf, 0},
                                 {rootHalf, 0, -rootHalf, 0},
                                 {0, -rootHalf, -rootHalf, 0}};
    expectPlanes(camera, planes);
    // The box has to cover both ends: x and y come from the far corners, the lower z from the near
    // ones.
    expectV3d(camera->frustumBBox.inf, -10, -10, 0.05f, "box inf");
    expectV3d(camera->frustumBBox.sup, 10, 10, 10, "box sup");
}

TEST_F(CameraTest, ParallelFrustumOnIdentityFrame) {
    RwCamera *camera = MakeCameraOnFrame();
    ASSERT_NE(RwCameraSetProjection(camera, rwPARALLEL), nullptr);
    ASSERT_TRUE(rwFrameSyncDirty());

    const RwMatrix &view = camera->viewMatrix;
    expectV3d(view.right, -0.5f, 0.0f, 0.0f, "right");
    expectV3d(view.up, 0.0f, -0.5f, 0.0f, "up");
    expectV3d(view.at, 0.0f, 0.0f, 1.0f, "at");
    // Without a divide by z the centring term cannot sit in at, so it moves to pos: corner 0 has x
    // = 1 * -0.5 + 0.5 = 0 at any depth.
    expectV3d(view.pos, 0.5f, 0.5f, 0.0f, "pos");

    const RwReal corners[8][3] = {{1, 1, 0.05f}, {-1, 1, 0.05f}, {-1, -1, 0.05f}, {1, -1, 0.05f},
                                  {1, 1, 10},    {-1, 1, 10},    {-1, -1, 10},    {1, -1, 10}};
    expectCorners(camera, corners);
    // The sides now run parallel to the view axis, one unit from it, so their distances are 1 and
    // not 0.
    const PlaneCase planes[6] = {{0, 0, 1, 10},  {0, 0, -1, -0.05f}, {-1, 0, 0, 1},
                                 {0, 1, 0, 1},   {1, 0, 0, 1},       {0, -1, 0, 1}};
    expectPlanes(camera, planes);
    expectV3d(camera->frustumBBox.inf, -1, -1, 0.05f, "box inf");
    expectV3d(camera->frustumBBox.sup, 1, 1, 10, "box sup");
}

TEST_F(CameraTest, SphereTestAgainstThePerspectiveFrustum) {
    RwCamera *camera = MakeCameraOnFrame();
    ASSERT_TRUE(rwFrameSyncDirty());
    struct Case {
        RwSphere sphere;
        RwInt32 expected;
    };
    // For each plane the test weighs d = dot(normal, centre) - distance against the radius. On the
    // far plane z = 9.5 gives d = -0.5, which is within 1 of the plane and so boundary, while z =
    // 12 gives 2 > 1, outside. The centre at z = -0.5 fails on the near plane, where d = 0.5 +
    // 0.05 = 0.55 > 0.2.
    const Case cases[] = {
        {{{0, 0, 5}, 1}, rwSPHEREINSIDE},
        {{{0, 0, 9.5f}, 1}, rwSPHEREBOUNDARY},
        {{{0, 0, 12}, 1}, rwSPHEREOUTSIDE},
        {{{0, 0, -0.5f}, 0.2f}, rwSPHEREOUTSIDE},
        // Touching the far plane from inside still counts as inside; from
        // outside it is on the boundary.
        {{{0, 0, 9}, 1}, rwSPHEREINSIDE},
        {{{0, 0, 11}, 1}, rwSPHEREBOUNDARY},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "centre z " << c.sphere.center.z);
        EXPECT_EQ(RwCameraFrustumTestSphere(camera, &c.sphere), c.expected);
    }
    // A null sphere is reported as outside, so a caller that culls on the result draws nothing,
    // and the error is set as well.
    EXPECT_EQ(RwCameraFrustumTestSphere(camera, nullptr), rwSPHEREOUTSIDE);
    EXPECT_EQ(TakeError().errorCode, E_RW_NULLP);
}

TEST_F(CameraTest, CornersAreSeenThroughTheRasterCorners) {
    // Whatever the window and offset, the near and far corners of a
    // perspective camera lie on the rays through pixel (0, 0), (w, 0),
    // (w, h) and (0, h).
    RwCamera *camera = MakeCameraOnFrame();
    RwV3d axis = {0.3f, 1, 0.2f};
    RwV3d move = {2, -1, 4};
    // The replacing rotation has to come first, since it discards what the frame held; the
    // translation is then applied after it and puts the camera at the move vector.
    RwFrameRotate(frame_, &axis, 35, rwCOMBINEOPREPLACE);
    RwFrameTranslate(frame_, &move, rwCOMBINEOPAFTER);
    const RwV2d window = {0.75f, 0.5f};
    const RwV2d offset = {0.25f, -0.125f};
    RwCameraSetViewWindow(camera, &window);
    RwCameraSetViewOffset(camera, &offset);
    ASSERT_TRUE(rwFrameSyncDirty());
    const RwReal screen[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int k = 0; k < 8; k++) {
        SCOPED_TRACE(testing::Message() << "corner " << k);
        // k % 4 pairs each far corner with the near corner on the same ray, so both must project
        // to the same window corner.
        const RwV2d s = screenOf(camera, camera->frustumCorners[k]);
        // The rotation's axis comes from the table root, so the frame is
        // orthonormal only to about 1e-4.
        EXPECT_NEAR(s.x, screen[k % 4][0], 1e-3f);
        EXPECT_NEAR(s.y, screen[k % 4][1], 1e-3f);
    }
}

TEST_F(CameraTest, ViewOffsetMovesOnlyThePerspectiveFrustum) {
    RwCamera *camera = MakeCameraOnFrame();
    const RwV2d offset = {0.5f, 0.25f};
    for (RwInt32 projection : {rwPERSPECTIVE, rwPARALLEL}) {
        SCOPED_TRACE(testing::Message() << "projection " << projection);
        const RwV2d none = {0, 0};
        RwCameraSetProjection(camera, projection);
        // The offset is still set from the previous turn of the loop, so it is cleared and synced
        // before the corners are saved. Otherwise the parallel turn would compare two identical
        // states and pass whatever the code did.
        RwCameraSetViewOffset(camera, &none);
        rwFrameSyncDirty();
        RwV3d before[8];
        std::copy(std::begin(camera->frustumCorners), std::end(camera->frustumCorners), before);
        RwCameraSetViewOffset(camera, &offset);
        rwFrameSyncDirty();
        bool moved = false;
        for (int k = 0; k < 8; k++) {
            // Looking at x alone is enough because the offset has a nonzero x. The near corners
            // shift by -0.5 * 0.95 = -0.475, far above the threshold.
            moved = moved || std::fabs(before[k].x - camera->frustumCorners[k].x) > 1e-3f;
        }
        EXPECT_EQ(moved, projection == rwPERSPECTIVE);
    }
    // The perspective eye sits at -ox along right: the far corner 4 is
    // p + O + far (D0 - O) with O = (-0.5, 0.25, 0).
    RwCameraSetProjection(camera, rwPERSPECTIVE);
    rwFrameSyncDirty();
    expectV3d(camera->frustumCorners[4], -0.5f + 10 * 1.5f, 0.25f + 10 * 0.75f, 10, "corner 4");
}

TEST_F(CameraTest, ScaledFrameKeepsUnnormalisedParallelPlanes) {
    RwCamera *camera = MakeCameraOnFrame();
    RwCameraSetProjection(camera, rwPARALLEL);
    RwV3d scale = {2, 2, 2};
    RwFrameScale(frame_, &scale, rwCOMBINEOPREPLACE);
    ASSERT_TRUE(rwFrameSyncDirty());
    // Scaling by 2 doubles both the corners and the length of the normals, so distances grow
    // fourfold: the far corner is at z = 20 and 2 * 20 = 40, and the side at x = 2 has 2 * 2 = 4.
    const PlaneCase planes[6] = {{0, 0, 2, 40},  {0, 0, -2, -0.2f}, {-2, 0, 0, 4},
                                 {0, 2, 0, 4},   {2, 0, 0, 4},      {0, -2, 0, 4}};
    expectPlanes(camera, planes);
    // The distances are scaled too: a point 1.5 beyond the side is only
    // compared as 3 > radius.
    const RwSphere beside = {{3.5f, 0, 5}, 2.5f};
    EXPECT_EQ(RwCameraFrustumTestSphere(camera, &beside), rwSPHEREOUTSIDE);
}

TEST_F(CameraTest, ClipPlaneChangesReachTheFrustumAtTheNextPass) {
    RwCamera *camera = MakeCameraOnFrame();
    ASSERT_TRUE(rwFrameSyncDirty());
    // The sync must have cleared the dirty mark, or the check after the near plane change would
    // prove nothing about the setter.
    ASSERT_FALSE(RwFrameDirty(frame_));
    ASSERT_NE(RwCameraSetNearClipPlane(camera, 1), nullptr);
    EXPECT_TRUE(RwFrameDirty(frame_));
    ASSERT_NE(RwCameraSetFarClipPlane(camera, 20), nullptr);
    ASSERT_TRUE(rwFrameSyncDirty());
    expectV3d(camera->frustumCorners[0], 1, 1, 1, "near corner");
    expectV3d(camera->frustumCorners[4], 20, 20, 20, "far corner");
    // The near normal is -z, so a near clip of 1 is stored as -1.
    EXPECT_NEAR(camera->frustumPlanes[rwFRUSTUMPLANENEAR].plane.distance, -1, tolerance);
    EXPECT_NEAR(camera->frustumPlanes[rwFRUSTUMPLANEFAR].plane.distance, 20, tolerance);
}

TEST_F(CameraTest, SyncCountsAsAChange) {
    RwCamera *camera = MakeCameraOnFrame();
    const RwInt32 before = RwCameraGetState(camera);
    rwFrameSyncDirty();
    // The state wraps as a byte, so a count of 255 is followed by 0. A plain before + 1 would fail
    // there.
    EXPECT_EQ(RwCameraGetState(camera), (before + 1) & 0xFF);
}

}  // namespace
