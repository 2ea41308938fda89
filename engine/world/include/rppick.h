// Picking: the atomic under a pixel of a camera's view, and the atomic a
// line meets first. The picking module (0x50C, no globals).
//
// Operations fail with E_RW_PLUGINNOTINIT while the module is closed and
// with E_RW_NULLP for a null argument, answering null.
#pragma once

#include "rpcollision.h"

#define rpPICKMODULEID 0x50C

// The pick query's record: the closest atomic so far (null while none), its
// distance as the atomic query reported it, and the sector it was met in.
typedef struct rpPickData {
    RpAtomic *atomic;
    RwReal distance;
    RpWorldSector *sector;
} rpPickData;

// Engine module open and close: count the module open and closed. Both
// return `instance`.
void *_rpPickOpen(void *instance, RwInt32 offset, RwInt32 size);
void *_rpPickClose(void *instance, RwInt32 offset, RwInt32 size);

// The module's instance count (0 while closed).
RwInt32 _rpPickGetNumInstances(void);

// Clears the record: no atomic, distance 0, no sector.
void _rpPickDataReset(rpPickData *pickData);

// The atomic query callback of the pick: keeps the closest atomic (the
// earlier one at equal distances) among the hits of the first sector that
// reports one, and ends the query when another sector reports a hit. The
// atomic to go on; null to stop (also E_RW_NULLP for a null atomic or
// data).
RpAtomic *_rwTestAtomicForCloseness(RpIntersection *intersection, RpWorldSector *sector,
                                    RpAtomic *atomic, RwReal distance, void *data);

// The collidable atomic of the world whose bounding sphere `line` meets
// closest to its start, among those of the first sector the query meets a
// hit in. Null when none is met or the query fails.
RpAtomic *RpWorldPickAtomicOnLine(RpWorld *world, const RwLine *line);

// The line from the near to the far clip plane through `pixel` (raster
// coordinates of the camera's frame buffer: x from 0 at the left to its
// width, y from 0 at the top to its height), from the camera's frustum
// corners as its last sync left them. The camera; null, `line` untouched,
// with E_RW_NULLP also for a camera without a frame buffer or with one of
// no width or height.
RwCamera *RwCameraCalcPixelRay(const RwCamera *camera, RwLine *line, const RwV2d *pixel);

// The atomic RpWorldPickAtomicOnLine finds on the pixel's line in the
// camera's world; null for a camera in no world (without an error).
RpAtomic *RwCameraPickAtomicOnPixel(const RwCamera *camera, const RwV2d *pixel);
