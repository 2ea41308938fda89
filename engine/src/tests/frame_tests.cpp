// The frame hierarchy: building, cutting, copying and destroying trees,
// transforms and frame plugins.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "mathtest.h"

namespace {

using kztest::CoreTest;
using kztest::MathTest;
using kztest::TestFrameObject;

// Builds small frame trees and checks their links, roots, dirty flags, state counters and world
// matrices. Many tests call rwFrameSyncDirty first to clear the flags, so that what is dirty
// afterwards comes from the call under test. The fixture owns each frame from Make and destroys it
// in TearDown, one by one, which works in creation order because a destroyed parent leaves its
// children as roots. A frame that a test destroys itself must leave that list. The plugin tests
// add a tagged value to each frame and count its construction, copying and destruction.
class FrameTest : public MathTest {
protected:
    // The frames are destroyed first because the base teardown ends the engine they were allocated
    // from.
    void TearDown() override {
        for (RwFrame *frame : frames_) RwFrameDestroy(frame);
        MathTest::TearDown();
    }
    // A frame that the fixture destroys (unless the test says otherwise).
    RwFrame *Make() {
        RwFrame *frame = RwFrameCreate();
        EXPECT_NE(frame, nullptr);
        frames_.push_back(frame);
        return frame;
    }
    // Only drops the frame from the list; the test must destroy it or it leaks.
    void Forget(RwFrame *frame) { std::erase(frames_, frame); }

    std::vector<RwFrame *> Children(RwFrame *frame) {
        std::vector<RwFrame *> children;
        // Follows the sibling links from the first child, so the result has the list order and
        // leaves out deeper descendants.
        for (RwFrame *child = frame->child; child != nullptr; child = child->next) {
            children.push_back(child);
        }
        return children;
    }

