// The effect objects: the pool and its lists, the walk, and the steps of
// the flipbooks, pieces, pickups, texts, court lines and projectiles.

#include <algorithm>
#include <cmath>
#include <set>

#include "matchtest.h"

namespace {

// Counts the engine objects that own a clump. Tests compare it with the count taken in SetUp, so a
// visual left behind by a freed slot shows up as a higher number.
RwInt32 liveObjects()
{
    RwInt32 n = 0;
    for (const GWObject &o : GWObjectTable)
        n += o.clump != nullptr ? 1 : 0;
    return n;
}

// Fixture in which the model tables the spawners draw on hold one loaded model, so that what a
// test sees comes from the effect code and not from the game's data files.
class EffectTest : public matchtest::MatchPartTest {
protected:
    void SetUp() override
    {
        // A failed assertion in the base SetUp returns from that function alone, so the failure
        // has to be asked for here before its model is used.
        MatchPartTest::SetUp();
        if (HasFatalFailure())
            return;
        // The tables arrive here as bare pointers without a length, so this loop fills just the
        // first four entries. Tables that need their whole length filled follow below.
        for (GWModelId *table : {MdlPuff, MdlSpecialBurst, MdlSpecialRing, MdlBallSpark, MdlFlashA, MdlCourtSpin,
                                 MdlCourtPiece, MdlPowerUps, MdlBall, MdlItems})
            std::fill(table, table + 4, model);
        std::fill(std::begin(MdlPuff), std::end(MdlPuff), model);
        std::fill(std::begin(MdlSpecialBurst), std::end(MdlSpecialBurst), model);
        std::fill(std::begin(MdlSpecialRing), std::end(MdlSpecialRing), model);
        std::fill(std::begin(MdlCourtSpin), std::end(MdlCourtSpin), model);
        std::fill(std::begin(MdlCourtPiece), std::end(MdlCourtPiece), model);
        std::fill(std::begin(MdlFlashB), std::end(MdlFlashB), model);
        std::fill(std::begin(MdlPowerUps2), std::end(MdlPowerUps2), model);
        MdlWhack = MdlBallHit = model;
        for (PlayerRecordType &r : PlayerRecord) {
            r.specialModel = model;
            std::fill(std::begin(r.trailModels), std::end(r.trailModels), model);
            std::fill(std::begin(r.impactModels), std::end(r.impactModels), model);
        }
        // Both values have to agree, since frame time is one over frame rate. At 100 frames a
        // second a step is 0.01 seconds, so 40 steps are 0.4 seconds of effect time.
        FrameRate = 100;
        FrameTime = 0.01f;
        // Taken last, after the shared model is in place, so that later differences come from the
        // effects alone.
        baseObjects = liveObjects();
    }

    // Steps until slot `slot` is free; the steps taken (at most `limit`).
    static int StepUntilFree(int32_t slot, int limit = 10000)
    {
        // The limit keeps a slot that is never freed from hanging the test; the caller then gets
        // `limit` back. A slot that is freed and taken again within one step still counts as in
        // use.
        int steps = 0;
        while (Effects[slot].inUse && steps < limit) {
            EffectUpdateAll();
            steps++;
        }
        return steps;
    }
    static std::vector<int32_t> LiveSlots()
    {
        // Follows the `next` links from the live head, so the result is in list order, not slot
        // order. A list damaged into a loop stops at 51 entries, one more than the pool holds, and
        // so fails any comparison.
        std::vector<int32_t> out;
        for (int32_t i = EffectLiveHead; i >= 0 && out.size() <= EFFECTSLOTS; i = Effects[i].next)
            out.push_back(i);
        return out;
    }
    static std::vector<int32_t> FreeSlots()
    {
        // Same walk along the free list; the first entry is the slot the next allocation gets.
        std::vector<int32_t> out;
        for (int32_t i = EffectFreeHead; i >= 0 && out.size() <= EFFECTSLOTS; i = Effects[i].next)
            out.push_back(i);
        return out;
    }
    static int CountType(uint8_t type)
    {
        // Looks at live slots alone, because a freed slot may still carry the data of its last
        // effect.
        int n = 0;
        for (int32_t i : LiveSlots())
            n += Effects[i].type == type ? 1 : 0;
        return n;
    }

