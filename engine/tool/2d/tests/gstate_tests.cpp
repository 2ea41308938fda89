// The toolkit's state: where user space lands, the transform stack, the
// cached tolerance, the device settings and the visibility test.
#include <gtest/gtest.h>

#include "rt2dtest.h"

namespace {

using kztest::Rt2dTest;
using kztest::Rt2dToWorld;

// Slack for values that pass through matrix arithmetic. Settings that are stored and read back
// unchanged are compared exactly instead, and the squared tolerances need a much tighter bound of
// their own.
const RwReal gstateEps = 1e-5f;

TEST_F(Rt2dTest, UserSpaceCornersAreTheViewCorners) {
    const struct {
        RwReal ux, uy, cx, cy;
    } cases[] = {
        {0.0f, 0.0f, 0.5f, -0.375f},      // left-hand bottom
        {1.3333333f, 1.0f, -0.5f, 0.375f} // right-hand top
    };
    // With no transform set, camera x is 0.5 - 0.75 * ux and camera y is -0.375 + 0.75 * uy. For
    // the second corner, 1.3333333 * 0.75 is 1, so x lands on -0.5. The later tests build their
    // expected values from these two formulas.
    for (const auto &c : cases) {
        const RwV3d p = Rt2dToWorld(c.ux, c.uy);
        EXPECT_NEAR(p.x, c.cx, gstateEps) << c.ux << "," << c.uy;
        EXPECT_NEAR(p.y, c.cy, gstateEps) << c.ux << "," << c.uy;
        EXPECT_NEAR(p.z, 0.0f, gstateEps);
    }
    RwMatrix read;
    RwMatrixSetIdentity(&read);
    EXPECT_EQ(Rt2dCTMRead(&read), &read);
    EXPECT_NEAR(read.pos.x, 0.5f, gstateEps);
    // One user unit is 0.75 camera units, and the minus sign is the turn from user x to camera -x.
    EXPECT_NEAR(read.right.x, -0.75f, gstateEps);
}

TEST_F(Rt2dTest, TransformsApplyBeforeTheCurrentOne) {
    Rt2dCTMTranslate(0.5f, 0.25f);
    Rt2dCTMScale(2.0f, 2.0f);
    Rt2dCTMRotate(90.0f);
    // (0.1, 0) turns to (0, 0.1), doubles to (0, 0.2), moves to (0.5, 0.45).
    const RwV3d p = Rt2dToWorld(0.1f, 0.0f);
    // The user origin is untouched by the rotation and the scale, so it shows the translation
    // alone: (0.5, 0.25), giving camera y -0.1875.
    const RwV3d q = Rt2dToWorld(0.0f, 0.0f);
    EXPECT_NEAR(p.x, 0.5f - 0.75f * 0.5f, gstateEps);
    EXPECT_NEAR(p.y, -0.375f + 0.75f * 0.45f, gstateEps);
    EXPECT_NEAR(q.y, -0.375f + 0.75f * 0.25f, gstateEps);
    // User x runs toward camera -x: the device turns user space over, and
    // a mirrored transform turns it back.
    EXPECT_TRUE(_rt2dCTMGetWinding());
    Rt2dCTMScale(-1.0f, 1.0f);
    EXPECT_FALSE(_rt2dCTMGetWinding());
    // Drops the translate, scale, rotate and mirror together, so the origin is back at the view's
    // corner.
    Rt2dCTMSetIdentity();
    EXPECT_NEAR(Rt2dToWorld(0.0f, 0.0f).x, 0.5f, gstateEps);
}

TEST_F(Rt2dTest, StackHoldsThirtyTwoEntries) {
    // The stack starts with one entry in use, so 31 pushes fill its 32. After 31 pops that first
    // entry remains, and it cannot be popped.
    for (int i = 0; i < 31; i++) ASSERT_TRUE(Rt2dCTMPush()) << i;
    EXPECT_FALSE(Rt2dCTMPush());
    for (int i = 0; i < 31; i++) ASSERT_TRUE(Rt2dCTMPop()) << i;
    EXPECT_FALSE(Rt2dCTMPop());
}

TEST_F(Rt2dTest, PushCopiesAndPopRestores) {
    Rt2dCTMTranslate(0.25f, 0.0f);
    ASSERT_TRUE(Rt2dCTMPush());
    EXPECT_NEAR(Rt2dToWorld(0.0f, 0.0f).x, 0.5f - 0.75f * 0.25f, gstateEps);
    // Changes the pushed copy only: the origin goes from 0.3125 to 0.125, and the pop must bring
    // 0.3125 back.
    Rt2dCTMTranslate(0.25f, 0.0f);
    EXPECT_NEAR(Rt2dToWorld(0.0f, 0.0f).x, 0.5f - 0.75f * 0.5f, gstateEps);
    ASSERT_TRUE(Rt2dCTMPop());
    EXPECT_NEAR(Rt2dToWorld(0.0f, 0.0f).x, 0.5f - 0.75f * 0.25f, gstateEps);
}

TEST_F(Rt2dTest, PushWithoutAMatrixLeavesTheStack) {
    // Matrices come five to a block: the first push that needs a new block
    // finds no memory.
    int pushed = 0;
    bool failed = false;
    {
        // The inner block ends the memory failure before the checks below, which need a push to
        // succeed again.
        kztest::FailingMemoryScope failing(1);
        // Staying below 31 pushes keeps the stack's own limit out of play, so a refusal here can
        // only come from the failed allocation.
        while (pushed < 31) {
            if (!Rt2dCTMPush()) {
                failed = true;
                break;
            }
            pushed++;
        }
    }
    ASSERT_TRUE(failed);
    // The refused push must not have moved the top, or later transforms would go to an entry
    // without a matrix.
    EXPECT_EQ(rt2dGlobals.ctmTop, pushed);
    Rt2dCTMTranslate(0.25f, 0.0f);
    ASSERT_TRUE(Rt2dCTMPush());
    EXPECT_NEAR(Rt2dToWorld(0.0f, 0.0f).x, 0.5f - 0.75f * 0.25f, gstateEps);
    // One pop more than the loop's count, for the push made after memory came back.
    for (int i = 0; i <= pushed; i++) ASSERT_TRUE(Rt2dCTMPop());
    EXPECT_FALSE(Rt2dCTMPop());
}

TEST_F(Rt2dTest, ViewScaleAloneKeepsTheCachedTolerance) {
    // One pixel of 640 across a view 1.0 wide, 0.75 per user unit.
    const RwReal pixel = 1.0f / 640.0f * 0.5f / 0.75f;
    // The tolerance is a squared length: half a pixel, by the flatness of 0.5, in user units is
    // about 0.00104, squared about 1.09e-6. Hence the bound of 1e-9.
    EXPECT_NEAR(_rt2dGetTolerance(), pixel * pixel, 1e-9f);
    Rt2dViewSetScale(2.0f, 2.0f);
    EXPECT_NEAR(_rt2dGetTolerance(), pixel * pixel, 1e-9f);
    // Resetting the transform is what refreshes the cached value. Scale 2 halves a pixel's length
    // in user units, so its square falls to a quarter.
    Rt2dCTMSetIdentity();
    EXPECT_NEAR(_rt2dGetTolerance(), pixel * pixel / 4.0f, 1e-9f);
    // Doubling the flatness from 0.5 to 1 makes the square four times larger, which cancels the
    // quarter from the scale.
    Rt2dDeviceSetFlat(1.0f);
    EXPECT_NEAR(_rt2dGetTolerance(), pixel * pixel, 1e-9f);
    RwReal x = 0, y = 0;
    Rt2dViewGetScale(&x, &y);
    EXPECT_EQ(x, 2.0f);
    Rt2dViewSetOffset(0.125f, 0.0f);
    Rt2dViewGetOffset(&x, &y);
    EXPECT_EQ(x, 0.125f);
    // The offset is in camera units and is not multiplied by the scale of 2: 0.5 + 0.125. It takes
    // effect without a reset of the transform.
    EXPECT_NEAR(Rt2dToWorld(0.0f, 0.0f).x, 0.625f, gstateEps);
}

TEST_F(Rt2dTest, DeviceRefusesBadSettingsAndKeepsItsValues) {
    EXPECT_FALSE(Rt2dDeviceSetCamera(nullptr));
    // This camera gets a view window but no raster. Its window differs from the fixture camera's,
    // so a setting taken over before the refusal would show in the checks below.
    RwCamera *bare = RwCameraCreate();
    ASSERT_NE(bare, nullptr);
    const RwV2d window = {2.0f, 2.0f};
    RwCameraSetViewWindow(bare, &window);
    EXPECT_FALSE(Rt2dDeviceSetCamera(bare));
    RwCameraDestroy(bare);
    EXPECT_EQ(rt2dGlobals.camera, camera_);
    EXPECT_EQ(rt2dGlobals.viewWidth, 1.0f);
    EXPECT_EQ(rt2dGlobals.rasterWidth, 640.0f);

    for (RwReal bad : {0.0f, -1.0f}) {
        EXPECT_FALSE(Rt2dDeviceSetLayerDepth(bad));
        EXPECT_FALSE(Rt2dDeviceSetFlat(bad));
    }
    EXPECT_EQ(rt2dGlobals.layerDepth, 1.0f);
    EXPECT_EQ(rt2dGlobals.flatness, 0.5f);
    EXPECT_TRUE(Rt2dDeviceSetLayerDepth(2.0f));
    // The drawing plane moves away and the view grows with it.
    EXPECT_NEAR(Rt2dToWorld(0.0f, 0.0f).x, 1.0f, gstateEps);
}

TEST_F(Rt2dTest, StepAndMetric) {
    RwV2d xs, ys, origin;
    ASSERT_TRUE(Rt2dDeviceGetStep(&xs, &ys, &origin));
    // A step is one pixel in user units: 1/640 of a view 1.0 wide, or 1/480 of one 0.75 high, each
    // divided by 0.75. Both come to about 0.00208.
    EXPECT_NEAR(xs.x, 1.0f / 640.0f / 0.75f, gstateEps);
    EXPECT_NEAR(xs.y, 0.0f, gstateEps);
    EXPECT_NEAR(ys.y, 0.75f / 480.0f / 0.75f, gstateEps);
    EXPECT_NEAR(origin.x, 0.0f, gstateEps);
    EXPECT_NEAR(origin.y, 0.0f, gstateEps);

    // The rectangle (10, 20, 100, 50) fills the view.
    ASSERT_TRUE(Rt2dDeviceSetMetric(10.0f, 20.0f, 100.0f, 50.0f));
    RwV3d p = Rt2dToWorld(10.0f, 20.0f);
    EXPECT_NEAR(p.x, 0.5f, gstateEps);
    EXPECT_NEAR(p.y, -0.375f, gstateEps);
    // The far corner is origin plus size, 10 + 100 and 20 + 50. The axes scale separately, 0.01
    // and 0.015 camera units per metric unit, so the rectangle is stretched to the view's shape.
    p = Rt2dToWorld(110.0f, 70.0f);
    EXPECT_NEAR(p.x, -0.5f, gstateEps);
    EXPECT_NEAR(p.y, 0.375f, gstateEps);
    RwReal m[4];
    Rt2dDeviceGetMetric(&m[0], &m[1], &m[2], &m[3]);
    EXPECT_EQ(m[2], 100.0f);

    // A metric of no width or height has no scale to give.
    Rt2dCTMSetIdentity();
    EXPECT_FALSE(Rt2dDeviceSetMetric(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_FALSE(Rt2dDeviceSetMetric(0.0f, 0.0f, 1.0f, -1.0f));
    // The reset took the metric out of the transform, under which this point would be at 0.6, yet
    // the stored metric still reads 100 wide. The refused calls must change neither.
    EXPECT_NEAR(Rt2dToWorld(0.0f, 0.0f).x, 0.5f, gstateEps);
    Rt2dDeviceGetMetric(&m[0], &m[1], &m[2], &m[3]);
    EXPECT_EQ(m[2], 100.0f);
}

TEST_F(Rt2dTest, ClipPathIsTheViewInUserSpace) {
    Rt2dPath *path = Rt2dPathCreate();
    ASSERT_NE(path, nullptr);
    // The path starts with a rectangle and a loose moveto to show that the call replaces old
    // contents instead of adding to them.
    Rt2dPathRect(path, 5, 5, 1, 1);
    Rt2dPathMoveto(path, 7, 7);
    ASSERT_TRUE(Rt2dDeviceGetClippath(path));
    EXPECT_EQ(kztest::SubPathCount(path), 1);
    const auto points = kztest::SubPathPoints(path);
    ASSERT_EQ(points.size(), 5u);
    // The outline starts at the right-hand bottom, runs up, left and down, and repeats its first
    // point at the end: five points for four corners.
    const RwReal want[5][2] = {{1.3333333f, 0}, {1.3333333f, 1}, {0, 1}, {0, 0}, {1.3333333f, 0}};
    for (int i = 0; i < 5; i++) {
        EXPECT_NEAR(points[i].x, want[i][0], gstateEps) << i;
        EXPECT_NEAR(points[i].y, want[i][1], gstateEps) << i;
    }
    EXPECT_TRUE(path->closed);
    EXPECT_FALSE(Rt2dDeviceGetClippath(nullptr));
    Rt2dPathDestroy(path);
}

TEST_F(Rt2dTest, VisibleUnlessWhollyBeyondOneEdge) {
    const struct {
        RwReal x, y, w, h;
        RwBool visible;
    } cases[] = {
        {-2.0f, 0.2f, 1.0f, 0.5f, FALSE},   // left of the view
        {1.5f, 0.2f, 1.0f, 0.5f, FALSE},    // right
        {0.2f, 1.1f, 0.5f, 0.5f, FALSE},    // above
        {0.2f, -0.7f, 0.5f, 0.5f, FALSE},   // below
        {-1.0f, -1.0f, 4.0f, 4.0f, TRUE},   // covering the whole view
        {0.5f, 0.5f, 0.1f, 0.1f, TRUE},     // inside
        {-0.5f, -0.5f, 1.0f, 1.0f, TRUE},   // over the left-hand bottom corner
        {-2.0f, 0.5f, 2.5f, 1.5f, TRUE},    // beyond two edges, each only in part
    };
    // A rectangle is hidden only when it lies wholly past a single edge. The covering case has no
    // corner inside the view, so testing corners alone would wrongly hide it.
    for (const auto &c : cases) {
        EXPECT_EQ(Rt2dVisible(c.x, c.y, c.w, c.h), c.visible) << c.x << "," << c.y;
    }
}

}  // namespace
