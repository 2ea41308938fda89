// The triangle-strip generator. Triangles of one material are binned by
// their number of free neighbours (triangles across an edge that they walk
// the opposite way, so that both keep their winding); each strip starts
// from a triangle with the fewest, grows forwards and backwards across
// shared edges, and the strips of one material are joined into one with
// degenerate triangles between them.
#include <cstring>
#include <initializer_list>

#include "meshgen.h"
#include "rwerror.h"

namespace {

struct StripEdge;

// One triangle of the group being stripped.
struct StripBinEntry {
    RwInt32 triNum;           // position in the group's work array
    StripEdge *edges[3];      // i0-i1, i1-i2, i2-i0
    StripBinEntry *next;      // in its bin
    StripBinEntry *prev;
    RwUInt8 numNeighbours;    // free neighbours; also the bin that holds it
    RwInt32 used;             // non-zero once in a strip
};

// An edge joining at most two triangles that walk it in opposite ways.
struct StripEdge {
    RwUInt16 vert[2];  // in the order of the first triangle that made it
    RwInt32 tris[2];
    StripEdge *next;   // every edge of the group, most recent first
    StripEdge *sameKey;  // the group's edges of the same hash key, most recent first
    RwUInt8 numTris;   // 1 or 2
    RwUInt8 live;      // of those, still free
};

// Stacks of triangles by neighbour count 0 to 3.
struct StripBins {
    StripBinEntry *head[4];
};

struct StripRecord {
    RwUInt16 *indices;
    RwInt32 length;
    RwInt32 capacity;
    StripRecord *next;  // the group's strips, most recent first
};

struct StripTri {
    RwUInt16 v[3];
};

// Everything one group's stripping holds, so that every path releases it.
struct StripGroupWork {
    StripTri *tris;
    RwInt32 numTris;
    StripBinEntry **entries;
    RwFreeList *entryPool;
    RwFreeList *edgePool;
    StripEdge *edgeList;
    // The edges by the hash of (vertex a, vertex b): searching one chain
    // finds what a walk of the whole list, most recent first, would.
    StripEdge **edgeHash;
    RwUInt32 edgeHashBits;
    StripBins bins;
    StripRecord *strips;
    StripRecord *workA;
    StripRecord *workB;
};

// ---- Strip records (from the pool kept in the mesh module's globals) ----

RwFreeList *stripPool() { return rpMeshModuleGlobals(_rpMeshGenModule)->stripPool; }

StripRecord *stripCreate(RwInt64 capacity) {
    if (capacity > 0x7FFFFFFF) {
        _rpMeshGenNoMemory((RwUInt64)capacity * sizeof(RwUInt16));
        return nullptr;
    }
    StripRecord *strip = (StripRecord *)RwFreeListAlloc(stripPool());
    if (strip == nullptr) return nullptr;
    strip->indices = (RwUInt16 *)RwMalloc((size_t)capacity * sizeof(RwUInt16));
    if (strip->indices == nullptr) {
        _rpMeshGenNoMemory((RwUInt64)capacity * sizeof(RwUInt16));
        RwFreeListFree(stripPool(), strip);
        return nullptr;
    }
    strip->length = 0;
    strip->capacity = (RwInt32)capacity;
    strip->next = nullptr;
    return strip;
}

void stripDestroy(StripRecord *strip) {
    if (strip == nullptr) return;
    if (strip->indices != nullptr) RwFree(strip->indices);
    RwFreeListFree(stripPool(), strip);
}

void stripAppend(StripRecord *strip, RwUInt16 index) { strip->indices[strip->length++] = index; }

void stripListDestroy(StripRecord *list) {
    while (list != nullptr) {
        StripRecord *next = list->next;
        stripDestroy(list);
        list = next;
    }
}

// ---- Bins -----------------------------------------------------------------

void binUnlink(StripBins *bins, StripBinEntry *entry) {
    if (entry->prev != nullptr) {
        entry->prev->next = entry->next;
    } else {
        bins->head[entry->numNeighbours] = entry->next;
    }
    if (entry->next != nullptr) entry->next->prev = entry->prev;
    entry->next = entry->prev = nullptr;
}

void binPush(StripBins *bins, StripBinEntry *entry) {
    StripBinEntry *head = bins->head[entry->numNeighbours];
    entry->prev = nullptr;
    entry->next = head;
    if (head != nullptr) head->prev = entry;
    bins->head[entry->numNeighbours] = entry;
}

// ---- Edges ----------------------------------------------------------------

RwUInt32 edgeKey(const StripGroupWork *work, RwUInt16 a, RwUInt16 b) {
    return (((RwUInt32)a << 16 | b) * 2654435761u) >> (32 - work->edgeHashBits);
}

// Joins triangle `tri`'s edge a-b to the most recent record of a triangle
// that walks it as b-a and has no partner yet, or starts a record of its
// own.
StripEdge *rpTriStripAddEdge(StripGroupWork *work, RwUInt16 a, RwUInt16 b, RwInt32 tri) {
    StripBinEntry **entries = work->entries;
    for (StripEdge *edge = work->edgeHash[edgeKey(work, b, a)]; edge != nullptr; edge = edge->sameKey) {
        if (edge->vert[0] == b && edge->vert[1] == a && edge->live < 2) {
            for (RwInt32 i = 0; i < edge->numTris; ++i) entries[edge->tris[i]]->numNeighbours++;
            entries[tri]->numNeighbours = (RwUInt8)(entries[tri]->numNeighbours + edge->numTris);
            edge->tris[edge->numTris++] = tri;
            edge->live++;
            return edge;
        }
    }
    StripEdge *edge = (StripEdge *)RwFreeListAlloc(work->edgePool);
    if (edge == nullptr) return nullptr;
    edge->vert[0] = a;
    edge->vert[1] = b;
    edge->tris[0] = tri;
    edge->tris[1] = -1;
    edge->numTris = 1;
    edge->live = 1;
    edge->next = work->edgeList;
    work->edgeList = edge;
    StripEdge **chain = &work->edgeHash[edgeKey(work, a, b)];
    edge->sameKey = *chain;
    *chain = edge;
    return edge;
}

// The edge of `entry` joining vertices a and b in either order, or null.
StripEdge *rpTriStripGetTriEdge(const StripBinEntry *entry, RwUInt16 a, RwUInt16 b) {
    for (StripEdge *edge : entry->edges) {
        if ((edge->vert[0] == a && edge->vert[1] == b) ||
            (edge->vert[0] == b && edge->vert[1] == a)) {
            return edge;
        }
    }
    return nullptr;
}

// Puts a triangle into a strip: it leaves its bin, its edges lose a live
// triangle, and each free neighbour moves down one bin.
void rpTriStripMarkTriUsed(StripBinEntry *entry, StripBins *bins, StripBinEntry **entries) {
    entry->used = 1;
    binUnlink(bins, entry);
    for (StripEdge *edge : entry->edges) edge->live--;
    for (StripEdge *edge : entry->edges) {
        for (RwInt32 i = 0; i < edge->numTris; ++i) {
            StripBinEntry *other = entries[edge->tris[i]];
            if (other == entry || other->used) continue;
            binUnlink(bins, other);
            other->numNeighbours--;
            binPush(bins, other);
        }
    }
}

// Extends `strip` (whose last two indices are the ends of `edge`) across
// free neighbours for as long as one is found; returns how many triangles
// it took.
RwInt32 rpTriStripFollow(StripRecord *strip, StripEdge *edge, StripBins *bins,
                         const StripTri *tris, StripBinEntry **entries) {
    RwInt32 taken = 0;
    while (edge != nullptr) {
        StripBinEntry *best = nullptr;
        for (RwInt32 i = 0; i < edge->numTris; ++i) {
            StripBinEntry *candidate = entries[edge->tris[i]];
            if (candidate->used) continue;
            if (best == nullptr || candidate->numNeighbours >= best->numNeighbours) best = candidate;
        }
        if (best == nullptr) break;
        taken++;
        rpTriStripMarkTriUsed(best, bins, entries);

        const RwUInt16 *v = tris[best->triNum].v;
        // A degenerate triangle draws nothing, and its edges (walked both
        // ways, or joining a vertex to itself) give no winding to go on
        // with: the strip ends before it.
        if (v[0] == v[1] || v[1] == v[2] || v[2] == v[0]) break;
        RwUInt16 last = strip->indices[strip->length - 1];
        RwUInt16 beforeLast = strip->indices[strip->length - 2];
        // Three different vertices leave one off the edge.
        RwUInt16 r = 0;
        for (RwUInt16 vertex : {v[0], v[1], v[2]}) {
            if (vertex != last && vertex != beforeLast) r = vertex;
        }
        StripEdge *next = rpTriStripGetTriEdge(best, last, r);
        if (next == nullptr) {
            stripAppend(strip, r);
            break;
        }
        if (next->live != 0) {
            stripAppend(strip, r);
            edge = next;
            continue;
        }
        StripEdge *other = nullptr;
        for (StripEdge *e : best->edges) {
            if (e != edge && e != next) {
                other = e;
                break;
            }
        }
        if (other == nullptr || other->live == 0 || (strip->length & 1) != 0) {
            stripAppend(strip, r);
            break;
        }
        // Turn onto the other edge: repeating the index before last makes a
        // degenerate triangle and keeps the winding.
        stripAppend(strip, beforeLast);
        stripAppend(strip, r);
        edge = other;
    }
    return taken;
}

// ---- One group --------------------------------------------------------------

void binEntryArrayDestroy(StripGroupWork *work) {
    if (work->entryPool != nullptr) RwFreeListDestroy(work->entryPool);
    if (work->edgePool != nullptr) RwFreeListDestroy(work->edgePool);
    if (work->entries != nullptr) RwFree(work->entries);
    if (work->edgeHash != nullptr) RwFree(work->edgeHash);
    work->entryPool = work->edgePool = nullptr;
    work->entries = nullptr;
    work->edgeList = nullptr;
    work->edgeHash = nullptr;
}

void groupWorkRelease(StripGroupWork *work) {
    binEntryArrayDestroy(work);
    stripDestroy(work->workA);
    stripDestroy(work->workB);
    stripListDestroy(work->strips);
    if (work->tris != nullptr) RwFree(work->tris);
    std::memset(work, 0, sizeof *work);
}

// Bin entries and edge records for every triangle of the group.
bool binEntryArrayCreate(StripGroupWork *work) {
    RwInt32 n = work->numTris;
    work->entries = (StripBinEntry **)RwMalloc((size_t)n * sizeof(StripBinEntry *));
    if (work->entries == nullptr) {
        _rpMeshGenNoMemory((RwUInt64)n * sizeof(StripBinEntry *));
        return false;
    }
    // At least two chains for every three edges.
    work->edgeHashBits = 1;
    while (work->edgeHashBits < 30 && ((RwUInt64)1 << work->edgeHashBits) < 2 * (RwUInt64)n) {
        work->edgeHashBits++;
    }
    size_t chains = (size_t)1 << work->edgeHashBits;
    work->edgeHash = (StripEdge **)RwCalloc(chains, sizeof(StripEdge *));
    if (work->edgeHash == nullptr) {
        _rpMeshGenNoMemory((RwUInt64)chains * sizeof(StripEdge *));
        return false;
    }
    work->entryPool = RwFreeListCreate((RwInt32)sizeof(StripBinEntry), n);
    work->edgePool = RwFreeListCreate((RwInt32)sizeof(StripEdge), n / 2 + 1);
    if (work->entryPool == nullptr || work->edgePool == nullptr) return false;
    for (RwInt32 t = 0; t < n; ++t) {
        StripBinEntry *entry = (StripBinEntry *)RwFreeListAlloc(work->entryPool);
        if (entry == nullptr) return false;
        entry->triNum = t;
        entry->numNeighbours = 0;
        entry->used = 0;
        entry->next = entry->prev = nullptr;
        work->entries[t] = entry;
        const RwUInt16 *v = work->tris[t].v;
        for (RwInt32 k = 0; k < 3; ++k) {
            entry->edges[k] = rpTriStripAddEdge(work, v[k], v[(k + 1) % 3], t);
            if (entry->edges[k] == nullptr) return false;
        }
    }
    return true;
}

// The edge to leave the first triangle by (forward) and the rotation that
// puts that edge last: with one free neighbour or none, the edge with the
// most live triangles (ties to e2, then e1); with two or more, an edge
// pair that leaves the third free neighbour for the backward pass.
RwInt32 chooseStartRotation(const StripBinEntry *entry) {
    RwInt32 l0 = entry->edges[0]->live;
    RwInt32 l1 = entry->edges[1]->live;
    RwInt32 l2 = entry->edges[2]->live;
    if (l2 >= 2 && l1 >= 2) return 1;
    if (l0 >= 2 && l2 >= 2) return 2;
    if (l1 >= 2 && l0 >= 2) return 0;
    if (l0 > l1) return l2 < l0 ? 2 : 1;
    return l2 < l1 ? 0 : 1;
}

// One strip from the triangle on top of the lowest non-empty bin; false
// when an allocation fails.
bool stripFromLowestBin(StripGroupWork *work, RwInt32 *processed) {
    StripBins *bins = &work->bins;
    StripRecord *finished = nullptr;
    if (bins->head[0] != nullptr) {
        StripBinEntry *entry = bins->head[0];
        binUnlink(bins, entry);
        entry->used = 1;
        finished = stripCreate(3);
        if (finished == nullptr) return false;
        for (RwUInt16 v : work->tris[entry->triNum].v) stripAppend(finished, v);
        *processed += 1;
    } else {
        StripBinEntry *entry = nullptr;
        for (RwInt32 b = 1; b < 4 && entry == nullptr; ++b) entry = bins->head[b];
        if (entry == nullptr) return false;  // every free triangle sits in a bin
        RwInt32 c = chooseStartRotation(entry);
        StripEdge *forward = entry->edges[(c + 1) % 3];
        StripEdge *backward = entry->edges[c];
        const RwUInt16 *v = work->tris[entry->triNum].v;
        StripRecord *a = work->workA;
        StripRecord *b = work->workB;
        a->length = b->length = 0;
        for (RwInt32 k = 0; k < 3; ++k) stripAppend(a, v[(c + k) % 3]);
        rpTriStripMarkTriUsed(entry, bins, work->entries);
        *processed += 1 + rpTriStripFollow(a, forward, bins, work->tris, work->entries);
        if (backward->live == 0) {
            finished = stripCreate(a->length);
            if (finished == nullptr) return false;
            std::memcpy(finished->indices, a->indices, (size_t)a->length * sizeof(RwUInt16));
            finished->length = a->length;
        } else {
            stripAppend(b, a->indices[1]);
            stripAppend(b, a->indices[0]);
            *processed += rpTriStripFollow(b, backward, bins, work->tris, work->entries);
            // An even count puts the first triangle of A at an even position.
            if ((b->length & 1) != 0) stripAppend(b, b->indices[b->length - 2]);
            finished = stripCreate((RwInt64)a->length + b->length - 2);
            if (finished == nullptr) return false;
            for (RwInt32 i = b->length - 1; i >= 2; --i) stripAppend(finished, b->indices[i]);
            for (RwInt32 i = 0; i < a->length; ++i) stripAppend(finished, a->indices[i]);
        }
    }
    finished->next = work->strips;
    work->strips = finished;
    return true;
}

// Replaces the strip list by one strip holding them all, most recent first,
// each later strip's first real triangle at an even position.
bool rpTriStripJoin(StripRecord **list) {
    RwInt64 capacity = 0;
    for (StripRecord *s = *list; s != nullptr; s = s->next) capacity += s->length + 6;
    StripRecord *joined = stripCreate(capacity);
    if (joined == nullptr) return false;
    StripRecord *strip = *list;
    std::memcpy(joined->indices, strip->indices, (size_t)strip->length * sizeof(RwUInt16));
    joined->length = strip->length;
    for (strip = strip->next; strip != nullptr; strip = strip->next) {
        const RwUInt16 *s = strip->indices;
        stripAppend(joined, joined->indices[joined->length - 1]);
        stripAppend(joined, s[0]);
        stripAppend(joined, s[0]);
        if ((joined->length & 1) == 0) stripAppend(joined, s[0]);
        for (RwInt32 i = 1; i < strip->length; ++i) stripAppend(joined, s[i]);
    }
    stripListDestroy(*list);
    *list = joined;
    return true;
}

// Strips one material group into `mesh` (indices allocated for it).
bool rpTriStripStripTris(RpBuildMeshTriangle *const *sorted, RwInt32 numTris, RpMesh *mesh) {
    StripGroupWork work;
    std::memset(&work, 0, sizeof work);
    work.numTris = numTris;
    work.tris = (StripTri *)RwMalloc((size_t)numTris * sizeof(StripTri));
    if (work.tris == nullptr) {
        _rpMeshGenNoMemory((RwUInt64)numTris * sizeof(StripTri));
        return false;
    }
    for (RwInt32 t = 0; t < numTris; ++t) {
        std::memcpy(work.tris[t].v, sorted[t]->vertIndex, sizeof work.tris[t].v);
    }
    bool ok = binEntryArrayCreate(&work);
    if (ok) {
        for (RwInt32 t = 0; t < numTris; ++t) binPush(&work.bins, work.entries[t]);
        work.workA = stripCreate(2 * (RwInt64)numTris + 2);
        work.workB = stripCreate(2 * (RwInt64)numTris + 2);
        ok = work.workA != nullptr && work.workB != nullptr;
    }
    RwInt32 processed = 0;
    while (ok && processed < numTris) ok = stripFromLowestBin(&work, &processed);
    if (ok) ok = rpTriStripJoin(&work.strips);
    if (ok) {
        mesh->indices = work.strips->indices;
        mesh->numIndices = (RwUInt32)work.strips->length;
        mesh->material = sorted[0]->material;
        // The mesh keeps the joined strip's indices.
        work.strips->indices = nullptr;
    }
    groupWorkRelease(&work);
    return ok;
}

// What the whole generation holds besides the strip pool.
struct StripMeshWork {
    RpBuildMeshTriangle **sorted;
    RwUInt32 *groupStart;  // numGroups + 1 positions in `sorted`
    RpMesh *meshes;        // one per group, their indices allocated separately
    RwUInt32 numGroups;
};

void stripMeshWorkRelease(StripMeshWork *work) {
    if (work->meshes != nullptr) {
        for (RwUInt32 g = 0; g < work->numGroups; ++g) {
            if (work->meshes[g].indices != nullptr) RwFree(work->meshes[g].indices);
        }
        RwFree(work->meshes);
    }
    if (work->groupStart != nullptr) RwFree(work->groupStart);
    if (work->sorted != nullptr) RwFree(work->sorted);
}

}  // namespace

