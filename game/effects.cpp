// The pool of effect objects and their per-type steps; see effects.h.

#include "effects.h"

#include <cmath>

#include "match.h"
#include "matchlater.h"

#include "cpu.h"
#include "grid.h"
#include "matchcam.h"
#include "playermoves.h"
#include "setpieces.h"

// Keeps the short-lived effects of a match in a fixed array whose slots are chained by index into
// a live list and a free list. A spawner takes a slot from the free head, gives it a visual and
// sets the fields its step reads. EffectUpdateAll then walks the live list and sends each slot to
// the step for its type, which moves it, animates it, may hit players, and finally releases the
// visual and frees the slot. Steps may spawn further effects while the walk is under way.
// EffectInit has to chain the slots before the first spawn.
EffectObject Effects[EFFECTSLOTS];
int32_t EffectLiveHead = -1, EffectLiveTail = -1, EffectFreeHead = -1, EffectFreeTail = -1;
// The slot freed last and the live slot that followed it then: the walk
// goes on from there when an object ends in its step.
static int32_t freedSlot = -1, freedNext = -1;

static const float Pi = 3.14159f;

// Chains the slots in index order, each to its neighbours, and puts them all on the free list. It
// destroys no visuals, so they must be released beforehand.
static void resetPool(bool keepHandles)
{
    for (int32_t i = 0; i < EFFECTSLOTS; i++) {
        EffectObject &e = Effects[i];
        int32_t handle = e.handle;
        e = EffectObject{};
        e.handle = keepHandles ? handle : -1;
        e.prev = i - 1;
        e.next = i + 1 < EFFECTSLOTS ? i + 1 : -1;
    }
    EffectFreeHead = 0;
    EffectFreeTail = EFFECTSLOTS - 1;
    EffectLiveHead = EffectLiveTail = -1;
}

void EffectInit(void)
{
    resetPool(false);
}

// Takes the free head and appends it to the live tail, so effects are stepped in the order they
// were spawned. Beyond the links, inUse and type, the fields still hold what the last use left
// there. Returns -1 when no slot is free.
int32_t EffectAlloc(uint8_t type)
{
    int32_t slot = EffectFreeHead;
    if (slot < 0)
        return -1;
    EffectObject &e = Effects[slot];
    EffectFreeHead = e.next;
    if (EffectFreeHead >= 0)
        Effects[EffectFreeHead].prev = -1;
    else
        EffectFreeTail = -1;
    e.inUse = 1;
    e.type = type;
    e.next = -1;
    e.prev = EffectLiveTail;
    if (EffectLiveTail >= 0)
        Effects[EffectLiveTail].next = slot;
    else
        EffectLiveHead = slot;
    EffectLiveTail = slot;
    return slot;
}

// Unlinks the slot and appends it to the free tail, so the slot freed longest ago is reused first.
// The visual is left alone and has to be released by the caller. A slot that is out of range or
// not in use is ignored, which makes a second call harmless.
void EffectFree(int32_t slot)
{
    if (slot < 0 || slot >= EFFECTSLOTS || Effects[slot].inUse != 1)
        return;
    EffectObject &e = Effects[slot];
    e.inUse = 0;
    e.type = 0;
    freedSlot = slot;
    // Saved before e.next is overwritten below, because EffectUpdateAll needs the old live
    // successor to go on.
    freedNext = e.next;
    if (e.prev >= 0)
        Effects[e.prev].next = e.next;
    else
        EffectLiveHead = e.next;
    if (e.next >= 0)
        Effects[e.next].prev = e.prev;
    else
        EffectLiveTail = e.prev;
    e.next = -1;
    e.prev = EffectFreeTail;
    if (EffectFreeTail >= 0)
        Effects[EffectFreeTail].next = slot;
    else
        EffectFreeHead = slot;
    EffectFreeTail = slot;
}

int32_t EffectLiveCount(void)
{
    int32_t n = 0;
    // The bound on n ends the count even if the links were to form a ring.
    for (int32_t i = EffectLiveHead; i >= 0 && n <= EFFECTSLOTS; i = Effects[i].next)
        n++;
    return n;
}

// Releases the slot's visual by its type.
static void releaseVisual(EffectObject &e)
{
    if (e.type == EFFECT_FLASH || e.type == EFFECT_LETTER) {
        GWSprId sprite = e.handle;
        GWSprRelease(&sprite);
    } else if (e.type == EFFECT_TEXT) {
        RwInt32 text = e.handle;
        TextDestroy(&text);
    } else {
        GWObjDestroy(e.handle);
    }
}

// Goes through the array and not the live list, so freeing cannot disturb the loop; type 0 marks a
// free slot.
void EffectFreeAll2(void)
{
    for (int32_t i = 0; i < EFFECTSLOTS; i++) {
        if (Effects[i].type == 0)
            continue;
        // Must come before EffectFree, which clears the type that decides how the handle is
        // released.
        releaseVisual(Effects[i]);
        EffectFree(i);
    }
}

