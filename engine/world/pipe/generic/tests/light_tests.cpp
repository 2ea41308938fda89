// The lighting stages on hand-made instanced blocks: prelight, the five
// light types, clamping and packing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <deque>
#include <vector>

#include "pipetest.h"
#include "rpworldpipegen.h"

namespace {

using kztest::PipeTest;

// Bytes of an instanced vertex without texture coordinates or colours.
constexpr RwUInt32 stride = 28;

// Block() copies the fields one by one to offsets 0, 12 and 24 of a vertex, which gives the 12 +
// 12 + 4 = 28 bytes of `stride`.
struct BlockVertex {
    RwV3d position;
    RwV3d normal;
    RwUInt8 prelight[4];
};

// A pipe context holding a block of the given vertices, and lights whose
// frames the fixture owns.
class LightStageTest : public PipeTest {
protected:
    void SetUp() override {
        PipeTest::SetUp();
        // A fatal assertion in the base SetUp just returns from it, so the failure has to be
        // tested here before a context is pushed.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(rwPolyPipePushContext(&pipeline_));
        pushed_ = true;
    }

    void TearDown() override {
        // GoogleTest runs TearDown even after a failed SetUp, so the pop depends on the push
        // having succeeded.
        if (pushed_) rwPolyPipePopContext();
        for (RwFrame *frame : frames_) RwFrameDestroy(frame);
        PipeTest::TearDown();
    }

    // Fills the block and makes it the context's current block.
    void Block(const std::vector<BlockVertex> &vertices) {
        // The bytes live in the fixture because block_ keeps a pointer to them after Block()
        // returns; the next Block() replaces them.
        bytes_.assign(vertices.size() * stride, 0);
        for (size_t i = 0; i < vertices.size(); i++) {
            RwUInt8 *at = bytes_.data() + i * stride;
            std::memcpy(at, &vertices[i].position, sizeof(RwV3d));
            std::memcpy(at + 12, &vertices[i].normal, sizeof(RwV3d));
            std::memcpy(at + 24, vertices[i].prelight, 4);
        }
        block_ = repEntry{};
        block_.numVertices = (RwUInt32)vertices.size();
        block_.stride = stride;
        block_.vertices = bytes_.data();
        block_.indexStride = 6;
        RwPipeContext *context = _rwPipeState.current;
        ASSERT_TRUE(_rwResizePipe((RwInt32)vertices.size()));
        context->block = &block_;
        context->numVertices = block_.numVertices;
        // With a non-zero clipAnd the pre-light below would skip the block, as
        // BlockBeyondAPlaneIsLeftAlone shows.
        context->clipAnd = 0;
        // Loads the prelight colours into pipeVerts as the starting sum that lights add to.
        _rpPipePreLight(&block_);
    }

    // A light of `type` and colour at `position`, shining along +z.
    RpLight *Light(RwInt32 type, RwRGBAReal colour, RwV3d position = {0, 0, 0}, RwReal radius = 0,
                   RwReal cone = 0) {
        // A deque leaves its elements in place when it grows at the end, so pointers returned
        // earlier stay valid; a vector could move them.
        lights_.emplace_back();
        RpLight &light = lights_.back();
        std::memset(&light, 0, sizeof light);
        light.object.object.type = rwLIGHT;
        light.object.object.subType = (RwUInt8)type;
        // Bit 0 marks a grey light: {0.5, 0.5, 0.5} gets 1 and {1, 0.5, 0} gets 0. Alpha does not
        // count.
        light.object.object.privateFlags =
            colour.red == colour.green && colour.green == colour.blue ? 1 : 0;
        light.color = colour;
        light.radius = radius;
        light.cone = cone;
        RwFrame *frame = RwFrameCreate();
        frames_.push_back(frame);
        RwFrameTranslate(frame, &position, rwCOMBINEOPREPLACE);
        light.object.object.parent = frame;
        // Has to follow the subType assignment, since the apply function is picked from it.
        initGenericLightApply(&light);
        return &light;
    }

