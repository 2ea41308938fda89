// Court 1's backdrop and court 3's snow on the overlay, headless.
#include <algorithm>
#include <cmath>
#include <vector>

#include "assets.h"
#include "courtdeco.h"
#include "gameutil.h"
#include "gametest.h"
#include "match.h"

namespace {

// Runs the backdrop with its flyby, and the falling snow, by setting their globals and FrameTime,
// calling an update and reading the layers, sprites and particle slots back. BackdropCreate, or
// SnowInit followed by SnowEnable, comes before the updates being measured. SetUp seeds the game's
// generator and places player 0, whose position shifts the backdrop, so that the runs repeat.
// TearDown frees both parts after each test, so the free functions must also cope with a part that
// was not created or is already freed.
class CourtDeco : public gametest::HeadlessGameTest {
protected:
    void SetUp() override {
        HeadlessGameTest::SetUp();
        if (HasFatalFailure()) return;
        GW2DInit();
        PlayerRecord[0].pos[0] = 0;
        PlayerRecord[0].pos[2] = 18;
        FrameTime = 0.02f;
        UtilSrand(1);
    }
    void TearDown() override {
        SnowFreeAll();
        BackdropFree();
        HeadlessGameTest::TearDown();
    }
    // The first value the game's generator gives after seeding with `seed`.
    static RwInt32 firstDraw(RwUInt32 seed) {
        UtilSrand(seed);
        RwInt32 r = UtilRand();
        // Seeds once more, so the next draw, the one inside BackdropUpdate, gives this same value
        // again.
        UtilSrand(seed);
        return r;
    }
};

TEST_F(CourtDeco, BackdropPhaseAboveOneDropsByExactlyOne) {
    const float rateX[BACKDROPLAYERS] = {0.1f, 0.2f, 0.3f, 0.4f};
    BackdropCreate();
    // A three-second frame takes layer 3 from 0.95 to 2.15: one drop leaves 1.15.
    for (float frame : {1.0f, 3.0f}) {
        for (BackdropLayer &layer : BackdropLayers) layer.phaseX = 0.95f;
        FrameTime = frame;
        BackdropUpdate();
        for (int i = 0; i < BACKDROPLAYERS; i++) {
            float expected = 0.95f + frame * rateX[i];
            // One subtraction, not a wrap into the range 0 to 1. In the one-second frame layer 0
            // goes from 0.95 to 1.05 and ends at 0.05.
            if (expected > 1.0f) expected -= 1.0f;
            EXPECT_NEAR(BackdropLayers[i].phaseX, expected, 1e-5) << "layer " << i << " frame " << frame;
        }
    }
}

TEST_F(CourtDeco, BackdropFollowsPlayerZeroAndTheScroll) {
    BackdropCreate();
    // With no time passing the phases stand still, so the differences below come from the player
    // and the scroll alone.
    FrameTime = 0;
    BackdropUpdate();
    float x0[BACKDROPLAYERS], y0[BACKDROPLAYERS];
    for (int i = 0; i < BACKDROPLAYERS; i++) {
        x0[i] = GWSprGetX(BackdropLayers[i].sprite);
        y0[i] = GWSprGetY(BackdropLayers[i].sprite);
    }
    PlayerRecord[0].pos[0] = 40;
    // Together with the line above this moves the player 40 in x and 35 in z. Layer 0 shifts by 40
    // / 500 = 0.08 and layer 3 by 40 / 320 = 0.125, while the layers share one y shift of 0.1 -
    // 0.5 = -0.4.
    PlayerRecord[0].pos[2] = 53;
    BackdropSetScroll(0.5f);
    BackdropUpdate();
    const float divisor[BACKDROPLAYERS] = {500, 440, 380, 320};
    for (int i = 0; i < BACKDROPLAYERS; i++) {
        EXPECT_NEAR(GWSprGetX(BackdropLayers[i].sprite) - x0[i], 40 / divisor[i], 1e-5) << i;
        EXPECT_NEAR(GWSprGetY(BackdropLayers[i].sprite) - y0[i], 35.0f / 350.0f - 0.5f, 1e-5) << i;
    }
}

TEST_F(CourtDeco, FlybyStartsWhenTheDrawSumFallsInOneTo999) {
    struct Case {
        RwInt32 sum;
        uint32_t moving;
    } cases[] = {{0, 0}, {1, 1}, {500, 1}, {999, 1}, {1000, 0}, {65535, 0}};
    BackdropCreate();
    for (const Case &c : cases) {
        FlybyMoving = 0;
        FlybyOffset = -0.25f;
        FlybyRight = 1;
        // Already at one second, so the short frame below brings on a draw. The clock then
        // restarts at exactly 0; the extra 0.01 is not kept.
        FlybyClock = 1.0f;
        FrameTime = 0.01f;
        RwInt32 draw = firstDraw(77);
        // The update adds its draw to FlybyDraw in 16 bits, so starting from the difference lands
        // on the wanted sum. For sum 500 and a draw of 700 the start is 65336, and adding 700
        // wraps to 500.
        FlybyDraw = static_cast<uint16_t>(c.sum - draw);
        BackdropUpdate();
        EXPECT_EQ(FlybyDraw, static_cast<uint16_t>(c.sum));
        EXPECT_EQ(FlybyMoving, c.moving) << "sum " << c.sum;
        EXPECT_EQ(FlybyClock, 0.0f);
    }
}

TEST_F(CourtDeco, FlybyCrossesTurnsAndStopsOffToTheLeft) {
    BackdropCreate();
    FlybyClock = -1000;  // no new start in this test
    FlybyMoving = 1;
    FlybyRight = 1;
    FlybyOffset = 0.99f;
    FrameTime = 0.5f;
    RwInt32 facing = GWSprGetUDirection(FlybySprite);
    BackdropUpdate();
    EXPECT_EQ(FlybyRight, 0u);
    EXPECT_NE(GWSprGetUDirection(FlybySprite), facing);
    // Just short of the left end and now moving left, so the next half second carries it past the
    // end, where it turns to face right again and stops.
    FlybyOffset = -0.24f;
    BackdropUpdate();
    EXPECT_EQ(FlybyRight, 1u);
    EXPECT_EQ(FlybyMoving, 0u);
    EXPECT_EQ(GWSprGetUDirection(FlybySprite), facing);
    float offset = FlybyOffset;
    BackdropUpdate();
    EXPECT_EQ(FlybyOffset, offset);
    EXPECT_NEAR(GWSprGetX(FlybySprite), BackdropLayers[2].x + offset, 1e-6);
    EXPECT_NEAR(GWSprGetY(FlybySprite), BackdropLayers[2].y + 0.15f, 1e-6);
}

TEST_F(CourtDeco, FreedBackdropHoldsNothing) {
    BackdropCreate();
    BackdropFree();
    for (const BackdropLayer &layer : BackdropLayers) {
        EXPECT_EQ(layer.sprite, -1);
        EXPECT_EQ(layer.texture, -1);
    }
    EXPECT_EQ(FlybySprite, -1);
    BackdropFree();
}

TEST_F(CourtDeco, SnowSpawnWaitsForAFreeSlotWithoutLosingTime) {
    SnowInit();
    SnowEnable();
    std::vector<int32_t> slots;
    // Takes slots until none is free, which SnowAlloc reports with a negative number.
    for (int32_t s; (s = SnowAlloc()) >= 0;) {
        SnowParticles[s].y = 0;
        slots.push_back(s);
    }
    ASSERT_EQ(slots.size(), static_cast<size_t>(SNOWSLOTS));
    FxSpawnClock = 0;
    FrameTime = 0.5f;
    SnowUpdate();
    EXPECT_FLOAT_EQ(FxSpawnClock, 0.5f);
    SnowRelease(slots[40]);
    FrameTime = 0.1f;
    SnowUpdate();
    // A spawn costs 0.4 s of the clock. The 0.5 s that waited plus this frame's 0.1 s, less 0.4,
    // leaves 0.2.
    EXPECT_NEAR(FxSpawnClock, 0.2f, 1e-6);
    EXPECT_TRUE(SnowParticles[slots[40]].inUse);
    EXPECT_NE(SnowParticles[slots[40]].sprite, -1);
    EXPECT_EQ(SnowLiveTail, slots[40]);
}

TEST_F(CourtDeco, SnowListsKeepTheirLinksThroughReleases) {
    SnowInit();
    int32_t a = SnowAlloc(), b = SnowAlloc(), c = SnowAlloc();
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(c, 2);
    // Middle, head, then tail: each leaves the live list whole.
    SnowRelease(b);
    EXPECT_EQ(SnowParticles[a].next, c);
    EXPECT_EQ(SnowParticles[c].previous, a);
    SnowRelease(a);
    EXPECT_EQ(SnowLiveHead, c);
    SnowRelease(c);
    EXPECT_EQ(SnowLiveHead, -1);
    EXPECT_EQ(SnowLiveTail, -1);
    // Given back to the free tail, handed out first in, first out.
    EXPECT_EQ(SnowFreeTail, c);
    // Slots 0 to 2 are free again but queue behind those not yet used, so slot 3 comes next.
    EXPECT_EQ(SnowAlloc(), 3);
    SnowRelease(a);  // not in use: nothing changes
    EXPECT_EQ(SnowFreeTail, c);
}

TEST_F(CourtDeco, SnowStartPositionsWrapAfter256Particles) {
    const float given[8] = {0.273f, 0.191f, 0.973f, 0.367f, 0.18f, 0.004f, 0.27f, 0.469f};
    for (int i = 0; i < 8; i++) EXPECT_FLOAT_EQ(SnowStartX[i], given[i]);
    for (float x : SnowStartX) {
        EXPECT_GE(x, 0.004f);
        EXPECT_LE(x, 0.996f);
    }
    SnowInit();
    SnowEnable();
    FxXIndex = 0;
    FxSpawnClock = 0;
    // Just over the 0.4 s a spawn costs, so each update brings exactly one particle.
    FrameTime = 0.41f;
    for (int k = 0; k < 257; k++) {
        SnowUpdate();
        int32_t s = SnowLiveTail;
        ASSERT_GE(s, 0);
        // The index moves on before it is used: the first particle takes entry 1, the 256th entry
        // 0 and the 257th entry 1 again. The position checked includes one frame of drift to the
        // left.
        int expected = (k + 1) & 255;
        EXPECT_NEAR(SnowParticles[s].x, SnowStartX[expected] - 0.01f * FrameTime, 1e-6) << "particle " << k;
        GWSprRelease(&SnowParticles[s].sprite);
        SnowRelease(s);
        // Drops the 0.01 s left over, which would otherwise add up over the rounds to a second
        // spawn in one frame.
        FxSpawnClock = 0;
    }
}

TEST_F(CourtDeco, SnowParticlesLiveSevenTo21Seconds) {
    SnowInit();
    SnowEnable();
    FxSpawnClock = 0;
    FrameTime = 0.05f;
    UtilSrand(12345);
    FxRandom = 0;
    std::vector<int> born(SNOWSLOTS, -1);
    std::vector<float> lifetimes;
    int mostAlive = 0;
    for (int frame = 0; frame < 3000; frame++) {
        SnowUpdate();
        int alive = 0;
        for (int s = 0; s < SNOWSLOTS; s++) {
            if (SnowParticles[s].inUse && born[s] < 0) born[s] = frame;
            if (!SnowParticles[s].inUse && born[s] >= 0) {
                lifetimes.push_back((frame - born[s]) * FrameTime);
                born[s] = -1;
            }
            alive += SnowParticles[s].inUse ? 1 : 0;
        }
        mostAlive = std::max(mostAlive, alive);
    }
    ASSERT_GT(lifetimes.size(), 200u);
    auto [shortest, longest] = std::minmax_element(lifetimes.begin(), lifetimes.end());
    // Births and deaths are noticed only once a frame, so a measured life may be off by one frame.
    EXPECT_GE(*shortest, 7.0f - FrameTime);
    EXPECT_LE(*longest, 21.0f + FrameTime);
    EXPECT_LT(*longest - *shortest, 14.5f);
    EXPECT_GT(*longest - *shortest, 8.0f);  // the fall speeds spread
    // One spawn per 0.4 s and lives of up to 21 s allow about 53 at a time.
    EXPECT_LE(mostAlive, 54);
}

TEST_F(CourtDeco, SnowFreeAllGivesEverythingBack) {
    SnowInit();
    SnowEnable();
    FrameTime = 0.5f;
    for (int i = 0; i < 5; i++) SnowUpdate();
    ASSERT_NE(SnowLiveHead, -1);
    SnowFreeAll();
    EXPECT_EQ(SnowLiveHead, -1);
    EXPECT_EQ(SnowReady, 0u);
    EXPECT_EQ(SnowEnabled, 0u);
    for (const SnowParticle &p : SnowParticles) EXPECT_EQ(p.sprite, -1);
    SnowUpdate();  // not ready: nothing spawns
    EXPECT_EQ(SnowLiveHead, -1);
}

}  // namespace