void EffectFreeAll(void)
{
    // The visuals go first; the reset then restores index order and clears every field but the
    // handles.
    EffectFreeAll2();
    resetPool(true);
}

// ---- Visuals ---------------------------------------------------------------

static void place(EffectObject &e)
{
    GWObjSetX(e.handle, e.pos[0]);
    GWObjSetY(e.handle, e.pos[1]);
    GWObjSetZ(e.handle, e.pos[2]);
}

// Replaces the slot's object by a new one of `model` placed at pos.
static void remodel(EffectObject &e, GWModelId model)
{
    GWObjDestroy(e.handle);
    e.handle = GWObjCreate(model);
    place(e);
}

// A slot of `type` at (x, y, z) with the model's object turned by
// `rotateX` about X; -1 when the pool is full.
static int32_t spawnModel(uint8_t type, float x, float y, float z, GWModelId model, float rotateX)
{
    // The slot is taken before the object is created, so a full pool leaves no object behind
    // without an owner.
    int32_t slot = EffectAlloc(type);
    if (slot < 0)
        return -1;
    EffectObject &e = Effects[slot];
    e.pos[0] = x;
    e.pos[1] = y;
    e.pos[2] = z;
    e.age = 0;
    e.frame = 0;
    e.handle = GWObjCreate(model);
    place(e);
    GWObjRotateX(e.handle, rotateX);
    return slot;
}

// spawnModel with a velocity and the type's parameter byte.
static int32_t spawnMoving(uint8_t type, const float pos[3], const float vel[3], GWModelId model, float rotateX,
                           uint8_t param)
{
    int32_t slot = spawnModel(type, pos[0], pos[1], pos[2], model, rotateX);
    if (slot < 0)
        return -1;
    for (int i = 0; i < 3; i++)
        Effects[slot].vel[i] = vel[i];
    Effects[slot].param = param;
    return slot;
}

// ---- Spawners --------------------------------------------------------------

void EffectSpawnClump(float x, float y, float z)
{
    MatchCallLogAdd("EffectSpawnClump", x, y, z, 0, nullptr);
    spawnModel(EFFECT_PUFF, x, y, z, MdlPuff[0], 0);
}

void EffectSpawnMoving(float x, float y, float z, float vx, float vy, float vz)
{
    const float pos[3] = {x, y, z}, vel[3] = {vx, vy, vz};
    spawnMoving(EFFECT_MOVING, pos, vel, MdlPuff[0], 0, 0);
}

void EffectSpawnSpecial(float x, float y, float z)
{
    MatchCallLogAdd("EffectSpawnSpecial", x, y, z, 0, nullptr);
    static const float pieceVel[16][2] = {{20, 20},  {15, 25},   {0, 30},    {-15, 25}, {-20, 20},  {-25, 15},
                                          {-30, 0},  {-25, -15}, {-20, -20}, {-15, -25}, {0, -30},  {15, -25},
                                          {20, -20}, {25, -15},  {30, 0},    {25, 15}};
    // The camera effect and the sound come even when the pool is full; the net wobble and the
    // pieces need the slot.
    MatchCamSetEffect(4);
    SndCue(8, 0);
    if (spawnModel(EFFECT_SPECIAL, x, y, z, MdlSpecialBurst[0], 0) < 0)
        return;
    CourtNetWobble(1);
    // The side tells stepPiece which half a piece must stay in; a burst at exactly z = 0 counts as
    // side 1.
    uint8_t side = z > 0 ? 0 : 1;
    for (const auto &v : pieceVel)
        EffectSpawnSpecialPiece(x, y, z, v[0], 0, v[1], side);
}

void EffectSpawnSpecialPiece(float x, float y, float z, float vx100, float vy100, float vz100, uint8_t side)
{
    // Speeds arrive in hundredths, so 25 becomes 0.25, and the piece starts 1 above the given
    // height.
    const float pos[3] = {x, y + 1, z}, vel[3] = {vx100 / 100, vy100 / 100, vz100 / 100};
    int32_t slot = spawnMoving(EFFECT_PIECE, pos, vel, MdlSpecialRing[0], 0, 0);
    if (slot >= 0)
        Effects[slot].side = side;
}

void EffectSpawnHoming(float x, float y, float z, uint8_t player, uint8_t variant)
{
    // A variant of 9 or more gets no model, but the slot still homes in and gives its energy.
    GWModelId model = variant < 9 ? MdlPowerUps[variant] : -1;
    int32_t slot = spawnModel(EFFECT_HOMING, x, y, z, model, -45);
    if (slot < 0)
        return;
    Effects[slot].side = player;
    Effects[slot].param = variant;
}

void EffectSpawnType7(float x, float y, float z)
{
    MatchCallLogAdd("EffectSpawnType7", x, y, z, 0, nullptr);
    spawnModel(EFFECT_WHACK, x, y, z, MdlWhack, -45);
}

