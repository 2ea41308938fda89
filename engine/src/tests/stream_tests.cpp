// Streams over memory blocks and files: reading, writing, growing, skipping,
// opening and closing, and their errors.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "coretest.h"
#include "streamtest.h"

namespace {

using kztest::CoreTest;
using kztest::DebugCapture;
using kztest::FailingMemoryScope;
using kztest::MemoryFiles;
using kztest::FileTrace;
using kztest::StreamTest;

// Drives streams through open, read, write, skip and close, first over memory blocks and then over
// named files and file handles. Memory tests also look at the stream's own position and size,
// since growth and failed calls show there. openRead points a block record at the string's own
// bytes and opens it for reading. A written memory block is handed over through the record given
// to RwStreamClose, and the test then frees it. FileStreamTest runs the file tests on in-memory
// files, which also count open handles.
RwStream *openRead(const std::string &bytes, RwMemoryBlock &block) {
    block.start = (RwUInt8 *)bytes.data();
    block.length = (RwUInt32)bytes.size();
    return RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &block);
}

TEST_F(StreamTest, MemoryReadStopsAtTheEnd) {
    const std::string bytes = "twelve bytes";
    RwMemoryBlock block;
    RwStream *stream = openRead(bytes, block);
    ASSERT_NE(stream, nullptr);

    char buffer[20] = {};
    // A short read delivers what there is and sets the error as well, so a caller has to look at
    // the count: 20 bytes asked for, 12 returned.
    EXPECT_EQ(RwStreamRead(stream, buffer, 20), 12u);
    EXPECT_EQ(std::string(buffer, 12), bytes);
    EXPECT_EQ(stream->variant.memory.position, 12u);
    EXPECT_EQ(TakeError().errorCode, E_RW_ENDOFSTREAM);

    EXPECT_EQ(RwStreamRead(stream, buffer, 20), 0u);
    EXPECT_EQ(TakeError().errorCode, E_RW_ENDOFSTREAM);
    EXPECT_TRUE(RwStreamClose(stream, nullptr));
}

TEST_F(StreamTest, MemoryWriteGrowsInSteps) {
    RwStream *stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMWRITE, nullptr);
    ASSERT_NE(stream, nullptr);
    const std::string first(10, 'a'), second(600, 'b');

    ASSERT_EQ(RwStreamWrite(stream, first.data(), 10), stream);
    EXPECT_EQ(stream->variant.memory.size, 512u);
    // 610 bytes do not fit in 512. The block grows by the full 600 of this write, to 1112, which
    // is more than the 1024 that doubling would give.
    ASSERT_EQ(RwStreamWrite(stream, second.data(), 600), stream);
    EXPECT_EQ(stream->variant.memory.size, 1112u);

    RwMemoryBlock written = {nullptr, 0};
    ASSERT_TRUE(RwStreamClose(stream, &written));
    // The length handed back is the number of bytes written, 610, not the 1112 allocated.
    ASSERT_EQ(written.length, 610u);
    EXPECT_EQ(std::string((char *)written.start, 610), first + second);
    RwFree(written.start);
}

// A megabyte written as chunk headers: the block at least doubles each time
// it grows, so it is reallocated a dozen times, not once per 512 bytes.
TEST_F(StreamTest, ALongRunOfSmallWritesDoublesTheBlock) {
    RwStream *stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMWRITE, nullptr);
    ASSERT_NE(stream, nullptr);
    const RwUInt32 total = 1u << 20, step = 12;
    std::vector<RwUInt32> sizes;
    std::string expected;
    for (RwUInt32 at = 0; at + step <= total; at += step) {
        RwUInt8 header[step];
        // The bytes change from one header to the next, so a piece lost or misplaced by a
        // reallocation shows up in the comparison.
        for (RwUInt32 i = 0; i < step; i++) header[i] = (RwUInt8)(at / step + i);
        ASSERT_EQ(RwStreamWrite(stream, header, step), stream);
        expected.append((const char *)header, step);
        RwUInt32 size = stream->variant.memory.size;
        // Records a size only when it differs from the last one, which leaves one element per
        // growth.
        if (sizes.empty() || sizes.back() != size) sizes.push_back(size);
    }
    for (size_t i = 1; i < sizes.size(); i++) EXPECT_GE(sizes[i], 2 * sizes[i - 1]) << i;
    // Starting at 512, eleven doublings reach 1048576, which holds the 87381 headers of 12 bytes
    // (1048572 bytes). That makes 12 sizes in all.
    EXPECT_LE(sizes.size(), 12u);
    RwMemoryBlock written = {nullptr, 0};
    ASSERT_TRUE(RwStreamClose(stream, &written));
    ASSERT_EQ(written.length, expected.size());
    EXPECT_EQ(std::memcmp(written.start, expected.data(), expected.size()), 0);
    RwFree(written.start);
}

