// Bones of a clump's tagged frames, their binding to the skin's runs, and
// the linking of a skin's vertices to bones that builds those runs.
#include <cstring>

#include "bonemod.h"

namespace {

bool tagValid(const RwFrame *frame) { return RpAnimFrameGetTag(frame) != -1; }

// ---- Bones ------------------------------------------------------------------------

struct BoneCreation {
    RwFrame *root;
    bool failed;
};

void _rpBonesCreateCallback(RwFrame *frame, void *data) {
    BoneCreation *creation = (BoneCreation *)data;
    if (creation->failed || _rpBoneFrameGetBone(frame) != nullptr || !tagValid(frame)) return;
    RpBone *bone = _rpBoneCreate(frame);
    if (bone == nullptr) {
        creation->failed = true;
        return;
    }
    // From the root's own space (the skin's) into the frame's, as posed now.
    RwMatrixInvert(&bone->inverseBindMatrix, RwFrameGetLTM(frame));
    RwMatrixTransform(&bone->inverseBindMatrix, RwFrameGetMatrix(creation->root),
                      rwCOMBINEOPBEFORE);
    _rpBoneFrameSetBone(frame, bone);
}

struct TagSearch {
    RwInt32 tag;
    RwFrame *found;
};

RwFrame *_findTaggedFrame(RwFrame *frame, void *data) {
    TagSearch *search = (TagSearch *)data;
    if (RpAnimFrameGetTag(frame) == search->tag) {
        search->found = frame;
        return nullptr;
    }
    RwFrameForAllChildren(frame, _findTaggedFrame, search);
    return search->found != nullptr ? nullptr : frame;
}

// The first frame below `root`, depth first, that carries the tag; null
// when none does.
RwFrame *findTaggedFrame(RwFrame *root, RwInt32 tag) {
    TagSearch search = {tag, nullptr};
    RwFrameForAllChildren(root, _findTaggedFrame, &search);
    return search.found;
}

void _rpBoneListInit(RpBoneList *boneList, RwFrame *root) {
    for (RpBoneListEntry *entry = boneList; entry->numVertices != 0; ++entry) {
        entry->bone = _rpBoneFrameGetBone(findTaggedFrame(root, entry->tag));
    }
}

// Replaces `*copy` by a copy of `count` vectors; false when memory runs
// out (the old copy is gone all the same).
bool takeCopy(RwV3d **copy, const RwV3d *source, RwInt32 count) {
    if (*copy != nullptr) RwFree(*copy);
    *copy = (RwV3d *)RwMalloc((size_t)count * sizeof(RwV3d));
    if (*copy == nullptr) return false;
    std::memcpy(*copy, source, (size_t)count * sizeof(RwV3d));
    return true;
}

}  // namespace

RpClump *RpBoneClumpInitialize(RpClump *clump) {
    RWAPIFUNCTION();
    BONECHECKS(nullptr, clump == nullptr);
    RwFrame *root = RpClumpGetFrame(clump);
    if (root == nullptr) return nullptr;
    BoneCreation creation = {root, false};
    _rpBoneWalkBelow(root, _rpBonesCreateCallback, &creation);
    if (creation.failed) return nullptr;

    RpAtomic *skin = FrameGetAtomic(root);
    RpGeometry *geometry = skin != nullptr ? RpAtomicGetGeometry(skin) : nullptr;
    if (geometry == nullptr) return nullptr;
    const RpMorphTarget *morphTarget = RpGeometryGetMorphTarget(geometry, 0);
    const RwV3d *vertices = morphTarget != nullptr ? morphTarget->verts : nullptr;
    const RwInt32 numVertices = geometry->numVertices;
    if (vertices == nullptr || numVertices <= 0) return nullptr;

    RpBoneGeometryData *data = RpBoneGeometryGetData(geometry);
    if (data == nullptr) {
        data = _rpBoneGeometryDataCreate(geometry);
        if (data == nullptr) return nullptr;
    }
    if (data->boneList != nullptr && !_rpBoneListFits(data->boneList, numVertices)) {
        // The skin update writes each run where the list says: a list read
        // from a file that does not fit this skin is no list.
        RWMESSAGE("Bone list does not fit its skin's vertices: dropped");
        RwFree(data->boneList);
        data->boneList = nullptr;
    }
    if (data->boneList != nullptr) _rpBoneListInit(data->boneList, root);

    if (!takeCopy(&data->bindVertices, vertices, numVertices)) return nullptr;
    if (morphTarget->normals != nullptr) {
        takeCopy(&data->bindNormals, morphTarget->normals, numVertices);
    } else if (data->bindNormals != nullptr) {
        RwFree(data->bindNormals);
        data->bindNormals = nullptr;
    }
    return clump;
}

