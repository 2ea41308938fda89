// What the world stream suites share: the engine up with the whole world
// plugin, a small world of three sectors under two planes, and the
// offsets of the parts of a stored world.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "enginetest.h"
#include "rpworldstream.h"
#include "streamtest.h"
#include "worldtest.h"

namespace kztest {

// Fixture: the engine up on the memory driver with RpWorldPluginAttach;
// textures come from ReadAnyTextureButMissing and debug messages are kept.
class WorldStreamTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Messages sent since SetUp that contain `text`.
    int CountMessages(const std::string &text) const;
    void ClearMessages();
    RwError TakeError();

    MemoryEngine engine_;
    RwDebugHandler oldHandler_ = nullptr;
};

// A world of caller box (0, 0, 0)-(4, 2, 2) with `flags`: a plane on x at 2
// over sector A (three polygons on five vertices, window base 0) and a
// plane on z at 1 over sector B (two polygons on four vertices, window
// base 1) and the empty sector C. Two materials, the second textured
// "grass". Sector A carries a collision tree (one leaf of its three
// polygons) when `collision` is set. The world's box is its vertices' box.
RpWorld *MakeTestWorld(RwUInt32 flags, bool collision);

// A flat world of `sectors` sectors in a row along x, each a patch of
// `side` x `side` quads (2 side^2 polygons on (side + 1)^2 vertices, side
// at most 15) with normals and texture coordinates, under a balanced tree
// of plane sectors; one material. Meshes built, no collision trees.
RpWorld *MakeRowWorld(RwInt32 sectors, RwInt32 side);

// The world chunk, header included; empty when the write fails.
std::string WriteWorld(const RpWorld *world);

// Finds the world chunk in `bytes` and reads it through a stream of
// `kind`; null on failure.
RpWorld *ReadWorld(const std::string &bytes, StreamKind kind = StreamKind::memory);

// Offsets in a stored world, each of a chunk header, the sectors and
// planes in tree order.
struct WorldLayout {
    size_t worldStruct = 0;             // the world struct chunk's header
    std::vector<size_t> planes;         // plane sector chunks
    std::vector<size_t> sectors;        // atomic sector chunks
    std::vector<bool> treeOrderPlanes;  // for each node in tree order: a plane?
};

// Parses the chunk tree of a stored world (as written: no chunks between
// the parts); false when it does not parse.
bool ParseWorld(const std::string &bytes, WorldLayout *layout);

RwUInt32 WordAt(const std::string &bytes, size_t at);
void PutWord(std::string *bytes, size_t at, RwUInt32 value);

// Every node of the world's tree, in the order the stream holds them.
std::vector<const RpSector *> TreeOrder(const RpWorld *world);

// A stored world whose root is a chain of `depth` plane sectors, each with
// an empty sector on its left; the last has one on its right too.
std::string DeepWorld(RwInt32 depth);

}  // namespace kztest
