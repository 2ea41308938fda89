// The 2D decoration of two courts, drawn in the overlay: court 1's backdrop
// of four drifting layers behind the world with a sprite that crosses the
// sky now and then, and court 3's falling snow from a pool of particles.
// Positions and sizes are fractions of the screen.
#pragma once

#include <array>
#include <cstdint>

#include "gw2d.h"

#define BACKDROPLAYERS 4
#define SNOWSLOTS 100
#define SNOWSTARTCOUNT 256

typedef struct BackdropLayer {
    float phaseX, phaseY;  // 0..1
    float x, y;
    GWSprId sprite;
    GWTexId texture;
} BackdropLayer;

extern BackdropLayer BackdropLayers[BACKDROPLAYERS];
// Subtracted from every layer's y; the match camera sets it.
extern float BackdropScroll;

// The sprite crossing the sky.
extern float FlybyOffset;
extern uint32_t FlybyRight;
extern uint32_t FlybyMoving;
extern float FlybyClock;
extern uint16_t FlybyDraw;
extern float FlybyTilt;
extern uint32_t FlybyTiltUp;
extern GWSprId FlybySprite;
extern GWTexId FlybyTexture;

// Loads the layers' and the flyby's textures and creates their sprites at
// player 0's parallax.
void BackdropCreate(void);
// Releases every sprite and texture the backdrop holds.
void BackdropFree(void);
void BackdropSetScroll(float offset);
// One frame: drift, parallax, scroll, and the flyby's start, crossing and tilt.
void BackdropUpdate(void);

typedef struct SnowParticle {
    uint32_t inUse;
    int32_t next, previous;  // slot links, -1 none
    GWSprId sprite;
    uint32_t kind;           // texture "IG_SNOW1" (0) or "IG_SNOW2" (1)
    float driftX;            // per second
    float fallSpeed;         // per second
    float x, y;
    float sway;
    float swayPhase;         // radians
    float swayAmplitude;
    float size;
    float spinSpeed;         // degrees per second
    float rotation;          // degrees
    uint32_t spinClockwise;
} SnowParticle;

extern SnowParticle SnowParticles[SNOWSLOTS];
extern int32_t SnowFreeHead, SnowFreeTail, SnowLiveHead, SnowLiveTail;
extern uint32_t SnowReady;
extern uint32_t SnowEnabled;
// One start x per particle, taken in turn by FxXIndex.
extern const std::array<float, SNOWSTARTCOUNT> SnowStartX;

// Shared with the confetti: the spawn clock, the random state and the
// start-position counter.
extern float FxSpawnClock;
extern uint32_t FxRandom;
extern uint8_t FxXIndex;

// Every slot free in slot order, the live list empty, the pool ready.
void SnowInit(void);
// Releases every particle's sprite, frees every slot, disables the snow and
// marks the pool not ready.
void SnowFreeAll(void);
void SnowEnable(void);
void SnowDisable(void);
// One frame: a particle every 0.4 s while enabled, then every live one moves;
// those below the screen are given back.
void SnowUpdate(void);
// The free list's head slot, now in use at the live list's tail; -1 when
// none is free.
int32_t SnowAlloc(void);
// Takes an in-use slot off the live list and appends it to the free list.
void SnowRelease(int32_t slot);
