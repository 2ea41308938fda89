// The model and object tables, the world loads, cameras and lights.
#include <cmath>
#include <cstring>
#include <vector>

#include "gwtest.h"
#include "rpworldpiperec.h"
#include "scenetest.h"
#include "sweeptest.h"
#include "tablestest.h"
#include "worldstreamtest.h"

namespace {

using gwtest::TablesTest;

// Reads the frame's own modelling matrix, which is relative to the parent frame if there is one.
// The value is therefore a world position just for frames without a parent.
RwV3d posOf(RwFrame *frame) { return RwFrameGetMatrix(frame)->pos; }
RwMatrix *objMatrix(GWObjId object) { return RwFrameGetMatrix(RpClumpGetFrame(GWObjGetClump(object))); }
// Reads GWWorld afresh at each call, so the answer follows a world load. It dereferences the world
// and must not be called once GWWorld is null.
RwV3d origin() { return *RpWorldGetOrigin(GWWorld); }

// Five of the nine elements are enough for a rotation matrix: its rows have length one, so a 1 on
// the diagonal forces the rest of that row to zero.
void expectUnrotated(const RwMatrix *m, const char *what) {
    EXPECT_NEAR(m->right.x, 1.0f, 1e-6f) << what;
    EXPECT_NEAR(m->right.z, 0.0f, 1e-6f) << what;
    EXPECT_NEAR(m->up.y, 1.0f, 1e-6f) << what;
    EXPECT_NEAR(m->at.x, 0.0f, 1e-6f) << what;
    EXPECT_NEAR(m->at.z, 1.0f, 1e-6f) << what;
}
RwV3d objPos(GWObjId object) { return posOf(RpClumpGetFrame(GWObjGetClump(object))); }
RwV3d camPos(GWCamId camera) { return posOf(RwCameraGetFrame(GWCameraTable[camera].camera)); }

// The tolerance is wider than for rotations, because positions are sums of the world's origin and
// several float offsets.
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
    // For a world the 0 means success and is no slot: model slot 0 is already held by a.DFF. That
    // a world was read shows in GWWorld changing.
    EXPECT_EQ(GWModelLoad("models\\c.BSP"), 0);
    EXPECT_NE(GWWorld, before);
    RpWorld *loaded = GWWorld;
    // Another ending loads nothing, even from a model file.
    WriteModelFile("models/d.txt");
    // The answer 0 cannot tell an ignored ending from a load into slot 0 or a world load. The two
    // checks after it do: slot 2, the next free one, stays empty and the world stays the same.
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
    // This file exists but holds no world, so the load fails while reading and not while opening,
    // unlike the missing file in the test above.
    Write("models/broken.bsp", "not a world");
    RpWorld *world = GWWorld;
    EXPECT_EQ(GWModelLoad("models\\broken.bsp"), -1);
    EXPECT_EQ(GWWorld, world);
    GWModelId model = GWModelLoad("models\\m.dff");
    ASSERT_GE(model, 0);
    EXPECT_EQ(GWObjCreate(model), 0);
    EXPECT_EQ(GWCamCreate(), 0);
    // Centring places the camera by the world's bounding box, so it succeeds just when a world is
    // still there after the failed load.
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
        // The selected camera must belong to the world loaded in this round. One still tied to the
        // world of the round before would render a world that has been replaced.
        EXPECT_EQ(RwCameraGetWorld(RsCurrentCamera), GWWorld);
    }
    // Every world but the last is gone (LeakSanitizer checks the memory).
    EXPECT_EQ(RpLightGetWorld(GWAmbientLight), GWWorld);
}

TEST_F(TablesTest, ModelPathsSetTheTexturesFolderBesideTheModels) {
    WriteModelFile("models/x.dff");
    ASSERT_EQ(GWModelLoad("models\\x.dff"), 0);
    // The path is the model's folder with the textures folder appended: "models\x.dff" is cut
    // after its last separator to "models\", then "..\textures\" follows.
    EXPECT_STREQ(RwImageGetPath(), "models\\..\\textures\\");
    EXPECT_EQ(GWImagePathFromModel(nullptr, "sub"), 0);
    // Without a subfolder the model's folder is the whole path, and forward slashes come out as
    // backslashes: "a/b/c.dff" gives "a\b\".
    EXPECT_EQ(GWImagePathFromModel("a/b/c.dff", nullptr), 1);
    EXPECT_STREQ(RwImageGetPath(), "a\\b\\");
}

TEST_F(TablesTest, ModelSlotsAreReusedAndTheTableHoldsFiveHundredAndTwelve) {
    WriteModelFile("models/m.dff");
    for (GWModelId slot = 0; slot < GWMAXMODELS; slot++) {
        // Comparing with the exact slot pins the order too: each load must take the lowest free
        // slot, from 0 up to GWMAXMODELS - 1.
        ASSERT_EQ(GWModelLoad("models\\m.dff"), slot);
    }
    EXPECT_EQ(GWModelLoad("models\\m.dff"), -1);
    // With the table full, slot 7 becomes the one free place, so the next load has to find it in
    // the middle of used slots.
    GWModelDestroy(7);
    EXPECT_EQ(GWModelGetClump(7), nullptr);
    EXPECT_EQ(GWModelLoad("models\\m.dff"), 7);
    // The model stands at the world's origin.
    expectVec(posOf(RpClumpGetFrame(GWModelGetClump(7))), origin(), "model");
}

