// The camera cycle's shared state and fog values.
#include "d3dcamera.h"

#include "d3drenderstate.h"

// Holds the state that the camera functions share, and recomputes the fog values from a camera and
// the cached fog table.
rwD3DCameraExt *curCamExt = nullptr;
RwReal d3dFogPlane = 0.0f;
RwReal d3dFogFarPlane = 1.0f;
RwReal d3dFogScale = 0.0f;
RwUInt32 d3dFogColours[256];
RwCamera *d3dCurCamera = nullptr;
RwBool d3dFlipPending = FALSE;
RwBool d3dSinglePrecision = FALSE;
RwBool d3dMultiplyInstalled = FALSE;
RwUInt32 d3dBackgroundSends = 0;

void rwD3DUpdateDeviceFogTable(RwCamera *camera) {
    RWASSERT(camera);
    if (camera == nullptr) return;
    d3dFogPlane = camera->fogDistance;
    d3dFogFarPlane = camera->farPlane;
    // The planes must differ; fog from 100 to 355 gives a scale of 1.
    d3dFogScale = 255.0f / (d3dFogFarPlane - d3dFogPlane);
    for (RwInt32 i = 0; i < 256; ++i) {
        // A table entry of 55 gives 200 << 24, or 0xC8000000.
        d3dFogColours[i] = (RwUInt32)(255 - d3dRenderStateCache.fogTable[i]) << 24;
    }
}
