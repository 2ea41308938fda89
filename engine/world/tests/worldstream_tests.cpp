// World streams: the stored layout and its sizes, round trips of worlds
// with every array, and the edge cases of the format (empty worlds, short
// and long structs, plane values, sectors without collision data).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "worldstreamtest.h"

namespace {

using kztest::ParseWorld;
using kztest::PutWord;
using kztest::ReadWorld;
using kztest::WordAt;
using kztest::WorldLayout;
using kztest::WorldStreamTest;
using kztest::WriteWorld;

// Must match the text of the reader's warning, because CountMessages finds the message by it.
const char noCollisionWarning[] = "Atomic sector has no collision information";

// Takes the stored word's bits as a float; copying them avoids reading the bytes through a pointer
// of the wrong type.
float realAt(const std::string &bytes, size_t at) {
    const RwUInt32 bits = WordAt(bytes, at);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void expectBoxEq(const RwBBox &expected, const RwBBox &actual) {
    EXPECT_FLOAT_EQ(expected.inf.x, actual.inf.x);
    EXPECT_FLOAT_EQ(expected.inf.y, actual.inf.y);
    EXPECT_FLOAT_EQ(expected.inf.z, actual.inf.z);
    EXPECT_FLOAT_EQ(expected.sup.x, actual.sup.x);
    EXPECT_FLOAT_EQ(expected.sup.y, actual.sup.y);
    EXPECT_FLOAT_EQ(expected.sup.z, actual.sup.z);
}

// Null counts as aligned because a sector may lack any of the optional arrays.
bool aligned(const void *p) { return p == nullptr || (uintptr_t)p % 8 == 0; }

// Sector arrays compared element by element, the ones the flags name.
void expectSectorsEq(const RpWorldSector *a, const RpWorldSector *b, RwUInt32 flags) {
    // The counts must match before anything else is compared, since the lengths below come from
    // `a` and are used to read `b` as well.
    ASSERT_EQ(a->numVertices, b->numVertices);
    ASSERT_EQ(a->numPolygons, b->numPolygons);
    EXPECT_EQ(a->matListWindowBase, b->matListWindowBase);
    expectBoxEq(a->boundingBox, b->boundingBox);
    const size_t v = a->numVertices;
    // Arrays may be null when there are no vertices, and memcmp must not be given null even for a
    // length of 0.
    if (v > 0) {
        EXPECT_EQ(0, std::memcmp(a->vertices, b->vertices, sizeof(RwV3d) * v));
    }
    if (v > 0 && (flags & rpWORLDNORMALS) != 0) {
        // Normals are compared as 4 packed bytes per vertex, not as vectors of floats.
        EXPECT_EQ(0, std::memcmp(a->normals, b->normals, 4 * v));
    }
    if (v > 0 && (flags & rpWORLDTEXTURED) != 0) {
        EXPECT_EQ(0, std::memcmp(a->texCoords, b->texCoords, sizeof(RwTexCoords) * v));
    }
    if (v > 0 && (flags & rpWORLDPRELIT) != 0) {
        EXPECT_EQ(0, std::memcmp(a->preLitLum, b->preLitLum, 4 * v));
    }
    if (v > 0 && (flags & rpWORLDCOLORED) != 0) {
        EXPECT_EQ(0, std::memcmp(a->color, b->color, 4 * v));
    }
    if (a->numPolygons > 0) {
        EXPECT_EQ(0, std::memcmp(a->polygons, b->polygons, 4 * (size_t)a->numPolygons));
    }
    // Compares only whether a tree is present; its contents are covered where the world is written
    // again and the bytes are compared.
    EXPECT_EQ(a->colSectorRoot == nullptr, b->colSectorRoot == nullptr);
    // Expected for every sector, even one without polygons.
    EXPECT_NE(nullptr, b->mesh);
    // The sector and each of its arrays must start on an 8-byte boundary, whatever the sizes of
    // the arrays before them.
    for (const void *p : {(const void *)b, (const void *)b->vertices, (const void *)b->normals,
                          (const void *)b->texCoords, (const void *)b->preLitLum,
                          (const void *)b->color, (const void *)b->polygons,
                          (const void *)b->colSectorRoot}) {
        EXPECT_TRUE(aligned(p));
    }
}

TEST_F(WorldStreamTest, EmptyWorldRoundTripKeepsItsBox) {
    // The box measures 3 by 4 by 0, so its diagonal is 5. That number returns below: the stored
    // word is -5, and the box read back is moved by 5 on each axis, 3 to 8, 4 to 9 and 0 to 5.
    const RwBBox box = {{3.0f, 4.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};
    RpWorld *world = RpWorldCreate(&box);
    ASSERT_NE(nullptr, world);
    const std::string bytes = WriteWorld(world);
    RpWorldDestroy(world);
    ASSERT_FALSE(bytes.empty());

    WorldLayout layout;
    ASSERT_TRUE(ParseWorld(bytes, &layout));
    // The struct's body, past its 12-byte chunk header.
    const size_t s = layout.worldStruct + 12;
    // 28 bytes before the totals plus six words of 4 bytes make 52.
    EXPECT_EQ(52u, WordAt(bytes, layout.worldStruct + 4));
    EXPECT_EQ(1u, WordAt(bytes, s + 0));  // the root is an atomic sector
    EXPECT_FLOAT_EQ(-5.0f, realAt(bytes, s + 4));
    const RwUInt32 totals[] = {0, 0, 0, 1, 0, 0x40000000u};  // P, V, planes, sectors, coll, format
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(totals[i], WordAt(bytes, s + 28 + 4 * i)) << i;
    ASSERT_EQ(1u, layout.sectors.size());
    const size_t sector = layout.sectors[0];
    EXPECT_EQ(44u, WordAt(bytes, sector + 12 + 4));     // a bare struct
    EXPECT_EQ(0u, WordAt(bytes, sector + 24 + 36));     // no collision data

    RpWorld *read = ReadWorld(bytes);
    ASSERT_NE(nullptr, read);
    // The sector has no collision data, but it has no polygons either, so no warning is due.
    EXPECT_EQ(0, CountMessages(noCollisionWarning));
    expectBoxEq(RwBBox{{8.0f, 9.0f, 5.0f}, {5.0f, 5.0f, 5.0f}}, *RpWorldGetBBox(read));
    EXPECT_FLOAT_EQ(5.0f, RpWorldGetOrigin(read)->z);
    EXPECT_EQ(3, RpWorldGetState(read));
    EXPECT_EQ(bytes, WriteWorld(read));
    RpWorldDestroy(read);
}

// The stored counts and lengths agree with the size functions, and a world
// read back writes the same bytes, with or without every vertex array.
TEST_F(WorldStreamTest, RoundTripKeepsEverySectorAndSize) {
    const RwUInt32 allArrays = rpWORLDNORMALS | rpWORLDTEXTURED | rpWORLDPRELIT | rpWORLDCOLORED;
    // No optional arrays, all of them, and all with the triangle strip flag, which adds no array
    // but must survive in the format word.
    for (RwUInt32 flags : {0u, allArrays, allArrays | rpWORLDTRISTRIP}) {
        SCOPED_TRACE(flags);
        RpWorld *world = kztest::MakeTestWorld(flags, true);
        ASSERT_NE(nullptr, world);
        const std::string bytes = WriteWorld(world);
        ASSERT_FALSE(bytes.empty());
        EXPECT_EQ(RpWorldStreamGetSize(world), WordAt(bytes, 4));
        // A chunk's length leaves out its own 12-byte header, so the whole stream is 12 bytes
        // longer than the size function says.
        EXPECT_EQ(bytes.size(), 12 + (size_t)RpWorldStreamGetSize(world));

        WorldLayout layout;
        ASSERT_TRUE(ParseWorld(bytes, &layout));
        const std::vector<const RpSector *> order = kztest::TreeOrder(world);
        ASSERT_EQ(order.size(), layout.treeOrderPlanes.size());
        // The layout lists planes and sectors separately, each in stream order. Walking the tree
        // in the same order with one index for each list pairs every node with its chunk.
        size_t nextPlane = 0, nextSector = 0;
        for (const RpSector *node : order) {
            // A negative type marks a world sector; for a plane sector the type is its split axis.
            if (node->type >= 0) {
                const size_t at = layout.planes[nextPlane++];
                EXPECT_EQ(_rpPlaneSectorStreamGetSize((const RpPlaneSector *)node, world, flags),
                          WordAt(bytes, at + 4));
            } else {
                const size_t at = layout.sectors[nextSector++];
                const RpWorldSector *sector = (const RpWorldSector *)node;
                EXPECT_EQ(_rpWorldSectorStreamGetSize(sector, world, flags), WordAt(bytes, at + 4));
                // The length of the struct inside the sector chunk, whose header starts 12 bytes
                // into it; the check before this one covers the whole sector chunk.
                EXPECT_EQ(_rpWorldSectorStreamGetSizeActual(sector, world, flags),
                          WordAt(bytes, at + 12 + 4));
            }
        }
        const size_t s = layout.worldStruct + 12;
        // Five polygons, nine vertices, two planes, three sectors and 8 bytes of collision data.
        // The bit 0x40000000 is expected whatever the flags: it says that planes store their own
        // left and right values.
        const RwUInt32 totals[] = {5, 9, 2, 3, 8, flags | 0x40000000u};
        for (size_t i = 0; i < 6; ++i) EXPECT_EQ(totals[i], WordAt(bytes, s + 28 + 4 * i)) << i;

        // The loop reads several worlds, so messages from the pass before would spoil the count of
        // 1 below.
        ClearMessages();
        RpWorld *read = ReadWorld(bytes);
        ASSERT_NE(nullptr, read);
        EXPECT_EQ(1, CountMessages(noCollisionWarning));  // sector B; C has no polygons
        EXPECT_EQ(flags, RpWorldGetFlags(read));
        expectBoxEq(*RpWorldGetBBox(world), *RpWorldGetBBox(read));
        EXPECT_EQ(2, RpWorldGetNumMaterials(read));
        RwTexture *texture = RpMaterialGetTexture(RpWorldGetMaterial(read, 1));
        ASSERT_NE(nullptr, texture);
        EXPECT_STREQ("grass", RwTextureGetName(texture));
        const std::vector<const RpSector *> readOrder = kztest::TreeOrder(read);
        ASSERT_EQ(order.size(), readOrder.size());
        for (size_t i = 0; i < order.size(); ++i) {
            // Fatal on a mismatch, because the type decides which struct both nodes are cast to.
            ASSERT_EQ(order[i]->type, readOrder[i]->type);
            if (order[i]->type < 0) {
                expectSectorsEq((const RpWorldSector *)order[i], (const RpWorldSector *)readOrder[i],
                                flags);
                continue;
            }
            const RpPlaneSector *a = (const RpPlaneSector *)order[i];
            const RpPlaneSector *b = (const RpPlaneSector *)readOrder[i];
            EXPECT_TRUE(aligned(b));
            EXPECT_EQ(a->value, b->value);
            EXPECT_EQ(a->leftValue, b->leftValue);
            EXPECT_EQ(a->rightValue, b->rightValue);
        }
        // The way from a sector back to its world is not part of the stored bytes, so the
        // comparison below would not notice if it were wrong.
        EXPECT_EQ(RpWorldSectorGetWorld((const RpWorldSector *)readOrder.back()), read);
        EXPECT_EQ(bytes, WriteWorld(read));
        RpWorldDestroy(read);
        RpWorldDestroy(world);
    }
}

TEST_F(WorldStreamTest, FormatWithoutPlaneValuesUsesTheSplitValue) {
    RpWorld *world = kztest::MakeTestWorld(0, false);
    std::string bytes = WriteWorld(world);
    RpWorldDestroy(world);
    // The format word: 12 bytes of world header, 12 of struct header, then 28 + 5 * 4 = 48 bytes
    // of body. Zero clears the bit for stored plane values, so the reader must use the split value
    // for both sides.
    PutWord(&bytes, 12 + 12 + 48, 0);
    RpWorld *read = ReadWorld(bytes);
    ASSERT_NE(nullptr, read);
    for (const RpSector *node : kztest::TreeOrder(read)) {
        if (node->type < 0) continue;
        const RpPlaneSector *plane = (const RpPlaneSector *)node;
        EXPECT_EQ(plane->value, plane->leftValue);
        EXPECT_EQ(plane->value, plane->rightValue);
    }
    RpWorldDestroy(read);
}

// A struct chunk shorter than the struct leaves the fields it lacks 0; a
// longer one is read up to the struct's size and the rest passed over.
TEST_F(WorldStreamTest, StructChunksOfOtherLengths) {
    RpWorld *world = kztest::MakeTestWorld(0, false);
    const std::string bytes = WriteWorld(world);
    RpWorldDestroy(world);
    WorldLayout layout;
    ASSERT_TRUE(ParseWorld(bytes, &layout));

    // Without its last two words: no collision size, format 0.
    std::string shorter = bytes.substr(0, 24 + 44) + bytes.substr(24 + 52);
    // The body starts at byte 24 and is 52 bytes long; the line above drops its bytes 44 to 51, so
    // the length in the struct's header becomes 44.
    PutWord(&shorter, 16, 44);
    RpWorld *read = ReadWorld(shorter);
    ASSERT_NE(nullptr, read);
    EXPECT_EQ(0, RpWorldGetFlags(read));
    const RpPlaneSector *root = (const RpPlaneSector *)read->rootSector;
    // Format 0 also lacks the bit for stored plane values, so the split value stands in for the
    // left one.
    EXPECT_EQ(root->value, root->leftValue);
    RpWorldDestroy(read);

    // Eight more bytes in the world struct and in the root's plane struct.
    const size_t plane = layout.planes[0];
    // A plane struct's body is 24 bytes and follows two 12-byte headers, so the filler goes right
    // at its end. The bytes 0x7f would show up if they were taken for data.
    std::string longer = bytes.substr(0, plane + 24 + 24) + std::string(8, '\x7f') +
                         bytes.substr(plane + 24 + 24);
    // The filler lies inside both the plane chunk and its struct, so both lengths grow by 8; the
    // struct goes from 24 to 32.
    PutWord(&longer, plane + 4, WordAt(longer, plane + 4) + 8);
    PutWord(&longer, plane + 12 + 4, 32);
    // Done last, because it moves everything behind it by 8 bytes and `plane` would no longer
    // point at the root's chunk.
    longer = longer.substr(0, 24 + 52) + std::string(8, '\x7f') + longer.substr(24 + 52);
    PutWord(&longer, 16, 60);
    read = ReadWorld(longer);
    ASSERT_NE(nullptr, read);
    // The writer uses the normal lengths again, so equal bytes mean that the filler was skipped
    // and nothing after it was misread.
    EXPECT_EQ(bytes, WriteWorld(read));
    RpWorldDestroy(read);
}

TEST_F(WorldStreamTest, SectorsWithPolygonsAndNoCollisionDataAreWarnedOf) {
    RpWorld *world = kztest::MakeTestWorld(0, false);
    const std::string bytes = WriteWorld(world);
    RpWorldDestroy(world);
    RpWorld *read = ReadWorld(bytes);
    ASSERT_NE(nullptr, read);
    // Sectors A and B have polygons; C has none and is not warned of, although all three lack a
    // tree.
    EXPECT_EQ(2, CountMessages(noCollisionWarning));
    for (const RpSector *node : kztest::TreeOrder(read)) {
        if (node->type < 0) {
            EXPECT_EQ(nullptr, ((const RpWorldSector *)node)->colSectorRoot);
        }
    }
    RpWorldDestroy(read);
}

TEST_F(WorldStreamTest, RefusesWhatItCannotWorkWith) {
    const RwBBox box = {{1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f}};
    RpWorld *world = RpWorldCreate(&box);
    // A null stream is refused with an error in both directions, and the world can still be used
    // afterwards.
    EXPECT_EQ(nullptr, RpWorldStreamWrite(world, nullptr));
    EXPECT_EQ(E_RW_NULLP, TakeError().errorCode);
    EXPECT_EQ(nullptr, RpWorldStreamRead(nullptr));
    EXPECT_EQ(E_RW_NULLP, TakeError().errorCode);

    // A sector without the normals its world's flags name.
    RpWorldSetFlags(world, rpWORLDNORMALS);
    RpWorldSector *sector = (RpWorldSector *)world->rootSector;
    // Gives the empty world's only sector one vertex by hand and leaves its normals null, although
    // the flags now ask for them.
    sector->numVertices = 1;
    sector->vertices = (RwV3d *)RwMalloc(sizeof(RwV3d));
    *sector->vertices = RwV3d{1.0f, 1.0f, 1.0f};
    kztest::MemoryWriter out;
    // The writer has to notice the missing array and fail with E_RW_BADPARAM instead of reading
    // through the null pointer.
    EXPECT_EQ(nullptr, RpWorldStreamWrite(world, out.Stream()));
    EXPECT_EQ(E_RW_BADPARAM, TakeError().errorCode);
    RpWorldDestroy(world);
}

}  // namespace
