// Cameras: the engine's points of view. A camera hangs on a frame, draws
// into a frame-buffer raster (and optionally a depth raster) and carries
// its view window, view offset, clip planes, fog distance and projection.
// All drawing of a frame happens between RwCameraBeginUpdate and
// RwCameraEndUpdate; the view matrix and frustum are rebuilt from the
// frame whenever the synchronisation pass finds it changed.
#pragma once

#include "rwbbox.h"
#include "rwcolour.h"
#include "rwframe.h"
#include "rwmatrix.h"
#include "rwmem.h"
#include "rwplugin.h"
#include "rwraster.h"
#include "rwtypes.h"
#include "rwvector.h"

#define rwID_CAMERAMODULE 0x405

enum RwCameraProjection : RwInt32 {
    rwNACAMERAPROJECTION = 0,
    rwPERSPECTIVE = 1,
    rwPARALLEL = 2
};

// Clear-mode flags of RwCameraClear.
enum RwCameraClearMode : RwInt32 {
    rwCAMERACLEARIMAGE = 0x1,  // fill the frame buffer with the colour
    rwCAMERACLEARZ = 0x2       // reset the depth buffer
};

// Results of RwCameraFrustumTestSphere.
enum RwFrustumTestResult : RwInt32 {
    rwSPHEREOUTSIDE = 0,
    rwSPHEREBOUNDARY = 1,
    rwSPHEREINSIDE = 2
};

// A point P lies on the plane when normal . P == distance.
typedef struct RwPlane {
    RwV3d normal;
    RwReal distance;
} RwPlane;

// A frustum plane, its normal pointing out of the frustum, with one byte
// per axis that is 1 when the normal's component has its sign bit clear:
// picking a box's minimum on those axes and its maximum on the others gives
// the box corner nearest the inside.
typedef struct RwFrustumPlane {
    RwPlane plane;
    RwUInt8 nonNegX;
    RwUInt8 nonNegY;
    RwUInt8 nonNegZ;
    RwUInt8 pad;
} RwFrustumPlane;

typedef struct RwSphere {
    RwV3d center;
    RwReal radius;
} RwSphere;

// Indices of frustumPlanes.
enum RwFrustumPlaneIndex : RwInt32 {
    rwFRUSTUMPLANEFAR = 0,
    rwFRUSTUMPLANENEAR = 1,
    rwFRUSTUMPLANELEFT = 2,    // on the -right side
    rwFRUSTUMPLANETOP = 3,     // on the +up side
    rwFRUSTUMPLANERIGHT = 4,   // on the +right side
    rwFRUSTUMPLANEBOTTOM = 5,  // on the -up side
    rwFRUSTUMPLANECOUNT = 6
};

typedef struct RwCamera RwCamera;

// Begin and end update hooks: the camera, or null on failure.
typedef RwCamera *(*RwCameraBeginUpdateFunc)(RwCamera *camera);
typedef RwCamera *(*RwCameraEndUpdateFunc)(RwCamera *camera);

struct RwCamera {
    RwObjectHasFrame object;  // type rwCAMERA; parent is the frame
    RwInt32 projection;       // RwCameraProjection
    RwCameraBeginUpdateFunc beginUpdate;  // rwCameraBeginUpdate at creation
    RwCameraEndUpdateFunc endUpdate;      // rwCameraEndUpdate at creation
    RwMatrix viewMatrix;      // world to screen; built by the sync
    RwRaster *frameBuffer;    // not owned
    RwRaster *zBuffer;        // not owned
    RwV2d viewWindow;         // half width and height (at unit distance for perspective)
    RwV2d recipViewWindow;
    RwV2d viewOffset;         // displacement of the eye across the window
    RwReal nearPlane;
    RwReal farPlane;
    RwReal fogDistance;       // stored for the driver
    RwReal zScale;            // screen depth = zScale * (1/z or z) + zShift
    RwReal zShift;
    RwUInt16 clumpPassStamp;  // written by the world plugin's frustum walk
    RwUInt8 state;            // change counter, wraps at 256
    RwFrustumPlane frustumPlanes[rwFRUSTUMPLANECOUNT];
    RwBBox frustumBBox;
    RwV3d frustumCorners[8];  // 0-3 near, 4-7 far: (+r,+u), (-r,+u), (-r,-u), (+r,-u)
};

