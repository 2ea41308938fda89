#include "rt2dtest.h"

namespace kztest {

RwV3d Rt2dToWorld(RwReal x, RwReal y) {
    const RwV3d in = {x, y, 0.0f};
    RwV3d out;
    RwV3dTransformPoints(&out, &in, 1, _rt2dCTMGet());
    return out;
}

std::vector<PathPoint> SubPathPoints(const Rt2dPath *sub) {
    std::vector<PathPoint> points;
    const rt2dPathNode *p = _rt2dSubPathNodes(sub);
    for (RwInt32 i = 0; i < _rt2dSubPathCount(sub); i++) {
        points.push_back({p[i].x, p[i].y, p[i].type});
    }
    return points;
}

int SubPathCount(const Rt2dPath *path) {
    int n = 0;
    for (; path != nullptr; path = path->next) n++;
    return n;
}

void Rt2dTest::SetUp() {
    EngineTest::SetUp();
    frame_ = RwFrameCreate();
    raster_ = RwRasterCreate(640, 480, 0, rwRASTERTYPECAMERA);
    camera_ = RwCameraCreate();
    ASSERT_NE(frame_, nullptr);
    ASSERT_NE(raster_, nullptr);
    ASSERT_NE(camera_, nullptr);
    RwCameraSetFrame(camera_, frame_);
    RwCameraSetRaster(camera_, raster_);
    const RwV2d window = {0.5f, 0.375f};
    RwCameraSetViewWindow(camera_, &window);
    Rt2dOpen(camera_);
    open_ = true;
}

void Rt2dTest::TearDown() {
    if (open_) Rt2dClose();
    if (RwCameraGetCurrentCamera() != nullptr) RwCameraEndUpdate(camera_);
    RwCameraDestroy(camera_);
    RwRasterDestroy(raster_);
    RwFrameDestroy(frame_);
    EngineTest::TearDown();
}

}  // namespace kztest
