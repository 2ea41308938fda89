// Chunk headers, the chunk search and the stored form of integer and real
// arrays.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "coretest.h"
#include "streamtest.h"

namespace {

using kztest::Chunk;
using kztest::ChunkHeader;
using kztest::MemoryFiles;
using kztest::FileTrace;
using kztest::StoredWord;
using kztest::StreamTest;

// Writes and reads chunk headers and integer and real arrays through memory streams and an
// in-memory file system, and checks the bytes, the stream position and the error left behind.
// Reader wraps a string of bytes as a read stream and Written closes a write stream and gives back
// its contents, so most cases build their input as a string and compare output as one. The block
// Reader fills is a member and is overwritten by the next call, so each stream is closed before
// another is opened. Cases on splitting and seeking use MemoryFiles with a FileTrace that records
// the calls made.
class ChunkTest : public StreamTest {
protected:
    // A read stream over `bytes`, which must outlive it.
    RwStream *Reader(const std::string &bytes) {
        block_ = {(RwUInt8 *)bytes.data(), (RwUInt32)bytes.size()};
        return RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &block_);
    }
    // Closes a write stream and returns what it holds.
    std::string Written(RwStream *stream) {
        RwMemoryBlock result = {nullptr, 0};
        EXPECT_TRUE(RwStreamClose(stream, &result));
        std::string bytes((const char *)result.start, result.length);
        // Closing with a result block hands the buffer to the caller, so it is freed here, once
        // its bytes have been copied into the string.
        if (result.start != nullptr) RwFree(result.start);
        return bytes;
    }

private:
    RwMemoryBlock block_ = {nullptr, 0};
};

TEST_F(ChunkTest, HeaderIsStoredLittleEndian) {
    RwStream *out = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMWRITE, nullptr);
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(rwStreamWriteVersionedChunkHeader(out, rwCHUNK_CLUMP, 0x01020304u, 0x301), out);
    // A header is three 32-bit words: type, body length and version, low byte first. The explicit
    // length of 12 is needed because the string holds zero bytes and would otherwise end after the
    // first one.
    EXPECT_EQ(Written(out), std::string("\x10\0\0\0\x04\x03\x02\x01\x01\x03\0\0", 12));

    EXPECT_EQ(rwStreamWriteVersionedChunkHeader(nullptr, 1, 0, 0x301), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_NULLP);
}

TEST_F(ChunkTest, HeaderFieldsAreOptional) {
    const std::string bytes = ChunkHeader(rwCHUNK_WORLD, 77, 0x302);
    RwStream *in = Reader(bytes);
    ASSERT_NE(in, nullptr);
    RwUInt32 length = 0;
    // A null output pointer means that field is not wanted; the whole 12-byte header is still
    // consumed.
    ASSERT_TRUE(rwStreamReadChunkHeader(in, nullptr, &length, nullptr));
    EXPECT_EQ(length, 77u);
    RwStreamClose(in, nullptr);
}

TEST_F(ChunkTest, DataEndingInsideAHeader) {
    // Eleven of the twelve bytes, so the type and length words are complete and just the version
    // is cut short. Even then nothing may be handed out.
    const std::string bytes = ChunkHeader(rwCHUNK_CLUMP, 0).substr(0, 11);
    for (bool search : {false, true}) {
        RwStream *in = Reader(bytes);
        ASSERT_NE(in, nullptr);
        // Marker values, so that a partial result written before the failure would show. The
        // search takes no type pointer, so in that turn only length is a real check.
        RwUInt32 type = 0xAA, length = 0xBB;
        RwBool found = search ? RwStreamFindChunk(in, rwCHUNK_CLUMP, &length, nullptr)
                              : rwStreamReadChunkHeader(in, &type, &length, nullptr);
        EXPECT_FALSE(found);
        EXPECT_EQ(type, 0xAAu);
        EXPECT_EQ(length, 0xBBu);
        EXPECT_EQ(TakeError().errorCode, E_RW_ENDOFSTREAM);
        RwStreamClose(in, nullptr);
    }
}

TEST_F(ChunkTest, SearchSkipsOtherChunksWhole) {
    // The dictionary's body holds a clump header of its own, which the
    // search must not look at.
    const std::string dictionaryBody = ChunkHeader(rwCHUNK_CLUMP, 5, 0x300) + std::string(28, 'd');
    const std::string bytes = Chunk(rwCHUNK_TEXDICTIONARY, dictionaryBody) +
                              Chunk(rwCHUNK_CLUMP, std::string(20, 'c'), 0x302);
    ASSERT_EQ(dictionaryBody.size(), 40u);
    RwStream *in = Reader(bytes);
    ASSERT_NE(in, nullptr);
    RwUInt32 length = 0, version = 0;
    ASSERT_TRUE(RwStreamFindChunk(in, rwCHUNK_CLUMP, &length, &version));
    EXPECT_EQ(length, 20u);
    EXPECT_EQ(version, 0x302u);  // found whatever its version; readers judge it
    // The stream stops at the start of the found chunk's body: 12 + 40 bytes for the dictionary
    // and 12 for the clump's own header, 64 in all. A reader can go straight on with the body.
    EXPECT_EQ(in->variant.memory.position, 12u + 40u + 12u);
    EXPECT_FALSE(rwChunkVersionAccepted(version));
    EXPECT_TRUE(rwChunkVersionAccepted(0x301));
    EXPECT_FALSE(rwChunkVersionAccepted(0x300));
    RwStreamClose(in, nullptr);
}

