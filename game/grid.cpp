// The court grid: spawning, collecting, serve pads and the bonus throw.
#include "grid.h"

#include <algorithm>

#include "assets.h"
#include "gamedata.h"
#include "gameutil.h"
#include "gwplatform.h"
#include "match.h"
#include "matchlater.h"
#include "matchlater.h"
#include "soundcues.h"

// Runs each court square as a small state machine: a cell's kind says what lies on it, and its
// phase goes from 0, appearing, through 1 and 2 to 3 once a player has collected it. GridUpdate
// drives everything once a frame: it collects under both players, steps the occupied cells, then
// spawns on a timer. Spawns and GridPlace both end in setUpCell, which makes the models; the step
// functions destroy them and set the kind back to empty. BonusAward keeps a separate list of
// pieces, chosen by one command and thrown by another.
GridCell GridCells[GRIDCOLUMNS][GRIDROWS];
// Starting at 1 makes the first GridUpdate initialise the cells before it steps any of them.
uint32_t GridResetPending = 1;
float GridSpawnTimer;
float GridSpawnInterval;
uint8_t GridSpawnCount;

uint8_t BonusPieceCount;
BonusPiece BonusPieces[BONUSPIECESMAX];

namespace {

const float kPickupLife = 5.0f;
const float kPadFrameTime = 0.025f;
const float kPadHold = 1.5f;
const uint8_t kPadFrames = 4;
// A pad's variant packs two values: this bit is the colour and the low four bits are the frame.
// Variant 18 is colour 1, frame 2. The frame only counts between 0 and 4, so stepping it never
// disturbs the colour.
const uint8_t kPadColourBit = 16;
const uint8_t kLightCount = 5;
const uint8_t kItemCount = 14;

bool onGrid(int32_t column, int32_t row) { return column >= 0 && column < GRIDCOLUMNS && row >= 0 && row < GRIDROWS; }

// Cells beside the net keep clear of the side columns.
void netRowRule(int32_t row, int32_t &column) {
    // Rows 6 and 7 meet at z = 0, with centres at -3.5 and 3.5. The column is changed in place, so
    // this has to run before the cell is looked up.
    if (row != 6 && row != 7) return;
    if (column == 0) column = 1;
    if (column == 7) column = 6;
}

// Column 0 gives (0.5 - 4) * 8 = -28 and column 7 gives 28, so x = 0 runs between columns 3 and 4.
float cellCentreX(int32_t c) { return (static_cast<float>(c) + 0.5f - 4.0f) * 8.0f; }
float cellCentreZ(int32_t r) { return (static_cast<float>(r) + 0.5f - 7.0f) * 7.0f; }

GWModelId pickupModel(uint8_t kind, uint8_t variant) {
    switch (kind) {
    // The mask stops at 7 because MdlPowerUps[8] is the sparkle that GridCollect shows. The
    // remainders below keep any variant inside the tables of 5 and 14 models.
    case GRID_ENERGY: return MdlPowerUps[variant & 7];
    case GRID_LIGHT: return MdlPowerUps2[variant % kLightCount];
    default: return MdlItems[variant % kItemCount];
    }
}

uint8_t padColour(uint8_t variant) { return (variant & kPadColourBit) ? 1 : 0; }
uint8_t padFrame(uint8_t variant) { return variant & 15; }

GWObjId makeObject(GWModelId model, float x, float y, float z) {
    GWObjId object = GWObjCreate(model);
    RwV3d pos = {x, y, z};
    GWObjSetPos(object, &pos);
    return object;
}

// Takes the handle by reference and leaves -1 in it, so a second call on the same handle does
// nothing.
void destroyObject(GWObjId &object) {
    if (object != -1) GWObjDestroy(object);
    object = -1;
}

// Each frame is a model of its own, so the old object is destroyed first and the rotations are set
// again on the new one.
void showPadFrame(GridCell &cell) {
    destroyObject(cell.icon);
    cell.icon = makeObject(MdlSpots[padColour(cell.variant)][padFrame(cell.variant)], cell.x, cell.y, cell.z);
    GWObjRotateX(cell.icon, -90.0f);
    GWObjRotateY(cell.icon, cell.angle);
    GWObjRotateZ(cell.icon, 0.0f);
}

// Unlike setUpCell for pickups, this fills in the cell's position at once, because showPadFrame
// and serveBall read it from there. Pickups get x and z only when they are collected.
void setUpPad(int32_t c, int32_t r, uint8_t variant) {
    GridCell &cell = GridCells[c][r];
    cell.kind = GRID_PAD;
    cell.variant = variant;
    cell.x = cellCentreX(c);
    cell.y = 0.5f;
    cell.z = cellCentreZ(r) + 0.5f;
    cell.phase = 0;
    cell.angle = 0;
    cell.timer = kPadFrameTime;
    destroyObject(cell.icon);
    cell.icon = makeObject(MdlSpots[padColour(variant)][padFrame(variant)], cell.x, cell.y, cell.z);
    GWObjRotateX(cell.icon, -90.0f);
}

// Steps 9 and 10 of a spawn on an empty cell, with the kind already chosen
// (0 leaves the cell empty) and the variant as drawn or given.
void setUpCell(int32_t c, int32_t r, uint8_t kind, uint8_t variant) {
    GridCell &cell = GridCells[c][r];
    cell.kind = kind;
    if (kind >= GRID_ENERGY && kind <= GRID_ITEM) {
        cell.shadow = makeObject(MdlShadow2, cellCentreX(c), 0.25f, cellCentreZ(r));
        GWObjRotateX(cell.shadow, -90.0f);
        // Draws from GridVariantOfDraw are already folded; this matters for variants handed to
        // GridPlace. Light 7 becomes 2 and item 15 becomes 1.
        if (kind == GRID_LIGHT && variant > 4) variant = static_cast<uint8_t>(variant - 5);
        if (kind == GRID_ITEM && variant > 13) variant = static_cast<uint8_t>(variant - 14);
        cell.variant = variant;
        cell.icon = makeObject(pickupModel(kind, variant), cellCentreX(c), 0.25f, cellCentreZ(r) + 0.5f);
        cell.timer = kPickupLife;
        cell.phase = 0;
        cell.angle = 90.0f;
        GWObjRotateX(cell.icon, -45.0f);
        GWObjRotateY(cell.icon, 90.0f);
        GWObjRotateZ(cell.icon, 0.0f);
    } else if (kind == GRID_PAD) {
        setUpPad(c, r, variant);
        // A pad gets a twin in the cell point-mirrored through the middle of the court, so both
        // halves have one. If that cell is taken the pad stays single, and what lies there is left
        // alone.
        int32_t mc = GRIDCOLUMNS - 1 - c, mr = GRIDROWS - 1 - r;
        if (GridCells[mc][mr].kind == GRID_EMPTY) setUpPad(mc, mr, variant);
    }
}

void award(GridCell &cell) {
    // The collecting player is not stored in the cell. The sign of x at the end of the flight
    // picks the player, GridCollect having aimed at negative x for player 0 and positive x for
    // player 1.
    uint8_t player = cell.x >= 0 ? 1 : 0;
    switch (cell.kind) {
    case GRID_ENERGY: HudEnergy(7, player, CourtParams.pickupEnergy); break;
    case GRID_LIGHT:
        HudSetLight(cell.variant, player);
        SndCue(12, 0);
        break;
    case GRID_ITEM: ItemGive(cell.variant, player); break;
    default: break;
    }
}

void stepPickup(GridCell &cell) {
    const float dt = 1.0f / FrameRate;
    switch (cell.phase) {
    case 0:
        cell.previousAngle = cell.angle;
        // Turns 90 degrees in 0.05 s. The pickup can't be collected until this is done, since
        // GridCollect wants phase 1 or 2.
        cell.angle -= dt / 0.05f * 90.0f;
        GWObjRotateY(cell.icon, cell.angle - cell.previousAngle);
        if (cell.angle < 0) {
            cell.angle = 0;
            cell.y = 0;
            cell.phase = 1;
        }
        break;
    case 1:
        cell.previousAngle = cell.angle;
        if (cell.swayDown) {
            cell.angle -= 60.0f * dt;
            if (cell.angle < -6.0f) cell.swayDown = 0;
        } else {
            cell.angle += 60.0f * dt;
            if (cell.angle > 6.0f) cell.swayDown = 1;
        }
        GWObjRotateY(cell.icon, cell.angle - cell.previousAngle);
        cell.timer -= dt;
        // The five seconds run only in this phase. After that the pickup waits until its sway is
        // within a degree of 0, so that the closing turn starts from nearly flat.
        if (cell.timer < 0 && cell.angle > -1.0f && cell.angle < 1.0f) cell.phase = 2;
        break;
    case 2:
        cell.angle -= 90.0f * dt;
        GWObjRotateY(cell.icon, cell.angle);
        if (cell.angle < -90.0f) {
            destroyObject(cell.shadow);
            destroyObject(cell.icon);
            cell.kind = GRID_EMPTY;
        }
        break;
    default: {
        cell.x += cell.vx * dt;
        cell.y += cell.vy * dt;
        cell.z += cell.vz * dt;
        RwV3d pos = {cell.x, cell.y, cell.z};
        GWObjSetPos(cell.icon, &pos);
        GWObjRotateX(cell.icon, -45.0f);
        cell.angle -= 90.0f * dt;
        GWObjRotateZ(cell.sparkle, cell.angle);
        // At 200 units a second from y = 0, energy passes 50 after about 0.25 s and the other
        // kinds pass 40 after about 0.2 s. The award comes only then, not at the moment of
        // collecting.
        float top = cell.kind == GRID_ENERGY ? 50.0f : 40.0f;
        if (cell.y > top) {
            destroyObject(cell.sparkle);
            destroyObject(cell.icon);
            award(cell);
            cell.kind = GRID_EMPTY;
        }
        break;
    }
    }
}

void serveBall(const GridCell &cell) {
    Ball.inPlay = 1;
    Ball.x = Ball.prevX = cell.x;
    Ball.y = Ball.prevY = cell.y;
    Ball.z = Ball.prevZ = cell.z;
    Ball.vx = 0;
    Ball.vy = 100.0f;
    Ball.vz = 0;
    Ball.lastEvent = 2;
    // Time for a ball thrown up at 100 to return to its starting height, 2v/g; a gravity of 50
    // gives 4 s. Gravity must not be zero.
    Ball.timeToLand = 2.0f * 100.0f / CourtParams.gravity;
    Ball.landX = cell.x;
    Ball.landZ = cell.z;
    Ball.landVz = 0;
    EffectSpawnClump(cell.x, cell.y, cell.z);
    Ball.powerTimer = 3.0f;
    PlayerAddEffect3(0, 3.0f);
    PlayerAddEffect3(1, 3.0f);
    SndCue(9, 0);
}

// Opens by counting the frame up, holds, then closes by counting it down. From variant 0 it shows
// 1, 2 and 3; reaching 4 starts the wait, and after the 1.5 s hold it shows 3, 2 and 1 and
// disappears at 0.
void stepPad(GridCell &cell) {
    const float dt = FrameTime;
    switch (cell.phase) {
    case 0:
        cell.timer -= dt;
        if (cell.timer < 0) {
            cell.variant++;
            if (padFrame(cell.variant) < kPadFrames)
                showPadFrame(cell);
            else
                cell.phase = 1;
            // Adding the frame time instead of setting it carries the overshoot into the next
            // frame, which keeps the pace even.
            cell.timer += kPadFrameTime;
        }
        break;
    case 1:
        cell.timer -= dt;
        if (cell.timer < 0) {
            cell.phase = 2;
            cell.timer = kPadHold;
        }
        break;
    case 2:
        cell.timer -= dt;
        if (cell.timer < 0) {
            cell.variant--;
            if (padFrame(cell.variant) != 0) {
                showPadFrame(cell);
            } else {
                destroyObject(cell.icon);
                cell.kind = GRID_EMPTY;
            }
            cell.timer += kPadFrameTime;
        }
        break;
    default:
        // Phase 3, set by GridCollect. With a ball already in play the pad is used up without
        // effect; otherwise colour 1 starts the special effect and colour 0 serves.
        if (!Ball.inPlay) {
            if (padColour(cell.variant))
                EffectSpawnSpecial(cell.x, cell.y, cell.z);
            else
                serveBall(cell);
        }
        destroyObject(cell.icon);
        cell.kind = GRID_EMPTY;
        break;
    }
}

void initialise() {
    for (auto &column : GridCells) {
        for (GridCell &cell : column) {
            cell.kind = GRID_EMPTY;
            cell.variant = 1;
            // The handles are overwritten, not destroyed, so cells that still own objects must go
            // through GridClear first.
            cell.icon = cell.shadow = cell.sparkle = -1;
            cell.timer = static_cast<float>((UtilRand() & 15) * 100);
            cell.phase = 0;
            cell.angle = 90.0f;
        }
    }
    GridResetPending = 0;
    GridSpawnTimer = 0;
}

void spawn() {
    // The count goes up even if the chosen cell turns out to be taken. It is multiplied into the
    // draws, so a retry under the same seed can reach another cell.
    GridSpawnCount++;
    const int32_t count = GridSpawnCount;
    int32_t c = (UtilRand() * count) & 7;
    // Takes the second byte of the product, 0 to 255, and divides by 19, which gives rows 0 to 13.
    int32_t r = (((UtilRand() * count) & 0xFF00) >> 8) / 19;
    netRowRule(r, c);
    // Returning here leaves GridSpawnTimer running past the interval, so the next update tries
    // again. A draw that yields an empty kind does reset the timer and costs a full interval.
    if (GridCells[c][r].kind != GRID_EMPTY) return;
    // Without a ball in play a spawn is always a pad, because a pad is what serves the next ball.
    uint8_t kind = Ball.inPlay ? GridKindOfDraw(static_cast<uint8_t>(UtilRand() & 255)) : uint8_t{GRID_PAD};
    uint8_t s = static_cast<uint8_t>((UtilRand() ^ count) & 31);
    setUpCell(c, r, kind, GridVariantOfDraw(kind, s));
    GridSpawnTimer = 0;
}

}  // namespace

