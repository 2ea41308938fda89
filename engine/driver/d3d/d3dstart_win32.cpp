// Device start, stop and focus: the DirectDraw and Direct3D objects of the
// current entry and mode, full screen with a flipping chain or windowed with
// a clipped primary surface.
#include "d3dchain.h"
#include "d3dmachine.h"
#include "d3dwin32.h"

namespace {

// Forces the surface creation in startFullScreen and evaluateOnTemporaryDevice to count as failed;
// it keeps its value across starts until _rwD3DFailCapabilityStep changes it.
RwBool failCapabilityStep = FALSE;

// Tears down whatever exists before raising the error, so a caller only has to return the result.
// Callers null the out pointer of a failed create first, so that _D3DShutdown does not meet a
// leftover value.
RwBool failStart(const RwChar *message) {
    _D3DShutdown();
    RWERROR(E_RW_DEVICEERROR, message);
    return FALSE;
}

// Viewport of `width` x `height` with the clip rectangle the driver uses.
HRESULT setViewport(IDirect3DViewport3 *viewport, DWORD width, DWORD height) {
    // The clip volume spans x from -1 to 1 (start -1, width 2) and z from 0 to 1, while its y
    // start and height are worked out from the pixel size. A nonzero result means failure.
    D3DVIEWPORT2 vp = {};
    vp.dwSize = sizeof vp;
    vp.dwX = 0;
    vp.dwY = 0;
    vp.dwWidth = width;
    vp.dwHeight = height;
    vp.dvClipX = -1.0f;
    vp.dvClipWidth = 2.0f;
    _rwD3DViewportClip((RwInt32)width, (RwInt32)height, &vp.dvClipHeight, &vp.dvClipY);
    vp.dvMinZ = 0.0f;
    vp.dvMaxZ = 1.0f;
    return RWD3DCHECK(viewport->SetViewport2(&vp));
}

// Full-screen steps 5.1 to 5.8; FALSE after failStart.
RwBool startFullScreen(const RwD3DSubSystem &entry) {
    rwD3DCameraExt &ext = d3dFullScreenCameraExt;
    // Set before the call, not after it, so that _D3DShutdown puts the window back to the normal
    // level even when this step fails.
    d3dExclusiveLevel = TRUE;
    if (RWD3DCHECK(d3dDirectDraw4->SetCooperativeLevel(
            d3dWindow, DDSCL_FULLSCREEN | DDSCL_ALLOWREBOOT | DDSCL_EXCLUSIVE | DDSCL_FPUSETUP)) !=
        0) {
        return failStart("Failed to set Direct Draw Cooperative Level");
    }
    const RwVideoMode &mode = *d3dCurVideoModeEntry;
    if (RWD3DCHECK(d3dDirectDraw4->SetDisplayMode((DWORD)mode.width, (DWORD)mode.height,
                                                  (DWORD)mode.depth, 0, 0)) != 0) {
        return failStart("Failed to set Display Mode");
    }
    // Set only once the mode has really changed, because _D3DShutdown and devicesystemfocus
    // restore the desktop mode on the strength of this flag.
    d3dDisplayModeSet = TRUE;

    DDSURFACEDESC2 desc = {};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    // One back buffer makes a chain of two surfaces: the primary that is shown and the one that is
    // rendered to.
    desc.dwBackBufferCount = 1;
    desc.ddsCaps.dwCaps =
        DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_3DDEVICE;
    if (failCapabilityStep ||
        RWD3DCHECK(d3dDirectDraw4->CreateSurface(&desc, &d3dPrimarySurface, nullptr)) != 0) {
        d3dPrimarySurface = nullptr;
        return failStart("Failed to create Primary Surface");
    }
    DDSCAPS2 backCaps = {};
    backCaps.dwCaps = DDSCAPS_BACKBUFFER;
    // The result is not tested here. A failure shows as a null renderSurface below, which relies
    // on devicesystemstart having cleared the field.
    RWD3DCHECK(d3dPrimarySurface->GetAttachedSurface(&backCaps, &ext.renderSurface));
    d3dPrimaryDesc = DDSURFACEDESC2{};
    d3dPrimaryDesc.dwSize = sizeof d3dPrimaryDesc;
    RWD3DCHECK(d3dPrimarySurface->GetSurfaceDesc(&d3dPrimaryDesc));
    if (ext.renderSurface == nullptr) return failStart("Failed to create Primary Surface");

    // The Z buffer takes its size from the primary surface, since it must match the render target.
    // It is attached before CreateDevice so that the device finds it when it is made. It lives in
    // video memory for a hardware device and in system memory for the software one.
    if (!entry.zBufferless) {
        DDSURFACEDESC2 zDesc = {};
        zDesc.dwSize = sizeof zDesc;
        zDesc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
        zDesc.dwWidth = d3dPrimaryDesc.dwWidth;
        zDesc.dwHeight = d3dPrimaryDesc.dwHeight;
        zDesc.ddpfPixelFormat = entry.zBufferFormat;
        zDesc.ddsCaps.dwCaps = DDSCAPS_ZBUFFER | DDSCAPS_3DDEVICE |
                               (entry.hardware ? DDSCAPS_VIDEOMEMORY : DDSCAPS_SYSTEMMEMORY);
        if (RWD3DCHECK(d3dDirectDraw4->CreateSurface(&zDesc, &ext.zSurface, nullptr)) != 0) {
            ext.zSurface = nullptr;
            return failStart("Failed to create Z buffer Surface");
        }
        d3dZBufferDesc = DDSURFACEDESC2{};
        d3dZBufferDesc.dwSize = sizeof d3dZBufferDesc;
        RWD3DCHECK(ext.zSurface->GetSurfaceDesc(&d3dZBufferDesc));
        if (RWD3DCHECK(ext.renderSurface->AddAttachedSurface(ext.zSurface)) != 0) {
            return failStart("Failed to attach Z buffer surface");
        }
    }
    if (RWD3DCHECK(d3dDirect3D3->CreateDevice(
            entry.hardware ? IID_IDirect3DHALDevice : IID_IDirect3DRGBDevice, ext.renderSurface,
            &ext.device, nullptr)) != 0) {
        ext.device = nullptr;
        return failStart("Failed to create D3D3 Device");
    }
    if (RWD3DCHECK(d3dDirect3D3->CreateViewport(&ext.viewport, nullptr)) != 0) {
        ext.viewport = nullptr;
        return failStart("Failed to create viewport");
    }
    // A viewport has to belong to a device before its values can be set or it can be made current,
    // hence the order of these steps.
    if (RWD3DCHECK(ext.device->AddViewport(ext.viewport)) != 0) {
        return failStart("Failed to add viewport");
    }
    if (setViewport(ext.viewport, d3dPrimaryDesc.dwWidth, d3dPrimaryDesc.dwHeight) != 0 ||
        RWD3DCHECK(ext.device->SetCurrentViewport(ext.viewport)) != 0) {
        return failStart("Failed to set the viewport");
    }

    // The cached colour starts at black to agree with the zeroed material below, which becomes the
    // viewport's background.
    ext.backgroundColour[0] = ext.backgroundColour[1] = ext.backgroundColour[2] = 0;
    if (RWD3DCHECK(d3dDirect3D3->CreateMaterial(&ext.backgroundMaterial, nullptr)) != 0) {
        ext.backgroundMaterial = nullptr;
        return failStart("Failed to create background material");
    }
    D3DMATERIAL material = {};
    material.dwSize = sizeof material;
    material.dwRampSize = 1;
    // The handle is issued for this one device, so the material can only be bound once the device
    // exists.
    D3DMATERIALHANDLE handle = 0;
    if (RWD3DCHECK(ext.backgroundMaterial->SetMaterial(&material)) != 0 ||
        RWD3DCHECK(ext.backgroundMaterial->GetHandle(ext.device, &handle)) != 0) {
        return failStart("Failed to create background material");
    }
    if (RWD3DCHECK(ext.viewport->SetBackground(handle)) != 0) {
        return failStart("Failed to set Background");
    }
    return TRUE;
}

// Windowed steps 6.1 to 6.3; FALSE after failStart.
RwBool startWindowed() {
    // The normal level leaves the desktop mode alone, so neither d3dExclusiveLevel nor
    // d3dDisplayModeSet is raised on this path.
    if (RWD3DCHECK(d3dDirectDraw4->SetCooperativeLevel(d3dWindow,
                                                       DDSCL_NORMAL | DDSCL_FPUSETUP)) != 0) {
        return failStart("Failed to set cooperative level");
    }
    DDSURFACEDESC2 desc = {};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS;
    desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    if (RWD3DCHECK(d3dDirectDraw4->CreateSurface(&desc, &d3dPrimarySurface, nullptr)) != 0) {
        d3dPrimarySurface = nullptr;
        return failStart("Failed to create Primary Surface");
    }
    d3dPrimaryDesc = DDSURFACEDESC2{};
    d3dPrimaryDesc.dwSize = sizeof d3dPrimaryDesc;
    RWD3DCHECK(d3dPrimarySurface->GetSurfaceDesc(&d3dPrimaryDesc));
    if (RWD3DCHECK(d3dDirectDraw4->CreateClipper(0, &d3dClipper, nullptr)) != 0) {
        d3dClipper = nullptr;
        return failStart("Failed to create Direct Draw clipper");
    }
    // The primary surface covers the whole desktop here, and the clipper is what confines blits to
    // it. The surface takes its own reference, so d3dClipper still has to be released separately.
    RWD3DCHECK(d3dPrimarySurface->SetClipper(d3dClipper));
    return TRUE;
}

// Windowed capability step: a 100 x 100 device of its own for the
// evaluation, released afterwards. FALSE when one of its objects cannot
// be made.
RwBool evaluateOnTemporaryDevice(const RwD3DSubSystem &entry) {
    // Borrows the full-screen camera record, which is free in windowed mode and which curCamExt
    // points at during the start. The temporary device is therefore the current camera's while the
    // capabilities are evaluated.
    rwD3DCameraExt &ext = d3dFullScreenCameraExt;
    DDSURFACEDESC2 desc = {};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
    desc.dwWidth = 100;
    desc.dwHeight = 100;
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE |
                          (entry.hardware ? DDSCAPS_VIDEOMEMORY : DDSCAPS_SYSTEMMEMORY);
    // From here `made` carries the outcome: once it is FALSE the later creates are skipped by
    // short circuit and their pointers are nulled, so every path reaches the releases at the end.
    RwBool made = !failCapabilityStep &&
                  RWD3DCHECK(d3dDirectDraw4->CreateSurface(&desc, &ext.renderSurface, nullptr)) ==
                      0;
    if (!made) ext.renderSurface = nullptr;
    made = made && RWD3DCHECK(d3dDirect3D3->CreateDevice(
                       entry.hardware ? IID_IDirect3DHALDevice : IID_IDirect3DRGBDevice,
                       ext.renderSurface, &ext.device, nullptr)) == 0;
    if (!made) ext.device = nullptr;
    made = made && RWD3DCHECK(d3dDirect3D3->CreateViewport(&ext.viewport, nullptr)) == 0;
    if (!made) ext.viewport = nullptr;
    if (made) {
        made = RWD3DCHECK(ext.device->AddViewport(ext.viewport)) == 0;
        D3DVIEWPORT2 vp = {};
        vp.dwSize = sizeof vp;
        vp.dwWidth = 100;
        vp.dwHeight = 100;
        // Clip y starts at 1 with height 2, so it covers 1 down to -1, matching x because the
        // surface is square.
        vp.dvClipX = -1.0f;
        vp.dvClipY = 1.0f;
        vp.dvClipWidth = 2.0f;
        vp.dvClipHeight = 2.0f;
        vp.dvMinZ = 0.0f;
        vp.dvMaxZ = 1.0f;
        made = made && RWD3DCHECK(ext.viewport->SetViewport2(&vp)) == 0 &&
               RWD3DCHECK(ext.device->SetCurrentViewport(ext.viewport)) == 0;
    }
    if (made) rwD3DEvaluateCaps();
    // Released in reverse order of creation, on success as well as failure, which leaves the
    // record without a device.
    releaseAndClear(ext.viewport);
    releaseAndClear(ext.device);
    releaseAndClear(ext.renderSurface);
    return made;
}

}  // namespace

