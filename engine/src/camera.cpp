// Cameras: records from a free list, their parameters and plugin registry,
// the depth mapping, the update bracket, clearing and presenting.
#include "camera.h"

#include <cstring>

#include "rwdevice.h"
#include "rwerror.h"
#include "rwim2d.h"
#include "rwpipeline.h"
#include "rwresources.h"

// Holds where the camera globals sit in the engine instance and how many instances are open; a
// nonzero count blocks plugin registration.
rwCameraModuleInfo cameraModule;

namespace {

// Starts at the bare RwCamera size. Registered plugins extend the record, and _rwCameraOpen reads
// the resulting totalSize.
RwPluginRegistry cameraTKList = rwPLUGINREGISTRYINIT((RwInt32)sizeof(RwCamera), 0);

// Camera records per free-list block.
const RwInt32 camerasPerBlock = 4;

// One ten-thousandth, by which both ends of the screen depth range are
// pulled in so that the clip planes never land exactly on the device's
// limits.
const RwReal zRangeInset = 0.0001f;

// Calls one of the camera standard functions; an empty slot means the
// driver has nothing to do there.
RwBool cameraStandard(RwInt32 id, void *first, void *second, RwInt32 third) {
    RwStandardFunc fn = RWSRCGLOBAL(standards)[id];
    return fn != nullptr ? fn(first, second, third) : TRUE;
}

RwFrame *cameraFrame(const RwCamera *camera) {
    return static_cast<RwFrame *>(camera->object.object.parent);
}

// Flags the camera's frame so that the next synchronisation pass rebuilds
// the view matrix and frustum from the changed parameters.
void cameraFlagFrame(RwCamera *camera) {
    RwFrame *frame = cameraFrame(camera);
    if (frame != nullptr) {
        RwFrameUpdateObjects(frame);
    }
}

}  // namespace

// Fixes the record size for the life of the instance, because the free list is created with the
// registry's total at this moment. The instance is counted only once the list exists; a null
// return tells the caller that opening failed.
void *_rwCameraOpen(void *instance, RwInt32 offset, RwInt32 size) {
    if (size < rwCAMERAGLOBALSSIZE) {
        return nullptr;
    }
    cameraModule.globalsOffset = offset;
    rwCameraGlobals *globals = RWENGINEGLOBALS(rwCameraGlobals, offset);
    globals->cameraFreeList = RwFreeListCreate(cameraTKList.totalSize, camerasPerBlock);
    if (globals->cameraFreeList == nullptr) {
        return nullptr;
    }
    cameraModule.numInstances++;
    return instance;
}

void *_rwCameraClose(void *instance, RwInt32 offset, RwInt32 /*size*/) {
    rwCameraGlobals *globals = RWENGINEGLOBALS(rwCameraGlobals, offset);
    if (globals->cameraFreeList != nullptr) {
        RwFreeListDestroy(globals->cameraFreeList);
        globals->cameraFreeList = nullptr;
    }
    // Every camera went with the free list; a camera left current (its end
    // update never came, or the driver refused it) must not outlive it.
    RWSRCGLOBAL(curCamera) = nullptr;
    // Once the count is back at zero, RwCameraRegisterPlugin accepts plugins again.
    cameraModule.numInstances--;
    return instance;
}

