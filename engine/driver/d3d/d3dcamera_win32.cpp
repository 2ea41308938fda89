// The camera update cycle over Direct3D: each camera's device, viewport and
// background material, shared among the cameras of one frame-buffer raster;
// begin and end of the frame, the clear and the show.
#include "d3dcamera.h"
#include "d3dfpu.h"
#include "d3dim2d.h"
#include "d3dmachine.h"
#include "d3dwin32.h"

namespace {

// The driver's data sits inside the camera itself, d3dCameraExtOffset bytes from its start, so it
// shares the camera's lifetime and must not be freed on its own.
rwD3DCameraExt *cameraExt(RwCamera *camera) {
    return (rwD3DCameraExt *)((RwUInt8 *)camera + d3dCameraExtOffset);
}

// The extension a camera updates through: in full screen every camera
// renders into the flipping chain's back buffer.
rwD3DCameraExt *updateExt(RwCamera *camera) {
    return rwD3DFullScreen() ? &d3dFullScreenCameraExt : cameraExt(camera);
}

// A missing raster gives null just as a raster without a surface does, so a camera with no Z
// buffer needs no separate test by the caller.
IDirectDrawSurface4 *rasterSurface(RwRaster *raster) {
    return raster != nullptr ? rwD3DRasterGetExt(raster)->ddSurface : nullptr;
}

// The camera's rasters are no longer those its device was made on (or it
// has none since a failed creation).
bool needsNewDevice(RwCamera *camera, const rwD3DCameraExt *ext) {
    if (ext->device == nullptr) return true;
    // Comparing bare pointers works because the extension holds a reference on the surfaces it was
    // bound to: their addresses cannot be reused for other surfaces meanwhile. A camera without a
    // Z buffer skips the second comparison, so taking the Z buffer away does not by itself ask for
    // a new device.
    if (rasterSurface(camera->frameBuffer) != ext->renderSurface) return true;
    return camera->zBuffer != nullptr && rasterSurface(camera->zBuffer) != ext->zSurface;
}

// Leaves backgroundMaterial alone, since a material is not tied to one device and can serve the
// next; the destructor releases it separately.
void releaseDeviceObjects(rwD3DCameraExt *ext) {
    releaseAndClear(ext->viewport);
    releaseAndClear(ext->device);
    releaseAndClear(ext->zSurface);
    releaseAndClear(ext->renderSurface);
}

// Leaves the ring of cameras sharing a device and the raster that records
// the ring's first camera.
void leaveSharing(rwD3DCameraExt *ext) {
    if (ext->ownerRaster != nullptr) {
        if (ext->ownerRaster->cameraLink == ext) {
            // Hands the raster to the next camera of the ring, so that cameras arriving later
            // still find a device to join. In a ring of one the link becomes null and the next
            // camera builds its own device.
            ext->ownerRaster->cameraLink = ext->next != ext ? ext->next : nullptr;
        }
        ext->ownerRaster = nullptr;
    }
    // The ring is singly linked, so the predecessor is found by walking all the way round. In a
    // ring of one, `before` stays at ext and the two assignments change nothing; the null test
    // ends the walk when the ring was never closed.
    rwD3DCameraExt *before = ext;
    while (before->next != ext && before->next != nullptr) before = before->next;
    before->next = ext->next;
    ext->next = ext;
}

template <typename T>
void addRef(T *object) {
    if (object != nullptr) object->AddRef();
}

// Joins the device of `first`, the camera that owns one on the raster.
void shareDevice(rwD3DCameraExt *ext, rwD3DCameraExt *first, RwD3DRasterExt *rasExt) {
    // The structure copy below overwrites this pointer, so the camera's own material has to be
    // released first or its reference would be lost.
    releaseAndClear(ext->backgroundMaterial);
    *ext = *first;
    // The copy duplicated the pointers without counting them. Each sharing camera later releases
    // its own set, so each pointer needs one more reference here.
    addRef(ext->renderSurface);
    addRef(ext->zSurface);
    addRef(ext->device);
    addRef(ext->viewport);
    addRef(ext->backgroundMaterial);
    // Inserts ext right behind first: first -> X becomes first -> ext -> X. When first was alone
    // its next is itself, so the result is a ring of two.
    ext->next = first->next;
    first->next = ext;
    ext->ownerRaster = rasExt;
}

D3DMATERIAL backgroundMaterial(RwReal red, RwReal green, RwReal blue) {
    D3DMATERIAL material = {};
    material.dwSize = sizeof material;
    material.diffuse.r = red;
    material.diffuse.g = green;
    material.diffuse.b = blue;
    material.dwRampSize = 1;
    return material;
}

// Viewport and background of a new device; FALSE when a call fails.
RwBool setUpViewport(rwD3DCameraExt *ext, RwRaster *raster) {
    if (RWD3DCHECK(d3dDirect3D3->CreateViewport(&ext->viewport, nullptr)) != 0) {
        ext->viewport = nullptr;
        return FALSE;
    }
    // Direct3D accepts a viewport's settings, and makes it current, only once it belongs to a
    // device, which fixes the order of these calls. On failure the objects made so far stay in ext
    // for the caller to release.
    if (RWD3DCHECK(ext->device->AddViewport(ext->viewport)) != 0) return FALSE;
    D3DVIEWPORT2 vp = {};
    vp.dwSize = sizeof vp;
    vp.dwX = 0;
    vp.dwY = 0;
    vp.dwWidth = (DWORD)raster->width;
    vp.dwHeight = (DWORD)raster->height;
    // The horizontal clip range is fixed at -1 to 1, while _rwD3DViewportClip works out the
    // vertical one from the raster's width and height.
    vp.dvClipX = -1.0f;
    vp.dvClipWidth = 2.0f;
    _rwD3DViewportClip(raster->width, raster->height, &vp.dvClipHeight, &vp.dvClipY);
    vp.dvMinZ = 0.0f;
    vp.dvMaxZ = 1.0f;
    if (RWD3DCHECK(ext->viewport->SetViewport2(&vp)) != 0 ||
        RWD3DCHECK(ext->device->SetCurrentViewport(ext->viewport)) != 0) {
        return FALSE;
    }
    // Material handles are given out per device, so the handle is fetched again for each new
    // device even when the material object is older.
    D3DMATERIALHANDLE handle = 0;
    if (ext->backgroundMaterial == nullptr ||
        RWD3DCHECK(ext->backgroundMaterial->GetHandle(ext->device, &handle)) != 0 ||
        RWD3DCHECK(ext->viewport->SetBackground(handle)) != 0) {
        return FALSE;
    }
    return TRUE;
}

// The background material, black; FALSE (none) when Direct3D refuses.
bool createBackgroundMaterial(rwD3DCameraExt *ext) {
    if (RWD3DCHECK(d3dDirect3D3->CreateMaterial(&ext->backgroundMaterial, nullptr)) != 0) {
        ext->backgroundMaterial = nullptr;
        return false;
    }
    D3DMATERIAL material = backgroundMaterial(0.0f, 0.0f, 0.0f);
    if (RWD3DCHECK(ext->backgroundMaterial->SetMaterial(&material)) != 0) {
        releaseAndClear(ext->backgroundMaterial);
        return false;
    }
    // Records the black just set, because _rwD3DCameraClear compares against this colour to decide
    // whether the material must be sent again.
    ext->backgroundColour[0] = ext->backgroundColour[1] = ext->backgroundColour[2] = 0;
    return true;
}

// The flag turns repeated calls into no-ops: a clear followed by a begin switches the FPU once,
// and the restore in _rwD3DCameraEndUpdate undoes it.
void fpuSingle() {
    if (!d3dSinglePrecision) {
        _rwD3DFPUSetSinglePrecision();
        d3dSinglePrecision = TRUE;
    }
}

}  // namespace

