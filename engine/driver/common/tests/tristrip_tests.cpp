// Triangle strips: the stated strips of small meshes, groups by material,
// allocation failures, and the dispatch of the optimisation function.
#include <gtest/gtest.h>

#include "meshgentest.h"

namespace {

using kztest::DrawnTriangles;
using kztest::FailingMemory;
using kztest::FailingMemoryScope;
using kztest::MeshGenTest;
using kztest::MeshIndices;
using kztest::TableTriangles;
using kztest::TestTri;

class TriStripTest : public MeshGenTest {};

// A joined strip must start at an even position, or its winding would flip. In the isolated case
// the first strip has 3 indices; one repeat of its last index and two extra copies of the next
// first index put (3, 4, 5) at position 6. In the even join, 4 indices need one extra copy less to
// reach 6 as well.
TEST_F(TriStripTest, SmallMeshesGiveTheirStatedStrips) {
    RpMaterial m = {nullptr, {255, 255, 255, 255}, 1, 0};
    const struct {
        const char *name;
        std::vector<TestTri> tris;
        std::vector<RwUInt16> strip;
    } cases[] = {
        {"one triangle", {{4, 7, 9, &m}}, {4, 7, 9}},
        // A shared edge walked both ways: the later triangle starts.
        {"shared edge, (2,1,3) later", {{0, 1, 2, &m}, {2, 1, 3, &m}}, {3, 2, 1, 0}},
        {"shared edge, (0,1,2) later", {{2, 1, 3, &m}, {0, 1, 2, &m}}, {0, 1, 2, 3}},
        // Isolated triangles: the earlier one first, the odd joined length
        // puts the second strip's first index three times.
        {"isolated", {{0, 1, 2, &m}, {3, 4, 5, &m}}, {0, 1, 2, 2, 3, 3, 3, 4, 5}},
        // An edge walked the same way joins nothing.
        {"same-way edge", {{0, 1, 2, &m}, {1, 2, 3, &m}}, {0, 1, 2, 2, 1, 1, 1, 2, 3}},
        // An even joined length puts the next strip's first index twice;
        // isolated triangles are taken before the others.
        {"even join",
         {{5, 6, 7, &m}, {0, 1, 2, &m}, {2, 1, 3, &m}},
         {3, 2, 1, 0, 0, 5, 5, 6, 7}},
        // A quad strip of four triangles is taken whole.
        {"quad row",
         {{0, 1, 2, &m}, {2, 1, 3, &m}, {2, 3, 4, &m}, {4, 3, 5, &m}},
         {5, 4, 3, 2, 1, 0}},
        // Following (2,1,7) across 2-1 meets (2,1,1), which draws nothing:
        // the strip ends there rather than inventing a triangle.
        {"degenerate neighbour",
         {{0, 1, 2, &m}, {2, 1, 1, &m}, {2, 1, 7, &m}},
         {0, 1, 2, 2, 7, 7, 7, 2, 1}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        RwBool ok = FALSE;
        RpMeshHeader *header = Optimise(c.tris, true, &ok);
        ASSERT_TRUE(ok);
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(header->flags, rpMESHHEADERTRISTRIP);
        ASSERT_EQ(header->numMeshes, 1);
        const RpMesh &mesh = rpMeshHeaderGetMeshes(header)[0];
        // The exact sequence pins down the start triangle and the joins; the DrawnTriangles check
        // below separately proves that the expected strip itself draws the table, for example that
        // 3, 2, 1, 0 decodes to (3, 2, 1) and (1, 2, 0).
        EXPECT_EQ(MeshIndices(mesh), c.strip);
        EXPECT_EQ(mesh.material, &m);
        EXPECT_EQ(header->totalIndices, c.strip.size());
        EXPECT_EQ(header->firstMeshOffset, 0u);
        EXPECT_EQ(DrawnTriangles(header), TableTriangles(c.tris));
        Release(header);
    }
}

TEST_F(TriStripTest, NoTrianglesGiveTheSharedEmptyHeader) {
    // With 0 no request is refused; the scope just counts them.
    FailingMemoryScope counting(0);
    for (bool strip : {false, true}) {
        RwBool ok = FALSE;
        RpMeshHeader *header = Optimise({}, strip, &ok);
        EXPECT_TRUE(ok);
        EXPECT_EQ(header, &_rpMeshEmptyHeader);
    }
    // Covers both passes of the loop, lists and strips.
    EXPECT_EQ(FailingMemory::Allocations(), 0);
    EXPECT_EQ(_rpMeshEmptyHeader.numMeshes, 0);
    EXPECT_EQ(_rpMeshEmptyHeader.totalIndices, 0u);
}

TEST_F(TriStripTest, MissingInputIsRefused) {
    RpBuildMeshTriangle tri = {{0, 1, 2}, nullptr};
    RpBuildMesh buildMesh = {1, 1, &tri};
    // Same globals offset as the open module, so the instance count of 0 is all that marks it as
    // closed.
    RpMeshModule closed = {module.globalsOffset, 0};
    const RpMeshOptimiseInput inputs[] = {
        {nullptr, &module, nullptr, 1},
        {&buildMesh, nullptr, nullptr, 1},
        {&buildMesh, &closed, nullptr, 1},
    };
    for (const RpMeshOptimiseInput &in : inputs) {
        // Starts out non-null so that the null seen afterwards must have been written by the call.
        RpMeshHeader *header = &_rpMeshEmptyHeader;
        EXPECT_FALSE(rpMeshOptimise((void *)&in, &header, 1));
        EXPECT_EQ(header, nullptr);
    }
    RpMeshHeader *header = &_rpMeshEmptyHeader;
    EXPECT_FALSE(rpMeshOptimise(nullptr, &header, 0));
    EXPECT_EQ(header, nullptr);
}

// Strips and lists draw from one counter, which Open sets to 1, so the mixed sequence has to give
// 1, 2, 3 without gaps.
TEST_F(TriStripTest, EachHeaderTakesTheNextSerialNumber) {
    RpMaterial m = {nullptr, {255, 255, 255, 255}, 1, 0};
    std::vector<RwUInt16> serials;
    for (bool strip : {true, false, true}) {
        RpMeshHeader *header = Optimise({{0, 1, 2, &m}}, strip);
        ASSERT_NE(header, nullptr);
        serials.push_back(header->serialNumber);
        Release(header);
    }
    EXPECT_EQ(serials, (std::vector<RwUInt16>{1, 2, 3}));
    // The pool exists only while a strip generation runs, and the last call above was one.
    EXPECT_EQ(rpMeshModuleGlobals(&module)->stripPool, nullptr);
}

TEST_F(TriStripTest, MaterialsGiveOneMeshEachOpaqueFirst) {
    // Kept in one array so that ascending address means ascending index; alpha 128 makes the first
    // one blended, which must move it behind the other two.
    RpMaterial mats[3] = {{nullptr, {255, 255, 255, 128}, 1, 0},
                          {nullptr, {255, 255, 255, 255}, 1, 0},
                          {nullptr, {255, 255, 255, 255}, 1, 0}};
    std::vector<TestTri> tris = {{0, 1, 2, &mats[0]}, {3, 4, 5, &mats[2]}, {1, 3, 2, &mats[1]},
                                 {2, 3, 6, &mats[2]}, {7, 8, 9, &mats[0]}, {5, 4, 9, &mats[1]}};
    for (bool strip : {false, true}) {
        SCOPED_TRACE(strip ? "strips" : "lists");
        RpMeshHeader *header = Optimise(tris, strip);
        ASSERT_NE(header, nullptr);
        ASSERT_EQ(header->numMeshes, 3);
        const RpMesh *meshes = rpMeshHeaderGetMeshes(header);
        // Opaque by ascending address, then the blended one.
        EXPECT_EQ(meshes[0].material, &mats[1]);
        EXPECT_EQ(meshes[1].material, &mats[2]);
        EXPECT_EQ(meshes[2].material, &mats[0]);
        RwUInt32 total = 0;
        for (int i = 0; i < 3; ++i) {
            // Each material has two triangles, hence 6 indices as a list. A strip's length depends
            // on shared edges and joins, so for strips only the sum is checked.
            if (!strip) {
                EXPECT_EQ(meshes[i].numIndices, 6u);
            }
            total += meshes[i].numIndices;
        }
        EXPECT_EQ(header->totalIndices, total);
        // The index lists lie back to back behind the meshes.
        EXPECT_EQ((void *)meshes[0].indices, (void *)&meshes[3]);
        // Drawing code may rely on the header being one block: the first index list begins right
        // where a fourth mesh would lie, and the next follows without a gap.
        EXPECT_EQ(meshes[1].indices, meshes[0].indices + meshes[0].numIndices);
        EXPECT_EQ(DrawnTriangles(header), TableTriangles(tris));
        Release(header);
    }
}

TEST_F(TriStripTest, NullMaterialSortsAsOpaque) {
    // Alpha 254 is the highest value that still counts as blended, so this sits right at the
    // limit.
    RpMaterial blended = {nullptr, {0, 0, 0, 254}, 1, 0};
    RpBuildMeshTriangle a = {{0, 1, 2}, nullptr};
    RpBuildMeshTriangle b = {{0, 1, 2}, &blended};
    RpBuildMeshTriangle c = {{0, 1, 2}, nullptr};
    RpBuildMeshTriangle *pa = &a, *pb = &b, *pc = &c;
    // The comparison takes pointers to array elements, which are themselves pointers to triangles,
    // as qsort passes them. Both directions are checked because a sort needs opposite signs for
    // swapped arguments.
    EXPECT_LT(_rwSortPolygons(&pa, &pb), 0);
    EXPECT_GT(_rwSortPolygons(&pb, &pa), 0);
    // Two null materials must compare equal, or their triangles would not end up in one group.
    EXPECT_EQ(_rwSortPolygons(&pa, &pc), 0);
}

// A first run counts the memory requests of a successful optimisation; the same input is then run
// once per request, with the n-th one refused, so each failure path is taken in turn.
TEST_F(TriStripTest, EveryFailedAllocationFailsCleanly) {
    RpMaterial m1 = {nullptr, {255, 255, 255, 255}, 1, 0};
    RpMaterial m2 = {nullptr, {255, 255, 255, 255}, 1, 0};
    // The first material has three triangles linked by shared edges and one isolated, so its
    // strips need joining; the second adds another group.
    std::vector<TestTri> tris = {{0, 1, 2, &m1}, {2, 1, 3, &m1}, {2, 3, 4, &m1},
                                 {7, 8, 9, &m1}, {0, 1, 2, &m2}, {5, 6, 7, &m2}};
    for (bool strip : {true, false}) {
        SCOPED_TRACE(strip ? "strips" : "lists");
        long needed = 0;
        {
            FailingMemoryScope counting(0);
            RpMeshHeader *header = Optimise(tris, strip);
            ASSERT_NE(header, nullptr);
            needed = FailingMemory::Allocations();
            Release(header);
        }
        // Guards the loop below: with 3 requests or fewer, the list runs would hardly get past the
        // two whose failure is fatal.
        ASSERT_GT(needed, 3);
        for (long n = 1; n <= needed; ++n) {
            SCOPED_TRACE(n);
            FailingMemoryScope failing(n);
            // Preset to the opposite of the expected answer, so a call that never reports failure
            // is caught.
            RwBool ok = TRUE;
            RpMeshHeader *header = Optimise(tris, strip, &ok);
            // For strips any refused request fails the whole call. For lists just the first two
            // do; from the third on, the reordering gives up its work buffers and leaves the mesh
            // in its previous order, which is still a valid list.
            if (strip || n <= 2) {
                // Lists survive a failed reordering (the last allocations).
                EXPECT_FALSE(ok);
                EXPECT_EQ(header, nullptr);
                EXPECT_EQ(TakeError().errorCode, E_RW_NOMEM);
            }
            // Takes null as well as the header of a list run that survived, so no header leaks in
            // either case.
            Release(header);
            // A failed strip run must clear the pool pointer too, not just a successful one.
            EXPECT_EQ(rpMeshModuleGlobals(&module)->stripPool, nullptr);
        }
    }
}

}  // namespace
