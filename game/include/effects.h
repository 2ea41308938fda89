// The match's short-lived objects: puffs, bursts and their pieces, homing
// pickups, hit marks, texts, the BONUS letters, shots, court lines, thrown
// pickups, special-shot projectiles with their trails and impacts. One
// pool of typed records, stepped once a frame in spawn order.
#pragma once

#include <cstdint>

#include "gwcore.h"

#define EFFECTSLOTS 50

enum EffectType : uint8_t {
    EFFECT_PUFF = 1,
    EFFECT_MOVING = 2,
    EFFECT_SPECIAL = 3,
    EFFECT_PIECE = 4,
    EFFECT_HOMING = 5,
    EFFECT_HOMED = 6,
    EFFECT_WHACK = 7,
    EFFECT_BALLHIT = 8,
    EFFECT_SPARK = 9,
    EFFECT_FLASHA = 10,
    EFFECT_FLASH = 12,
    EFFECT_FLASHB = 13,
    EFFECT_LETTER = 14,
    EFFECT_TEXT = 15,
    EFFECT_BALLISTIC = 16,
    EFFECT_LINES = 17,
    EFFECT_LINEPIECE = 18,
    EFFECT_THROWN = 19,
    EFFECT_PROJECTILE = 20,
    EFFECT_TRAIL = 21,
    EFFECT_IMPACT = 22
};

typedef struct EffectObject {
    uint32_t inUse;
    int32_t next;
    int32_t prev;
    int32_t handle;       // object, sprite (12, 14) or text (15); -1 none
    float age;
    float pos[3];
    float angle[3];
    float prevAngle[3];
    float vel[3];
    float life;
    float fadeOut;
    uint8_t side;
    uint8_t param;
    uint8_t phase;
    uint8_t frame;
    uint8_t type;
} EffectObject;

extern EffectObject Effects[EFFECTSLOTS];
extern int32_t EffectLiveHead, EffectLiveTail, EffectFreeHead, EffectFreeTail;

void EffectInit(void);
// A free slot made live at the live tail, or -1.
int32_t EffectAlloc(uint8_t type);
void EffectFree(int32_t slot);
void EffectFreeAll(void);
void EffectFreeAll2(void);
void EffectUpdateAll(void);
// Live objects, walking the live list.
int32_t EffectLiveCount(void);

void EffectSpawnClump(float x, float y, float z);
void EffectSpawnMoving(float x, float y, float z, float vx, float vy, float vz);
void EffectSpawnSpecial(float x, float y, float z);
void EffectSpawnSpecialPiece(float x, float y, float z, float vx100, float vy100, float vz100, uint8_t side);
void EffectSpawnHoming(float x, float y, float z, uint8_t player, uint8_t variant);
void EffectSpawnType7(float x, float y, float z);
void EffectSpawnType8(float x, float y, float z);
void EffectSpawnType9(float x, float y, float z);
void EffectSpawnType10(float x, float y, float z);
void EffectSpawnFlash(void);
void EffectSpawnType13(float x, float y, float z);
void EffectSpawnBonusWord(void);
void EffectSpawnText(const char *text, float fadeIn, float hold, float fadeOut, uint8_t colour);
void EffectSpawnBallistic(float x, float y, float z, float tx, float ty, float tz, float seconds);
void EffectSpawnCourtLines(float x, float y, float z);
void EffectSpawnLinePiece(float x, float y, float z, float vx, float vy, float vz, uint8_t axis, float delay);
void EffectSpawnThrown(float x, float y, float z, float vx, float vy, float vz, uint8_t kind, uint8_t index);
void EffectSpawnProjectile(float x, float y, float z, float vx, float vy, float vz, uint8_t player,
                           float lifetime, float heading);
void EffectSpawnTrail(uint8_t player, float x, float y, float z, float vx, float vy, float vz);
void EffectSpawnImpact(uint8_t player, float x, float y, float z);
