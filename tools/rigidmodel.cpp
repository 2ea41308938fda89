// Rigid models of boxes: one atomic per part on a frame hierarchy, whose
// frames may carry named animation sequences given as tables.
#include "kzcontent.h"

// Joins all the boxes into one mesh and copies that into a new geometry, whose one reference
// passes to the caller. The materials are indexed unchecked, so each box's material must be a
// valid index into the list; partsValid sees to this for rigid models. Returns null when the
// geometry cannot be made.
RpGeometry *kzBoxesGeometry(const KzBox *boxes, RwInt32 count,
                            const std::vector<RpMaterial *> &materials) {
    const RwRGBA fullLight = {255, 255, 255, 255};
    KzMesh mesh;
    for (RwInt32 i = 0; i < count; ++i) {
        kzMeshAddBox(&mesh, &boxes[i].lower, &boxes[i].upper, boxes[i].material, fullLight);
    }
    // Only positions and normals are asked for, so the colour given to kzMeshAddBox above does not
    // reach the geometry.
    RpGeometry *geometry =
        RpGeometryCreate((RwInt32)mesh.vertices.size(), (RwInt32)mesh.triangles.size(),
                         rpGEOMETRYNORMALS | rpGEOMETRYLIGHT | rpGEOMETRYTRISTRIP);
    if (geometry == nullptr) return nullptr;
    RpMorphTarget *morphTarget = RpGeometryGetMorphTarget(geometry, 0);
    RwV3d *positions = RpMorphTargetGetVertices(morphTarget);
    RwV3d *normals = RpMorphTargetGetVertexNormals(morphTarget);
    for (size_t v = 0; v < mesh.vertices.size(); ++v) {
        positions[v] = mesh.vertices[v].position;
        normals[v] = mesh.vertices[v].normal;
    }
    RpTriangle *triangles = RpGeometryGetTriangles(geometry);
    for (size_t t = 0; t < mesh.triangles.size(); ++t) {
        const KzTriangle &triangle = mesh.triangles[t];
        // Indices are stored in 16 bits, so the vertex count must not go beyond 65536.
        if (RpGeometryTriangleSetVertexIndices(geometry, &triangles[t], (RwUInt16)triangle.vertex[0],
                                               (RwUInt16)triangle.vertex[1],
                                               (RwUInt16)triangle.vertex[2]) == nullptr ||
            RpGeometryTriangleSetMaterial(geometry, &triangles[t],
                                          materials[(size_t)triangle.material]) == nullptr) {
            RpGeometryDestroy(geometry);
            return nullptr;
        }
    }
    // The sphere is computed from the positions, so they must all be filled in by now.
    RwSphere sphere;
    RpMorphTargetCalcBoundingSphere(morphTarget, &sphere);
    RpMorphTargetSetBoundingSphere(morphTarget, &sphere);
    // A new geometry starts locked. Unlocking builds its meshes from the triangles and their
    // materials, so it has to follow the loop above.
    if (RpGeometryUnlock(geometry) == nullptr) {
        RpGeometryDestroy(geometry);
        return nullptr;
    }
    return geometry;
}

