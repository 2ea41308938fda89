// Screen elements that the front-end screens share: the full-screen wipe
// every screen change goes through, the two swinging selector glyphs, the
// two-digit countdown, the control legend at the foot of the screen and
// the bouncing balls of the credits screen. Coordinates are fractions of
// the screen (y up); times are seconds of FrameTime.
#pragma once

#include "gw2d.h"
#include "gwcore.h"

// ---- Wipe ---------------------------------------------------------------------

typedef struct FeWipeState {
    GWSprId picture;   // "KZWipe24" framing the open window; -1 when none
    GWSprId quads[4];  // black: left, right, bottom, top
    RwReal progress;   // 1 fully open, 0 fully black
    RwUInt8 mode;      // 1 closing, 2 opening, 3 open and idle
} FeWipeState;

extern FeWipeState FeWipe;
// 1 when the last closing or opening has finished.
extern RwUInt32 FeWipeDone;

void FeWipeInit(void);
// Starts closing from fully open and clears menu flags 0 to 5.
void FeWipeClose(void);
// Starts opening from fully closed: the screen it opens is new, with no
// menu flag pending and no key taken until it has been drawn
// (FeScreenBuilt).
void FeWipeOpen(void);
void FeWipeUpdate(void);
void FeWipeFree(void);

// ---- Selector -------------------------------------------------------------------

typedef struct FeSelectorState {
    GWSprId sprites[2];   // left (mirrored), right; -1 when none
    RwReal angle;         // degrees
    RwUInt32 direction;   // 1 increasing
} FeSelectorState;

extern FeSelectorState FeSelector;

void FeSelectorCreate(RwReal x0, RwReal x1, RwReal y);
void FeSelectorMove(RwReal x0, RwReal x1, RwReal y);
// Swings between -20 and 20 degrees at 120 degrees a second.
void FeSelectorUpdate(void);
void FeSelectorFree(void);

// ---- Countdown ------------------------------------------------------------------

enum FeCountdownCommand : RwUInt8 {
    FECOUNT_CREATE = 0,
    FECOUNT_SET = 1,
    FECOUNT_TICK = 2,
    FECOUNT_QUERY = 3,
    FECOUNT_FREE = 4
};

typedef struct FeCountdownState {
    GWSprId digits[2];  // tens, units
    RwReal value;       // seconds
    RwUInt32 running;
} FeCountdownState;

extern FeCountdownState FeCountdownData;

// The integer part of the value; a query at exactly 0 answers 1.
RwUInt8 FeCountdown(RwUInt8 command, RwUInt8 value);

// ---- Legend ---------------------------------------------------------------------

enum FeLegendCommand : RwUInt8 { FELEGEND_CREATE = 0, FELEGEND_UPDATE = 1, FELEGEND_FREE = 3 };

typedef struct FeLegendState {
    GWSprId glyphs[5];  // shown by mask bits 2, 4, 8, 16, 32
    RwInt32 texts[2];   // shown by mask bits 64 and 128
    RwUInt32 created;
    RwUInt8 previousMask;
} FeLegendState;

extern FeLegendState FeLegendData;

void FeLegend(RwUInt8 command, RwUInt8 mask);

// ---- Bouncers -------------------------------------------------------------------

#define FEBOUNCERS 40

typedef struct FeBouncer {
    RwUInt32 inUse;
    RwInt32 next, previous;  // -1 none
    GWSprId sprite;
    RwReal x, y;
    RwReal vx, vy;           // per second
    RwUInt8 step;            // colour and size 0..7
    RwUInt8 shownStep;
} FeBouncer;

typedef struct FeBouncerLists {
    FeBouncer slots[FEBOUNCERS];
    RwInt32 freeHead, freeTail;
    RwInt32 liveHead, liveTail;
} FeBouncerLists;

extern FeBouncerLists FeBouncers;

void FeBouncerInit(void);
// A free slot, in use and at the live tail; -1 when none is free.
RwInt32 FeBouncerAlloc(void);
void FeBouncerFree(RwInt32 slot);
void FeBouncerSpawn(void);
void FeBouncerUpdate(void);
void FeBouncerFreeAll(void);
