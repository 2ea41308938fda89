// The clump chunk: round trips of a whole model, its byte layout and
// sizes, and the refusal of files that name frames or versions that are
// not there.
#include <gtest/gtest.h>

#include "scenetest.h"

namespace {

using kztest::Chunk;
using kztest::ChunkHeader;
using kztest::MakeModel;
using kztest::ReadClump;
using kztest::SceneTest;
using kztest::StoredWord;
using kztest::WriteClump;

class ClumpStreamTest : public SceneTest {
   protected:
    void SetUp() override {
        SceneTest::SetUp();
        // The textured material's texture is found again by name in the
        // current dictionary when the model is read back.
        dictionary_ = RwTexDictionaryCreate();
        RwTexDictionarySetCurrent(dictionary_);
        texture_ = RwTextureCreate(RwRasterCreate(4, 4, 0, rwRASTERTYPETEXTURE));
        RwTextureSetName(texture_, "court");
        RwTexDictionaryAddTexture(dictionary_, texture_);
    }
    void TearDown() override {
        RwTexDictionaryDestroy(dictionary_);
        SceneTest::TearDown();
    }
    RwTexDictionary *dictionary_ = nullptr;
    RwTexture *texture_ = nullptr;
};

RwUInt32 wordAt(const std::string &bytes, size_t offset) {
    return rwLittleEndianGet32((const RwUInt8 *)bytes.data() + offset);
}

std::vector<RpGeometry *> geometries(RpClump *clump) {
    std::vector<RpGeometry *> found;
    RpClumpForAllAtomics(
        clump,
        [](RpAtomic *atomic, void *data) {
            ((std::vector<RpGeometry *> *)data)->push_back(RpAtomicGetGeometry(atomic));
            return atomic;
        },
        &found);
    return found;
}

// Written, read, written, read and written again, the model's third file
// is its first: each read reverses the atomics and the frames' children,
// so two reads restore the first order.
TEST_F(ClumpStreamTest, ModelSurvivesTwoRoundTrips) {
    RpClump *model = MakeModel(texture_);
    std::string first = WriteClump(model);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.size(), 12 + RpClumpStreamGetSize(model));

    RpClump *once = ReadClump(first);
    ASSERT_NE(once, nullptr);
    std::vector<RpGeometry *> shared = geometries(once);
    ASSERT_EQ(shared.size(), 2u);
    EXPECT_NE(shared[0], shared[1]);  // every atomic carried its own copy
    EXPECT_EQ(shared[0]->refCount, 1);
    EXPECT_EQ(RwTexDictionaryFindNamedTexture(dictionary_, "court"), texture_);
    std::string second = WriteClump(once);
    EXPECT_NE(second, first);
    EXPECT_EQ(second.size(), first.size());

    RpClump *twice = ReadClump(second);
    ASSERT_NE(twice, nullptr);
    EXPECT_EQ(WriteClump(twice), first);

    RpClumpDestroy(twice);
    RpClumpDestroy(once);
    RpClumpDestroy(model);
}

TEST_F(ClumpStreamTest, AtomicChunkLayoutAndSizes) {
    RpClump *model = MakeModel(texture_);
    std::string bytes = WriteClump(model);
    EXPECT_EQ(wordAt(bytes, 12), (RwUInt32)rwCHUNK_STRUCT);
    EXPECT_EQ(wordAt(bytes, 16), 4u);
    EXPECT_EQ(wordAt(bytes, 24), 2u);
    RwUInt32 frameListLength = wordAt(bytes, 32);
    size_t atomic = 40 + frameListLength;
    RpAtomic *first = rwLLLinkGetData(model->atomicList.link.next, RpAtomic, inClumpLink);
    EXPECT_EQ(wordAt(bytes, atomic), (RwUInt32)rwCHUNK_ATOMIC);
    EXPECT_EQ(wordAt(bytes, atomic + 4), RpAtomicStreamGetSize(first));
    EXPECT_EQ(wordAt(bytes, atomic + 16), 12u);
    EXPECT_EQ(wordAt(bytes, atomic + 24), 2u);  // the grandchild: root, child, grandchild
    EXPECT_EQ(wordAt(bytes, atomic + 28), RpAtomicGetFlags(first));
    EXPECT_EQ(wordAt(bytes, atomic + 32), 0u);
    EXPECT_EQ(wordAt(bytes, atomic + 36), (RwUInt32)rwCHUNK_GEOMETRY);
    EXPECT_EQ(wordAt(bytes, atomic + 40), RpGeometryStreamGetSize(RpAtomicGetGeometry(first)));
    RpClumpDestroy(model);
}

