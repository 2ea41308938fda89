// The ball: flight under gravity, bounces on the ground and off the court's
// edges, the net, the rackets and the shot that sends it to a target.

#include <cmath>
#include <initializer_list>

#include "match.h"
#include "matchlater.h"

BallState Ball = {-1, -1, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// Where the ball sits while nobody plays it.
static const float kBallParkX = 200.0f;

// Places the ball object and its shadow at the ball's position.
static void ballPlaceObjects(void)
{
    GWObjSetX(Ball.object, Ball.x);
    GWObjSetY(Ball.object, Ball.y);
    GWObjSetZ(Ball.object, Ball.z);
    GWObjRotateX(Ball.object, -45.0f);
    GWObjSetX(Ball.shadow, Ball.x);
    GWObjSetY(Ball.shadow, 0.35f);
    GWObjSetZ(Ball.shadow, Ball.z);
    GWObjRotateX(Ball.shadow, -90.0f);
    Ball.prevX = Ball.x;
    Ball.prevY = Ball.y;
    Ball.prevZ = Ball.z;
}

void BallMakeObject(void)
{
    Ball.object = GWObjCreate(MdlBall[Ball.state < 9 ? Ball.state : 0]);
    GWObjSetX(Ball.object, Ball.x);
    GWObjSetY(Ball.object, Ball.y);
    GWObjSetZ(Ball.object, Ball.z);
    GWObjRotateX(Ball.object, 0.0f);
    GWObjRotateY(Ball.object, 0.0f);
    GWObjRotateZ(Ball.object, 0.0f);
    Ball.modelIndex = Ball.state;
}

static void ballCreate(void)
{
    Ball.x = 0.0f;
    Ball.y = -4.0f;
    Ball.z = 2.0f;
    Ball.prevX = Ball.x;
    Ball.prevY = Ball.y;
    Ball.prevZ = Ball.z;
    Ball.state = 0;
    BallMakeObject();
    Ball.shadow = GWObjCreate(MdlBallShadow);
    GWObjSetX(Ball.shadow, 0.0f);
    GWObjSetY(Ball.shadow, 0.35f);
    GWObjSetZ(Ball.shadow, 2.0f);
    Ball.vx = 0.2f;
    Ball.vy = 0.2f;
    Ball.vz = 0.2f;
    Ball.aimer = GWObjCreate(MdlAimer);
    GWObjSetX(Ball.aimer, kBallParkX);
    GWObjSetY(Ball.aimer, 0.35f);
    GWObjSetZ(Ball.aimer, 0.0f);
    GWObjRotateX(Ball.aimer, -90.0f);
    Ball.trailTimer = 0.0f;
    Ball.inPlay = 0;
}

static void ballFree(void)
{
    UtilRemoveClump(&Ball.object);
    UtilRemoveClump(&Ball.aimer);
    UtilRemoveClump(&Ball.shadow);
}

uint8_t BallOverlap1D(float a, float b, float low, float high)
{
    if (a < low && b < low)
        return 0;
    if (a > high && b > high)
        return 0;
    return 1;
}

// A float truncated toward zero and held to 0..2; NaN gives 0.
static int32_t zoneIndex(float value)
{
    if (!(value >= 0.0f))
        return 0;
    if (value >= 2.0f)
        return 2;
    return (int32_t)value;
}

uint8_t BallCourtZone(uint8_t player)
{
    const PlayerRecordType *p = &PlayerRecord[player];
    float xMax = CourtParams.xMax;
    float zMax = CourtParams.zMax;
    float column = std::trunc(p->pos[0] / ((xMax + 1.0f) / 2.0f)) + 1.0f;
    float row;
    if (p->pos[2] > 0.0f)
        row = std::trunc(((zMax + 1.0f) - p->pos[2]) / (zMax / 3.0f));
    else
        row = std::trunc((zMax + p->pos[2]) / (zMax / 3.0f));
    return (uint8_t)(zoneIndex(column) + 3 * zoneIndex(row) + 1);
}

void BallAddHold(uint8_t player, float seconds)
{
    (void)player;
    Ball.holdTimer += seconds;
    switch (Ball.state) {
    case 0: Ball.state = 1; break;
    case 3: Ball.state = 6; break;
    case 2: Ball.state = 5; break;
    case 7: Ball.state = 8; break;
    default: break;
    }
}

static void ballBounce(void)
{
    GWObjSetX(Ball.aimer, kBallParkX);
    Ball.vy = CourtParams.bounceSpeed;
    Ball.y = 0.0f;
    Ball.vx *= CourtParams.dampingX;
    Ball.vz *= CourtParams.dampingZ;
    SndCue(7, 0);
    Ball.bounceCount++;
    if (Ball.state == 3) {
        ItemSpawnFlyer(Ball.x, Ball.y, Ball.z, 0);
        Ball.state = 0;
    }
    if (Ball.state == 2) {
        ItemSpawnFlyer(Ball.x, Ball.y, Ball.z, 1);
        Ball.state = 0;
    }
    if (Ball.state == 7) {
        EffectSpawnCourtLines(Ball.x, Ball.y, Ball.z);
        Ball.state = 0;
        SndCue(40, 0);
    }
    if (Ball.bounceCount > 1) {
        // The double-bounce damage is always player 0's value.
        uint16_t damage = PlayerRecord[0].stats[2];
        for (uint8_t p = 0; p < 2; p++) {
            if ((Ball.z > 0.0f && PlayerScreenSide[p] == 0) || (Ball.z < 0.0f && PlayerScreenSide[p] == 1))
                HudEnergy(6, p, damage);
        }
    }
    Ball.lastEvent = 2;
    Ball.timeToLand = 2.0f * Ball.vy / CourtParams.gravity;
    Ball.landX = Ball.x + Ball.vx * Ball.timeToLand;
    Ball.landZ = Ball.z + Ball.vz * Ball.timeToLand;
    Ball.landVz = Ball.vz;
    EffectSpawnType8(Ball.x, Ball.y, Ball.z);
    if (Ball.state == 4)
        Ball.state = 0;
}

static void ballNet(void)
{
    bool crossed = (Ball.z < 0.0f && Ball.prevZ >= 0.0f) || (Ball.z > 0.0f && Ball.prevZ <= 0.0f);
    if (!crossed || !(std::fabs(Ball.x) < CourtParams.netHalfWidth) || Ball.netCooldown != 0)
        return;
    for (int i = 0; i < 4; i++) {
        if (!(Ball.y >= CourtParams.netBands[i][0] && Ball.y < CourtParams.netBands[i + 1][0]))
            continue;
        float zFactor = CourtParams.netBands[i][1];
        Ball.vz *= zFactor;
        if (zFactor < 0.0f)
            Ball.z = -(Ball.z * CourtParams.netRebound);
        Ball.vy *= CourtParams.netBands[i][2];
        Ball.netCooldown = 2;
        SndCue(5, 0);
        CourtNetWobble(1);
    }
}

// A flight time that is not a positive finite number would give infinite
// or undefined velocities; such a time becomes a tenth of a second.
static float flightTimeChecked(float t)
{
    if (!(t > 0.0f) || !std::isfinite(t))
        return 0.1f;
    return t;
}

static bool pressesBackward(uint8_t player, int8_t direction)
{
    if (player == 0)
        return direction == 6 || direction == 7 || direction == 8;
    return direction == 0 || direction == 1 || direction == 2;
}

// One racket's try at the ball: 1 when it hit.
static void ballRacket(uint8_t p)
{
    PlayerRecordType *s = &PlayerRecord[p];
    s->swingRequest = 0;
    const float *box = s->hitBox;
    if (!BallOverlap1D(Ball.prevX, Ball.x, s->pos[0] + box[0], s->pos[0] + box[1])
        || !BallOverlap1D(Ball.prevY, Ball.y, box[2], box[3])
        || !BallOverlap1D(Ball.prevZ, Ball.z, s->pos[2] + box[4], s->pos[2] + box[5])) {
        SndCue(26, 0);
        return;
    }
    int8_t direction = s->direction;
    if (direction < 0 || direction > 8)
        direction = 4;
    const PlayerRecordType *targets = &PlayerRecord[PlayerScreenSide[p] & 1];
    float tx = targets->shotTargets[direction][0];
    float tz = targets->shotTargets[direction][1];
    GWObjSetX(Ball.aimer, tx);
    GWObjSetY(Ball.aimer, 0.35f);
    GWObjSetZ(Ball.aimer, tz);
    GWObjRotateX(Ball.aimer, -90.0f);

    // The flight time is the striker's own, from its character's shot
    // factors. Its table, like the targets, is laid out for the end the
    // player starts at (player 0 at the positive-z end), while the target
    // comes from the table of the end it plays from now. After a change of
    // ends the direction is mirrored (8 - direction: the target tables are
    // each other's mirror in that way), so that a deep target gets a deep
    // shot's time and a short one a short shot's, with the striker's own
    // factors rather than the opponent's.
    uint8_t opponentZone = BallCourtZone((uint8_t)(p ^ 1));
    uint8_t strikerZone = BallCourtZone(p);
    int8_t timeDirection = (PlayerScreenSide[p] & 1) == p ? direction : (int8_t)(8 - direction);
    float t = s->flightTime[opponentZone - 1][strikerZone - 1][timeDirection];
    bool backward = pressesBackward(p, direction);
    if (s->shotPower > s->shotPowerBase && !backward) {
        t /= s->shotPower;
        if (Ball.state == 0)
            Ball.state = 4;
    } else {
        if (s->shotPower > s->shotPowerBase)
            t /= s->shotPowerBase;
        else
            t /= s->shotPower;
        if (Ball.state == 4)
            Ball.state = 0;
    }
    t = flightTimeChecked(t);

    float g = CourtParams.gravity;
    Ball.vy = (t - Ball.y / (t / 2.0f * g)) / 2.0f * g;
    Ball.vx = (tx - Ball.x) / t;
    Ball.vz = (tz - Ball.z) / t;
    Ball.landX = tx;
    Ball.landZ = tz;
    Ball.timeToLand = t;
    Ball.landVz = Ball.vz;
    Ball.lastEvent = 1;
    Ball.bounceCount = 0;
    SndCue((Ball.state == 2 || Ball.state == 3) ? 9 : 25, 0);
    EffectSpawnType7(Ball.x, Ball.y, Ball.z);
}

// Reflects one axis off the edges at -limit and +limit.
static void ballEdge(float *position, float *velocity, float limit)
{
    for (float edge : {limit, -limit}) {
        if (edge > 0.0f ? *position > edge : *position < edge) {
            *position = 2.0f * edge - *position;
            *velocity = -(*velocity * CourtParams.edgeRebound);
            SndCue(6, 0);
        }
    }
}

static void ballEdges(void)
{
    ballEdge(&Ball.x, &Ball.vx, CourtParams.xMax);
    ballEdge(&Ball.z, &Ball.vz, CourtParams.zMax);
}

static void ballUpdate(void)
{
    if (!Ball.inPlay) {
        Ball.x = kBallParkX;
        ballPlaceObjects();
        return;
    }
    Ball.powerTimer -= FrameTime;
    if (Ball.powerTimer < 0.0f)
        Ball.powerTimer = 0.0f;
    else
        Ball.state = 4;
    if (Ball.state == 4) {
        Ball.trailTimer += FrameTime;
        while (Ball.trailTimer > 0.03f) {
            Ball.trailTimer -= 0.03f;
            EffectSpawnType9(Ball.x, Ball.y, Ball.z);
        }
    }
    Ball.timeToLand -= FrameTime;
    if (Ball.holdTimer == 0.0f) {
        Ball.vy -= CourtParams.gravity * FrameTime;
        Ball.x += Ball.vx * FrameTime;
        Ball.y += Ball.vy * FrameTime;
        Ball.z += Ball.vz * FrameTime;
    }
    if (Ball.y < 0.0f)
        ballBounce();
    ballNet();
    if (Ball.netCooldown > 0)
        Ball.netCooldown--;
    for (uint8_t p = 0; p < 2; p++) {
        if (PlayerRecord[p].swingRequest == 1)
            ballRacket(p);
    }
    ballEdges();
    ballPlaceObjects();
}

void BallControl(uint8_t command)
{
    switch (command) {
    case 0: ballCreate(); break;
    case 1: ballFree(); break;
    case 2: ballUpdate(); break;
    default: break;
    }
}

void BallSetTimer(void)
{
    Ball.timeToLand = 10.0f;
}
