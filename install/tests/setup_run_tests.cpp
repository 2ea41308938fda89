// The command line, the OS kind, the background's placements and fonts,
// and the page-text templates.
#include <gtest/gtest.h>

#include "setup.h"

namespace {

// A first stage line is cut at its first blank: what precedes it is the control path and the whole
// rest is the script path, so a script path may hold blanks but a control path is cut at one.
TEST(SetupRun, CommandLines) {
    struct Case {
        const char *args;
        SetupStage stage;
        // The rows with "-t" break the split at the blank: control keeps the whole argument
        // string, and script is what follows "-t ", whether or not other words come first. A
        // single path without "-t" leaves nothing for the script, so the stage is exit.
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

// A restart copy sits directly in a folder of the temp folder named "qxs", one to four hex digits
// and ".tmp". Letter case is ignored, and the program's own name may differ, as install.exe and
// setup.exe both pass.
TEST(SetupRun, OnlyTheRestartCopyRemovesItself) {
    const std::string temp = "C:\\users\\me\\Temp\\";
    for (const char *copy : {"C:\\users\\me\\Temp\\qxs1A2B.tmp\\install.exe",
                             "c:\\Users\\ME\\temp\\QXS1.TMP\\INSTALL.EXE", "C:\\users\\me\\Temp\\qxsffff.tmp\\setup.exe"})
        EXPECT_TRUE(SetupIsRestartCopy(copy, temp)) << copy;
    // The temp folder may come without its closing backslash and must still match.
    EXPECT_TRUE(SetupIsRestartCopy("C:\\users\\me\\Temp\\qxs2.tmp\\install.exe", "C:\\users\\me\\Temp"));
    // Each path breaks the rule somewhere: no qxs folder, one folder too deep, a wrong parent, no
    // digits, five digits, a letter that is not hex, or another extension. "Temp2" shows that
    // comparing the start of the text is not enough, since the folder name must end where temp
    // ends.
    for (const char *other : {"C:\\kzsetup\\install.exe", "C:\\install.exe", "install.exe", "",
                              "C:\\users\\me\\Temp\\install.exe", "C:\\users\\me\\Temp\\Kelzamar\\install.exe",
                              "C:\\users\\me\\Temp\\sub\\qxs1A2B.tmp\\install.exe",
                              "C:\\users\\me\\Temp2\\qxs1A2B.tmp\\install.exe", "C:\\users\\me\\qxs1A2B.tmp\\install.exe",
                              "C:\\users\\me\\Temp\\qxs.tmp\\install.exe", "C:\\users\\me\\Temp\\qxs12345.tmp\\install.exe",
                              "C:\\users\\me\\Temp\\qxs1g.tmp\\install.exe", "C:\\users\\me\\Temp\\qxs12.dir\\install.exe"})
        EXPECT_FALSE(SetupIsRestartCopy(other, temp)) << other;
    // With no temp folder known, nothing counts as a restart copy, even when the folder name
    // itself fits the pattern.
    EXPECT_FALSE(SetupIsRestartCopy("C:\\qxs1.tmp\\install.exe", ""));
}

TEST(SetupRun, OsKinds) {
    // Platform 1 is split by its minor number, 0 giving kind 1 and 10 or 90 giving kind 2.
    // Platform 2 gives kind 3 for both minors, and platforms 0 and 3 give kind 0.
    struct Case { uint32_t platform, minor; int32_t kind; } cases[] = {
        {1, 0, 1}, {1, 10, 2}, {1, 90, 2}, {2, 0, 3}, {2, 1, 3}, {0, 0, 0}, {3, 0, 0},
    };
    for (const Case &c : cases) EXPECT_EQ(SetupOsKindOf(c.platform, c.minor), c.kind) << c.platform << "." << c.minor;
}

TEST(SetupBackground, PicturePositions) {
    // The third picture is wider than its window, so W - w is -20: code 1 must give x = -20 and
    // code 4 x = -10. Positions are not clamped to zero.
    struct Size { int32_t W, H, w, h; } sizes[] = {{800, 600, 100, 50}, {641, 479, 33, 17}, {100, 100, 120, 10}};
    for (const Size &s : sizes) {
        // Indexed by the placement code: 0 to 3 are the corners, 4 and 5 the top and bottom
        // centres, 6 to 11 the same six places moved 10 inwards from the edges they touch, and 12
        // the middle.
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
    // 13 is the first code past the table and falls back to the top left corner.
    SetupPicturePosition(13, 800, 600, 100, 50, &x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    // Exact numbers for the centred and margin codes of one case.
    SetupPicturePosition(12, 800, 600, 101, 51, &x, &y);
    // Odd gaps round down: (800 - 101) / 2 is 349.5 and gives 349, (600 - 51) / 2 is 274.5 and
    // gives 274.
    EXPECT_EQ(x, 349);
    EXPECT_EQ(y, 274);
    SetupPicturePosition(9, 800, 600, 100, 50, &x, &y);
    EXPECT_EQ(x, 690);
    EXPECT_EQ(y, 540);
}

TEST(SetupBackground, TitlePlacements) {
    // Titles use the picture codes, here for a 300 x 60 box in an 800 x 400 window. Code 7 gives x
    // = 800 - 300 - 10 = 490. The alignment follows the side the code names, so the text hugs the
    // same edge as its box.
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
        // Counts the fields that were read, not those that made sense: the empty width and the "x"
        // weight in "20,,x,1,0,0," both count and read as 0, while the empty face at its end does
        // not count.
        int fields;
        int32_t height, width, weight;
        bool italic, underline, strike;
        // The face is everything after the sixth comma, so a comma within it is kept, as in
        // "Arial, Bold".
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
        // No values are set here, so the rows with missing fields also check that those read as
        // zero, false or an empty face.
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
    // Each %s takes the next of the six values. The seventh and eighth have none left and become
    // empty, which leaves the two blanks before the brace.
    EXPECT_EQ(SetupFillRtf("{%s %s %s %s %s %s %s %s}", six), "{Kelzamar Gold Gandrovia Kelzamar Gold www (c)  }");
    // Anything but %s is copied as it stands, including "%%" and a lone percent sign at the end.
    EXPECT_EQ(SetupFillRtf("100%% %d %", six), "100%% %d %");
    // Here the mark is %t and there are two values; a third %t stays in the text instead of
    // becoming empty.
    EXPECT_EQ(SetupFillGeneral("%t then %t and %t %s", "First", "Second"), "First then Second and %t %s");
    std::string big(6000, 'a');
    EXPECT_EQ(SetupFillRtf(big.c_str(), six).size(), 5000u);
    std::string nearEnd = std::string(4998, 'a') + "%s";
    // The limit also cuts inside a value: 4998 letters plus the 8 of "Kelzamar" would make 5006,
    // so just its first two fit.
    EXPECT_EQ(SetupFillRtf(nearEnd.c_str(), six).size(), 5000u);
}

TEST(SetupFont, ScalesKeepTheCentreAndEdges) {
    // Average width 6 -> 9, line height 13 -> 26.
    const SetupFontScale s{9, 6, 26, 13};
    // The window is 200 x 100 around (200, 150). It grows to 200 * 9 / 6 = 300 by 100 * 26 / 13 =
    // 200, and moves so that the centre stays.
    int32_t l = 100, t = 100, r = 300, b = 200;
    SetupScaleWindow(s, &l, &t, &r, &b);
    EXPECT_EQ(r - l, 300);
    EXPECT_EQ(b - t, 200);
    EXPECT_EQ(l + (r - l) / 2, 200);
    EXPECT_EQ(t + (b - t) / 2, 150);
    // A child has each edge scaled from the origin instead, so neighbouring controls keep their
    // layout: left 10 * 9 / 6 = 15, bottom 21 * 26 / 13 = 42.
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
    // The old measure is the divisor, so a zero one cannot be used for scaling.
    EXPECT_EQ(r, 70);
}

}  // namespace

namespace {

// A header field set to a value that the check must refuse.
struct BadField {
    const char *what;
    size_t at;
    uint32_t value;
    // How many bytes of value are written, lowest first: 2 or 4, to match the width of the field.
    int bytes;
};

// Works on its own copy of the buffer. Nothing checks the range, so at + bytes must lie within it.
std::vector<uint8_t> withField(std::vector<uint8_t> b, const BadField &f) {
    for (int i = 0; i < f.bytes; ++i) b[f.at + i] = static_cast<uint8_t>(f.value >> (8 * i));
    return b;
}

std::vector<uint8_t> bmp(int32_t w, int32_t h, uint16_t bits, uint32_t colours = 0) {
    // A colour count of 0 with 8 bits or fewer means a full table, so 8 bits give 256 entries of 4
    // bytes. Deeper pictures get no table.
    uint32_t table = bits <= 8 ? 4 * (colours != 0 ? colours : 1u << bits) : 0;
    // Rows are padded to 4 bytes: 13 pixels of 24 bits are 39 bytes and take 40.
    uint32_t stride = (static_cast<uint32_t>(w) * bits + 31) / 32 * 4;
    // 54 is the 14-byte file header plus the 40-byte info header.
    uint32_t offset = 54 + table;
    std::vector<uint8_t> b(offset + stride * static_cast<uint32_t>(h < 0 ? -h : h), 0);
    auto put = [&](size_t at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    b[0] = 'B', b[1] = 'M';
    put(2, static_cast<uint32_t>(b.size()), 4);
    put(10, offset, 4);
    put(14, 40, 4);
    put(18, static_cast<uint32_t>(w), 4);
    put(22, static_cast<uint32_t>(h), 4);
    put(26, 1, 2);
    put(28, bits, 2);
    put(46, colours, 4);
    return b;
}

TEST(SetupBackground, PictureHeadersAreChecked) {
    SetupBmpLayout l;
    for (uint16_t bits : {1, 4, 8, 24, 32}) {
        std::vector<uint8_t> b = bmp(13, 7, bits);
        ASSERT_TRUE(SetupBmpCheck(b.data(), b.size(), &l)) << bits;
        EXPECT_EQ(l.width, 13);
        EXPECT_EQ(l.bits, bits);
    }
    std::vector<uint8_t> topDown = bmp(8, -5, 24);
    EXPECT_TRUE(SetupBmpCheck(topDown.data(), topDown.size(), &l));
    // The sign of a top-down height is kept in the layout, so code that counts rows must take its
    // absolute value.
    EXPECT_EQ(l.height, -5);

    // The base picture has its table from 54 to 1078 and 7 rows of 16 bytes, 1190 bytes in all.
    // Offset 60 thus falls inside the table, and 9 rows would need 1222 bytes.
    const BadField bad[] = {
        {"header size", 14, 12, 4},       {"header past the file", 14, 100000, 4},
        {"bit count", 28, 7, 2},          {"compression", 30, 1, 4},
        {"colour count", 46, 300, 4},     {"pixel offset inside the table", 10, 60, 4},
        {"pixel offset past the file", 10, 100000, 4}, {"rows past the file", 22, 9, 4},
        {"no width", 18, 0, 4},           {"no height", 22, 0, 4},
        {"planes", 26, 2, 2},
    };
    for (const BadField &c : bad) {
        // A fresh valid picture with one field changed, so that a refusal can come from that field
        // alone.
        std::vector<uint8_t> b = withField(bmp(13, 7, 8), c);
        EXPECT_FALSE(SetupBmpCheck(b.data(), b.size(), &l)) << c.what;
    }
    std::vector<uint8_t> b = bmp(13, 7, 24);
    EXPECT_FALSE(SetupBmpCheck(b.data(), b.size() - 1, &l));
    EXPECT_FALSE(SetupBmpCheck(b.data(), 40, &l));
}

}  // namespace

namespace {

TEST(SetupBackground, PicturesForTheDisplay) {
    SetupSettings s{};
    struct Case {
        uint32_t style, bmp2, picture1, picture2;
        bool palette, block4;
        // Numbers in one run of four pictures: 0 or 1 for the background, 2 or 3 for the picture,
        // -1 for none. A palette display takes the first of each pair; others take the second, or
        // the first when the second has size 0. With picture1 empty no picture is drawn, even if
        // picture2 exists.
        int32_t background, picture;
    } cases[] = {
        {2, 10, 10, 10, true, true, 0, 2},  {2, 10, 10, 10, false, true, 1, 3},
        {2, 0, 10, 0, false, true, 0, 2},   {2, 10, 0, 10, false, true, 1, -1},
        {0, 10, 10, 10, false, true, -1, 3}, {1, 10, 10, 10, true, true, -1, 2},
        {2, 10, 10, 10, false, false, -1, -1},  // style 2 without block 4 draws nothing
    };
    for (const Case &c : cases) {
        s.backgroundStyle = c.style;
        s.bmp1Size = 10, s.bmp2Size = c.bmp2, s.picture1Size = c.picture1, s.picture2Size = c.picture2;
        SetupPicturePick p = SetupPickPictures(s, c.palette, c.block4);
        EXPECT_EQ(p.background, c.background) << c.style << " " << c.palette;
        EXPECT_EQ(p.picture, c.picture) << c.style << " " << c.palette;
    }
}

}  // namespace

namespace {

// An icon image as an icon resource stores it: header, colour table,
// colour rows and mask rows of a w x h icon.
std::vector<uint8_t> iconImage(int32_t w, int32_t h, uint16_t bits, uint32_t colours = 0) {
    // Unlike bmp, a depth above 8 bits keeps a table if a count is given, so the 16-bit image with
    // 2 colours has 8 bytes of it.
    const uint32_t table = 4 * (colours != 0 || bits > 8 ? colours : 1u << bits);
    // One colour row plus one mask row of a bit per pixel, each padded to 4 bytes: 33 pixels of 24
    // bits take 100 + 8.
    const uint32_t rows = (static_cast<uint32_t>(w) * bits + 31) / 32 * 4 + (static_cast<uint32_t>(w) + 31) / 32 * 4;
    std::vector<uint8_t> b(40 + table + rows * static_cast<uint32_t>(h), 0);
    auto put = [&](size_t at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    put(0, 40, 4);
    put(4, static_cast<uint32_t>(w), 4);
    // The stored height counts colour and mask rows together, so it is twice the icon's.
    put(8, static_cast<uint32_t>(2 * h), 4);
    put(12, 1, 2);
    put(14, bits, 2);
    put(32, colours, 4);
    return b;
}

TEST(SetupBackground, IconImagesAreChecked) {
    struct Good {
        int32_t w, h;
        uint16_t bits;
        uint32_t colours;
    } good[] = {{32, 32, 4, 0}, {16, 16, 8, 0}, {48, 48, 32, 0}, {13, 7, 1, 0}, {33, 5, 24, 0},
                {16, 16, 8, 16}, {256, 256, 32, 0}, {1, 1, 16, 2}};
    SetupIconLayout l;
    for (const Good &c : good) {
        std::vector<uint8_t> b = iconImage(c.w, c.h, c.bits, c.colours);
        ASSERT_TRUE(SetupIconCheck(b.data(), b.size(), &l)) << c.w << "x" << c.h << "x" << c.bits;
        EXPECT_EQ(l.width, c.w);
        EXPECT_EQ(l.height, c.h);
        EXPECT_EQ(l.bits, c.bits);
        // The size is worked out from the header, not taken from the length passed in, as the
        // longer buffer below shows.
        EXPECT_EQ(l.size, b.size());
        // One byte short of the mask's last row is refused.
        EXPECT_FALSE(SetupIconCheck(b.data(), b.size() - 1, &l)) << c.w << "x" << c.h << "x" << c.bits;
    }
    // Bytes after the image (another image, padding) are not its own.
    std::vector<uint8_t> longer = iconImage(16, 16, 4);
    longer.resize(longer.size() + 10);
    ASSERT_TRUE(SetupIconCheck(longer.data(), longer.size(), &l));
    EXPECT_EQ(l.size, longer.size() - 10);

    // The base image is 296 bytes: header 40, table 64, 16 rows of 12. A stored height of 34 means
    // 17 rows and needs 308, and 33 cannot be halved. A negative height, fine for a bitmap, is
    // refused here.
    const BadField bad[] = {
        {"header size", 0, 12, 4},        {"header past the data", 0, 100000, 4},
        {"bit count", 14, 7, 2},          {"compression", 16, 1, 4},
        {"colour count", 32, 17, 4},      {"no width", 4, 0, 4},
        {"width too large", 4, 257, 4},   {"negative width", 4, 0xfffffff0u, 4},
        {"rows past the data", 8, 34, 4}, {"odd stored height", 8, 33, 4},
        {"no height", 8, 0, 4},           {"top-down", 8, 0xffffffc0u, 4},
        {"planes", 12, 2, 2},
    };
    for (const BadField &c : bad) {
        std::vector<uint8_t> b = withField(iconImage(16, 16, 4), c);
        EXPECT_FALSE(SetupIconCheck(b.data(), b.size(), &l)) << c.what;
    }
    // Far more colours than a true-colour table may hold.
    std::vector<uint8_t> table = iconImage(16, 16, 24, 300);
    // The buffer does hold all 300 entries, so the count itself is refused and not a lack of data.
    EXPECT_FALSE(SetupIconCheck(table.data(), table.size(), &l));
    std::vector<uint8_t> tiny = iconImage(16, 16, 4);
    // One byte less than the 40-byte header.
    EXPECT_FALSE(SetupIconCheck(tiny.data(), 39, &l));
    // A PNG image is not an icon image of this program's kind.
    const uint8_t png[48] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // 48 bytes would be enough for a header, so the refusal comes from the content: the signature
    // read as a header size is not 40.
    EXPECT_FALSE(SetupIconCheck(png, sizeof png, &l));
}

}  // namespace