    // The parameters run diffuse, ambient, but RwSurfaceProperties holds ambient, specular,
    // diffuse, hence the swapped order with specular at 0.
    void Apply(const RpLight *light, RwReal diffuse = 1.0f, RwReal ambient = 1.0f) {
        RwSurfaceProperties props = {ambient, 0.0f, diffuse};
        _rpPipeApplyLight(&block_, light, nullptr, 1.0f, &props);
    }

    // Reads the working vertex, whose colours are floats on a 0 to 255 scale and may lie outside
    // it until the post-light stage clamps them.
    const RwPipeVertex &Lit(int i) const { return _rwPipeState.pipeVerts[i]; }

    RwRenderPipeline pipeline_ = {};
    bool pushed_ = false;
    std::vector<RwUInt8> bytes_;
    repEntry block_ = {};
    std::deque<RpLight> lights_;
    std::vector<RwFrame *> frames_;
};

const RwRGBAReal white = {1.0f, 1.0f, 1.0f, 1.0f};

TEST(LightApplySetup, PicksTheApplyFunctionByType) {
    struct Case {
        RwInt32 type;
        RpLightApplyFn expected;
    };
    // A marker that is compared but not called: the rows for 0, 3 and 0x83 expect it back, so a
    // type without an apply function must leave the field as it was.
    RpLightApplyFn previous = reinterpret_cast<RpLightApplyFn>(0x10);
    const Case cases[] = {
        {rpLIGHTDIRECTIONAL, _rwApplyDirectionalLight}, {rpLIGHTAMBIENT, _rwApplyAmbientLight},
        {rpLIGHTPOINT, _rwApplyPointLight},             {rpLIGHTSPOT, _rwApplySpotLight},
        {rpLIGHTSPOTSOFT, _rwApplySpotSoftLight},       {0, previous},
        {3, previous},                                  {0x83, previous},
    };
    for (const Case &c : cases) {
        RpLight light;
        std::memset(&light, 0, sizeof light);
        light.object.object.type = rwLIGHT;
        light.object.object.subType = (RwUInt8)c.type;
        light.applyLight = previous;
        initGenericLightApply(&light);
        EXPECT_EQ(light.applyLight, c.expected) << c.type;
    }
}

TEST(WorldPipeInterface, ListsItsSetUpsAndFillsAllButTheTransformAndLightStages) {
    const RpWorldPipeInterface *table = rpGetWorldPipeInterface();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->attach(), TRUE);
    EXPECT_EQ(table->setupLightApply, initGenericLightApply);
    EXPECT_EQ(table->terminator, nullptr);
    // Markers for the two slots that the set-up functions must not touch; the loop checks that
    // both come through unchanged.
    RwPipeLightFn light = reinterpret_cast<RwPipeLightFn>(0x20);
    RwPipeStageFn transform = reinterpret_cast<RwPipeStageFn>(0x30);
    struct Case {
        void (*setup)(RwRenderPipeline *);
        RwBool (*init)(RwRenderPipeline *);
        RwPipeInstanceFn instance;
    };
    const Case cases[] = {{table->setupAtomicPipe, initGenericAtomPipe, _rpAtomicInstance},
                          {table->setupSectorPipe, initGenericSectPipe, _rpWorldSectorInstance}};
    for (const Case &c : cases) {
        RwRenderPipeline pipe = {};
        pipe.fpLight = light;
        pipe.fpTransform = transform;
        c.setup(&pipe);
        EXPECT_EQ(pipe.fpInstance, c.instance);
        EXPECT_EQ(pipe.fpTransform, transform);
        EXPECT_EQ(pipe.fpPreLight, _rpPipePreLight);
        EXPECT_EQ(reinterpret_cast<void *>(pipe.fpApplyLight),
                  reinterpret_cast<void *>(_rpPipeApplyLight));
        EXPECT_EQ(pipe.fpLight, light);
        EXPECT_EQ(pipe.fpPostLight, _rpPipePostLight);
        EXPECT_EQ(pipe.fpRender, _rpPipeRender);
        EXPECT_EQ(c.init(nullptr), FALSE);
    }
}

