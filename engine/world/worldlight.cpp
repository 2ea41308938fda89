// Lighting of atomics and world sectors: which lights reach the pipelines'
// apply-light stage, in which order and how often. The current world's
// global lights come first, then the local lights tied to the sectors
// concerned; a local light reaching an atomic through several sectors is
// applied to it once.
#include "worldobj.h"

namespace {

// What lighting one atomic carries to the per-light callbacks.
struct AtomicLighting {
    void *record;  // the atomic pipeline's execution record
    RpLightApplyFn applyLight;
    const RwSurfaceProperties *surfaceProps;  // of the atomic's geometry
    RwMatrix inverseMatrix;  // of the atomic frame's LTM
    RwReal inverseScale;     // length of the inverse matrix's at vector
};

// The same for one world sector.
struct SectorLighting {
    RwResEntry *entry;
    RpLightApplyFn applyLight;
    const RwSurfaceProperties *surfaceProps;  // of the current world
};

// The pipelines' apply-light stage has the shape of a light's own apply
// function; the pipeline record keeps it in its generic slot.
RpLightApplyFn applyLightFn(RwPipeApplyLightFn applyLight) {
    return reinterpret_cast<RpLightApplyFn>(reinterpret_cast<void (*)(void)>(applyLight));
}

RpLight *_atomicDoApplyLight(RpLight *light, void *data) {
    const AtomicLighting *lighting = (const AtomicLighting *)data;
    if ((light->object.object.flags & rpLIGHTLIGHTATOMICS) != 0) {
        lighting->applyLight(lighting->record, light, &lighting->inverseMatrix,
                             lighting->inverseScale, lighting->surfaceProps);
    }
    return light;
}

RpLight *_atomicDoApplyLightFrame(RpLight *light, void *data) {
    const RwUInt16 lightFrame = RWSRCGLOBAL(lightFrame);
    if (light->lightFrame != lightFrame) {
        _atomicDoApplyLight(light, data);
        light->lightFrame = lightFrame;
    }
    return light;
}

RpLight *_sectorDoApplyLight(RpLight *light, void *data) {
    const SectorLighting *lighting = (const SectorLighting *)data;
    if ((light->object.object.flags & rpLIGHTLIGHTWORLD) != 0) {
        lighting->applyLight(lighting->entry, light, nullptr, 1.0f, lighting->surfaceProps);
    }
    return light;
}

}  // namespace

void _rpAtomicLight(void *data, RwPipeApplyLightFn applyLight) {
    if (RWSRCGLOBAL(curWorld) == nullptr) return;
    RpAtomic *atomic = ((RpAtomicPipeRecord *)data)->atomic;
    RpGeometry *geometry = atomic->geometry;
    if (geometry == nullptr || (geometry->object.flags & rpGEOMETRYLIGHT) == 0) return;
    RwFrame *frame = (RwFrame *)atomic->object.object.parent;
    if (frame == nullptr) return;

    AtomicLighting lighting;
    lighting.record = data;
    lighting.applyLight = applyLightFn(applyLight);
    lighting.surfaceProps = &geometry->surfaceProps;
    RwMatrixInvert(&lighting.inverseMatrix, RwFrameGetLTM(frame));
    const RwReal atLengthSquared =
        RwV3dDotProduct(&lighting.inverseMatrix.at, &lighting.inverseMatrix.at);
    lighting.inverseScale = _rwRSqrt(&atLengthSquared);

    RWSRCGLOBAL(lightFrame) = (RwUInt16)(RWSRCGLOBAL(lightFrame) + 1);
    rpWorldForAllGlobalLights(_atomicDoApplyLight, &lighting);
    RwLLLink *cur = rwLinkListGetFirstLLLink(&atomic->sectorTies);
    while (cur != rwLinkListGetTerminator(&atomic->sectorTies)) {
        RpWorldSector *sector = rwLLLinkGetData(cur, RpTie, lAtomic)->worldSector;
        rpWorldSectorForAllLocalLights(sector, _atomicDoApplyLightFrame, &lighting);
        cur = cur->next;
    }
}

void _rpWorldSectorLight(void *data, RwPipeApplyLightFn applyLight) {
    // Outside a camera update there is no world whose lights apply.
    RpWorld *world = (RpWorld *)RWSRCGLOBAL(curWorld);
    if (world == nullptr) return;
    RwResEntry *entry = (RwResEntry *)data;
    SectorLighting lighting = {entry, applyLightFn(applyLight), &world->surfaceProps};
    rpWorldForAllGlobalLights(_sectorDoApplyLight, &lighting);
    rpWorldSectorForAllLocalLights((RpWorldSector *)entry->owner, _sectorDoApplyLight, &lighting);
}

RwBool rpWorldForAllGlobalLights(RpLightCallBack callback, void *data) {
    RpWorld *world = (RpWorld *)RWSRCGLOBAL(curWorld);
    if (world == nullptr) return TRUE;
    _rpWorldForAllListedLights(&world->directionalLightList, callback, data);
    return TRUE;
}

RpWorldSector *rpWorldSectorForAllLocalLights(RpWorldSector *sector, RpLightCallBack callback,
                                              void *data) {
    RwLinkList *ties = &sector->lightsInWorldSector;
    RwLLLink *cur = rwLinkListGetFirstLLLink(ties);
    while (cur != rwLinkListGetTerminator(ties)) {
        RwLLLink *next = cur->next;
        RpLight *light = rwLLLinkGetData(cur, RpLightTie, lWorldSector)->light;
        if (light != nullptr && callback(light, data) == nullptr) break;
        cur = next;
    }
    return sector;
}
