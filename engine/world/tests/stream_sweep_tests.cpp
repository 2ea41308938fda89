// Allocation failures swept through the readers of worlds, models and
// geometries, on memory blocks and on files: each failed read leaves an
// error, no block behind and the stream readable.
#include <gtest/gtest.h>

#include "scenetest.h"
#include "sweeptest.h"
#include "worldstreamtest.h"

namespace {

using kztest::StreamKind;
using kztest::SweepAllocationFailures;
using kztest::WorldStreamTest;

// Finds the chunk of `type` and reads it with `read`; null when either fails.
template <typename Read>
auto findAndRead(RwStream *stream, RwUInt32 type, Read read) -> decltype(read(stream)) {
    // Finding the chunk leaves the stream just behind its header, where the readers start. The
    // trailing return type lets nullptr stand for whichever object pointer `read` returns.
    if (!RwStreamFindChunk(stream, type, nullptr, nullptr)) return nullptr;
    return read(stream);
}

TEST_F(WorldStreamTest, EveryFailedAllocationOfAWorldReadIsUndone) {
    RpWorld *world = kztest::MakeTestWorld(
        rpWORLDNORMALS | rpWORLDTEXTURED | rpWORLDPRELIT | rpWORLDCOLORED, true);
    ASSERT_NE(world, nullptr);
    const std::string bytes = kztest::WriteWorld(world);
    // The bytes alone carry the world into the sweep, so the original is gone before allocations
    // start to fail.
    RpWorldDestroy(world);
    for (StreamKind kind : kztest::kStreamKinds) {
        const long swept = SweepAllocationFailures(
            bytes, kind,
            [](RwStream *s) { return findAndRead(s, rwCHUNK_WORLD, RpWorldStreamRead); },
            RpWorldDestroy);
        // A lower bound, so that the test cannot pass on a sweep that made almost no allocation
        // fail.
        EXPECT_GE(swept, 5);
    }
}

TEST_F(WorldStreamTest, EveryFailedAllocationOfAModelReadIsUndone) {
    // Without a texture neither of the model's materials has one to read back.
    RpClump *model = kztest::MakeModel(nullptr);
    ASSERT_NE(model, nullptr);
    const std::string bytes = kztest::WriteClump(model);
    RpClumpDestroy(model);
    for (StreamKind kind : kztest::kStreamKinds) {
        const long swept = SweepAllocationFailures(
            bytes, kind,
            [](RwStream *s) { return findAndRead(s, rwCHUNK_CLUMP, RpClumpStreamRead); },
            RpClumpDestroy);
        EXPECT_GE(swept, 5);
    }
}

TEST_F(WorldStreamTest, EveryFailedAllocationOfAGeometryReadIsUndone) {
    // Eight vertices and six triangles fill the strip without wrapping: the last triangle is (5,
    // 6, 7).
    RpGeometry *geometry = kztest::MakeStrip(
        8, 6, rpGEOMETRYNORMALS | rpGEOMETRYTEXTURED | rpGEOMETRYPRELIT | rpGEOMETRYLIGHT);
    ASSERT_NE(geometry, nullptr);
    // MakeStrip fills target 0 only. A second target makes the reader handle more than one, and a
    // negative result would mean that none was added.
    ASSERT_GE(RpGeometryAddMorphTarget(geometry), 0);
    kztest::MemoryWriter out;
    ASSERT_NE(RpGeometryStreamWrite(geometry, out.Stream()), nullptr);
    const std::string bytes = out.Bytes();
    RpGeometryDestroy(geometry);
    for (StreamKind kind : kztest::kStreamKinds) {
        const long swept = SweepAllocationFailures(
            bytes, kind,
            [](RwStream *s) { return findAndRead(s, rwCHUNK_GEOMETRY, RpGeometryStreamRead); },
            RpGeometryDestroy);
        // The floor is lower here than for worlds and models, whose readers have more objects to
        // make.
        EXPECT_GE(swept, 3);
    }
}

}  // namespace
