// Raster blits and fills on memory levels: clipping, stretching, colour
// keys, the DirectDraw path and the raster context.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "d3dblit.h"
#include "d3dlevel_test.h"
#include "d3dpixel.h"

namespace {

using kztest::LevelRaster;
using kztest::LevelRasterRecord;
using kztest::LevelTest;

// Records the blits asked of DirectDraw and answers with `accept`.
struct BlitCall {
    IDirectDrawSurface4 *target;
    RwRect targetRect;
    IDirectDrawSurface4 *source;
    RwRect sourceRect;
    RwUInt32 flags;
    RwUInt32 fill;
};
std::vector<BlitCall> blits;
// While TRUE, recordBlit claims success without touching a pixel, so a test can tell a copy left
// to DirectDraw from one done in software.
bool accept = false;

// Stands in for the blit entry of the surface operations. A null rectangle is logged as four times
// -1, which keeps it apart from a real one.
RwBool recordBlit(IDirectDrawSurface4 *target, const RwRect *targetRect,
                  IDirectDrawSurface4 *source, const RwRect *sourceRect, RwUInt32 flags,
                  RwUInt32 fill) {
    blits.push_back({target, targetRect ? *targetRect : RwRect{-1, -1, -1, -1}, source,
                     sourceRect ? *sourceRect : RwRect{-1, -1, -1, -1}, flags, fill});
    if (accept) return TRUE;
    // Goes to the original table, not to the installed copy, which would call this function again
    // without end.
    return _rwD3DMemorySurfaceOps.blit(target, targetRect, source, sourceRect, flags, fill);
}

// The 32-bit layouts without alpha that Wine's display offers.
const RwD3DPixelFormat kFormatX888 = {0, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0};
// Red sits in the low byte here, so 0x000000FF is pure red in this layout.
const RwD3DPixelFormat kFormatX888BGR = {0, 0, 32, 0xFF, 0xFF00, 0xFF0000, 0};

// Runs each test with the memory surface operations, except that blits pass through recordBlit
// first. The globals a test may change are put into a known state before it and set back after it.
class D3DBlitTest : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        // The whole table is copied so that the entries other than blit keep working on memory
        // levels.
        recording_ = _rwD3DMemorySurfaceOps;
        recording_.blit = recordBlit;
        // The driver is handed the address of a fixture member, so the table has to stay in the
        // fixture and not in a local of SetUp.
        _rwD3DSetSurfaceOps(&recording_);
        blits.clear();
        accept = false;
        savedCaps_ = d3dTextureCaps;
        // With no capabilities listed, the keyed copy stays in software until a test sets the
        // transparency bit.
        d3dTextureCaps = RwD3DTextureCaps{};
        savedDisplay_ = d3dDisplayPixelFormat;
        d3dDisplayPixelFormat = kztest::kFormat565;
    }
    void TearDown() override {
        // The context still points at a raster that was a local of the finished test, so it is
        // emptied here.
        d3dRasterContext = RwD3DRasterContext{};
        d3dTextureCaps = savedCaps_;
        d3dDisplayPixelFormat = savedDisplay_;
        LevelTest::TearDown();
    }
    // A source whose pixel (x, y) is x + 1 + 256 y: never the key colour.
    static void Number(LevelRaster &r) {
        for (RwInt32 y = 0; y < r.raster()->height; ++y) {
            // Values stay distinct while the width is below 256, and fit 16 bits while the height
            // is at most 256. The largest sprite here, 64 x 64, ends at 64 + 256 * 63 = 16192.
            for (RwInt32 x = 0; x < r.raster()->width; ++x) r.setPixel(0, x, y, (RwUInt32)(x + 1 + 256 * y));
        }
    }
    RwD3DSurfaceOps recording_;
    RwD3DTextureCaps savedCaps_;
    RwD3DPixelFormat savedDisplay_;
};

