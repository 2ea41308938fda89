// Lights: frame-attached light sources of five kinds (directional and
// ambient light the whole world; point, spot and soft spot lights reach
// the sectors within their radius), the light module and the light chunk
// (0x12).
//
// Every public operation below except the plugin registrations and
// RpLightGetPluginOffset fails with E_RW_PLUGINNOTINIT while the light
// module is closed and with E_RW_NULLP for a null light, colour or stream,
// returning null, FALSE, 0, 0.0 or -1 as its comment says.
#pragma once

#include "rpgeometry.h"
#include "rwcolour.h"
#include "rwframe.h"
#include "rwmatrix.h"

// The light module as the world plugin registers it with the engine.
#define rpLIGHTMODULEID 0x505

// Light types (the RwObject sub-type byte): below 128 global, from 128 up
// local.
enum RpLightType : RwInt32 {
    rpNALIGHTTYPE = 0,
    rpLIGHTDIRECTIONAL = 1,
    rpLIGHTAMBIENT = 2,
    rpLIGHTPOINT = 0x80,
    rpLIGHTSPOT = 0x81,
    rpLIGHTSPOTSOFT = 0x82
};

// The first type code of local lights.
#define rpLIGHTPOSITIONINGSTART 0x80

// Light flags (the RwObject flags byte).
enum RpLightFlag : RwUInt32 {
    rpLIGHTLIGHTATOMICS = 0x01,
    rpLIGHTLIGHTWORLD = 0x02
};

typedef struct RpLight RpLight;

// Adds one light's contribution: (pipe data of the atomic or sector being
// lit, light, inverse LTM of the atomic's frame or null, inverse scale,
// surface properties).
typedef void (*RpLightApplyFn)(void *pipeData, const RpLight *light, const RwMatrix *inverseLTM,
                               RwReal inverseScale, const RwSurfaceProperties *surfaceProps);

struct RpLight {
    // Type rwLIGHT; sub-type the light type; flags RpLightFlag; private
    // flags 1 while red, green and blue are equal (the grey flag).
    RwObjectHasFrame object;
    RpLightApplyFn applyLight;  // installed by the world pipelines at creation
    RwReal radius;              // never negative
    RwRGBAReal color;
    RwReal cone;                // tangent of the cone angle
    RwLinkList sectorTies;      // ties to the world sectors a local light reaches
    RwLLLink inWorldLink;       // place in its world's light list; null links while in none
    RwUInt16 lightFrame;        // the engine's light counter when last applied to an atomic
    RwUInt8 state;              // advanced by every setter
    // Light plugin data follows.
};

// The light module's globals in the engine instance.
typedef struct rpLightGlobals {
    RwFreeList *lightFreeList;  // 20 a block
} rpLightGlobals;

#define rpLIGHTGLOBALSSIZE ((RwInt32)sizeof(rpLightGlobals))

// Engine module open: records the offset and creates the free list; null
// when it cannot. Close destroys every light still alive and the free
// list. Both return `instance` otherwise.
void *_rpLightOpen(void *instance, RwInt32 offset, RwInt32 size);
void *_rpLightClose(void *instance, RwInt32 offset, RwInt32 size);

// A light of `type`: flags 3, white (grey), radius 0, cone 0, no frame,
// state 1, its apply function installed. Null: E_RW_BADPARAM ("Invalid
// light type") for a type the world pipelines cannot apply, or no record.
RpLight *RpLightCreate(RwInt32 type);

// Destroys the plugin data, leaves the frame and frees the light. TRUE.
RwBool RpLightDestroy(RpLight *light);

// The default sync callback: does nothing, returns `object`.
RwObjectHasFrame *_rpLightSync(RwObjectHasFrame *object);

RwUInt8 RpLightGetState(const RpLight *light);  // 0 on failure

// Stores the radius and queues the frame so that the light's ties follow.
// Returns `light`; null, unchanged, with E_RW_BADPARAM ("Negative radius")
// for a radius below 0 or not a number.
RpLight *RpLightSetRadius(RpLight *light, RwReal radius);
RwReal RpLightGetRadius(const RpLight *light);  // 0.0 on failure

// Copies all four channels and sets the grey flag when red, green and
// blue are equal. Returns `light`.
RpLight *RpLightSetColor(RpLight *light, const RwRGBAReal *color);
const RwRGBAReal *RpLightGetColor(const RpLight *light);

// Stores tan(angle) (radians) / returns atan of what is stored.
RpLight *RpLightSetConeAngle(RpLight *light, RwReal angle);
RwReal RpLightGetConeAngle(const RpLight *light);  // 0.0 on failure

// Stores the low 8 bits. Returns `light`.
RpLight *RpLightSetFlags(RpLight *light, RwUInt32 flags);
RwUInt32 RpLightGetFlags(const RpLight *light);  // 0 on failure

// Hangs the light on `frame` (null: none). Returns `light`.
RpLight *RpLightSetFrame(RpLight *light, RwFrame *frame);
RwFrame *RpLightGetFrame(const RpLight *light);

RwInt32 RpLightGetType(const RpLight *light);  // rpNALIGHTTYPE on failure

// Plugin registry of lights, as the geometry's (rpgeometry.h); the stream
// registration refuses a missing callback with E_RW_NULLP.
RwInt32 RpLightRegisterPlugin(RwInt32 size, RwInt32 pluginID, RwPluginConstructorFn constructCB,
                              RwPluginDestructorFn destructCB, RwPluginCopyFn copyCB);
RwInt32 RpLightRegisterPluginStream(RwInt32 pluginID, RwPluginStreamReadFn readCB,
                                    RwPluginStreamWriteFn writeCB,
                                    RwPluginStreamGetSizeFn getSizeCB);
RwInt32 RpLightGetPluginOffset(RwInt32 pluginID);
RwBool RpLightValidatePlugins(const RpLight *light);

// Body length of the light chunk: the struct chunk and the extension chunk
// with their headers; 0 on failure.
RwUInt32 RpLightStreamGetSize(const RpLight *light);

// Writes the light chunk, header included. Returns `light`; null as soon as
// a write fails.
const RpLight *RpLightStreamWrite(const RpLight *light, RwStream *stream);

// Reads a light chunk body (the caller has read its header): a new light,
// or null with nothing kept: a missing or short chunk, a struct of another
// version (E_RW_BADVERSION), an unknown type (E_RW_BADPARAM), a negative or
// NaN radius (E_RW_BADPARAM), or unreadable plugin data. A longer struct is
// read up to its known size and the rest passed over.
RpLight *RpLightStreamRead(RwStream *stream);
