// The skin following its bones, and body parts cut from it.
#include <cmath>
#include <cstring>

#include "bonemod.h"
#include "bonetest.h"

namespace kztest {
namespace {

// MakeLinkedArm leaves a clump whose elbow frame carries "bend"; Bend then plays that sequence by
// name. Because it looks the name up in the clump, Bend also works on an arm written to a file and
// read back.
class BoneSkinTest : public BoneTest {
protected:
    // The usual arm (or one of `rings`), initialised and linked by
    // proximity, with a 1-second rotation "bend" of 0 to 90 degrees about z
    // on its elbow.
    bool MakeLinkedArm(Arm *arm, const std::vector<RwReal> &rings = ArmRings(),
                       RwInt32 morphTargets = 1) {
        if (!MakeArm(arm, rings, morphTargets)) return false;
        const RwV3d z = {0, 0, 1};
        if (!GiveToFrame(arm->elbow, MakeRotation("bend", {QuatOfRotation(z, 0), QuatOfRotation(z, 90)},
                                                  {{0, 1, 1.0f}}))) {
            return false;
        }
        // The && fixes the order: linking runs only on a clump that RpBoneClumpInitialize has
        // handed back, since the bone data has to exist before vertices can be shared out among
        // the bones.
        return RpBoneClumpInitialize(arm->clump) == arm->clump &&
               _rpBodyLinkBonesByProximity(arm->clump) == arm->clump;
    }

