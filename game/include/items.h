// Power-up items: the one item each player can hold with its icon in a
// screen corner, their uses (timed effects, the ball's special bounces, the
// roulette, the steal, the reflect, the sweep of the energy pickups and the
// thrown object), and the flyers that a special bounce scatters.
#pragma once

#include <cstdint>

#include "gw2d.h"
#include "gwcore.h"

#define ITEMNONE 255
#define ITEMFLYERS 10

typedef struct ItemStateType {
    GWSprId iconSprite;      // the icon of one screen corner
    uint8_t heldItem;        // 0..13, ITEMNONE
    uint32_t iconMoving;
    float moveProgress;
    float moveFromX, moveToX, moveFromY, moveToY;
    uint32_t rouletteOn;
    uint8_t rouletteStep;
    float rouletteInterval;
    float rouletteClock;
    float rouletteElapsed;
    uint32_t rouletteStop;
    uint32_t throwOn;
    uint8_t throwHit;        // 0 flying, 1 off the court, 2 met the other throw, 3 hit
    uint32_t throwCanHit;
    GWObjId throwObjectA, throwObjectB;
    GWLightId throwLight;
    uint8_t throwColourStep;
    float throwColourClock;
    float throwLightRadius;
    float throwX, throwY, throwZ;
    float throwSpinA, throwSpinB;
    float throwSway;
    uint32_t throwSwayBack;
    float throwTrailClock;
} ItemStateType;

typedef struct ItemFlyer {
    uint32_t inUse;
    GWObjId object;
    uint8_t side;            // 1 when spawned at z >= 0
    float frameClock;
    float life;
    uint8_t lifeWhole, lifeWholePrevious;
    uint8_t frame;
    float x, y, z;
    float vx, vy, vz;
} ItemFlyer;

extern ItemStateType ItemState[2];
extern float ItemUseDelay[2];
extern ItemFlyer ItemFlyers[ITEMFLYERS];
extern GWTexId ItemTextures[14];
extern GWTexId ItemHandTexture;
extern GWSprId ItemHandSprite;
extern const float ItemIconCorner[2][2];
extern const uint8_t ItemRouletteSteps[13];

void ItemLoadTextures(void);
void ItemFreeTextures(void);
void ItemReset(void);
void ItemGive(uint8_t item, uint8_t player);
void ItemUse(uint8_t player);
void ItemUpdate(void);
void ItemSpawnFlyer(float x, float y, float z, uint8_t mode);
void ItemClearTiles(uint8_t player);
