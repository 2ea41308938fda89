// The front end's globals that the match reads: the frame clock, the
// loop's running flag, the menu and computer flags, the match options of
// the settings file and the saved progress in memory.

#include "match.h"

#include <cstring>

float FrameTime;
float FrameRate = 100.0f;
float FrameTimeSamples[5];
int32_t FeLoopAlive = 1;
uint8_t MenuInput[8];
uint8_t CpuControlled[2];
uint8_t FeLanguage;
uint16_t FeClockOption = 2;
uint8_t FeGamesOption = 2;
uint8_t FePaceOption = 1;
uint8_t FeHandicapOption = 1;
ProgressRecord SaveRecord;

void MenuInputClear(void) { std::memset(MenuInput, 0, sizeof MenuInput); }

RwUInt8 FeScreenSeen = 1;

// Frames drawn when the screen was last built.
static RwUInt32 screenBuiltAt;

void ScreenBuilt(void)
{
    FeScreenSeen = 0;
    screenBuiltAt = RsFramesDrawn();
}

RwBool ScreenPollSeen(void)
{
    const RwBool seen = FeScreenSeen;
    if (!seen && RsFramesDrawn() != screenBuiltAt)
        FeScreenSeen = 1;
    return seen;
}
