// Test helpers of the animation plugin: the engine up with the world and
// animation plugins attached, and quaternion helpers.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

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

// One interpolator as the helpers below take it.
struct Span {
    RwInt32 startKey;
    RwInt32 endKey;
    RwReal duration;
};

// A translation / rotation sequence of those keys and spans; null when a
// step fails.
RpAnimSequence *MakeTranslation(const char *name, const std::vector<RwV3d> &keys,
                                const std::vector<Span> &spans);
RpAnimSequence *MakeRotation(const char *name, const std::vector<RpQuat> &keys,
                             const std::vector<Span> &spans);

// Adds the sequence to the frame and drops the creator's reference, so the
// frame holds the only one. FALSE when the add fails.
bool GiveToFrame(RwFrame *frame, RpAnimSequence *sequence);

// A clump on a hierarchy of `numFrames` frames: frame 0 the root, frame i
// a child of frame (i - 1) / 2; frames[i] receives each. No atomics. The
// matrices are set explicitly, without the identity hint that a frame read
// from a file never has, so the clump reads back as written.
RpClump *MakeFrameClump(RwInt32 numFrames, std::vector<RwFrame *> *frames);

// The rotation of the frame's modelling matrix as a quaternion.
RpQuat FrameRotation(RwFrame *frame);

// The running flags of the clump's sequences by name, as
// RpAnimClumpForAllSequences reports them, in walk order.
std::vector<std::pair<std::string, bool>> ClumpSequences(RpClump *clump);

}  // namespace kztest
