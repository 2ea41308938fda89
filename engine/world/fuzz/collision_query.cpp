// Fuzz target of the collision tree walks: the input gives a sector's
// vertices and polygons, either a raw 128-node tree or one the builder
// makes, and a list of line, sphere and box queries. Every walk must end,
// and over a built tree each query must meet exactly the polygons that a
// test of every polygon meets.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "collwalk.h"
#include "rpcollbuild.h"
#include "rpworldpipe.h"

namespace {

// Decodes the input through one Reader in a fixed order: three setup bytes, the vertices, the
// polygons, a raw tree if one is asked for, then queries until the bytes run out. A Query is both
// request and result: the walks hand it as `work` to recordNode, which appends the polygons that
// pass its own test. Calling recordNode directly over the whole sector gives the reference list
// for a built tree. The engine starts once, on the first input, and stays up for later ones.
void quietDebugHandler(RwDebugType, const RwChar *) {}

// World pipelines that do nothing: the sector code links their set-up.
RwBool attachNothing(void) { return TRUE; }
void setupNothing(RwRenderPipeline *) {}
void setupNoLight(RpLight *) {}
const RpWorldPipeInterface quietPipes = {attachNothing, setupNothing, setupNothing, setupNoLight, nullptr};

void engineDown() {
    RwEngineStop();
    RwEngineClose();
    RwEngineShutdown();
}

bool engineUp() {
    static const bool up = [] {
        if (!RwEngineInit(nullptr)) return false;
        RwDebugSetHandler(quietDebugHandler);
        RwEngineOpenParams params = {nullptr};
        if (!RwEngineOpen(&params) || !RwEngineStart()) return false;
        std::atexit(engineDown);
        return true;
    }();
    return up;
}

struct Reader {
    const uint8_t *data;
    size_t size;
    size_t at;
    // Past the end this gives zeros, so a short input still fills every array, and only the query
    // loop has to ask more().
    uint8_t next() { return at < size ? data[at++] : 0; }
    bool more() const { return at < size; }
};

struct Query {
    RwInt32 type;
    RwV3d a, b;
    RwReal radius;
    std::vector<RwInt32> hits;
};

// `p` indexes the polygons unchecked, relying on the walk to pass only ranges inside the sector,
// even from a raw tree. Returning true every time lets the walk run to its end.
bool recordNode(void *work, RpWorldSector *sector, RwInt32 first, RwInt32 count) {
    Query *query = (Query *)work;
    for (RwInt32 p = first; p < first + count; ++p) {
        const RpPolygon &polygon = sector->polygons[p];
        const RwV3d *v = sector->vertices;
        bool hit = false;
        if (polygon.vertIndex[0] >= sector->numVertices ||
            polygon.vertIndex[1] >= sector->numVertices ||
            polygon.vertIndex[2] >= sector->numVertices) {
            continue;
        }
        const RwV3d &p0 = v[polygon.vertIndex[0]], &p1 = v[polygon.vertIndex[1]],
                    &p2 = v[polygon.vertIndex[2]];
        if (query->type == rpINTERSECTBOX) {
            const RwBBox box{query->b, query->a};
            hit = _rpPolygonBoxCollision(&box, &p0, &p1, &p2) != FALSE;
        } else {
            const RwSphere sphere{query->a, query->radius};
            RwV3d normal;
            RwReal distance;
            hit = _rpPolygonSphereCollision(&sphere, &normal, &p0, &p1, &p2, &distance) != FALSE;
        }
        if (hit) query->hits.push_back(p);
    }
    return true;
}

}  // namespace

