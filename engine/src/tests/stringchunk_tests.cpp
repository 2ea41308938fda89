// String chunks: stored names, their sizes, and readers that take every
// length from the data.
#include <gtest/gtest.h>

#include <string>

#include "chunkio.h"
#include "rwstringchunk.h"

namespace {

using kztest::Chunk;
using kztest::ChunkHeader;
using kztest::MemoryReader;
using kztest::MemoryWriter;

// Cases build chunk bytes by hand with Chunk and ChunkHeader, then feed them to the string
// functions through a MemoryReader, or compare them with what a MemoryWriter collected.
class StringChunkTest : public kztest::ChunkStreamTest {
protected:
    // The string read from `bytes`, or "<null>".
    std::string ReadString(const std::string &bytes) {
        MemoryReader in(bytes);
        RwChar *text = rwStringStreamFindAndRead(in.Stream());
        if (text == nullptr) return "<null>";
        std::string result = text;
        // The text is copied into result first, because this call ends the life of the buffer the
        // reader returned.
        rwStringDestroy(text);
        return result;
    }
};

// A body is the characters plus one zero, rounded up to a multiple of four: "abc" needs 3 + 1 = 4
// bytes, while "abcd" needs 5 and so takes 8.
TEST_F(StringChunkTest, BodiesArePaddedToWholeWords) {
    struct Case {
        const RwChar *text;
        std::string body;
    };
    // The explicit lengths keep the zeros, since a std::string built from a bare literal stops at
    // the first one.
    const Case cases[] = {
        {"abc", std::string("abc\0", 4)},
        {"abcd", std::string("abcd\0\0\0\0", 8)},
        {"", std::string(4, '\0')},
        {nullptr, std::string(4, '\0')},
        {"wood", std::string("wood\0\0\0\0", 8)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(null)");
        EXPECT_EQ(rwStringStreamGetSize(c.text), (RwInt32)c.body.size());
        MemoryWriter out;
        EXPECT_NE(rwStringStreamWrite(c.text, out.Stream()), nullptr);
        const std::string bytes = out.Bytes();
        EXPECT_EQ(bytes, Chunk(rwCHUNK_STRING, c.body));
        // Null is written like an empty string, so it reads back as "" and the two cannot be told
        // apart afterwards.
        EXPECT_EQ(ReadString(bytes), c.text ? c.text : "");
    }
}

TEST_F(StringChunkTest, ReadersFindStringsOfEitherKind) {
    struct Case {
        const char *name;
        std::string bytes;
        std::string expected;
    };
    // The reader skips chunks of other types, ends the text at the first zero and copes with a
    // body that has none. Three bytes of 16-bit text hold one whole character, so the leftover "B"
    // byte is dropped.
    const Case cases[] = {
        {"other chunk first", Chunk(rwCHUNK_STRUCT, "xxxx") + Chunk(rwCHUNK_STRING, "hi\0\0"),
         "hi"},
        {"16-bit characters", Chunk(rwCHUNK_UNICODESTRING, std::string("A\0B\0\0\0", 6)), "AB"},
        {"16-bit, odd length", Chunk(rwCHUNK_UNICODESTRING, std::string("A\0B", 3)), "A"},
        {"no zero in the body", Chunk(rwCHUNK_STRING, "wall"), "wall"},
        {"empty body", Chunk(rwCHUNK_STRING, ""), ""},
        {"empty 16-bit body", Chunk(rwCHUNK_UNICODESTRING, ""), ""},
        {"zero inside the padding", Chunk(rwCHUNK_STRING, std::string("ab\0z", 4)), "ab"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReadString(c.bytes), c.expected);
    }
}

TEST_F(StringChunkTest, DamagedChunksAreRefused) {
    struct Case {
        const char *name;
        std::string bytes;
        RwInt32 error;
    };
    // A string chunk that is too long is a read error, but a skipped chunk that runs past the data
    // counts as the end of the stream, just as if no string chunk had been found.
    const Case cases[] = {
        // A 12-byte chunk that asks for 4 GB.
        {"length beyond the data", ChunkHeader(rwCHUNK_STRING, 0xFFFFFFFFu), E_RW_READ},
        {"16-bit length beyond the data", ChunkHeader(rwCHUNK_UNICODESTRING, 0x80000000u),
         E_RW_READ},
        {"length above the cap", Chunk(rwCHUNK_STRING, std::string(0x10004, 'a')), E_RW_READ},
        {"other version", Chunk(rwCHUNK_STRING, "abc", 0x302), E_RW_BADVERSION},
        {"other version on a skipped chunk",
         Chunk(rwCHUNK_STRUCT, "", 0x300) + Chunk(rwCHUNK_STRING, "abc"), E_RW_BADVERSION},
        {"no string chunk", Chunk(rwCHUNK_STRUCT, "abcd"), E_RW_ENDOFSTREAM},
        {"skipped chunk beyond the data", ChunkHeader(rwCHUNK_STRUCT, 100), E_RW_ENDOFSTREAM},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MemoryReader in(c.bytes);
        // Zero makes no allocation fail and restarts the count, so the check below proves that the
        // chunk was refused before any memory was requested for its claimed length.
        kztest::FailingMemoryScope counting(0);
        EXPECT_EQ(rwStringStreamFindAndRead(in.Stream()), nullptr);
        EXPECT_EQ(TakeError().errorCode, c.error);
        EXPECT_EQ(kztest::FailingMemory::Allocations(), 0);
    }
    // At the cap itself the string is read.
    EXPECT_EQ(ReadString(Chunk(rwCHUNK_STRING, std::string(0x10000, 'a'))).size(), 0x10000u);
}

TEST_F(StringChunkTest, AllocationAndWriteFailures) {
    for (RwUInt32 type : {rwCHUNK_STRING, rwCHUNK_UNICODESTRING}) {
        const std::string bytes = Chunk(type, std::string("A\0B\0", 4));
        MemoryReader in(bytes);
        // The 16-bit reader is failed on its second allocation, which covers the path where one
        // block is already held when memory runs out.
        kztest::FailingMemoryScope failing(type == rwCHUNK_STRING ? 1 : 2);
        EXPECT_EQ(rwStringStreamFindAndRead(in.Stream()), nullptr);
        EXPECT_EQ(TakeError().errorCode, E_RW_NOMEM);
    }
    MemoryWriter out;
    // Declared after the writer, so the count starts once the writer exists and the memory table
    // is restored before the writer goes.
    kztest::FailingMemoryScope failing(1);
    EXPECT_EQ(rwStringStreamWrite("abc", out.Stream()), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_NOMEM);
}

}  // namespace
