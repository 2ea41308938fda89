// The synchronisation pass, the LTM-only update and objects on frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <set>
#include <vector>

#include "mathtest.h"

namespace {

using kztest::MathTest;
using kztest::TestFrameObject;

// Frames and the objects hung on them belong to the fixture, so tests can build trees freely and
// leave the cleanup to TearDown. Counters in the objects and the shared log_ show which objects a
// pass synced and in what order.
class FrameSyncTest : public MathTest {
protected:
    void TearDown() override {
        // Objects leave their frames first, because they are linked into the frames' object lists.
        // The frames are destroyed one by one, so it doesn't matter how a test has arranged them,
        // and the base class comes last.
        for (auto &object : objects_) rwObjectHasFrameReleaseFrame(&object->header);
        for (RwFrame *frame : frames_) RwFrameDestroy(frame);
        MathTest::TearDown();
    }
    RwFrame *Make(RwFrame *parent = nullptr) {
        RwFrame *frame = RwFrameCreate();
        EXPECT_NE(frame, nullptr);
        frames_.push_back(frame);
        if (parent != nullptr) RwFrameAddChild(parent, frame);
        return frame;
    }
    // An object hung on `frame`, logging its syncs into log_.
    TestFrameObject *Hang(RwFrame *frame) {
        // The object is held by pointer because the frame's list links to its address, which must
        // not change when the vector grows.
        objects_.push_back(std::make_unique<TestFrameObject>());
        TestFrameObject *object = objects_.back().get();
        kztest::InitTestFrameObject(object, &log_);
        rwObjectHasFrameSetFrame(object, frame);
        return object;
    }
    int Listed() {
        int count = 0;
        RwLinkList *list = &RWSRCGLOBAL(dirtyFrameList);
        // The list is circular and its head is not an entry, so the walk ends on coming back to
        // the head. An entry stands for a whole hierarchy, not for a single frame.
        for (RwLLLink *link = list->link.next; link != &list->link; link = link->next) count++;
        return count;
    }
    void Sync() {
        // Clearing first means log_ describes the latest pass only. The sync counters in the
        // objects are not touched and keep adding up until a test resets them.
        log_.clear();
        EXPECT_TRUE(rwFrameSyncDirty());
    }

