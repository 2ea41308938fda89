// Whole matches between two computer players, headless: serve pads put the
// ball into play, rallies happen, games end by energy and the match ends.
#include <algorithm>
#include <string>

#include "gwheadless.h"
#include "matchtest.h"

namespace {

using matchtest::TraceEntry;

class CpuMatch : public matchtest::MatchHarness {
protected:
    struct Summary {
        int serves = 0;       // the ball put into play while the game runs
        int racketHits = 0;
        int gamesByEnergy = 0;
        std::vector<TraceEntry> phases;
        uint8_t result = 0;
        int frames = 0;
    };

    Summary Play(RwUInt32 start) {
        Summary s;
        uint32_t wasInPlay = 0;
        uint8_t lastEvent = 0;
        int lastPhase = -1;
        script = [&](int) {
            const MatchPhase &now = Match.now;
            // Short games: each starts with little energy.
            if (now.phase == 1 && lastPhase != 1) {
                HudEnergy(4, 0, 40);
                HudEnergy(4, 1, 40);
            }
            if (Ball.inPlay && !wasInPlay) s.serves++;
            if (now.phase == 1 && Ball.lastEvent == 1 && lastEvent != 1) s.racketHits++;
            if (now.phase == 4 && lastPhase != 4) {
                int16_t low = std::min(Hud.energy[0], Hud.energy[1]);
                if (low <= 1) s.gamesByEnergy++;
            }
            wasInPlay = Ball.inPlay;
            lastEvent = Ball.lastEvent;
            lastPhase = now.phase;
        };
        programStart();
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

    // What the match keeps from one match to the next, as at program start,
    // so that a match depends only on its start time.
    static void programStart() {
        matchtest::ResetMatchState();
        UtilSrand(1);
        GridResetPending = 1;
        GridSpawnCount = 0;
        CpuTarget[0] = CpuTarget[1] = CpuTargetType{0, 0, 0};
        CpuHeatClear();
        CourtDeco.frame = CourtDeco.animation = 0;
        CourtDeco.clock = 0;
        CourtNet.frame = 0;
        CourtNet.clock = 0;
        MatchCam.alternate = 1;
        CpuShotDir = 0;
        FlybyClock = 0;
        FlybyDraw = 0;
        FlybyTilt = 0;
        FlybyTiltUp = 1;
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
    for (RwUInt32 run = 0; run < runs; run++) {
        RwUInt32 start = 1000000u + run * 7777u * 1000u;
        Summary s = Play(start);
        SCOPED_TRACE("start " + std::to_string(start));
        EXPECT_LT(s.frames, frameLimit);
        totalServes += s.serves;
        totalHits += s.racketHits;
        EXPECT_GE(s.gamesByEnergy, 1);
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
    }
    // Pads put the ball into play and rallies follow (a computer player that
    // values pads little may leave a game without a serve).
    EXPECT_GE(totalServes, static_cast<int>(runs) / 2);
    EXPECT_GE(totalHits, static_cast<int>(runs));
}

}  // namespace
