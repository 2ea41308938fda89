// The match camera's views, paths and shake, headless.
#include <cmath>

#include "matchtest.h"

namespace {

class MatchCamTest : public gametest::HeadlessGameTest {
protected:
    void SetUp() override {
        HeadlessGameTest::SetUp();
        if (HasFatalFailure()) return;
        matchtest::ResetMatchState();
        CourtCamTable = CourtCamTableType{{0, 60, 80}, {0, 30, 80}, {0, 10, 0}, {}};
        MatchCam.enabled = 1;
        MatchCam.mode = MATCHCAM_PLAY;
        MatchCam.effects = 0;
        MatchCam.shakeTimer = 0;
        Ball.inPlay = 0;
        FrameTime = 0.1f;
    }
};

TEST_F(MatchCamTest, PlayViewAimsAtTheCourtCentreOrAFifthOfTheBall) {
    struct Case {
        uint32_t inPlay;
        float ballX, ballZ;
        float yaw, pitch;
    } cases[] = {
        // The camera at (0, 60, 80): the target behind it in z adds 180.
        {0, 50, 50, 180, 36.869898f},
        {1, 0, 0, 180, 36.869898f},
        // A ball a fifth of which stands level with the camera: heading 0.
        {1, 100, 400, 0, -180},
        // (40, -80) seen from (0, 80): atan(40 / -160) + 180.
        {1, 200, -400, 165.963757f, 20.556045f},
    };
    for (const Case &c : cases) {
        Ball.inPlay = c.inPlay;
        Ball.x = c.ballX;
        Ball.z = c.ballZ;
        MatchCamUpdate();
        EXPECT_EQ(MatchCam.x, 0.0f);
        EXPECT_EQ(MatchCam.y, 60.0f);
        EXPECT_EQ(MatchCam.z, 80.0f);
        EXPECT_NEAR(MatchCam.yaw, c.yaw, 1e-3) << c.ballX << "," << c.ballZ;
        EXPECT_NEAR(MatchCam.pitch, c.pitch, 1e-3) << c.ballX << "," << c.ballZ;
        EXPECT_EQ(MatchCam.roll, 0.0f);
    }
    // Sideways it follows the player at the positive-z end.
    PlayerRecord[0].pos[0] = 10;
    PlayerRecord[1].pos[0] = -20;
    MatchCamUpdate();
    EXPECT_FLOAT_EQ(MatchCam.x, 4.0f);
    PlayerRecord[0].nearEnd = 0;
    PlayerRecord[1].nearEnd = 1;
    PlayerControl(3);
    MatchCamUpdate();
    EXPECT_FLOAT_EQ(MatchCam.x, -8.0f);
}

TEST_F(MatchCamTest, BonusViewLooksFromItsOwnPointAndScrollsTheBackdrop) {
    BackdropSetScroll(0);
    MatchCamSetEffect(MATCHCAM_BONUS);
    MatchCamUpdate();
    EXPECT_EQ(BackdropScroll, 0.5f);
    EXPECT_EQ(MatchCam.z, 80.0f);
    EXPECT_EQ(MatchCam.y, 30.0f);
    EXPECT_NEAR(MatchCam.yaw, 180.0f, 1e-4);
    EXPECT_NEAR(MatchCam.pitch, std::atan(20.0f / 80.0f) * 57.29578f, 1e-3);
    MatchCamClearEffect(MATCHCAM_BONUS);
    MatchCamUpdate();
    EXPECT_EQ(BackdropScroll, 0.0f);
    EXPECT_EQ(MatchCam.y, 60.0f);
}

TEST_F(MatchCamTest, CloseUpPathsAlternateWithEveryModeCall) {
    // Distinct paths for the loser (mode 3) at each end and flag value.
    for (int m = 0; m < 2; m++)
        for (int end = 0; end < 2; end++)
            for (int alt = 0; alt < 2; alt++) {
                float *path = CourtCamTable.closeUp[m][end][alt];
                for (int i = 0; i < 6; i++) path[i] = 100.0f * m + 10.0f * end + alt + i;
            }
    auto startX = [](int calls) {
        for (int i = 0; i < calls; i++) MatchCamSetMode(MATCHCAM_LOSER, 1);
        MatchCamUpdate();
        return MatchCam.x - 0.025f * (3.0f);  // t = 0.025 after one 0.1 s frame
    };
    float first = startX(1);
    EXPECT_FLOAT_EQ(startX(2), first);
    EXPECT_FLOAT_EQ(startX(4), first);
    float other = startX(1);
    EXPECT_NE(other, first);
    EXPECT_FLOAT_EQ(std::fabs(other - first), 1.0f);  // the other flag's path
    // Player 1 stands at the negative-z end (10 further in x); mode 2 is index 1.
    MatchCamSetMode(MATCHCAM_WINNER, 1);
    MatchCamUpdate();
    EXPECT_GE(MatchCam.x, 110.0f);
    // Four seconds take it to the end of the path, and no further.
    FrameTime = 1.5f;
    for (int i = 0; i < 4; i++) MatchCamUpdate();
    EXPECT_EQ(MatchCam.t, 1.0f);
    EXPECT_FLOAT_EQ(MatchCam.roll, 10.0f);
    // Another target leaves the camera where it was.
    float x = MatchCam.x;
    MatchCamSetMode(MATCHCAM_WINNER, 7);
    MatchCamUpdate();
    EXPECT_EQ(MatchCam.x, x);
}

TEST_F(MatchCamTest, ShakeStartedWhileOneRunsKeepsItsTimer) {
    MatchCamSetEffect(MATCHCAM_SHAKE);
    FrameTime = 0.2f;
    MatchCamUpdate();
    EXPECT_FLOAT_EQ(MatchCam.shakeTimer, 0.2f);
    EXPECT_NEAR(MatchCam.roll, std::sin(0.2f * 50) * 0.4f * 8, 1e-4);
    MatchCamSetEffect(MATCHCAM_SHAKE);
    MatchCamUpdate();
    EXPECT_FLOAT_EQ(MatchCam.shakeTimer, 0.4f);
    MatchCamUpdate();
    MatchCamUpdate();
    EXPECT_EQ(MatchCam.shakeTimer, 0.0f);
    EXPECT_EQ(MatchCam.effects & MATCHCAM_SHAKE, 0);
    MatchCamUpdate();
    EXPECT_EQ(MatchCam.roll, 0.0f);
}

TEST_F(MatchCamTest, TheCameraLooksAtTheCourtCentreBeforePlay) {
    GWCamId camera = GWCamCreate();
    ASSERT_GE(camera, 0);
    CourtCamera = camera;
    MatchCamUpdate();
    const RwMatrix *m = RwFrameGetMatrix(RwCameraGetFrame(GWCameraTable[camera].camera));
    // From (0, 60, 80) towards the origin: (0, -0.6, -0.8).
    EXPECT_NEAR(m->at.x, 0.0f, 1e-5);
    EXPECT_NEAR(m->at.y, -0.6f, 1e-5);
    EXPECT_NEAR(m->at.z, -0.8f, 1e-5);
    MatchCam.enabled = 0;  // a disabled camera is left alone
    Ball.inPlay = 1;
    Ball.x = 300;
    MatchCamUpdate();
    EXPECT_NEAR(m->at.x, 0.0f, 1e-5);
    CourtCamera = -1;
    GWCamDestroy(camera);
}

}  // namespace