// Finds the line screenZ = zScale * d + zShift that sends the near plane to nearZ and the far
// plane to farZ. Here d is the distance itself for a parallel camera and its reciprocal for a
// perspective one. With a screen range of 0 to 1 and planes at 0.05 and 10 in perspective, a is
// 0.1, b is 20, zScale is about -0.05024 and zShift about 1.00492, so the near plane lands near
// 0.0001 and the far plane on 0.9999.
RwCamera *rwCameraUpdateZShiftScale(RwCamera *camera) {
    RwReal a;
    RwReal b;
    if (camera->projection == rwPARALLEL) {
        a = camera->farPlane;
        b = camera->nearPlane;
    } else {
        a = 1.0f / camera->farPlane;
        b = 1.0f / camera->nearPlane;
    }
    const RwReal n = RwIm2DGetNearScreenZ();
    const RwReal f = RwIm2DGetFarScreenZ();
    const RwReal farZ = f + (n - f) * zRangeInset;
    // The near inset is measured from the far end already pulled in: for a range of 0 to 1 it is
    // 0.00009999, not 0.0001.
    const RwReal nearZ = n + (farZ - n) * zRangeInset;
    // Needs distinct planes, and nonzero ones in perspective; the clip plane setters refuse values
    // that would break this.
    camera->zScale = (farZ - nearZ) / (a - b);
    camera->zShift = farZ - camera->zScale * a;
    return camera;
}

RwCamera *RwCameraCreate(void) {
    RWAPIFUNCTION();
    RWCAMERACHECKOPEN(nullptr);
    RwCamera *camera = static_cast<RwCamera *>(RwFreeListAlloc(RWCAMERAGLOBAL(cameraFreeList)));
    if (camera == nullptr) {
        return nullptr;
    }
    // The view and frustum are undefined until the first sync; zeroing
    // them keeps a camera that never had a frame harmless to read.
    std::memset(camera, 0, sizeof(RwCamera));
    camera->object.object.type = rwCAMERA;
    camera->object.sync = rwCameraSync;
    // The update bracket is reached through these two pointers, so a camera can carry its own
    // begin and end functions; RwCameraClone copies them.
    camera->beginUpdate = rwCameraBeginUpdate;
    camera->endUpdate = rwCameraEndUpdate;
    camera->viewWindow.x = 1.0f;
    camera->viewWindow.y = 1.0f;
    camera->recipViewWindow.x = 1.0f;
    camera->recipViewWindow.y = 1.0f;
    camera->nearPlane = 0.05f;
    camera->farPlane = 10.0f;
    camera->fogDistance = 5.0f;
    camera->projection = rwPERSPECTIVE;
    // Must follow the plane and projection defaults, which it reads.
    rwCameraUpdateZShiftScale(camera);
    camera->viewMatrix.flags = 0;
    // Plugin data is set up last, so constructors see a camera with its defaults in place. If that
    // fails, the record goes straight back to the free list.
    if (rwPluginRegistryInitObject(&cameraTKList, camera) == nullptr) {
        RwFreeListFree(RWCAMERAGLOBAL(cameraFreeList), camera);
        return nullptr;
    }
    return camera;
}

RwBool RwCameraDestroy(RwCamera *camera) {
    RWAPIFUNCTION();
    RWCAMERACHECKOPEN(FALSE);
    RWCAMERACHECKPTR(camera, FALSE);
    // Plugin destructors run first, while the record is intact and still attached to its frame.
    // The record is freed only after leaving the frame, which would otherwise keep a link to
    // reused memory. The two rasters are not destroyed here.
    rwPluginRegistryDeInitObject(&cameraTKList, camera);
    rwObjectHasFrameReleaseFrame(camera);
    RwFreeListFree(RWCAMERAGLOBAL(cameraFreeList), camera);
    return TRUE;
}

