// Plays matches between two computer players back to back in one process,
// headless on the memory driver with every match model loaded, and prints
// the pools' and tables' counts before the first match, after it, after the
// last and the most seen during a match. Exits with 1 when a match did not
// end won with its result or the last left other counts than the first.
//   kzgame_soak [MATCHES]    (100 when not given)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "matchtest.h"

namespace {

using matchtest::PoolCounts;
using Clock = std::chrono::steady_clock;

// The harness's safety net against a match that does not end.
const int kFrameLimit = 20000;

void printRow(const char *label, const PoolCounts &c)
{
    std::printf("%-16s %7d %5d %8d %4d %6d %7d %6d %7d %6d %6d\n", label, c.effects, c.texts, c.confetti, c.snow,
                c.flyers, c.sprites, c.models, c.objects, c.lights, c.clumps);
}

void keepMost(PoolCounts *most, const PoolCounts &c)
{
    int *m = &most->effects;
    const int *n = &c.effects;
    for (size_t i = 0; i < sizeof(PoolCounts) / sizeof(int); i++)
        m[i] = std::max(m[i], n[i]);
}

}  // namespace

int main(int argc, char **argv)
{
    int count = argc > 1 ? std::atoi(argv[1]) : 100;
    if (argc > 2 || count < 1) {
        std::fprintf(stderr, "usage: kzgame_soak [MATCHES]\n");
        return 2;
    }
    matchtest::StartMatchProgram();
    matchtest::PrepareMatches();
    const PoolCounts before = matchtest::TakePoolCounts();
    PoolCounts first{};
    PoolCounts last{};
    PoolCounts most = before;
    int failures = 0;
    int won[2] = {0, 0};
    long frames = 0;
    Clock::time_point start = Clock::now();
    for (int match = 0; match < count; match++) {
        int court = matchtest::PrepareComputerMatch(match);
        int phase = -1;
        int matchFrames = 0;
        uint8_t result = matchtest::PlayMatch(court, [&] {
            phase = Match.now.phase;
            keepMost(&most, matchtest::TakePoolCounts());
            if (++matchFrames > kFrameLimit)
                Match.runFlag = 0;
            matchtest::LeaveWonMatch();
        });
        frames += matchFrames;
        uint8_t expected = HudGetWon(0) > HudGetWon(1) ? 1 : 0;
        if (phase != 6 || result != expected || matchFrames > kFrameLimit) {
            std::printf("match %d on court %d: last phase %d after %d frames, result %d (games %d to %d)\n", match,
                        court, phase, matchFrames, result, HudGetWon(0), HudGetWon(1));
            failures++;
        }
        won[result == 1 ? 0 : 1]++;
        last = matchtest::TakePoolCounts();
        if (match == 0)
            first = last;
    }
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("%d matches in %.1f s, %ld frames; player 0 won %d, player 1 won %d\n", count, seconds, frames, won[0],
                won[1]);
    std::printf("%-16s %7s %5s %8s %4s %6s %7s %6s %7s %6s %6s\n", "counts", "effects", "texts", "confetti", "snow",
                "flyers", "sprites", "models", "objects", "lights", "clumps");
    printRow("before", before);
    printRow("after the first", first);
    printRow("after the last", last);
    printRow("most in a match", most);
    if (!(last == first)) {
        std::printf("the last match left other counts than the first\n");
        failures++;
    }
    return failures == 0 ? 0 : 1;
}
