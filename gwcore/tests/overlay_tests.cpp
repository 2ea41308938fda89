// The 2D overlay: the sprite pool and its layers, the texture table, and
// what the render passes draw, read back from the memory driver's log.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "gw2d.h"
#include "gwoverlay.h"
#include "gwtest.h"
#include "overlaytest.h"
#include "rt2dtest.h"

namespace {

using gwtest::OverlayTest;

// Starts the program without OverlayTest's own setup, so the calls meet an overlay that is not
// ready.
class OverlayNotReady : public gwtest::HeadlessTest {};

TEST_F(OverlayNotReady, CreatorsAnswerZeroAndNothingHappens) {
    // The 0 answered here is also the first handle of a ready pool, so the value alone does not
    // tell a caller that the creation failed.
    EXPECT_EQ(GWSprCreate(0, 0, 0, 1, 1, 1, 3, 0), 0);
    EXPECT_EQ(GWSprCreateText(0, 0, 0, 1, "a", 1, 3), 0);
    EXPECT_EQ(GWTexLoad("anything"), 0);
    EXPECT_EQ(GWSprGet(0), nullptr);
    GWSprId h = 4;
    GWSprRelease(&h);
    EXPECT_EQ(h, 4);  // untouched: the overlay did nothing
    EXPECT_EQ(GWSprGetDrawnCount(), 0u);
    EXPECT_EQ(GWSprGetUDirection(0), -1);
    GW2DRender(1);
}

TEST_F(OverlayTest, PoolHandsOutEveryRecordThenRefuses) {
    std::vector<GWSprId> handles;
    for (int i = 0; i < GWSPRMAX; i++) handles.push_back(GWSprCreate(-1, 0, 0, 1, 1, 0, 1, 0));
    // A fresh pool hands out its records in index order. Other tests rely on this when they name
    // sprites by number.
    for (int i = 0; i < GWSPRMAX; i++) ASSERT_EQ(handles[i], i);
    EXPECT_EQ(GWSprCreate(-1, 0, 0, 1, 1, 0, 1, 0), -1);
    GWSprId five = 5;
    GWSprRelease(&five);
    EXPECT_EQ(five, -1);
    EXPECT_EQ(GWSprGet(5), nullptr);
    // Record 5 is the one free record, so the next creation must take it, and the one after that
    // is refused.
    EXPECT_EQ(GWSprCreate(-1, 0, 0, 1, 1, 0, 1, 0), 5);
    EXPECT_EQ(GWSprCreate(-1, 0, 0, 1, 1, 0, 1, 0), -1);
}

TEST_F(OverlayTest, ReleasedRecordsComeBackInTheOrderReleased) {
    std::vector<GWSprId> handles;
    // Emptying the pool first leaves the free list with just the four records released below, so
    // the order they come back in can be read directly.
    for (int i = 0; i < GWSPRMAX; i++) handles.push_back(GWSprCreate(-1, 0, 0, 1, 1, 1, 2, 0));
    for (GWSprId h : {9, 3, 600, 0}) {
        GWSprId v = h;
        GWSprRelease(&v);
    }
    EXPECT_EQ(GWSprCreate(-1, 0, 0, 1, 1, 1, 2, 0), 9);
    EXPECT_EQ(GWSprCreate(-1, 0, 0, 1, 1, 1, 2, 0), 3);
    // Record 3 joins the end of the queue again, behind 600 and 0, which are still waiting.
    GWSprId again = 3;
    GWSprRelease(&again);
    EXPECT_EQ(GWSprCreate(-1, 0, 0, 1, 1, 1, 2, 0), 600);
    EXPECT_EQ(GWSprCreate(-1, 0, 0, 1, 1, 1, 2, 0), 0);
    EXPECT_EQ(GWSprCreate(-1, 0, 0, 1, 1, 1, 2, 0), 3);
    EXPECT_EQ(GWSprCreate(-1, 0, 0, 1, 1, 1, 2, 0), -1);
}

TEST_F(OverlayTest, FreshPoolAfterReleasesFromEveryListPosition) {
    // Unlinking the first, a middle, the last and the only record of a
    // layer keeps the layer's list whole.
    GWSprId a = GWSprCreate(-1, 0, 0, 1, 1, 0, 4, 0);
    GWSprId b = GWSprCreate(-1, 0, 0, 1, 1, 0, 4, 0);
    GWSprId c = GWSprCreate(-1, 0, 0, 1, 1, 0, 4, 0);
    GWSprId d = GWSprCreate(-1, 0, 0, 1, 1, 0, 4, 0);
    GWSprId lone = GWSprCreate(-1, 0, 0, 1, 1, 0, 5, 0);
    EXPECT_EQ(gwtest::LayerList(4), (std::vector<GWSprId>{a, b, c, d}));
    // b has neighbours on both sides, so its release must join a and c. The releases below take
    // the first record, then the last, then one that is alone in its layer.
    GWSprRelease(&b);
    EXPECT_EQ(gwtest::LayerList(4), (std::vector<GWSprId>{a, c, d}));
    GWSprRelease(&a);
    EXPECT_EQ(gwtest::LayerList(4), (std::vector<GWSprId>{c, d}));
    GWSprRelease(&d);
    EXPECT_EQ(gwtest::LayerList(4), (std::vector<GWSprId>{c}));
    GWSprRelease(&lone);
    EXPECT_EQ(gwtest::LayerList(5), (std::vector<GWSprId>{}));
    // The new sprite must follow c, which became the last one when d was released. A layer end
    // still pointing at d would lose it.
    GWSprId e = GWSprCreate(-1, 0, 0, 1, 1, 0, 4, 0);
    EXPECT_EQ(gwtest::LayerList(4), (std::vector<GWSprId>{c, e}));
}

TEST_F(OverlayTest, LayerOfPassAndLayerArguments) {
    // The layer argument is capped at 6, and pass 1 adds 7: pass 1 with layer 9 gives 6 + 7 = 13.
    // Any other pass counts as pass 0, so pass 2 with layer 3 stays 3.
    struct Case {
        RwUInt8 pass;
        RwUInt8 layer;
        GWSprLayer expected;
    } cases[] = {
        {0, 0, 0}, {0, 3, 3}, {0, 6, 6}, {0, 9, 6}, {0, 255, 6}, {1, 0, 7},
        {1, 3, 10}, {1, 9, 13}, {2, 3, 3}, {255, 9, 6},
    };
    for (const Case &c : cases) {
        GWSprId h = GWSprCreate(-1, 0, 0, 1, 1, c.pass, c.layer, 0);
        ASSERT_NE(GWSprGet(h), nullptr);
        EXPECT_EQ(GWSprGet(h)->layer, c.expected) << "pass " << (int)c.pass << " layer "
                                                  << (int)c.layer;
    }
    // The pool's own allocator takes a layer past 13 as 13.
    GWSprId h = GWSprAlloc(200);
    EXPECT_EQ(GWSprGet(h)->layer, 13);
}

TEST_F(OverlayTest, CreationSetsEveryDrawnField) {
    GWSprId old = GWSprCreate(2, 0.1f, 0.2f, 0.3f, 0.4f, 1, 3, 1);
    GWSprFade(old, 1, 2, 3, 4, 5, 6, 7, 8, 10.0f);
    GWSprMoveTo(old, 0, 0, 1, 1, 5.0f);
    GWSprSetUV(old, 9, 9, 9, 9, 9, 9, 9, 9);
    GWSprSetRotation(old, 45.0f);
    GWSprRelease(&old);
    GWSprId h = GWSprCreate(7, 0.5f, 0.25f, 0.125f, 0.0625f, 1, 3, 5);
    const GWSprite *s = GWSprGet(h);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->kind, 1u);
    EXPECT_EQ(s->anchor, 0);  // anchors above 1 become 0
    EXPECT_EQ(s->texture, 7);
    EXPECT_EQ(s->x, 0.5f);
    EXPECT_EQ(s->y, 0.25f);
    EXPECT_EQ(s->width, 0.125f);
    EXPECT_EQ(s->height, 0.0625f);
    EXPECT_EQ(s->angle, 0.0f);
    // The OR of the three flags is 0 just when none of them is set.
    EXPECT_EQ(s->moving | s->resizing | s->rotating, 0u);
    // Corners go round the rectangle, the first two at v = 1 and the last two at v = 0. An upright
    // picture depends on this order.
    const RwV2d uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (int k = 0; k < 4; k++) {
        EXPECT_EQ(s->fade[k].running, 0u);
        EXPECT_TRUE(gwtest::SameColour(s->colour[k], {255, 255, 255, 255}));
        EXPECT_EQ(s->uv[k].x, uv[k].x);
        EXPECT_EQ(s->uv[k].y, uv[k].y);
    }
}