// The clone shares the source's frame and rasters instead of getting copies, so those must outlive
// both cameras or be detached first.
RwCamera *RwCameraClone(RwCamera *camera) {
    RWAPIFUNCTION();
    RWCAMERACHECKOPEN(nullptr);
    RWCAMERACHECKPTR(camera, nullptr);
    RwCamera *clone = RwCameraCreate();
    if (clone == nullptr) {
        return nullptr;
    }
    // Cloning counts as a change to the source too: its RwCameraGetState value differs afterwards.
    // The clone does not take over the source's count.
    camera->state++;
    RwCameraSetFrame(clone, cameraFrame(camera));
    clone->beginUpdate = camera->beginUpdate;
    clone->endUpdate = camera->endUpdate;
    clone->viewWindow = camera->viewWindow;
    clone->recipViewWindow = camera->recipViewWindow;
    clone->viewOffset = camera->viewOffset;
    clone->nearPlane = camera->nearPlane;
    clone->farPlane = camera->farPlane;
    clone->fogDistance = camera->fogDistance;
    RwCameraSetRaster(clone, camera->frameBuffer);
    RwCameraSetZRaster(clone, camera->zBuffer);
    clone->projection = camera->projection;
    // The mapping made by RwCameraCreate belongs to the default planes and projection, so it is
    // redone from the copied ones.
    rwCameraUpdateZShiftScale(clone);
    // Plugin copies come last, so their callbacks find the clone's own fields already filled in.
    rwPluginRegistryCopyObject(&cameraTKList, clone, camera);
    return clone;
}

RwCamera *RwCameraSetFrame(RwCamera *camera, RwFrame *frame) {
    RWAPIFUNCTION();
    RWCAMERACHECKOPEN(nullptr);
    RWCAMERACHECKPTR(camera, nullptr);
    // Unlike the parameter setters, this leaves the state count alone, so a change of frame cannot
    // be seen through RwCameraGetState.
    rwObjectHasFrameSetFrame(camera, frame);
    return camera;
}

RwFrame *RwCameraGetFrame(const RwCamera *camera) {
    RWAPIFUNCTION();
    RWCAMERACHECKOPEN(nullptr);
    RWCAMERACHECKPTR(camera, nullptr);
    return cameraFrame(camera);
}

// Stores the pointer only. Null detaches the raster, after which the default begin update,
// clearing and presenting all refuse the camera.
RwCamera *RwCameraSetRaster(RwCamera *camera, RwRaster *raster) {
    RWAPIFUNCTION();
    RWCAMERACHECKOPEN(nullptr);
    RWCAMERACHECKPTR(camera, nullptr);
    RWASSERT(raster == nullptr || raster->cType == rwRASTERTYPECAMERA);
    camera->frameBuffer = raster;
    camera->state++;
    return camera;
}

RwRaster *RwCameraGetRaster(const RwCamera *camera) {
    RWAPIFUNCTION();
    RWCAMERACHECKOPEN(nullptr);
    RWCAMERACHECKPTR(camera, nullptr);
    return camera->frameBuffer;
}

// The depth raster is optional. Its size is not compared with the frame buffer here, which lets
// the two be set in either order; rwCameraBeginUpdate compares them.
RwCamera *RwCameraSetZRaster(RwCamera *camera, RwRaster *zRaster) {
    RWAPIFUNCTION();
    RWCAMERACHECKOPEN(nullptr);
    RWCAMERACHECKPTR(camera, nullptr);
    RWASSERT(zRaster == nullptr || zRaster->cType == rwRASTERTYPEZBUFFER);
    camera->zBuffer = zRaster;
    camera->state++;
    return camera;
}

RwRaster *RwCameraGetZRaster(const RwCamera *camera) {
    RWAPIFUNCTION();
    RWCAMERACHECKOPEN(nullptr);
    RWCAMERACHECKPTR(camera, nullptr);
    return camera->zBuffer;
}

namespace {

// Both clip plane setters once their distance is checked: store, remap the
// depth range and flag the frame, since the frustum's near and far planes
// and corners depend on the distances.
RwCamera *cameraSetClipPlanes(RwCamera *camera, RwReal nearClip, RwReal farClip) {
    // Equal planes are refused as well, since the depth mapping would divide by zero. A refusal
    // leaves the camera unchanged. As each setter checks against the other plane's current value,
    // order matters when moving both: from 0.05 and 10 to 20 and 100, set the far plane first;
    // from 20 and 100 to 1 and 5, the near plane first.
    if (nearClip >= farClip) {
        RWERROR(E_RW_BADPARAM, "Near clip plane is beyond far clip plane");
        return nullptr;
    }
    camera->nearPlane = nearClip;
    camera->farPlane = farClip;
    rwCameraUpdateZShiftScale(camera);
    cameraFlagFrame(camera);
    camera->state++;
    return camera;
}

}  // namespace

