// Whole matches between two computer players, headless: serve pads put the
// ball into play, rallies happen, games end by energy and the match ends; a
// match played again from the program's starting state and the same start
// time plays the same way, whatever matches ran in between.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>

#include "gwheadless.h"
#include "matchtest.h"

namespace {

using matchtest::TraceEntry;

class CpuMatch : public matchtest::MatchHarness {
protected:
    // Where the ball and the players are and the energies, in one frame.
    using Snapshot = std::array<float, 8>;

    struct Summary {
        int serves = 0;  // the ball put into play by a serve pad
        // Colour-0 pads that came up within one cell of a computer player
        // while the ball was out of play in a game.
        int padsInReach = 0;
        int racketHits = 0;
        int gamesByEnergy = 0;
        std::vector<TraceEntry> phases;
        std::vector<Snapshot> track;
        uint8_t result = 0;
        int frames = 0;
    };

    Summary Play(RwUInt32 start) {
        Summary s;
        uint32_t wasInPlay = 0;
        uint8_t lastEvent = 0;
        int lastPhase = -1;
        uint8_t lastKind[GRIDCOLUMNS][GRIDROWS] = {};
        script = [&](int) {
            const MatchPhase &now = Match.now;
            // Short games: each starts with little energy.
            if (now.phase == 1 && lastPhase != 1) {
                HudEnergy(4, 0, 40);
                HudEnergy(4, 1, 40);
            }
            // A pad leaves the ball rising straight up at 100.
            if (Ball.inPlay && !wasInPlay && Ball.vy == 100.0f) s.serves++;
            for (int c = 0; c < GRIDCOLUMNS; c++) {
                for (int r = 0; r < GRIDROWS; r++) {
                    const GridCell &cell = GridCells[c][r];
                    bool newPad = cell.kind == GRID_PAD && lastKind[c][r] != GRID_PAD;
                    if (newPad && now.phase == 1 && !Ball.inPlay && (cell.variant & 16) == 0) {
                        for (uint8_t p = 0; p < 2; p++)
                            if (std::abs(c - GridPlayerColumn(p)) <= 1 && std::abs(r - GridPlayerRow(p)) <= 1)
                                s.padsInReach++;
                    }
                    lastKind[c][r] = cell.kind;
                }
            }
            if (now.phase == 1 && Ball.lastEvent == 1 && lastEvent != 1) s.racketHits++;
            if (now.phase == 4 && lastPhase != 4) {
                int16_t low = std::min(Hud.energy[0], Hud.energy[1]);
                if (low <= 1) s.gamesByEnergy++;
            }
            s.track.push_back(Snapshot{Ball.x, Ball.y, Ball.z, PlayerRecord[0].pos[0], PlayerRecord[0].pos[2],
                                       PlayerRecord[1].pos[0], PlayerRecord[1].pos[2],
                                       static_cast<float>(Hud.energy[0] * 1000 + Hud.energy[1])});
            wasInPlay = Ball.inPlay;
            lastEvent = Ball.lastEvent;
            lastPhase = now.phase;
        };
        trace.clear();
        frames = 0;
        GWHeadlessSetClock(start);
        GWUSRI.currentStamp = start;  // the frame limiter's last frame
        GWUSRI.frameCounter = 0;
        s.result = Run(1);
        s.phases = PhaseChanges();
        s.frames = frames;
        return s;
    }

    void SetUp() override {
        MatchHarness::SetUp();
        CpuControlled[0] = CpuControlled[1] = 1;
        FeClockOption = 10;  // no clock: games end by energy only
        FeGamesOption = 0;
        frameLimit = 60000;
    }
};

TEST_F(CpuMatch, TwoComputerPlayersPlayTheMatchToItsEnd) {
    const RwUInt32 runs = 20;
    int totalServes = 0, totalHits = 0;
    Summary first;
    matchtest::ProgramStartState();
    // One after the other, as in one run of the game: each match starts
    // from what the ones before it left.
    for (RwUInt32 run = 0; run < runs; run++) {
        RwUInt32 start = 1000000u + run * 7777u * 1000u;
        Summary s = Play(start);
        SCOPED_TRACE("start " + std::to_string(start));
        EXPECT_LT(s.frames, frameLimit);
        totalServes += s.serves;
        totalHits += s.racketHits;
        EXPECT_GE(s.gamesByEnergy, 1);
        // A computer player walks to a pad next to it, and a pad it stands
        // on serves. Farther pads are not worth the walk to the fixture's
        // characters, so a match in which none comes up in reach has no
        // serve, and its games end by the bursts of colour-1 pads.
        if (s.padsInReach > 0) {
            EXPECT_GE(s.serves, 1) << s.padsInReach << " pads in reach";
        }
        // Intro, play, a game's end, then the match won.
        std::vector<int> shape;
        for (const TraceEntry &e : s.phases) shape.push_back(e.phase);
        ASSERT_GE(shape.size(), 4u);
        EXPECT_EQ(shape.front(), 0);
        EXPECT_EQ(shape.back(), 6);
        for (size_t i = 0; i + 1 < shape.size(); i++) {
            int from = shape[i], to = shape[i + 1];
            bool allowed = (from == 0 && to == 1) || (from == 1 && to == 4) || (from == 4 && (to == 0 || to == 6));
            EXPECT_TRUE(allowed) << from << " -> " << to;
        }
        EXPECT_EQ(s.result, HudGetWon(0) > HudGetWon(1) ? 1 : 0);
        if (run == 0) first = s;
    }
    EXPECT_GE(totalServes, static_cast<int>(runs) / 2);
    EXPECT_GE(totalHits, static_cast<int>(runs));

    // The first start time again, from the program's starting state.
    matchtest::ProgramStartState();
    Summary again = Play(1000000u);
    EXPECT_EQ(again.frames, first.frames);
    EXPECT_EQ(again.result, first.result);
    EXPECT_TRUE(again.phases == first.phases);
    ASSERT_EQ(again.track.size(), first.track.size());
    for (size_t i = 0; i < first.track.size(); i++)
        ASSERT_EQ(again.track[i], first.track[i]) << "frame " << i;
}

}  // namespace
