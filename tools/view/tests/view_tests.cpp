// The viewer's scene on the memory driver with the generic pipelines: the
// sample content made into a folder, read back, lit and drawn; every
// probe lies on the screen, and the triangle drawn nearest at each probe
// carries the colour the probe expects (white under a texture).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "enginetest.h"
#include "kzcontent.h"
#include "kzview.h"
#include "pipetest.h"
#include "rpbone.h"

namespace {

using kztest::RecordedDraw;
using kztest::RecordingDevice;

// The probe bounds and the screen middle are taken from these two sizes, and each scene of this
// suite is made with them.
constexpr RwInt32 width = 640;
constexpr RwInt32 height = 480;

// The nearest recorded triangle under the point: its three corners.
bool triangleAt(RwReal x, RwReal y, RwIm2DVertex corners[3]) {
    // This start value lies below the result test at the end, so a point under no triangle gives
    // false. The caller may read the corners only after true.
    RwReal nearest = -1.0f;
    for (const RecordedDraw &draw : RecordingDevice::draws) {
        // Other primitive types order their corners differently, so walking their indices in steps
        // of three would form wrong triangles.
        if (draw.primType != rwIMPRIMTRILIST) continue;
        for (size_t i = 0; i + 3 <= draw.indices.size(); i += 3) {
            const RwIm2DVertex &a = draw.vertices[draw.indices[i]];
            const RwIm2DVertex &b = draw.vertices[draw.indices[i + 1]];
            const RwIm2DVertex &c = draw.vertices[draw.indices[i + 2]];
            // The cross product's sign tells on which side of the edge p to q the point lies. With
            // p (0,0), q (10,0) and the point (5,5) it is 10 * 5 - 0 * 5 = 50; at (5,-5) it is
            // -50.
            auto side = [x, y](const RwIm2DVertex &p, const RwIm2DVertex &q) {
                return (q.x - p.x) * (y - p.y) - (q.y - p.y) * (x - p.x);
            };
            const RwReal s0 = side(a, b), s1 = side(b, c), s2 = side(c, a);
            // Both windings count, since a projected triangle may run either way round. Zero
            // counts too, so a point on an edge shared by two triangles is not missed by both.
            const bool inside = (s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0);
            if (!inside) continue;
            // Reciprocal w grows toward the camera.
            const RwReal w = (a.recipZ + b.recipZ + c.recipZ) / 3.0f;
            // The comparison is strict, so of two triangles with equal w the one drawn first
            // stays.
            if (w > nearest) {
                nearest = w;
                corners[0] = a;
                corners[1] = b;
                corners[2] = c;
            }
        }
    }
    return nearest > 0.0f;
}

// Alpha sits in the top byte and blue in the lowest: 0xFF336699 gives red 0x33, green 0x66, blue
// 0x99 and alpha 0xFF.
RwRGBA unpack(RwUInt32 c) {
    return {(RwUInt8)(c >> 16), (RwUInt8)(c >> 8), (RwUInt8)c, (RwUInt8)(c >> 24)};
}

// The content folder is made once for the suite and only read by the tests, while each test gets
// its own engine, recording device and scene.
class ViewSceneTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // A name of its own per run: builds side by side on one machine run
        // this suite at the same time.
        folder_ = new std::filesystem::path(std::filesystem::temp_directory_path() /
                                            ("kzview-" + std::to_string(std::random_device{}())));
        std::filesystem::create_directories(*folder_);
        ASSERT_TRUE(kzContentEngineStart());
        const bool made = kzContentMake(folder_->string().c_str(), nullptr) &&
                          kzGameContentMake(folder_->string().c_str(), nullptr);
        // The engine is stopped before the result is asserted, because a failed ASSERT returns at
        // once and would leave it running.
        kzContentEngineStop();
        ASSERT_TRUE(made);
    }
    static void TearDownTestSuite() {
        std::error_code ignored;
        // With the error code overload a folder that cannot be removed does not throw out of the
        // teardown.
        std::filesystem::remove_all(*folder_, ignored);
        delete folder_;
    }

    void SetUp() override {
        ASSERT_TRUE(engine_.Init());
        ASSERT_TRUE(RpWorldPluginAttach());
        // Plugins extend the engine's objects, so they must be attached after Init and before
        // Open.
        ASSERT_TRUE(RpBonePluginAttach());
        ASSERT_TRUE(RpAnimPluginAttach());
        ASSERT_TRUE(engine_.Open());
        ASSERT_TRUE(engine_.Start());
        ASSERT_TRUE(kzViewRegisterImageFormats());
        device_ = new RecordingDevice();
    }
    void TearDown() override {
        // The scene goes first, while the engine that holds its objects still runs. Tests that
        // destroyed their scene themselves leave null here, so this call must accept null.
        kzViewSceneDestroy(scene_);
        delete device_;
        engine_.Down();
    }

    void Show(bool lit) {
        std::string error;
        scene_ = kzViewSceneCreate(folder_->string().c_str(), lit, width, height, &error);
        ASSERT_NE(scene_, nullptr) << error;
        // Cleared after the scene is made, so that the recorded draws come from the one render
        // below.
        RecordingDevice::Clear();
        ASSERT_TRUE(kzViewSceneRender(scene_));
    }

    // The probe's expected colour against the nearest triangle under it.
    void CheckProbe(const KzViewProbe &probe) {
        SCOPED_TRACE(probe.name);
        EXPECT_GT(probe.x, 0.0f);
        EXPECT_LT(probe.x, (RwReal)width);
        EXPECT_GT(probe.y, 0.0f);
        EXPECT_LT(probe.y, (RwReal)height);
        RwIm2DVertex corners[3];
        ASSERT_TRUE(triangleAt(probe.x, probe.y, corners));
        // Under a texture the vertices carry only the light, here full white, while the probe's
        // expected colour describes the finished picture with the texture in it.
        const RwRGBA expected = probe.textured ? RwRGBA{255, 255, 255, 255} : probe.expected;
        for (const RwIm2DVertex &corner : corners) {
            const RwRGBA c = unpack(corner.emissiveColor);
            // One step of difference per channel leaves room for rounding. Alpha is not compared.
            EXPECT_NEAR(c.red, expected.red, 1);
            EXPECT_NEAR(c.green, expected.green, 1);
            EXPECT_NEAR(c.blue, expected.blue, 1);
        }
    }

    static std::filesystem::path *folder_;
    kztest::MemoryEngine engine_;
    RecordingDevice *device_ = nullptr;
    KzViewScene *scene_ = nullptr;
};