void _rwD3DFailCapabilityStep(RwBool fail) { failCapabilityStep = fail; }

// Serves both a normal stop and a start that failed part way. The flags, not the progress of the
// start, decide what is undone, and they are reset so that a second call does not undo it again.
void _D3DShutdown(void) {
    rwD3DCameraExt &ext = d3dFullScreenCameraExt;
    // The exclusive flag is tested as well as the mode, so a window still holding the exclusive
    // level is always given back.
    if (rwD3DFullScreen() || d3dExclusiveLevel) {
        releaseAndClear(ext.backgroundMaterial);
        releaseAndClear(ext.viewport);
        releaseAndClear(ext.device);
        releaseAndClear(ext.zSurface);
        // The back buffer goes with the flipping chain; the reference that
        // GetAttachedSurface added is dropped before the chain's own.
        releaseAndClear(ext.renderSurface);
        releaseAndClear(d3dPrimarySurface);
        // The display mode is restored while the exclusive level is still held, and both calls
        // need the DirectDraw object, which is released last.
        if (d3dDisplayModeSet && d3dDirectDraw4 != nullptr) {
            RWD3DCHECK(d3dDirectDraw4->RestoreDisplayMode());
        }
        d3dDisplayModeSet = FALSE;
        if (d3dExclusiveLevel && d3dDirectDraw4 != nullptr) {
            RWD3DCHECK(d3dDirectDraw4->SetCooperativeLevel(d3dWindow,
                                                           DDSCL_NORMAL | DDSCL_FPUSETUP));
        }
        d3dExclusiveLevel = FALSE;
    }
    releaseAndClear(d3dClipper);
    // Does the work for windowed mode; after the full-screen branch the pointer has already been
    // cleared.
    releaseAndClear(d3dPrimarySurface);
    releaseAndClear(d3dDirect3D3);
    releaseAndClear(d3dDirectDraw4);
}