// Lets go of the old device first, then joins the device already recorded on the frame-buffer
// raster or builds a new one. Each failure leaves ext->device null, so needsNewDevice reports true
// and the next begin or clear tries again.
RwBool rwD3DUpdateCameraWithNewDevice(RwCamera *camera) {
    RWASSERT(camera);
    if (camera == nullptr) return FALSE;
    rwD3DCameraExt *ext = cameraExt(camera);
    releaseDeviceObjects(ext);
    leaveSharing(ext);

    RwRaster *raster = camera->frameBuffer;
    if (raster == nullptr || rasterSurface(raster) == nullptr) return FALSE;
    RwD3DRasterExt *rasExt = rwD3DRasterGetExt(raster);
    if (rasExt->cameraLink != nullptr) {
        shareDevice(ext, rasExt->cameraLink, rasExt);
        return TRUE;
    }

    ext->renderSurface = rasExt->ddSurface;
    ext->renderSurface->AddRef();
    IDirectDrawSurface4 *zSurface = rasterSurface(camera->zBuffer);
    if (zSurface != nullptr) {
        ext->zSurface = zSurface;
        zSurface->AddRef();
        // The Z surface must be attached before CreateDevice, since the device takes its depth
        // buffer from the render target at that moment. An earlier device on the same surfaces may
        // have left it attached, so that answer counts as success.
        const HRESULT attached = ext->renderSurface->AddAttachedSurface(zSurface);
        if (attached != DD_OK && attached != DDERR_SURFACEALREADYATTACHED) {
            RWD3DCHECK(attached);
            releaseDeviceObjects(ext);
            return FALSE;
        }
    }

    if (ext->backgroundMaterial == nullptr && !createBackgroundMaterial(ext)) {
        releaseDeviceObjects(ext);
        return FALSE;
    }
    // With no subsystem chosen, or one that is not hardware, the software RGB device is created.
    const bool hardware = d3dCurSubSystemEntry != nullptr && d3dCurSubSystemEntry->hardware;
    if (RWD3DCHECK(d3dDirect3D3->CreateDevice(
            hardware ? IID_IDirect3DHALDevice : IID_IDirect3DRGBDevice, ext->renderSurface,
            &ext->device, nullptr)) != 0) {
        ext->device = nullptr;
        releaseDeviceObjects(ext);
        return FALSE;
    }
    if (!setUpViewport(ext, raster)) {
        releaseDeviceObjects(ext);
        return FALSE;
    }
    // The raster learns of this camera only after every step has succeeded, so no other camera can
    // join a half-built device.
    rasExt->cameraLink = ext;
    ext->ownerRaster = rasExt;
    _rwD3DSetStartRenderingState(ext->device);
    return TRUE;
}

