// The skin following its bones each frame, and cutting a skin into the
// rigid body parts of its bones.
#include <cstring>

#include "bonemod.h"

namespace {

// What the bone walk of the skin update reads.
struct RpBoneSkinData {
    RwMatrix localInverse;  // the skin atomic's frame space from world space
};

// Refreshes the skin matrix of the frame's bone, if it has one, then does the same for the frames
// below. The flag it leaves on the bone tells transformRuns whether that bone's vertices need
// moving.
RwFrame *_rpBoneClumpSkinUpdateCallback(RwFrame *frame, void *data) {
    RWCHECKNULL(frame == nullptr || data == nullptr, rpBONEPLUGINID, nullptr);
    const RpBoneSkinData *skinData = (const RpBoneSkinData *)data;
    RpBone *bone = _rpBoneFrameGetBone(frame);
    if (bone != nullptr) {
        // An unchanged frame, or one tagged -1, leaves its bone's matrix alone.
        if (RwFrameDirty(frame) && RpAnimFrameGetTag(frame) != -1) {
            // Bind vertex -> bone's bind space -> the bone's world placement
            // now -> the skin atomic's space.
            RwMatrixCopy(&bone->skinMatrix, &bone->inverseBindMatrix);
            RwMatrixTransform(&bone->skinMatrix, RwFrameGetLTM(frame), rwCOMBINEOPAFTER);
            RwMatrixTransform(&bone->skinMatrix, &skinData->localInverse, rwCOMBINEOPAFTER);
            RwFrameUpdateObjects(frame);
            bone->flags = (bone->flags & ~(RwUInt32)rpBONEFRESH) | rpBONETRANSFORM;
        } else {
            // Without this a bone that moved in an earlier update would have its vertices
            // transformed again.
            bone->flags &= ~(RwUInt32)(rpBONEFRESH | rpBONETRANSFORM);
        }
    }
    // Done for frames without a bone too, so such a frame does not cut off the bones below it.
    RwFrameForAllChildren(frame, _rpBoneClumpSkinUpdateCallback, data);
    return frame;
}

// Moves each run of the skin by its bone's matrix. The source is the stored bind pose and not the
// current vertices, so repeated updates do not add up. Vertices outside the runs, or in runs whose
// bone did not move, keep their present position.
void transformRuns(const RpBoneGeometryData *data, RpGeometry *geometry, RpMorphTarget *morphTarget) {
    const bool normals = morphTarget->normals != nullptr && data->bindNormals != nullptr;
    for (const RpBoneListEntry *entry = data->boneList; entry->numVertices != 0; ++entry) {
        const RpBone *bone = entry->bone;
        if (bone == nullptr || (bone->flags & rpBONETRANSFORM) == 0) continue;
        // Lists are checked against the skin when bound; this keeps the
        // writes inside it whatever happened to the geometry since.
        if (entry->firstVertex < 0 || entry->numVertices < 0 ||
            entry->numVertices > geometry->numVertices - entry->firstVertex) {
            continue;
        }
        const RwInt32 first = entry->firstVertex;
        RwV3dTransformPoints(morphTarget->verts + first, data->bindVertices + first,
                             entry->numVertices, &bone->skinMatrix);
        // Normals go through the vector transform, which leaves out the matrix's translation.
        if (normals) {
            RwV3dTransformVectors(morphTarget->normals + first, data->bindNormals + first,
                                  entry->numVertices, &bone->skinMatrix);
        }
    }
}

}  // namespace

