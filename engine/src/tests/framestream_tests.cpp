// Frame lists: hierarchies flattened in list order, written as frame list
// chunks and rebuilt from them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "chunkio.h"
#include "rwframelist.h"
#include "smallstack.h"

namespace {

using kztest::Chunk;
using kztest::ChunkHeader;
using kztest::MemoryWriter;
using kztest::StoredReal;
using kztest::StoredWord;

// A four-byte tag travels with each frame as plugin data, which lets tests recognise a frame after
// it has been written and read back. The tag's constructor and destructor also keep liveFrames, so
// a frame that a failed read leaves behind shows up as a count other than zero.
const RwInt32 kTagPlugin = 0x1F0;
int liveFrames = 0;
bool failTagReads = false;

void *constructTag(void *object, RwInt32 offset, RwInt32) {
    ++liveFrames;
    // Zero is the value tagSize treats as nothing to store, so a frame read from an empty
    // extension chunk ends with the same tag as its source.
    std::memset((RwUInt8 *)object + offset, 0, 4);
    return object;
}
void *destructTag(void *object, RwInt32, RwInt32) {
    --liveFrames;
    return object;
}
RwUInt32 &tagOf(RwFrame *frame) {
    // The offset is looked up on each call, so the plugin must be registered before this is used.
    // The result is a reference: assigning to it changes the frame.
    return *(RwUInt32 *)(void *)((RwUInt8 *)frame + RwFrameGetPluginOffset(kTagPlugin));
}
// Frames tagged 0 keep nothing in the stream.
RwInt32 tagSize(const void *object, RwInt32 offset, RwInt32) {
    RwUInt32 tag;
    std::memcpy(&tag, (const RwUInt8 *)object + offset, 4);
    return tag != 0 ? 4 : 0;
}
RwStream *writeTag(RwStream *stream, RwInt32, const void *object, RwInt32 offset, RwInt32) {
    return RwStreamWriteInt(stream, (const RwInt32 *)(const void *)((const RwUInt8 *)object + offset),
                            4);
}
RwStream *readTag(RwStream *stream, RwInt32, void *object, RwInt32 offset, RwInt32) {
    // Failing before a byte is consumed makes the plugin data, not the records, the cause of a
    // failed list read.
    if (failTagReads) return nullptr;
    return RwStreamReadInt(stream, (RwInt32 *)(void *)((RwUInt8 *)object + offset), 4);
}

class FrameListTest : public kztest::ChunkStreamTest {
protected:
    // The counters are globals shared by the tests, so they are reset here. The plugin has to be
    // registered before its stream callbacks, since RwFrameRegisterPluginStream returns -1 for an
    // ID that no frame plugin has.
    void RegisterModules(kztest::TestEngine &engine) override {
        liveFrames = 0;
        failTagReads = false;
        ASSERT_GE(RwFrameRegisterPlugin(4, kTagPlugin, constructTag, destructTag, nullptr), 0);
        ASSERT_GE(RwFrameRegisterPluginStream(kTagPlugin, readTag, writeTag, tagSize), 0);
        ChunkStreamTest::RegisterModules(engine);
    }

    // A frame whose modelling matrix is rotated about `axis` by `angle`
    // degrees, then moved to `pos`.
    RwFrame *Frame(RwReal angle, RwV3d pos, RwUInt32 tag) {
        RwFrame *frame = RwFrameCreate();
        RwV3d axis = {0.0f, 1.0f, 0.0f};
        // The rotation replaces the matrix and the translation is applied after it, so `pos`
        // arrives unrotated in the matrix's pos row. The other order would swing the position
        // around the axis.
        if (angle != 0.0f) RwFrameRotate(frame, &axis, angle, rwCOMBINEOPREPLACE);
        RwFrameTranslate(frame, &pos, rwCOMBINEOPAFTER);
        tagOf(frame) = tag;
        return frame;
    }