TEST(WorldPipeInterface, VertexLayoutsFollowColoursAndTextureCoordinates) {
    struct Case {
        RwUInt32 flags;
        RwUInt32 stride;
        RwUInt16 typeCode;
    };
    // Two bits matter. 0x04 adds 8 bytes to the basic 28, and 0x02 makes the stride 40 whether or
    // not 0x04 is set. The type code holds the two bits swapped: 0x04 gives 2, 0x02 gives 4, both
    // give 6. The other bits, as in 0x19, change neither result.
    const Case cases[] = {{0, 28, 0},    {0x04, 36, 2}, {0x02, 40, 4}, {0x06, 40, 6},
                          {0x19, 28, 0}, {0xFC, 36, 2}, {0xFF, 40, 6}};
    for (const Case &c : cases) {
        EXPECT_EQ(_rpPipeVertexStride(c.flags), c.stride) << c.flags;
        EXPECT_EQ(_rpPipeVertexTypeCode(c.flags), c.typeCode) << c.flags;
    }
}

TEST(PipeColour, PacksFlooredComponents) {
    // The arguments run red, green, blue, alpha, and the result holds alpha in the top byte: 128
    // gives 80, 255 gives FF, 127.5 floors to 127 = 7F and 0.99 to 00.
    EXPECT_EQ(_rpPipePackColour(255.0f, 127.5f, 0.99f, 128.0f), 0x80FF7F00u);
    EXPECT_EQ(_rpPipePackColour(1.999f, 2.0f, 3.5f, 255.0f), 0xFF010203u);
    // A value far out of range gives 0 and not 255; limiting to 255 is the post-light stage's
    // work.
    EXPECT_EQ(_rpPipeColourByte(1e30f), 0u);
}

TEST_F(LightStageTest, PrelightStartsEveryVertex) {
    Block({{{0, 0, 0}, {0, 0, 1}, {10, 20, 30, 40}}, {{1, 0, 0}, {0, 0, 1}, {255, 0, 7, 255}}});
    EXPECT_EQ(Lit(0).red, 10.0f);
    EXPECT_EQ(Lit(0).green, 20.0f);
    EXPECT_EQ(Lit(0).blue, 30.0f);
    EXPECT_EQ(Lit(0).alpha, 40.0f);
    EXPECT_EQ(Lit(1).red, 255.0f);
    EXPECT_EQ(Lit(1).blue, 7.0f);
    EXPECT_EQ(block_.litFlag, 0);
}

TEST_F(LightStageTest, AmbientAddsItsColourScaledByTheCoefficient) {
    Block({{{0, 0, 0}, {0, 0, 1}, {0, 0, 0, 255}}});
    Apply(Light(rpLIGHTAMBIENT, {1.0f, 0.5f, 0.0f, 1.0f}));
    EXPECT_EQ(Lit(0).red, 255.0f);
    EXPECT_EQ(Lit(0).green, 127.5f);
    EXPECT_EQ(Lit(0).blue, 0.0f);
    EXPECT_EQ(block_.litFlag & 1, 1);
    // Adds 0.5 x 0.5 x 255 = 63.75 to each channel. Red passes 255 and stays there, since lights
    // sum without clamping.
    Apply(Light(rpLIGHTAMBIENT, {0.5f, 0.5f, 0.5f, 1.0f}), 1.0f, 0.5f);  // grey
    EXPECT_EQ(Lit(0).red, 255.0f + 63.75f);
    EXPECT_EQ(Lit(0).blue, 63.75f);
}