// ---- Bone lists ------------------------------------------------------------------------

namespace {

// The bones below a root in depth-first order, each frame before its
// children: the order of the groups of a built list.
struct BoneOrder {
    RpBone **bones;
    RwInt32 count;
    RwInt32 capacity;
};

void countBone(RwFrame *frame, void *data) {
    if (_rpBoneFrameGetBone(frame) != nullptr) ((BoneOrder *)data)->capacity++;
}

void listBone(RwFrame *frame, void *data) {
    BoneOrder *order = (BoneOrder *)data;
    RpBone *bone = _rpBoneFrameGetBone(frame);
    if (bone != nullptr && order->count < order->capacity) order->bones[order->count++] = bone;
}

// False when memory runs out.
bool boneOrderMake(BoneOrder *order, RwFrame *root) {
    *order = BoneOrder{nullptr, 0, 0};
    _rpBoneWalkBelow(root, countBone, order);
    order->bones = (RpBone **)RwMalloc(((size_t)order->capacity + 1) * sizeof(RpBone *));
    if (order->bones == nullptr) return false;
    _rpBoneWalkBelow(root, listBone, order);
    return true;
}

// The bone's place in the order; `count` for no bone or one not below the
// root, so that such vertices come last.
RwInt32 boneRank(const BoneOrder *order, const RpBone *bone) {
    if (bone == nullptr) return order->count;
    for (RwInt32 i = 0; i < order->count; ++i) {
        if (order->bones[i] == bone) return i;
    }
    return order->count;
}

// Rearranges `count` records of `size` bytes so that record k becomes the
// old record order[k], through `scratch`.
void permute(void *records, size_t size, const RwInt32 *order, RwInt32 count, void *scratch) {
    if (records == nullptr) return;
    RwUInt8 *from = (RwUInt8 *)records, *to = (RwUInt8 *)scratch;
    for (RwInt32 k = 0; k < count; ++k) {
        std::memcpy(to + (size_t)k * size, from + (size_t)order[k] * size, size);
    }
    std::memcpy(records, scratch, (size_t)count * size);
}

// Every per-vertex array of the geometry, its bone data's bind copies and
// the map rearranged by `order`, the triangles renumbered by `inverse`.
void reorderVertices(RpGeometry *geometry, RpBone **map, const RwInt32 *order,
                     const RwInt32 *inverse, void *scratch) {
    const RwInt32 n = geometry->numVertices;
    RpGeometryLock(geometry, rpGEOMETRYLOCKALL);
    for (RwInt32 t = 0; t < geometry->numTriangles; ++t) {
        RwUInt16 *corners = geometry->triangles[t].vertIndex;
        for (int c = 0; c < 3; ++c) corners[c] = (RwUInt16)inverse[corners[c]];
    }
    for (RwInt32 m = 0; m < geometry->numMorphTargets; ++m) {
        permute(geometry->morphTarget[m].verts, sizeof(RwV3d), order, n, scratch);
        permute(geometry->morphTarget[m].normals, sizeof(RwV3d), order, n, scratch);
    }
    permute(geometry->preLightColors, sizeof(RwRGBA), order, n, scratch);
    permute(geometry->vertexColors, sizeof(RwRGBA), order, n, scratch);
    permute(geometry->texCoords, sizeof(RwTexCoords), order, n, scratch);
    RpBoneGeometryData *data = RpBoneGeometryGetData(geometry);
    if (data != nullptr) {
        permute(data->bindVertices, sizeof(RwV3d), order, n, scratch);
        permute(data->bindNormals, sizeof(RwV3d), order, n, scratch);
    }
    permute(map, sizeof(RpBone *), order, n, scratch);
    RpGeometryUnlock(geometry);
}

}  // namespace

