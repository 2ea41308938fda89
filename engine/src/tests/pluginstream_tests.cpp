// Plugin data in streams: the extension chunk written after an object and
// handed back to the plugins when the object is read.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "chunkio.h"
#include "rwpluginstream.h"

namespace {

using kztest::Chunk;
using kztest::ChunkHeader;
using kztest::MemoryReader;
using kztest::MemoryWriter;
using kztest::StoredWord;

// Writes plugin data into an extension chunk and reads it back through the plugins' stream
// callbacks. The fixture registers five plugins that differ in what they have to write. Data goes
// from the object's blocks through writeBlock into sub-chunks, and readBlock logs each one it
// receives before copying it into the object. The callbacks cannot see the fixture, so they share
// a log and a failure switch that are reset before each test. Many tests build their bytes by hand
// and end them with another chunk, to show that reading stops where the extension ends.
const RwInt32 kBaseSize = 16;
const RwInt32 kData = 0x100;      // keeps its 8 bytes
const RwInt32 kEmpty = 0x101;     // size 0: writes nothing
const RwInt32 kNegative = 0x102;  // size below 0: writes nothing
const RwInt32 kNoWriter = 0x103;  // a size but no writer
const RwInt32 kTail = 0x104;      // 4 bytes, written after kData

// One call of a reader: the plugin it stands for, the length it was told and the bytes it took
// from the stream.
struct ReadCall {
    RwInt32 pluginID;
    RwInt32 length;
    std::string body;
};
std::vector<ReadCall> readCalls;
// Makes readers fail after they have consumed, logged and copied their bytes, so a failed read
// still leaves its traces.
bool failReads = false;

// Answers with a fixed size. The value sits in the template arguments because nothing passed to
// the callback could carry it.
template <RwInt32 ID, RwInt32 SIZE>
RwInt32 sizeOf(const void *, RwInt32, RwInt32) {
    return SIZE;
}

// Writes straight from the plugin's block. The length is the size callback's answer, so that must
// not exceed the registered block.
RwStream *writeBlock(RwStream *stream, RwInt32 length, const void *object, RwInt32 offset,
                     RwInt32) {
    return RwStreamWrite(stream, (const RwUInt8 *)object + offset, (RwUInt32)length);
}

// The callback is not told which plugin it serves, so the id is built into the function and each
// plugin gets its own instance.
template <RwInt32 ID>
RwStream *readBlock(RwStream *stream, RwInt32 length, void *object, RwInt32 offset,
                    RwInt32 size) {
    std::string body((size_t)length, '\0');
    // An empty sub-chunk is logged without touching the stream, and a short read fails before
    // anything is logged.
    if (length > 0 && RwStreamRead(stream, body.data(), (RwUInt32)length) != (RwUInt32)length) {
        return nullptr;
    }
    readCalls.push_back({ID, length, body});
    // Copies the smaller of the two sizes, so a sub-chunk longer than the block cannot spill into
    // the trailing guard. A body of 8 bytes for a block of 4 stores the first 4.
    std::memcpy((RwUInt8 *)object + offset, body.data(), (size_t)(length < size ? length : size));
    return failReads ? nullptr : stream;
}

class PluginStreamTest : public kztest::ChunkStreamTest {
protected:
    void RegisterModules(kztest::TestEngine &engine) override {
        ChunkStreamTest::RegisterModules(engine);
        readCalls.clear();
        failReads = false;
        // These four get 8 bytes of memory each, whatever their size callbacks will say: the room
        // in the object and the length in the stream are set separately.
        for (RwInt32 id : {kData, kEmpty, kNegative, kNoWriter}) {
            ASSERT_GE(rwPluginRegistryAddPlugin(&registry_, 8, id, nullptr, nullptr, nullptr), 0);
        }
        ASSERT_GE(rwPluginRegistryAddPlugin(&registry_, 4, kTail, nullptr, nullptr, nullptr), 0);
        // Stream callbacks can be attached only to a plugin that is already in the registry, so
        // they come after the blocks.
        rwPluginRegistryAddPluginStream(&registry_, kData, readBlock<kData>, writeBlock,
                                        sizeOf<kData, 8>);
        rwPluginRegistryAddPluginStream(&registry_, kEmpty, readBlock<kEmpty>, writeBlock,
                                        sizeOf<kEmpty, 0>);
        rwPluginRegistryAddPluginStream(&registry_, kNegative, readBlock<kNegative>, writeBlock,
                                        sizeOf<kNegative, -5>);
        rwPluginRegistryAddPluginStream(&registry_, kNoWriter, readBlock<kNoWriter>, nullptr,
                                        sizeOf<kNoWriter, 4>);
        rwPluginRegistryAddPluginStream(&registry_, kTail, readBlock<kTail>, writeBlock,
                                        sizeOf<kTail, 4>);
    }
    void SetUp() override {
        ChunkStreamTest::SetUp();
        // Sized once the plugins are registered, since the total includes their blocks and guards.
        object_.assign((size_t)registry_.totalSize, 0);
        ASSERT_NE(rwPluginRegistryInitObject(&registry_, object_.data()), nullptr);
    }
    // The id must be registered: the -1 for an unknown one would give a pointer before the object.
    RwUInt8 *Block(RwInt32 id) {
        return object_.data() + rwPluginRegistryGetPluginOffset(&registry_, id);
    }
    // An extension chunk of `version` holding `body`, then a marker chunk
    // that belongs to the next object.
    static std::string ExtensionThenNext(const std::string &body,
                                         RwUInt32 version = rwLIBRARYCURRENTVERSION) {
        // The version applies to the outer chunk only. The marker takes 16 bytes, a header of 12
        // and a body of 4, which is the distance the position checks subtract.
        return Chunk(rwCHUNK_EXTENSION, body, version) + Chunk(rwCHUNK_STRUCT, "NEXT");
    }
    // In a sub-chunk the plugin id takes the place of the chunk type.
    static std::string SubChunk(RwInt32 id, const std::string &body) {
        return Chunk((RwUInt32)id, body);
    }

