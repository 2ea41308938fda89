// The recording device calls.
#include "d3drecord.h"

#include <cstdio>

namespace kztest {

namespace {

// Draws of more vertices or indices are recorded by their counts only.
const RwUInt32 copyLimit = 4096;

}  // namespace

// The device calls are static functions without an object, so they reach the recorder through this
// pointer. The newest living recorder receives the calls, and each one remembers the recorder it
// displaced.
D3DRecorder *D3DRecorder::current_ = nullptr;

// Filled by position, so the order has to match the fields of RwD3DDeviceCalls. The render and
// light setters share a signature, and swapping them would still compile.
const RwD3DDeviceCalls D3DRecorder::table_ = {
    setRenderState, setLightState, setStageState, setTexture, drawPrimitive, drawIndexedPrimitive,
};

D3DRecorder::D3DRecorder(bool keepData, bool forward) : keepData_(keepData), forward_(forward) {
    outer_ = current_;
    // Set before the table is installed, so a call arriving through the table finds a recorder.
    current_ = this;
    previous_ = _rwD3DSetDeviceCalls(&table_);
}

// Undoes the constructor in reverse. Nested recorders have to be destroyed newest first, or
// current_ would end up at the wrong one.
D3DRecorder::~D3DRecorder() {
    _rwD3DSetDeviceCalls(previous_);
    current_ = outer_;
}

// Without keepData_ the call is dropped, and Lines stays empty.
void D3DRecorder::keep(D3DCall &&call) {
    if (keepData_) calls_.push_back(std::move(call));
}

std::vector<std::string> D3DRecorder::Lines() const {
    std::vector<std::string> lines;
    for (const D3DCall &call : calls_) lines.push_back(Describe(call));
    return lines;
}

// The call is recorded before it is forwarded, so it is logged whatever the device answers.
// Without forwarding the caller gets result_.
RwInt32 D3DRecorder::setRenderState(IDirect3DDevice3 *device, RwUInt32 state, RwUInt32 value) {
    current_->keep({D3DCall::RenderState, device, state, value, 0, nullptr, {}, {}});
    if (current_->forward_) return current_->previous_->setRenderState(device, state, value);
    return current_->result_;
}

RwInt32 D3DRecorder::setLightState(IDirect3DDevice3 *device, RwUInt32 state, RwUInt32 value) {
    current_->keep({D3DCall::LightState, device, state, value, 0, nullptr, {}, {}});
    if (current_->forward_) return current_->previous_->setLightState(device, state, value);
    return current_->result_;
}

// The stage goes into the upper half of the recorded state: stage 1 with state 5 is kept as 65536
// + 5 = 65541. Forwarding passes the two separately and unchanged.
RwInt32 D3DRecorder::setStageState(IDirect3DDevice3 *device, RwUInt32 stage, RwUInt32 state,
                                   RwUInt32 value) {
    // Only stage 0 is ever used; a stray stage shows as a state above 0xFFFF.
    current_->keep({D3DCall::StageState, device, state | stage << 16, value, 0, nullptr, {}, {}});
    if (current_->forward_) {
        return current_->previous_->setTextureStageState(device, stage, state, value);
    }
    return current_->result_;
}

RwInt32 D3DRecorder::setTexture(IDirect3DDevice3 *device, RwUInt32 stage,
                                IDirect3DTexture2 *texture) {
    // The stage sits in the state field; Describe doesn't print it, so a test that cares has to
    // read the call itself.
    current_->keep({D3DCall::Texture, device, stage, 0, 0, texture, {}, {}});
    if (current_->forward_) return current_->previous_->setTexture(device, stage, texture);
    return current_->result_;
}

RwInt32 D3DRecorder::drawPrimitive(IDirect3DDevice3 *device, RwUInt32 primType,
                                   const RwIm2DVertex *vertices, RwUInt32 numVertices) {
    D3DRecorder &r = *current_;
    // Counted even when no data is kept.
    ++r.draws_;
    if (r.keepData_) {
        D3DCall call{D3DCall::Draw, device, primType, numVertices, 0, nullptr, {}, {}};
        // The vertices are copied because the caller may reuse its buffer after the draw. 4096
        // vertices are still copied; 4097 leave the list empty, while value holds the count.
        if (numVertices <= copyLimit) call.vertices.assign(vertices, vertices + numVertices);
        r.calls_.push_back(std::move(call));
    }
    if (r.forward_) return r.previous_->drawPrimitive(device, primType, vertices, numVertices);
    return r.result_;
}

RwInt32 D3DRecorder::drawIndexedPrimitive(IDirect3DDevice3 *device, RwUInt32 primType,
                                          const RwIm2DVertex *vertices, RwUInt32 numVertices,
                                          const RwUInt16 *indices, RwUInt32 numIndices) {
    D3DRecorder &r = *current_;
    ++r.draws_;
    if (r.keepData_) {
        D3DCall call{D3DCall::DrawIndexed, device, primType, numVertices, numIndices,
                     nullptr, {}, {}};
        // Both counts have to fit, or neither array is copied: 4 vertices with 5000 indices leave
        // both lists empty, with the counts still recorded.
        if (numVertices <= copyLimit && numIndices <= copyLimit) {
            call.vertices.assign(vertices, vertices + numVertices);
            call.indices.assign(indices, indices + numIndices);
        }
        r.calls_.push_back(std::move(call));
    }
    if (r.forward_) {
        return r.previous_->drawIndexedPrimitive(device, primType, vertices, numVertices, indices,
                                                 numIndices);
    }
    return r.result_;
}

// Gives one line per call, with numbers in decimal: an indexed draw of type 4 with 8 vertices and
// 36 indices reads "DIP 4 8 36". Vertex and index contents are not shown, so draws that differ
// only there give equal lines.
std::string Describe(const D3DCall &call) {
    // The longest line, DIP with three ten-digit numbers, takes 36 characters and the terminator.
    // The buffer has no initial value, so each kind needs a case that fills it.
    char text[96];
    switch (call.kind) {
    case D3DCall::RenderState:
        std::snprintf(text, sizeof text, "RS %u %u", (unsigned)call.state, (unsigned)call.value);
        break;
    case D3DCall::LightState:
        std::snprintf(text, sizeof text, "LS %u %u", (unsigned)call.state, (unsigned)call.value);
        break;
    case D3DCall::StageState:
        std::snprintf(text, sizeof text, "TSS %u %u", (unsigned)call.state, (unsigned)call.value);
        break;
    case D3DCall::Texture:
        // Only presence is told, so binding two different textures gives the same line.
        std::snprintf(text, sizeof text, "TEX %s", call.texture != nullptr ? "set" : "null");
        break;
    case D3DCall::Draw:
        std::snprintf(text, sizeof text, "DP %u %u", (unsigned)call.state, (unsigned)call.value);
        break;
    case D3DCall::DrawIndexed:
        std::snprintf(text, sizeof text, "DIP %u %u %u", (unsigned)call.state,
                      (unsigned)call.value, (unsigned)call.numIndices);
        break;
    }
    return text;
}

}  // namespace kztest
