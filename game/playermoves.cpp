// Animation roles, scripted walks, the change of ends, the victory lap, the
// indicators and the portraits' swap.
#include "playermoves.h"

#include <cmath>

#include "assets.h"
#include "gamedata.h"
#include "gameutil.h"
#include "match.h"
#include "matchlater.h"
#include "setpieces.h"
#include "soundcues.h"

PlayerIndicatorType PlayerIndicator[2] = {{-1, 0, 50.0f, 0, 0, 0}, {-1, 0, 50.0f, 0, 0, 0}};
// PlayerWalk zeroes this on arrival, so the lap starts from phase 0.
float PlayerLapPhase;
float PlayerChangePhase;
// Keeps the hop's sound to one per change of ends, although both players hop and each hop lasts
// several frames.
uint32_t PlayerHopSounded;
void (*PlayerAnimateRequestHook)(int32_t sequence, uint8_t player);

namespace {

const float kPi = 3.14159265f;
const float kStartZ = 23.0f;
// While a player's bit is set in MatchFlags, PlayerAnimate may switch that player between idle and
// run.
const uint32_t kSwitchBit[2] = {0x4, 0x8};
const uint32_t kStrikeBit = 0x4000;

enum Input { UP = 0, DOWN = 1, LEFT = 2, RIGHT = 3 };

enum PlayMode { QUEUE = 0, NOW = 2 };

// Takes a role and looks up the player's own sequence for it, whereas playSequence takes the
// sequence itself. Both do nothing without a clump.
void play(uint8_t p, uint8_t role, PlayMode mode) {
    RpClump *clump = PlayerRecord[p].animClump;
    if (clump != nullptr) GWAnimPlay(clump, PlayerRecord[p].animSlots[role], mode);
}

void playSequence(uint8_t p, uint8_t sequence, PlayMode mode) {
    RpClump *clump = PlayerRecord[p].animClump;
    if (clump != nullptr) GWAnimPlay(clump, sequence, mode);
}

uint8_t currentSequence(uint8_t p) {
    RpClump *clump = PlayerRecord[p].animClump;
    return clump != nullptr ? GWAnimGetSequence(clump) : GWANIMSEQNONE;
}

void placeObject(GWObjId object, float x, float y, float z) {
    RwV3d pos = {x, y, z};
    GWObjSetPos(object, &pos);
}

// The model of a scripted move, turned along its step, and its shadow.
void placeScripted(uint8_t p, float hop) {
    PlayerRecordType &r = PlayerRecord[p];
    const float x = r.pos[0], y = r.pos[1], z = r.pos[2];
    placeObject(r.modelObj, x, y + 0.4f + hop, z);
    // The heading comes from the step just made, so callers must copy pos to prevPos before they
    // move the player.
    GWObjRotateY(r.modelObj, UtilHeading(r.prevPos[0], x, r.prevPos[2], z));
    placeObject(r.shadowObj, x, y + 0.4f, z);
    GWObjRotateX(r.shadowObj, -90.0f);
}

// Sits above the top of the overhead box, raised by dropY and bobbing by up to 1 either way.
void placeIndicator(uint8_t p) {
    const PlayerIndicatorType &ind = PlayerIndicator[p];
    const PlayerRecordType &r = PlayerRecord[p];
    placeObject(ind.indicatorObj, r.pos[0] + ind.dropX, r.overheadBox[0][3] + ind.dropY + std::sin(ind.bobPhase),
                r.pos[2]);
    GWObjRotateZ(ind.indicatorObj, ind.roll);
}

void resetIndicator(PlayerIndicatorType &ind, uint8_t state) {
    ind.dropX = 0;
    ind.dropY = 50.0f;
    ind.bobPhase = 0;
    ind.roll = 0;
    ind.indicatorState = state;
}

// Runs 1 sound, 2 drop, 3 bob, 4 tip over, 5 slide away, then back to 0, parked overhead.
// PlayerExtraModels command 2 starts it.
void stepIndicator(uint8_t p) {
    PlayerIndicatorType &ind = PlayerIndicator[p];
    const float dt = FrameTime;
    // Gives -0.5 for player 0 and 0.5 for player 1, so the two indicators tip and slide in
    // opposite directions. It also halves the rates below: 720 becomes 360 and 400 becomes 200.
    const float side = static_cast<float>(p) - 0.5f;
    switch (ind.indicatorState) {
    case 0:
        ind.dropX = 0;
        ind.dropY = 50.0f;
        break;
    case 1:
        SndCue(12, 0);
        ind.indicatorState = 2;
        break;
    case 2:
        ind.dropY -= 200.0f * dt;
        if (ind.dropY < 1.0f) {
            ind.dropY = 1.0f;
            ind.indicatorState = 3;
        }
        break;
    case 3:
        ind.bobPhase += dt * 3.14f * 5.0f;
        // 31.4159 is ten times pi, five whole bobs, so the sine is close to 0 again when the
        // tipping starts.
        if (ind.bobPhase >= 31.4159f) ind.indicatorState = 4;
        break;
    case 4:
        ind.roll -= 720.0f * dt * side;
        if (ind.roll < -90.0f || ind.roll > 90.0f) {
            SndCue(13, 0);
            ind.indicatorState = 5;
        }
        break;
    default:
        ind.dropX -= 400.0f * dt * side;
        if (ind.dropX > 100.0f || ind.dropX < -100.0f) ind.indicatorState = 0;
        break;
    }
}

}  // namespace

