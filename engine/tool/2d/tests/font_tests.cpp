// Fonts: reading the three kinds of metrics file, measuring, showing and
// flowing text, and the faults of untrusted metrics files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "fontfixtures.h"
#include "rt2dtest.h"

namespace {

using kztest::DrawnStrip;
using kztest::Rt2dDrawTest;

const RwReal fontEps = 1e-5f;

class FontTest : public Rt2dDrawTest {
protected:
    void SetUp() override {
        Rt2dDrawTest::SetUp();
        folder_ = kzfont::MakeFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        ASSERT_TRUE(kzfont::WriteImages(folder_));
        ASSERT_NE(Rt2dFontSetPath(folder_.c_str()), nullptr);
        RwImageSetPath("caller-images/");
    }
    void TearDown() override {
        if (font_ != nullptr) Rt2dFontDestroy(font_);
        kzfont::RemoveFolder(folder_);
        Rt2dDrawTest::TearDown();
    }
    Rt2dFont *Read(const std::string &text) {
        EXPECT_TRUE(kzfont::WriteText(folder_, "test.metrics", text));
        return Rt2dFontRead("test");
    }
    // A font of two glyphs with the given advances and no rasters or paths.
    void MakeTwoGlyphs(RwReal a, RwReal b, RwReal spacing) {
        font_ = Read("NOT A FONT\n");
        ASSERT_NE(font_, nullptr);
        font_->glyphs[(RwUInt8)'a'].width = a;
        font_->glyphs[(RwUInt8)'b'].width = b;
        Rt2dFontSetIntergapSpacing(font_, spacing);
    }