    std::vector<RwFrame *> frames_;
    std::vector<std::unique_ptr<TestFrameObject>> objects_;
    std::vector<TestFrameObject *> log_;
};

const RwV3d kShift = {1.0f, 2.0f, 3.0f};

TEST_F(FrameSyncTest, AHierarchyFlaggedTwiceIsListedOnce) {
    RwFrame *root = Make(), *a = Make(root), *b = Make(root);
    // Building the tree flags it too, so a first pass empties the list before anything is
    // measured.
    Sync();
    // The state byte changes when an LTM is rebuilt, which shows a rebuild even where the matrix
    // values would come out equal.
    const RwUInt8 ltmStateA = a->ltm.state, ltmStateB = b->ltm.state;
    RwFrameTranslate(a, &kShift, rwCOMBINEOPREPLACE);
    RwFrameTranslate(b, &kShift, rwCOMBINEOPREPLACE);
    EXPECT_EQ(Listed(), 1);
    Sync();
    EXPECT_NE(a->ltm.state, ltmStateA);
    EXPECT_NE(b->ltm.state, ltmStateB);
    EXPECT_EQ(b->ltm.pos.z, 3.0f);
    EXPECT_EQ(Listed(), 0);
    EXPECT_FALSE(RwFrameDirty(root));
}

TEST_F(FrameSyncTest, OnlyTheFlaggedSubtreeIsRebuiltAndSynced) {
    RwFrame *root = Make(), *leaf = Make(root), *sibling = Make(root), *below = Make(leaf);
    TestFrameObject *onRoot = Hang(root), *onLeaf = Hang(leaf), *onSibling = Hang(sibling),
                    *onBelow = Hang(below);
    Sync();
    // Hanging an object flags its frame, so the first pass has synced all four. The counters
    // restart here to measure the moves alone.
    for (TestFrameObject *object : {onRoot, onLeaf, onSibling, onBelow}) object->syncs = 0;
    const RwUInt8 siblingLtm = sibling->ltm.state, rootLtm = root->ltm.state;

    RwFrameTranslate(leaf, &kShift, rwCOMBINEOPREPLACE);
    Sync();
    // Moving the leaf reaches the leaf and the frame below it. The root and the sibling belong to
    // the same listed hierarchy but are neither rebuilt nor synced.
    EXPECT_EQ(onLeaf->syncs, 1);
    EXPECT_EQ(onBelow->syncs, 1);
    EXPECT_EQ(onSibling->syncs, 0);
    EXPECT_EQ(onRoot->syncs, 0);
    EXPECT_EQ(sibling->ltm.state, siblingLtm);
    EXPECT_EQ(root->ltm.state, rootLtm);
    EXPECT_EQ(below->ltm.pos.y, 2.0f);

    RwFrameTranslate(root, &kShift, rwCOMBINEOPREPLACE);
    Sync();
    // The counters were not reset, so the leaf and the frame below it are at two while the sibling
    // and the root see their first sync. The lowest frame's y is now 2 from the leaf plus 2 from
    // the root.
    EXPECT_EQ(onLeaf->syncs, 2);
    EXPECT_EQ(onBelow->syncs, 2);
    EXPECT_EQ(onSibling->syncs, 1);
    EXPECT_EQ(onRoot->syncs, 1);
    EXPECT_EQ(below->ltm.pos.y, 4.0f);
}

TEST_F(FrameSyncTest, GetLTMLeavesTheObjectSyncForThePass) {
    RwFrame *root = Make(), *child = Make(root);
    TestFrameObject *object = Hang(child);
    Sync();
    object->syncs = 0;
    RwFrameTranslate(root, &kShift, rwCOMBINEOPREPLACE);
    // Asking for the LTM rebuilds it at once, through the moved parent, but leaves the frame
    // dirty: the objects on it still wait for the pass. Clearing the flag here would lose their
    // sync.
    EXPECT_EQ(RwFrameGetLTM(child)->pos.x, 1.0f);
    EXPECT_TRUE(RwFrameDirty(child));
    const RwUInt8 ltmState = child->ltm.state;
    Sync();
    EXPECT_EQ(object->syncs, 1);
    EXPECT_EQ(child->ltm.state, ltmState);  // not rebuilt a second time
    EXPECT_FALSE(RwFrameDirty(child));
}

TEST_F(FrameSyncTest, AttachingSyncsAndMovingLeavesTheOldFrameClean) {
    RwFrame *p = Make(), *q = Make();
    Sync();
    TestFrameObject *object = Hang(p);
    EXPECT_TRUE(RwFrameDirty(p));
    Sync();
    EXPECT_EQ(object->syncs, 1);

    // Frame p is clean at this point and stays so, as losing an object changes nothing in its
    // matrices. Frame q is flagged by the attachment, hence the second sync.
    rwObjectHasFrameSetFrame(object, q);
    EXPECT_FALSE(RwFrameDirty(p));
    EXPECT_TRUE(rwLinkListEmpty(&p->objectList));
    EXPECT_EQ(object->header.object.parent, q);
    Sync();
    EXPECT_EQ(object->syncs, 2);

    rwObjectHasFrameSetFrame(object, nullptr);
    EXPECT_TRUE(rwLinkListEmpty(&q->objectList));
    EXPECT_EQ(object->header.object.parent, nullptr);
}

TEST_F(FrameSyncTest, EmptyPassDoesNothing) {
    Make();
    Sync();
    // The first pass deals with the new frame, so this one finds an empty list and must still
    // return true, which Sync checks.
    Sync();
    EXPECT_TRUE(log_.empty());
}

TEST_F(FrameSyncTest, TheNewestFlaggedHierarchyIsSyncedFirst) {
    RwFrame *h1 = Make(), *h2 = Make();
    TestFrameObject *o1 = Hang(h1), *o2 = Hang(h2);
    Sync();
    RwFrameTranslate(h1, &kShift, rwCOMBINEOPREPLACE);
    RwFrameTranslate(h2, &kShift, rwCOMBINEOPREPLACE);
    RwFrameTranslate(h1, &kShift, rwCOMBINEOPAFTER);  // already listed: keeps its place
    Sync();
    // A newly flagged hierarchy goes to the head of the list, so h2 stands before h1.
    EXPECT_EQ(log_, (std::vector<TestFrameObject *>{o2, o1}));
}

// A sync callback that moves another frame, as a follow-camera would.
struct Follower {
    // This must stay the first member: MoveTarget gets a pointer to the header and casts it to
    // Follower, which works only while both share one address.
    TestFrameObject object;
    RwFrame *target;
};
// It takes the place of the sync callback set by InitTestFrameObject, so it has to count its own
// calls.
RwObjectHasFrame *MoveTarget(RwObjectHasFrame *header) {
    Follower *follower = (Follower *)header;
    follower->object.syncs++;
    RwFrameTranslate(follower->target, &kShift, rwCOMBINEOPAFTER);
    return header;
}

TEST_F(FrameSyncTest, AHierarchyFlaggedDuringThePassIsSyncedByTheNext) {
    RwFrame *leader = Make(), *target = Make(), *targetChild = Make(target);
    TestFrameObject *watcher = Hang(targetChild);
    Follower follower;
    kztest::InitTestFrameObject(&follower.object);
    follower.object.header.sync = MoveTarget;
    follower.target = target;
    rwObjectHasFrameSetFrame(&follower, leader);
    Sync();  // syncs the leader, which moves the target
    watcher->syncs = 0;
    follower.object.syncs = 0;

    RwFrameTranslate(leader, &kShift, rwCOMBINEOPAFTER);
    Sync();
    EXPECT_EQ(follower.object.syncs, 1);
    EXPECT_TRUE(RwFrameDirty(target));
    // The callback ran inside the pass, and its target is still dirty and listed when the pass
    // returns. Were the flag dropped with the rest of the list, the move would not reach the
    // watcher.
    EXPECT_EQ(Listed(), 1);
    Sync();
    EXPECT_EQ(watcher->syncs, 1);
    EXPECT_EQ(targetChild->ltm.pos.x, 2.0f);  // moved twice by now
    EXPECT_FALSE(RwFrameDirty(target));

    // The same when the callback flags the hierarchy being synced.
    follower.target = leader;
    // The callback moves its own hierarchy once per pass and leaves it for the next one. If the
    // running pass picked it up again, it would not end.
    RwFrameTranslate(leader, &kShift, rwCOMBINEOPAFTER);
    Sync();
    EXPECT_TRUE(RwFrameDirty(leader));
    // The follower is a local that TearDown doesn't know of, so it must leave the leader's object
    // list before it goes out of scope.
    rwObjectHasFrameReleaseFrame(&follower);
}

// ---- Random trees ---------------------------------------------------------------

// Local-to-world matrix as the product of the modelling matrices up the
// path, in double precision: rows right, up, at, pos.
struct Exact {
    double m[4][3];
};
// This is the reference the LTMs are checked against. It climbs to the root through the parent
// links and reads modelling matrices only, so no cached LTM or dirty flag can influence it.
Exact NaiveLTM(const RwFrame *frame) {
    Exact local;
    const RwV3d *rows[4] = {&frame->modelling.right, &frame->modelling.up, &frame->modelling.at,
                            &frame->modelling.pos};
    for (int i = 0; i < 4; i++) {
        local.m[i][0] = rows[i]->x;
        local.m[i][1] = rows[i]->y;
        local.m[i][2] = rows[i]->z;
    }
    const RwFrame *parent = (const RwFrame *)frame->object.parent;
    if (parent == nullptr) return local;
    const Exact above = NaiveLTM(parent);
    Exact out;
    for (int i = 0; i < 4; i++) {
        for (int j = 0; j < 3; j++) {
            // Vectors are rows, so the local matrix stands on the left. Only the pos row adds the
            // parent's position: a local pos of (1, 2, 3) under an unrotated parent at (1, 2, 3)
            // gives (2, 4, 6).
            out.m[i][j] = local.m[i][0] * above.m[0][j] + local.m[i][1] * above.m[1][j] +
                          local.m[i][2] * above.m[2][j] + (i == 3 ? above.m[3][j] : 0.0);
        }
    }
    return out;
}

const RwFrame *TopOf(const RwFrame *frame) {
    while (frame->object.parent != nullptr) frame = (const RwFrame *)frame->object.parent;
    return frame;
}

// A frame counts as below itself, which both the loop test in AddChild and the check of flagged
// subtrees depend on.
bool Below(const RwFrame *frame, const RwFrame *ancestor) {
    for (; frame != nullptr; frame = (const RwFrame *)frame->object.parent) {
        if (frame == ancestor) return true;
    }
    return false;
}

// Random operations run on the real frames while flagged_ records which subtrees they should have
// marked. PassAndCheck then compares the two. Entry i of objects_ hangs on entry i of frames_, so
// the vectors must grow and shrink together.
class RandomTrees : public FrameSyncTest {
protected:
    // Frames whose subtrees the operations so far have flagged.
    std::set<RwFrame *> flagged_;
    // The fixed seed repeats the same sequence on each run with a given standard library, so a
    // failure can be reproduced.
    std::mt19937 random_{2024};

