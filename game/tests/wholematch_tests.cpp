// Whole matches between two computer players, back to back in one
// process: each ends won, and the pools and tables are back where they
// were after the first.

#include <cstdlib>

#include "matchtest.h"

namespace {

struct Counts {
    int effects, texts, confetti, snow, flyers, sprites, models, objects, lights, clumps;
    bool operator==(const Counts &o) const
    {
        return effects == o.effects && texts == o.texts && confetti == o.confetti && snow == o.snow &&
               flyers == o.flyers && sprites == o.sprites && models == o.models && objects == o.objects &&
               lights == o.lights && clumps == o.clumps;
    }
};

std::ostream &operator<<(std::ostream &out, const Counts &c)
{
    return out << "effects " << c.effects << " texts " << c.texts << " confetti " << c.confetti << " snow "
               << c.snow << " flyers " << c.flyers << " sprites " << c.sprites << " models " << c.models
               << " objects " << c.objects << " lights " << c.lights << " clumps " << c.clumps;
}

Counts Take()
{
    Counts c{};
    c.effects = EffectLiveCount();
    for (RwInt32 t = 0; t < TEXTMAXOBJECTS; t++)
        c.texts += TextGetWidth(t) > 0 ? 1 : 0;
    for (int32_t i = ConfettiLiveHead; i >= 0 && c.confetti <= CONFETTISLOTS; i = Confetti[i].next)
        c.confetti++;
    for (int32_t i = SnowLiveHead; i >= 0 && c.snow <= SNOWSLOTS; i = SnowParticles[i].next)
        c.snow++;
    for (const ItemFlyer &f : ItemFlyers)
        c.flyers += f.inUse ? 1 : 0;
    for (GWSprId s = 0; s < GWSPRMAX; s++)
        c.sprites += GWSprGet(s) != nullptr ? 1 : 0;
    for (const GWModel &m : GWModelTable)
        c.models += m.clump != nullptr ? 1 : 0;
    for (const GWObject &o : GWObjectTable)
        c.objects += o.clump != nullptr ? 1 : 0;
    for (const GWLight &l : GWLightTable)
        c.lights += l.light != nullptr ? 1 : 0;
    c.clumps = gametest::LiveClumps();
    return c;
}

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
    CpuControlled[0] = CpuControlled[1] = 1;
    // The shortest clock and the fewest games keep each match short.
    FeClockOption = 0;
    FeGamesOption = 0;
    Counts first{};
    for (int match = 0; match < MatchCount(); match++) {
        SCOPED_TRACE(testing::Message() << "match " << match);
        // A different start for each: the generator's seed and the frames' work.
        UtilSrand((RwUInt32)(match * 7919 + 1));
        GWHeadlessSetFrameWork(25 + match % 7);
        script = [](int) {
            if (Match.now.phase == 6 && Match.now.subPhase == 5)
                PlayerRecord[0].input[4] = 1;
        };
        uint8_t result = Run(1 + match % 3);
        ASSERT_FALSE(trace.empty());
        EXPECT_EQ(trace.back().phase, 6);
        EXPECT_EQ(result, HudGetWon(0) > HudGetWon(1) ? 1 : 0);
        Counts now = Take();
        if (match == 0)
            first = now;
        else
            EXPECT_EQ(now, first);
    }
    ItemFreeTextures();
}

}  // namespace
