// The parts of the match that the loop, the ball and the players call but
// that are not built yet: the special meter, items, effect objects, the
// match's end and the story's question. Each stands in with the signature its callers use; those the
// phases wait for answer "done" at once, the others do nothing. Calls
// worth checking are kept in a log for the tests.
#pragma once

#include <cstdint>

#include "effects.h"
#include "matchend.h"
#include "special.h"

#include "cpu.h"
#include "grid.h"
#include "matchcam.h"
#include "playermoves.h"
#include "setpieces.h"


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

// Adds a call to the log; the effects and the match's end record the
// calls worth checking here too.
void StandinLogAdd(const char *name, float a, float b, float c, int32_t n, const void *text);
// Empties the log.
void StandinLogClear(void);
// Calls logged since the last clear (at most STANDINLOGSIZE are kept).
int32_t StandinLogCount(void);
const StandinCall *StandinLogGet(int32_t index);