    // R with children C1, C2 (added in that order, so listed C2, C1), C1
    // with D1, D2, C2 with E1.
    RwFrame *Tree() {
        RwFrame *r = Frame(0, {1, 2, 3}, 1), *c1 = Frame(30, {0, 1, 0}, 2),
                *c2 = Frame(45, {0, 0, 1}, 3), *d1 = Frame(60, {5, 0, 0}, 4),
                *d2 = Frame(0, {0, 5, 0}, 5), *e1 = Frame(90, {0, 0, 5}, 6);
        // RwFrameAddChild puts the new child at the head of the list, so children are added last
        // to first: D2 then D1 gives D1, D2, and C2 then C1 makes C1 the value of r->child. Tags 1
        // to 6 stand for R, C1, C2, D1, D2 and E1.
        RwFrameAddChild(c1, d2);
        RwFrameAddChild(c1, d1);
        RwFrameAddChild(c2, e1);
        RwFrameAddChild(r, c2);
        RwFrameAddChild(r, c1);
        return r;
    }

    static std::vector<RwUInt32> Tags(const rwFrameList &list) {
        std::vector<RwUInt32> tags;
        for (RwInt32 i = 0; i < list.numFrames; ++i) tags.push_back(tagOf(list.frameArray[i]));
        return tags;
    }

    std::string Write(RwFrame *top) {
        rwFrameList list;
        // EXPECT is used because ASSERT needs a function returning void. `top` must have no
        // parent, or the write below returns null.
        EXPECT_EQ(rwFrameListInitialize(&list, top), &list);
        MemoryWriter out;
        EXPECT_EQ(rwFrameListStreamWrite(&list, out.Stream()), &list);
        rwFrameListDeinitialize(&list);
        return out.Bytes();
    }

    // Reads a frame list chunk from `bytes` (its header skipped) through a
    // stream of `kind`.
    rwFrameList *Read(const std::string &bytes, rwFrameList *list,
                      kztest::StreamKind kind = kztest::StreamKind::memory) {
        // Finding the chunk consumes its header, which leaves the stream at the struct chunk where
        // rwFrameListStreamRead starts. If no frame list is found, `list` is left untouched.
        kztest::KindReader in(kind, bytes);
        if (!RwStreamFindChunk(in.Stream(), rwCHUNK_FRAMELIST, nullptr, nullptr)) return nullptr;
        return rwFrameListStreamRead(in.Stream(), list);
    }