uint8_t GridKindOfDraw(uint8_t draw) {
    uint8_t kind = GRID_EMPTY;
    for (uint8_t k = 0; k < 3; k++) {
        const RwUInt8 *band = CourtParams.pickupBands[k];
        // Both ends of a band count as inside. Where bands overlap the later one wins, and a draw
        // outside all three leaves the cell empty.
        if (draw >= band[0] && draw <= band[1]) kind = static_cast<uint8_t>(k + 1);
    }
    return kind;
}

uint8_t GridVariantOfDraw(uint8_t kind, uint8_t draw) {
    switch (kind) {
    case GRID_ENERGY: return static_cast<uint8_t>(draw % 8);
    case GRID_LIGHT: {
        uint8_t v = static_cast<uint8_t>(draw % 8);
        // Folding 5, 6 and 7 onto 0, 1 and 2 makes those lights twice as likely as 3 and 4 over an
        // even draw. Items 0 and 1 gain in the same way below.
        return v > 4 ? static_cast<uint8_t>(v - 5) : v;
    }
    case GRID_ITEM: {
        uint8_t v = static_cast<uint8_t>(draw % 16);
        return v > 13 ? static_cast<uint8_t>(v - 14) : v;
    }
    // Only the colour is drawn: an odd draw gives 16, an even one 0, and both start at frame 0.
    case GRID_PAD: return static_cast<uint8_t>((draw % 2) * kPadColourBit);
    default: return 0;
    }
}

