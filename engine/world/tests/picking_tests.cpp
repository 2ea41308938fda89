// Picking: pixel rays through a camera's frustum and the closest atomic on
// a line.
#include "colltest.h"

namespace kztest {
namespace {

// Places a camera with a 64 by 48 raster in a court world. The camera is not added to the world
// here, because one test needs it to be in none.
class PickTest : public CollisionTest {
protected:
    void SetUp() override {
        CollisionTest::SetUp();
        world_ = MakeCourtWorld();
        ASSERT_NE(world_, nullptr);
        camera_ = RwCameraCreate();
        raster_ = RwRasterCreate(64, 48, 0, rwRASTERTYPECAMERA);
        frame_ = RwFrameCreate();
        ASSERT_TRUE(camera_ != nullptr && raster_ != nullptr && frame_ != nullptr);
        RwCameraSetRaster(camera_, raster_);
        RwCameraSetFrame(camera_, frame_);
        const RwV3d eye = Stored(world_, -4, 1, -10);
        RwFrameTranslate(frame_, &eye, rwCOMBINEOPREPLACE);
        // Moving the frame only marks it dirty. Syncing brings the camera's frustum corners up to
        // date, which the tests read directly.
        rwFrameSyncDirty();
    }
    void TearDown() override {
        // This also runs when an assertion has ended SetUp early, hence the null checks. The
        // camera leaves its world and lets go of its frame before any of them is destroyed.
        if (camera_ != nullptr) {
            if (RwCameraGetWorld(camera_) != nullptr) RpWorldRemoveCamera(world_, camera_);
            RwCameraSetFrame(camera_, nullptr);
            RwCameraDestroy(camera_);
        }
        if (frame_ != nullptr) RwFrameDestroy(frame_);
        if (raster_ != nullptr) RwRasterDestroy(raster_);
        if (world_ != nullptr) RpWorldDestroy(world_);
        CollisionTest::TearDown();
    }
    RwLine Ray(RwReal x, RwReal y) {
        const RwV2d pixel{x, y};
        RwLine line;
        EXPECT_EQ(RwCameraCalcPixelRay(camera_, &line, &pixel), camera_);
        return line;
    }

