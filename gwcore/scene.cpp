// The scene every frame renders: the main camera and the world, the idle
// render, and camera creation, sizing and destruction.
#include <cstdint>

#include "gw2d.h"
#include "gwcore.h"
#include "gwplatform.h"
#include "gwtables.h"

// Builds, sizes, draws and tears down what a frame needs: the engine, a camera with its frame and
// rasters, and the world. RsSceneCreate starts the engine, then makes the camera and the world;
// RsSceneDestroy takes them down and stops the engine last. RsIdle draws through RsRender, which
// puts both overlay passes and the world into one camera update. The camera's rasters are pairs, a
// sub-raster over a parent that holds the pixels, so RsCameraSize can change the visible part
// without allocating again.
RpWorld *GWWorld = nullptr;
RwCamera *GWMainCamera = nullptr;
RwCamera *RsCurrentCamera = nullptr;
RwRGBA GWClearColour = {0, 0, 0, 255};

namespace {

void *sceneWindow = nullptr;
RwUInt32 lastRenderTime = 0;
RwUInt32 framesDrawn = 0;

void *stateValue(intptr_t value) { return reinterpret_cast<void *>(value); }

}  // namespace

RwRaster *_rsRasterPairCreate(RwInt32 width, RwInt32 height, RwInt32 type) {
    // Created with no size, this raster has no pixels of its own; it becomes a view into the
    // parent made next.
    RwRaster *raster = RwRasterCreate(0, 0, 0, type);
    if (raster == nullptr) return nullptr;
    RwRaster *parent = RwRasterCreate(width, height, 0, type);
    if (parent == nullptr) {
        RwRasterDestroy(raster);
        return nullptr;
    }
    RwRect rect = {0, 0, width, height};
    RwRasterSubRaster(raster, parent, &rect);
    return raster;
}

void _rsRasterPairDestroy(RwRaster *raster) {
    if (raster == nullptr) return;
    // The parent has to be fetched before the raster that names it is gone. A raster that is its
    // own parent must not be destroyed twice, hence the comparison below.
    RwRaster *parent = RwRasterGetParent(raster);
    RwRasterDestroy(raster);
    if (parent != nullptr && parent != raster) RwRasterDestroy(parent);
}

// Attaches each part as it is made and carries on after a failure, so FALSE can leave a camera
// with some of its parts. The caller then has to drop them, as RsCameraCreate does through
// RsCameraDestroy.
RwBool _rsCameraMakeParts(RwCamera *camera, RwInt32 width, RwInt32 height, RwBool zBuffer) {
    RwFrame *frame = RwFrameCreate();
    if (frame != nullptr) RwCameraSetFrame(camera, frame);
    RwRaster *raster = _rsRasterPairCreate(width, height, rwRASTERTYPECAMERA);
    if (raster != nullptr) RwCameraSetRaster(camera, raster);
    RwRaster *zRaster = nullptr;
    if (zBuffer) {
        zRaster = _rsRasterPairCreate(width, height, rwRASTERTYPEZBUFFER);
        if (zRaster != nullptr) RwCameraSetZRaster(camera, zRaster);
    }
    return frame != nullptr && raster != nullptr && (!zBuffer || zRaster != nullptr);
}

RwCamera *RsCameraCreate(RwInt32 width, RwInt32 height, RwBool zBuffer) {
    RwCamera *camera = RwCameraCreate();
    if (camera == nullptr) return nullptr;
    if (!_rsCameraMakeParts(camera, width, height, zBuffer)) {
        RsCameraDestroy(camera);
        return nullptr;
    }
    return camera;
}

// Detaches each part before destroying it, so the camera is not left pointing at freed memory.
// Missing parts are passed over, which lets it clear up a half-built camera.
void _rsCameraDropParts(RwCamera *camera) {
    RwFrame *frame = RwCameraGetFrame(camera);
    if (frame != nullptr) {
        RwCameraSetFrame(camera, nullptr);
        RwFrameDestroy(frame);
    }
    RwRaster *raster = RwCameraGetRaster(camera);
    RwCameraSetRaster(camera, nullptr);
    _rsRasterPairDestroy(raster);
    RwRaster *zRaster = RwCameraGetZRaster(camera);
    RwCameraSetZRaster(camera, nullptr);
    _rsRasterPairDestroy(zRaster);
}

void RsCameraDestroy(RwCamera *camera) {
    if (camera == nullptr) return;
    _rsCameraDropParts(camera);
    RwCameraDestroy(camera);
}

