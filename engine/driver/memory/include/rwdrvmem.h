// The memory driver: a display driver that keeps rasters in main memory and
// shows nothing, for programs and tests that run the engine without a
// display. It answers the device requests and standard functions as a
// display driver does, and can log its calls and be told to decline chosen
// ones.
#pragma once

#include "rwcore.h"

// Plugin id of the driver's per-raster data.
#define rwID_MEMDRIVER 0x40C

// Texture memory and largest texture side the driver reports.
#define rwMEMDRIVERTEXMEMSIZE (64 << 20)
#define rwMEMDRIVERMAXTEXTURESIZE 2048

// The name of the driver's one sub-system.
#define rwMEMDRIVERSUBSYSTEMNAME "Main memory rasters"

// What a logged call was.
enum RwMemDriverCallKind : RwInt32 {
    rwMEMDRIVERREQUEST = 1,   // a system request; code = request code
    rwMEMDRIVERSTANDARD = 2   // a standard function; code = its id
};

// Receives every system request and every call of an implemented standard
// function after it ran, with the driver's answer.
typedef void (*RwMemDriverLogFn)(RwMemDriverCallKind kind, RwInt32 code, RwBool result,
                                 void *data);

// Installs the log (null: none); `data` is handed to every call.
void _rwMemDriverSetLog(RwMemDriverLogFn log, void *data);

// From now on the driver declines every request whose bit (1 << code) is
// set in `mask`, without carrying it out; 0 declines none.
void _rwMemDriverFailRequests(RwUInt32 mask);

// Most video modes the driver can be told to offer.
#define rwMEMDRIVERMAXVIDEOMODES 32

// From now on the driver offers `count` (1..32) copies of `modes` as its
// video modes, flags bit 0 marking full-screen ones, and keeps its current
// mode when it is still one of them, else takes mode 0; null `modes`
// brings back the three windowed modes 640 x 480, 800 x 600 and
// 1024 x 768 (32 bits) it offers at program start. FALSE, nothing
// changed, for a count outside 1..32.
RwBool _rwMemDriverSetVideoModes(const RwVideoMode *modes, RwInt32 count);

// Likewise for the standard functions it implements, by id.
void _rwMemDriverFailStandards(RwUInt32 mask);
