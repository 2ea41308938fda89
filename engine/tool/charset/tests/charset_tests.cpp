// The character set: its description, the glyphs in its raster, and what
// printing draws.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "coretest.h"
#include "enginetest.h"
#include "rtcharset.h"
#include "rwdrvmemrec.h"

namespace {

const RwRGBA red = {255, 0, 0, 255};
const RwRGBA clear = {0, 0, 0, 0};

// Render states are held as pointers, so plain values have to be cast before they can be compared
// with them.
void *word(intptr_t value) { return reinterpret_cast<void *>(value); }

// Gives each test a red character set on a fully transparent background and a camera with a small
// 64 x 48 raster, whose edges are easily reached when printing.
class CharsetTest : public kztest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        frame_ = RwFrameCreate();
        screen_ = RwRasterCreate(64, 48, 0, rwRASTERTYPECAMERA);
        camera_ = RwCameraCreate();
        ASSERT_NE(camera_, nullptr);
        RwCameraSetFrame(camera_, frame_);
        RwCameraSetRaster(camera_, screen_);
        charset_ = RtCharsetCreate(&red, &clear);
        ASSERT_NE(charset_, nullptr);
    }
    void TearDown() override {
        // Print leaves its camera update open, so a test may arrive here with the camera still
        // current.
        if (RwCameraGetCurrentCamera() != nullptr) RwCameraEndUpdate(camera_);
        RtCharsetDestroy(charset_);
        RwCameraDestroy(camera_);
        RwRasterDestroy(screen_);
        RwFrameDestroy(frame_);
        EngineTest::TearDown();
    }

    // The character set's pixels, read back as 32-bit colours.
    std::vector<RwRGBA> Pixels() {
        RwImage *image = RwImageCreate(128, 128, 32);
        EXPECT_NE(RwImageAllocatePixels(image), nullptr);
        EXPECT_NE(RwImageSetFromRaster(image, charset_), nullptr);
        std::vector<RwRGBA> pixels(128 * 128);
        for (int y = 0; y < 128; y++) {
            // Rows are copied one by one because the image's stride need not equal the 512 bytes
            // of 128 packed pixels.
            std::memcpy(&pixels[y * 128], RwImageGetPixels(image) + y * RwImageGetStride(image),
                        128 * sizeof(RwRGBA));
        }
        RwImageDestroy(image);
        return pixels;
    }
    static bool IsRed(const RwRGBA &c) {
        return c.red == 255 && c.green == 0 && c.blue == 0 && c.alpha == 255;
    }
    // The 14 rows of glyph g as the raster shows them (bit 0 leftmost).
    static std::vector<int> GlyphRows(const std::vector<RwRGBA> &pixels, int g) {
        std::vector<int> rows;
        for (int r = 0; r < 14; r++) {
            int bits = 0;
            for (int b = 0; b < 8; b++) {
                // Cells are 8 x 14 pixels, 16 to a row. Glyph 33 is in cell row 33 / 16 = 2 and
                // column 33 % 16 = 1, so its top left-hand pixel is at x = 8, y = 28. The
                // divisions must come before the multiplications, as they round down to whole
                // cells.
                if (IsRed(pixels[(g / 16 * 14 + r) * 128 + g % 16 * 8 + b])) bits |= 1 << b;
            }
            rows.push_back(bits);
        }
        return rows;
    }

    // Prints inside a camera update and returns the one recorded
    // primitive's data, or null when nothing was drawn.
    const RwMemDriverPrimitiveData *Print(const char *text, RwInt32 x, RwInt32 y) {
        // The update stays open on return so that the caller can read the render states. The
        // caller has to end it before printing again.
        EXPECT_EQ(RwCameraBeginUpdate(camera_), camera_);
        _rwMemDriverClearPrimitives();
        EXPECT_EQ(RtCharsetPrint(charset_, text, x, y), charset_);
        EXPECT_LE(_rwMemDriverGetPrimitiveCount(), 1);
        // This points into the driver's log, which the next Print clears, so it should be read
        // before then.
        return _rwMemDriverGetPrimitiveData(0);
    }

    RwFrame *frame_ = nullptr;
    RwRaster *screen_ = nullptr;
    RwCamera *camera_ = nullptr;
    RtCharset *charset_ = nullptr;
};