    static bool Bend(const Arm &arm, RwReal seconds) {
        // The sequence is attached, started at time 0 and then advanced by `seconds`, so 1.0 ends
        // on the 90 degree key and 0.5 stops partway. The skin itself does not move until
        // RpBoneClumpSkinUpdate is called.
        if (RpAnimClumpAddSequence(arm.clump, "bend", nullptr, nullptr) == nullptr ||
            RpAnimClumpStartSequence(arm.clump, "bend", 1, 0, 0.0f) == nullptr) {
            return false;
        }
        return RpAnimClumpAddTime(arm.clump, seconds) == arm.clump;
    }
};

RpBoneGeometryData *skinDataOf(const Arm &arm) { return RpBoneGeometryGetData(arm.skin); }

// v turned by 90 degrees about the z axis through the elbow, as the
// elbow's rotation matrix turns it.
RwV3d turnedAboutElbow(const RwV3d &v) {
    RwMatrix turn;
    const RpQuat q = QuatOfRotation({0, 0, 1}, 90);
    _rpQuatConvertToMatrix(&q, &turn);
    // The elbow stands at x = 2, so the point is shifted by -2, multiplied by the rows right, up
    // and at, and shifted back. For example (3.4, 0.25, 0.25) becomes d = (1.4, 0.25, 0.25) and
    // ends at (1.75, 1.4, 0.25).
    const RwV3d d = {v.x - 2, v.y, v.z};
    return RwV3d{d.x * turn.right.x + d.y * turn.up.x + d.z * turn.at.x + 2,
                 d.x * turn.right.y + d.y * turn.up.y + d.z * turn.at.y,
                 d.x * turn.right.z + d.y * turn.up.z + d.z * turn.at.z};
}

void expectNear(const RwV3d &a, const RwV3d &b) {
    EXPECT_NEAR(a.x, b.x, 1e-4);
    EXPECT_NEAR(a.y, b.y, 1e-4);
    EXPECT_NEAR(a.z, b.z, 1e-4);
}

TEST_F(BoneSkinTest, ABentElbowTurnsTheForearmAfterAFileRoundTrip) {
    Arm built;
    ASSERT_TRUE(MakeLinkedArm(&built));
    // The bytes are taken while the first clump lives; from here on the test uses just what the
    // file carried, so runs, tags and the "bend" sequence must all have been written.
    const std::string bytes = WriteClump(built.clump);
    RpClumpDestroy(built.clump);
    ASSERT_FALSE(bytes.empty());
    RpClump *clump = ReadClump(bytes);
    ASSERT_NE(clump, nullptr);
    Arm arm = FindArm(clump);
    ASSERT_NE(skinDataOf(arm), nullptr);
    ASSERT_EQ(RpBoneClumpInitialize(clump), clump);
    const RpBoneList *list = skinDataOf(arm)->boneList;
    // Linking has regrouped the scattered rings: two rings of four vertices per bone make three
    // runs of eight, in tag order, closed by the entry with count 0.
    ASSERT_EQ(Runs(list), (std::vector<std::vector<RwInt32>>{{0, 8, 1}, {8, 8, 2}, {16, 8, 3}, {0, 0, 0}}));
    // A list fresh from a stream has null bone pointers; RpBoneClumpInitialize binds them again by
    // tag.
    for (RwInt32 r = 0; r < 3; ++r) EXPECT_NE(list[r].bone, nullptr);

    ASSERT_TRUE(Bend(arm, 1.0f));
    ASSERT_TRUE(RpBoneClumpSkinUpdate(clump));
    const RwV3d *bind = skinDataOf(arm)->bindVertices;
    const RpMorphTarget &skin = arm.skin->morphTarget[0];
    for (RwInt32 v = 0; v < arm.skin->numVertices; ++v) {
        SCOPED_TRACE(v);
        // The owner is looked up from the bind position, as the updated one no longer tells: a
        // wrist vertex at x = 3.4 has moved to about 1.75 or 2.25. Elbow and wrist vertices share
        // one expectation because the wrist frame is a child of the elbow and turns with it.
        if (ArmTagAt(bind[v].x) == 1) {
            expectNear(skin.verts[v], bind[v]);
        } else {
            expectNear(skin.verts[v], turnedAboutElbow(bind[v]));
            // Normals turn with them: (0, y, z) -> (-y, 0, z).
            EXPECT_NEAR(skin.normals[v].x, -skinDataOf(arm)->bindNormals[v].y, 1e-4);
        }
    }
    // The expected sphere is the one round the box of the moved vertices: its centre is the middle
    // of the box and its radius half the diagonal. Here the box runs from (0.2, -0.6, -0.25) to
    // (2.25, 2, 0.25), giving a centre y of 0.7 and a radius of about 1.674.
    RwBBox box;
    RwBBoxCalculate(&box, skin.verts, arm.skin->numVertices);
    RwV3d half;
    RwV3dSub(&half, &box.sup, &box.inf);
    RwV3dScale(&half, &half, 0.5f);
    EXPECT_FLOAT_EQ(skin.boundingSphere.radius, RwV3dLength(&half));
    EXPECT_FLOAT_EQ(skin.boundingSphere.center.y, box.inf.y + half.y);
    RpAtomic *atomic = FrameGetSkinAtomic(arm.root);
    // The atomic keeps its own copy of the sphere, which must match the morph target's byte for
    // byte, and its world bound must be marked dirty so that it is worked out again from the new
    // sphere.
    EXPECT_EQ(std::memcmp(&atomic->boundingSphere, &skin.boundingSphere, sizeof(RwSphere)), 0);
    EXPECT_NE(atomic->object.object.privateFlags & rpATOMICPRIVATEWORLDBOUNDDIRTY, 0);
    RpClumpDestroy(clump);
}

TEST_F(BoneSkinTest, TheUpdateAllocatesNothing) {
    Arm arm;
    ASSERT_TRUE(MakeLinkedArm(&arm));
    ASSERT_TRUE(Bend(arm, 0.5f));
    {
        // The scope opens after the arm has been built and bent, so the count covers the update
        // alone.
        FailingMemoryScope counting(0);
        EXPECT_TRUE(RpBoneClumpSkinUpdate(arm.clump));
        EXPECT_EQ(FailingMemory::Allocations(), 0);
    }
    RpClumpDestroy(arm.clump);
}

TEST_F(BoneSkinTest, WithoutASkinAtomicOrABindPoseThereIsNothingToUpdate) {
    Arm arm;
    ASSERT_TRUE(MakeArm(&arm, ArmRings()));
    // MakeArm neither initialises nor links, so the skin has no bone data at this point and the
    // update reports FALSE.
    EXPECT_FALSE(RpBoneClumpSkinUpdate(arm.clump));  // no bone data yet
    ASSERT_EQ(RpBoneClumpInitialize(arm.clump), arm.clump);
    ASSERT_EQ(_rpBodyLinkBonesByProximity(arm.clump), arm.clump);
    RpBoneGeometryData *data = skinDataOf(arm);
    RwFree(data->bindVertices);
    // The pointer is cleared along with the block, so that nothing reaches the freed memory; a
    // null bindVertices is what makes both calls below return FALSE.
    data->bindVertices = nullptr;
    EXPECT_FALSE(RpBoneClumpSkinUpdate(arm.clump));
    EXPECT_FALSE(RpBoneGenerateBodyParts(arm.clump));
    RpClumpDestroy(arm.clump);
    EXPECT_FALSE(RpBoneClumpSkinUpdate(nullptr));
    EXPECT_EQ(TakeError().errorCode, (RwInt32)E_RW_NULLP);
}

TEST_F(BoneSkinTest, ABoneThatDidNotMoveRewritesNothingButTheSphere) {
    Arm arm;
    ASSERT_TRUE(MakeLinkedArm(&arm));
    ASSERT_TRUE(RpBoneClumpSkinUpdate(arm.clump));
    rwFrameSyncDirty();
    // The first update has dealt with the bones' initial state, so this stray vertex shows whether
    // the second one writes positions: it must survive. The sphere is still recomputed and has to
    // take it in: x now spans 0.2 to 50, a radius of about 24.9, hence the bound of 20.
    arm.skin->morphTarget[0].verts[0] = RwV3d{50, 0, 0};
    ASSERT_TRUE(RpBoneClumpSkinUpdate(arm.clump));
    EXPECT_EQ(arm.skin->morphTarget[0].verts[0].x, 50.0f);
    EXPECT_GT(arm.skin->morphTarget[0].boundingSphere.radius, 20.0f);
    for (RwFrame *frame : {arm.shoulder, arm.elbow, arm.wrist}) {
        // An update clears both flags on the bones it has handled; if either stayed set, the next
        // update would treat the bone as moved and overwrite the vertex planted above.
        EXPECT_EQ(_rpBoneFrameGetBone(frame)->flags & (rpBONEFRESH | rpBONETRANSFORM), 0u);
    }
    RpClumpDestroy(arm.clump);
}

TEST_F(BoneSkinTest, WithoutBindNormalsOnlyPositionsMove) {
    Arm arm;
    ASSERT_TRUE(MakeLinkedArm(&arm));
    RwFree(skinDataOf(arm)->bindNormals);
    skinDataOf(arm)->bindNormals = nullptr;
    // The normals are copied before the bend and compared as bytes afterwards, so even a rewrite
    // that merely rounds differently would show.
    const std::vector<RwV3d> normals(arm.skin->morphTarget[0].normals,
                                     arm.skin->morphTarget[0].normals + arm.skin->numVertices);
    ASSERT_TRUE(Bend(arm, 1.0f));
    ASSERT_TRUE(RpBoneClumpSkinUpdate(arm.clump));
    EXPECT_EQ(std::memcmp(normals.data(), arm.skin->morphTarget[0].normals,
                          normals.size() * sizeof(RwV3d)),
              0);
    // Vertex 8 is the first of the elbow's run (8, 8, 2), so it must have turned although the
    // normals stayed put.
    expectNear(arm.skin->morphTarget[0].verts[8], turnedAboutElbow(skinDataOf(arm)->bindVertices[8]));
    RpClumpDestroy(arm.clump);
}

TEST_F(BoneSkinTest, UnboundRunsAreSkipped) {
    Arm arm;
    ASSERT_TRUE(MakeLinkedArm(&arm));
    // Vertices 8 to 15 lose their bone and stay in the bind pose. Vertices 16 to 23 still turn
    // about the elbow, because the wrist's matrix comes from the frame hierarchy and not from the
    // elbow's entry in the list.
    skinDataOf(arm)->boneList[1].bone = nullptr;  // the elbow's run
    ASSERT_TRUE(Bend(arm, 1.0f));
    ASSERT_TRUE(RpBoneClumpSkinUpdate(arm.clump));
    const RwV3d *bind = skinDataOf(arm)->bindVertices;
    for (RwInt32 v = 8; v < 16; ++v) expectNear(arm.skin->morphTarget[0].verts[v], bind[v]);
    for (RwInt32 v = 16; v < 24; ++v) {
        expectNear(arm.skin->morphTarget[0].verts[v], turnedAboutElbow(bind[v]));
    }
    RwInt32 error = 0;
    // Cutting parts is stricter than updating: one run without a bone refuses the whole call with
    // E_RW_NULLP.
    EXPECT_FALSE(RpBoneGenerateBodyParts(arm.clump));
    error = TakeError().errorCode;
    EXPECT_EQ(error, (RwInt32)E_RW_NULLP);
    RpClumpDestroy(arm.clump);
}

RwInt32 countAtomics(RpClump *clump) {
    RwInt32 count = 0;
    // The comma expression counts and then returns the atomic; returning null would end the walk
    // early.
    RpClumpForAllAtomics(
        clump, [](RpAtomic *atomic, void *n) { return ++*(RwInt32 *)n, atomic; }, &count);
    return count;
}

TEST_F(BoneSkinTest, ATerminatorOnlyListMakesNoBodyParts) {
    Arm arm;
    ASSERT_TRUE(MakeArm(&arm, ArmRings()));
    ASSERT_EQ(RpBoneClumpInitialize(arm.clump), arm.clump);
    skinDataOf(arm)->boneList = (RpBoneList *)RwMalloc(sizeof(RpBoneListEntry));
    skinDataOf(arm)->boneList[0] = RpBoneListEntry{0, 0, 0, nullptr};
    EXPECT_FALSE(RpBoneGenerateBodyParts(arm.clump));
    EXPECT_EQ(TakeError().errorCode, (RwInt32)E_RW_NULLP);
    // The skin and the three hulls are still the only atomics, so the refused call added none.
    EXPECT_EQ(countAtomics(arm.clump), 4);
    RpClumpDestroy(arm.clump);
}

// The atomics on a frame but the hull made with the arm (12 triangles).
std::vector<RpAtomic *> partsOn(RpClump *clump, RwFrame *frame) {
    std::vector<RpAtomic *> parts;
    struct Search {
        RwFrame *frame;
        // The callback gets a single void pointer, so the frame to match and the vector to fill
        // travel together in this struct. Sides of the tube come eight triangles to a gap between
        // rings, so a part cut from it does not have 12 and is not mistaken for a hull.
        std::vector<RpAtomic *> *parts;
    } search = {frame, &parts};
    RpClumpForAllAtomics(
        clump,
        [](RpAtomic *atomic, void *data) {
            Search *s = (Search *)data;
            if (RpAtomicGetFrame(atomic) == s->frame && RpAtomicGetGeometry(atomic)->numTriangles != 12) {
                s->parts->push_back(atomic);
            }
            return atomic;
        },
        &search);
    return parts;
}

TEST_F(BoneSkinTest, BodyPartsTakeTheTrianglesOfOneBone) {
    // Rings at 0.2 and 0.6 (shoulder), 2.0 (elbow, no side of its own) and
    // 3.4 and 4.0 (wrist).
    Arm arm;
    ASSERT_TRUE(MakeLinkedArm(&arm, {0.2f, 0.6f, 2.0f, 3.4f, 4.0f}, 2));
    ASSERT_EQ(Runs(skinDataOf(arm)->boneList),
              (std::vector<std::vector<RwInt32>>{{0, 8, 1}, {8, 4, 2}, {12, 8, 3}, {0, 0, 0}}));
    ASSERT_TRUE(RpBoneGenerateBodyParts(arm.clump));
    // The elbow owns a single ring, so each triangle touching it also touches another bone's ring
    // and none can go into an elbow part.
    EXPECT_TRUE(partsOn(arm.clump, arm.elbow).empty());
    const auto shoulderParts = partsOn(arm.clump, arm.shoulder);
    const auto wristParts = partsOn(arm.clump, arm.wrist);
    ASSERT_EQ(shoulderParts.size(), 1u);
    ASSERT_EQ(wristParts.size(), 1u);
    const RpGeometry *wrist = RpAtomicGetGeometry(wristParts[0]);
    EXPECT_EQ(wrist->numTriangles, 8);
    EXPECT_EQ(wrist->numVertices, 8);
    ASSERT_EQ(wrist->numMorphTargets, 2);
    // In the wrist's space (4 along x); the second morph target from the
    // skin's second, twice as wide.
    for (RwInt32 v = 0; v < wrist->numVertices; ++v) {
        const RwV3d &p0 = wrist->morphTarget[0].verts[v], &p1 = wrist->morphTarget[1].verts[v];
        // The wrist's rings at 3.4 and 4.0 lie at -0.6 and 0 once the wrist's own x of 4 is taken
        // off.
        EXPECT_TRUE(std::fabs(p0.x - -0.6f) < 1e-5f || std::fabs(p0.x) < 1e-5f) << p0.x;
        EXPECT_NEAR(std::fabs(p0.y), 0.25f, 1e-6);
        EXPECT_NEAR(p1.x, p0.x, 1e-6);
        EXPECT_NEAR(std::fabs(p1.y), 0.5f, 1e-6);
    }
    EXPECT_NE(RpMaterialGetColor(RpGeometryTriangleGetMaterial(wrist, &wrist->triangles[0])), nullptr);
    // The skin keeps the sides between bones and the vertices they use.
    EXPECT_EQ(arm.skin->numTriangles, 16);
    // Five rings have four gaps of eight triangles, 32 in all; the shoulder and wrist parts take
    // eight each and leave 16. The rings at 0.2 and 4.0 border no remaining side, so three rings
    // of four vertices stay.
    EXPECT_EQ(arm.skin->numVertices, 12);
    // The runs are renumbered to close the gaps left by the removed vertices, and keep their order
    // and tags.
    EXPECT_EQ(Runs(skinDataOf(arm)->boneList),
              (std::vector<std::vector<RwInt32>>{{0, 4, 1}, {4, 4, 2}, {8, 4, 3}, {0, 0, 0}}));
    for (RwInt32 t = 0; t < arm.skin->numTriangles; ++t) {
        for (int c = 0; c < 3; ++c) EXPECT_LT(arm.skin->triangles[t].vertIndex[c], 12);
    }
    // The bind pose must be compacted in step with the vertices; otherwise the next update would
    // move the wrong bind positions into the skin.
    EXPECT_EQ(std::memcmp(skinDataOf(arm)->bindVertices, arm.skin->morphTarget[0].verts, 12 * sizeof(RwV3d)), 0);
    // The cut skin still follows its bones and still writes and reads.
    ASSERT_TRUE(Bend(arm, 1.0f));
    EXPECT_TRUE(RpBoneClumpSkinUpdate(arm.clump));
    RpClump *again = ReadClump(WriteClump(arm.clump));
    ASSERT_NE(again, nullptr);
    RpClumpDestroy(again);
    RpClumpDestroy(arm.clump);
}

TEST_F(BoneSkinTest, ARunWhollyInPartsLeavesTheList) {
    Arm arm;
    // Both rings belong to the shoulder, so the one gap between them, eight triangles, goes whole
    // into a part and the skin is left with no vertices. Its list shrinks to the terminator, and
    // the update then answers FALSE.
    ASSERT_TRUE(MakeLinkedArm(&arm, {0.2f, 0.6f}));
    ASSERT_TRUE(RpBoneGenerateBodyParts(arm.clump));
    EXPECT_EQ(partsOn(arm.clump, arm.shoulder).size(), 1u);
    EXPECT_EQ(Runs(skinDataOf(arm)->boneList), (std::vector<std::vector<RwInt32>>{{0, 0, 0}}));
    EXPECT_EQ(arm.skin->numVertices, 0);
    EXPECT_EQ(arm.skin->numTriangles, 0);
    EXPECT_FALSE(RpBoneClumpSkinUpdate(arm.clump));
    RpClumpDestroy(arm.clump);
}

TEST_F(BoneSkinTest, BodyPartsWithMemoryRunningOutLeakNothing) {
    // Each round builds a new arm and moves the failing allocation one further on, until the cut
    // gets through and ends the loop. Building stays outside the failing scope, so only the cut
    // meets the shortage.
    for (long failAt = 1;; ++failAt) {
        Arm arm;
        ASSERT_TRUE(MakeLinkedArm(&arm, {0.2f, 0.6f, 2.0f, 3.4f, 4.0f}, 2));
        RwBool made;
        {
            FailingMemoryScope failing(failAt);
            made = RpBoneGenerateBodyParts(arm.clump);
        }
        TakeError();
        // Whatever was done, the skin still updates inside its bounds.
        EXPECT_TRUE(RpBoneClumpSkinUpdate(arm.clump));
        RpClumpDestroy(arm.clump);
        if (made) break;
    }
}

}  // namespace
}  // namespace kztest