namespace {

// The sequence of the description; null with E_RW_BADPARAM when the
// engine refuses it.
RpAnimSequence *sequenceOf(const KzSequenceDesc *desc) {
    RpAnimSequence *sequence =
        RpAnimSequenceCreate(desc->name, desc->type, desc->numKeys, desc->numInterpolators);
    if (sequence == nullptr) {
        RWERRORID(rpANIMPLUGINID, E_RW_BADPARAM, "sequence refused");
        return nullptr;
    }
    // Keys lie in one flat array, four reals for a rotation (x, y, z, then the real part) and
    // three for a translation. Key 2 of a rotation thus starts at real 8, and key 2 of a
    // translation at real 6.
    const RwInt32 reals = desc->type == rpANIMSEQUENCEROTATE ? 4 : 3;
    bool kept = true;
    for (RwInt32 k = 0; kept && k < desc->numKeys; ++k) {
        const RwReal *key = desc->keys + (size_t)k * (size_t)reals;
        if (desc->type == rpANIMSEQUENCEROTATE) {
            const RpQuat quat = {key[0], key[1], key[2], key[3]};
            kept = RpAnimSequenceSetRotateKey(sequence, k, &quat) != nullptr;
        } else {
            const RwV3d trans = {key[0], key[1], key[2]};
            kept = RpAnimSequenceSetTranslateKey(sequence, k, &trans) != nullptr;
        }
    }
    for (RwInt32 i = 0; kept && i < desc->numInterpolators; ++i) {
        const RpAnimInterpolator &interp = desc->interpolators[i];
        kept = RpAnimSequenceSetInterpolator(sequence, i, interp.startKey, interp.endKey,
                                             interp.duration) != nullptr;
    }
    // One refused key or interpolator drops the whole sequence; a half-filled one is never
    // returned.
    if (!kept) {
        RpAnimSequenceDestroy(sequence);
        RWERRORID(rpANIMPLUGINID, E_RW_BADPARAM, "sequence refused");
        return nullptr;
    }
    return sequence;
}

// Hangs an atomic of the part's boxes on the frame and adds it to the
// clump; FALSE when one cannot be made.
RwBool addPartAtomic(RpClump *clump, RwFrame *frame, const KzPartDesc *part,
                     const std::vector<RpMaterial *> &materials) {
    RpGeometry *geometry = kzBoxesGeometry(part->boxes, part->numBoxes, materials);
    if (geometry == nullptr) return FALSE;
    RpAtomic *atomic = RpAtomicCreate();
    if (atomic == nullptr) {
        // Until an atomic takes the geometry, this function holds the only reference and must
        // release it itself.
        RpGeometryDestroy(geometry);
        return FALSE;
    }
    RpAtomicSetGeometry(atomic, geometry, 0);
    RpGeometryDestroy(geometry);  // the atomic holds its own reference
    RpAtomicSetFrame(atomic, frame);
    RpClumpAddAtomic(clump, atomic);
    return TRUE;
}

// The part's frame under its parent's, with its atomic and sequences;
// FALSE when a piece cannot be made.
RwBool addPart(RpClump *clump, std::vector<RwFrame *> *frames, const KzPartDesc *part,
               const std::vector<RpMaterial *> &materials) {
    RwFrame *frame = RwFrameCreate();
    if (frame == nullptr) return FALSE;
    // Placed explicitly, so the stored matrix carries no identity hint and
    // the file reads back as written.
    RwFrameTranslate(frame, &part->position, rwCOMBINEOPREPLACE);
    // partsValid lets only part 0 have a parent of -1, so the clump gets exactly one root frame.
    // The frame joins the hierarchy before any later step can fail, so destroying the clump also
    // frees it.
    if (part->parent < 0) {
        RpClumpSetFrame(clump, frame);
    } else {
        RwFrameAddChild((*frames)[(size_t)part->parent], frame);
    }
    // Every part adds its frame, even one without boxes, so that an index into frames is also a
    // part index.
    frames->push_back(frame);
    // A part without boxes is a bare joint: it gets a frame, which children and sequences can use,
    // but no atomic.
    if (part->numBoxes > 0 && !addPartAtomic(clump, frame, part, materials)) return FALSE;
    for (RwInt32 s = 0; s < part->numSequences; ++s) {
        if (!kzFrameAddSequence(frame, &part->sequences[s])) return FALSE;
    }
    return TRUE;
}

}  // namespace

// Builds the sequence from its table and hangs it on the frame. The local reference is dropped
// whether or not the frame accepted it, so a sequence that could not be added does not leak.
RwBool kzFrameAddSequence(RwFrame *frame, const KzSequenceDesc *desc) {
    RpAnimSequence *sequence = sequenceOf(desc);
    if (sequence == nullptr) return FALSE;
    const bool added = RpAnimFrameAddSequence(frame, sequence) != nullptr;
    RpAnimSequenceDestroy(sequence);  // the frame holds its own reference
    return added ? TRUE : FALSE;
}

namespace {

// Checks the tables before anything is created. Part 0 must be the root, and every other part must
// name an earlier one, since addPart looks up the parent among the frames already made. Parents
// -1, 0, 0, 2 pass; -1, 2, 0 fail at part 1, because 2 is not below 1. Material indices are
// checked here because kzBoxesGeometry does not check them.
bool partsValid(const KzPartDesc *parts, RwInt32 numParts, RwInt32 numMaterials) {
    if (numParts < 1 || parts[0].parent != -1) return false;
    for (RwInt32 p = 0; p < numParts; ++p) {
        if (p > 0 && (parts[p].parent < 0 || parts[p].parent >= p)) return false;
        for (RwInt32 b = 0; b < parts[p].numBoxes; ++b) {
            if (parts[p].boxes[b].material < 0 || parts[p].boxes[b].material >= numMaterials) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

// Makes the parts in table order, parents first, and stops at the first that fails. The caller
// owns the returned clump; null means a bad table or a piece that could not be made, with nothing
// left behind.
RpClump *kzRigidModelCreate(const KzPartDesc *parts, RwInt32 numParts,
                            const KzMaterialDesc *materials, RwInt32 numMaterials) {
    if (!partsValid(parts, numParts, numMaterials)) {
        RWERRORID(rpCLUMPMODULEID, E_RW_BADPARAM, "model parts");
        return nullptr;
    }
    std::vector<RpMaterial *> materialList;
    if (!kzMaterialsCreate(materials, numMaterials, &materialList)) return nullptr;
    RpClump *clump = RpClumpCreate();
    std::vector<RwFrame *> frames;
    bool made = clump != nullptr;
    for (RwInt32 p = 0; made && p < numParts; ++p) {
        made = addPart(clump, &frames, &parts[p], materialList) != FALSE;
    }
    kzMaterialsDestroy(&materialList);  // the geometries hold their own references
    if (!made) {
        // The clump owns every frame and atomic made so far.
        if (clump != nullptr) RpClumpDestroy(clump);
        return nullptr;
    }
    return clump;
}
