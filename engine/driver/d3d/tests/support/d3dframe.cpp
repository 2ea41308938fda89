// The frame tests' fixture.
#include "d3dframe.h"

#include <cstddef>
#include <cstring>

namespace kztest {

// Puts the driver's globals into a known state for each frame test and puts saved ones back
// afterwards. SetUp saves the capabilities, the engine device pointer and the raster extension
// offset before replacing them, then opens the driver, makes a camera extension current and clears
// the recorder. Tests then build rasters laid out to match that offset and read states back
// through Get.
RwD3DDeviceCaps AllD3DCaps() {
    RwD3DDeviceCaps caps;
    caps.rasterCaps = caps.zCmpCaps = caps.srcBlendCaps = caps.destBlendCaps = ~0u;
    caps.alphaCmpCaps = caps.shadeCaps = caps.textureCaps = caps.textureFilterCaps = ~0u;
    caps.textureAddressCaps = ~0u;
    return caps;
}

::testing::AssertionResult SameCache(const rwD3DRenderStateCache &a,
                                     const rwD3DRenderStateCache &b) {
    const RwUInt32 rwD3DRenderStateCache::*words[] = {
        &rwD3DRenderStateCache::vertexAlpha,      &rwD3DRenderStateCache::textureAlpha,
        &rwD3DRenderStateCache::texturePerspective, &rwD3DRenderStateCache::zEnable,
        &rwD3DRenderStateCache::zWriteEnable,     &rwD3DRenderStateCache::shadeMode,
        &rwD3DRenderStateCache::srcBlend,         &rwD3DRenderStateCache::destBlend,
        &rwD3DRenderStateCache::fogEnable,        &rwD3DRenderStateCache::fogColour,
        &rwD3DRenderStateCache::alphaBlendEnable, &rwD3DRenderStateCache::colourKeyEnable,
        &rwD3DRenderStateCache::alphaTestEnable,  &rwD3DRenderStateCache::textureAddress,
        &rwD3DRenderStateCache::borderColour,     &rwD3DRenderStateCache::magFilter,
        &rwD3DRenderStateCache::minFilter,        &rwD3DRenderStateCache::mipFilter,
        &rwD3DRenderStateCache::colourOp,         &rwD3DRenderStateCache::alphaOp,
        &rwD3DRenderStateCache::fogType,          &rwD3DRenderStateCache::alphaPrimitiveBuffer,
        &rwD3DRenderStateCache::alphaTestAvailable,
    };
    // The failure names a field by its index in words, so word 3 is zEnable; a reordering changes
    // what the number means.
    for (size_t i = 0; i < sizeof words / sizeof words[0]; ++i) {
        if (a.*words[i] != b.*words[i]) {
            return ::testing::AssertionFailure() << "word " << i << ": " << a.*words[i]
                                                 << " != " << b.*words[i];
        }
    }
    if (a.textureRaster != b.textureRaster) return ::testing::AssertionFailure() << "raster";
    if (std::memcmp(a.fogTable, b.fogTable, sizeof a.fogTable) != 0) {
        return ::testing::AssertionFailure() << "fog table";
    }
    return ::testing::AssertionSuccess();
}

void D3DFrameTest::SetUp() {
    CoreTest::SetUp();
    savedCaps_ = d3dDeviceCaps;
    d3dDeviceCaps = AllD3DCaps();
    savedEngineDevice_ = d3dEngineDevice;
    d3dEngineDevice = &engineDevice_;
    savedRasterOffset_ = d3dRasterExtOffset;
    // The driver finds a raster's extension by adding this offset to the record, so it has to
    // follow the layout of D3DTestRaster.
    d3dRasterExtOffset = (RwInt32)offsetof(D3DTestRaster, ext);
    d3dRenderStateCache = rwD3DRenderStateCache{};
    d3dRenderOrderHint = 1;
    // A failure here leaves SetUp at once, but TearDown still runs, so everything it restores has
    // to be saved above this point.
    ASSERT_TRUE(_rwD3DOpen());
    ext_.device = FakeD3DDevice();
    // A ring of one: the camera extension is its own successor.
    ext_.next = &ext_;
    curCamExt = &ext_;
    _rwD3DSetStartRenderingState(ext_.device);
    // Drops the calls made while opening and setting the start state, so a test's Lines hold only
    // its own.
    recorder_.Clear();
}

void D3DFrameTest::TearDown() {
    // ext_ dies with the fixture, so the global must not keep pointing at it.
    curCamExt = nullptr;
    _rwD3DClose();
    d3dDeviceCaps = savedCaps_;
    d3dEngineDevice = savedEngineDevice_;
    d3dRasterExtOffset = savedRasterOffset_;
    d3dRenderOrderHint = 1;
    CoreTest::TearDown();
}

void D3DFrameTest::MakeRaster(D3DTestRaster &raster, bool alpha, bool colourKey,
                              uintptr_t texture) {
    raster = D3DTestRaster{};
    raster.format.refCount = 1;
    raster.format.pixelFormat.flags = alpha ? rwD3DPFALPHAPIXELS : 0;
    // Points into the same struct, so a copy of the raster would still refer to the original's
    // format.
    raster.ext.rasFormat = &raster.format;
    raster.ext.colourKey = colourKey ? 0x800u : 0u;
    raster.ext.d3dTexture = (IDirect3DTexture2 *)texture;
}

uintptr_t D3DFrameTest::Get(RwInt32 state) {
    void *value = nullptr;
    // In a 32-bit build a stored 0xFFFFFFFF looks the same as a refusal.
    if (!_rwD3DGetRenderState(state, &value)) return ~(uintptr_t)0;
    return (uintptr_t)value;
}

}  // namespace kztest