TEST_F(D3DBlitTest, CopiesAtTheSourcesSizeAreClipped) {
    LevelRaster target(640, 480, kztest::kFormat565);
    LevelRaster sprite(32, 32, kztest::kFormat565);
    Number(sprite);
    ASSERT_TRUE(_rwD3DSetRasterContext(nullptr, target.raster(), 0));
    // Ten columns fall off the left edge, so 32 - 10 = 22 columns remain and source column 10,
    // which holds 11, lands at x 0.
    const RwInt32 at[2] = {-10, 5};
    ASSERT_TRUE(_rwD3DRasterRender(sprite.raster(), (void *)at, 0));
    for (RwInt32 x = 0; x < 22; ++x) EXPECT_EQ(target.pixel(0, x, 5), (RwUInt32)(x + 11)) << x;
    EXPECT_EQ(target.pixel(0, 22, 5), 0u);
    // Target row 36 takes the sprite's last row, 36 - 5 = 31, and row 37 is the first one below
    // it.
    EXPECT_EQ(target.pixel(0, 0, 36), 256u * 31 + 11);
    EXPECT_EQ(target.pixel(0, 0, 37), 0u);

    LevelRaster untouched(640, 480, kztest::kFormat565);
    ASSERT_TRUE(_rwD3DSetRasterContext(nullptr, untouched.raster(), 0));
    // Each position puts the 32 x 32 sprite exactly against one edge of the target with no pixel
    // inside, where an off-by-one in the clipping would show. Drawing nothing still counts as
    // success.
    const RwInt32 beyond[][2] = {{640, 0}, {0, 480}, {-32, 0}, {0, -32}};
    for (const auto &p : beyond) {
        EXPECT_TRUE(_rwD3DRasterRender(sprite.raster(), (void *)p, 0)) << p[0] << "," << p[1];
        EXPECT_TRUE(_rwD3DRasterRenderFast(sprite.raster(), (void *)p, 0));
    }
    for (RwInt32 x = 0; x < 640; ++x) ASSERT_EQ(untouched.pixel(0, x, 0), 0u) << x;
}

TEST_F(D3DBlitTest, StretchedCopiesStepThroughTheSource) {
    LevelRaster source(64, 1, kztest::kFormat565);
    Number(source);
    struct Case {
        const char *what;
        // Position and size of the stretched copy in the target, which may begin outside it.
        RwRect rect;
        std::vector<RwUInt32> columns;  // source column of each drawn pixel
    } cases[] = {
        {"64 to 16", {0, 0, 16, 1}, {0, 4, 8, 12, 16, 20, 24, 28, 32, 36, 40, 44, 48, 52, 56, 60}},
        {"64 to 128", {0, 0, 128, 1}, {}},
        {"cut 8 on the left", {-8, 0, 128, 1}, {}},
    };
    // Doubling the width shows each source column twice: 0, 0, 1, 1 and so on.
    for (RwUInt32 i = 0; i < 128; ++i) cases[1].columns.push_back(i / 2);
    // Of 128 stretched columns 8 are cut on the left, which leaves 120. The cut moves the source
    // start by 8 * 64 / 128 = 4 columns, so the first pixel drawn comes from column 4 and not from
    // column 0.
    for (RwUInt32 i = 0; i < 120; ++i) cases[2].columns.push_back(4 + i / 2);
    for (const Case &c : cases) {
        LevelRaster target(128, 1, kztest::kFormat565);
        ASSERT_TRUE(_rwD3DSetRasterContext(nullptr, target.raster(), 0));
        ASSERT_TRUE(_rwD3DRasterRenderScaled(source.raster(), (void *)&c.rect, 0)) << c.what;
        for (size_t x = 0; x < c.columns.size(); ++x) {
            // Number stores the column plus one, hence the + 1.
            ASSERT_EQ(target.pixel(0, (RwInt32)x, 0), c.columns[x] + 1) << c.what << " at " << x;
        }
        // A copy that does not fill the target must leave the next pixel alone. The 128-column
        // case has no next pixel to look at.
        if (c.columns.size() < 128) {
            EXPECT_EQ(target.pixel(0, (RwInt32)c.columns.size(), 0), 0u);
        }
    }
    // The row term runs over the whole copy: 1 row stretched to 4.
    LevelRaster column(1, 2, kztest::kFormat565);
    Number(column);
    LevelRaster tall(1, 4, kztest::kFormat565);
    ASSERT_TRUE(_rwD3DSetRasterContext(nullptr, tall.raster(), 0));
    const RwRect rect = {0, 0, 1, 4};
    ASSERT_TRUE(_rwD3DRasterRenderScaled(column.raster(), (void *)&rect, 0));
    // Two source rows over four target rows take source row y * 2 / 4, which is 0, 0, 1, 1. Those
    // rows hold 1 and 257.
    const RwUInt32 rows[] = {1, 1, 257, 257};
    for (RwInt32 y = 0; y < 4; ++y) EXPECT_EQ(tall.pixel(0, 0, y), rows[y]) << y;
}

