// Engine start, the scene, cameras and their sizes, the video-mode choice.
#include <cstring>

#include "gwtest.h"
#include "rpanim.h"
#include "rpbone.h"
#include "rwdrvmem.h"
#include "rwdrvmemrec.h"
#include "scenetest.h"
#include "sweeptest.h"
#include "worldobjtest.h"

namespace {

using gwtest::EventLog;
using gwtest::HeadlessTest;

// Returns a copy, so the values stay as read even when a later resize changes the camera's own
// window.
RwV2d viewWindowOf(RwCamera *camera) { return *RwCameraGetViewWindow(camera); }

TEST(HeadlessStart, SendsTheEventsOfTheWindowsStartInOrder) {
    EventLog log;
    // The command line holds two words, so rsFILEARGUMENT is expected twice, ahead of the single
    // rsCOMMANDLINE.
    ASSERT_TRUE(GWHeadlessStart(nullptr, "a b"));
    std::vector<RsEvent> expected = {rsINITIALISE,    rsDEBUGINIT,     rsPLUGINATTACH,
                                     rsINPUTHANDLERSET, rsSELECTDEVICE, rsIMAGELOADERS,
                                     rsRWINITIALISE,  rsFILEARGUMENT,  rsFILEARGUMENT,
                                     rsCOMMANDLINE,   rsCAMERARESIZE};
    EXPECT_EQ(log.Numbers(), expected);
    for (const gwtest::SeenEvent &seen : log.Events()) {
        if (seen.event != rsFILEARGUMENT) {
            EXPECT_EQ(seen.answer, rsEVENTPROCESSED) << seen.event;
        }
    }
    EXPECT_EQ(RsGlobal.width, 640);
    EXPECT_EQ(RsGlobal.height, 480);
    EXPECT_EQ(RsGlobal.quit, 0);
    EXPECT_EQ(PSGLOBAL(fullScreen), 0);
    // The world, bone and animation plugins are attached.
    for (RwInt32 plugin : {rpWORLDMODULEID, rpBONEPLUGINID, rpANIMPLUGINID}) {
        EXPECT_GE(RwEngineGetPluginOffset(plugin), 0) << plugin;
    }
    // The debug handler sends the engine's messages to the debugger output.
    ASSERT_GE(GWHeadlessDebugLineCount(), 1);
    bool initialised = false;
    for (RwInt32 i = 0; i < GWHeadlessDebugLineCount(); i++) {
        // The whole line is compared, source path and line number included, so moving the message
        // within its source file changes the text expected here.
        if (std::strcmp(GWHeadlessGetDebugLine(i),
                        "virazizurazurovu\\gwcore\\main(403): MESSAGE: Kelzamar - Gandrovia: "
                        "Debugging Initialised") == 0) {
            initialised = true;
        }
    }
    EXPECT_TRUE(initialised);
    // Stopping also clears the globals: the camera pointer becomes null and the width goes from
    // 640 back to 0.
    GWHeadlessStop();
    EXPECT_EQ(GWMainCamera, nullptr);
    EXPECT_EQ(RsGlobal.width, 0);
}

TEST(HeadlessStart, ARefusedModeChoiceStopsTheStartWithTheBox) {
    GWHeadlessConfig config = GWHeadlessDefaultConfig();
    config.refuseMode = 1;
    EventLog log;
    EXPECT_FALSE(GWHeadlessStart(&config, nullptr));
    ASSERT_EQ(GWHeadlessMessageCount(), 1);
    // The box quotes the failed condition and the comparison is exact, so rewording that condition
    // in the shell means changing this string too.
    EXPECT_STREQ(GWHeadlessGetMessage(0)->text,
                 "rsEVENTERROR == RsEventHandler(rsRWINITIALISE, PSGLOBAL(window)");
    EXPECT_STREQ(GWHeadlessGetMessage(0)->caption, "Vorthanef(tm) Application Error");
    EXPECT_EQ(log.Numbers().back(), rsTERMINATE);
    EXPECT_EQ(RsGlobal.quit, 1);
    EXPECT_EQ(GWMainCamera, nullptr);
    GWHeadlessStop();
    // The engine is down again: a start works.
    ASSERT_TRUE(GWHeadlessStart(nullptr, nullptr));
    GWHeadlessStop();
}

// Adds nothing to HeadlessTest; it only gives the scene's tests a suite name of their own.
class SceneTest : public HeadlessTest {};

TEST_F(SceneTest, TheSceneHasAMainCameraAtTheCentreOfAnEmptyWorld) {
    ASSERT_NE(GWMainCamera, nullptr);
    ASSERT_NE(GWWorld, nullptr);
    EXPECT_EQ(RsCurrentCamera, GWMainCamera);
    EXPECT_EQ(RwCameraGetFarClipPlane(GWMainCamera), 150.0f);
    EXPECT_EQ(RwCameraGetNearClipPlane(GWMainCamera), 0.1f);
    // The arena size is in bytes: 20 x 1024 x 1024 = 20971520.
    EXPECT_EQ(RwResourcesGetArenaSize(), 20971520);
    // The world keeps its box where every coordinate is positive; the
    // camera stands at its centre.
    const RwBBox *box = RpWorldGetBBox(GWWorld);
    EXPECT_FLOAT_EQ(box->sup.x - box->inf.x, 20000.0f);
    EXPECT_FLOAT_EQ(box->sup.y - box->inf.y, 20000.0f);
    EXPECT_FLOAT_EQ(box->sup.z - box->inf.z, 20000.0f);
    RwMatrix *matrix = RwFrameGetMatrix(RwCameraGetFrame(GWMainCamera));
    // The comparison is exact, so the start must arrive at the very float this formula gives. A
    // box from 100 to 20100, for instance, would put the camera at 10100.
    EXPECT_EQ(matrix->pos.x, (box->sup.x + box->inf.x) * 0.5f);
    EXPECT_EQ(matrix->pos.y, (box->sup.y + box->inf.y) * 0.5f);
    EXPECT_EQ(matrix->pos.z, (box->sup.z + box->inf.z) * 0.5f);
    EXPECT_EQ(RwCameraGetWorld(GWMainCamera), GWWorld);
    RwRaster *raster = RwCameraGetRaster(GWMainCamera);
    ASSERT_NE(raster, nullptr);
    EXPECT_EQ(RwRasterGetWidth(raster), 640);
    EXPECT_EQ(RwRasterGetHeight(raster), 480);
    // A top-level raster is its own parent. The inequality shows that the camera draws into a
    // sub-raster, whose rectangle can change within the parent.
    EXPECT_NE(RwRasterGetParent(raster), raster);
    ASSERT_NE(RwCameraGetZRaster(GWMainCamera), nullptr);
    EXPECT_EQ(RwRasterGetWidth(RwCameraGetZRaster(GWMainCamera)), 640);
    EXPECT_EQ(GWWorldCountPolygons(), 0u);
}

TEST_F(SceneTest, IdleTurnsRenderAndShowAFrameEach) {
    // Shown frames are measured as a difference, while beginCount is compared with 5 outright, so
    // no camera update may have been logged before the first turn.
    RwInt32 before = _rwMemDriverGetCameraLog().framesShown;
    for (int turn = 0; turn < 5; turn++) EXPECT_EQ(RsFramePump(), 1);
    EXPECT_EQ(_rwMemDriverGetCameraLog().framesShown, before + 5);
    EXPECT_EQ(_rwMemDriverGetCameraLog().beginCount, 5);
    RsGlobal.quit = 1;
    EXPECT_EQ(RsFramePump(), 0);
}

TEST_F(SceneTest, CameraSizesFollowTheRectangleOrTheMode) {
    const struct {
        RwInt32 width, height;
        // The longer side gets 0.7 and the shorter one its share of that: 0.7 x 480 / 640 = 0.525.
        // A square gets 0.7 both ways.
        RwReal x, y;
    } rows[] = {{640, 480, 0.7f, 0.525f}, {480, 640, 0.525f, 0.7f}, {320, 320, 0.7f, 0.7f}};
    for (const auto &row : rows) {
        RwRect rect = {0, 0, row.width, row.height};
        RsEventHandler(rsCAMERARESIZE, &rect);
        RwV2d window = viewWindowOf(GWMainCamera);
        EXPECT_FLOAT_EQ(window.x, row.x) << row.width << " x " << row.height;
        EXPECT_FLOAT_EQ(window.y, row.y) << row.width << " x " << row.height;
        // The rasters take the rectangle where their parents hold it.
        if (row.height <= 480) {
            // The 480 x 640 row is taller than the 640 x 480 parent, so only its view window is
            // checked.
            EXPECT_EQ(RwRasterGetWidth(RwCameraGetRaster(GWMainCamera)), row.width);
            EXPECT_EQ(RwRasterGetHeight(RwCameraGetZRaster(GWMainCamera)), row.height);
        }
    }
    // Without a rectangle the raster keeps its size.
    RsEventHandler(rsCAMERARESIZE, nullptr);
    // 320 is what the last row left behind, so this check depends on the order of the rows.
    EXPECT_EQ(RwRasterGetWidth(RwCameraGetRaster(GWMainCamera)), 320);
    RsCameraSize(nullptr, nullptr, 0.7f, 1.0f);  // no camera: nothing
}

TEST_F(SceneTest, CameraCreationThatFailsLeavesNothingBehind) {
    // A first camera lets the engine's pools grow to what a camera needs.
    RsCameraDestroy(RsCameraCreate(64, 32, TRUE));
    // Each round makes a later allocation fail. If a camera needs n allocations, rounds 1 to n
    // must return null with nothing outstanding, and round n + 1 succeeds and ends the loop.
    for (long failAt = 1;; failAt++) {
        SCOPED_TRACE("allocation " + std::to_string(failAt) + " fails");
        kztest::LeakWatchingFailures failures(failAt);
        RwCamera *camera = RsCameraCreate(64, 32, TRUE);
        if (camera != nullptr) {
            // Success is only right when the failure was never reached; a camera returned in spite
            // of a failed allocation would be a hidden error.
            EXPECT_FALSE(failures.Failed());
            RsCameraDestroy(camera);
            // The count is read after the destruction, so the successful round tests the release
            // path as well.
            EXPECT_EQ(failures.Outstanding(), 0);
            break;
        }
        EXPECT_TRUE(failures.Failed());
        EXPECT_EQ(failures.Outstanding(), 0);
        // Bounds the loop: if creation never succeeded, it would otherwise run for ever.
        ASSERT_LT(failAt, 100);
    }
    RwError error;
    // Reading the error also clears it, so the failures provoked above don't show up in a later
    // check.
    RwErrorGet(&error);
}

// Adds one atomic's triangles to the RwUInt32 that data points to. Returning the atomic keeps
// RpClumpForAllAtomics going; null would end the walk early.
RpAtomic *addTriangles(RpAtomic *atomic, void *data) {
    *(RwUInt32 *)data += (RwUInt32)RpGeometryGetNumTriangles(RpAtomicGetGeometry(atomic));
    return atomic;
}

TEST_F(SceneTest, ThePolygonCountAddsSectorPolygonsAndClumpTriangles) {
    // 2 x 1 x 3 cells make the 6 sectors counted below.
    const RwInt32 cells[3] = {2, 1, 3};
    RpWorld *grid = kztest::MakeGridWorld({-10, -10, -10}, {10, 10, 10}, cells);
    ASSERT_NE(grid, nullptr);
    RpClump *clump = kztest::MakeModel(nullptr);
    ASSERT_NE(clump, nullptr);
    RpWorldAddClump(grid, clump);
    RwUInt32 triangles = 0;
    RpClumpForAllAtomics(clump, addTriangles, &triangles);
    // A model without triangles would let a count of the sectors alone pass.
    ASSERT_GT(triangles, 0u);
    RpWorld *sceneWorld = GWWorld;
    // GWWorldCountPolygons takes no argument and reads this global, so the grid stands in for the
    // scene's world during the call. The scene's world must be back before the fixture stops the
    // program.
    GWWorld = grid;
    EXPECT_EQ(GWWorldCountPolygons(), 6u + triangles);  // one triangle per sector
    GWWorld = sceneWorld;
    // The clump leaves the world before either is destroyed, so that neither keeps a link to freed
    // memory.
    RpWorldRemoveClump(grid, clump);
    RpClumpDestroy(clump);
    RpWorldDestroy(grid);
}

TEST(PathNames, SlashesBecomeBackslashes) {
    ASSERT_TRUE(GWHeadlessStart(nullptr, nullptr));
    RwChar *path = RsPathnameCreate("models/court/net.dff");
    ASSERT_NE(path, nullptr);
    EXPECT_STREQ(path, "models\\court\\net.dff");
    // The created path is a string of its own that the caller gives back here; a null path is
    // accepted by both functions.
    RsPathnameDestroy(path);
    RsPathnameDestroy(nullptr);
    EXPECT_EQ(RsPathnameCreate(nullptr), nullptr);
    EXPECT_EQ(RsPathGetSeparator(), '\\');
    GWHeadlessStop();
}

// ---- The video-mode choice ------------------------------------------------------

class ModesTest : public ::testing::Test {
protected:
    // Runs even when an ASSERT has left the test early, so the tests below needn't stop the
    // program themselves. Taking the offered modes away keeps them from reaching later tests.
    void TearDown() override {
        GWHeadlessStop();
        _rwMemDriverSetVideoModes(nullptr, 0);
    }
    // Call this before the start, which chooses from the modes on offer. The fields are width,
    // height, depth and flags, where 1 marks a full-screen mode. A failed ASSERT here leaves only
    // this helper, not the calling test.
    void Offer(std::vector<RwVideoMode> modes) {
        ASSERT_TRUE(_rwMemDriverSetVideoModes(modes.data(), (RwInt32)modes.size()));
    }
};

TEST_F(ModesTest, TheListHoldsWindowedModesAndTheKnownFullScreenSizes) {
    Offer({{640, 480, 32, 0},
           {800, 600, 32, 0},
           {640, 480, 16, 1},
           {800, 600, 32, 1},
           {1152, 864, 32, 1},
           {1024, 768, 32, 1},
           {1280, 1024, 32, 1},
           {640, 480, 32, 1},
           {1600, 1200, 32, 0}});
    ASSERT_TRUE(GWHeadlessStart(nullptr, nullptr));
    RsVideoModeList list;
    // Nine modes are offered and eight listed: the full-screen 1152 x 864 one, mode 4, is left
    // out.
    ASSERT_EQ(RsVideoModeListBuild(&list), 8);
    // A windowed entry names the window's size, 640 x 480, whatever the
    // desktop's size in the driver's record.
    const char *texts[] = {"640 x 480 x 32 (Window)",     "640 x 480 x 32 (Window)",
                           "640 x 480 x 16 (Fullscreen)", "800 x 600 x 32 (Fullscreen)",
                           "1024 x 768 x 32 (Fullscreen)", "1280 x 1024 x 32 (Fullscreen)",
                           "640 x 480 x 32 (Fullscreen)", "640 x 480 x 32 (Window)"};
    // Entries and driver modes part company after the gap: entry 3 is mode 3, but entry 4 is mode
    // 5.
    const RwInt32 modes[] = {0, 1, 2, 3, 5, 6, 7, 8};
    for (int i = 0; i < 8; i++) {
        EXPECT_STREQ(list.entries[i].text, texts[i]);
        EXPECT_EQ(list.entries[i].mode, modes[i]);
    }
    // The last full-screen 640 x 480 mode is the preselected entry.
    EXPECT_EQ(list.defaultEntry, 6);
    // Entry 6 stands for driver mode 7, and it is the mode number that is kept and given to the
    // engine.
    EXPECT_EQ(RsChosenVideoMode, 7);
    EXPECT_EQ(RwEngineGetCurrentVideoMode(), 7);
    // A full-screen start takes the mode's size and the fixed view window.
    EXPECT_EQ(PSGLOBAL(fullScreen), 1);
    EXPECT_EQ(RsGlobal.width, 640);
    RwV2d window = viewWindowOf(GWMainCamera);
    EXPECT_FLOAT_EQ(window.x, 0.7f);
    EXPECT_FLOAT_EQ(window.y, 0.525f);
}

TEST_F(ModesTest, WithOnlyWindowedModesTheFirstIsChosen) {
    Offer({{800, 600, 32, 0}, {640, 480, 32, 0}, {640, 480, 16, 0}});
    ASSERT_TRUE(GWHeadlessStart(nullptr, nullptr));
    RsVideoModeList list;
    ASSERT_EQ(RsVideoModeListBuild(&list), 3);
    // With no full-screen 640 x 480 mode on offer the default stays at the first entry, although
    // entry 1 names a 640 x 480 mode.
    EXPECT_EQ(list.defaultEntry, 0);
    EXPECT_EQ(RsChosenVideoMode, 0);
    EXPECT_EQ(PSGLOBAL(fullScreen), 0);
    EXPECT_EQ(RsGlobal.width, 640);  // a window keeps the application's size
}

TEST_F(ModesTest, AFullScreenModeChosenSetsTheApplicationSize) {
    Offer({{640, 480, 32, 0}, {800, 600, 32, 0}, {640, 480, 32, 1}, {800, 600, 32, 1},
           {1152, 864, 32, 1}});
    GWHeadlessConfig config = GWHeadlessDefaultConfig();
    // Counted from 0, this is the full-screen 800 x 600 mode. Without it the preselected entry
    // would be 2, the full-screen 640 x 480 one.
    config.videoMode = 3;
    ASSERT_TRUE(GWHeadlessStart(&config, nullptr));
    EXPECT_EQ(RsGlobal.width, 800);
    EXPECT_EQ(RsGlobal.height, 600);
    EXPECT_EQ(PSGLOBAL(fullScreen), 1);
    EXPECT_EQ(RwRasterGetWidth(RwCameraGetRaster(GWMainCamera)), 800);
    RwV2d window = viewWindowOf(GWMainCamera);
    EXPECT_FLOAT_EQ(window.x, 0.7f);
    // The 4:3 shape is the same as at 640 x 480: 0.7 x 600 / 800 = 0.525.
    EXPECT_FLOAT_EQ(window.y, 0.525f);
    // In full screen a camera resize without a rectangle takes the mode's size.
    RsEventHandler(rsCAMERARESIZE, nullptr);
    EXPECT_EQ(RwRasterGetHeight(RwCameraGetRaster(GWMainCamera)), 600);
}

TEST_F(ModesTest, AModeTheDriverRefusesFailsTheStart) {
    GWHeadlessConfig config = GWHeadlessDefaultConfig();
    config.videoMode = 7;  // the driver offers three
    EXPECT_FALSE(GWHeadlessStart(&config, nullptr));
    // TearDown still calls GWHeadlessStop after this failed start.
    EXPECT_EQ(GWMainCamera, nullptr);
}

}  // namespace