const RpWorldPipeInterface *rpGetWorldPipeInterface(void) { return &quietPipes; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (!engineUp()) std::abort();
    Reader in{data, size, 0};
    // Bytes 1, 70, 255 ask for a built tree, 1 + 70 % 64 = 7 polygons and 3 + 255 % 253 = 5
    // vertices. The ceiling of 255 vertices lets a one-byte corner index reach any of them.
    const bool built = (in.next() & 1) != 0;
    const RwInt32 numPolygons = 1 + in.next() % 64;
    const RwInt32 numVertices = 3 + in.next() % 253;
    std::vector<RwV3d> vertices((size_t)numVertices);
    for (RwV3d &v : vertices) {
        v.x = 1.0f + in.next() / 16.0f;
        v.y = 1.0f + in.next() / 16.0f;
        v.z = 1.0f + in.next() / 16.0f;
    }
    std::vector<RpPolygon> polygons((size_t)numPolygons);
    for (RpPolygon &p : polygons) {
        p.matIndex = 0;
        for (RwUInt8 &corner : p.vertIndex) corner = (RwUInt8)(in.next() % numVertices);
    }
    RpWorldSector sector;
    std::memset(&sector, 0, sizeof(sector));
    sector.type = rpWORLDSECTORTYPE;
    sector.numVertices = (RwUInt16)numVertices;
    sector.numPolygons = (RwUInt16)numPolygons;
    sector.vertices = vertices.data();
    sector.polygons = polygons.data();
    if (built) {
        if (RpCollisionWorldSectorBuild(&sector) == nullptr) std::abort();
    } else {
        // Taken from RwMalloc because the RwFree at the end releases this tree and a built one
        // alike.
        sector.colSectorRoot = (RwUInt8 *)RwMalloc(rpCOLLTREEMAXNODES * 3);
        for (int i = 0; i < rpCOLLTREEMAXNODES * 3; ++i) sector.colSectorRoot[i] = in.next();
    }

    while (in.more()) {
        Query query;
        const uint8_t kind = in.next() % 2;
        // Braces evaluate left to right, so the byte order is fixed. Kind 1 followed by 24, 24,
        // 24, 48, 0, 0 gives p = (2, 2, 2), q = (4, 0, 0) and radius 1, so the sphere's box runs
        // from 1 to 3 on each axis.
        RwV3d p{in.next() / 12.0f, in.next() / 12.0f, in.next() / 12.0f};
        RwV3d q{in.next() / 12.0f, in.next() / 12.0f, in.next() / 12.0f};
        if (kind == 0) {
            query.type = rpINTERSECTBOX;
            query.a = RwV3d{std::max(p.x, q.x), std::max(p.y, q.y), std::max(p.z, q.z)};
            query.b = RwV3d{std::min(p.x, q.x), std::min(p.y, q.y), std::min(p.z, q.z)};
            const RwBBox box{query.a, query.b};
            _rpCollTreeForAllBoxNodes(&sector, &box, recordNode, &query);
        } else {
            query.type = rpINTERSECTSPHERE;
            query.a = p;
            query.radius = q.x / 4.0f;
            const RwReal r = query.radius;
            const RwBBox box{{p.x + r, p.y + r, p.z + r}, {p.x - r, p.y - r, p.z - r}};
            _rpCollTreeForAllBoxNodes(&sector, &box, recordNode, &query);
        }
        // A line through the same points: the walk must end; its hits need
        // no comparison.
        Query line;
        line.type = rpINTERSECTSPHERE;
        line.a = p;
        line.radius = 0.5f;
        const RwLine segment{p, q};
        _rpCollTreeForAllLineNodes(&sector, &segment, recordNode, &line);
        // A raw tree may list a polygon twice or not at all, so only a built one is held to the
        // full list.
        if (!built) continue;
        // Every polygon once, in index order: the tree holds each once.
        Query all = query;
        all.hits.clear();
        recordNode(&all, &sector, 0, numPolygons);
        // Hits arrive in node order; sorting without removing duplicates makes a polygon reported
        // twice fail the comparison just as a missing one does.
        std::vector<RwInt32> found = query.hits;
        std::sort(found.begin(), found.end());
        if (found != all.hits) std::abort();
    }
    RwFree(sector.colSectorRoot);
    return 0;
}