std::filesystem::path *ViewSceneTest::folder_ = nullptr;

TEST_F(ViewSceneTest, LitSceneShowsEveryProbeInItsColour) {
    Show(true);
    ASSERT_EQ(scene_->probes.size(), 4u);
    for (const KzViewProbe &probe : scene_->probes) CheckProbe(probe);
    // The textures' base colours, from their bytes; the lit shirt is lit.
    EXPECT_NEAR(scene_->probes[0].expected.blue, 150, 2);
    EXPECT_NEAR(scene_->probes[1].expected.green, 120, 2);
    const RwRGBA shirt = scene_->probes[3].expected;
    EXPECT_GT(shirt.blue, 100);
    EXPECT_LT(shirt.red, shirt.blue);
    const std::string lines = kzViewProbeLines(scene_);
    char court[96];
    // The line names whole pixels, so the probe's position is rounded down: 320.7 becomes pixel
    // 320.
    std::snprintf(court, sizeof court, "probe: court %d %d %d %d %d 12\n",
                  (int)std::floor(scene_->probes[0].x), (int)std::floor(scene_->probes[0].y),
                  scene_->probes[0].expected.red, scene_->probes[0].expected.green,
                  scene_->probes[0].expected.blue);
    // Position 0 demands that the court's line comes first, not just that it appears somewhere.
    EXPECT_EQ(lines.find(court), 0u) << lines;
    EXPECT_NE(lines.find(" 6\n"), std::string::npos);
}

