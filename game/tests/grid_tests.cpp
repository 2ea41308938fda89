// The court grid: spawning, collecting, serve pads and the bonus throw,
// headless.
#include <cstring>
#include <map>
#include <set>

#include "gwheadless.h"
#include "matchtest.h"

namespace {

// Grid state lives in globals, so SetUp leaves a known start for the tests: the pending reset used
// up, spawning held, the ball out of play and both players parked in column 0. A test that wants a
// spawn must clear GridPaused itself.
class Grid : public gametest::HeadlessGameTest {
protected:
    void SetUp() override {
        HeadlessGameTest::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so the failure has
        // to be checked here before the match state is touched.
        if (HasFatalFailure()) return;
        matchtest::ResetMatchState();
        // The update that finds a reset pending does the reset and nothing else, so it is spent
        // here and the first update in a test is an ordinary one.
        GridResetPending = 1;
        GridUpdate();
        // The pause holds back spawning only. Pickups and pads that a test places still turn, get
        // collected and fly.
        GridPaused = 1;
        Ball.inPlay = 0;
        // Players off the cells the tests use.
        standOn(0, 0, 13);
        standOn(1, 0, 0);
    }
    // Sets x and z to the grid's own point for the cell, the same conversion place() uses, so a
    // player put on (c, r) meets the piece placed there.
    static void standOn(uint8_t p, int c, int r) {
        PlayerRecord[p].pos[0] = GridCellX(static_cast<uint8_t>(c));
        PlayerRecord[p].pos[2] = GridCellZ(static_cast<uint8_t>(r));
    }
    // Clears the kind alone. Phase, timer and position keep their old values, which place()
    // overwrites when it fills a cell again.
    static void emptyAll() {
        for (auto &column : GridCells)
            for (GridCell &cell : column) cell.kind = GRID_EMPTY;
    }
    static int countKind(uint8_t kind) {
        int n = 0;
        for (auto &column : GridCells)
            for (GridCell &cell : column) n += cell.kind == kind ? 1 : 0;
        return n;
    }
    // A waiting pickup or pad on (c, r) in `phase`.
    static GridCell &place(int c, int r, uint8_t kind, uint8_t variant, uint8_t phase) {
        GridCell &cell = GridCells[c][r];
        cell.kind = kind;
        cell.variant = variant;
        cell.phase = phase;
        cell.timer = 100;
        cell.angle = 0;
        cell.x = GridCellX(static_cast<uint8_t>(c));
        cell.y = 0;
        cell.z = GridCellZ(static_cast<uint8_t>(r));
        cell.vx = cell.vy = cell.vz = 0;
        // The reference points into GridCells itself, so a test sees what later updates do to the
        // cell without looking it up again.
        return cell;
    }
};

// The grid is made dirty and a spawn is made overdue, to show that the reset wins: the stray item
// goes, the timer returns to 0 and no pad appears in that update.
TEST_F(Grid, FirstUpdateOnlyInitialises) {
    GridResetPending = 1;
    GridCells[2][3].kind = GRID_ITEM;
    GridSpawnTimer = 50;
    GridPaused = 0;
    GridUpdate();
    EXPECT_EQ(GridResetPending, 0u);
    EXPECT_EQ(GridSpawnTimer, 0.0f);
    for (auto &column : GridCells) {
        for (const GridCell &cell : column) {
            EXPECT_EQ(cell.kind, GRID_EMPTY);
            EXPECT_EQ(cell.variant, 1);
            EXPECT_EQ(cell.icon, -1);
            EXPECT_EQ(cell.phase, 0);
            EXPECT_EQ(cell.angle, 90.0f);
            // Starting timers are multiples of 100 up to 1500. The cast drops the fraction because
            // % needs integers.
            EXPECT_EQ(static_cast<int>(cell.timer) % 100, 0);
            EXPECT_LE(cell.timer, 1500.0f);
        }
    }
    // Later updates run: a spawn follows, nothing is reset.
    GridSpawnTimer = 5;
    // With the ball out of play the spawn is a pad, and a pad arrives together with its mirror,
    // hence two.
    GridUpdate();
    EXPECT_EQ(countKind(GRID_PAD), 2);
    EXPECT_EQ(GridSpawnTimer, 0.0f);
}

// A draw that hits an occupied cell still counts in GridSpawnCount but leaves the timer alone, so
// the next update tries again at once instead of waiting a full interval.
TEST_F(Grid, DrawOnAnOccupiedCellKeepsTheSpawnTimerRunning) {
    GridPaused = 0;
    // With every cell filled, whichever cell is drawn is occupied, so the result does not depend
    // on the draw.
    for (int c = 0; c < GRIDCOLUMNS; c++)
        for (int r = 0; r < GRIDROWS; r++) place(c, r, GRID_ITEM, 0, 1);
    GridSpawnTimer = 1.5f;
    FrameTime = 0.01f;
    uint8_t count = GridSpawnCount;
    GridUpdate();
    EXPECT_NEAR(GridSpawnTimer, 1.51f, 1e-5);
    // The counter is a byte. The cast makes the expected value wrap from 255 to 0 as the counter
    // does.
    EXPECT_EQ(GridSpawnCount, static_cast<uint8_t>(count + 1));
    emptyAll();
    // The timer stood at 1.51, already due, so the first update with free cells spawns and sets it
    // back to 0.
    GridUpdate();
    EXPECT_EQ(GridSpawnTimer, 0.0f);
    EXPECT_EQ(countKind(GRID_PAD), 2);
    // While the intro holds the grid nothing spawns, and the timer runs on.
    emptyAll();
    GridPaused = 1;
    GridSpawnTimer = 3;
    GridUpdate();
    EXPECT_EQ(countKind(GRID_PAD), 0);
    EXPECT_NEAR(GridSpawnTimer, 3.01f, 1e-5);
}

TEST_F(Grid, DrawValuesByBandAndVariantsByFold) {
    std::map<uint8_t, int> kinds;
    // Each of the 256 byte values is tried once, so the counts are exact shares: 11 + 200 + 45 =
    // 256, which leaves no gap between the bands.
    for (int v = 0; v < 256; v++) kinds[GridKindOfDraw(static_cast<uint8_t>(v))]++;
    EXPECT_EQ(kinds[GRID_ENERGY], 11);
    EXPECT_EQ(kinds[GRID_LIGHT], 200);
    EXPECT_EQ(kinds[GRID_ITEM], 45);
    EXPECT_EQ(kinds[GRID_EMPTY], 0);
    // A later band overrides an earlier one; a draw in no band spawns nothing.
    CourtParams.pickupBands[0][0] = 0;
    CourtParams.pickupBands[0][1] = 100;
    CourtParams.pickupBands[1][0] = 50;
    CourtParams.pickupBands[1][1] = 60;
    CourtParams.pickupBands[2][0] = 200;
    CourtParams.pickupBands[2][1] = 210;
    // 49 lies just before the second band and stays energy. 55 is in the first two bands and takes
    // the later one. 150 falls between bands, and 210 shows that the upper bound belongs to its
    // band.
    EXPECT_EQ(GridKindOfDraw(49), GRID_ENERGY);
    EXPECT_EQ(GridKindOfDraw(55), GRID_LIGHT);
    EXPECT_EQ(GridKindOfDraw(150), GRID_EMPTY);
    EXPECT_EQ(GridKindOfDraw(210), GRID_ITEM);

    std::map<int, int> lights, items, energy;
    // The kinds fold the same draws differently. Lights reduce to 0..7 and then wrap 5, 6 and 7 to
    // 0, 1 and 2, so those three come up 8 times in 32 and lights 3 and 4 only 4 times.
    for (int s = 0; s < 32; s++) {
        lights[GridVariantOfDraw(GRID_LIGHT, static_cast<uint8_t>(s))]++;
        items[GridVariantOfDraw(GRID_ITEM, static_cast<uint8_t>(s))]++;
        energy[GridVariantOfDraw(GRID_ENERGY, static_cast<uint8_t>(s))]++;
    }
    EXPECT_EQ(lights, (std::map<int, int>{{0, 8}, {1, 8}, {2, 8}, {3, 4}, {4, 4}}));
    // Items reduce to 0..15 with 14 and 15 wrapping to 0 and 1, which doubles the first two: 2 * 4
    // + 12 * 2 = 32.
    for (int v = 0; v < 14; v++) EXPECT_EQ(items[v], v < 2 ? 4 : 2) << v;
    // The size check catches variants above 13, which the loop before it never looks at.
    EXPECT_EQ(items.size(), 14u);
    EXPECT_EQ(energy.size(), 8u);
    EXPECT_EQ(GridVariantOfDraw(GRID_PAD, 3), 16);
    EXPECT_EQ(GridVariantOfDraw(GRID_PAD, 4), 0);
}

TEST_F(Grid, PadsComeInMirroredPairsOfOneColourAwayFromTheNetCorners) {
    GridPaused = 0;
    std::set<int> colours;
    // Each pass sets the clock one second further on and forces a fresh spawn on an empty grid,
    // giving sixty pairs to check.
    for (RwUInt32 second = 0; second < 60; second++) {
        emptyAll();
        GWHeadlessSetClock(second * 1000 + 500);
        GridSpawnTimer = 2;
        GridUpdate();
        int pads = 0;
        for (int c = 0; c < GRIDCOLUMNS; c++) {
            for (int r = 0; r < GRIDROWS; r++) {
                const GridCell &cell = GridCells[c][r];
                if (cell.kind != GRID_PAD) continue;
                pads++;
                // The mirror is the cell turned half round the court's centre, so (1, 3) pairs
                // with (6, 10). Both cells of a pair pass through this loop and each is checked
                // against the other.
                const GridCell &mirror = GridCells[7 - c][13 - r];
                EXPECT_EQ(mirror.kind, GRID_PAD) << c << "," << r;
                EXPECT_EQ(mirror.variant, cell.variant);
                // The low four bits hold the pad's frame, 0 at spawn, and bit 16 holds its colour.
                EXPECT_EQ(cell.variant & 15, 0);
                colours.insert(cell.variant);
                // Rows 6 and 7 lie on either side of the net. Mirroring maps (0, 6) to (7, 7), so
                // the corner rule holds for both pads of a pair or for neither.
                if (r == 6 || r == 7) {
                    EXPECT_NE(c, 0);
                    EXPECT_NE(c, 7);
                }
                // Column 2 gives (2.5 - 4) * 8 = -12 and row 3 gives (3.5 - 7) * 7 + 0.5 = -24.
                // Because of the added 0.5 the mirror row 10 lies at 25, not 24.
                EXPECT_EQ(cell.x, (c + 0.5f - 4) * 8);
                EXPECT_EQ(cell.z, (r + 0.5f - 7) * 7 + 0.5f);
            }
        }
        EXPECT_EQ(pads, 2) << "second " << second;
    }
    // Both colours have to turn up within the sixty spawns, otherwise the colour checks would have
    // covered one case only.
    EXPECT_EQ(colours, (std::set<int>{0, 16}));
}

TEST_F(Grid, OnlyWaitingPickupsAndPadsAreCollected) {
    for (uint8_t kind : {GRID_ENERGY, GRID_LIGHT, GRID_ITEM, GRID_PAD}) {
        for (uint8_t phase = 0; phase < 4; phase++) {
            emptyAll();
            Ball.inPlay = 1;  // a triggered pad then serves nothing
            GridCell &cell = place(3, 10, kind, 0, phase);
            cell.y = 0;
            standOn(0, 3, 10);
            FrameRate = 100;
            FrameTime = 0.01f;
            GridUpdate();
            // Phases 1 and 2 are the waiting ones. A pad in phase 3 also ends in this update, but
            // by itself and without cue 9, which is how the two endings are told apart.
            bool collectable = phase == 1 || phase == 2;
            if (kind == GRID_PAD) {
                if (collectable || phase == 3) {
                    EXPECT_EQ(cell.kind, GRID_EMPTY) << (int)phase;
                } else {
                    EXPECT_EQ(cell.kind, GRID_PAD) << (int)phase;
                }
                EXPECT_EQ(matchtest::Cued(9), collectable);
            } else if (collectable) {
                // Collected and already one flight step on its way.
                EXPECT_EQ(cell.phase, 3) << (int)kind << " " << (int)phase;
                EXPECT_NEAR(cell.y, 2.0f, 1e-4);
                // The flight takes 0.25 s towards x -10 for a light and -30 for the other kinds,
                // measured from 8 * 3 - 32 = -8. That makes (-10 + 8) / 0.25 = -8 for a light and
                // -88 for the rest.
                EXPECT_EQ(cell.vx, ((kind == GRID_LIGHT ? -10.0f : -30.0f) - (8 * 3 - 32)) / 0.25f);
            } else {
                // Turning in (it finishes this frame) or already flying.
                EXPECT_EQ(cell.phase, phase == 0 ? 1 : 3) << (int)kind << " " << (int)phase;
                // place() left vx at 0, so a zero here shows that no flight was started for the
                // player standing on the cell.
                EXPECT_EQ(cell.vx, 0.0f);
            }
            // A cue left from a collected pad would make Cued(9) true in the following phase as
            // well.
            matchtest::ClearCues();
        }
    }
}

// Follows each kind from pickup to the end of its flight: energy raises the meter, a light changes
// hands, and an item goes through ItemGive.
TEST_F(Grid, EachFlightEndsInItsAward) {
    FrameRate = 50;
    FrameTime = 0.02f;
    Ball.inPlay = 1;
    // Command 4 sets a player's energy, so the award can be read as an exact rise from 100.
    HudEnergy(4, 0, 100);
    HudEnergy(4, 1, 100);
    struct Case {
        uint8_t kind, variant, player;
    } cases[] = {{GRID_ENERGY, 3, 0}, {GRID_LIGHT, 4, 1}, {GRID_ITEM, 12, 0}, {GRID_ITEM, 5, 1}};
    for (const Case &c : cases) {
        emptyAll();
        matchtest::ClearCues();
        MatchCallLogClear();
        GridCell &cell = place(4, c.player == 0 ? 9 : 4, c.kind, c.variant, 1);
        standOn(c.player, 4, c.player == 0 ? 9 : 4);
        GridUpdate();
        // The player leaves after the collecting update, so the rest of the flight has to finish
        // with nobody on the cell.
        standOn(c.player, 0, c.player == 0 ? 13 : 0);
        int frames = 1;
        // The limit of 100 frames, 2 s at this frame time, turns a flight that never ends into a
        // failed check instead of a hang.
        while (cell.kind != GRID_EMPTY && frames < 100) {
            GridUpdate();
            frames++;
        }
        EXPECT_EQ(cell.kind, GRID_EMPTY);
        EXPECT_EQ(cell.icon, -1);
        EXPECT_EQ(cell.sparkle, -1);
        switch (c.kind) {
        case GRID_ENERGY: EXPECT_EQ(HudEnergy(3, c.player, 0), 100 + CourtParams.pickupEnergy); break;
        case GRID_LIGHT:
            EXPECT_EQ(HudGetLight(c.variant), c.player);
            EXPECT_TRUE(matchtest::Cued(12));
            break;
        default: {
            auto given = matchtest::Calls("ItemGive");
            // The size must be asserted before given[0] is read. The log was cleared for this
            // case, so a single call means a single award.
            ASSERT_EQ(given.size(), 1u);
            EXPECT_EQ(given[0].a, c.variant);
            EXPECT_EQ(given[0].n, c.player);
        }
        }
    }
}

TEST_F(Grid, AColourZeroPadServesTheBallAndAColourOnePadBursts) {
    FrameTime = 0.01f;
    for (uint8_t colour : {0, 16}) {
        matchtest::ResetMatchState();
        Ball.inPlay = 0;
        emptyAll();
        // Variant 4 in phase 2 triggers within one update; the colour bit alone decides between a
        // serve and a burst.
        GridCell &cell = place(2, 10, GRID_PAD, static_cast<uint8_t>(colour | 4), 2);
        cell.y = 0.5f;
        standOn(0, 2, 10);
        standOn(1, 0, 0);
        GridUpdate();
        EXPECT_EQ(cell.kind, GRID_EMPTY);
        EXPECT_TRUE(matchtest::Cued(9));
        if (colour == 0) {
            EXPECT_EQ(Ball.inPlay, 1u);
            EXPECT_EQ(Ball.x, cell.x);
            EXPECT_EQ(Ball.z, cell.z);
            EXPECT_EQ(Ball.prevY, 0.5f);
            EXPECT_EQ(Ball.vy, 100.0f);
            EXPECT_EQ(Ball.landX, cell.x);
            EXPECT_EQ(Ball.landZ, cell.z);
            // A ball leaving at 100 returns to its starting height after 2 * 100 / gravity. It
            // comes down on the pad's own x and z.
            EXPECT_EQ(Ball.timeToLand, 200.0f / CourtParams.gravity);
            // Both players get the effect time, although only player 0 stood on the pad.
            EXPECT_EQ(PlayerRecord[0].effectTime[2], 3.0f);
            EXPECT_EQ(PlayerRecord[1].effectTime[2], 3.0f);
            EXPECT_EQ(matchtest::Calls("EffectSpawnClump").size(), 1u);
            EXPECT_TRUE(matchtest::Calls("EffectSpawnSpecial").empty());
        } else {
            EXPECT_EQ(Ball.inPlay, 0u);
            EXPECT_EQ(matchtest::Calls("EffectSpawnSpecial").size(), 1u);
        }
    }
}

TEST_F(Grid, BonusPiecesByCountAndByTheLightsHeld) {
    // Counts above 40 are cut to 40; 41 is the first value past the limit.
    for (uint8_t count : {41, 200}) {
        CourtParams.bonusCount = count;
        BonusAward(0, 0, 0, 0);
        EXPECT_EQ(BonusPieceCount, 40);
    }
    // Player 0 at the positive-z end: player 1 holds the negative-z half.
    CourtParams.bonusCount = 10;
    for (uint8_t held = 0; held <= 5; held++) {
        for (uint8_t l = 0; l < 5; l++) HudSetLight(l, l < held ? 1 : 0);
        for (RwUInt32 seed = 1; seed < 20; seed++) {
            UtilSrand(seed);
            BonusAward(0, 0, 0, 0);
            ASSERT_EQ(BonusPieceCount, 10);
            for (int j = 0; j < 10; j++) {
                const BonusPiece &piece = BonusPieces[j];
                // Each light player 1 holds sends two of the ten pieces to that player's half,
                // lowest indices first. With three held, pieces 0..5 land in rows 0..6 and pieces
                // 6..9 in rows 7..13.
                EXPECT_EQ(piece.row < 7, j < 2 * held) << "held " << (int)held << " piece " << j;
                EXPECT_LE(piece.row, 13);
                EXPECT_LE(piece.column, 7);
                EXPECT_EQ(piece.kind, GRID_ENERGY);
                EXPECT_LE(piece.variant, 7);
                if (piece.row == 6 || piece.row == 7) {
                    EXPECT_NE(piece.column, 0);
                    EXPECT_NE(piece.column, 7);
                }
            }
        }
    }
    // The throw aims each piece at its cell's point under the throw's gravity.
    MatchCallLogClear();
    BonusAward(1, 0, 30, 80);
    auto thrown = matchtest::Calls("EffectSpawnThrown");
    ASSERT_EQ(thrown.size(), 10u);
    const float time = CourtParams.bonusValues[2];
    for (int j = 0; j < 10; j++) {
        // Sideways speed times flight time must equal the distance covered. The throw starts at x
        // 0 and z 80, so only z needs its start added.
        EXPECT_NEAR(thrown[j].a * time, GridCellX(BonusPieces[j].column), 1e-3) << j;
        EXPECT_NEAR(80 + thrown[j].c * time, GridCellZ(BonusPieces[j].row), 1e-3) << j;
        // The kind travels above the low byte and the variant in it.
        EXPECT_EQ(thrown[j].n, 256 * GRID_ENERGY + BonusPieces[j].variant);
    }
    BonusAward(2, 0, 0, 0);  // nothing
    EXPECT_EQ(matchtest::Calls("EffectSpawnThrown").size(), 10u);
}

// Player positions are clamped to the nearest edge cell, while GridPlace and the collecting calls
// drop a cell outside the grid.
TEST_F(Grid, PlacesOffTheGridChangeNothing) {
    // A racket push leaves a player beyond the base line and the side.
    PlayerRecord[0].pos[0] = 40;
    PlayerRecord[0].pos[2] = 54;
    PlayerRecord[1].pos[0] = -45;
    PlayerRecord[1].pos[2] = -60;
    EXPECT_EQ(GridPlayerColumn(0), 7);
    EXPECT_EQ(GridPlayerRow(0), 13);
    EXPECT_EQ(GridPlayerColumn(1), 0);
    EXPECT_EQ(GridPlayerRow(1), 0);
    // Columns are 8 wide from x -32, so x 40 gives (40 + 32) / 8 = 9, two past the last column.
    EXPECT_EQ(GridColumnOfX(40), 9);  // the plain conversion does not clamp
    EXPECT_EQ(GridRowOfZ(54), 14);
    // In play a placed piece keeps its kind, so an energy piece that slipped onto the grid would
    // show in the final count.
    Ball.inPlay = 1;
    GridCell &corner = place(7, 13, GRID_ITEM, 2, 1);
    GridUpdate();
    EXPECT_EQ(corner.phase, 3);  // collected on the clamped cell
    emptyAll();
    // Rows 0 and 13 are the valid ends; pairing row 0 with a bad column shows that the column
    // alone is enough to refuse, and (3, 14) below does the same for the row.
    for (uint8_t c : {8, 9, 200, 255})
        for (uint8_t r : {0, 14, 20, 255}) {
            GridPlace(c, r, GRID_ENERGY, 1);
            GridCollect(c, r, 0);
            GridCollectIfOccupied(c, r, 1);
        }
    GridPlace(3, 14, GRID_ENERGY, 1);
    EXPECT_EQ(countKind(GRID_ENERGY), 0);
}

TEST_F(Grid, PlacedPiecesFollowTheBallAndThePadFramesStayInRange) {
    // In play the piece keeps its kind, folded into range.
    Ball.inPlay = 1;
    // Light variants wrap at 5, so 7 is stored as 2. The item below wraps at 14, so 15 becomes 1,
    // and its column moves in from 7 to 6.
    GridPlace(0, 6, GRID_LIGHT, 7);
    EXPECT_EQ(GridCells[1][6].kind, GRID_LIGHT);  // net row: column 0 becomes 1
    EXPECT_EQ(GridCells[1][6].variant, 2);
    GridPlace(7, 7, GRID_ITEM, 15);
    EXPECT_EQ(GridCells[6][7].variant, 1);
    GridPlace(1, 6, GRID_ENERGY, 0);  // occupied: nothing
    EXPECT_EQ(GridCells[1][6].kind, GRID_LIGHT);
    GridPlace(2, 2, GRID_EMPTY, 0);
    EXPECT_EQ(GridCells[2][2].kind, GRID_EMPTY);
    // Out of play every piece lands as a pad: energy variants 4..7 start on
    // the last frame, a colour-1 variant keeps its colour.
    Ball.inPlay = 0;
    // The frame in the low four bits is capped at 3 and bit 16 is kept: 16 | 7 is 23 and is stored
    // as 19, while 2 and 16 pass unchanged.
    struct Case {
        uint8_t variant, stored;
    } cases[] = {{7, 3}, {5, 3}, {2, 2}, {16 | 7, 16 | 3}, {16 | 15, 16 | 3}, {16, 16}};
    FrameTime = 0.01f;
    for (const Case &k : cases) {
        emptyAll();
        GridPlace(2, 3, GRID_ENERGY, k.variant);
        GridCell &cell = GridCells[2][3];
        EXPECT_EQ(cell.kind, GRID_PAD);
        EXPECT_EQ(cell.variant, k.stored) << (int)k.variant;
        EXPECT_EQ(GridCells[5][10].variant, k.stored);  // the mirror
        // Its whole life shows frames 0..3 only.
        int frames = 0;
        while (cell.kind != GRID_EMPTY && frames++ < 1000) {
            GridUpdate();
            EXPECT_LE(cell.variant & 15, 4);
        }
        EXPECT_EQ(cell.kind, GRID_EMPTY);
    }
}

}  // namespace