// Has two uses. A sequence of 0 or more is a request for one player, and a number matching none of
// the slots tested plays nothing. A negative one is the regular step for both players and ignores
// the player argument.
void PlayerAnimate(int32_t sequence, uint8_t player) {
    if (sequence >= 0) {
        if (PlayerAnimateRequestHook != nullptr) PlayerAnimateRequestHook(sequence, player);
        const uint8_t p = player & 1;
        PlayerRecordType &r = PlayerRecord[p];
        const uint8_t s = static_cast<uint8_t>(sequence);
        const uint8_t *slots = r.animSlots;
        if (r.stunned && s == slots[ANIM_STRUCK]) {
            playSequence(p, s, NOW);
            play(p, ANIM_IDLE, QUEUE);
        } else if (s == slots[ANIM_FOREHAND] || s == slots[ANIM_BACKHAND] || s == slots[ANIM_OVERHEAD] ||
                   s == slots[ANIM_SWING]) {
            playSequence(p, s, NOW);
            play(p, ANIM_IDLE, QUEUE);
        } else if (s == slots[ANIM_LOST]) {
            // Lying is queued here, not idle, so the loser stays down until PlayerResumeIdle.
            playSequence(p, s, NOW);
            play(p, ANIM_LYING, QUEUE);
        }
        return;
    }
    for (uint8_t p = 0; p < 2; p++) {
        PlayerRecordType &r = PlayerRecord[p];
        const uint8_t *slots = r.animSlots;
        uint8_t current = currentSequence(p);
        // Gives back the bit that PlayerHitReact took away, once the struck sequence is no longer
        // playing.
        if (current != slots[ANIM_STRUCK]) MatchFlags |= kSwitchBit[p];
        // Idle is queued behind the struck sequence, so reaching it ends the stun; the stun lasts
        // as long as that animation.
        if (r.stunned && current == slots[ANIM_IDLE]) r.stunned = 0;
        if (r.down) {
            GhostEffect(2, p);
        } else if (MatchFlags & kSwitchBit[p]) {
            if (current == slots[ANIM_IDLE] && r.direction != 4) play(p, ANIM_RUN, NOW);
            if (currentSequence(p) == slots[ANIM_RUN] && r.direction == 4) play(p, ANIM_IDLE, NOW);
        }
    }
}

// Plays any sequence unconditionally, without the slot and stun tests or the hook call of
// PlayerAnimate.
void PlayerPlayThenIdle(uint8_t sequence, uint8_t player) {
    const uint8_t p = player & 1;
    playSequence(p, sequence, NOW);
    play(p, ANIM_IDLE, QUEUE);
}

// The loser goes through PlayerAnimate so that the hook is called and the lying pose is queued.
// Clearing both switch bits holds back the change between idle and run.
void PlayerStartAnim(uint8_t loser) {
    const uint8_t l = loser & 1, w = l ^ 1;
    play(w, ANIM_WON, NOW);
    PlayerAnimate(PlayerRecord[l].animSlots[ANIM_LOST], l);
    PlayerRecord[l].down = 1;
    GhostOut = 1;
    MatchFlags &= ~(kSwitchBit[0] | kSwitchBit[1] | kStrikeBit);
}

// Stands up only the given player, but sets the switch bits of both.
void PlayerResumeIdle(uint8_t player) {
    const uint8_t p = player & 1;
    play(p, ANIM_IDLE, NOW);
    PlayerRecord[p].down = 0;
    MatchFlags |= kSwitchBit[0] | kSwitchBit[1] | kStrikeBit;
    GridPaused = 1;
}

