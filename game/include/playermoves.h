// The players' animation sequences by role and the moves the input does not
// make: the walk to the start places, the change of ends, the winner's lap,
// the indicators that drop onto the players before a game and the swap of
// the portraits at a change of ends.
#pragma once

#include <cstdint>

#include "gwcore.h"

// Roles of PlayerRecord's animSlots.
enum PlayerAnimRole : uint8_t {
    ANIM_RUN = 0,
    ANIM_FOREHAND = 1,
    ANIM_BACKHAND = 2,
    ANIM_OVERHEAD = 3,
    ANIM_SWING = 4,
    ANIM_IDLE = 5,
    ANIM_LOST = 8,
    ANIM_STRUCK = 9,
    ANIM_WON = 11,
    ANIM_SPECIAL = 13,
    ANIM_LYING = 14
};

typedef struct PlayerIndicatorType {
    GWObjId indicatorObj;  // -1 none
    float dropX, dropY;    // from the player's x and height
    float bobPhase;        // radians
    float roll;            // degrees about z
    uint8_t indicatorState;  // 0..5
} PlayerIndicatorType;

extern PlayerIndicatorType PlayerIndicator[2];
// Shared by both players: the lap's phase, the change of ends' phase and
// whether the hop sound has played in this change of ends.
extern float PlayerLapPhase;
extern float PlayerChangePhase;
extern uint32_t PlayerHopSounded;

// When set, sees every request PlayerAnimate is given (tests).
extern void (*PlayerAnimateRequestHook)(int32_t sequence, uint8_t player);

// sequence >= 0: a request for `player` (swings, the lost sequence, the
// struck one while stunned; others ignored). Negative: the per-frame idle
// and run switch of both players.
void PlayerAnimate(int32_t sequence, uint8_t player);
// Plays the sequence now with idle queued after it.
void PlayerPlayThenIdle(uint8_t sequence, uint8_t player);
// The end of a game: the winner celebrates, the loser falls and lies down.
void PlayerStartAnim(uint8_t loser);
void PlayerResumeIdle(uint8_t player);
// Struck by an effect or a thrown item; nothing while timed effect 5 runs.
void PlayerHitReact(uint8_t player);
// One frame towards the start place of the player's end: 1 when it stands
// there on both axes.
uint32_t PlayerWalk(uint8_t player);
// 0 starts the change of ends; 1 moves both players one frame and answers 1
// when they have changed ends.
uint32_t PlayerChangeEnds(uint8_t command);
// One frame of the winner's lap of its own half.
void PlayerVictoryLap(uint8_t player);
// The indicators: 0 create, 1 free, 2 start the drop, 3 one frame, 4 reset.
void PlayerExtraModels(uint8_t command);
// The portraits: 0 fade out, 1 and 4 answer 1 when no fade runs, 2 swap so
// the upper-left shows the positive-z player, 3 fade in.
uint32_t PlayerFaceFade(uint8_t command);

// The players' turn towards the heading of their direction at 720 degrees
// a second, the model turned to it and the light placed above the player
// (with the players' movement).
void PlayerTurn(uint8_t player);