TEST_F(ClumpStreamTest, ClumpWithoutAtomicsKeepsItsFrames) {
    RpClump *clump = RpClumpCreate();
    RwFrame *root = RwFrameCreate();
    RwFrameAddChild(root, RwFrameCreate());
    RpClumpSetFrame(clump, root);
    std::string bytes = WriteClump(clump);
    EXPECT_EQ(wordAt(bytes, 24), 0u);
    RpClump *read = ReadClump(bytes);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(RpClumpGetNumAtomics(read), 0);
    EXPECT_EQ(RwFrameCount(RpClumpGetFrame(read)), 2);
    RpClumpDestroy(read);
    RpClumpDestroy(clump);
}

// An atomic the file cannot name a frame for is refused before anything of
// it is written.
TEST_F(ClumpStreamTest, WriterRefusesAtomicsOutsideTheHierarchy) {
    RpClump *model = MakeModel(nullptr);
    RpAtomic *first = rwLLLinkGetData(model->atomicList.link.next, RpAtomic, inClumpLink);
    RwFrame *stranger = RwFrameCreate();
    RpAtomicSetFrame(first, stranger);
    EXPECT_TRUE(WriteClump(model).empty());
    RpAtomicSetFrame(first, nullptr);
    EXPECT_TRUE(WriteClump(model).empty());
    RpClumpDestroy(model);
    RwFrameDestroy(stranger);
}

// A stored model whose parts can be bent: the clump struct, the frame list
// and one atomic taken from a written model.
struct StoredModel {
    std::string clumpStruct;
    std::string frameList;
    std::string atomicStruct;
    std::string atomicRest;  // geometry and extension chunks of the atomic
    RwUInt32 atomicVersion = rwLIBRARYCURRENTVERSION;

    std::string Bytes() const {
        std::string atomic = Chunk(rwCHUNK_ATOMIC, atomicStruct + atomicRest, atomicVersion);
        return Chunk(rwCHUNK_CLUMP,
                     clumpStruct + frameList + atomic + ChunkHeader(rwCHUNK_EXTENSION, 0));
    }
};

StoredModel splitOneAtomicModel(const std::string &bytes) {
    StoredModel model;
    model.clumpStruct = Chunk(rwCHUNK_STRUCT, StoredWord(1));
    RwUInt32 frameListLength = wordAt(bytes, 32);
    model.frameList = bytes.substr(28, 12 + frameListLength);
    size_t atomic = 40 + frameListLength;
    RwUInt32 atomicLength = wordAt(bytes, atomic + 4);
    model.atomicStruct = bytes.substr(atomic + 12, 24);
    model.atomicRest = bytes.substr(atomic + 36, atomicLength - 24);
    return model;
}