// The camera module's globals in the engine instance.
typedef struct rwCameraGlobals {
    RwFreeList *cameraFreeList;
} rwCameraGlobals;

#define rwCAMERAGLOBALSSIZE ((RwInt32)sizeof(rwCameraGlobals))

// ---- Module ---------------------------------------------------------------

// Engine module open (id 0x405): creates the camera free list at the
// registry's record size. Returns `instance`; null when that fails or
// `size` is too small.
void *_rwCameraOpen(void *instance, RwInt32 offset, RwInt32 size);

// Engine module close: destroys the free list; returns `instance`.
void *_rwCameraClose(void *instance, RwInt32 offset, RwInt32 size);

// ---- Cameras ----------------------------------------------------------------
// Every operation below except the plugin registration and offset query
// first requires the module to be open (E_RW_PLUGINNOTINIT) and its pointer
// arguments non-null (E_RW_NULLP); it then answers null, FALSE, 0 or 0.0
// and changes nothing.

// New perspective camera: view window (1, 1), offset (0, 0), near 0.05,
// far 10, fog 5, no frame, no rasters, state 0. The plugin constructors run
// last and may replace the update hooks. Null when the pool is exhausted or
// a constructor refuses.
RwCamera *RwCameraCreate(void);

// Runs the plugin destructors, detaches the camera from its frame and
// frees it; the frame and rasters live on. TRUE.
RwBool RwCameraDestroy(RwCamera *camera);

// New camera on the same frame and rasters with the same parameters and
// hooks (not the sync); the source's state is incremented. Null on failure.
RwCamera *RwCameraClone(RwCamera *camera);

// Attaches the camera to `frame` (null: detaches); its view is rebuilt at
// the next synchronisation pass. Returns the camera.
RwCamera *RwCameraSetFrame(RwCamera *camera, RwFrame *frame);
RwFrame *RwCameraGetFrame(const RwCamera *camera);

// Frame-buffer and depth rasters (not owned; null clears). Return the camera.
RwCamera *RwCameraSetRaster(RwCamera *camera, RwRaster *raster);
RwRaster *RwCameraGetRaster(const RwCamera *camera);
RwCamera *RwCameraSetZRaster(RwCamera *camera, RwRaster *zRaster);
RwRaster *RwCameraGetZRaster(const RwCamera *camera);

// Clip planes: null with E_RW_NEGCLIPPLANE for a distance of 0 or below,
// with E_RW_BADPARAM ("Near clip plane is beyond far clip plane") when the
// near plane would not lie before the far one. The depth mapping follows at
// once, the frustum at the next synchronisation pass.
RwCamera *RwCameraSetNearClipPlane(RwCamera *camera, RwReal nearClip);
RwReal RwCameraGetNearClipPlane(const RwCamera *camera);
RwCamera *RwCameraSetFarClipPlane(RwCamera *camera, RwReal farClip);
RwReal RwCameraGetFarClipPlane(const RwCamera *camera);

// Fog start distance, stored unchecked for the driver.
RwCamera *RwCameraSetFogDistance(RwCamera *camera, RwReal fogDistance);
RwReal RwCameraGetFogDistance(const RwCamera *camera);

// rwPERSPECTIVE or rwPARALLEL; null with E_RW_BADPARAM ("Invalid projection
// type specified") otherwise. Get answers 0 on failure.
RwCamera *RwCameraSetProjection(RwCamera *camera, RwInt32 projection);
RwInt32 RwCameraGetProjection(const RwCamera *camera);