// Needs a chosen sub system and video mode. The pointers and flags are reset before anything is
// created, so a failure at any step hands _D3DShutdown a known state. curCamExt is set for the
// duration of the start only and is null again on each exit that follows.
RwBool devicesystemstart(void *, void *, RwInt32) {
    if (d3dCurSubSystemEntry == nullptr || d3dCurVideoModeEntry == nullptr) return FALSE;
    const RwD3DSubSystem &entry = *d3dCurSubSystemEntry;
    rwD3DCameraExt &ext = d3dFullScreenCameraExt;
    d3dDirectDraw4 = nullptr;
    d3dDirect3D3 = nullptr;
    d3dPrimarySurface = nullptr;
    d3dClipper = nullptr;
    ext.renderSurface = nullptr;
    ext.zSurface = nullptr;
    ext.device = nullptr;
    ext.viewport = nullptr;
    ext.backgroundMaterial = nullptr;
    // The record links to itself, forming a ring of one.
    ext.next = &ext;
    ext.ownerRaster = nullptr;
    d3dExclusiveLevel = FALSE;
    d3dDisplayModeSet = FALSE;
    curCamExt = &ext;
    d3dZBufferless = entry.zBufferless;
    rwD3DCopyDeviceCaps(entry.d3dDesc);

    IDirectDraw *first = nullptr;
    if (RWD3DCHECK(DirectDrawCreate(entry.guidPtr, &first, nullptr)) != 0) {
        curCamExt = nullptr;
        return failStart("Failed to create Direct Draw");
    }
    const HRESULT queried =
        RWD3DCHECK(first->QueryInterface(IID_IDirectDraw4, (void **)&d3dDirectDraw4));
    // The first interface is only a way to reach IDirectDraw4, which holds its own reference, so
    // this one is dropped whether or not the query succeeded.
    first->Release();
    if (queried != 0) {
        d3dDirectDraw4 = nullptr;
        curCamExt = nullptr;
        return failStart("Failed to create Direct Draw4");
    }
    if (RWD3DCHECK(d3dDirectDraw4->QueryInterface(IID_IDirect3D3, (void **)&d3dDirect3D3)) != 0) {
        d3dDirect3D3 = nullptr;
        curCamExt = nullptr;
        return failStart("Failed to create D3D3");
    }

    if (rwD3DFullScreen()) {
        if (!startFullScreen(entry)) {
            curCamExt = nullptr;
            return FALSE;
        }
        // Full screen evaluates on the device it will go on using; windowed mode has none yet and
        // needs the temporary one.
        rwD3DEvaluateCaps();
    } else {
        if (!startWindowed()) {
            curCamExt = nullptr;
            return FALSE;
        }
        if (!evaluateOnTemporaryDevice(entry)) {
            _D3DShutdown();
            curCamExt = nullptr;
            return FALSE;
        }
    }

    // The texture cache opens before the rest of the driver and is closed again if that fails,
    // ahead of the DirectDraw objects.
    _rwD3DTexCacheOpen();
    if (!_rwD3DOpen()) {
        _rwD3DTexCacheClose();
        _D3DShutdown();
        curCamExt = nullptr;
        return FALSE;
    }
    // Skipped in windowed mode, where the temporary device has been released and ext.device is
    // null.
    if (rwD3DFullScreen()) _rwD3DSetStartRenderingState(ext.device);
    curCamExt = nullptr;
    return TRUE;
}

