// Test helpers of the front end.
#pragma once

#include "gametest.h"

namespace fetest {

// A front-end screen driven pass by pass on the headless overlay: sprite
// text up, the wipe made, no menu input or sound cue pending, passes of a
// hundredth of a second. The countdown, the wipe, the selector, the legend
// and the bouncers are freed after the test.
class ScreenTest : public gametest::SpriteTextTest {
protected:
    void SetUp() override;
    void TearDown() override;
};

}  // namespace fetest