// ---- Objects --------------------------------------------------------------------------

class ObjectTest : public TablesTest {
protected:
    void SetUp() override {
        TablesTest::SetUp();
        // The second argument is the number of morph targets, which the scaling test relies on
        // being 2.
        WriteClumpFile("models/strip.dff", gwtest::MakeStripModel(4, 2));
        model_ = GWModelLoad("models\\strip.dff");
        // A fatal failure in SetUp makes googletest skip the test body, so the tests can use
        // model_ without checking it again.
        ASSERT_EQ(model_, 0);
    }
    // -1 is what a failed load answers and is refused as a handle, so an unset model_ cannot be
    // mistaken for slot 0.
    GWModelId model_ = -1;
};

TEST_F(ObjectTest, ObjectsAreClonesInTheWorldAndFreedSlotsComeBack) {
    EXPECT_EQ(GWObjCreate(model_), 0);
    EXPECT_EQ(GWObjCreate(model_), 1);
    EXPECT_EQ(GWObjCreate(model_), 2);
    RpClump *clump = GWObjGetClump(1);
    ASSERT_NE(clump, nullptr);
    EXPECT_NE(clump, GWModelGetClump(model_));
    EXPECT_EQ(RpClumpGetWorld(clump), GWWorld);
    EXPECT_EQ(GWObjectTable[1].userValue, 1.0f);
    expectVec(objPos(1), origin(), "new object");
    // Slot 1 lies between two used ones. The next object must go there and not to slot 3, which
    // shows that the search starts from the front.
    GWObjDestroy(1);
    EXPECT_EQ(GWObjGetClump(1), nullptr);
    EXPECT_EQ(GWObjCreate(model_), 1);
}

TEST_F(ObjectTest, AFullObjectTableAnswersMinusOne) {
    for (GWObjId slot = 0; slot < GWMAXOBJECTS; slot++) ASSERT_EQ(GWObjCreate(model_), slot);
    EXPECT_EQ(GWObjCreate(model_), -1);
    // Freeing the very last slot checks the upper end of the search: stopping one short would
    // answer -1 here.
    GWObjDestroy(GWMAXOBJECTS - 1);
    EXPECT_EQ(GWObjCreate(model_), GWMAXOBJECTS - 1);
}

TEST_F(ObjectTest, SettingACoordinateResetsTheTurnAndTranslationsFollowTheWorldAxes) {
    GWObjId h = GWObjCreate(model_);
    GWObjRotateY(h, 90.0f);
    // Turned: its own x axis points along world -z.
    EXPECT_NEAR(objMatrix(h)->right.z, -1.0f, 1e-6f);
    // A set coordinate counts from the world's origin and replaces just that axis. The x of 1 is
    // still there after y and z are set below.
    GWObjSetX(h, 1.0f);
    expectUnrotated(objMatrix(h), "after GWObjSetX");
    expectVec(objPos(h), {origin().x + 1.0f, origin().y, origin().z}, "after GWObjSetX");
    GWObjSetY(h, 2.0f);
    GWObjSetZ(h, -3.0f);
    expectVec(objPos(h), {origin().x + 1.0f, origin().y + 2.0f, origin().z - 3.0f}, "set");
    // Two moves of 1 along x go along world x whatever the turn.
    GWObjRotateY(h, 90.0f);
    GWObjRotateX(h, 30.0f);
    // Taken after both turns, so that the checks below measure the translations alone.
    RwV3d before = objPos(h);
    GWObjTranslateX(h, 1.0f);
    GWObjTranslateX(h, 1.0f);
    expectVec(objPos(h), {before.x + 2.0f, before.y, before.z}, "translated");
    GWObjTranslateY(h, 0.5f);
    GWObjTranslateZ(h, -0.5f);
    expectVec(objPos(h), {before.x + 2.0f, before.y + 0.5f, before.z - 0.5f}, "translated y z");
    // The x turn goes about the object's own x axis and so leaves the right vector where the y
    // turn put it. About the world's x axis it would have become -cos 30, about -0.866.
    EXPECT_NEAR(objMatrix(h)->right.z, -1.0f, 1e-5f);  // the turn is kept
    // Whole positions: relative to the origin, or a move from where it is.
    RwV3d pos = {4.0f, 5.0f, 6.0f};
    GWObjSetPos(h, &pos);
    expectVec(objPos(h), {origin().x + 4.0f, origin().y + 5.0f, origin().z + 6.0f}, "set pos");
    expectUnrotated(objMatrix(h), "after GWObjSetPos");
    RwV3d move = {1.0f, -1.0f, 0.5f};
    GWObjMove(h, &move);
    RwV3d got = {0.0f, 0.0f, 0.0f};
    // The position read back includes the world's origin, while GWObjSetPos expects one without
    // it. Passing this value straight back would add the origin a second time. The numbers are 4 +
    // 1, 5 - 1 and 6 + 0.5.
    GWObjGetPos(h, &got);
    expectVec(got, {origin().x + 5.0f, origin().y + 4.0f, origin().z + 6.5f}, "moved");
}