void RsCameraSize(RwCamera *camera, const RwRect *rect, RwReal viewWindow, RwReal aspectRatio) {
    if (camera == nullptr) return;
    RwVideoMode mode = {0, 0, 0, 0};
    RwEngineGetVideoModeInfo(&mode, RwEngineGetCurrentVideoMode());
    RwBool fullScreen = (mode.flags & 1) != 0;
    RwRaster *raster = RwCameraGetRaster(camera);
    RwRaster *zRaster = RwCameraGetZRaster(camera);
    RwRect size;
    // The size comes from the rectangle if given, then from the video mode in full screen, and
    // otherwise from the raster as it stands.
    if (rect != nullptr) {
        size = *rect;
    } else if (fullScreen) {
        size = {0, 0, mode.width, mode.height};
    } else {
        size = {0, 0, raster != nullptr ? RwRasterGetWidth(raster) : 0,
                raster != nullptr ? RwRasterGetHeight(raster) : 0};
    }
    RwV2d window;
    // In a window the longer side gets viewWindow and the other is scaled to the shape: 0.7 at 640
    // by 480 gives 0.7 by 0.525. The aspectRatio argument counts in full screen only.
    if (fullScreen) {
        window = {viewWindow, viewWindow / aspectRatio};
    } else if (size.w > size.h) {
        window = {viewWindow, viewWindow * (RwReal)size.h / (RwReal)size.w};
    } else {
        window = {viewWindow * (RwReal)size.w / (RwReal)size.h, viewWindow};
    }
    // The view is cut anew from the parent, so the size has to fit within what was allocated at
    // creation.
    if (raster != nullptr) RwRasterSubRaster(raster, RwRasterGetParent(raster), &size);
    if (zRaster != nullptr) RwRasterSubRaster(zRaster, RwRasterGetParent(zRaster), &size);
    RwCameraSetViewWindow(camera, &window);
}

void RsCameraShowRaster(RwCamera *camera) { RwCameraShowRaster(camera, PSGLOBAL(window), 0); }

RwBool RsSceneCreate(void *window) {
    if (!RsEngineStart(window)) return FALSE;
    GWWorld = nullptr;
    RsCurrentCamera = nullptr;
    sceneWindow = window;
    RwResourcesSetArenaSize(20971520);
    GWMainCamera = RsCameraCreate(RsGlobal.width, RsGlobal.height, TRUE);
    if (GWMainCamera == nullptr) {
        RsStartFailure("main camera and its frame buffers", 0);
        return FALSE;
    }
    // From here on RsIdle can draw and RsCameraSize has a camera to work on; both do nothing while
    // this is null.
    RsCurrentCamera = GWMainCamera;
    RwCameraSetFarClipPlane(GWMainCamera, 150.0f);
    RwCameraSetNearClipPlane(GWMainCamera, 0.1f);
    RwBBox box = {{10000.0f, 10000.0f, 10000.0f}, {-10000.0f, -10000.0f, -10000.0f}};
    GWWorld = RpWorldCreate(&box);
    if (GWWorld == nullptr) {
        RsStartFailure("world", 0);
        RsCameraDestroy(GWMainCamera);
        GWMainCamera = nullptr;
        RsCurrentCamera = nullptr;
        return FALSE;
    }
    const RwBBox *bounds = RpWorldGetBBox(GWWorld);
    // With the box above, each axis gives (10000 - 10000) * 0.5 = 0, so the camera starts at the
    // origin.
    RwV3d centre = {(bounds->sup.x + bounds->inf.x) * 0.5f, (bounds->sup.y + bounds->inf.y) * 0.5f,
                    (bounds->sup.z + bounds->inf.z) * 0.5f};
    RwFrameTranslate(RwCameraGetFrame(GWMainCamera), &centre, rwCOMBINEOPREPLACE);
    RpWorldAddCamera(GWWorld, GWMainCamera);
    return TRUE;
}

void RsSceneDestroy(void) {
    _gwAmbientLightDestroy();
    // The camera has to leave the world while both still exist. The null tests let this run on a
    // scene that was only partly created.
    if (GWWorld != nullptr && GWMainCamera != nullptr) RpWorldRemoveCamera(GWWorld, GWMainCamera);
    // Comes before the engine stops, because destroying textures and fonts still needs it.
    GW2DShutdown();
    if (GWWorld != nullptr) {
        RpWorldDestroy(GWWorld);
        GWWorld = nullptr;
    }
    RsCameraDestroy(GWMainCamera);
    GWMainCamera = nullptr;
    RsCurrentCamera = nullptr;
    RsEngineStop();
}

void RsRender(RpWorld *world, RwCamera *camera) {
    RwCameraClear(camera, &GWClearColour, 3);
    // If the update cannot begin, nothing is drawn, yet the raster is still shown and the frame
    // counted.
    if (RwCameraBeginUpdate(camera) != nullptr) {
        RwRenderStateSet(rwRENDERSTATETEXTUREFILTER, stateValue(1));
        RwRenderStateSet(rwRENDERSTATEALPHAPRIMITIVEBUFFER, stateValue(1));
        if (world != nullptr) {
            // Pass 0 writes no depth, so the world covers it wherever it draws; pass 1 tests none
            // and lands on top.
            GW2DRender(0);
            RpWorldRender(world);
            GW2DRender(1);
        }
        RwCameraEndUpdate(camera);
    }
    RsCameraShowRaster(camera);
    framesDrawn++;
}

RwUInt32 RsFramesDrawn(void) { return framesDrawn; }

void RsIdle(void) {
    RwUInt32 now = RsTimer();
    if (GWWorld != nullptr && RsCurrentCamera != nullptr) RsRender(GWWorld, RsCurrentCamera);
    lastRenderTime = now;
}