TEST_F(CharsetTest, Description) {
    RtCharsetDesc desc;
    ASSERT_EQ(RtCharsetGetDesc(charset_, &desc), charset_);
    EXPECT_EQ(desc.width, 8);
    EXPECT_EQ(desc.height, 14);
    // Codes 32 to 122 make 91 glyphs. At 16 to a row they need six rows, the last one partly
    // filled, and take up 6 * 14 = 84 of the raster's 128 lines.
    EXPECT_EQ(desc.count, 91);
    EXPECT_EQ(desc.tileWidth, 16);
    EXPECT_EQ(desc.tileHeight, 6);
    EXPECT_EQ(RwRasterGetWidth(charset_), 128);
    EXPECT_EQ(RwRasterGetHeight(charset_), 128);
}

TEST_F(CharsetTest, NullArgumentsAreReported) {
    RtCharsetDesc desc;
    // The calls are made while the table is being filled in, so all of them have run before the
    // loop looks at the first result.
    const struct {
        const char *name;
        bool refused;
    } cases[] = {
        {"create without foreground", RtCharsetCreate(nullptr, &clear) == nullptr},
        {"create without background", RtCharsetCreate(&red, nullptr) == nullptr},
        {"colours without set", RtCharsetSetColors(nullptr, &red, &clear) == nullptr},
        {"description without set", RtCharsetGetDesc(nullptr, &desc) == nullptr},
        {"description without record", RtCharsetGetDesc(charset_, nullptr) == nullptr},
        {"print without string", RtCharsetPrint(charset_, nullptr, 0, 0) == nullptr},
        {"destroy without set", RtCharsetDestroy(nullptr) == FALSE},
    };
    for (const auto &c : cases) {
        EXPECT_TRUE(c.refused) << c.name;
    }
    // Drops the error left by the calls in the table, so that the one read below comes from the
    // single create that follows.
    TakeError();
    kztest::DebugCapture debug;
    EXPECT_EQ(RtCharsetCreate(nullptr, &clear), nullptr);
    const RwError error = TakeError();
    EXPECT_EQ(error.errorCode, E_RW_NULLP);
    EXPECT_TRUE(debug.Contains(rwDEBUGASSERT, "foreGround"));
}

TEST_F(CharsetTest, GivenGlyphsAreDrawnBitForBit) {
    const struct {
        // The glyph number is the character code less 32, so 33 is "A" (65) and 16 is "0" (48).
        int g;
        int bytes[14];
    } given[] = {
        {33, {0x00, 0x00, 0x08, 0x1C, 0x36, 0x63, 0x63, 0x7F, 0x63, 0x63, 0x63, 0x00, 0x00, 0x00}},
        {16, {0x00, 0x00, 0x3E, 0x63, 0x73, 0x7B, 0x6F, 0x67, 0x63, 0x63, 0x3E, 0x00, 0x00, 0x00}},
    };
    const auto pixels = Pixels();
    for (const auto &c : given) {
        EXPECT_EQ(GlyphRows(pixels, c.g), std::vector<int>(c.bytes, c.bytes + 14)) << c.g;
    }
    // Everything else of those cells is the clear background.
    const RwRGBA &bg = pixels[(33 / 16 * 14) * 128 + 33 % 16 * 8];
    EXPECT_EQ(bg.alpha, 0);
    // Cells below the last glyph are defined: background.
    EXPECT_EQ(pixels[127 * 128 + 127].alpha, 0);
}

TEST_F(CharsetTest, EveryPrintableGlyphIsItsOwn) {
    const auto pixels = Pixels();
    std::set<std::vector<int>> seen;
    // Space is the one glyph that has to be blank, so it is checked here and the loop starts at 1.
    EXPECT_EQ(GlyphRows(pixels, 0), std::vector<int>(14, 0)) << "space";
    for (int g = 1; g < 91; g++) {
        const auto rows = GlyphRows(pixels, g);
        EXPECT_NE(rows, std::vector<int>(14, 0)) << (char)(32 + g);
        // The insert reports false when the same 14 rows are already in the set, which would mean
        // that two codes look alike.
        EXPECT_TRUE(seen.insert(rows).second) << (char)(32 + g) << " repeats another glyph";
    }
}