TEST_F(ObjectTest, ScalingMultipliesEveryMorphTarget) {
    GWObjId h = GWObjCreate(model_);
    GWObjScale(h, 3.0f);
    RpGeometry *geometry = nullptr;
    RpClumpForAllAtomics(
        GWObjGetClump(h),
        [](RpAtomic *atomic, void *data) -> RpAtomic * {
            *(RpGeometry **)data = RpAtomicGetGeometry(atomic);
            // Returning the atomic lets the walk over the clump go on; a null would end it. The
            // geometry of the last atomic visited is what remains.
            return atomic;
        },
        &geometry);
    ASSERT_NE(geometry, nullptr);
    ASSERT_EQ(RpGeometryGetNumMorphTargets(geometry), 2);
    for (RwInt32 t = 0; t < 2; t++) {
        const RwV3d *points = RpMorphTargetGetVertices(RpGeometryGetMorphTarget(geometry, t));
        for (RwInt32 v = 0; v < RpGeometryGetNumVertices(geometry); v++) {
            // The model is built with x = v * (t + 1), so vertex 2 of target 1 starts at 4 and
            // must be at 12 after scaling by 3. The comparison can be exact because such small
            // whole numbers have exact float values.
            EXPECT_EQ(points[v].x, 3.0f * (RwReal)(v * (t + 1))) << "target " << t << " vertex " << v;
        }
    }
}

TEST_F(ObjectTest, MotionAddsTheVelocityOncePerTurnUnscaled) {
    GWObjId moving = GWObjCreate(model_);
    GWObjId still = GWObjCreate(model_);
    RwV3d start = {1.0f, 2.0f, 3.0f}, velocity = {0.5f, 0.0f, -1.0f};
    // Both objects get the same start and velocity, so the motion flag set below is the one thing
    // that tells them apart.
    for (GWObjId h : {moving, still}) {
        GWObjSetMotionPos(h, &start);
        GWObjSetVelocity(h, &velocity);
    }
    GWObjSetMotion(moving, 1);
    // This turn is there to be lost: motion places the object from its motion position each time,
    // which clears the rotation as GWObjSetPos does.
    GWObjRotateY(moving, 45.0f);
    GWHeadlessSetFrameWork(40);  // longer frames change nothing
    for (int turn = 0; turn < 3; turn++) RsFramePump();
    // Three turns from the start (1, 2, 3) give x = 1 + 3 * 0.5 = 2.5 and z = 3 - 3 * 1 = 0,
    // however long the frames took.
    expectVec(objPos(moving), {origin().x + 2.5f, origin().y + 2.0f, origin().z + 0.0f}, "moving");
    expectUnrotated(objMatrix(moving), "moving");
    // The motion position alone moves nothing: without the flag the object stays at the origin
    // where it was created.
    expectVec(objPos(still), origin(), "still");
    // A direct call makes one more step without a frame, so x goes from 2.5 to 3 and z from 0 to
    // -1.
    EXPECT_EQ(GWMotionUpdate(), 0);
    expectVec(objPos(moving), {origin().x + 3.0f, origin().y + 2.0f, origin().z - 1.0f}, "update");
    EXPECT_EQ(GWMotionOpen(), 0);
    EXPECT_EQ(GWMotionClose(), 0);
}

TEST_F(ObjectTest, WorldDestroyTakesEverythingDownAndKeepsTheWorld) {
    GWObjCreate(model_);
    GWObjCreate(model_);
    GWCamAddToWorld(GWCamCreate());
    GWLightId light = GWLightCreatePoint();
    GWLightAddToWorld(light);
    RpWorld *world = GWWorld;
    GWWorldDestroy();
    EXPECT_EQ(GWWorld, world);
    EXPECT_EQ(RpWorldGetNumClumps(GWWorld), 0);
    EXPECT_EQ(GWObjGetClump(0), nullptr);
    // The models go as well as the objects, so model_ is no longer a usable handle after this
    // call.
    EXPECT_EQ(GWModelGetClump(model_), nullptr);
    EXPECT_EQ(GWCameraTable[0].camera, nullptr);
    EXPECT_EQ(GWLightTable[light].light, nullptr);
    // The main camera renders on.
    EXPECT_EQ(RsCurrentCamera, GWMainCamera);
    RsFramePump();
}

