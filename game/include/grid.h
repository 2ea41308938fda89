// The court grid of 8 columns by 14 rows: pickups (energy, bonus lights,
// items) appear on it while the ball is in play and serve pads while it is
// not; a player standing on a cell collects a pickup or triggers a pad; the
// court's bonus event throws energy pickups onto it. Rows 0..6 lie on the
// negative-z half, rows 7..13 on the positive-z half.
#pragma once

#include <cstdint>

#include "gwcore.h"

#define GRIDCOLUMNS 8
#define GRIDROWS 14
#define BONUSPIECESMAX 40

enum GridKind : uint8_t {
    GRID_EMPTY = 0,
    GRID_ENERGY = 1,
    GRID_LIGHT = 2,
    GRID_ITEM = 3,
    GRID_PAD = 4
};

typedef struct GridCell {
    uint8_t kind;
    // Kinds 1-3: index into the kind's models (also the light or the item).
    // Kind 4: the colour in bit 4 (0 or 16) and the frame 0..4 below it.
    uint8_t variant;
    float timer;           // a pickup's lifetime, a pad's frame timer
    uint8_t phase;         // 0 turning in / rising, 1, 2 waiting, 3 collected
    float angle;           // degrees
    float previousAngle;
    uint32_t swayDown;
    float x, y, z;         // a pad's place, a flying pickup's position
    float vx, vy, vz;
    GWObjId icon;
    GWObjId shadow;
    GWObjId sparkle;
} GridCell;

extern GridCell GridCells[GRIDCOLUMNS][GRIDROWS];
extern uint32_t GridResetPending;
extern float GridSpawnTimer;
extern float GridSpawnInterval;
extern uint8_t GridSpawnCount;

typedef struct BonusPiece {
    uint8_t column, row, kind, variant;
} BonusPiece;

extern uint8_t BonusPieceCount;
extern BonusPiece BonusPieces[BONUSPIECESMAX];

// One frame: reseeds the game's generator with the clock's seconds; the
// first call only initialises the grid; then collection, every cell's step
// and at most one spawn attempt.
void GridUpdate(void);
// Empties every cell and destroys its objects; timers and phases stay.
void GridClear(void);
// A pickup landed on (column, row): placed there as a spawned one when the
// cell is on the grid and empty (a serve pad while the ball is out of play).
void GridPlace(uint8_t column, uint8_t row, uint8_t kind, uint8_t variant);
// `player` standing on (column, row) collects a waiting pickup or triggers
// a waiting pad; a cell outside the grid is ignored.
void GridCollect(uint8_t column, uint8_t row, uint8_t player);
void GridCollectIfOccupied(uint8_t column, uint8_t row, uint8_t player);

// The kind a spawn's draw 0..255 gives by the court's bands (a later band
// overrides an earlier one; 0 in none), and the variant of a kind from the
// draw 0..31 (light and item numbers folded back into range).
uint8_t GridKindOfDraw(uint8_t draw);
uint8_t GridVariantOfDraw(uint8_t kind, uint8_t draw);

// Column and row of a position, unclamped (outside the court they leave
// 0..7 and 0..13).
int32_t GridColumnOfX(float x);
int32_t GridRowOfZ(float z);
// The player's cell, held to 0..7 and 0..13.
int32_t GridPlayerColumn(uint8_t player);
int32_t GridPlayerRow(uint8_t player);
// The point of a cell that the computer opponent and the bonus throw aim at.
float GridCellX(uint8_t column);
float GridCellZ(uint8_t row);

// 0 prepares the bonus pieces, 1 throws them from (x, y, z); other commands
// do nothing.
void BonusAward(uint8_t command, float x, float y, float z);