TEST_F(StreamTest, AppendContinuesBehindTheBlock) {
    // The block comes from the engine's allocator because the stream takes it over and may move it
    // while growing. The test therefore frees only the block it gets back on closing, never this
    // pointer.
    RwUInt8 *original = (RwUInt8 *)RwMalloc(100);
    ASSERT_NE(original, nullptr);
    std::memset(original, 'x', 100);
    RwMemoryBlock block = {original, 100};
    RwStream *stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMAPPEND, &block);
    ASSERT_NE(stream, nullptr);

    ASSERT_EQ(RwStreamWrite(stream, "tail", 4), stream);
    // Four bytes do not fit behind the 100, and the block grows by the minimum step of 512.
    EXPECT_EQ(stream->variant.memory.size, 612u);

    RwMemoryBlock result = {nullptr, 0};
    ASSERT_TRUE(RwStreamClose(stream, &result));
    ASSERT_EQ(result.length, 104u);
    EXPECT_EQ(std::string((char *)result.start, 104), std::string(100, 'x') + "tail");
    RwFree(result.start);
}

TEST_F(StreamTest, EmptyWriteStreamHandsBackNothing) {
    RwStream *stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMWRITE, nullptr);
    ASSERT_NE(stream, nullptr);
    // Starts with a non-null pointer and a false length, so the test fails if closing leaves the
    // record untouched.
    RwMemoryBlock result = {(RwUInt8 *)&result, 99};
    ASSERT_TRUE(RwStreamClose(stream, &result));
    EXPECT_EQ(result.start, nullptr);
    EXPECT_EQ(result.length, 0u);
}

// The written block cannot be handed back without somewhere to put it; it
// must not be lost either (the leak check of the native suite sees it).
TEST_F(StreamTest, ClosingAWriteStreamWithoutABlockRecordFails) {
    RwStream *stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMWRITE, nullptr);
    ASSERT_NE(stream, nullptr);
    ASSERT_EQ(RwStreamWrite(stream, "data", 4), stream);
    EXPECT_FALSE(RwStreamClose(stream, nullptr));
    EXPECT_EQ(TakeError().errorCode, E_RW_NULLP);
}

TEST_F(StreamTest, FailedGrowthKeepsTheStreamUsable) {
    RwStream *stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMWRITE, nullptr);
    ASSERT_NE(stream, nullptr);
    {
        // The stream has no block until its first write, so this failure hits the very first
        // allocation, not a reallocation.
        FailingMemoryScope failFirst(1);
        EXPECT_EQ(RwStreamWrite(stream, "abc", 3), nullptr);
    }
    EXPECT_EQ(TakeError().errorCode, E_RW_NOMEM);
    const std::string big(512, 'q');
    // Leaves 12 bytes free in the 512-byte block, so the next 100 bytes force it to grow.
    ASSERT_EQ(RwStreamWrite(stream, big.data(), 500), stream);
    {
        FailingMemoryScope failFirst(1);
        EXPECT_EQ(RwStreamWrite(stream, big.data(), 100), nullptr);
    }
    EXPECT_EQ(TakeError().errorCode, E_RW_NOMEM);
    // The failed write changes neither size nor position, and the 500 bytes already written are
    // still there on closing.
    EXPECT_EQ(stream->variant.memory.size, 512u);
    EXPECT_EQ(stream->variant.memory.position, 500u);

    RwMemoryBlock result = {nullptr, 0};
    ASSERT_TRUE(RwStreamClose(stream, &result));
    EXPECT_EQ(std::string((char *)result.start, result.length), big.substr(0, 500));
    RwFree(result.start);
}