RpMeshHeader *rpTriStripMeshGenerate(RpBuildMesh *buildMesh, RwInt32) {
    RWAPIFUNCTION();
    if (!_rpMeshGenReady(buildMesh)) return nullptr;
    if (buildMesh->numTriangles == 0) return &_rpMeshEmptyHeader;
    StripMeshWork work = {nullptr, nullptr, nullptr, 0};
    RwUInt32 numTris = buildMesh->numTriangles;
    // Work strips hold twice the triangles, in signed 32-bit lengths.
    if (numTris > 0x3FFFFFF0u) {
        _rpMeshGenNoMemory((RwUInt64)numTris * sizeof(RwUInt16) * 2);
        return nullptr;
    }
    work.sorted = _rpMeshGenSortTriangles(buildMesh, &work.numGroups);
    if (work.sorted == nullptr) return nullptr;
    work.groupStart = (RwUInt32 *)RwMalloc(((size_t)work.numGroups + 1) * sizeof(RwUInt32));
    work.meshes = (RpMesh *)RwCalloc(work.numGroups, sizeof(RpMesh));
    if (work.groupStart == nullptr || work.meshes == nullptr) {
        _rpMeshGenNoMemory(((RwUInt64)work.numGroups + 1) * sizeof(RpMesh));
        stripMeshWorkRelease(&work);
        return nullptr;
    }
    RwUInt32 g = 0;
    for (RwUInt32 i = 0; i < numTris; ++i) {
        if (i == 0 || work.sorted[i]->material != work.sorted[i - 1]->material) work.groupStart[g++] = i;
    }
    work.groupStart[work.numGroups] = numTris;

    rpMeshGlobals *globals = rpMeshModuleGlobals(_rpMeshGenModule);
    globals->stripPool = RwFreeListCreate((RwInt32)sizeof(StripRecord), (RwInt32)(numTris / 10 + 5));
    bool ok = globals->stripPool != nullptr;
    RwUInt64 totalIndices = 0;
    for (g = 0; ok && g < work.numGroups; ++g) {
        RwUInt32 first = work.groupStart[g];
        ok = rpTriStripStripTris(&work.sorted[first], (RwInt32)(work.groupStart[g + 1] - first),
                                 &work.meshes[g]);
        if (ok) totalIndices += work.meshes[g].numIndices;
    }
    if (globals->stripPool != nullptr) RwFreeListDestroy(globals->stripPool);
    globals->stripPool = nullptr;

    RpMeshHeader *header = nullptr;
    if (ok && totalIndices <= 0xFFFFFFFFu) {
        RwUInt32 bytes = 0;
        header = _rpMeshHeaderCreate(_rpMeshGenModule, work.numGroups, (RwUInt32)totalIndices,
                                     &bytes);
        if (header == nullptr) _rpMeshGenNoMemory(bytes);
    }
    if (header != nullptr) {
        header->flags = rpMESHHEADERTRISTRIP;
        RpMesh *meshes = rpMeshHeaderGetMeshes(header);
        RwUInt16 *write = _rpMeshHeaderIndices(header);
        for (g = 0; g < work.numGroups; ++g) {
            meshes[g] = work.meshes[g];
            meshes[g].indices = write;
            std::memcpy(write, work.meshes[g].indices, meshes[g].numIndices * sizeof(RwUInt16));
            write += meshes[g].numIndices;
        }
    }
    stripMeshWorkRelease(&work);
    return header;
}
