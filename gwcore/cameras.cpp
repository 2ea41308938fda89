// The camera and light tables, the ambient light, the current camera and
// the attachment of cameras and lights to objects.
#include "gwcore.h"
#include "gwtables.h"

// Keeps cameras and lights in two fixed tables whose indices are the handles callers hold; a null
// pointer marks a free slot. The public functions turn a handle into a camera, light or frame
// through small lookup helpers and leave things alone when that gives null, then move or turn the
// frame. Coordinates passed in count from the world's origin. Creating a camera or light does not
// put it into the world, which is a separate call. Attaching only records an object handle;
// GWAttachUpdate does the moving, so it has to run after the objects have moved.
GWCamera GWCameraTable[GWMAXCAMERAS];
GWLight GWLightTable[GWMAXLIGHTS];
// Lives outside the light table, so it has no handle, and GWLightCreateAmbient gives it no frame.
RpLight *GWAmbientLight = nullptr;

namespace {

// Handle of the selected table camera. It is -1 when none is selected, for instance after
// destroyCamera has fallen back to GWMainCamera.
GWCamId currentCamera = -1;
// One value for the whole table: the size last passed to GWCamSetViewWindow, whichever camera it
// was for.
RwReal viewWindowSize = 0.0f;

// The range test comes before the indexing, so a handle of any value may be passed. A bad handle
// and a free slot both give null, which leaves callers a single test to make.
RwCamera *usedCamera(GWCamId camera) {
    if (camera < 0 || camera >= GWMAXCAMERAS) return nullptr;
    return GWCameraTable[camera].camera;
}

RwFrame *cameraFrame(GWCamId camera) {
    RwCamera *used = usedCamera(camera);
    return used != nullptr ? RwCameraGetFrame(used) : nullptr;
}

RpLight *usedLight(GWLightId light) {
    if (light < 0 || light >= GWMAXLIGHTS) return nullptr;
    return GWLightTable[light].light;
}

RwFrame *lightFrame(GWLightId light) {
    RpLight *used = usedLight(light);
    return used != nullptr ? RpLightGetFrame(used) : nullptr;
}

// The frame of an object's clump, null for a bad or free handle.
RwFrame *objectFrame(GWObjId object) {
    RpClump *clump = GWObjGetClump(object);
    return clump != nullptr ? RpClumpGetFrame(clump) : nullptr;
}

// Maps 0..255 onto 0..1, so 255 gives 1.0 and 51 gives 0.2.
RwRGBAReal realColour(RwUInt8 red, RwUInt8 green, RwUInt8 blue, RwUInt8 alpha) {
    return {red / 255.0f, green / 255.0f, blue / 255.0f, alpha / 255.0f};
}

enum Axis { X, Y, Z };

// The camera's matrix becomes a translation with one coordinate replaced,
// written without the frame being flagged.
void setCameraCoordinate(GWCamId camera, Axis axis, RwReal value) {
    RwFrame *frame = cameraFrame(camera);
    if (frame == nullptr) return;
    RwMatrix *matrix = RwFrameGetMatrix(frame);
    // Only the chosen coordinate is measured from the origin; the other two keep what the matrix
    // holds. With the origin at (10, 0, 0) and the camera at (12, 3, 4), setting X to 5 gives (15,
    // 3, 4).
    RwV3d origin = _gwWorldOrigin();
    RwV3d pos = matrix->pos;
    if (axis == X) pos.x = origin.x + value;
    if (axis == Y) pos.y = origin.y + value;
    if (axis == Z) pos.z = origin.z + value;
    // Replacing the whole matrix drops the camera's rotation too, so a rotation has to be set
    // after the position.
    RwMatrixTranslate(matrix, &pos, rwCOMBINEOPREPLACE);
}

// Combined after the existing transform, so the move runs along the parent's axes however the
// frame is turned.
void translateFrame(RwFrame *frame, const RwV3d &move) {
    if (frame != nullptr) RwFrameTranslate(frame, &move, rwCOMBINEOPAFTER);
}

// Combined before the existing transform, so the frame turns about its own axes and its position
// stays. The angle is in degrees, as RwFrameRotate takes it.
void rotateFrame(RwFrame *frame, const RwV3d &axis, RwReal angle) {
    if (frame != nullptr) RwFrameRotate(frame, &axis, angle, rwCOMBINEOPBEFORE);
}

// Takes the lowest free slot and returns its index, or -1 when the table is full or an allocation
// fails. The slot is filled last, so a failure leaves the table as it was.
GWLightId createLight(RwInt32 type) {
    for (GWLightId slot = 0; slot < GWMAXLIGHTS; slot++) {
        if (GWLightTable[slot].light != nullptr) continue;
        RpLight *light = RpLightCreate(type);
        if (light == nullptr) return -1;
        RwFrame *frame = RwFrameCreate();
        if (frame == nullptr) {
            RpLightDestroy(light);
            return -1;
        }
        RwV3d origin = _gwWorldOrigin();
        _gwFramePlace(frame, &origin);
        RpLightSetFrame(light, frame);
        // A directional light has no reach to set and keeps the flags RpLightCreate gave it.
        if (type == rpLIGHTPOINT) {
            RpLightSetRadius(light, 8.0f);
            RpLightSetFlags(light, rpLIGHTLIGHTATOMICS | rpLIGHTLIGHTWORLD);
        }
        GWLightTable[slot].light = light;
        return slot;
    }
    return -1;
}

// Takes the light out of its world and destroys it with its frame.
void destroyLight(RpLight *light) {
    // Asks the light for its world instead of using GWWorld, so a light that was never added is
    // simply not removed from anything.
    RpWorld *world = RpLightGetWorld(light);
    if (world != nullptr) RpWorldRemoveLight(world, light);
    RwFrame *frame = RpLightGetFrame(light);
    // The ambient light comes through here without a frame.
    if (frame != nullptr) {
        // Detached first, so that the light does not refer to a destroyed frame while it is itself
        // being destroyed.
        RpLightSetFrame(light, nullptr);
        RwFrameDestroy(frame);
    }
    RpLightDestroy(light);
}

// Takes the camera out of its world and destroys it with its frame and
// rasters; a current camera hands over to the main camera.
void destroyCamera(GWCamId slot) {
    // Expects a slot in range that holds a camera; the callers test this before the call.
    RwCamera *camera = GWCameraTable[slot].camera;
    RpWorld *world = RwCameraGetWorld(camera);
    if (world != nullptr) RpWorldRemoveCamera(world, camera);
    RsCameraDestroy(camera);
    GWCameraTable[slot].camera = nullptr;
    // Only the address matters here, the camera itself is gone. Without the handover
    // RsCurrentCamera would keep pointing at it.
    if (RsCurrentCamera == camera) {
        RsCurrentCamera = GWMainCamera;
        currentCamera = -1;
    }
}

}  // namespace