TEST_F(LightStageTest, DirectionalLightsFacesTurnedToward) {
    // The light shines along +z: a normal of -z faces it fully, one at 60
    // degrees half, perpendicular and away nothing.
    Block({{{0, 0, 0}, {0, 0, -1}, {0, 0, 0, 255}},
           {{0, 0, 0}, {0, 0.8660254f, -0.5f}, {0, 0, 0, 255}},
           {{0, 0, 0}, {1, 0, 0}, {0, 0, 0, 255}},
           {{0, 0, 0}, {0, 0, 1}, {0, 0, 0, 255}}});
    Apply(Light(rpLIGHTDIRECTIONAL, {1.0f, 0.5f, 0.25f, 1.0f}), 0.5f);
    EXPECT_FLOAT_EQ(Lit(0).red, 127.5f);
    EXPECT_FLOAT_EQ(Lit(0).green, 63.75f);
    EXPECT_FLOAT_EQ(Lit(0).blue, 31.875f);
    EXPECT_FLOAT_EQ(Lit(1).red, 63.75f);
    // No post-light clamp has run, so exact zeros show that the light itself adds nothing for a
    // normal turned away, rather than a negative amount.
    for (int i : {2, 3}) {
        EXPECT_EQ(Lit(i).red, 0.0f) << i;
        EXPECT_EQ(Lit(i).green, 0.0f) << i;
    }
}

TEST_F(LightStageTest, PointLightFallsToNothingAtItsRadius) {
    // Light at z = 10, radius 8, normals toward it; vertices at distances
    // 2, 4, 6, 8 (the radius) and 9, and one facing sideways.
    std::vector<BlockVertex> vertices;
    for (RwReal dist : {2.0f, 4.0f, 6.0f, 8.0f, 9.0f}) {
        vertices.push_back({{0, 0, 10 - dist}, {0, 0, 1}, {0, 0, 0, 255}});
    }
    // This vertex is 2 from the light, well inside the radius, so its normal alone keeps it dark.
    vertices.push_back({{0, 0, 8}, {1, 0, 0}, {0, 0, 0, 255}});
    Block(vertices);
    Apply(Light(rpLIGHTPOINT, white, {0, 0, 10}, 8.0f));
    // (1/dist - 1/R) * (N.V = dist) * 255 = (1 - dist/R) * 255.
    const RwReal expected[] = {0.75f * 255, 0.5f * 255, 0.25f * 255};
    for (int i = 0; i < 3; i++) EXPECT_NEAR(Lit(i).red, expected[i], 0.1f) << i;
    for (int i = 3; i < 6; i++) EXPECT_EQ(Lit(i).red, 0.0f) << i;
}