TEST_F(StreamTest, MemorySkip) {
    const std::string bytes(24, 'z');
    struct Case {
        const char *name;
        RwUInt32 before;  // bytes read first
        RwUInt32 offset;
        bool succeeds;
        // A skip that fails still moves the stream to the end, 24, and does not leave it where it
        // was.
        RwUInt32 after;  // position afterwards
    } cases[] = {
        {"nothing at the end", 24, 0, true, 24},
        {"to the end", 12, 12, true, 24},
        {"one past the end", 12, 13, false, 24},
        // A chunk length near 2^32 must not wrap round to a position behind
        // the current one.
        {"chunk length near 2^32", 12, 0xFFFFFFF4u, false, 24},
        {"largest offset", 1, 0xFFFFFFFFu, false, 24},
    };
    // Added in 32 bits, 12 + 0xFFFFFFF4 and 1 + 0xFFFFFFFF both give 0, which would look like a
    // valid position inside the block.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RwMemoryBlock block;
        RwStream *stream = openRead(bytes, block);
        ASSERT_NE(stream, nullptr);
        char buffer[24];
        ASSERT_EQ(RwStreamRead(stream, buffer, c.before), c.before);
        // Drops any error left by the preparing read, so that the code checked below belongs to
        // the skip.
        TakeError();
        EXPECT_EQ(RwStreamSkip(stream, c.offset) != nullptr, c.succeeds);
        EXPECT_EQ(stream->variant.memory.position, c.after);
        EXPECT_EQ(TakeError().errorCode, c.succeeds ? (RwInt32)E_RW_NOERROR : (RwInt32)E_RW_ENDOFSTREAM);
        RwStreamClose(stream, nullptr);
    }
}

TEST_F(StreamTest, ArgumentAndAccessErrors) {
    const std::string bytes = "abcd";
    RwMemoryBlock block;
    RwStream *reader = openRead(bytes, block);
    RwStream *writer = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMWRITE, nullptr);
    ASSERT_NE(reader, nullptr);
    ASSERT_NE(writer, nullptr);
    char buffer[4];
    DebugCapture capture;

    // Each function makes one call and returns true if the call gave its failure value. They all
    // share the one reader and the one writer, so a refused call must leave both streams as they
    // were.
    struct Case {
        const char *name;
        std::function<bool()> fails;
        RwInt32 code;
    } cases[] = {
        {"read of 0 bytes", [&] { return RwStreamRead(reader, buffer, 0) == 0; }, E_RW_BADPARAM},
        {"write of 0 bytes", [&] { return RwStreamWrite(writer, "x", 0) == nullptr; },
         E_RW_BADPARAM},
        {"read from a writer", [&] { return RwStreamRead(writer, buffer, 1) == 0; },
         E_RW_INVSTREAMACCESSTYPE},
        {"write to a reader", [&] { return RwStreamWrite(reader, "x", 1) == nullptr; },
         E_RW_INVSTREAMACCESSTYPE},
        {"skip on a writer", [&] { return RwStreamSkip(writer, 1) == nullptr; },
         E_RW_INVSTREAMACCESSTYPE},
        {"read without a stream", [&] { return RwStreamRead(nullptr, buffer, 1) == 0; },
         E_RW_NULLP},
        {"read without a buffer", [&] { return RwStreamRead(reader, nullptr, 1) == 0; },
         E_RW_NULLP},
        {"write without a buffer", [&] { return RwStreamWrite(writer, nullptr, 1) == nullptr; },
         E_RW_NULLP},
        {"skip without a stream", [&] { return RwStreamSkip(nullptr, 1) == nullptr; },
         E_RW_NULLP},
        {"close without a stream", [&] { return !RwStreamClose(nullptr, nullptr); }, E_RW_NULLP},
        {"file without a handle",
         [&] { return RwStreamOpen(rwSTREAMFILE, rwSTREAMREAD, nullptr) == nullptr; },
         E_RW_NULLP},
        {"memory read without a block",
         [&] { return RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, nullptr) == nullptr; },
         E_RW_NULLP},
        {"memory with a bad access",
         [&] { return RwStreamOpen(rwSTREAMMEMORY, (RwStreamAccessType)4, &block) == nullptr; },
         E_RW_INVSTREAMACCESSTYPE},
        {"unknown type", [&] { return RwStreamOpen((RwStreamType)7, rwSTREAMREAD, &block) == nullptr; },
         E_RW_INVSTREAMTYPE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The call has to run before TakeError, which then picks up the code of this case.
        EXPECT_TRUE(c.fails());
        EXPECT_EQ(TakeError().errorCode, c.code);
    }
    EXPECT_TRUE(capture.Contains(rwDEBUGERROR, "Invalid length passed"));
    // None of the refused reads moved the reader, and closing the writer below shows that none of
    // the refused writes stored anything.
    EXPECT_EQ(reader->variant.memory.position, 0u);
    RwStreamClose(reader, nullptr);
    RwMemoryBlock result;
    ASSERT_TRUE(RwStreamClose(writer, &result));
    EXPECT_EQ(result.start, nullptr);
}