// Works in three steps: the bone walk computes matrices, transformRuns applies them to morph
// target 0, and the bounding spheres are rebuilt from the result. FALSE means the clump has no
// usable skin or the geometry could not be locked.
RwBool RpBoneClumpSkinUpdate(RpClump *clump) {
    RWAPIFUNCTION();
    BONECHECKS(FALSE, clump == nullptr);
    RwFrame *root = RpClumpGetFrame(clump);
    if (root == nullptr) return FALSE;
    // Searches only the atomics on the clump's root frame. It accepts only a geometry with bone
    // data, which is why data is used below without a null test.
    RpAtomic *skin = FrameGetSkinAtomic(root);
    if (skin == nullptr) return FALSE;
    RpGeometry *geometry = RpAtomicGetGeometry(skin);
    const RpBoneGeometryData *data = RpBoneGeometryGetData(geometry);
    RpBoneSkinData skinData;
    _rpBoneLocalInverse(&skinData.localInverse, RpAtomicGetFrame(skin));
    RpMorphTarget *morphTarget = RpGeometryGetMorphTarget(geometry, 0);
    if (morphTarget == nullptr || morphTarget->verts == nullptr || geometry->numVertices <= 0) {
        return FALSE;
    }
    // Without a bind pose there is nothing to move the skin from.
    if (data->boneList != nullptr && data->bindVertices == nullptr) return FALSE;
    // Must come before transformRuns, which reads the matrices and flags set here. The walk starts
    // at the children, so a bone on the root frame itself is not updated.
    RwFrameForAllChildren(root, _rpBoneClumpSkinUpdateCallback, &skinData);
    if (RpGeometryLock(geometry, rpGEOMETRYLOCKVERTICES | rpGEOMETRYLOCKNORMALS) == nullptr) {
        return FALSE;
    }
    if (data->boneList != nullptr) transformRuns(data, geometry, morphTarget);

    RwBBox box;
    // Covers all the vertices, not just the moved ones. The sphere is centred on the box and
    // reaches its corners: a box from (0,0,0) to (2,4,4) has the half diagonal (1,2,2), so the
    // centre is (1,2,2) and the radius 3.
    RwBBoxCalculate(&box, morphTarget->verts, geometry->numVertices);
    RwV3d half;
    RwV3dSub(&half, &box.sup, &box.inf);
    RwV3dScale(&half, &half, 0.5f);
    RwSphere sphere;
    sphere.radius = RwV3dLength(&half);
    RwV3dAdd(&sphere.center, &box.inf, &half);
    RpMorphTargetSetBoundingSphere(morphTarget, &sphere);
    // The atomic keeps its own copy of the sphere, so changing the morph target's is not enough.
    // The flag marks the world space sphere derived from it as out of date.
    skin->boundingSphere = sphere;
    skin->object.object.privateFlags |= rpATOMICPRIVATEWORLDBOUNDDIRTY;
    RpGeometryUnlock(geometry);
    return TRUE;
}

// ---- Body parts ------------------------------------------------------------------------