TEST_F(LightStageTest, SpotLightsOnlyInsideTheirCone) {
    // A spot at the origin shining along +z with cone 0.5 (tan of the
    // angle); vertices on its axis and off it, normals toward the light.
    Block({{{0, 0, 2}, {0, 0, -1}, {0, 0, 0, 255}},
           {{0.5f, 0, 2}, {0, 0, -1}, {0, 0, 0, 255}},
           {{3, 0, 2}, {0, 0, -1}, {0, 0, 0, 255}},
           {{0, 0, 2}, {1, 0, 0}, {0, 0, 0, 255}}});
    // At distance 2 with radius 4 the axis vertex gets (1/2 - 1/4) x 2 = 0.5 of the colour. Off
    // the axis, 0.5 / 2 = 0.25 lies within the cone's 0.5, while 3 / 2 = 1.5 lies outside.
    RpLight *coloured = Light(rpLIGHTSPOT, {0.6f, 0.6f, 0.6f, 1.0f}, {0, 0, 0}, 4.0f, 0.5f);
    // Clearing the mark runs this colour as a coloured light; the marked light below must give
    // identical sums.
    coloured->object.object.privateFlags = 0;  // equal components, but not marked grey
    Apply(coloured);
    std::vector<RwPipeVertex> colouredResult(_rwPipeState.pipeVerts, _rwPipeState.pipeVerts + 4);
    EXPECT_NEAR(colouredResult[0].red, 0.5f * 0.6f * 255, 0.1f);
    EXPECT_GT(colouredResult[1].red, 0.0f);
    EXPECT_EQ(colouredResult[2].red, 0.0f);  // outside the cone
    EXPECT_EQ(colouredResult[3].red, 0.0f);  // perpendicular

    // Sets the sums back to the prelight zeros; otherwise the next light would add to this one.
    _rpPipePreLight(&block_);
    Apply(Light(rpLIGHTSPOT, {0.6f, 0.6f, 0.6f, 1.0f}, {0, 0, 0}, 4.0f, 0.5f));
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(Lit(i).red, colouredResult[i].red) << i;
        EXPECT_EQ(Lit(i).green, colouredResult[i].green) << i;
        EXPECT_EQ(Lit(i).blue, colouredResult[i].blue) << i;
    }

    // The soft spot scales the same contribution by 1 - S.S / (cone dist)^2.
    _rpPipePreLight(&block_);
    Apply(Light(rpLIGHTSPOTSOFT, {0.6f, 0.6f, 0.6f, 1.0f}, {0, 0, 0}, 4.0f, 0.5f));
    EXPECT_NEAR(Lit(0).red, colouredResult[0].red, 0.01f);  // on the axis: S = 0
    // dist = 2.062 and sz = -0.062, so ratio = 0.2538 / 1.0625 = 0.239 and the soft light keeps
    // about 0.761 of the hard one.
    RwReal dist = std::sqrt(0.25f + 4.0f);
    RwReal sx = 0.5f, sz = 2.0f - dist;  // V + dist L with V = (-0.5, 0, -2)
    RwReal ratio = (sx * sx + sz * sz) / (0.25f * dist * dist);
    EXPECT_NEAR(Lit(1).red, colouredResult[1].red * (1.0f - ratio), 0.1f);
    EXPECT_EQ(Lit(2).red, 0.0f);
}

TEST_F(LightStageTest, PostLightClampsOnlyLitBlocks) {
    Block({{{0, 0, 0}, {0, 0, -1}, {200, 100, 0, 77}}});
    // Unlit: the prelight bytes as they are.
    _rpPipePostLight(&block_);
    EXPECT_EQ(_rwPipeState.devVerts[0].emissiveColor, 0x4DC86400u);

    // Lit: above 255 and below 0 are clamped, alpha is not.
    Apply(Light(rpLIGHTAMBIENT, {0.5f, 0.2f, -0.1f, 1.0f}));
    // The sums are now 200 + 127.5 = 327.5, 100 + 51 = 151 and 0 - 25.5 = -25.5, with alpha still
    // 77 = 4D.
    _rpPipePostLight(&block_);
    EXPECT_EQ(Lit(0).red, 255.0f);
    EXPECT_EQ(Lit(0).blue, 0.0f);
    EXPECT_EQ(_rwPipeState.devVerts[0].emissiveColor, 0x4DFF9700u);  // 100 + 51 = 151
}

TEST_F(LightStageTest, PostLightLeavesColoursToMaterialsThatAreNotWhite) {
    Block({{{0, 0, 0}, {0, 0, -1}, {10, 20, 30, 255}}});
    _rwPipeState.devVerts[0].emissiveColor = 0x12345678u;
    block_.flags = 2;  // vertex colours: the material stage packs
    _rpPipePostLight(&block_);
    EXPECT_EQ(_rwPipeState.devVerts[0].emissiveColor, 0x12345678u);
}

TEST_F(LightStageTest, BlockBeyondAPlaneIsLeftAlone) {
    Block({{{0, 0, 0}, {0, 0, -1}, {10, 20, 30, 255}}});
    _rwPipeState.current->clipAnd = rwCLIPZHI;
    // Block() has already loaded 10 here; a different value shows up both a pre-light that runs
    // again and a light that adds to it.
    _rwPipeState.pipeVerts[0].red = 1.0f;
    _rpPipePreLight(&block_);
    Apply(Light(rpLIGHTAMBIENT, white));
    EXPECT_EQ(Lit(0).red, 1.0f);
    EXPECT_EQ(block_.litFlag, 0);
}

}  // namespace
