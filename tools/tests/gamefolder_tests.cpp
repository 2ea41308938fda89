// The game folder: the check names every missing file, every model reads
// back through the engine's readers and writes the same bytes, and the
// models lie as the game turns them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "contenttest.h"
#include "gamepicture.h"
#include "rpbone.h"
#include "rtpng.h"
#include "rwimageraster.h"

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
            // Its own name per run: other builds on the machine run this too.
            const std::filesystem::path folder =
                std::filesystem::temp_directory_path() / ("kzcontent_gamefolder_" + std::to_string(::getpid()));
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
    std::vector<std::string> before = missingIn(game);
    ASSERT_TRUE(before.empty()) << before.front();
    struct Case {
        const char *file;   // taken away
        const char *named;  // what the check then names
    };
    const Case cases[] = {
        {"models/IGBALL01.dff", "models/IGBALL01.dff"},
        {"models/G_SPdR0.DFF", "models/G_SPdR0.DFF"},
        {"textures/IG000003.png", "textures/IG000003"},
        {"models/C02_CD07.dff", "models/C02_CD07.dff"},
        {"models/P006IG.dff", "models/P006IG.dff"},
        {"sfx/IGSFX021.WAV", "sfx/IGSFX021.WAV"},
        {"music/C03bns.mid", "music/C03bns.mid"},
        {"data/AD002.DAT", "data/AD002.DAT"},
        {"textures/BB0003.bmp", "textures/BB0003"},
        {"textures/P004FECC.bmp", "textures/P004FECC"},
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
    // The folder the table makes is complete, and every row of the table is
    // a name the game can open.
    EXPECT_TRUE(before.empty()) << before.front();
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
        // A frame's sequences come back from a read in the other order, so
        // the second write is the one that matches the file.
        const std::filesystem::path once = Folder() + "/once.dff";
        ASSERT_TRUE(kzWriteClumpFile(clump, once.string().c_str()));
        RpClumpDestroy(clump);
        clump = kztest::ReadModelFile(once);
        ASSERT_NE(nullptr, clump) << item.fileName;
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
        {"models/C01NET01.dff", -90, flat},  {"models/C02NET02.dff", -90, flat}, {"models/C03NET03.dff", -90, flat},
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

namespace {

RpWorld *readWorld(const std::filesystem::path &path) {
    RwStream *stream = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMREAD, path.string().c_str());
    if (stream == nullptr) return nullptr;
    RpWorld *world = RwStreamFindChunk(stream, rwCHUNK_WORLD, nullptr, nullptr) ? RpWorldStreamRead(stream) : nullptr;
    RwStreamClose(stream, nullptr);
    return world;
}

// The world's vertices, in the game's coordinates, by sector.
void forAllVertices(const RpSector *node, const RwV3d &origin, const std::function<void(const RwV3d &)> &visit) {
    if (node->type < 0) {
        const RpWorldSector *sector = (const RpWorldSector *)node;
        for (RwInt32 v = 0; v < sector->numVertices; ++v) {
            visit(RwV3d{sector->vertices[v].x - origin.x, sector->vertices[v].y - origin.y, sector->vertices[v].z - origin.z});
        }
        return;
    }
    const RpPlaneSector *plane = (const RpPlaneSector *)node;
    forAllVertices(plane->leftSubTree, origin, visit);
    forAllVertices(plane->rightSubTree, origin, visit);
}

TEST_F(GameFolderTest, WorldsSpanWhatTheGameShowsInThem) {
    const std::filesystem::path &game = Game();
    struct Case {
        const char *file;
        RwBBox within;   // every vertex lies inside
        RwBBox reaches;  // the vertices reach at least this far
        bool fromCamera; // every vertex within 190 of the play camera
    };
    const Case cases[] = {
        {"models/C01Court.bsp", {{95, 61, 95}, {-95, -0.01f, -95}}, {{55, 60, 85}, {-55, 0, -85}}, true},
        {"models/C02Court.bsp", {{95, 61, 95}, {-95, -0.01f, -95}}, {{55, 60, 85}, {-55, 0, -85}}, true},
        {"models/C03Court.bsp", {{95, 61, 95}, {-95, -0.01f, -95}}, {{55, 60, 85}, {-55, 0, -85}}, true},
        {"models/blank.bsp", {{101, 71, 101}, {-101, -71, -101}}, {{60, 45, 85}, {-60, -45, -75}}, false},
    };
    const RwV3d camera = {0.0f, 60.0f, 80.0f};
    for (const Case &c : cases) {
        RpWorld *world = readWorld(game / c.file);
        ASSERT_NE(nullptr, world) << c.file;
        const kztest::TreeSummary summary = kztest::CheckTree(world);
        EXPECT_TRUE(summary.sound) << c.file;
        RwBBox box = {{-1e9f, -1e9f, -1e9f}, {1e9f, 1e9f, 1e9f}};
        RwReal farthest = 0.0f;
        forAllVertices(world->rootSector, world->worldOrigin, [&](const RwV3d &p) {
            RwBBoxAddPoint(&box, &p);
            RwV3d d;
            RwV3dSub(&d, &p, &camera);
            farthest = std::max(farthest, RwV3dLength(&d));
        });
        EXPECT_LE(box.sup.x, c.within.sup.x) << c.file;
        EXPECT_LE(box.sup.y, c.within.sup.y) << c.file;
        EXPECT_LE(box.sup.z, c.within.sup.z) << c.file;
        EXPECT_GE(box.inf.x, c.within.inf.x) << c.file;
        EXPECT_GE(box.inf.y, c.within.inf.y) << c.file;
        EXPECT_GE(box.inf.z, c.within.inf.z) << c.file;
        EXPECT_GE(box.sup.x, c.reaches.sup.x) << c.file;
        EXPECT_GE(box.sup.y, c.reaches.sup.y) << c.file;
        EXPECT_GE(box.sup.z, c.reaches.sup.z) << c.file;
        EXPECT_LE(box.inf.x, c.reaches.inf.x) << c.file;
        EXPECT_LE(box.inf.y, c.reaches.inf.y) << c.file;
        EXPECT_LE(box.inf.z, c.reaches.inf.z) << c.file;
        if (c.fromCamera) {
            EXPECT_LE(farthest, 190.0f) << c.file;
        }
        kztest::MemoryWriter out;
        ASSERT_NE(nullptr, RpWorldStreamWrite(world, out.Stream()));
        EXPECT_TRUE(kztest::FileBytes(game / c.file) == out.Bytes()) << c.file;
        RpWorldDestroy(world);
    }
}

}  // namespace

