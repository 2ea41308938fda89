// Test helpers of the bone plugin: the engine up with the world, bone and
// animation plugins attached, and an arm to skin.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animtest.h"
#include "rpbone.h"

namespace kztest {

// Fixture: the engine up on the memory driver with RpWorldPluginAttach,
// RpBonePluginAttach and RpAnimPluginAttach, in that order.
class BoneTest : public SceneTest {
protected:
    std::vector<WorldModule> Modules() const override { return {}; }
    bool RegisterPlugins() override;
};

// The arm: a square tube along +x (half width 0.25) whose rings of four
// vertices stand at the x values given, in the order given (so that the
// vertices of one bone are scattered through the geometry), joined by the
// sides between rings neighbouring along x. The skin atomic hangs on the
// root; below it the shoulder (tag 1, at the origin), its child the elbow
// (tag 2, 2 along x) and the elbow's child the wrist (tag 3, 2 further),
// and an untagged frame under the shoulder at (1, 5, 0). Each tagged frame
// carries a hull atomic: a box from (-1, -0.5, -0.5) to (1, 0.5, 0.5) in
// its own space. The skin has normals, pre-lit colours, texture
// coordinates (each vertex's own) and, with `morphTargets` 2, a second
// morph target twice as wide.
struct Arm {
    RpClump *clump = nullptr;
    RwFrame *root = nullptr;
    RwFrame *shoulder = nullptr;
    RwFrame *elbow = nullptr;
    RwFrame *wrist = nullptr;
    RwFrame *untagged = nullptr;
    RpGeometry *skin = nullptr;
};

// The rings of the usual arm: two near each bone, none on a boundary.
std::vector<RwReal> ArmRings();

// Builds the arm; false when a step fails. `hulls` false leaves the tagged
// frames without hull atomics.
bool MakeArm(Arm *arm, const std::vector<RwReal> &rings, RwInt32 morphTargets = 1,
             bool hulls = true);

// Finds the parts of an arm read back from a file (frames by tag, the
// skin on the root).
Arm FindArm(RpClump *clump);

// The tag of the bone the vertex at x belongs to: 1 below 1, 2 below 3,
// else 3.
RwInt32 ArmTagAt(RwReal x);

// The runs of a bone list, terminator included, as (first, count, tag).
std::vector<std::vector<RwInt32>> Runs(const RpBoneList *list);

// The clump's skin geometry (the first atomic on its root frame).
RpGeometry *SkinOf(RpClump *clump);

}  // namespace kztest