TEST_F(OverlayTest, TextSpritesAreMadeWhole) {
    std::string longText(300, 'q');
    GWSprId h = GWSprCreateText(3, 0.25f, 0.5f, 0.1f, longText.c_str(), 0, 2);
    const GWSprite *s = GWSprGet(h);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->kind, 0u);
    EXPECT_EQ(s->font, 3);
    EXPECT_EQ(s->layer, 2);
    EXPECT_EQ(s->x, 0.25f);
    EXPECT_EQ(s->y, 0.5f);
    EXPECT_EQ(s->height, 0.1f);
    // 300 characters are cut to 255, so the stored text keeps room for its end and the copy cannot
    // run past the field.
    EXPECT_EQ(std::string(s->text), std::string(255, 'q'));
    EXPECT_EQ(s->moving | s->resizing | s->rotating, 0u);
    for (int k = 0; k < 4; k++) {
        EXPECT_EQ(s->fade[k].running, 0u);
        EXPECT_TRUE(gwtest::SameColour(s->colour[k], {255, 255, 255, 255}));
    }
    // No font is loaded: drawing it shows nothing and counts it.
    gwtest::DrawPass(0);
    EXPECT_EQ(GWSprGetDrawnCount(), 1u);
}

}  // namespace

namespace {

// The red of each drawn rectangle's first vertex: the tests mark their
// sprites by red.
std::vector<int> DrawnReds() {
    std::vector<int> reds;
    for (const kztest::DrawnStrip &strip : gwtest::Drawn()) {
        // -1 stands for a strip without vertices, a value no 8-bit red can have.
        reds.push_back(strip.vertices.empty() ? -1 : strip.vertices[0].color.red);
    }
    return reds;
}

GWSprId Marked(RwUInt8 red, RwUInt8 pass, RwUInt8 layer) {
    // Every marked sprite has the same place and size and no texture, so red alone tells them
    // apart in the log.
    GWSprId h = GWSprCreate(-1, 0.1f, 0.1f, 0.2f, 0.2f, pass, layer, 0);
    GWSprSetRGB(h, red, 0, 0);
    return h;
}

TEST_F(OverlayTest, LayersDrawFromTheHighestDownAndOldestFirst) {
    Marked(1, 1, 3);
    Marked(2, 1, 3);
    Marked(3, 1, 2);
    Marked(4, 1, 6);
    Marked(5, 0, 3);     // pass 0
    Marked(6, 1, 0);     // layer 7: never drawn
    Marked(7, 0, 0);     // layer 0: never drawn
    gwtest::DrawPass(1);
    // The pass 1 sprites lie in layers 10, 10, 9 and 13. Drawing from 13 down gives red 4, then 1
    // and 2 in the order made, then 3.
    EXPECT_EQ(DrawnReds(), (std::vector<int>{4, 1, 2, 3}));
    EXPECT_EQ(GWSprGetDrawnCount(), 4u);
    gwtest::DrawPass(0);
    // The log and the count both start afresh with each pass, so nothing of pass 1 is left here.
    EXPECT_EQ(DrawnReds(), (std::vector<int>{5}));
    EXPECT_EQ(GWSprGetDrawnCount(), 1u);
}

TEST_F(OverlayTest, UndrawnLayersNeverFade) {
    GWSprId hidden = Marked(1, 1, 0);
    GWSprId hiddenPass0 = Marked(2, 0, 0);
    GWSprFade(hidden, 0, 0, 0, 255, 255, 255, 255, 255, 1.0f);
    GWSprFade(hiddenPass0, 0, 0, 0, 255, 255, 255, 255, 255, 1.0f);
    // Three frames of 250 ms would bring a drawn sprite's one-second fade to 0.75.
    for (int frame = 0; frame < 3; frame++) {
        gwtest::DrawPass(0, 250);
        gwtest::DrawPass(1, 250);
    }
    for (GWSprId h : {hidden, hiddenPass0}) {
        EXPECT_EQ(GWSprGet(h)->fade[0].progress, 0.0f);
        // The fade is held, not ended: it still counts as running although its progress stays at
        // 0.
        EXPECT_EQ(GWSprIsFading(h), 1);
    }
    EXPECT_TRUE(gwtest::Drawn().empty());
}

TEST_F(OverlayTest, AnimationsKeepToTheGamesTimeHoweverFewTurnsDraw) {
    // Each kind of animation over a second. The turns that drew nothing
    // (they found window messages) count at the next drawing; a drawing
    // ahead (a held pass's picture) moves them as the next frame would,
    // and that frame moves them no further.
    GWSprId h = Marked(1, 1, 3);
    GWSprMoveTo(h, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f);
    GWSprResizeTo(h, 0.2f, 0.2f, 0.6f, 0.6f, 1.0f);
    GWSprRotateTo(h, 0.0f, 90.0f, 1.0f);
    GWSprFade(h, 0, 0, 0, 0, 200, 200, 200, 200, 1.0f);
    // All four animations last one second, so they must show the same progress at every step. The
    // sprite is looked up anew at each call.
    const auto expectAt = [h](RwReal progress) {
        const GWSprite &s = *GWSprGet(h);
        EXPECT_EQ(s.moveProgress, progress);
        EXPECT_EQ(s.resizeProgress, progress);
        EXPECT_EQ(s.rotateProgress, progress);
        EXPECT_EQ(s.fade[0].progress, progress);
    };
    gwtest::DrawPass(1, 250);
    expectAt(0.25f);
    // The frame time is still the 250 ms of the last pass, so this turn adds 250, the next one 100
    // and the drawing 150: 500 ms in all, from 0.25 to 0.75.
    GW2DFrameUndrawn();
    GWUSRI.frameMs = 100;
    GW2DFrameUndrawn();
    gwtest::DrawPass(1, 150);
    expectAt(0.75f);
    // The drawing ahead takes its 125 ms at once, up to 0.875. The next frame of 125 ms is the one
    // already taken, so it adds nothing, and the one after it reaches 1.
    GW2DSetAhead(TRUE);
    gwtest::DrawPass(1, 125);
    GW2DSetAhead(FALSE);
    EXPECT_EQ(GWSprGetDrawnCount(), 1u);
    expectAt(0.875f);
    // A copy by value, because the pool's record goes on changing.
    const GWSprite ahead = *GWSprGet(h);
    gwtest::DrawPass(1, 125);
    expectAt(0.875f);
    EXPECT_EQ(GWSprGet(h)->x, ahead.x);
    EXPECT_EQ(GWSprGet(h)->colour[0].alpha, ahead.colour[0].alpha);
    gwtest::DrawPass(1, 125);
    expectAt(1.0f);
}

}  // namespace