    RpWorld *world_ = nullptr;
    RwCamera *camera_ = nullptr;
    RwRaster *raster_ = nullptr;
    RwFrame *frame_ = nullptr;
};

void expectSame(const RwV3d &a, const RwV3d &b) {
    EXPECT_FLOAT_EQ(a.x, b.x);
    EXPECT_FLOAT_EQ(a.y, b.y);
    EXPECT_FLOAT_EQ(a.z, b.z);
}

TEST_F(PickTest, PixelRaysRunBetweenTheFrustumCorners) {
    // Corners 0 to 3 lie on the near clip plane and 4 to 7 on the far one, both going round in the
    // same order. A ray therefore joins corner i to corner i + 4.
    const RwV3d *c = camera_->frustumCorners;
    RwLine line = Ray(0, 0);
    expectSame(line.start, c[0]);
    expectSame(line.end, c[4]);
    line = Ray(64, 0);
    expectSame(line.start, c[1]);
    expectSame(line.end, c[5]);
    line = Ray(64, 48);
    expectSame(line.start, c[2]);
    expectSame(line.end, c[6]);
    line = Ray(0, 48);
    expectSame(line.start, c[3]);
    expectSame(line.end, c[7]);
    // The centre: halfway across both clip planes.
    line = Ray(32, 24);
    for (int plane = 0; plane < 2; ++plane) {
        // Selects the four corners of one plane, whose average is its centre.
        const RwV3d *q = c + 4 * plane;
        const RwV3d centre{(q[0].x + q[1].x + q[2].x + q[3].x) / 4,
                           (q[0].y + q[1].y + q[2].y + q[3].y) / 4,
                           (q[0].z + q[1].z + q[2].z + q[3].z) / 4};
        const RwV3d &got = plane == 0 ? line.start : line.end;
        // The average and the ray are rounded differently, so a small tolerance replaces the
        // near-exact comparison used at the corners.
        EXPECT_NEAR(got.x, centre.x, 1e-4f);
        EXPECT_NEAR(got.y, centre.y, 1e-4f);
        EXPECT_NEAR(got.z, centre.z, 1e-4f);
    }
}

TEST_F(PickTest, CameraWithoutFrameBufferGivesNoRay) {
    RwCameraSetRaster(camera_, nullptr);
    const RwV2d pixel{0, 0};
    // Filled with known values to show that a refused call leaves the line alone.
    RwLine line{{1, 2, 3}, {4, 5, 6}};
    EXPECT_EQ(RwCameraCalcPixelRay(camera_, &line, &pixel), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_NULLP);
    EXPECT_EQ(line.start.x, 1);
    EXPECT_EQ(RwCameraCalcPixelRay(camera_, nullptr, &pixel), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_NULLP);
}

TEST_F(PickTest, PixelPicksTheAtomicOnItsRayInTheCamerasWorld) {
    const RwV2d pixel{32, 24};
    // In no world: nothing, without an error.
    EXPECT_EQ(RwCameraPickAtomicOnPixel(camera_, &pixel), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_NOERROR);

    RpWorldAddCamera(world_, camera_);
    const RwLine centre = Ray(32, 24);
    RwV3d middle;
    // Half the sum of both ends is the middle of the ray, so the atomic sits squarely in view of
    // pixel (32, 24) and away from the corner ray.
    RwV3dAdd(&middle, &centre.start, &centre.end);
    RwV3dScale(&middle, &middle, 0.5f);
    RpAtomic *atomic = MakePlacedAtomic(world_, middle, 0.5f);
    EXPECT_EQ(RwCameraPickAtomicOnPixel(camera_, &pixel), atomic);
    const RwV2d corner{0, 0};
    EXPECT_EQ(RwCameraPickAtomicOnPixel(camera_, &corner), nullptr);
    DestroyPlacedAtomic(atomic);
}

TEST_F(PickTest, ClosestAtomicOfTheFirstSectorWins) {
    // Along x inside the near-side sector: two atomics at 0.4 and 0.3 of
    // the line, and a pair at the same distance.
    const RwLine line{Stored(world_, -7, 1, -6), Stored(world_, -1, 1, -6)};
    // The centres are at x = -7 + 2.4 = -4.6 and -7 + 1.8 = -5.2. The farther atomic is made
    // first, so the order of creation does not favour the expected answer.
    RpAtomic *far = MakePlacedAtomic(world_, Stored(world_, -7 + 6 * 0.4f, 1, -6), 0.2f);
    RpAtomic *nearer = MakePlacedAtomic(world_, Stored(world_, -7 + 6 * 0.3f, 1, -6), 0.2f);
    EXPECT_EQ(RpWorldPickAtomicOnLine(world_, &line), nearer);
    DestroyPlacedAtomic(nearer);
    RpAtomic *twin = MakePlacedAtomic(world_, Stored(world_, -7 + 6 * 0.4f, 1, -6), 0.2f);
    // Both at 0.4: the one the query reports first stands.
    std::vector<AtomicHit> order;
    RpIntersection query;
    query.type = rpINTERSECTLINE;
    query.t.line = line;
    RpWorldForAllAtomicIntersections(world_, &query, RecordAtomicHit, &order);
    ASSERT_EQ(order.size(), 2u);
    // The winner of the tie is taken from the query itself, so the test does not depend on how a
    // sector orders its atomics.
    EXPECT_EQ(RpWorldPickAtomicOnLine(world_, &line), order[0].atomic);
    DestroyPlacedAtomic(twin);
    DestroyPlacedAtomic(far);

    // Across two sectors either way: the start's sector is reported first,
    // and its hit stands.
    const RwLine across{Stored(world_, 5, 1, -6), Stored(world_, -5, 1, -6)};
    // The centres are at x = 2 and x = -4, so they lie at 0.3 and 0.9 of this line, and at 0.7 and
    // 0.1 of the reversed one.
    RpAtomic *first = MakePlacedAtomic(world_, Stored(world_, 5 - 10 * 0.3f, 1, -6), 0.2f);
    RpAtomic *later = MakePlacedAtomic(world_, Stored(world_, 5 - 10 * 0.9f, 1, -6), 0.2f);
    EXPECT_EQ(RpWorldPickAtomicOnLine(world_, &across), first);
    const RwLine back{Stored(world_, -5, 1, -6), Stored(world_, 5, 1, -6)};
    EXPECT_EQ(RpWorldPickAtomicOnLine(world_, &back), later);
    DestroyPlacedAtomic(later);
    DestroyPlacedAtomic(first);

    // No atomic on the line is an ordinary result: null, with no error set.
    const RwLine empty{Stored(world_, -7, 3, 6), Stored(world_, -1, 3, 6)};
    EXPECT_EQ(RpWorldPickAtomicOnLine(world_, &empty), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_NOERROR);
}

TEST_F(PickTest, ClosenessRule) {
    rpPickData pick;
    _rpPickDataReset(&pick);
    // Made-up addresses serve as identities. The rule may compare and store them but must not look
    // inside.
    RpWorldSector *a = (RpWorldSector *)1, *b = (RpWorldSector *)2;
    RpAtomic *x = (RpAtomic *)16, *y = (RpAtomic *)32, *z = (RpAtomic *)48;
    // Returning the atomic asks the query to go on, and returning null ends it.
    EXPECT_EQ(_rwTestAtomicForCloseness(nullptr, a, x, 0.4f, &pick), x);
    EXPECT_EQ(_rwTestAtomicForCloseness(nullptr, a, y, 0.4f, &pick), y);
    EXPECT_EQ(pick.atomic, x);  // equal distance keeps the earlier
    EXPECT_EQ(_rwTestAtomicForCloseness(nullptr, a, y, 0.3f, &pick), y);
    EXPECT_EQ(pick.atomic, y);
    // A hit from another sector ends the query even though 0.1 is closer than 0.3, and the pick
    // made in the first sector stays.
    EXPECT_EQ(_rwTestAtomicForCloseness(nullptr, b, z, 0.1f, &pick), nullptr);
    EXPECT_EQ(pick.atomic, y);
    EXPECT_EQ(pick.sector, a);
    EXPECT_EQ(_rwTestAtomicForCloseness(nullptr, a, nullptr, 0.1f, &pick), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_NULLP);
}

}  // namespace
}  // namespace kztest
