// The court's set pieces: the bonus character that throws energy pickups
// onto the court, the cannon that fires two shots across it at an interval,
// the net's wobble, the court object whose looping animation shows who leads
// on energy, and the ghost that rises out of a player. Each is driven by a
// command number; the frame-flip pieces show their animation by replacing
// the object with the next frame's model.
#pragma once

#include <cstdint>

#include "gwcore.h"

typedef struct CourtBonusState {
    GWObjId object;
    uint32_t running;
    uint32_t thrown;
    float clock;  // seconds, held at 7.0 at most
} CourtBonusState;

typedef struct CourtCannonState {
    GWObjId object;
    float clock;       // towards the next shot
    uint8_t frame;     // 0 idle, 1..11 firing
    float frameClock;
} CourtCannonState;

typedef struct CourtNetState {
    GWObjId object;
    uint8_t frame;     // 0 at rest, 1..6 wobbling
    float clock;
} CourtNetState;

typedef struct CourtFrameAnimState {
    GWObjId object;
    uint8_t frame;      // 0..10
    uint8_t animation;  // 0..2
    float clock;
    uint8_t first[3], length[3];
} CourtFrameAnimState;

typedef struct GhostState {
    RpClump *clump;  // the ghost model's animated clump
    GWObjId object;
    float x, y, z;
    float turn;      // degrees
    uint32_t rising;
} GhostState;

extern CourtBonusState CourtBonus;
extern CourtCannonState CourtCannon;
extern CourtNetState CourtNet;
extern CourtFrameAnimState CourtDeco;
extern GhostState Ghost;
// 1 while a ghost is out: set by the player code, cleared when it has gone.
extern uint32_t GhostOut;

// 0 create, 1 free, 2 start, 3 one frame, 4 stop; 255 once the clock has
// reached 7.0, 0 while it is 0, else 1.
uint32_t CourtBonusEvent(uint8_t command);
// 0 create, 1 free, 2 one frame, 3 fire (ignored while firing).
void CourtCannonEvent(uint8_t command);
// 0 create, 1 start a wobble (a running one restarts), 2 one frame, 3 free.
void CourtNetWobble(uint8_t command);
// 0 create, 1 one frame, 2 free.
void CourtFrameAnim(uint8_t command);
// 0 create, 1 free, 2 start at the player, 3 one frame (1 once it is no
// longer rising), 4 stop; other commands 0.
uint32_t GhostEffect(uint8_t command, uint8_t player);
