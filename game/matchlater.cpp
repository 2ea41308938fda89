// The log of the match's calls worth checking; see matchlater.h. The
// per-frame steps are not logged, only the calls that mark an event.

#include "matchlater.h"

#include "match.h"

static MatchLoggedCall callLog[MATCHCALLLOGSIZE];
static int32_t callCount;

static void logCall(const char *name, float a, float b, float c, int32_t n, const void *text)
{
    if (callCount < MATCHCALLLOGSIZE)
        callLog[callCount] = MatchLoggedCall{name, a, b, c, n, text};
    if (callCount < INT32_MAX)
        callCount++;
}

void MatchCallLogAdd(const char *name, float a, float b, float c, int32_t n, const void *text)
{
    logCall(name, a, b, c, n, text);
}

void MatchCallLogClear(void)
{
    callCount = 0;
}

int32_t MatchCallLogCount(void)
{
    return callCount;
}

const MatchLoggedCall *MatchCallLogGet(int32_t index)
{
    if (index < 0 || index >= callCount || index >= MATCHCALLLOGSIZE)
        return nullptr;
    return &callLog[index];
}