namespace {

TEST_F(OverlayTest, PassPutsTheCurrentCamerasViewWindowBack) {
    GWCamId camera = GWCamCreate();
    ASSERT_GE(camera, 0);
    GWCamSelect(camera);
    GWCamSetViewWindow(camera, 0.7f);
    // Changed behind the table's back: the pass sets the size the table
    // keeps, after its own 1.0.
    RwV2d other = {0.5f, 0.375f};
    // Goes straight to the camera, so the camera has 0.5 x 0.375 while the table still keeps 0.7.
    // That tells a restore from the table apart from a restore of what the pass found.
    RwCameraSetViewWindow(RsCurrentCamera, &other);
    Marked(1, 1, 3);
    // The pass draws into the current camera, which RenderWare needs between begin and end of an
    // update.
    ASSERT_NE(RwCameraBeginUpdate(RsCurrentCamera), nullptr);
    GW2DRenderPass(1);
    RwCameraEndUpdate(RsCurrentCamera);
    EXPECT_EQ(GWCamGetViewWindow(), 0.7f);
    const RwV2d *window = RwCameraGetViewWindow(RsCurrentCamera);
    EXPECT_EQ(window->x, 0.7f);
    EXPECT_EQ(window->y, 0.7f);
    EXPECT_EQ(GWSprGetDrawnCount(), 1u);
}

}  // namespace

