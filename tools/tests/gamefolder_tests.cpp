// The game folder: the check names every missing file, every model reads
// back through the engine's readers and writes the same bytes, and the
// models lie as the game turns them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "contenttest.h"
#include "rpbone.h"

namespace {

using kztest::ContentTest;

// One game folder for the suite, made by the first test that needs it.
class GameFolderTest : public ContentTest {
protected:
    static std::filesystem::path game_;

    static void TearDownTestSuite() {
        std::error_code ignored;
        if (!game_.empty()) std::filesystem::remove_all(game_, ignored);
        game_.clear();
    }

    const std::filesystem::path &Game() {
        if (game_.empty()) {
            const std::filesystem::path folder = std::filesystem::temp_directory_path() / "kzcontent_gamefolder";
            std::filesystem::remove_all(folder);
            std::filesystem::create_directories(folder);
            EXPECT_TRUE(kzGameContentMake(folder.string().c_str(), nullptr));
            game_ = folder;
        }
        const std::string textures = (game_ / "textures").string() + "/";
        RwImageSetPath(textures.c_str());
        return game_;
    }
};

std::filesystem::path GameFolderTest::game_;

bool isModel(const std::string &name) {
    const std::string extension = std::filesystem::path(name).extension().string();
    return extension == ".dff" || extension == ".DFF";
}

std::vector<std::string> missingIn(const std::filesystem::path &folder) {
    return kzGameContentMissing(folder.string().c_str());
}

bool contains(const std::vector<std::string> &names, const std::string &name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

TEST_F(GameFolderTest, CheckNamesEachFileThatIsTakenAway) {
    const std::filesystem::path &game = Game();
    const std::vector<std::string> before = missingIn(game);
    struct Case {
        const char *file;   // taken away
        const char *named;  // what the check then names
    };
    const Case cases[] = {
        {"models/IGBALL01.dff", "models/IGBALL01.dff"},
        {"models/G_SPdR0.DFF", "models/G_SPdR0.DFF"},
        {"textures/IG000003.png", "textures/IG000003"},
    };
    for (const Case &c : cases) {
        EXPECT_FALSE(contains(before, c.named)) << c.named;
        const std::filesystem::path file = game / c.file;
        const std::filesystem::path aside = game / "aside";
        std::filesystem::rename(file, aside);
        const std::vector<std::string> after = missingIn(game);
        std::filesystem::rename(aside, file);
        EXPECT_TRUE(contains(after, c.named)) << c.named;
        EXPECT_EQ(before.size() + 1, after.size()) << c.named;
    }
    // Every row of the table is a name the game can open.
    const std::vector<std::string> names = kzGameFileNames(game.string().c_str());
    for (const KzGameItem &item : kzGameContentTable()) {
        std::string name = item.fileName;
        if (name.compare(0, 9, "textures/") == 0) name = std::filesystem::path(name).replace_extension().string();
        EXPECT_TRUE(contains(names, name)) << item.fileName;
    }
}

TEST_F(GameFolderTest, EveryModelReadsBackAndWritesTheSameBytes) {
    const std::filesystem::path &game = Game();
    int models = 0;
    for (const KzGameItem &item : kzGameContentTable()) {
        if (!isModel(item.fileName)) continue;
        ++models;
        const std::filesystem::path path = game / item.fileName;
        RpClump *clump = kztest::ReadModelFile(path);
        ASSERT_NE(nullptr, clump) << item.fileName;
        EXPECT_GE(RpClumpGetNumAtomics(clump), 1) << item.fileName;
        kztest::MemoryWriter out;
        ASSERT_NE(nullptr, RpClumpStreamWrite(clump, out.Stream()));
        EXPECT_TRUE(kztest::FileBytes(path) == out.Bytes()) << item.fileName;
        RpClumpDestroy(clump);
    }
    EXPECT_GE(models, 127);
}

// The box of every vertex of the clump, in the clump's space, after the
// game's turn about X.
RpAtomic *addAtomicBox(RpAtomic *atomic, void *data) {
    auto *box = static_cast<std::pair<RwBBox, RwMatrix *> *>(data);
    const RpGeometry *geometry = RpAtomicGetGeometry(atomic);
    const RwV3d *vertices = RpMorphTargetGetVertices(RpGeometryGetMorphTarget(geometry, 0));
    RwMatrix *ltm = RwFrameGetLTM(RpAtomicGetFrame(atomic));
    for (RwInt32 v = 0; v < RpGeometryGetNumVertices(geometry); ++v) {
        RwV3d p;
        RwV3dTransformPoints(&p, &vertices[v], 1, ltm);
        RwV3dTransformPoints(&p, &p, 1, box->second);
        RwBBoxAddPoint(&box->first, &p);
    }
    return atomic;
}

RwBBox turnedBox(RpClump *clump, RwReal degreesAboutX) {
    RwMatrix *turn = RwMatrixCreate();
    const RwV3d xAxis = {1.0f, 0.0f, 0.0f};
    RwMatrixRotate(turn, &xAxis, degreesAboutX, rwCOMBINEOPREPLACE);
    std::pair<RwBBox, RwMatrix *> box = {{{-1e9f, -1e9f, -1e9f}, {1e9f, 1e9f, 1e9f}}, turn};
    RpClumpForAllAtomics(clump, addAtomicBox, &box);
    RwMatrixDestroy(turn);
    return box.first;
}

TEST_F(GameFolderTest, TurnedModelsLieAsTheGameShowsThem) {
    const std::filesystem::path &game = Game();
    enum Expect { flat, facing, indicator };
    struct Case {
        const char *file;
        RwReal turn;
        Expect expect;
    };
    const Case cases[] = {
        {"models/IGSHAD01.dff", -90, flat},  {"models/IGSHAD02.dff", -90, flat}, {"models/IGSHAD03.dff", -90, flat},
        {"models/G_SPdG3.DFF", -90, flat},   {"models/G_SPdG0.DFF", -90, flat},  {"models/G_SPdR3.DFF", -90, flat},
        {"models/G_SPdR0.DFF", -90, flat},   {"models/IG_AIMER.dff", -90, flat}, {"models/IG_BLLHT.dff", -90, flat},
        {"models/S005FH01.dff", -90, flat},  {"models/S005FH02.dff", -90, flat},
        {"models/IGBALL01.dff", -45, facing}, {"models/PU000008.dff", -45, facing},
        {"models/IGPLR01.dff", 0, indicator}, {"models/IGPLR02.dff", 0, indicator},
    };
    for (const Case &c : cases) {
        RpClump *clump = kztest::ReadModelFile(game / c.file);
        ASSERT_NE(nullptr, clump) << c.file;
        const RwBBox box = turnedBox(clump, c.turn);
        switch (c.expect) {
        case flat:
            EXPECT_LE(box.sup.y - box.inf.y, 0.1f) << c.file;
            EXPECT_GT(box.sup.x - box.inf.x, 1.0f) << c.file;
            EXPECT_GT(box.sup.z - box.inf.z, 0.5f) << c.file;
            break;
        case facing:  // a solid about the origin, at the size of a ball or pickup
            EXPECT_LT(box.inf.y, 0.0f) << c.file;
            EXPECT_GT(box.sup.y, 0.0f) << c.file;
            EXPECT_LT(box.sup.x - box.inf.x, 4.0f) << c.file;
            break;
        case indicator:
            EXPECT_GE(box.inf.y, 0.0f) << c.file;
            EXPECT_GT(box.sup.y, 2.0f) << c.file;
            break;
        }
        RpClumpDestroy(clump);
    }
}

}  // namespace
