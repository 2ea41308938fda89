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

void StandinLogAdd(const char *name, float a, float b, float c, int32_t n, const void *text)
{
    logCall(name, a, b, c, n, text);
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


ItemStateType ItemState[2] = {{255, 0}, {255, 0}};

void ItemGive(uint8_t item, uint8_t player) { logPoint("ItemGive", item, 0, 0, player); }
void ItemUpdate(void) {}
void ItemReset(void) {}
void ItemUse(uint8_t player) { logCommand("ItemUse", player); }
void ItemSpawnFlyer(float x, float y, float z, uint8_t mode) { logPoint("ItemSpawnFlyer", x, y, z, mode); }


