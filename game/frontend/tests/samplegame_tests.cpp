// The build's game folder as the game reads it: the catalogues find its
// courts and characters, and matches between two computer players on each
// court, with its own models and the sample characters, end after rallies
// in which the ball goes back and forth.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "assets.h"
#include "gamedata.h"
#include "gamefiles.h"
#include "items.h"
#include "matchtest.h"

#ifdef KZ_GAME_FOLDER

namespace {

// KZ_SAMPLE_RALLIES sets the number of matches on each court (20 when unset).
int MatchesPerCourt() {
    const char *n = std::getenv("KZ_SAMPLE_RALLIES");
    return n != nullptr ? std::atoi(n) : 20;
}

class SampleGame : public matchtest::GameFolderHarness {
protected:
    struct Tally {
        int matches = 0;
        int games = 0;
        int hits = 0;
        int hitsTowardFarEnd = 0;  // sent toward negative z
    };

    SampleGame() : GameFolderHarness(KZ_GAME_FOLDER) {}

    void SetUp() override {
        GameFolderHarness::SetUp();
        if (HasFatalFailure()) return;
        ItemLoadTextures();
        CpuControlled[0] = CpuControlled[1] = 1;
        FeLanguage = 0;
        // The shortest clock and a single game keep each match short.
        FeClockOption = 0;
        FeGamesOption = 0;
        frameLimit = 60000;
    }

    void TearDown() override {
        GWTimeSetFixedFrameMs(0);
        ItemFreeTextures();
        GameFolderHarness::TearDown();
    }

    // The fake clock and the generator from `start`.
    static void StartClock(RwUInt32 start) {
        GWHeadlessSetClock(start);
        GWUSRI.currentStamp = start;
        GWUSRI.frameCounter = 0;
        UtilSrand(start);
    }