// A block with a length but no bytes would be read from, or grown, at
// address 0.
TEST_F(StreamTest, MemoryBlockWithoutStartIsRefused) {
    RwMemoryBlock block = {nullptr, 16};
    EXPECT_EQ(RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &block), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_NULLP);
    EXPECT_EQ(RwStreamOpen(rwSTREAMMEMORY, rwSTREAMAPPEND, &block), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_NULLP);
}

// Readers ask how much is left before they allocate for a stored size:
// memory blocks and files answer alike, the question moves nothing, and
// sizes past what a seek's offset can carry in one step are answered too.
TEST_F(StreamTest, BytesLeftAreKnownOnEveryKind) {
    for (kztest::StreamKind kind : kztest::kStreamKinds) {
        SCOPED_TRACE(kztest::StreamKindName(kind));
        kztest::KindReader in(kind, "0123456789");
        RwStream *stream = in.Stream();
        ASSERT_NE(stream, nullptr);
        // Set up after the stream is open, so the recorded seeks come from the questions and reads
        // below.
        FileTrace trace(true);
        EXPECT_TRUE(_rwStreamHasBytes(stream, 0));
        EXPECT_TRUE(_rwStreamHasBytes(stream, 10));
        EXPECT_FALSE(_rwStreamHasBytes(stream, 11));
        char buffer[8] = {};
        ASSERT_EQ(RwStreamRead(stream, buffer, 4), 4u);
        EXPECT_EQ(std::string(buffer, 4), "0123");
        EXPECT_TRUE(_rwStreamHasBytes(stream, 6));
        EXPECT_FALSE(_rwStreamHasBytes(stream, 7));
        EXPECT_FALSE(_rwStreamHasBytes(stream, 0xFFFFFFFFu));
        // Cut to 32 bits this size would be 0, and a question about 0 bytes is answered with true.
        EXPECT_FALSE(_rwStreamHasBytes(stream, 0x100000000ull));
        // Each step must fit a signed 32-bit offset in either direction. Negative offsets are
        // allowed here, since a question may go to the end and return.
        for (long offset : trace.seeks) {
            EXPECT_LE(offset, 0x7FFFFFFFL);
            EXPECT_GE(offset, -0x7FFFFFFFL);
        }
        // A false answer is a normal result and sets no error.
        EXPECT_EQ(TakeError().errorCode, E_RW_NOERROR);
        // Reading goes on at the fifth byte, which shows that the questions in between left the
        // position alone.
        ASSERT_EQ(RwStreamRead(stream, buffer, 6), 6u);
        EXPECT_EQ(std::string(buffer, 6), "456789");
        EXPECT_TRUE(_rwStreamHasBytes(stream, 0));
        EXPECT_FALSE(_rwStreamHasBytes(stream, 1));
    }
    RwStream *out = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMWRITE, nullptr);
    ASSERT_NE(out, nullptr);
    // A stream open for writing has nothing left to read.
    EXPECT_FALSE(_rwStreamHasBytes(out, 1));
    RwMemoryBlock written = {nullptr, 0};
    EXPECT_TRUE(RwStreamClose(out, &written));
}