TEST_F(D3DBlitTest, TransparentPixelsAreLeftOut) {
    struct Case {
        const char *what;
        RwD3DPixelFormat format;
        // The display's format is set for each case too, because the transparency test may depend
        // on it as well as on the sprite's own format.
        RwD3DPixelFormat display;
        // A pixel value the keyed copy must skip. For 0x7FFF and 0x00FFFFFF every colour bit is
        // set and only the alpha bits are clear, so a test on colour alone would draw them.
        RwUInt32 hidden;
        // A pixel value the keyed copy must draw. 0x8000 and 0x01000000 are black with some alpha
        // set, so a test for black alone would lose them.
        RwUInt32 shown;
    } cases[] = {
        {"16-bit key colour", kztest::kFormat565, kztest::kFormat565, 0, 0x0001},
        {"16-bit under a display with alpha", kztest::kFormat1555, kztest::kFormat1555, 0x7FFF,
         0x8000},
        {"24-bit key colour", kztest::kFormat888, kztest::kFormat565, 0, 0x000100},
        {"32-bit alpha byte", kztest::kFormat8888, kztest::kFormat565, 0x00FFFFFF, 0x01000000},
        // No alpha: the unused top byte is 0 in every drawn pixel, and only
        // the colour bits tell the key colour apart.
        {"32-bit X8R8G8B8 yellow", kFormatX888, kFormatX888, 0xFF000000, 0x00FFFF00},
        {"32-bit X8B8G8R8 red", kFormatX888BGR, kFormatX888, 0xFF000000, 0x000000FF},
    };
    for (const Case &c : cases) {
        d3dDisplayPixelFormat = c.display;
        LevelRaster target(2, 1, c.format);
        // The background differs from every hidden and shown value in the table, so a skipped
        // pixel cannot be mistaken for a copied one.
        target.setPixel(0, 0, 0, 0x5555);
        target.setPixel(0, 1, 0, 0x5555);
        LevelRaster sprite(2, 1, c.format);
        sprite.setPixel(0, 0, 0, c.hidden);
        sprite.setPixel(0, 1, 0, c.shown);
        ASSERT_TRUE(_rwD3DSetRasterContext(nullptr, target.raster(), 0));
        const RwInt32 at[2] = {0, 0};
        ASSERT_TRUE(_rwD3DRasterRender(sprite.raster(), (void *)at, 0)) << c.what;
        EXPECT_EQ(target.pixel(0, 0, 0), 0x5555u) << c.what;
        EXPECT_EQ(target.pixel(0, 1, 0), c.shown) << c.what;
        // The fast copy takes every pixel.
        ASSERT_TRUE(_rwD3DRasterRenderFast(sprite.raster(), (void *)at, 0)) << c.what;
        // The hidden value arrives unchanged, including the top byte of 0xFF000000 in the layouts
        // without alpha.
        EXPECT_EQ(target.pixel(0, 0, 0), c.hidden) << c.what;
    }
}

