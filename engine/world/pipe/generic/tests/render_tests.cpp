// The material render stage: final colours from lit, material and vertex
// colours, vertex alpha, textures and their states, triangles per mesh,
// and a tag table that cannot grow.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "worldpipetest.h"

namespace {

using kztest::FailingAllocations;
using kztest::RecordedDraw;
using kztest::RecordingDevice;
using kztest::TestGeometry;
using kztest::TestMesh;
using kztest::TestVertex;
using kztest::WorldPipeTest;

// Five vertices in a zigzag in front of the camera: a strip over them
// keeps one winding, and so does the list (0, 1, 2), (2, 1, 3).
std::vector<TestVertex> zigzag() {
    // The fourth member of a vertex is its prelight colour. The five differ, so a packed colour
    // tells which vertex it came from; the vertex colour is left at its default.
    return {TestVertex{{0, 0, 0}, {0, 0, -1}, {0, 0}, {200, 100, 50, 255}},
            TestVertex{{0, 1, 0}, {0, 0, -1}, {0, 1}, {10, 20, 30, 7}},
            TestVertex{{1, 0, 0}, {0, 0, -1}, {1, 0}, {255, 255, 255, 0}},
            TestVertex{{1, 1, 0}, {0, 0, -1}, {1, 1}, {1, 2, 3, 4}},
            TestVertex{{2, 0, 0}, {0, 0, -1}, {2, 0}, {90, 80, 70, 60}}};
}

// Last value a recorded render state was set to, or -1 when never.
intptr_t lastState(RwInt32 state) {
    intptr_t value = -1;
    // Runs to the end without a break, because the states are in the order they were set and the
    // last match counts.
    for (const auto &entry : RecordingDevice::states) {
        if (entry.first == state) value = reinterpret_cast<intptr_t>(entry.second);
    }
    return value;
}

std::vector<RwUInt32> drawnColours() {
    std::vector<RwUInt32> colours;
    for (const RecordedDraw &draw : RecordingDevice::draws) {
        // One entry per index and not per vertex: two triangles give six colours, with shared
        // vertices repeated.
        for (RwUInt16 index : draw.indices) colours.push_back(draw.vertices[index].emissiveColor);
    }
    return colours;
}

class RenderStageTest : public WorldPipeTest {
protected:
    // An atomic of the zigzag with the triangles and materials given, in
    // front of the camera.
    RpAtomic *Zigzag(RwUInt32 format, const std::vector<kztest::TestTriangle> &triangles,
                     const std::vector<RwRGBA> &materials = {{255, 255, 255, 255}},
                     const std::vector<RwTexture *> &textures = {}) {
        TestGeometry desc;
        desc.format = rpGEOMETRYNORMALS | rpGEOMETRYPRELIT | rpGEOMETRYTEXTURED | format;
        desc.vertices = zigzag();
        desc.triangles = triangles;
        desc.materials = materials;
        desc.textures = textures;
        RpGeometry *geometry = kztest::MakeGeometry(desc);
        // The zigzag spans x 0 to 2 and y 0 to 1, so this offset centres it on the z axis at depth
        // 4. MakeAtomic drops the geometry's creation reference, which leaves the atomic as its
        // holder.
        return geometry != nullptr ? MakeAtomic(geometry, {-1.0f, -0.5f, 4.0f}) : nullptr;
    }