// Starts the engine with only the error module registered, so the stream functions find no module
// of their own. The error module is needed for the code to be readable at all.
TEST(StreamModuleClosed, EveryOperationRefuses) {
    kztest::TestEngine engine;
    ASSERT_TRUE(kztest::CoreInit());
    ASSERT_GE(engine.RegisterErrorModule(), 0);
    ASSERT_TRUE(engine.Start());
    RwMemoryBlock block = {nullptr, 0};
    char buffer[1];
    EXPECT_EQ(RwStreamOpen(rwSTREAMMEMORY, rwSTREAMWRITE, &block), nullptr);
    EXPECT_EQ(RwStreamRead(nullptr, buffer, 1), 0u);
    EXPECT_EQ(RwStreamWrite(nullptr, buffer, 1), nullptr);
    EXPECT_EQ(RwStreamSkip(nullptr, 1), nullptr);
    EXPECT_FALSE(RwStreamClose(nullptr, nullptr));
    RwError error;
    RwErrorGet(&error);
    // Most of the calls pass a null stream, yet the code read is the one for the module that is
    // not open, not E_RW_NULLP.
    EXPECT_EQ(error.errorCode, E_RW_PLUGINNOTINIT);
    engine.Stop();
    kztest::CoreShutdown();
}

// ---- File streams ---------------------------------------------------------

class FileStreamTest : public StreamTest {
protected:
    // Valid only between SetUp and TearDown, which create and delete the files.
    MemoryFiles &Files() { return *files_; }
    void SetUp() override {
        StreamTest::SetUp();
        // Messages go to the capture, so that no log file is opened among
        // the files the tests count.
        capture_ = new DebugCapture();
        files_ = new MemoryFiles();
    }
    void TearDown() override {
        // Undoes SetUp in reverse: the files go first, then the capture, and the base fixture
        // last.
        delete files_;
        delete capture_;
        StreamTest::TearDown();
    }

private:
    DebugCapture *capture_ = nullptr;
    MemoryFiles *files_ = nullptr;
};

TEST_F(FileStreamTest, NamedFileRoundTrip) {
    RwStream *out = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMWRITE, "court.dat");
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(RwStreamWrite(out, "0123456789", 10), out);
    ASSERT_TRUE(RwStreamClose(out, nullptr));
    // Appending must keep the ten bytes already in the file; opening it for writing again would
    // start it afresh.
    RwStream *more = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMAPPEND, "court.dat");
    ASSERT_NE(more, nullptr);
    ASSERT_EQ(RwStreamWrite(more, "ab", 2), more);
    ASSERT_TRUE(RwStreamClose(more, nullptr));
    EXPECT_EQ(Files().Get("court.dat"), "0123456789ab");

    RwStream *in = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMREAD, "court.dat");
    ASSERT_NE(in, nullptr);
    char buffer[8] = {};
    ASSERT_EQ(RwStreamSkip(in, 3), in);
    EXPECT_EQ(RwStreamRead(in, buffer, 4), 4u);
    EXPECT_EQ(std::string(buffer, 4), "3456");
    // After skipping 3 and reading 4 the position is 7 of 12, so a request for 8 bytes gets the
    // last 5.
    EXPECT_EQ(RwStreamRead(in, buffer, 8), 5u);
    EXPECT_EQ(TakeError().errorCode, E_RW_ENDOFSTREAM);
    EXPECT_TRUE(RwStreamClose(in, nullptr));
    EXPECT_EQ(Files().OpenHandles(), 0);
}

TEST_F(FileStreamTest, SkipPastTheEndIsSeenByTheNextRead) {
    Files().Put("short.dat", "abc");
    RwStream *in = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMREAD, "short.dat");
    ASSERT_NE(in, nullptr);
    // Unlike a memory stream, a file stream accepts a skip past its end without an error. Code
    // that skips over a chunk in a file learns that it was cut short only from the next read.
    EXPECT_EQ(RwStreamSkip(in, 100), in);
    EXPECT_EQ(TakeError().errorCode, E_RW_NOERROR);
    char buffer[4];
    EXPECT_EQ(RwStreamRead(in, buffer, 4), 0u);
    EXPECT_EQ(TakeError().errorCode, E_RW_ENDOFSTREAM);
    RwStreamClose(in, nullptr);
}