    // `count` must not be zero, or count - 1 wraps around to the largest size_t.
    size_t Pick(size_t count) { return std::uniform_int_distribution<size_t>(0, count - 1)(random_); }
    RwReal Real(RwReal low, RwReal high) {
        return std::uniform_real_distribution<RwReal>(low, high)(random_);
    }
    RwV3d Vector(RwReal range) { return {Real(-range, range), Real(-range, range), Real(-range, range)}; }

    void Flag(RwFrame *frame) { flagged_.insert(frame); }

    void Transform(RwFrame *frame) {
        const RwCombineOp op = (RwCombineOp)Pick(3);
        const RwV3d v = Vector(1.0f);
        switch (Pick(5)) {
            case 0: RwFrameTranslate(frame, &v, op); break;
            case 1: RwFrameRotate(frame, &v, Real(-180.0f, 180.0f), op); break;
            case 2: {
                const RwV3d s = {Real(0.8f, 1.25f), Real(0.8f, 1.25f), Real(0.8f, 1.25f)};
                // Scaling replaces the matrix and keeps its factors near 1, so repeated scalings
                // of one frame don't multiply up and spoil the comparison of floats with doubles.
                RwFrameScale(frame, &s, rwCOMBINEOPREPLACE);
                break;
            }
            case 3: RwFrameSetIdentity(frame); break;
            default: RwFrameOrthoNormalize(frame); break;
        }
        Flag(frame);
    }

