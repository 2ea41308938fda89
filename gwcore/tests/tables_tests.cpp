// The model and object tables, the world loads, cameras and lights.
#include <cmath>
#include <cstring>

#include "gwtest.h"
#include "scenetest.h"
#include "sweeptest.h"
#include "tablestest.h"
#include "worldstreamtest.h"

namespace {

using gwtest::TablesTest;

RwV3d posOf(RwFrame *frame) { return RwFrameGetMatrix(frame)->pos; }
RwV3d camPos(GWCamId camera) { return posOf(RwCameraGetFrame(GWCameraTable[camera].camera)); }

void expectVec(const RwV3d &got, const RwV3d &want, const char *what) {
    EXPECT_NEAR(got.x, want.x, 1e-4f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-4f) << what;
    EXPECT_NEAR(got.z, want.z, 1e-4f) << what;
}

// ---- Models and the world ------------------------------------------------------------

TEST_F(TablesTest, FileEndingsChooseTheReaderInAnyCase) {
    WriteModelFile("models/a.DFF");
    WriteModelFile("models/b.dff");
    WriteWorldFile("models/c.BSP");
    RpWorld *before = GWWorld;
    EXPECT_EQ(GWModelLoad("models\\a.DFF"), 0);
    EXPECT_EQ(GWModelLoad("models\\b.dff"), 1);
    EXPECT_EQ(GWModelLoad("models\\c.BSP"), 0);
    EXPECT_NE(GWWorld, before);
    RpWorld *loaded = GWWorld;
    // Another ending loads nothing, even from a model file.
    WriteModelFile("models/d.txt");
    EXPECT_EQ(GWModelLoad("models\\d.txt"), 0);
    EXPECT_EQ(GWModelGetClump(2), nullptr);
    EXPECT_EQ(GWWorld, loaded);
    // Missing files answer -1 and keep the slot and the world.
    EXPECT_EQ(GWModelLoad("models\\missing.dff"), -1);
    EXPECT_EQ(GWModelGetClump(2), nullptr);
    EXPECT_EQ(GWModelLoad("models\\missing.bsp"), -1);
    EXPECT_EQ(GWWorld, loaded);
}

TEST_F(TablesTest, AFailedWorldLoadKeepsTheWorldForObjectsAndCameras) {
    WriteModelFile("models/m.dff");
    Write("models/broken.bsp", "not a world");
    RpWorld *world = GWWorld;
    EXPECT_EQ(GWModelLoad("models\\broken.bsp"), -1);
    EXPECT_EQ(GWWorld, world);
    GWModelId model = GWModelLoad("models\\m.dff");
    ASSERT_GE(model, 0);
    EXPECT_EQ(GWObjCreate(model), 0);
    EXPECT_EQ(GWCamCreate(), 0);
    EXPECT_TRUE(GWCamCentre(0));
}

TEST_F(TablesTest, WorldLoadsInARowLeaveOneWorld) {
    WriteWorldFile("models/court.bsp");
    for (int load = 0; load < 20; load++) {
        ASSERT_EQ(GWModelLoad("models\\court.bsp"), 0) << load;
        // The game makes its cameras anew after each load.
        GWCamId camera = GWCamCreate();
        ASSERT_GE(camera, 0);
        GWCamAddToWorld(camera);
        GWCamSelect(camera);
        GWLightCreateAmbient();
        EXPECT_EQ(RwCameraGetWorld(RsCurrentCamera), GWWorld);
    }
    // Every world but the last is gone (LeakSanitizer checks the memory).
    EXPECT_EQ(RpLightGetWorld(GWAmbientLight), GWWorld);
}

TEST_F(TablesTest, ModelPathsSetTheTexturesFolderBesideTheModels) {
    WriteModelFile("models/x.dff");
    ASSERT_EQ(GWModelLoad("models\\x.dff"), 0);
    EXPECT_STREQ(RwImageGetPath(), "models\\..\\textures\\");
    EXPECT_EQ(GWImagePathFromModel(nullptr, "sub"), 0);
    EXPECT_EQ(GWImagePathFromModel("a/b/c.dff", nullptr), 1);
    EXPECT_STREQ(RwImageGetPath(), "a\\b\\");
}

// ---- Cameras ---------------------------------------------------------------------

TEST_F(TablesTest, CamerasTakeSlotsFromZeroAndTheSelectedOneRenders) {
    EXPECT_EQ(GWCamGetCurrent(), -1);
    EXPECT_EQ(GWCamCreate(), 0);
    EXPECT_EQ(GWCamCreate(), 1);
    RwCamera *second = GWCameraTable[1].camera;
    EXPECT_EQ(RwCameraGetFarClipPlane(second), 200.0f);
    EXPECT_EQ(RwCameraGetNearClipPlane(second), 0.1f);
    EXPECT_EQ(RwRasterGetWidth(RwCameraGetRaster(second)), 640);
    EXPECT_EQ(RwRasterGetHeight(RwCameraGetZRaster(second)), 480);
    // At the centre of the world's box, not yet in the world.
    const RwBBox *box = RpWorldGetBBox(GWWorld);
    expectVec(camPos(1), {(box->sup.x + box->inf.x) * 0.5f, (box->sup.y + box->inf.y) * 0.5f,
                          (box->sup.z + box->inf.z) * 0.5f},
              "centre");
    EXPECT_EQ(RwCameraGetWorld(second), nullptr);
    GWCamAddToWorld(1);
    EXPECT_EQ(RwCameraGetWorld(second), GWWorld);
    GWCamSelect(1);
    EXPECT_EQ(GWCamGetCurrent(), 1);
    EXPECT_EQ(RsCurrentCamera, second);
    GWCamDestroy(0);
    EXPECT_EQ(GWCamCreate(), 0);
    // Destroying the current camera hands rendering back to the main one.
    GWCamDestroy(1);
    EXPECT_EQ(RsCurrentCamera, GWMainCamera);
    EXPECT_EQ(GWCamGetCurrent(), -1);
    RsFramePump();
}

TEST_F(TablesTest, AFullCameraTableAndAFailedCameraAnswerMinusOne) {
    for (GWCamId slot = 0; slot < GWMAXCAMERAS; slot++) ASSERT_EQ(GWCamCreate(), slot);
    EXPECT_EQ(GWCamCreate(), -1);
    GWCamDestroy(5);
    // Every allocation of the construction fails in turn, then none.
    for (long failAt = 1;; failAt++) {
        kztest::LeakWatchingFailures failures(failAt);
        GWCamId camera = GWCamCreate();
        if (camera != -1) {
            EXPECT_FALSE(failures.Failed());
            EXPECT_EQ(camera, 5);
            break;
        }
        EXPECT_TRUE(failures.Failed()) << failAt;
        EXPECT_EQ(failures.Outstanding(), 0) << failAt;
        EXPECT_EQ(GWCameraTable[5].camera, nullptr);
        ASSERT_LT(failAt, 100);
    }
    GWCamDestroy(5);
}

}  // namespace
