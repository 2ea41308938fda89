// Growable lists.
#include <gtest/gtest.h>

#include <cstring>

#include "coretest.h"

namespace {

using kztest::CoreTest;
using kztest::DebugCapture;
using kztest::FailingMemoryScope;

// Exercises the growable list through its public calls, looking into capacity and entries where
// the growth rule or the storage itself is at stake. Entries are handed out as uninterpreted
// memory: rwSListGetNewEntry returns a slot of the size given at creation, and the caller fills
// it. The tests follow a list from creation through growth and removal to its destruction or its
// conversion to a plain array, then cover null lists, bad indices and failed allocations.
class SListTest : public CoreTest {};

// Returns null when the list could not grow, in which case nothing is written.
RwInt32 *append(RwSList *list, RwInt32 value) {
    RwInt32 *entry = (RwInt32 *)rwSListGetNewEntry(list);
    if (entry != nullptr) *entry = value;
    return entry;
}

TEST_F(SListTest, GrowsByAQuarter) {
    RwSList *list = rwSListCreate(sizeof(RwInt32));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->capacity, 20);
    const struct {
        int appended;
        // A full list grows by a quarter of its capacity, rounded down: 20 + 5 = 25, 25 + 6 = 31,
        // 31 + 7 = 38. Growth waits for the entry that no longer fits, so 25 entries still sit in
        // 25 slots.
        RwInt32 capacity;
    } steps[] = {{20, 20}, {21, 25}, {25, 25}, {26, 31}, {32, 38}};
    int count = 0;
    for (const auto &s : steps) {
        while (count < s.appended) append(list, count++);
        EXPECT_EQ(list->capacity, s.capacity) << s.appended;
    }
    EXPECT_EQ(rwSListGetNumEntries(list), 32);
    for (RwInt32 i = 0; i < 32; ++i) EXPECT_EQ(*(RwInt32 *)rwSListGetEntry(list, i), i);
    EXPECT_TRUE(rwSListDestroy(list));
}

TEST_F(SListTest, RemovingAnEntryMovesTheLaterOnesDown) {
    RwSList *list = rwSListCreate(sizeof(RwInt32));
    for (RwInt32 v : {10, 11, 12}) append(list, v);
    EXPECT_TRUE(rwSListDestroyEntry(list, 0));
    EXPECT_EQ(rwSListGetNumEntries(list), 2);
    EXPECT_EQ(*(RwInt32 *)rwSListGetEntry(list, 0), 11);
    EXPECT_EQ(*(RwInt32 *)rwSListGetEntry(list, 1), 12);
    EXPECT_TRUE(rwSListDestroyEntry(list, 1));
    EXPECT_EQ(rwSListGetNumEntries(list), 1);
    rwSListDestroy(list);
}

TEST_F(SListTest, RemovingEndEntries) {
    RwSList *list = rwSListCreate(8);
    for (int i = 0; i < 3; ++i) rwSListGetNewEntry(list);
    {
        DebugCapture capture;
        // Asking for 4 of 3 entries removes none at all; the request is not cut down to 3.
        rwSListDestroyEndEntries(list, 4);
        EXPECT_EQ(rwSListGetNumEntries(list), 3);
        EXPECT_TRUE(capture.Contains(rwDEBUGERROR, "Attempting to remove more entries than exist"));
        EXPECT_EQ(TakeError().errorCode, E_RW_BADPARAM);
    }
    rwSListDestroyEndEntries(list, 3);
    EXPECT_EQ(rwSListGetNumEntries(list), 0);
    rwSListDestroy(list);
}

TEST_F(SListTest, BadIndicesAreRefused) {
    RwSList *list = rwSListCreate(8);
    rwSListGetNewEntry(list);
    DebugCapture capture;
    // With one entry, index 1 is already out of bounds, even though the list has storage for more;
    // the entry count is the limit, not the capacity.
    const struct {
        RwInt32 index;
    } cases[] = {{-1}, {1}, {20}};
    for (const auto &c : cases) {
        EXPECT_FALSE(rwSListDestroyEntry(list, c.index));
        EXPECT_EQ(rwSListGetEntry(list, c.index), nullptr);
    }
    EXPECT_TRUE(capture.Contains(rwDEBUGERROR, "Entry number not within list bounds"));
    EXPECT_TRUE(capture.Contains(rwDEBUGERROR, "Invalid Parameter passed. SList index"));
    EXPECT_EQ(rwSListGetNumEntries(list), 1);
    rwSListDestroy(list);
}