TEST_F(D3DBlitTest, DirectDrawCopiesFirstWithTheContextsOffsets) {
    // A target that is a sub-raster at (2, 1) of an 8 x 8 surface.
    LevelRaster parent(8, 8, kztest::kFormat565);
    // Built by hand: the raster is a 4 x 4 window with its own offset, while the copied extension
    // makes it draw into the parent's surface.
    LevelRasterRecord sub = {};
    sub.raster = *parent.raster();
    sub.raster.parent = parent.raster();
    sub.raster.width = sub.raster.height = 4;
    sub.raster.offsetX = 2;
    sub.raster.offsetY = 1;
    sub.ext = *parent.ext();
    LevelRaster sprite(2, 2, kztest::kFormat565);
    Number(sprite);
    ASSERT_TRUE(_rwD3DSetRasterContext(nullptr, &sub.raster, 0));
    // The position is relative to the sub-raster, so the sprite's corner lands at (2 + 1, 1 + 1) =
    // (3, 2) of the parent.
    const RwInt32 at[2] = {1, 1};

    // Without the colour-key capability the copy is software only.
    ASSERT_TRUE(_rwD3DRasterRender(sprite.raster(), (void *)at, 0));
    EXPECT_TRUE(blits.empty());
    EXPECT_EQ(parent.pixel(0, 3, 2), 1u);
    // The sprite's pixel (1, 1) holds 1 + 1 + 256 = 258 and lands one step right and down of (3,
    // 2).
    EXPECT_EQ(parent.pixel(0, 4, 3), 258u);

    d3dTextureCaps.textureCaps = rwD3DPTEXTURECAPSTRANSPARENCY;
    // Wipes the software copy, so that a pixel found later must come from the next call.
    parent.fill(0);
    accept = true;
    ASSERT_TRUE(_rwD3DRasterRender(sprite.raster(), (void *)at, 0));
    ASSERT_EQ(blits.size(), 1u);
    EXPECT_EQ(blits[0].flags, rwD3DBLTKEYSRC | rwD3DBLTWAIT);
    // The rectangle passed on is in surface coordinates, with the sub-raster's offset already
    // added.
    EXPECT_EQ(blits[0].targetRect.x, 3);
    EXPECT_EQ(blits[0].targetRect.y, 2);
    EXPECT_EQ(blits[0].sourceRect.w, 2);
    // The recorder accepted the blit without copying, so a zero here proves that no software copy
    // followed.
    EXPECT_EQ(parent.pixel(0, 3, 2), 0u) << "DirectDraw did the copy";

    // A refused copy falls back to software.
    accept = false;
    blits.clear();
    ASSERT_TRUE(_rwD3DRasterRender(sprite.raster(), (void *)at, 0));
    EXPECT_EQ(blits.size(), 1u);
    EXPECT_EQ(parent.pixel(0, 3, 2), 1u);

    // The fast copy always asks DirectDraw, with no key.
    blits.clear();
    ASSERT_TRUE(_rwD3DRasterRenderFast(sprite.raster(), (void *)at, 0));
    ASSERT_EQ(blits.size(), 1u);
    // Without the key flag the sprite's key-coloured pixels are copied too, as in the software
    // fast copy.
    EXPECT_EQ(blits[0].flags, rwD3DBLTWAIT);
}

TEST_F(D3DBlitTest, SourcesOfAnotherDepthDrawNothing) {
    LevelRaster target(4, 4, kztest::kFormat565);
    LevelRaster deep(4, 4, kztest::kFormat8888);
    for (RwInt32 y = 0; y < 4; ++y) {
        // All bits set, so neither the key colour nor a zero alpha could hide these pixels. If the
        // target stays empty, the difference in depth is the cause.
        for (RwInt32 x = 0; x < 4; ++x) deep.setPixel(0, x, y, 0xFFFFFFFF);
    }
    ASSERT_TRUE(_rwD3DSetRasterContext(nullptr, target.raster(), 0));
    const RwInt32 at[2] = {0, 0};
    const RwRect rect = {0, 0, 4, 4};
    // A mismatch of 32 against 16 bits is not reported as an error: the three copies return TRUE
    // and leave the target as it was.
    EXPECT_TRUE(_rwD3DRasterRender(deep.raster(), (void *)at, 0));
    EXPECT_TRUE(_rwD3DRasterRenderScaled(deep.raster(), (void *)&rect, 0));
    EXPECT_TRUE(_rwD3DRasterRenderFast(deep.raster(), (void *)at, 0));
    for (RwInt32 y = 0; y < 4; ++y) {
        for (RwInt32 x = 0; x < 4; ++x) EXPECT_EQ(target.pixel(0, x, y), 0u);
    }
}