TEST_F(FileStreamTest, OpenByNameErrors) {
    DebugCapture capture;
    EXPECT_EQ(RwStreamOpen(rwSTREAMFILENAME, (RwStreamAccessType)4, "any.dat"), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_INVSTREAMACCESSTYPE);
    // Two messages come from one failed open: the bad access type first, then the file that could
    // not be opened. The error code stays that of the first cause.
    ASSERT_EQ(capture.Count(rwDEBUGERROR), 2u);
    EXPECT_NE(capture.Messages()[0].text.find("Invalid stream access type."), std::string::npos);
    EXPECT_NE(capture.Messages()[1].text.find("Error opening the file any.dat"),
              std::string::npos);

    // Forgets the two messages above, so that the count below covers just the next two opens.
    capture.Clear();
    EXPECT_EQ(RwStreamOpen(rwSTREAMFILENAME, rwSTREAMREAD, nullptr), nullptr);
    EXPECT_EQ(RwStreamOpen(rwSTREAMFILENAME, rwSTREAMREAD, "missing.dat"), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_BADOPEN);
    EXPECT_EQ(capture.Count(rwDEBUGERROR), 1u);  // the missing file only
}

TEST_F(FileStreamTest, ClosingAHandleStreamClosesTheHandle) {
    Files().Put("handle.dat", "x");
    // Opened through the engine's file interface, as the stream will use the same interface to
    // close it.
    void *file = RWSRCGLOBAL(fileInterface).rwfopen("handle.dat", "rb");
    ASSERT_NE(file, nullptr);
    RwStream *stream = RwStreamOpen(rwSTREAMFILE, rwSTREAMREAD, file);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(Files().OpenHandles(), 1);
    // The stream owns the handle from the moment it is opened, so the caller must not close it
    // again.
    EXPECT_TRUE(RwStreamClose(stream, nullptr));
    EXPECT_EQ(Files().OpenHandles(), 0);
}

TEST_F(FileStreamTest, ShortWriteFails) {
    RwStream *out = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMWRITE, "w.dat");
    ASSERT_NE(out, nullptr);
    // Armed after the open, so that the failure meets the write of \"abc\". The stream still has
    // to be closed afterwards.
    Files().FailWriteAt(1);
    EXPECT_EQ(RwStreamWrite(out, "abc", 3), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_WRITE);
    RwStreamClose(out, nullptr);
}

TEST_F(FileStreamTest, LongSkipsNeverSeekBackwards) {
    Files().Put("big.dat", std::string(64, 'b'));
    FileTrace narrow(true);
    RwStream *in = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMREAD, "big.dat");
    ASSERT_NE(in, nullptr);
    // Where positions past 2^31 cannot be reached the seek itself fails;
    // either way nothing may move backwards.
    bool skipped = RwStreamSkip(in, 0xFFFFFFF4u) == in;
    long long total = 0;
    // As a signed 32-bit offset 0xFFFFFFF4 would be -12, a step backwards, so every single step
    // has to be positive.
    for (long offset : narrow.seeks) {
        EXPECT_GT(offset, 0);
        total += offset;
    }
    // The steps add up to the whole distance only if each was possible; after a failed seek the
    // sum says nothing about the skip.
    if (skipped) {
        EXPECT_EQ(total, 0xFFFFFFF4ll);
    }
    // One step carries at most 2147483647 bytes, and two of them cover the 4294967284 asked for.
    // The count is the same when the second seek fails, as the attempt is recorded too.
    EXPECT_EQ(narrow.seeks.size(), 2u);
    char buffer[1];
    // Whether or not the skip succeeded, the stream is now far behind the file's 64 bytes and has
    // nothing to read.
    EXPECT_EQ(RwStreamRead(in, buffer, 1), 0u);
    RwStreamClose(in, nullptr);
}

}  // namespace