    // One stored record.
    static std::string Record(RwInt32 parent, RwReal scale = 1.0f, RwUInt32 flags = 0x20003) {
        // A record is 56 bytes: twelve reals (right, up, at, pos) take 48, then come the parent's
        // index in the list, -1 for the root, and the matrix flags. The position starts at byte
        // 36.
        std::string r;
        const RwReal rows[12] = {scale, 0, 0, 0, scale, 0, 0, 0, scale, 0, 0, 0};
        for (RwReal v : rows) r += StoredReal(v);
        return r + StoredWord((RwUInt32)parent) + StoredWord(flags);
    }
    // A frame list chunk with `count`, `records` and `extensions` empty
    // extension chunks; the struct length may be given.
    static std::string ListChunk(RwInt32 count, const std::string &records, int extensions,
                                 RwInt64 structLength = -1) {
        std::string body = StoredWord((RwUInt32)count) + records;
        // Only the length in the struct's header is replaced; the body keeps its real bytes. With
        // two records the true length is 4 + 2 * 56 = 116, and a test can claim more or less than
        // that.
        RwUInt32 length = structLength >= 0 ? (RwUInt32)structLength : (RwUInt32)body.size();
        std::string inner = ChunkHeader(rwCHUNK_STRUCT, length) + body;
        for (int i = 0; i < extensions; ++i) inner += Chunk(rwCHUNK_EXTENSION, "");
        return Chunk(rwCHUNK_FRAMELIST, inner);
    }
};

TEST_F(FrameListTest, ListOrderVisitsSiblingsBeforeChildren) {
    RwFrame *r = Tree();
    rwFrameList list;
    // The order follows from taking a frame, then its next siblings with all that hangs below
    // them, and only then its own children. From C1 the walk goes on to C2 and C2's child E1
    // before it returns to D1 and D2.
    ASSERT_EQ(rwFrameListInitialize(&list, r), &list);
    // R, C1, C2, E1, D1, D2.
    EXPECT_EQ(Tags(list), (std::vector<RwUInt32>{1, 2, 3, 6, 4, 5}));
    RwInt32 index = -1;
    EXPECT_TRUE(rwFrameListFindFrame(&list, r->child->next, &index));
    EXPECT_EQ(index, 2);
    // A list from C1 leaves out C1's sibling C2.
    rwFrameList sub;
    ASSERT_EQ(rwFrameListInitialize(&sub, r->child), &sub);
    EXPECT_EQ(Tags(sub), (std::vector<RwUInt32>{2, 4, 5}));
    EXPECT_FALSE(rwFrameListFindFrame(&sub, r, &index));
    rwFrameListDeinitialize(&sub);
    rwFrameListDeinitialize(&list);
    // Deinitialising a list gives up its array but not the frames, which still have to be
    // destroyed through the hierarchy.
    RwFrameDestroyHierarchy(r);
}

TEST_F(FrameListTest, ASingleRootFrame) {
    RwFrame *root = Frame(0, {0, 0, 0}, 0);
    const std::string bytes = Write(root);
    rwFrameList list;
    ASSERT_EQ(rwFrameListInitialize(&list, root), &list);
    // The size is the struct header (12), the count and one 56-byte record (60), and an empty
    // extension header (12), as tag 0 stores nothing. The frame list's own header is not counted.
    // The "actual" size is the struct's body alone.
    EXPECT_EQ(rwFrameListStreamGetSize(&list), 12 + 60 + 12);
    EXPECT_EQ(rwFrameListStreamGetSizeActual(&list), 60);
    rwFrameListDeinitialize(&list);
    // The translation by zero has cleared the identity flag.
    EXPECT_EQ(bytes, ListChunk(1, Record(-1, 1.0f, 0x3), 1));
    RwFrameDestroy(root);
}

TEST_F(FrameListTest, AHierarchyReadsBackWithChildrenReversed) {
    RwFrame *r = Tree();
    // This covers a frame with an empty extension chunk in the middle of frames that do store a
    // tag.
    tagOf(r->child) = 0;  // C1 keeps no plugin data
    const std::string bytes = Write(r);
    rwFrameList list;
    ASSERT_EQ(Read(bytes, &list), &list);
    ASSERT_EQ(list.numFrames, 6);
    RwFrame *copy = list.frameArray[0];
    EXPECT_EQ(RwFrameGetParent(copy), nullptr);
    EXPECT_EQ(RwFrameCount(copy), 6);

    // Same shape, each child list reversed: R's children come back C2, C1.
    rwFrameList source;
    ASSERT_EQ(rwFrameListInitialize(&source, r), &source);
    // C1 precedes C2 in the stream, yet the copy's first child carries C2's tag, 3. Code that
    // relies on sibling order can't expect it to survive one round trip.
    ASSERT_EQ(tagOf(copy->child), 3u);
    ASSERT_EQ(tagOf(copy->child->next), 0u);
    EXPECT_EQ(tagOf(copy->child->next->child), 5u);  // D2 now before D1
    EXPECT_EQ(tagOf(copy->child->next->child->next), 4u);
    // Only the child links are reversed. The list read back keeps the order of the stream, so
    // entry i of both lists is the same frame of the tree.
    for (RwInt32 i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const RwMatrix &a = source.frameArray[i]->modelling;
        const RwMatrix &b = list.frameArray[i]->modelling;
        EXPECT_EQ(std::memcmp(&a.right, &b.right, sizeof(RwV3d) * 4), 0);
        EXPECT_EQ(tagOf(source.frameArray[i]), tagOf(list.frameArray[i]));
        // Parents are compared by list index because the two trees have different pointers. Both
        // indexes stay -1 for the root.
        RwInt32 parentA = -1, parentB = -1;
        if (RwFrameGetParent(source.frameArray[i]))
            rwFrameListFindFrame(&source, RwFrameGetParent(source.frameArray[i]), &parentA);
        if (RwFrameGetParent(list.frameArray[i]))
            rwFrameListFindFrame(&list, RwFrameGetParent(list.frameArray[i]), &parentB);
        EXPECT_EQ(parentA, parentB);
        // Rotations and translations stay orthonormal; none is an identity.
        EXPECT_EQ(b.flags & 0x20003u, 0x3u);
    }
    // Written again, the reversed children give another list order.
    EXPECT_NE(Write(copy), bytes);
    // Both lists are released before the trees. The six source frames and the six read ones must
    // then bring the counter back to zero.
    rwFrameListDeinitialize(&source);
    rwFrameListDeinitialize(&list);
    RwFrameDestroyHierarchy(copy);
    RwFrameDestroyHierarchy(r);
    EXPECT_EQ(liveFrames, 0);
}

TEST_F(FrameListTest, StoredFlagsAreIgnored) {
    struct Case {
        RwReal scale;
        RwUInt32 storedFlags;
        RwUInt32 expected;
    };
    // The expected flags follow from the matrix itself. A unit matrix stored with flags 0 still
    // gets 0x3, a matrix scaled by 2 loses the 0x20003 it claims, and a true identity comes back
    // as 0x3 without the identity bit.
    const Case cases[] = {{1.0f, 0, 0x3}, {2.0f, 0x20003, 0}, {1.0f, 0x20003, 0x3}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.scale);
        rwFrameList list;
        ASSERT_EQ(Read(ListChunk(1, Record(-1, c.scale, c.storedFlags), 1), &list), &list);
        EXPECT_EQ(list.frameArray[0]->modelling.flags & 0x20003u, c.expected);
        EXPECT_EQ(RwFrameGetLTM(list.frameArray[0])->right.x, c.scale);
        RwFrameDestroy(list.frameArray[0]);
        rwFrameListDeinitialize(&list);
    }
}

