// The two players' world objects and their per-frame update: movement
// inside their half, the swing with its racket box, the racket hitting the
// opponent, the turn towards the heading of the direction, and the
// blinking of a protected player.

#include <cmath>

#include "match.h"
#include "matchlater.h"

// Derived from nearEnd: 0 for a player at positive z, 1 at negative z. It selects the row of
// kHeadings and of the hit boxes, so it must be rebuilt whenever nearEnd changes.
uint8_t PlayerScreenSide[2] = {0, 1};
uint8_t PlayerSwinging[2];
// One flag for both players: 0 means the current swing has yet to pass its hitStart. Any new swing
// clears it.
uint32_t PlayerHitRearm;

enum { IN_UP = 0, IN_DOWN = 1, IN_LEFT = 2, IN_RIGHT = 3, IN_BUTTON1 = 4, IN_BUTTON2 = 5 };

// Heading by court end (0 positive z, 1 negative z) and direction; only
// direction 4 differs: a player without a key faces the net.
static const float kHeadings[2][9] = {
    {225.0f, 180.0f, 135.0f, 270.0f, 180.0f, 90.0f, 315.0f, 0.0f, 45.0f},
    {225.0f, 180.0f, 135.0f, 270.0f, 0.0f, 90.0f, 315.0f, 0.0f, 45.0f},
};

static void playerRebuildSides(void)
{
    PlayerScreenSide[0] = PlayerRecord[0].nearEnd == 1 ? 0 : 1;
    // Taken as the opposite of player 0 and not from player 1's own nearEnd, so the two sides
    // always differ.
    PlayerScreenSide[1] = (uint8_t)(PlayerScreenSide[0] ^ 1);
}

// The frame loop replaces a rate outside 5..1000 by 5.
static void holdFrameRate(void)
{
    if (FrameRate < 5.0f || FrameRate > 1000.0f)
        FrameRate = 5.0f;
}

// Directions form a 3 by 3 grid with 4 in the middle: left and right shift by 1, up and down by 3.
// Up with left gives 4 - 1 - 3 = 0, and opposite keys cancel. Call it before PlayerControl(1),
// since playerMove clears the movement flags it reads.
void PlayerInputToDirection(uint16_t player)
{
    PlayerRecordType *p = &PlayerRecord[player & 1];
    int d = 4;
    if (p->input[IN_LEFT])
        d -= 1;
    if (p->input[IN_RIGHT])
        d += 1;
    if (p->input[IN_UP])
        d -= 3;
    if (p->input[IN_DOWN])
        d += 3;
    p->direction = (int8_t)d;
}

// Moves the model only and leaves pos[1] alone. The per-frame update sets x and z but not y, so
// the height holds until something sets it again.
void PlayerSetHeight(float height, uint8_t player)
{
    GWObjSetY(PlayerRecord[player & 1].modelObj, height);
}