TEST_F(ChunkTest, SearchFailsWhenABodyRunsPastTheEnd) {
    struct Case {
        const char *name;
        RwUInt32 length;
    } cases[] = {
        {"just past the end", 9},
        // Near 2^32 the skip would wrap round to the header again and the
        // search would never end.
        {"wrapping back to the header", 0xFFFFFFF4u},
        {"wrapping into the header", 0xFFFFFFF8u},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = ChunkHeader(rwCHUNK_STRUCT, c.length) + std::string(8, 's');
        RwStream *in = Reader(bytes);
        ASSERT_NE(in, nullptr);
        EXPECT_FALSE(RwStreamFindChunk(in, rwCHUNK_CLUMP, nullptr, nullptr));
        // A failed search leaves the stream at its end, 20 bytes in, not where it began; a caller
        // that wants to try again has to reposition it.
        EXPECT_EQ(in->variant.memory.position, bytes.size());
        EXPECT_EQ(TakeError().errorCode, E_RW_ENDOFSTREAM);
        RwStreamClose(in, nullptr);
    }
    EXPECT_FALSE(RwStreamFindChunk(nullptr, rwCHUNK_CLUMP, nullptr, nullptr));
    EXPECT_EQ(TakeError().errorCode, E_RW_NULLP);
}

TEST_F(ChunkTest, ArraysAreStoredLittleEndian) {
    const RwInt32 ints[] = {1, -2, 0x01020304};
    const RwReal reals[] = {1.0f, -0.5f};
    RwStream *out = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMWRITE, nullptr);
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(RwStreamWriteInt(out, ints, sizeof ints), out);
    ASSERT_EQ(RwStreamWriteReal(out, reals, sizeof reals), out);
    // Writing 0 bytes succeeds and adds nothing, which the comparison of exactly five words below
    // confirms.
    ASSERT_EQ(RwStreamWriteInt(out, ints, 0), out);
    const std::string bytes = Written(out);
    // The words are the two's complement and IEEE 754 bit patterns: -2 is 0xFFFFFFFE, 1.0 is
    // 0x3F800000 and -0.5 is 0xBF000000.
    EXPECT_EQ(bytes, StoredWord(1) + StoredWord(0xFFFFFFFEu) + StoredWord(0x01020304u) +
                         StoredWord(0x3F800000u) + StoredWord(0xBF000000u));

    RwStream *in = Reader(bytes);
    ASSERT_NE(in, nullptr);
    RwInt32 intsBack[3] = {};
    RwReal realsBack[2] = {};
    ASSERT_EQ(RwStreamReadInt(in, intsBack, sizeof intsBack), in);
    ASSERT_EQ(RwStreamReadReal(in, realsBack, sizeof realsBack), in);
    EXPECT_EQ(std::memcmp(intsBack, ints, sizeof ints), 0);
    EXPECT_EQ(realsBack[0], 1.0f);
    EXPECT_EQ(realsBack[1], -0.5f);
    EXPECT_EQ(RwStreamReadInt(in, intsBack, 4), nullptr);  // nothing left
    EXPECT_EQ(TakeError().errorCode, E_RW_ENDOFSTREAM);
    RwStreamClose(in, nullptr);
}

// An empty array is read without asking the stream, which would refuse a
// read of 0 bytes and leave an error in front of the next real one.
TEST_F(ChunkTest, EmptyArrayReadLeavesNoError) {
    const std::string bytes = StoredWord(5);
    RwStream *in = Reader(bytes);
    ASSERT_NE(in, nullptr);
    RwReal reals[1];
    RwInt32 ints[2];
    EXPECT_EQ(RwStreamReadReal(in, reals, 0), in);
    EXPECT_EQ(RwStreamReadInt(in, ints, 0), in);
    EXPECT_EQ(in->variant.memory.position, 0u);
    // Eight bytes are asked for and four are there. This is the first call in the test that may
    // set an error, so the code read next must be its own.
    EXPECT_EQ(RwStreamReadInt(in, ints, 8), nullptr);  // the real error
    RwError error;
    RwErrorGet(&error);
    EXPECT_EQ(error.errorCode, E_RW_ENDOFSTREAM);
    RwStreamClose(in, nullptr);
}

