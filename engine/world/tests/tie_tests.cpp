// Placing objects in worlds, their ties to sectors and the walks over them.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "coretest.h"
#include "worldobjtest.h"

namespace kztest {
namespace {

// Runs on the world of eight cells, each 4 units wide, whose splits lie at 4 on every axis. Sorted
// orders sectors by address, so two lists can be compared as sets where the order of tying does
// not matter.
class TieTests : public ThreeLevelWorldTest {
protected:
    static std::vector<RpWorldSector *> Sorted(std::vector<RpWorldSector *> sectors) {
        std::sort(sectors.begin(), sectors.end());
        return sectors;
    }
};

TEST_F(TieTests, AnAtomicMovedAcrossASplitIsRetied) {
    RpClump *clump = MakeSphere(world_, Stored(world_, 2, 2, 2), 0.5f);
    RpAtomic *atomic = AtomicOf(clump);
    EXPECT_EQ(RpClumpGetWorld(clump), world_);
    EXPECT_EQ(RpAtomicGetWorld(atomic), world_);
    // Ties are brought up to date by the synchronisation pass, so every change of place needs a
    // Sync before the ties are read.
    Sync();
    EXPECT_EQ(TiedSectors(atomic), (std::vector<RpWorldSector *>{Cell(0, 0, 0)}));
    // From (2, 2, 2) to (6, 2, 6) the sphere crosses the splits on x and z but not on y, which
    // leads to cell (1, 0, 1).
    MoveTo(RpClumpGetFrame(clump), Stored(world_, 6, 2, 6));
    Sync();
    EXPECT_EQ(TiedSectors(atomic), (std::vector<RpWorldSector *>{Cell(1, 0, 1)}));
    // The old tie must also be gone from the sector's own list, not just from the atomic's.
    EXPECT_TRUE(rwLinkListEmpty(&Cell(0, 0, 0)->collAtomicsInWorldSector));
}

TEST_F(TieTests, AStraddlingAtomicIsTiedIntoBothSubtrees) {
    // The sphere spans 3.5 to 4.5 on x and stays in the lower half on y and z, so it meets two
    // cells. The next one sits where all three splits cross and meets all eight.
    RpAtomic *across = AtomicOf(MakeSphere(world_, Stored(world_, 4, 2, 2), 0.5f));
    RpAtomic *centre = AtomicOf(MakeSphere(world_, Stored(world_, 4, 4, 4), 0.5f));
    RpAtomic *plain = AtomicOf(MakeSphere(world_, Stored(world_, 2, 2, 4), 0.5f));
    // Drops the collidable flag before the first Sync, since the flag's value at tying picks the
    // sector's list.
    RpAtomicSetFlags(plain, rpATOMICVISIBLE);
    Sync();
    EXPECT_EQ(Sorted(TiedSectors(across)), Sorted({Cell(0, 0, 0), Cell(1, 0, 0)}));
    EXPECT_EQ(Sorted(TiedSectors(centre)), Sorted(sectors_));
    // Files go by the collidable flag at the time of tying.
    RpWorldSector *lower = Cell(0, 0, 0);
    std::vector<RpAtomic *> seen;
    RpWorldSectorForAllAtomics(
        lower,
        [](RpAtomic *atomic, void *data) {
            ((std::vector<RpAtomic *> *)data)->push_back(atomic);
            return atomic;
        },
        &seen);
    // All three spheres touch cell (0, 0, 0). The walk goes through the collidable atomics first,
    // so the plain one comes last although it was made last too.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen.back(), plain);
    EXPECT_FALSE(rwLinkListEmpty(&lower->noCollAtomicsInWorldSector));
}

TEST_F(TieTests, AnAtomicReachingBelowZeroGetsNoTies) {
    RpAtomic *atomic = AtomicOf(MakeSphere(world_, Stored(world_, 1, 1, 1), 1.0f));
    Sync();
    ASSERT_FALSE(TiedSectors(atomic).empty());
    // This position is in stored coordinates, not passed through Stored: with radius 1 the sphere
    // reaches x = -0.5.
    MoveTo(RpAtomicGetFrame(atomic), {0.5f, 20.0f, 20.0f});
    Sync();
    EXPECT_TRUE(TiedSectors(atomic).empty());
    // Losing its ties does not take the atomic out of the world.
    EXPECT_EQ(RpAtomicGetWorld(atomic), world_);
}

TEST_F(TieTests, PointLightsAreClampedOrRefused) {
    const RwReal l = world_->worldOrigin.x;
    // Reaches below 0 on x: its box starts at 0 and still reaches the x-low
    // half of the world.
    RpLight *clamped = MakeLight(rpLIGHTPOINT, {1.0f, l + 2, l + 2}, l);
    RpWorldAddLight(world_, clamped);
    Sync();
    // Reading the error also clears it, so the one read further down can only come from the second
    // light.
    EXPECT_EQ(TakeError().errorCode, E_RW_NOERROR);
    // On x the light ends at 1 + l stored, which is 1 in the caller's coordinates and short of the
    // split at 4. On y and z it reaches l beyond 2, into both halves, which leaves the four cells
    // with low x.
    EXPECT_EQ(Sorted(TiedSectors(clamped)),
              Sorted({Cell(0, 0, 0), Cell(0, 0, 1), Cell(0, 1, 0), Cell(0, 1, 1)}));
    // Wholly below 0 on x.
    RpLight *refused = MakeLight(rpLIGHTSPOT, {-(l + 5), l + 2, l + 2}, 2.0f);
    RpWorldAddLight(world_, refused);
    Sync();
    RwError error = TakeError();
    EXPECT_EQ(error.pluginID, rpWORLDOBJPLUGINID);
    EXPECT_EQ(error.errorCode, E_RP_WORLD_INVSPHERE);
    EXPECT_TRUE(TiedSectors(refused).empty());

    // A sector reports its tied lights.
    std::vector<RpLight *> seen;
    RpWorldSectorForAllLights(
        Cell(0, 1, 0),
        [](RpLight *light, void *data) {
            ((std::vector<RpLight *> *)data)->push_back(light);
            return light;
        },
        &seen);
    EXPECT_EQ(seen, (std::vector<RpLight *>{clamped}));
}

TEST_F(TieTests, GlobalLightsAreNotTiedYetLightEverySector) {
    RpLight *directional = MakeLight(rpLIGHTDIRECTIONAL, Stored(world_, 1, 1, 1), 0.0f);
    // Cleans the light's frame first, so the check after adding shows that a directional light
    // does not mark it dirty.
    Sync();
    RpWorldAddLight(world_, directional);
    EXPECT_FALSE(RwFrameDirty(RpLightGetFrame(directional)));
    EXPECT_TRUE(rwLinkListEmpty(&directional->sectorTies));
    // With no tie stored, the walk over the light's sectors covers the whole world instead.
    EXPECT_EQ(Sorted(TiedSectors(directional)), Sorted(sectors_));
    for (RpWorldSector *sector : sectors_) {
        int lights = 0;
        RpWorldSectorForAllLights(
            sector,
            [](RpLight *light, void *data) {
                ++*(int *)data;
                return light;
            },
            &lights);
        EXPECT_EQ(lights, 1);
    }
    RpWorldRemoveLight(world_, directional);
    // Outside a world the same walk has no sectors to offer.
    EXPECT_TRUE(TiedSectors(directional).empty());
}

TEST_F(TieTests, PlacingTwiceOrRemovingFromTheWrongWorldIsRefused) {
    const RwInt32 cells[3] = {1, 1, 1};
    RpWorld *other = Grid({0, 0, 0}, {2, 2, 2}, cells);
    RpClump *clump = MakeSphere(world_, Stored(world_, 2, 2, 2), 0.5f);
    // Kept to show that none of the refused calls below changes the clump's state.
    const RwUInt8 state = RpClumpGetState(clump);
    EXPECT_EQ(RpWorldAddClump(world_, clump), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RP_WORLD_CLUMPINWORLD);
    EXPECT_EQ(RpWorldAddClump(other, clump), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RP_WORLD_CLUMPINWORLD);
    EXPECT_EQ(RpWorldRemoveClump(other, clump), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RP_WORLD_CLUMPNOTINWORLD);
    // The refused calls must leave the counts alone in both worlds.
    EXPECT_EQ(RpWorldGetNumClumps(world_), 1);
    EXPECT_EQ(RpWorldGetNumClumps(other), 0);
    EXPECT_EQ(RpClumpGetState(clump), state);
    EXPECT_EQ(RpWorldRemoveClump(world_, clump), world_);
    // The first removal succeeded, so a second one from the same world is refused like one from a
    // wrong world.
    EXPECT_EQ(RpWorldRemoveClump(world_, clump), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RP_WORLD_CLUMPNOTINWORLD);
    EXPECT_EQ(RpWorldGetNumClumps(world_), 0);
    EXPECT_TRUE(rwLinkListEmpty(&world_->clumpList));

    RpLight *light = MakeLight(rpLIGHTAMBIENT, Stored(world_, 1, 1, 1), 0.0f);
    EXPECT_EQ(RpWorldRemoveLight(world_, light), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_BADPARAM);
    EXPECT_EQ(RpWorldAddLight(world_, light), world_);
    EXPECT_EQ(RpWorldAddLight(other, light), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_BADPARAM);
    EXPECT_EQ(RpWorldRemoveLight(other, light), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_BADPARAM);
    EXPECT_EQ(RpLightGetWorld(light), world_);
    // The list head and the light point at each other, so the light is on the list exactly once
    // after the refused calls. Ambient lights share this list with directional ones.
    EXPECT_EQ(world_->directionalLightList.link.next, &light->inWorldLink);
    EXPECT_EQ(light->inWorldLink.next, &world_->directionalLightList.link);
}

TEST_F(TieTests, ASectorWalkSurvivesRemovalOfItsCurrentAtomic) {
    std::vector<RpClump *> clumps;
    // With radius 0.2 all three spheres stay inside cell (0, 0, 0), so each has a single tie
    // there.
    for (RwReal z : {1.0f, 2.0f, 3.0f}) clumps.push_back(MakeSphere(world_, Stored(world_, 2, 2, z), 0.2f));
    Sync();
    struct Walk {
        RpWorld *world;
        std::map<RpAtomic *, int> visits;
    } walk = {world_, {}};
    RpWorldSectorForAllAtomics(
        Cell(0, 0, 0),
        [](RpAtomic *atomic, void *data) {
            Walk *w = (Walk *)data;
            w->visits[atomic]++;
            // Removing the clump destroys the tie the walk is standing on, so the walk must have
            // its next link before it makes the call.
            RpWorldRemoveClump(w->world, RpAtomicGetClump(atomic));
            return atomic;
        },
        &walk);
    EXPECT_EQ(walk.visits.size(), 3u);
    for (const auto &visit : walk.visits) EXPECT_EQ(visit.second, 1);
    EXPECT_TRUE(rwLinkListEmpty(&Cell(0, 0, 0)->collAtomicsInWorldSector));
}

TEST_F(TieTests, ATieWithoutObjectIsLeftAlone) {
    RpTie tie = {};
    // The link points at itself, so unlinking it would touch no other list.
    tie.lWorldSector.next = tie.lWorldSector.prev = &tie.lWorldSector;
    EXPECT_TRUE(rpTieDestroy(&tie));
    // This tie's links stay null, so destroying it must not follow them when there is no object.
    RpLightTie lightTie = {};
    EXPECT_TRUE(rpLightTieDestroy(&lightTie));
}

TEST_F(TieTests, AFailingTieAllocationStopsTheTying) {
    RpAtomic *atomic = AtomicOf(MakeSphere(world_, Stored(world_, 4, 4, 4), 0.5f));
    {
        // The first tie takes the first block of the tie free list.
        FailingMemoryScope failing(1);
        Sync();
    }
    EXPECT_EQ(TakeError().errorCode, E_RW_NOMEM);
    EXPECT_TRUE(TiedSectors(atomic).empty());
    // The failed pass has already dealt with the frame, so it must be marked again or the next
    // Sync would pass the atomic by.
    RwFrameUpdateObjects(RpAtomicGetFrame(atomic));
    Sync();
    EXPECT_EQ(TiedSectors(atomic).size(), 8u);
}

// ---- Clumps in and out of the frustum --------------------------------------------------

class FrustumClumpTests : public TieTests {
protected:
    // A camera at the world's x-low face looking along +x that sees all of
    // it.
    RwCamera *Overview() {
        // The camera stands 20 units before the low x face, so the world lies at depths 20 to 28,
        // well within the far clip of 100.
        return MakeCamera(world_, Stored(world_, -20, 4, 4), {1, 0, 0}, {0, 1, 0}, 100.0f);
    }
    // A clump not yet in the map starts at zero, so the counts show both missed and repeated
    // calls.
    static RpClump *CountCall(RpClump *clump, void *data) {
        (*(std::map<RpClump *, int> *)data)[clump]++;
        return clump;
    }
};

TEST_F(FrustumClumpTests, EachClumpIsCalledOnceWhateverItsTies) {
    RwCamera *camera = Overview();
    RpClump *clump = MakeSphere(world_, Stored(world_, 4, 4, 2), 0.5f);
    RpAtomic *second = RpAtomicCreate();
    // Sharing geometry and frame gives the second atomic the same four cells as the first, so the
    // clump is met eight times in the walk and must still be called once.
    RpAtomicSetGeometry(second, AtomicOf(clump)->geometry, 0);
    RpAtomicSetFrame(second, RpClumpGetFrame(clump));
    RpClumpAddAtomic(clump, second);
    // The clump was already in the world when this atomic joined it, so the atomic has to be added
    // to the world on its own.
    RpWorldAddAtomic(world_, second);
    RpClumpSetCallBack(clump, CountCall);
    // An atomic placed without a clump is passed over.
    RpClump *holder = MakeSphere(nullptr, Stored(world_, 2, 2, 2), 0.5f);
    RpAtomic *loose = AtomicOf(holder);
    RpClumpRemoveAtomic(holder, loose);
    RpWorldAddAtomic(world_, loose);
    Sync();
    ASSERT_EQ(FrustumSectors(camera).size(), 8u);
    EXPECT_EQ(TiedSectors(AtomicOf(clump)).size(), 4u);
    std::map<RpClump *, int> calls;
    RwCameraForAllClumpsInFrustum(camera, &calls);
    EXPECT_EQ(calls, (std::map<RpClump *, int>{{clump, 1}}));
    // The camera carries the number of the frame in which its in-view pass last ran.
    EXPECT_EQ(camera->clumpPassStamp, RWSRCGLOBAL(renderFrame));
    // The loose atomic belongs to no clump that TearDown destroys, so the test takes it out and
    // destroys it itself.
    RpWorldRemoveAtomic(world_, loose);
    RpAtomicDestroy(loose);
}

TEST_F(FrustumClumpTests, TheClumpsOutOfViewAreWalkedInTurn) {
    // Looking away from the world: no sector is in view.
    RwCamera *camera = MakeCamera(world_, Stored(world_, -20, 4, 4), {-1, 0, 0}, {0, 1, 0}, 10.0f);
    std::map<RpClump *, int> calls;
    std::vector<RpClump *> clumps;  // newest first, as the world lists them
    for (RwReal x : {1.0f, 3.0f, 5.0f}) {
        clumps.insert(clumps.begin(), MakeSphere(world_, Stored(world_, x, 1, 1), 0.5f));
        RpClumpSetCallBack(clumps.front(), [](RpClump *clump, void *data) {
            ((std::vector<RpClump *> *)data)->push_back(clump);
            return clump;
        });
    }
    Sync();
    // Must hold before the next call: the clumps' callbacks take their data for a vector, while
    // that call passes a map. With no sector in view, none of them runs.
    ASSERT_TRUE(FrustumSectors(camera).empty());
    RwCameraForAllClumpsInFrustum(camera, &calls);
    std::vector<RpClump *> seen;
    // Three steps a call, the list head taking one of them.
    RwCameraForAllClumpsNotInFrustum(camera, 10, &seen);
    // The steps are the list head, clumps[0] and clumps[1], which leaves the cursor at clumps[2].
    EXPECT_EQ(seen, (std::vector<RpClump *>{clumps[0], clumps[1]}));
    seen.clear();
    RwCameraForAllClumpsNotInFrustum(camera, 10, &seen);
    // Carries on from there with clumps[2], the list head and clumps[0].
    EXPECT_EQ(seen, (std::vector<RpClump *>{clumps[2], clumps[0]}));
    seen.clear();
    RwCameraForAllClumpsNotInFrustum(camera, 10, &seen);
    EXPECT_EQ(seen, (std::vector<RpClump *>{clumps[1], clumps[2]}));
    // The third call took clumps[1], clumps[2] and the head, so the cursor has come round to the
    // first clump.
    EXPECT_EQ(world_->currentClumpLink, &clumps[0]->inWorldLink);

    // Taking out the clump the cursor names moves the cursor on.
    RpWorldRemoveClump(world_, clumps[0]);
    // Otherwise the cursor would keep pointing into a clump that is no longer on the list.
    EXPECT_EQ(world_->currentClumpLink, &clumps[1]->inWorldLink);
    seen.clear();
    RwCameraForAllClumpsNotInFrustum(camera, 1, &seen);
    EXPECT_EQ(seen, (std::vector<RpClump *>{clumps[1]}));
}

TEST_F(FrustumClumpTests, ACallbackMayTakeTheNextClumpOut) {
    RwCamera *camera = MakeCamera(world_, Stored(world_, -20, 4, 4), {-1, 0, 0}, {0, 1, 0}, 10.0f);
    // Listed newest first: third, second, first.
    RpClump *first = MakeSphere(world_, Stored(world_, 1, 1, 1), 0.5f);
    RpClump *second = MakeSphere(world_, Stored(world_, 3, 1, 1), 0.5f);
    RpClump *third = MakeSphere(world_, Stored(world_, 5, 1, 1), 0.5f);
    struct Walk {
        RpWorld *world;
        RpClump *victim;
        std::vector<RpClump *> seen;
    } walk = {world_, second, {}};
    for (RpClump *clump : {first, second, third}) {
        RpClumpSetCallBack(clump, [](RpClump *clump, void *data) {
            Walk *w = (Walk *)data;
            w->seen.push_back(clump);
            // The test on the victim's world limits this to one removal; the second callback finds
            // it already out.
            if (RpClumpGetWorld(w->victim) != nullptr) RpWorldRemoveClump(w->world, w->victim);
            return clump;
        });
    }
    Sync();
    std::map<RpClump *, int> calls;
    RwCameraForAllClumpsInFrustum(camera, &calls);
    RwCameraForAllClumpsNotInFrustum(camera, 5, &walk);
    // The second clump was next in line when the third one's callback removed it. The walk must
    // read the next link after the callback to go on to the first clump without calling the
    // removed one.
    EXPECT_EQ(walk.seen, (std::vector<RpClump *>{third, first}));
    EXPECT_EQ(RpWorldGetNumClumps(world_), 2);
}

// ---- Cameras ---------------------------------------------------------------------------------

TEST_F(TieTests, CamerasJoinAndLeave) {
    // Made without a world, so the removal that follows has nothing to undo and must be refused.
    RwCamera *camera = MakeCamera(nullptr, Stored(world_, -20, 4, 4), {1, 0, 0}, {0, 1, 0}, 100.0f);
    EXPECT_EQ(RpWorldRemoveCamera(world_, camera), nullptr);
    EXPECT_EQ(RwCameraGetWorld(camera), nullptr);
    const RwInt32 state = RwCameraGetState(camera);
    EXPECT_EQ(RpWorldAddCamera(world_, camera), world_);
    // Joining a world adds one to the camera's state.
    EXPECT_EQ(RwCameraGetState(camera), state + 1);
    Sync();
    EXPECT_EQ(FrustumSectors(camera).size(), 8u);
    EXPECT_EQ(RpWorldRemoveCamera(world_, camera), world_);
    EXPECT_TRUE(FrustumSectors(camera).empty());
    // Leaving the world also drops the array of sectors, not just its contents.
    EXPECT_EQ(rpCameraGetExt(camera)->frustumSectors, nullptr);
}

}  // namespace
}  // namespace kztest
