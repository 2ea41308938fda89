// The bone chunk of a geometry: written field by field, and refused when
// its records do not make a list.
#include <cstring>

#include "bonemod.h"
#include "bonetest.h"

namespace kztest {
namespace {

// The lists here are laid out by hand, with null bones and no clump, so the tests cover the stream
// format apart from initialising and linking. The caller destroys the geometry.
class BoneStreamTest : public BoneTest {
protected:
    // A geometry of `numVerts` vertices whose bone list has these runs.
    RpGeometry *GeometryWithRuns(RwInt32 numVerts, const std::vector<RpBoneListEntry> &runs) {
        RpGeometry *geometry = MakeStrip(numVerts, 2, rpGEOMETRYNORMALS);
        RpBoneGeometryData *data = _rpBoneGeometryDataCreate(geometry);
        // One entry more than the runs is allocated for the terminator, whose count of 0 is what
        // ends the list for the size and write callbacks.
        data->boneList = (RpBoneList *)RwMalloc((runs.size() + 1) * sizeof(RpBoneListEntry));
        for (size_t r = 0; r < runs.size(); ++r) data->boneList[r] = runs[r];
        data->boneList[runs.size()] = RpBoneListEntry{0, 0, 0, nullptr};
        return geometry;
    }
};

std::string writeGeometry(const RpGeometry *geometry) {
    MemoryWriter out;
    // A failed write gives an empty string, which callers can tell from a real chunk because that
    // has at least a header.
    if (RpGeometryStreamWrite(geometry, out.Stream()) == nullptr) return std::string();
    return out.Bytes();
}

RpGeometry *readGeometry(const std::string &bytes) {
    MemoryReader in(bytes);
    // Finding the chunk consumes its header, and RpGeometryStreamRead expects the stream to stand
    // just behind it. Null means either that no geometry chunk was there or that the read was
    // refused.
    if (!RwStreamFindChunk(in.Stream(), rwCHUNK_GEOMETRY, nullptr, nullptr)) return nullptr;
    return RpGeometryStreamRead(in.Stream());
}

RwUInt32 wordAt(const std::string &bytes, size_t at) {
    RwUInt32 word;
    // The offset need not be a multiple of four, so the word is copied out instead of being read
    // through a cast pointer.
    std::memcpy(&word, bytes.data() + at, 4);
    return word;
}

void putWord(std::string *bytes, size_t at, RwUInt32 word) { std::memcpy(&(*bytes)[at], &word, 4); }

// The geometry's bytes with the body of its bone chunk, the last chunk of
// its extension chunk, replaced by `body`; the lengths around it follow.
std::string withBoneBody(const std::string &bytes, size_t oldBody, const std::string &body) {
    // A chunk header is 12 bytes with the type at 0 and the length at 4. With an old body of 24
    // bytes the bone chunk's header therefore starts 36 bytes before the end.
    const size_t header = bytes.size() - oldBody - 12;
    EXPECT_EQ(wordAt(bytes, header), (RwUInt32)rpBONEPLUGINID);
    // The extension chunk is the geometry's last: its body runs to the end.
    size_t extension = header - 12;
    // Steps back a byte at a time to a word that holds the extension type and is followed by a
    // length reaching exactly to the end of the bytes. Checking both keeps vertex data that
    // happens to hold the type value from matching; reaching 0 means nothing was found.
    while (extension > 0 && !(wordAt(bytes, extension) == (RwUInt32)rwCHUNK_EXTENSION &&
                              wordAt(bytes, extension + 4) == bytes.size() - extension - 12)) {
        --extension;
    }
    EXPECT_GT(extension, 0u);
    std::string changed = bytes.substr(0, header + 12) + body;
    // The difference is unsigned and wraps when the body shrinks, but adding it wraps back: going
    // from 24 bytes to 12 lowers both enclosing lengths by 12.
    const RwUInt32 delta = (RwUInt32)body.size() - (RwUInt32)oldBody;
    // Three nested lengths have to agree with the new body: the geometry's at offset 4, the
    // extension's and the bone chunk's own. All lie ahead of the replaced bytes, so their offsets
    // stay good.
    putWord(&changed, 4, wordAt(bytes, 4) + delta);
    putWord(&changed, extension + 4, wordAt(bytes, extension + 4) + delta);
    putWord(&changed, header + 4, (RwUInt32)body.size());
    return changed;
}

std::string records(const std::vector<std::vector<RwInt32>> &rows) {
    std::string body;
    for (const auto &row : rows) {
        for (RwInt32 value : row) {
            // Bytes go out lowest first whatever the machine's order, so -1 becomes four bytes of
            // 0xFF.
            const RwUInt8 le[4] = {(RwUInt8)value, (RwUInt8)(value >> 8), (RwUInt8)(value >> 16),
                                   (RwUInt8)(value >> 24)};
            body.append((const char *)le, 4);
        }
    }
    return body;
}

TEST_F(BoneStreamTest, RunsTravelWithTheGeometryAsTwelveByteRecords) {
    RpGeometry *geometry = GeometryWithRuns(6, {{0, 2, 7, nullptr}, {2, 4, -1, nullptr}});
    // Two runs and the terminator make three records of 12 bytes, 36 in all.
    EXPECT_EQ(_rpBoneGeomGetSize(geometry, 0, 0), 36);
    const std::string bytes = writeGeometry(geometry);
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes.substr(bytes.size() - 36), records({{0, 2, 7}, {2, 4, -1}, {0, 0, 0}}));
    RpGeometry *again = readGeometry(bytes);
    ASSERT_NE(again, nullptr);
    const RpBoneGeometryData *data = RpBoneGeometryGetData(again);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(Runs(data->boneList),
              (std::vector<std::vector<RwInt32>>{{0, 2, 7}, {2, 4, -1}, {0, 0, 0}}));
    EXPECT_EQ(data->boneList[0].bone, nullptr);
    // Just the runs are stored: bone pointers and the bind pose come back null and are filled in
    // when the clump is initialised. The tag -1 passes through unchanged.
    EXPECT_EQ(data->bindVertices, nullptr);
    EXPECT_EQ(writeGeometry(again), bytes);
    RpGeometryDestroy(again);
    RpGeometryDestroy(geometry);
}

TEST_F(BoneStreamTest, GeometriesWithoutAListWriteNoChunk) {
    RpGeometry *plain = MakeStrip(4, 2, 0);
    EXPECT_EQ(_rpBoneGeomGetSize(plain, 0, 0), 0);
    // Having bone data is not enough for a chunk: while its list is null the size stays 0, nothing
    // is written, and the geometry read back has no bone data at all.
    RpBoneGeometryData *data = _rpBoneGeometryDataCreate(plain);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(_rpBoneGeomGetSize(plain, 0, 0), 0);
    // A copy has no bone data of its own.
    RpGeometry *read = readGeometry(writeGeometry(plain));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(RpBoneGeometryGetData(read), nullptr);
    RpGeometryDestroy(read);
    RpGeometryDestroy(plain);
}

TEST_F(BoneStreamTest, ATerminatorAloneReadsAndWritesAgain) {
    RpGeometry *geometry = GeometryWithRuns(4, {{0, 4, 1, nullptr}});
    // The old body is 24 bytes, one run and the terminator; the new one is the terminator's 12.
    // Such a list is empty but valid, and so is kept and written again.
    const std::string bytes = withBoneBody(writeGeometry(geometry), 24, records({{0, 0, 0}}));
    RpGeometryDestroy(geometry);
    RpGeometry *read = readGeometry(bytes);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(Runs(RpBoneGeometryGetData(read)->boneList),
              (std::vector<std::vector<RwInt32>>{{0, 0, 0}}));
    EXPECT_EQ(_rpBoneGeomGetSize(read, 0, 0), 12);
    EXPECT_EQ(writeGeometry(read), bytes);
    RpGeometryDestroy(read);
}

TEST_F(BoneStreamTest, ChunksThatMakeNoListAreRefused) {
    // A body must be a non-zero multiple of 12 bytes, hold one record with count 0, as the last,
    // and have no negative first vertex or count. Each case breaks one of these; the 18-byte body,
    // for instance, still ends in a proper terminator, so its length is what gives it away.
    const struct {
        const char *name;
        std::string body;
    } cases[] = {
        {"length 0", ""},
        {"length 13", records({{0, 0, 0}}) + "x"},
        {"length 18", records({{0, 4, 1}}).substr(0, 6) + records({{0, 0, 0}})},
        {"no terminator", records({{0, 4, 1}})},
        {"count 0 before the last record", records({{0, 0, 1}, {0, 0, 0}})},
        {"two terminators", records({{0, 4, 1}, {0, 0, 0}, {0, 0, 0}})},
        {"negative first vertex", records({{-1, 4, 1}, {0, 0, 0}})},
        {"negative count", records({{0, -4, 1}, {0, 0, 0}})},
        {"negative count in the terminator", records({{0, 4, 1}, {0, -1, 0}})},
    };
    RpGeometry *geometry = GeometryWithRuns(4, {{0, 4, 1, nullptr}});
    const std::string bytes = writeGeometry(geometry);
    RpGeometryDestroy(geometry);
    ASSERT_NE(readGeometry(bytes), nullptr) << "the unchanged file reads";
    RpGeometryDestroy(readGeometry(bytes));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A bad bone chunk makes the whole geometry fail to load; it does not come back merely
        // stripped of its bones.
        EXPECT_EQ(readGeometry(withBoneBody(bytes, 24, c.body)), nullptr);
        TakeError();
    }
}

TEST_F(BoneStreamTest, ReadingWithMemoryRunningOutKeepsNothing) {
    RpGeometry *geometry = GeometryWithRuns(4, {{0, 4, 1, nullptr}});
    const std::string bytes = writeGeometry(geometry);
    RpGeometryDestroy(geometry);
    // The failing allocation moves one further on each round until a read succeeds, which covers
    // the points along the way where reading can run out of memory.
    for (long failAt = 1;; ++failAt) {
        RpGeometry *read;
        {
            FailingMemoryScope failing(failAt);
            read = readGeometry(bytes);
        }
        if (read != nullptr) {
            RpGeometryDestroy(read);
            break;
        }
        TakeError();
    }
}

}  // namespace
}  // namespace kztest