void EffectSpawnType8(float x, float y, float z)
{
    MatchCallLogAdd("EffectSpawnType8", x, y, z, 0, nullptr);
    spawnModel(EFFECT_BALLHIT, x, y, z, MdlBallHit, -90);
}

void EffectSpawnType9(float x, float y, float z)
{
    MatchCallLogAdd("EffectSpawnType9", x, y, z, 0, nullptr);
    spawnModel(EFFECT_SPARK, x, y, z, MdlBallSpark[0], -45);
}

void EffectSpawnType10(float x, float y, float z)
{
    spawnModel(EFFECT_FLASHA, x, y, z, MdlFlashA[0], -45);
}

void EffectSpawnType13(float x, float y, float z)
{
    spawnModel(EFFECT_FLASHB, x, y, z, MdlFlashB[0], -90);
}

void EffectSpawnFlash(void)
{
    int32_t slot = EffectAlloc(EFFECT_FLASH);
    if (slot < 0)
        return;
    EffectObject &e = Effects[slot];
    e.age = 0;
    e.frame = 0;
    e.handle = GWSprCreate(TexWhite, -0.1f, -0.1f, 1.2f, 1.2f, 1, 1, 0);
    // The 0.5 is also the limit step() sets for this type, so the slot goes when the fade is done.
    GWSprFade(e.handle, 255, 255, 255, 180, 255, 255, 255, 0, 0.5f);
    GWSprStopResize(e.handle);
}

void EffectSpawnBonusWord(void)
{
    MatchCallLogAdd("EffectSpawnBonusWord", 0, 0, 0, 0, nullptr);
    static const uint8_t letters[5] = {66, 79, 78, 85, 83};
    for (int i = 0; i < 5; i++) {
        int32_t slot = EffectAlloc(EFFECT_LETTER);
        // With a full pool the remaining letters are left out, while those already made stay.
        if (slot < 0)
            return;
        EffectObject &e = Effects[slot];
        e.age = 0;
        e.frame = 0;
        e.handle = GWSprCreate(TextFontTexture, 0.142f + 0.162f * (float)i, 0.5f, 0.5f, 0.5f, 1, 2, 1);
        // A letter without a sprite keeps its slot, which stepTimed frees after the usual 1.5
        // seconds.
        if (e.handle < 0)
            continue;
        GWSprFade(e.handle, 70, 70, 255, 255, 70, 70, 255, 0, 1.5f);
        GWSprResizeTo(e.handle, 0, 0, 0.6f, 0.6f, 1.5f);
        TextSetGlyph(e.handle, letters[i]);
    }
}

void EffectSpawnText(const char *text, float fadeIn, float hold, float fadeOut, uint8_t colour)
{
    MatchCallLogAdd("EffectSpawnText", fadeIn, hold, fadeOut, colour, text);
    int32_t slot = EffectAlloc(EFFECT_TEXT);
    if (slot < 0)
        return;
    EffectObject &e = Effects[slot];
    // Here age counts down, unlike in the other types. The hold starts together with the fade-in
    // and so includes it: with hold 2 and fadeOut 0.5 the fade-out begins after 2 seconds, and the
    // text goes about 0.6 seconds later.
    e.age = hold;
    e.frame = 0;
    e.param = colour;
    e.fadeOut = fadeOut;
    e.handle = TextCreate(text, 0.08f, 0.8f, 0.5f, 0.5f, 0, 1, colour, 1, 1);
    TextFadeColour(e.handle, 10, colour, fadeIn);
    TextPulse(e.handle, 0, 1.0f, fadeIn);
}

void EffectSpawnBallistic(float x, float y, float z, float tx, float ty, float tz, float seconds)
{
    MatchCallLogAdd("EffectSpawnBallistic", tx, tz, seconds, (int32_t)x, nullptr);
    (void)ty;
    int32_t slot = spawnModel(EFFECT_BALLISTIC, x, y, z, MdlBall[3], -45);
    if (slot < 0)
        return;
    EffectObject &e = Effects[slot];
    float g = CourtParams.gravity;
    // The horizontal speeds cover the distance to the target in `seconds`, which therefore must
    // not be 0.
    e.vel[0] = (tx - x) / seconds;
    // With gravity 160 and `seconds` 1 this gives 40, which gravity uses up in a quarter of a
    // second. The flight ends when the height falls below 0, not when `seconds` have passed.
    e.vel[1] = g / 2 * (seconds / 2);
    e.vel[2] = (tz - z) / seconds;
}

// A row of pieces from (x, y, z) that reach `reach` along the axis in the
// direction `sign`.
static void layRow(float x, float y, float z, float reach, uint8_t axis, float sign)
{
    // One piece for each started stretch of 7, each aimed 7 short of the one before, and all
    // arriving together after 0.4 seconds. A reach of 20 gives 3 pieces for the distances 20, 13
    // and 6, at speeds 50, 32.5 and 15. A negative reach gives none.
    float count = std::floor(reach / 7) + 1;
    for (int i = 0; (float)i < count; i++) {
        float speed = sign * (reach - 7 * (float)i) / 0.4f;
        if (axis == 0)
            EffectSpawnLinePiece(x, y, z, speed, 0, 0, 0, 0.4f);
        else
            EffectSpawnLinePiece(x, y, z, 0, 0, speed, 1, 0.4f);
    }
}

