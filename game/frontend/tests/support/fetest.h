// Test helpers of the front end.
#pragma once

#include <string>

#include "gametest.h"
#include "gwcore.h"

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

// The characters sprite text `handle` shows, read back from its glyphs'
// cells ("<none>" when no such text lives); a code without a glyph reads
// as a blank.
std::string Shown(RwInt32 handle);

}  // namespace fetest