// Closes the driver's parts while the DirectDraw objects still exist, then releases those objects.
RwBool devicesystemstop(void *, void *, RwInt32) {
    _rwD3DClose();
    _rwD3DTexCacheClose();
    _rwD3DTextureFormatsClose();
    _D3DShutdown();
    return TRUE;
}

// d3dDisplayModeSet tells whether the driver holds the screen, so a repeated gain or loss returns
// TRUE without touching the device. FALSE means there is no DirectDraw object or a switch failed.
RwBool devicesystemfocus(void *, void *, RwInt32 gained) {
    if (d3dDirectDraw4 == nullptr) return FALSE;
    if (!rwD3DFullScreen()) return TRUE;
    if (gained != 0) {
        if (d3dDisplayModeSet) return TRUE;
        if (RWD3DCHECK(d3dDirectDraw4->SetCooperativeLevel(
                d3dWindow,
                DDSCL_FULLSCREEN | DDSCL_ALLOWREBOOT | DDSCL_EXCLUSIVE | DDSCL_FPUSETUP)) != 0) {
            return FALSE;
        }
        // Recorded before the mode change, so if that fails the level is still given up at
        // shutdown, and a later gain tries again because d3dDisplayModeSet is still FALSE.
        d3dExclusiveLevel = TRUE;
        const RwVideoMode &mode = *d3dCurVideoModeEntry;
        if (RWD3DCHECK(d3dDirectDraw4->SetDisplayMode((DWORD)mode.width, (DWORD)mode.height,
                                                      (DWORD)mode.depth, 0, 0)) != 0) {
            return FALSE;
        }
        d3dDisplayModeSet = TRUE;
        // Restoring gives lost surfaces their memory back but not their contents, so the textures
        // are reloaded afterwards.
        RWD3DCHECK(d3dDirectDraw4->RestoreAllSurfaces());
        _rwD3DReloadTextureCache();
        return TRUE;
    }
    if (!d3dDisplayModeSet) return TRUE;
    // The reverse of the gain: desktop mode first, while the exclusive level is held, then the
    // normal level.
    if (RWD3DCHECK(d3dDirectDraw4->RestoreDisplayMode()) != 0) return FALSE;
    d3dDisplayModeSet = FALSE;
    if (RWD3DCHECK(d3dDirectDraw4->SetCooperativeLevel(d3dWindow,
                                                       DDSCL_NORMAL | DDSCL_FPUSETUP)) != 0) {
        return FALSE;
    }
    d3dExclusiveLevel = FALSE;
    return TRUE;
}
