// Test helpers of the 2D overlay: the program started headless with the
// overlay open, passes drawn inside a camera update, and what they drew.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "gw2d.h"
#include "gwtest.h"
#include "rt2dtest.h"

namespace gwtest {

// The program started headless and the overlay opened on its camera.
class OverlayTest : public HeadlessTest {
protected:
    void SetUp() override;
};

bool SameColour(const RwRGBA &a, const RwRGBA &b);

// The sprites of a layer's list, head first.
std::vector<GWSprId> LayerList(GWSprLayer layer);

// Draws one overlay pass inside an update of the current camera after
// emptying the driver's log, with the input poll's last frame time set to
// `frameMs`.
void DrawPass(RwUInt8 pass, RwUInt32 frameMs = 0);

// The strips the last pass drew, one per drawn rectangle.
std::vector<kztest::DrawnStrip> Drawn();

}  // namespace gwtest

namespace gwtest {

// One vertex of a drawn rectangle: its place in camera space (the 2D
// toolkit's transform applied), colour and texture coordinates.
struct DrawnVertex {
    RwReal x, y, z;
    RwRGBA colour;
    RwReal u, v;
};
std::vector<DrawnVertex> DrawnVertices(const kztest::DrawnStrip &strip);

}  // namespace gwtest