RpBoneList *_rpBoneBuildBoneList(RpGeometry *geometry, RpBone **map, RwFrame *root) {
    RWAPIFUNCTION();
    BONECHECKS(nullptr, geometry == nullptr || map == nullptr || root == nullptr);
    const RwInt32 n = geometry->numVertices;
    BoneOrder bones;
    if (!boneOrderMake(&bones, root)) {
        BONENOMEM(sizeof(RpBone *));
        return nullptr;
    }
    // A counting sort by rank keeps each group in vertex order: the same
    // model always gives the same list and the same file.
    const size_t buckets = (size_t)bones.count + 2;
    const size_t indexBytes = (size_t)(n > 0 ? n : 1) * sizeof(RwInt32);
    const size_t scratchBytes = (size_t)(n > 0 ? n : 1) * sizeof(RwV3d);
    RwInt32 *rank = (RwInt32 *)RwMalloc(indexBytes);
    RwInt32 *order = (RwInt32 *)RwMalloc(indexBytes);
    RwInt32 *inverse = (RwInt32 *)RwMalloc(indexBytes);
    RwInt32 *start = (RwInt32 *)RwMalloc(buckets * sizeof(RwInt32));
    void *scratch = RwMalloc(scratchBytes > sizeof(RpBone *) * (size_t)n
                                 ? scratchBytes
                                 : sizeof(RpBone *) * (size_t)n);
    RpBoneList *list = nullptr;
    if (rank != nullptr && order != nullptr && inverse != nullptr && start != nullptr &&
        scratch != nullptr) {
        std::memset(start, 0, buckets * sizeof(RwInt32));
        RwInt32 runs = 0;
        for (RwInt32 v = 0; v < n; ++v) {
            rank[v] = boneRank(&bones, map[v]);
            start[rank[v] + 1]++;
        }
        for (size_t b = 0; b + 1 < buckets; ++b) {
            if (start[b + 1] > 0) ++runs;
            start[b + 1] += start[b];
        }
        list = (RpBoneList *)RwMalloc(((size_t)runs + 1) * sizeof(RpBoneListEntry));
        if (list != nullptr) {
            for (RwInt32 v = 0; v < n; ++v) order[start[rank[v]]++] = v;
            for (RwInt32 k = 0; k < n; ++k) inverse[order[k]] = k;
            reorderVertices(geometry, map, order, inverse, scratch);
            RwInt32 r = 0;
            for (RwInt32 v = 0; v < n; ++v) {
                if (v > 0 && map[v] == map[v - 1]) {
                    list[r - 1].numVertices++;
                    continue;
                }
                RpBone *bone = map[v];
                list[r++] = RpBoneListEntry{v, 1, bone != nullptr ? RpAnimFrameGetTag(bone->frame)
                                                                  : -1,
                                            bone};
            }
            list[r] = RpBoneListEntry{0, 0, 0, nullptr};
        }
    } else {
        BONENOMEM(scratchBytes);
    }
    RwFree(bones.bones);
    if (rank != nullptr) RwFree(rank);
    if (order != nullptr) RwFree(order);
    if (inverse != nullptr) RwFree(inverse);
    if (start != nullptr) RwFree(start);
    if (scratch != nullptr) RwFree(scratch);
    return list;
}

// ---- Linking -------------------------------------------------------------------------