TEST_F(ChunkTest, NullArguments) {
    RwInt32 word = 0;
    RwStream *out = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMWRITE, nullptr);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(RwStreamWriteInt(out, nullptr, 4), nullptr);
    EXPECT_EQ(RwStreamWriteReal(nullptr, (RwReal *)&word, 4), nullptr);
    EXPECT_EQ(RwStreamReadInt(nullptr, &word, 4), nullptr);
    EXPECT_EQ(RwStreamReadReal(out, nullptr, 4), nullptr);
    EXPECT_EQ(RwMemLittleEndian(nullptr, 4), nullptr);
    EXPECT_EQ(RwMemNative(nullptr, 4), nullptr);
    EXPECT_EQ(RwMemRealToFloat32(nullptr, 4), nullptr);
    EXPECT_EQ(RwMemFloat32ToReal(nullptr, 4), nullptr);
    // The conversions work in place and return the pointer they were given. This valid call also
    // has to leave the earlier null error standing for the check that follows.
    EXPECT_EQ(RwMemNative(&word, 4), &word);
    // One check serves for the whole run of null calls; it does not tell which of them set the
    // error.
    EXPECT_EQ(TakeError().errorCode, E_RW_NULLP);
    // Called for its clean-up: it closes the stream and frees the buffer.
    Written(out);
}

TEST_F(ChunkTest, LongArraysAreWrittenIn256BytePieces) {
    MemoryFiles files;
    std::vector<RwInt32> ints(250);
    for (size_t i = 0; i < ints.size(); ++i) ints[i] = (RwInt32)(i * 0x01010101u);
    // The writer must do its conversion in a buffer of its own, since the caller's array is const.
    // This copy shows later that the array was left alone.
    const std::vector<RwInt32> before = ints;
    {
        FileTrace trace(false);
        RwStream *out = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMWRITE, "ints.dat");
        ASSERT_NE(out, nullptr);
        ASSERT_EQ(RwStreamWriteInt(out, ints.data(), 1000), out);
        ASSERT_TRUE(RwStreamClose(out, nullptr));
        // 1000 bytes are three full pieces of 256 and a rest of 232. The trace is read inside this
        // block because it ends with it.
        EXPECT_EQ(trace.writes, (std::vector<size_t>{256, 256, 256, 232}));
    }
    EXPECT_EQ(ints, before);
    const std::string stored = files.Get("ints.dat");
    ASSERT_EQ(stored.size(), 1000u);
    // Word 249 starts at byte 249 * 4 = 996, so the final, shorter piece was taken from the right
    // place in the array.
    EXPECT_EQ(stored.substr(996), StoredWord((RwUInt32)ints[249]));
}

TEST_F(ChunkTest, FailedPieceStopsTheArrayWrite) {
    MemoryFiles files;
    RwInt32 ints[100] = {};
    RwStream *out = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMWRITE, "ints.dat");
    ASSERT_NE(out, nullptr);
    // The 400 bytes go out as 256 and 144, and the second write is the one made to fail. The first
    // piece stays in the file, so a failed array write can leave part of its data behind.
    files.FailWriteAt(2);
    EXPECT_EQ(RwStreamWriteInt(out, ints, sizeof ints), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_WRITE);
    RwStreamClose(out, nullptr);
    EXPECT_EQ(files.Get("ints.dat").size(), 256u);
}

// The same crafted chunk over a file whose seek takes a 32-bit offset: the
// search must end instead of seeking back to the header for ever.
TEST_F(ChunkTest, SearchInACraftedFileEnds) {
    MemoryFiles files;
    files.Put("crafted.dff", ChunkHeader(rwCHUNK_STRUCT, 0xFFFFFFF4u) + std::string(8, 's'));
    // As a signed 32-bit offset 0xFFFFFFF4 is -12, exactly the size of the header just read, so a
    // seek by that value would return to its start.
    FileTrace narrow(true);
    RwStream *in = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMREAD, "crafted.dff");
    ASSERT_NE(in, nullptr);
    EXPECT_FALSE(RwStreamFindChunk(in, rwCHUNK_CLUMP, nullptr, nullptr));
    // Forward steps only (a file interface that cannot reach 2^31 refuses
    // the first one).
    EXPECT_GE(narrow.seeks.size(), 1u);
    // Two steps are enough for any 32-bit length here: each can cover up to 2^31 - 1, and twice
    // that is 4294967294, more than the 4294967284 asked for.
    EXPECT_LE(narrow.seeks.size(), 2u);
    for (long offset : narrow.seeks) EXPECT_GT(offset, 0);
    RwStreamClose(in, nullptr);
}

}  // namespace
