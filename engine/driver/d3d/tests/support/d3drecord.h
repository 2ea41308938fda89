// A recorder bound as the driver's device calls: every call the portable
// driver makes to a Direct3D device is kept in order, with copies of the
// vertices and indices of draws (counts only for draws too large to copy),
// and can be read back as short lines for golden lists.
#pragma once

#include <string>
#include <vector>

#include "d3drenderstate.h"

namespace kztest {

struct D3DCall {
    enum Kind { RenderState, LightState, StageState, Texture, Draw, DrawIndexed };
    Kind kind;
    IDirect3DDevice3 *device;
    RwUInt32 state;  // render, light or stage state; the primitive type of a draw
    RwUInt32 value;  // the value; the vertex count of a draw
    RwUInt32 numIndices;
    IDirect3DTexture2 *texture;
    std::vector<RwIm2DVertex> vertices;
    std::vector<RwUInt16> indices;
};

// "RS state value", "LS state value", "TSS state value" (stage 0), "TEX
// null" or "TEX set", "DP type numVertices", "DIP type numVertices
// numIndices".
std::string Describe(const D3DCall &call);

// Installs itself as the driver's device calls for its lifetime (the
// previous calls come back at destruction). Without `keepData` it only
// counts the draws. With `forward` every call also
// goes on to the previous calls (a real device), whose result it returns.
class D3DRecorder {
public:
    explicit D3DRecorder(bool keepData = true, bool forward = false);
    ~D3DRecorder();
    D3DRecorder(const D3DRecorder &) = delete;
    D3DRecorder &operator=(const D3DRecorder &) = delete;

    const std::vector<D3DCall> &Calls() const { return calls_; }
    void Clear() { calls_.clear(); draws_ = 0; }
    // Every call described, one per entry.
    std::vector<std::string> Lines() const;
    // Draw calls (recorded or not) since the last clear.
    long Draws() const { return draws_; }
    // The result every call returns (0: success).
    void FailWith(RwInt32 result) { result_ = result; }

private:
    void keep(D3DCall &&call);  // when keeping data
    static D3DRecorder *current_;
    static RwInt32 setRenderState(IDirect3DDevice3 *, RwUInt32, RwUInt32);
    static RwInt32 setLightState(IDirect3DDevice3 *, RwUInt32, RwUInt32);
    static RwInt32 setStageState(IDirect3DDevice3 *, RwUInt32, RwUInt32, RwUInt32);
    static RwInt32 setTexture(IDirect3DDevice3 *, RwUInt32, IDirect3DTexture2 *);
    static RwInt32 drawPrimitive(IDirect3DDevice3 *, RwUInt32, const RwIm2DVertex *, RwUInt32);
    static RwInt32 drawIndexedPrimitive(IDirect3DDevice3 *, RwUInt32, const RwIm2DVertex *,
                                        RwUInt32, const RwUInt16 *, RwUInt32);
    static const RwD3DDeviceCalls table_;

    std::vector<D3DCall> calls_;
    const RwD3DDeviceCalls *previous_;
    D3DRecorder *outer_;
    bool keepData_;
    bool forward_;
    long draws_ = 0;
    RwInt32 result_ = 0;
};

}  // namespace kztest
