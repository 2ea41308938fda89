// Test helpers of the 2D toolkit: the engine up on the memory driver with a
// camera whose view window is (0.5, 0.375) on a 640 x 480 raster, and the
// toolkit open on it.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "coretest.h"
#include "enginetest.h"
#include "rwdrvmemrec.h"
#include "rt2d.h"
#include "rt2dpriv.h"

namespace kztest {

// Where a user-space point lands in world space (the camera sits at the
// origin looking along +z, so this is also camera space).
RwV3d Rt2dToWorld(RwReal x, RwReal y);

// The points of one sub-path as (x, y, type) triples.
struct PathPoint {
    RwReal x;
    RwReal y;
    RwInt32 type;
};
std::vector<PathPoint> SubPathPoints(const Rt2dPath *sub);
// Sub-paths in the chain.
int SubPathCount(const Rt2dPath *path);

// An immediate-mode 3D primitive the memory driver recorded, with the
// vertices given to its transform and the render states in force.
struct DrawnStrip {
    RwInt32 primType = 0;
    std::vector<RwIm3DVertex> vertices;
    std::vector<RwUInt16> indices;
    RwMatrix matrix = {};
    RwUInt32 flags = 0;
    void *texture = nullptr;
    intptr_t vertexAlpha = 0;
};
// Every immediate-mode 3D primitive recorded since the log was cleared.
std::vector<DrawnStrip> RecordedStrips();

// The triangles of a strip as vertex positions, in drawing order.
struct Triangle {
    RwV3d a, b, c;
};
std::vector<Triangle> StripTriangles(const DrawnStrip &strip);
// Triangles of no area.
int CountDegenerate(const std::vector<Triangle> &triangles);
// The sum of the triangles' areas in the x-y plane.
RwReal CoveredArea(const std::vector<Triangle> &triangles);

class Rt2dTest : public EngineTest {
protected:
    void SetUp() override;
    void TearDown() override;

    RwFrame *frame_ = nullptr;
    RwRaster *raster_ = nullptr;
    RwCamera *camera_ = nullptr;
    bool open_ = false;
};

// The toolkit open inside a camera update (render states can be set), with
// an empty driver log, a path and a default brush.
class Rt2dDrawTest : public Rt2dTest {
protected:
    void SetUp() override;
    void TearDown() override;

    Rt2dPath *path_ = nullptr;
    Rt2dBrush *brush_ = nullptr;
};

}  // namespace kztest
