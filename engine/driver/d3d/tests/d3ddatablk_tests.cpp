// Data block managers: block sizes, recall order, trimming, failing
// allocations and the 32-bit wrap of huge sizes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "coretest.h"
#include "d3ddatablk.h"

namespace {

using kztest::CoreTest;
using kztest::DebugCapture;
using kztest::FailingMemory;
using kztest::FailingMemoryScope;

// Every callback appends the first byte of its block's data.
std::vector<int> recalled;
// Reads one byte, so a block that is going to be recalled needs at least one byte of data.
void *recordBlock(void *data) {
    recalled.push_back(*(RwUInt8 *)data);
    return data;
}

class DataBlockTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        // The list is global and outlives a test, so calls recorded by an earlier one are dropped
        // here.
        recalled.clear();
        mgr_ = rwDataBlockMgrCreate();
        ASSERT_NE(mgr_, nullptr);
    }
    void TearDown() override {
        // The manager is null if its creation failed or the test has already destroyed it. It goes
        // before the base class tears down what it set up.
        if (mgr_ != nullptr) rwDataBlockMgrDestroy(mgr_);
        CoreTest::TearDown();
    }
    // A block of `size` bytes whose first byte is `tag` (when it has one).
    void *Block(RwUInt32 size, int tag = 0) {
        // The returned pointer is good only until a later block makes the buffer grow, since
        // growth can move it. The tag is therefore written at once and read back through a recall.
        void *data = rwDataBlockMgrCreateBlock(mgr_, size, recordBlock);
        if (data != nullptr && size > 0) *(RwUInt8 *)data = (RwUInt8)tag;
        return data;
    }
    RwDataBlockMgr *mgr_ = nullptr;
};

TEST_F(DataBlockTest, BlockLengthIsHeaderAndDataRoundedToPointerSize) {
    struct Case {
        RwUInt32 size;
        RwUInt32 length32;
        RwUInt32 length64;
    };
    // A size of 5 takes 4 + 5 = 9 bytes, rounded up to 12, with 4-byte pointers, and 8 + 5 = 13,
    // rounded up to 16, with 8-byte ones. A size of 0 still costs a header.
    const Case cases[] = {{0, 4, 8},   {1, 8, 16},  {4, 8, 16},   {5, 12, 16},
                          {8, 12, 16}, {9, 16, 24}, {100, 104, 112}};
    for (const Case &c : cases) {
        const RwUInt32 expected = sizeof(void *) == 4 ? c.length32 : c.length64;
        // The blocks pile up in one manager, so each length is measured as the growth of the used
        // count.
        const RwUInt32 before = mgr_->used;
        RwUInt8 *data = (RwUInt8 *)Block(c.size);
        ASSERT_NE(data, nullptr) << c.size;
        EXPECT_EQ(mgr_->used - before, expected) << c.size;
        // The data follows a header of one pointer. The buffer address is read after the call
        // because the call may have moved it.
        EXPECT_EQ(data, mgr_->data + before + sizeof(void *)) << c.size;
        // The next block starts pointer-aligned.
        EXPECT_EQ(mgr_->used % sizeof(void *), 0u) << c.size;
    }
    EXPECT_EQ(mgr_->capacity, mgr_->used) << "the buffer grows to exactly what the blocks need";
}

TEST_F(DataBlockTest, RecallOrderAndRepeatedRecall) {
    rwDataBlockMgrRecallBlocks(mgr_, 1);
    EXPECT_TRUE(recalled.empty()) << "no blocks, no calls";

    for (int tag = 1; tag <= 7; ++tag) ASSERT_NE(Block(3, tag), nullptr);
    struct Case {
        RwInt32 order;
        std::vector<int> expected;
    };
    // Order 1 runs from the oldest block to the newest; 0 and 2 both run from the newest back.
    const Case cases[] = {{1, {1, 2, 3, 4, 5, 6, 7}},
                          {0, {7, 6, 5, 4, 3, 2, 1}},
                          {2, {7, 6, 5, 4, 3, 2, 1}},
                          {1, {1, 2, 3, 4, 5, 6, 7}}};  // blocks stay after a recall
    for (const Case &c : cases) {
        recalled.clear();
        EXPECT_EQ(rwDataBlockMgrRecallBlocks(mgr_, c.order), mgr_);
        EXPECT_EQ(recalled, c.expected) << "order " << c.order;
    }
}

