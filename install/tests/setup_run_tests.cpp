// The command line, the OS kind, the background's placements and fonts,
// and the page-text templates.
#include <gtest/gtest.h>

#include "setup.h"

namespace {

TEST(SetupRun, CommandLines) {
    struct Case {
        const char *args;
        SetupStage stage;
        const char *control, *script, *pending;
    } cases[] = {
        {"C:\\t\\ctl.ini C:\\t\\setup.scr", kSetupFirstStage, "C:\\t\\ctl.ini", "C:\\t\\setup.scr", ""},
        {"ctl.ini C:\\My Files\\setup.scr", kSetupFirstStage, "ctl.ini", "C:\\My Files\\setup.scr", ""},
        {"x -t C:\\s.scr", kSetupFirstStage, "x -t C:\\s.scr", "C:\\s.scr", ""},
        {"-t C:\\s.scr", kSetupFirstStage, "-t C:\\s.scr", "C:\\s.scr", ""},
        {"C:\\ctl.ini", kSetupExit, "", "", ""},
        {"", kSetupExit, "", "", ""},
        {"-s C:\\TEMP\\SFX1.TMP", kSetupSecondStage, "", "", "C:\\TEMP\\SFX1.TMP"},
        // A first-stage path that holds "-s " stays in the first stage.
        {"C:\\my-s files\\ctl.ini C:\\my-s files\\setup.scr", kSetupFirstStage, "C:\\my-s", "files\\ctl.ini C:\\my-s files\\setup.scr", ""},
        {"ctl.ini C:\\a -s b.scr", kSetupFirstStage, "ctl.ini", "C:\\a -s b.scr", ""},
    };
    for (const Case &c : cases) {
        SetupCommandLine l = SetupSplitCommandLine(c.args);
        EXPECT_EQ(l.stage, c.stage) << c.args;
        EXPECT_EQ(l.control, c.control) << c.args;
        EXPECT_EQ(l.script, c.script) << c.args;
        EXPECT_EQ(l.pending, c.pending) << c.args;
    }
}

TEST(SetupRun, OsKinds) {
    struct Case { uint32_t platform, minor; int32_t kind; } cases[] = {
        {1, 0, 1}, {1, 10, 2}, {1, 90, 2}, {2, 0, 3}, {2, 1, 3}, {0, 0, 0}, {3, 0, 0},
    };
    for (const Case &c : cases) EXPECT_EQ(SetupOsKindOf(c.platform, c.minor), c.kind) << c.platform << "." << c.minor;
}

TEST(SetupBackground, PicturePositions) {
    struct Size { int32_t W, H, w, h; } sizes[] = {{800, 600, 100, 50}, {641, 479, 33, 17}, {100, 100, 120, 10}};
    for (const Size &s : sizes) {
        const int32_t expect[13][2] = {
            {0, 0}, {s.W - s.w, 0}, {0, s.H - s.h}, {s.W - s.w, s.H - s.h},
            {(s.W - s.w) / 2, 0}, {(s.W - s.w) / 2, s.H - s.h}, {10, 10}, {s.W - s.w - 10, 10},
            {10, s.H - s.h - 10}, {s.W - s.w - 10, s.H - s.h - 10}, {(s.W - s.w) / 2, 10},
            {(s.W - s.w) / 2, s.H - s.h - 10}, {(s.W - s.w) / 2, (s.H - s.h) / 2},
        };
        for (uint32_t code = 0; code < 13; ++code) {
            int32_t x, y;
            SetupPicturePosition(code, s.W, s.H, s.w, s.h, &x, &y);
            EXPECT_EQ(x, expect[code][0]) << "code " << code << " W " << s.W;
            EXPECT_EQ(y, expect[code][1]) << "code " << code << " W " << s.W;
        }
    }
    int32_t x, y;
    SetupPicturePosition(13, 800, 600, 100, 50, &x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    // Exact numbers for the centred and margin codes of one case.
    SetupPicturePosition(12, 800, 600, 101, 51, &x, &y);
    EXPECT_EQ(x, 349);
    EXPECT_EQ(y, 274);
    SetupPicturePosition(9, 800, 600, 100, 50, &x, &y);
    EXPECT_EQ(x, 690);
    EXPECT_EQ(y, 540);
}

TEST(SetupBackground, TitlePlacements) {
    struct Case { uint32_t code; int32_t x, y; SetupAlign align; } cases[] = {
        {0, 0, 0, kAlignLeft}, {6, 10, 10, kAlignLeft}, {7, 490, 10, kAlignRight}, {3, 500, 340, kAlignRight},
        // A three-line title at the bottom with its margin: its box ends 10 above the bottom.
        {8, 10, 330, kAlignLeft}, {11, 250, 330, kAlignCentre}, {12, 250, 170, kAlignCentre},
    };
    for (const Case &c : cases) {
        int32_t x, y;
        SetupAlign align;
        SetupTitlePlace(c.code, 800, 400, 300, 60, &x, &y, &align);
        EXPECT_EQ(x, c.x) << c.code;
        EXPECT_EQ(y, c.y) << c.code;
        EXPECT_EQ(align, c.align) << c.code;
        EXPECT_EQ(y + 60 <= 400, true);
    }
}

TEST(SetupBackground, TitleFontText) {
    struct Case {
        const char *text;
        int fields;
        int32_t height, width, weight;
        bool italic, underline, strike;
        const char *face;
    } cases[] = {
        {"-24,0,700,1,0,1,Times New Roman", 7, -24, 0, 700, true, false, true, "Times New Roman"},
        {"20,10,400,0,1,0,Arial, Bold", 7, 20, 10, 400, false, true, false, "Arial, Bold"},
        {"20,10,400", 3, 20, 10, 400, false, false, false, ""},
        {"20,,x,1,0,0,", 6, 20, 0, 0, true, false, false, ""},
        {"", 0, 0, 0, 0, false, false, false, ""},
        {"Arial", 1, 0, 0, 0, false, false, false, ""},
    };
    for (const Case &c : cases) {
        SetupTitleFont f;
        EXPECT_EQ(SetupParseTitleFont(c.text, &f), c.fields) << c.text;
        EXPECT_EQ(f.height, c.height) << c.text;
        EXPECT_EQ(f.width, c.width) << c.text;
        EXPECT_EQ(f.weight, c.weight) << c.text;
        EXPECT_EQ(f.italic, c.italic) << c.text;
        EXPECT_EQ(f.underline, c.underline) << c.text;
        EXPECT_EQ(f.strikeOut, c.strike) << c.text;
        EXPECT_EQ(f.face, c.face) << c.text;
    }
}

TEST(SetupPages, Templates) {
    const char *const six[6] = {"Kelzamar", "Gold", "Gandrovia", "Kelzamar Gold", "www", "(c)"};
    EXPECT_EQ(SetupFillRtf("{%s %s %s %s %s %s %s %s}", six), "{Kelzamar Gold Gandrovia Kelzamar Gold www (c)  }");
    EXPECT_EQ(SetupFillRtf("100%% %d %", six), "100%% %d %");
    EXPECT_EQ(SetupFillGeneral("%t then %t and %t %s", "First", "Second"), "First then Second and %t %s");
    std::string big(6000, 'a');
    EXPECT_EQ(SetupFillRtf(big.c_str(), six).size(), 5000u);
    std::string nearEnd = std::string(4998, 'a') + "%s";
    EXPECT_EQ(SetupFillRtf(nearEnd.c_str(), six).size(), 5000u);
}

TEST(SetupFont, ScalesKeepTheCentreAndEdges) {
    // Average width 6 -> 9, line height 13 -> 26.
    const SetupFontScale s{9, 6, 26, 13};
    int32_t l = 100, t = 100, r = 300, b = 200;
    SetupScaleWindow(s, &l, &t, &r, &b);
    EXPECT_EQ(r - l, 300);
    EXPECT_EQ(b - t, 200);
    EXPECT_EQ(l + (r - l) / 2, 200);
    EXPECT_EQ(t + (b - t) / 2, 150);
    l = 10, t = 7, r = 70, b = 21;
    SetupScaleChild(s, &l, &t, &r, &b);
    EXPECT_EQ(l, 15);
    EXPECT_EQ(r, 105);
    EXPECT_EQ(t, 14);
    EXPECT_EQ(b, 42);
    // A zero old measure leaves the rectangle alone.
    const SetupFontScale none{9, 0, 26, 0};
    l = 10, t = 7, r = 70, b = 21;
    SetupScaleChild(none, &l, &t, &r, &b);
    EXPECT_EQ(r, 70);
}

}  // namespace