RwCamera *RwCameraSetNearClipPlane(RwCamera *camera, RwReal nearClip) {
    RWAPIFUNCTION();
    RWCAMERACHECKOPEN(nullptr);
    RWCAMERACHECKPTR(camera, nullptr);
    // Written as a negated comparison so that NaN is refused along with zero and negative
    // distances.
    if (!(nearClip > 0.0f)) {
        RWERROR(E_RW_NEGCLIPPLANE);
        return nullptr;
    }
    return cameraSetClipPlanes(camera, nearClip, camera->farPlane);
}

RwReal RwCameraGetNearClipPlane(const RwCamera *camera) {
    RWAPIFUNCTION();
    RWCAMERACHECKOPEN(0.0f);
    RWCAMERACHECKPTR(camera, 0.0f);
    return camera->nearPlane;
}

RwCamera *RwCameraSetFarClipPlane(RwCamera *camera, RwReal farClip) {
    RWAPIFUNCTION();
    RWCAMERACHECKOPEN(nullptr);
    RWCAMERACHECKPTR(camera, nullptr);
    if (!(farClip > 0.0f)) {
        RWERROR(E_RW_NEGCLIPPLANE);
        return nullptr;
    }
    return cameraSetClipPlanes(camera, camera->nearPlane, farClip);
}

RwReal RwCameraGetFarClipPlane(const RwCamera *camera) {
    RWAPIFUNCTION();
    RWCAMERACHECKOPEN(0.0f);
    RWCAMERACHECKPTR(camera, 0.0f);
    return camera->farPlane;
}

RwCamera *RwCameraSetFogDistance(RwCamera *camera, RwReal fogDistance) {
    RWAPIFUNCTION();
    RWCAMERACHECKOPEN(nullptr);
    RWCAMERACHECKPTR(camera, nullptr);
    // No range check, and no frame flagging either: the depth mapping does not use the fog
    // distance.
    camera->fogDistance = fogDistance;
    camera->state++;
    return camera;
}

RwReal RwCameraGetFogDistance(const RwCamera *camera) {
    RWAPIFUNCTION();
    RWCAMERACHECKOPEN(0.0f);
    RWCAMERACHECKPTR(camera, 0.0f);
    return camera->fogDistance;
}

RwCamera *RwCameraSetProjection(RwCamera *camera, RwInt32 projection) {
    RWAPIFUNCTION();
    RWCAMERACHECKOPEN(nullptr);
    RWCAMERACHECKPTR(camera, nullptr);
    if (projection != rwPERSPECTIVE && projection != rwPARALLEL) {
        RWERROR(E_RW_BADPARAM, "Invalid projection type specified");
        return nullptr;
    }
    // Stored before the remap below, which chooses between distances and reciprocals by this
    // field.
    camera->projection = projection;
    cameraFlagFrame(camera);
    rwCameraUpdateZShiftScale(camera);
    camera->state++;
    return camera;
}

RwInt32 RwCameraGetProjection(const RwCamera *camera) {
    RWAPIFUNCTION();
    RWCAMERACHECKOPEN(rwNACAMERAPROJECTION);
    RWCAMERACHECKPTR(camera, rwNACAMERAPROJECTION);
    return camera->projection;
}

RwCamera *RwCameraSetViewWindow(RwCamera *camera, const RwV2d *viewWindow) {
    RWAPIFUNCTION();
    RWCAMERACHECKOPEN(nullptr);
    RWCAMERACHECKPTR(camera, nullptr);
    RWCAMERACHECKPTR(viewWindow, nullptr);
    // Zero would make the reciprocals below infinite. Negative sizes are accepted.
    if (viewWindow->x == 0.0f || viewWindow->y == 0.0f) {
        RWERROR(E_RW_BADWINDOW);
        return nullptr;
    }
    camera->viewWindow = *viewWindow;
    camera->recipViewWindow.x = 1.0f / viewWindow->x;
    camera->recipViewWindow.y = 1.0f / viewWindow->y;
    cameraFlagFrame(camera);
    camera->state++;
    return camera;
}