// Chooses the extension to draw through, renews its device if the camera's rasters have changed,
// waits for a pending flip and opens the scene. The matrix multiply is installed once, on the
// first call. curCamExt stays set for the drawing calls until _rwD3DCameraEndUpdate.
RwBool _rwD3DCameraBeginUpdate(void *, void *cameraIn, RwInt32) {
    RwCamera *camera = (RwCamera *)cameraIn;
    RWASSERT(camera);
    if (camera == nullptr) return FALSE;
    if (!d3dMultiplyInstalled) {
        rwMatrixSetMultFn(_rwD3DMatrixMultiplyAsm);
        d3dMultiplyInstalled = TRUE;
    }
    fpuSingle();
    d3dCurCamera = camera;
    if (rwD3DFullScreen()) {
        curCamExt = &d3dFullScreenCameraExt;
    } else {
        rwD3DCameraExt *ext = cameraExt(camera);
        if (needsNewDevice(camera, ext) && !rwD3DUpdateCameraWithNewDevice(camera)) return FALSE;
        curCamExt = ext;
    }
    rwD3DUpdateDeviceFogTable(camera);
    if (d3dFlipPending) {
        // Drawing into the back buffer waits for the flip shown last.
        HRESULT status;
        // Polls until the flip has finished. Any answer other than "still drawing", an error
        // included, ends the wait, so a lost surface cannot keep the loop running.
        do {
            status = d3dPrimarySurface->GetFlipStatus(DDGFS_ISFLIPDONE);
        } while (status == DDERR_WASSTILLDRAWING);
        d3dFlipPending = FALSE;
    }
    // In a window the device exists by now; this test catches a full-screen extension that has
    // none.
    if (curCamExt->device == nullptr) return FALSE;
    return RWD3DCHECK(curCamExt->device->BeginScene()) == 0;
}

