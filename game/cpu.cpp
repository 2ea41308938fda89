// The computer opponent's maps, choices and input.
#include "cpu.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "gameutil.h"
#include "match.h"
#include "matchlater.h"

int16_t CpuHeat[GRIDCOLUMNS][GRIDROWS];
int16_t CpuHeatSpread[GRIDCOLUMNS][GRIDROWS];
int16_t CpuValue[GRIDCOLUMNS][GRIDROWS];
CpuTargetType CpuTarget[2];
int16_t CpuShotSums[9];
uint8_t CpuShotDir;
uint8_t CpuEnergyCells;
uint8_t CpuOpponent;

namespace {

// Rows 1..5 of the negative-z half mirror rows 12..8 of the other one.
#define HALF(a, b, c, d, e) 0, a, b, c, d, e, 0, 0, e, d, c, b, a, 0
#define EDGE {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}

const float kCentreStep = 2.0f;    // the dead zone of the walk
const float kSwingReach = 3.5f;
const float kSwingHeight = 14.0f;

enum Input { UP = 0, DOWN = 1, LEFT = 2, RIGHT = 3, BUTTON1 = 4, BUTTON2 = 5 };

int16_t add16(int32_t a, int32_t b) { return static_cast<int16_t>(static_cast<uint16_t>(a + b)); }

bool ownHalf(uint8_t player, int32_t row) { return PlayerScreenSide[player] == 0 ? row >= 7 : row <= 6; }

void buildValueMap(uint8_t p) {
    const PlayerRecordType &rec = PlayerRecord[p];
    const uint8_t *w = rec.cpuWeights;
    for (int c = 0; c < GRIDCOLUMNS; c++) {
        for (int r = 0; r < GRIDROWS; r++) {
            const GridCell &cell = GridCells[c][r];
            int32_t v = 0;
            switch (cell.kind) {
            case GRID_ENERGY: {
                CpuEnergyCells++;
                float e = static_cast<float>(HudEnergy(3, p, 0));
                float worth = static_cast<float>(w[1] - w[0]) * (1.0f - e * 0.004761905f) +
                              static_cast<float>(w[0] - rec.cpuBase);
                v = static_cast<int32_t>(worth) & 0xFF;
                break;
            }
            case GRID_LIGHT: v = HudGetLight(cell.variant) == static_cast<int8_t>(p) ? w[4] : w[3]; break;
            case GRID_ITEM: v = w[2]; break;
            case GRID_PAD: v = (cell.variant & 0xF0) ? w[11] : w[10]; break;
            default: break;
            }
            CpuValue[c][r] = static_cast<int16_t>(v);
        }
    }
}

void chooseCell(uint8_t p, int32_t pc, int32_t pr) {
    const PlayerRecordType &rec = PlayerRecord[p];
    int16_t best = 0;
    for (int32_t c = 0; c < GRIDCOLUMNS; c++) {
        for (int32_t r = 0; r < GRIDROWS; r++) {
            int32_t dc = c - pc, dr = r - pr;
            int32_t n = std::max(std::abs(dc), std::abs(dr));
            int16_t path = 0;
            for (int32_t k = 0; n > 1 && k <= n - 2; k++) {
                int32_t sc = static_cast<int32_t>(static_cast<float>(dc) / static_cast<float>(n) * k + pc);
                int32_t sr = static_cast<int32_t>(static_cast<float>(dr) / static_cast<float>(n) * k + pr);
                path = add16(path, CpuValue[sc][sr] - CpuHeat[sc][sr] - rec.cpuBase);
            }
            int16_t score = add16(path, CpuValue[c][r] - CpuHeat[c][r]);
            score = add16(score, static_cast<int32_t>(static_cast<float>(rec.cpuWeights[12]) * CpuCellWeights[c][r]));
            if (score > best && ownHalf(p, r)) {
                best = score;
                CpuTarget[p].x = GridCellX(static_cast<uint8_t>(c));
                CpuTarget[p].z = GridCellZ(static_cast<uint8_t>(r));
                CpuTarget[p].mode = 2;
            }
        }
    }
}

void chooseShot(uint8_t p) {
    static const int32_t kColumns[3] = {0, 3, 6};
    static const int32_t kRowsNear[3] = {0, 3, 5};    // the opponent's half seen from the positive-z end
    static const int32_t kRowsFar[3] = {12, 10, 7};  // ... from the negative-z end
    const int32_t *rows = PlayerScreenSide[p] == 0 ? kRowsNear : kRowsFar;
    for (int32_t i = 0; i < 3; i++) {
        for (int32_t j = 0; j < 3; j++) {
            int16_t sum = 0;
            for (int32_t dc = 0; dc < 2; dc++)
                for (int32_t dr = 0; dr < 2; dr++) {
                    int32_t c = kColumns[j] + dc, r = rows[i] + dr;
                    sum = add16(sum, CpuValue[c][r] - CpuHeat[c][r]);
                }
            CpuShotSums[3 * i + j] = sum;
        }
    }
    int32_t dir = UtilRand() & 15;
    if (dir > 8) dir -= 8;
    CpuShotDir = static_cast<uint8_t>(dir);
    CpuShotSums[CpuShotDir] = -1;
    for (uint8_t d = 0; d < 9; d++)
        if (CpuShotSums[d] < CpuShotSums[CpuShotDir]) CpuShotDir = d;
}

void chooseIntercept(uint8_t p) {
    if (!Ball.inPlay) return;
    const PlayerRecordType &rec = PlayerRecord[p];
    const uint8_t side = PlayerScreenSide[p];
    if (side == 1 ? !(Ball.landZ < 0) : !(Ball.landZ > 0)) return;
    const float x = rec.pos[0], z = rec.pos[2];
    float tz = std::abs(z - Ball.landZ) / (z < Ball.landZ ? rec.speed[UP] : rec.speed[DOWN]);
    float tx = std::abs(x - Ball.landX) / (x < Ball.landX ? rec.speed[LEFT] : rec.speed[RIGHT]);
    float need = std::max(tz, tx);
    if (!(Ball.timeToLand + Ball.holdTimer < need)) return;
    float o = 0.1f * Ball.landVz;
    if (p == 0) o = -o;
    CpuTarget[p].x = Ball.landX;
    CpuTarget[p].z = Ball.landZ - 2.0f * o * (static_cast<float>(side) - 0.5f);
    CpuTarget[p].mode = 1;
}

// The ball comes towards the player by its index: player 0 fires at a ball
// heading to negative z on the negative-z half, player 1 the opposite.
bool ballTest(uint8_t p) {
    return (Ball.landVz < 0 && Ball.z < 0 && p == 0) || (Ball.landVz > 0 && Ball.z > 0 && p == 1);
}

bool pressItem(uint8_t p) {
    const uint8_t held = ItemState[p].heldItem, theirs = ItemState[p ^ 1].heldItem;
    const bool theyThreaten = theirs == 7 || theirs == 4;
    switch (held) {
    case 0: return theyThreaten;
    case 3:
    case 5: return true;
    case 4:
    case 7:
    case 12: return ballTest(p);
    case 6: return theirs == 0 || (theyThreaten && ballTest(p));
    case 8: return CpuEnergyCells > 1;
    default: return false;
    }
}

}  // namespace