const RwV2d *RwCameraGetViewWindow(const RwCamera *camera) {
    RWAPIFUNCTION();
    RWCAMERACHECKOPEN(nullptr);
    RWCAMERACHECKPTR(camera, nullptr);
    // Points into the camera record, so the caller sees later changes and must not use it once the
    // camera is destroyed. It is const because a direct write would leave recipViewWindow out of
    // step.
    return &camera->viewWindow;
}

RwCamera *RwCameraSetViewOffset(RwCamera *camera, const RwV2d *offset) {
    RWAPIFUNCTION();
    RWCAMERACHECKOPEN(nullptr);
    RWCAMERACHECKPTR(camera, nullptr);
    RWCAMERACHECKPTR(offset, nullptr);
    camera->viewOffset = *offset;
    cameraFlagFrame(camera);
    camera->state++;
    return camera;
}

const RwV2d *RwCameraGetViewOffset(const RwCamera *camera) {
    RWAPIFUNCTION();
    RWCAMERACHECKOPEN(nullptr);
    RWCAMERACHECKPTR(camera, nullptr);
    return &camera->viewOffset;
}

RwMatrix *RwCameraGetViewMatrix(RwCamera *camera) {
    RWAPIFUNCTION();
    RWCAMERACHECKOPEN(nullptr);
    RWCAMERACHECKPTR(camera, nullptr);
    // Parameter changes show up in this matrix only after the next frame synchronisation; until
    // then it holds the earlier view.
    return &camera->viewMatrix;
}

RwInt32 RwCameraGetState(const RwCamera *camera) {
    RWAPIFUNCTION();
    RWCAMERACHECKOPEN(0);
    RWCAMERACHECKPTR(camera, 0);
    return camera->state;
}

// All refusals based on the rasters come before the camera is made current. After that the order
// counts: dirty frames are synchronised first, so the driver and then the pipeline work from an
// up-to-date view.
RwCamera *rwCameraBeginUpdate(RwCamera *camera) {
    if (camera == nullptr) {
        RWERROR(E_RW_NOCAMERA);
        return nullptr;
    }
    if (camera->frameBuffer == nullptr) {
        RWERROR(E_RW_NOFRAMEBUFFER);
        return nullptr;
    }
    if (camera->zBuffer != nullptr) {
        // Sub-rasters of equal-sized surfaces pass: compare the top-level
        // rasters.
        const RwRaster *frameTop = camera->frameBuffer->parent;
        const RwRaster *depthTop = camera->zBuffer->parent;
        // A 320 by 240 part of a 640 by 480 frame buffer is accepted with a 640 by 480 depth
        // buffer, because the parents' sizes are what is compared.
        if (frameTop->width != depthTop->width || frameTop->height != depthTop->height) {
            RWERROR(E_RW_FRAMEBUFFERMISMATCH);
            return nullptr;
        }
    }
    RWSRCGLOBAL(curCamera) = camera;
    rwFrameSyncDirty();
    if (!cameraStandard(rwSTANDARDCAMERABEGINUPDATE, nullptr, camera, 0)) {
        return nullptr;
    }
    rwPipeInitForCamera(camera);
    return camera;
}

RwCamera *rwCameraEndUpdate(RwCamera *camera) {
    if (camera == nullptr) {
        RWERROR(E_RW_NULLP);
        return nullptr;
    }
    RWASSERT(RWSRCGLOBAL(curCamera) == camera);
    // The current camera is cleared only after the driver agrees, so a refused end leaves this
    // camera current.
    if (!cameraStandard(rwSTANDARDCAMERAENDUPDATE, nullptr, camera, 0)) {
        return nullptr;
    }
    RWSRCGLOBAL(curCamera) = nullptr;
    return camera;
}