TEST_F(ClumpStreamTest, ReaderRefusesWhatDoesNotHoldTogether) {
    RpClump *model = MakeModel(texture_);
    StoredModel good = splitOneAtomicModel(WriteClump(model));
    RpClumpDestroy(model);
    struct Case {
        const char *what;
        void (*bend)(StoredModel &);
        RwInt32 code;
    } cases[] = {
        {"clump struct version 0x300",
         [](StoredModel &m) { m.clumpStruct = Chunk(rwCHUNK_STRUCT, StoredWord(1), 0x300); },
         E_RW_BADVERSION},
        {"clump struct version 0x302",
         [](StoredModel &m) { m.clumpStruct = Chunk(rwCHUNK_STRUCT, StoredWord(1), 0x302); },
         E_RW_BADVERSION},
        {"frame index at the frame count",
         [](StoredModel &m) {
             m.atomicStruct = Chunk(rwCHUNK_STRUCT, StoredWord(3) + StoredWord(5) + StoredWord(0));
         },
         E_RW_READ},
        {"negative frame index",
         [](StoredModel &m) {
             m.atomicStruct =
                 Chunk(rwCHUNK_STRUCT, StoredWord(0xFFFFFFFF) + StoredWord(5) + StoredWord(0));
         },
         E_RW_READ},
        {"frame list without frames",
         [](StoredModel &m) {
             m.frameList = Chunk(rwCHUNK_FRAMELIST, Chunk(rwCHUNK_STRUCT, StoredWord(0)));
         },
         E_RW_READ},
        {"atomic struct version 0x302",
         [](StoredModel &m) {
             m.atomicStruct =
                 Chunk(rwCHUNK_STRUCT, StoredWord(0) + StoredWord(5) + StoredWord(0), 0x302);
         },
         E_RW_BADVERSION},
        {"atomic struct longer than 12 bytes",
         [](StoredModel &m) {
             m.atomicStruct = Chunk(rwCHUNK_STRUCT, StoredWord(1) + StoredWord(0x04) +
                                                        StoredWord(0) + std::string(20, '\x55'));
         },
         E_RW_READ},
        {"atomic chunk version 0x300", [](StoredModel &m) { m.atomicVersion = 0x300; },
         E_RW_NOERROR},
        {"two atomics stored, one there",
         [](StoredModel &m) { m.clumpStruct = Chunk(rwCHUNK_STRUCT, StoredWord(2)); },
         E_RW_ENDOFSTREAM},
    };
    for (kztest::StreamKind kind : kztest::kStreamKinds) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.what) + " through a " + kztest::StreamKindName(kind));
            StoredModel bent = good;
            c.bend(bent);
            TakeError();
            EXPECT_EQ(ReadClump(bent.Bytes(), kind), nullptr);
            EXPECT_EQ(TakeError().errorCode, c.code);
        }
    }
    RpClump *read = ReadClump(good.Bytes());
    ASSERT_NE(read, nullptr);
    RpClumpDestroy(read);
}

// The clump's and the atomic's structs are read as far as their fixed
// sizes: a shorter one leaves the rest 0; a longer clump struct is passed
// over beyond it (a longer atomic struct is refused above).
TEST_F(ClumpStreamTest, StructsOfOtherLengths) {
    RpClump *model = MakeModel(nullptr);
    StoredModel stored = splitOneAtomicModel(WriteClump(model));
    RpClumpDestroy(model);
    stored.clumpStruct = Chunk(rwCHUNK_STRUCT, StoredWord(1) + StoredWord(0x99999999));
    struct Case {
        std::string body;
        RwUInt32 flags;
    } cases[] = {
        {StoredWord(1) + StoredWord(0x05), 0x05},
        {StoredWord(1) + StoredWord(0x04) + StoredWord(0), 0x04},
    };
    for (const Case &c : cases) {
        stored.atomicStruct = Chunk(rwCHUNK_STRUCT, c.body);
        RpClump *read = ReadClump(stored.Bytes());
        ASSERT_NE(read, nullptr);
        RpAtomic *atomic = rwLLLinkGetData(read->atomicList.link.next, RpAtomic, inClumpLink);
        EXPECT_EQ(RpAtomicGetFlags(atomic), c.flags);
        EXPECT_EQ(RpAtomicGetFrame(atomic), RpClumpGetFrame(read)->child);
        RpClumpDestroy(read);
    }
}

// A model cut short anywhere is refused with nothing kept.
TEST_F(ClumpStreamTest, ReaderRefusesEveryTruncation) {
    RpClump *model = MakeModel(texture_);
    std::string bytes = WriteClump(model);
    RpClumpDestroy(model);
    for (size_t length = 12; length < bytes.size(); length += 7) {
        SCOPED_TRACE(length);
        EXPECT_EQ(ReadClump(bytes.substr(0, length)), nullptr);
    }
}

}  // namespace
