// Whole matches between two computer players, back to back in one
// process: each ends won, and the pools and tables are back where they
// were after the first.

#include <cstdlib>

#include "matchtest.h"

namespace {

// KZ_WHOLE_MATCHES sets the number of matches (20 when unset).
int MatchCount()
{
    const char *n = std::getenv("KZ_WHOLE_MATCHES");
    return n != nullptr ? std::atoi(n) : 20;
}

class WholeMatchTest : public matchtest::MatchHarness {};

TEST_F(WholeMatchTest, TwentyComputerMatchesLeaveThePoolsAndTablesAsTheFirst)
{
    ItemLoadTextures();
    matchtest::PoolCounts first{};
    for (int match = 0; match < MatchCount(); match++) {
        SCOPED_TRACE(testing::Message() << "match " << match);
        int court = matchtest::PrepareComputerMatch(match);
        script = [](int) { matchtest::LeaveWonMatch(); };
        uint8_t result = Run(court);
        ASSERT_FALSE(trace.empty());
        EXPECT_EQ(trace.back().phase, 6);
        EXPECT_EQ(result, HudGetWon(0) > HudGetWon(1) ? 1 : 0);
        matchtest::PoolCounts now = matchtest::TakePoolCounts();
        if (match == 0)
            first = now;
        else
            EXPECT_EQ(now, first);
    }
    ItemFreeTextures();
}

}  // namespace
