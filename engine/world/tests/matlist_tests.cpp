// Material lists: growth, sharing in the stream, and refusal of lists that
// do not hold together.
#include <gtest/gtest.h>

#include "worldtest.h"

namespace {

using kztest::Chunk;
using kztest::ChunkHeader;
using kztest::FailingMemory;
using kztest::FailingMemoryScope;
using kztest::StoredWord;
using kztest::MemoryReader;
using kztest::MemoryWriter;
using kztest::WorldTest;

// Each test starts with an empty list_ and takes its materials from Make, which keeps them alive
// through made_. The reference counts checked below therefore include one held by made_.
class MatListTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        rpMaterialListInitialize(&list_);
    }
    void TearDown() override {
        // Both lists give up their references before the base fixture closes down. A test may have
        // deinitialised list_ itself, so this call can meet a list that is already empty.
        rpMaterialListDeinitialize(&list_);
        rpMaterialListDeinitialize(&made_);
        WorldTest::TearDown();
    }
    // A material of the given red value, held by the fixture until the
    // test ends.
    RpMaterial *Make(RwUInt8 red) {
        // Creation gives a count of 1, appending to made_ raises it to 2, and destroying drops the
        // creator's share, which leaves 1. The returned pointer is borrowed, so a test must not
        // destroy it.
        RpMaterial *material = RpMaterialCreate();
        const RwRGBA colour = {red, 0, 0, 255};
        RpMaterialSetColor(material, &colour);
        rpMaterialListAppendMaterial(&made_, material);
        RpMaterialDestroy(material);
        return material;
    }
    std::string Write(const RpMaterialList *list) {
        MemoryWriter out;
        EXPECT_NE(rpMaterialListStreamWrite(list, out.Stream()), nullptr);
        return out.Bytes();
    }
    RpMaterialList list_;
    RpMaterialList made_ = {nullptr, 0, 0};
};

// A stored material chunk of the given red value, untextured.
std::string colouredMaterialChunk(RwUInt8 red) {
    // Stores the same colour that Make sets: red in the low byte and alpha 255 in the high one, so
    // 0xAA becomes 0xFF0000AA. The chunk takes 52 bytes: its own header of 12, a struct of 12 +
    // 16, and an empty extension of 12.
    return Chunk(rwCHUNK_MATERIAL,
                 Chunk(rwCHUNK_STRUCT, StoredWord(0) + StoredWord(0xFF000000u | red) +
                                           StoredWord(0) + StoredWord(0)) +
                     ChunkHeader(rwCHUNK_EXTENSION, 0));
}

// A list chunk body: the struct with the count and entries, then chunks.
std::string listBody(RwInt32 count, const std::vector<RwInt32> &entries,
                     const std::string &chunks, RwUInt32 structLength = 0xFFFFFFFF) {
    std::string body = StoredWord((RwUInt32)count);
    for (RwInt32 e : entries) body += StoredWord((RwUInt32)e);
    // The default stands for the true length, measured before the chunks are added: two entries
    // give 4 + 2 x 4 = 12. Passing another value makes the header disagree with the data behind
    // it.
    if (structLength == 0xFFFFFFFF) structLength = (RwUInt32)body.size();
    return ChunkHeader(rwCHUNK_STRUCT, structLength) + body + chunks;
}

