// Meshes: build meshes, optimisation through the device, iteration,
// destruction and the mesh data of the owners' extension chunks.
#include <gtest/gtest.h>

#include "meshgentest.h"
#include "rwdrvmemworld.h"
#include "worldtest.h"

namespace {

using kztest::DrawnTriangles;
using kztest::FailingMemoryScope;
using kztest::StoredWord;
using kztest::MemoryReader;
using kztest::MemoryWriter;
using kztest::WorldTest;

// The two materials are owned by list_ alone, and materials_ only borrows them. Meshes are stored
// with a material's index in list_, so materials_[0] is written as 0 and materials_[1] as 1.
class MeshTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        rpMaterialListInitialize(&list_);
        for (int i = 0; i < 2; ++i) {
            materials_[i] = RpMaterialCreate();
            rpMaterialListAppendMaterial(&list_, materials_[i]);
            // Drops the creator's reference, so the one in list_ is the last and deinitialising
            // the list in TearDown frees the material.
            RpMaterialDestroy(materials_[i]);
        }
    }
    void TearDown() override {
        rpMaterialListDeinitialize(&list_);
        WorldTest::TearDown();
    }
    // A header of meshes with the given indices and materials, as the
    // reader makes them.
    RpMeshHeader *Make(const std::vector<std::vector<RwUInt16>> &meshes,
                       const std::vector<RpMaterial *> &materials, RwUInt32 flags = 0) {
        // Lays out the stored form and passes it to Read: flags, mesh count and total indices,
        // then for each mesh its index count, material index and indices, each as a 32-bit word.
        // The total is summed first because it comes ahead of the meshes.
        std::string bytes;
        RwUInt32 total = 0;
        for (const auto &m : meshes) total += (RwUInt32)m.size();
        bytes = StoredWord(flags) + StoredWord((RwUInt32)meshes.size()) + StoredWord(total);
        for (size_t i = 0; i < meshes.size(); ++i) {
            bytes += StoredWord((RwUInt32)meshes[i].size()) +
                     StoredWord((RwUInt32)findGeomMatIndex(&list_, materials[i]));
            for (RwUInt16 v : meshes[i]) bytes += StoredWord(v);
        }
        return Read(bytes);
    }
    // Declares exactly the bytes given as the length. The default of 65536 vertices lets through
    // any index that fits in 16 bits, so only tests that pass a smaller number exercise the vertex
    // check. The caller destroys the header.
    RpMeshHeader *Read(const std::string &bytes, RwInt32 numVertices = 65536) {
        MemoryReader in(bytes);
        return rpMeshRead(in.Stream(), (RwInt32)bytes.size(), &list_, &list_, numVertices);
    }
    std::string Write(const RpMeshHeader *header) {
        MemoryWriter out;
        EXPECT_NE(rpMeshWrite(header, &list_, out.Stream(), &list_), nullptr);
        return out.Bytes();
    }
    RpMaterialList list_;
    RpMaterial *materials_[2] = {nullptr, nullptr};
};

// Takes signed values so that a test can write a negative count or index, with -1 stored as
// 0xFFFFFFFF.
std::string words(const std::vector<RwInt32> &values) {
    std::string bytes;
    for (RwInt32 v : values) bytes += StoredWord((RwUInt32)v);
    return bytes;
}