TEST_F(TablesTest, AnObjectInALoadedWorldIsDrawnOncePerIdleRender) {
    WriteWorldFile("models/court.bsp");
    WriteClumpFile("models/strip.dff", gwtest::MakeStripModel(4, 1));
    ASSERT_EQ(GWModelLoad("models\\court.bsp"), 0);
    GWModelId model = GWModelLoad("models\\strip.dff");
    GWCamId camera = GWCamCreate();
    GWCamAddToWorld(camera);
    GWCamSelect(camera);
    GWObjId object = GWObjCreate(model);
    ASSERT_GE(object, 0);
    // Three units in front of the camera, which looks along +z.
    RwV3d at = camPos(camera);
    // The setters count from the world's origin, so it is subtracted from the camera's position.
    // The strip starts at x = 0 and runs towards +x, and the shift of -2 pulls it across the
    // middle of the view.
    RwV3d place = {at.x - origin().x - 2.0f, at.y - origin().y, at.z - origin().z + 3.0f};
    GWObjSetX(object, place.x);
    GWObjSetY(object, place.y);
    GWObjSetZ(object, place.z);
    using kztest::WorldPipeRecorder;
    for (int turn = 1; turn <= 3; turn++) {
        // Counts add up until they are reset. Without this the second turn would read 2 and the
        // check for one draw per turn would fail.
        WorldPipeRecorder::Reset();
        RsFramePump();
        EXPECT_EQ(WorldPipeRecorder::counts.stageRuns[kztest::worldPipeAtomic][kztest::worldPipeRender], 1)
            << "turn " << turn;
        // The number of sectors drawn depends on how the world is divided and on the view, so just
        // their presence is checked.
        EXPECT_GT(WorldPipeRecorder::counts.stageRuns[kztest::worldPipeSector][kztest::worldPipeRender], 0)
            << "turn " << turn;
    }
    // Behind the camera it is not drawn.
    GWObjSetZ(object, at.z - origin().z - 30.0f);
    WorldPipeRecorder::Reset();
    RsFramePump();
    EXPECT_EQ(WorldPipeRecorder::counts.stageRuns[kztest::worldPipeAtomic][kztest::worldPipeRender], 0);
}

// ---- Cameras ---------------------------------------------------------------------

TEST_F(TablesTest, CamerasTakeSlotsFromZeroAndTheSelectedOneRenders) {
    // -1 means that no camera of the table is selected. The main camera is not in the table and so
    // has no number to report.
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
    // Camera 0 is not the selected one, so its slot can be freed and filled again while camera 1
    // stays current.
    GWCamDestroy(0);
    EXPECT_EQ(GWCamCreate(), 0);
    // Destroying the current camera hands rendering back to the main one.
    GWCamDestroy(1);
    EXPECT_EQ(RsCurrentCamera, GWMainCamera);
    EXPECT_EQ(GWCamGetCurrent(), -1);
    // A frame is run to show that nothing still renders through the destroyed camera.
    RsFramePump();
}

TEST_F(TablesTest, AFullCameraTableAndAFailedCameraAnswerMinusOne) {
    for (GWCamId slot = 0; slot < GWMAXCAMERAS; slot++) ASSERT_EQ(GWCamCreate(), slot);
    EXPECT_EQ(GWCamCreate(), -1);
    GWCamDestroy(5);
    // Every allocation of the construction fails in turn, then none.
    for (long failAt = 1;; failAt++) {
        // One allocation, counted from here, is made to fail in each round. The object lives for
        // one round, so the count starts afresh and the next round reaches one allocation further.
        kztest::LeakWatchingFailures failures(failAt);
        GWCamId camera = GWCamCreate();
        if (camera != -1) {
            // The loop ends once the construction needs fewer allocations than failAt. Success
            // after a failure had struck would mean that an error was overlooked.
            EXPECT_FALSE(failures.Failed());
            EXPECT_EQ(camera, 5);
            break;
        }
        EXPECT_TRUE(failures.Failed()) << failAt;
        // Whatever had been built before the failing allocation must have been given back, and the
        // slot below must still read as free.
        EXPECT_EQ(failures.Outstanding(), 0) << failAt;
        EXPECT_EQ(GWCameraTable[5].camera, nullptr);
        // Stops the loop if the construction never succeeds.
        ASSERT_LT(failAt, 100);
    }
    GWCamDestroy(5);
}

TEST_F(ObjectTest, AnAttachedCameraStandsItsOffsetAlongItsOwnAtVector) {
    GWObjId object = GWObjCreate(model_);
    GWObjSetX(object, 1.0f);
    GWObjSetY(object, 2.0f);
    GWObjSetZ(object, 3.0f);
    GWCamId camera = GWCamCreate();
    GWCamAttach(camera, object);
    GWCamSetAttachOffset(camera, -5.0f);
    GWLightId light = GWLightCreateDirectional();
    // The turn is given before attaching so that its disappearance can be seen: after the update
    // the light has the object's position and no rotation.
    GWLightRotateX(light, 45.0f);
    GWLightAttach(light, object);
    RsFramePump();
    // An unturned camera has its at vector along +z, so the offset of -5 changes z alone: 3 - 5 =
    // -2.
    expectVec(camPos(camera), {origin().x + 1.0f, origin().y + 2.0f, origin().z - 2.0f}, "camera");
    RwMatrix *lightMatrix = RwFrameGetMatrix(RpLightGetFrame(GWLightTable[light].light));
    expectVec(lightMatrix->pos, objPos(object), "light");
    expectUnrotated(lightMatrix, "attached light");
    // A turned camera stands back along its own at vector, keeping its turn.
    GWCamRotateY(camera, 90.0f);
    // The 90 degree turn swings the at vector from +z to +x. The offset now acts on x, 1 - 5 = -4,
    // and z is the object's own 3.
    GWAttachUpdate();
    expectVec(camPos(camera), {origin().x + 1.0f - 5.0f, origin().y + 2.0f, origin().z + 3.0f},
              "turned camera");
    // An attached camera whose object goes stays where it was.
    GWObjDestroy(object);
    GWAttachUpdate();
    expectVec(camPos(camera), {origin().x - 4.0f, origin().y + 2.0f, origin().z + 3.0f}, "orphan");
}

