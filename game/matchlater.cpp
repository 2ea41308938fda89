// Stand-ins of the match's later parts; see matchlater.h. The per-frame
// steps are not logged, only the calls that mark an event.

#include "matchlater.h"

#include "match.h"

static StandinCall standinLog[STANDINLOGSIZE];
static int32_t standinCount;

static void logCall(const char *name, float a, float b, float c, int32_t n, const void *text)
{
    if (standinCount < STANDINLOGSIZE)
        standinLog[standinCount] = StandinCall{name, a, b, c, n, text};
    if (standinCount < INT32_MAX)
        standinCount++;
}

static void logCommand(const char *name, int32_t n)
{
    logCall(name, 0.0f, 0.0f, 0.0f, n, nullptr);
}

static void logPoint(const char *name, float x, float y, float z, int32_t n)
{
    logCall(name, x, y, z, n, nullptr);
}

void StandinLogClear(void)
{
    standinCount = 0;
}

int32_t StandinLogCount(void)
{
    return standinCount;
}

const StandinCall *StandinLogGet(int32_t index)
{
    if (index < 0 || index >= standinCount || index >= STANDINLOGSIZE)
        return nullptr;
    return &standinLog[index];
}

void MatchCamInit(void) {}
void MatchCamUpdate(void) {}
void MatchCamSetMode(uint8_t mode, uint8_t player) { logPoint("MatchCamSetMode", mode, 0, 0, player); }
void MatchCamSetEffect(uint8_t bits) { logCommand("MatchCamSetEffect", bits); }
void MatchCamClearEffect(uint8_t bits) { (void)bits; }

void CpuUpdate(uint8_t player) { (void)player; }
void CpuHeatDiffuse(void) {}
void CpuHeatClear(void) {}

void SpecialCreate(void) {}
void SpecialFree(void) {}
void SpecialReset(void) {}
void SpecialUpdate(void) {}

uint32_t PlayerWalk(uint8_t player)
{
    (void)player;
    return 1;
}
void PlayerAnimate(int32_t sequence, uint8_t player)
{
    if (sequence >= 0)
        logPoint("PlayerAnimate", (float)sequence, 0.0f, 0.0f, player);
}
void PlayerStartAnim(uint8_t player) { logCommand("PlayerStartAnim", player); }
void PlayerResumeIdle(uint8_t player)
{
    (void)player;
    GridPaused = 1;
}
void PlayerPlayThenIdle(uint8_t sequence, uint8_t player) { (void)sequence, (void)player; }
void PlayerExtraModels(uint8_t command) { (void)command; }

uint32_t PlayerChangeEnds(uint8_t command)
{
    if (command != 1)
        return 0;
    PlayerRecord[0].nearEnd = PlayerRecord[0].nearEnd == 1 ? 0 : 1;
    PlayerRecord[1].nearEnd = PlayerRecord[1].nearEnd == 1 ? 0 : 1;
    PlayerControl(1);
    return 1;
}

uint32_t PlayerFaceFade(uint8_t command) { return command == 1 ? 1 : 0; }
void PlayerVictoryLap(uint8_t player) { (void)player; }

void GridUpdate(void) {}
void GridClear(void) {}
void ItemUpdate(void) {}
void ItemReset(void) {}
void ItemUse(uint8_t player) { logCommand("ItemUse", player); }
void ItemSpawnFlyer(float x, float y, float z, uint8_t mode) { logPoint("ItemSpawnFlyer", x, y, z, mode); }

uint32_t CourtBonusEvent(uint8_t command)
{
    // Command 3 is asked every frame of play.
    if (command != 3)
        logCommand("CourtBonusEvent", command);
    return 0;
}
void CourtCannonEvent(uint8_t command) { (void)command; }
void CourtNetWobble(uint8_t command)
{
    if (command == 1)
        logCommand("CourtNetWobble", command);
}
void CourtFrameAnim(uint8_t command) { (void)command; }

uint32_t GhostEffect(uint8_t command, uint8_t player)
{
    (void)player;
    return command == 3 ? 1 : 0;
}

void EffectInit(void) {}
void EffectUpdateAll(void) {}
void EffectFreeAll(void) {}
void EffectFreeAll2(void) {}
void EffectSpawnText(const char *text, float fadeIn, float hold, float fadeOut, uint8_t colour)
{
    logCall("EffectSpawnText", fadeIn, hold, fadeOut, colour, text);
}
void EffectSpawnBonusWord(void) { logCommand("EffectSpawnBonusWord", 0); }
void EffectSpawnClump(float x, float y, float z) { logPoint("EffectSpawnClump", x, y, z, 0); }
void EffectSpawnType7(float x, float y, float z) { logPoint("EffectSpawnType7", x, y, z, 0); }
void EffectSpawnType8(float x, float y, float z) { logPoint("EffectSpawnType8", x, y, z, 0); }
void EffectSpawnType9(float x, float y, float z) { logPoint("EffectSpawnType9", x, y, z, 0); }
void EffectSpawnCourtLines(float x, float y, float z) { logPoint("EffectSpawnCourtLines", x, y, z, 0); }

void FadeScreen(uint8_t command) { (void)command; }
void CrushCreate(void) {}
void CrushReset(void) {}
void CrushStart(uint8_t player) { logCommand("CrushStart", player); }
uint32_t CrushUpdate(void) { return 1; }
void CrushDestroy(void) {}
void ConfettiInit(uint8_t mode) { logCommand("ConfettiInit", mode); }
void ConfettiOn(void) {}
void ConfettiUpdate(void) {}
void ConfettiClear(void) {}

uint8_t StoryNextWinUnlocks(void) { return 0; }
