// Without Windows there is no Direct3D device: every call does nothing and
// succeeds. The tests bind their recorder instead.
#include "d3drenderstate.h"

namespace {

RwInt32 setState(IDirect3DDevice3 *, RwUInt32, RwUInt32) { return 0; }
RwInt32 setStageState(IDirect3DDevice3 *, RwUInt32, RwUInt32, RwUInt32) { return 0; }
RwInt32 setTexture(IDirect3DDevice3 *, RwUInt32, IDirect3DTexture2 *) { return 0; }
RwInt32 drawPrimitive(IDirect3DDevice3 *, RwUInt32, const RwIm2DVertex *, RwUInt32) { return 0; }
RwInt32 drawIndexedPrimitive(IDirect3DDevice3 *, RwUInt32, const RwIm2DVertex *, RwUInt32,
                             const RwUInt16 *, RwUInt32) {
    return 0;
}

}  // namespace

const RwD3DDeviceCalls _rwD3DPlatformDeviceCalls = {
    setState, setState, setStageState, setTexture, drawPrimitive, drawIndexedPrimitive,
};