    RwPluginRegistry registry_ = rwPLUGINREGISTRYINIT(kBaseSize, 0);
    std::vector<RwUInt8> object_;
};

TEST_F(PluginStreamTest, OnlyPluginsWithDataWriteSubChunks) {
    std::memcpy(Block(kData), "ABCDEFGH", 8);
    std::memcpy(Block(kTail), "wxyz", 4);
    // Each sub-chunk counts its own 12-byte header, giving 20 + 16 = 36. The extension chunk's
    // header is not included, and the plugins without data add nothing.
    EXPECT_EQ(rwPluginRegistryGetSize(&registry_, object_.data()), 12 + 8 + 12 + 4);
    MemoryWriter out;
    ASSERT_EQ(rwPluginRegistryWriteDataChunks(&registry_, out.Stream(), object_.data()),
              &registry_);
    EXPECT_EQ(out.Bytes(), ChunkHeader(rwCHUNK_EXTENSION, 36) + SubChunk(kData, "ABCDEFGH") +
                               SubChunk(kTail, "wxyz"));
}

TEST_F(PluginStreamTest, WrittenDataReadsBackIntoTheSamePlugins) {
    std::memcpy(Block(kData), "ABCDEFGH", 8);
    std::memcpy(Block(kTail), "wxyz", 4);
    MemoryWriter out;
    ASSERT_NE(rwPluginRegistryWriteDataChunks(&registry_, out.Stream(), object_.data()), nullptr);
    const std::string bytes = out.Bytes();
    // Wiped so that the comparison below can succeed only with bytes that came from the stream.
    std::memset(Block(kData), 0, 8);
    std::memset(Block(kTail), 0, 4);
    MemoryReader in(bytes);
    ASSERT_EQ(rwPluginRegistryReadDataChunks(&registry_, in.Stream(), object_.data()), &registry_);
    EXPECT_EQ(std::string((const char *)Block(kData), 8), "ABCDEFGH");
    EXPECT_EQ(std::string((const char *)Block(kTail), 4), "wxyz");
    EXPECT_EQ(in.Position(), bytes.size());
}

TEST_F(PluginStreamTest, AnObjectWithoutPluginDataGetsAnEmptyChunk) {
    RwPluginRegistry bare = rwPLUGINREGISTRYINIT(kBaseSize, 0);
    std::vector<RwUInt8> object(kBaseSize, 0);
    EXPECT_EQ(rwPluginRegistryGetSize(&bare, object.data()), 0);
    MemoryWriter out;
    ASSERT_NE(rwPluginRegistryWriteDataChunks(&bare, out.Stream(), object.data()), nullptr);
    const std::string bytes = out.Bytes();
    // The header is written even with nothing to follow, so a reader can expect an extension chunk
    // after each object.
    EXPECT_EQ(bytes, ChunkHeader(rwCHUNK_EXTENSION, 0));
    MemoryReader in(bytes);
    // Read with a registry that does have plugins: an empty chunk is a success, and no reader is
    // called for the missing data.
    ASSERT_NE(rwPluginRegistryReadDataChunks(&registry_, in.Stream(), object_.data()), nullptr);
    EXPECT_TRUE(readCalls.empty());
}

TEST_F(PluginStreamTest, UnknownSubChunksArePassedOver) {
    // An id nobody registered, and one registered without a reader, before
    // the sub-chunks that have readers.
    rwPluginRegistryAddPluginStream(&registry_, kEmpty, nullptr, writeBlock, sizeOf<kEmpty, 0>);
    const std::string bytes =
        ExtensionThenNext(SubChunk(0x7777, "junkjunk") + SubChunk(kEmpty, "ee") +
                          SubChunk(kData, "12345678") + SubChunk(kTail, "tail"));
    MemoryReader in(bytes);
    ASSERT_NE(rwPluginRegistryReadDataChunks(&registry_, in.Stream(), object_.data()), nullptr);
    // The two sub-chunks that were passed over leave no calls, and skipping them by their length
    // keeps the following ones aligned.
    ASSERT_EQ(readCalls.size(), 2u);
    EXPECT_EQ(readCalls[0].pluginID, kData);
    EXPECT_EQ(readCalls[0].body, "12345678");
    EXPECT_EQ(readCalls[1].pluginID, kTail);
    EXPECT_EQ(readCalls[1].length, 4);
    // The next object's chunk is still there to be read.
    RwUInt32 length = 0;
    // Found at once if the read stopped at the end of the extension; the length is that of "NEXT".
    EXPECT_TRUE(RwStreamFindChunk(in.Stream(), rwCHUNK_STRUCT, &length, nullptr));
    EXPECT_EQ(length, 4u);
}

TEST_F(PluginStreamTest, OtherVersionsAreRefusedButCanBeSkipped) {
    for (RwUInt32 version : {0x300u, 0x302u}) {
        SCOPED_TRACE(version);
        const std::string bytes = ExtensionThenNext(SubChunk(kData, "12345678"), version);
        {
            MemoryReader in(bytes);
            EXPECT_EQ(rwPluginRegistryReadDataChunks(&registry_, in.Stream(), object_.data()),
                      nullptr);
            // The version is judged before any sub-chunk is handed out, so no plugin sees data in
            // a layout it may not know.
            EXPECT_EQ(TakeError().errorCode, E_RW_BADVERSION);
            EXPECT_TRUE(readCalls.empty());
        }
        // A new reader, because the refused attempt has already consumed the header.
        MemoryReader in(bytes);
        ASSERT_EQ(rwPluginRegistrySkipDataChunks(&registry_, in.Stream()), &registry_);
        // Skipping ends right before the 16-byte marker chunk.
        EXPECT_EQ(in.Position(), bytes.size() - 16);
    }
}

TEST_F(PluginStreamTest, SubChunksOverrunningTheChunkAreRefused) {
    // The second sub-chunk claims 20 bytes where 4 are left; read on, it
    // would swallow the next object's chunk.
    const std::string inner = SubChunk(kTail, "tail") + ChunkHeader(kData, 20) + "abcd";
    const std::string bytes = ExtensionThenNext(inner);
    MemoryReader in(bytes);
    EXPECT_EQ(rwPluginRegistryReadDataChunks(&registry_, in.Stream(), object_.data()), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_READ);
    // The first sub-chunk was complete and had been delivered before the second one was found to
    // be too long, so a failed read can leave an object partly filled.
    ASSERT_EQ(readCalls.size(), 1u);
    EXPECT_EQ(readCalls[0].pluginID, kTail);
    // The limit is the outer header plus the 32 inner bytes, so the marker chunk stays unread.
    EXPECT_LE(in.Position(), 12 + inner.size());
}

// A sub-chunk inside a chunk that claims more than the data holds is
// refused before its plugin, which would size its data from it, is called.
TEST_F(PluginStreamTest, SubChunksBeyondTheDataAreRefused) {
    // The inner length fits its parent: 0x40000000 less a header of 12 leaves 0x3FFFFFF4, and
    // 0x3FFFFFF0 is below that. The check against the outer chunk therefore passes, and only the
    // real end of the data can refuse it.
    const std::string bytes =
        ChunkHeader(rwCHUNK_EXTENSION, 0x40000000) + ChunkHeader(kData, 0x3FFFFFF0) + "abcd";
    // Repeated for each kind of stream, since each has its own way of knowing where its data ends.
    for (kztest::StreamKind kind : kztest::kStreamKinds) {
        SCOPED_TRACE(kztest::StreamKindName(kind));
        readCalls.clear();
        kztest::KindReader in(kind, bytes);
        EXPECT_EQ(rwPluginRegistryReadDataChunks(&registry_, in.Stream(), object_.data()), nullptr);
        EXPECT_EQ(TakeError().errorCode, E_RW_READ);
        EXPECT_TRUE(readCalls.empty());
    }
}

TEST_F(PluginStreamTest, BytesTooFewForAHeaderAreSkipped) {
    // The three extra bytes count towards the extension's length but are too few for a 12-byte
    // header. They are skipped, so the position still ends up at the next chunk.
    const std::string bytes = ExtensionThenNext(SubChunk(kTail, "tail") + "xyz");
    MemoryReader in(bytes);
    ASSERT_NE(rwPluginRegistryReadDataChunks(&registry_, in.Stream(), object_.data()), nullptr);
    EXPECT_EQ(readCalls.size(), 1u);
    EXPECT_EQ(in.Position(), bytes.size() - 16);
}

TEST_F(PluginStreamTest, FailuresEndTheRead) {
    struct Case {
        const char *name;
        std::string bytes;
        bool failReader;
    };
    // The last case promises 24 bytes but supplies 6, half of a sub-chunk header.
    const Case cases[] = {
        {"no extension chunk", Chunk(rwCHUNK_STRUCT, "abcd"), false},
        {"reader fails", ExtensionThenNext(SubChunk(kTail, "tail")), true},
        {"data ends inside a sub-chunk header",
         ChunkHeader(rwCHUNK_EXTENSION, 24) + ChunkHeader(kTail, 4).substr(0, 6), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        failReads = c.failReader;
        MemoryReader in(c.bytes);
        EXPECT_EQ(rwPluginRegistryReadDataChunks(&registry_, in.Stream(), object_.data()), nullptr);
        // Drops whatever error the case raised, so it does not carry over into the next one. Which
        // code it was is left open here.
        TakeError();
    }
}

TEST_F(PluginStreamTest, StreamCallbacksOfUnknownPluginsAreRefused) {
    // An unknown id is refused with -1 alone and raises no error, so the caller has to look at the
    // result.
    EXPECT_EQ(rwPluginRegistryAddPluginStream(&registry_, 0x5555, readBlock<0>, writeBlock,
                                              sizeOf<0, 4>),
              -1);
    EXPECT_EQ(TakeError().errorCode, E_RW_NOERROR);
    // Attaching callbacks again to a known plugin is allowed and returns the offset of its block.
    EXPECT_EQ(rwPluginRegistryAddPluginStream(&registry_, kTail, readBlock<kTail>, writeBlock,
                                              sizeOf<kTail, 4>),
              rwPluginRegistryGetPluginOffset(&registry_, kTail));
}

TEST_F(PluginStreamTest, AFailingWriteEndsTheWrite) {
    // Created before memory starts to fail, so that the failure falls in the write and not in the
    // setup of the stream.
    MemoryWriter out;
    // The memory stream cannot grow its block for the extension header.
    kztest::FailingMemoryScope failing(1);
    EXPECT_EQ(rwPluginRegistryWriteDataChunks(&registry_, out.Stream(), object_.data()), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_NOMEM);
}

}  // namespace