// ---- Cameras ------------------------------------------------------------------------

GWCamId GWCamCreate(void) {
    // A world is required because the new camera is placed at its middle.
    if (GWWorld == nullptr) return -1;
    for (GWCamId slot = 0; slot < GWMAXCAMERAS; slot++) {
        if (GWCameraTable[slot].camera != nullptr) continue;
        RwCamera *camera = RsCameraCreate(RsGlobal.width, RsGlobal.height, TRUE);
        if (camera == nullptr) return -1;
        RwCameraSetFarClipPlane(camera, 200.0f);
        RwCameraSetNearClipPlane(camera, 0.1f);
        // Has to be stored before GWCamCentre, which finds the camera through its handle.
        GWCameraTable[slot].camera = camera;
        GWCamCentre(slot);
        return slot;
    }
    return -1;
}

void GWCamDestroy(GWCamId camera) {
    if (usedCamera(camera) != nullptr) destroyCamera(camera);
}

// Places the camera halfway between the corners of the world's box: corners (-10, 0, -10) and (30,
// 20, 10) give (10, 10, 0). Returns FALSE without a world.
RwBool GWCamCentre(GWCamId camera) {
    RwFrame *frame = cameraFrame(camera);
    if (frame == nullptr || GWWorld == nullptr) return FALSE;
    const RwBBox *box = RpWorldGetBBox(GWWorld);
    RwV3d centre;
    RwV3dAdd(&centre, &box->sup, &box->inf);
    RwV3dScale(&centre, &centre, 0.5f);
    _gwFramePlace(frame, &centre);
    return TRUE;
}

