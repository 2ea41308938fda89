// Free lists: order of hand-out, reuse, checks and purging.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "coretest.h"
#include "freelist.h"

namespace {

using kztest::CoreTest;
using kztest::DebugCapture;
using kztest::FailingMemoryScope;

// Every list made through Make is remembered and destroyed in TearDown, so a test that stops at a
// failed ASSERT still gives its list back. A test must therefore not destroy such a list itself,
// or it would be destroyed twice.
class FreeListTest : public CoreTest {
protected:
    void TearDown() override {
        for (RwFreeList *l : lists_) RwFreeListDestroy(l);
        CoreTest::TearDown();
    }
    RwFreeList *Make(RwInt32 size, RwInt32 perBlock) {
        RwFreeList *l = RwFreeListCreate(size, perBlock);
        // A refused creation is not recorded, because RwFreeListDestroy reports an error when it
        // is given a null list.
        if (l != nullptr) lists_.push_back(l);
        return l;
    }
    std::vector<RwFreeList *> lists_;
};

// As plain integers, addresses can be offset by bytes and compared even when they lie in different
// blocks.
uintptr_t at(const void *p) { return (uintptr_t)p; }

TEST_F(FreeListTest, EntriesLeaveInAscendingOrderOneBlockAtATime) {
    RwFreeList *l = Make(12, 4);
    ASSERT_NE(l, nullptr);
    // Creating a list sets up no block; the first one comes with the first RwFreeListAlloc.
    EXPECT_EQ(l->firstBlock, nullptr);
    EXPECT_EQ(l->totalEntries, 0);

    void *e[4];
    for (void *&p : e) p = RwFreeListAlloc(l);
    ASSERT_NE(l->firstBlock, nullptr);
    EXPECT_EQ(at(e[0]), at(l->firstBlock) + rwFREELISTBLOCKHEADER);
    // The step is entrySize and not the 12 asked for, since creation may round the size up.
    for (int i = 1; i < 4; ++i) EXPECT_EQ(at(e[i]), at(e[i - 1]) + (uintptr_t)l->entrySize);
    EXPECT_EQ(l->totalEntries, 4);

    // The block of 4 is used up, so a second one is added and the total goes from 4 to 8. The new
    // block becomes firstBlock, which is why the fifth entry is measured from there.
    void *fifth = RwFreeListAlloc(l);
    EXPECT_EQ(l->totalEntries, 8);
    EXPECT_EQ(at(fifth), at(l->firstBlock) + rwFREELISTBLOCKHEADER);
}

TEST_F(FreeListTest, EntrySizeKeepsPointersAligned) {
    RwFreeList *l = Make(5, 3);
    ASSERT_NE(l, nullptr);
    // With 8-byte pointers a size of 5 is rounded up to 8; with 4-byte pointers it stays 5. Code
    // that walks a block must use entrySize, never the size passed in.
    EXPECT_EQ(l->entrySize, sizeof(void *) > 4 ? 8 : 5);
    EXPECT_EQ(l->blockSize, l->entrySize * 3 + rwFREELISTBLOCKHEADER);
}

TEST_F(FreeListTest, LastFreedIsReusedFirstAndReadsAllOnes) {
    RwFreeList *l = Make(16, 8);
    void *a = RwFreeListAlloc(l);
    void *b = RwFreeListAlloc(l);
    // The fills differ from 0xFF and from each other, so the bytes read below can only come from
    // the free itself.
    std::memset(a, 0x11, 16);
    std::memset(b, 0x22, 16);
    EXPECT_EQ(RwFreeListFree(l, a), l);
    EXPECT_EQ(RwFreeListFree(l, b), l);
    // Reading a freed entry is valid here because RwFreeListFree keeps the block; blocks go only
    // with a purge or with the list.
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(((unsigned char *)a)[i], 0xFF);
        EXPECT_EQ(((unsigned char *)b)[i], 0xFF);
    }
    // The free entries form a stack: b was pushed last and comes out first, then a.
    EXPECT_EQ(RwFreeListAlloc(l), b);
    EXPECT_EQ(RwFreeListAlloc(l), a);
}

