// Immediate-mode 3D through the pipe: the primitives each type emits, what
// is refused, colours, and a fixed scene's device output.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "pipetest.h"

namespace {

using kztest::PipePoint;
using kztest::PipeTest;
using kztest::RecordingDevice;

// Draws small point sets with the immediate-mode render calls and compares the vertex numbers,
// colours and return values with expected ones. Points go through Transform first, and the render
// calls then refer to them by number. The grid helper places points inside the view, so nothing is
// clipped and the recorded indices equal the input numbers. The last test does the reverse: it
// sends a scene across several clip planes and reduces the recorded draws to one digest, which
// pins the output bit for bit.
void *im3dWord(intptr_t value) { return reinterpret_cast<void *>(value); }

// Camera-space points at depth 4 from grid positions (x, y), all facing
// the camera the way the emitted primitives need.
std::vector<PipePoint> grid(const std::vector<std::pair<int, int>> &cells) {
    std::vector<PipePoint> points;
    for (const auto &cell : cells) {
        // Half a unit off the grid line keeps points off the view's edges: cell (2, 1) becomes
        // (2.5, 1.5, 4), inside the 0 to 4 visible at that depth.
        points.push_back({0.5f + (RwReal)cell.first, 0.5f + (RwReal)cell.second, 4.0f});
    }
    return points;
}

// The vertex numbers of every recorded primitive of `primType`.
std::vector<std::vector<int>> emitted(RwInt32 primType) {
    std::vector<std::vector<int>> out;
    // Lines take two indices; any other type asked for is read as a triangle list.
    const size_t corners = primType == rwIMPRIMLINELIST ? 2 : 3;
    for (const auto &draw : RecordingDevice::draws) {
        if (draw.primType != primType) continue;
        // The bound admits whole primitives only, so leftover indices at the end of a draw are
        // ignored rather than read past.
        for (size_t i = 0; i + corners <= draw.indices.size(); i += corners) {
            out.emplace_back(draw.indices.begin() + (long)i, draw.indices.begin() + (long)(i + corners));
        }
    }
    return out;
}

typedef std::vector<std::vector<int>> Emitted;

class Im3DRenderTest : public PipeTest {};

TEST_F(Im3DRenderTest, EachPrimitiveTypeEmitsItsTrianglesOrLines) {
    // Five points in an order that makes every triangle of the strip face the camera. One facing
    // away would be culled and missing from the result.
    const auto strip = grid({{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}});
    const auto fan = grid({{1, 1}, {1, 2}, {2, 2}, {2, 1}, {2, 0}});
    struct Case {
        const char *name;
        const std::vector<PipePoint> *points;
        RwInt32 primType;
        RwInt32 drawnAs;
        Emitted expected;
    };
    // A strip reverses each second triangle to keep its facing: the one starting at 1 comes out as
    // {1, 3, 2}, with vertex 1 still leading. With five vertices a triangle list yields one
    // triangle and leaves two over, a line list yields two lines and leaves one over, and a
    // polyline yields four.
    const Case cases[] = {
        {"strip", &strip, rwIMPRIMTRISTRIP, rwIMPRIMTRILIST, {{0, 1, 2}, {1, 3, 2}, {2, 3, 4}}},
        {"fan", &fan, rwIMPRIMTRIFAN, rwIMPRIMTRILIST, {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}}},
        {"triangle list", &strip, rwIMPRIMTRILIST, rwIMPRIMTRILIST, {{0, 1, 2}}},
        {"line list", &strip, rwIMPRIMLINELIST, rwIMPRIMLINELIST, {{0, 1}, {2, 3}}},
        {"polyline", &strip, rwIMPRIMPOLYLINE, rwIMPRIMLINELIST, {{0, 1}, {1, 2}, {2, 3}, {3, 4}}},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(Transform(*c.points)) << c.name;
        // The expected lists cover one render call, so draws from the previous case must go first.
        RecordingDevice::Clear();
        EXPECT_TRUE(RwIm3DRenderPrimitive(c.primType)) << c.name;
        EXPECT_EQ(emitted(c.drawnAs), c.expected) << c.name;
    }
    // The indexed form takes its vertex numbers from the index array.
    ASSERT_TRUE(Transform(strip));
    RecordingDevice::Clear();
    RwUInt16 indices[] = {0, 1, 2, 2, 1, 3};
    EXPECT_TRUE(RwIm3DRenderIndexedPrimitive(rwIMPRIMTRILIST, indices, 6));
    // The extra parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ(emitted(rwIMPRIMTRILIST), (Emitted{{0, 1, 2}, {2, 1, 3}}));
}

