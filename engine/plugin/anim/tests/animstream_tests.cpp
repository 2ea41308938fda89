// The frame's animation chunk: its bytes and sizes, round trips through
// clump files, the registrations, and the refusal of bodies that do not
// hold what they claim.
#include <cmath>
#include <cstring>

#include "animmod.h"
#include "animtest.h"
#include "clumpmod.h"
#include "coretest.h"

namespace kztest {
namespace {

// Checks how a frame's tag and sequences are stored as a chunk body and read back. FrameBody
// writes one frame into memory, and the tests compare its words with the expected layout or feed
// the bytes to a new frame. AnimClumpFileTest does the same through a whole clump file: it finds
// the child's body by the name in it, so that its tests can spoil one field at a time. Numbers are
// stored low byte first, and names without padding.
class AnimStreamTest : public AnimTest {
protected:
    static RwInt32 Offset() { return RwFrameGetPluginOffset(rpANIMPLUGINID); }

    // The frame's chunk body as written, checked against its size.
    static std::string FrameBody(RwFrame *frame) {
        MemoryWriter out;
        // The size is worked out before anything is written, as the chunk's header needs it. The
        // comparison below catches a size function and a writer that disagree.
        const RwInt32 size = _rpAnimFrameSizeStream(frame, Offset(), 0);
        EXPECT_NE(_rpAnimFrameWriteStream(out.Stream(), size, frame, Offset(), 0), nullptr);
        std::string bytes = out.Bytes();
        EXPECT_EQ((RwInt32)bytes.size(), size);
        return bytes;
    }
};

// Stores the word low byte first, so 2 becomes 02 00 00 00. It overwrites and does not lengthen,
// so all four bytes must already be in the string.
void PutWord(std::string *bytes, size_t at, RwUInt32 word) {
    for (int i = 0; i < 4; ++i) (*bytes)[at + (size_t)i] = (char)((word >> (8 * i)) & 0xFF);
}

// Builds the word from its highest byte down. The cast to RwUInt8 keeps a byte above 0x7F from
// being sign-extended and filling the upper bits.
RwUInt32 WordAt(const std::string &bytes, size_t at) {
    RwUInt32 word = 0;
    for (int i = 3; i >= 0; --i) word = (word << 8) | (RwUInt8)bytes[at + (size_t)i];
    return word;
}

// Copies the bits unchanged, so that a float can be compared with, or written as, a word of the
// file.
RwUInt32 RealBits(RwReal value) {
    RwUInt32 bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The sequence names of a frame's translation list, from its head.
std::vector<std::string> TranslationNames(RwFrame *frame) {
    std::vector<std::string> names;
    RpAnimFrameForAllSequences(
        frame,
        [](RpAnimSequence *s, void *data) {
            // The walk also visits the rotations, which are passed over here.
            if (s->type == rpANIMSEQUENCETRANSLATE) {
                ((std::vector<std::string> *)data)->push_back(s->name);
            }
            return s;
        },
        &names);
    return names;
}

RpAnimSequence *Walk() {
    return MakeTranslation("walk", {{1, 2, 3}, {4, 5, 6}}, {{0, 1, 0.5f}});
}

TEST_F(AnimStreamTest, FrameWithoutSequencesWritesItsTagAndNoFlag) {
    RwFrame *frame = RwFrameCreate();
    ASSERT_NE(frame, nullptr);
    const std::string body = FrameBody(frame);
    ASSERT_EQ(body.size(), 8u);
    // The tag of an untagged frame, -1, as an unsigned word. The flag after it is 0, and nothing
    // follows.
    EXPECT_EQ(WordAt(body, 0), 0xFFFFFFFFu);
    EXPECT_EQ(WordAt(body, 4), 0u);
    RwFrameDestroy(frame);
}

TEST_F(AnimStreamTest, WalkFrameWritesItsSequenceFieldByField) {
    RwFrame *frame = RwFrameCreate();
    ASSERT_TRUE(GiveToFrame(frame, Walk()));
    RpAnimFrameSetTag(frame, 7);
    const std::string body = FrameBody(frame);
    // Six words (24 bytes), the five bytes of "walk" with its zero, then twelve words (48 bytes):
    // 24 + 5 + 48 = 77.
    ASSERT_EQ(body.size(), 77u);
    // Among these are the tag 7, the flag 1, the counts of 1 translation and 0 rotations, and last
    // the name's length of 5, which includes the zero.
    const RwUInt32 expected[] = {7, 1, 0, 1, 0, 5};
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(WordAt(body, 4 * i), expected[i]) << i;
    // The explicit length keeps the zero in the expected string.
    EXPECT_EQ(body.substr(24, 5), std::string("walk\0", 5));
    // Type 1, 2 keys and 1 interpolator, then the two keys as six floats, then the interpolator's
    // start key, end key and duration.
    const RwUInt32 rest[] = {1, 2, 1, RealBits(1), RealBits(2), RealBits(3), RealBits(4), RealBits(5),
                             RealBits(6), 0, 1, RealBits(0.5f)};
    // The name is not padded, so these words begin at the odd offset 29.
    for (size_t i = 0; i < 12; ++i) EXPECT_EQ(WordAt(body, 29 + 4 * i), rest[i]) << i;
    RwFrameDestroy(frame);
}

TEST_F(AnimStreamTest, ReadingReversesEachListAndKeepsTheTag) {
    RwFrame *frame = RwFrameCreate();
    ASSERT_TRUE(GiveToFrame(frame, MakeTranslation("A", {{1, 0, 0}}, {{0, 0, 1.0f}})));
    ASSERT_TRUE(GiveToFrame(frame, MakeTranslation("B", {{2, 0, 0}}, {{0, 0, 2.0f}})));
    ASSERT_TRUE(GiveToFrame(frame, MakeRotation("R", {{0, 0, 0, 1}, {0, 1, 0, 0}}, {{1, 0, 3.0f}})));
    RpAnimFrameSetTag(frame, 42);
    // "B" was added last and so stands at the head, which makes it the first one written.
    EXPECT_EQ(TranslationNames(frame), (std::vector<std::string>{"B", "A"}));
    const std::string first = FrameBody(frame);

    RwFrame *read = RwFrameCreate();
    {
        MemoryReader in(first);
        ASSERT_NE(_rpAnimFrameReadStream(in.Stream(), (RwInt32)first.size(), read, Offset(), 0),
                  nullptr);
        EXPECT_EQ(in.Position(), first.size());
    }
    EXPECT_EQ(RpAnimFrameGetTag(read), 42);
    // The reader adds each sequence at the head in file order: B, then A in front of it.
    EXPECT_EQ(TranslationNames(read), (std::vector<std::string>{"A", "B"}));
    const RpAnimSequence *rotation = RpAnimFrameGetRotationSequence(read, "R");
    ASSERT_NE(rotation, nullptr);
    // Only the frame holds the sequence, since the reader keeps no reference of its own.
    EXPECT_EQ(rotation->refCount, 1);
    EXPECT_EQ(rotation->interpolators[0].startKey, 1);
    EXPECT_EQ(((const RpQuat *)rotation->keys)[1].y, 1.0f);
    const std::string second = FrameBody(read);
    // The same sequences in the opposite order: the bytes differ but the size does not.
    EXPECT_NE(second, first);
    EXPECT_EQ(second.size(), first.size());

    RwFrame *again = RwFrameCreate();
    MemoryReader in(second);
    ASSERT_NE(_rpAnimFrameReadStream(in.Stream(), (RwInt32)second.size(), again, Offset(), 0),
              nullptr);
    // A second trip turns the lists round again and gives back the first bytes.
    EXPECT_EQ(FrameBody(again), first);
    for (RwFrame *f : {frame, read, again}) RwFrameDestroy(f);
}

TEST_F(AnimStreamTest, BytesAfterTheLastSequenceAreSkipped) {
    RwFrame *frame = RwFrameCreate();
    ASSERT_TRUE(GiveToFrame(frame, Walk()));
    // The five extra bytes count towards the size handed to the reader, while "next" below stands
    // for whatever follows the chunk.
    const std::string body = FrameBody(frame) + std::string(5, '\x7f');
    RwFrame *read = RwFrameCreate();
    MemoryReader in(body + "next");
    ASSERT_NE(_rpAnimFrameReadStream(in.Stream(), (RwInt32)body.size(), read, Offset(), 0), nullptr);
    // The reader must stop exactly at the end of the body, or the chunk after it would be read
    // from the wrong place.
    EXPECT_EQ(in.Position(), body.size());
    EXPECT_NE(RpAnimFrameGetTranslationSequence(read, "walk"), nullptr);
    for (RwFrame *f : {frame, read}) RwFrameDestroy(f);
}

TEST_F(AnimStreamTest, RegistrationsTakeTheSizesOfTheirRecords) {
    const RwPluginRegistryEntry *frameEntry = nullptr, *clumpEntry = nullptr;
    for (auto *e = _rwFramePluginRegistry.firstEntry; e != nullptr; e = e->next) {
        if (e->pluginID == rpANIMPLUGINID) frameEntry = e;
    }
    for (auto *e = _rpClumpRegistry.firstEntry; e != nullptr; e = e->next) {
        if (e->pluginID == rpANIMPLUGINID) clumpEntry = e;
    }
    ASSERT_NE(frameEntry, nullptr);
    ASSERT_NE(clumpEntry, nullptr);
    EXPECT_EQ(frameEntry->size, (RwInt32)sizeof(RpAnimFrameData));
    EXPECT_EQ(clumpEntry->size, (RwInt32)sizeof(RpAnimClumpData));
    EXPECT_NE(frameEntry->readCB, nullptr);
    const RwFreeList *links = _rpAnimGetGlobals()->linkFreeList;
    ASSERT_NE(links, nullptr);
    // The entry size may be rounded up for alignment, so anything less than 8 bytes above the
    // record is accepted.
    EXPECT_GE(links->entrySize, (RwInt32)sizeof(RpAnimSequenceLink));
    EXPECT_LT(links->entrySize, (RwInt32)(sizeof(RpAnimSequenceLink) + 8));
    EXPECT_EQ(links->entriesPerBlock, 50);
    // One byte less than the globals need: opening must refuse instead of writing past the space
    // it was given.
    EXPECT_EQ(_rpAnimOpen(_rwEngineCurrent, _rpAnimModule.globalsOffset,
                          (RwInt32)sizeof(rpAnimGlobals) - 1),
              nullptr);
}

// A clump of two frames whose child holds "walk": written into a file, and
// the offset of the child's animation body in it.
class AnimClumpFileTest : public AnimStreamTest {
protected:
    void SetUp() override {
        AnimStreamTest::SetUp();
        std::vector<RwFrame *> frames;
        RpClump *clump = MakeFrameClump(2, &frames);
        ASSERT_NE(clump, nullptr);
        ASSERT_TRUE(GiveToFrame(frames[1], Walk()));
        file_ = WriteClump(clump);
        RpClumpDestroy(clump);
        const size_t name = file_.find(std::string("walk\0", 5));
        ASSERT_NE(name, std::string::npos);
        // Six words stand before the name of the body's first sequence, which puts the body's
        // start 24 bytes back.
        body_ = name - 24;
        // The chunk's id lies 12 bytes before the body and its size 8 bytes before. Checking both
        // shows that the search hit the right place.
        ASSERT_EQ(WordAt(file_, body_ - 12), (RwUInt32)rpANIMPLUGINID);
        ASSERT_EQ(WordAt(file_, body_ - 8), 77u);
    }
    std::string file_;
    size_t body_ = 0;
};

TEST_F(AnimClumpFileTest, FramesSequencesTravelWithTheClump) {
    RpClump *clump = ReadClump(file_);
    ASSERT_NE(clump, nullptr);
    RwFrame *child = nullptr;
    // The root has a single child, so the last frame stored is the one wanted.
    RwFrameForAllChildren(
        RpClumpGetFrame(clump),
        [](RwFrame *f, void *data) {
            *(RwFrame **)data = f;
            return f;
        },
        &child);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(RpAnimFrameGetNumTranslationSequences(RpClumpGetFrame(clump)), -1);
    EXPECT_NE(RpAnimFrameGetTranslationSequence(child, "walk"), nullptr);
    // With only one sequence on the frame, the reversal of the lists cannot show, and the file
    // comes out the same.
    EXPECT_EQ(WriteClump(clump), file_);
    ASSERT_EQ(RpAnimClumpAddSequence(clump, "walk", nullptr, nullptr), clump);
    ASSERT_EQ(RpAnimClumpStartSequence(clump, "walk", 1, 0, 0.25f), clump);
    // Half of the 0.5 seconds has passed, so x is half way from 1 to 4.
    EXPECT_EQ(RwFrameGetMatrix(child)->pos.x, 2.5f);
    RpClumpDestroy(clump);
}

// Each row changes one word (or byte) of the body; the clump then does not
// read, and nothing it made is left behind.
TEST_F(AnimClumpFileTest, BodiesThatDoNotHoldWhatTheyClaimAreRefused) {
    const RwUInt32 nan = 0x7FC00000u;
    // Offsets within the body: the counts at 12 and 16, the name's length at 20 and the name from
    // 24, the type at 29, the key count at 33, the interpolator count at 37, the keys from 41,
    // then start key, end key and duration at 65, 69 and 73. Name length 60 would reach 24 + 60 =
    // 84, past the 77 bytes. The huge key count times 12 bytes is 0xC000000C, negative as a signed
    // 32-bit size, so a plain comparison with the bytes left would let it through.
    const struct {
        const char *what;
        size_t at;  // from the body's start
        RwUInt32 word;
        bool byte;  // change one byte instead of a word
    } cases[] = {
        {"name length 0", 20, 0, false},
        {"name length 64", 20, 64, false},
        {"name length past the body", 20, 60, false},
        {"name without its zero", 28, 'x', true},
        {"negative translation count", 12, 0xFFFFFFFFu, false},
        {"negative rotation count", 16, 0xFFFFFFFFu, false},
        {"more sequences than the body holds", 12, 2, false},
        {"huge sequence count", 16, 0x7FFFFFFFu, false},
        {"type 3", 29, 3, false},
        {"type 0", 29, 0, false},
        {"negative key count", 33, 0xFFFFFFFFu, false},
        {"keys past the body", 33, 3, false},
        {"huge key count", 33, 0x10000001u, false},
        {"negative interpolator count", 37, 0xFFFFFFFFu, false},
        {"interpolators past the body", 37, 2, false},
        {"start key -1", 65, 0xFFFFFFFFu, false},
        {"end key numKeys", 69, 2, false},
        {"duration -1", 73, RealBits(-1.0f), false},
        {"duration NaN", 73, nan, false},
        {"duration infinite", 73, RealBits(INFINITY), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::string bad = file_;
        if (c.byte) {
            // The name's zero is directly followed by the type, so writing a whole word here would
            // spoil that too.
            bad[body_ + c.at] = (char)c.word;
        } else {
            PutWord(&bad, body_ + c.at, c.word);
        }
        RpClump *clump = ReadClump(bad);
        EXPECT_EQ(clump, nullptr);
        if (clump != nullptr) RpClumpDestroy(clump);
        // Clears the error left by the refused read before the next row.
        TakeError();
    }
    // The unchanged file must still read, which shows that the refusals came from the changed
    // fields and left the reader working.
    RpClump *clump = ReadClump(file_);
    EXPECT_NE(clump, nullptr);
    RpClumpDestroy(clump);
}

TEST_F(AnimClumpFileTest, ANameWhoseZeroComesEarlyEndsThere) {
    std::string early = file_;
    // Offset 26 is the third letter of the name. The stored length is still 5 and the last byte
    // still zero, so the body stays well formed.
    early[body_ + 26] = 0;  // "wa\0k\0"
    RpClump *clump = ReadClump(early);
    ASSERT_NE(clump, nullptr);
    RwFrame *child = nullptr;
    RwFrameForAllChildren(
        RpClumpGetFrame(clump),
        [](RwFrame *f, void *data) {
            *(RwFrame **)data = f;
            return f;
        },
        &child);
    ASSERT_NE(child, nullptr);
    EXPECT_NE(RpAnimFrameGetTranslationSequence(child, "wa"), nullptr);
    // The letters after the first zero are not part of the name.
    EXPECT_EQ(RpAnimFrameGetTranslationSequence(child, "walk"), nullptr);
    // Written again, it is stored as the name it is.
    const std::string again = WriteClump(clump);
    // Seven bytes: the length 3 as a word, low byte first, then "wa" with its zero.
    EXPECT_NE(again.find(std::string("\3\0\0\0wa\0", 7)), std::string::npos);
    RpClumpDestroy(clump);
}

TEST_F(AnimClumpFileTest, ReadingWithMemoryRunningOutKeepsNothing) {
    long n = 1;
    for (;; ++n) {
        RpClump *clump;
        {
            FailingMemoryScope failing(n);
            // The file itself is good, so a null result can come only from the failing allocation.
            // The first n beyond what reading needs ends the loop.
            clump = ReadClump(file_);
        }
        if (clump != nullptr) {
            RpClumpDestroy(clump);
            break;
        }
    }
    // Guards against a loop that ends at once without having tried any failures: at least five
    // rounds must have been refused.
    EXPECT_GT(n, 5);
}

}  // namespace
}  // namespace kztest