TEST_F(TablesTest, LightsTakeTenSlotsAndColoursAreFractionsOf255) {
    GWLightId point = GWLightCreatePoint();
    EXPECT_EQ(point, 0);
    RpLight *light = GWLightTable[point].light;
    EXPECT_EQ(RpLightGetType(light), rpLIGHTPOINT);
    EXPECT_EQ(RpLightGetRadius(light), 8.0f);
    EXPECT_EQ(RpLightGetFlags(light), (RwUInt32)(rpLIGHTLIGHTATOMICS | rpLIGHTLIGHTWORLD));
    expectVec(posOf(RpLightGetFrame(light)), origin(), "new light");
    EXPECT_EQ(RpLightGetWorld(light), nullptr);
    GWLightSetColour(point, 255, 128, 0, 255);
    const RwRGBAReal *colour = RpLightGetColor(light);
    EXPECT_FLOAT_EQ(colour->red, 1.0f);
    // 128 / 255 is about 0.50196. A division by 256 would give exactly 0.5 and fail here.
    EXPECT_NEAR(colour->green, 0.50196f, 1e-5f);
    EXPECT_EQ(colour->blue, 0.0f);
    EXPECT_FLOAT_EQ(colour->alpha, 1.0f);
    GWLightSetRadius(point, 3.5f);
    EXPECT_EQ(RpLightGetRadius(light), 3.5f);
    // Turned first so that the check after GWLightSetPos means something: placing a light clears
    // its rotation, as the coordinate setters do for objects.
    GWLightRotateY(point, 90.0f);
    GWLightSetPos(point, 1.0f, 2.0f, 3.0f);
    expectVec(posOf(RpLightGetFrame(light)), {origin().x + 1, origin().y + 2, origin().z + 3}, "pos");
    expectUnrotated(RwFrameGetMatrix(RpLightGetFrame(light)), "placed light");
    GWLightAddToWorld(point);
    EXPECT_EQ(RpLightGetWorld(light), GWWorld);
    GWLightRemoveFromWorld(point);
    EXPECT_EQ(RpLightGetWorld(light), nullptr);
    GWLightAttachToWorld(point);
    EXPECT_EQ(RpLightGetWorld(light), GWWorld);
    for (GWLightId slot = 1; slot < GWMAXLIGHTS; slot++) EXPECT_EQ(GWLightCreateDirectional(), slot);
    EXPECT_EQ(RpLightGetType(GWLightTable[1].light), rpLIGHTDIRECTIONAL);
    EXPECT_EQ(GWLightCreatePoint(), -1);
    // A light still in the world goes with its frame.
    GWLightDestroy(point);
    EXPECT_EQ(GWLightTable[point].light, nullptr);
    // A light that cannot be made answers -1 and leaves the slot free:
    // lights are taken until the engine's store of them is full, so that
    // the next one needs memory, which fails.
    std::vector<RpLight *> filler;
    {
        kztest::LeakWatchingFailures failures(1);
        for (RpLight *made; (made = RpLightCreate(rpLIGHTPOINT)) != nullptr;) filler.push_back(made);
        // Shows that the loop ended because memory was refused, which is what leaves the store
        // without a free light.
        ASSERT_TRUE(failures.Failed());
    }
    {
        // A new counter is needed because the first one has already struck. The first allocation
        // it sees is the one for the light itself.
        kztest::LeakWatchingFailures failures(1);
        EXPECT_EQ(GWLightCreatePoint(), -1);
        EXPECT_TRUE(failures.Failed());
        EXPECT_EQ(GWLightTable[point].light, nullptr);
    }
    // Giving these back leaves free lights in the store. In the loop below the light is then had
    // without an allocation, and the failure can strike the steps that come after it.
    for (RpLight *made : filler) RpLightDestroy(made);
    // So does one whose frame cannot be made, and nothing stays behind.
    for (long failAt = 1;; failAt++) {
        kztest::LeakWatchingFailures failures(failAt);
        GWLightId made = GWLightCreatePoint();
        if (made != -1) {
            EXPECT_EQ(made, point);
            break;
        }
        EXPECT_TRUE(failures.Failed()) << failAt;
        EXPECT_EQ(failures.Outstanding(), 0) << failAt;
        EXPECT_EQ(GWLightTable[point].light, nullptr);
        ASSERT_LT(failAt, 100);
    }
}