TEST_F(Im3DRenderTest, UnknownTypesAndNumbersBeyondTheSetDrawNothing) {
    ASSERT_TRUE(Transform(grid({{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}})));
    // Five vertices were transformed, so 4 is the last valid number and 5 the first beyond.
    RwUInt16 beyond[] = {0, 1, 5};
    EXPECT_FALSE(RwIm3DRenderPrimitive(0));
    EXPECT_FALSE(RwIm3DRenderPrimitive(6));
    // The two indices used, 0 and 1, are valid, so the type alone causes the refusal.
    EXPECT_FALSE(RwIm3DRenderIndexedPrimitive(6, beyond, 2));
    EXPECT_FALSE(RwIm3DRenderLine(0, 5));
    EXPECT_FALSE(RwIm3DRenderLine(-1, 2));
    EXPECT_FALSE(RwIm3DRenderTriangle(0, 1, 5));
    // One bad index refuses the whole call; nothing is drawn for the valid ones before it.
    EXPECT_FALSE(RwIm3DRenderIndexedPrimitive(rwIMPRIMTRILIST, beyond, 3));
    EXPECT_TRUE(RecordingDevice::draws.empty());
    // Fewer vertices than a primitive needs: nothing, and no failure.
    ASSERT_TRUE(Transform(grid({{0, 0}, {0, 1}})));
    // Too few vertices counts as success with nothing to draw, unlike a bad type or number.
    EXPECT_TRUE(RwIm3DRenderPrimitive(rwIMPRIMTRIFAN));
    EXPECT_TRUE(RecordingDevice::draws.empty());
}

TEST_F(Im3DRenderTest, VertexColoursReachTheDeviceUnchanged) {
    auto points = grid({{0, 0}, {0, 1}, {1, 0}});
    // Alpha 0, 0x80 and 0xFF: multiplying colour by alpha, or dropping transparent vertices, would
    // show up in the comparisons below.
    points[0].colour = 0x00123456;
    points[1].colour = 0x80FFFFFF;
    points[2].colour = 0xFF000000;
    ASSERT_TRUE(Transform(points));
    ASSERT_TRUE(RwIm3DRenderPrimitive(rwIMPRIMTRILIST));
    ASSERT_EQ(RecordingDevice::draws.size(), 1u);
    const auto &vertices = RecordingDevice::draws[0].vertices;
    EXPECT_EQ(vertices[0].emissiveColor, 0x00123456u);
    EXPECT_EQ(vertices[1].emissiveColor, 0x80FFFFFFu);
    EXPECT_EQ(vertices[2].emissiveColor, 0xFF000000u);
}

TEST_F(Im3DRenderTest, ShadeModeReachesThePipeWithEveryCall) {
    ASSERT_TRUE(Transform(grid({{0, 0}, {0, 1}, {1, 0}})));
    // The pipe starts with gouraud at 1, so asking for flat first makes both checks see a change:
    // 1 to 0, then back to 1. The second goes through a line call to cover another entry point.
    ASSERT_TRUE(RwRenderStateSet(rwRENDERSTATESHADEMODE, im3dWord(rwSHADEMODEFLAT)));
    ASSERT_TRUE(RwIm3DRenderPrimitive(rwIMPRIMTRILIST));
    EXPECT_EQ(_rwPipeState.gouraud, 0);
    ASSERT_TRUE(RwRenderStateSet(rwRENDERSTATESHADEMODE, im3dWord(rwSHADEMODEGOURAUD)));
    ASSERT_TRUE(RwIm3DRenderLine(0, 1));
    EXPECT_EQ(_rwPipeState.gouraud, 1);
}