TEST_F(FreeListTest, ChecksRefuseBadFrees) {
    RwFreeList *l = Make(16, 4);
    void *a = RwFreeListAlloc(l);
    void *b = RwFreeListAlloc(l);
    // This free happens before the checks are turned on and prepares the first case, where a is
    // freed a second time.
    RwFreeListFree(l, a);
    RWSRCGLOBAL(freeListChecks) = 1;
    int unrelated = 0;
    // The entry b + 4 lies inside a block but not at the start of a 16-byte entry, while unrelated
    // lies outside every block of the list.
    const struct {
        void *entry;
        RwInt32 code;
        const char *text;
    } cases[] = {
        {a, E_RW_FREELISTFREED, "Free List value already on the free list"},
        {(char *)b + 4, E_RW_FREELISTINVMEMBOUND, "Invalid Free List memory boundary"},
        {&unrelated, E_RW_FREELISTINVADDRESS, "Invalid Free List memory address"},
    };
    for (const auto &c : cases) {
        DebugCapture capture;
        // A refused free must not push anything, so the top of the stack is compared before and
        // after.
        RwInt32 top = l->freeTop;
        EXPECT_EQ(RwFreeListFree(l, c.entry), nullptr);
        EXPECT_EQ(l->freeTop, top);
        RwError error = TakeError();
        EXPECT_EQ(error.errorCode, c.code);
        EXPECT_TRUE(capture.Contains(rwDEBUGERROR, c.text)) << c.text;
    }
    // A proper free still passes with the checks on, and the refusals before it did no damage.
    EXPECT_EQ(RwFreeListFree(l, b), l);
}

// With the checks off, a free that would push past the end of the stack is
// still refused: every entry is free already, so this one cannot be ours.
TEST_F(FreeListTest, FreeIntoAFullStackIsRefused) {
    RwFreeList *l = Make(16, 2);
    void *a = RwFreeListAlloc(l);
    void *b = RwFreeListAlloc(l);
    RwFreeListFree(l, a);
    RwFreeListFree(l, b);
    DebugCapture capture;
    // The stack is full, and the error tells the two reasons apart: a belongs to the list and is
    // reported as already free, while the address of unrelated is in no block.
    EXPECT_EQ(RwFreeListFree(l, a), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_FREELISTFREED);
    int unrelated = 0;
    EXPECT_EQ(RwFreeListFree(l, &unrelated), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_FREELISTINVADDRESS);
    // freeTop is the index of the topmost free entry, so 1 stands for two free entries and -1 for
    // none.
    EXPECT_EQ(l->freeTop, 1);
}

TEST_F(FreeListTest, NullArguments) {
    DebugCapture capture;
    RwFreeList *l = Make(8, 2);
    EXPECT_EQ(RwFreeListAlloc(nullptr), nullptr);
    // The list pointer only serves as some non-null entry here; the missing list is what gets
    // refused.
    EXPECT_EQ(RwFreeListFree(nullptr, l), nullptr);
    EXPECT_EQ(RwFreeListFree(l, nullptr), nullptr);
    EXPECT_EQ(RwFreeListForAllUsed(l, nullptr, nullptr), nullptr);
    EXPECT_EQ(RwFreeListPurge(nullptr), -1);
    EXPECT_FALSE(RwFreeListDestroy(nullptr));
    EXPECT_EQ(TakeError().errorCode, E_RW_NULLP);
    // All six calls raise the same code, so the count of messages is what proves that each of them
    // reported.
    EXPECT_EQ(capture.Count(rwDEBUGERROR), 6u);
    EXPECT_EQ(RwFreeListCreate(0, 4), nullptr);
    EXPECT_EQ(RwFreeListCreate(4, 0), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_BADPARAM);
}

// Despite its name the callback keeps the entries themselves, in the order visited. The data
// pointer must be a vector of void pointers.
void countEntry(void *entry, void *data) {
    ((std::vector<void *> *)data)->push_back(entry);
}

