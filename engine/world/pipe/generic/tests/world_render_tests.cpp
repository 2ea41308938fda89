// Whole frames through the generic world pipelines: a world of several
// sectors with lit atomics, lights of three kinds and a camera that sees
// part of it, drawn by RpWorldRender. The triangle count and the digest of
// the device vertices are the same in every build.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "worldpipetest.h"

namespace {

using kztest::RecordingDevice;
using kztest::TestGeometry;
using kztest::TestVertex;
using kztest::WorldPipeTest;

// A box of `half` extents around its origin: four vertices per face with
// the face's normal, two triangles per face facing out, one material per
// pair of opposite faces.
TestGeometry box(const RwV3d &half, const std::vector<RwRGBA> &materials) {
    TestGeometry desc;
    desc.format = rpGEOMETRYNORMALS | rpGEOMETRYLIGHT | rpGEOMETRYTEXTURED;
    desc.materials = materials;
    const RwV3d axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int axis = 0; axis < 3; axis++) {
        for (int side = -1; side <= 1; side += 2) {
            const RwV3d n = {axes[axis].x * (RwReal)side, axes[axis].y * (RwReal)side,
                             axes[axis].z * (RwReal)side};
            const RwV3d u = axes[(axis + 1) % 3];
            const RwV3d v = axes[(axis + 2) % 3];
            const RwUInt16 first = (RwUInt16)desc.vertices.size();
            for (int corner = 0; corner < 4; corner++) {
                const RwReal su = (corner & 1) != 0 ? 1.0f : -1.0f;
                const RwReal sv = (corner & 2) != 0 ? 1.0f : -1.0f;
                TestVertex vertex;
                vertex.position = {(n.x + su * u.x + sv * v.x) * half.x,
                                   (n.y + su * u.y + sv * v.y) * half.y,
                                   (n.z + su * u.z + sv * v.z) * half.z};
                vertex.normal = n;
                vertex.uv = {(su + 1) / 2, (sv + 1) / 2};
                desc.vertices.push_back(vertex);
            }
            const RwUInt16 m = (RwUInt16)(axis % materials.size());
            // u x v = n: counter-clockwise about the outward normal for the
            // positive side, turned for the negative one.
            if (side > 0) {
                desc.triangles.push_back({first, (RwUInt16)(first + 1), (RwUInt16)(first + 3), m});
                desc.triangles.push_back({first, (RwUInt16)(first + 3), (RwUInt16)(first + 2), m});
            } else {
                desc.triangles.push_back({first, (RwUInt16)(first + 3), (RwUInt16)(first + 1), m});
                desc.triangles.push_back({first, (RwUInt16)(first + 2), (RwUInt16)(first + 3), m});
            }
        }
    }
    return desc;
}

class WorldRenderTest : public WorldPipeTest {
protected:
    // A 32 x 32 ground in 3 x 1 x 3 sectors, tri-strips, textured and
    // prelit, of a white and a tinted material; two lit boxes on it; an
    // ambient, a directional and a point light; the camera high over one
    // corner looking across, so that the far sectors are clipped.
    RpWorld *Scene() {
        RpMaterial *white = RpMaterialCreate();
        RpMaterial *tinted = RpMaterialCreate();
        const RwRGBA tint = {200, 230, 255, 255};
        RpMaterialSetColor(tinted, &tint);
        const RwInt32 cells[3] = {3, 1, 3};
        RpWorld *world = kztest::MakeGround(
            32.0f, 2.0f, cells, rpWORLDTRISTRIP | rpWORLDNORMALS | rpWORLDTEXTURED | rpWORLDPRELIT,
            {white, tinted});
        RpMaterialDestroy(white);
        RpMaterialDestroy(tinted);
        if (world == nullptr) return nullptr;
        worlds_.push_back(world);
        RwSurfaceProperties surface = {0.5f, 0.0f, 0.75f};
        RpWorldSetSurfaceProperties(world, &surface);

        const RwV3d places[2] = {Stored(world, 10, 1.5f, 12), Stored(world, 22, 1, 20)};
        const RwV3d sizes[2] = {{1, 1.5f, 1}, {2, 1, 0.5f}};
        for (int i = 0; i < 2; i++) {
            RpGeometry *geometry =
                kztest::MakeGeometry(box(sizes[i], {{255, 40, 40, 255}, {40, 40, 255, 255}}));
            if (geometry == nullptr) return nullptr;
            RpAtomic *atomic = MakeAtomic(geometry, places[i]);
            if (atomic == nullptr) return nullptr;
            RpWorldAddAtomic(world, atomic);
        }
        RpWorldAddLight(world, MakeLight(rpLIGHTAMBIENT, {0.3f, 0.3f, 0.3f, 1.0f}));
        RpWorldAddLight(world, MakeLight(rpLIGHTDIRECTIONAL, {1.0f, 0.9f, 0.8f, 1.0f}, {0, 0, 0},
                                         {0.48f, -0.8f, 0.36f}));
        RpLight *point = MakeLight(rpLIGHTPOINT, {0.2f, 1.0f, 0.2f, 1.0f}, Stored(world, 16, 4, 16));
        RpLightSetRadius(point, 12.0f);
        RpWorldAddLight(world, point);

        // From above the (0, 0) corner toward the middle of the far side.
        RwV3d at = {0.3713907f, -0.3713907f, 0.8509035f};
        RwV3d up = {0.1484f, 0.9285f, 0.3402f};
        RwV3d right;
        RwV3dCrossProduct(&right, &up, &at);
        _rwV3dNormalize(&right, &right);
        RwV3dCrossProduct(&up, &at, &right);
        PlaceCamera(Stored(world, 2, 10, -2), at, up);
        return world;
    }
};

TEST_F(WorldRenderTest, FrameOfLitSectorsAndAtomicsIsTheSameInEveryBuild) {
    RpWorld *world = Scene();
    ASSERT_NE(world, nullptr);
    Begin(world);
    ASSERT_EQ(RpWorldRender(world), world);
    End();
    EXPECT_EQ(kztest::CheckRecordedDraws(), "");
    // Every sector and both boxes were instanced and lit.
    for (RpWorldSector *sector : kztest::SectorsOf(world)) {
        ASSERT_NE(sector->repEntry, nullptr);
        EXPECT_EQ(static_cast<repEntry *>(rwResEntryGetData(sector->repEntry))->litFlag, 1);
    }
    for (RpAtomic *atomic : atomics_) {
        ASSERT_NE(atomic->repEntry, nullptr);
        EXPECT_EQ(static_cast<repEntry *>(rwResEntryGetData(atomic->repEntry))->litFlag, 1);
    }
    const size_t triangles = kztest::RecordedTriangles();
    const RwUInt64 digest = kztest::DrawDigest();
    std::printf("triangles %zu, digest %016llx\n", triangles, (unsigned long long)digest);
    EXPECT_EQ(triangles, 515u);
    EXPECT_EQ(digest, 0x21d11745b38f259bull);

    // A second frame draws the same from the kept blocks.
    Begin(world);
    RpWorldRender(world);
    End();
    EXPECT_EQ(kztest::RecordedTriangles(), triangles);
    EXPECT_EQ(kztest::DrawDigest(), digest);
}

}  // namespace