    std::vector<RwFrame *> frames_;
};

TEST_F(FrameTest, ANewFrameIsACleanRoot) {
    RwFrame *frame = Make();
    EXPECT_EQ(RwFrameGetRoot(frame), frame);
    EXPECT_EQ(RwFrameGetParent(frame), nullptr);
    EXPECT_EQ(RwFrameCount(frame), 1);
    EXPECT_FALSE(RwFrameDirty(frame));
    EXPECT_EQ(RwFrameGetState(frame), 0);
    EXPECT_EQ(frame->object.type, rwFRAME);
    EXPECT_EQ(RwFrameGetMatrix(frame)->flags & 0x20003u, 0x20003u);
    EXPECT_EQ(RwFrameGetMatrix(frame)->at.z, 1.0f);
}

TEST_F(FrameTest, ChildrenGoInAtTheHeadAndShareTheRoot) {
    RwFrame *parent = Make(), *f1 = Make(), *f2 = Make(), *f3 = Make(), *grandchild = Make();
    // Linked before f1 has a parent, so adding f1 later has to pass the new root down to a whole
    // subtree.
    RwFrameAddChild(f1, grandchild);
    for (RwFrame *child : {f1, f2, f3}) EXPECT_EQ(RwFrameAddChild(parent, child), parent);
    // Each child goes in front of the last one: adding f1, f2, f3 gives f3, f2, f1.
    EXPECT_EQ(Children(parent), (std::vector<RwFrame *>{f3, f2, f1}));
    EXPECT_EQ(RwFrameCount(parent), 5);
    for (RwFrame *frame : {f1, f2, f3, grandchild}) EXPECT_EQ(RwFrameGetRoot(frame), parent);
    EXPECT_EQ(RwFrameGetParent(grandchild), f1);
    EXPECT_TRUE(RwFrameDirty(grandchild));
    // One step for each of the three children added to parent; grandchild was added to f1 and does
    // not count here.
    EXPECT_EQ(RwFrameGetState(parent), 3);
    EXPECT_TRUE(rwFrameIsAParentOf(parent, grandchild));
    EXPECT_FALSE(rwFrameIsAParentOf(f2, grandchild));
}

TEST_F(FrameTest, AddingAChildWithAParentMovesIt) {
    RwFrame *a = Make(), *b = Make(), *child = Make(), *leaf = Make(), *stay = Make();
    RwFrameAddChild(child, leaf);
    RwFrameAddChild(a, stay);
    RwFrameAddChild(a, child);
    rwFrameSyncDirty();
    RwFrameAddChild(b, child);
    EXPECT_EQ(Children(a), std::vector<RwFrame *>{stay});
    EXPECT_EQ(Children(b), std::vector<RwFrame *>{child});
    EXPECT_EQ(RwFrameGetRoot(leaf), b);
    EXPECT_TRUE(RwFrameDirty(a));
    EXPECT_TRUE(RwFrameDirty(b));
}

TEST_F(FrameTest, LoopsAreRefusedWithoutAnError) {
    RwFrame *top = Make(), *middle = Make(), *bottom = Make();
    RwFrameAddChild(top, middle);
    RwFrameAddChild(middle, bottom);
    rwFrameSyncDirty();
    const RwUInt8 state = RwFrameGetState(top);
    // Under one of its own descendants, and under itself.
    EXPECT_EQ(RwFrameAddChild(bottom, top), nullptr);
    EXPECT_EQ(RwFrameAddChild(middle, middle), nullptr);
    EXPECT_EQ(RwFrameAddChild(top, top), nullptr);
    // A refused loop gives only the null result, so callers have to look at the return value and
    // not at the error record.
    EXPECT_EQ(TakeError().errorCode, E_RW_NOERROR);
    EXPECT_EQ(RwFrameGetParent(middle), top);
    EXPECT_EQ(Children(middle), std::vector<RwFrame *>{bottom});
    EXPECT_EQ(top->child, middle);
    // The refusal comes before any change, so neither counter nor flag moves.
    EXPECT_EQ(RwFrameGetState(top), state);
    EXPECT_FALSE(RwFrameDirty(top));
    EXPECT_EQ(RwFrameCount(top), 3);
}

TEST_F(FrameTest, RemovingAChildKeepsItsSiblingsInOrder) {
    RwFrame *parent = Make(), *f1 = Make(), *f2 = Make(), *f3 = Make(), *leaf = Make();
    for (RwFrame *child : {f1, f2, f3}) RwFrameAddChild(parent, child);
    RwFrameAddChild(f2, leaf);
    rwFrameSyncDirty();
    EXPECT_EQ(RwFrameRemoveChild(f2), f2);
    EXPECT_EQ(Children(parent), (std::vector<RwFrame *>{f3, f1}));
    EXPECT_EQ(RwFrameGetParent(f2), nullptr);
    EXPECT_EQ(f2->next, nullptr);
    // Cutting f2 loose makes it the root of everything below it, not only of itself.
    EXPECT_EQ(RwFrameGetRoot(leaf), f2);
    EXPECT_TRUE(RwFrameDirty(f2));
    EXPECT_TRUE(RwFrameDirty(parent));

    EXPECT_EQ(RwFrameRemoveChild(parent), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_NOPARENT);
}

TEST_F(FrameTest, DestroyingAParentLeavesFlaggedOrphanRoots) {
    RwFrame *parent = Make(), *left = Make(), *right = Make(), *leaf = Make();
    const RwV3d shift = {5.0f, 0.0f, 0.0f}, step = {0.0f, 1.0f, 0.0f};
    RwFrameTranslate(parent, &shift, rwCOMBINEOPREPLACE);
    RwFrameTranslate(left, &step, rwCOMBINEOPREPLACE);
    RwFrameAddChild(parent, left);
    RwFrameAddChild(parent, right);
    RwFrameAddChild(left, leaf);
    TestFrameObject object;
    kztest::InitTestFrameObject(&object);
    rwObjectHasFrameSetFrame(&object, leaf);
    rwFrameSyncDirty();
    // The offsets of parent and left add up along the chain, so leaf lies at (5, 1, 0).
    EXPECT_EQ(RwFrameGetLTM(leaf)->pos.x, 5.0f);
    object.syncs = 0;

    Forget(parent);
    EXPECT_TRUE(RwFrameDestroy(parent));
    for (RwFrame *orphan : {left, right}) {
        EXPECT_EQ(RwFrameGetParent(orphan), nullptr);
        EXPECT_EQ(RwFrameGetRoot(orphan), orphan);
        EXPECT_EQ(orphan->next, nullptr);
        EXPECT_TRUE(RwFrameDirty(orphan));
    }
    EXPECT_EQ(RwFrameGetRoot(leaf), left);
    // The orphans' matrices and objects lose the destroyed transform.
    rwFrameSyncDirty();
    // object hangs on leaf, two levels below the destroyed frame, and is synced once through the
    // flagged root left.
    EXPECT_EQ(object.syncs, 1);
    EXPECT_EQ(RwFrameGetLTM(leaf)->pos.x, 0.0f);
    EXPECT_EQ(RwFrameGetLTM(leaf)->pos.y, 1.0f);
    EXPECT_EQ(RwFrameCount(left), 2);
    EXPECT_EQ(RwFrameCount(right), 1);
    // object is a local, so it has to leave the frame's list before it goes out of scope.
    rwObjectHasFrameReleaseFrame(&object);
}

TEST_F(FrameTest, DestroyingAFlaggedChildUnlistsWhatIsGone) {
    RwFrame *parent = Make(), *child = Make();
    RwFrameAddChild(parent, child);
    Forget(child);
    RwFrameDestroy(child);
    EXPECT_TRUE(RwFrameDirty(parent));
    EXPECT_EQ(parent->child, nullptr);
    // A destroyed child still on the dirty list would make this walk touch a freed record.
    EXPECT_TRUE(rwFrameSyncDirty());
    EXPECT_FALSE(RwFrameDirty(parent));
    EXPECT_TRUE(rwLinkListEmpty(&RWSRCGLOBAL(dirtyFrameList)));
}

TEST_F(FrameTest, TransformsFlagTheFrameAndBumpItsState) {
    RwFrame *frame = Make();
    const RwV3d v = {1.0f, 2.0f, 3.0f};
    RwMatrix m;
    // A copy, because the steps change the frame's own matrix while m must stay as it was.
    std::memcpy(&m, RwFrameGetMatrix(frame), sizeof m);
    struct Step {
        const char *name;
        RwFrame *(*apply)(RwFrame *, const RwV3d *, const RwMatrix *);
    };
    // Lambdas without captures convert to plain function pointers, which gives calls with
    // different parameters one signature.
    const Step steps[] = {
        {"translate", [](RwFrame *f, const RwV3d *v, const RwMatrix *) {
             return RwFrameTranslate(f, v, rwCOMBINEOPAFTER);
         }},
        {"scale", [](RwFrame *f, const RwV3d *v, const RwMatrix *) {
             return RwFrameScale(f, v, rwCOMBINEOPBEFORE);
         }},
        {"rotate", [](RwFrame *f, const RwV3d *v, const RwMatrix *) {
             return RwFrameRotate(f, v, 30.0f, rwCOMBINEOPAFTER);
         }},
        {"transform", [](RwFrame *f, const RwV3d *, const RwMatrix *m) {
             return RwFrameTransform(f, m, rwCOMBINEOPBEFORE);
         }},
        {"orthonormalize",
         [](RwFrame *f, const RwV3d *, const RwMatrix *) { return RwFrameOrthoNormalize(f); }},
        {"identity", [](RwFrame *f, const RwV3d *, const RwMatrix *) { return RwFrameSetIdentity(f); }},
    };
    for (const Step &step : steps) {
        rwFrameSyncDirty();
        const RwUInt8 state = RwFrameGetState(frame);
        EXPECT_EQ(step.apply(frame, &v, &m), frame) << step.name;
        EXPECT_TRUE(RwFrameDirty(frame)) << step.name;
        // The state is an 8-bit counter; the cast gives the same wrap from 255 to 0.
        EXPECT_EQ(RwFrameGetState(frame), (RwUInt8)(state + 1)) << step.name;
    }
    EXPECT_EQ(RwFrameGetMatrix(frame)->flags & 0x20003u, 0x20003u);

    rwFrameSyncDirty();
    // 7 is no combine operation, and the refusal must come before the frame is flagged.
    EXPECT_EQ(RwFrameTranslate(frame, &v, (RwCombineOp)7), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_BADPARAM);
    EXPECT_FALSE(RwFrameDirty(frame));
}

TEST_F(FrameTest, GetLTMRebuildsMatricesButLeavesTheObjectsListed) {
    RwFrame *root = Make(), *child = Make();
    RwFrameAddChild(root, child);
    rwFrameSyncDirty();
    const RwV3d up = {0.0f, 2.0f, 0.0f}, along = {3.0f, 0.0f, 0.0f};
    RwFrameTranslate(root, &up, rwCOMBINEOPREPLACE);
    RwFrameTranslate(child, &along, rwCOMBINEOPREPLACE);
    // No sync has run since the moves, so this call has to combine root's y of 2 with child's x of
    // 3 itself.
    const RwMatrix *ltm = RwFrameGetLTM(child);
    EXPECT_EQ(ltm->pos.x, 3.0f);
    EXPECT_EQ(ltm->pos.y, 2.0f);
    // The flag stays because attached objects still wait for rwFrameSyncDirty; clearing it here
    // would leave them out of date.
    EXPECT_TRUE(RwFrameDirty(child));
}

TEST_F(FrameTest, CopiesReverseChildrenAndRestoreRootLinks) {
    RwFrame *root = Make(), *f1 = Make(), *f2 = Make(), *leaf = Make();
    RwFrameAddChild(f1, leaf);
    RwFrameAddChild(root, f1);
    RwFrameAddChild(root, f2);  // list order: f2, f1
    const RwV3d shift = {1.0f, 2.0f, 3.0f};
    RwFrameTranslate(leaf, &shift, rwCOMBINEOPREPLACE);
    TestFrameObject object;
    kztest::InitTestFrameObject(&object);
    // Attached to check that the copy takes over the frames but not their objects.
    rwObjectHasFrameSetFrame(&object, f1);
    rwFrameSyncDirty();

    RwFrame *copy = RwFrameCloneHierarchy(root);
    ASSERT_NE(copy, nullptr);
    frames_.push_back(copy);
    EXPECT_EQ(RwFrameCount(copy), 4);
    // The copy reads f2, f1 and puts each at the head, so it ends up as f1, f2.
    const std::vector<RwFrame *> copies = Children(copy);
    ASSERT_EQ(copies.size(), 2u);
    // The copy of f1 (with its child) stands first now.
    EXPECT_EQ(RwFrameCount(copies[0]), 2);
    EXPECT_EQ(RwFrameCount(copies[1]), 1);
    RwFrame *leafCopy = copies[0]->child;
    EXPECT_EQ(RwFrameGetRoot(leafCopy), copy);
    EXPECT_EQ(RwFrameGetMatrix(leafCopy)->pos.z, 3.0f);
    EXPECT_TRUE(rwLinkListEmpty(&copies[0]->objectList));
    EXPECT_TRUE(RwFrameDirty(copy));
    EXPECT_FALSE(RwFrameDirty(root));
    // Copying must not leave a source frame pointing into the new tree.
    for (RwFrame *frame : {root, f1, f2, leaf}) EXPECT_EQ(RwFrameGetRoot(frame), root);
    EXPECT_EQ(RwFrameGetLTM(leafCopy)->pos.y, 2.0f);
    rwObjectHasFrameReleaseFrame(&object);
    // RwFrameDestroy takes one frame at a time, so the fixture needs the copied children as well
    // as the copied root.
    for (RwFrame *frame : {copies[0], copies[1], leafCopy}) frames_.push_back(frame);
}

TEST_F(FrameTest, IterationReadsOnBeforeEachCallAndStopsOnNull) {
    RwFrame *parent = Make();
    for (int i = 0; i < 4; i++) RwFrameAddChild(parent, Make());
    struct Visit {
        int seen = 0;
        std::vector<RwFrame *> *owned;
    } visit{0, &frames_};
    // The callback may destroy the child it is given.
    RwFrameForAllChildren(
        parent,
        [](RwFrame *child, void *data) -> RwFrame * {
            Visit *v = (Visit *)data;
            v->seen++;
            // Taken off the fixture's list first, or TearDown would destroy it a second time.
            std::erase(*v->owned, child);
            RwFrameDestroy(child);
            return child;
        },
        &visit);
    // All four are reached only if the next link is read before the callback frees the child.
    EXPECT_EQ(visit.seen, 4);
    EXPECT_EQ(parent->child, nullptr);

    TestFrameObject objects[3];
    for (TestFrameObject &object : objects) {
        kztest::InitTestFrameObject(&object);
        rwObjectHasFrameSetFrame(&object, parent);
    }
    int calls = 0;
    RwFrameForAllObjects(
        parent,
        [](RwObject *object, void *data) -> RwObject * {
            ++*(int *)data;
            // The second call returns null, which ends the walk with the third object unvisited.
            return *(int *)data == 2 ? nullptr : object;
        },
        &calls);
    EXPECT_EQ(calls, 2);
    for (TestFrameObject &object : objects) rwObjectHasFrameReleaseFrame(&object);
}

TEST_F(FrameTest, DestroyHierarchyFreesEveryFrame) {
    RwFrame *top = Make(), *middle = Make(), *leaf = Make(), *side = Make();
    RwFrameAddChild(middle, leaf);
    RwFrameAddChild(top, middle);
    RwFrameAddChild(top, side);
    for (RwFrame *frame : {top, middle, leaf, side}) Forget(frame);
    EXPECT_TRUE(RwFrameDestroyHierarchy(top));
    EXPECT_TRUE(rwLinkListEmpty(&RWSRCGLOBAL(dirtyFrameList)));
    // Every record went back: a fresh frame reuses one of them.
    RwFrame *again = Make();
    // The old pointers are compared by address only; the frames behind them are gone.
    EXPECT_TRUE(again == top || again == middle || again == leaf || again == side);
}

TEST_F(FrameTest, NullsAreRefused) {
    EXPECT_EQ(RwFrameAddChild(nullptr, nullptr), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_NULLP);
    EXPECT_FALSE(RwFrameDestroy(nullptr));
    EXPECT_EQ(RwFrameCount(nullptr), 0);
    EXPECT_EQ(RwFrameGetLTM(nullptr), nullptr);
    EXPECT_FALSE(RwFrameDirty(nullptr));
    EXPECT_EQ(TakeError().errorCode, E_RW_NULLP);
}

// ---- Frame plugins ------------------------------------------------------------

struct FramePluginLog {
    int constructed = 0;
    int destructed = 0;
    int copied = 0;
    std::vector<void *> destroyedOrder;
};
FramePluginLog framePluginLog;
RwInt32 pluginOffset = -1;

// The plugin's data lies offset bytes into the frame's own block, and 7 marks it as constructed.
void *ConstructTag(void *object, RwInt32 offset, RwInt32) {
    framePluginLog.constructed++;
    *(RwInt32 *)((RwUInt8 *)object + offset) = 7;
    return object;
}
void *DestructTag(void *object, RwInt32, RwInt32) {
    framePluginLog.destructed++;
    framePluginLog.destroyedOrder.push_back(object);
    return object;
}
// Adds 1, so a copied frame holds 8 and can be told from one that was only constructed or copied
// byte for byte.
void *CopyTag(void *dst, const void *src, RwInt32 offset, RwInt32) {
    framePluginLog.copied++;
    *(RwInt32 *)((RwUInt8 *)dst + offset) = *(const RwInt32 *)((const RwUInt8 *)src + offset) + 1;
    return dst;
}

class FramePluginTest : public FrameTest {
protected:
    // The log is a global shared by the tests, so it starts afresh here. The plugin has to be
    // registered before the frame module opens, since later registrations are refused.
    void RegisterModules(kztest::TestEngine &engine) override {
        framePluginLog = FramePluginLog();
        pluginOffset = RwFrameRegisterPlugin((RwInt32)sizeof(RwInt32), 0x7F01, ConstructTag,
                                             DestructTag, CopyTag);
        FrameTest::RegisterModules(engine);
    }
    static RwInt32 Tag(RwFrame *frame) { return *(RwInt32 *)((RwUInt8 *)frame + pluginOffset); }
};

TEST_F(FramePluginTest, PluginDataIsBuiltCopiedAndDestroyed) {
    // Stops the test before Tag would read at a bad offset; plugin data starts behind the RwFrame
    // itself.
    ASSERT_GE(pluginOffset, (RwInt32)sizeof(RwFrame));
    EXPECT_EQ(RwFrameGetPluginOffset(0x7F01), pluginOffset);
    EXPECT_EQ(RwFrameGetPluginOffset(0x7F02), -1);
    RwFrame *top = Make(), *middle = Make(), *leaf = Make();
    EXPECT_EQ(Tag(top), 7);
    EXPECT_TRUE(RwFrameValidatePlugins(top));
    RwFrameAddChild(middle, leaf);
    RwFrameAddChild(top, middle);

    RwFrame *copy = RwFrameCloneHierarchy(top);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Tag(copy), 8);
    EXPECT_EQ(framePluginLog.copied, 3);

