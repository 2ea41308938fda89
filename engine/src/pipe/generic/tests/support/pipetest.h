// Test helpers for the polygon pipe on the memory driver: a recording
// device that keeps everything the pipe draws and every state it sets, and
// a fixture with a camera in its update whose view matrix is the identity,
// so that immediate-mode 3D vertices are camera-space points.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "enginetest.h"
#include "rwpolypipe.h"

namespace kztest {

// One indexed primitive the device was asked to draw.
struct RecordedDraw {
    RwInt32 primType;
    std::vector<RwIm2DVertex> vertices;  // all the call could index
    std::vector<RwUInt16> indices;
};

// Replaces the immediate-mode 2D indexed-primitive and render-state set
// slots of the engine's device copy while it lives; states are passed on to
// the driver after they are kept.
class RecordingDevice {
public:
    RecordingDevice();
    ~RecordingDevice();
    RecordingDevice(const RecordingDevice &) = delete;
    RecordingDevice &operator=(const RecordingDevice &) = delete;

    static std::vector<RecordedDraw> draws;
    static std::vector<std::pair<RwInt32, void *>> states;
    static void Clear();

    // The triangles (or lines) of every recorded draw of `primType`, as
    // device vertices.
    static std::vector<std::vector<RwIm2DVertex>> Primitives(RwInt32 primType);

private:
    RwIm2DRenderIndexedPrimitiveFunction savedIndexed_;
    RwRenderStateSetFunction savedSet_;
};

// The camera raster of the fixtures: a rectangle of a larger raster.
struct PipeTestSizes {
    static constexpr RwInt32 Width = 64;
    static constexpr RwInt32 Height = 48;
    static constexpr RwInt32 Left = 8;
    static constexpr RwInt32 Top = 4;
    static constexpr RwInt32 ParentWidth = 96;
    static constexpr RwInt32 ParentHeight = 64;
};

// Camera-space point with a colour and texture coordinates.
struct PipePoint {
    RwReal x, y, z;
    RwUInt32 colour = 0xFFFFFFFF;  // 0xAARRGGBB
    RwReal u = 0.0f, v = 0.0f;
};

// The engine up on the memory driver, a camera of `Width` x `Height` at
// (`Left`, `Top`) in a larger raster, in its update (near 1, far 100, fog
// from 50), and the recording device.
class PipeTest : public EngineTest, public PipeTestSizes {
protected:

    void SetUp() override;
    void TearDown() override;

    // Ends the update and begins it again with another projection, clip
    // planes and fog distance.
    void Restart(RwInt32 projection, RwReal nearPlane, RwReal farPlane, RwReal fogDistance);

    // Transforms `points` as immediate-mode 3D vertices (camera space);
    // false when the transform was refused. The set stays current until
    // End() or the next Transform.
    bool Transform(const std::vector<PipePoint> &points, RwUInt32 flags = 0);
    void End();

    RwFrame *frame_ = nullptr;
    RwRaster *parent_ = nullptr;
    RwRaster *raster_ = nullptr;
    RwCamera *camera_ = nullptr;
    std::vector<RwIm3DVertex> vertices_;
    bool transformed_ = false;
    RecordingDevice *device_ = nullptr;
};

// What the clip checker finds wrong with the recorded draws: every vertex
// an index reaches must be a number and lie in the camera's screen
// rectangle and depth range (within a small tolerance), and no clip may
// have used more ring entries than the ring has. Empty when all is well.
std::string CheckRecordedDraws(void);

// One clip case, as the property test and the fuzz target make them.
struct ClipCase {
    RwInt32 projection;  // rwPERSPECTIVE or rwPARALLEL
    RwInt32 shadeMode;   // 1 flat, 2 Gouraud
    RwInt32 primType;    // 1..5
    std::vector<PipePoint> points;
};

// An engine of its own on the memory driver with the camera and recording
// device of PipeTest, for programs without a test fixture.
class ClipRunner {
public:
    ClipRunner();
    ~ClipRunner();
    bool Ready() const { return camera_ != nullptr; }
    // Draws the case as one immediate-mode 3D primitive and checks it.
    std::string Run(const ClipCase &clip);

private:
    MemoryEngine engine_;
    RwFrame *frame_ = nullptr;
    RwRaster *parent_ = nullptr;
    RwRaster *raster_ = nullptr;
    RwCamera *camera_ = nullptr;
    RecordingDevice *device_ = nullptr;
};

}  // namespace kztest
