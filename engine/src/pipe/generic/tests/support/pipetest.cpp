/*
 * Puts recording functions into the engine's device slots, sets up a camera whose view passes
 * points through unchanged, and checks what the pipe then draws. PipeTest and ClipRunner share the
 * helpers here: points become immediate-mode vertices, the transform and render calls run the
 * pipe, and its output lands in the static lists of RecordingDevice, which CheckRecordedDraws
 * compares with the limits in _rwPipeState. The lists belong to the class and not to an object, so
 * they must be cleared between cases.
 */
#include "pipetest.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace kztest {

std::vector<RecordedDraw> RecordingDevice::draws;
std::vector<std::pair<RwInt32, void *>> RecordingDevice::states;

namespace {

// The driver's own state function, kept at file level because recordState is a plain function in a
// device slot and has no object to ask. It is null while no RecordingDevice is alive.
RwRenderStateSetFunction forwardSet = nullptr;

RwBool recordIndexed(RwInt32 primType, RwIm2DVertex *vertices, RwInt32 numVertices,
                     RwUInt16 *indices, RwInt32 numIndices) {
    RecordedDraw draw;
    draw.primType = primType;
    // Vertices and indices are copied, so a record stays valid whatever the caller does with its
    // buffers after the call.
    draw.vertices.assign(vertices, vertices + numVertices);
    draw.indices.assign(indices, indices + numIndices);
    RecordingDevice::draws.push_back(draw);
    return TRUE;
}

RwBool recordState(RwInt32 state, void *value) {
    RecordingDevice::states.emplace_back(state, value);
    return forwardSet != nullptr ? forwardSet(state, value) : TRUE;
}

}  // namespace

RecordingDevice::RecordingDevice() {
    RwDevice &device = RWSRCGLOBAL(device);
    savedIndexed_ = device.fpIm2DRenderIndexedPrimitive;
    savedSet_ = device.fpRenderStateSet;
    // Set before recordState goes into the slot, so that a state set from then on reaches the
    // driver.
    forwardSet = savedSet_;
    device.fpIm2DRenderIndexedPrimitive = recordIndexed;
    device.fpRenderStateSet = recordState;
    Clear();
}

RecordingDevice::~RecordingDevice() {
    RwDevice &device = RWSRCGLOBAL(device);
    device.fpIm2DRenderIndexedPrimitive = savedIndexed_;
    device.fpRenderStateSet = savedSet_;
    forwardSet = nullptr;
}

void RecordingDevice::Clear() {
    draws.clear();
    states.clear();
}

// Expands the indices into separate corner lists. Only draws of exactly this type count, and any
// type other than the line list is cut into threes. Indices left over at the end are dropped:
// seven indices give two triangles. Indices are not range-checked here, which CheckRecordedDraws
// does.
std::vector<std::vector<RwIm2DVertex>> RecordingDevice::Primitives(RwInt32 primType) {
    const size_t corners = primType == rwIMPRIMLINELIST ? 2 : 3;
    std::vector<std::vector<RwIm2DVertex>> out;
    for (const RecordedDraw &draw : draws) {
        if (draw.primType != primType) continue;
        for (size_t i = 0; i + corners <= draw.indices.size(); i += corners) {
            std::vector<RwIm2DVertex> primitive;
            for (size_t k = 0; k < corners; k++) primitive.push_back(draw.vertices[draw.indices[i + k]]);
            out.push_back(primitive);
        }
    }
    return out;
}