// Plays the struck animation without setting stunned, so the player can still move. The cleared
// bit keeps the run animation from cutting in until PlayerAnimate sees the sequence end. It does
// nothing while effectTime[4] is running.
void PlayerHitReact(uint8_t player) {
    const uint8_t p = player & 1;
    if (PlayerRecord[p].effectTime[4] != 0) return;
    play(p, ANIM_STRUCK, NOW);
    play(p, ANIM_IDLE, QUEUE);
    MatchFlags &= ~kSwitchBit[p];
}

// Walks to x 0 and z 23 at the player's own end, and returns 1 on arrival.
uint32_t PlayerWalk(uint8_t player) {
    const uint8_t p = player & 1;
    PlayerRecordType &r = PlayerRecord[p];
    const float dt = FrameTime;
    if (r.animClump != nullptr) GWAnimSetStep(r.animClump, 2.0f * dt);
    for (int i = 0; i < 3; i++) r.prevPos[i] = r.pos[i];
    for (int i = 0; i < PLAYERINPUTS; i++) r.prevInput[i] = r.input[i];
    for (int i = UP; i <= RIGHT; i++) r.input[i] = 0;
    const float x0 = 0, z0 = r.nearEnd == 1 ? kStartZ : -kStartZ;
    const float *speed = r.speed;
    // Each test passes until the player is two steps beyond the target, so near it both directions
    // of an axis apply and, at equal speeds, cancel out. With speed 20 and FrameTime 0.02, x 0.5
    // goes to 0.9 and back to 0.5 and sets both flags, while x -5 sets only the right one.
    if (r.pos[0] < x0 + 2.0f * dt * speed[RIGHT]) {
        r.pos[0] += dt * speed[RIGHT];
        r.input[RIGHT] = 1;
    }
    if (r.pos[0] > x0 - 2.0f * dt * speed[LEFT]) {
        r.pos[0] -= dt * speed[LEFT];
        r.input[LEFT] = 1;
    }
    if (r.pos[2] > z0 - 2.0f * dt * speed[UP]) {
        r.pos[2] -= dt * speed[UP];
        r.input[UP] = 1;
    }
    if (r.pos[2] < z0 + 2.0f * dt * speed[DOWN]) {
        r.pos[2] += dt * speed[DOWN];
        r.input[DOWN] = 1;
    }
    const float x = r.pos[0], y = r.pos[1], z = r.pos[2];
    GWObjSetZ(r.modelObj, z);
    GWObjSetY(r.modelObj, y);
    GWObjSetX(r.modelObj, x);
    placeObject(r.shadowObj, x, y + 0.35f, z);
    GWObjRotateX(r.shadowObj, -90.0f);
    // Turns by the stored direction, so the flags set above affect the heading only after
    // PlayerInputToDirection has converted them.
    PlayerTurn(p);
    // All four flags together mean that both axes are within reach of the target.
    if (r.input[UP] && r.input[DOWN] && r.input[LEFT] && r.input[RIGHT]) {
        PlayerLapPhase = 0;
        return 1;
    }
    return 0;
}

// Command 0 starts the run; command 1 advances it and returns 1 on the frame it finishes, after
// 2.5 units of FrameTime.
uint32_t PlayerChangeEnds(uint8_t command) {
    if (command == 0) {
        PlayerPlayThenIdle(PlayerRecord[0].animSlots[ANIM_RUN], 0);
        PlayerPlayThenIdle(PlayerRecord[1].animSlots[ANIM_RUN], 1);
        PlayerChangePhase = 0;
        PlayerHopSounded = 0;
        return 0;
    }
    if (command != 1) return 0;
    float &t = PlayerChangePhase;
    t += 0.4f * FrameTime;
    for (uint8_t p = 0; p < 2; p++) {
        PlayerRecordType &r = PlayerRecord[p];
        for (int i = 0; i < 3; i++) r.prevPos[i] = r.pos[i];
        // The path bows out by 10 while z goes from -20 to 20. The near player gets it mirrored in
        // both axes, so halfway the two pass the net at x 10 and x -10.
        float x = 10.0f * std::sin(kPi * t), z = 40.0f * t - 20.0f;
        if (r.nearEnd == 1) {
            x = -x;
            z = -z;
        }
        r.pos[0] = x;
        r.pos[2] = z;
        float hop = 0;
        if (z > -5.0f && z < 0) {
            // Half a sine wave over these 5 units: 0 at either end and the full netBands value at
            // z -2.5.
            hop = std::sin(std::fabs(z) / 5.0f * kPi) * CourtParams.netBands[4][0];
            CourtNetWobble(1);
            if (!PlayerHopSounded) {
                SndCue(15, 0);
                PlayerHopSounded = 1;
            }
        }
        placeScripted(p, hop);
    }
    if (t > 1.0f) {
        t = 0;
        PlayerRecord[0].nearEnd = PlayerRecord[0].nearEnd != 1 ? 1 : 0;
        PlayerRecord[1].nearEnd = PlayerRecord[1].nearEnd != 1 ? 1 : 0;
        // Must follow the swap above: it rebuilds PlayerScreenSide from the new ends and runs a
        // normal update in the same frame.
        PlayerControl(1);
        return 1;
    }
    return 0;
}