TEST_F(FreeListTest, ForAllUsedVisitsOnlyEntriesInUse) {
    RwFreeList *l = Make(8, 3);
    void *e[5];
    // Five entries need two blocks of 3: e[0] to e[2] fill the first, e[3] and e[4] are in the
    // second. The sixth was never handed out, so the walk must skip it like a freed one.
    for (void *&p : e) p = RwFreeListAlloc(l);
    RwFreeListFree(l, e[1]);
    RwFreeListFree(l, e[3]);
    std::vector<void *> seen;
    EXPECT_EQ(RwFreeListForAllUsed(l, countEntry, &seen), l);
    // Newest block first, ascending within a block.
    EXPECT_EQ(seen, (std::vector<void *>{e[4], e[0], e[2]}));

    RwFreeListFree(l, e[0]);
    RwFreeListFree(l, e[2]);
    RwFreeListFree(l, e[4]);
    seen.clear();
    RwFreeListForAllUsed(l, countEntry, &seen);
    EXPECT_TRUE(seen.empty());
}

TEST_F(FreeListTest, PurgeReleasesExactlyTheWhollyFreeBlock) {
    RwFreeList *l = Make(16, 4);
    void *e[8];
    // Two full blocks: e[0] to e[3] in the first, e[4] to e[7] in the second.
    for (void *&p : e) p = RwFreeListAlloc(l);
    EXPECT_EQ(RwFreeListPurge(l), 0);  // nothing free

    for (int i = 0; i < 4; ++i) RwFreeListFree(l, e[i]);  // the whole first block
    RwFreeListFree(l, e[5]);                                // part of the second
    // The result is the number of bytes released, block header included.
    EXPECT_EQ(RwFreeListPurge(l), l->blockSize);
    EXPECT_EQ(l->totalEntries, 4);
    // Five entries were free and four left the stack together with their block. Only e[5] remains,
    // moved to index 0; had one of the four stayed, the next allocation could return released
    // memory.
    EXPECT_EQ(l->freeTop, 0);
    EXPECT_EQ(l->freeStack[0], e[5]);
    // The remaining block still has three entries in use, so it must stay.
    EXPECT_EQ(RwFreeListPurge(l), 0);

    std::vector<void *> seen;
    RwFreeListForAllUsed(l, countEntry, &seen);
    EXPECT_EQ(seen, (std::vector<void *>{e[4], e[6], e[7]}));
}

TEST_F(FreeListTest, PurgeAllAddsUpEveryList) {
    RwFreeList *a = Make(8, 2);
    RwFreeList *b = Make(24, 3);
    // Allocating and freeing at once leaves each list with one wholly free block.
    RwFreeListFree(a, RwFreeListAlloc(a));
    RwFreeListFree(b, RwFreeListAlloc(b));
    // The exact sum also relies on no other free list holding a wholly free block at this moment.
    EXPECT_EQ(RwFreeListPurgeAllFreeLists(), a->blockSize + b->blockSize);
    EXPECT_EQ(RwFreeListPurgeAllFreeLists(), 0);
}

// The purge sorts the free stack by address. A comparison by subtraction
// squeezed into an int turns round for addresses more than 2 GB apart.
TEST(FreeListSort, ComparesAddressesThatAreFarApart) {
    const uintptr_t low = 0x1000;
    // With 8-byte pointers the difference is 0x100000000, whose low 32 bits are 0, so a truncated
    // subtraction would call the two equal. With 4-byte pointers it is 0x90000000, which is
    // negative as an int.
    const uintptr_t high = sizeof(void *) > 4 ? (uintptr_t)0x100001000ull : (uintptr_t)0x90001000u;
    void *a = (void *)low;
    void *b = (void *)high;
    // The comparison gets the addresses of the stack slots, as qsort passes them, not the entries
    // themselves.
    EXPECT_LT(_rwFreeListPurgeSort(&a, &b), 0);
    EXPECT_GT(_rwFreeListPurgeSort(&b, &a), 0);
    EXPECT_EQ(_rwFreeListPurgeSort(&a, &a), 0);
}

