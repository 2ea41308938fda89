// World files come from outside: totals, counts, indices, planes, tree
// depth and collision trees that do not hold together are refused, cut
// files and failed allocations fail cleanly, and a failed read keeps
// nothing it read.
#include <gtest/gtest.h>

#include <functional>

#include "worldstreamtest.h"

namespace {

using kztest::ParseWorld;
using kztest::PutWord;
using kztest::ReadWorld;
using kztest::WordAt;
using kztest::WorldLayout;
using kztest::WorldStreamTest;
using kztest::WriteWorld;

// With all four arrays a vertex takes 32 bytes in the stream: 12 for the position, 4 for the
// normal, 8 for the texture coordinates and 4 for each of the two colours. The offsets in Stored
// rely on this.
const RwUInt32 allArrays = rpWORLDNORMALS | rpWORLDTEXTURED | rpWORLDPRELIT | rpWORLDCOLORED;

// Offsets inside the stored test world (all arrays, a collision tree in
// sector A).
struct Stored {
    // The offsets below are computed from the layout that ParseWorld found in these bytes, so they
    // hold only for data of the same shape; a bend overwrites values in place and never inserts
    // any.
    std::string bytes;
    WorldLayout layout;
    // Skips the 12-byte chunk header and the 28 bytes before the totals. From here the words are
    // polygons, vertices, planes, sectors, collision size and format.
    size_t totals() const { return layout.worldStruct + 12 + 28; }
    // Sector i's struct body.
    size_t sector(size_t i) const { return layout.sectors[i] + 24; }
    // Sector A's polygons and collision block (five vertices of 32 bytes).
    size_t polygonsA() const { return sector(0) + 44 + 5 * 32; }
    // Sector A has three polygons of 4 bytes each, and its collision tree follows them directly.
    size_t treeA() const { return polygonsA() + 3 * 4; }
    // Skips two 12-byte headers, the plane sector's own and that of the struct inside it.
    size_t plane(size_t i) const { return layout.planes[i] + 24; }
};

class WorldStreamRefuseTest : public WorldStreamTest {
protected:
    // Builds the test world, writes it and drops it, so the tests work on bytes alone. The asserts
    // stop a test early if the starting data is already unusable, since every refusal would then
    // prove nothing.
    void SetUp() override {
        WorldStreamTest::SetUp();
        RpWorld *world = kztest::MakeTestWorld(allArrays, true);
        ASSERT_NE(nullptr, world);
        stored_.bytes = WriteWorld(world);
        RpWorldDestroy(world);
        ASSERT_TRUE(ParseWorld(stored_.bytes, &stored_.layout));
    }
    Stored stored_;
};

// One way to spoil the stored world. `apply` edits a copy of the bytes in place, using the offsets
// in Stored.
struct Bend {
    const char *name;
    std::function<void(const Stored &, std::string *)> apply;
    RwInt32 error;  // the error the read leaves
};

void put(std::string *bytes, size_t at, RwUInt32 value) { PutWord(bytes, at, value); }

// A collision node is three bytes. In the first, 0x80 marks a split node, 0x60 holds the axis and
// the low bits the polygon count; the second is the split vertex and the third the first polygon.
// The children of node n are 2n and 2n + 1, with node 1 at the top.
void putTreeNode(std::string *bytes, size_t tree, RwInt32 node, RwUInt8 b0, RwUInt8 b1, RwUInt8 b2) {
    (*bytes)[tree + 3 * node] = (char)b0;
    (*bytes)[tree + 3 * node + 1] = (char)b1;
    (*bytes)[tree + 3 * node + 2] = (char)b2;
}

TEST_F(WorldStreamRefuseTest, RefusesDataThatDoesNotHoldTogether) {
    // Many values sit just past a limit: sector A has vertices 0 to 4 and polygons 0 to 2, and the
    // world has materials 0 and 1. Others would look sound if cut to 16 bits: a vertex count of
    // 0x10005 would become 5, the true count. Valid plane axes are 0, 4 and 8, so 2, 12 and -4 are
    // all wrong. In the collision cases, 0x82 with first polygon 2 asks for polygons 2 and 3, and
    // the axis bits of 0xE0 are 3, which means axis 12.
    const Bend bends[] = {
        {"negative polygon total", [](const Stored &s, std::string *b) { put(b, s.totals(), 0xFFFFFFFFu); }, E_RW_READ},
        {"negative vertex total", [](const Stored &s, std::string *b) { put(b, s.totals() + 4, 0x80000000u); }, E_RW_READ},
        {"negative plane total", [](const Stored &s, std::string *b) { put(b, s.totals() + 8, 0xFFFFFFFEu); }, E_RW_READ},
        {"negative sector total", [](const Stored &s, std::string *b) { put(b, s.totals() + 12, 0xFFFFFFFFu); }, E_RW_READ},
        {"negative collision total", [](const Stored &s, std::string *b) { put(b, s.totals() + 16, 0xFFFFFFFFu); }, E_RW_READ},
        {"totals beyond the file", [](const Stored &s, std::string *b) { put(b, s.totals() + 4, 0x7FFFFFFFu); }, E_RW_READ},
        {"polygon total beyond the file", [](const Stored &s, std::string *b) { put(b, s.totals(), 0x7FFFFFFFu); }, E_RW_READ},
        {"collision total beyond the file", [](const Stored &s, std::string *b) { put(b, s.totals() + 16, 0x7FFF0000u); }, E_RW_READ},
        {"fewer sectors than stored", [](const Stored &s, std::string *b) { put(b, s.totals() + 12, 1); }, E_RW_READ},
        {"fewer arrays than stored",
         [](const Stored &s, std::string *b) {
             // Both totals become 0 while the sectors still hold polygons and vertices, so the
             // sectors ask for more than the world announced.
             put(b, s.totals(), 0);
             put(b, s.totals() + 4, 0);
         },
         E_RW_READ},
        {"vertex count past 65535", [](const Stored &s, std::string *b) { put(b, s.sector(0) + 8, 0x10005u); }, E_RW_READ},
        {"negative vertex count", [](const Stored &s, std::string *b) { put(b, s.sector(0) + 8, 0xFFFFFFFFu); }, E_RW_READ},
        {"polygon count past 65535", [](const Stored &s, std::string *b) { put(b, s.sector(1) + 4, 0x10002u); }, E_RW_READ},
        {"window base past 65535", [](const Stored &s, std::string *b) { put(b, s.sector(2), 0x10000u); }, E_RW_READ},
        {"arrays past the struct chunk", [](const Stored &s, std::string *b) { put(b, s.layout.sectors[0] + 16, 44); }, E_RW_READ},
        {"polygon naming no vertex", [](const Stored &s, std::string *b) { (*b)[s.polygonsA() + 4 + 3] = 5; }, E_RW_READ},
        {"polygon naming no material", [](const Stored &s, std::string *b) { (*b)[s.polygonsA()] = 2; }, E_RW_READ},
        {"window base past the materials", [](const Stored &s, std::string *b) { put(b, s.sector(1), 2); }, E_RW_READ},
        {"plane axis 2", [](const Stored &s, std::string *b) { put(b, s.plane(0), 2); }, E_RW_READ},
        {"plane axis 12", [](const Stored &s, std::string *b) { put(b, s.plane(1), 12); }, E_RW_READ},
        {"negative plane axis", [](const Stored &s, std::string *b) { put(b, s.plane(1), 0xFFFFFFFCu); }, E_RW_READ},
        {"plane struct of another version", [](const Stored &s, std::string *b) { put(b, s.layout.planes[1] + 12 + 8, 0x302); }, E_RW_BADVERSION},
        {"collision children past node 127",
         [](const Stored &s, std::string *b) {
             // Makes split nodes of 1, 2, 4 and so on up to 64. The children of node 64 would be
             // 128 and 129, past the last allowed node.
             for (RwInt32 node = 1; node <= 64; node *= 2) putTreeNode(b, s.treeA(), node, 0x80, 0, 0);
         },
         E_RW_READ},
        {"collision leaf past the polygons", [](const Stored &s, std::string *b) { putTreeNode(b, s.treeA(), 1, 4, 0, 0); }, E_RW_READ},
        {"collision first polygon past the polygons", [](const Stored &s, std::string *b) { putTreeNode(b, s.treeA(), 1, 1, 0, 3); }, E_RW_READ},
        {"collision split node's polygons past the polygons", [](const Stored &s, std::string *b) { putTreeNode(b, s.treeA(), 1, 0x82, 0, 2); }, E_RW_READ},
        {"collision split vertex past the vertices", [](const Stored &s, std::string *b) { putTreeNode(b, s.treeA(), 1, 0x80, 5, 0); }, E_RW_READ},
        {"collision split axis 12", [](const Stored &s, std::string *b) { putTreeNode(b, s.treeA(), 1, 0xE0, 0, 0); }, E_RW_READ},
    };
    for (kztest::StreamKind kind : kztest::kStreamKinds) {
        for (const Bend &bend : bends) {
            SCOPED_TRACE(std::string(bend.name) + " through a " + kztest::StreamKindName(kind));
            // Each case bends a fresh copy, so no damage carries over to the next case.
            std::string bytes = stored_.bytes;
            bend.apply(stored_, &bytes);
            // Clears any error left from before, so the code checked below comes from this read.
            TakeError();
            EXPECT_EQ(nullptr, ReadWorld(bytes, kind));
            EXPECT_EQ(bend.error, TakeError().errorCode);
        }
    }
}

// The same nodes with sound values are kept.
TEST_F(WorldStreamRefuseTest, KeepsSoundCollisionTrees) {
    std::string bytes = stored_.bytes;
    // 0x80 marks a split, 0x40 gives axis 8, which is z, and the low bits a count of one polygon.
    putTreeNode(&bytes, stored_.treeA(), 1, 0x80 | 0x40 | 1, 4, 0);  // z, vertex 4, polygon 0
    // A leaf with two polygons starting at 1, so it holds polygons 1 and 2, the last two of the
    // sector.
    putTreeNode(&bytes, stored_.treeA(), 2, 2, 0, 1);
    // An empty leaf may name first polygon 3, one past the last, because it reads none.
    putTreeNode(&bytes, stored_.treeA(), 3, 0, 0, 3);
    RpWorld *world = ReadWorld(bytes);
    ASSERT_NE(nullptr, world);
    const RpWorldSector *a = (const RpWorldSector *)((const RpPlaneSector *)world->rootSector)->leftSubTree;
    ASSERT_NE(nullptr, a->colSectorRoot);
    // Four nodes of three bytes, the unused node 0 included.
    EXPECT_EQ(12, _rpCollSectorFindSize(a->colSectorRoot));
    // Byte 3 is the first byte of node 1: 0x80 | 0x40 | 1 is 0xC1.
    EXPECT_EQ(0xC1, a->colSectorRoot[3]);
    RpWorldDestroy(world);
}

// Tests the limit from both sides: 64 levels of planes are read and 65 are refused. It needs no
// stored world, so it uses the base fixture.
TEST_F(WorldStreamTest, RefusesTreesDeeperThanItsWalks) {
    for (RwInt32 depth : {0, 1, 64}) {
        RpWorld *world = ReadWorld(kztest::DeepWorld(depth));
        ASSERT_NE(nullptr, world) << depth;
        size_t sectors = 0;
        for (const RpSector *node : kztest::TreeOrder(world)) sectors += node->type < 0 ? 1 : 0;
        // Each level adds one plane and one more leaf, so depth 0 is a single sector and depth 64
        // has 65.
        EXPECT_EQ((size_t)depth + 1, sectors);
        RpWorldDestroy(world);
    }
    TakeError();
    EXPECT_EQ(nullptr, ReadWorld(kztest::DeepWorld(65)));
    EXPECT_EQ(E_RW_READ, TakeError().errorCode);
}

TEST_F(WorldStreamRefuseTest, EveryCutFails) {
    // Tries every proper prefix, from no bytes at all to all but the last one. The full length is
    // left out because it reads successfully.
    for (size_t length = 0; length < stored_.bytes.size(); ++length) {
        RpWorld *world = ReadWorld(stored_.bytes.substr(0, length));
        EXPECT_EQ(nullptr, world) << length;
        if (world != nullptr) RpWorldDestroy(world);
    }
}

// A read that fails after the materials and a sector's mesh were read
// releases them: the texture the materials hold drops back to the test's
// one reference (the mesh headers are watched by the leak checker).
RwTexture *heldTexture = nullptr;
// A plain function because it serves as a callback, hence the global texture. Each read gets the
// same texture with one more reference, so refCount shows who still holds it.
RwTexture *readHeldTexture(const RwChar *, const RwChar *) { return RwTextureAddRef(heldTexture); }

TEST_F(WorldStreamRefuseTest, FailedReadKeepsNothing) {
    heldTexture = kztest::MakeTexture("grass");
    RwTextureSetReadCallBack(readHeldTexture);
    std::string bytes = stored_.bytes;
    // The world has two materials, so base 2 is one too far. Sector B comes after the materials
    // and sector A, so the failure strikes when there is already something to release.
    put(&bytes, stored_.sector(1), 2);  // sector B names no material
    EXPECT_EQ(nullptr, ReadWorld(bytes));
    EXPECT_EQ(1u, heldTexture->refCount);
    // With the right base the same bytes load, and the count of 2 proves that the material really
    // takes a reference; without this the 1 above could mean that the texture was never read.
    put(&bytes, stored_.sector(1), 1);
    RpWorld *world = ReadWorld(bytes);
    ASSERT_NE(nullptr, world);
    EXPECT_EQ(2u, heldTexture->refCount);
    RpWorldDestroy(world);
    EXPECT_EQ(1u, heldTexture->refCount);
    RwTextureDestroy(heldTexture);
    heldTexture = nullptr;
}

// An allocator that fails every call from the Nth on, once armed.
struct FailingFromNthMemory {
    static inline RwInt32 callsLeft = -1;  // -1: never fail
    // With callsLeft at 2, two calls succeed and count it down to 0; the third and all later ones
    // fail until it is set again. Staying at 0 matters: a reader that carried on after one failure
    // would meet more.
    static bool Fail() {
        if (callsLeft < 0) return false;
        if (callsLeft == 0) return true;
        --callsLeft;
        return false;
    }
    static void *Malloc(size_t size) { return Fail() ? nullptr : std::malloc(size); }
    static void Free(void *memory) { std::free(memory); }
    static void *Realloc(void *memory, size_t size) {
        // Like the real realloc, a failure leaves the old block alone, so the caller still owns
        // it.
        return Fail() ? nullptr : std::realloc(memory, size);
    }
    static void *Calloc(size_t count, size_t size) {
        return Fail() ? nullptr : std::calloc(count, size);
    }
};

TEST(WorldStreamAllocationTest, EveryFailedAllocationFailsTheRead) {
    const RwOsMemoryInterface memory = {FailingFromNthMemory::Malloc, FailingFromNthMemory::Free,
                                        FailingFromNthMemory::Realloc, FailingFromNthMemory::Calloc};
    kztest::MemoryEngine engine;
    ASSERT_TRUE(engine.Init(&memory));
    ASSERT_TRUE(RpWorldPluginAttach());
    ASSERT_TRUE(engine.Open() && engine.Start());
    RwTextureSetReadCallBack(kztest::ReadAnyTextureButMissing);
    RpWorld *world = kztest::MakeTestWorld(allArrays, true);
    ASSERT_NE(nullptr, world);
    const std::string bytes = WriteWorld(world);
    RpWorldDestroy(world);
    // Every failed read may report messages, so they are silenced for the loop and the old handler
    // is put back at the end.
    RwDebugHandler old = RwDebugSetHandler([](RwDebugType, const RwChar *) {});
    bool read = false;
    // Allows one more allocation on each pass and stops at the first read that succeeds. The bound
    // of 1000 ends the loop if none does, which the check after it reports.
    for (RwInt32 n = 0; n < 1000 && !read; ++n) {
        kztest::MemoryReader in(bytes);
        // The chunk is found before the failures are armed, so only the allocations of the read
        // itself are counted.
        ASSERT_TRUE(RwStreamFindChunk(in.Stream(), rwCHUNK_WORLD, nullptr, nullptr));
        FailingFromNthMemory::callsLeft = n;
        RpWorld *result = RpWorldStreamRead(in.Stream());
        // Disarmed at once, because the checks, the writer and the next pass's stream need a
        // working allocator.
        FailingFromNthMemory::callsLeft = -1;
        if (result != nullptr) {
            read = true;
            EXPECT_GE(n, 5);  // the failures hit the reader's own allocations too
            // A read that ignored a failed allocation and returned an incomplete world would
            // differ here.
            EXPECT_EQ(bytes, WriteWorld(result));
            RpWorldDestroy(result);
        }
    }
    EXPECT_TRUE(read);
    RwDebugSetHandler(old);
}

}  // namespace
