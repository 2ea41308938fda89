// The two players' records, shared by the front end (character, keys,
// name) and the match. The character loader fills the character's values;
// the match keeps the rest.
#pragma once

#include "gw2d.h"
#include "gwcore.h"

// Six GWUSRIKey codes: up, down, left, right, button 1, button 2.
typedef struct KeyBindings {
    RwUInt8 keys[6];
} KeyBindings;

#define PLAYERINPUTS 6
#define PLAYERSTATS 7
#define PLAYERCPUWEIGHTS 13
#define PLAYERSPECIALMODELS 8

typedef struct PlayerRecordType {
    RwUInt16 charId;
    RwInt32 nearEnd;            // 1 at the positive-z end
    GWObjId modelObj;
    GWObjId shadowObj;
    RpClump *animClump;         // the model's animated clump; null when none
    RwReal pos[3];
    RwReal prevPos[3];
    RwReal startRot[3];
    KeyBindings keys;
    RwUInt32 prevInput[PLAYERINPUTS];
    RwUInt32 input[PLAYERINPUTS];  // up, down, left, right, button 1, button 2
    RwInt8 direction;           // keypad direction 0..8
    RwReal hitBox[6];           // x low, x high, y low, y high, z low, z high
    RwReal hitStart;
    RwUInt32 swingRequest;
    RwReal swingTime;
    RwReal swingLength;
    RwReal swingReady;
    RwReal forehandBox[2][6];   // set 0 positive-z end, set 1 its mirror
    RwReal backhandBox[2][6];
    RwReal overheadBox[2][6];
    RwUInt8 animSlots[15];
    GWTexId faceTexture;
    GWSprId faceSprite;
    GWLightId light;
    RwReal heading;
    RwReal targetHeading;
    RwReal baseSpeed[4];        // up, down, left, right
    RwReal speed[4];
    RwReal effect2Factor;
    RwReal effect1Factor;
    RwReal shotPowerBase;
    RwReal shotPower;
    RwReal effect3Factor;
    RwReal effect4Factor;
    RwUInt32 blinking;
    RwReal blinkCount;
    RwReal effectTime[5];       // timed effects 1..5
    RwReal effect2TrailClock;
    RwUInt16 stats[PLAYERSTATS];
    RwUInt32 down;
    RwUInt32 stunned;
    RwReal shotMatrix[3][3];
    RwReal flightTime[9][9][9];  // [opponent zone][striker zone][direction]
    RwReal shotTargets[9][2];    // x, z by direction
    RwReal spare;
    RwReal width;
    RwChar name[16];
    RwUInt8 cpuBase;
    RwUInt8 cpuWeights[PLAYERCPUWEIGHTS];
    RwReal meterFillTime;
    RwReal meterDrainTime;
    RwReal specialSpeed;
    RwUInt8 specialPattern;
    GWModelId specialModel;
    GWModelId trailModels[PLAYERSPECIALMODELS];
    RwReal specialTrailOffset;
    GWModelId impactModels[PLAYERSPECIALMODELS];
    RwReal specialHitHalfX;
    RwReal specialHitHalfZ;
    RwReal specialHeight;
    RwReal specialLifetime;
    RwReal specialTurnRate;
} PlayerRecordType;

extern PlayerRecordType PlayerRecord[2];