TEST_F(D3DBlitTest, ClippersComputeBeyondThe32BitRange) {
    const RwRect clip = {0, 0, 640, 480};
    // Positions whose right edge passes INT_MAX: wholly outside.
    RwRect s = {0, 0, 32, 32}, d = {INT_MAX - 5, 0, 32, 32};
    // INT_MAX - 5 + 32 does not fit in 32 bits. A wrapped, negative right edge would send the
    // clipper down the wrong path.
    EXPECT_FALSE(_D3DClipUnscaledSprite(&s, &d, &clip));
    s = {0, 0, 64, 64};
    d = {INT_MAX - 5, 0, INT_MAX, 10};
    EXPECT_FALSE(_D3DClipScaledSprite(&s, &d, &clip));
    // A huge stretched rectangle reaching 9 pixels into the clip: the cut's
    // product needs 64 bits and leaves the last source column.
    s = {0, 0, 64, 64};
    // The right edge is INT_MIN + 10 + INT_MAX = 9, so columns 0 to 8 are visible.
    d = {INT_MIN + 10, 0, INT_MAX, 10};
    ASSERT_TRUE(_D3DClipScaledSprite(&s, &d, &clip));
    EXPECT_EQ(d.x, 0);
    EXPECT_EQ(d.w, 9);
    // The cut of 2147483638 columns gives 2147483638 * 64 / 2147483647, which rounds down to 63.
    // That leaves one of the 64 source columns.
    EXPECT_EQ(s.x, 63);
    EXPECT_EQ(s.w, 1);
    // Right and bottom cuts.
    s = {0, 0, 64, 64};
    d = {600, 440, 128, 128};
    ASSERT_TRUE(_D3DClipScaledSprite(&s, &d, &clip));
    // The right edge at 600 + 128 = 728 passes 640 by 88, and 128 - 88 = 40 columns remain. The
    // bottom edge, 440 + 128 = 568, passes 480 by the same 88.
    EXPECT_EQ(d.w, 40);
    // The source gives up its share of the cut, 88 * 64 / 128 = 44 columns, and keeps 20.
    EXPECT_EQ(s.w, 64 - 88 * 64 / 128);
    EXPECT_EQ(d.h, 40);
    // Empty rectangles draw nothing (and divide by nothing).
    s = {0, 0, 64, 64};
    d = {10, 10, 0, 10};
    // The scaling divides by the target's size, so a zero width has to be turned away before that
    // step.
    EXPECT_FALSE(_D3DClipScaledSprite(&s, &d, &clip));

    LevelRaster target(640, 480, kztest::kFormat565);
    LevelRaster sprite(64, 64, kztest::kFormat565);
    Number(sprite);
    ASSERT_TRUE(_rwD3DSetRasterContext(nullptr, target.raster(), 0));
    const RwRect huge = {INT_MIN + 10, 0, INT_MAX, 10};
    ASSERT_TRUE(_rwD3DRasterRenderScaled(sprite.raster(), (void *)&huge, 0));
    // Pixel (8, 9) is the last one visible. Its column comes from source column 63, which holds 64
    // in row 0, and its row from 9 * 64 / 10 = 57.
    EXPECT_EQ(target.pixel(0, 8, 9), 64u + 256u * 57);
    // Beyond the right edge and far above the top at once; the copy has nothing to draw and still
    // returns TRUE.
    const RwInt32 far[2] = {INT_MAX - 5, INT_MIN + 3};
    EXPECT_TRUE(_rwD3DRasterRender(sprite.raster(), (void *)far, 0));
}