namespace {

RwUInt32 le(const std::string &b, size_t at, int bytes) {
    RwUInt32 v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | (RwUInt8)b[at + (size_t)i];
    return v;
}

RwUInt32 be(const std::string &b, size_t at, int bytes) {
    RwUInt32 v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | (RwUInt8)b[at + (size_t)i];
    return v;
}

// The length in seconds of a format-1 MIDI file whose tempo is set once,
// at its start; -1 when a chunk or a track's end is not where it belongs.
double tuneSeconds(const std::string &b) {
    if (b.size() < 14 || b.compare(0, 4, "MThd") != 0 || be(b, 4, 4) != 6) return -1;
    const RwUInt32 tracks = be(b, 10, 2), division = be(b, 12, 2);
    size_t at = 14;
    RwUInt32 longest = 0, tempo = 500000;
    for (RwUInt32 t = 0; t < tracks; ++t) {
        if (at + 8 > b.size() || b.compare(at, 4, "MTrk") != 0) return -1;
        const size_t end = at + 8 + be(b, at + 4, 4);
        if (end > b.size()) return -1;
        size_t p = at + 8;
        RwUInt32 tick = 0;
        bool ended = false;
        RwUInt8 status = 0;
        while (p < end && !ended) {
            RwUInt32 delta = 0;
            do delta = (delta << 7) | ((RwUInt8)b[p] & 0x7F); while ((RwUInt8)b[p++] & 0x80);
            tick += delta;
            if ((RwUInt8)b[p] == 0xFF) {
                const RwUInt8 type = (RwUInt8)b[p + 1], length = (RwUInt8)b[p + 2];
                if (type == 0x51) tempo = be(b, p + 3, 3);
                ended = type == 0x2F;
                p += 3 + length;
                continue;
            }
            if ((RwUInt8)b[p] & 0x80) status = (RwUInt8)b[p++];
            p += (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2;
        }
        if (!ended || p != end) return -1;
        longest = std::max(longest, tick);
        at = end;
    }
    return (double)longest / division * tempo / 1e6;
}

TEST_F(GameFolderTest, SoundsAndTunesLastAsLongAsTheyShould) {
    const std::filesystem::path &game = Game();
    int sounds = 0, tunes = 0;
    for (const KzGameItem &item : kzGameContentTable()) {
        const std::string b = kztest::FileBytes(game / item.fileName);
        if (item.fileName.compare(0, 4, "sfx/") == 0) {
            ++sounds;
            ASSERT_GE(b.size(), 44u) << item.fileName;
            EXPECT_EQ(0, b.compare(0, 4, "RIFF")) << item.fileName;
            EXPECT_EQ(0, b.compare(8, 8, "WAVEfmt ")) << item.fileName;
            EXPECT_EQ(1u, le(b, 20, 2)) << item.fileName;      // PCM
            EXPECT_EQ(22050u, le(b, 24, 4)) << item.fileName;
            EXPECT_EQ(16u, le(b, 34, 2)) << item.fileName;
            EXPECT_EQ(0, b.compare(36, 4, "data")) << item.fileName;
            const RwUInt32 bytes = le(b, 40, 4);
            EXPECT_EQ(b.size(), 44u + bytes) << item.fileName;
            const double seconds = bytes / 2.0 / 22050.0;
            EXPECT_GE(seconds, 0.05) << item.fileName;
            EXPECT_LE(seconds, 3.0) << item.fileName;
            RwInt32 loudest = 0;
            for (size_t i = 44; i + 1 < b.size(); i += 2) loudest = std::max(loudest, std::abs((RwInt32)(RwInt16)le(b, i, 2)));
            EXPECT_GT(loudest, 3000) << item.fileName;
        } else if (item.fileName.compare(0, 6, "music/") == 0) {
            ++tunes;
            const double seconds = tuneSeconds(b);
            EXPECT_GE(seconds, 30.0) << item.fileName;
            EXPECT_LE(seconds, 90.0) << item.fileName;
        }
    }
    EXPECT_EQ(5 + 48 + 8, sounds);
    EXPECT_EQ(3 + 2 * 3, tunes);
}

}  // namespace

namespace {

// Every build of the tool writes the same font, so this runs on Windows
// too: a font without glyphs, or with cells filled solid, draws every word
// as blocks.
TEST_F(GameFolderTest, FontFillsExactlyTheCellsTheCharacterMapUses) {
    const std::filesystem::path &game = Game();
    RwImage *image = RwImageReadPNG((game / "textures/fnt001.png").string().c_str());
    ASSERT_NE(nullptr, image);
    ASSERT_EQ(512, RwImageGetWidth(image));
    ASSERT_EQ(512, RwImageGetHeight(image));
    ASSERT_EQ(32, RwImageGetDepth(image));
    // The cells the map sends a code to: 1..64 for codes 33..96, 65..127
    // for the accented letters, signs and arrows; cell 0 is the blank.
    std::vector<bool> used(128, false);
    for (int cell = 1; cell <= 127; ++cell) used[(size_t)cell] = true;
    std::vector<std::string> cells(128);
    for (int cell = 0; cell < 128; ++cell) {
        const int x0 = (cell & 15) * 32, y0 = ((cell & 0x70) >> 4) * 64;
        int opaque = 0;
        std::string bytes;
        for (int y = y0; y < y0 + 64; ++y) {
            const RwUInt8 *row = RwImageGetPixels(image) + (size_t)y * (size_t)RwImageGetStride(image);
            for (int x = x0; x < x0 + 32; ++x) {
                const RwUInt8 *p = row + 4 * x;
                opaque += p[3] > 128 ? 1 : 0;
                bytes.append((const char *)p, 4);
                if (p[3] == 0) {
                    EXPECT_EQ(0, p[0] | p[1] | p[2]) << "cell " << cell;
                }
            }
        }
        cells[(size_t)cell] = bytes;
        if (used[(size_t)cell]) {
            // A glyph's strokes and its rim leave most of the cell clear.
            EXPECT_GT(opaque, 0) << "cell " << cell;
            EXPECT_LT(opaque, 32 * 64 / 2) << "cell " << cell;
        } else {
            EXPECT_EQ(0, opaque) << "cell " << cell;
        }
    }
    for (int a = 1; a < 128; ++a) {
        for (int b = a + 1; b < 128; ++b) {
            EXPECT_NE(cells[(size_t)a], cells[(size_t)b]) << a << " " << b;
        }
    }
    // A transparent pixel: the corner of the blank cell.
    EXPECT_EQ(0, RwImageGetPixels(image)[3]);
    RwImageDestroy(image);
}

}  // namespace

#ifndef _WIN32
namespace {

// The committed picture every build carries is what kzfont-make draws
// today: a change to the drawing, or to the font the machine has, shows
// here until the picture is drawn again.
TEST_F(GameFolderTest, CommittedFontIsWhatTheDrawingMakes) {
    const std::filesystem::path drawn =
        std::filesystem::temp_directory_path() / ("kzcontent_font_" + std::to_string(::getpid()) + ".png");
    ASSERT_TRUE(kzFontDraw(drawn.string().c_str()));
    RwImage *fresh = RwImageReadPNG(drawn.string().c_str());
    std::filesystem::remove(drawn);
    RwImage *committed = RwImageReadPNG(KZ_SOURCE_DIR "/content/fnt001.png");
    ASSERT_NE(nullptr, fresh);
    ASSERT_NE(nullptr, committed);
    ASSERT_EQ(RwImageGetWidth(committed), RwImageGetWidth(fresh));
    ASSERT_EQ(RwImageGetHeight(committed), RwImageGetHeight(fresh));
    ASSERT_EQ(RwImageGetDepth(committed), RwImageGetDepth(fresh));
    int differing = 0;
    for (RwInt32 y = 0; y < RwImageGetHeight(fresh); ++y) {
        const RwUInt8 *a = RwImageGetPixels(fresh) + (size_t)y * (size_t)RwImageGetStride(fresh);
        const RwUInt8 *b = RwImageGetPixels(committed) + (size_t)y * (size_t)RwImageGetStride(committed);
        differing += std::memcmp(a, b, (size_t)RwImageGetWidth(fresh) * 4) != 0 ? 1 : 0;
    }
    EXPECT_EQ(0, differing) << "rows differ: draw tools/content/fnt001.png again with kzfont-make";
    RwImageDestroy(fresh);
    RwImageDestroy(committed);
}

}  // namespace
#endif

namespace {

TEST_F(GameFolderTest, DataHoldsTheStoryTheCharactersAndEveryText) {
    const std::filesystem::path &game = Game();
    auto bytes = [&](const std::string &name) { return kztest::FileBytes(game / "data" / name); };
    // Characters: eight, four available, energies at most 210, specials of
    // different patterns.
    std::vector<int> locked, patterns;
    for (int c = 1; c <= 8; ++c) {
        char name[16];
        std::snprintf(name, sizeof name, "P%04d.TAD", c);
        const std::string b = bytes(name);
        ASSERT_GT(b.size(), 162u) << name;
        if (b[162] != 'Y') locked.push_back(c);
        EXPECT_LE((RwUInt8)b[75], 210) << name;
        patterns.push_back((RwUInt8)b[145]);
    }
    EXPECT_EQ(std::vector<int>({5, 6, 7, 8}), locked);
    std::sort(patterns.begin(), patterns.end());
    EXPECT_EQ(patterns.end(), std::adjacent_find(patterns.begin(), patterns.end()));
    // Courts: the story runs 1, 2, 3 and on to a court without a file; each
    // unlock table begins with an opponent, and every locked character is
    // in one.
    std::vector<int> unlocked;
    int court = 1, courts = 0;
    while (std::filesystem::exists(game / "data" / ("C0" + std::to_string(court) + ".TAD"))) {
        const std::string b = bytes("C0" + std::to_string(court) + ".TAD");
        ASSERT_GT(b.size(), 91u);
        EXPECT_EQ(34, (RwUInt8)b[71]) << court;  // a story court
        EXPECT_NE(0, be(b, 72, 2)) << court;
        for (int i = 0; i < 10; ++i) {
            if (be(b, 72 + 2 * (size_t)i, 2) != 0) unlocked.push_back((int)be(b, 72 + 2 * (size_t)i, 2));
        }
        ++courts;
        court = (RwUInt8)b[70];
    }
    EXPECT_EQ(3, courts);
    EXPECT_EQ(4, court);
    for (int c : locked) EXPECT_NE(unlocked.end(), std::find(unlocked.begin(), unlocked.end(), c)) << c;
    // Texts: the entries the game shows are there in all six languages, in
    // upper case, every byte drawn by the font (the map's codes) or blank.
    const std::string texts = bytes("Language.TAD");
    std::vector<std::string> entries(1);
    for (char c : texts) {
        if ((RwUInt8)c == 0xFE) {
            entries.emplace_back();
        } else {
            entries.back() += c;
        }
    }
    ASSERT_GE(entries.size(), 155u * 6u);
    const int shown[] = {0, 3, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 18, 19, 20, 27, 28, 29, 30, 31, 33, 34, 37, 39,
                         40, 41, 42, 46, 47, 48, 49, 50, 51, 52, 53, 54, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 68, 71,
                         73, 75, 85, 86, 91, 96, 97, 98, 99, 100, 101, 102, 105, 106, 139, 140, 142, 143, 144, 152, 153, 154};
    const std::string drawn = "\x8C\x99\x9C\xA1\xA3\xA9\xAE\xBF\xC0\xC1\xC2\xC4\xC6\xC7\xC8\xC9\xCA\xCB\xCC\xCD"
                              "\xCE\xCF\xD1\xD2\xD3\xD4\xD6\xD9\xDA\xDB\xDC\xDF\xE0\xE1\xE2\xE4\xE6\xE7\xE8\xE9"
                              "\xEA\xEB\xEC\xED\xEE\xEF\xF1\xF2\xF3\xF4\xF6\xF9\xFA\xFB\xFC";
    for (int entry : shown) {
        for (int language = 0; language < 6; ++language) {
            const std::string &text = entries[(size_t)entry * 6 + (size_t)language];
            EXPECT_FALSE(text.empty()) << entry << " " << language;
            for (char c : text) {
                const RwUInt8 code = (RwUInt8)c;
                const bool ascii = code >= 32 && code <= 96;
                EXPECT_TRUE(ascii || drawn.find(c) != std::string::npos) << entry << " " << language << " " << (int)code;
            }
        }
    }
}

}  // namespace

namespace {

bool powerOfTwo(RwInt32 n) { return n > 0 && (n & (n - 1)) == 0; }

TEST_F(GameFolderTest, EveryTextureReadsAtItsSize) {
    Game();  // made, and its textures on the image path
    // The engine's own texture read, as the game has it: a raster of the
    // picture's size.
    ASSERT_TRUE(RwTextureSetReadCallBack(_rwTextureDefaultRead));
    int textures = 0;
    for (const KzGameItem &item : kzGameContentTable()) {
        if (item.fileName.compare(0, 9, "textures/") != 0) continue;
        ++textures;
        const std::filesystem::path file = std::filesystem::path(item.fileName);
        RwImage *image = RwImageRead(file.filename().string().c_str());
        ASSERT_NE(nullptr, image) << item.fileName;
        const RwInt32 width = RwImageGetWidth(image), height = RwImageGetHeight(image);
        RwImageDestroy(image);
        EXPECT_TRUE(powerOfTwo(width) && powerOfTwo(height) && width <= 512 && height <= 512) << item.fileName;
        RwTexture *texture = RwTextureRead(file.stem().string().c_str(), nullptr);
        ASSERT_NE(nullptr, texture) << item.fileName;
        EXPECT_EQ(width, RwRasterGetWidth(RwTextureGetRaster(texture))) << item.fileName;
        EXPECT_EQ(height, RwRasterGetHeight(RwTextureGetRaster(texture))) << item.fileName;
        if (file.stem() == "fnt001") {
            // The font's ground stays transparent in the texture's raster:
            // the blank cell's corner.
            RwImage *back = RwImageCreate(width, height, 32);
            ASSERT_NE(nullptr, RwImageAllocatePixels(back));
            ASSERT_NE(nullptr, RwImageSetFromRaster(back, RwTextureGetRaster(texture)));
            EXPECT_EQ(0, RwImageGetPixels(back)[3]);
            RwImageDestroy(back);
        }
        RwTextureDestroy(texture);
    }
    EXPECT_GE(textures, 70);
    ASSERT_TRUE(RwTextureSetReadCallBack(kzContentTextureRead));
}

}  // namespace

// ---- Pictures that share the screen with something else ------------------------

namespace {

// A picture of the game folder as RGBA rows, row 0 at the top.
struct Picture {
    RwInt32 width = 0, height = 0;
    std::vector<RwRGBA> pixels;
    const RwRGBA &At(RwInt32 x, RwInt32 y) const { return pixels[(size_t)y * (size_t)width + (size_t)x]; }
};

Picture readPicture(const std::filesystem::path &file) {
    Picture picture;
    RwImage *image = file.extension() == ".png" ? RwImageReadPNG(file.string().c_str())
                                                 : RwImageRead(file.filename().string().c_str());
    EXPECT_NE(nullptr, image) << file;
    if (image == nullptr) return picture;
    EXPECT_EQ(32, RwImageGetDepth(image)) << file;
    if (RwImageGetDepth(image) == 32) {
        picture.width = RwImageGetWidth(image);
        picture.height = RwImageGetHeight(image);
        for (RwInt32 y = 0; y < picture.height; ++y) {
            const RwUInt8 *row = RwImageGetPixels(image) + (size_t)y * (size_t)RwImageGetStride(image);
            for (RwInt32 x = 0; x < picture.width; ++x) {
                const RwUInt8 *p = row + 4 * x;
                picture.pixels.push_back(RwRGBA{p[0], p[1], p[2], p[3]});
            }
        }
    }
    RwImageDestroy(image);
    return picture;
}

// Pictures 1..count named by `format`, each expected width x height.
std::vector<Picture> numberedPictures(const std::filesystem::path &game, const char *format, int count,
                                      RwInt32 width, RwInt32 height) {
    std::vector<Picture> pictures;
    for (int n = 1; n <= count; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, format, n);
        pictures.push_back(readPicture(game / name));
        EXPECT_EQ(width, pictures.back().width) << name;
        EXPECT_EQ(height, pictures.back().height) << name;
    }
    return pictures;
}

bool same(const RwRGBA &a, const RwRGBA &b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

// The box of the pixels that `keep` picks; left > right when there are none.
struct PixelBox {
    RwInt32 left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
};
template <typename Keep>
PixelBox boxOf(const Picture &picture, Keep keep) {
    PixelBox box;
    for (RwInt32 y = 0; y < picture.height; ++y) {
        for (RwInt32 x = 0; x < picture.width; ++x) {
            if (!keep(picture.At(x, y))) continue;
            box.left = std::min(box.left, x);
            box.right = std::max(box.right, x);
            box.top = std::min(box.top, y);
            box.bottom = std::max(box.bottom, y);
        }
    }
    return box;
}

TEST_F(GameFolderTest, BillboardWordsFitTheirBoards) {
    const std::filesystem::path &game = Game();
    // The word stands on the board's ground, between the white bands at the
    // top and the bottom, with ground left on either side.
    constexpr RwInt32 margin = 8;
    int n = 0;
    for (const Picture &board : numberedPictures(game, "textures/BB%04d.bmp", 4, 256, 64)) {
        const std::string name = "billboard " + std::to_string(++n);
        if (board.width != 256 || board.height != 64) continue;
        const RwRGBA ground = board.At(board.width / 2, 6);
        Picture band = board;
        for (RwInt32 y = 0; y < band.height; ++y) {
            for (RwInt32 x = 0; x < band.width; ++x) {
                if (y < 5 || y >= 59) band.pixels[(size_t)y * (size_t)band.width + (size_t)x] = ground;
            }
        }
        const PixelBox word = boxOf(band, [&](const RwRGBA &p) { return !same(p, ground); });
        ASSERT_LE(word.left, word.right) << name << ": no word";
        EXPECT_GE(word.left, margin) << name;
        EXPECT_LT(word.right, board.width - margin) << name;
    }
}

TEST_F(GameFolderTest, ClosingSunStaysClearOfTheThankYouInEveryLanguage) {
    const std::filesystem::path &game = Game();
    // Both pictures fill the screen: a row of the 64-row words covers four
    // rows of the 256-row picture.
    const Picture closing = readPicture(game / "textures/Splash.bmp");
    ASSERT_EQ(256, closing.width);
    ASSERT_EQ(256, closing.height);
    const PixelBox sun =
        boxOf(closing, [](const RwRGBA &p) { return p.red == 255 && p.green == 230 && p.blue == 150; });
    ASSERT_LE(sun.left, sun.right) << "no sun";
    constexpr RwInt32 gap = 8;  // closing pixels between the sun and a letter
    int n = 0;
    for (const Picture &words : numberedPictures(game, "textures/Splash%02d.png", 6, 256, 64)) {
        const std::string name = "language splash " + std::to_string(++n);
        if (words.width != 256 || words.height != 64) continue;
        PixelBox ink = boxOf(words, [](const RwRGBA &p) { return p.alpha != 0; });
        ASSERT_LE(ink.left, ink.right) << name << ": no words";
        ink.top *= 4;
        ink.bottom = ink.bottom * 4 + 3;
        const bool apart = ink.right + gap < sun.left || sun.right + gap < ink.left || ink.bottom + gap < sun.top ||
                           sun.bottom + gap < ink.top;
        EXPECT_TRUE(apart) << name << ": words " << ink.left << ".." << ink.right << " x " << ink.top << ".."
                           << ink.bottom << ", sun " << sun.left << ".." << sun.right << " x " << sun.top << ".."
                           << sun.bottom;
    }
}

TEST_F(GameFolderTest, MatchLogoKeepsToItsCornerAndLetsPlayShowThrough) {
    const std::filesystem::path &game = Game();
    // The match shows the picture over the near right corner of the court:
    // the mark keeps to the picture's lower right quarter, the screen's
    // corner, and nothing of it hides what lies beneath.
    const Picture logo = readPicture(game / "textures/TMP_LOGO.png");
    ASSERT_GT(logo.width, 0);
    const PixelBox mark = boxOf(logo, [](const RwRGBA &p) { return p.alpha != 0; });
    ASSERT_LE(mark.left, mark.right) << "no mark";
    EXPECT_GE(mark.left, logo.width / 2);
    EXPECT_GE(mark.top, logo.height / 2);
    int most = 0;
    for (const RwRGBA &p : logo.pixels) most = std::max(most, (int)p.alpha);
    EXPECT_LE(most, 200);
}

}  // namespace
