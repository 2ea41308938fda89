// The parts of the match that the loop, the ball and the players call but
// that are not built yet: the camera, the computer opponent, the special
// meter, scripted player moves, the pickup grid, items, set pieces,
// effect objects, the match's end and the story's
// question. Each stands in with the signature its callers use; those the
// phases wait for answer "done" at once, the others do nothing. Calls
// worth checking are kept in a log for the tests.
#pragma once

#include <cstdint>

// ---- Camera ---------------------------------------------------------------------
void MatchCamInit(void);
void MatchCamUpdate(void);
void MatchCamSetMode(uint8_t mode, uint8_t player);
void MatchCamSetEffect(uint8_t bits);
void MatchCamClearEffect(uint8_t bits);

// ---- Computer opponent -------------------------------------------------------------
void CpuUpdate(uint8_t player);
void CpuHeatDiffuse(void);
void CpuHeatClear(void);

// ---- Special meter -----------------------------------------------------------------
void SpecialCreate(void);
void SpecialFree(void);
void SpecialReset(void);
void SpecialUpdate(void);

// ---- Scripted player moves ------------------------------------------------------------
// 1 when the player stands at its start place.
uint32_t PlayerWalk(uint8_t player);
void PlayerAnimate(int32_t sequence, uint8_t player);
void PlayerStartAnim(uint8_t player);
void PlayerResumeIdle(uint8_t player);
void PlayerPlayThenIdle(uint8_t sequence, uint8_t player);
void PlayerExtraModels(uint8_t command);
// 0 start, 1 one frame: 1 when the players have changed ends.
uint32_t PlayerChangeEnds(uint8_t command);
// 1 one frame: 1 when the portraits are swapped.
uint32_t PlayerFaceFade(uint8_t command);
void PlayerVictoryLap(uint8_t player);

// ---- Pickup grid, items ----------------------------------------------------------------
void GridUpdate(void);
void GridClear(void);
void ItemUpdate(void);
void ItemReset(void);
void ItemUse(uint8_t player);
void ItemSpawnFlyer(float x, float y, float z, uint8_t mode);

// ---- Court set pieces ------------------------------------------------------------------------
uint32_t CourtBonusEvent(uint8_t command);
void CourtCannonEvent(uint8_t command);
void CourtNetWobble(uint8_t command);
void CourtFrameAnim(uint8_t command);
// 3: 1 when the ghost has faded.
uint32_t GhostEffect(uint8_t command, uint8_t player);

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