TEST_F(FrameListTest, AListFromAFrameWithAParentCannotBeWritten) {
    RwFrame *r = Tree();
    rwFrameList list;
    // Building the list works for a frame inside a hierarchy. Writing it is what fails, because
    // C1's parent R has no index in the list that a record could refer to.
    ASSERT_EQ(rwFrameListInitialize(&list, r->child), &list);
    MemoryWriter out;
    EXPECT_EQ(rwFrameListStreamWrite(&list, out.Stream()), nullptr);
    rwFrameListDeinitialize(&list);
    RwFrameDestroyHierarchy(r);
}

TEST_F(FrameListTest, DamagedListsFailCleanly) {
    struct Case {
        const char *name;
        std::string bytes;
        RwInt32 error;
    };
    const std::string two = Record(-1) + Record(0);
    // Each case breaks one rule. A struct needs 4 + 56 * count bytes, so count 3 asks for 172
    // where two records give 116. The 0x1000000 case has a length that agrees with its count, so
    // only the end of the data can expose it. A parent index must be that of an earlier record,
    // and each frame needs its own extension chunk.
    const Case cases[] = {
        {"count 0", ListChunk(0, "", 0), E_RW_READ},
        {"negative count", ListChunk(-1, two, 2), E_RW_READ},
        {"count beyond the struct", ListChunk(3, two, 3), E_RW_READ},
        {"struct shorter than its count", ListChunk(1, "", 1, 2), E_RW_READ},
        {"struct beyond the data", ListChunk(0x1000000, two, 2, 4 + 56 * 0x1000000LL), E_RW_READ},
        {"parent is the frame itself", ListChunk(2, Record(-1) + Record(1), 2), E_RW_READ},
        {"parent not read yet", ListChunk(3, Record(-1) + Record(2) + Record(0), 3), E_RW_READ},
        {"parent below -1", ListChunk(2, Record(-1) + Record(-2), 2), E_RW_READ},
        {"huge parent index", ListChunk(2, Record(-1) + Record(0x7FFFFFFF), 2), E_RW_READ},
        {"records cut short", ListChunk(2, two.substr(0, 80), 0, 4 + 112), E_RW_READ},
        {"plugin chunks missing", ListChunk(2, two, 1), E_RW_ENDOFSTREAM},
        {"version 0x300", Chunk(rwCHUNK_FRAMELIST, Chunk(rwCHUNK_STRUCT, StoredWord(1) + Record(-1),
                                                         0x300)),
         E_RW_BADVERSION},
        {"version 0x302", Chunk(rwCHUNK_FRAMELIST, Chunk(rwCHUNK_STRUCT, StoredWord(1) + Record(-1),
                                                         0x302)),
         E_RW_BADVERSION},
    };
    for (kztest::StreamKind kind : kztest::kStreamKinds) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + " through a " + kztest::StreamKindName(kind));
            // The count starts at 99 so that the zero expected below proves the reader wrote to
            // the list on failure. Had the chunk not been found, 99 would remain.
            rwFrameList list = {nullptr, 99};
            EXPECT_EQ(Read(c.bytes, &list, kind), nullptr);
            EXPECT_EQ(TakeError().errorCode, c.error);
            EXPECT_EQ(list.numFrames, 0);
            EXPECT_EQ(list.frameArray, nullptr);
            EXPECT_EQ(liveFrames, 0);
        }
    }
}