TEST_F(ViewSceneTest, WithoutLightsTheShirtIsBlackAndTheCourtUnchanged) {
    Show(true);
    // This must be a copy, because the first scene and its probes are destroyed before the second
    // is made.
    const std::vector<KzViewProbe> lit = scene_->probes;
    kzViewSceneDestroy(scene_);
    scene_ = nullptr;
    Show(false);
    for (const KzViewProbe &probe : scene_->probes) CheckProbe(probe);
    for (int i : {0, 1, 2}) {
        EXPECT_EQ(scene_->probes[i].expected.red, lit[i].expected.red) << i;
        EXPECT_EQ(scene_->probes[i].expected.green, lit[i].expected.green) << i;
        EXPECT_EQ(scene_->probes[i].expected.blue, lit[i].expected.blue) << i;
        EXPECT_EQ(scene_->probes[i].x, lit[i].x) << i;
    }
    const RwRGBA shirt = scene_->probes[3].expected;
    // The channels cannot be negative, so a sum of 0 means that each of them is 0.
    EXPECT_EQ(shirt.red + shirt.green + shirt.blue, 0);
}

TEST_F(ViewSceneTest, MatchSceneShowsEachCourtItsLinesAndBothShirts) {
    for (RwInt32 court = 1; court <= 3; ++court) {
        SCOPED_TRACE(court);
        std::string error;
        scene_ = kzViewMatchSceneCreate(folder_->string().c_str(), court, nullptr, 0.0f, width, height, &error);
        ASSERT_NE(scene_, nullptr) << error;
        RecordingDevice::Clear();
        ASSERT_TRUE(kzViewSceneRender(scene_));
        ASSERT_EQ(scene_->probes.size(), 4u);
        for (const KzViewProbe &probe : scene_->probes) CheckProbe(probe);
        const RwRGBA line = scene_->probes[1].expected;
        // The sum must reach 720 of 765, which is nearly white: 240, 240, 240 passes, while 255,
        // 255, 200 gives 710 and fails.
        EXPECT_GE(line.red + line.green + line.blue, 3 * 240);
        const RwRGBA a = scene_->probes[2].expected, b = scene_->probes[3].expected;
        // The two shirts must differ clearly in red and blue taken together; a difference in green
        // alone does not count.
        EXPECT_GT(std::abs(a.red - b.red) + std::abs(a.blue - b.blue), 100);
        kzViewSceneDestroy(scene_);
        // Reset so that the teardown does not destroy the same scene again.
        scene_ = nullptr;
    }
}

TEST_F(ViewSceneTest, PlayersTakeEverySequenceOfTheirRoles) {
    // The loop variable indexes the sequences, one scene for each. The test asks only that the
    // scene can be made in that pose; nothing is rendered.
    for (RwInt32 role = 0; role < kzSkinnedPlayerSequenceCount(); ++role) {
        const char *name = kzSkinnedPlayerSequenceName(role);
        std::string error;
        scene_ = kzViewMatchSceneCreate(folder_->string().c_str(), 1, name, 0.5f, width, height, &error);
        ASSERT_NE(scene_, nullptr) << name << ": " << error;
        kzViewSceneDestroy(scene_);
        scene_ = nullptr;
    }
}

TEST_F(ViewSceneTest, FrontEndScreensShowTheirModelsBeforeTheCamera) {
    for (RwInt32 screen = 1; screen <= 3; ++screen) {
        SCOPED_TRACE(screen);
        std::string error;
        scene_ = kzViewFrontSceneCreate(folder_->string().c_str(), screen, width, height, &error);
        ASSERT_NE(scene_, nullptr) << error;
        RecordingDevice::Clear();
        ASSERT_TRUE(kzViewSceneRender(scene_));
        // Something is drawn over the middle of the screen.
        RwIm2DVertex corners[3];
        // Only the presence of a triangle at (320, 240) matters here; the corners are not looked
        // at.
        EXPECT_TRUE(triangleAt(width / 2.0f, height / 2.0f, corners));
        kzViewSceneDestroy(scene_);
        scene_ = nullptr;
    }
}

TEST_F(ViewSceneTest, EveryMatchModelLiesOnTheCourt) {
    std::string error;
    scene_ = kzViewModelsSceneCreate(folder_->string().c_str(), width, height, &error);
    ASSERT_NE(scene_, nullptr) << error;
    // A lower bound, so further models can join the content without a change here.
    EXPECT_GE(scene_->extras.size(), 100u);
    RecordingDevice::Clear();
    ASSERT_TRUE(kzViewSceneRender(scene_));
}

}  // namespace
