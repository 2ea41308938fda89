// The match camera's views, travel and shake.
#include "matchcam.h"

#include <algorithm>
#include <cmath>

#include "assets.h"
#include "courtdeco.h"
#include "gamedata.h"
#include "gameutil.h"
#include "match.h"

// Places and aims the court camera once a frame from the shared MatchCam state. MatchCamUpdate
// lets the mode choose between the play view and a close-up travelling along a path, adds any
// shake on top and passes the result to the camera. Other code steers it through MatchCamSetMode
// and the effect bits, which take effect at the next update.
MatchCamState MatchCam = {0, MATCHCAM_PLAY, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0};

namespace {

const float kDegToRad = 0.017453292f;
const float kTravelSeconds = 4.0f;
const float kShakeSeconds = 0.6f;

// The player at the positive-z end.
uint8_t nearPlayer() { return PlayerScreenSide[0] == 0 ? 0 : 1; }

void aimPlay() {
    MatchCamState &c = MatchCam;
    if (!Ball.inPlay) {
        c.yaw = UtilHeading(c.x, 0, c.z, 0);
        c.pitch = UtilHeading(c.y, 0, c.z, 0) - 180.0f;
    } else {
        // Aims at a fifth of the ball's offset, so the view turns gently: a ball at x = 50 is
        // aimed at as x = 10.
        float bx = Ball.x * 0.2f, bz = Ball.z * 0.2f;
        c.yaw = UtilHeading(c.x, bx, c.z, bz);
        c.pitch = UtilHeading(c.y, 0, c.z, bz) - 180.0f;
    }
    c.roll = 0;
}

void placePlay() {
    MatchCamState &c = MatchCam;
    const CourtCamTableType &k = CourtCamTable;
    if (c.effects & MATCHCAM_BONUS) {
        BackdropSetScroll(0.5f);
        c.x = k.bonusPos[0];
        c.y = k.bonusPos[1];
        c.z = k.bonusPos[2];
    } else {
        // The camera follows the near player sideways at a reduced rate: x = 25 shifts it by 10.
        c.x = PlayerRecord[nearPlayer()].pos[0] / 2.5f + k.playOffset[0];
        c.y = k.playOffset[1];
        c.z = k.playOffset[2];
        BackdropSetScroll(0);
    }
    aimPlay();
    if (c.effects & MATCHCAM_BONUS) {
        c.yaw = UtilHeading(k.bonusPos[0], k.bonusLookAt[0], k.bonusPos[2], k.bonusLookAt[2]);
        c.pitch = UtilHeading(k.bonusPos[1], k.bonusLookAt[1], k.bonusPos[2], k.bonusLookAt[2]) - 180.0f;
        c.roll = 0;
    }
}

void placeCloseUp() {
    MatchCamState &c = MatchCam;
    // At a FrameTime of 0.02, t grows by 0.005 a frame and stops at 1 after about 200 frames,
    // holding the end of the path.
    c.t = std::min(1.0f, c.t + FrameTime / kTravelSeconds);
    if (c.target > 1) return;
    const PlayerRecordType &target = PlayerRecord[c.target];
    const int modeIndex = c.mode == MATCHCAM_LOSER ? 0 : 1;
    // Six floats: the start point, then the end point.
    const float *path = CourtCamTable.closeUp[modeIndex][PlayerScreenSide[c.target] ? 1 : 0][c.alternate ? 1 : 0];
    c.x = path[0] + (path[3] - path[0]) * c.t;
    c.y = path[1] + (path[4] - path[1]) * c.t;
    c.z = path[2] + (path[5] - path[2]) * c.t;
    c.yaw = UtilHeading(c.x, target.pos[0], c.z, target.pos[2]);
    c.pitch = UtilHeading(c.y, target.pos[1] + 10.0f, c.z, target.pos[2]) - 180.0f;
    // Tilts from -10 through 0 at half way to +10 degrees.
    c.roll = c.t * 20.0f - 10.0f;
}

}  // namespace

void MatchCamInit(void) {
    GWCamSetViewWindow(CourtCamera, 0.4f);
    GW2DSetCamera();
    MatchCam.mode = MATCHCAM_PLAY;
    MatchCam.target = 0;
    MatchCam.enabled = 1;
}

// Restarts the travel and flips alternate, so successive calls switch between two paths, calls for
// the play view included.
void MatchCamSetMode(uint8_t mode, uint8_t player) {
    MatchCam.mode = mode;
    MatchCam.target = player;
    MatchCam.t = 0;
    MatchCam.alternate ^= 1;
}

void MatchCamSetEffect(uint8_t bits) { MatchCam.effects = static_cast<uint16_t>(MatchCam.effects | bits); }

void MatchCamClearEffect(uint8_t bits) { MatchCam.effects = static_cast<uint16_t>(MatchCam.effects & ~bits); }

void MatchCamUpdate(void) {
    MatchCamState &c = MatchCam;
    if (c.enabled != 1) return;
    if (c.mode == MATCHCAM_PLAY)
        placePlay();
    else if (c.mode == MATCHCAM_WINNER || c.mode == MATCHCAM_LOSER)
        placeCloseUp();
    if (c.effects & MATCHCAM_SHAKE) {
        c.shakeTimer += FrameTime;
        // Added to a roll the placing functions set afresh, so it does not build up. The swing
        // fades from 4.8 degrees towards 0 at 0.6 seconds.
        c.roll += std::sin(c.shakeTimer * 50.0f) * (kShakeSeconds - c.shakeTimer) * 8.0f;
        if (c.shakeTimer > kShakeSeconds) {
            c.shakeTimer = 0;
            c.effects = static_cast<uint16_t>(c.effects & ~MATCHCAM_SHAKE);
        }
    }
    GWCamSetX(CourtCamera, c.x);
    GWCamSetY(CourtCamera, c.y);
    GWCamSetZ(CourtCamera, c.z);
    GWCamSetRotation(CourtCamera, c.pitch * kDegToRad, c.yaw * kDegToRad, c.roll * kDegToRad);
}