void EffectSpawnCourtLines(float x, float y, float z)
{
    MatchCallLogAdd("EffectSpawnCourtLines", x, y, z, 0, nullptr);
    spawnModel(EFFECT_LINES, x, y, z, MdlCourtSpin[0], 0);
    const CourtParamsType &c = CourtParams;
    // Sideways the rows run 2 past the court limits; lengthwise they stay in their own half and
    // stop 2 short of the net. From z = -20 with zMin -48 the reaches are 18 towards the net and
    // 28 away from it.
    layRow(x, y, z, c.xMax + 2 - x, 0, 1);
    layRow(x, y, z, x - (c.xMin - 2), 0, -1);
    layRow(x, y, z, z < 0 ? -2 - z : c.zMax - z, 1, 1);
    layRow(x, y, z, z < 0 ? z - c.zMin : z - 2, 1, -1);
}

void EffectSpawnLinePiece(float x, float y, float z, float vx, float vy, float vz, uint8_t axis, float delay)
{
    const float pos[3] = {x, y, z}, vel[3] = {vx, vy, vz};
    int32_t slot = spawnMoving(EFFECT_LINEPIECE, pos, vel, MdlCourtPiece[0], 0, axis);
    if (slot < 0)
        return;
    EffectObject &e = Effects[slot];
    // The time in flight; once it is used up, stepLinePiece stops the piece and starts its
    // animation.
    e.life = delay;
    e.phase = 0;
    if (axis == 1)
        GWObjRotateY(e.handle, 90);
}

// The limits match the three model tables; any other kind or index gives -1, no model.
static GWModelId thrownModel(uint8_t kind, uint8_t index)
{
    if (kind == 1 && index < 9)
        return MdlPowerUps[index];
    if (kind == 2 && index < 5)
        return MdlPowerUps2[index];
    if (kind == 3 && index < 14)
        return MdlItems[index];
    return -1;
}

void EffectSpawnThrown(float x, float y, float z, float vx, float vy, float vz, uint8_t kind, uint8_t index)
{
    MatchCallLogAdd("EffectSpawnThrown", vx, vy, vz, kind * 256 + index, nullptr);
    const float pos[3] = {x, y, z}, vel[3] = {vx, vy, vz};
    // Packs both values into one byte, the kind in the low four bits: kind 3 with index 13 gives
    // 211. stepThrown takes them apart again on landing, so each must stay below 16.
    spawnMoving(EFFECT_THROWN, pos, vel, thrownModel(kind, index), -45, (uint8_t)(index * 16 + kind));
}

void EffectSpawnProjectile(float x, float y, float z, float vx, float vy, float vz, uint8_t player,
                           float lifetime, float heading)
{
    if (player > 1)
        return;
    const float pos[3] = {x, y, z}, vel[3] = {vx, vy, vz};
    int32_t slot = spawnMoving(EFFECT_PROJECTILE, pos, vel, PlayerRecord[player].specialModel, 0, player);
    if (slot < 0)
        return;
    EffectObject &e = Effects[slot];
    e.life = lifetime;
    e.phase = 0;
    uint8_t pattern = PlayerRecord[player].specialPattern;
    if (pattern >= 10 && pattern <= 13) {
        // These patterns steer by limited turns from their present angle, so they have to start
        // out facing along the heading.
        e.angle[1] = heading;
        for (int i = 0; i < 3; i++)
            e.prevAngle[i] = e.angle[i];
    }
}

void EffectSpawnTrail(uint8_t player, float x, float y, float z, float vx, float vy, float vz)
{
    if (player > 1)
        return;
    const float pos[3] = {x, y, z}, vel[3] = {vx, vy, vz};
    spawnMoving(EFFECT_TRAIL, pos, vel, PlayerRecord[player].trailModels[0], 0, player);
}

void EffectSpawnImpact(uint8_t player, float x, float y, float z)
{
    if (player > 1)
        return;
    int32_t slot = spawnModel(EFFECT_IMPACT, x, y, z, PlayerRecord[player].impactModels[0], 0);
    if (slot >= 0)
        Effects[slot].param = player;
}

// ---- Steps -------------------------------------------------------------------

// Destroys the slot's object and frees the slot.
static void end(int32_t slot)
{
    // Suits model objects only; the steps of sprites and texts release their handles themselves.
    GWObjDestroy(Effects[slot].handle);
    EffectFree(slot);
}

static float rateClock(void)
{
    // Seconds per frame by the rate, with 0 for a rate that is not positive, which avoids a
    // division by zero. Some steps use this clock and others FrameTime, even within one effect.
    return FrameRate > 0 ? 1.0f / FrameRate : 0.0f;
}