    std::string folder_;
    Rt2dFont *font_ = nullptr;
};

TEST_F(FontTest, Metrics1) {
    font_ = Read(kzfont::metrics1);
    ASSERT_NE(font_, nullptr);
    EXPECT_FALSE(font_->isOutline);
    EXPECT_EQ(font_->height, 16.0f);
    EXPECT_EQ(font_->baseline, 0.25f);
    ASSERT_NE(font_->rasters[0], nullptr);
    EXPECT_EQ(RwRasterGetWidth(font_->rasters[0]), 32);
    const Rt2dFontGlyph &b = font_->glyphs[(RwUInt8)'b'];
    EXPECT_EQ(b.raster, font_->rasters[0]);
    EXPECT_EQ(b.uvLeft, 8.0f / 32.0f);
    EXPECT_EQ(b.uvRight, 18.0f / 32.0f);
    EXPECT_EQ(b.uvBottom, 1.0f);
    EXPECT_EQ(b.width, 10.0f / 16.0f);
    // The byte 0xE9 is glyph 233, and a string byte of 0xE9 finds it.
    EXPECT_EQ(font_->glyphs[233].width, 0.5f);
    EXPECT_EQ(Rt2dFontGetStringWidth(font_, "\xe9", 1.0f), 0.5f);
    // The caller's image path is back.
    EXPECT_STREQ(RwImageGetPath(), "caller-images/");
}

TEST_F(FontTest, Metrics2FindsTheCells) {
    font_ = Read(kzfont::metrics2);
    ASSERT_NE(font_, nullptr);
    EXPECT_EQ(font_->height, 10.0f);
    EXPECT_FLOAT_EQ(font_->baseline, 0.3f);
    const struct {
        char c;
        RwReal left, top, right, bottom;
    } cells[] = {{'a', 2, 2, 8, 10}, {'b', 12, 2, 18, 10}, {'c', 2, 14, 8, 22}, {'d', 12, 14, 18, 22}};
    for (const auto &c : cells) {
        const Rt2dFontGlyph &g = font_->glyphs[(RwUInt8)c.c];
        EXPECT_EQ(g.raster, font_->rasters[0]) << c.c;
        EXPECT_FLOAT_EQ(g.uvLeft, c.left / 32.0f) << c.c;
        EXPECT_FLOAT_EQ(g.uvTop, c.top / 24.0f) << c.c;
        EXPECT_FLOAT_EQ(g.uvRight, c.right / 32.0f) << c.c;
        EXPECT_FLOAT_EQ(g.uvBottom, c.bottom / 24.0f) << c.c;
        EXPECT_FLOAT_EQ(g.width, 0.6f) << c.c;
    }
    EXPECT_EQ(font_->glyphs[(RwUInt8)'e'].raster, nullptr);
    EXPECT_STREQ(RwImageGetPath(), "caller-images/");
}

TEST_F(FontTest, Metrics3OutlineL) {
    font_ = Read(kzfont::metrics3);
    ASSERT_NE(font_, nullptr);
    EXPECT_TRUE(font_->isOutline);
    const Rt2dFontGlyph &g = font_->glyphs[(RwUInt8)'L'];
    EXPECT_FLOAT_EQ(g.width, 0.7f);
    ASSERT_NE(g.path, nullptr);
    EXPECT_EQ(kztest::SubPathCount(g.path), 1);
    const auto points = kztest::SubPathPoints(g.path);
    const RwReal want[7][2] = {{0.1f, 0}, {0.1f, 1}, {0.2f, 1}, {0.2f, 0.1f},
                               {0.6f, 0.1f}, {0.6f, 0}, {0.1f, 0}};
    ASSERT_EQ(points.size(), 7u);
    for (int i = 0; i < 7; i++) {
        EXPECT_FLOAT_EQ(points[i].x, want[i][0]) << i;
        EXPECT_FLOAT_EQ(points[i].y, want[i][1]) << i;
    }
    EXPECT_TRUE(g.path->closed);
}

TEST_F(FontTest, UnknownFirstLineGivesAnEmptyFont) {
    for (const char *text : {"METRICS4\n", "", "METRICS1"}) {
        font_ = Read(text);
        ASSERT_NE(font_, nullptr) << text;
        for (const Rt2dFontGlyph &g : font_->glyphs) {
            EXPECT_EQ(g.width, 0.0f);
            EXPECT_EQ(g.raster, nullptr);
            EXPECT_EQ(g.path, nullptr);
        }
        Rt2dFontDestroy(font_);
        font_ = nullptr;
    }
}

// Reads that fail leave nothing allocated: the free list and the raster
// count are where they were.
TEST_F(FontTest, FailedReadsLeaveNothing) {
    const struct {
        const char *name;
        std::string text;
    } cases[] = {
        {"missing image", "METRICS1\nnone.bmp\n4\n97 0 0 8 16\n"},
        {"no image line", "METRICS1\n"},
        {"missing page mask", "METRICS2\ncells.bmp none.bmp\n3\nab\n"},
        {"missing page image", "METRICS2\nnone.bmp mcells.bmp\n3\nab\n"},
        // No row starts with the separator colour: no cell height.
        {"cells without rows", "METRICS2\nnorows.bmp norows.bmp\n3\nab\n"},
        {"cells of one row", "METRICS2\nthin.bmp thin.bmp\n3\nab\n"},
    };
    // Separator rows one apart (cells of height 1), and none at all.
    const RwRGBA red = {255, 0, 0, 255};
    const RwRGBA white = {255, 255, 255, 255};
    ASSERT_TRUE(kzfont::WriteImage(folder_ + "thin.bmp", 8, 8, [&](RwInt32, RwInt32) { return red; }));
    ASSERT_TRUE(kzfont::WriteImage(folder_ + "norows.bmp", 8, 8, [&](RwInt32 x, RwInt32 y) {
        return x == 0 && y == 0 ? red : white;
    }));
    for (const auto &c : cases) {
        font_ = Read(c.text);
        EXPECT_EQ(font_, nullptr) << c.name;
        EXPECT_STREQ(RwImageGetPath(), "caller-images/") << c.name;
    }
    EXPECT_EQ(Rt2dFontRead("missing"), nullptr);
    // Under the leak checker every allocation of those reads must be gone;
    // here the font free list gives its one record out again.
    Rt2dFont *again = Read(kzfont::metrics1);
    ASSERT_NE(again, nullptr);
    Rt2dFontDestroy(again);
}

TEST_F(FontTest, PathsThatDoNotFit) {
    const std::string longest(127, 'p');
    EXPECT_NE(Rt2dFontSetPath(longest.c_str()), nullptr);
    const std::string tooLong(128, 'p');
    EXPECT_EQ(Rt2dFontSetPath(tooLong.c_str()), nullptr);
    EXPECT_EQ(Rt2dFontSetPath(nullptr), nullptr);
    // The longest path was kept: a name that makes the file name too long
    // to form fails the read.
    EXPECT_EQ(Rt2dFontRead(std::string(200, 'n').c_str()), nullptr);
    ASSERT_NE(Rt2dFontSetPath(folder_.c_str()), nullptr);
    EXPECT_TRUE(kzfont::WriteText(folder_, "test.metrics", kzfont::metrics3));
    font_ = Rt2dFontRead("test");
    EXPECT_NE(font_, nullptr);
}

TEST_F(FontTest, MetricsFaultsEndSoundly) {
    const struct {
        const char *name;
        std::string text;
        char glyph;
        int subPaths;  // of the glyph's path, -1: no path
        RwReal width;
    } cases[] = {
        {"end without a character", "METRICS3\nx\nbegin\nlineto 1 1\nend\n'a'\nbegin\nmoveto 0 0\nlineto 1 0\nlineto 1 1\nend\n",
         'a', 1, 1.0f},
        {"end without a path", "METRICS3\nx\n'a'\nend\n", 'a', -1, 0.0f},
        {"second begin", "METRICS3\nx\n'a'\nbegin\nmoveto 0 0\nlineto 1 1\nbegin\nmoveto 0 0\nlineto 2 2\nend\n",
         'a', 1, 2.0f},
        {"second definition",
         "METRICS3\nx\n'a'\nbegin\nmoveto 0 0\nlineto 1 1\nend\n'a'\nbegin\nmoveto 0 0\nlineto 3 3\nend\n",
         'a', 1, 3.0f},
        {"glyph never ended", "METRICS3\nx\n'a'\nbegin\nmoveto 0 0\nlineto 1 1\n", 'a', -1, 0.0f},
        {"glyph line of no height", "METRICS1\nglyphs.bmp\n4\n97 0 5 8 5\n98 0 0 8 16\n", 'a', -1, 0.0f},
        {"negative code is its low byte", "METRICS1\nglyphs.bmp\n4\n-23 0 0 8 16\n", '\xe9', -1, 0.5f},
    };
    for (const auto &c : cases) {
        font_ = Read(c.text);
        ASSERT_NE(font_, nullptr) << c.name;
        const Rt2dFontGlyph &g = font_->glyphs[(RwUInt8)c.glyph];
        EXPECT_EQ(g.path == nullptr ? -1 : kztest::SubPathCount(g.path), c.subPaths) << c.name;
        EXPECT_EQ(g.width, c.width) << c.name;
        EXPECT_TRUE(std::isfinite(font_->height) && std::isfinite(font_->baseline)) << c.name;
        Rt2dFontDestroy(font_);
        font_ = nullptr;
    }
}

TEST_F(FontTest, GlyphOfManyThousandMovesFitsTheStack) {
    std::string text = "METRICS3\nx\n'a'\nbegin\n";
    for (int i = 0; i < 20000; i++) text += "moveto 1 1\nlineto 2 2\n";
    text += "end\n";
    font_ = Read(text);
    ASSERT_NE(font_, nullptr);
    EXPECT_EQ(kztest::SubPathCount(font_->glyphs[(RwUInt8)'a'].path), 20000);
    RwV2d anchor = {0, 0};
    EXPECT_EQ(Rt2dFontShow(font_, "a", 0.1f, &anchor, brush_), font_);
}

TEST_F(FontTest, StringWidth) {
    MakeTwoGlyphs(0.5f, 0.6f, 0.1f);
    EXPECT_EQ(Rt2dFontGetStringWidth(font_, "", 2.0f), 0.0f);
    EXPECT_FLOAT_EQ(Rt2dFontGetStringWidth(font_, "ab", 2.0f), 2.6f);
    // Characters without a glyph advance by the spacing only.
    EXPECT_FLOAT_EQ(Rt2dFontGetStringWidth(font_, "x", 1.0f), 0.1f);
    EXPECT_EQ(Rt2dFontGetStringWidth(nullptr, "ab", 2.0f), 0.0f);
    // Height: pixel for pixel, a 1.0 glyph is one device pixel tall.
    RwV2d xs, ys, origin;
    Rt2dDeviceGetStep(&xs, &ys, &origin);
    EXPECT_FLOAT_EQ(Rt2dFontGetHeight(font_), ys.y);
    EXPECT_EQ(Rt2dFontGetHeight(nullptr), 0.0f);
}

TEST_F(FontTest, ShowDrawsQuadsAndKeepsTheStack) {
    font_ = Read(kzfont::metrics1);
    ASSERT_NE(font_, nullptr);
    ASSERT_TRUE(Rt2dCTMPush());
    const RwInt32 depth = rt2dGlobals.ctmTop;
    RwV2d anchor = {0.25f, 0.5f};
    ASSERT_EQ(Rt2dFontShow(font_, "ab", 0.1f, &anchor, brush_), font_);
    EXPECT_EQ(rt2dGlobals.ctmTop, depth);
    EXPECT_FLOAT_EQ(anchor.x, 0.25f + (0.5f + 0.625f) * 0.1f);
    EXPECT_EQ(anchor.y, 0.5f);
    const auto strips = kztest::RecordedStrips();
    ASSERT_EQ(strips.size(), 1u);
    const DrawnStrip &s = strips[0];
    EXPECT_EQ(s.primType, rwIMPRIMTRILIST);
    EXPECT_EQ(s.texture, font_->rasters[0]);
    EXPECT_EQ(s.indices, (std::vector<RwUInt16>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
    ASSERT_EQ(s.vertices.size(), 8u);
    // "b" starts where "a" ends, in font units, one unit tall.
    EXPECT_EQ(s.vertices[4].objVertex.x, 0.5f);
    EXPECT_EQ(s.vertices[5].objVertex.x, 1.125f);
    EXPECT_EQ(s.vertices[6].objVertex.y, 1.0f);
    EXPECT_EQ(s.vertices[4].u, 8.0f / 32.0f);
    EXPECT_EQ(s.vertices[4].v, 1.0f);
    // Font units become user units at the anchor, lowered by the baseline.
    const RwV3d in = {0.0f, 0.0f, 1.0f};
    RwV3d out;
    RwV3dTransformPoints(&out, &in, 1, &s.matrix);
    const RwV3d where = kztest::Rt2dToWorld(0.25f, 0.5f - 0.25f * 0.1f);
    EXPECT_NEAR(out.x, where.x, fontEps);
    EXPECT_NEAR(out.y, where.y, fontEps);
    Rt2dCTMPop();
}

TEST_F(FontTest, ShowOutlineGlyphsStrokesTheirPaths) {
    font_ = Read(kzfont::metrics3);
    ASSERT_NE(font_, nullptr);
    RwV2d anchor = {0, 0};
    Rt2dBrushSetWidth(brush_, 0.05f);
    ASSERT_EQ(Rt2dFontShow(font_, "LL", 0.5f, &anchor, brush_), font_);
    EXPECT_FLOAT_EQ(anchor.x, 0.7f);
    EXPECT_EQ(rt2dGlobals.ctmTop, 0);
    EXPECT_EQ(kztest::RecordedStrips().size(), 2u);
}

TEST_F(FontTest, FlowCentresLinesAndStopsWhenTheBoxIsFull) {
    MakeTwoGlyphs(0.5f, 0.5f, 0.0f);
    font_->glyphs[(RwUInt8)' '].width = 0.5f;
    // Glyphs without rasters draw nothing: the lines are seen through the
    // anchors, so give every glyph a raster.
    RwRaster *raster = RwRasterCreate(8, 8, 0, rwRASTERTYPETEXTURE);
    font_->rasters[0] = raster;
    for (char c : {'a', 'b'}) font_->glyphs[(RwUInt8)c].raster = raster;

    // A box 2.5 font units wide at height 1: "aaa bb" does not fit,
    // "aaa" and "bb" do, centred.
    Rt2dBBox box = {0, 0, 2.5f, 3};
    ASSERT_EQ(Rt2dFontFlow(font_, "aaa bb", 1.0f, &box, 1, brush_), font_);
    auto strips = kztest::RecordedStrips();
    ASSERT_EQ(strips.size(), 2u);
    // A quad's first vertex is at x 0 in font units; the matrix carries
    // the line's anchor: (2.5 - 1.5) * 0.5 for "aaa", (2.5 - 1) * 0.5 for
    // "bb", a line lower.
    const RwReal lines[2][2] = {{0.5f, 2.0f}, {0.75f, 1.0f}};
    for (int i = 0; i < 2; i++) {
        const RwV3d in = {0.0f, 0.0f, 1.0f};
        RwV3d out;
        RwV3dTransformPoints(&out, &in, 1, &strips[i].matrix);
        const RwV3d where = kztest::Rt2dToWorld(lines[i][0], lines[i][1]);
        EXPECT_NEAR(out.x, where.x, fontEps) << i;
        EXPECT_NEAR(out.y, where.y, fontEps) << i;
    }

    // A word wider than the box moves down until the box is full.
    _rwMemDriverClearPrimitives();
    EXPECT_EQ(Rt2dFontFlow(font_, "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", 1.0f, &box, 1, brush_), nullptr);
    EXPECT_EQ(kztest::RecordedStrips().size(), 0u);
    // Also when it is only a little wider (3.5 units) and the box has room
    // for more lines: it is never drawn; the lines before it are.
    const struct {
        const char *text;
        size_t strips;
    } wide[] = {{"aaaaaaa", 0}, {"bb aaaaaaa", 1}, {"aaaaaaa bb", 0}};
    for (const auto &w : wide) {
        _rwMemDriverClearPrimitives();
        EXPECT_EQ(Rt2dFontFlow(font_, w.text, 1.0f, &box, 0, brush_), nullptr) << w.text;
        EXPECT_EQ(kztest::RecordedStrips().size(), w.strips) << w.text;
    }
    // With no height the lines never move down: refused at once.
    EXPECT_EQ(Rt2dFontFlow(font_, "aaaaaaaaaa", 0.0f, &box, 0, brush_), nullptr);
    EXPECT_EQ(Rt2dFontFlow(font_, "aaaaaaaaaa", -1.0f, &box, 0, brush_), nullptr);
    EXPECT_EQ(Rt2dFontFlow(nullptr, "a", 1.0f, &box, 0, brush_), nullptr);
}

}  // namespace
