// Test helpers for suites that need the vector, colour, matrix and frame
// modules open.
#pragma once

#include "coretest.h"
#include "rwbbox.h"
#include "rwcolour.h"
#include "rwframe.h"
#include "rwmatrix.h"
#include "rwvector.h"

namespace kztest {

// Module offsets that RegisterMathModules handed out.
struct MathModuleOffsets {
    RwInt32 vector = -1;
    RwInt32 colour = -1;
    RwInt32 matrix = -1;
    RwInt32 frame = -1;
};

// Registers the vector, colour, matrix and frame modules in the engine's
// order (after the error module). Returns their offsets.
MathModuleOffsets RegisterMathModules(TestEngine &engine);

// Fixture: error module and the four modules open.
class MathTest : public CoreTest {
protected:
    void RegisterModules(TestEngine &engine) override { offsets_ = RegisterMathModules(engine); }
    MathModuleOffsets offsets_;
};

// An object that hangs on a frame and counts its syncs.
struct TestFrameObject {
    RwObjectHasFrame header;
    int syncs = 0;
    std::vector<TestFrameObject *> *log = nullptr;  // each sync appends the object
};

// Makes `object` a fresh unattached object whose sync counts; when `log` is
// given every sync also appends the object to it.
void InitTestFrameObject(TestFrameObject *object, std::vector<TestFrameObject *> *log = nullptr);

// Bit pattern of a real, for exact comparisons.
RwUInt32 RealBits(RwReal value);

}  // namespace kztest