TEST_F(DataBlockTest, BlocksKeepTheirDataWhenTheBufferMoves) {
    // The buffer grows to just what is needed, so each of these blocks outgrows it and the earlier
    // ones have to be carried over.
    for (int tag = 1; tag <= 40; ++tag) ASSERT_NE(Block(200, tag), nullptr);
    rwDataBlockMgrRecallBlocks(mgr_, 1);
    ASSERT_EQ(recalled.size(), 40u);
    for (int tag = 1; tag <= 40; ++tag) EXPECT_EQ(recalled[tag - 1], tag);
}

TEST_F(DataBlockTest, SixthBlockGrowsTheOffsetTableByFive) {
    for (int i = 0; i < 5; ++i) ASSERT_NE(Block(1), nullptr);
    EXPECT_EQ(mgr_->offsetsCapacity, 5u);
    // Five offsets fill the first table, so this block is the one that needs a larger one.
    ASSERT_NE(Block(1), nullptr);
    EXPECT_EQ(mgr_->offsetsCapacity, 10u);
    EXPECT_EQ(mgr_->numBlocks, 6u);
}

TEST_F(DataBlockTest, EmptyForgetsBlocksAndTheNextStartsAtTheBufferStart) {
    for (int i = 0; i < 3; ++i) ASSERT_NE(Block(16, i), nullptr);
    rwDataBlockMgrEmptyBlocks(mgr_);
    EXPECT_EQ(mgr_->used, 0u);
    EXPECT_EQ(mgr_->numBlocks, 0u);
    rwDataBlockMgrRecallBlocks(mgr_, 1);
    EXPECT_TRUE(recalled.empty());
    // Emptying keeps the buffer, and three such blocks fitted in it before, so this block does not
    // move it. The comparison holds whichever side is evaluated first.
    EXPECT_EQ(Block(16), mgr_->data + sizeof(void *));
}

// Brings the buffer to `peak` bytes in one frame, then runs empties until
// the next trim check with frames that use `windowUse` bytes.
void runTrimWindow(RwDataBlockMgr *mgr, RwUInt32 peak, RwUInt32 windowUse) {
    // Taking the header off makes a block use exactly the bytes asked for, provided they are a
    // multiple of the pointer size, as 1000, 2000 and 3000 are.
    const RwUInt32 header = sizeof(void *);
    ASSERT_NE(rwDataBlockMgrCreateBlock(mgr, peak - header, recordBlock), nullptr);
    ASSERT_EQ(mgr->capacity, peak);
    // The rest of the first window: its high water is the peak.
    for (int i = 0; i < 64; ++i) rwDataBlockMgrEmptyBlocks(mgr);
    // The check on the 64th empty saw a high water equal to the capacity, so nothing was trimmed.
    // The second window starts here with a fresh high water.
    ASSERT_EQ(mgr->capacity, peak);
    for (int i = 0; i < 64; ++i) {
        if (windowUse > 0) {
            ASSERT_NE(rwDataBlockMgrCreateBlock(mgr, windowUse - header, recordBlock), nullptr);
        }
        rwDataBlockMgrEmptyBlocks(mgr);
    }
}

TEST_F(DataBlockTest, TrimAtEvery64thEmpty) {
    struct Case {
        RwUInt32 windowUse;
        RwUInt32 capacityAfter;
    };
    // 3000 is more than 1000 + 500, so a window of 1000 trims; it is not
    // more than 2000 + 1000, so a window of 2000 keeps the buffer.
    const Case cases[] = {{1000, 1000}, {2000, 3000}, {0, 0}};
    // Each case gets a new manager so that its count of empties starts from zero and the checks
    // fall where the helper expects them.
    for (const Case &c : cases) {
        RwDataBlockMgr *mgr = rwDataBlockMgrCreate();
        ASSERT_NE(mgr, nullptr);
        runTrimWindow(mgr, 3000, c.windowUse);
        EXPECT_EQ(mgr->capacity, c.capacityAfter) << c.windowUse;
        // A window without blocks has a high water of 0, so the buffer is given up altogether and
        // its pointer becomes null.
        EXPECT_EQ(mgr->data == nullptr, c.capacityAfter == 0) << c.windowUse;
        EXPECT_EQ(mgr->highWater, 0u);
        rwDataBlockMgrDestroy(mgr);
    }
}