namespace {

// Working arrays of the body part cut, freed together.
struct PartWork {
    RwInt32 *trianglePart;  // per skin triangle: 0 stays, k moved to part k
    RwInt32 *remap;         // per skin vertex
    RwInt32 *kept;          // per run
};

// Any of the three may be null, since all are requested before the results are tested.
void partWorkFree(PartWork *work) {
    if (work->trianglePart != nullptr) RwFree(work->trianglePart);
    if (work->remap != nullptr) RwFree(work->remap);
    if (work->kept != nullptr) RwFree(work->kept);
}

// The range is half open: for first 4 and end 8, corners 4, 5 and 7 are inside and a corner at 8
// is not.
bool cornersIn(const RpTriangle &triangle, RwInt32 first, RwInt32 end) {
    for (int c = 0; c < 3; ++c) {
        if (triangle.vertIndex[c] < first || triangle.vertIndex[c] >= end) return false;
    }
    return true;
}

// The atomic of part `part` (the triangles of the run's range), its
// vertices in the bone's space, on the bone's frame; false when memory runs
// out.
bool makePart(RpClump *clump, RpGeometry *skin, const RpBoneGeometryData *data,
              const RpBoneListEntry *entry, RwInt32 part, PartWork *work) {
    const RwInt32 first = entry->firstVertex, end = first + entry->numVertices;
    // The map is shared by all parts, so the numbers of the previous part have to be wiped first.
    for (RwInt32 v = 0; v < skin->numVertices; ++v) work->remap[v] = -1;
    RwInt32 numVertices = 0, numTriangles = 0;
    for (RwInt32 t = 0; t < skin->numTriangles; ++t) {
        const RpTriangle &triangle = skin->triangles[t];
        // A triangle with corners in two runs, or outside the runs, belongs to no single bone and
        // stays in the skin. As runs do not overlap, a triangle can match one part at most.
        if (!cornersIn(triangle, first, end)) continue;
        work->trianglePart[t] = part;
        ++numTriangles;
        for (int c = 0; c < 3; ++c) {
            // Numbers vertices in the order the triangles first use them: for a run starting at
            // 10, the triangles (12,10,11) and (11,10,13) map 12 to 0, 10 to 1, 11 to 2 and 13 to
            // 3, giving 4 vertices.
            if (work->remap[triangle.vertIndex[c]] < 0) work->remap[triangle.vertIndex[c]] = numVertices++;
        }
    }
    // A run without a triangle of its own is no failure; it simply gets no atomic.
    if (numTriangles == 0) return true;

    const RwUInt32 flags = RpGeometryGetFlags(skin);
    RpGeometry *geometry = RpGeometryCreate(numVertices, numTriangles, flags);
    RpAtomic *atomic = geometry != nullptr ? RpAtomicCreate() : nullptr;
    // Starts at 1 because a new geometry already has one morph target. A failure drops the atomic,
    // so the single test below handles every failed step.
    for (RwInt32 m = 1; atomic != nullptr && m < skin->numMorphTargets; ++m) {
        if (RpGeometryAddMorphTarget(geometry) < 0) {
            RpAtomicDestroy(atomic);
            atomic = nullptr;
        }
    }
    if (atomic == nullptr) {
        if (geometry != nullptr) RpGeometryDestroy(geometry);
        return false;
    }
    const RpBone *bone = entry->bone;
    for (RwInt32 v = first; v < end; ++v) {
        const RwInt32 n = work->remap[v];
        // Vertices of the run used only by spanning triangles are not copied into the part.
        if (n < 0) continue;
        if ((flags & rpGEOMETRYTEXTURED) != 0 && skin->texCoords != nullptr) {
            geometry->texCoords[n] = skin->texCoords[v];
        }
        if ((flags & rpGEOMETRYPRELIT) != 0 && skin->preLightColors != nullptr) {
            geometry->preLightColors[n] = skin->preLightColors[v];
        }
        for (RwInt32 m = 0; m < skin->numMorphTargets; ++m) {
            // Target 0 of the skin holds the pose of the last update, so the bind pose is taken
            // instead; the inverse bind matrix fits only that one.
            const RwV3d *positions = m == 0 ? data->bindVertices : skin->morphTarget[m].verts;
            const RwV3d *normals = m == 0 ? data->bindNormals : skin->morphTarget[m].normals;
            RpMorphTarget *target = &geometry->morphTarget[m];
            // Takes the vertex into the bone's space: an inverse bind matrix that only moves by
            // (-5,0,0) stores (6,1,0) as (1,1,0). The bone's frame then places it in the world.
            RwV3dTransformPoints(&target->verts[n], &positions[v], 1, &bone->inverseBindMatrix);
            if (normals != nullptr && target->normals != nullptr) {
                RwV3dTransformVectors(&target->normals[n], &normals[v], 1,
                                      &bone->inverseBindMatrix);
            }
        }
    }
    for (RwInt32 m = 0; m < geometry->numMorphTargets; ++m) {
        RwSphere sphere;
        RpMorphTargetCalcBoundingSphere(&geometry->morphTarget[m], &sphere);
        RpMorphTargetSetBoundingSphere(&geometry->morphTarget[m], &sphere);
    }
    // Counts the part's triangles in the same order as the first pass, so it ends at numTriangles
    // when no step fails.
    RwInt32 next = 0;
    bool made = true;
    for (RwInt32 t = 0; made && t < skin->numTriangles; ++t) {
        if (work->trianglePart[t] != part) continue;
        const RpTriangle &source = skin->triangles[t];
        RpTriangle *triangle = &geometry->triangles[next++];
        // The casts lose nothing: the corners are 16-bit indices, and the part has no more
        // distinct vertices than those can name.
        RpGeometryTriangleSetVertexIndices(geometry, triangle,
                                           (RwUInt16)work->remap[source.vertIndex[0]],
                                           (RwUInt16)work->remap[source.vertIndex[1]],
                                           (RwUInt16)work->remap[source.vertIndex[2]]);
        // The material itself is handed over, not its index, because the index counts in the
        // skin's own material list.
        made = RpGeometryTriangleSetMaterial(geometry, triangle,
                                             RpGeometryTriangleGetMaterial(skin, &source)) !=
               nullptr;
    }
    // RpGeometryCreate returns a locked geometry, so this unlock has no matching lock above. It
    // also runs after a failed material, so that destroying the atomic is then enough to release
    // everything.
    RpGeometryUnlock(geometry);
    RpAtomicSetGeometry(atomic, geometry, 0);
    RpGeometryDestroy(geometry);  // the atomic holds its own reference
    if (!made) {
        RpAtomicDestroy(atomic);
        return false;
    }
    // On the bone's frame the part follows the bone rigidly, without any skin update.
    RpAtomicSetFrame(atomic, bone->frame);
    RpClumpAddAtomic(clump, atomic);
    return true;
}

// The skin cut down to the triangles of part 0 and the vertices they use;
// false (the skin unchanged) when memory runs out.
bool keepSpanningTriangles(RpGeometry *skin, RpBoneGeometryData *data, PartWork *work) {
    // Kept apart because skin->numVertices is overwritten before the last loop over the old
    // vertices.
    const RwInt32 oldVertices = skin->numVertices;
    // In this pass -2 means unused, -1 used but not yet numbered, and 0 or more is the new index.
    // With 6 vertices and one remaining triangle (1,4,5) the map ends as -2, 0, -2, -2, 1, 2.
    for (RwInt32 v = 0; v < oldVertices; ++v) work->remap[v] = -2;
    RwInt32 keptTriangles = 0;
    for (RwInt32 t = 0; t < skin->numTriangles; ++t) {
        if (work->trianglePart[t] != 0) continue;
        ++keptTriangles;
        for (int c = 0; c < 3; ++c) work->remap[skin->triangles[t].vertIndex[c]] = -1;
    }
    // New indices in ascending order of the old ones: each run's used
    // vertices stay together, in order.
    RwInt32 newVertices = 0;
    for (RwInt32 v = 0; v < oldVertices; ++v) {
        if (work->remap[v] == -1) work->remap[v] = newVertices++;
    }
    const RwInt32 runs = _rpBoneListCountRuns(data->boneList);
    RwInt32 keptRuns = 0;
    // Counts the surviving vertices of each run. In the example above, runs of vertices 0 to 2 and
    // 3 to 5 keep 1 and 2.
    for (RwInt32 r = 0; r < runs; ++r) {
        const RpBoneListEntry &entry = data->boneList[r];
        work->kept[r] = 0;
        for (RwInt32 v = entry.firstVertex; v < entry.firstVertex + entry.numVertices; ++v) {
            if (work->remap[v] >= 0) work->kept[r]++;
        }
        if (work->kept[r] > 0) ++keptRuns;
    }

    // Everything new first, so that running out of memory changes nothing.
    const bool withNormals = data->bindNormals != nullptr;
    const RwInt32 blocks = skin->numMorphTargets;
    RpBoneList *list = (RpBoneList *)RwMalloc(((size_t)keptRuns + 1) * sizeof(RpBoneListEntry));
    // Asks for at least one element here and below, so that a null result can only mean a failed
    // allocation and not an empty request.
    RpTriangle *triangles =
        (RpTriangle *)RwMalloc((size_t)(keptTriangles > 0 ? keptTriangles : 1) * sizeof(RpTriangle));
    const size_t vertexCount = (size_t)(newVertices > 0 ? newVertices : 1);
    RwTexCoords *texCoords = skin->texCoords != nullptr
                                 ? (RwTexCoords *)RwMalloc(vertexCount * sizeof(RwTexCoords))
                                 : nullptr;
    RwRGBA *preLight = skin->preLightColors != nullptr
                           ? (RwRGBA *)RwMalloc(vertexCount * sizeof(RwRGBA))
                           : nullptr;
    RwV3d *bindVertices = (RwV3d *)RwMalloc(vertexCount * sizeof(RwV3d));
    RwV3d *bindNormals = withNormals ? (RwV3d *)RwMalloc(vertexCount * sizeof(RwV3d)) : nullptr;
    RwV3d **morphBlocks = (RwV3d **)RwMalloc((size_t)blocks * sizeof(RwV3d *));
    bool made = list != nullptr && triangles != nullptr &&
                (skin->texCoords == nullptr || texCoords != nullptr) &&
                (skin->preLightColors == nullptr || preLight != nullptr) &&
                bindVertices != nullptr && (!withNormals || bindNormals != nullptr) &&
                morphBlocks != nullptr;
    // Nulled up front so that the cleanup can tell which blocks were allocated when a later one
    // fails.
    for (RwInt32 m = 0; morphBlocks != nullptr && m < blocks; ++m) morphBlocks[m] = nullptr;
    for (RwInt32 m = 0; made && m < blocks; ++m) {
        // One block holds the positions followed by the normals: 3 vertices with normals take 6
        // vectors, the normals starting at index 3.
        const size_t vectors = vertexCount * (skin->morphTarget[m].normals != nullptr ? 2 : 1);
        morphBlocks[m] = (RwV3d *)RwMalloc(vectors * sizeof(RwV3d));
        made = morphBlocks[m] != nullptr;
    }
    if (!made) {
        for (RwInt32 m = 0; morphBlocks != nullptr && m < blocks; ++m) {
            if (morphBlocks[m] != nullptr) RwFree(morphBlocks[m]);
        }
        void *arrays[] = {list, triangles, texCoords, preLight, bindVertices, bindNormals, morphBlocks};
        for (void *array : arrays) {
            if (array != nullptr) RwFree(array);
        }
        return false;
    }

    RwInt32 r2 = 0;
    for (RwInt32 r = 0; r < runs; ++r) {
        // A run left without vertices has to go: its zero count would read as the terminator and
        // hide the runs after it.
        if (work->kept[r] == 0) continue;
        const RpBoneListEntry &entry = data->boneList[r];
        RwInt32 firstNew = 0;
        // The first surviving vertex gives the run's new start. New indices ascend with the old
        // ones, so the rest of the run follows directly: kept counts of 1 and 2 become the runs
        // (0,1) and (1,2).
        for (RwInt32 v = entry.firstVertex; v < entry.firstVertex + entry.numVertices; ++v) {
            if (work->remap[v] >= 0) {
                firstNew = work->remap[v];
                break;
            }
        }
        list[r2++] = RpBoneListEntry{firstNew, work->kept[r], entry.tag, entry.bone};
    }
    list[r2] = RpBoneListEntry{0, 0, 0, nullptr};

    // Locking the polygons discards the meshes built from the old triangles, and the unlock at the
    // end builds them from the new ones.
    RpGeometryLock(skin, rpGEOMETRYLOCKALL);
    RwInt32 t2 = 0;
    for (RwInt32 t = 0; t < skin->numTriangles; ++t) {
        RpTriangle triangle = skin->triangles[t];
        if (work->trianglePart[t] != 0) {
            // The part holds its own reference to the material now.
            if (triangle.matIndex < skin->matList.numMaterials) {
                RpMaterialDestroy(skin->matList.materials[triangle.matIndex]);
            }
            continue;
        }
        for (int c = 0; c < 3; ++c) triangle.vertIndex[c] = (RwUInt16)work->remap[triangle.vertIndex[c]];
        triangles[t2++] = triangle;
    }
    if (skin->triangles != nullptr) RwFree(skin->triangles);
    skin->triangles = triangles;
    skin->numTriangles = keptTriangles;

    for (RwInt32 v = 0; v < oldVertices; ++v) {
        const RwInt32 n = work->remap[v];
        if (n < 0) continue;
        if (texCoords != nullptr) texCoords[n] = skin->texCoords[v];
        if (preLight != nullptr) preLight[n] = skin->preLightColors[v];
    }
    if (skin->texCoords != nullptr) RwFree(skin->texCoords);
    skin->texCoords = texCoords;
    if (skin->preLightColors != nullptr) RwFree(skin->preLightColors);
    skin->preLightColors = preLight;
    // Set before the loop below because the bounding sphere calculation takes the vertex count
    // from the geometry.
    skin->numVertices = newVertices;
    for (RwInt32 m = 0; m < blocks; ++m) {
        RpMorphTarget *target = &skin->morphTarget[m];
        RwV3d *block = morphBlocks[m];
        RwV3d *normals = target->normals != nullptr ? block + vertexCount : nullptr;
        for (RwInt32 v = 0; v < oldVertices; ++v) {
            const RwInt32 n = work->remap[v];
            if (n < 0) continue;
            block[n] = target->verts[v];
            if (normals != nullptr) normals[n] = target->normals[v];
        }
        // Freeing the positions releases the normals too, as they share the block; target->normals
        // must not be freed by itself.
        if (target->verts != nullptr) RwFree(target->verts);
        target->verts = block;
        target->normals = normals;
        RwSphere sphere;
        RpMorphTargetCalcBoundingSphere(target, &sphere);
        RpMorphTargetSetBoundingSphere(target, &sphere);
    }
    std::memcpy(bindVertices, skin->morphTarget[0].verts, (size_t)newVertices * sizeof(RwV3d));
    if (data->bindVertices != nullptr) RwFree(data->bindVertices);
    data->bindVertices = bindVertices;
    if (withNormals && skin->morphTarget[0].normals != nullptr) {
        std::memcpy(bindNormals, skin->morphTarget[0].normals, (size_t)newVertices * sizeof(RwV3d));
    }
    if (data->bindNormals != nullptr) RwFree(data->bindNormals);
    data->bindNormals = bindNormals;
    RwFree(data->boneList);
    data->boneList = list;
    // Frees only the array of pointers. The blocks themselves now belong to the morph targets.
    RwFree(morphBlocks);
    // Happens when every triangle has moved to a part. The one-element arrays allocated above are
    // released again, and RpBoneClumpSkinUpdate then returns FALSE for this skin.
    if (newVertices == 0) {
        // A geometry without vertices has no per-vertex arrays.
        RwV3d **vectorArrays[] = {&data->bindVertices, &data->bindNormals};
        for (RwV3d **array : vectorArrays) {
            if (*array != nullptr) RwFree(*array);
            *array = nullptr;
        }
        for (RwInt32 m = 0; m < blocks; ++m) {
            RwFree(skin->morphTarget[m].verts);
            skin->morphTarget[m].verts = skin->morphTarget[m].normals = nullptr;
        }
        if (skin->texCoords != nullptr) RwFree(skin->texCoords);
        if (skin->preLightColors != nullptr) RwFree(skin->preLightColors);
        skin->texCoords = nullptr;
        skin->preLightColors = nullptr;
    }
    RpGeometryUnlock(skin);
    return true;
}

}  // namespace