// FNV-1a over bytes.
struct Digest {
    RwUInt64 value = 1469598103934665603ull;
    void Add(const void *data, size_t size) {
        const unsigned char *p = (const unsigned char *)data;
        // The value carries over between calls, so splitting the data differently gives the same
        // result, but changing the byte order does not. The unsigned multiplication wraps modulo 2
        // to the 64th by definition.
        for (size_t i = 0; i < size; i++) value = (value ^ p[i]) * 1099511628211ull;
    }
};

TEST_F(Im3DRenderTest, AFixedSceneGivesTheSameDeviceOutputOnEveryBuild) {
    // Triangles across the near plane, the left and bottom edges and the
    // far plane, a fogged one, a clipped line; textured, flat and Gouraud.
    const std::vector<PipePoint> scene = {
        {0.2f, 0.2f, 2.0f, 0xFFFF0000, 0.0f, 0.0f},   {0.2f, 0.4f, 0.5f, 0xFF00FF00, 1.0f, 0.0f},
        {1.5f, 0.2f, 2.0f, 0xFF0000FF, 0.0f, 1.0f},   {-1.3f, 1.1f, 4.7f, 0x80FF8040, 0.3f, 0.7f},
        {1.1f, 6.2f, 3.9f, 0xFF204060, 0.9f, 0.1f},   {3.3f, 1.7f, 4.1f, 0x40A0B0C0, 0.5f, 0.5f},
        {10.0f, 10.0f, 150.0f, 0xFFFFFFFF, 0.1f, 0.2f}, {10.0f, 20.0f, 60.0f, 0xFF7F7F7F, 0.3f, 0.4f},
        {20.0f, 10.0f, 80.0f, 0xFF000000, 0.5f, 0.6f},
    };
    ASSERT_TRUE(Transform(scene, rwIM3DVERTEXUV));
    // Two of the triangles appear in both windings, (3, 4, 5) with (3, 5, 4) and (6, 7, 8) with
    // (6, 8, 7), so the culler cannot remove both copies.
    RwUInt16 triangles[] = {0, 1, 2, 3, 4, 5, 3, 5, 4, 6, 7, 8, 6, 8, 7};
    ASSERT_TRUE(RwIm3DRenderIndexedPrimitive(rwIMPRIMTRILIST, triangles, 15));
    ASSERT_TRUE(RwRenderStateSet(rwRENDERSTATESHADEMODE, im3dWord(rwSHADEMODEFLAT)));
    ASSERT_TRUE(RwIm3DRenderTriangle(1, 2, 0));
    ASSERT_TRUE(RwIm3DRenderLine(3, 5));
    ASSERT_TRUE(RwIm3DRenderPrimitive(rwIMPRIMPOLYLINE));

    Digest digest;
    size_t indices = 0;
    for (const auto &draw : RecordingDevice::draws) {
        digest.Add(&draw.primType, sizeof draw.primType);
        for (RwUInt16 index : draw.indices) {
            digest.Add(&index, sizeof index);
            // Hashes the raw bytes of the vertex each index names. A last-bit change in a float
            // counts, and so does a change to the layout of RwIm2DVertex. Vertices that no index
            // uses, such as corners cut away, do not enter.
            digest.Add(&draw.vertices[index], sizeof(RwIm2DVertex));
            indices++;
        }
    }
    // Tests for presence only: even an empty value turns the printing on.
    if (getenv("KZ_PRINT_SCENE") != nullptr) {
        for (const auto &draw : RecordingDevice::draws) {
            std::printf("type %d\n", (int)draw.primType);
            for (RwUInt16 index : draw.indices) {
                const RwIm2DVertex &v = draw.vertices[index];
                // Nine significant digits are enough to tell any two 32-bit floats apart, so
                // printouts from two builds can be compared directly.
                std::printf("  %u: %.9g %.9g %.9g %.9g %08x %08x %.9g %.9g\n", index, v.x, v.y, v.z,
                            v.recipZ, v.emissiveColor, v.specularColor, v.u, v.v);
            }
        }
    }
    // KZ_PRINT_SCENE=1 prints what the digest covers.
    EXPECT_EQ(RecordingDevice::draws.size(), 4u);
    EXPECT_EQ(indices, 45u);
    EXPECT_EQ(digest.value, 14134064709481043600ull);
    EXPECT_EQ(kztest::CheckRecordedDraws(), "");
}

}  // namespace