// Rebuilds the rasters at the present RsGlobal size and moves the camera back to the middle of the
// world. FALSE can also come from that last step: with no world the rasters are new but the camera
// has not been centred.
RwBool GWCamResize(GWCamId camera) {
    RwCamera *used = usedCamera(camera);
    if (used == nullptr) return FALSE;
    // Both old raster pairs go: the depth raster is made anew as well.
    _rsCameraDropParts(used);
    if (!_rsCameraMakeParts(used, RsGlobal.width, RsGlobal.height, TRUE)) return FALSE;
    return GWCamCentre(camera);
}

void GWCamAddToWorld(GWCamId camera) {
    RwCamera *used = usedCamera(camera);
    if (used != nullptr && GWWorld != nullptr) RpWorldAddCamera(GWWorld, used);
}

// A bad handle leaves the earlier selection in force. The handle and the pointer are set together
// so that GWCamGetCurrent agrees with RsCurrentCamera.
void GWCamSelect(GWCamId camera) {
    RwCamera *used = usedCamera(camera);
    if (used == nullptr) return;
    currentCamera = camera;
    RsCurrentCamera = used;
}

GWCamId GWCamGetCurrent(void) { return currentCamera; }

void GWCamSetX(GWCamId camera, RwReal x) { setCameraCoordinate(camera, X, x); }
void GWCamSetY(GWCamId camera, RwReal y) { setCameraCoordinate(camera, Y, y); }
void GWCamSetZ(GWCamId camera, RwReal z) { setCameraCoordinate(camera, Z, z); }

void GWCamTranslateX(GWCamId camera, RwReal distance) { translateFrame(cameraFrame(camera), {distance, 0.0f, 0.0f}); }
void GWCamTranslateY(GWCamId camera, RwReal distance) { translateFrame(cameraFrame(camera), {0.0f, distance, 0.0f}); }
void GWCamTranslateZ(GWCamId camera, RwReal distance) { translateFrame(cameraFrame(camera), {0.0f, 0.0f, distance}); }

void GWCamRotateX(GWCamId camera, RwReal angle) { rotateFrame(cameraFrame(camera), _gwXAxis, angle); }
void GWCamRotateY(GWCamId camera, RwReal angle) { rotateFrame(cameraFrame(camera), _gwYAxis, angle); }
void GWCamRotateZ(GWCamId camera, RwReal angle) { rotateFrame(cameraFrame(camera), _gwZAxis, angle); }

// Sets the orientation outright instead of adding to it: the combined X, Y and Z turns overwrite
// the three axes, and the position is untouched. As in setCameraCoordinate, the frame is not
// flagged as changed.
void GWCamSetRotation(GWCamId camera, RwReal angleX, RwReal angleY, RwReal angleZ) {
    RwFrame *frame = cameraFrame(camera);
    if (frame == nullptr) return;
    Matrix44 x, y, z, xy, xyz;
    GWMat44RotX(&x, angleX);
    GWMat44RotY(&y, angleY);
    GWMat44RotZ(&z, angleZ);
    GWMat44Mul(&xy, &x, &y);
    GWMat44Mul(&xyz, &xy, &z);
    RwMatrix *matrix = RwFrameGetMatrix(frame);
    // Matrix44 is read as rows of four, so elements 3, 7 and 11 are passed over.
    matrix->right = {xyz.m[0], xyz.m[1], xyz.m[2]};
    matrix->up = {xyz.m[4], xyz.m[5], xyz.m[6]};
    matrix->at = {xyz.m[8], xyz.m[9], xyz.m[10]};
    // RenderWare may skip the arithmetic for a matrix flagged as identity, which would lose the
    // axes just written.
    matrix->flags &= ~rwMATRIXFLAGIDENTITY;
}

// The object handle is stored unchecked and looked up anew in each GWAttachUpdate; nothing moves
// before that runs.
void GWCamAttach(GWCamId camera, GWObjId object) {
    if (usedCamera(camera) == nullptr) return;
    GWCameraTable[camera].attached = 1;
    GWCameraTable[camera].object = object;
}

