// Test helpers of the 2D toolkit: the engine up on the memory driver with a
// camera whose view window is (0.5, 0.375) on a 640 x 480 raster, and the
// toolkit open on it.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "coretest.h"
#include "enginetest.h"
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

class Rt2dTest : public EngineTest {
protected:
    void SetUp() override;
    void TearDown() override;

    RwFrame *frame_ = nullptr;
    RwRaster *raster_ = nullptr;
    RwCamera *camera_ = nullptr;
    bool open_ = false;
};

}  // namespace kztest
