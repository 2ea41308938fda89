// The sample content: every row of the table is written, the court world
// and the player model load through the engine's readers and write back
// the same bytes, and the world keeps what the stored format needs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "contenttest.h"
#include "gamepicture.h"

namespace {

using kztest::ContentTest;

// Binary mode keeps line-end bytes as they are, which the byte comparisons need. A file that
// cannot be opened gives an empty string.
std::string fileBytes(const std::filesystem::path &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

RwStream *openFile(const std::filesystem::path &path) {
    return RwStreamOpen(rwSTREAMFILENAME, rwSTREAMREAD, path.string().c_str());
}

TEST_F(ContentTest, WritesEveryRowOfTheTable) {
    // A null name asks for every row; the calls at the end of the test ask for one row by its file
    // name.
    ASSERT_TRUE(kzContentMake(Folder().c_str(), nullptr));
    RwInt32 count = 0;
    const KzContentItem *table = kzContentTable(&count);
    ASSERT_GE(count, 4);
    for (RwInt32 i = 0; i < count; ++i) {
        // This form of file_size throws for a missing file, so a row that was not written fails
        // the test too.
        EXPECT_GT(std::filesystem::file_size(folder_ / table[i].fileName), 0u) << table[i].fileName;
    }
    EXPECT_TRUE(kzContentMake(Folder().c_str(), "player.dff"));
    // A name that is not in the table must be reported as a failure, not passed over.
    EXPECT_FALSE(kzContentMake(Folder().c_str(), "no-such-file.bsp"));
}

TEST_F(ContentTest, CourtNeedsItsTextureFiles) {
    // Without the rows before it, the court's textures have no images.
    EXPECT_FALSE(kzContentMake(Folder().c_str(), "court.bsp"));
    // Asking for one row must not write the rows it depends on as a side effect.
    EXPECT_FALSE(std::filesystem::exists(folder_ / "court.bmp"));
}

TEST_F(ContentTest, CourtWorldReadsBackAsBuilt) {
    ASSERT_TRUE(kzContentMake(Folder().c_str(), nullptr));
    // A second world, built directly from the same images, serves as the reference for the one
    // read from the file.
    RpWorld *built = kzCourtWorldCreate(Folder().c_str());
    ASSERT_NE(nullptr, built);

    const std::filesystem::path path = folder_ / "court.bsp";
    RwStream *stream = openFile(path);
    ASSERT_NE(nullptr, stream);
    // Moves the stream past the chunk header to the world's data, where the reader has to begin.
    ASSERT_TRUE(RwStreamFindChunk(stream, rwCHUNK_WORLD, nullptr, nullptr));
    // Forgets earlier messages, so the count below covers the reading alone.
    ClearMessages();
    RpWorld *world = RpWorldStreamRead(stream);
    // Closed before the result is checked, so a failed read does not leave the file open.
    RwStreamClose(stream, nullptr);
    ASSERT_NE(nullptr, world);
    EXPECT_EQ(0, CountMessages("no collision"));

    const RwBBox *box = RpWorldGetBBox(world);
    const RwBBox *builtBox = RpWorldGetBBox(built);
    // An exact comparison without tolerance: the box must pass through the file bit for bit.
    EXPECT_EQ(0, std::memcmp(box, builtBox, sizeof *box));
    // Stored coordinates lie well above zero, with room for what stands on
    // the court.
    EXPECT_GT(box->inf.x, 10.0f);
    EXPECT_GT(box->inf.y, 10.0f);
    EXPECT_GT(box->inf.z, 10.0f);

    const kztest::TreeSummary summary = kztest::CheckTree(world);
    EXPECT_TRUE(summary.sound);
    EXPECT_GE(summary.sectors, 8);
    // Reading back must neither lose nor add polygons compared with the world built in memory.
    EXPECT_EQ(summary.polygons, kztest::CheckTree(built).polygons);
    EXPECT_GE(RpWorldGetNumMaterials(world), 2);
    // The order of the materials is part of what is tested: 0 is the court with its texture, and 2
    // has no texture.
    RwTexture *court = RpMaterialGetTexture(RpWorldGetMaterial(world, 0));
    ASSERT_NE(nullptr, court);
    EXPECT_STREQ("court", RwTextureGetName(court));
    EXPECT_EQ(nullptr, RpMaterialGetTexture(RpWorldGetMaterial(world, 2)));  // the lines

    kztest::MemoryWriter out;
    ASSERT_NE(nullptr, RpWorldStreamWrite(world, out.Stream()));
    // Writing the loaded world again must give the whole file, header included. Comparing inside
    // EXPECT_TRUE keeps a mismatch from printing both files.
    EXPECT_TRUE(fileBytes(path) == out.Bytes());
    RpWorldDestroy(world);
    RpWorldDestroy(built);
}

TEST_F(ContentTest, PlayerClumpReadsBackAsWritten) {
    // Unlike the court, the player is made in an empty folder, with no other row written first.
    ASSERT_TRUE(kzContentMake(Folder().c_str(), "player.dff"));
    const std::filesystem::path path = folder_ / "player.dff";
    RwStream *stream = openFile(path);
    ASSERT_NE(nullptr, stream);
    ASSERT_TRUE(RwStreamFindChunk(stream, rwCHUNK_CLUMP, nullptr, nullptr));
    RpClump *clump = RpClumpStreamRead(stream);
    RwStreamClose(stream, nullptr);
    ASSERT_NE(nullptr, clump);
    EXPECT_EQ(1, RpClumpGetNumAtomics(clump));
    kztest::MemoryWriter out;
    ASSERT_NE(nullptr, RpClumpStreamWrite(clump, out.Stream()));
    EXPECT_TRUE(fileBytes(path) == out.Bytes());
    RpClumpDestroy(clump);
}

}  // namespace

// Both lists are sorted before they are compared, so order does not matter, but a missing, extra
// or repeated name fails. The expected list has 24 names: three pictures and the portraits 0 to
// 20.
TEST_F(ContentTest, TheProgramsPicturesAreCheckedAndTheEngineSamplesAreNot) {
    std::vector<std::string> expected = {"splash1.bmp", "splash4.bmp", "DataDecomp.bmp"};
    for (int i = 0; i <= 20; ++i) expected.push_back("textures/Char" + std::to_string(i) + ".bmp");
    std::vector<std::string> names = kzProgramFileNames();
    std::sort(names.begin(), names.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
}

TEST_F(ContentTest, LauncherPicturesHaveTheirSizes) {
    struct Case {
        const char *file;
        RwInt32 width, height;
    };
    // The first and last portraits stand for the numbered series here; the portrait test checks
    // the pixel count of each one.
    const Case cases[] = {{"splash1.bmp", 400, 300}, {"splash4.bmp", 627, 400}, {"DataDecomp.bmp", 320, 120},
                          {"textures/Char0.bmp", 96, 64},
                          {"textures/Char20.bmp", 96, 64}};
    for (const Case &c : cases) {
        ASSERT_TRUE(kzContentMake(Folder().c_str(), c.file)) << c.file;
        RwImage *image = RwImageReadBMP((folder_ / c.file).string().c_str());
        ASSERT_NE(image, nullptr) << c.file;
        EXPECT_EQ(RwImageGetWidth(image), c.width) << c.file;
        EXPECT_EQ(RwImageGetHeight(image), c.height) << c.file;
        RwImageDestroy(image);
    }
}

// Portraits 1..8 show that character's face in the colours the game's own
// portrait paints it in; every other number shows one and the same picture
// of no-one; each portrait's frame has a colour of its own.
TEST_F(ContentTest, PortraitsShowTheCharactersFacesInFramesOfTheirOwn) {
    struct Pixels {
        std::vector<RwRGBA> all;
        // Pixels are stored row by row, 96 to a row, so (1, 2) is at index 2 * 96 + 1 = 193. There
        // is no range check.
        RwRGBA at(RwInt32 x, RwInt32 y) const { return all[(size_t)y * 96 + (size_t)x]; }
    };
    // Uses EXPECT because the ASSERT macros need a function that returns void. A failed read comes
    // back without pixels, and the size checks below then stop the test.
    auto read = [&](RwInt32 n) {
        const std::string file = "textures/Char" + std::to_string(n) + ".bmp";
        Pixels p;
        EXPECT_TRUE(kzContentMake(Folder().c_str(), file.c_str())) << file;
        RwImage *image = RwImageReadBMP((folder_ / file).string().c_str());
        EXPECT_NE(image, nullptr) << file;
        if (image == nullptr) return p;
        EXPECT_EQ(RwImageGetDepth(image), 32);
        for (RwInt32 y = 0; y < 64; ++y) {
            // Rows are stepped by the image's stride, which need not equal 4 * 96 bytes.
            const RwUInt8 *row = RwImageGetPixels(image) + y * RwImageGetStride(image);
            for (RwInt32 x = 0; x < 96; ++x) p.all.push_back(RwRGBA{row[4 * x], row[4 * x + 1], row[4 * x + 2], 255});
        }
        RwImageDestroy(image);
        return p;
    };
    // Alpha is left out: the pixels read above are all given 255, so only the colours are
    // compared.
    auto same = [](RwRGBA a, RwRGBA b) { return a.red == b.red && a.green == b.green && a.blue == b.blue; };
    std::vector<Pixels> portraits;
    for (RwInt32 n = 0; n <= 20; ++n) portraits.push_back(read(n));
    // Portrait 0 is the reference for every picture of no-one, so its size is settled before the
    // loop.
    ASSERT_EQ(portraits[0].all.size(), 96u * 64u);
    for (RwInt32 n = 0; n <= 20; ++n) {
        const Pixels &p = portraits[(size_t)n];
        ASSERT_EQ(p.all.size(), 96u * 64u) << n;
        // The points touch all four sides at both the outermost pixel and the one inside it, so
        // the frame must be two pixels thick.
        for (const auto &[x, y] : {std::pair{0, 0}, {1, 1}, {95, 63}, {94, 40}, {40, 62}}) {
            EXPECT_TRUE(same(p.at(x, y), kzPortraitColour(n))) << n << " at " << x << "," << y;
        }
        if (n >= 1 && n <= 8) {
            // Face, hair and shirt, as the game's portrait has them.
            const KzFaceColours face = kzCharacterFaceColours(n);
            EXPECT_TRUE(same(p.at(48, 34), face.skin)) << n;
            EXPECT_TRUE(same(p.at(48, 16), face.hair)) << n;
            EXPECT_TRUE(same(p.at(30, 60), face.shirt)) << n;
        } else {
            // No-one: the same picture inside the frame for every number.
            for (RwInt32 y = 2; y < 62; ++y) {
                // Only the inside is compared, x from 2 to 93 and y from 2 to 61, since the frames
                // differ. ASSERT stops at the first difference instead of reporting up to 5520 of
                // them.
                for (RwInt32 x = 2; x < 94; ++x) ASSERT_TRUE(same(p.at(x, y), portraits[0].at(x, y))) << n;
            }
            // At the point where a character has skin, the picture of no-one must differ from
            // portrait 1, so a face cannot pass for it.
            EXPECT_FALSE(same(p.at(48, 34), portraits[1].at(48, 34))) << n;
        }
    }
    for (RwInt32 a = 0; a <= 20; ++a) {
        // Starting b at a + 1 takes each pair once and never compares a colour with itself: 210
        // pairs for 21 portraits.
        for (RwInt32 b = a + 1; b <= 20; ++b) EXPECT_FALSE(same(kzPortraitColour(a), kzPortraitColour(b))) << a << " " << b;
    }
    // Two characters look different.
    EXPECT_FALSE(same(portraits[1].at(48, 16), portraits[3].at(48, 16)));
}