// Works in passes over both players. Models and face textures must be loaded beforehand, since
// objects and sprites are made from them here.
static void playerCreate(void)
{
    PlayerRecord[0].nearEnd = 1;
    PlayerRecord[1].nearEnd = 0;
    playerRebuildSides();
    for (uint8_t p = 0; p < 2; p++) {
        PlayerRecordType *r = &PlayerRecord[p];
        r->pos[0] = 0.0f;
        r->pos[1] = 0.0f;
        r->pos[2] = p == 0 ? 30.0f : -30.0f;
        r->startRot[0] = 0.0f;
        r->startRot[1] = 0.0f;
        r->startRot[2] = p == 0 ? 180.0f : 0.0f;
    }
    for (uint8_t p = 0; p < 2; p++) {
        PlayerRecordType *r = &PlayerRecord[p];
        GWModelId model = MdlPlayerSet[p][0];
        r->animClump = GWAnimClumpInit(GWModelGetClump(model), 0, 1);
        // Each role starts out mapped to the sequence of the same number, so slot 5 below plays
        // sequence 5.
        for (uint8_t i = 0; i < 15; i++)
            r->animSlots[i] = i;
        if (p == 0)
            holdFrameRate();
        GWAnimSetStep(r->animClump, FrameTime);
        GWAnimPlay(r->animClump, r->animSlots[5], 2);

        r->modelObj = GWObjCreate(model);
        GWObjSetX(r->modelObj, r->pos[0]);
        GWObjSetY(r->modelObj, r->pos[1]);
        GWObjSetZ(r->modelObj, r->pos[2]);
        // Half turns about X and about Z together equal a half turn about Y, which sets player 0
        // facing the opposite way to player 1.
        GWObjRotateX(r->modelObj, p == 0 ? r->startRot[0] - 180.0f : r->startRot[0]);
        GWObjRotateY(r->modelObj, r->startRot[1]);
        GWObjRotateZ(r->modelObj, r->startRot[2]);

        r->shadowObj = GWObjCreate(MdlPlayerSet[p][1]);
        GWObjSetX(r->shadowObj, r->pos[0]);
        // Same offset and tilt as playerPlace uses, so the shadow does not jump on the first
        // update.
        GWObjSetY(r->shadowObj, r->pos[1] + 0.35f);
        GWObjSetZ(r->shadowObj, r->pos[2]);
        GWObjRotateX(r->shadowObj, -90.0f);
        GWObjRotateY(r->shadowObj, 0.0f);
        GWObjRotateZ(r->shadowObj, 0.0f);
    }
    // The positions are half the sprite's size, 0.075 / 2 and 0.1 / 2, away from the edges: 1 -
    // 0.0375 = 0.9625 and 1 - 0.05 = 0.95. The portraits thus sit in opposite corners.
    PlayerRecord[0].faceSprite = GWSprCreate(PlayerRecord[0].faceTexture, 0.0375f, 0.05f, 0.075f, 0.1f, 1, 2, 1);
    PlayerRecord[1].faceSprite = GWSprCreate(PlayerRecord[1].faceTexture, 0.9625f, 0.95f, 0.075f, 0.1f, 1, 2, 1);
    GWSprFlipU(PlayerRecord[1].faceSprite);
    for (uint8_t p = 0; p < 2; p++)
        GWSprFade(PlayerRecord[p].faceSprite, 0, 0, 0, 0, 255, 255, 255, 255, 1.0f);
    for (uint8_t p = 0; p < 2; p++) {
        PlayerRecordType *r = &PlayerRecord[p];
        r->stunned = 0;
        r->shotPowerBase = 1.0f;
        r->effect3Factor = 2.0f;
        r->effect4Factor = 0.5f;
        r->blinking = 0;
    }
    for (uint8_t p = 0; p < 2; p++) {
        // playerUpdate compares this with exactly 1.0 before it allows a swing, so it has to start
        // there.
        PlayerRecord[p].swingReady = 1.0f;
        HudEnergy(5, p, 0);
    }
    for (uint8_t p = 0; p < 2; p++) {
        PlayerRecordType *r = &PlayerRecord[p];
        r->light = GWLightCreatePoint();
        GWLightAddToWorld(r->light);
        GWLightSetColour(r->light, 255, 255, 255, 255);
        if (p == 0) {
            GWLightRotateY(r->light, 180.0f);
            GWLightRotateX(r->light, 180.0f);
            GWLightRotateZ(r->light, 180.0f);
        }
        GWLightSetRadius(r->light, 40.0f);
        GWLightSetPos(r->light, 0.0f, 20.0f, 0.0f);
    }
}

static void playerFree(void)
{
    for (uint8_t p = 0; p < 2; p++) {
        PlayerRecordType *r = &PlayerRecord[p];
        if (r->animClump) {
            GWAnimClumpRemove(r->animClump);
            // Cleared because playerUpdate and the animation helpers take a null clump to mean
            // that there is nothing to animate.
            r->animClump = nullptr;
        }
        UtilRemoveClump(&r->modelObj);
        UtilRemoveClump(&r->shadowObj);
        if (r->faceSprite != -1)
            GWSprRelease(&r->faceSprite);
        // The light leaves the world before it is destroyed, so the world never holds a destroyed
        // light.
        GWLightRemoveFromWorld(r->light);
        GWLightDestroy(r->light);
        r->light = -1;
    }
}

