// Test helpers of the animation plugin: the engine up with the world and
// animation plugins attached, and quaternion helpers.
#pragma once

#include <gtest/gtest.h>

#include "rpanim.h"
#include "scenetest.h"

namespace kztest {

// Fixture: the engine up on the memory driver with RpWorldPluginAttach and
// RpAnimPluginAttach, in that order.
class AnimTest : public SceneTest {
protected:
    std::vector<WorldModule> Modules() const override { return {}; }
    bool RegisterPlugins() override;
};

// The unit quaternion of a rotation by `degrees` about the unit `axis`.
RpQuat QuatOfRotation(const RwV3d &axis, RwReal degrees);

// The rotation angle in degrees (0..360) that the quaternion, of any
// non-zero length, stands for.
double QuatAngle(const RpQuat &q);

// TRUE when a and b, normalised, are equal or opposite within `tolerance`
// per component.
bool SameRotation(const RpQuat &a, const RpQuat &b, double tolerance);

}  // namespace kztest
