/*
 * Opens the modules a camera needs and hands out cameras that share one lazily made frame, which
 * the fixture destroys at teardown.
 */
#include "camtest.h"

namespace kztest {

void RegisterCameraModules(TestEngine &engine) {
    RegisterMathModules(engine);
    engine.RegisterModule(rwCAMERAGLOBALSSIZE, rwID_CAMERAMODULE, _rwCameraOpen, _rwCameraClose);
    engine.RegisterModule(rwRASTERGLOBALSSIZE, rwID_RASTERMODULE, _rwRasterOpen, _rwRasterClose);
    engine.RegisterModule(rwPIPEGLOBALSSIZE, rwID_PIPEMODULE, _rwRenderPipelineOpen,
                          _rwRenderPipelineClose);
    engine.RegisterModule(rwRESOURCESGLOBALSSIZE, rwID_RESOURCESMODULE, _rwResourcesOpen,
                          _rwResourcesClose);
}

void CameraTest::TearDown() {
    // After a failed start no modules are open to destroy anything. Otherwise cameras go before
    // the frame they are attached to, and both before the base teardown closes the engine.
    if (engine_.Started()) {
        for (RwCamera *camera : cameras_) RwCameraDestroy(camera);
        if (frame_ != nullptr) RwFrameDestroy(frame_);
    }
    cameras_.clear();
    frame_ = nullptr;
    CoreTest::TearDown();
}

RwCamera *CameraTest::MakeCameraOnFrame() {
    if (frame_ == nullptr) frame_ = RwFrameCreate();
    RwCamera *camera = RwCameraCreate();
    if (camera != nullptr) {
        RwCameraSetFrame(camera, frame_);
        cameras_.push_back(camera);
    }
    return camera;
}

}  // namespace kztest