// Movement by the direction flags, kept inside the player's half.
static void playerMove(uint8_t p)
{
    // Each movement flag is used up here, so the input has to set it again for the next frame.
    // Speeds are indexed like the flags: up, down, left, right.
    PlayerRecordType *r = &PlayerRecord[p];
    float w = r->width / 2.0f;
    if (r->input[IN_UP]) {
        r->pos[2] -= FrameTime * r->speed[0];
        r->input[IN_UP] = 0;
    }
    if (r->input[IN_DOWN]) {
        r->pos[2] += FrameTime * r->speed[1];
        r->input[IN_DOWN] = 0;
    }
    float zMax = CourtParams.zMax;
    // Half the player's width is kept clear of the net and the outer line. With width 4 and zMax
    // 50, the near player stays within z 2 to 48 and the far one within -48 to -2.
    if (r->nearEnd == 1) {
        r->pos[2] = std::fmin(r->pos[2], zMax - w);
        r->pos[2] = std::fmax(r->pos[2], w);
    } else {
        r->pos[2] = std::fmin(r->pos[2], -w);
        r->pos[2] = std::fmax(r->pos[2], -zMax + w);
    }
    GWObjSetZ(r->modelObj, r->pos[2]);
    if (r->input[IN_LEFT]) {
        r->pos[0] -= FrameTime * r->speed[2];
        r->input[IN_LEFT] = 0;
    }
    if (r->input[IN_RIGHT]) {
        r->pos[0] += FrameTime * r->speed[3];
        r->input[IN_RIGHT] = 0;
    }
    float xMax = CourtParams.xMax;
    r->pos[0] = std::fmax(r->pos[0], -xMax + w);
    r->pos[0] = std::fmin(r->pos[0], xMax - w);
    GWObjSetX(r->modelObj, r->pos[0]);
    // Reached only through playerMove, so an item cannot be used while button 1 is down or the
    // player is stunned. The flag is not cleared here, unlike the movement flags.
    if (r->input[IN_BUTTON2])
        ItemUse(p);
}

// Picks box and animation from where the ball is. Forehand is towards larger x at end 0 and
// smaller x at end 1, since the players face each other.
static void playerStartSwing(uint8_t p)
{
    PlayerRecordType *r = &PlayerRecord[p];
    int end = PlayerScreenSide[p] & 1;
    bool nearSide = end == 0;
    float px = r->pos[0];
    if ((nearSide && px < Ball.x) || (!nearSide && px > Ball.x)) {
        for (int i = 0; i < 6; i++)
            r->hitBox[i] = r->forehandBox[end][i];
        PlayerAnimate(r->animSlots[1], p);
    }
    if ((!nearSide && px < Ball.x) || (nearSide && px > Ball.x)) {
        for (int i = 0; i < 6; i++)
            r->hitBox[i] = r->backhandBox[end][i];
        PlayerAnimate(r->animSlots[2], p);
    }
    // Tested last so that it overrides the choice above. At end 0 with the player at x 3 and the
    // ball at x 4, y 6, the forehand is set first and then replaced by the overhead.
    if (px - 2.0f < Ball.x && Ball.x < px + 2.0f && Ball.y > 5.0f) {
        for (int i = 0; i < 6; i++)
            r->hitBox[i] = r->overheadBox[end][i];
        PlayerAnimate(r->animSlots[3], p);
    }
    PlayerHitRearm = 0;
    PlayerSwinging[p] = 1;
    r->swingReady = 0.0f;
    // Lets playerUpdate test the racket against the opponent in this same frame; the request is
    // raised again once swingTime passes hitStart.
    r->swingRequest = 1;
}