namespace {

// A camera on a new frame whose raster is the rectangle (Left, Top,
// Width, Height) of a larger one.
RwCamera *makeCamera(RwFrame **frame, RwRaster **parent, RwRaster **raster) {
    *frame = RwFrameCreate();
    *parent = RwRasterCreate(PipeTestSizes::ParentWidth, PipeTestSizes::ParentHeight, 0,
                             rwRASTERTYPECAMERA);
    *raster = RwRasterCreate(0, 0, 0, rwRASTERTYPECAMERA);
    RwRect rect = {PipeTestSizes::Left, PipeTestSizes::Top, PipeTestSizes::Width,
                   PipeTestSizes::Height};
    // On failure the objects already made stay in the caller's pointers, and destroyCamera
    // releases those that are not null.
    if (*frame == nullptr || *parent == nullptr || *raster == nullptr ||
        RwRasterSubRaster(*raster, *parent, &rect) == nullptr) {
        return nullptr;
    }
    RwCamera *camera = RwCameraCreate();
    if (camera == nullptr) return nullptr;
    RwCameraSetFrame(camera, *frame);
    RwCameraSetRaster(camera, *raster);
    return camera;
}

// Takes things down in reverse order of dependence: the camera before the raster and frame it
// uses, the sub-raster before its parent. Each pointer may be null, as after a makeCamera that
// failed halfway.
void destroyCamera(RwFrame *frame, RwRaster *parent, RwRaster *raster, RwCamera *camera) {
    if (camera != nullptr) RwCameraDestroy(camera);
    if (raster != nullptr) RwRasterDestroy(raster);
    if (parent != nullptr) RwRasterDestroy(parent);
    if (frame != nullptr) RwFrameDestroy(frame);
}

// Begins the camera's update with the projection and planes, its view the
// identity so that vertices are camera-space points.
bool beginIdentityUpdate(RwCamera *camera, RwInt32 projection, RwReal nearPlane,
                         RwReal farPlane, RwReal fogDistance) {
    if (RwCameraGetCurrentCamera() != nullptr) RwCameraEndUpdate(RwCameraGetCurrentCamera());
    RwCameraSetProjection(camera, projection);
    RwCameraSetFarClipPlane(camera, farPlane);
    RwCameraSetNearClipPlane(camera, nearPlane);
    RwCameraSetFogDistance(camera, fogDistance);
    if (RwCameraBeginUpdate(camera) != camera) return false;
    // The terms a coordinate does not take are -0.0, so that a point's
    // signed zeros come through the transform as they are.
    RwMatrix &view = camera->viewMatrix;
    // Written after the update has begun, to replace the view matrix the camera has by then.
    // Adding +0.0 to -0.0 gives +0.0, while adding -0.0 keeps the sign, and the clip codes depend
    // on that sign.
    view.right = {1.0f, -0.0f, -0.0f};
    view.up = {-0.0f, 1.0f, -0.0f};
    view.at = {-0.0f, -0.0f, 1.0f};
    view.pos = {-0.0f, -0.0f, -0.0f};
    return true;
}

std::vector<RwIm3DVertex> im3DVertices(const std::vector<PipePoint> &points) {
    std::vector<RwIm3DVertex> vertices(points.size(), RwIm3DVertex{});
    for (size_t i = 0; i < points.size(); i++) {
        RwIm3DVertex &v = vertices[i];
        v.objVertex = {points[i].x, points[i].y, points[i].z};
        v.u = points[i].u;
        v.v = points[i].v;
        const RwUInt32 c = points[i].colour;
        // Splits 0xAARRGGBB into red, green, blue, alpha: 0xFF102030 becomes 0x10, 0x20, 0x30,
        // 0xFF.
        v.color = {(RwUInt8)(c >> 16), (RwUInt8)(c >> 8), (RwUInt8)c, (RwUInt8)(c >> 24)};
    }
    return vertices;
}

}  // namespace

void PipeTest::SetUp() {
    EngineTest::SetUp();
    camera_ = makeCamera(&frame_, &parent_, &raster_);
    ASSERT_NE(camera_, nullptr);
    // The recorder must be in place before Restart, whose camera update already sets render
    // states; Restart then clears them from the lists.
    device_ = new RecordingDevice();
    Restart(rwPERSPECTIVE, 1.0f, 100.0f, 50.0f);
}

void PipeTest::TearDown() {
    End();
    if (RwCameraGetCurrentCamera() != nullptr) RwCameraEndUpdate(camera_);
    // The device slots are put back while the engine is still up, before the base class takes it
    // down.
    delete device_;
    destroyCamera(frame_, parent_, raster_, camera_);
    EngineTest::TearDown();
}

void PipeTest::Restart(RwInt32 projection, RwReal nearPlane, RwReal farPlane,
                       RwReal fogDistance) {
    // An open vertex set is closed before the camera update it was transformed in ends.
    End();
    ASSERT_TRUE(beginIdentityUpdate(camera_, projection, nearPlane, farPlane, fogDistance));
    RecordingDevice::Clear();
}