static GWModelId flipbookModel(const EffectObject &e, uint8_t frame)
{
    // For trails and impacts param is the owning player; a value above 1 gives no model instead of
    // a read past the two records.
    const PlayerRecordType *owner = e.param < 2 ? &PlayerRecord[e.param] : nullptr;
    switch (e.type) {
    case EFFECT_PUFF:
    case EFFECT_MOVING: return MdlPuff[frame];
    case EFFECT_SPECIAL: return MdlSpecialBurst[frame];
    case EFFECT_PIECE: return MdlSpecialRing[frame];
    case EFFECT_SPARK: return MdlBallSpark[frame];
    case EFFECT_FLASHA: return MdlFlashA[frame];
    // Two models alternate over the 16 frames of this type.
    case EFFECT_FLASHB: return MdlFlashB[frame % 2];
    case EFFECT_TRAIL: return owner ? owner->trailModels[frame] : -1;
    case EFFECT_IMPACT: return owner ? owner->impactModels[frame] : -1;
    default: return -1;
    }
}

static void stepFlipbook(int32_t slot)
{
    EffectObject &e = Effects[slot];
    float interval, clock = rateClock();
    uint8_t frames;
    switch (e.type) {
    case EFFECT_PUFF: interval = 0.05f, frames = 8; break;
    case EFFECT_MOVING: interval = 0.1f, frames = 8; break;
    case EFFECT_SPECIAL:
    case EFFECT_PIECE:
    case EFFECT_FLASHB: interval = 0.03f, frames = 16; break;
    case EFFECT_SPARK: interval = 0.05f, frames = 4; break;
    case EFFECT_FLASHA: interval = 0.03f, frames = 4; break;
    case EFFECT_TRAIL: interval = 0.1f, frames = 8, clock = FrameTime; break;
    default: interval = 0.04f, frames = 8, clock = FrameTime; break;  // impact
    }
    e.age += clock;
    if (e.age > interval) {
        // Keeps the remainder, so the pace does not drift, but at most one frame passes per step.
        e.age -= interval;
        e.frame = (uint8_t)((e.frame + 1) % frames);
        // Coming back to frame 0 means the series is over: a puff goes from frame 7 to 0 and ends
        // after about 8 * 0.05 = 0.4 seconds. The return matters because the slot is no longer
        // this effect's.
        if (e.frame == 0) {
            end(slot);
            return;
        }
        if (e.type == EFFECT_PUFF)
            e.pos[1] += 10 * FrameTime;
        remodel(e, flipbookModel(e, e.frame));
        if (e.type == EFFECT_FLASHB)
            GWObjRotateX(e.handle, -90);
    }
    // These two rest at their spawn point through frame 0 and move from frame 1 on.
    if ((e.type == EFFECT_MOVING || e.type == EFFECT_TRAIL) && e.frame != 0) {
        for (int i = 0; i < 3; i++)
            e.pos[i] += e.vel[i] * FrameTime;
        place(e);
    }
}

// 1 when the point lies within `halfX` and `halfZ` of the player (strict).
static bool near(uint8_t player, float x, float z, float halfX, float halfZ)
{
    // Height plays no part here; callers that care about it test it themselves.
    return std::fabs(x - PlayerRecord[player].pos[0]) < halfX && std::fabs(z - PlayerRecord[player].pos[2]) < halfZ;
}

static void hitPlayer(uint8_t player, uint16_t damage)
{
    PlayerHitReact(player);
    HudEnergy(6, player, damage);
}

static void stepPiece(int32_t slot)
{
    EffectObject &e = Effects[slot];
    const CourtParamsType &c = CourtParams;
    CpuHeatAdd(e.pos[0], e.pos[2], 250);
    // A piece moves along an axis only while inside the court on that axis, so it comes to rest at
    // the edge. The clamps to 0.4 and -0.4 keep it from crossing the net.
    if (c.zMin < e.pos[2] && e.pos[2] < c.zMax) {
        e.pos[2] += e.vel[2] * rateClock();
        if (e.side == 0 && e.pos[2] < 0.4f)
            e.pos[2] = 0.4f;
        if (e.side == 1 && e.pos[2] > -0.4f)
            e.pos[2] = -0.4f;
    }
    if (c.xMin < e.pos[0] && e.pos[0] < c.xMax)
        e.pos[0] += e.vel[0] * rateClock();
    place(e);
    if (MatchFlags & 0x4000) {
        bool hit = false;
        // Both players are tested before the piece ends, so one piece can hit both in the same
        // step.
        for (uint8_t p = 0; p < 2; p++) {
            if (near(p, e.pos[0], e.pos[2], 4, 4)) {
                hitPlayer(p, 1);
                hit = true;
            }
        }
        if (hit) {
            end(slot);
            return;
        }
    }
    // Has to stay last, since it may free the slot.
    stepFlipbook(slot);
}