// Distance from the object along the camera's own z axis, used only while the camera is attached.
// A negative value sets the camera back behind the object.
void GWCamSetAttachOffset(GWCamId camera, RwReal offset) {
    if (usedCamera(camera) != nullptr) GWCameraTable[camera].attachOffset = offset;
}

// The same size serves for width and height, so the window is square whatever the shape of the
// raster.
void GWCamSetViewWindow(GWCamId camera, RwReal size) {
    RwCamera *used = usedCamera(camera);
    if (used == nullptr) return;
    viewWindowSize = size;
    RwV2d window = {size, size};
    RwCameraSetViewWindow(used, &window);
}

RwReal GWCamGetViewWindow(void) { return viewWindowSize; }

// Takes no camera, since the colour is one global value.
void GWCamSetClearColour(RwUInt8 red, RwUInt8 green, RwUInt8 blue, RwUInt8 alpha) {
    GWClearColour = {red, green, blue, alpha};
}

// ---- Lights ------------------------------------------------------------------------

GWLightId GWLightCreateDirectional(void) { return createLight(rpLIGHTDIRECTIONAL); }
GWLightId GWLightCreatePoint(void) { return createLight(rpLIGHTPOINT); }

void GWLightSetRadius(GWLightId light, RwReal radius) {
    RpLight *used = usedLight(light);
    if (used != nullptr) RpLightSetRadius(used, radius);
}

// Coordinates count from the world's origin: with the origin at (10, 0, 0), an x of 5 places the
// light at 15.
void GWLightSetPos(GWLightId light, RwReal x, RwReal y, RwReal z) {
    RwFrame *frame = lightFrame(light);
    if (frame == nullptr) return;
    RwV3d origin = _gwWorldOrigin();
    RwV3d pos = {origin.x + x, origin.y + y, origin.z + z};
    _gwFramePlace(frame, &pos);
    RpLightSetFrame(GWLightTable[light].light, frame);
}

void GWLightAddToWorld(GWLightId light) {
    RpLight *used = usedLight(light);
    if (used != nullptr && GWWorld != nullptr) RpWorldAddLight(GWWorld, used);
}

// The same as GWLightAddToWorld. Binding a light to an object is the work of GWLightAttach.
void GWLightAttachToWorld(GWLightId light) { GWLightAddToWorld(light); }

void GWLightRemoveFromWorld(GWLightId light) {
    RpLight *used = usedLight(light);
    if (used != nullptr && GWWorld != nullptr) RpWorldRemoveLight(GWWorld, used);
}

void GWLightDestroy(GWLightId light) {
    RpLight *used = usedLight(light);
    if (used == nullptr) return;
    destroyLight(used);
    // Frees the slot; destroyLight gets only the pointer and cannot clear the table.
    GWLightTable[light].light = nullptr;
}

void GWLightSetColour(GWLightId light, RwUInt8 red, RwUInt8 green, RwUInt8 blue, RwUInt8 alpha) {
    RpLight *used = usedLight(light);
    if (used == nullptr) return;
    RwRGBAReal colour = realColour(red, green, blue, alpha);
    RpLightSetColor(used, &colour);
}

void GWLightRotateX(GWLightId light, RwReal angle) { rotateFrame(lightFrame(light), _gwXAxis, angle); }
void GWLightRotateY(GWLightId light, RwReal angle) { rotateFrame(lightFrame(light), _gwYAxis, angle); }
void GWLightRotateZ(GWLightId light, RwReal angle) { rotateFrame(lightFrame(light), _gwZAxis, angle); }

void GWLightAttach(GWLightId light, GWObjId object) {
    if (usedLight(light) == nullptr) return;
    GWLightTable[light].attached = 1;
    GWLightTable[light].object = object;
}

void GWLightCreateAmbient(void) {
    RpLight *light = RpLightCreate(rpLIGHTAMBIENT);
    if (light == nullptr) return;
    // The old light goes only once the new one exists, so a failed creation keeps the ambient
    // light there was.
    _gwAmbientLightDestroy();
    GWAmbientLight = light;
    RpLightSetFlags(light, rpLIGHTLIGHTATOMICS | rpLIGHTLIGHTWORLD);
    RwRGBAReal grey = {0.25f, 0.25f, 0.25f, 1.0f};
    RpLightSetColor(light, &grey);
    if (GWWorld != nullptr) RpWorldAddLight(GWWorld, light);
}