TEST_F(MeshTest, BuildMeshesGrowOneTriangleAtATime) {
    RpBuildMesh *buildMesh = rpBuildMeshCreate(0);
    ASSERT_NE(buildMesh, nullptr);
    EXPECT_EQ(buildMesh->triangles, nullptr);
    EXPECT_EQ(buildMesh->capacity, 0u);
    for (RwUInt32 n = 1; n <= 2; ++n) {
        // The last vertex is n + 1, so the second triangle ends in 3 and can be told from the
        // first when it is checked below.
        EXPECT_EQ(rpBuildMeshAddTriangle(buildMesh, materials_[0], 0, 1, (RwUInt16)(n + 1)), buildMesh);
        EXPECT_EQ(buildMesh->capacity, n);
        EXPECT_EQ(buildMesh->numTriangles, n);
    }
    EXPECT_EQ(buildMesh->triangles[1].vertIndex[2], 3);
    EXPECT_EQ(buildMesh->triangles[1].material, materials_[0]);
    // Creating with room for triangles takes at least two allocations, and the failure of either
    // must give null.
    for (long n : {1, 2}) {
        FailingMemoryScope failing(n);
        EXPECT_EQ(rpBuildMeshCreate(10), nullptr);
    }
    {
        FailingMemoryScope failing(1);
        // The growth to a third triangle fails, and the two already stored have to stay counted.
        EXPECT_EQ(rpBuildMeshAddTriangle(buildMesh, nullptr, 0, 1, 2), nullptr);
    }
    EXPECT_EQ(TakeError().errorCode, E_RW_NOMEM);
    EXPECT_EQ(buildMesh->numTriangles, 2u);
    EXPECT_TRUE(rpBuildMeshDestroy(buildMesh));
    EXPECT_FALSE(rpBuildMeshDestroy(nullptr));
    EXPECT_EQ(rpBuildMeshAddTriangle(nullptr, nullptr, 0, 1, 2), nullptr);
}

TEST_F(MeshTest, OptimiseGoesThroughTheDevice) {
    for (RwInt32 strip : {0, 1}) {
        // The two triangles share the edge between vertices 1 and 2. As a list they take 6
        // indices; as a strip 4 are enough, and both still draw two triangles.
        RpBuildMesh *buildMesh = rpBuildMeshCreate(2);
        rpBuildMeshAddTriangle(buildMesh, materials_[0], 0, 1, 2);
        rpBuildMeshAddTriangle(buildMesh, materials_[0], 2, 1, 3);
        // On success the build mesh passes to the optimiser, so the test destroys only the header.
        // After a failure it still belongs to the caller, as a later test shows.
        RpMeshHeader *header = rpMeshOptimise(buildMesh, strip, nullptr, 1);
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(header->flags, strip ? rpMESHHEADERTRISTRIP : 0u);
        EXPECT_EQ(header->totalIndices, strip ? 4u : 6u);
        EXPECT_EQ(DrawnTriangles(header).at(materials_[0]).size(), 2u);
        EXPECT_TRUE(rpMeshDestroy(header));
    }
    RpBuildMesh *empty = rpBuildMeshCreate(0);
    // A build mesh without triangles yields the shared static header instead of an allocated one.
    // Destroying that header must still report success, so that callers need not treat it apart.
    EXPECT_EQ(rpMeshOptimise(empty, 1, nullptr, 7), &_rpMeshEmptyHeader);
    EXPECT_TRUE(rpMeshDestroy(&_rpMeshEmptyHeader));
}

TEST_F(MeshTest, TexturesWithAlphaSortAfterOpaqueOnes) {
    // The 565 format has no alpha bits and 4444 has four, which is what sets the two textures
    // apart.
    RwTexture *opaque = kztest::MakeTexture("opaque", rwRASTERPIXEL565);
    RwTexture *alpha = kztest::MakeTexture("alpha", rwRASTERPIXEL4444);
    ASSERT_NE(opaque, nullptr);
    ASSERT_NE(alpha, nullptr);
    RpMaterialSetTexture(materials_[0], alpha);
    RpMaterialSetTexture(materials_[1], opaque);
    RpMaterial *plain = RpMaterialCreate();
    for (RwInt32 strip : {0, 1}) {
        RpBuildMesh *buildMesh = rpBuildMeshCreate(3);
        // The alpha material is added first, so keeping the order of addition would put its mesh
        // at 0 and not at 2.
        rpBuildMeshAddTriangle(buildMesh, materials_[0], 0, 1, 2);
        rpBuildMeshAddTriangle(buildMesh, plain, 0, 1, 2);
        rpBuildMeshAddTriangle(buildMesh, materials_[1], 0, 1, 2);
        RpMeshHeader *header = rpMeshOptimise(buildMesh, strip, nullptr, 1);
        ASSERT_NE(header, nullptr);
        ASSERT_EQ(header->numMeshes, 3);
        // Only the last place is checked. The order of the untextured and the opaque mesh is left
        // open.
        EXPECT_EQ(rpMeshHeaderGetMeshes(header)[2].material, materials_[0]);
        rpMeshDestroy(header);
    }
    RpMaterialDestroy(plain);
    RwTextureDestroy(opaque);
    RwTextureDestroy(alpha);
}