// A miss returns early and leaves swingRequest set, so the test runs again next frame; a hit
// clears it. In x and z the box is relative to the player, while its y bounds are compared
// directly with the opponent's pos[1].
static void playerRacketOnOpponent(uint8_t p)
{
    PlayerRecordType *r = &PlayerRecord[p];
    uint8_t o = (uint8_t)(p ^ 1);
    PlayerRecordType *q = &PlayerRecord[o];
    const float *box = r->hitBox;
    if (!(q->pos[0] >= r->pos[0] + box[0] && q->pos[0] <= r->pos[0] + box[1]))
        return;
    if (!(q->pos[1] >= box[2] && q->pos[1] <= box[3]))
        return;
    // The opponent counts as 10 deep in z, 5 to either side of its position.
    if (!BallOverlap1D(q->pos[2] - 5.0f, q->pos[2] + 5.0f, r->pos[2] + box[4], r->pos[2] + box[5]))
        return;
    r->swingRequest = 0;
    // Must be set before PlayerAnimate, which plays the struck sequence only for a stunned player.
    q->stunned = 1;
    PlayerAnimate(q->animSlots[9], o);
    HudEnergy(6, o, r->stats[5]);
    // Copied before the push, so the effect appears where the opponent was hit.
    float x = q->pos[0], y = q->pos[1], z = q->pos[2];
    // Pushes away from the net, which lies at z 0. The limits of the half are applied when
    // playerMove next runs for that player.
    q->pos[2] = q->pos[2] > 0.0f ? q->pos[2] + 6.0f : q->pos[2] - 6.0f;
    EffectSpawnType7(x, y + 6.0f, z);
    SndCue(16, 0);
}

// Whole degrees from one heading to another, going up.
static int32_t headingGap(float from, float to)
{
    // Adding 360 keeps the difference positive. From 350 to 10 it gives 10 + 360 - 350 = 20; the
    // other way 350 + 360 - 10 = 700, which fmod brings down to 340.
    float a = std::trunc(to) + 360.0f - std::trunc(from);
    // Casting a NaN or an infinity to an integer is undefined, so the gap is then taken as 0.
    if (!std::isfinite(a))
        return 0;
    return (int32_t)std::fmod(a, 360.0f);
}

// Turns the shorter way at 720 degrees per unit of FrameTime and stops on the target when a step
// passes it.
static void playerTurn(PlayerRecordType *r)
{
    int32_t a = headingGap(r->heading, r->targetHeading);
    int32_t b = headingGap(r->targetHeading, r->heading);
    if (a <= b) {
        r->heading += 720.0f * FrameTime;
        if (r->heading > 360.0f)
            r->heading -= 360.0f;
        a = headingGap(r->heading, r->targetHeading);
        b = headingGap(r->targetHeading, r->heading);
        // The way back being shorter means the step went past. From 170 towards 180 with FrameTime
        // 0.02 the heading becomes 184.4, the gaps are 356 up and 4 down, and it snaps to 180.
        if (b < a)
            r->heading = r->targetHeading;
    }
    // Uses the gaps as updated above. After a snap there this branch runs too: at FrameRate 50 it
    // steps from 180 to 165.6, finds the target passed, and snaps back to 180.
    if (a > b) {
        r->heading -= 720.0f / FrameRate;
        if (r->heading < 0.0f)
            r->heading += 360.0f;
        a = headingGap(r->heading, r->targetHeading);
        b = headingGap(r->targetHeading, r->heading);
        if (a < b)
            r->heading = r->targetHeading;
    }
}

// The heading the player's direction asks for at its end of the court.
static float playerDirectionHeading(uint8_t p)
{
    int8_t direction = PlayerRecord[p].direction;
    // The value indexes a row of nine headings, so anything outside it counts as no key pressed.
    if (direction < 0 || direction > 8)
        direction = 4;
    return kHeadings[PlayerScreenSide[p] & 1][direction];
}

