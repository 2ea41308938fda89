/*
 * Gives each content test a started engine, an empty folder and a capture of debug messages, and
 * walks a world's sector tree to judge its structure. The walk goes down to the leaves and hands
 * boxes back up, so a plane is judged against what its subtrees returned, while one summary passed
 * along gathers the counts and the verdict. The file helpers read output back either as raw bytes
 * or through the engine's streams.
 */
#include "contenttest.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>

namespace kztest {

namespace {

// The box of the subtree's sector boxes, after checking the subtree.
RwBBox checkNode(const RpWorld *world, const RpSector *node, int depth, TreeSummary *summary) {
    summary->depth = std::max(summary->depth, depth);
    if (node->type < 0) {
        const RpWorldSector *sector = (const RpWorldSector *)node;
        summary->sectors++;
        summary->polygons += sector->numPolygons;
        bool sound = sector->numPolygons <= 127 && sector->colSectorRoot != nullptr;
        for (RwInt32 p = 0; p < sector->numPolygons; ++p) {
            const RpPolygon &polygon = sector->polygons[p];
            // A polygon's material index counts from the sector's window base: base 3 and index 2
            // name material 5, so the list needs at least 6.
            sound = sound && sector->matListWindowBase + polygon.matIndex < world->matList.numMaterials;
            for (RwUInt8 v : polygon.vertIndex) sound = sound && v < sector->numVertices;
        }
        for (RwInt32 v = 0; v < sector->numVertices; ++v) {
            const RwV3d &p = sector->vertices[v];
            const RwBBox &b = sector->boundingBox;
            sound = sound && p.x >= b.inf.x && p.y >= b.inf.y && p.z >= b.inf.z && p.x <= b.sup.x &&
                    p.y <= b.sup.y && p.z <= b.sup.z;
        }
        EXPECT_TRUE(sound) << "sector " << summary->sectors;
        summary->sound = summary->sound && sound;
        return sector->boundingBox;
    }
    const RpPlaneSector *plane = (const RpPlaneSector *)node;
    summary->planes++;
    const RwBBox left = checkNode(world, plane->leftSubTree, depth + 1, summary);
    const RwBBox right = checkNode(world, plane->rightSubTree, depth + 1, summary);
    // The left and right values are not compared with each other, so the two sides may overlap.
    // The root is at depth 0: the 64th plane on a path, at depth 63, passes and a 65th fails.
    const bool sound = (plane->type == 0 || plane->type == 4 || plane->type == 8) &&
                       rpSectorAxisValue(&left.sup, plane->type) <= plane->leftValue &&
                       plane->rightValue <= rpSectorAxisValue(&right.inf, plane->type) &&
                       depth < 64;
    // By now both subtrees have been counted, so the root of a tree of three planes is reported as
    // plane 3.
    EXPECT_TRUE(sound) << "plane " << summary->planes;
    summary->sound = summary->sound && sound;
    RwBBox both = left;
    RwBBoxAddPoint(&both, &right.inf);
    RwBBoxAddPoint(&both, &right.sup);
    return both;
}

}  // namespace

void ContentTest::SetUp() {
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    folder_ = std::filesystem::temp_directory_path() /
              (std::string("kzcontent_") + test->test_suite_name() + "_" + test->name() + "_" +
               std::to_string(std::random_device{}()));
    std::filesystem::remove_all(folder_);
    ASSERT_TRUE(std::filesystem::create_directories(folder_));
    ASSERT_TRUE(kzContentEngineStart());
    debug_ = std::make_unique<DebugCapture>();
}

void ContentTest::TearDown() {
    // The capture ends before the engine stops, the reverse of the order in SetUp.
    debug_.reset();
    kzContentEngineStop();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

int ContentTest::CountMessages(const std::string &text) const {
    int count = 0;
    for (const CapturedMessage &m : debug_->Messages()) {
        // A message counts once however often the text occurs in it.
        count += m.text.find(text) != std::string::npos ? 1 : 0;
    }
    return count;
}

void ContentTest::ClearMessages() { debug_->Clear(); }

RwError ContentTest::TakeError() {
    RwError error;
    RwErrorGet(&error);
    return error;
}

TreeSummary CheckTree(const RpWorld *world) {
    TreeSummary summary;
    checkNode(world, world->rootSector, 0, &summary);
    return summary;
}

std::string FileBytes(const std::filesystem::path &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

RpClump *ReadModelFile(const std::filesystem::path &path) {
    RwStream *stream = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMREAD, path.string().c_str());
    if (stream == nullptr) return nullptr;
    const bool found = RwStreamFindChunk(stream, rwCHUNK_CLUMP, nullptr, nullptr);
    RpClump *clump = found ? RpClumpStreamRead(stream) : nullptr;
    // The stream is closed whether or not a clump was read; the caller destroys the clump.
    RwStreamClose(stream, nullptr);
    return clump;
}

}  // namespace kztest
