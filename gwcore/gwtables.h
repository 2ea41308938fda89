// What the model, object, camera and light tables share inside the library.
#pragma once

#include "gwcore.h"

// Empties the camera and light slots and the lights' attach flags; the
// main camera becomes current with handle -1.
void _gwCameraTablesReset(void);
// Takes out and destroys every camera / light of the tables, emptying
// their slots.
void _gwCameraTablesDestroyCameras(void);
void _gwCameraTablesDestroyLights(void);
// The ambient light out of the world and destroyed.
void _gwAmbientLightDestroy(void);
// The model and object tables back to program start, motion included.
void _gwModelStateReset(void);
// The stored view-window size and the clear colour back to program start.
void _gwCameraStateReset(void);

// The world's origin, (0, 0, 0) without a world.
RwV3d _gwWorldOrigin(void);
// The frame becomes a translation to `pos` alone.
void _gwFramePlace(RwFrame *frame, const RwV3d *pos);

// A raster of size 0 x 0 of `type` hung as a sub-raster over a width x
// height parent of its own; null (with what it made destroyed) on failure.
RwRaster *_rsRasterPairCreate(RwInt32 width, RwInt32 height, RwInt32 type);
// Destroys such a raster and its parent; null: nothing.
void _rsRasterPairDestroy(RwRaster *raster);
// Gives the camera a frame and a width x height raster pair (and a depth
// pair with `zBuffer`); FALSE when one is missing (what was made stays).
RwBool _rsCameraMakeParts(RwCamera *camera, RwInt32 width, RwInt32 height, RwBool zBuffer);
// Destroys the camera's frame and both raster pairs, leaving it without.
void _rsCameraDropParts(RwCamera *camera);

// The unit axes that rotations turn about.
extern const RwV3d _gwXAxis, _gwYAxis, _gwZAxis;