void GWLightSetAmbientColour(RwUInt8 red, RwUInt8 green, RwUInt8 blue, RwUInt8 alpha) {
    if (GWAmbientLight == nullptr) return;
    // The factor is 1/255, so 255 comes out as about 1.0.
    RwRGBAReal colour = {red * 0.003921569f, green * 0.003921569f, blue * 0.003921569f,
                         alpha * 0.003921569f};
    RpLightSetColor(GWAmbientLight, &colour);
}

void GWLightRemoveAmbient(void) {
    if (GWAmbientLight == nullptr) return;
    RpWorld *world = RpLightGetWorld(GWAmbientLight);
    if (world != nullptr) RpWorldRemoveLight(world, GWAmbientLight);
    GWAmbientLight = nullptr;
}

// ---- Attachments -----------------------------------------------------------------

void GWAttachUpdate(void) {
    for (GWLight &light : GWLightTable) {
        if (light.light == nullptr || !light.attached) continue;
        RwFrame *target = objectFrame(light.object);
        RwFrame *frame = RpLightGetFrame(light.light);
        // A missing object leaves the light where it is and keeps the attachment, so the light
        // follows again if the handle becomes valid.
        if (target == nullptr || frame == nullptr) continue;
        _gwFramePlace(frame, &RwFrameGetMatrix(target)->pos);
    }
    for (GWCamera &camera : GWCameraTable) {
        if (camera.camera == nullptr || !camera.attached) continue;
        RwFrame *target = objectFrame(camera.object);
        RwFrame *frame = RwCameraGetFrame(camera.camera);
        if (target == nullptr || frame == nullptr) continue;
        RwMatrix *matrix = RwFrameGetMatrix(frame);
        // The camera goes to the object's position first, so that the transform below measures the
        // offset from there along the camera's own axes. With the object at (5, 0, 0), an unturned
        // camera and an offset of -10, the result is (5, 0, -10).
        matrix->pos = RwFrameGetMatrix(target)->pos;
        RwV3d offset = {0.0f, 0.0f, camera.attachOffset};
        RwV3d pos;
        RwV3dTransformPoints(&pos, &offset, 1, matrix);
        matrix->pos = pos;
        // The position was written straight into the matrix, so RenderWare has to be told that the
        // frame changed.
        RwFrameUpdateObjects(frame);
    }
}

// ---- Table life --------------------------------------------------------------------

void _gwCameraTablesReset(void) {
    // Forgets the pointers without destroying anything; cameras and lights that are still alive
    // must go through the destroy functions first.
    for (GWCamera &camera : GWCameraTable) camera.camera = nullptr;
    for (GWLight &light : GWLightTable) {
        light.light = nullptr;
        light.attached = 0;
    }
    currentCamera = -1;
    RsCurrentCamera = GWMainCamera;
}

void _gwCameraTablesDestroyCameras(void) {
    for (GWCamId slot = 0; slot < GWMAXCAMERAS; slot++) {
        // destroyCamera empties the slot itself, unlike destroyLight in the next function.
        if (GWCameraTable[slot].camera != nullptr) destroyCamera(slot);
    }
}

void _gwCameraTablesDestroyLights(void) {
    for (GWLight &light : GWLightTable) {
        if (light.light == nullptr) continue;
        destroyLight(light.light);
        light.light = nullptr;
    }
}

void _gwAmbientLightDestroy(void) {
    if (GWAmbientLight == nullptr) return;
    destroyLight(GWAmbientLight);
    GWAmbientLight = nullptr;
}

// Goes further than _gwCameraTablesReset by also clearing attachments, offsets, the view window
// size and the ambient light. It destroys nothing either.
void _gwCameraStateReset(void) {
    for (GWCamera &camera : GWCameraTable) camera = {nullptr, 0, 0, 0.0f};
    for (GWLight &light : GWLightTable) light = {nullptr, 0, 0};
    currentCamera = -1;
    viewWindowSize = 0.0f;
    GWAmbientLight = nullptr;
}
