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

void SpecialCreate(void) {}
void SpecialFree(void) {}
void SpecialReset(void) {}
void SpecialUpdate(void) {}

ItemStateType ItemState[2] = {{255, 0}, {255, 0}};

void ItemGive(uint8_t item, uint8_t player) { logPoint("ItemGive", item, 0, 0, player); }
void ItemUpdate(void) {}
void ItemReset(void) {}
void ItemUse(uint8_t player) { logCommand("ItemUse", player); }
void ItemSpawnFlyer(float x, float y, float z, uint8_t mode) { logPoint("ItemSpawnFlyer", x, y, z, mode); }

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
void EffectSpawnSpecial(float x, float y, float z) { logPoint("EffectSpawnSpecial", x, y, z, 0); }
void EffectSpawnThrown(float x, float y, float z, float vx, float vy, float vz, uint8_t kind, uint8_t variant)
{
    (void)x, (void)y, (void)z;
    logPoint("EffectSpawnThrown", vx, vy, vz, kind * 256 + variant);
}
void EffectSpawnBallistic(float x, float y, float z, float tx, float ty, float tz, float seconds)
{
    (void)y, (void)z, (void)ty;
    logPoint("EffectSpawnBallistic", tx, tz, seconds, (int32_t)x);
}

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