// The cast cuts towards zero, so x = 10 gives 5.25 and column 5, while x = -36 gives -0.5 and
// still column 0. Results can lie off the grid; the player versions below clamp them.
int32_t GridColumnOfX(float x) { return static_cast<int32_t>(x / 8.0f + 4.0f); }
int32_t GridRowOfZ(float z) { return static_cast<int32_t>(z / 7.0f + 7.0f); }
int32_t GridPlayerColumn(uint8_t player) {
    return std::clamp(GridColumnOfX(PlayerRecord[player & 1].pos[0]), 0, GRIDCOLUMNS - 1);
}
int32_t GridPlayerRow(uint8_t player) {
    return std::clamp(GridRowOfZ(PlayerRecord[player & 1].pos[2]), 0, GRIDROWS - 1);
}
float GridCellX(uint8_t column) { return static_cast<float>(8 * column - 32) + 4.0f; }
// Gives 3 for row 7, half a unit less than cellCentreZ; only the bonus throw aims with it here.
float GridCellZ(uint8_t row) { return static_cast<float>(7 * (row - 7)) + 3.0f; }

void GridUpdate(void) {
    // Updates that fall within the same 1000 counts of the clock restart the same random sequence.
    UtilSrand(GWTimeDrawClock() / 1000);
    if (GridResetPending) {
        initialise();
        return;
    }
    // Collecting comes before stepping, so a pad a player stands on serves within the same update.
    for (uint8_t p = 0; p < 2; p++)
        GridCollect(static_cast<uint8_t>(GridPlayerColumn(p)), static_cast<uint8_t>(GridPlayerRow(p)), p);
    for (auto &column : GridCells) {
        for (GridCell &cell : column) {
            if (cell.kind >= GRID_ENERGY && cell.kind <= GRID_ITEM)
                stepPickup(cell);
            else if (cell.kind == GRID_PAD)
                stepPad(cell);
        }
    }
    // The timer also runs while the grid is paused, so a spawn may follow at once when the pause
    // ends.
    GridSpawnTimer += FrameTime;
    if (GridPaused) return;
    GridSpawnInterval = Ball.inPlay ? CourtParams.pickupInterval : 1.0f;
    if (!(GridSpawnTimer > GridSpawnInterval)) return;
    spawn();
}

