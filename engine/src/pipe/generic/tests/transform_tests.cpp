// The transform stage: camera-space points, clip codes, device vertices,
// fog, and what a block beyond one plane and texture coordinates get.
#include <gtest/gtest.h>

#include <cstring>

#include "pipetest.h"

namespace {

using kztest::PipePoint;
using kztest::PipeTest;
using kztest::RecordingDevice;

// Equal to 0.0f in a comparison, yet the clip codes tell the two apart: 0.0f is inside the low x
// and y planes and -0.0f is outside.
const RwReal negZero = -0.0f;

// Calls the code function directly, without engine or camera, with near 1 and far 100. The high x
// and y limit is the depth in perspective and 1 in parallel projection. Points exactly on a plane
// count as inside: x = 5 at depth 5 gives no bit, 5.01 gives rwCLIPXHI.
TEST(PipeClipCode, EachPlaneSetsItsBit) {
    struct Case {
        RwInt32 projection;
        RwReal x, y, z;
        RwUInt32 code;
    };
    const Case cases[] = {
        {rwPERSPECTIVE, 0.0f, 0.0f, 5.0f, 0},
        {rwPERSPECTIVE, negZero, 0.0f, 5.0f, rwCLIPXLO},
        {rwPERSPECTIVE, 0.0f, negZero, 5.0f, rwCLIPYLO},
        {rwPERSPECTIVE, 5.0f, 5.0f, 5.0f, 0},
        {rwPERSPECTIVE, 5.01f, 1.0f, 5.0f, rwCLIPXHI},
        {rwPERSPECTIVE, 1.0f, 6.0f, 5.0f, rwCLIPYHI},
        {rwPERSPECTIVE, 0.5f, 0.5f, 0.5f, rwCLIPZLO},
        {rwPERSPECTIVE, 1.0f, 1.0f, 1.0f, 0},
        {rwPERSPECTIVE, 1.0f, 1.0f, 100.0f, 0},
        {rwPERSPECTIVE, 1.0f, 1.0f, 100.5f, rwCLIPZHI},
        {rwPERSPECTIVE, -1.0f, 300.0f, 200.0f, rwCLIPXLO | rwCLIPYHI | rwCLIPZHI},
        {rwPARALLEL, 1.0f, 1.0f, 5.0f, 0},
        {rwPARALLEL, 0.0f, 0.0f, 5.0f, 0},
        {rwPARALLEL, negZero, 0.5f, 5.0f, rwCLIPXLO},
        {rwPARALLEL, 0.5f, negZero, 5.0f, rwCLIPYLO},
        {rwPARALLEL, 1.5f, 0.5f, 5.0f, rwCLIPXHI},
        {rwPARALLEL, 0.5f, 1.5f, 5.0f, rwCLIPYHI},
        {rwPARALLEL, 3.0f, 0.5f, 5.0f, rwCLIPXHI},  // beyond 1, though below z
        {rwPARALLEL, 0.5f, 0.5f, 0.5f, rwCLIPZLO},
        {rwPARALLEL, 0.5f, 0.5f, 101.0f, rwCLIPZHI},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(_rwPipeClipCode(c.projection, c.x, c.y, c.z, 1.0f, 100.0f), c.code)
            << c.projection << ": " << c.x << ", " << c.y << ", " << c.z;
    }
}

class TransformTest : public PipeTest {};

TEST_F(TransformTest, CodesAndScreenVerticesOfAPerspectiveCamera) {
    // One point inside, one beyond a single plane, and one beyond three: at depth 0.5, x = 2 and y
    // = 3 both exceed the depth, which is itself below the near plane.
    ASSERT_TRUE(Transform({{1.0f, 1.5f, 4.0f}, {negZero, 1.0f, 4.0f}, {2.0f, 3.0f, 0.5f}}));
    const RwPipeContext &context = *_rwPipeState.current;
    EXPECT_EQ(_rwPipeState.pipeVerts[0].clipCode, 0);
    EXPECT_EQ(_rwPipeState.pipeVerts[1].clipCode, rwCLIPXLO);
    EXPECT_EQ(_rwPipeState.pipeVerts[2].clipCode, rwCLIPXHI | rwCLIPYHI | rwCLIPZLO);
    EXPECT_EQ(context.clipOr, (RwUInt32)(rwCLIPXLO | rwCLIPXHI | rwCLIPYHI | rwCLIPZLO));
    // The AND over the block is zero because the first vertex has no bits, so the block cannot be
    // dropped as a whole.
    EXPECT_EQ(context.clipAnd, 0u);
    const RwIm2DVertex &v = _rwPipeState.devVerts[0];
    // The reciprocal depth is 1/4, so x covers a quarter of the 64 pixels, 16, plus the offset 8;
    // y covers 0.375 of 48, 18, plus 4.
    EXPECT_EQ(v.x, 1.0f * 0.25f * Width + Left);
    EXPECT_EQ(v.x, 24.0f);
    EXPECT_EQ(v.y, 1.5f * 0.25f * Height + Top);
    EXPECT_EQ(v.y, 22.0f);
    EXPECT_EQ(v.z, camera_->zScale * 0.25f + camera_->zShift);
    EXPECT_EQ(v.recipZ, 0.25f);
}

TEST_F(TransformTest, DeviceVerticesAreWrittenOnlyInsideTheFrustum) {
    ASSERT_TRUE(Transform({{1.0f, 1.0f, 4.0f}, {1.0f, 1.0f, 4.0f}, {1.0f, 1.0f, 4.0f}}));
    // The pattern marks device vertices as unwritten. The second transform has the same number of
    // vertices, so its results fall on the marked ones.
    std::memset(_rwPipeState.devVerts, 0xAB, 3 * sizeof(RwIm2DVertex));
    ASSERT_TRUE(Transform({{1.0f, 1.0f, 4.0f}, {-1.0f, 1.0f, 4.0f}, {1.0f, 1.0f, 400.0f}}));
    RwIm2DVertex untouched;
    std::memset(&untouched, 0xAB, sizeof untouched);
    EXPECT_NE(std::memcmp(&_rwPipeState.devVerts[0], &untouched, sizeof untouched), 0);
    // Only the first 16 bytes are required to be untouched; the test says nothing about the rest
    // of a clipped vertex.
    EXPECT_EQ(std::memcmp(&_rwPipeState.devVerts[1], &untouched, 16), 0);
    EXPECT_EQ(std::memcmp(&_rwPipeState.devVerts[2], &untouched, 16), 0);
}

TEST_F(TransformTest, ParallelCamerasScaleCameraSpaceDirectly) {
    Restart(rwPARALLEL, 1.0f, 100.0f, 50.0f);
    ASSERT_TRUE(Transform({{0.25f, 0.5f, 10.0f}}));
    const RwIm2DVertex &v = _rwPipeState.devVerts[0];
    EXPECT_EQ(_rwPipeState.pipeVerts[0].clipCode, 0);
    // No division by depth: at z = 10, x is still 0.25 * 64 + 8 = 24 and y is 0.5 * 48 + 4 = 28.
    EXPECT_EQ(v.x, 0.25f * Width + Left);
    EXPECT_EQ(v.y, 0.5f * Height + Top);
    EXPECT_EQ(v.z, camera_->zScale * 10.0f + camera_->zShift);
    EXPECT_EQ(v.recipZ, 1.0f);
}

TEST_F(TransformTest, FogRunsFromTheFogDistanceToTheFarPlane) {
    // The memory driver's linear table: fog i is entry i.
    struct Case {
        RwReal z;
        RwUInt32 fogIndex;
    };
    // The index is (z - 50) * 255 / 50, cut to a whole number and held at 0 before the fog
    // distance: 75 gives 127.5 and so 127, 99.99 gives 254.9 and so 254.
    const Case cases[] = {{10.0f, 0}, {50.0f, 0}, {75.0f, 127}, {99.99f, 254}, {100.0f, 255}};
    for (const Case &c : cases) {
        ASSERT_TRUE(Transform({{1.0f, 1.0f, c.z}}));
        // The top byte holds the complement of the index, so 255 means no fog and 0 full fog; z =
        // 75 gives 128.
        EXPECT_EQ(_rwPipeState.devVerts[0].specularColor, (255u - c.fogIndex) << 24) << c.z;
        EXPECT_EQ(_rwPipeFogIndex(c.z), (RwInt32)c.fogIndex);
    }
    EXPECT_EQ(_rwPipeState.fogScale, 255.0f / 50.0f);
}

TEST_F(TransformTest, ABlockBeyondOnePlaneGetsNothing) {
    const std::vector<PipePoint> inside = {
        {0.1f, 0.1f, 2.0f, 0xFF102030, 0.5f, 0.5f},
        {0.1f, 1.5f, 2.0f, 0xFF102030, 0.5f, 0.5f},
        {1.5f, 0.1f, 2.0f, 0xFF102030, 0.5f, 0.5f}};
    ASSERT_TRUE(Transform(inside, rwIM3DVERTEXUV));
    std::memset(_rwPipeState.devVerts, 0xAB, 3 * sizeof(RwIm2DVertex));
    std::vector<PipePoint> behind = inside;
    // Depth 0.5 puts all three before the near plane. The second also passes the high y plane and
    // the third the high x plane, but only rwCLIPZLO is common to all, so it alone survives the
    // AND.
    for (PipePoint &p : behind) p.z = 0.5f;
    ASSERT_TRUE(Transform(behind, rwIM3DVERTEXUV));
    EXPECT_EQ(_rwPipeState.current->clipAnd, (RwUInt32)rwCLIPZLO);
    RwIm2DVertex untouched;
    std::memset(&untouched, 0xAB, sizeof untouched);
    for (int i = 0; i < 3; i++) {
        // Here the whole vertex must keep the pattern, colours and texture coordinates included.
        EXPECT_EQ(std::memcmp(&_rwPipeState.devVerts[i], &untouched, sizeof untouched), 0) << i;
    }
    // Drawing a block that lies wholly outside is a success that draws nothing, so the calls
    // return TRUE and no draw is recorded.
    EXPECT_TRUE(RwIm3DRenderPrimitive(rwIMPRIMTRILIST));
    EXPECT_TRUE(RwIm3DRenderTriangle(0, 1, 2));
    EXPECT_TRUE(RwIm3DRenderLine(0, 1));
    EXPECT_TRUE(RecordingDevice::draws.empty());
}

TEST_F(TransformTest, TextureCoordinatesGoToTheDeviceOnlyForVerticesInside) {
    const std::vector<PipePoint> points = {{1.0f, 1.0f, 4.0f, 0xFFFFFFFF, 0.25f, 0.75f},
                                           {-1.0f, 1.0f, 4.0f, 0xFFFFFFFF, 0.5f, 0.125f}};
    ASSERT_TRUE(Transform(points));
    // 9.0 occurs in none of the points, so wherever it is still found later, the transform wrote
    // nothing.
    _rwPipeState.pipeVerts[0].u = _rwPipeState.pipeVerts[1].u = 9.0f;
    _rwPipeState.devVerts[0].u = _rwPipeState.devVerts[1].u = 9.0f;
    ASSERT_TRUE(Transform(points, rwIM3DVERTEXUV));
    EXPECT_EQ(_rwPipeState.pipeVerts[0].u, 0.25f);
    EXPECT_EQ(_rwPipeState.pipeVerts[0].v, 0.75f);
    EXPECT_EQ(_rwPipeState.pipeVerts[1].u, 0.5f);
    EXPECT_EQ(_rwPipeState.pipeVerts[1].v, 0.125f);
    EXPECT_EQ(_rwPipeState.devVerts[0].u, 0.25f);
    EXPECT_EQ(_rwPipeState.devVerts[1].u, 9.0f);  // clipped: left to clipping

    // Without the flag nothing is copied; with every vertex beyond one
    // plane neither.
    ASSERT_TRUE(Transform(points));
    EXPECT_EQ(_rwPipeState.current->overload, _rwCamDevNULLFromInst);
    // Marked again, since the earlier transform with the flag left 0.25 here.
    _rwPipeState.pipeVerts[0].u = 9.0f;
    std::vector<PipePoint> beyond = points;
    for (PipePoint &p : beyond) p.x = -1.0f;
    ASSERT_TRUE(Transform(beyond, rwIM3DVERTEXUV));
    EXPECT_EQ(_rwPipeState.pipeVerts[0].u, 9.0f);

    // A block wholly inside sends every vertex's coordinates.
    std::vector<PipePoint> within = points;
    // x = 2 is below the depth of 4, which brings the second point inside.
    within[1].x = 2.0f;
    ASSERT_TRUE(Transform(within, rwIM3DVERTEXUV));
    EXPECT_EQ(_rwPipeState.devVerts[1].u, 0.5f);
}

TEST_F(TransformTest, CameraSetUpTurnsDepthTestAndWritesOn) {
    // The planes are changed between two updates, and the pipe state is expected to show them once
    // the next update begins.
    RwCameraEndUpdate(camera_);
    RwCameraSetNearClipPlane(camera_, 2.0f);
    RwCameraSetFarClipPlane(camera_, 50.0f);
    // Cleared just before the update begins, because the comparison below takes the whole list:
    // exactly these two states, in this order.
    RecordingDevice::Clear();
    ASSERT_EQ(RwCameraBeginUpdate(camera_), camera_);
    const std::vector<std::pair<RwInt32, void *>> on = {
        {rwRENDERSTATEZTESTENABLE, reinterpret_cast<void *>(1)},
        {rwRENDERSTATEZWRITEENABLE, reinterpret_cast<void *>(1)}};
    EXPECT_EQ(RecordingDevice::states, on);
    EXPECT_EQ(_rwPipeState.nearPlane, 2.0f);
    EXPECT_EQ(_rwPipeState.farPlane, 50.0f);
    EXPECT_EQ(_rwPipeState.xOffset, (RwReal)Left);
    EXPECT_EQ(_rwPipeState.height, (RwReal)Height);
    EXPECT_EQ(_rwPipeState.cull2D, _rwCull2DPerspTriangle);
    // The cull and clip functions are chosen by projection when an update begins, so a new update
    // is needed to see the parallel ones.
    Restart(rwPARALLEL, 2.0f, 50.0f, 10.0f);
    EXPECT_EQ(_rwPipeState.cull2D, _rwCullParallelTriangle);
    EXPECT_EQ(_rwPipeState.clipTriangle, _rwClipParallelTriangle);
}

}  // namespace