TEST_F(TablesTest, TheAmbientLightIsReplacedAndTakenDownWithTheScene) {
    GWLightCreateAmbient();
    RpLight *first = GWAmbientLight;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(RpLightGetType(first), rpLIGHTAMBIENT);
    EXPECT_EQ(RpLightGetWorld(first), GWWorld);
    EXPECT_FLOAT_EQ(RpLightGetColor(first)->red, 0.25f);
    GWLightSetAmbientColour(255, 0, 51, 255);
    // The factor is 1/255 as a float, so 255 gives 1 and 51 gives 0.2.
    EXPECT_FLOAT_EQ(RpLightGetColor(first)->red, 255 * 0.003921569f);
    EXPECT_FLOAT_EQ(RpLightGetColor(first)->blue, 51 * 0.003921569f);
    // A second one takes the first one's place in the world.
    GWLightCreateAmbient();
    // The pointer is not compared with the first one: the old light is destroyed, and its memory
    // may be handed out again for the new one.
    EXPECT_NE(GWAmbientLight, nullptr);
    EXPECT_EQ(RpLightGetWorld(GWAmbientLight), GWWorld);
    RwInt32 lights = 0;
    RpWorldForAllLights(
        GWWorld, [](RpLight *light, void *count) -> RpLight * {
            ++*(RwInt32 *)count;
            return light;
        },
        &lights);
    // A first light left behind in the world would make this 2 and brighten the scene twice.
    EXPECT_EQ(lights, 1);
    // Taken out and forgotten, not destroyed: the caller keeps it.
    RpLight *kept = GWAmbientLight;
    GWLightRemoveAmbient();
    EXPECT_EQ(GWAmbientLight, nullptr);
    EXPECT_EQ(RpLightGetWorld(kept), nullptr);
    GWLightSetAmbientColour(1, 2, 3, 4);  // no ambient light: nothing
    RpLightDestroy(kept);
    // The scene's destruction takes the last one down.
    GWLightCreateAmbient();
    // This takes the world itself down, unlike GWWorldDestroy. It stands last because calls that
    // read the world's origin cannot follow it.
    EXPECT_EQ(RsEventHandler(rsRWTERMINATE, nullptr), rsEVENTPROCESSED);
    EXPECT_EQ(GWAmbientLight, nullptr);
    EXPECT_EQ(GWWorld, nullptr);
}

TEST_F(TablesTest, CameraCoordinatesRotationsAndTheViewWindow) {
    GWCamId h = GWCamCreate();
    // The pointer leads into the camera's frame and shows each later change. It holds as long as
    // the frame does, and GWCamResize replaces the frame.
    RwMatrix *m = RwFrameGetMatrix(RwCameraGetFrame(GWCameraTable[h].camera));
    GWCamRotateY(h, 90.0f);
    EXPECT_NEAR(m->right.z, -1.0f, 1e-6f);
    GWCamSetX(h, 1.0f);
    expectUnrotated(m, "after GWCamSetX");
    RwV3d centre = m->pos;
    EXPECT_EQ(centre.x, origin().x + 1.0f);
    GWCamSetY(h, -2.0f);
    GWCamSetZ(h, 7.0f);
    expectVec(m->pos, {origin().x + 1.0f, origin().y - 2.0f, origin().z + 7.0f}, "set");
    GWCamRotateX(h, 90.0f);
    GWCamRotateZ(h, 30.0f);
    // The camera is turned about x and z by now, yet the moves follow the world's axes: 1 + 1 = 2,
    // -2 + 2 = 0 and 7 + 3 = 10.
    GWCamTranslateX(h, 1.0f);
    GWCamTranslateY(h, 2.0f);
    GWCamTranslateZ(h, 3.0f);
    expectVec(m->pos, {origin().x + 2.0f, origin().y, origin().z + 10.0f}, "translated");
    // The getter takes no camera. It answers the value last set through GWCamSetViewWindow, and 0
    // before that.
    EXPECT_EQ(GWCamGetViewWindow(), 0.0f);
    GWCamSetViewWindow(h, 0.5f);
    EXPECT_EQ(GWCamGetViewWindow(), 0.5f);
    const RwV2d *window = RwCameraGetViewWindow(GWCameraTable[h].camera);
    // The one value given is used for both width and height.
    EXPECT_EQ(window->x, 0.5f);
    EXPECT_EQ(window->y, 0.5f);
    GWCamSetClearColour(40, 160, 220, 255);
    EXPECT_EQ(GWClearColour.red, 40);
    EXPECT_EQ(GWClearColour.blue, 220);
}

// Row vectors of Z^T (X Y), the rotation the camera takes, from the
// rotations' own formulas in double.
void handRotation(double ax, double ay, double az, double rows[3][3]) {
    const double x[3][3] = {{1, 0, 0}, {0, cos(ax), sin(ax)}, {0, -sin(ax), cos(ax)}};
    const double y[3][3] = {{cos(ay), 0, -sin(ay)}, {0, 1, 0}, {sin(ay), 0, cos(ay)}};
    const double z[3][3] = {{cos(az), sin(az), 0}, {-sin(az), cos(az), 0}, {0, 0, 1}};
    // The zeros are needed, since the products below are added up in place.
    double xy[3][3] = {};
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 3; c++)
            for (int k = 0; k < 3; k++) xy[r][c] += x[r][k] * y[k][c];
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 3; c++) {
            rows[r][c] = 0;
            // Swapping the indices of z transposes it, which reverses the z turn. With az of 90
            // degrees alone the first row comes out as (0, -1, 0), where z itself would give (0,
            // 1, 0).
            for (int k = 0; k < 3; k++) rows[r][c] += z[k][r] * xy[k][c];
        }
}