namespace {

TEST_F(OverlayTest, CursorKeepsInsideTheRaster) {
    // Answers 1 when there is no cursor and 0 when one was destroyed.
    EXPECT_EQ(GWCursorDestroy(), 1);  // none yet
    ASSERT_EQ(GWCursorCreate(), 1);
    // The position is read after a render, by which time it is held inside the 640 x 480 raster:
    // 700 becomes 640 and -5 becomes 0.
    GWCursorSetPos(700.0f, -5.0f);
    GWCursorRender(RsCurrentCamera);
    RwReal x = 0, y = 0;
    GWCursorGetPos(&x, &y);
    EXPECT_EQ(x, 640.0f);
    EXPECT_EQ(y, 0.0f);
    // The move starts from the held position: 640 - 40.5 = 599.5, and 0 + 600 is held at 480. The
    // render still holds the position while the cursor is hidden.
    GWCursorMove(-40.5f, 600.0f);
    GWCursorShow(0);
    GWCursorRender(RsCurrentCamera);
    GWCursorGetPos(&x, &y);
    EXPECT_EQ(x, 599.5f);
    EXPECT_EQ(y, 480.0f);
    // Every ordered comparison with NaN is false, so limits that just test for too small or too
    // large would let it through. It must end at 0.
    GWCursorSetPos(NAN, 3.0f);
    GWCursorRender(RsCurrentCamera);
    GWCursorGetPos(&x, &y);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(GWCursorDestroy(), 0);
    EXPECT_EQ(GWCursorDestroy(), 1);
}

}  // namespace