    // Loads `court` as the versus screen does and plays one match from
    // the fake clock's `start` between characters `first` and `second`.
    void Play(int court, RwUInt32 start, RwUInt16 first, RwUInt16 second, Tally *tally) {
        LoadCourt(court);
        if (HasFatalFailure()) return;
        int lastPhase = -1;
        uint8_t lastEvent = 0;
        float lastTimeToLand = 0.0f;
        int games = 0, hits = 0, towardFar = 0;
        script = [&](int) {
            const int phase = Match.now.phase;
            // A racket hit sets the ball's flight time afresh, which
            // otherwise only runs down.
            bool newFlight = Ball.timeToLand > lastTimeToLand;
            if (phase == 1 && Ball.lastEvent == 1 && (lastEvent != 1 || newFlight)) {
                hits++;
                towardFar += Ball.landZ < 0.0f ? 1 : 0;
            }
            // A game ends by energy (4) or by the clock (5).
            if ((phase == 4 || phase == 5) && phase != lastPhase) games++;
            lastPhase = phase;
            lastEvent = Ball.lastEvent;
            lastTimeToLand = Ball.timeToLand;
            matchtest::LeaveWonMatch();
        };
        StartClock(start);
        uint8_t result = Run(court, first, second);
        SCOPED_TRACE(testing::Message() << "court " << court << " start " << start);
        ASSERT_FALSE(trace.empty());
        EXPECT_EQ(trace.back().phase, 6) << "the match did not end won";
        EXPECT_EQ(result, HudGetWon(0) > HudGetWon(1) ? 1 : 0);
        EXPECT_GE(games, 1);
        tally->matches++;
        tally->games += games;
        tally->hits += hits;
        tally->hitsTowardFarEnd += towardFar;
        AssetFreeCourt();
    }
};

TEST_F(SampleGame, CataloguesFindThreeCourtsAndEightCharactersFourAvailable) {
    DataScanCourts();
    ASSERT_EQ(CourtFileCount, 3);
    for (RwUInt16 court = 1; court <= 3; court++) EXPECT_EQ(CourtCatalogue[court].number, court);
    DataScanCharacters();
    // Both counts are one above the characters.
    EXPECT_EQ(CharacterFileCount, 9);
    EXPECT_EQ(CharacterAvailableCount, 5);
    for (RwUInt16 character = 1; character <= 8; character++) {
        EXPECT_EQ(CharacterCatalogue[character].number, character);
        EXPECT_EQ(CharacterCatalogue[character].locked, character <= 4 ? 0u : 1u) << character;
        EXPECT_NE(CharacterCatalogue[character].displayName[0], 0) << character;
    }
}

TEST_F(SampleGame, TwentyMatchesOnEachCourtEndAndAverageTwoHitsAGame) {
    for (int court = 1; court <= 3; court++) {
        Tally tally;
        for (int run = 0; run < MatchesPerCourt(); run++) {
            RwUInt32 start = 1000000u + (RwUInt32)run * 7777000u + (RwUInt32)court * 333u;
            // Every character plays, against a different one each time.
            Play(court, start, (RwUInt16)(run % 8 + 1), (RwUInt16)((run + 3) % 8 + 1), &tally);
            if (HasFatalFailure()) return;
        }
        double perGame = tally.games > 0 ? (double)tally.hits / tally.games : 0.0;
        std::printf("court %d: %d matches, %d games, %d racket hits (%d toward the far end), %.2f a game\n", court,
                    tally.matches, tally.games, tally.hits, tally.hitsTowardFarEnd, perGame);
        EXPECT_GE(perGame, 2.0) << "court " << court;
        // Both players return the ball: neither end takes nearly all hits.
        EXPECT_GE(tally.hitsTowardFarEnd * 4, tally.hits) << "court " << court;
        EXPECT_GE((tally.hits - tally.hitsTowardFarEnd) * 4, tally.hits) << "court " << court;
    }
}

// The delivery chain's story match: the story's first opponent on court 1
// against the selection's first character, both played by the computer, on
// the scenarios' test clock of 20 ms a pass. On that clock the match's
// draws count from its own start, so it plays out the same whatever the
// real time, the frames' work and the draws of the screens before it; the
// chain counts on the freed character's screen that its win brings.
TEST_F(SampleGame, TheStorysFirstMatchOnTheTestClockIsTheSameWinFromAnyStart) {
    GWTimeSetFixedFrameMs(20);
    struct Start {
        RwUInt32 clock, work, drawn;
    };
    const Start starts[] = {{3000000u, 9u, 1u}, {10777013u, 46u, 77u}, {4294000000u, 120u, 123456u}};
    size_t firstFrames = 0;
    uint8_t firstWon[2] = {0, 0};
    for (const Start &start : starts) {
        SCOPED_TRACE(testing::Message() << "start " << start.clock << ", " << start.work << " ms a frame, "
                                        << start.drawn << " drawn before");
        LoadCourt(1);
        if (HasFatalFailure()) return;
        GameMode = 0;
        StoryStatus[1] = 0;
        const RwUInt16 opponent = StoryUnlockEntry(0);
        ASSERT_NE(opponent, 0);
        script = [](int) { matchtest::LeaveWonMatch(); };
        // The chain's story match is the program's first.
        matchtest::ProgramStartState();
        GWHeadlessSetFrameWork(start.work);
        StartClock(start.clock);
        UtilSrand(start.drawn);
        const uint8_t result = Run(1, 1, opponent);
        const uint8_t won[2] = {HudGetWon(0), HudGetWon(1)};
        EXPECT_EQ(result, 1) << "games " << (int)won[0] << " to " << (int)won[1] << " against character "
                             << opponent;
        if (firstFrames == 0) {
            firstFrames = trace.size();
            firstWon[0] = won[0];
            firstWon[1] = won[1];
        } else {
            EXPECT_EQ(trace.size(), firstFrames);
            EXPECT_EQ(won[0], firstWon[0]);
            EXPECT_EQ(won[1], firstWon[1]);
        }
        AssetFreeCourt();
    }
}

}  // namespace

#endif  // KZ_GAME_FOLDER