    // Leaves first.
    framePluginLog.destroyedOrder.clear();
    // The addresses are read while the copy exists, since the links are gone after the
    // destruction.
    RwFrame *middleCopy = copy->child, *leafCopy = middleCopy->child;
    RwFrameDestroyHierarchy(copy);
    EXPECT_EQ(framePluginLog.destroyedOrder, (std::vector<void *>{leafCopy, middleCopy, copy}));
}

TEST_F(FramePluginTest, RegistrationIsRefusedWhileTheModuleIsOpen) {
    EXPECT_EQ(RwFrameRegisterPlugin(4, 0x7F02, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(TakeError().errorCode, E_RW_PLUGININIT);
}

TEST_F(FramePluginTest, AFailedCopyLeavesTheSourceWholeAndNothingBehind) {
    // Fill the first block of 40 records but 5, so the copy of 20 frames
    // needs a new block part way through.
    std::vector<RwFrame *> chain = {Make()};
    for (int i = 1; i < 20; i++) {
        chain.push_back(Make());
        RwFrameAddChild(chain[i - 1], chain[i]);
    }
    // Together with the chain this makes 35 frames in use, which leaves 5 of the 40 records free.
    for (int i = 0; i < 15; i++) Make();
    rwFrameSyncDirty();
    const int constructed = framePluginLog.constructed, destructed = framePluginLog.destructed;
    {
        // The five free records are used without allocating, so the first allocation, made to fail
        // here, is the one for the sixth copy.
        kztest::FailingMemoryScope failing(1);
        EXPECT_EQ(RwFrameCloneHierarchy(chain[0]), nullptr);
    }
    EXPECT_EQ(framePluginLog.constructed - constructed, 5);
    // The five copies already made are destroyed again, so constructions and destructions balance.
    EXPECT_EQ(framePluginLog.destructed - destructed, 5);
    for (RwFrame *frame : chain) EXPECT_EQ(RwFrameGetRoot(frame), chain[0]);
    EXPECT_EQ(RwFrameCount(chain[0]), 20);
    EXPECT_TRUE(rwLinkListEmpty(&RWSRCGLOBAL(dirtyFrameList)));
    RwFrame *copy = RwFrameCloneHierarchy(chain[0]);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(RwFrameCount(copy), 20);
    RwFrameDestroyHierarchy(copy);
}

TEST_F(CoreTest, FrameRegistrationRefusesANegativeSize) {
    EXPECT_EQ(RwFrameRegisterPlugin(-1, 0x7F03, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(TakeError().errorCode, E_RW_BADPARAM);
}

TEST_F(CoreTest, FrameOperationsNeedTheModuleOpen) {
    // CoreTest does not open the frame module, so creation stops with E_RW_PLUGINNOTINIT.
    EXPECT_EQ(RwFrameCreate(), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_PLUGINNOTINIT);
}

}  // namespace
