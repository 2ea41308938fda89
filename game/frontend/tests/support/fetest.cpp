#include "fetest.h"

#include <cstring>

#include "fewidgets.h"
#include "match.h"
#include "soundcues.h"

namespace fetest {

void ScreenTest::SetUp() {
    SpriteTextTest::SetUp();
    if (HasFatalFailure()) return;
    FeWipeInit();
    FrameTime = 0.01f;
    std::memset(MenuInput, 0, sizeof MenuInput);
    std::memset(SndCueSlots, 0, sizeof SndCueSlots);
}

void ScreenTest::TearDown() {
    FeCountdown(FECOUNT_FREE, 0);
    FeWipeFree();
    FeSelectorFree();
    FeLegend(FELEGEND_FREE, 0);
    FeBouncerFreeAll();
    SpriteTextTest::TearDown();
}

}  // namespace fetest
