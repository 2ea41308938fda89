/*
 * Builds the surroundings in which the 2D toolkit is tested and turns its results into plain
 * values that tests can compare. The base fixture opens the toolkit on a camera with a frame and a
 * raster; the drawing fixture adds an open camera update, a cleared driver log, a path and a
 * brush. Drawing is checked in stages: recorded primitives become strips, strips become triangles,
 * and triangles are counted or summed by area.
 */
#include "rt2dtest.h"

#include <cmath>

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
    // The flag is set only after Rt2dOpen, so a set-up that stopped at a failed check does not
    // close what was never opened.
    if (open_) Rt2dClose();
    // Ends the update that the drawing fixture begins and leaves open, before the camera is
    // destroyed.
    if (RwCameraGetCurrentCamera() != nullptr) RwCameraEndUpdate(camera_);
    RwCameraDestroy(camera_);
    RwRasterDestroy(raster_);
    RwFrameDestroy(frame_);
    EngineTest::TearDown();
}

std::vector<DrawnStrip> RecordedStrips() {
    std::vector<DrawnStrip> strips;
    for (RwInt32 i = 0; i < _rwMemDriverGetPrimitiveCount(); i++) {
        const RwMemDriverPrimitive *p = _rwMemDriverGetPrimitive(i);
        const RwMemDriverPrimitiveData *d = _rwMemDriverGetPrimitiveData(i);
        EXPECT_NE(p, nullptr) << "primitive " << i << " is past the driver's log";
        // A missing entry is reported above and then passed over, so the remaining ones are still
        // collected.
        if (p == nullptr || d == nullptr || p->source != 3) continue;
        DrawnStrip s;
        s.primType = p->primType;
        // The data is copied out of the driver's log, so a strip stays usable after the log is
        // cleared.
        s.vertices.assign(d->vertices3D, d->vertices3D + d->numVertices);
        s.indices.assign(d->indices, d->indices + d->numIndices);
        if (d->hasMatrix) s.matrix = d->matrix;
        s.flags = d->flags;
        s.texture = d->renderStates[rwRENDERSTATETEXTURERASTER];
        s.vertexAlpha = reinterpret_cast<intptr_t>(d->renderStates[rwRENDERSTATEVERTEXALPHAENABLE]);
        strips.push_back(s);
    }
    return strips;
}

std::vector<Triangle> StripTriangles(const DrawnStrip &strip) {
    std::vector<Triangle> triangles;
    // Each index from the third on makes a triangle with the two before it: five indices give
    // three, fewer than three give none. Winding is not evened out, which the areas below do not
    // notice.
    for (size_t i = 2; i < strip.indices.size(); i++) {
        triangles.push_back({strip.vertices[strip.indices[i - 2]].objVertex,
                             strip.vertices[strip.indices[i - 1]].objVertex,
                             strip.vertices[strip.indices[i]].objVertex});
    }
    return triangles;
}

namespace {
RwReal Area(const Triangle &t) {
    return 0.5f * std::fabs((t.b.x - t.a.x) * (t.c.y - t.a.y) - (t.c.x - t.a.x) * (t.b.y - t.a.y));
}
}  // namespace

int CountDegenerate(const std::vector<Triangle> &triangles) {
    int n = 0;
    for (const auto &t : triangles) n += Area(t) < 1e-9f ? 1 : 0;
    return n;
}

RwReal CoveredArea(const std::vector<Triangle> &triangles) {
    RwReal sum = 0;
    // Overlapping triangles count in full each time, so a sum above the shape's own area points to
    // overdraw.
    for (const auto &t : triangles) sum += Area(t);
    return sum;
}

void Rt2dDrawTest::SetUp() {
    Rt2dTest::SetUp();
    ASSERT_EQ(RwCameraBeginUpdate(camera_), camera_);
    _rwMemDriverClearPrimitives();
    path_ = Rt2dPathCreate();
    brush_ = Rt2dBrushCreate();
    ASSERT_NE(path_, nullptr);
    ASSERT_NE(brush_, nullptr);
}

void Rt2dDrawTest::TearDown() {
    Rt2dPathDestroy(path_);
    Rt2dBrushDestroy(brush_);
    Rt2dTest::TearDown();
}

}  // namespace kztest
