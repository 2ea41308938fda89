// Resources arena: least-recently-used discarding, the frame's usage count,
// the arena size and what owners see of their entries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "coretest.h"
#include "rwresources.h"

namespace {

using kztest::CoreTest;
using kztest::DebugCapture;
using kztest::FailingMemoryScope;

// An owner with its one entry pointer, as the driver's instancing keeps it.
struct Owner {
    RwResEntry *entry = nullptr;
    std::string name;
};

std::vector<std::string> *notifyLog = nullptr;

// Records which owner's entry is freed, and that its pointer was still set
// when the callback ran.
void logNotify(RwResEntry *entry) {
    Owner *owner = static_cast<Owner *>(entry->owner);
    notifyLog->push_back(owner->name + (owner->entry == entry ? "" : "(cleared)"));
}

class ResourcesTest : public CoreTest {
protected:
    void RegisterModules(kztest::TestEngine &engine) override {
        engine.RegisterModule(rwRESOURCESGLOBALSSIZE, rwID_RESOURCESMODULE, _rwResourcesOpen,
                              _rwResourcesClose);
    }
    void SetUp() override {
        CoreTest::SetUp();
        notifyLog = &log_;
    }
    void TearDown() override {
        CoreTest::TearDown();
        notifyLog = nullptr;
    }
    RwResEntry *Make(Owner &owner, RwInt32 size) {
        return RwResourcesAllocateResEntry(&owner, &owner.entry, size, logNotify);
    }
    std::vector<std::string> log_;
    // Owners outlive the test body: the arena still points at them until
    // the module closes.
    Owner a{nullptr, "A"};
    Owner b{nullptr, "B"};
    Owner c{nullptr, "C"};
    Owner big{nullptr, "big"};
};

TEST_F(ResourcesTest, FullArenaDiscardsTheLeastRecentlyUsedEntry) {
    ASSERT_TRUE(RwResourcesSetArenaSize(100));
    ASSERT_NE(Make(a, 40), nullptr);  // two frames ago
    rwResourcesPurge();
    ASSERT_NE(Make(b, 40), nullptr);  // last frame
    rwResourcesPurge();
    RwResEntry *entry = Make(c, 40);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(c.entry, entry);
    EXPECT_EQ(a.entry, nullptr);
    EXPECT_NE(b.entry, nullptr);
    EXPECT_EQ(log_, std::vector<std::string>{"A"});
    EXPECT_EQ(TakeError().errorCode, E_RW_NOERROR);
}

TEST_F(ResourcesTest, UsingAnEntryKeepsItFromBeingDiscarded) {
    ASSERT_TRUE(RwResourcesSetArenaSize(100));
    Make(a, 40);
    Make(b, 40);
    rwResourcesPurge();
    RwResourcesUseResEntry(a.entry);  // A drawn again this frame
    ASSERT_NE(Make(c, 40), nullptr);
    EXPECT_NE(a.entry, nullptr);
    EXPECT_EQ(b.entry, nullptr);
}

TEST_F(ResourcesTest, OversizedRequestEmptiesTheArenaAndFails) {
    ASSERT_TRUE(RwResourcesSetArenaSize(100));
    Make(a, 40);
    rwResourcesPurge();
    Make(b, 40);
    big.entry = reinterpret_cast<RwResEntry *>(&big);  // stale value must be cleared
    DebugCapture capture;
    EXPECT_EQ(Make(big, 101), nullptr);
    EXPECT_EQ(big.entry, nullptr);
    EXPECT_EQ(a.entry, nullptr);
    EXPECT_EQ(b.entry, nullptr);
    EXPECT_EQ(log_, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(TakeError().errorCode, E_RW_INSUFFICIENTRESOURCES);
    EXPECT_TRUE(capture.Contains(rwDEBUGERROR,
                                 "Insufficient resources to satisfy the allocation of 101 bytes."));
}

TEST_F(ResourcesTest, UsageCountsTheFramesEntriesIncludingDiscardedOnes) {
    ASSERT_TRUE(RwResourcesSetArenaSize(100));
    EXPECT_EQ(RwResourcesGetArenaUsage(), 0);
    Make(a, 60);
    Make(b, 30);
    EXPECT_EQ(RwResourcesGetArenaUsage(), 90);
    // Nothing is aged, so this frame's own oldest entry goes, and still counts.
    Make(c, 50);
    EXPECT_EQ(a.entry, nullptr);
    EXPECT_EQ(RwResourcesGetArenaUsage(), 140);
    rwResourcesPurge();
    EXPECT_EQ(RwResourcesGetArenaUsage(), 0);
    RwResourcesUseResEntry(b.entry);
    EXPECT_EQ(RwResourcesGetArenaUsage(), 30);
}

TEST_F(ResourcesTest, ArenaSizeRefusesNonPositiveSizesAndShrinksAtOnce) {
    EXPECT_EQ(RwResourcesGetArenaSize(), rwRESOURCESDEFAULTARENASIZE);
    for (RwInt32 size : {0, -1}) {
        DebugCapture capture;
        EXPECT_FALSE(RwResourcesSetArenaSize(size));
        EXPECT_EQ(TakeError().errorCode, E_RW_BADPARAM);
        EXPECT_TRUE(capture.Contains(rwDEBUGERROR, "Negative resource arena size requested"));
        EXPECT_EQ(RwResourcesGetArenaSize(), rwRESOURCESDEFAULTARENASIZE);
    }
    Make(a, 40);
    rwResourcesPurge();
    Make(b, 40);
    Make(c, 40);
    // Aged entries go first, then this frame's from the tail.
    ASSERT_TRUE(RwResourcesSetArenaSize(50));
    EXPECT_EQ(RwResourcesGetArenaSize(), 50);
    EXPECT_EQ(log_, (std::vector<std::string>{"A", "B"}));
    EXPECT_NE(c.entry, nullptr);
    // Discards made by resizing are not counted as the frame's usage.
    EXPECT_EQ(RwResourcesGetArenaUsage(), 40);
}

TEST_F(ResourcesTest, FreeingRunsTheCallbackThenClearsTheOwnersPointer) {
    RwResEntry *entry = Make(a, 16);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->owner, &a);
    EXPECT_EQ(entry->size, 16);
    EXPECT_EQ(rwResEntryGetData(entry), entry + 1);
    EXPECT_TRUE(RwResourcesFreeResEntry(entry));
    EXPECT_EQ(log_, std::vector<std::string>{"A"});
    EXPECT_EQ(a.entry, nullptr);
    EXPECT_EQ(RwResourcesGetArenaUsage(), 0);
}

TEST_F(ResourcesTest, EmptyingTheArenaFreesEveryEntry) {
    Make(a, 8);
    rwResourcesPurge();
    Make(b, 8);
    EXPECT_TRUE(RwResourcesEmptyArena());
    EXPECT_EQ(a.entry, nullptr);
    EXPECT_EQ(b.entry, nullptr);
    EXPECT_EQ(log_.size(), 2u);
    EXPECT_EQ(RwResourcesGetArenaUsage(), 0);
    // The arena is usable again in full.
    ASSERT_TRUE(RwResourcesSetArenaSize(8));
    EXPECT_NE(Make(a, 8), nullptr);
}

TEST_F(ResourcesTest, FailedMemoryIsTreatedLikeAFullArena) {
    Make(a, 8);
    DebugCapture capture;
    FailingMemoryScope failing(1);
    ASSERT_NE(Make(b, 8), nullptr);
    EXPECT_EQ(a.entry, nullptr);  // discarded to make room
    EXPECT_EQ(TakeError().errorCode, E_RW_NOMEM);
    EXPECT_EQ(capture.Count(rwDEBUGERROR), 1u);
}

TEST_F(ResourcesTest, BadArgumentsAreRefused) {
    EXPECT_EQ(RwResourcesAllocateResEntry(nullptr, &a.entry, 4, nullptr), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_NULLP);
    EXPECT_EQ(RwResourcesAllocateResEntry(&a, nullptr, 4, nullptr), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_NULLP);
    // A negative size would drive the arena's accounting below zero.
    EXPECT_EQ(Make(a, -8), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_BADPARAM);
    EXPECT_EQ(RwResourcesUseResEntry(nullptr), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_NULLP);
    EXPECT_FALSE(RwResourcesFreeResEntry(nullptr));
    EXPECT_EQ(TakeError().errorCode, E_RW_NULLP);
}

TEST_F(ResourcesTest, ClosingTheModuleEmptiesTheArenaAndLaterCallsFail) {
    Make(a, 8);
    engine_.Stop();
    EXPECT_EQ(a.entry, nullptr);
    EXPECT_EQ(log_, std::vector<std::string>{"A"});
    EXPECT_EQ(Make(a, 8), nullptr);
    EXPECT_EQ(RwResourcesGetArenaSize(), 0);
}

}  // namespace
