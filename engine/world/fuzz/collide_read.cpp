// Collision queries over a world and a model read from arbitrary bytes: the
// first world chunk and the first clump chunk of the input are read (on a
// memory block and on a file), then lines, spheres and boxes across the
// world's box go through the world's stored collision trees and its
// sectors, and lines and spheres through each atomic of the model. Every
// query must end, and every polygon or triangle reported must be one the
// sector or geometry has.
#include <cstddef>
#include <cstdint>

#include "fuzzstream.h"
#include "rpclump.h"
#include "rpcollision.h"
#include "rpworld.h"
#include "rpworldstream.h"
#include "worldfuzz.h"

namespace {

RwBool attachNothing(void) { return TRUE; }
void setupNothing(RwRenderPipeline *) {}
void setupNoLight(RpLight *) {}
const RpWorldPipeInterface quietPipes = {attachNothing, setupNothing, setupNothing, setupNoLight, nullptr};

bool engineUp() {
    static RwEngineOpenParams params = {nullptr};
    if (!RwEngineInit(nullptr)) return false;
    RwDebugSetHandler(worldfuzz::quietDebugHandler);
    if (!RpWorldPluginAttach() || !RwEngineOpen(&params) || !RwEngineStart()) return false;
    RwTextureSetReadCallBack(worldfuzz::readFuzzTexture);
    kzfuzz::ServeInputFile();
    return true;
}

RpCollisionTriangle *checkPolygon(RpIntersection *, RpWorldSector *sector,
                                  RpCollisionTriangle *triangle, RwReal, void *) {
    worldfuzz::require(triangle->index >= 0 && triangle->index < sector->numPolygons);
    return triangle;
}

RpWorldSector *countSector(RpIntersection *, RpWorldSector *sector, void *data) {
    ++*(long *)data;
    return sector;
}

RpCollisionTriangle *checkTriangle(RpIntersection *, RpCollisionTriangle *triangle, RwReal,
                                   void *data) {
    const RpGeometry *geometry = (const RpGeometry *)data;
    worldfuzz::require(triangle->index >= 0 && triangle->index < geometry->numTriangles);
    return triangle;
}

// Lines along the box's diagonals and axes, a sphere at its centre and the
// box itself.
void queryWorld(RpWorld *world) {
    const RwBBox box = *RpWorldGetBBox(world);
    const RwV3d centre = {(box.inf.x + box.sup.x) / 2, (box.inf.y + box.sup.y) / 2,
                          (box.inf.z + box.sup.z) / 2};
    RpIntersection queries[5];
    queries[0].type = rpINTERSECTLINE;
    queries[0].t.line = {box.inf, box.sup};
    queries[1].type = rpINTERSECTLINE;
    queries[1].t.line = {{box.sup.x, box.inf.y, box.sup.z}, {box.inf.x, box.sup.y, box.inf.z}};
    queries[2].type = rpINTERSECTLINE;
    queries[2].t.line = {{centre.x, box.sup.y, centre.z}, {centre.x, box.inf.y, centre.z}};
    queries[3].type = rpINTERSECTSPHERE;
    queries[3].t.sphere = {centre, (box.sup.x - box.inf.x) / 4};
    queries[4].type = rpINTERSECTBOX;
    queries[4].t.box = box;
    for (RpIntersection &query : queries) {
        RpWorldForAllIntersections(world, &query, checkPolygon, nullptr);
        long sectors = 0;
        if (query.type != rpINTERSECTBOX) {
            RpWorldForAllWorldSectorIntersections(world, &query, countSector, &sectors);
        }
    }
}

RpAtomic *queryAtomic(RpAtomic *atomic, void *) {
    RpGeometry *geometry = RpAtomicGetGeometry(atomic);
    const RwSphere *sphere = RpAtomicGetBoundingSphere(atomic);
    if (geometry == nullptr || sphere == nullptr) return atomic;
    const RwV3d c = sphere->center;
    const RwReal r = sphere->radius;
    RpIntersection queries[3];
    queries[0].type = rpINTERSECTLINE;
    queries[0].t.line = {{c.x - r, c.y - r, c.z - r}, {c.x + r, c.y + r, c.z + r}};
    queries[1].type = rpINTERSECTLINE;
    queries[1].t.line = {{c.x, c.y + r, c.z}, {c.x, c.y - r, c.z}};
    queries[2].type = rpINTERSECTSPHERE;
    queries[2].t.sphere = {c, r / 2};
    for (RpIntersection &query : queries) {
        RpAtomicForAllIntersections(atomic, &query, checkTriangle, geometry);
    }
    return atomic;
}

void readAndQuery(RwStream *stream) {
    if (RwStreamFindChunk(stream, rwCHUNK_WORLD, nullptr, nullptr)) {
        RpWorld *world = RpWorldStreamRead(stream);
        if (world != nullptr) {
            queryWorld(world);
            RpWorldDestroy(world);
        }
    }
    if (RwStreamFindChunk(stream, rwCHUNK_CLUMP, nullptr, nullptr)) {
        RpClump *clump = RpClumpStreamRead(stream);
        if (clump != nullptr) {
            RpClumpForAllAtomics(clump, queryAtomic, nullptr);
            RpClumpDestroy(clump);
        }
    }
}

}  // namespace

const RpWorldPipeInterface *rpGetWorldPipeInterface(void) { return &quietPipes; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const bool up = engineUp();
    if (up) kzfuzz::ReadThroughEachKind(data, size, readAndQuery);
    return 0;
}
