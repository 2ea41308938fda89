// Handles the game passes on from failures (the -1 of a full pool, the -1
// and -2 of failed texture loads) and stale ones: every operation leaves
// the overlay as it was and answers its failure value; a sprite whose
// texture is no loaded texture draws untextured. The texture table.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gwoverlay.h"
#include "overlaytest.h"

namespace {

using gwtest::OverlayTest;

// Writes a 4 x 4 image as textures/<name>.bmp under the current folder.
void WriteTexture(const std::string &name) {
    std::filesystem::create_directories("textures");
    RwImage *image = RwImageCreate(4, 4, 32);
    ASSERT_NE(RwImageAllocatePixels(image), nullptr);
    // 4 x 4 pixels at 32 bits are 64 bytes, all set to one value. The tests look at which raster
    // is drawn, not at its colours.
    std::memset(RwImageGetPixels(image), 0x80, 4 * 4 * 4);
    const std::string path = "textures/" + name + ".bmp";
    RwImageSetPath("");
    EXPECT_NE(RwImageWriteBMP(image, path.c_str()), nullptr);
    RwImageDestroy(image);
    RwChar separator = RsPathGetSeparator();
    const std::string imagePath = std::string(".") + separator + "textures" + separator;
    // From here on a bare name such as "ball" is looked up in the textures folder. The path ends
    // in a separator because the name is appended directly to it. The folder is relative, so it
    // holds while the caller's TempFolder is current.
    RwImageSetPath(imagePath.c_str());
}

TEST_F(OverlayTest, TexturesLoadIntoSlotsAndDrawOnTheirSprites) {
    gwtest::TempFolder folder;
    WriteTexture("ball");
    GWTexId first = GWTexLoad("ball");
    EXPECT_EQ(first, 0);
    ASSERT_NE(GWTexGet(first), nullptr);
    EXPECT_EQ(GWTexLoad("missing"), -2);
    EXPECT_EQ(GWTexLoad(nullptr), -2);
    // Loading the same name again takes a slot of its own instead of sharing slot 0.
    EXPECT_EQ(GWTexLoad("ball"), 1);  // the unreadable ones took no slot

    GWSprId textured = GWSprCreate(first, 0.1f, 0.1f, 0.2f, 0.2f, 1, 3, 0);
    // Sprites are still made with texture values that name no texture: both failure values, one
    // past the table, and a slot that is emptied before drawing.
    GWSprId failed = GWSprCreate(-2, 0.1f, 0.1f, 0.2f, 0.2f, 1, 3, 0);
    GWSprId full = GWSprCreate(-1, 0.1f, 0.1f, 0.2f, 0.2f, 1, 3, 0);
    GWSprId beyond = GWSprCreate(GWTEXMAX, 0.1f, 0.1f, 0.2f, 0.2f, 1, 3, 0);
    GWSprId freed = GWSprCreate(1, 0.1f, 0.1f, 0.2f, 0.2f, 1, 3, 0);
    // Slot 1 is emptied after a sprite has taken it, so that sprite holds a stale handle. A second
    // destroy finds no texture and answers 0.
    EXPECT_EQ(GWTexDestroy(1), TRUE);
    EXPECT_EQ(GWTexDestroy(1), 0);
    gwtest::DrawPass(1);
    const auto strips = gwtest::Drawn();
    ASSERT_EQ(strips.size(), 5u);
    // Sprites of one layer draw oldest first, so strip 0 is the textured one and the other four
    // must have no raster.
    EXPECT_EQ(strips[0].texture, RwTextureGetRaster(GWTexGet(first)));
    for (size_t i = 1; i < strips.size(); i++) EXPECT_EQ(strips[i].texture, nullptr) << i;
    (void)textured, (void)failed, (void)full, (void)beyond, (void)freed;

    // Slot 0 is still taken and slot 1 was freed above, so the loads fill the table in order from
    // 1 to its last slot.
    for (GWTexId i = 1; i < GWTEXMAX; i++) ASSERT_EQ(GWTexLoad("ball"), i);
    EXPECT_EQ(GWTexLoad("ball"), -1);
    // In a full table even a missing file answers -1, not -2: the lack of a slot decides before
    // the file does.
    EXPECT_EQ(GWTexLoad("missing"), -1);
    GWTexDestroyAll();
    for (GWTexId i = 0; i < GWTEXMAX; i++) ASSERT_EQ(GWTexGet(i), nullptr);
    EXPECT_EQ(GWTexLoad("ball"), 0);
}

// Every operation that takes a sprite or texture handle, given one.
const std::vector<std::pair<const char *, std::function<void(RwInt32)>>> &Operations() {
    // Built at the first call and shared by all later ones. An entry that returns something checks
    // its own failure value, and the caller checks that the overlay is unchanged. A new operation
    // on handles belongs in this list.
    static const std::vector<std::pair<const char *, std::function<void(RwInt32)>>> ops = {
        {"SetPos", [](RwInt32 h) { GWSprSetPos(h, 1, 1); }},
        {"MoveBy", [](RwInt32 h) { GWSprMoveBy(h, 1, 1); }},
        {"MoveTo", [](RwInt32 h) { GWSprMoveTo(h, 1, 1, 2, 2, 1); }},
        {"MoveXTo", [](RwInt32 h) { GWSprMoveXTo(h, 1, 2, 1); }},
        {"SetWidth", [](RwInt32 h) { GWSprSetWidth(h, 3); }},
        {"SetHeight", [](RwInt32 h) { GWSprSetHeight(h, 3); }},
        {"ResizeTo", [](RwInt32 h) { GWSprResizeTo(h, 1, 1, 2, 2, 1); }},
        {"StopResize", [](RwInt32 h) { GWSprStopResize(h); }},
        {"SetCentre", [](RwInt32 h) { GWSprSetCentre(h, 1); }},
        {"SetRotation", [](RwInt32 h) { GWSprSetRotation(h, 9); }},
        {"RotateTo", [](RwInt32 h) { GWSprRotateTo(h, 1, 2, 1); }},
        {"SetRGB", [](RwInt32 h) { GWSprSetRGB(h, 1, 2, 3); }},
        {"SetCornerRGB", [](RwInt32 h) { GWSprSetCornerRGB(h, 1, 2, 3, 15); }},
        {"SetAlpha", [](RwInt32 h) { GWSprSetAlpha(h, 1); }},
        {"SetCornerAlpha", [](RwInt32 h) { GWSprSetCornerAlpha(h, 1, 15); }},
        {"Fade", [](RwInt32 h) { GWSprFade(h, 1, 2, 3, 4, 5, 6, 7, 8, 1); }},
        {"FadeCorners", [](RwInt32 h) { GWSprFadeCorners(h, 1, 2, 3, 4, 5, 6, 7, 8, 1, 15); }},
        {"SetTexture", [](RwInt32 h) { GWSprSetTexture(h, 0); }},
        {"SetUV", [](RwInt32 h) { GWSprSetUV(h, 1, 2, 3, 4, 5, 6, 7, 8); }},
        {"FlipU", [](RwInt32 h) { GWSprFlipU(h); }},
        {"FlipV", [](RwInt32 h) { GWSprFlipV(h); }},
        {"SetTileU", [](RwInt32 h) { GWSprSetTileU(h, 4); }},
        {"SetTileV", [](RwInt32 h) { GWSprSetTileV(h, 4); }},
        {"Free", [](RwInt32 h) { GWSprFree(h); }},
        {"Release", [](RwInt32 h) {
             GWSprId v = h;
             // Release writes through its pointer, so it gets a local copy. The handle becomes -1
             // even when it named no sprite.
             GWSprRelease(&v);
             EXPECT_EQ(v, -1);
         }},
        {"TexDestroy", [](RwInt32 h) { EXPECT_EQ(GWTexDestroy(h), 0); }},
        {"Getters", [](RwInt32 h) {
             // One bad number is tried as a sprite handle and as a texture handle, so it must be
             // invalid as both.
             EXPECT_EQ(GWSprGet(h), nullptr);
             EXPECT_EQ(GWTexGet(h), nullptr);
             EXPECT_EQ(GWSprGetX(h), 0.0f);
             EXPECT_EQ(GWSprGetY(h), 0.0f);
             EXPECT_EQ(GWSprGetMinX(h), 0.0f);
             EXPECT_EQ(GWSprGetMinY(h), 0.0f);
             EXPECT_EQ(GWSprGetMaxX(h), 0.0f);
             EXPECT_EQ(GWSprGetMaxY(h), 0.0f);
             EXPECT_EQ(GWSprGetWidth(h), 0.0f);
             EXPECT_EQ(GWSprGetHeight(h), 0.0f);
             EXPECT_EQ(GWSprGetResizeProgress(h), 0.0f);
             EXPECT_EQ(GWSprGetCentre(h), 0);
             EXPECT_EQ(GWSprGetAlpha(h), 0);
             EXPECT_EQ(GWSprGetCornerAlpha(h, 15), 0);
             EXPECT_EQ(GWSprIsFading(h), 0);
             EXPECT_EQ(GWSprGetUDirection(h), -1);
             EXPECT_EQ(GWSprGetVDirection(h), -1);
         }},
    };
    return ops;
}

TEST_F(OverlayTest, BadHandlesChangeNothing) {
    // Live sprites around the bad ones, one of them released, so that a
    // stray write or unlink would show in the pool.
    for (int i = 0; i < 4; i++) GWSprCreate(-1, 0.1f * i, 0, 0.1f, 0.1f, 1, 3, 0);
    // A fresh pool hands out 0 to 3, so handle 2 lies between live neighbours in its layer's list.
    GWSprId released = 2;
    GWSprRelease(&released);
    // A running fade gives sprite 1 values unlike a new sprite's, so an operation that reset or
    // advanced the wrong record would show.
    GWSprFade(1, 0, 0, 0, 0, 9, 9, 9, 9, 1.0f);
    auto before = std::make_unique<GWOverlayState>(gwOverlay);
    // The two failure values, one past the pool, the released sprite, and the extremes, where
    // index arithmetic could overflow. No texture is loaded in this test, so 2 is a bad texture
    // handle as well.
    for (RwInt32 bad : {-2, -1, GWSPRMAX, 2, INT32_MIN, INT32_MAX}) {
        for (const auto &op : Operations()) {
            SCOPED_TRACE(std::string(op.first) + " " + std::to_string(bad));
            op.second(bad);
            // Stops at the first change, since every later comparison would fail for the same
            // reason. The trace names the operation and the handle.
            ASSERT_EQ(std::memcmp(before.get(), &gwOverlay, sizeof gwOverlay), 0);
        }
    }
    // A free texture slot, the last one and one past it.
    for (RwInt32 bad : {5, GWTEXMAX - 1, GWTEXMAX}) {
        EXPECT_EQ(GWTexDestroy(bad), 0);
        EXPECT_EQ(GWTexGet(bad), nullptr);
    }
}

}  // namespace