// Destroys all the objects but leaves the phases and timers, which setUpCell writes anew for the
// next occupant.
void GridClear(void) {
    for (auto &column : GridCells) {
        for (GridCell &cell : column) {
            cell.kind = GRID_EMPTY;
            cell.variant = 0;
            destroyObject(cell.sparkle);
            destroyObject(cell.shadow);
            destroyObject(cell.icon);
        }
    }
}

void GridPlace(uint8_t column, uint8_t row, uint8_t kind, uint8_t variant) {
    int32_t c = column, r = row;
    if (!onGrid(c, r)) return;
    netRowRule(r, c);
    if (kind == GRID_EMPTY || GridCells[c][r].kind != GRID_EMPTY) return;
    // Whatever was to be placed turns into a pad while no ball is in play. An energy piece of
    // variant 7 then becomes a pad of colour 0 at frame 3, one step from fully open.
    if (!Ball.inPlay) kind = GRID_PAD;
    if (kind > GRID_PAD) return;
    // The thrown pieces carry energy variants 0..7: a pad keeps the colour
    // bit and starts at most at its last frame.
    if (kind == GRID_PAD)
        variant = static_cast<uint8_t>((variant & kPadColourBit) | std::min<uint8_t>(variant & 15, kPadFrames - 1));
    setUpCell(c, r, kind, variant);
}

