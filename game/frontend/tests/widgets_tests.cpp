// The wipe, the selector, the countdown, the legend and the bouncers on the
// headless overlay.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "assets.h"
#include "fewidgets.h"
#include "gametest.h"
#include "match.h"
#include "spritetext.h"

namespace {

class Widgets : public gametest::SpriteTextTest {
protected:
    void SetUp() override {
        SpriteTextTest::SetUp();
        if (HasFatalFailure()) return;
        FrameTime = 0.01f;
    }
    void TearDown() override {
        FeWipeFree();
        FeSelectorFree();
        FeLegend(FELEGEND_FREE, 0);
        FeBouncerFreeAll();
        FeCountdown(FECOUNT_FREE, 0);
        SpriteTextTest::TearDown();
    }
    // Passes of `frame` seconds until the wipe is done.
    static int passesUntilDone(RwReal frame) {
        FrameTime = frame;
        for (int pass = 1; pass < 10000; pass++) {
            FeWipeUpdate();
            if (FeWipeDone == 1) return pass;
        }
        return -1;
    }
    // The u of corner 0 that a glyph sprite of the character gets.
    static RwReal glyphU(char code) {
        GWSprId probe = GWSprCreate(TextFontTexture, 0, 0, 1, 1, 1, 3, 0);
        TextSetGlyph(probe, (RwUInt8)code);
        RwReal u = GWSprGet(probe)->uv[0].x;
        GWSprRelease(&probe);
        return u;
    }
};

TEST_F(Widgets, WipeClosesInAThirdOfASecondAndOpensWhenFull) {
    FeWipeInit();
    ASSERT_GE(FeWipe.picture, 0);
    MenuInput[MENU_CONFIRM] = MenuInput[MENU_BACK] = MenuInput[MENU_LEFT] = 1;
    MenuInput[MENU_OVERLAY] = MenuInput[MENU_PAUSE] = 1;
    FeWipeClose();
    for (int flag = MENU_UP; flag <= MENU_BACK; flag++) EXPECT_EQ(MenuInput[flag], 0) << flag;
    EXPECT_EQ(MenuInput[MENU_OVERLAY], 1);
    EXPECT_EQ(MenuInput[MENU_PAUSE], 1);
    std::memset(MenuInput, 0, sizeof MenuInput);
    EXPECT_EQ(GWSprGetAlpha(FeWipe.picture), 255);
    // At 1/64 s a frame p drops 3/64 a pass: still above 0 after 21 passes,
    // below it at the 22nd, 0.34 s in (just over a third of a second).
    EXPECT_EQ(passesUntilDone(1.0f / 64.0f), 22);
    EXPECT_EQ(FeWipe.progress, 0.0f);
    // Fully closed: the black quads cover the screen.
    EXPECT_FLOAT_EQ(GWSprGetWidth(FeWipe.quads[0]), 0.5f);
    EXPECT_FLOAT_EQ(GWSprGetX(FeWipe.quads[1]), 0.5f);
    EXPECT_FLOAT_EQ(GWSprGetHeight(FeWipe.quads[2]), 0.5f);
    EXPECT_FLOAT_EQ(GWSprGetY(FeWipe.quads[3]), 0.5f);
    EXPECT_FLOAT_EQ(GWSprGetWidth(FeWipe.picture), 0.1f);
    FeWipeOpen();
    EXPECT_EQ(FeWipeDone, 0u);
    // Opening ends as p reaches 1 (0.25 a pass: the fourth).
    EXPECT_EQ(passesUntilDone(1.0f / 12.0f), 4);
    EXPECT_EQ(FeWipe.mode, 3);
    EXPECT_EQ(GWSprGetAlpha(FeWipe.picture), 0);
    EXPECT_FLOAT_EQ(GWSprGetWidth(FeWipe.quads[0]), 0.0f);
    EXPECT_FLOAT_EQ(GWSprGetX(FeWipe.quads[1]), 1.0f);
    EXPECT_FLOAT_EQ(GWSprGetY(FeWipe.quads[3]), 1.0f);
    EXPECT_FLOAT_EQ(GWSprGetX(FeWipe.picture), -1.05f);
    EXPECT_FLOAT_EQ(GWSprGetWidth(FeWipe.picture), 3.1f);
    // Init keeps an existing picture; free releases all five.
    GWSprId picture = FeWipe.picture;
    FeWipeFree();
    EXPECT_EQ(FeWipe.picture, -1);
    EXPECT_EQ(GWSprGet(picture), nullptr);
    for (GWSprId q : FeWipe.quads) EXPECT_EQ(q, -1);
}

TEST_F(Widgets, SelectorSwingsBetweenTwentyDegrees) {
    FeSelectorUpdate();  // nothing while there is no selector
    FeSelectorCreate(0.1f, 0.8f, 0.5f);
    ASSERT_GE(FeSelector.sprites[0], 0);
    // The left glyph is the right one mirrored across.
    const GWSprite *left = GWSprGet(FeSelector.sprites[0]), *right = GWSprGet(FeSelector.sprites[1]);
    EXPECT_EQ(left->uv[0].x, right->uv[1].x);
    EXPECT_EQ(left->uv[1].x, right->uv[0].x);
    EXPECT_NE(left->uv[0].x, right->uv[0].x);
    FeSelector.angle = 0.0f;
    FeSelector.direction = 1;
    FrameTime = 0.05f;  // 6 degrees a pass
    RwReal low = 0.0f, high = 0.0f;
    for (int pass = 0; pass < 40; pass++) {
        FeSelectorUpdate();
        low = std::fmin(low, FeSelector.angle);
        high = std::fmax(high, FeSelector.angle);
        EXPECT_FLOAT_EQ(GWSprGet(FeSelector.sprites[0])->angle, FeSelector.angle);
        EXPECT_FLOAT_EQ(GWSprGet(FeSelector.sprites[1])->angle, -FeSelector.angle);
    }
    // It turns once past each end: 24 and -24 degrees.
    EXPECT_NEAR(high, 24.0f, 1e-4);
    EXPECT_NEAR(low, -24.0f, 1e-4);
    FeSelectorMove(0.2f, 0.7f, 0.3f);
    EXPECT_FLOAT_EQ(GWSprGetX(FeSelector.sprites[1]), 0.7f);
    EXPECT_FLOAT_EQ(GWSprGetY(FeSelector.sprites[0]), 0.3f);
    FeSelectorFree();
    EXPECT_EQ(FeSelector.sprites[0], -1);
}

TEST_F(Widgets, CountdownValuesAndDigits) {
    FeCountdown(FECOUNT_CREATE, 0);
    EXPECT_EQ(FeCountdown(FECOUNT_QUERY, 0), 1);  // exactly 0
    struct Case {
        RwUInt8 set;
        RwReal ticked;
        RwUInt8 query;
        char tens, units;
    } cases[] = {{10, 9.5f, 0, '0', '0'}, {10, 10.0f, 1, '0', '0'}, {10, 12.0f, 1, '0', '0'},
                 {10, 8.5f, 1, '0', '1'}, {99, 0.5f, 98, '9', '8'}, {30, 0.0f, 30, '0', '0'}};
    for (const Case &c : cases) {
        FeCountdown(FECOUNT_SET, c.set);
        FrameTime = 0.25f;
        RwInt32 ticks = (RwInt32)(c.ticked / 0.25f);
        for (RwInt32 i = 0; i < ticks; i++) FeCountdown(FECOUNT_TICK, 0);
        EXPECT_EQ(FeCountdown(FECOUNT_QUERY, 0), c.query) << (int)c.set << " " << c.ticked;
        if (ticks == 0) continue;
        EXPECT_EQ(GWSprGet(FeCountdownData.digits[0])->uv[0].x, glyphU(c.tens)) << (int)c.set;
        EXPECT_EQ(GWSprGet(FeCountdownData.digits[1])->uv[0].x, glyphU(c.units)) << (int)c.set;
    }
    // Stopped: ticks change nothing.
    FeCountdown(FECOUNT_FREE, 0);
    FeCountdown(FECOUNT_SET, 5);
    FeCountdown(FECOUNT_TICK, 0);
    EXPECT_EQ(FeCountdown(FECOUNT_QUERY, 0), 5);
    EXPECT_EQ(FeCountdownData.digits[0], -1);
}

TEST_F(Widgets, LegendMadeAgainFadesWhatTheNextMaskLeavesOut) {
    // A selection screen's mask, the legend freed for a match and made
    // again: the story's picture shows the second line alone, and every
    // glyph, the up and down arrows too, goes grey.
    FeLegend(FELEGEND_CREATE, 0);
    FeLegend(FELEGEND_UPDATE, 0xE7);
    FeLegend(FELEGEND_FREE, 0);
    FeLegend(FELEGEND_CREATE, 0);
    FeLegend(FELEGEND_UPDATE, 0x81);
    for (int i = 0; i < 5; i++) {
        ASSERT_EQ(GWSprIsFading(FeLegendData.glyphs[i]), 1) << i;
        EXPECT_LT(GWSprGet(FeLegendData.glyphs[i])->fade[0].deltaRed, 0) << i;
    }
    // The next screen's arrows come back lit.
    FeLegend(FELEGEND_UPDATE, 0xE7);
    for (int i : {0, 1, 4}) EXPECT_GT(GWSprGet(FeLegendData.glyphs[i])->fade[0].deltaRed, 0) << i;
    FeLegend(FELEGEND_FREE, 0);
}

TEST_F(Widgets, LegendFadesTheChangedGlyphsAndRebuildsItsLines) {
    std::strcpy(LangTextTable[0][139], "MOVE");
    std::strcpy(LangTextTable[0][140], "BACK");
    FeLanguage = 0;
    FeLegend(FELEGEND_UPDATE, 0x00);  // nothing before create
    FeLegend(FELEGEND_CREATE, 0);
    ASSERT_EQ(FeLegendData.created, 1u);
    EXPECT_GE(FeLegendData.texts[0], 0);
    EXPECT_GE(FeLegendData.texts[1], 0);
    FeLegendData.previousMask = 0xFF;
    FeLegend(FELEGEND_UPDATE, 0xE7);  // the third and fourth glyphs go
    for (int i = 0; i < 5; i++) {
        bool fades = i == 2 || i == 3;
        EXPECT_EQ(GWSprIsFading(FeLegendData.glyphs[i]), fades ? 1 : 0) << i;
        if (fades) {
            EXPECT_EQ(GWSprGet(FeLegendData.glyphs[i])->fade[0].start.red, 255) << i;
        }
    }
    EXPECT_GE(FeLegendData.texts[0], 0);
    EXPECT_GE(FeLegendData.texts[1], 0);
    FeLegend(FELEGEND_UPDATE, 0x81 | 0x02);  // the first glyph stays; 4 and 32 go; only line 2
    EXPECT_EQ(FeLegendData.previousMask, 0x83);
    EXPECT_EQ(FeLegendData.texts[0], -1);
    ASSERT_GE(FeLegendData.texts[1], 0);
    EXPECT_STREQ(LangTextTable[0][140], "BACK");
    EXPECT_EQ(GWSprGet(FeLegendData.glyphs[1])->fade[0].start.red, 255);
    EXPECT_EQ(GWSprGet(FeLegendData.glyphs[4])->fade[0].start.red, 255);
    FeLegend(FELEGEND_UPDATE, 0x67);  // 4 comes back; 16 stays away
    EXPECT_EQ(GWSprGet(FeLegendData.glyphs[1])->fade[0].start.red, 128);
    EXPECT_EQ(GWSprGet(FeLegendData.glyphs[1])->fade[0].start.alpha, 128);
    EXPECT_GE(FeLegendData.texts[0], 0);
    EXPECT_EQ(FeLegendData.texts[1], -1);
    FeLegend(FELEGEND_CREATE, 0);  // a second create makes nothing
    FeLegend(FELEGEND_FREE, 0);
    EXPECT_EQ(FeLegendData.created, 0u);
    for (GWSprId g : FeLegendData.glyphs) EXPECT_EQ(g, -1);
    EXPECT_EQ(FeLegendData.texts[0], -1);
}

// Checks that the live list from its head and from its tail, and the free
// list, hold exactly `live` and the rest.
void expectLists(const std::vector<RwInt32> &live) {
    std::vector<RwInt32> forward, backward, free;
    for (RwInt32 s = FeBouncers.liveHead; s >= 0 && forward.size() <= FEBOUNCERS; s = FeBouncers.slots[s].next) {
        forward.push_back(s);
    }
    for (RwInt32 s = FeBouncers.liveTail; s >= 0 && backward.size() <= FEBOUNCERS;
         s = FeBouncers.slots[s].previous) {
        backward.insert(backward.begin(), s);
    }
    for (RwInt32 s = FeBouncers.freeHead; s >= 0 && free.size() <= FEBOUNCERS; s = FeBouncers.slots[s].next) {
        free.push_back(s);
    }
    EXPECT_EQ(forward, live);
    EXPECT_EQ(backward, live);
    EXPECT_EQ(free.size() + live.size(), (size_t)FEBOUNCERS);
    for (RwInt32 s : live) EXPECT_EQ(FeBouncers.slots[s].inUse, 1u) << s;
    for (RwInt32 s : free) EXPECT_EQ(FeBouncers.slots[s].inUse, 0u) << s;
}

TEST_F(Widgets, BouncerListsStayConsistent) {
    FeBouncerInit();
    expectLists({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    FeBouncerFree(4);  // middle
    FeBouncerFree(0);  // head
    FeBouncerFree(9);  // tail
    FeBouncerFree(9);  // not in use: ignored
    FeBouncerFree(-1);
    FeBouncerFree(FEBOUNCERS);
    expectLists({1, 2, 3, 5, 6, 7, 8});
    // Freed slots go to the free tail, so the next ones come from 10 on.
    EXPECT_EQ(FeBouncerAlloc(), 10);
    for (RwInt32 s : {1, 2, 3, 5, 6, 7, 8, 10}) FeBouncerFree(s);
    expectLists({});
    RwInt32 only = FeBouncerAlloc();
    FeBouncerFree(only);  // the only live one
    expectLists({});
    for (int i = 0; i < FEBOUNCERS; i++) EXPECT_GE(FeBouncerAlloc(), 0);
    EXPECT_EQ(FeBouncerAlloc(), -1);
    // An empty live list: an update does nothing.
    for (RwInt32 s = 0; s < FEBOUNCERS; s++) FeBouncerFree(s);
    FeBouncerUpdate();
    expectLists({});
}

TEST_F(Widgets, BouncerCrossingTheRightEdgeStepsAndComesBack) {
    FeBouncerInit();
    FeBouncer &b = FeBouncers.slots[0];  // step 1, size 0.025
    ASSERT_GE(b.sprite, 0);
    EXPECT_FLOAT_EQ(GWSprGetWidth(b.sprite), 0.025f);
    EXPECT_EQ(GWSprGet(b.sprite)->colour[0].red, 255);
    b.x = 0.98f;
    b.y = 0.5f;
    b.vx = 0.2f;
    b.vy = 0.0f;
    FrameTime = 0.1f;
    FeBouncerUpdate();
    EXPECT_EQ(b.step, 2);
    EXPECT_FLOAT_EQ(b.x, 1.0f - 0.015f);
    EXPECT_FLOAT_EQ(b.vx, -0.2f);
    EXPECT_EQ(b.shownStep, 2);
    const GWSprite *s = GWSprGet(b.sprite);
    EXPECT_EQ(s->resizing, 1u);
    EXPECT_FLOAT_EQ(s->resizeFromWidth, 0.025f);
    EXPECT_FLOAT_EQ(s->resizeToWidth, 0.03f);
    EXPECT_EQ(s->fade[0].start.red, 255);
    EXPECT_EQ(s->fade[0].deltaGreen, 255);  // to (0, 255, 0)
    EXPECT_FLOAT_EQ(GWSprGetX(b.sprite), b.x);
    // The bottom edge, and the wrap from step 7 to step 0.
    b.step = b.shownStep = 7;
    b.y = 0.02f;
    b.vy = -0.1f;
    FeBouncerUpdate();
    EXPECT_EQ(b.step, 0);
    EXPECT_FLOAT_EQ(b.y, 0.01f);
    EXPECT_FLOAT_EQ(b.vy, 0.1f);
    FeBouncerFreeAll();
    expectLists({});
    EXPECT_EQ(b.sprite, -1);
}

}  // namespace