namespace {

// A bone frame as the searches see it: its bone and its origin in the
// skin's space.
struct BoneFrame {
    RwFrame *frame;
    RpBone *bone;
    RwV3d origin;
};

// One hull: the planes of a bone frame's hull atomic, in the skin's space.
struct Hull {
    RpBone *bone;
    RpBonePlane *planes;
    RwInt32 numPlanes;
};

// What the linking methods work from.
struct RpBoneLinkData {
    RwMatrix localInverse;  // skin atomic's frame space from world space
    RpGeometry *skin;
    RwFrame *root;
    BoneFrame *frames;  // the bone frames with a valid tag, depth first
    RwInt32 numFrames;
    Hull *hulls;  // the bone frames that carry a hull atomic, depth first
    RwInt32 numHulls;
};

void countBoneFrame(RwFrame *frame, void *data) {
    if (_rpBoneFrameGetBone(frame) != nullptr && tagValid(frame)) ((RpBoneLinkData *)data)->numFrames++;
}

void listBoneFrame(RwFrame *frame, void *data) {
    RpBoneLinkData *link = (RpBoneLinkData *)data;
    RpBone *bone = _rpBoneFrameGetBone(frame);
    if (bone == nullptr || !tagValid(frame)) return;
    RwMatrix m;
    RwMatrixCopy(&m, RwFrameGetLTM(frame));
    RwMatrixTransform(&m, &link->localInverse, rwCOMBINEOPAFTER);
    link->frames[link->numFrames++] = BoneFrame{frame, bone, m.pos};
}

// The bone of the nearest bone frame origin (the first of equal
// distances); null when there is no bone frame.
RpBone *_rpLinkByProximity(const RpBoneLinkData *link, const RwV3d *v) {
    RpBone *taken = nullptr;
    RwReal smallest = 3.4028235e38f;
    for (RwInt32 i = 0; i < link->numFrames; ++i) {
        RwV3d d;
        RwV3dSub(&d, &link->frames[i].origin, v);
        const RwReal s = RwV3dDotProduct(&d, &d);
        if (taken == nullptr || s < smallest) {
            taken = link->frames[i].bone;
            smallest = s;
        }
    }
    return taken;
}

RwV3d pointOf(const RwV3d *vertices, RwUInt16 index) { return vertices[index]; }

// The planes of a hull geometry seen through `m`, each pointing inwards,
// with the second of two neighbours in nearly one plane marked redundant.
void _rpBoneCalculatePlanes(RpBonePlane *planes, const RpGeometry *hull, const RwMatrix *m) {
    const RwV3d *p = hull->morphTarget[0].verts;
    const RwInt32 count = hull->numTriangles;
    for (RwInt32 t = 0; t < count; ++t) {
        const RwUInt16 *c = hull->triangles[t].vertIndex;
        const RwV3d p0 = pointOf(p, c[0]), p1 = pointOf(p, c[1]), p2 = pointOf(p, c[2]);
        RwV3d a, b, normal;
        RwV3dSub(&a, &p2, &p0);
        RwV3dSub(&b, &p1, &p0);
        RwV3dCrossProduct(&normal, &a, &b);
        RpBonePlane &plane = planes[t];
        plane = RpBonePlane{0, 1, p0, normal};
        RwV3dTransformVectors(&plane.normal, &plane.normal, 1, m);
        RwV3dTransformPoints(&plane.point, &plane.point, 1, m);
        _rwV3dNormalize(&plane.normal, &plane.normal);
    }
    if (count <= 1) return;
    for (RwInt32 i = 0; i < count; ++i) {
        if (planes[i].redundant) continue;
        for (RwInt32 j = i + 1; j < count; ++j) {
            if (planes[j].redundant) continue;
            int shared = 0;
            for (int a = 0; a < 3; ++a) {
                for (int b = 0; b < 3; ++b) {
                    if (hull->triangles[i].vertIndex[a] == hull->triangles[j].vertIndex[b]) ++shared;
                }
            }
            if (shared >= 2 && RwV3dDotProduct(&planes[i].normal, &planes[j].normal) > 0.98f) {
                planes[j].redundant = 1;
            }
        }
    }
}

bool insideHull(const Hull *hull, const RwV3d *v) {
    for (RwInt32 i = 0; i < hull->numPlanes; ++i) {
        const RpBonePlane &plane = hull->planes[i];
        if (plane.redundant) continue;
        RwV3d d;
        RwV3dSub(&d, v, &plane.point);
        if (RwV3dDotProduct(&d, &plane.normal) < 0.0f) return false;
    }
    return true;
}

struct HullBuild {
    RpBoneLinkData *link;
    bool failed;
};

void _rpBodyLinkBonesCalcPlaneCallback(RwFrame *frame, void *data) {
    HullBuild *build = (HullBuild *)data;
    RpBone *bone = _rpBoneFrameGetBone(frame);
    if (build->failed || bone == nullptr || !tagValid(frame)) return;
    RpAtomic *atomic = FrameGetAtomic(frame);
    const RpGeometry *geometry = atomic != nullptr ? RpAtomicGetGeometry(atomic) : nullptr;
    // A bone frame without a hull encloses nothing.
    if (geometry == nullptr || geometry->morphTarget[0].verts == nullptr) return;
    RpBoneLinkData *link = build->link;
    const size_t bytes = (size_t)(geometry->numTriangles > 0 ? geometry->numTriangles : 1) *
                         sizeof(RpBonePlane);
    RpBonePlane *planes = (RpBonePlane *)RwMalloc(bytes);
    if (planes == nullptr) {
        BONENOMEM(bytes);
        build->failed = true;
        return;
    }
    RwMatrix m;
    RwMatrixCopy(&m, RwFrameGetLTM(RpAtomicGetFrame(atomic)));
    RwMatrixTransform(&m, &link->localInverse, rwCOMBINEOPAFTER);
    _rpBoneCalculatePlanes(planes, geometry, &m);
    link->hulls[link->numHulls++] = Hull{bone, planes, geometry->numTriangles};
}

enum LinkMethod { linkHull, linkProximity, linkMap };

void linkDataFree(RpBoneLinkData *link) {
    for (RwInt32 h = 0; h < link->numHulls; ++h) RwFree(link->hulls[h].planes);
    if (link->hulls != nullptr) RwFree(link->hulls);
    if (link->frames != nullptr) RwFree(link->frames);
}

// The bone frames and, for the hull method, their hulls; false when there
// is nothing to link to (hull method) or memory runs out.
bool linkDataMake(RpBoneLinkData *link, LinkMethod method) {
    _rpBoneWalkBelow(link->root, countBoneFrame, link);
    if (method == linkHull && link->numFrames == 0) return false;
    const RwInt32 slots = link->numFrames > 0 ? link->numFrames : 1;
    link->frames = (BoneFrame *)RwMalloc((size_t)slots * sizeof(BoneFrame));
    if (link->frames == nullptr) {
        BONENOMEM((size_t)slots * sizeof(BoneFrame));
        return false;
    }
    link->numFrames = 0;
    _rpBoneWalkBelow(link->root, listBoneFrame, link);
    if (method != linkHull) return true;
    link->hulls = (Hull *)RwMalloc((size_t)slots * sizeof(Hull));
    if (link->hulls == nullptr) {
        BONENOMEM((size_t)slots * sizeof(Hull));
        return false;
    }
    HullBuild build = {link, false};
    _rpBoneWalkBelow(link->root, _rpBodyLinkBonesCalcPlaneCallback, &build);
    return !build.failed;
}

RpBone *linkVertex(const RpBoneLinkData *link, LinkMethod method, const RwInt32 *tagMap,
                   RwInt32 vertex) {
    const RwV3d *v = &link->skin->morphTarget[0].verts[vertex];
    if (method == linkHull) {
        RpBone *enclosing = nullptr;
        for (RwInt32 h = 0; h < link->numHulls; ++h) {
            if (insideHull(&link->hulls[h], v)) enclosing = link->hulls[h].bone;
        }
        if (enclosing != nullptr) return enclosing;
    } else if (method == linkMap) {
        RwFrame *frame = findTaggedFrame(link->root, tagMap[vertex]);
        if (frame != nullptr) return _rpBoneFrameGetBone(frame);
    }
    return _rpLinkByProximity(link, v);
}

RpClump *linkBones(RpClump *clump, LinkMethod method, const RwInt32 *tagMap) {
    RwFrame *root = RpClumpGetFrame(clump);
    RpAtomic *skin = root != nullptr ? FrameGetAtomic(root) : nullptr;
    RpGeometry *geometry = skin != nullptr ? RpAtomicGetGeometry(skin) : nullptr;
    if (geometry == nullptr) return nullptr;
    const RwInt32 n = geometry->numVertices;
    if (n > 0 && geometry->morphTarget[0].verts == nullptr) return nullptr;
    RpBoneLinkData link = {};
    link.skin = geometry;
    link.root = root;
    _rpBoneLocalInverse(&link.localInverse, RpAtomicGetFrame(skin));
    if (!linkDataMake(&link, method)) {
        linkDataFree(&link);
        return nullptr;
    }
    const size_t mapBytes = (size_t)(n > 0 ? n : 1) * sizeof(RpBone *);
    RpBone **map = (RpBone **)RwMalloc(mapBytes);
    if (map == nullptr) {
        BONENOMEM(mapBytes);
        linkDataFree(&link);
        return nullptr;
    }
    for (RwInt32 v = 0; v < n; ++v) map[v] = linkVertex(&link, method, tagMap, v);
    linkDataFree(&link);
    bool linked = true;
    RpBoneGeometryData *data = RpBoneGeometryGetData(geometry);
    if (linked && data != nullptr && data->boneList == nullptr) {
        data->boneList = _rpBoneBuildBoneList(geometry, map, root);
        linked = data->boneList != nullptr;
    }
    RwFree(map);
    return linked ? clump : nullptr;
}

}  // namespace

RpClump *_rpBodyLinkBonesByHull(RpClump *clump) {
    RWAPIFUNCTION();
    BONECHECKS(nullptr, clump == nullptr);
    return linkBones(clump, linkHull, nullptr);
}

RpClump *_rpBodyLinkBonesByProximity(RpClump *clump) {
    RWAPIFUNCTION();
    BONECHECKS(nullptr, clump == nullptr);
    return linkBones(clump, linkProximity, nullptr);
}

RpClump *_rpBodyLinkBonesByMap(RpClump *clump, const RwInt32 *tagMap) {
    RWAPIFUNCTION();
    BONECHECKS(nullptr, clump == nullptr || tagMap == nullptr);
    return linkBones(clump, linkMap, tagMap);
}