void GridCollect(uint8_t column, uint8_t row, uint8_t player) {
    if (!onGrid(column, row)) return;
    GridCell &cell = GridCells[column][row];
    // Refuses things still appearing, and those already collected, so a player standing on the
    // cell can't collect twice.
    if (cell.phase != 1 && cell.phase != 2) return;
    if (cell.kind >= GRID_ENERGY && cell.kind <= GRID_ITEM) {
        float target = cell.kind == GRID_LIGHT ? 10.0f : 30.0f;
        if (player == 0) target = -target;
        // Energy in column 5 for player 1 gets (30 - 8) / 0.25 = 88 across, timed to the 0.25 s it
        // needs to rise to 50.
        cell.vx = (target - static_cast<float>(8 * column - 32)) / 0.25f;
        cell.vy = 200.0f;
        cell.vz = 0;
        cell.x = cellCentreX(column);
        cell.z = cellCentreZ(row);
        if (cell.kind == GRID_ENERGY) SndCue(14, 0);
        if (cell.kind == GRID_LIGHT) SndCue(10, 0);
        cell.phase = 3;
        destroyObject(cell.shadow);
        destroyObject(cell.sparkle);
        cell.sparkle = makeObject(MdlPowerUps[8], cellCentreX(column), 5.0f, cellCentreZ(row));
        GWObjRotateX(cell.sparkle, -45.0f);
        cell.angle = 0;
    } else if (cell.kind == GRID_PAD) {
        cell.phase = 3;
        SndCue(9, 0);
    }
}