const float CpuCellWeights[GRIDCOLUMNS][GRIDROWS] = {
    EDGE,
    {HALF(0.15f, 0.3f, 0.3f, 0.3f, 0.15f)},
    {HALF(0.3f, 0.6f, 0.6f, 0.6f, 0.3f)},
    {HALF(0.3f, 0.6f, 1.0f, 0.6f, 0.3f)},
    {HALF(0.3f, 0.6f, 1.0f, 0.6f, 0.3f)},
    {HALF(0.3f, 0.6f, 0.6f, 0.6f, 0.3f)},
    {HALF(0.15f, 0.3f, 0.3f, 0.3f, 0.15f)},
    EDGE,
};

void CpuChooseTarget(uint8_t player) {
    const uint8_t p = player & 1;
    const int32_t pc = GridPlayerColumn(p), pr = GridPlayerRow(p);
    CpuEnergyCells = 0;
    buildValueMap(p);
    chooseCell(p, pc, pr);
    chooseShot(p);
    chooseIntercept(p);
}

void CpuUpdate(uint8_t player) {
    const uint8_t p = player & 1;
    PlayerRecordType &rec = PlayerRecord[p];
    CpuOpponent = p ^ 1;
    CpuHeatDiffuse();
    CpuChooseTarget(p);
    for (int i = 0; i < PLAYERINPUTS; i++) {
        rec.prevInput[i] = rec.input[i];
        rec.input[i] = 0;
    }
    const float x = rec.pos[0], z = rec.pos[2];
    const CpuTargetType &t = CpuTarget[p];
    if (t.x > x + kCentreStep) rec.input[RIGHT] = 1;
    if (t.x < x - kCentreStep) rec.input[LEFT] = 1;
    if (t.z > z + kCentreStep) rec.input[DOWN] = 1;
    if (t.z < z - kCentreStep) rec.input[UP] = 1;
    PlayerInputToDirection(p);
    if (t.mode == 1 && Ball.y < kSwingHeight && std::abs(z - t.z) < kSwingReach && std::abs(x - t.x) < kSwingReach) {
        rec.input[BUTTON1] = 1;
        rec.direction = static_cast<RwInt8>(CpuShotDir);
    }
    if (pressItem(p)) rec.input[BUTTON2] = 1;
    if (ItemState[p].rouletteOn) rec.input[BUTTON2] = 1;
}

