// The computer opponent: drives a player through the same six input flags
// and direction a human's keys give, choosing where to walk and where to
// aim on the court grid's 8 x 14 cells from a value map of the pickups, a
// heat map of dangers and fixed position weights, and heading for the
// ball's landing point when time runs short. Maps are [column][row].
#pragma once

#include <cstdint>

#include "grid.h"

typedef struct CpuTargetType {
    float x, z;
    uint32_t mode;  // 1 intercept (a swing is allowed), 2 a chosen cell
} CpuTargetType;

extern int16_t CpuHeat[GRIDCOLUMNS][GRIDROWS];
extern int16_t CpuHeatSpread[GRIDCOLUMNS][GRIDROWS];
extern int16_t CpuValue[GRIDCOLUMNS][GRIDROWS];
extern const float CpuCellWeights[GRIDCOLUMNS][GRIDROWS];
extern CpuTargetType CpuTarget[2];
extern int16_t CpuShotSums[9];
extern uint8_t CpuShotDir;
extern uint8_t CpuEnergyCells;
extern uint8_t CpuOpponent;

// One frame of a computer player: its input flags and direction for the
// next PlayerControl.
void CpuUpdate(uint8_t player);
// The value map, the walking target and the shot direction of a player.
void CpuChooseTarget(uint8_t player);
void CpuHeatClear(void);
// A danger of `weight` at a court position, saturating at 32767; a
// position off the grid adds nothing.
void CpuHeatAdd(float x, float z, uint16_t weight);
// Every inner cell of either half gives half its heat to each neighbour.
void CpuHeatDiffuse(void);