TEST_F(FrameListTest, FailuresAfterTheRecordsDestroyTheFrames) {
    RwFrame *r = Tree();
    const std::string bytes = Write(r);
    // The source goes first, so the counter afterwards covers just the frames made by the failed
    // read.
    RwFrameDestroyHierarchy(r);
    failTagReads = true;
    rwFrameList list;
    EXPECT_EQ(Read(bytes, &list), nullptr);
    EXPECT_EQ(liveFrames, 0);

    // A struct longer than its records: the rest is passed over.
    failTagReads = false;
    // The struct claims 64 bytes where its record needs 60. Unless the four extra bytes are
    // skipped, the reader would take them for the start of the extension chunk's header.
    std::string padded = ListChunk(1, Record(-1) + "pad!", 1);
    ASSERT_EQ(Read(padded, &list), &list);
    EXPECT_EQ(list.numFrames, 1);
    RwFrameDestroy(list.frameArray[0]);
    rwFrameListDeinitialize(&list);
}

TEST_F(FrameListTest, ArrayAllocationFailures) {
    RwFrame *root = Frame(0, {0, 0, 0}, 0);
    rwFrameList list;
    {
        kztest::FailingMemoryScope failing(1);
        EXPECT_EQ(rwFrameListInitialize(&list, root), nullptr);
        EXPECT_EQ(TakeError().errorCode, E_RW_NOMEM);
    }
    // Writing needs memory of its own, so it sits between the two failing scopes. The root is
    // destroyed before the second one, which leaves the final count to the failed read alone.
    const std::string bytes = Write(root);
    RwFrameDestroy(root);
    {
        kztest::FailingMemoryScope failing(1);
        EXPECT_EQ(Read(bytes, &list), nullptr);
        EXPECT_EQ(TakeError().errorCode, E_RW_NOMEM);
    }
    EXPECT_EQ(liveFrames, 0);
}

