/*
 * Puts the front end into a known state for screen tests and reads drawn text back as characters.
 * The fixture runs the base set-up first and the base tear-down last, so the widgets are freed
 * while the base's overlay still stands. Reading back compares each glyph's texture corner with
 * that of a probe sprite given one code after another.
 */
#include "fetest.h"

#include <cstring>

#include "fewidgets.h"
#include "match.h"
#include "soundcues.h"
#include "spritetext.h"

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

namespace {

RwV2d glyphCell(int code) {
    GWSprId probe = GWSprCreate(TextFontTexture, 0, 0, 1, 1, 1, 3, 0);
    TextSetGlyph(probe, (RwUInt8)code);
    RwV2d uv = GWSprGet(probe)->uv[0];
    GWSprRelease(&probe);
    return uv;
}

}  // namespace

std::string Shown(RwInt32 handle) {
    const TextObject *text = TextGet(handle);
    if (!text) return "<none>";
    std::string out;
    for (const TextGlyph &glyph : text->glyphs) {
        if (glyph.sprite < 0) continue;
        const GWSprite *sprite = GWSprGet(glyph.sprite);
        // Blank first: codes without a glyph share its cell.
        for (int n = 0; n < 255; n++) {
            // n from 0 to 223 tries codes 32 to 255, then 224 to 254 tries 1 to 31; code 0 is left
            // out.
            int code = 32 + n <= 255 ? 32 + n : n - 223;
            RwV2d uv = glyphCell(code);
            if (uv.x == sprite->uv[0].x && uv.y == sprite->uv[0].y) {
                out += (char)code;
                break;
            }
        }
    }
    return out;
}

}  // namespace fetest