TEST_F(CharsetTest, RecolouringRedrawsTheGlyphs) {
    const RwRGBA green = {0, 255, 0, 255};
    const RwRGBA black = {0, 0, 0, 255};
    // The new background is opaque while the old one had an alpha of 0, so the alpha of an unlit
    // pixel shows whether the background was redrawn too.
    ASSERT_EQ(RtCharsetSetColors(charset_, &green, &black), charset_);
    const auto pixels = Pixels();
    // "A": its third row has the one pixel at column 3.
    const RwRGBA &on = pixels[(28 + 2) * 128 + 8 + 3];
    // The neighbour at column 2 of the same row is not part of the glyph, so it shows the
    // background colour.
    const RwRGBA &off = pixels[(28 + 2) * 128 + 8 + 2];
    EXPECT_EQ(on.green, 255);
    EXPECT_EQ(on.red, 0);
    EXPECT_EQ(off.alpha, 255);
    EXPECT_EQ(off.green, 0);
}

TEST_F(CharsetTest, PrintingTable) {
    const RwReal t = 1.0f / 128.0f;
    const struct {
        const char *name;
        const char *text;
        RwInt32 x, y;
        // Quads expected after cells wholly off the raster are left out. In "AA" at x = 60 the
        // second cell would start at 68, beyond the width of 64, so one is left.
        int quads;
        // First quad: screen corners and texels.
        RwReal x0, y0, x1, y1;
        // Texel edges of the glyph's cell, cut by as much as the quad. "A" takes texels 8 to 16
        // across; printed at x = -4 it loses its left half, so the screen shows 0 to 4 and the
        // texels run from 12 to 16. At x = 60 the right edge is expected at pixel 63, three pixels
        // in, and so at texel 8 + 3 = 11.
        RwReal left, top, right, bottom;
    } cases[] = {
        {"A at the origin", "A", 0, 0, 1, 0, 0, 8, 14, 8, 28, 16, 42},
        {"half off the left", "A", -4, 0, 1, 0, 0, 4, 14, 12, 28, 16, 42},
        {"half off the top", "A", 0, -7, 1, 0, 0, 8, 7, 8, 35, 16, 42},
        {"cut at the right", "AA", 60, 0, 1, 60, 0, 63, 14, 8, 28, 11, 42},
        {"space is glyph 0", " ", 8, 8, 1, 8, 8, 16, 22, 0, 0, 8, 14},
        {"codes past z are blank", "\x7f", 0, 0, 1, 0, 0, 8, 14, 0, 0, 8, 14},
        {"bytes above 127 are blank", "\xe9", 0, 0, 1, 0, 0, 8, 14, 0, 0, 8, 14},
        {"second cell of two", "0A", 0, 20, 2, 0, 20, 8, 34, 0, 14, 8, 28},
    };
    for (const auto &c : cases) {
        const RwMemDriverPrimitiveData *d = Print(c.text, c.x, c.y);
        ASSERT_NE(d, nullptr) << c.name;
        const RwMemDriverPrimitive *p = _rwMemDriverGetPrimitive(0);
        EXPECT_EQ(p->primType, rwIMPRIMTRILIST) << c.name;
        ASSERT_EQ(d->numVertices, 4 * c.quads) << c.name;
        ASSERT_EQ(d->numIndices, 6 * c.quads) << c.name;
        // The corners go top left, bottom left, bottom right, top right, and the two triangles
        // share the diagonal from corner 0 to corner 2.
        const RwUInt16 order[6] = {0, 1, 2, 0, 2, 3};
        for (int k = 0; k < 6; k++) EXPECT_EQ(d->indices[k], order[k]) << c.name;
        const RwIm2DVertex *v = d->vertices2D;
        const RwReal want[4][4] = {{c.x0, c.y0, c.left, c.top},
                                   {c.x0, c.y1, c.left, c.bottom},
                                   {c.x1, c.y1, c.right, c.bottom},
                                   {c.x1, c.y0, c.right, c.top}};
        for (int i = 0; i < 4; i++) {
            EXPECT_EQ(v[i].x, want[i][0]) << c.name << " vertex " << i;
            EXPECT_EQ(v[i].y, want[i][1]) << c.name << " vertex " << i;
            // Texture coordinates point at the middle of a texel: the left edge of "A" is (8 +
            // 0.5) / 128 = 0.0664.
            EXPECT_FLOAT_EQ(v[i].u, (want[i][2] + 0.5f) * t) << c.name << " vertex " << i;
            EXPECT_FLOAT_EQ(v[i].v, (want[i][3] + 0.5f) * t) << c.name << " vertex " << i;
            EXPECT_EQ(v[i].z, 1.0f);
            EXPECT_EQ(v[i].recipZ, 1.0f);
            EXPECT_EQ(v[i].emissiveColor, 0xFFFFFFFFu);
        }
        EXPECT_EQ(d->renderStates[rwRENDERSTATETEXTURERASTER], charset_) << c.name;
        // The states come from the log and are those in force at the draw, not those left after
        // printing.
        EXPECT_EQ(d->renderStates[rwRENDERSTATEZTESTENABLE], word(FALSE)) << c.name;
        EXPECT_EQ(d->renderStates[rwRENDERSTATETEXTUREFILTER], word(1)) << c.name;
        // Each case begins an update of its own in Print, so this one has to end first.
        RwCameraEndUpdate(camera_);
    }
}