// View window half sizes; null with E_RW_BADWINDOW when either is exactly
// 0 (negative sizes are accepted).
RwCamera *RwCameraSetViewWindow(RwCamera *camera, const RwV2d *viewWindow);
const RwV2d *RwCameraGetViewWindow(const RwCamera *camera);

// Displacement of the eye across the view window.
RwCamera *RwCameraSetViewOffset(RwCamera *camera, const RwV2d *offset);
const RwV2d *RwCameraGetViewOffset(const RwCamera *camera);

// The world-to-screen matrix as the last synchronisation left it.
RwMatrix *RwCameraGetViewMatrix(RwCamera *camera);

// The change counter.
RwInt32 RwCameraGetState(const RwCamera *camera);

// Call the camera's begin and end update hooks and answer their result.
RwCamera *RwCameraBeginUpdate(RwCamera *camera);
RwCamera *RwCameraEndUpdate(RwCamera *camera);

// The camera between its begin and end update, or null.
RwCamera *RwCameraGetCurrentCamera(void);

// Clears the frame buffer to `colour` (rwCAMERACLEARIMAGE) and/or the depth
// buffer (rwCAMERACLEARZ) through the driver. Null with E_RW_NOFRAMEBUFFER
// when the camera has no frame buffer, or when the driver fails.
RwCamera *RwCameraClear(RwCamera *camera, RwRGBA *colour, RwInt32 clearMode);

// Ages the resources arena and presents the frame buffer in the window
// `deviceHandle`. Null (no error) without a frame buffer or when the driver
// refuses.
RwCamera *RwCameraShowRaster(RwCamera *camera, void *deviceHandle, RwUInt32 flags);

// Adds plugin data to every camera; its offset, or -1 with E_RW_PLUGININIT
// while the module is open or E_RW_BADPARAM for a negative size.
RwInt32 RwCameraRegisterPlugin(RwInt32 size, RwInt32 pluginID,
                               RwPluginConstructorFn constructCB,
                               RwPluginDestructorFn destructCB, RwPluginCopyFn copyCB);
RwInt32 RwCameraGetPluginOffset(RwInt32 pluginID);
RwBool RwCameraValidatePlugins(const RwCamera *camera);

// ---- View and frustum -------------------------------------------------------

// Tests `sphere` against the six frustum planes as the last synchronisation
// left them: rwSPHEREOUTSIDE, rwSPHEREBOUNDARY or rwSPHEREINSIDE. A sphere
// touching a plane from inside counts as inside. 0 on failure.
RwInt32 RwCameraFrustumTestSphere(const RwCamera *camera, const RwSphere *sphere);

// ---- Internal ---------------------------------------------------------------

// Recomputes zScale and zShift from the clip planes, the projection and the
// device's screen depth range, each end pulled in by one ten-thousandth.
RwCamera *rwCameraUpdateZShiftScale(RwCamera *camera);

// The default update hooks. Begin: null with E_RW_NOCAMERA for null,
// E_RW_NOFRAMEBUFFER without a frame buffer, E_RW_FRAMEBUFFERMISMATCH when
// the top-level rasters of frame and depth buffer differ in size; else makes
// the camera current, synchronises dirty frames, calls the driver's camera
// begin-update (null when it refuses; the camera stays current) and sets up
// the pipelines. End: the driver's camera end-update, then no camera is
// current; null when the driver refuses.
RwCamera *rwCameraBeginUpdate(RwCamera *camera);
RwCamera *rwCameraEndUpdate(RwCamera *camera);

// The camera's sync callback: rebuilds the view matrix, frustum corners,
// planes and box from the frame's LTM and increments the state.
RwObjectHasFrame *rwCameraSync(RwObjectHasFrame *object);

// Steps of the sync; no checks.
void rwCameraBuildPerspViewMatrix(RwCamera *camera);
RwCamera *rwCameraBuildParallelViewMatrix(RwCamera *camera);
void rwCameraBuildPerspClipPlanes(RwCamera *camera);
void rwCameraBuildParallelClipPlanes(RwCamera *camera);