TEST_F(SListTest, ArraysOfEmptyAndFilledLists) {
    RwSList *list = rwSListCreate(sizeof(RwInt32));
    append(list, 5);
    EXPECT_EQ(rwSListGetArray(list), list->entries);
    EXPECT_TRUE(rwSListReleaseArray(list));
    rwSListEmpty(list);
    // An empty list gives a null array although its storage is still allocated.
    EXPECT_EQ(rwSListGetArray(list), nullptr);
    EXPECT_NE(list->entries, nullptr);
    EXPECT_EQ(rwSListToArray(list), nullptr);  // frees both

    list = rwSListCreate(sizeof(RwInt32));
    append(list, 7);
    append(list, 8);
    // The conversion consumes the list, so only the array is left to free, through
    // rwSListDestroyArray.
    RwInt32 *array = (RwInt32 *)rwSListToArray(list);
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(array[0], 7);
    EXPECT_EQ(array[1], 8);
    EXPECT_TRUE(rwSListDestroyArray(array));
}

TEST_F(SListTest, NullListsAreRefused) {
    DebugCapture capture;
    EXPECT_EQ(rwSListGetNewEntry(nullptr), nullptr);
    EXPECT_EQ(rwSListGetEntry(nullptr, 0), nullptr);
    EXPECT_EQ(rwSListGetNumEntries(nullptr), 0);
    EXPECT_EQ(rwSListGetArray(nullptr), nullptr);
    EXPECT_EQ(rwSListToArray(nullptr), nullptr);
    EXPECT_FALSE(rwSListDestroyEntry(nullptr, 0));
    EXPECT_FALSE(rwSListDestroyArray(nullptr));
    EXPECT_FALSE(rwSListDestroy(nullptr));
    rwSListEmpty(nullptr);
    rwSListDestroyEndEntries(nullptr, 1);
    // Ten calls, one message each, including the two that return nothing.
    EXPECT_EQ(capture.Count(rwDEBUGERROR), 10u);
    EXPECT_EQ(TakeError().errorCode, E_RW_NULLP);
}

TEST_F(SListTest, FailedAllocationsLeaveNothingBehind) {
    DebugCapture capture;
    {
        FailingMemoryScope failing(1);
        EXPECT_EQ(rwSListCreate(12), nullptr);
        EXPECT_TRUE(capture.Contains(rwDEBUGERROR, "Unable to allocate"));
    }
    {
        // Creation allocates twice. The second request is for the entries, 20 * 12 = 240 bytes,
        // and its failure must make the whole creation fail.
        FailingMemoryScope failing(2);
        EXPECT_EQ(rwSListCreate(12), nullptr);
        EXPECT_TRUE(capture.Contains(rwDEBUGERROR, "Unable to allocate 240 bytes of memory"));
    }
    RwSList *list = rwSListCreate(sizeof(RwInt32));
    for (RwInt32 i = 0; i < 20; ++i) append(list, i);
    {
        // The 21st entry needs 25 slots of 4 bytes, hence the 100 bytes in the message. The old
        // entries must survive the failure, and the same append works once memory is available.
        FailingMemoryScope failing(1);
        capture.Clear();
        EXPECT_EQ(append(list, 20), nullptr);
        EXPECT_TRUE(capture.Contains(rwDEBUGERROR, "Unable to allocate 100 bytes of memory"));
    }
    EXPECT_EQ(list->capacity, 20);
    EXPECT_EQ(rwSListGetNumEntries(list), 20);
    EXPECT_EQ(*(RwInt32 *)rwSListGetEntry(list, 19), 19);
    EXPECT_NE(append(list, 20), nullptr);
    rwSListDestroy(list);
}

}  // namespace