void GridCollectIfOccupied(uint8_t column, uint8_t row, uint8_t player) {
    // The range check has to come first, as the kind is read straight from the array.
    if (onGrid(column, row) && GridCells[column][row].kind != GRID_EMPTY) GridCollect(column, row, player);
}

void BonusAward(uint8_t command, float x, float y, float z) {
    if (command == 0) {
        BonusPieceCount = std::min<uint8_t>(CourtParams.bonusCount, BONUSPIECESMAX);
        const int8_t negativeSide = PlayerRecord[0].nearEnd == 1 ? 1 : 0;
        int32_t lit = 0;
        for (uint8_t light = 0; light < kLightCount; light++) lit += HudGetLight(light) == negativeSide ? 1 : 0;
        // Each light held by the player on the negative z side sends a fifth of the pieces there,
        // rounded down. With 20 pieces and 3 lights, 3 * 4 = 12 go to rows 0 to 6 and the other 8
        // to rows 7 to 13.
        int32_t share = lit * (BonusPieceCount / 5);
        for (uint8_t j = 0; j < BonusPieceCount; j++) {
            BonusPiece &piece = BonusPieces[j];
            int32_t column = UtilRand() & 7;
            int32_t row = UtilRand() & 7;
            // Leaves seven rows for each half, so that adding 7 below lands exactly on the other
            // half; row 6 comes up twice as often.
            if (row == 7) row = 6;
            if (share > 0)
                share--;
            else
                row += 7;
            netRowRule(row, column);
            (void)UtilRand();
            // The discarded draw above still moves the random sequence on, so removing it would
            // change the variants that follow.
            piece.column = static_cast<uint8_t>(column);
            piece.row = static_cast<uint8_t>(row);
            piece.kind = GRID_ENERGY;
            piece.variant = static_cast<uint8_t>(UtilRand() & 7);
        }
    } else if (command == 1) {
        // Throws the pieces that command 0 chose, so that command has to come first. Every call
        // throws the same list again from the point given.
        for (uint8_t j = 0; j < BonusPieceCount; j++) {
            const BonusPiece &piece = BonusPieces[j];
            RwV3d v;
            UtilLaunchVelocity(&v, x, y, z, GridCellX(piece.column), 0, GridCellZ(piece.row),
                               CourtParams.bonusValues[1], CourtParams.bonusValues[2]);
            EffectSpawnThrown(x, y, z, v.x, v.y, v.z, piece.kind, piece.variant);
        }
    }
}