static void stepHoming(int32_t slot)
{
    EffectObject &e = Effects[slot];
    uint8_t p = e.side < 2 ? e.side : 1;
    const PlayerRecordType &player = PlayerRecord[p];
    float step = 30 * rateClock();
    if (e.type == EFFECT_HOMING) {
        // Each axis closes in by a fixed step on its own, so the object swings about the player's
        // position by up to one step and does not settle on it.
        e.pos[0] += e.pos[0] < player.pos[0] ? step : -step;
        e.pos[2] += e.pos[2] < player.pos[2] ? step : -step;
        GWObjSetX(e.handle, e.pos[0]);
        GWObjSetZ(e.handle, e.pos[2]);
        GWObjRotateX(e.handle, -45);
        if (near(p, e.pos[0], e.pos[2], 2, 2)) {
            // From the next step on the object takes the second half of this function and flies
            // off.
            e.type = EFFECT_HOMED;
            float edge = p == 0 ? -30.0f : 30.0f;
            // Reaches the edge on the player's own side in a quarter of a second: player 0 at x =
            // 10 gives (-30 - 10) / 0.25 = -160.
            e.vel[0] = (edge - player.pos[0]) / 0.25f;
            e.vel[1] = 200;
            e.vel[2] = 0;
            SndCue(14, 0);
        }
        return;
    }
    for (int i = 0; i < 3; i++)
        e.pos[i] += e.vel[i] * rateClock();
    place(e);
    GWObjRotateX(e.handle, -45);
    // The energy is credited only once the object has risen past 40, not when it reaches the
    // player.
    if (e.pos[1] > 40) {
        end(slot);
        HudEnergy(7, p, CourtParams.pickupEnergy);
    }
}

static void stepText(int32_t slot)
{
    EffectObject &e = Effects[slot];
    e.age -= FrameTime;
    if (e.age >= 0)
        return;
    // Frame 0 is the hold and frame 1 the fade-out. The extra 0.1 second keeps the text alive
    // until its fade has finished.
    if (e.frame == 0) {
        TextFadeColour(e.handle, e.param, 10, e.fadeOut);
        TextPulse(e.handle, 1.0f, 10.0f, e.fadeOut);
        e.frame = 1;
        e.age = e.fadeOut + 0.1f;
        return;
    }
    RwInt32 text = e.handle;
    TextDestroy(&text);
    e.handle = text;
    // Not end(), which would destroy the handle as a model object.
    EffectFree(slot);
}

static void stepBallistic(int32_t slot)
{
    EffectObject &e = Effects[slot];
    e.vel[1] -= CourtParams.gravity * rateClock();
    for (int i = 0; i < 3; i++)
        e.pos[i] += e.vel[i] * FrameTime;
    place(e);
    CpuHeatAdd(e.pos[0], e.pos[2], 250);
    // While it rises below height 50 it leaves a puff about every 0.05 seconds.
    if (e.vel[1] > 0 && e.pos[1] < 50) {
        e.age += FrameTime;
        if (e.age > 0.05f) {
            e.age = 0;
            EffectSpawnClump(e.pos[0], e.pos[1], e.pos[2]);
        }
    }
    if (e.pos[1] < 0) {
        e.pos[1] = 0;
        // Copied before the slot is freed, because EffectSpawnSpecial may take this very slot for
        // one of its effects.
        float x = e.pos[0], y = e.pos[1], z = e.pos[2];
        end(slot);
        EffectSpawnSpecial(x, y, z);
    }
}

static void stepLines(int32_t slot)
{
    EffectObject &e = Effects[slot];
    e.age += FrameTime;
    GWObjRotateY(e.handle, e.age * 360);
    if (e.age > 0.1f) {
        e.age -= 0.1f;
        e.frame++;
        // Tested before remodel, so the model table is read only up to index 11.
        if (e.frame >= 12) {
            end(slot);
            return;
        }
        remodel(e, MdlCourtSpin[e.frame]);
    }
}

static void stepLinePiece(int32_t slot)
{
    EffectObject &e = Effects[slot];
    // param 1 means the piece runs along z, component 2 of the vectors; otherwise it runs along x.
    uint8_t axis = e.param == 1 ? 2 : 0;
    // Bit 0 flips on every step and decides the half turn below, so the piece flickers. Bit 1 is
    // set once, when the flight time is over.
    e.phase ^= 1;
    if (!(e.phase & 2)) {
        e.life -= FrameTime;
        if (e.life < 0) {
            e.phase |= 2;
            e.age = 0;
        }
        e.age += FrameTime;
        e.pos[axis] += e.vel[axis] * FrameTime;
    }
    // Not an else: the step that ends the flight already starts the animation.
    if (e.phase & 2) {
        e.age += FrameTime;
        if (e.age > 0.01f) {
            e.age -= 0.01f;
            e.frame++;
            if (e.frame < 10) {
                GWObjDestroy(e.handle);
                e.handle = GWObjCreate(MdlCourtPiece[e.frame]);
            }
        }
    }
    // The piece does not end on a hit, unlike in stepPiece, so a player costs 1 for each step
    // spent within reach.
    for (uint8_t p = 0; p < 2; p++)
        if (near(p, e.pos[0], e.pos[2], 4, 4))
            hitPlayer(p, 1);
    place(e);
    if (e.param == 1)
        GWObjRotateY(e.handle, 90);
    if (e.phase & 1)
        GWObjRotateY(e.handle, 180);
    if (e.frame >= 10) {
        e.frame = 0;
        end(slot);
    }
}

