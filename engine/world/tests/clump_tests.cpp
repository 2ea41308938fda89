// Clumps: atomic lists and their order, walks that destroy, rendering,
// destruction and cloning with their references and frames, space clumps,
// and closing the engine with scene objects alive.
#include <gtest/gtest.h>

#include <vector>

#include "scenetest.h"

namespace {

using kztest::MakeModel;
using kztest::MakeStrip;
using kztest::SceneTest;
using kztest::WorldPipeRecorder;

class ClumpTest : public SceneTest {
   protected:
    // A clump on a root frame with `count` atomics, each on the root and
    // holding `geometry`, added in order.
    RpClump *Make(int count, RpGeometry *geometry, std::vector<RpAtomic *> *added = nullptr) {
        RpClump *clump = RpClumpCreate();
        RpClumpSetFrame(clump, RwFrameCreate());
        for (int i = 0; i < count; ++i) {
            RpAtomic *atomic = RpAtomicCreate();
            RpAtomicSetFrame(atomic, RpClumpGetFrame(clump));
            RpAtomicSetGeometry(atomic, geometry, 0);
            RpAtomicSetFlags(atomic, rpATOMICVISIBLE | (RwUInt32)i << 4);
            RpClumpAddAtomic(clump, atomic);
            if (added != nullptr) added->push_back(atomic);
        }
        return clump;
    }
    // The atomics' flags above bit 4, in walk order.
    static std::vector<RwUInt32> Order(RpClump *clump) {
        std::vector<RwUInt32> order;
        RpClumpForAllAtomics(
            clump,
            [](RpAtomic *atomic, void *data) {
                ((std::vector<RwUInt32> *)data)->push_back(RpAtomicGetFlags(atomic) >> 4);
                return atomic;
            },
            &order);
        return order;
    }
};

TEST_F(ClumpTest, NewClumpIsEmpty) {
    RpClump *clump = RpClumpCreate();
    ASSERT_NE(clump, nullptr);
    EXPECT_EQ(RpClumpGetFrame(clump), nullptr);
    EXPECT_EQ(RpClumpGetNumAtomics(clump), 0);
    EXPECT_EQ(RpClumpGetState(clump), 0);
    EXPECT_EQ(RpClumpGetCallBack(clump), nullptr);
    RpClumpDestroy(clump);
}

TEST_F(ClumpTest, AtomicsWalkNewestFirstAndClonesReverseThem) {
    RpGeometry *geometry = MakeStrip(3, 1, 0);
    RpClump *clump = Make(3, geometry);
    EXPECT_EQ(Order(clump), (std::vector<RwUInt32>{2, 1, 0}));
    RpClump *clone = RpClumpClone(clump);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(Order(clone), (std::vector<RwUInt32>{0, 1, 2}));
    EXPECT_EQ(geometry->refCount, 7);
    RpClumpDestroy(clone);
    RpClumpDestroy(clump);
    EXPECT_EQ(geometry->refCount, 1);
    RpGeometryDestroy(geometry);
}

TEST_F(ClumpTest, WalkSurvivesCallbacksThatRemoveOrDestroy) {
    RpClump *clump = Make(4, nullptr);
    RpClumpForAllAtomics(
        clump,
        [](RpAtomic *atomic, void *) {
            if ((RpAtomicGetFlags(atomic) >> 4) % 2 == 0) {
                RpAtomicDestroy(atomic);
            } else {
                RpClumpRemoveAtomic(RpAtomicGetClump(atomic), atomic);
                RpAtomicDestroy(atomic);
            }
            return atomic;
        },
        nullptr);
    EXPECT_EQ(RpClumpGetNumAtomics(clump), 0);
    RpClumpDestroy(clump);
}

TEST_F(ClumpTest, RenderDrawsOnlyVisibleAtomics) {
    std::vector<RpAtomic *> atomics;
    RpClump *clump = Make(3, nullptr, &atomics);
    RpAtomicSetFlags(atomics[1], 0);
    WorldPipeRecorder::Reset();
    EXPECT_EQ(RpClumpRender(clump), clump);
    EXPECT_EQ(WorldPipeRecorder::counts.stageRuns[kztest::worldPipeAtomic][kztest::worldPipeRender],
              2);
    RpClumpDestroy(clump);
}

// Adding an atomic that another clump holds moves it: both lists stay
// whole.
TEST_F(ClumpTest, AddingMovesAnAtomicBetweenClumps) {
    std::vector<RpAtomic *> atomics;
    RpClump *first = Make(2, nullptr, &atomics);
    RpClump *second = RpClumpCreate();
    RwUInt8 state = RpClumpGetState(first);
    RpClumpAddAtomic(second, atomics[0]);
    EXPECT_EQ(RpAtomicGetClump(atomics[0]), second);
    EXPECT_EQ(RpClumpGetNumAtomics(first), 1);
    EXPECT_EQ(RpClumpGetNumAtomics(second), 1);
    EXPECT_EQ(RpClumpGetState(first), (RwUInt8)(state + 1));
    // The atomic's frame goes with the first clump's hierarchy.
    RpAtomicSetFrame(atomics[0], nullptr);
    RpClumpDestroy(first);
    RpClumpDestroy(second);
}

TEST_F(ClumpTest, DestroyReleasesAtomicsReferencesAndFrames) {
    RpGeometry *geometry = MakeStrip(3, 1, 0);
    RpClump *clump = MakeModel(nullptr);
    RpClumpForAllAtomics(
        clump,
        [](RpAtomic *atomic, void *data) {
            RpAtomicSetGeometry(atomic, (RpGeometry *)data, 0);
            return atomic;
        },
        geometry);
    EXPECT_EQ(geometry->refCount, 3);
    EXPECT_TRUE(RpClumpDestroy(clump));
    EXPECT_EQ(geometry->refCount, 1);
    RpGeometryDestroy(geometry);
}

TEST_F(ClumpTest, CloneCopiesFramesWithTheirMatrices) {
    RpClump *clump = MakeModel(nullptr);
    RpClump *clone = RpClumpClone(clump);
    ASSERT_NE(clone, nullptr);
    RwFrame *root = RpClumpGetFrame(clump);
    RwFrame *copy = RpClumpGetFrame(clone);
    ASSERT_NE(copy, root);
    EXPECT_EQ(RwFrameCount(copy), 3);
    RwFrame *grandchild = root->child->child;
    RwFrame *copiedGrandchild = copy->child->child;
    EXPECT_EQ(copiedGrandchild->modelling.right.x, grandchild->modelling.right.x);
    EXPECT_EQ(copy->child->modelling.pos.z, 3.0f);
    EXPECT_EQ(root->root, root);  // the clone links are gone again
    // Each cloned atomic hangs on the copy of its source's frame.
    std::vector<RwFrame *> frames;
    RpClumpForAllAtomics(
        clone,
        [](RpAtomic *atomic, void *data) {
            ((std::vector<RwFrame *> *)data)->push_back(RpAtomicGetFrame(atomic));
            return atomic;
        },
        &frames);
    EXPECT_EQ(frames, (std::vector<RwFrame *>{copy, copiedGrandchild}));
    RpClumpDestroy(clone);
    RpClumpDestroy(clump);
}

// A frameless atomic makes the whole clone fail with nothing kept, rather
// than a clone with parts missing.
TEST_F(ClumpTest, CloneWithAFramelessAtomicFails) {
    RpGeometry *geometry = MakeStrip(3, 1, 0);
    std::vector<RpAtomic *> atomics;
    RpClump *clump = Make(3, geometry, &atomics);
    RpAtomicSetFrame(atomics[1], nullptr);
    EXPECT_EQ(RpClumpClone(clump), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RP_WORLD_ATOMICNOFRAME);
    EXPECT_EQ(geometry->refCount, 4);
    EXPECT_EQ(RpClumpGetFrame(clump)->root, RpClumpGetFrame(clump));
    RpClump *frameless = RpClumpCreate();
    EXPECT_EQ(RpClumpClone(frameless), nullptr);
    RpClumpDestroy(frameless);
    RpClumpDestroy(clump);
    RpGeometryDestroy(geometry);
}

TEST_F(ClumpTest, SpaceClump) {
    const RwV3d position = {1.0f, 2.0f, 3.0f};
    EXPECT_EQ(RpClumpCreateSpace(&position, -1.0f), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_BADPARAM);
    RpClump *clump = RpClumpCreateSpace(&position, 0.0f);
    ASSERT_NE(clump, nullptr);
    EXPECT_EQ(RpClumpGetNumAtomics(clump), 1);
    EXPECT_EQ(RwFrameGetMatrix(RpClumpGetFrame(clump))->pos.y, 2.0f);
    RpClumpDestroy(clump);
}

TEST_F(ClumpTest, CallBackDefaultsToNone) {
    RpClump *clump = RpClumpCreate();
    auto callback = [](RpClump *c, void *) { return c; };
    RpClumpSetCallBack(clump, callback);
    EXPECT_EQ(RpClumpGetCallBack(clump), (RpClumpCallBack)callback);
    RpClumpSetCallBack(clump, nullptr);
    EXPECT_EQ(RpClumpGetCallBack(clump), nullptr);
    EXPECT_EQ(RpClumpGetState(clump), 2);
    RpClumpDestroy(clump);
    EXPECT_EQ(RpClumpRegisterPlugin(4, 0x7F2, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(TakeError().errorCode, E_RW_PLUGININIT);
}

// Closing the engine destroys what is still alive: clumps with their
// atomics and frames, free atomics, lights, and one reference of each
// geometry; the shut-down then leaves no block behind.
TEST_F(ClumpTest, CloseReleasesLiveSceneObjects) {
    MakeModel(nullptr);
    RpAtomic *free = RpAtomicCreate();
    RpAtomicSetGeometry(free, MakeStrip(3, 1, rpGEOMETRYTEXTURED), 0);
    RpAtomicGetGeometry(free)->refCount--;  // the atomic holds the only reference
    RpLight *light = RpLightCreate(rpLIGHTPOINT);
    RpLightSetFrame(light, RwFrameCreate());
    MakeStrip(4, 2, rpGEOMETRYNORMALS);
    EXPECT_TRUE(engine_.Down());
    EXPECT_TRUE(kztest::NothingOutstanding());
}

}  // namespace
