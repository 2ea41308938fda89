// Test helpers of the match: a clean state of the players, the ball, the
// HUD and the clock for tests of single parts, the log of the calls to the
// parts that mark the match's events, and a harness that plays whole matches headless
// with scripted input.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "gametest.h"
#include "match.h"
#include "matchlater.h"

namespace matchtest {

// Players zeroed but for what a created player holds (handles -1, shot
// power 1, player 0 at the positive-z end, the fixture's hit boxes), the
// ball in play at rest at (0, 3, 10), court defaults, energies 200, the
// frame clock at 100 frames a second, the match's call log empty.
void ResetMatchState();

// The program started headless for the rest of the process, outside any
// test (benchmarks, the soak): a scratch folder with the fixture's data, a
// blank world and the sample clump under every match model's name, the
// overlay and sprite text up, the match models and the item textures
// loaded, the engine's debug messages dropped. Calls after the first do
// nothing.
void StartMatchProgram();

// Puts back what the match keeps for the whole program run, as the game
// holds it when the program starts: the generator (seed 1), the ball and
// the players (the character data is loaded again by the match), the match
// state, the grid's pause flag, pending reset, spawn count, spawn timer and
// cells, the computer players' heat map, targets and shot direction, the
// camera (its alternate close-up path, its bonus view and shake), the items
// as a match's tear-down leaves them with no roulette or use delay running,
// the court object's and the net's frames and clocks, the cannon's frame
// clock, the flyby's clock, draw and tilt, and the snow's generator, start
// index, spawn clock and the sway and turn each particle slot keeps. Every
// other value a match uses is set by the match's own set-up.
void ProgramStartState();

// A 2 x 2 24-bit BMP file of one colour.
std::vector<uint8_t> SolidBmp(uint8_t red, uint8_t green, uint8_t blue);

// The program headless with the overlay and sprite text up, a blank world,
// the sample clump loaded as `model`, the match state reset, the frame
// clock at 50 frames a second; the effect pool is emptied afterwards.
class MatchPartTest : public gametest::SpriteTextTest {
protected:
    void SetUp() override;
    void TearDown() override;
    GWModelId model = -1;
};

// Empties the sound-cue queue; whether cue `cue` was queued since.
void ClearCues();
bool Cued(int cue);

// Calls of `name` in the match's call log, in order.
std::vector<MatchLoggedCall> Calls(const std::string &name);

// The state every harness match starts from: the match state reset, a
// free game, clock option 2, games option 1, pace and handicap 1, both
// players human, keys released, the loop alive, an empty saved progress
// and about 32 ms of work a frame.
void PrepareMatches();

// Loads court `court` of the data folder, gives the players characters
// `first` and `second` and plays a match from the same frame clock and
// released keys: its result. `frame` runs in every frame of the match
// loop, after the input poll and before the frame's phase step.
uint8_t PlayMatch(int court, const std::function<void()> &frame, RwUInt16 first = 1, RwUInt16 second = 2);

// Match `index` of a series between two computer players: both players
// the computer's, the shortest clock and the fewest games, the generator's
// seed and the frames' work taken from `index`. The court to play.
int PrepareComputerMatch(int index);

// A frame of a computer match: player 0 leaves the won match's last screen.
void LeaveWonMatch();

// What a match takes from the pools and tables and must give back.
struct PoolCounts {
    int effects, texts, confetti, snow, flyers, sprites, models, objects, lights, clumps;
    bool operator==(const PoolCounts &o) const
    {
        return effects == o.effects && texts == o.texts && confetti == o.confetti && snow == o.snow &&
               flyers == o.flyers && sprites == o.sprites && models == o.models && objects == o.objects &&
               lights == o.lights && clumps == o.clumps;
    }
};
std::ostream &operator<<(std::ostream &out, const PoolCounts &c);
// Live effects, texts, confetti, snow and flyers; sprites, models, objects
// and lights in the library's tables; clumps in the engine.
PoolCounts TakePoolCounts();

// One frame of the trace: the phase the frame loop found.
struct TraceEntry {
    int frame;
    int phase;
    int subPhase;
    bool operator==(const TraceEntry &other) const
    {
        return frame == other.frame && phase == other.phase && subPhase == other.subPhase;
    }
};

// Plays matches headless. Before Run: the options, game mode, characters
// and the per-frame script; the script runs in the input callback, in
// every frame of the match loop (frame 0 is its first), after the input
// poll and before the frame's phase step.
class MatchHarness : public gametest::HeadlessGameTest {
public:
    // One frame of the loop: traces it and runs the script.
    void Record();

protected:
    void SetUp() override;

    // Loads court `court` of the data folder and plays a match between
    // characters `first` and `second`; its result.
    uint8_t Run(int court = 1, RwUInt16 first = 1, RwUInt16 second = 2);

    // Called each frame with the frame number; may set flags and state.
    std::function<void(int frame)> script;
    // Frames after which the harness leaves through the pause menu (a
    // safety net against a loop that does not end): the test fails.
    int frameLimit = 20000;

    std::vector<TraceEntry> trace;
    int frames = 0;

    // Trace entries of phase changes only (the first frame of each phase).
    std::vector<TraceEntry> PhaseChanges() const;
    // The first frame in `phase` (and sub-phase, when not -1); -1 when none.
    int FirstFrameIn(int phase, int subPhase = -1) const;
};

// A match harness on the generated game folder `content` (UseGameFolder)
// with the match's textures and models loaded from it.
class GameFolderHarness : public MatchHarness {
protected:
    explicit GameFolderHarness(std::string content) : content_(std::move(content)) {}
    void SetUp() override;
    void TearDown() override;
    // The match state reset and court `court` loaded as the court selection
    // and the versus screen load it.
    void LoadCourt(int court);

private:
    std::string content_;
};

}  // namespace matchtest