    RwInt32 baseObjects = 0;
};

TEST_F(EffectTest, FiftySlotsInOrderAndFreedSlotsQueueBehindTheFreeOnes)
{
    // A fresh pool hands out slots 0 to 49 in order and appends each to the live list, so the tail
    // equals the loop counter.
    for (int i = 0; i < EFFECTSLOTS; i++) {
        EffectSpawnType7(0, 1, 0);
        ASSERT_EQ(EffectLiveTail, i);
    }
    EXPECT_EQ(EffectFreeHead, -1);
    // With the pool full the 51st spawn must do nothing at all: no new slot, and no object created
    // that no slot would own.
    RwInt32 objects = liveObjects();
    EffectSpawnType7(0, 1, 0);
    EXPECT_EQ(liveObjects(), objects);
    EXPECT_EQ(LiveSlots().size(), 50u);

    EffectInit();
    // Takes slots 0 to 9, which leaves 10 to 49 on the free list. Freeing 3 and then 7 queues them
    // behind those forty, so the next 42 allocations give 10 to 49, then 3, then 7.
    for (int i = 0; i < 10; i++)
        EffectAlloc(EFFECT_WHACK);
    EffectFree(3);
    EffectFree(3);  // not in use: nothing
    EffectFree(7);
    std::vector<int32_t> order;
    for (int i = 0; i < 42; i++)
        order.push_back(EffectAlloc(EFFECT_WHACK));
    EXPECT_EQ(order[39], 49);
    EXPECT_EQ(order[40], 3);
    EXPECT_EQ(order[41], 7);
    // Had the second EffectFree(3) queued the slot twice, one more allocation would succeed here.
    EXPECT_EQ(EffectAlloc(EFFECT_WHACK), -1);
    // The live list is in order of allocation: 3 and 7 left the middle and came back at the end.
    EXPECT_EQ(LiveSlots(), (std::vector<int32_t>{0, 1, 2, 4, 5, 6, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20,
                                                 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37,
                                                 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 3, 7}));
    EffectInit();  // the slots hold no objects
}

TEST_F(EffectTest, TheWalkStepsEveryLiveObjectOnceAndTheNewcomersToo)
{
    EffectSpawnType7(0, 1, 0);
    EffectSpawnType7(0, 1, 0);
    EffectSpawnType7(0, 1, 0);
    // The ending object sits in the middle of the list, so the walk has to carry on to slots 2 and
    // 3 although slot 1 is unlinked under it.
    Effects[1].age = 0.145f;  // ends in this step
    // A climbing shot below 50 leaves a puff behind: spawned in the walk.
    EffectSpawnBallistic(0, 1, 10, 0, 0, 10, 1.0f);
    // One step takes the age from 0.045 past 0.05, and the puff is expected in that step.
    Effects[3].age = 0.045f;
    EffectUpdateAll();
    EXPECT_EQ(Effects[1].inUse, 0u);
    EXPECT_FLOAT_EQ(Effects[0].age, 0.01f);
    EXPECT_FLOAT_EQ(Effects[2].age, 0.01f);
    // The puff took the free head (slot 4) and was stepped in the same frame.
    ASSERT_EQ(Effects[4].type, EFFECT_PUFF);
    EXPECT_FLOAT_EQ(Effects[4].age, 0.01f);
    // Slot 1 was freed in the same walk but went to the back of the free list, which is why the
    // puff sits in slot 4.
    EXPECT_EQ(LiveSlots(), (std::vector<int32_t>{0, 2, 3, 4}));
}

TEST_F(EffectTest, AnObjectThatEndsAndGivesItsSlotToANewcomerDoesNotEndTheWalk)
{
    // A full pool: the projectile ends and its impact takes the same slot.
    for (PlayerRecordType &r : PlayerRecord) {
        // Set for both players so that the projectile and the impact it leaves have a pattern and
        // a height to work with.
        r.specialPattern = 1;
        r.specialHeight = 1;
    }
    // A life of 0.005 seconds is shorter than one 0.01 step, so the projectile ends in the first
    // update.
    EffectSpawnProjectile(0, 3, 10, 0, 0, 0, 0, 0.005f, 0);
    // The other 49 slots are taken, so the slot the projectile gives up is the only one its impact
    // can get.
    for (int i = 1; i < EFFECTSLOTS; i++)
        EffectSpawnType7(0, 1, 0);
    EffectUpdateAll();
    EXPECT_EQ(Effects[0].type, EFFECT_IMPACT);
    // Slot 0 was the list head and is now its tail. A walk that read its `next` after the step
    // would find the end of the list there and leave these 49 at age 0.
    for (int i = 1; i < EFFECTSLOTS; i++)
        EXPECT_FLOAT_EQ(Effects[i].age, 0.01f) << "slot " << i;
}

TEST_F(EffectTest, FlipbooksEndByTheirFramesAndTimers)
{
    // Each row runs alone in a fresh pool. The captureless lambdas convert to plain function
    // pointers, which lets spawners with different parameters share one table.
    struct Case {
        const char *name;
        void (*spawn)();
        int frames;  // steps at 100 frames a second until freed
    } cases[] = {
        {"puff", [] { EffectSpawnClump(1, 5, 2); }, 40},
        {"moving", [] { EffectSpawnMoving(1, 5, 2, 10, 0, 0); }, 80},
        {"spark", [] { EffectSpawnType9(1, 5, 2); }, 20},
        {"flash A", [] { EffectSpawnType10(1, 5, 2); }, 12},
        {"flash B", [] { EffectSpawnType13(1, 5, 2); }, 48},
        {"whack", [] { EffectSpawnType7(1, 5, 2); }, 15},
        {"impact", [] { EffectSpawnImpact(0, 1, 5, 2); }, 32},
        {"trail", [] { EffectSpawnTrail(0, 1, 5, 2, 10, 0, 0); }, 80},
        {"text", [] { EffectSpawnText("GO", 0.5f, 2, 1, 3); }, 310},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The slot freed by the previous row went to the back of the free list; the reset makes
        // slot 0 the first one handed out again.
        EffectInit();
        c.spawn();
        int steps = StepUntilFree(0);
        // Ages add up in floats of 0.01, so the end may fall a step or so beside the exact count.
        EXPECT_NEAR(steps, c.frames, 2);
        EXPECT_EQ(liveObjects(), baseObjects);
        // All fifty slots back also means that the effect left no follow-up effect behind.
        EXPECT_EQ(FreeSlots().size(), 50u);
    }
}

TEST_F(EffectTest, APuffRisesTenUnitsASecondOfItsFrameChanges)
{
    EffectSpawnClump(1, 5, 2);
    StepUntilFree(0);
    // The position is still readable after the slot is freed. Seven frame changes at 10 * 0.01
    // each lift the puff from 5 to 5.7; rising in each of its 40 or so steps would give about 9.
    EXPECT_NEAR(Effects[0].pos[1], 5 + 7 * 10 * 0.01f, 1e-4);
}

TEST_F(EffectTest, SpecialPiecesStayOnTheirHalfAndHitPlayersOnce)
{
    // Player 1's piece starts just across the net at z 0.1 and flies at 3000 a second. Unchecked
    // it would be at 30.1 after one step; it is held at -0.4 instead.
    EffectSpawnSpecialPiece(0, 0, 0.1f, 0, 0, 3000, 1);
    EffectUpdateAll();
    EXPECT_FLOAT_EQ(Effects[0].pos[2], -0.4f);

    // Both players on the piece: each hit once, the slot freed once.
    EffectInit();
    MatchFlags = 0x1FFFF;
    // Both players stand on the same spot so that one step has two hits to deal with.
    for (PlayerRecordType &r : PlayerRecord) {
        r.pos[0] = 5;
        r.pos[2] = 20;
    }
    EffectSpawnSpecialPiece(5, 0, 20, 0, 0, 0, 0);
    // A neighbour behind the piece shows that the live list stays whole when the piece is removed.
    EffectSpawnType7(0, 1, 0);
    EffectUpdateAll();
    EXPECT_EQ(Hud.energy[0], 199);
    EXPECT_EQ(Hud.energy[1], 199);
    EXPECT_EQ(LiveSlots(), std::vector<int32_t>{1});
    // One live slot and 49 free ones make up the pool. Freeing slot 0 once for each hit would
    // queue it twice and give 50.
    EXPECT_EQ(FreeSlots().size(), 49u);
    // Without the permission bit nobody is hit.
    MatchFlags = 0;
    EffectSpawnSpecialPiece(5, 0, 20, 0, 0, 0, 0);
    EffectUpdateAll();
    EXPECT_EQ(Hud.energy[0], 199);
}

TEST_F(EffectTest, AHomingPickupReachesItsPlayerAndGivesTheGiftAboveForty)
{
    PlayerRecord[1].pos[0] = 10;
    PlayerRecord[1].pos[2] = -20;
    Hud.energy[1] = 100;
    EffectSpawnHoming(0, 0.2f, 0, 1, 0);
    int steps = 0;
    // The pickup changes type in its own slot on arrival, so the loop watches the type and not
    // `inUse`. The step limit covers a pickup that never arrives.
    while (Effects[0].type == EFFECT_HOMING && steps++ < 1000)
        EffectUpdateAll();
    ASSERT_EQ(Effects[0].type, EFFECT_HOMED);
    EXPECT_EQ(Effects[0].vel[1], 200.0f);
    // From the player's x of 10 the gift flies to x 30 in a quarter of a second, which is 80 a
    // second.
    EXPECT_FLOAT_EQ(Effects[0].vel[0], (30 - 10) / 0.25f);
    // Reaching the player gives nothing yet; the energy comes later, during the flight upwards.
    EXPECT_EQ(Hud.energy[1], 100);
    StepUntilFree(0);
    EXPECT_GT(Effects[0].pos[1], 40.0f);
    EXPECT_EQ(Hud.energy[1], 100 + CourtParams.pickupEnergy);
}

TEST_F(EffectTest, CourtLinesReachPastTheLinesOfTheSpawnersHalf)
{
    // Each row places a piece every 7 units from its far end: 33, 26, 19, 12, 5. A distance of 18
    // leaves room for just three, 18, 11 and 4, while 28 ends exactly on 0 and gives five.
    EffectSpawnCourtLines(0, 0, -20);
    std::vector<float> xs, zs;
    for (int32_t i : LiveSlots()) {
        if (Effects[i].type != EFFECT_LINEPIECE)
            continue;
        // Speed is distance divided by this life, so a piece reaches its place as it ends: 33 /
        // 0.4 is 82.5 a second.
        EXPECT_FLOAT_EQ(Effects[i].life, 0.4f);
        (Effects[i].param == 0 ? xs : zs).push_back(Effects[i].param == 0 ? Effects[i].vel[0] : Effects[i].vel[2]);
    }
    // Rows of 5 (+x, d 33), 5 (-x, d 33), 3 (+z, d 18) and 5 (-z, d 28).
    EXPECT_EQ(xs, (std::vector<float>{33 / 0.4f, 26 / 0.4f, 19 / 0.4f, 12 / 0.4f, 5 / 0.4f, -33 / 0.4f, -26 / 0.4f,
                                      -19 / 0.4f, -12 / 0.4f, -5 / 0.4f}));
    // Comparing whole vectors also checks the spawn order, because LiveSlots follows the list. The
    // last piece has distance 0 and does not move.
    EXPECT_EQ(zs, (std::vector<float>{18 / 0.4f, 11 / 0.4f, 4 / 0.4f, -28 / 0.4f, -21 / 0.4f, -14 / 0.4f,
                                      -7 / 0.4f, -0 / 0.4f}));
    EXPECT_EQ(CountType(EFFECT_LINES), 1);
}

TEST_F(EffectTest, AHomingProjectileTurnsNoFasterThanItsRate)
{
    PlayerRecordType &me = PlayerRecord[0];
    // Pattern 10 is the homing one here; at 90 degrees a second a frame may turn it by 0.9
    // degrees.
    me.specialPattern = 10;
    me.specialTurnRate = 90;
    me.specialSpeed = 20;
    me.specialHeight = 1;
    me.specialHitHalfX = me.specialHitHalfZ = 1;
    PlayerRecord[1].pos[0] = 25;
    PlayerRecord[1].pos[2] = -30;
    EffectSpawnProjectile(0, 3, 20, 0, 0, 0, 0, 5, 180);
    // The opponent lies at heading 180 - atan(25 / 50): the first frames
    // turn by the whole 0.9 degrees, the last ones less.
    float previous = 180;
    for (int frame = 0; frame < 40; frame++) {
        EffectUpdateAll();
        float turn = Effects[0].angle[1] - previous;
        if (frame < 20) {
            EXPECT_NEAR(turn, -90 / FrameRate, 1e-3) << "frame " << frame;
        }
        EXPECT_LE(std::fabs(turn), 90 / FrameRate + 1e-4) << "frame " << frame;
        previous = Effects[0].angle[1];
    }
    // The first 20 frames turn 18 degrees, to 162. Ending below 160 shows that it went on turning
    // towards the opponent.
    EXPECT_LT(previous, 180 - 20);
}

TEST_F(EffectTest, ARollingProjectileHopsTheNetAndShakesIt)
{
    // The same roll from either side of the net must give the same lift and the same shake.
    for (float z0 : {3.0f, -3.0f}) {
        SCOPED_TRACE(z0);
        EffectInit();
        // The net's frame is shared state, so the shake of the first pass has to be cleared before
        // the second.
        CourtNet.frame = 0;
        PlayerRecordType &me = PlayerRecord[0];
        me.specialPattern = 0;
        me.specialHeight = 5;
        float vz = z0 > 0 ? -100.0f : 100.0f;
        EffectSpawnProjectile(0, 5, z0, 0, 0, vz, 0, 20, 0);
        Effects[0].age = 0.095f;  // a trail this step, at the lifted height
        EffectUpdateAll();  // z 3 -> 2 (or -3 -> -2)
        ASSERT_EQ(Effects[1].type, EFFECT_TRAIL);
        // After the step the projectile is 2 units from the net, so the sine is that of 0.4 pi,
        // about 0.951, times the band's height.
        float lift = std::sin(2.0f / 5 * 3.14159f) * CourtParams.netBands[4][0];
        EXPECT_NEAR(Effects[1].pos[1], 5 + lift, 1e-3);
        EXPECT_EQ(CourtNet.frame, 1);
    }
}

TEST_F(EffectTest, FreeAllReleasesEveryVisualAndKeepsTheHandles)
{
    GWTexId font = GWTexLoad("white");
    (void)font;
    // Fills the pool with many kinds at once, since models, sprites and texts are released in
    // different ways.
    EffectSpawnClump(0, 1, 0);
    EffectSpawnMoving(0, 1, 0, 1, 1, 1);
    EffectSpawnSpecialPiece(0, 1, 0, 1, 1, 1, 0);
    EffectSpawnHoming(0, 1, 0, 0, 0);
    EffectSpawnType7(0, 1, 0);
    EffectSpawnType8(0, 1, 0);
    EffectSpawnType9(0, 1, 0);
    EffectSpawnType10(0, 1, 0);
    EffectSpawnFlash();
    EffectSpawnType13(0, 1, 0);
    EffectSpawnBonusWord();
    EffectSpawnText("HELLO", 1, 1, 1, 2);
    EffectSpawnBallistic(0, 1, 0, 5, 0, 5, 1);
    EffectSpawnLinePiece(0, 1, 0, 1, 0, 0, 0, 0.4f);
    EffectSpawnThrown(0, 1, 0, 1, 1, 1, 1, 0);
    EffectSpawnProjectile(0, 1, 0, 1, 1, 1, 0, 1, 0);
    EffectSpawnTrail(0, 0, 1, 0, 1, 1, 1);
    EffectSpawnImpact(0, 0, 1, 0);
    EffectSpawnCourtLines(0, 1, 10);
    // Without this check the comparison after EffectFreeAll could hold simply because nothing had
    // been created.
    EXPECT_GT(liveObjects(), baseObjects);
    int sprites = 0;
    for (int32_t i : LiveSlots()) {
        uint8_t t = Effects[i].type;
        if (t == EFFECT_FLASH || t == EFFECT_LETTER) {
            EXPECT_NE(GWSprGet(Effects[i].handle), nullptr);
            sprites++;
        }
    }
    EXPECT_EQ(sprites, 6);
    // Copied before the release, both to check that the slots keep their numbers and to look the
    // old visuals up afterwards.
    int32_t handles[EFFECTSLOTS];
    for (int i = 0; i < EFFECTSLOTS; i++)
        handles[i] = Effects[i].handle;
    std::vector<GWSprId> spriteHandles;
    for (int32_t i : LiveSlots())
        if (Effects[i].type == EFFECT_FLASH || Effects[i].type == EFFECT_LETTER)
            spriteHandles.push_back(Effects[i].handle);
    int32_t text = -1;
    for (int32_t i : LiveSlots())
        if (Effects[i].type == EFFECT_TEXT)
            text = Effects[i].handle;
    ASSERT_GE(text, 0);

    EffectFreeAll();
    EXPECT_EQ(liveObjects(), baseObjects);
    // The old handle must no longer find a sprite, so the sprite itself is gone and not just its
    // slot.
    for (GWSprId s : spriteHandles)
        EXPECT_EQ(GWSprGet(s), nullptr);
    EXPECT_EQ(TextGetWidth(text), 0.0f);
    EXPECT_EQ(LiveSlots(), std::vector<int32_t>{});
    // Unlike single frees, which queue slots in the order they were released, EffectFreeAll leaves
    // the free list in rising order from 0.
    std::vector<int32_t> all(EFFECTSLOTS);
    for (int i = 0; i < EFFECTSLOTS; i++)
        all[i] = i;
    EXPECT_EQ(FreeSlots(), all);
    for (int i = 0; i < EFFECTSLOTS; i++) {
        EXPECT_EQ(Effects[i].inUse, 0u);
        EXPECT_EQ(Effects[i].type, 0);
        // The back links are rebuilt too: slot 0 has -1, and slot 5 points to 4.
        EXPECT_EQ(Effects[i].prev, i - 1);
        EXPECT_EQ(Effects[i].handle, handles[i]);
    }
}

TEST_F(EffectTest, AMissingModelStillLivesAndEndsByItsTimer)
{
    std::fill(std::begin(MdlPuff), std::end(MdlPuff), -1);
    EffectSpawnMoving(0, 1, 0, 100, 0, 0);
    EXPECT_EQ(Effects[0].handle, -1);
    // The same 80 steps as with a model, so neither the timer nor the movement depends on an
    // object being there.
    EXPECT_NEAR(StepUntilFree(0), 80, 1);
    EXPECT_GT(Effects[0].pos[0], 50.0f);
    EXPECT_EQ(liveObjects(), baseObjects);
}

TEST_F(EffectTest, AProjectileHitsTheOpponentOnceAndLeavesAnImpact)
{
    PlayerRecordType &me = PlayerRecord[0];
    me.specialPattern = 1;
    me.specialHeight = 3;
    me.specialHitHalfX = me.specialHitHalfZ = 2;
    // This stat is the energy a hit costs here: 100 - 9 leaves 91.
    me.stats[6] = 9;
    PlayerRecord[1].pos[0] = 0;
    PlayerRecord[1].pos[2] = -10;
    Hud.energy[1] = 100;
    // The first step moves it from z -9 to -9.1, within the 2 unit half width around the opponent
    // at -10, so the hit comes at once.
    EffectSpawnProjectile(0, 3, -9, 0, 0, -10, 0, 20, 0);
    EffectUpdateAll();
    EXPECT_EQ(Hud.energy[1], 91);
    EXPECT_EQ(CountType(EFFECT_IMPACT), 1);
    EXPECT_EQ(CountType(EFFECT_PROJECTILE), 0);
}

}  // namespace
