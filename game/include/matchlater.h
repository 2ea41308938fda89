// The parts of the match that the loop, the ball and the players call but
// that are not built yet: the special meter, items, effect objects, the
// match's end and the story's question. Each stands in with the signature its callers use; those the
// phases wait for answer "done" at once, the others do nothing. Calls
// worth checking are kept in a log for the tests.
#pragma once

#include <cstdint>

#include "cpu.h"
#include "grid.h"
#include "matchcam.h"
#include "playermoves.h"
#include "setpieces.h"

// ---- Special meter -----------------------------------------------------------------
void SpecialCreate(void);
void SpecialFree(void);
void SpecialReset(void);
void SpecialUpdate(void);

// ---- Items ------------------------------------------------------------------------------
typedef struct ItemStateType {
    uint8_t heldItem;     // 0..13, 255 none
    uint32_t rouletteOn;
} ItemStateType;
extern ItemStateType ItemState[2];
void ItemGive(uint8_t item, uint8_t player);
void ItemUpdate(void);
void ItemReset(void);
void ItemUse(uint8_t player);
void ItemSpawnFlyer(float x, float y, float z, uint8_t mode);

// ---- Effect objects --------------------------------------------------------------------------
void EffectInit(void);
void EffectUpdateAll(void);
void EffectFreeAll(void);
void EffectFreeAll2(void);
void EffectSpawnText(const char *text, float fadeIn, float hold, float fadeOut, uint8_t colour);
void EffectSpawnBonusWord(void);
void EffectSpawnClump(float x, float y, float z);
void EffectSpawnType7(float x, float y, float z);
void EffectSpawnType8(float x, float y, float z);
void EffectSpawnType9(float x, float y, float z);
void EffectSpawnCourtLines(float x, float y, float z);
void EffectSpawnSpecial(float x, float y, float z);
// Logged as (vx, vy, vz) with kind x 256 + variant.
void EffectSpawnThrown(float x, float y, float z, float vx, float vy, float vz, uint8_t kind, uint8_t variant);
// Logged as (tx, tz, seconds) with the muzzle's x.
void EffectSpawnBallistic(float x, float y, float z, float tx, float ty, float tz, float seconds);

// ---- Match end -----------------------------------------------------------------------------
void FadeScreen(uint8_t command);
void CrushCreate(void);
void CrushReset(void);
void CrushStart(uint8_t player);
// 1 when the crush is over.
uint32_t CrushUpdate(void);
void CrushDestroy(void);
void ConfettiInit(uint8_t mode);
void ConfettiOn(void);
void ConfettiUpdate(void);
void ConfettiClear(void);

// ---- Story -----------------------------------------------------------------------------------
// 1 when the current court has a further opponent after the next win.
uint8_t StoryNextWinUnlocks(void);

// ---- Log of the calls that stand in ----------------------------------------------------------
typedef struct StandinCall {
    const char *name;   // the function's name
    float a, b, c;      // its first three real arguments, else 0
    int32_t n;          // its integer argument (command, player, mode), else 0
    const void *text;   // EffectSpawnText's text, else null
} StandinCall;

#define STANDINLOGSIZE 4096

// Empties the log.
void StandinLogClear(void);
// Calls logged since the last clear (at most STANDINLOGSIZE are kept).
int32_t StandinLogCount(void);
const StandinCall *StandinLogGet(int32_t index);
