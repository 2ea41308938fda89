// Bones of tagged frames, the binding of a skin's runs and the three ways
// of linking a skin's vertices to bones.
#include <cstring>

#include "bonemod.h"
#include "bonetest.h"

namespace kztest {
namespace {

// Checks how tagged frames become bones and how a skin's vertices are grouped into runs, on an arm
// of three tagged frames whose skin normally has 24 vertices. The order of calls matters
// throughout: initialising creates the bones and the geometry's bone data, and linking then fills
// in the run list that is still empty. Initialising a second time binds or drops a list the test
// has hung there by hand. Results are read back through the skin's geometry data, mostly as plain
// rows of first vertex, count and tag.
class BoneLinkTest : public BoneTest {};

// Null until the clump has been initialised, and usable only while the arm's skin is alive.
RpBoneGeometryData *dataOf(const Arm &arm) { return RpBoneGeometryGetData(arm.skin); }

bool sameMatrix(const RwMatrix &a, const RwMatrix &b) {
    // Only the four vectors are compared, byte for byte, so other members of the matrix cannot
    // make equal placements look different.
    const RwV3d *rows[2][4] = {{&a.right, &a.up, &a.at, &a.pos}, {&b.right, &b.up, &b.at, &b.pos}};
    for (int r = 0; r < 4; ++r) {
        if (std::memcmp(rows[0][r], rows[1][r], sizeof(RwV3d)) != 0) return false;
    }
    return true;
}

TEST_F(BoneLinkTest, FramesWithoutTagsMakeNoBonesAndNoHulls) {
    Arm arm;
    ASSERT_TRUE(MakeArm(&arm, ArmRings()));
    // A tag of -1 counts as no tag, so initialising still succeeds but finds nothing to make a
    // bone of.
    for (RwFrame *frame : {arm.shoulder, arm.elbow, arm.wrist}) RpAnimFrameSetTag(frame, -1);
    ASSERT_EQ(RpBoneClumpInitialize(arm.clump), arm.clump);
    for (RwFrame *frame : {arm.root, arm.shoulder, arm.elbow, arm.wrist, arm.untagged}) {
        EXPECT_EQ(_rpBoneFrameGetBone(frame), nullptr);
    }
    {
        FailingMemoryScope counting(0);
        EXPECT_EQ(_rpBodyLinkBonesByHull(arm.clump), nullptr);
        // No allocation at all means the hull method gives up for lack of tagged frames before it
        // sets aside any working memory.
        EXPECT_EQ(FailingMemory::Allocations(), 0);
    }
    EXPECT_EQ(dataOf(arm)->boneList, nullptr);
    RpClumpDestroy(arm.clump);
}

TEST_F(BoneLinkTest, TaggedFramesBelowTheRootBecomeBones) {
    Arm arm;
    ASSERT_TRUE(MakeArm(&arm, ArmRings()));
    // Bones are looked for below the root only, so even a valid tag here must have no effect.
    RpAnimFrameSetTag(arm.root, 7);  // the root never becomes a bone
    ASSERT_EQ(RpBoneClumpInitialize(arm.clump), arm.clump);
    EXPECT_EQ(_rpBoneFrameGetBone(arm.root), nullptr);
    EXPECT_EQ(_rpBoneFrameGetBone(arm.untagged), nullptr);
    for (RwFrame *frame : {arm.shoulder, arm.elbow, arm.wrist}) {
        const RpBone *bone = _rpBoneFrameGetBone(frame);
        ASSERT_NE(bone, nullptr);
        EXPECT_EQ(bone->frame, frame);
        // The creation value 5 includes rpBONEFRESH (1) but not rpBONETRANSFORM (2), since no skin
        // update has run yet.
        EXPECT_EQ(bone->flags, (RwUInt32)rpBONECREATEFLAGS);
    }
    // The wrist sits 4 along x: its inverse bind takes it back to the origin.
    const RwV3d wristOrigin = {4, 0, 0};
    RwV3d local;
    RwV3dTransformPoints(&local, &wristOrigin, 1, &_rpBoneFrameGetBone(arm.wrist)->inverseBindMatrix);
    EXPECT_FLOAT_EQ(local.x, 0.0f);
    // Bind copies of morph target 0.
    const RpBoneGeometryData *data = dataOf(arm);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::memcmp(data->bindVertices, arm.skin->morphTarget[0].verts,
                          sizeof(RwV3d) * (size_t)arm.skin->numVertices),
              0);
    EXPECT_EQ(std::memcmp(data->bindNormals, arm.skin->morphTarget[0].normals,
                          sizeof(RwV3d) * (size_t)arm.skin->numVertices),
              0);
    RpClumpDestroy(arm.clump);
}

TEST_F(BoneLinkTest, InitialisingAndLinkingWithMemoryRunningOut) {
    // Each round builds a new arm and makes a later allocation fail: the first, then the second,
    // and so on. The loop ends when failAt exceeds the number of allocations both calls need,
    // because linking then succeeds.
    for (long failAt = 1;; ++failAt) {
        SCOPED_TRACE(failAt);
        Arm arm;
        ASSERT_TRUE(MakeArm(&arm, ArmRings()));
        // linked starts as null so that a round whose initialisation fails counts as not linked.
        RpClump *initialised, *linked = nullptr;
        {
            // The scope covers just the two calls under test; building the arm before it and the
            // checks after it must not run short of memory.
            FailingMemoryScope failing(failAt);
            initialised = RpBoneClumpInitialize(arm.clump);
            if (initialised != nullptr) linked = _rpBodyLinkBonesByHull(arm.clump);
        }
        TakeError();
        // This may be null when initialisation failed, so it is read only in the branches where
        // initialisation succeeded.
        const RpBoneGeometryData *data = dataOf(arm);
        if (linked != nullptr) {
            // Three runs, one per bone, plus the terminating entry.
            EXPECT_EQ(Runs(data->boneList).size(), 4u);
            RpClumpDestroy(arm.clump);
            break;
        }
        // A failed link leaves the skin as it was, without a list.
        if (initialised != nullptr) {
            EXPECT_EQ(data->boneList, nullptr);
            // Linking permutes the positions and their bind copies alike, so a difference here
            // would mean a failure left the reordering half done.
            EXPECT_EQ(std::memcmp(data->bindVertices, arm.skin->morphTarget[0].verts,
                                  sizeof(RwV3d) * (size_t)arm.skin->numVertices),
                      0);
        }
        // Bones made before the failure stay on their frames, so the clump must also be
        // destroyable in this partly initialised state.
        RpClumpDestroy(arm.clump);
    }
}

TEST_F(BoneLinkTest, InitialisingAgainKeepsTheBonesAndTakesNewBindCopies) {
    Arm arm;
    ASSERT_TRUE(MakeArm(&arm, ArmRings()));
    ASSERT_EQ(RpBoneClumpInitialize(arm.clump), arm.clump);
    RpBone *bone = _rpBoneFrameGetBone(arm.elbow);
    // Taken by value, because the bone itself would show any change the second initialisation
    // made.
    const RwMatrix firstBind = bone->inverseBindMatrix;
    const RwV3d up = {0, 1, 0};
    // Moving the elbow makes a recomputed inverse bind matrix differ from the first one; without
    // the move the comparison below would prove nothing.
    RwFrameTranslate(arm.elbow, &up, rwCOMBINEOPAFTER);
    // The 9s mark one vertex, so that finding them in the bind copy shows the copy was taken anew.
    arm.skin->morphTarget[0].verts[5] = RwV3d{9, 9, 9};
    ASSERT_EQ(RpBoneClumpInitialize(arm.clump), arm.clump);
    EXPECT_EQ(_rpBoneFrameGetBone(arm.elbow), bone);
    EXPECT_TRUE(sameMatrix(bone->inverseBindMatrix, firstBind));
    EXPECT_EQ(dataOf(arm)->bindVertices[5].x, 9.0f);
    RpClumpDestroy(arm.clump);
}

TEST_F(BoneLinkTest, RunsBindByTagAndUnknownTagsStayUnbound) {
    Arm arm;
    ASSERT_TRUE(MakeArm(&arm, ArmRings()));
    ASSERT_EQ(RpBoneClumpInitialize(arm.clump), arm.clump);
    // The geometry data owns its list, so the list comes from the engine's allocator and is not
    // freed here. Three entries hold two runs and the terminator.
    RpBoneList *list = (RpBoneList *)RwMalloc(3 * sizeof(RpBoneListEntry));
    list[0] = RpBoneListEntry{0, 12, 2, nullptr};
    // No frame of the arm carries tag 99. The run still fits the skin (12 + 12 = 24), so the list
    // is kept and only the binding fails.
    list[1] = RpBoneListEntry{12, 12, 99, nullptr};
    list[2] = RpBoneListEntry{0, 0, 0, nullptr};
    dataOf(arm)->boneList = list;
    ASSERT_EQ(RpBoneClumpInitialize(arm.clump), arm.clump);
    EXPECT_EQ(list[0].bone, _rpBoneFrameGetBone(arm.elbow));
    EXPECT_EQ(list[1].bone, nullptr);
    RpClumpDestroy(arm.clump);
}

TEST_F(BoneLinkTest, ListsThatDoNotFitTheSkinAreDropped) {
    // With 24 vertices, 8 + 16 = 24 just fits while 8 + 17 = 25 and 24 + 1 = 25 do not. A gap is
    // allowed: vertices 8 to 11 then lie in no run. In the huge case 4 + 0x7FFFFFFF does not fit a
    // signed 32-bit integer, so a check that simply added the two could wrap round and accept it.
    const struct {
        const char *name;
        std::vector<RpBoneListEntry> runs;
        bool kept;
    } cases[] = {
        {"fits", {{0, 8, 1, nullptr}, {8, 16, 2, nullptr}}, true},
        {"gap between runs", {{0, 8, 1, nullptr}, {12, 4, 2, nullptr}}, true},
        {"past the vertex count", {{0, 8, 1, nullptr}, {8, 17, 2, nullptr}}, false},
        {"first past the end", {{24, 1, 1, nullptr}}, false},
        {"overlapping", {{0, 8, 1, nullptr}, {7, 8, 2, nullptr}}, false},
        {"out of order", {{8, 8, 1, nullptr}, {0, 8, 2, nullptr}}, false},
        {"negative first", {{-1, 8, 1, nullptr}}, false},
        {"negative count", {{0, -8, 1, nullptr}}, false},
        {"huge count", {{4, 0x7FFFFFFF, 1, nullptr}}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Arm arm;
        ASSERT_TRUE(MakeArm(&arm, ArmRings()));
        // The first initialisation creates the bone data that the list is hung on; the second one,
        // below, judges the list.
        ASSERT_EQ(RpBoneClumpInitialize(arm.clump), arm.clump);
        RpBoneList *list = (RpBoneList *)RwMalloc((c.runs.size() + 1) * sizeof(RpBoneListEntry));
        for (size_t r = 0; r < c.runs.size(); ++r) list[r] = c.runs[r];
        // Readers find the end of the list by its zero count, hence the extra entry allocated
        // above.
        list[c.runs.size()] = RpBoneListEntry{0, 0, 0, nullptr};
        dataOf(arm)->boneList = list;
        ASSERT_EQ(RpBoneClumpInitialize(arm.clump), arm.clump);
        // The list is looked up again through the geometry, since a rejected one may no longer
        // exist.
        EXPECT_EQ(dataOf(arm)->boneList != nullptr, c.kept);
        // Whatever is left, the skin update stays inside the skin.
        const RwV3d turn = {0, 0, 1};
        // Turning the elbow gives the update a changed pose to apply, so that kept runs really are
        // walked.
        RwFrameRotate(arm.elbow, &turn, 30.0f, rwCOMBINEOPAFTER);
        EXPECT_TRUE(RpBoneClumpSkinUpdate(arm.clump));
        RpClumpDestroy(arm.clump);
    }
}

// The runs each method gives the usual arm, whose rings each lie plainly
// inside one bone's hull and nearest that bone.
TEST_F(BoneLinkTest, HullProximityAndMapAgreeOnAnUnambiguousArm) {
    // Rows of first vertex, count and tag: 24 vertices in three runs of 8, then the terminator.
    const std::vector<std::vector<RwInt32>> expected = {{0, 8, 1}, {8, 8, 2}, {16, 8, 3}, {0, 0, 0}};
    const char *methods[] = {"hull", "proximity", "map"};
    for (int method = 0; method < 3; ++method) {
        SCOPED_TRACE(methods[method]);
        Arm arm;
        ASSERT_TRUE(MakeArm(&arm, ArmRings()));
        ASSERT_EQ(RpBoneClumpInitialize(arm.clump), arm.clump);
        // The map is indexed by the vertex order before linking, so it has to be filled before the
        // call reorders the skin.
        std::vector<RwInt32> tagMap;
        for (RwInt32 v = 0; v < arm.skin->numVertices; ++v) {
            tagMap.push_back(ArmTagAt(arm.skin->morphTarget[0].verts[v].x));
        }
        RpClump *linked = method == 0   ? _rpBodyLinkBonesByHull(arm.clump)
                          : method == 1 ? _rpBodyLinkBonesByProximity(arm.clump)
                                        : _rpBodyLinkBonesByMap(arm.clump, tagMap.data());
        ASSERT_EQ(linked, arm.clump);
        const RpBoneList *list = dataOf(arm)->boneList;
        EXPECT_EQ(Runs(list), expected);
        for (RwInt32 r = 0; r < 3; ++r) {
            // Runs follow the depth-first walk of the frames, so run 0 is the shoulder, 1 the
            // elbow and 2 the wrist.
            EXPECT_EQ(list[r].bone, _rpBoneFrameGetBone(r == 0 ? arm.shoulder : r == 1 ? arm.elbow
                                                                                       : arm.wrist));
            for (RwInt32 v = list[r].firstVertex; v < list[r].firstVertex + list[r].numVertices; ++v) {
                // The position must still suit the run's tag after the reordering; correct counts
                // alone would not show that the right vertices were moved there.
                EXPECT_EQ(ArmTagAt(arm.skin->morphTarget[0].verts[v].x), list[r].tag) << v;
                EXPECT_EQ(std::memcmp(&dataOf(arm)->bindVertices[v], &arm.skin->morphTarget[0].verts[v],
                                      sizeof(RwV3d)),
                          0);
            }
        }
        // A list once built stays.
        ASSERT_EQ(_rpBodyLinkBonesByProximity(arm.clump), arm.clump);
        EXPECT_EQ(dataOf(arm)->boneList, list);
        RpClumpDestroy(arm.clump);
    }
}

TEST_F(BoneLinkTest, TiesGoToTheFirstNearestAndTheLastEnclosingHull) {
    // A ring at x = 1: as far from the shoulder as from the elbow, and on
    // the faces of both their hulls.
    const struct {
        const char *name;
        bool hull;
        // Tag of the one run expected: the shoulder (1) comes first in the walk and wins on equal
        // distance, the elbow (2) comes later and wins among enclosing hulls.
        RwInt32 tag;
    } cases[] = {{"proximity", false, 1}, {"hull", true, 2}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Arm arm;
        // Both rings lie at x = 1, so all 8 vertices meet the same tie and must end up in a single
        // run.
        ASSERT_TRUE(MakeArm(&arm, {1.0f, 1.0f}));
        ASSERT_EQ(RpBoneClumpInitialize(arm.clump), arm.clump);
        ASSERT_EQ(c.hull ? _rpBodyLinkBonesByHull(arm.clump) : _rpBodyLinkBonesByProximity(arm.clump),
                  arm.clump);
        EXPECT_EQ(Runs(dataOf(arm)->boneList),
                  (std::vector<std::vector<RwInt32>>{{0, 8, c.tag}, {0, 0, 0}}));
        RpClumpDestroy(arm.clump);
    }
}

TEST_F(BoneLinkTest, MapTagsWithoutAFrameFallBackToTheNearestBone) {
    Arm arm;
    ASSERT_TRUE(MakeArm(&arm, ArmRings()));
    ASSERT_EQ(RpBoneClumpInitialize(arm.clump), arm.clump);
    // No frame is tagged 42, so every vertex takes the fallback and the runs equal those of
    // linking by proximity.
    std::vector<RwInt32> tagMap((size_t)arm.skin->numVertices, 42);
    ASSERT_EQ(_rpBodyLinkBonesByMap(arm.clump, tagMap.data()), arm.clump);
    EXPECT_EQ(Runs(dataOf(arm)->boneList),
              (std::vector<std::vector<RwInt32>>{{0, 8, 1}, {8, 8, 2}, {16, 8, 3}, {0, 0, 0}}));
    RpClumpDestroy(arm.clump);
}

TEST_F(BoneLinkTest, VerticesOfNoBoneFormAnUnboundRun) {
    Arm arm;
    ASSERT_TRUE(MakeArm(&arm, ArmRings()));
    ASSERT_EQ(RpBoneClumpInitialize(arm.clump), arm.clump);
    // Tag -1 meets the untagged frame first, which has no bone.
    std::vector<RwInt32> tagMap;
    for (RwInt32 v = 0; v < arm.skin->numVertices; ++v) {
        const RwReal x = arm.skin->morphTarget[0].verts[v].x;
        // The elbow's vertices get -1. Unlike an unknown tag this does match a frame, so the
        // nearest bone is not used; the vertices sort last, and the wrist's run moves up from 16
        // to 8.
        tagMap.push_back(ArmTagAt(x) == 2 ? -1 : ArmTagAt(x));
    }
    ASSERT_EQ(_rpBodyLinkBonesByMap(arm.clump, tagMap.data()), arm.clump);
    const RpBoneList *list = dataOf(arm)->boneList;
    EXPECT_EQ(Runs(list),
              (std::vector<std::vector<RwInt32>>{{0, 8, 1}, {8, 8, 3}, {16, 8, -1}, {0, 0, 0}}));
    EXPECT_EQ(list[2].bone, nullptr);
    RpClumpDestroy(arm.clump);
}

// What a triangle's corners look like: every per-vertex value of each.
std::vector<std::vector<float>> corners(const RpGeometry *g) {
    // Values are gathered through the triangles' indices, so the result does not depend on vertex
    // numbering, only on triangle and corner order. The geometry must have normals, colours and
    // texture coordinates, as they are read without a check.
    std::vector<std::vector<float>> all;
    for (RwInt32 t = 0; t < g->numTriangles; ++t) {
        std::vector<float> values;
        for (int c = 0; c < 3; ++c) {
            const RwUInt16 v = g->triangles[t].vertIndex[c];
            for (RwInt32 m = 0; m < g->numMorphTargets; ++m) {
                const RwV3d &p = g->morphTarget[m].verts[v], &n = g->morphTarget[m].normals[v];
                values.insert(values.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
            }
            const RwRGBA &colour = g->preLightColors[v];
            values.insert(values.end(), {(float)colour.red, (float)colour.green, (float)colour.blue,
                                         g->texCoords[v].u, g->texCoords[v].v});
        }
        all.push_back(values);
    }
    return all;
}

TEST_F(BoneLinkTest, LinkingMovesEveryPerVertexArrayTogether) {
    Arm arm;
    ASSERT_TRUE(MakeArm(&arm, ArmRings(), 2));
    ASSERT_EQ(RpBoneClumpInitialize(arm.clump), arm.clump);
    const auto before = corners(arm.skin);
    const RwV3d firstBefore = arm.skin->morphTarget[0].verts[0];
    ASSERT_EQ(_rpBodyLinkBonesByProximity(arm.clump), arm.clump);
    // Without a real move the comparison of corners below would hold even if linking did nothing.
    EXPECT_NE(arm.skin->morphTarget[0].verts[0].x, firstBefore.x);  // the vertices did move
    EXPECT_EQ(corners(arm.skin), before);
    // Reordering changes the triangles' vertex indices, so the geometry must have a mesh again
    // once linking is done.
    EXPECT_NE(arm.skin->mesh, nullptr);
    RpClumpDestroy(arm.clump);
}

TEST_F(BoneLinkTest, OperationsNeedTheModuleAndTheirArguments) {
    EXPECT_EQ(RpBoneClumpInitialize(nullptr), nullptr);
    // Taking the error here keeps it from being mistaken for the one the next call is expected to
    // raise.
    EXPECT_EQ(TakeError().errorCode, (RwInt32)E_RW_NULLP);
    Arm arm;
    ASSERT_TRUE(MakeArm(&arm, ArmRings()));
    // The clump is not initialised yet, so the null map is refused before the lack of bone data
    // can end the call quietly.
    EXPECT_EQ(_rpBodyLinkBonesByMap(arm.clump, nullptr), nullptr);
    EXPECT_EQ(TakeError().errorCode, (RwInt32)E_RW_NULLP);
    // Linking a clump that was never initialised builds nothing.
    EXPECT_EQ(_rpBodyLinkBonesByProximity(arm.clump), arm.clump);
    EXPECT_EQ(RpBoneGeometryGetData(arm.skin), nullptr);
    RpClumpDestroy(arm.clump);
}

TEST_F(BoneLinkTest, DestroyedBonesLeaveNoRunBoundToThem) {
    Arm arm;
    ASSERT_TRUE(MakeArm(&arm, ArmRings()));
    ASSERT_EQ(RpBoneClumpInitialize(arm.clump), arm.clump);
    ASSERT_EQ(_rpBodyLinkBonesByProximity(arm.clump), arm.clump);
    // A clone shares the skin; the original's bones go with it.
    RpClump *clone = RpClumpClone(arm.clump);
    ASSERT_NE(clone, nullptr);
    // The frames and their bones go, but the clone's share keeps the geometry and its run list
    // alive.
    RpClumpDestroy(arm.clump);
    const RpBoneList *list = RpBoneGeometryGetData(SkinOf(clone))->boneList;
    for (RwInt32 r = 0; r < 3; ++r) EXPECT_EQ(list[r].bone, nullptr);
    // With every run unbound there is no bone matrix to apply, and the update must still succeed
    // without following a stale pointer.
    EXPECT_TRUE(RpBoneClumpSkinUpdate(clone));
    RpClumpDestroy(clone);
}

}  // namespace
}  // namespace kztest