    void AddChild(RwFrame *parent, RwFrame *child) {
        const bool loop = Below(parent, child);
        // The old root has to be found before the call, because afterwards TopOf would give the
        // new hierarchy's root. A refused loop changes nothing and so flags nothing.
        if (!loop && child->object.parent != nullptr) Flag((RwFrame *)TopOf(child));
        RwFrame *result = RwFrameAddChild(parent, child);
        if (loop) {
            ASSERT_EQ(result, nullptr);
            return;
        }
        ASSERT_EQ(result, parent);
        Flag(child);
    }

    void RemoveChild(RwFrame *child) {
        if (child->object.parent == nullptr) return;
        // The hierarchy that loses the child is flagged as a whole, then the child as a root of
        // its own. The old top can be reached only before the removal.
        Flag((RwFrame *)TopOf(child));
        RwFrameRemoveChild(child);
        Flag(child);
    }

    void Destroy(size_t index) {
        RwFrame *frame = frames_[index];
        if (frame->object.parent != nullptr) Flag((RwFrame *)TopOf(frame));
        // The children outlive their parent as roots and must be flagged while the links to them
        // still exist.
        for (RwFrame *child = frame->child; child != nullptr; child = child->next) Flag(child);
        rwObjectHasFrameReleaseFrame(&objects_[index]->header);
        // The pointer would dangle in the set, and a later frame could be given the same address
        // and wrongly count as flagged.
        flagged_.erase(frame);
        RwFrameDestroy(frame);
        frames_.erase(frames_.begin() + (long)index);
        objects_.erase(objects_.begin() + (long)index);
    }

    void ExpectLTMsExact(const char *when) {
        for (RwFrame *frame : frames_) {
            const Exact exact = NaiveLTM(frame);
            const RwV3d *rows[4] = {&frame->ltm.right, &frame->ltm.up, &frame->ltm.at,
                                    &frame->ltm.pos};
            for (int i = 0; i < 4; i++) {
                const RwReal got[3] = {rows[i]->x, rows[i]->y, rows[i]->z};
                for (int j = 0; j < 3; j++) {
                    // The tolerance is absolute near zero and relative for large values: 0.0001 at
                    // 0, but 0.0051 at 50.
                    ASSERT_NEAR(got[j], exact.m[i][j], 1e-4 * (1.0 + std::fabs(exact.m[i][j])))
                        << when << " row " << i;
                }
            }
        }
    }

