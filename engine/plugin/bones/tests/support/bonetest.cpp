/*
 * Builds the jointed arm that the bone tests skin, and takes it apart again for checking. MakeArm
 * sets up the frames first, then the tube-shaped skin on the root and last the hull boxes on the
 * tagged frames, all sharing one material. After a trip through a file the old pointers are
 * useless, so FindArm recovers them from the frame tags and the root's atomic. Runs turns a bone
 * list into plain vectors that a test can compare in one step.
 */
#include "bonetest.h"

#include <algorithm>
#include <cmath>

namespace kztest {

bool BoneTest::RegisterPlugins() {
    return RpWorldPluginAttach() && RpBonePluginAttach() && RpAnimPluginAttach();
}

// By ArmTagAt these rings belong to bones 3, 1, 2, 1, 3 and 2, so no bone's vertices lie together
// and linking really has to regroup them.
std::vector<RwReal> ArmRings() { return {4.0f, 0.2f, 2.6f, 0.6f, 3.4f, 1.4f}; }

// The limits are the midpoints between the bones at 0, 2 and 4. A vertex exactly at 1 counts to
// the elbow and one at 3 to the wrist.
RwInt32 ArmTagAt(RwReal x) { return x < 1.0f ? 1 : x < 3.0f ? 2 : 3; }

namespace {

RwFrame *makeFrame(RwFrame *parent, const RwV3d &position, RwInt32 tag) {
    RwFrame *frame = RwFrameCreate();
    if (frame == nullptr) return nullptr;
    // Replacing leaves the frame with this translation alone; the position is relative to the
    // parent, so the wrist at (2, 0, 0) under the elbow stands at x = 4 in the clump.
    RwFrameTranslate(frame, &position, rwCOMBINEOPREPLACE);
    RpAnimFrameSetTag(frame, tag);
    if (parent != nullptr) RwFrameAddChild(parent, frame);
    return frame;
}

// Adds the quad's two triangles, turned so that the normal
// (b - a) x (c - a) points away from `inside`.
void addQuad(std::vector<std::vector<RwUInt16>> *triangles, const RwV3d *positions,
             RwUInt16 a, RwUInt16 b, RwUInt16 c, RwUInt16 d, const RwV3d &inside) {
    RwV3d ab, ac, normal, out;
    RwV3dSub(&ab, &positions[b], &positions[a]);
    RwV3dSub(&ac, &positions[c], &positions[a]);
    RwV3dCrossProduct(&normal, &ab, &ac);
    RwV3dSub(&out, &positions[a], &inside);
    // Swapping b and d reverses both triangles but keeps the diagonal a-c. For the hull's face 0,
    // 2, 6, 4 the normal comes out as (1, 0, 0) while `out` is (-1, -0.5, -0.5); the product is
    // -1, so the triangles become 0, 4, 6 and 0, 6, 2.
    if (RwV3dDotProduct(&normal, &out) < 0.0f) std::swap(b, d);
    triangles->push_back({a, b, c});
    triangles->push_back({a, c, d});
}

RpAtomic *hullAtomic(RpMaterial *material) {
    RpGeometry *geometry = RpGeometryCreate(8, 12, 0);
    if (geometry == nullptr) return nullptr;
    RwV3d *p = geometry->morphTarget[0].verts;
    for (int i = 0; i < 8; ++i) {
        // The bits of the index pick the corner: 1 for x, 2 for y and 4 for z. Index 5 is (1,
        // -0.5, 0.5).
        p[i] = RwV3d{(i & 1) ? 1.0f : -1.0f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f};
    }
    const RwV3d centre = {0, 0, 0};
    std::vector<std::vector<RwUInt16>> triangles;
    // The corners must follow the edge of the face, in either direction, since addQuad sorts out
    // the winding but not a crossed order.
    addQuad(&triangles, p, 0, 2, 6, 4, centre);  // x = -1
    addQuad(&triangles, p, 1, 3, 7, 5, centre);  // x = +1
    addQuad(&triangles, p, 0, 1, 5, 4, centre);  // y = -0.5
    addQuad(&triangles, p, 2, 3, 7, 6, centre);  // y = +0.5
    addQuad(&triangles, p, 0, 1, 3, 2, centre);  // z = -0.5
    addQuad(&triangles, p, 4, 5, 7, 6, centre);  // z = +0.5
    for (size_t t = 0; t < triangles.size(); ++t) {
        RpGeometryTriangleSetVertexIndices(geometry, &geometry->triangles[t], triangles[t][0],
                                           triangles[t][1], triangles[t][2]);
        RpGeometryTriangleSetMaterial(geometry, &geometry->triangles[t], material);
    }
    RwSphere sphere;
    RpMorphTargetCalcBoundingSphere(&geometry->morphTarget[0], &sphere);
    RpMorphTargetSetBoundingSphere(&geometry->morphTarget[0], &sphere);
    RpGeometryUnlock(geometry);
    RpAtomic *atomic = RpAtomicCreate();
    if (atomic != nullptr) RpAtomicSetGeometry(atomic, geometry, 0);
    // The atomic holds its own reference, so this gives up the creator's one. If no atomic could
    // be made, it frees the geometry and the function returns null.
    RpGeometryDestroy(geometry);
    return atomic;
}

RpGeometry *tubeGeometry(const std::vector<RwReal> &rings, RwInt32 morphTargets,
                         RpMaterial *material) {
    const RwInt32 numVertices = (RwInt32)rings.size() * 4;
    // Vertices stay in the order of `rings`, while this index list gives the order along x for
    // joining them. The usual rings give 1, 3, 5, 2, 4, 0, and their five gaps make 40 triangles.
    std::vector<size_t> byX(rings.size());
    for (size_t i = 0; i < byX.size(); ++i) byX[i] = i;
    std::sort(byX.begin(), byX.end(), [&](size_t a, size_t b) { return rings[a] < rings[b]; });
    const RwInt32 numTriangles = (RwInt32)(rings.size() - 1) * 8;
    RpGeometry *geometry =
        RpGeometryCreate(numVertices, numTriangles,
                         rpGEOMETRYNORMALS | rpGEOMETRYPRELIT | rpGEOMETRYTEXTURED | rpGEOMETRYLIGHT);
    if (geometry == nullptr) return nullptr;
    for (RwInt32 m = 1; m < morphTargets; ++m) RpGeometryAddMorphTarget(geometry);
    const RwReal ys[4] = {-0.25f, 0.25f, 0.25f, -0.25f};
    const RwReal zs[4] = {-0.25f, -0.25f, 0.25f, 0.25f};
    for (size_t r = 0; r < rings.size(); ++r) {
        for (int j = 0; j < 4; ++j) {
            const RwInt32 v = (RwInt32)r * 4 + j;
            geometry->morphTarget[0].verts[v] = RwV3d{rings[r], ys[j], zs[j]};
            // Scales 0.25 to about 0.7071, so y and z each contribute 0.5 to the squared length
            // and the normal has unit length.
            geometry->morphTarget[0].normals[v] = RwV3d{0.0f, ys[j] * 2.828427f, zs[j] * 2.828427f};
            for (RwInt32 m = 1; m < morphTargets; ++m) {
                geometry->morphTarget[m].verts[v] = RwV3d{rings[r], ys[j] * 2, zs[j] * 2};
                // Widening y and z by the same factor leaves the directions as they were, so the
                // normals are reused.
                geometry->morphTarget[m].normals[v] = geometry->morphTarget[0].normals[v];
            }
            // Colours and texture coordinates depend on the vertex, so values that end up on the
            // wrong vertex after a reordering can be noticed.
            geometry->preLightColors[v] = RwRGBA{(RwUInt8)v, (RwUInt8)(255 - v), (RwUInt8)(v * 3), 255};
            geometry->texCoords[v] = RwTexCoords{rings[r], (RwReal)j};
        }
    }
    RwInt32 t = 0;
    for (size_t k = 0; k + 1 < byX.size(); ++k) {
        const RwInt32 a = (RwInt32)byX[k] * 4, b = (RwInt32)byX[k + 1] * 4;
        for (int j = 0; j < 4; ++j) {
            // Wraps from corner 3 to corner 0, so that the fourth side closes the tube; four sides
            // of two triangles give the eight per gap.
            const int n = (j + 1) % 4;
            const RwUInt16 quad[2][3] = {{(RwUInt16)(a + j), (RwUInt16)(b + j), (RwUInt16)(b + n)},
                                         {(RwUInt16)(a + j), (RwUInt16)(b + n), (RwUInt16)(a + n)}};
            for (const auto &corners : quad) {
                RpGeometryTriangleSetVertexIndices(geometry, &geometry->triangles[t], corners[0],
                                                   corners[1], corners[2]);
                RpGeometryTriangleSetMaterial(geometry, &geometry->triangles[t], material);
                ++t;
            }
        }
    }
    for (RwInt32 m = 0; m < morphTargets; ++m) {
        RwSphere sphere;
        RpMorphTargetCalcBoundingSphere(&geometry->morphTarget[m], &sphere);
        RpMorphTargetSetBoundingSphere(&geometry->morphTarget[m], &sphere);
    }
    RpGeometryUnlock(geometry);
    return geometry;
}

bool addAtomic(RpClump *clump, RwFrame *frame, RpAtomic *atomic) {
    // A null atomic is accepted and reported as false, which lets MakeArm pass in the result of
    // hullAtomic unchecked.
    if (atomic == nullptr) return false;
    RpAtomicSetFrame(atomic, frame);
    RpClumpAddAtomic(clump, atomic);
    return true;
}

RwFrame *frameTagged(RwFrame *frame, RwInt32 tag) {
    if (frame == nullptr) return nullptr;
    // The frame itself is tested before its children, depth first, so with duplicate tags the
    // first one met wins.
    if (RpAnimFrameGetTag(frame) == tag) return frame;
    for (RwFrame *child = frame->child; child != nullptr; child = child->next) {
        RwFrame *found = frameTagged(child, tag);
        if (found != nullptr) return found;
    }
    return nullptr;
}

}  // namespace

bool MakeArm(Arm *arm, const std::vector<RwReal> &rings, RwInt32 morphTargets, bool hulls) {
    *arm = Arm{};
    RpMaterial *material = RpMaterialCreate();
    if (material == nullptr) return false;
    arm->clump = RpClumpCreate();
    arm->root = makeFrame(nullptr, {0, 0, 0}, -1);
    RpClumpSetFrame(arm->clump, arm->root);
    arm->shoulder = makeFrame(arm->root, {0, 0, 0}, 1);
    arm->elbow = makeFrame(arm->shoulder, {2, 0, 0}, 2);
    arm->wrist = makeFrame(arm->elbow, {2, 0, 0}, 3);
    arm->untagged = makeFrame(arm->shoulder, {1, 5, 0}, -1);
    RpGeometry *skin = tubeGeometry(rings, morphTargets, material);
    RpAtomic *skinAtomic = RpAtomicCreate();
    bool made = skin != nullptr && skinAtomic != nullptr;
    // The skin is attached only if both halves were made. Otherwise a lone atomic is destroyed
    // here and a lone geometry by the release below.
    if (made) {
        RpAtomicSetGeometry(skinAtomic, skin, 0);
        made = addAtomic(arm->clump, arm->root, skinAtomic);
        arm->skin = skin;
    } else if (skinAtomic != nullptr) {
        RpAtomicDestroy(skinAtomic);
    }
    // Once attached, the geometry lives by the atomic's reference; arm->skin is a borrowed pointer
    // that is good for as long as that atomic keeps the geometry.
    if (skin != nullptr) RpGeometryDestroy(skin);
    RwFrame *bones[] = {arm->shoulder, arm->elbow, arm->wrist};
    for (RwFrame *bone : bones) {
        // `made` is checked first, so after one failure no further hull is created.
        if (made && hulls) made = addAtomic(arm->clump, bone, hullAtomic(material));
    }
    // The triangles hold their own references to the material, so it outlives this release.
    RpMaterialDestroy(material);
    return made;
}

Arm FindArm(RpClump *clump) {
    // `untagged` stays null: its tag of -1 is shared with the root and cannot identify it.
    Arm arm;
    arm.clump = clump;
    arm.root = RpClumpGetFrame(clump);
    arm.shoulder = frameTagged(arm.root, 1);
    arm.elbow = frameTagged(arm.root, 2);
    arm.wrist = frameTagged(arm.root, 3);
    arm.skin = SkinOf(clump);
    return arm;
}

std::vector<std::vector<RwInt32>> Runs(const RpBoneList *list) {
    std::vector<std::vector<RwInt32>> runs;
    if (list == nullptr) return runs;
    // The loop has no other bound than the entry with count 0, so the list must have one. That
    // entry is copied too, which tells an empty list, {0, 0, 0}, from a null one, which gives no
    // rows.
    for (const RpBoneListEntry *entry = list;; ++entry) {
        runs.push_back({entry->firstVertex, entry->numVertices, entry->tag});
        if (entry->numVertices == 0) break;
    }
    return runs;
}

RpGeometry *SkinOf(RpClump *clump) {
    RpAtomic *found = nullptr;
    RwFrameForAllObjects(
        RpClumpGetFrame(clump),
        [](RwObject *object, void *data) -> RwObject * {
            if (object->type != rwATOMIC) return object;
            *(RpAtomic **)data = (RpAtomic *)(void *)object;
            // Returning null stops the walk at the first atomic. The hulls are not met, as they
            // hang on the bone frames and not on the root.
            return nullptr;
        },
        &found);
    return found != nullptr ? RpAtomicGetGeometry(found) : nullptr;
}

}  // namespace kztest