// Splits the skin in two stages: makePart copies each run's own triangles into a new atomic on the
// bone's frame, then keepSpanningTriangles shrinks the skin to what is left. The bind pose must be
// stored and each run bound to a bone beforehand.
RwBool RpBoneGenerateBodyParts(RpClump *clump) {
    RWAPIFUNCTION();
    BONECHECKS(FALSE, clump == nullptr);
    RwFrame *root = RpClumpGetFrame(clump);
    RpAtomic *skinAtomic = root != nullptr ? FrameGetAtomic(root) : nullptr;
    RpGeometry *skin = skinAtomic != nullptr ? RpAtomicGetGeometry(skinAtomic) : nullptr;
    // Accepts a null skin, so the test below also covers a missing root frame, atomic or geometry.
    RpBoneGeometryData *data = RpBoneGeometryGetData(skin);
    // The fit test comes last because it needs a list. It keeps the vertex loops of both stages
    // inside the skin's arrays.
    if (data == nullptr || data->boneList == nullptr || data->bindVertices == nullptr ||
        !_rpBoneListFits(data->boneList, skin->numVertices)) {
        return FALSE;
    }
    const RwInt32 runs = _rpBoneListCountRuns(data->boneList);
    // An empty list counts as unbound as well. Bones are tested before any part is made, since
    // makePart reads the bone without a test of its own.
    bool bound = runs > 0;
    for (RwInt32 r = 0; bound && r < runs; ++r) bound = data->boneList[r].bone != nullptr;
    if (!bound) {
        RWERRORID(rpBONEPLUGINID, E_RW_NULLP);
        return FALSE;
    }
    RwFrameUpdateObjects(root);
    // Only the triangle count can be zero here: at least one run fits the skin, so there are
    // vertices and runs.
    PartWork work = {
        (RwInt32 *)RwMalloc((size_t)(skin->numTriangles > 0 ? skin->numTriangles : 1) * sizeof(RwInt32)),
        (RwInt32 *)RwMalloc((size_t)skin->numVertices * sizeof(RwInt32)),
        (RwInt32 *)RwMalloc((size_t)runs * sizeof(RwInt32))};
    bool made = work.trianglePart != nullptr && work.remap != nullptr && work.kept != nullptr;
    if (made) {
        // Part 0 is the default, because makePart writes only the entries of triangles it takes.
        for (RwInt32 t = 0; t < skin->numTriangles; ++t) work.trianglePart[t] = 0;
    }
    for (RwInt32 r = 0; made && r < runs; ++r) {
        // Parts are numbered from 1, as 0 marks a triangle that stays: run 0 makes part 1.
        made = makePart(clump, skin, data, &data->boneList[r], r + 1, &work);
    }
    // Has to wait for all the parts, because it replaces the triangles, vertices and runs that
    // makePart reads.
    if (made) made = keepSpanningTriangles(skin, data, &work);
    partWorkFree(&work);
    return made ? TRUE : FALSE;
}