namespace {

// RenderWare passes render states as void pointers, so flags are widened to pointer size before
// they are compared.
void *Word(intptr_t value) { return reinterpret_cast<void *>(value); }

// The idle render draws pass 0, the world, then pass 1, with depth test
// and depth writes off for the overlay and on again after it.
TEST_F(OverlayTest, IdleRenderDrawsBothPassesWithoutDepth) {
    Marked(1, 1, 2);
    Marked(2, 0, 2);
    // Empties the log, so that primitives 0 and 1 below are the two sprites of this idle event.
    _rwMemDriverClearPrimitives();
    RsEventHandler(rsIDLE, nullptr);
    // Red 2 was made second but lies in pass 0, so the pass decides the order, not the age.
    EXPECT_EQ(DrawnReds(), (std::vector<int>{2, 1}));
    for (int i = 0; i < 2; i++) {
        const RwMemDriverPrimitiveData *d = _rwMemDriverGetPrimitiveData(i);
        ASSERT_NE(d, nullptr);
        // The log keeps the render states each primitive was drawn with, so they can still be read
        // after the frame has put them back.
        EXPECT_EQ(d->renderStates[rwRENDERSTATEZTESTENABLE], Word(FALSE));
        EXPECT_EQ(d->renderStates[rwRENDERSTATEZWRITEENABLE], Word(FALSE));
    }
    void *state = nullptr;
    ASSERT_TRUE(RwRenderStateGet(rwRENDERSTATEZTESTENABLE, &state));
    EXPECT_EQ(state, Word(TRUE));
    ASSERT_TRUE(RwRenderStateGet(rwRENDERSTATEZWRITEENABLE, &state));
    EXPECT_EQ(state, Word(TRUE));
}

TEST_F(OverlayTest, TurnsThatFindMessagesDrawNothingAndTheirTimeCountsAtTheNextDrawing) {
    // On the test clock of 100 ms a turn: a drawn turn, two that found
    // window messages, a drawn one.
    GWTimeSetFixedFrameMs(100);
    GWHeadlessFrame frames[4] = {};
    frames[1].flags = frames[2].flags = GWHEADLESS_MESSAGES;
    ASSERT_TRUE(GWHeadlessSetScript(frames, 4));
    // Plays frame 0 before the sprite exists, so the fade begins with the two message turns.
    RsFramePump();
    GWSprId h = Marked(1, 1, 2);
    GWSprFade(h, 0, 0, 0, 0, 200, 200, 200, 200, 1.0f);
    const RwUInt32 drawn = RsFramesDrawn();
    for (int turn = 0; turn < 3; turn++) RsFramePump();
    GWTimeSetFixedFrameMs(0);
    // Of the three turns just pumped, the last one alone draws.
    EXPECT_EQ(RsFramesDrawn(), drawn + 1);
    // Three turns of 100 ms in a fade of one second give 0.3. Tenths are not exact in f32, so the
    // comparison allows rounding.
    EXPECT_FLOAT_EQ(GWSprGet(h)->fade[0].progress, 0.3f);
}

TEST_F(OverlayTest, SceneTeardownTakesTheConsoleAndSpritesWithIt) {
    // Makes sure there is a console at the start, so that finding none afterwards is the
    // teardown's work.
    ASSERT_NE(GWConGet(), nullptr);
    Marked(1, 1, 2);
    RsEventHandler(rsRWTERMINATE, nullptr);
    EXPECT_EQ(GWConGet(), nullptr);
    // Handle 0 is the sprite marked above, the first one from a fresh pool.
    EXPECT_EQ(GWSprGet(0), nullptr);
}

}  // namespace