TEST_F(D3DBlitTest, FillsAreClippedToTheTarget) {
    // A 4 x 2 texture takes eight words of the value's low half.
    LevelRaster texture(4, 2, kztest::kFormat565);
    ASSERT_TRUE(_rwD3DSetRasterContext(nullptr, texture.raster(), 0));
    ASSERT_TRUE(_rwD3DRasterClear(nullptr, nullptr, 0x12345678));
    for (RwInt32 y = 0; y < 2; ++y) {
        for (RwInt32 x = 0; x < 4; ++x) EXPECT_EQ(texture.pixel(0, x, y), 0x5678u);
    }
    const RwD3DLockedLevel &level = texture.level(0)->level;
    // Four 16-bit pixels take 8 bytes, so with a larger pitch the ninth byte is padding, which the
    // fill must not touch.
    if (level.pitch > 8) {
        EXPECT_EQ(level.pixels[8], 0);
    }

    // Rectangles reaching beyond the raster fill only what lies inside.
    texture.fill(0);
    // The first rectangle covers pixels 2 and 3 of row 1, and the second, ending at -5 + 6 = 1,
    // covers only pixel (0, 0). The last two lie wholly to the right and to the left, with edges
    // at the limits of 32 bits.
    const RwRect rects[] = {{2, 1, 100, 100}, {-5, -5, 6, 6}, {INT_MAX - 1, 0, 10, 1},
                            {INT_MIN, 0, INT_MAX, 1}};
    for (const RwRect &r : rects) ASSERT_TRUE(_rwD3DRasterClearRect(nullptr, (void *)&r, 0x1111));
    EXPECT_EQ(texture.pixel(0, 0, 0), 0x1111u);
    EXPECT_EQ(texture.pixel(0, 1, 0), 0u);
    EXPECT_EQ(texture.pixel(0, 3, 1), 0x1111u);
    EXPECT_EQ(texture.pixel(0, 1, 1), 0u);

    // Palettised rasters are left alone.
    LevelRaster pal(4, 2, kztest::kFormatPal8, 1, 0x26);
    ASSERT_TRUE(_rwD3DSetRasterContext(nullptr, pal.raster(), 0));
    EXPECT_TRUE(_rwD3DRasterClear(nullptr, nullptr, 0x12345678));
    // The clear returned TRUE although it filled nothing, so only the pixels can show that it was
    // skipped.
    for (RwInt32 x = 0; x < 4; ++x) EXPECT_EQ(pal.pixel(0, x, 1), 0u);

    // Camera and z-buffer rasters are filled by DirectDraw, at the
    // context's offset; a refusal is FALSE.
    struct Case {
        RwUInt8 type;
        // The fill flag DirectDraw must receive for this raster type, colour or depth.
        RwUInt32 flag;
    } cases[] = {{rwRASTERTYPECAMERA, rwD3DBLTCOLORFILL}, {rwRASTERTYPEZBUFFER, rwD3DBLTDEPTHFILL}};
    for (const Case &c : cases) {
        LevelRaster r(9, 8, kztest::kFormat565);
        // The surface is one column wider than the raster, which with offset 1 covers surface
        // columns 1 to 8.
        r.raster()->width = 8;
        r.raster()->cType = c.type;
        r.raster()->offsetX = 1;
        ASSERT_TRUE(_rwD3DSetRasterContext(nullptr, r.raster(), 0));
        blits.clear();
        // The width of 100 is cut to the raster: 8 - 2 = 6 columns, starting at surface column 2 +
        // 1 = 3.
        const RwRect rect = {2, 3, 100, 1};
        ASSERT_TRUE(_rwD3DRasterClearRect(nullptr, (void *)&rect, 0xABCD));
        ASSERT_EQ(blits.size(), 1u);
        EXPECT_EQ(blits[0].flags, c.flag | rwD3DBLTWAIT);
        EXPECT_EQ(blits[0].fill, 0xABCDu);
        EXPECT_EQ(blits[0].targetRect.x, 3);
        EXPECT_EQ(blits[0].targetRect.w, 6);
        // Column 8 is the last one filled, 3 + 6 - 1, and column 2 is the one just before the
        // fill. The recorder passed the blit on to the memory surface, so the pixels can be
        // checked.
        EXPECT_EQ(r.pixel(0, 8, 3), 0xABCDu);
        EXPECT_EQ(r.pixel(0, 2, 3), 0u);
        r.level(0)->level.linearSize = 1;  // the memory binding now refuses fills
        // These raster types have no software fill to fall back on, so the refusal reaches the
        // caller.
        EXPECT_FALSE(_rwD3DRasterClearRect(nullptr, (void *)&rect, 0xABCD));
        r.level(0)->level.linearSize = 0;
    }
}

TEST_F(D3DBlitTest, TheRasterContext) {
    LevelRaster target(4, 4, kztest::kFormat565);
    LevelRaster sprite(1, 1, kztest::kFormat565);
    ASSERT_TRUE(_rwD3DSetRasterContext(nullptr, target.raster(), 0));
    // A raster without a surface is refused and the target kept.
    LevelRasterRecord bare = {};
    // A raster that is its own parent is not taken for the engine's empty raster, so its missing
    // surface counts as an error.
    bare.raster.parent = &bare.raster;
    EXPECT_FALSE(_rwD3DSetRasterContext(nullptr, &bare.raster, 0));
    EXPECT_EQ(d3dRasterContext.target, target.raster());
    // The engine's empty raster has no parent and no driver data: no target.
    RwRaster empty = {};
    EXPECT_TRUE(_rwD3DSetRasterContext(nullptr, &empty, 0));
    EXPECT_EQ(d3dRasterContext.target, nullptr);
    const RwInt32 at[2] = {0, 0};
    const RwRect rect = {0, 0, 1, 1};
    // Without a target each copy and the clear return FALSE, unlike a copy that is merely clipped
    // away, which returns TRUE.
    EXPECT_FALSE(_rwD3DRasterRender(sprite.raster(), (void *)at, 0));
    EXPECT_FALSE(_rwD3DRasterRenderScaled(sprite.raster(), (void *)&rect, 0));
    EXPECT_FALSE(_rwD3DRasterRenderFast(sprite.raster(), (void *)at, 0));
    EXPECT_FALSE(_rwD3DRasterClear(nullptr, nullptr, 0));
}

}  // namespace