TEST_F(DataBlockTest, NeverUsedManagerKeepsNoBuffer) {
    // 200 empties pass the trim check three times, at 64, 128 and 192, with no buffer to trim.
    for (int i = 0; i < 200; ++i) rwDataBlockMgrEmptyBlocks(mgr_);
    EXPECT_EQ(mgr_->data, nullptr);
    EXPECT_EQ(mgr_->capacity, 0u);
}

TEST_F(DataBlockTest, DestroyCallsNoCallback) {
    for (int i = 0; i < 4; ++i) ASSERT_NE(Block(8, i), nullptr);
    EXPECT_TRUE(rwDataBlockMgrDestroy(mgr_));
    // Keeps TearDown from destroying the manager a second time.
    mgr_ = nullptr;
    EXPECT_TRUE(recalled.empty());
}

// What a failed block must leave alone.
struct Snapshot {
    RwUInt32 capacity, used, offsetsCapacity, numBlocks;
    std::vector<RwUInt32> offsets;
    std::vector<RwUInt8> bytes;  // the blocks' bytes
    // Copies the contents and not the pointers, because a failed block may still have moved the
    // buffer. Only the used part is compared; the spare bytes carry no meaning.
    explicit Snapshot(const RwDataBlockMgr *m)
        : capacity(m->capacity), used(m->used), offsetsCapacity(m->offsetsCapacity),
          numBlocks(m->numBlocks), offsets(m->offsets, m->offsets + m->numBlocks),
          bytes(m->data, m->data + m->used) {}
};

TEST_F(DataBlockTest, FailedAllocationLeavesTheManagerAsItWas) {
    // Five blocks fill both the buffer and the offset table, so the next one has to enlarge both.
    for (int tag = 1; tag <= 5; ++tag) ASSERT_NE(Block(10, tag), nullptr);
    const Snapshot before(mgr_);
    // The aligned length of a 10-byte block: 4 + 10 = 14 becomes 16, and 8 + 10 = 18 becomes 24.
    const RwUInt32 length = sizeof(void *) == 4 ? 16 : 24;

    // The sixth block needs a bigger buffer (first allocation) and a
    // bigger offset table (second).
    struct Case {
        long failAt;
        bool bufferGrown;
        RwInt32 bytesAsked;
    };
    // With 8-byte pointers the five blocks use 120 bytes, so the first failure asks for 144. The
    // second asks for ten 4-byte offsets, 40 bytes. The order of the cases matters, as the second
    // leaves a grown buffer behind.
    const Case cases[] = {{1, false, (RwInt32)(before.used + length)},
                          {2, true, (RwInt32)(10 * sizeof(RwUInt32))}};
    for (const Case &c : cases) {
        DebugCapture capture;
        {
            FailingMemoryScope failing(c.failAt);
            EXPECT_EQ(rwDataBlockMgrCreateBlock(mgr_, 10, recordBlock), nullptr) << c.failAt;
        }
        EXPECT_EQ(TakeError().errorCode, E_RW_NOMEM) << c.failAt;
        EXPECT_TRUE(capture.Contains(rwDEBUGERROR, "Unable to allocate " +
                                                       std::to_string(c.bytesAsked) +
                                                       " bytes of memory"))
            << c.failAt;
        // When the table fails, the buffer has already grown and keeps its new capacity, but the
        // used count and the blocks do not change.
        EXPECT_EQ(mgr_->capacity, c.bufferGrown ? before.used + length : before.capacity);
        EXPECT_EQ(mgr_->used, before.used);
        EXPECT_EQ(mgr_->numBlocks, before.numBlocks);
        EXPECT_EQ(mgr_->offsetsCapacity, before.offsetsCapacity);
        EXPECT_EQ(Snapshot(mgr_).offsets, before.offsets);
        EXPECT_EQ(Snapshot(mgr_).bytes, before.bytes);
    }
    {
        // The buffer kept from the second case has room, so only the offset table is allocated and
        // the third allocation is not reached.
        FailingMemoryScope failing(3);
        EXPECT_NE(rwDataBlockMgrCreateBlock(mgr_, 10, recordBlock), nullptr);
    }
    rwDataBlockMgrRecallBlocks(mgr_, 1);
    EXPECT_EQ(recalled.size(), 6u);
}