bool PipeTest::Transform(const std::vector<PipePoint> &points, RwUInt32 flags) {
    End();
    // Kept in a member because the pipe may use the caller's vertices until RwIm3DEnd, long after
    // this call returns.
    vertices_ = im3DVertices(points);
    RwIm3DVertex *data = vertices_.empty() ? nullptr : vertices_.data();
    // An empty vector has no address to offer, so this one stands in: the transform sees zero
    // vertices and not a null pointer.
    static RwIm3DVertex none;
    transformed_ =
        RwIm3DTransform(data != nullptr ? data : &none, (RwInt32)points.size(), nullptr, flags) !=
        nullptr;
    return transformed_;
}

// Does nothing unless a transform succeeded and is still open, so it can be called repeatedly and
// after a refused transform.
void PipeTest::End() {
    if (transformed_) {
        RwIm3DEnd();
        transformed_ = false;
    }
}


// Returns at the first problem it meets. Vertices that no index reaches are ignored, and a run
// that drew nothing passes if the ring peak is in bounds.
std::string CheckRecordedDraws(void) {
    const rwPipeState &s = _rwPipeState;
    if (s.clipRingPeak > rwPIPECLIPRINGSIZE) return "clip ring overrun";
    const RwReal slack = 1e-3f;
    const RwReal xLow = s.xOffset, xHigh = s.xOffset + s.width;
    const RwReal yLow = s.yOffset, yHigh = s.yOffset + s.height;
    // Screen depth may grow or shrink with distance, so the two ends are put in order first.
    const RwReal zLow = std::min(s.nearScreenZ, s.farScreenZ);
    const RwReal zHigh = std::max(s.nearScreenZ, s.farScreenZ);
    const RwReal zSlack = slack * (1.0f + std::fabs(zHigh - zLow));
    for (const RecordedDraw &draw : RecordingDevice::draws) {
        for (RwUInt16 index : draw.indices) {
            if (index >= draw.vertices.size()) return "index beyond the vertices";
            const RwIm2DVertex &v = draw.vertices[index];
            if (std::isnan(v.x) || std::isnan(v.y) || std::isnan(v.z) || std::isnan(v.recipZ)) {
                return "a vertex that is not a number";
            }
            // The tolerance scales with the raster: at width 64 and offset 8, x may run from 7.936
            // to 72.064.
            if (!(v.x >= xLow - slack * s.width && v.x <= xHigh + slack * s.width)) {
                return "x off the screen: " + std::to_string(v.x);
            }
            if (!(v.y >= yLow - slack * s.height && v.y <= yHigh + slack * s.height)) {
                return "y off the screen: " + std::to_string(v.y);
            }
            if (!(v.z >= zLow - zSlack && v.z <= zHigh + zSlack)) {
                return "z out of range: " + std::to_string(v.z);
            }
        }
    }
    return std::string();
}

// If the engine or the camera cannot be set up, camera_ stays null and Ready() is false. Run uses
// the camera without a check, so callers must ask Ready() first.
ClipRunner::ClipRunner() {
    if (!engine_.Up()) return;
    camera_ = makeCamera(&frame_, &parent_, &raster_);
    if (camera_ != nullptr) device_ = new RecordingDevice();
}

ClipRunner::~ClipRunner() {
    if (RwCameraGetCurrentCamera() != nullptr) RwCameraEndUpdate(RwCameraGetCurrentCamera());
    delete device_;
    destroyCamera(frame_, parent_, raster_, camera_);
    // The engine goes down last, since the device slots, rasters, camera and frame released above
    // all belong to it.
    engine_.Down();
}

std::string ClipRunner::Run(const ClipCase &clip) {
    if (!beginIdentityUpdate(camera_, clip.projection, 1.0f, 100.0f, 50.0f)) {
        return "camera update refused";
    }
    RecordingDevice::Clear();
    // The peak is reset so that the check below judges this case alone and not an earlier one.
    _rwPipeState.clipRingPeak = 0;
    std::vector<RwIm3DVertex> vertices = im3DVertices(clip.points);
    RwIm3DVertex none = {};
    if (RwIm3DTransform(vertices.empty() ? &none : vertices.data(), (RwInt32)vertices.size(),
                        nullptr, rwIM3DVERTEXUV) == nullptr) {
        return "transform refused";
    }
    // Set for every case, because the runner keeps its engine from one case to the next and the
    // previous mode would otherwise carry over.
    RwRenderStateSet(rwRENDERSTATESHADEMODE, reinterpret_cast<void *>((intptr_t)clip.shadeMode));
    RwIm3DRenderPrimitive(clip.primType);
    RwIm3DEnd();
    return CheckRecordedDraws();
}

}  // namespace kztest