// Random allocation, release and purging with a canary in every entry in
// use: a purge that released a block still in use, or handed an entry out
// twice, shows as a broken canary (or as a fault under the sanitizers).
TEST_F(FreeListTest, PurgeStressKeepsEntriesInUseIntact) {
    // The lambdas below use size without capturing it, which works only while it is a const
    // integer with a constant initialiser.
    const RwInt32 size = 24;
    RwFreeList *l = Make(size, 7);
    // The fixed seed makes a failing run repeat with the same steps.
    std::mt19937 random(12345);
    std::vector<std::pair<unsigned char *, unsigned>> used;
    unsigned serial = 0;
    // Byte i holds value + 31 * i modulo 256, so value 1 gives 1, 32, 63 and so on. Data shifted
    // within an entry is noticed as well as data overwritten.
    auto canary = [](unsigned char *p, unsigned value) {
        for (int i = 0; i < size; ++i) p[i] = (unsigned char)(value + (unsigned)i * 31u);
    };
    auto intact = [](const unsigned char *p, unsigned value) {
        for (int i = 0; i < size; ++i) {
            if (p[i] != (unsigned char)(value + (unsigned)i * 31u)) return false;
        }
        return true;
    };
    for (int step = 0; step < 20000; ++step) {
        unsigned roll = random() % 100;
        // About 55 in 100 steps allocate, 42 free and 3 purge. Allocating whenever nothing is in
        // use also keeps the modulo by used.size() below from dividing by zero.
        if (roll < 55 || used.empty()) {
            unsigned char *p = (unsigned char *)RwFreeListAlloc(l);
            ASSERT_NE(p, nullptr);
            for (const auto &u : used) ASSERT_NE(u.first, p) << "entry handed out twice";
            canary(p, ++serial);
            used.push_back({p, serial});
        } else if (roll < 97) {
            size_t i = random() % used.size();
            // The canary has to be checked before the free, which overwrites the entry.
            ASSERT_TRUE(intact(used[i].first, used[i].second));
            ASSERT_EQ(RwFreeListFree(l, used[i].first), l);
            // The last element fills the gap, as the order of used does not matter.
            used[i] = used.back();
            used.pop_back();
        } else {
            ASSERT_GE(RwFreeListPurge(l), 0);
            for (const auto &u : used) ASSERT_TRUE(intact(u.first, u.second)) << "step " << step;
            // An entry is either on the free stack or in use, so freeTop + 1 and the entries in
            // use must add up to the total after each purge.
            ASSERT_EQ(l->freeTop + 1 + (RwInt32)used.size(), l->totalEntries);
        }
    }
    for (const auto &u : used) EXPECT_TRUE(intact(u.first, u.second));
}

// Every allocation that can fail leaves the free list as it was.
TEST_F(FreeListTest, FailedAllocationsChangeNothing) {
    DebugCapture capture;
    // Creation needs at least two allocations, and the first two are made to fail in turn.
    for (long failAt = 1; failAt <= 2; ++failAt) {
        FailingMemoryScope failing(failAt);
        EXPECT_EQ(RwFreeListCreate(16, 4), nullptr) << failAt;
        EXPECT_EQ(TakeError().errorCode, E_RW_NOMEM);
    }
    RwFreeList *l = Make(16, 4);
    // The first hand-out needs at least two allocations as well. If the second fails, the first
    // must be undone, or the list would keep a block that its totals do not know.
    for (long failAt = 1; failAt <= 2; ++failAt) {
        FailingMemoryScope failing(failAt);
        EXPECT_EQ(RwFreeListAlloc(l), nullptr);
        EXPECT_EQ(TakeError().errorCode, E_RW_NOMEM);
        EXPECT_EQ(l->firstBlock, nullptr);
        EXPECT_EQ(l->totalEntries, 0);
        EXPECT_EQ(l->freeTop, -1);
    }
    EXPECT_TRUE(capture.Contains(rwDEBUGERROR, "Unable to allocate"));
    // Outside the failing scope the same list works, so the failures left it usable.
    EXPECT_NE(RwFreeListAlloc(l), nullptr);
}

}  // namespace