TEST_F(TablesTest, CameraSetRotationWritesRightUpAndAtAndKeepsThePosition) {
    GWCamId h = GWCamCreate();
    GWCamSetX(h, 3.0f);
    RwMatrix *m = RwFrameGetMatrix(RwCameraGetFrame(GWCameraTable[h].camera));
    RwV3d pos = m->pos;
    // These angles are radians, as the same numbers go into sin and cos in handRotation.
    // GWCamRotateX, Y and Z take degrees.
    GWCamSetRotation(h, 0.5f, 1.0f, 1.5f);
    double rows[3][3];
    handRotation(0.5, 1.0, 1.5, rows);
    // The rows of the computed matrix match right, up and at in this order.
    const RwV3d *got[3] = {&m->right, &m->up, &m->at};
    for (int r = 0; r < 3; r++) {
        EXPECT_NEAR(got[r]->x, rows[r][0], 1e-6) << "row " << r;
        EXPECT_NEAR(got[r]->y, rows[r][1], 1e-6) << "row " << r;
        EXPECT_NEAR(got[r]->z, rows[r][2], 1e-6) << "row " << r;
    }
    expectVec(m->pos, pos, "position");
}

TEST_F(TablesTest, CameraResizeRebuildsFrameAndRastersAtTheWindowSize) {
    GWCamId h = GWCamCreate();
    RwCamera *camera = GWCameraTable[h].camera;
    GWCamAddToWorld(h);
    // Moves the camera off the centre, so that finding it centred afterwards shows that the frame
    // was rebuilt.
    GWCamSetX(h, 5.0f);
    RsGlobal.width = 320;
    RsGlobal.height = 200;
    EXPECT_TRUE(GWCamResize(h));
    // The camera object itself survives, so pointers to it remain good. Pointers to its old frame
    // or rasters do not.
    EXPECT_EQ(GWCameraTable[h].camera, camera);
    EXPECT_EQ(RwRasterGetWidth(RwCameraGetRaster(camera)), 320);
    EXPECT_EQ(RwRasterGetHeight(RwCameraGetRaster(camera)), 200);
    EXPECT_EQ(RwRasterGetWidth(RwCameraGetZRaster(camera)), 320);
    // A raster may be a part of a larger parent. Checking the parent's width shows that the depth
    // memory has the new size and not just the visible part.
    EXPECT_EQ(RwRasterGetWidth(RwRasterGetParent(RwCameraGetZRaster(camera))), 320);
    const RwBBox *box = RpWorldGetBBox(GWWorld);
    expectVec(camPos(h), {(box->sup.x + box->inf.x) * 0.5f, (box->sup.y + box->inf.y) * 0.5f,
                          (box->sup.z + box->inf.z) * 0.5f},
              "centred");
    GWCamSelect(h);
    RsFramePump();
    EXPECT_FALSE(GWCamResize(h + 1));
    // Raster pairs that cannot be made answer FALSE and leave nothing behind.
    for (long failAt = 1;; failAt++) {
        kztest::LeakWatchingFailures failures(failAt);
        RwBool resized = GWCamResize(h);
        // As in the creation test, the first success means that failAt has passed the last
        // allocation a resize needs.
        if (resized) break;
        EXPECT_TRUE(failures.Failed()) << failAt;
        ASSERT_LT(failAt, 100);
    }
    EXPECT_EQ(RwRasterGetWidth(RwCameraGetRaster(camera)), 320);
}

TEST_F(ObjectTest, TheTablesResetAsTheGameEndsThemAndAttachmentsOutliveTheirCameras) {
    GWObjId object = GWObjCreate(model_);
    GWObjSetMotion(object, 1);
    GWCamId camera = GWCamCreate();
    GWCamAttach(camera, object);
    GWCamSelect(camera);
    GWLightId light = GWLightCreatePoint();
    GWLightAttach(light, object);
    GWWorldDestroy();
    GWTablesReset();
    EXPECT_EQ(GWCamGetCurrent(), -1);
    EXPECT_EQ(RsCurrentCamera, GWMainCamera);
    EXPECT_EQ(GWLightTable[light].attached, 0u);
    // The reset clears the lights' attachments but not those of the cameras, nor the objects'
    // motion flags. These belong to the slot and not to what stands in it.
    EXPECT_EQ(GWCameraTable[camera].attached, 1u);
    EXPECT_EQ(GWObjectTable[object].motion, 1u);
    // A camera made in that slot follows that slot's object at once.
    GWTablesInit();
    model_ = GWModelLoad("models\\strip.dff");
    ASSERT_EQ(GWObjCreate(model_), object);
    // The flag was still 1 after the reset, so it is switched off before the object is placed by
    // hand.
    GWObjSetMotion(object, 0);
    GWObjSetX(object, 4.0f);
    ASSERT_EQ(GWCamCreate(), camera);
    GWAttachUpdate();
    // GWCamAttach was not called for this camera. Checking x alone suffices, because an unturned
    // camera's offset acts along z.
    EXPECT_EQ(camPos(camera).x, origin().x + 4.0f);
}

// ---- Handles that are not in use -----------------------------------------------------

