// The computer opponent's heat map, target choice, aim and input, headless.
#include <cmath>
#include <cstring>

#include "cpu.h"
#include "gameutil.h"
#include "matchlater.h"
#include "matchtest.h"

namespace {

// Sets up players, ball, pickups and heat by hand and checks what the computer player makes of
// them. CpuChooseTarget values the grid cells, weighs the paths within the player's own half
// against the heat, and stores a target with mode 2 for a cell or mode 1 for meeting the ball; it
// also picks a shot direction from the heat in the opposite half. CpuUpdate turns the stored
// target, the ball and the held item into the record's inputs. SetUp zeroes the weights, so cells
// have worth only where a test gives it. Player 0 has rows 7 to 13, at positive z, and player 1
// rows 0 to 6.
class Cpu : public gametest::HeadlessGameTest {
protected:
    void SetUp() override {
        HeadlessGameTest::SetUp();
        if (HasFatalFailure()) return;
        matchtest::ResetMatchState();
        std::memset(GridCells, 0, sizeof GridCells);
        // Zeroing the cells leaves their sprite ids at 0, which is not the mark for no sprite;
        // that is -1.
        for (auto &column : GridCells)
            for (GridCell &cell : column) cell.icon = cell.shadow = cell.sparkle = -1;
        CpuHeatClear();
        Ball.inPlay = 0;
        for (PlayerRecordType &r : PlayerRecord) {
            r.cpuBase = 0;
            std::memset(r.cpuWeights, 0, sizeof r.cpuWeights);
            // The intercept test reckons walking times with this speed: 10 units take 0.5 s.
            for (float &s : r.speed) s = 20.0f;
        }
        for (ItemStateType &s : ItemState) {
            s.heldItem = ITEMNONE;
            s.rouletteOn = 0;
        }
        CpuTarget[0] = CpuTarget[1] = CpuTargetType{0, 0, 0};
    }
    static void put(int c, int r, uint8_t kind, uint8_t variant = 0) {
        GridCells[c][r].kind = kind;
        GridCells[c][r].variant = variant;
    }
    static void stand(uint8_t p, float x, float z) {
        PlayerRecord[p].pos[0] = x;
        PlayerRecord[p].pos[2] = z;
    }
    static int heatTotal() {
        int total = 0;
        for (auto &column : CpuHeat)
            for (int16_t h : column) total += h;
        return total;
    }
};

// The weight is unsigned and the heat signed, both 16 bits wide, so sums stop at 32767: 30000 +
// 3000 is capped, and a weight of 32768 must not turn negative.
TEST_F(Cpu, HeatAddSaturatesAndIgnoresPositionsOffTheGrid) {
    struct Case {
        int16_t before;
        uint16_t weight;
        int16_t after;
    } cases[] = {{0, 40000, 32767}, {0, 32768, 32767}, {30000, 3000, 32767}, {100, 250, 350}, {-50, 20, -30}};
    for (const Case &c : cases) {
        CpuHeatClear();
        CpuHeat[3][10] = c.before;
        CpuHeatAdd(GridCellX(3), GridCellZ(10), c.weight);
        EXPECT_EQ(CpuHeat[3][10], c.after) << c.before << " + " << c.weight;
    }
    CpuHeatClear();
    // The edge at 32 is already off the grid. NAN is neither below nor above any limit, so a check
    // that merely rejects values beyond the limits would let it through.
    const float off[][2] = {{33, 0}, {-33, 0}, {0, 49.5f}, {0, -50}, {32, 0}, {-32.5f, -49.5f}, {NAN, 0}};
    for (const auto &xz : off) CpuHeatAdd(xz[0], xz[1], 1000);
    EXPECT_EQ(heatTotal(), 0);
    CpuHeatAdd(-31.9f, -48.9f, 7);  // the corner cell
    EXPECT_EQ(CpuHeat[0][0], 7);
}

// A cell spreads unless it lies in an outer column or in the first or last row of its half, which
// leaves columns 1 to 6 and rows 1 to 5 and 8 to 12. Each of the four neighbours gets half,
// rounded down, so 101 gives 50 to each and a total of 301.
TEST_F(Cpu, DiffusionSpreadsHalfOfInnerCellsOfEachHalf) {
    struct Case {
        int c, r;
        bool spreads;
    } cases[] = {{3, 3, true},  {1, 1, true},  {6, 12, true}, {3, 5, true},  {3, 8, true},
                 {0, 3, false}, {7, 9, false}, {3, 0, false}, {3, 13, false}, {3, 6, false}, {3, 7, false}};
    for (const Case &k : cases) {
        CpuHeatClear();
        CpuHeat[k.c][k.r] = 101;
        CpuHeatDiffuse();
        EXPECT_EQ(CpuHeat[k.c][k.r], 101) << k.c << "," << k.r;  // the source keeps its heat
        EXPECT_EQ(heatTotal(), 101 + (k.spreads ? 4 * 50 : 0)) << k.c << "," << k.r;
        if (k.spreads) {
            EXPECT_EQ(CpuHeat[k.c - 1][k.r], 50);
            EXPECT_EQ(CpuHeat[k.c + 1][k.r], 50);
            EXPECT_EQ(CpuHeat[k.c][k.r - 1], 50);
            EXPECT_EQ(CpuHeat[k.c][k.r + 1], 50);
        }
    }
    // Sums beyond the range saturate; a spread that wrapped negative too.
    CpuHeatClear();
    CpuHeat[2][3] = 30000;
    CpuHeat[3][4] = 30000;
    // With half of each neighbour's 30000 this already comes to 50000, too much for a signed
    // 16-bit cell.
    CpuHeat[3][3] = 20000;
    CpuHeatDiffuse();
    EXPECT_EQ(CpuHeat[3][3], 32767);
}

TEST_F(Cpu, TargetIsTheBestOwnHalfCellAndTiesKeepTheEarlierOne) {
    PlayerRecordType &r = PlayerRecord[0];
    r.cpuWeights[2] = 50;  // item pickups
    stand(0, GridCellX(3), GridCellZ(8));
    put(1, 12, GRID_ITEM);
    put(5, 12, GRID_ITEM);
    put(4, 2, GRID_ITEM);  // the other half: never a target
    CpuChooseTarget(0);
    EXPECT_EQ(CpuTarget[0].x, GridCellX(1));
    EXPECT_EQ(CpuTarget[0].z, GridCellZ(12));
    EXPECT_EQ(CpuTarget[0].mode, 2u);

    // Heat on a cell counts against it ...
    CpuHeat[1][12] = 1;
    CpuChooseTarget(0);
    EXPECT_EQ(CpuTarget[0].x, GridCellX(5));
    EXPECT_EQ(CpuTarget[0].z, GridCellZ(12));
    // ... and so does heat on the way to it: (4, 10) lies on the path to (5, 12).
    CpuHeat[4][10] = 5;
    CpuChooseTarget(0);
    EXPECT_EQ(CpuTarget[0].x, GridCellX(1));
    // A pickup on the way adds its worth to the cells behind it; its own
    // cell comes first and keeps the tie.
    CpuHeatClear();
    put(1, 12, GRID_EMPTY);
    put(5, 12, GRID_EMPTY);
    put(3, 10, GRID_ITEM);
    CpuChooseTarget(0);
    EXPECT_EQ(CpuTarget[0].x, GridCellX(3));
    EXPECT_EQ(CpuTarget[0].z, GridCellZ(10));
}

// The worth peaks in the middle row of the half, 10 of rows 7 to 13 or 3 of rows 0 to 6. Columns 3
// and 4 are equally central, and the tie goes to the earlier one.
TEST_F(Cpu, PositionWeightsPeakInTheMiddleOfEachHalf) {
    for (uint8_t p : {0, 1}) {
        PlayerRecord[p].cpuWeights[12] = 10;
        stand(p, 0, p == 0 ? 30.0f : -30.0f);
        CpuChooseTarget(p);
        EXPECT_EQ(CpuTarget[p].x, GridCellX(3)) << (int)p;
        EXPECT_EQ(CpuTarget[p].z, GridCellZ(p == 0 ? 10 : 3)) << (int)p;
    }
}

// A path has to gain something to replace the stored target. The item in the other half gives no
// gain at all, and later an item worth 50 against a base of 60 gives a loss.
TEST_F(Cpu, WithNothingWorthAStepThePreviousTargetStays) {
    PlayerRecord[0].cpuWeights[2] = 50;
    put(4, 3, GRID_ITEM);  // only in the opponent's half
    CpuTarget[0] = CpuTargetType{7, 9, 2};
    CpuChooseTarget(0);
    EXPECT_EQ(CpuTarget[0].x, 7.0f);
    EXPECT_EQ(CpuTarget[0].z, 9.0f);
    // A base value above the cells' worth makes every path a loss.
    PlayerRecord[0].cpuBase = 60;
    put(4, 9, GRID_ITEM);
    stand(0, GridCellX(4), GridCellZ(13));
    CpuChooseTarget(0);
    EXPECT_EQ(CpuTarget[0].x, 7.0f);
}

TEST_F(Cpu, CellValuesByKind) {
    PlayerRecordType &r = PlayerRecord[1];
    // The weights in use differ, so a value read back tells which one it came from: 7 for items,
    // 11 and 13 for a light set to 0 or 1, 17 and 19 for pads without and with bit 16. Weight 12
    // stays 0 because it would add worth by position.
    const uint8_t w[13] = {40, 100, 7, 11, 13, 0, 0, 0, 0, 0, 17, 19, 0};
    std::memcpy(r.cpuWeights, w, sizeof w);
    r.cpuBase = 10;
    // Half of the full 210. With base 10 an energy cell is worth 90 to an empty player and 30 to a
    // full one, so 60 here.
    HudEnergy(4, 1, 105);
    HudSetLight(2, 1);
    HudSetLight(3, 0);
    put(0, 0, GRID_ENERGY);
    put(0, 1, GRID_LIGHT, 2);
    put(0, 2, GRID_LIGHT, 3);
    put(0, 3, GRID_ITEM, 9);
    put(0, 4, GRID_PAD, 3);
    put(0, 5, GRID_PAD, 16 | 2);
    put(1, 0, GRID_ENERGY);
    CpuChooseTarget(1);
    EXPECT_EQ(CpuValue[0][0], 60);  // half way from w1 - base to w0 - base
    EXPECT_EQ(CpuValue[0][1], 13);
    EXPECT_EQ(CpuValue[0][2], 11);
    EXPECT_EQ(CpuValue[0][3], 7);
    EXPECT_EQ(CpuValue[0][4], 17);
    EXPECT_EQ(CpuValue[0][5], 19);
    EXPECT_EQ(CpuValue[0][6], 0);
    EXPECT_EQ(CpuEnergyCells, 2);
    // Below the base value the worth wraps to its low byte.
    r.cpuBase = 120;
    HudEnergy(4, 1, 210);
    CpuChooseTarget(1);
    // At full energy the worth is 40 - 120 = -80, which is kept as 176.
    EXPECT_EQ(CpuValue[0][0], (40 - 120) & 0xFF);
}

// The two axes are judged separately, so an offset of 3 on both presses down and right together,
// while 1.9 on both presses nothing. Positive z is down.
TEST_F(Cpu, WithinTwoOfTheTargetNoDirectionIsSetAndThePlayerFacesTheNet) {
    struct Case {
        float dx, dz;
        uint32_t up, down, left, right;
    } cases[] = {{0, 0, 0, 0, 0, 0},      {1.9f, -1.9f, 0, 0, 0, 0}, {2.5f, 0, 0, 0, 0, 1}, {-2.5f, 0, 0, 0, 1, 0},
                 {0, 2.5f, 0, 1, 0, 0},   {0, -2.5f, 1, 0, 0, 0},    {3, 3, 0, 1, 0, 1}};
    for (const Case &c : cases) {
        stand(0, 4, 20);
        CpuTarget[0] = CpuTargetType{4 + c.dx, 20 + c.dz, 2};
        CpuUpdate(0);
        const PlayerRecordType &r = PlayerRecord[0];
        EXPECT_EQ(r.input[0], c.up) << c.dx << "," << c.dz;
        EXPECT_EQ(r.input[1], c.down) << c.dx << "," << c.dz;
        EXPECT_EQ(r.input[2], c.left) << c.dx << "," << c.dz;
        EXPECT_EQ(r.input[3], c.right) << c.dx << "," << c.dz;
        if (!c.up && !c.down && !c.left && !c.right) {
            EXPECT_EQ(r.direction, 4);
        }
        EXPECT_EQ(r.input[4], 0u);
    }
}

TEST_F(Cpu, ShotDirectionStaysRandomUnlessABlockSumsBelowMinusOne) {
    for (RwUInt32 seed : {1u, 2u, 3u, 4u, 5u, 6u, 99u, 1234u}) {
        UtilSrand(seed);
        // The four low bits give 0 to 15, and 9 to 15 fold back onto 1 to 7, so those directions
        // come up twice as often as 0 and 8.
        int expected = UtilRand() & 15;
        if (expected > 8) expected -= 8;
        UtilSrand(seed);
        CpuHeatClear();
        CpuChooseTarget(0);
        EXPECT_EQ(CpuShotDir, expected) << seed;
        // Blocks 2 and 6 of player 0's aim (rows 0-1, right columns; rows
        // 5-6, left columns) both sum to -8: the first of them wins, unless
        // the random draw named it (its sum then counts as -1).
        CpuHeat[7][1] = 8;
        CpuHeat[0][5] = 8;
        UtilSrand(seed);
        CpuChooseTarget(0);
        EXPECT_EQ(CpuShotSums[2], expected == 2 ? -1 : -8);
        EXPECT_EQ(CpuShotSums[6], expected == 6 ? -1 : -8);
        EXPECT_EQ(CpuShotDir, expected == 2 ? 6 : 2) << seed;
    }
    // Player 1 aims at the positive-z half: its block 0 is rows 12-13.
    CpuHeatClear();
    CpuHeat[1][13] = 3;
    stand(1, 0, -30);
    // The generator runs on from the last seed above. Its draw must not name block 0 here, since
    // that block's sum would then count as -1 instead of -3.
    CpuChooseTarget(1);
    EXPECT_EQ(CpuShotSums[0], -3);
    EXPECT_EQ(CpuShotDir, 0);
}

// The player goes for the ball when timeToLand plus holdTimer is less than the walk to the landing
// point: 0.3 + 0 is below 0.5, 0.3 + 0.3 is not. The target lies one unit back along the flight,
// so landing at 40 with landVz 10 gives 39, and at 20 with -10 gives 21.
TEST_F(Cpu, InterceptOnlyForABallInThePlayersHalfThatItCannotReachInTime) {
    struct Case {
        uint8_t player;
        uint32_t inPlay;
        float landX, landZ, landVz, timeToLand, hold;
        bool intercept;
        float targetZ;
    } cases[] = {
        // Player 0 at (0, 30), 10 units from the landing point at 20 a second: 0.5 s.
        {0, 1, 0, 40, 10, 0.3f, 0, true, 39},
        {0, 1, 6, 20, -10, 0.2f, 0.2f, true, 21},
        {0, 1, 0, 40, 10, 0.3f, 0.3f, false, 0},
        {0, 1, 0, 40, 10, 0.6f, 0, false, 0},
        {0, 1, 0, -10, 10, 0.01f, 0, false, 0},  // the other half
        {0, 0, 0, 40, 10, 0.01f, 0, false, 0},   // out of play
        {1, 1, 0, -40, -10, 0.3f, 0, true, -39},
        {1, 1, 0, 10, -10, 0.01f, 0, false, 0},
    };
    for (const Case &c : cases) {
        stand(0, 0, 30);
        stand(1, 0, -30);
        // A mode 2 target left in place shows that no intercept was chosen, as nothing on the grid
        // has worth here.
        CpuTarget[c.player] = CpuTargetType{1, 2, 2};
        Ball.inPlay = c.inPlay;
        Ball.landX = c.landX;
        Ball.landZ = c.landZ;
        Ball.landVz = c.landVz;
        Ball.timeToLand = c.timeToLand;
        Ball.holdTimer = c.hold;
        CpuChooseTarget(c.player);
        const CpuTargetType &t = CpuTarget[c.player];
        if (c.intercept) {
            EXPECT_EQ(t.mode, 1u) << c.landZ << " " << c.timeToLand;
            EXPECT_EQ(t.x, c.landX);
            EXPECT_NEAR(t.z, c.targetZ, 1e-5);
        } else {
            EXPECT_EQ(t.mode, 2u) << c.landZ << " " << c.timeToLand;
            EXPECT_EQ(t.x, 1.0f);
        }
    }
}

// Reach is measured on each axis and must stay below 3.5: offsets of 3.4 on both still swing,
// though the straight distance is about 4.8. The ball must be below 14 and the mode 1.
TEST_F(Cpu, SwingOnlyInReachOfAnInterceptBelowHeight14) {
    struct Case {
        float dx, dz, ballY;
        uint32_t mode;
        uint32_t swing;
    } cases[] = {{0, 0, 3, 1, 1}, {3.4f, -3.4f, 3, 1, 1}, {3.5f, 0, 3, 1, 0},
                 {0, 3.5f, 3, 1, 0}, {0, 0, 14, 1, 0}, {0, 0, 3, 2, 0}};
    CpuShotDir = 6;
    for (const Case &c : cases) {
        stand(0, 0, 30);
        CpuTarget[0] = CpuTargetType{c.dx, 30 + c.dz, c.mode};
        Ball.y = c.ballY;
        CpuHeat[0][0] = 0;
        UtilSrand(5);
        CpuUpdate(0);
        EXPECT_EQ(PlayerRecord[0].input[4], c.swing) << c.dx << "," << c.dz << " y " << c.ballY;
        if (c.swing) {
            // Compared with the value after the update, not with the 6 set above, so it also holds
            // if the update picks a new direction.
            EXPECT_EQ(PlayerRecord[0].direction, CpuShotDir);
        }
    }
}

// What makes the computer press depends on the held number. 3 and 5 press as they are, 0 and 6
// look at the opponent's item, and 8 wants two energy cells on the grid. 4 presses with the ball
// in the other half and flying away, which is z -5 and landVz -1 for player 0 and the opposite
// signs for player 1. With 255 held, a running roulette decides.
TEST_F(Cpu, ItemButtonByTheHeldItem) {
    struct Case {
        uint8_t player, held, theirs;
        float ballZ, landVz;
        int energyCells;
        uint32_t roulette;
        uint32_t press;
    } cases[] = {
        {0, 0, 7, 10, 1, 0, 0, 1},   {0, 0, 4, 10, 1, 0, 0, 1},  {0, 0, 5, 10, 1, 0, 0, 0},
        {0, 3, 255, 10, 1, 0, 0, 1}, {1, 5, 255, 10, 1, 0, 0, 1},
        {0, 4, 255, -5, -1, 0, 0, 1}, {0, 7, 255, 5, -1, 0, 0, 0}, {0, 12, 255, -5, 1, 0, 0, 0},
        {1, 4, 255, 5, 1, 0, 0, 1},   {1, 12, 255, -5, -1, 0, 0, 0},
        {0, 6, 0, 10, 1, 0, 0, 1},   {0, 6, 7, -5, -1, 0, 0, 1},  {0, 6, 4, 5, 1, 0, 0, 0},  {0, 6, 9, -5, -1, 0, 0, 0},
        {0, 8, 255, 0, 0, 2, 0, 1},  {0, 8, 255, 0, 0, 1, 0, 0},
        {0, 1, 255, -5, -1, 2, 0, 0}, {0, 2, 7, -5, -1, 2, 0, 0}, {0, 9, 0, -5, -1, 2, 0, 0},
        {0, 10, 255, 0, 0, 0, 0, 0}, {0, 11, 255, 0, 0, 0, 0, 0}, {0, 13, 255, 0, 0, 0, 0, 0},
        {0, 255, 255, 0, 0, 0, 0, 0}, {1, 255, 255, 0, 0, 0, 1, 1},
    };
    for (const Case &c : cases) {
        std::memset(GridCells, 0, sizeof GridCells);
        for (int i = 0; i < c.energyCells; i++) put(0, i, GRID_ENERGY);
        ItemState[c.player].heldItem = c.held;
        ItemState[c.player].rouletteOn = c.roulette;
        ItemState[c.player ^ 1].heldItem = c.theirs;
        ItemState[c.player ^ 1].rouletteOn = 0;
        Ball.z = c.ballZ;
        Ball.landVz = c.landVz;
        CpuUpdate(c.player);
        EXPECT_EQ(PlayerRecord[c.player].input[5], c.press)
            << "player " << (int)c.player << " holds " << (int)c.held << " against " << (int)c.theirs;
    }
}

}  // namespace