void CpuHeatClear(void) {
    for (auto &column : CpuHeat) std::fill(std::begin(column), std::end(column), 0);
}

void CpuHeatAdd(float x, float z, uint16_t weight) {
    if (!(x >= -32.0f && x <= 32.0f && z >= -49.0f && z <= 49.0f)) return;
    int32_t c = GridColumnOfX(x), r = GridRowOfZ(z);
    if (c < 0 || c >= GRIDCOLUMNS || r < 0 || r >= GRIDROWS) return;
    int16_t old = CpuHeat[c][r];
    int16_t sum = add16(old, weight);
    CpuHeat[c][r] = sum >= old ? sum : 32767;
}

void CpuHeatDiffuse(void) {
    for (auto &column : CpuHeatSpread) std::fill(std::begin(column), std::end(column), 0);
    static const int32_t kBands[2][2] = {{1, 5}, {8, 12}};
    for (const auto &band : kBands) {
        for (int32_t c = 1; c <= 6; c++) {
            for (int32_t r = band[0]; r <= band[1]; r++) {
                int16_t h = static_cast<int16_t>(CpuHeat[c][r] >> 1);
                CpuHeatSpread[c - 1][r] = add16(CpuHeatSpread[c - 1][r], h);
                CpuHeatSpread[c][r - 1] = add16(CpuHeatSpread[c][r - 1], h);
                CpuHeatSpread[c + 1][r] = add16(CpuHeatSpread[c + 1][r], h);
                CpuHeatSpread[c][r + 1] = add16(CpuHeatSpread[c][r + 1], h);
            }
        }
    }
    for (int32_t c = 0; c < GRIDCOLUMNS; c++) {
        for (int32_t r = 0; r < GRIDROWS; r++) {
            int16_t spread = CpuHeatSpread[c][r];
            CpuHeat[c][r] = spread < 0 ? 32767 : static_cast<int16_t>(std::min<int32_t>(32767, CpuHeat[c][r] + spread));
        }
    }
}