TEST_F(DataBlockTest, FailedManagerRecordIsReported) {
    FailingMemoryScope failing(1);
    EXPECT_EQ(rwDataBlockMgrCreate(), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_NOMEM);
}

TEST_F(DataBlockTest, FrameCyclesAllocateNothingOnceGrown) {
    // Zero counts allocations without making one fail.
    FailingMemoryScope counting(0);
    auto frame = [this] {
        for (int i = 0; i < 12; ++i) ASSERT_NE(Block(24 + i, i), nullptr);
        rwDataBlockMgrRecallBlocks(mgr_, 1);
        rwDataBlockMgrEmptyBlocks(mgr_);
    };
    frame();
    EXPECT_GT(FailingMemory::Allocations(), 0);
    // Restarts the count after the first frame, which did the growing.
    FailingMemory::FailAt(0);
    // These frames cross several trim checks. Each window's high water equals a full frame's use,
    // so the buffer is not trimmed and does not have to grow again.
    for (int i = 0; i < 200; ++i) frame();
    EXPECT_EQ(FailingMemory::Allocations(), 0);
}

TEST_F(DataBlockTest, SizesThatWouldWrapTheBufferAreRefused) {
    ASSERT_NE(Block(100, 1), nullptr);
    const Snapshot before(mgr_);
    // The first two sizes wrap as soon as the header is added. The third does so with 8-byte
    // headers, and with 4-byte ones once the used bytes are added. The last fits beside the used
    // bytes until the header is counted.
    const RwUInt32 sizes[] = {UINT32_MAX, UINT32_MAX - 3, UINT32_MAX - 7,
                              UINT32_MAX - before.used - 2};
    for (RwUInt32 size : sizes) {
        DebugCapture capture;
        EXPECT_EQ(rwDataBlockMgrCreateBlock(mgr_, size, recordBlock), nullptr) << size;
        EXPECT_EQ(TakeError().errorCode, E_RW_NOMEM) << size;
        // The message gives the size the caller asked for, printed as signed, so UINT32_MAX reads
        // as -1.
        EXPECT_TRUE(capture.Contains(rwDEBUGERROR, "Unable to allocate " +
                                                       std::to_string((RwInt32)size) +
                                                       " bytes of memory"))
            << size;
        EXPECT_EQ(mgr_->capacity, before.capacity);
        EXPECT_EQ(mgr_->used, before.used);
        EXPECT_EQ(mgr_->numBlocks, before.numBlocks);
    }
}

// A valid callback for the call without a manager, so that the missing manager is the sole reason
// for the refusal.
void *unused(void *data) { return data; }

TEST_F(DataBlockTest, MissingManagerOrCallbackIsAssertedAndRefused) {
    DebugCapture capture;
    EXPECT_EQ(rwDataBlockMgrCreateBlock(nullptr, 4, unused), nullptr);
    EXPECT_TRUE(capture.Contains(rwDEBUGASSERT, "blockMgr"));
    // Drops the first assertion so that the next check sees just the message of its own call.
    capture.Clear();
    EXPECT_EQ(rwDataBlockMgrCreateBlock(mgr_, 4, nullptr), nullptr);
    EXPECT_TRUE(capture.Contains(rwDEBUGASSERT, "callBack"));
    EXPECT_EQ(mgr_->numBlocks, 0u);
    capture.Clear();
    EXPECT_EQ(rwDataBlockMgrRecallBlocks(nullptr, 1), nullptr);
    EXPECT_EQ(rwDataBlockMgrEmptyBlocks(nullptr), nullptr);
    EXPECT_FALSE(rwDataBlockMgrDestroy(nullptr));
    // One assertion for each of the three calls above.
    EXPECT_EQ(capture.Count(rwDEBUGASSERT), 3u);
}

}  // namespace