TEST_F(ObjectTest, EveryOperationRefusesHandlesThatAreNotInUse) {
    GWObjId object = GWObjCreate(model_);
    GWCamId camera = GWCamCreate();
    GWLightId light = GWLightCreatePoint();
    RwV3d objectAt = objPos(object);
    RwV3d cameraAt = camPos(camera);
    GWCamSelect(camera);
    // Sets a value that the refused calls below must leave alone.
    GWCamSetViewWindow(camera, 0.25f);
    // A freed slot of each table.
    GWModelDestroy(GWModelLoad("models\\strip.dff"));
    GWObjDestroy(GWObjCreate(model_));
    GWCamDestroy(GWCamCreate());
    GWLightDestroy(GWLightCreatePoint());
    const RwInt32 freedModel = 1, freedObject = object + 1, freedCamera = camera + 1,
                  freedLight = light + 1;
    struct Bad {
        // The rows cover negative numbers, among them the -1 that a failed creation answers, then
        // freed slots, then the table sizes, which are the first numbers past the end.
        RwInt32 model, object, camera, light;
    } const rows[] = {{-2, -2, -2, -2},
                      {-1, -1, -1, -1},
                      {freedModel, freedObject, freedCamera, freedLight},
                      {GWMAXMODELS, GWMAXOBJECTS, GWMAXCAMERAS, GWMAXLIGHTS}};
    RwV3d v = {1.0f, 2.0f, 3.0f};
    for (const Bad &bad : rows) {
        SCOPED_TRACE("handles " + std::to_string(bad.model) + " " + std::to_string(bad.object));
        EXPECT_EQ(GWModelGetClump(bad.model), nullptr);
        GWModelDestroy(bad.model);
        EXPECT_EQ(GWObjCreate(bad.model), -1);
        EXPECT_EQ(GWObjGetClump(bad.object), nullptr);
        GWObjDestroy(bad.object);
        GWObjRotateX(bad.object, 1);
        GWObjRotateY(bad.object, 1);
        GWObjRotateZ(bad.object, 1);
        GWObjTranslateX(bad.object, 1);
        GWObjTranslateY(bad.object, 1);
        GWObjTranslateZ(bad.object, 1);
        GWObjSetX(bad.object, 1);
        GWObjSetY(bad.object, 1);
        GWObjSetZ(bad.object, 1);
        GWObjSetPos(bad.object, &v);
        GWObjMove(bad.object, &v);
        // The out parameter is filled with 9s to show that a refused read leaves the caller's
        // value unwritten.
        RwV3d untouched = {9.0f, 9.0f, 9.0f};
        GWObjGetPos(bad.object, &untouched);
        EXPECT_EQ(untouched.x, 9.0f);
        GWObjScale(bad.object, 2);
        GWObjSetUserValue(bad.object, 2);
        GWObjSetMotion(bad.object, 1);
        GWObjSetMotionPos(bad.object, &v);
        GWObjSetVelocity(bad.object, &v);
        GWCamDestroy(bad.camera);
        EXPECT_FALSE(GWCamCentre(bad.camera));
        EXPECT_FALSE(GWCamResize(bad.camera));
        GWCamAddToWorld(bad.camera);
        GWCamSelect(bad.camera);
        // A refused selection must keep the current camera, not fall back to none.
        EXPECT_EQ(GWCamGetCurrent(), camera);
        GWCamSetX(bad.camera, 1);
        GWCamSetY(bad.camera, 1);
        GWCamSetZ(bad.camera, 1);
        GWCamTranslateX(bad.camera, 1);
        GWCamTranslateY(bad.camera, 1);
        GWCamTranslateZ(bad.camera, 1);
        GWCamRotateX(bad.camera, 1);
        GWCamRotateY(bad.camera, 1);
        GWCamRotateZ(bad.camera, 1);
        GWCamSetRotation(bad.camera, 1, 1, 1);
        GWCamAttach(bad.camera, object);
        GWCamSetAttachOffset(bad.camera, 1);
        GWCamSetViewWindow(bad.camera, 2);
        EXPECT_EQ(GWCamGetViewWindow(), 0.25f);
        GWLightSetRadius(bad.light, 1);
        GWLightSetPos(bad.light, 1, 2, 3);
        GWLightAddToWorld(bad.light);
        GWLightAttachToWorld(bad.light);
        GWLightRemoveFromWorld(bad.light);
        GWLightDestroy(bad.light);
        GWLightSetColour(bad.light, 1, 2, 3, 4);
        GWLightRotateX(bad.light, 1);
        GWLightRotateY(bad.light, 1);
        GWLightRotateZ(bad.light, 1);
        GWLightAttach(bad.light, object);
        // Attachments to a bad object move nothing.
        GWCamAttach(camera, bad.object);
        GWLightAttach(light, bad.object);
        // Runs inside the loop so that each row's attachments are tried before the next row
        // overwrites them.
        RsFramePump();
    }
    // Checked after all rows: the live entries beside the bad handles still have their first
    // positions, the default user value of 1 and the default radius of 8.
    expectVec(objPos(object), objectAt, "object");
    expectVec(camPos(camera), cameraAt, "camera");
    EXPECT_EQ(GWObjectTable[object].userValue, 1.0f);
    EXPECT_EQ(RpLightGetRadius(GWLightTable[light].light), 8.0f);
    EXPECT_EQ(RsCurrentCamera, GWCameraTable[camera].camera);
}

}  // namespace