static void stepThrown(int32_t slot)
{
    EffectObject &e = Effects[slot];
    // Falls by bonusValues[1], not by the court's gravity.
    e.vel[1] -= CourtParams.bonusValues[1] * FrameTime;
    for (int i = 0; i < 3; i++)
        e.pos[i] += e.vel[i] * FrameTime;
    place(e);
    // Tilts the object by its direction from the camera in the y and z plane, worked out anew each
    // step as both move.
    e.angle[0] = 180 - UtilHeading(MatchCam.y, e.pos[1], MatchCam.z, e.pos[2]);
    GWObjRotateX(e.handle, e.angle[0]);
    if (e.pos[1] <= 0) {
        float x = e.pos[0], z = e.pos[2];
        // Undoes the packing of EffectSpawnThrown: 211 gives kind 3 and index 13.
        uint8_t kind = e.param & 15, index = e.param >> 4;
        end(slot);
        int32_t column = GridColumnOfX(x), row = GridRowOfZ(z);
        // Checked before the casts, which would otherwise wrap a cell off the grid onto a valid
        // one.
        if (column >= 0 && column <= 255 && row >= 0 && row <= 255)
            GridPlace((uint8_t)column, (uint8_t)row, kind, index);
    }
}

static void stepProjectile(int32_t slot)
{
    EffectObject &e = Effects[slot];
    uint8_t owner = e.param < 2 ? e.param : 1, opponent = (uint8_t)(1 - owner);
    const PlayerRecordType &me = PlayerRecord[owner], &them = PlayerRecord[opponent];
    const CourtParamsType &c = CourtParams;
    float h = me.specialHeight, s = me.specialSpeed, r = me.specialTurnRate, o = me.specialTrailOffset;
    uint16_t w = (uint16_t)(3 * me.cpuWeights[6]);
    uint8_t pattern = me.specialPattern;
    for (int i = 0; i < 3; i++)
        e.prevAngle[i] = e.angle[i];
    e.life -= FrameTime;
    for (int i = 0; i < 3; i++)
        e.pos[i] += e.vel[i] * FrameTime;
    // Adds heat along the line of flight, from 0.15 seconds behind to 0.6 seconds ahead. With a
    // speed of 20 that is from 3 units behind to 12 ahead.
    for (float k : {-0.15f, 0.0f, 0.15f, 0.3f, 0.45f, 0.6f})
        CpuHeatAdd(e.pos[0] + k * e.vel[0], e.pos[2] + k * e.vel[2], w);
    float lift = 0;
    float &x = e.pos[0], &y = e.pos[1], &z = e.pos[2];
    const float *v = e.vel;
    switch (pattern) {
    case 0:
        // Rolls without slipping, with h as the radius: with h = 2 a way of 12.57, the
        // circumference, makes one full turn.
        e.angle[0] += v[2] * FrameTime * 360 / (h * 6.2831f);
        e.angle[1] = v[2] < 0 ? 180.0f : 0.0f;
        if (std::fabs(z) < h) {
            lift = std::sin(std::fabs(z) / h * Pi) * c.netBands[4][0];
            CourtNetWobble(1);
        }
        break;
    case 2:
        e.angle[2] += 720 * FrameTime;
        e.angle[0] = 0;
        e.angle[1] = v[2] < 0 ? 180.0f : 0.0f;
        if (std::fabs(z) < h)
            CourtNetWobble(1);
        // Going on into the next case adds the spin a second time, 1440 degrees a second in all,
        // and replaces angle[1].
        [[fallthrough]];
    case 1:
    case 3:
    case 4:
        e.angle[2] += 720 * FrameTime;
        // atan covers only -90 to 90 degrees, so flight towards negative z adds 180: a velocity of
        // 10 in x and -10 in z gives -45 + 180 = 135.
        e.angle[1] = std::atan(v[0] / v[2]) * 180 / Pi + (v[2] < 0 ? 180.0f : 0.0f);
        break;
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
        e.angle[1] += 720 * FrameTime;
        e.angle[2] = std::atan(v[1] / v[0]) * 180 / Pi;
        break;
    case 10:
    case 11:
    case 12:
    case 13: {
        e.angle[2] += 180 * FrameTime;
        e.angle[1] = UtilHeading(x, them.pos[0], z, them.pos[2]);
        // The change asked for, in degrees per second, is held to specialTurnRate. With a rate of
        // 90 at 60 frames a second the projectile turns by at most 1.5 degrees a step.
        float turn = (e.angle[1] - e.prevAngle[1]) * FrameRate;
        if (turn > r)
            e.angle[1] = e.prevAngle[1] + r / FrameRate;
        else if (turn < -r)
            e.angle[1] = e.prevAngle[1] - r / FrameRate;
        float heading = e.angle[1] * Pi / 180;
        x += std::sin(heading) * FrameTime * s;
        z += std::cos(heading) * FrameTime * s;
        break;
    }
    default: break;
    }
    GWObjSetX(e.handle, x);
    // The lift raises only the drawn object; the tests below use the plain height.
    GWObjSetY(e.handle, y + lift);
    GWObjSetZ(e.handle, z);
    GWObjRotateX(e.handle, e.angle[0]);
    GWObjRotateY(e.handle, e.angle[1]);
    GWObjRotateZ(e.handle, e.angle[2]);
    bool ended = false;
    // A hit needs the opponent within the owner's reach and the projectile's underside below the
    // top of the opponent's forehand box.
    if (near(opponent, x, z, me.specialHitHalfX, me.specialHitHalfZ) && y - h < them.forehandBox[0][3]) {
        ended = true;
        hitPlayer(opponent, me.stats[6]);
    } else if (z > c.zMax || z < c.zMin || x > c.xMax || x < c.xMin || y - h < 0 || e.life <= 0) {
        ended = true;
    }
    // The trail and the impact read this step's values after the slot is gone.
    EffectObject last = e;
    if (ended) {
        end(slot);
        EffectSpawnImpact(owner, last.pos[0], last.pos[1], last.pos[2]);
    }
    last.age += FrameTime;
    // Written back only while the slot is still this projectile's; after end() the new impact may
    // already occupy it.
    if (!ended)
        e.age = last.age;
    if (last.age > 0.1f) {
        if (!ended)
            e.age = 0;
        float heading = last.angle[1] * Pi / 180;
        // Patterns 5 to 9 leave the trail above the projectile, the others leave it behind along
        // the heading. Either way it drifts at a quarter of the speed.
        if (pattern >= 5 && pattern <= 9)
            EffectSpawnTrail(owner, last.pos[0], last.pos[1] + o, last.pos[2], last.vel[0] / 4, last.vel[1] / 4,
                             last.vel[2] / 4);
        else
            EffectSpawnTrail(owner, last.pos[0] - std::sin(heading) * o, last.pos[1] + lift,
                             last.pos[2] - std::cos(heading) * o, last.vel[0] / 4, last.vel[1] / 4,
                             last.vel[2] / 4);
    }
}