TEST_F(CharsetTest, PrintingOffScreenDrawsNothingAndRestoresStates) {
    // The first four positions put the 8 x 14 cell just past one edge of the 64 x 48 raster: at x
    // = -8 it covers pixels -8 to -1 and touches none on screen.
    for (const auto &at : {std::pair<int, int>{-8, 0}, {64, 0}, {0, -14}, {0, 48}, {-100, -100}}) {
        EXPECT_EQ(Print("A", at.first, at.second), nullptr) << at.first << "," << at.second;
        EXPECT_EQ(_rwMemDriverGetPrimitiveCount(), 0);
        void *value = nullptr;
        RwRenderStateGet(rwRENDERSTATEZTESTENABLE, &value);
        // These are the values expected outside a print. The printing test sees the depth test off
        // and the filter at 1 during a draw, so they have to be put back even when no quad comes
        // out.
        EXPECT_EQ(value, word(TRUE));
        RwRenderStateGet(rwRENDERSTATEZWRITEENABLE, &value);
        EXPECT_EQ(value, word(TRUE));
        RwRenderStateGet(rwRENDERSTATETEXTUREFILTER, &value);
        EXPECT_EQ(value, word(2));
        RwRenderStateGet(rwRENDERSTATETEXTURERASTER, &value);
        EXPECT_EQ(value, nullptr);
        RwCameraEndUpdate(camera_);
    }
}

TEST_F(CharsetTest, PrintingWithoutMemoryDrawsNothing) {
    ASSERT_EQ(RwCameraBeginUpdate(camera_), camera_);
    for (long n = 1; n <= 2; n++) {
        _rwMemDriverClearPrimitives();
        // Clears any error from the round before, so that the code checked below belongs to this
        // print.
        TakeError();
        {
            kztest::FailingMemoryScope failing(n);
            // Only the print runs while memory fails; the scope ends before the error and the log
            // are read.
            EXPECT_EQ(RtCharsetPrint(charset_, "Hello", 0, 0), nullptr) << n;
        }
        const RwError error = TakeError();
        EXPECT_EQ(error.errorCode, E_RW_NOMEM) << n;
        EXPECT_EQ(error.pluginID, 0);  // common codes are kept without their id
        EXPECT_EQ(_rwMemDriverGetPrimitiveCount(), 0);
        void *value = nullptr;
        RwRenderStateGet(rwRENDERSTATETEXTUREFILTER, &value);
        // Giving up early must not leave the filter changed for whatever is drawn next.
        EXPECT_EQ(value, word(2));
    }
    // Without a camera nothing is drawn at all.
    RwCameraEndUpdate(camera_);
    // No camera is current any more, so the print is refused, and TearDown skips ending an update.
    EXPECT_EQ(RtCharsetPrint(charset_, "A", 0, 0), nullptr);
}

}  // namespace