// An ellipse 25 wide and 16 deep either side of a centre at z 20 or -20. A full round takes 2
// units of phase, which is 5 units of FrameTime.
void PlayerVictoryLap(uint8_t player) {
    const uint8_t p = player & 1;
    PlayerRecordType &r = PlayerRecord[p];
    for (int i = 0; i < 3; i++) r.prevPos[i] = r.pos[i];
    float &t = PlayerLapPhase;
    t += 0.4f * FrameTime;
    r.pos[0] = 25.0f * std::sin(kPi * t);
    r.pos[2] = 16.0f * std::cos(kPi * t) + (r.nearEnd == 1 ? 20.0f : -20.0f);
    placeScripted(p, 0);
    GWLightSetPos(r.light, r.pos[0], r.pos[1] + 25.0f, r.pos[2] + 10.0f);
}

// Command 0 makes the indicators, 1 destroys them, 2 starts their drop, 3 advances it each frame,
// and 4 parks them overhead at once.
void PlayerExtraModels(uint8_t command) {
    switch (command) {
    case 0:
        for (uint8_t p = 0; p < 2; p++) {
            PlayerIndicatorType &ind = PlayerIndicator[p];
            ind.indicatorObj = GWObjCreate(MdlPlayerSet[p][2]);
            if (ind.indicatorObj != -1) placeObject(ind.indicatorObj, 100.0f, 0, 0);
            resetIndicator(ind, 0);
        }
        break;
    case 1:
        for (PlayerIndicatorType &ind : PlayerIndicator) {
            if (ind.indicatorObj != -1) GWObjDestroy(ind.indicatorObj);
            ind.indicatorObj = -1;
        }
        break;
    case 2:
        for (PlayerIndicatorType &ind : PlayerIndicator) resetIndicator(ind, 1);
        break;
    case 3:
        for (uint8_t p = 0; p < 2; p++) {
            if (PlayerIndicator[p].indicatorObj == -1) continue;
            stepIndicator(p);
            placeIndicator(p);
        }
        break;
    case 4:
        for (uint8_t p = 0; p < 2; p++) {
            resetIndicator(PlayerIndicator[p], 0);
            if (PlayerIndicator[p].indicatorObj != -1) placeIndicator(p);
        }
        break;
    default: break;
    }
}

// The commands form a sequence: fade out, wait, swap the textures, fade in, wait. A 1 means that
// the step is done; the waits return 0 while either portrait is still fading.
uint32_t PlayerFaceFade(uint8_t command) {
    GWSprId face0 = PlayerRecord[0].faceSprite, face1 = PlayerRecord[1].faceSprite;
    switch (command) {
    case 0:
        GWSprFade(face0, 255, 255, 255, 255, 255, 255, 255, 0, FrameTime);
        GWSprFade(face1, 255, 255, 255, 255, 255, 255, 255, 0, FrameTime);
        return 0;
    case 1:
    case 4: return GWSprIsFading(face0) == 1 || GWSprIsFading(face1) == 1 ? 0 : 1;
    case 2:
        // The sprites stay in their corners and take the face of the player now on that side.
        // PlayerScreenSide must therefore already be rebuilt for the new ends.
        GWSprSetTexture(face0, PlayerRecord[PlayerScreenSide[0] & 1].faceTexture);
        GWSprSetTexture(face1, PlayerRecord[PlayerScreenSide[1] & 1].faceTexture);
        return 1;
    case 3:
        GWSprFade(face0, 255, 255, 255, 0, 255, 255, 255, 255, FrameTime);
        GWSprFade(face1, 255, 255, 255, 0, 255, 255, 255, 255, FrameTime);
        return 1;
    default: return 0;
    }
}