// A chain as deep as a file can make it: each frame one step along x from
// its parent. On a thread whose stack a walk recursing down the chain would
// overflow, it is read, counted, synchronised, copied and destroyed.
TEST_F(FrameListTest, ChainsOfAnyDepthNeedNoRecursion) {
    const RwInt32 depth = 30000;
    std::string records;
    for (RwInt32 i = 0; i < depth; ++i) {
        std::string record = Record(i - 1);
        // Byte 36 is pos.x, after nine reals of four bytes, so each frame sits at (1, 0, 0)
        // relative to its parent.
        record.replace(36, 4, StoredReal(1.0f));
        records += record;
    }
    std::string bytes = ListChunk(depth, records, 0);
    for (RwInt32 i = 0; i < depth; ++i) bytes += ChunkHeader(rwCHUNK_EXTENSION, 0);
    // The outer chunk's length must cover the extension chunks added.
    bytes.replace(4, 4, StoredWord((RwUInt32)(bytes.size() - 12)));

    // The thread only fills in these results, and the assertions run after it has finished. An
    // early return leaves `read` false, which stops the test before the other fields are looked
    // at.
    struct Seen {
        bool read = false, copied = false, destroyed = false;
        RwInt32 count = 0, copyCount = 0;
        RwReal deepestX = 0, copyDeepestX = 0, movedX = 0;
        bool rootsKept = false;
    } seen;
    // 256 KB shared by 30000 levels is under nine bytes per level, too little for even a return
    // address and a saved register on a 64-bit machine.
    ASSERT_TRUE(kztest::RunOnSmallStack(256 * 1024, [&] {
        rwFrameList list;
        if (Read(bytes, &list) != &list || list.numFrames != depth) return;
        seen.read = true;
        // Both pointers are taken before the array is released. In a chain the list runs from
        // parent to child, so the last entry is the deepest frame.
        RwFrame *root = list.frameArray[0];
        RwFrame *deepest = list.frameArray[depth - 1];
        rwFrameListDeinitialize(&list);
        seen.count = RwFrameCount(root);
        rwFrameSyncDirty();
        // The root is itself one step from the origin, so frame i lies at x = i + 1 and the last
        // one at 30000. Whole numbers of this size are exact in a float, which allows the
        // comparison without a tolerance.
        seen.deepestX = RwFrameGetLTM(deepest)->pos.x;

        RwFrame *copy = RwFrameCloneHierarchy(root);
        if (copy != nullptr) {
            seen.copied = true;
            seen.copyCount = RwFrameCount(copy);
            RwFrame *copyDeepest = copy;
            while (copyDeepest->child != nullptr) copyDeepest = copyDeepest->child;
            seen.rootsKept = RwFrameGetRoot(deepest) == root && RwFrameGetRoot(copyDeepest) == copy;
            rwFrameSyncDirty();
            seen.copyDeepestX = RwFrameGetLTM(copyDeepest)->pos.x;
        }
        // Moving the root makes every frame below it stale at once.
        RwV3d step = {1.0f, 0.0f, 0.0f};
        RwFrameTranslate(root, &step, rwCOMBINEOPAFTER);
        rwFrameSyncDirty();
        seen.movedX = RwFrameGetLTM(deepest)->pos.x;
        seen.destroyed = RwFrameDestroyHierarchy(root) &&
                         (copy == nullptr || RwFrameDestroyHierarchy(copy));
    }));
    ASSERT_TRUE(seen.read);
    EXPECT_EQ(seen.count, depth);
    EXPECT_EQ(seen.deepestX, (RwReal)depth);
    ASSERT_TRUE(seen.copied);
    EXPECT_EQ(seen.copyCount, depth);
    EXPECT_TRUE(seen.rootsKept);
    EXPECT_EQ(seen.copyDeepestX, (RwReal)depth);
    EXPECT_EQ(seen.movedX, (RwReal)(depth + 1));
    EXPECT_TRUE(seen.destroyed);
    EXPECT_EQ(liveFrames, 0);
}

TEST_F(FrameListTest, PluginStreamsNeedAllThreeCallbacks) {
    // A null callback is refused with E_RW_NULLP, and so is an ID without a frame plugin. Success
    // returns the plugin's offset, also when the callbacks were registered before.
    EXPECT_EQ(RwFrameRegisterPluginStream(kTagPlugin, nullptr, writeTag, tagSize), -1);
    EXPECT_EQ(TakeError().errorCode, E_RW_NULLP);
    EXPECT_EQ(RwFrameRegisterPluginStream(0x7654, readTag, writeTag, tagSize), -1);
    EXPECT_EQ(RwFrameRegisterPluginStream(kTagPlugin, readTag, writeTag, tagSize),
              RwFrameGetPluginOffset(kTagPlugin));
}

}  // namespace
