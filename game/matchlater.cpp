// The log of the match's calls worth checking; see matchlater.h. The
// per-frame steps are not logged, only the calls that mark an event.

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
