// The flag: a pole and a cloth of hinged segments that waves.
#include "contentrows.h"

namespace {

enum FlagMaterial { flagPole, flagCloth, flagMaterialCount };

const KzMaterialDesc flagMaterials[flagMaterialCount] = {
    {nullptr, {220, 220, 210, 255}},
    {nullptr, {200, 30, 40, 255}},
};

const KzBox poleBoxes[] = {{{-0.03f, 0.0f, -0.03f}, {0.03f, 3.0f, 0.03f}, flagPole}};

// Each segment reaches 0.3 m along +x from its hinge.
const RwReal segmentWidth = 0.3f;
const KzBox segmentBoxes[] = {{{0.0f, 2.3f, -0.005f}, {0.3f, 2.9f, 0.005f}, flagCloth}};

// Rotations about the hinge (the y axis) of 0 and of +30 and -30 degrees.
#define ZERO 0.0f, 0.0f, 0.0f, 1.0f
#define PLUS 0.0f, 0.25881905f, 0.0f, 0.96592583f
#define MINUS 0.0f, -0.25881905f, 0.0f, 0.96592583f

// Each segment runs the same swing a quarter of a cycle behind the one
// before it; the last key of each is its first, so the wave loops.
constexpr RwInt32 segmentCount = 4;
constexpr RwInt32 waveKeyCount = 5;
const RwReal waveKeys[segmentCount][waveKeyCount * 4] = {
    {ZERO, PLUS, ZERO, MINUS, ZERO},
    {MINUS, ZERO, PLUS, ZERO, MINUS},
    {ZERO, MINUS, ZERO, PLUS, ZERO},
    {PLUS, ZERO, MINUS, ZERO, PLUS},
};

#undef ZERO
#undef PLUS
#undef MINUS

const RpAnimInterpolator waveSpans[] = {
    {0, 1, 0.25f}, {1, 2, 0.25f}, {2, 3, 0.25f}, {3, 4, 0.25f}};

const KzSequenceDesc waves[segmentCount] = {
    {"wave", rpANIMSEQUENCEROTATE, waveKeys[0], waveKeyCount, waveSpans, 4},
    {"wave", rpANIMSEQUENCEROTATE, waveKeys[1], waveKeyCount, waveSpans, 4},
    {"wave", rpANIMSEQUENCEROTATE, waveKeys[2], waveKeyCount, waveSpans, 4},
    {"wave", rpANIMSEQUENCEROTATE, waveKeys[3], waveKeyCount, waveSpans, 4},
};

// The pole on the root; segment 0 hinged at the pole's side, each further
// segment at the end of the one before.
const KzPartDesc flagParts[1 + segmentCount] = {
    {-1, {0.0f, 0.0f, 0.0f}, poleBoxes, 1, nullptr, 0},
    {0, {0.03f, 0.0f, 0.0f}, segmentBoxes, 1, &waves[0], 1},
    {1, {segmentWidth, 0.0f, 0.0f}, segmentBoxes, 1, &waves[1], 1},
    {2, {segmentWidth, 0.0f, 0.0f}, segmentBoxes, 1, &waves[2], 1},
    {3, {segmentWidth, 0.0f, 0.0f}, segmentBoxes, 1, &waves[3], 1},
};

}  // namespace

RpClump *kzFlagClumpCreate(void) {
    return kzRigidModelCreate(flagParts, 1 + segmentCount, flagMaterials, flagMaterialCount);
}

RwInt32 kzFlagSegmentCount(void) { return segmentCount; }

const KzSequenceDesc *kzFlagSegmentWave(RwInt32 segment) {
    return segment >= 0 && segment < segmentCount ? &waves[segment] : nullptr;
}

RwBool kzMakeFlagClump(const RwChar *, const RwChar *path) {
    return kzWriteNewClumpFile(kzFlagClumpCreate(), path);
}
