// Fixture of the frame tests: the driver's buffers open, a camera in update
// whose device is a fake pointer, every device call recorded, and the
// device's capabilities chosen by the test. Rasters for texture binds carry
// the driver's extension right after the record.
#pragma once

#include <string>
#include <vector>

#include "coretest.h"
#include "d3dim2d.h"
#include "d3drecord.h"

namespace kztest {

// Capabilities with every bit set.
RwD3DDeviceCaps AllD3DCaps();

// Whether two caches hold the same values in every field.
::testing::AssertionResult SameCache(const rwD3DRenderStateCache &a,
                                     const rwD3DRenderStateCache &b);

// A raster record with the driver's extension after it, and its format.
struct D3DTestRaster {
    RwRaster raster;
    RwD3DRasterExt ext;
    RwD3DRasterFormat format;
};

class D3DFrameTest : public CoreTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A raster whose format has alpha or not, with a colour-key surface or
    // not, and a texture interface of `texture` (a fake pointer).
    void MakeRaster(D3DTestRaster &raster, bool alpha, bool colourKey, uintptr_t texture = 0x7E0);

    // Sets a render state through the device record's slot.
    static RwBool Set(RwInt32 state, uintptr_t value) {
        return _rwD3DSetRenderState(state, (void *)value);
    }
    // The state's value word, or ~0 when Get refuses.
    static uintptr_t Get(RwInt32 state);

    // Calls recorded since the last Clear, described.
    std::vector<std::string> Lines() const { return recorder_.Lines(); }

    D3DRecorder recorder_;
    rwD3DCameraExt ext_{};
    RwDevice engineDevice_{};

private:
    RwD3DDeviceCaps savedCaps_{};
    RwDevice *savedEngineDevice_ = nullptr;
    RwInt32 savedRasterOffset_ = -1;
};

// The fake device of every frame test.
inline IDirect3DDevice3 *FakeD3DDevice() { return (IDirect3DDevice3 *)(uintptr_t)0xD3D0; }

}  // namespace kztest