TEST_F(MeshTest, AFailedOptimisationLeavesTheBuildMeshToTheCaller) {
    RpBuildMesh *buildMesh = rpBuildMeshCreate(1);
    rpBuildMeshAddTriangle(buildMesh, materials_[1], 0, 1, 2);
    // The mask has one bit for each device function to fail. It is set back to 0 right after the
    // call so that later calls reach the device normally.
    _rwMemDriverFailStandards(1u << rwSTANDARDMESHOPTIMISE);
    EXPECT_EQ(rpMeshOptimise(buildMesh, 1, nullptr, 1), nullptr);
    _rwMemDriverFailStandards(0);
    EXPECT_EQ(buildMesh->numTriangles, 1u);
    EXPECT_TRUE(rpBuildMeshDestroy(buildMesh));
}

TEST_F(MeshTest, FrontToBackHintIsKept) {
    // Fetched from the device's function table, as the hint has no wrapper here. The value travels
    // in the third argument.
    RwStandardFunc hint = RWSRCGLOBAL(standards)[rwSTANDARDHINTRENDERF2B];
    EXPECT_TRUE(hint(nullptr, nullptr, TRUE));
    EXPECT_TRUE(_rwMemDriverGetRenderF2BHint());
    EXPECT_TRUE(hint(nullptr, nullptr, FALSE));
    EXPECT_FALSE(_rwMemDriverGetRenderF2BHint());
}

TEST_F(MeshTest, EveryHeaderMadeTakesTheNextSerialNumber) {
    // The numbers expected below depend on this order: the reader takes 1 and the optimiser 2 from
    // the same counter. Making another header earlier in the test would shift both.
    RpMeshHeader *read = Make({{0, 1, 2}}, {materials_[0]});
    RpBuildMesh *buildMesh = rpBuildMeshCreate(1);
    rpBuildMeshAddTriangle(buildMesh, materials_[0], 0, 1, 2);
    RpMeshHeader *made = rpMeshOptimise(buildMesh, 0, nullptr, 1);
    ASSERT_NE(read, nullptr);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(read->serialNumber, 1);
    EXPECT_EQ(made->serialNumber, 2);
    rpMeshDestroy(read);
    rpMeshDestroy(made);
}

TEST_F(MeshTest, IterationStopsAtTheFirstNull) {
    RpMeshHeader *header = Make({{0, 1, 2}, {3, 4, 5}}, {materials_[0], materials_[1]});
    ASSERT_NE(header, nullptr);
    int calls = 0;
    auto stop = [](RpMesh *, void *data) -> RpMesh * {
        ++*(int *)data;
        return nullptr;
    };
    // A callback that returns null ends the walk after one mesh, but the call still returns the
    // header and not an error.
    EXPECT_EQ(rpMeshHeaderForAllMeshes(header, stop, &calls), header);
    EXPECT_EQ(calls, 1);
    auto count = [](RpMesh *mesh, void *data) -> RpMesh * {
        ++*(int *)data;
        return mesh;
    };
    EXPECT_EQ(rpMeshHeaderForAllMeshes(header, count, &calls), header);
    // The counter is not reset between the walks: 1 from the stopped one plus 2 from the full one.
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(rpMeshHeaderForAllMeshes(header, nullptr, nullptr), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_NULLP);
    rpMeshDestroy(header);
}

