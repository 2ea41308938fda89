// The picking module: pixels into lines, lines into the atomic met first.
#include "rppick.h"
#include "worldmod.h"

namespace {

// Process-wide: where the module's globals sit and how many instances have
// it open.
struct {
    RwInt32 globalsOffset;
    RwInt32 numInstances;
} pickModule = {-1, 0};

#define PICKCHECKS(failure, isNull)                                  \
    RPCHECKOPEN(pickModule.numInstances, rpPICKMODULEID, failure); \
    RPCHECKNULL(isNull, rpPICKMODULEID, failure)

// a + (b - a) * t, in the engine's order of operations.
RwV3d lerp(const RwV3d *a, const RwV3d *b, RwReal t) {
    RwV3d step;
    RwV3dSub(&step, b, a);
    RwV3dScale(&step, &step, t);
    RwV3d out;
    RwV3dAdd(&out, a, &step);
    return out;
}

// The point of a clip plane's quad (corners as seen through pixels (0, 0),
// (width, 0), (width, height), (0, height)) at (u, v).
RwV3d quadPoint(const RwV3d corners[4], RwReal u, RwReal v) {
    const RwV3d top = lerp(&corners[0], &corners[1], u);
    const RwV3d bottom = lerp(&corners[3], &corners[2], u);
    return lerp(&top, &bottom, v);
}

}  // namespace

void *_rpPickOpen(void *instance, RwInt32 offset, RwInt32) {
    pickModule.globalsOffset = offset;
    pickModule.numInstances++;
    return instance;
}

void *_rpPickClose(void *instance, RwInt32, RwInt32) {
    pickModule.numInstances--;
    return instance;
}

RwInt32 _rpPickGetNumInstances(void) { return pickModule.numInstances; }

void _rpPickDataReset(rpPickData *pickData) {
    pickData->atomic = nullptr;
    pickData->distance = 0.0f;
    pickData->sector = nullptr;
}

RpAtomic *_rwTestAtomicForCloseness(RpIntersection *, RpWorldSector *sector, RpAtomic *atomic,
                                    RwReal distance, void *data) {
    RWAPIFUNCTION();
    RPCHECKNULL(atomic == nullptr || data == nullptr, rpPICKMODULEID, nullptr);
    rpPickData *pick = (rpPickData *)data;
    // The hits of one sector arrive together: once a later sector reports
    // one, the first sector's closest hit stands.
    if (pick->atomic != nullptr && sector != pick->sector) return nullptr;
    if (pick->atomic == nullptr || distance < pick->distance) {
        pick->atomic = atomic;
        pick->distance = distance;
        pick->sector = sector;
    }
    return atomic;
}

RpAtomic *RpWorldPickAtomicOnLine(RpWorld *world, const RwLine *line) {
    RWAPIFUNCTION();
    PICKCHECKS(nullptr, world == nullptr || line == nullptr);
    RpIntersection intersection;
    intersection.type = rpINTERSECTLINE;
    intersection.t.line = *line;
    rpPickData pick;
    _rpPickDataReset(&pick);
    if (RpWorldForAllAtomicIntersections(world, &intersection, _rwTestAtomicForCloseness,
                                         &pick) == nullptr) {
        return nullptr;
    }
    return pick.atomic;
}

RwCamera *RwCameraCalcPixelRay(const RwCamera *camera, RwLine *line, const RwV2d *pixel) {
    RWAPIFUNCTION();
    PICKCHECKS(nullptr, camera == nullptr || line == nullptr || pixel == nullptr);
    const RwRaster *raster = camera->frameBuffer;
    // Without a frame buffer of some size a pixel names no place.
    RPCHECKNULL(raster == nullptr, rpPICKMODULEID, nullptr);
    const RwInt32 width = RwRasterGetWidth(raster), height = RwRasterGetHeight(raster);
    RPCHECKNULL(width <= 0 || height <= 0, rpPICKMODULEID, nullptr);
    const RwReal u = pixel->x / (RwReal)width;
    const RwReal v = pixel->y / (RwReal)height;
    line->start = quadPoint(&camera->frustumCorners[0], u, v);
    line->end = quadPoint(&camera->frustumCorners[4], u, v);
    return (RwCamera *)camera;
}

RpAtomic *RwCameraPickAtomicOnPixel(const RwCamera *camera, const RwV2d *pixel) {
    RWAPIFUNCTION();
    PICKCHECKS(nullptr, camera == nullptr || pixel == nullptr);
    RpWorld *world = RwCameraGetWorld(camera);
    RWASSERT(world != nullptr);
    if (world == nullptr) return nullptr;
    RwLine line;
    if (RwCameraCalcPixelRay(camera, &line, pixel) == nullptr) return nullptr;
    return RpWorldPickAtomicOnLine(world, &line);
}