    // Flags every clean root in a random order, then runs the pass and
    // checks whom it synced, in what order, and the LTMs it left.
    void PassAndCheck() {
        std::vector<RwFrame *> clean;
        for (RwFrame *frame : frames_) {
            // Roots that are already dirty keep their place in the list, which this test doesn't
            // track. Flagging the clean ones now puts them ahead of those in a known order.
            if (frame->object.parent == nullptr && !RwFrameDirty(frame)) clean.push_back(frame);
        }
        std::shuffle(clean.begin(), clean.end(), random_);
        for (RwFrame *root : clean) {
            RwFrameUpdateObjects(root);
            Flag(root);
        }
        Sync();

        for (size_t i = 0; i < frames_.size(); i++) {
            bool expected = false;
            // An object is due one sync if its frame or an ancestor was flagged, however often
            // that happened. The tree is judged as it stands at the pass, after all moves.
            for (RwFrame *f : flagged_) expected = expected || Below(frames_[i], f);
            ASSERT_EQ(objects_[i]->syncs, expected ? 1 : 0) << "frame " << i;
            objects_[i]->syncs = 0;
        }
        // Hierarchies one after the other, the newest listed first.
        std::vector<const RwFrame *> order;
        for (TestFrameObject *object : log_) {
            const RwFrame *top = TopOf((const RwFrame *)object->header.object.parent);
            // Neighbouring log entries of one hierarchy collapse into a single entry. A top that
            // turns up again later means its objects were not synced in one run.
            if (order.empty() || order.back() != top) {
                ASSERT_EQ(std::count(order.begin(), order.end(), top), 0) << "hierarchy split";
                order.push_back(top);
            }
        }
        ASSERT_GE(order.size(), clean.size());
        // With clean roots flagged as A, B, C the pass must begin C, B, A. Hierarchies that were
        // dirty before follow them, which is why `order` may be longer.
        for (size_t i = 0; i < clean.size(); i++) ASSERT_EQ(order[i], clean[clean.size() - 1 - i]);

        ExpectLTMsExact("after the pass");
        EXPECT_EQ(Listed(), 0);
        flagged_.clear();
    }
};

TEST_F(RandomTrees, PassBringsEveryLTMUpToDateAndSyncsExactlyTheFlagged) {
    for (int i = 0; i < 20; i++) Hang(Make());
    Sync();
    for (auto &object : objects_) object->syncs = 0;

    for (int round = 0; round < 300; round++) {
        const int operations = (int)Pick(12) + 1;
        for (int op = 0; op < operations; op++) {
            const size_t count = frames_.size();
            // Adding a child and transforming have two chances in eight each, the other operations
            // one.
            switch (Pick(8)) {
                case 0:
                    if (count < 200) {
                        RwFrame *frame = Make();
                        Hang(frame);
                        Flag(frame);
                    }
                    break;
                case 1:
                // Both picks may be the same frame or form a loop, which exercises the refusal in
                // AddChild.
                case 2: AddChild(frames_[Pick(count)], frames_[Pick(count)]); break;
                case 3: RemoveChild(frames_[Pick(count)]); break;
                case 4:
                    // At least two frames remain after this, so the vector is not empty when Pick
                    // is next called.
                    if (count > 2) Destroy(Pick(count));
                    break;
                case 5: {
                    RwFrame *frame = frames_[Pick(count)];
                    // Reading an LTM between changes refreshes part of a tree early. Nothing is
                    // flagged for it, since it must not alter what the pass syncs.
                    RwFrameGetLTM(frame);
                    break;
                }
                default: Transform(frames_[Pick(count)]); break;
            }
            // A failed ASSERT returns only from the helper it is in, so the loop has to stop by
            // itself.
            if (HasFatalFailure()) return;
        }
        PassAndCheck();
        if (HasFatalFailure()) return;
    }
}

}  // namespace
