// The end of a match and its framing: the weight that crushes the loser,
// the winner's confetti and the full-screen fade.
#pragma once

#include <array>
#include <cstdint>

#include "gw2d.h"
#include "gwcore.h"

// ---- Crush ---------------------------------------------------------------------

typedef struct CrushStateType {
    GWObjId handle;   // the weight, -1 none
    float x, y, z;    // y is its height
    uint8_t state;    // 0 idle, 1 falling, 2 landed
    uint8_t victim;
} CrushStateType;

extern CrushStateType Crush;

// 1 when the weight was made.
uint32_t CrushCreate(void);
void CrushDestroy(void);
void CrushReset(void);
void CrushStart(uint8_t player);
// 1 once the weight has landed.
uint32_t CrushUpdate(void);
float CrushGetHeight(void);

// ---- Confetti ------------------------------------------------------------------

#define CONFETTISLOTS 100

typedef struct ConfettiPiece {
    uint32_t inUse;
    int32_t next;
    int32_t prev;
    GWSprId handle;
    uint32_t texChoice;
    float drift;
    float fallSpeed;
    float baseX;
    float baseY;
    float swayX;
    float swayY;
    float swayPhase;
    float pulsePhase;
    float swayAmpX;
    float swayAmpY;
    float widthBase;
    float heightBase;
    float widthAmp;
    float heightAmp;
    float spinSpeed;
    float spinAngle;
    uint32_t spinDir;
} ConfettiPiece;

extern ConfettiPiece Confetti[CONFETTISLOTS];
extern int32_t ConfettiLiveHead, ConfettiLiveTail, ConfettiFreeHead, ConfettiFreeTail;
extern uint8_t ConfettiMode;      // 0 tapes, 1 stars
extern uint32_t ConfettiReady;
extern uint32_t ConfettiSpawning;
// Start positions across the screen, taken in turn by FxXIndex.
extern const std::array<float, 256> ConfettiStartX;

void ConfettiInit(uint8_t mode);
void ConfettiOn(void);
void ConfettiOff(void);
void ConfettiUpdate(void);
void ConfettiClear(void);
int32_t ConfettiAlloc(void);
void ConfettiFree(int32_t slot);
// The generator's step of the confetti; its new state.
uint32_t ConfettiNextRandom(void);

// ---- Fade ----------------------------------------------------------------------

extern GWSprId FadeScreenSprite;

// 0 fade in the black sprite (made once), 1 black clears, 2 to black,
// 3 dim, 4 undim; others nothing.
void FadeScreen(uint8_t command);