    // Runs the atomic pipeline's stages one by one: instance, transform,
    // pre-light and post-light, then `between`, then the render stage.
    template <typename Between>
    void Run(RpAtomic *atomic, Between between) {
        InContext(RpAtomicGetRenderPipeline(), [&] {
            void *data = _rpAtomicInstance(atomic);
            ASSERT_NE(data, nullptr);
            _rwD3DPipeTransform(data);
            // Pre-light skips a block with a non-zero clipAnd, so the colours checked later would
            // not be the ones meant.
            ASSERT_EQ(_rwPipeState.current->clipAnd, 0u);
            _rpPipePreLight(data);
            // No light has been applied, so the colours that go on are the prelight bytes.
            _rpPipePostLight(data);
            between();
            // Cleared last, so that the recording holds just what the render stage sets and draws.
            RecordingDevice::Clear();
            _rpPipeRender(data);
        });
    }
    void Run(RpAtomic *atomic) {
        Run(atomic, [] {});
    }
};

TEST_F(RenderStageTest, TranslucentMaterialGivesEveryVertexItsAlpha) {
    RpAtomic *atomic = Zigzag(0, {{0, 1, 2, 0}, {2, 1, 3, 0}}, {{255, 128, 0, 128}});
    ASSERT_NE(atomic, nullptr);
    Begin();
    Run(atomic);
    EXPECT_EQ(lastState(rwRENDERSTATEVERTEXALPHAENABLE), 1);
    EXPECT_EQ(lastState(rwRENDERSTATESHADEMODE), rwSHADEMODEGOURAUD);
    ASSERT_EQ(kztest::RecordedTriangles(), 2u);
    // Red kept, green halved (128 / 255), blue gone; alpha the material's.
    const RecordedDraw &draw = RecordingDevice::draws[0];
    // Indexed by vertex. Vertex 0 has prelight (200, 100, 50): red 200 = C8, green 100 x 128 / 255
    // = 50.2, floored to 50 = 32, blue 0. The alpha is 80 throughout, although the prelight alphas
    // are 255, 7, 0 and 4.
    const RwUInt32 expected[] = {0x80C83200u, 0x800A0A00u, 0x80FF8000u, 0x80010100u};
    for (RwUInt16 index : draw.indices) {
        EXPECT_EQ(draw.vertices[index].emissiveColor, expected[index]) << index;
    }
}

TEST_F(RenderStageTest, VertexColourAlphasBelowOpaqueTurnVertexAlphaOn) {
    struct Case {
        RwUInt8 alpha;  // of vertex 3
        intptr_t vertexAlpha;
    };
    // 254 is the largest alpha below opaque. Vertices 1 to 3 have low prelight alphas and the
    // material has alpha 40, yet the 255 case expects vertex alpha off, so the vertex colours
    // alone decide.
    for (const Case &c : {Case{255, 0}, Case{254, 1}}) {
        SCOPED_TRACE(c.alpha);
        RpAtomic *atomic = Zigzag(rpGEOMETRYVERTEXCOLORS, {{0, 1, 2, 0}, {2, 1, 3, 0}},
                                  {{10, 20, 30, 40}});
        ASSERT_NE(atomic, nullptr);
        for (RwInt32 i = 0; i < 5; i++) {
            atomic->geometry->vertexColors[i] = {128, 255, 0, 255};
        }
        atomic->geometry->vertexColors[3].alpha = c.alpha;
        Begin();
        Run(atomic);
        EXPECT_EQ(lastState(rwRENDERSTATEVERTEXALPHAENABLE), c.vertexAlpha);
        // byte x lit / 255; the material colour does not enter.
        const RecordedDraw &draw = RecordingDevice::draws.at(0);
        EXPECT_EQ(draw.vertices[0].emissiveColor, 0xFF646400u);  // 128 x 200 / 255 = 100.4
        // Vertex 3 has prelight (1, 2, 3): red 1 x 128 / 255 floors to 0, green 2 x 255 / 255
        // stays 2, and the shift by 8 puts that 2 in the green byte.
        EXPECT_EQ(draw.vertices[3].emissiveColor, (RwUInt32)c.alpha << 24 | 0x000002u << 8);
        End();
    }
}

TEST_F(RenderStageTest, StripAndListMeshesGiveTheirTriangleCounts) {
    struct Case {
        bool strips;
        std::vector<RwUInt16> indices;
        size_t triangles;
    };
    // A strip of n indices holds n - 2 triangles, so five give 3; a list holds a third of its
    // index count, so six give 2. RecordedTriangles() counts triangle lists, so the strip has to
    // be recorded as one to be counted.
    const Case cases[] = {
        {true, {0, 1, 2, 3, 4}, 3},
        {false, {0, 1, 2, 2, 1, 3}, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.strips);
        RpAtomic *atomic = Zigzag(0, {{0, 1, 2, 0}});
        ASSERT_NE(atomic, nullptr);
        RpGeometry *geometry = atomic->geometry;
        RpMeshHeader *header = kztest::ReadMeshHeader(c.strips, {{c.indices, 0}}, &geometry->matList,
                                                      geometry->numVertices);
        ASSERT_NE(header, nullptr);
        // The old header goes after the new one has been read, so a failed read leaves the
        // geometry with its own.
        rpMeshDestroy(geometry->mesh);
        geometry->mesh = header;
        Begin();
        Run(atomic);
        EXPECT_EQ(kztest::RecordedTriangles(), c.triangles);
        End();
    }
}

TEST_F(RenderStageTest, TexturesSetTheirStatesAndBorderAddressingTheMaterialColour) {
    RwRaster *raster = RwRasterCreate(4, 4, 0, rwRASTERTYPETEXTURE);
    ASSERT_NE(raster, nullptr);
    RwTexture *texture = RwTextureCreate(raster);
    ASSERT_NE(texture, nullptr);
    RwTextureSetFilterMode(texture, rwFILTERLINEAR);
    RwTextureSetAddressing(texture, rwTEXTUREADDRESSBORDER);
    RpAtomic *atomic = Zigzag(0, {{0, 1, 2, 0}, {2, 1, 3, 1}},
                              {{10, 20, 30, 40}, {255, 255, 255, 255}}, {texture, nullptr});
    RwTextureDestroy(texture);  // the material holds it
    ASSERT_NE(atomic, nullptr);
    Begin();
    Run(atomic);
    ASSERT_EQ(RecordingDevice::draws.size(), 2u);
    // Per mesh, in the header's order: the raster (none without a
    // texture), and with a raster its filter, addressing and the material
    // colour as border colour.
    std::vector<std::pair<RwInt32, intptr_t>> textureStates;
    for (const auto &entry : RecordingDevice::states) {
        if (entry.first == rwRENDERSTATETEXTURERASTER || entry.first == rwRENDERSTATETEXTUREFILTER ||
            entry.first == rwRENDERSTATETEXTUREADDRESS || entry.first == rwRENDERSTATEBORDERCOLOR) {
            textureStates.emplace_back(entry.first, reinterpret_cast<intptr_t>(entry.second));
        }
    }
    std::vector<std::pair<RwInt32, intptr_t>> expected;
    // Follows the header's own mesh order, so the test does not depend on which material comes
    // first.
    const RpMeshHeader *header = atomic->geometry->mesh;
    const RpMesh *mesh = rpMeshHeaderGetMeshes(header);
    for (RwUInt32 m = 0; m < header->numMeshes; m++, mesh++) {
        if (mesh->material->texture == nullptr) {
            expected.push_back({rwRENDERSTATETEXTURERASTER, 0});
            continue;
        }
        expected.push_back({rwRENDERSTATETEXTURERASTER, reinterpret_cast<intptr_t>(raster)});
        expected.push_back({rwRENDERSTATETEXTUREFILTER, rwFILTERLINEAR});
        expected.push_back({rwRENDERSTATETEXTUREADDRESS, rwTEXTUREADDRESSBORDER});
        // Material colour (10, 20, 30, 40) packed with alpha on top: 28, 0A, 14, 1E.
        expected.push_back({rwRENDERSTATEBORDERCOLOR, 0x280A141E});
    }
    ASSERT_EQ(header->numMeshes, 2);
    EXPECT_EQ(textureStates, expected);
}

TEST_F(RenderStageTest, VertexSharedWithinAMeshIsVisitedOnce) {
    Begin();
    // The size has to exceed the largest index used below, 33.
    ASSERT_TRUE(_rwResizeVertexTagTable(40));
    RwUInt16 indices[] = {0, 1, 2, 2, 1, 3, 3, 2, 33, 0, 33};
    RpMesh mesh = {indices, 11, nullptr};
    std::vector<RwUInt32> visited;
    // Without a capture the lambda converts to a plain function pointer, so the vector travels
    // through `data`.
    auto record = [](RwUInt32 index, void *data) {
        static_cast<std::vector<RwUInt32> *>(data)->push_back(index);
    };
    _rpForAllVerticesInMesh(&mesh, record, &visited);
    EXPECT_EQ(visited, (std::vector<RwUInt32>{0, 1, 2, 3, 33}));
    visited.clear();
    // Tags left over from the first pass would make this one visit nothing.
    mesh.numIndices = 3;
    _rpForAllVerticesInMesh(&mesh, record, &visited);  // the tags start clear again
    EXPECT_EQ(visited, (std::vector<RwUInt32>{0, 1, 2}));
}

TEST_F(RenderStageTest, WhiteMaterialsWithoutVertexColoursKeepThePostLightColours) {
    const RwUInt32 marked = 0x12345678u;
    auto mark = [&] {
        // Overwrites what the post-light stage packed; a colour that the render stage packs again
        // loses the mark.
        for (RwUInt32 i = 0; i < 5; i++) _rwPipeState.devVerts[i].emissiveColor = marked;
    };
    // All white: the post-light stage's colours stay.
    RpAtomic *white = Zigzag(0, {{0, 1, 2, 0}, {2, 1, 3, 1}},
                             {{255, 255, 255, 255}, {255, 255, 255, 255}});
    ASSERT_NE(white, nullptr);
    Begin();
    Run(white, mark);
    std::vector<RwUInt32> colours = drawnColours();
    ASSERT_EQ(colours.size(), 6u);
    EXPECT_TRUE(std::all_of(colours.begin(), colours.end(), [&](RwUInt32 c) { return c == marked; }));
    EXPECT_EQ(lastState(rwRENDERSTATEVERTEXALPHAENABLE), 0);

    // One grey mesh: the white one takes its lit colours again.
    RpAtomic *mixed = Zigzag(0, {{0, 1, 2, 0}, {2, 1, 3, 1}},
                             {{255, 255, 255, 255}, {128, 128, 128, 255}});
    ASSERT_NE(mixed, nullptr);
    // A new Begin() is not needed: the camera update is still open, and Run() clears the recording
    // itself.
    Run(mixed, mark);
    colours = drawnColours();
    ASSERT_EQ(colours.size(), 6u);
    // The first three indices belong to the white mesh. Their colours are the prelight bytes
    // again, alpha included: (200, 100, 50, 255) packs to FFC86432.
    EXPECT_EQ(colours[0], 0xFFC86432u);
    EXPECT_EQ(colours[1], 0x070A141Eu);
    EXPECT_EQ(colours[2], 0x00FFFFFFu);
}

TEST_F(RenderStageTest, TagTableThatCannotGrowRendersNothing) {
    RpAtomic *atomic = Zigzag(0, {{0, 1, 2, 0}, {2, 1, 3, 0}}, {{255, 128, 0, 128}});
    ASSERT_NE(atomic, nullptr);
    Begin();
    // With room for the five vertices already there, the render stage would not have to grow the
    // table and the test would prove nothing.
    ASSERT_LT(_rwPipeState.vertexTagsSize, 5);
    InContext(RpAtomicGetRenderPipeline(), [&] {
        void *data = _rpAtomicInstance(atomic);
        ASSERT_NE(data, nullptr);
        _rwD3DPipeTransform(data);
        _rpPipePreLight(data);
        _rpPipePostLight(data);
        RecordingDevice::Clear();
        // Starts after the earlier stages, which may need memory themselves, and ends with the
        // lambda, so the checks below run with the real allocators back.
        FailingAllocations failing;
        _rpPipeRender(data);
    });
    EXPECT_TRUE(RecordingDevice::draws.empty());
    // A failed growth must not record the larger size either, or later blocks would index past the
    // table.
    EXPECT_LT(_rwPipeState.vertexTagsSize, 5);
}

}  // namespace
