// The parts of the match that the loop, the ball and the players call, in
// one include, and the log of the calls worth checking that those parts
// keep for the tests.
#pragma once

#include <cstdint>

#include "effects.h"
#include "matchend.h"
#include "items.h"
#include "special.h"

#include "cpu.h"
#include "grid.h"
#include "matchcam.h"
#include "playermoves.h"
#include "setpieces.h"

// ---- Story -----------------------------------------------------------------------------------
// 1 when the current court has a further opponent after the next win.
uint8_t StoryNextWinUnlocks(void);

// ---- Log of the calls worth checking ---------------------------------------------------------
typedef struct MatchLoggedCall {
    const char *name;   // the function's name
    float a, b, c;      // its first three real arguments, else 0
    int32_t n;          // its integer argument (command, player, mode), else 0
    const void *text;   // EffectSpawnText's text, else null
} MatchLoggedCall;

#define MATCHCALLLOGSIZE 4096

// Adds a call to the log.
void MatchCallLogAdd(const char *name, float a, float b, float c, int32_t n, const void *text);
// Empties the log.
void MatchCallLogClear(void);
// Calls logged since the last clear (at most MATCHCALLLOGSIZE are kept).
int32_t MatchCallLogCount(void);
const MatchLoggedCall *MatchCallLogGet(int32_t index);