TEST_F(MeshTest, TheExampleOfTwoMeshesTakes64Bytes) {
    RpMeshHeader *header = Make({{0, 1, 2}, {2, 1, 3, 3, 1, 4}}, {materials_[0], materials_[1]});
    ASSERT_NE(header, nullptr);
    // This is the stored size and not the size in memory: 12 bytes for the three leading words, 2
    // x 8 for the counts and material indices, and 9 x 4 for the indices.
    EXPECT_EQ(rpMeshSize(header), 64);
    EXPECT_EQ(header->numMeshes, 2);
    EXPECT_EQ(header->totalIndices, 9u);
    const RpMesh *meshes = rpMeshHeaderGetMeshes(header);
    // In memory the header, the mesh array and the indices follow each other in one block. The
    // second mesh's indices start 3 after the first's, so code that walks the block can rely on
    // there being no gap.
    EXPECT_EQ((const void *)meshes, (const void *)(header + 1));
    EXPECT_EQ((const void *)meshes[0].indices, (const void *)&meshes[2]);
    EXPECT_EQ(meshes[1].indices, meshes[0].indices + 3);
    EXPECT_EQ(meshes[0].material, materials_[0]);
    EXPECT_EQ(meshes[1].material, materials_[1]);
    std::string bytes = Write(header);
    EXPECT_EQ(bytes, words({0, 2, 9, 3, 0, 0, 1, 2, 6, 1, 2, 1, 3, 3, 1, 4}));
    rpMeshDestroy(header);
}

TEST_F(MeshTest, MaterialsOutsideTheListComeBackAsTheFirst) {
    RpMaterial *stranger = RpMaterialCreate();
    // Both meshes start with material index 1, so a stored 0 can only come from the replacement
    // below.
    RpMeshHeader *header = Make({{0, 1, 2}, {0, 2, 3}}, {materials_[1], materials_[1]}, 1);
    ASSERT_NE(header, nullptr);
    // A plain assignment takes no reference, so the test keeps its own on the stranger until both
    // headers are gone.
    rpMeshHeaderGetMeshes(header)[0].material = stranger;
    rpMeshHeaderGetMeshes(header)[1].material = nullptr;
    std::string bytes = Write(header);
    // Bytes 12 to 19 are the first mesh's index count and material index. The second mesh is
    // checked by reading the data back.
    EXPECT_EQ(bytes.substr(12, 8), words({3, 0}));
    RpMeshHeader *read = Read(bytes);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->flags, 1u);
    EXPECT_EQ(rpMeshHeaderGetMeshes(read)[0].material, materials_[0]);
    EXPECT_EQ(rpMeshHeaderGetMeshes(read)[1].material, materials_[0]);
    rpMeshDestroy(read);
    rpMeshDestroy(header);
    RpMaterialDestroy(stranger);
}

TEST_F(MeshTest, NoMeshesWriteTwelveBytes) {
    RpMeshHeader *header = Make({}, {});
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->numMeshes, 0);
    EXPECT_EQ(Write(header), words({0, 0, 0}));
    rpMeshDestroy(header);
}

TEST_F(MeshTest, AReadHeaderThatLooksEmptyIsStillFreed) {
    // With the serial numbers wrapped to 0 a header read with no meshes has
    // every field 0, as the shared empty header has.
    rpMeshModuleGlobals(_rpMeshGetModule())->nextSerialNum = 0;
    RpMeshHeader *header = Read(words({0, 0, 0}));
    ASSERT_NE(header, nullptr);
    // The shared header has to be recognised by its address. Comparing contents would take this
    // one for it and never free the block.
    EXPECT_NE(header, &_rpMeshEmptyHeader);
    EXPECT_EQ(header->serialNumber, 0);
    EXPECT_TRUE(rpMeshDestroy(header));
    EXPECT_EQ(rpMeshModuleGlobals(_rpMeshGetModule())->nextSerialNum, 1);
}