// The turning part of an update on its own, for PlayerWalk, which places the model and shadow
// itself.
void PlayerTurn(uint8_t player)
{
    uint8_t p = player & 1;
    PlayerRecordType *r = &PlayerRecord[p];
    r->targetHeading = playerDirectionHeading(p);
    playerTurn(r);
    GWObjRotateY(r->modelObj, r->heading);
    GWLightSetPos(r->light, r->pos[0], r->pos[1] + 25.0f, r->pos[2] + 10.0f);
}

// Runs for stunned players as well, so a push from the racket shows in x and in the shadow even
// though playerMove is skipped.
static void playerPlace(uint8_t p)
{
    PlayerRecordType *r = &PlayerRecord[p];
    GWObjSetX(r->modelObj, r->pos[0]);
    GWObjSetX(r->shadowObj, r->pos[0]);
    GWObjSetY(r->shadowObj, r->pos[1] + 0.35f);
    GWObjSetZ(r->shadowObj, r->pos[2]);
    GWObjRotateX(r->shadowObj, -90.0f);
    int end = PlayerScreenSide[p] & 1;
    r->targetHeading = playerDirectionHeading(p);
    // Holding button 1 sets heading and target together, so the player faces the net at once and
    // does not turn gradually.
    if (r->input[IN_BUTTON1]) {
        r->targetHeading = kHeadings[end][4];
        r->heading = kHeadings[end][4];
    }
    playerTurn(r);
    GWObjRotateY(r->modelObj, r->heading);
    GWLightSetPos(r->light, r->pos[0], r->pos[1] + 25.0f, r->pos[2] + 10.0f);
    // Counts updates, not time: on the fourth the model is shifted 200 aside, and GWObjSetX at the
    // top brings it back on the next. It is thus away for one update in four.
    if (r->blinking == 1) {
        r->blinkCount += 1.0f;
        if (r->blinkCount > 3.0f) {
            r->blinkCount = 0.0f;
            GWObjTranslateX(r->modelObj, 200.0f);
        }
    }
}

static void playerUpdate(void)
{
    PlayerUpdateStats();
    holdFrameRate();
    for (uint8_t p = 0; p < 2; p++) {
        if (PlayerRecord[p].animClump)
            GWAnimSetStep(PlayerRecord[p].animClump, 2.0f * FrameTime);
    }
    for (uint8_t p = 0; p < 2; p++) {
        PlayerRecordType *r = &PlayerRecord[p];
        if (!r->stunned) {
            // Stored before any movement, so prevPos is where this frame began.
            for (int i = 0; i < 3; i++)
                r->prevPos[i] = r->pos[i];
            // Moving and swinging exclude each other: button 1 stops movement, and a swing needs a
            // fresh press with the last swing finished.
            if (r->input[IN_BUTTON1] == 0)
                playerMove(p);
            else if (r->swingReady == 1.0f && r->prevInput[IN_BUTTON1] == 0)
                playerStartSwing(p);
            // This sits inside the stun test, so a stunned player's swing timer stands still.
            if (PlayerSwinging[p] == 1) {
                r->swingTime += FrameTime;
                if (r->swingTime > r->hitStart && PlayerHitRearm == 0) {
                    r->swingRequest = 1;
                    PlayerHitRearm = 1;
                }
                if (r->swingTime > r->swingLength) {
                    r->swingReady = 1.0f;
                    r->swingTime = 0.0f;
                    PlayerSwinging[p] = 0;
                }
            }
            if (r->swingRequest == 1)
                playerRacketOnOpponent(p);
        }
        playerPlace(p);
    }
}

// The sides are rebuilt before every command because nearEnd may have changed since the last call,
// as it does at the end of PlayerChangeEnds. An unknown command does that much and no more.
void PlayerControl(uint8_t command)
{
    playerRebuildSides();
    switch (command) {
    case 0: playerCreate(); break;
    case 1: playerUpdate(); break;
    case 2: playerFree(); break;
    default: break;
    }
}