RwBool _rwD3DCameraEndUpdate(void *, void *, RwInt32) {
    // The buffered alpha polygons must be drawn before EndScene, while curCamExt and the current
    // camera are still set and the FPU is still in single precision.
    replayBufferedAlphaPolys();
    if (d3dSinglePrecision) {
        _rwD3DFPUControlRestore();
        d3dSinglePrecision = FALSE;
    }
    d3dCurCamera = nullptr;
    if (curCamExt == nullptr || curCamExt->device == nullptr) return FALSE;
    if (RWD3DCHECK(curCamExt->device->EndScene()) != 0) return FALSE;
    curCamExt = nullptr;
    return TRUE;
}

// Works outside a begin/end pair too, so it repeats the device check and the FPU switch. In full
// screen the device is not renewed here, and a missing viewport means failure.
RwBool _rwD3DCameraClear(void *cameraIn, void *colourIn, RwInt32 clearMode) {
    RwCamera *camera = (RwCamera *)cameraIn;
    const RwRGBA *colour = (const RwRGBA *)colourIn;
    RWASSERT(camera);
    if (camera == nullptr || camera->frameBuffer == nullptr) return FALSE;
    rwD3DCameraExt *ext = updateExt(camera);
    fpuSingle();
    if (!rwD3DFullScreen() && needsNewDevice(camera, ext) &&
        !rwD3DUpdateCameraWithNewDevice(camera)) {
        return FALSE;
    }
    if (ext->viewport == nullptr) return FALSE;

    if ((clearMode & rwCAMERACLEARIMAGE) != 0 && colour != nullptr) {
        const RwUInt8 rgb[3] = {colour->red, colour->green, colour->blue};
        // Cameras on one raster share a material, so both records must match. If camera A clears
        // red and then B clears blue, A still remembers red, but the raster says blue and the
        // colour is sent again. The camera's own record covers a fresh black material on a raster
        // that still remembers red.
        const bool known =
            rgb[0] == ext->backgroundColour[0] && rgb[1] == ext->backgroundColour[1] &&
            rgb[2] == ext->backgroundColour[2] &&
            (ext->ownerRaster == nullptr || (rgb[0] == ext->ownerRaster->lastClearColour[0] &&
                                             rgb[1] == ext->ownerRaster->lastClearColour[1] &&
                                             rgb[2] == ext->ownerRaster->lastClearColour[2]));
        if (!known && ext->backgroundMaterial != nullptr) {
            D3DMATERIAL material =
                backgroundMaterial(rgb[0] / 255.0f, rgb[1] / 255.0f, rgb[2] / 255.0f);
            D3DMATERIALHANDLE handle = 0;
            if (RWD3DCHECK(ext->backgroundMaterial->SetMaterial(&material)) == 0 &&
                RWD3DCHECK(ext->backgroundMaterial->GetHandle(ext->device, &handle)) == 0 &&
                RWD3DCHECK(ext->viewport->SetBackground(handle)) == 0) {
                // The colour is recorded only when all three calls succeeded. After a failure the
                // records keep the old value, so the next clear with this colour sends it again.
                ++d3dBackgroundSends;
                for (int i = 0; i < 3; ++i) {
                    if (ext->ownerRaster != nullptr) ext->ownerRaster->lastClearColour[i] = rgb[i];
                    ext->backgroundColour[i] = rgb[i];
                }
            }
        }
    }

    DWORD flags = 0;
    if ((clearMode & rwCAMERACLEARIMAGE) != 0) flags |= D3DCLEAR_TARGET;
    if ((clearMode & rwCAMERACLEARZ) != 0) flags |= D3DCLEAR_ZBUFFER;
    // Nothing to clear counts as success; a colour passed without rwCAMERACLEARIMAGE is ignored.
    if (flags == 0) return TRUE;
    const RwRaster *raster = camera->frameBuffer;
    D3DRECT rect;
    // The right and bottom edges are exclusive: offset 64 and width 128 give 64 to 192.
    rect.x1 = raster->offsetX;
    rect.y1 = raster->offsetY;
    rect.x2 = raster->offsetX + raster->width;
    rect.y2 = raster->offsetY + raster->height;
    return RWD3DCHECK(ext->viewport->Clear(1, &rect, flags)) == 0;
}