RwCamera *RwCameraBeginUpdate(RwCamera *camera) {
    RWAPIFUNCTION();
    RWCAMERACHECKOPEN(nullptr);
    RWCAMERACHECKPTR(camera, nullptr);
    // Runs whatever function the camera carries. The raster checks and frame synchronisation
    // belong to the default rwCameraBeginUpdate, so a replacement has to call it or do that work
    // itself.
    return camera->beginUpdate(camera);
}

RwCamera *RwCameraEndUpdate(RwCamera *camera) {
    RWAPIFUNCTION();
    RWCAMERACHECKOPEN(nullptr);
    RWCAMERACHECKPTR(camera, nullptr);
    return camera->endUpdate(camera);
}

RwCamera *RwCameraGetCurrentCamera(void) {
    RWAPIFUNCTION();
    RWCAMERACHECKOPEN(nullptr);
    // Null outside an update bracket.
    return static_cast<RwCamera *>(RWSRCGLOBAL(curCamera));
}

RwCamera *RwCameraClear(RwCamera *camera, RwRGBA *colour, RwInt32 clearMode) {
    RWAPIFUNCTION();
    RWCAMERACHECKOPEN(nullptr);
    RWCAMERACHECKPTR(camera, nullptr);
    RWASSERT(colour != nullptr || (clearMode & rwCAMERACLEARIMAGE) == 0);
    if (camera->frameBuffer == nullptr) {
        RWERROR(E_RW_NOFRAMEBUFFER);
        return nullptr;
    }
    // The camera goes in the first slot here and the colour in the second, whereas the begin and
    // end calls pass null first and the camera second.
    if (!cameraStandard(rwSTANDARDCAMERACLEAR, camera, colour, clearMode)) {
        return nullptr;
    }
    return camera;
}

RwCamera *RwCameraShowRaster(RwCamera *camera, void *deviceHandle, RwUInt32 flags) {
    RWAPIFUNCTION();
    RWCAMERACHECKOPEN(nullptr);
    RWCAMERACHECKPTR(camera, nullptr);
    // Returns null without raising an error, unlike RwCameraClear.
    if (camera->frameBuffer == nullptr) {
        return nullptr;
    }
    // Comes before presenting, so the resources arena is purged even when showing the raster then
    // fails.
    rwResourcesPurge();
    if (RwRasterShowRaster(camera->frameBuffer, deviceHandle, flags) == nullptr) {
        return nullptr;
    }
    return camera;
}

RwInt32 RwCameraRegisterPlugin(RwInt32 size, RwInt32 pluginID, RwPluginConstructorFn constructCB,
                               RwPluginDestructorFn destructCB, RwPluginCopyFn copyCB) {
    RWAPIFUNCTION();
    // Camera records are sized when the module opens; a plugin added later would have no room in
    // them.
    if (cameraModule.numInstances != 0) {
        RWERROR(E_RW_PLUGININIT);
        return -1;
    }
    if (size < 0) {
        RWERROR(E_RW_BADPARAM, "Invalid data block size specified");
        return -1;
    }
    return rwPluginRegistryAddPlugin(&cameraTKList, size, pluginID, constructCB, destructCB,
                                     copyCB);
}

RwInt32 RwCameraGetPluginOffset(RwInt32 pluginID) {
    RWAPIFUNCTION();
    // Has no open check, so offsets can be looked up before the engine is opened.
    return rwPluginRegistryGetPluginOffset(&cameraTKList, pluginID);
}

RwBool RwCameraValidatePlugins(const RwCamera *camera) {
    RWAPIFUNCTION();
    RWCAMERACHECKOPEN(FALSE);
    RWCAMERACHECKPTR(camera, FALSE);
    return rwPluginRegistryValidateObject(&cameraTKList, camera);
}