TEST_F(MeshTest, DataThatDoesNotHoldTogetherIsRefused) {
    // Each case breaks one rule: the mesh counts must add up to the total, the length must match
    // the data, and indices must lie below numVertices. In "counts short of the total" 3 + 2 gives
    // 5 where 6 is stated. The index 65536 comes with 100000 vertices so that only the 16-bit
    // limit can refuse it; cut to 16 bits it would turn into 0.
    const struct {
        const char *name;
        std::string bytes;
        RwInt32 numVertices;
    } cases[] = {
        // The first mesh claims more indices than the total leaves room for.
        {"count overruns the total", words({0, 1, 3, 1000, 0}) + std::string(4000, '\0'), 8},
        {"negative count", words({0, 1, 3, -3, 0, 0, 1, 2}), 8},
        {"counts short of the total", words({0, 2, 6, 3, 0, 0, 1, 2, 2, 0, 0, 1, 2, 3}), 8},
        {"negative meshes", words({0, -1, 0}), 8},
        {"too many meshes", words({0, 65536, 0}) + std::string(8 * 65536, '\0'), 8},
        {"negative total", words({0, 0, -1}), 8},
        {"length beyond the data", words({0, 1, 3, 3, 0, 0, 1, 2, 9}), 8},
        {"length short of the data", words({0, 1, 3, 3, 0, 0, 1}), 8},
        {"index of no vertex", words({0, 1, 3, 3, 0, 0, 1, 8}), 8},
        {"negative index", words({0, 1, 3, 3, 0, 0, 1, -1}), 8},
        {"index beyond 16 bits", words({0, 1, 3, 3, 0, 0, 1, 65536}), 100000},
        {"short header", words({0, 1}), 8},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Read(c.bytes, c.numVertices), nullptr);
    }
    // The same data with consistent counts reads.
    RpMeshHeader *good = Read(words({0, 1, 3, 3, 0, 0, 1, 7}), 8);
    // Index 7 is the last that 8 vertices allow, while the case above with 8 is refused.
    ASSERT_NE(good, nullptr);
    rpMeshDestroy(good);
}

TEST_F(MeshTest, ShortDataIsRefused) {
    std::string bytes = words({0, 2, 6, 3, 0, 0, 1, 2, 3, 1, 2, 3, 4});
    // The data is 13 words, cut after 0 to 12 of them. The declared length stays at the full 52
    // bytes, which fits the counts, so the reader can only notice when the stream runs out.
    for (size_t cut = 0; cut < bytes.size(); cut += 4) {
        SCOPED_TRACE(cut);
        MemoryReader in(bytes.substr(0, cut));
        EXPECT_EQ(rpMeshRead(in.Stream(), (RwInt32)bytes.size(), &list_, &list_, 8), nullptr);
    }
    // The data is whole this time, so the null result comes from memory running out.
    FailingMemoryScope failing(1);
    EXPECT_EQ(Read(bytes, 8), nullptr);
}

TEST_F(MeshTest, FailedWritesReportNull) {
    RpMeshHeader *header = Make({{0, 1, 2}}, {materials_[0]});
    ASSERT_NE(header, nullptr);
    kztest::MemoryFiles files;
    // Fails the first, second and third write in turn, with a stream opened afresh for each round.
    // A failure at any of these points has to reach the caller as null.
    for (long n = 1; n <= 3; ++n) {
        files.FailWriteAt(n);
        RwStream *stream = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMWRITE, "mesh.bin");
        ASSERT_NE(stream, nullptr);
        EXPECT_EQ(rpMeshWrite(header, &list_, stream, &list_), nullptr);
        RwStreamClose(stream, nullptr);
    }
    rpMeshDestroy(header);
}

// Opens the material module without the mesh module, so mesh calls run against a module that was
// never set up.
class ClosedMeshTest : public WorldTest {
protected:
    std::vector<kztest::WorldModule> Modules() const override {
        return {kztest::worldMaterialModule};
    }
};

TEST_F(ClosedMeshTest, IterationNeedsTheModuleOpen) {
    // A valid header and a callback are passed, so the closed module is the only reason left for
    // the refusal.
    RpMeshHeader header = {0, 0, 0, 0, 0};
    auto none = [](RpMesh *mesh, void *) { return mesh; };
    EXPECT_EQ(rpMeshHeaderForAllMeshes(&header, none, nullptr), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_PLUGINNOTINIT);
}

}  // namespace
