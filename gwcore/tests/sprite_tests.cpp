// Sprite operations and the animations the render pass carries out: fades,
// moves, resizes and turns, texture coordinates, and what a drawn sprite's
// vertices hold.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "overlaytest.h"

namespace {

using gwtest::OverlayTest;

// Each test makes a sprite, starts animations on it and advances them with gwtest::DrawPass, whose
// second argument is the frame's time in milliseconds. Animations move only inside such a pass, so
// a started fade or move shows in the sprite's fields after the next pass and not before. Results
// are read from the sprite itself, through its getters or GWSprGet, and in some tests also from
// the vertices of the strips that were drawn. Frame times are mostly quarters and halves of the
// animation's length, which floats hold exactly, so many comparisons can be exact.
GWSprId Fresh(RwUInt8 anchor = 0) { return GWSprCreate(-1, 0.2f, 0.3f, 0.4f, 0.2f, 1, 3, anchor); }

// The index k is the corner number, whereas the setters take a mask in which corner k is bit 1 <<
// k.
RwRGBA Corner(GWSprId h, int k) { return GWSprGet(h)->colour[k]; }

TEST_F(OverlayTest, OneSecondFadeAtQuarterSecondFrames) {
    GWSprId h = Fresh();
    GWSprFade(h, 0, 100, 200, 255, 200, 100, 0, 55, 1.0f);
    // Each channel runs on its own line between its ends: at 0.25 red is 0 + 200 x 0.25 = 50, blue
    // 200 - 50 = 150 and alpha 255 - 50 = 205. Green starts and ends at 100 and must not drift.
    const struct {
        RwReal progress;
        RwInt32 running;
        RwRGBA colour;
    } frames[] = {
        {0.25f, 1, {50, 100, 150, 205}},
        {0.5f, 1, {100, 100, 100, 155}},
        {0.75f, 1, {150, 100, 50, 105}},
        {1.0f, 1, {200, 100, 0, 55}},  // reaches 1.0 and still runs
        {1.0f, 0, {200, 100, 0, 55}},  // ends here, exactly the end colour
        {1.0f, 0, {200, 100, 0, 55}},
    };
    int n = 0;
    for (const auto &f : frames) {
        gwtest::DrawPass(1, 250);
        SCOPED_TRACE(n++);
        EXPECT_EQ(GWSprGet(h)->fade[0].progress, f.progress);
        EXPECT_EQ(GWSprIsFading(h), f.running);
        for (int k = 0; k < 4; k++) EXPECT_TRUE(gwtest::SameColour(Corner(h, k), f.colour));
        // Drawn vertices are compared too, so the pass must draw with the colour it has just
        // computed and not with the previous frame's.
        const auto drawn = gwtest::DrawnVertices(gwtest::Drawn().at(0));
        for (const auto &v : drawn) EXPECT_TRUE(gwtest::SameColour(v.colour, f.colour));
    }
}

TEST_F(OverlayTest, FadeTruncatesTowardZero) {
    GWSprId h = Fresh();
    GWSprFade(h, 0, 0, 0, 255, 0, 0, 0, 0, 1.0f);
    // Two frames of 250 ms bring the fade to one half, where the exact value falls between two
    // integers.
    gwtest::DrawPass(1, 250);
    gwtest::DrawPass(1, 250);
    EXPECT_EQ(GWSprGetAlpha(h), 127);  // 255 - 127.5
}

TEST_F(OverlayTest, EndedCornerHoldsItsColourWhileOthersFade) {
    GWSprId h = Fresh();
    // Corner 0 gets to its end in the second frame and stops in the third, so the fourth already
    // tests that it holds.
    GWSprFadeCorners(h, 0, 0, 0, 0, 100, 100, 100, 100, 0.5f, GWSPRCORNER0);
    GWSprFadeCorners(h, 0, 0, 0, 0, 200, 200, 200, 200, 2.0f,
                     GWSPRCORNER1 | GWSPRCORNER2 | GWSPRCORNER3);
    for (int frame = 0; frame < 4; frame++) gwtest::DrawPass(1, 250);
    // The fade query answers 0 although three corners are still running: here it follows corner 0.
    EXPECT_EQ(GWSprIsFading(h), 0);
    EXPECT_TRUE(gwtest::SameColour(Corner(h, 0), {100, 100, 100, 100}));
    for (int k = 1; k < 4; k++) {
        EXPECT_EQ(GWSprGet(h)->fade[k].running, 1u);
        // After 1 of 2 seconds the other corners are halfway to 200, which happens to be corner
        // 0's end colour. The next frame tells them apart: 1.25 / 2 x 200 = 125.
        EXPECT_TRUE(gwtest::SameColour(Corner(h, k), {100, 100, 100, 100}));
    }
    gwtest::DrawPass(1, 250);
    EXPECT_TRUE(gwtest::SameColour(Corner(h, 0), {100, 100, 100, 100}));
    EXPECT_TRUE(gwtest::SameColour(Corner(h, 3), {125, 125, 125, 125}));
}

TEST_F(OverlayTest, ColourSettersDoNotStopAFade) {
    GWSprId h = Fresh();
    GWSprFade(h, 0, 0, 0, 0, 100, 100, 100, 100, 1.0f);
    GWSprSetRGB(h, 7, 7, 7);
    GWSprSetAlpha(h, 7);
    gwtest::DrawPass(1, 500);
    // Halfway from 0 to 100, not 7: the fade computes from its own end points and overwrites what
    // the setters wrote.
    EXPECT_TRUE(gwtest::SameColour(Corner(h, 2), {50, 50, 50, 50}));
}

// A 0-second animation ends at its next drawing, also when that drawing
// measured no time (the first frame of a run); nothing becomes NaN.
TEST_F(OverlayTest, ZeroSecondAnimationsEndAtTheNextDrawing) {
    // With 0 ms the progress would be 0 / 0, the case that could yield NaN; 16 ms divides a real
    // time by zero.
    for (RwUInt32 frameMs : {0u, 16u}) {
        SCOPED_TRACE(frameMs);
        GWSprId h = Fresh();
        GWSprFade(h, 255, 255, 255, 255, 10, 20, 30, 40, 0.0f);
        GWSprMoveTo(h, 0, 0, 0.5f, 0.25f, 0.0f);
        GWSprResizeTo(h, 1, 1, 0.1f, 0.2f, 0.0f);
        GWSprRotateTo(h, 0, 30, 0.0f);
        gwtest::DrawPass(1, frameMs);
        const GWSprite *s = GWSprGet(h);
        EXPECT_EQ(GWSprIsFading(h), 0);
        for (int k = 0; k < 4; k++) EXPECT_TRUE(gwtest::SameColour(s->colour[k], {10, 20, 30, 40}));
        EXPECT_EQ(s->x, 0.5f);
        EXPECT_EQ(s->y, 0.25f);
        EXPECT_FLOAT_EQ(s->width, 0.1f);
        EXPECT_FLOAT_EQ(s->height, 0.2f);
        EXPECT_EQ(s->angle, 30.0f);
        EXPECT_EQ(GWSprGetResizeProgress(h), 1.0f);
        // Released so that the next round starts with a sprite of its own.
        GWSprRelease(&h);
    }
}

TEST_F(OverlayTest, NegativeTimesFinishAtOnceToo) {
    GWSprId h = Fresh();
    GWSprFade(h, 0, 0, 0, 0, 90, 90, 90, 90, -2.0f);
    GWSprMoveTo(h, 0, 0, 0.5f, 0.5f, -1.0f);
    // The frame measures a positive time against a negative length, and the end values must still
    // be taken.
    gwtest::DrawPass(1, 100);
    EXPECT_TRUE(gwtest::SameColour(Corner(h, 1), {90, 90, 90, 90}));
    EXPECT_EQ(GWSprGetX(h), 0.5f);
}

TEST_F(OverlayTest, AnimationsHoldAtTheirEndUntilASetterStopsThem) {
    GWSprId h = Fresh();
    GWSprMoveTo(h, 0, 0, 0.5f, 0.25f, 0.5f);
    GWSprResizeTo(h, 0.1f, 0.1f, 0.3f, 0.5f, 0.5f);
    GWSprRotateTo(h, 10, 50, 0.5f);
    // Four frames make one second, twice the length of each animation.
    for (int frame = 0; frame < 4; frame++) gwtest::DrawPass(1, 250);
    const GWSprite *s = GWSprGet(h);
    // The AND is 1 only while all three flags are set: having arrived, the animations still count
    // as running and keep writing their end values.
    EXPECT_EQ(s->moving & s->resizing & s->rotating, 1u);
    EXPECT_EQ(s->x, 0.5f);
    EXPECT_EQ(s->width, 0.3f);
    EXPECT_EQ(s->angle, 50.0f);
    // A setter that changes the field by hand would be undone by a
    // running animation; a stopping one keeps it.
    GWSprSetPos(h, 0.1f, 0.2f);
    // Width alone is set, yet the resize has to stop, or the next pass would write 0.3 again.
    GWSprSetWidth(h, 0.7f);
    GWSprSetRotation(h, 5.0f);
    gwtest::DrawPass(1, 250);
    EXPECT_EQ(GWSprGetX(h), 0.1f);
    EXPECT_EQ(GWSprGetY(h), 0.2f);
    EXPECT_EQ(GWSprGetWidth(h), 0.7f);
    EXPECT_EQ(GWSprGet(h)->angle, 5.0f);
    GWSprResizeTo(h, 0.1f, 0.1f, 0.3f, 0.5f, 1.0f);
    gwtest::DrawPass(1, 500);
    // Stopped halfway: width 0.1 + 0.2 x 0.5 = 0.2 and height 0.1 + 0.4 x 0.5 = 0.3. The pass that
    // follows must change neither these nor the progress.
    GWSprStopResize(h);
    gwtest::DrawPass(1, 500);
    EXPECT_FLOAT_EQ(GWSprGetWidth(h), 0.2f);
    EXPECT_FLOAT_EQ(GWSprGetHeight(h), 0.3f);
    EXPECT_EQ(GWSprGetResizeProgress(h), 0.5f);
}

TEST_F(OverlayTest, MoveThenSetPosStaysAtTheSetPosition) {
    GWSprId h = Fresh();
    GWSprMoveTo(h, 0, 0, 1, 1, 1.0f);
    // The move is cancelled before any pass has carried it out.
    GWSprSetPos(h, 0.3f, 0.6f);
    gwtest::DrawPass(1, 250);
    EXPECT_EQ(GWSprGetX(h), 0.3f);
    EXPECT_EQ(GWSprGetY(h), 0.6f);
    GWSprMoveBy(h, 0.1f, -0.1f);
    // 0.3 + 0.1 gives x = 0.4, and the width of 0.4 is added for the right edge. With anchor 0 the
    // position itself is the minimum corner.
    EXPECT_FLOAT_EQ(GWSprGetMaxX(h), 0.4f + 0.4f);
    EXPECT_FLOAT_EQ(GWSprGetMaxY(h), 0.5f + 0.2f);
    EXPECT_FLOAT_EQ(GWSprGetMinX(h), 0.4f);
    EXPECT_FLOAT_EQ(GWSprGetMinY(h), 0.5f);
}

TEST_F(OverlayTest, MoveOfXAloneKeepsY) {
    GWSprId h = Fresh();
    GWSprMoveTo(h, 0, 0.9f, 0, 0.1f, 1.0f);  // an earlier move's y end points
    GWSprSetPos(h, 0.2f, 0.45f);
    // Reusing the y end points of the earlier move would put y at 0.5 halfway; it must stay at
    // 0.45.
    GWSprMoveXTo(h, 0.2f, 0.6f, 1.0f);
    gwtest::DrawPass(1, 500);
    EXPECT_FLOAT_EQ(GWSprGetX(h), 0.4f);
    EXPECT_EQ(GWSprGetY(h), 0.45f);
}

TEST_F(OverlayTest, CornerGettersAndSetters) {
    GWSprId h = Fresh();
    for (int k = 0; k < 4; k++) GWSprSetCornerAlpha(h, (RwUInt8)(10 * (k + 1)), (RwUInt8)(1 << k));
    const struct {
        RwUInt8 mask;
        RwUInt8 alpha;
    } cases[] = {{5, 30}, {1, 10}, {2, 20}, {15, 40}, {3, 20}, {0, 0}, {16, 0}};
    for (const auto &c : cases) EXPECT_EQ(GWSprGetCornerAlpha(h, c.mask), c.alpha) << (int)c.mask;
    // The getter without a mask reads corner 0.
    EXPECT_EQ(GWSprGetAlpha(h), 10);
    GWSprSetCornerRGB(h, 1, 2, 3, GWSPRCORNER1 | GWSPRCORNER3);
    EXPECT_TRUE(gwtest::SameColour(Corner(h, 0), {255, 255, 255, 10}));
    EXPECT_TRUE(gwtest::SameColour(Corner(h, 1), {1, 2, 3, 20}));
    EXPECT_TRUE(gwtest::SameColour(Corner(h, 3), {1, 2, 3, 40}));
    GWSprSetRGB(h, 9, 8, 7);
    // Setting the colour leaves each corner's alpha as it was.
    EXPECT_TRUE(gwtest::SameColour(Corner(h, 2), {9, 8, 7, 30}));
    GWSprSetAlpha(h, 99);
    EXPECT_EQ(GWSprGetCornerAlpha(h, 15), 99);
}

TEST_F(OverlayTest, TilingAndFlipping) {
    GWSprId h = Fresh();
    GWSprSetTileU(h, 3);
    // Tiling in U writes the right-hand corners 1 and 2.
    EXPECT_EQ(GWSprGet(h)->uv[1].x, 3.0f);
    EXPECT_EQ(GWSprGet(h)->uv[2].x, 3.0f);
    EXPECT_EQ(GWSprGetUDirection(h), 0);
    GWSprSetUV(h, 0, 1, 1, 1, 1, 0, 0, 0);
    // Exchanges u between corners 0 and 1 and between corners 2 and 3.
    GWSprFlipU(h);
    EXPECT_EQ(GWSprGet(h)->uv[0].x, 1.0f);
    EXPECT_EQ(GWSprGet(h)->uv[1].x, 0.0f);
    EXPECT_EQ(GWSprGet(h)->uv[2].x, 0.0f);
    EXPECT_EQ(GWSprGet(h)->uv[3].x, 1.0f);
    EXPECT_EQ(GWSprGetUDirection(h), -1);
    GWSprSetTileU(h, 3);
    // Corner 1 has u = 0 after the flip, which makes the count negative; the direction then reads
    // 1 where the flipped sprite gave -1.
    EXPECT_EQ(GWSprGet(h)->uv[1].x, -3.0f);
    EXPECT_EQ(GWSprGetUDirection(h), 1);
    // Counts are bytes, and the negative side a signed byte.
    const struct {
        RwUInt16 count;
        // 0x103 keeps only its low byte, 3. On the negative side -129 wraps to 127 and -255 to 1,
        // while -128 still fits.
        RwReal positive, negative;
    } counts[] = {{0, 0, 0}, {1, 1, -1}, {128, 128, -128}, {129, 129, 127}, {255, 255, 1},
                  {0x103, 3, -3}};
    for (const auto &c : counts) {
        GWSprSetUV(h, 0, 1, 1, 1, 1, 0, 0, 0);
        GWSprSetTileU(h, c.count);
        EXPECT_EQ(GWSprGet(h)->uv[1].x, c.positive) << c.count;
        // Corner 1 has u = 0 and corner 2 has u = 1, so a negative result shows that corner 1
        // alone decides the sign.
        GWSprSetUV(h, 0, 1, 0, 1, 1, 0, 0, 0);
        GWSprSetTileU(h, c.count);
        EXPECT_EQ(GWSprGet(h)->uv[2].x, c.negative) << c.count;
    }
    // V: corners 0 and 1, tested on corner 0.
    GWSprSetUV(h, 0, 1, 1, 1, 1, 0, 0, 0);
    GWSprSetTileV(h, 2);
    EXPECT_EQ(GWSprGet(h)->uv[0].y, 2.0f);
    EXPECT_EQ(GWSprGet(h)->uv[1].y, 2.0f);
    EXPECT_EQ(GWSprGetVDirection(h), 0);
    GWSprFlipV(h);
    EXPECT_EQ(GWSprGet(h)->uv[0].y, 0.0f);
    // The flip exchanges v between corners 0 and 3, so the tiled 2 moves to corner 3.
    EXPECT_EQ(GWSprGet(h)->uv[3].y, 2.0f);
    EXPECT_EQ(GWSprGetVDirection(h), -1);
    GWSprSetTileV(h, 2);
    EXPECT_EQ(GWSprGetVDirection(h), 1);
}

TEST_F(OverlayTest, AnchorModes) {
    GWSprId h = Fresh(1);
    EXPECT_EQ(GWSprGetCentre(h), 1);
    GWSprSetCentre(h, 2);
    // An anchor of 2 reads back as 0.
    EXPECT_EQ(GWSprGetCentre(h), 0);
    GWSprSetCentre(h, 1);
    EXPECT_EQ(GWSprGetCentre(h), 1);
}

// Where a moved, resized and turned sprite's vertices land, with their
// colours and texture coordinates: corner colours go 3, 2, 1, 0 and
// texture coordinates 0, 1, 2, 3 onto the rectangle's corners from its
// left-hand bottom one counter-clockwise.
TEST_F(OverlayTest, DrawnVerticesAfterMoveResizeAndTurn) {
    const RwRGBA c0 = {10, 20, 30, 200}, c1 = {40, 50, 60, 255}, c2 = {70, 80, 90, 255},
                 c3 = {100, 110, 120, 255};
    // Halfway, the sprite stands at (0.4, 0.4), measures 0.3 x 0.15 and is turned by 45 degrees.
    // With anchor 0 it turns about its position, so vertex 1 stays at (0.4, 0.4) and vertex 2 lies
    // at 0.4 + 0.3 x cos 45 = 0.612132 on both axes. With anchor 1 it turns about its centre,
    // which puts vertex 1 at (0.346967, 0.240901).
    const gwtest::DrawnVertex corner[2][6] = {
        {
            {0.293934f, 0.506066f, 1.0f, c0, 0.15f, 0.1f},
            {0.400000f, 0.400000f, 1.0f, c3, 0.1f, 0.9f},
            {0.612132f, 0.612132f, 1.0f, c2, 0.8f, 0.95f},
            {0.506066f, 0.718198f, 1.0f, c1, 0.75f, 0.05f},
            {0.506066f, 0.718198f, 1.0f, c1, 0.75f, 0.05f},
            {0.612132f, 0.612132f, 1.0f, c2, 0.8f, 0.95f},
        },
        {
            {0.240901f, 0.346967f, 1.0f, c0, 0.15f, 0.1f},
            {0.346967f, 0.240901f, 1.0f, c3, 0.1f, 0.9f},
            {0.559099f, 0.453033f, 1.0f, c2, 0.8f, 0.95f},
            {0.453033f, 0.559099f, 1.0f, c1, 0.75f, 0.05f},
            {0.453033f, 0.559099f, 1.0f, c1, 0.75f, 0.05f},
            {0.559099f, 0.453033f, 1.0f, c2, 0.8f, 0.95f},
        },
    };
    for (RwUInt8 anchor = 0; anchor < 2; anchor++) {
        SCOPED_TRACE((int)anchor);
        GWSprId h = Fresh(anchor);
        GWSprSetCornerRGB(h, c0.red, c0.green, c0.blue, GWSPRCORNER0);
        GWSprSetCornerRGB(h, c1.red, c1.green, c1.blue, GWSPRCORNER1);
        GWSprSetCornerRGB(h, c2.red, c2.green, c2.blue, GWSPRCORNER2);
        GWSprSetCornerRGB(h, c3.red, c3.green, c3.blue, GWSPRCORNER3);
        GWSprSetCornerAlpha(h, c0.alpha, GWSPRCORNER0);
        GWSprSetUV(h, 0.1f, 0.9f, 0.8f, 0.95f, 0.75f, 0.05f, 0.15f, 0.1f);
        GWSprMoveTo(h, 0.2f, 0.3f, 0.6f, 0.5f, 1.0f);
        GWSprResizeTo(h, 0.4f, 0.2f, 0.2f, 0.1f, 1.0f);
        GWSprRotateTo(h, 0.0f, 90.0f, 1.0f);
        gwtest::DrawPass(1, 500);
        const auto strips = gwtest::Drawn();
        ASSERT_EQ(strips.size(), 1u);
        // Vertices 4 and 5 repeat 3 and 2, so the strip draws the rectangle in its first two
        // triangles and ends with two of zero area.
        EXPECT_EQ(strips[0].indices, (std::vector<RwUInt16>{0, 1, 3, 2, 5, 4}));
        EXPECT_EQ(strips[0].texture, nullptr);
        const auto drawn = gwtest::DrawnVertices(strips[0]);
        // Fatal, because the loop below indexes all six vertices.
        ASSERT_EQ(drawn.size(), 6u);
        for (int i = 0; i < 6; i++) {
            const gwtest::DrawnVertex &want = corner[anchor][i];
            SCOPED_TRACE(i);
            // The turn goes through sine and cosine, so positions are compared with a tolerance.
            EXPECT_NEAR(drawn[i].x, want.x, 1e-5f);
            EXPECT_NEAR(drawn[i].y, want.y, 1e-5f);
            EXPECT_NEAR(drawn[i].z, want.z, 1e-5f);
            EXPECT_TRUE(gwtest::SameColour(drawn[i].colour, want.colour));
            EXPECT_NEAR(drawn[i].u, want.u, 1e-5f);
            EXPECT_NEAR(drawn[i].v, want.v, 1e-5f);
        }
        // The next anchor's pass expects exactly one strip, so this sprite has to be gone.
        GWSprRelease(&h);
    }
}

}  // namespace