static void stepTimed(int32_t slot, float limit)
{
    EffectObject &e = Effects[slot];
    e.age += rateClock();
    if (e.age <= limit)
        return;
    if (e.type == EFFECT_FLASH || e.type == EFFECT_LETTER) {
        GWSprId sprite = e.handle;
        GWSprRelease(&sprite);
        // The handle as GWSprRelease left it goes back into the slot, as stepText does with its
        // text.
        e.handle = sprite;
        EffectFree(slot);
    } else {
        end(slot);
    }
}

// The slot may be free or reused when this returns, so the caller must not take it for the same
// effect.
static void step(int32_t slot)
{
    switch (Effects[slot].type) {
    case EFFECT_PUFF:
    case EFFECT_MOVING:
    case EFFECT_SPECIAL:
    case EFFECT_SPARK:
    case EFFECT_FLASHA:
    case EFFECT_FLASHB:
    case EFFECT_TRAIL:
    case EFFECT_IMPACT: stepFlipbook(slot); break;
    case EFFECT_PIECE: stepPiece(slot); break;
    case EFFECT_HOMING:
    case EFFECT_HOMED: stepHoming(slot); break;
    case EFFECT_WHACK:
    case EFFECT_BALLHIT: stepTimed(slot, 0.15f); break;
    case EFFECT_FLASH: stepTimed(slot, 0.5f); break;
    case EFFECT_LETTER: stepTimed(slot, 1.5f); break;
    case EFFECT_TEXT: stepText(slot); break;
    case EFFECT_BALLISTIC: stepBallistic(slot); break;
    case EFFECT_LINES: stepLines(slot); break;
    case EFFECT_LINEPIECE: stepLinePiece(slot); break;
    case EFFECT_THROWN: stepThrown(slot); break;
    case EFFECT_PROJECTILE: stepProjectile(slot); break;
    default: break;
    }
}

void EffectUpdateAll(void)
{
    int32_t slot = EffectLiveHead;
    while (slot >= 0) {
        // Cleared before each step, so a slot freed earlier is not mistaken for this one. New
        // effects join the live tail and are reached in the same walk, unless the last live slot
        // ended before they were added.
        freedSlot = -1;
        step(slot);
        // An object that ended may have had its slot handed out again in
        // its own step (to the live tail): the walk goes on where it was.
        slot = freedSlot == slot ? freedNext : Effects[slot].next;
    }
}