RwBool _rwD3DRasterShowRaster(void *rasterIn, void *window, RwInt32 flags) {
    RwRaster *raster = (RwRaster *)rasterIn;
    RWASSERT(raster);
    if (raster == nullptr || d3dPrimarySurface == nullptr) return FALSE;
    if (rwD3DFullScreen()) {
        // Bit 0 of flags asks for the flip to wait for the vertical retrace. The pending mark
        // makes the next _rwD3DCameraBeginUpdate wait before it draws.
        RWD3DCHECK(d3dPrimarySurface->Flip(nullptr,
                                           DDFLIP_WAIT | ((flags & 1) != 0 ? 0 : DDFLIP_NOVSYNC)));
        d3dFlipPending = TRUE;
        return TRUE;
    }
    IDirectDrawSurface4 *surface = rasterSurface(raster);
    if (surface == nullptr || d3dClipper == nullptr) return FALSE;
    HWND hwnd = (HWND)window;
    RECT source = {raster->offsetX, raster->offsetY, raster->offsetX + raster->width,
                   raster->offsetY + raster->height};
    // The primary surface covers the whole screen, so the window's client corner is turned into
    // screen coordinates. With the corner at (100, 50), a 640x480 raster goes to (100, 50)-(740,
    // 530), the same size as the source, so nothing is stretched.
    POINT origin = {0, 0};
    ClientToScreen(hwnd, &origin);
    RECT destination = {origin.x, origin.y, origin.x + raster->width, origin.y + raster->height};
    // The clipper is pointed at the window on each show, because successive calls may name
    // different windows.
    if (RWD3DCHECK(d3dClipper->SetHWnd(0, hwnd)) != 0) return FALSE;
    return RWD3DCHECK(d3dPrimarySurface->Blt(&destination, surface, &source, DDBLT_WAIT,
                                             nullptr)) == 0;
}

void *_rwD3DCameraCtor(void *object, RwInt32 offset, RwInt32) {
    RWASSERT(object);
    if (object == nullptr) return nullptr;
    rwD3DCameraExt *ext = (rwD3DCameraExt *)((RwUInt8 *)object + offset);
    *ext = rwD3DCameraExt{};
    // A camera that shares nothing is a ring of one, the state leaveSharing restores and
    // shareDevice inserts into.
    ext->next = ext;
    // A camera made before the device starts gets its material with its
    // first device.
    if (d3dDirect3D3 != nullptr && !createBackgroundMaterial(ext)) return nullptr;
    return object;
}

void *_rwD3DCameraDtor(void *object, RwInt32 offset, RwInt32) {
    RWASSERT(object);
    if (object == nullptr) return nullptr;
    rwD3DCameraExt *ext = (rwD3DCameraExt *)((RwUInt8 *)object + offset);
    releaseAndClear(ext->backgroundMaterial);
    releaseDeviceObjects(ext);
    leaveSharing(ext);
    // Keeps a later _rwD3DCameraEndUpdate from reaching into a destroyed camera. Cameras that
    // shared the device hold their own references and carry on.
    if (curCamExt == ext) curCamExt = nullptr;
    return object;
}
