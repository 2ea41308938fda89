// Power-up items: uses and their refusals, the roulette, the steal and the
// reflect, the thrown object, and the flyers of a special bounce.

#include <cstring>

#include "matchtest.h"

namespace {

class ItemTest : public matchtest::MatchPartTest {
protected:
    void SetUp() override
    {
        MatchPartTest::SetUp();
        if (HasFatalFailure())
            return;
        MdlFB[0] = MdlFB[1] = MdlBFZ[0] = MdlBFZ[1] = model;
        ItemLoadTextures();
        ItemReset();
        ItemUseDelay[0] = ItemUseDelay[1] = 0;
        for (ItemStateType &s : ItemState)
            s.rouletteOn = s.rouletteStop = 0;
        for (ItemFlyer &f : ItemFlyers)
            f.inUse = 0;
        PlayerScreenSide[0] = 0;
        PlayerScreenSide[1] = 1;
        MatchFlags = 0x1FFFF;
        std::memset(CpuHeat, 0, sizeof CpuHeat);
        std::memset(GridCells, 0, sizeof GridCells);
    }
    void TearDown() override
    {
        ItemReset();
        ItemFreeTextures();
        MatchPartTest::TearDown();
    }
    // Runs item updates for `seconds` of frame time.
    static void Run(float seconds)
    {
        for (float t = 0; t < seconds; t += FrameTime)
            ItemUpdate();
    }
    static void Hold(uint8_t player, uint8_t item)
    {
        ItemState[player].heldItem = item;
    }
};

TEST_F(ItemTest, ASecondUseWithinHalfASecondDoesNothing)
{
    Hold(0, 10);
    ItemUse(0);
    EXPECT_EQ(PlayerRecord[0].effectTime[4], 5.0f);
    Hold(0, 10);
    Run(0.4f);
    ItemUse(0);
    EXPECT_EQ(PlayerRecord[0].effectTime[4], 5.0f);
    EXPECT_EQ(ItemState[0].heldItem, 10);
    Run(0.2f);
    ItemUse(0);
    EXPECT_EQ(PlayerRecord[0].effectTime[4], 10.0f);
}

TEST_F(ItemTest, TheRouletteSkipsItsOwnItemAndSlowsToAStopOnRequest)
{
    Hold(0, 3);
    ItemUse(0);
    ASSERT_EQ(ItemState[0].rouletteOn, 1u);
    // A use while the delay runs does not stop it.
    ItemUse(0);
    EXPECT_EQ(ItemState[0].rouletteStop, 0u);
    std::vector<float> intervals;
    int frames = 0;
    bool stopAsked = false;
    while (ItemState[0].rouletteOn && frames++ < 5000) {
        float before = ItemState[0].rouletteInterval;
        ItemUpdate();
        // The roulette's own item stays until the first step replaces it.
        if (ItemState[0].rouletteStep != 0 || frames > 10) {
            EXPECT_NE(ItemState[0].heldItem, 3) << "frame " << frames;
        }
        if (!stopAsked && ItemUseDelay[0] == 0) {
            ItemUse(0);
            EXPECT_EQ(ItemState[0].rouletteStop, 1u);
            stopAsked = true;
        }
        if (ItemState[0].rouletteInterval != before)
            intervals.push_back(ItemState[0].rouletteInterval - before);
    }
    EXPECT_FALSE(ItemState[0].rouletteOn);
    EXPECT_EQ(ItemState[0].rouletteStop, 0u);
    // From 0.1 by 0.04 a step until past 0.4: eight slower steps.
    ASSERT_EQ(intervals.size(), 8u);
    for (float d : intervals)
        EXPECT_NEAR(d, 0.04f, 1e-5);
    EXPECT_EQ(ItemState[0].heldItem, ItemRouletteSteps[ItemState[0].rouletteStep]);
    // Without a request it keeps its pace: each full turn of the thirteen
    // steps adds one frame's time to what it has run, and only past three
    // of those seconds does it slow by itself.
    Hold(1, 3);
    ItemUse(1);
    int turns = 0;
    uint8_t step = ItemState[1].rouletteStep;
    for (float t = 0; t < 60.0f; t += FrameTime) {
        ItemUpdate();
        if (ItemState[1].rouletteStep == 0 && step == 12)
            turns++;
        step = ItemState[1].rouletteStep;
    }
    EXPECT_TRUE(ItemState[1].rouletteOn);
    EXPECT_NEAR(ItemState[1].rouletteInterval, 0.1f, 1e-6);
    EXPECT_GT(turns, 30);
    EXPECT_NEAR(ItemState[1].rouletteElapsed, turns * FrameTime, 1e-4);
    ItemState[1].rouletteElapsed = 3.0f - FrameTime / 2;
    while (ItemState[1].rouletteInterval == 0.1f && ItemState[1].rouletteOn)
        ItemUpdate();
    EXPECT_EQ(ItemState[1].rouletteStep, 0);
    EXPECT_NEAR(ItemState[1].rouletteInterval, 0.14f, 1e-6);
}

TEST_F(ItemTest, StealingNothingLeavesBothEmptyHanded)
{
    Hold(0, 0);
    ItemUse(0);
    EXPECT_EQ(ItemState[0].heldItem, ITEMNONE);
    EXPECT_EQ(ItemState[1].heldItem, ITEMNONE);
    EXPECT_EQ(ItemState[0].iconMoving, 1u);
    // A steal of a real item moves it over; gifts wait for the icon.
    Run(1.1f);
    EXPECT_EQ(ItemState[0].iconMoving, 0u);
    Hold(0, 0);
    Hold(1, 11);
    ItemUse(0);
    EXPECT_EQ(ItemState[0].heldItem, 11);
    EXPECT_EQ(ItemState[1].heldItem, ITEMNONE);
    ItemGive(2, 0);
    EXPECT_EQ(ItemState[0].heldItem, 11);
}

TEST_F(ItemTest, AReflectOnABusyOpponentOnlySpendsTheItem)
{
    struct Case {
        const char *name;
        float delay;
        uint32_t moving, roulette;
    } cases[] = {{"delay", 0.3f, 0, 0}, {"icon moving", 0, 1, 0}, {"roulette", 0, 0, 1}, {"free", 0, 0, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ItemUseDelay[0] = 0;
        ItemUseDelay[1] = c.delay;
        ItemState[1].iconMoving = c.moving;
        ItemState[1].rouletteOn = c.roulette;
        PlayerRecord[1].effectTime[2] = 0;
        Hold(0, 6);
        Hold(1, 11);
        ItemUse(0);
        EXPECT_EQ(ItemState[0].heldItem, ITEMNONE);
        bool reflected = c.delay == 0 && !c.moving && !c.roulette;
        EXPECT_EQ(ItemState[1].heldItem, reflected ? ITEMNONE : 11);
        EXPECT_EQ(PlayerRecord[1].effectTime[2], reflected ? 5.0f : 0.0f);
    }
}

TEST_F(ItemTest, AThrownObjectHitsItsOpponentOnceEvenUnderProtection)
{
    for (float protection : {0.0f, 3.0f}) {
        SCOPED_TRACE(protection);
        ItemReset();
        ItemUseDelay[0] = 0;
        PlayerRecord[0].pos[0] = 2;
        PlayerRecord[0].pos[2] = 30;
        PlayerRecord[1].pos[0] = 4;
        PlayerRecord[1].pos[2] = -20;
        PlayerRecord[1].stats[1] = 17;
        PlayerRecord[1].effectTime[4] = protection;
        Hud.energy[1] = 100;
        MatchFlags = 0x1FFFF;
        Hold(0, 5);
        ItemUse(0);
        ASSERT_EQ(ItemState[0].throwOn, 1u);
        EXPECT_EQ(ItemState[0].heldItem, ITEMNONE);
        uint32_t flags = MatchFlags;
        Run(1.0f);
        EXPECT_EQ(ItemState[0].throwOn, 0u);
        // The damage is dealt all the same; the meter's own protection
        // keeps a protected player's energy.
        EXPECT_EQ(Hud.energy[1], protection > 0 ? 100 : 83);
        EXPECT_EQ(ItemState[0].throwZ, 200.0f);
        // The hit reaction takes the struck player's switch bit, but not
        // while it is protected.
        EXPECT_EQ(MatchFlags == flags, protection > 0);
    }
}

TEST_F(ItemTest, TwoThrowsThatMeetEndTogetherAndOneOffTheCourtSounds)
{
    PlayerRecord[0].pos[2] = 30;
    PlayerRecord[1].pos[2] = -30;
    PlayerRecord[0].pos[0] = -25;
    PlayerRecord[1].pos[0] = 25;  // out of each other's way
    Hold(0, 5);
    Hold(1, 5);
    ItemUse(0);
    ItemUse(1);
    ItemState[1].throwX = ItemState[0].throwX = 0;
    int frames = 0;
    while (ItemState[0].throwOn && frames++ < 500) {
        ItemUpdate();
        EXPECT_EQ(ItemState[0].throwOn, ItemState[1].throwOn) << "frame " << frames;
    }
    EXPECT_LT(frames, 40);

    // Alone, the throw flies past the far base line and ends with cue 32.
    ItemUseDelay[0] = 0;
    Hold(0, 5);
    ItemUse(0);
    matchtest::ClearCues();
    float lastZ = 0;
    while (ItemState[0].throwOn && frames++ < 1000) {
        lastZ = ItemState[0].throwZ;
        ItemUpdate();
    }
    EXPECT_LT(lastZ, -48.0f);
    EXPECT_TRUE(matchtest::Cued(32));
}

TEST_F(ItemTest, FlyersNeedAFreeSlotAndExpireInSlotOrder)
{
    UtilSrand(5);
    ItemSpawnFlyer(3, 0, 10, 1);
    ItemSpawnFlyer(3, 0, -10, 1);
    int used = 0;
    for (const ItemFlyer &f : ItemFlyers)
        used += f.inUse ? 1 : 0;
    EXPECT_EQ(used, 8);
    ItemSpawnFlyer(3, 0, 10, 1);
    for (const ItemFlyer &f : ItemFlyers)
        EXPECT_EQ(f.inUse, 1u);
    std::vector<ItemFlyer> before(std::begin(ItemFlyers), std::end(ItemFlyers));
    ItemSpawnFlyer(3, 0, 10, 1);
    for (int i = 0; i < ITEMFLYERS; i++)
        EXPECT_EQ(ItemFlyers[i].vx, before[i].vx);
    // A bounce of any other mode bursts where it is.
    ItemSpawnFlyer(3, 0, 10, 0);
    EXPECT_EQ(matchtest::Calls("EffectSpawnSpecial").size(), 1u);

    std::vector<int> order;
    for (int frame = 0; frame < 2000 && order.size() < ITEMFLYERS; frame++) {
        bool was[ITEMFLYERS];
        for (int i = 0; i < ITEMFLYERS; i++)
            was[i] = ItemFlyers[i].inUse;
        ItemUpdate();
        for (int i = 0; i < ITEMFLYERS; i++) {
            if (was[i] && !ItemFlyers[i].inUse)
                order.push_back(i);
        }
        for (const ItemFlyer &f : ItemFlyers) {
            if (f.inUse) {
                EXPECT_GT(f.side == 1 ? f.z : -f.z, 0.0f);
            }
        }
    }
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST_F(ItemTest, HeatOffTheGridIsIgnored)
{
    // A flyer launched outside the court and a throw far past it.
    PlayerRecord[0].cpuWeights[6] = PlayerRecord[1].cpuWeights[6] = 200;
    ItemFlyers[0] = ItemFlyer{1, -1, 1, 0, 5, 5, 5, 0, 90, 0, 300, 0, 0, 0};
    ItemFlyers[1] = ItemFlyer{1, -1, 0, 0, 5, 5, 5, 0, -90, 3, -300, 0, 0, 0};
    Hold(0, 5);
    ItemUse(0);
    ItemState[0].throwZ = -40;  // its heat 48, 80 and 112 ahead lies off the grid
    ItemUpdate();
    int16_t total = 0;
    for (auto &column : CpuHeat)
        for (int16_t h : column)
            total = (int16_t)(total + (h != 0 ? 1 : 0));
    EXPECT_EQ(total, 1);
}

TEST_F(ItemTest, TheSweepSendsEveryEnergyPickupHome)
{
    GridCells[1][2].kind = 1;
    GridCells[1][2].icon = GridCells[1][2].shadow = -1;
    GridCells[6][11].kind = 1;
    GridCells[6][11].icon = GridCells[6][11].shadow = -1;
    GridCells[3][3].kind = 2;
    Hold(1, 8);
    ItemUse(1);
    int homing = 0;
    for (const EffectObject &e : Effects) {
        if (e.type != EFFECT_HOMING)
            continue;
        homing++;
        EXPECT_EQ(e.side, 1);
    }
    EXPECT_EQ(homing, 2);
    EXPECT_EQ(GridCells[1][2].kind, 0);
    EXPECT_EQ(GridCells[6][11].kind, 0);
    EXPECT_EQ(GridCells[3][3].kind, 2);
}

}  // namespace