TEST_F(MatListTest, AppendingGrowsByFiveSlots) {
    RpMaterial *material = Make(1);
    std::vector<RwInt32> indices;
    for (int i = 0; i < 6; ++i) {
        indices.push_back(rpMaterialListAppendMaterial(&list_, material));
        // The first append allocates five slots, and the sixth finds them full and moves the
        // capacity to 10.
        EXPECT_EQ(list_.capacity, i < 5 ? 5 : 10);
    }
    EXPECT_EQ(indices, (std::vector<RwInt32>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(list_.numMaterials, 6);
    for (RwInt32 i = 6; i < 10; ++i) EXPECT_EQ(list_.materials[i], nullptr);
    // One reference belongs to made_ and six to list_, since a material appended repeatedly is
    // counted once per slot.
    EXPECT_EQ(material->refCount, 7);
    // With the same material in six slots, the lookup gives the lowest index.
    EXPECT_EQ(findGeomMatIndex(&list_, material), 0);
    // Deinitialising drops one reference per slot.
    rpMaterialListDeinitialize(&list_);
    EXPECT_EQ(material->refCount, 1);
    EXPECT_EQ(list_.materials, nullptr);
    EXPECT_EQ(list_.capacity, 0);
}

TEST_F(MatListTest, FailedGrowthLeavesTheListAsItWas) {
    RpMaterial *material = Make(1);
    {
        // The argument picks which allocation fails, here the first, which is the one the empty
        // list needs for its slots.
        FailingMemoryScope failing(1);
        EXPECT_EQ(rpMaterialListAppendMaterial(&list_, material), -1);
    }
    EXPECT_EQ(TakeError().errorCode, E_RW_NOMEM);
    EXPECT_EQ(list_.numMaterials, 0);
    // Still only the reference of made_: a refused append must not keep one, or the material would
    // never be freed.
    EXPECT_EQ(material->refCount, 1);
}

TEST_F(MatListTest, LookupsOutsideTheListAreRefused) {
    rpMaterialListAppendMaterial(&list_, Make(1));
    // With one material the only valid index is 0. Index 1 lies within the five allocated slots
    // but past numMaterials, so the check has to use the count and not the capacity.
    for (RwInt32 index : {-1, 1, 1000}) {
        EXPECT_EQ(rpMaterialListGetMaterial(&list_, index), nullptr);
        RwError error = TakeError();
        EXPECT_EQ(error.errorCode, E_RP_WORLD_MATRANGE);
        EXPECT_EQ(error.pluginID, rpMATERIALMODULEID);
    }
    EXPECT_EQ(findGeomMatIndex(&list_, Make(2)), -1);
}

TEST_F(MatListTest, CopyTakesItsOwnReferences) {
    RpMaterial *a = Make(1);
    rpMaterialListAppendMaterial(&list_, a);
    rpMaterialListAppendMaterial(&list_, a);
    RpMaterialList copy;
    // The target goes in uninitialised, so the copy has to set all its fields without reading
    // them.
    ASSERT_EQ(rpMaterialListCopy(&copy, &list_), &copy);
    EXPECT_EQ(copy.numMaterials, 2);
    EXPECT_EQ(copy.capacity, 5);
    EXPECT_EQ(copy.materials[1], a);
    EXPECT_EQ(copy.materials[4], nullptr);
    // One reference from made_, two from list_ and two from the copy.
    EXPECT_EQ(a->refCount, 5);
    rpMaterialListDeinitialize(&copy);
    RpMaterialList empty = {nullptr, 0, 0};
    ASSERT_EQ(rpMaterialListCopy(&copy, &empty), &copy);
    EXPECT_EQ(copy.materials, nullptr);
}

TEST_F(MatListTest, RepeatsPointAtTheirNearestEarlierCopy) {
    RpMaterial *a = Make(0xAA);
    RpMaterial *b = Make(0xBB);
    // The second a, at position 2, is stored as 0. The third, at position 3, is stored as 2 and
    // not 0, because the writer names the nearest earlier position. Only the two entries of -1
    // have a material chunk.
    for (RpMaterial *m : {a, b, a, a}) rpMaterialListAppendMaterial(&list_, m);
    std::string bytes = Write(&list_);
    std::string expected =
        Chunk(rwCHUNK_MATLIST, listBody(4, {-1, -1, 0, 2}, colouredMaterialChunk(0xAA) + colouredMaterialChunk(0xBB)));
    EXPECT_EQ(bytes, expected);
    // The size leaves out the list's own 12-byte chunk header. The reader below likewise starts
    // behind that header.
    EXPECT_EQ(rpMaterialListStreamGetSize(&list_), expected.size() - 12);

    RpMaterialList read;
    MemoryReader in(bytes.substr(12));
    ASSERT_EQ(rpMaterialListStreamRead(in.Stream(), &read), &read);
    ASSERT_EQ(read.numMaterials, 4);
    EXPECT_EQ(read.materials[0], read.materials[2]);
    EXPECT_EQ(read.materials[0], read.materials[3]);
    // One reference for each of positions 0, 2 and 3. The reader keeps no extra one from creating
    // the material.
    EXPECT_EQ(read.materials[0]->refCount, 3);
    EXPECT_EQ(read.materials[1]->refCount, 1);
    EXPECT_EQ(read.materials[0]->color.red, 0xAA);
    EXPECT_EQ(read.materials[1]->color.red, 0xBB);
    EXPECT_EQ(Write(&read), bytes);
    rpMaterialListDeinitialize(&read);
}

TEST_F(MatListTest, EmptyListStreamsItsCountAlone) {
    std::string bytes = Write(&list_);
    EXPECT_EQ(bytes, Chunk(rwCHUNK_MATLIST, Chunk(rwCHUNK_STRUCT, StoredWord(0))));
    RpMaterialList read;
    MemoryReader in(bytes.substr(12));
    ASSERT_EQ(rpMaterialListStreamRead(in.Stream(), &read), &read);
    EXPECT_EQ(read.numMaterials, 0);
    EXPECT_EQ(read.materials, nullptr);
}

TEST_F(MatListTest, ListsThatDoNotHoldTogetherAreRefused) {
    const std::string one = colouredMaterialChunk(1);
    // Each body lacks the list's chunk header. A count of n needs a struct of exactly 4 + 4n
    // bytes, and an entry must be -1 or name an earlier position. In "entries cut short" the
    // declared 16 bytes do fit a count of 3, so the refusal comes from the stream running out.
    const struct {
        const char *name;
        std::string body;
        RwInt32 error;
    } cases[] = {
        {"negative count", listBody(-1, {}, ""), E_RW_READ},
        {"count beyond the struct", listBody(2, {-1}, one), E_RW_READ},
        {"struct beyond the count", listBody(1, {-1, -1}, one + one), E_RW_READ},
        // 4 + 4 x 0x40000000 wraps to 4 in 32 bits.
        {"count wrapping the length", listBody(0x40000000, {}, "", 4), E_RW_READ},
        {"entry naming itself", listBody(2, {-1, 1}, one), E_RP_WORLD_MATRANGE},
        {"entry naming a later one", listBody(3, {-1, 2, -1}, one + one), E_RP_WORLD_MATRANGE},
        {"first entry shared", listBody(1, {0}, ""), E_RP_WORLD_MATRANGE},
        {"entries cut short", listBody(3, {-1, -1}, "", 16), E_RW_ENDOFSTREAM},
        {"material missing", listBody(2, {-1, -1}, one), E_RW_ENDOFSTREAM},
        {"material cut short", listBody(1, {-1}, one.substr(0, 30)), E_RW_ENDOFSTREAM},
        {"struct of another version",
         ChunkHeader(rwCHUNK_STRUCT, 4, 0x300) + StoredWord(0), E_RW_BADVERSION},
        {"material of another version",
         listBody(1, {-1}, ChunkHeader(rwCHUNK_MATERIAL, (RwUInt32)one.size() - 12, 0x310) +
                               one.substr(12)),
         E_RW_BADVERSION},
        {"no struct", "", E_RW_ENDOFSTREAM},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TakeError();
        // Starts from a non-null pointer and counts of 99, so the checks below hold only if the
        // reader clears the list on failure too.
        RpMaterialList read = {(RpMaterial **)&read, 99, 99};
        MemoryReader in(c.body);
        EXPECT_EQ(rpMaterialListStreamRead(in.Stream(), &read), nullptr);
        EXPECT_EQ(TakeError().errorCode, c.error);
        EXPECT_EQ(read.materials, nullptr);
        EXPECT_EQ(read.numMaterials, 0);
        EXPECT_EQ(read.capacity, 0);
    }
}

TEST_F(MatListTest, FailedAllocationsReleaseThePartialList) {
    RpMaterial *a = Make(1);
    RpMaterial *b = Make(2);
    // Positions 0, 3 and 6 hold b and the others a, so a failure can strike while the list has
    // both new and shared entries.
    for (int i = 0; i < 7; ++i) rpMaterialListAppendMaterial(&list_, i % 3 ? a : b);
    std::string bytes = Write(&list_).substr(12);
    long needed = 0;
    {
        RpMaterialList read;
        MemoryReader in(bytes);
        // An argument of 0 fails nothing and only counts. The MemoryReader is made before the
        // scope, here and in the loop below, so that its own allocations stay out of the
        // numbering.
        FailingMemoryScope counting(0);
        ASSERT_NE(rpMaterialListStreamRead(in.Stream(), &read), nullptr);
        needed = FailingMemory::Allocations();
        rpMaterialListDeinitialize(&read);
    }
    // Keeps the loop below from passing without having tried anything.
    ASSERT_GE(needed, 2);
    for (long n = 1; n <= needed; ++n) {
        SCOPED_TRACE(n);
        RpMaterialList read;
        MemoryReader in(bytes);
        FailingMemoryScope failing(n);
        EXPECT_EQ(rpMaterialListStreamRead(in.Stream(), &read), nullptr);
        EXPECT_EQ(read.numMaterials, 0);
    }
}

TEST_F(MatListTest, AMaterialSharedByManyPositionsKeepsCount) {
    // More positions than a 16-bit reference count could hold.
    const RwInt32 count = 70000;
    // All entries after the first name position 0 directly. The reader accepts any earlier
    // position, not just the nearest one that the writer would choose.
    std::vector<RwInt32> entries(count, 0);
    entries[0] = -1;
    std::string body = listBody(count, entries, colouredMaterialChunk(7));
    RpMaterialList read;
    MemoryReader in(body);
    ASSERT_EQ(rpMaterialListStreamRead(in.Stream(), &read), &read);
    EXPECT_EQ(read.materials[count - 1]->refCount, count);
    rpMaterialListDeinitialize(&read);
}

}  // namespace
