// Test helpers for the camera, raster, pipeline and arena modules without
// the engine lifecycle or a driver: the modules registered on a test engine
// in the engine's order, and a camera fixture on a frame.
#pragma once

#include <vector>

#include "mathtest.h"
#include "rwcamera.h"
#include "rwpipeline.h"
#include "rwraster.h"
#include "rwresources.h"

namespace kztest {

// Registers the vector, colour, matrix and frame modules, then the camera,
// raster, pipeline and resources modules, in the engine's order.
void RegisterCameraModules(TestEngine &engine);

// Fixture: those modules open. No device is installed, so standard
// functions are empty slots (the camera's update and clear then succeed
// without a driver) and the screen depth range is 0..0 until a test sets it.
class CameraTest : public CoreTest {
protected:
    void RegisterModules(TestEngine &engine) override { RegisterCameraModules(engine); }
    void TearDown() override;

    // A new camera on the fixture's frame (an identity root, made on first
    // use); both are destroyed with the fixture.
    RwCamera *MakeCameraOnFrame();

    RwFrame *frame_ = nullptr;
    std::vector<RwCamera *> cameras_;
};

}  // namespace kztest
