// The driver's device record and requests, with the engine initialised on
// this driver and the device not opened: every request goes straight to the
// record's request function.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "coretest.h"
#include "d3ddrv.h"
#include "d3dblit.h"
#include "d3dcamera.h"
#include "d3dim2d.h"
#include "d3dimage.h"
#include "d3dnative.h"
#include "d3dpixel.h"
#include "d3dras.h"
#include "d3dwin32.h"
#include "rwpolypipe.h"
#include "rptristrip.h"

namespace {

using kztest::FailingMemory;

// Calls the request function in the driver's own record, so no registered engine copy is needed.
RwBool request(RwInt32 code, void *out = nullptr, void *inOut = nullptr, RwInt32 in = 0) {
    return _rwDeviceGetHandle()->fpSystem(code, out, inOut, in);
}

class D3DDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        memory_ = FailingMemory::Interface();
        // Clears a failure that may still be armed, so that the engine's own allocations succeed.
        FailingMemory::FailAt(0);
        ASSERT_TRUE(RwEngineInit(&memory_));
        // Entries of an engine opened earlier in this program stay until the
        // next open: this fixture never opens, so it starts without them.
        d3dNumSubSystems = 0;
        // The current entry and its index are reset along with the count, so that none of them
        // refers to an entry that no longer counts.
        d3dCurSubSystem = 0;
        d3dCurSubSystemEntry = nullptr;
    }
    void TearDown() override {
        // A test that stops at a failed assertion can leave a failure armed; it is switched off
        // before the engine shuts down.
        FailingMemory::FailAt(0);
        EXPECT_TRUE(RwEngineShutdown());
    }
    // Uses up the plugin registry's spare entries (on the texture registry,
    // out of the driver's way), so that the next registration needs memory.
    void ExhaustRegistryEntries() {
        // With the first allocation set to fail, a registration can succeed only from a spare
        // entry, so the first refusal means that none are left. The failure is armed again on each
        // turn, and each turn uses a new id.
        for (RwInt32 id = 0x7F000; id < 0x7F100; ++id) {
            FailingMemory::FailAt(1);
            if (RwTextureRegisterPlugin(0, id, nullptr, nullptr, nullptr) < 0) break;
        }
        FailingMemory::FailAt(0);
    }
    RwOsMemoryInterface memory_;
};

TEST_F(D3DDeviceTest, RecordHoldsTheDriversFunctionsAndScreenDepths) {
    const RwDevice *device = _rwDeviceGetHandle();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->gammaCorrection, 1.0f);
    EXPECT_EQ(device->fpSystem, rwD3DSystem);
    EXPECT_EQ(device->zBufferNear, 0.0f);
    RwUInt32 farBits;
    // The bits are copied out to compare the far depth exactly; the value is just below 1, about
    // 0.9999.
    std::memcpy(&farBits, &device->zBufferFar, sizeof farBits);
    EXPECT_EQ(farBits, 0x3F7FF972u);
    EXPECT_NE(device->fpIm2DRenderIndexedPrimitive, nullptr);
    EXPECT_EQ(device->fpIm3DRenderLine, nullptr);
    EXPECT_EQ(device->fpIm3DRenderIndexedPrimitive, nullptr);
}

TEST_F(D3DDeviceTest, RegisterCopiesTheRecordAndKeepsTheExtensionsAndMemory) {
    RwDevice engineCopy;
    // The fill pattern makes a byte that registration fails to copy show up in the comparison
    // below.
    std::memset(&engineCopy, 0xA5, sizeof engineCopy);
    RwOsMemoryInterface engineMemory = memory_;
    ASSERT_TRUE(request(rwDEVICESYSTEMREGISTER, &engineCopy, &engineMemory));

    EXPECT_EQ(std::memcmp(&engineCopy, _rwDeviceGetHandle(), sizeof engineCopy), 0);
    EXPECT_EQ(d3dEngineDevice, &engineCopy);
    EXPECT_EQ(d3dMemoryFuncs, &engineMemory);
    // The raster module's own getter answers only once the module is open.
    EXPECT_GE(d3dRasterExtOffset, (RwInt32)sizeof(RwRaster));
    EXPECT_GE(d3dCameraExtOffset, 0);
    EXPECT_EQ(d3dCameraExtOffset, RwCameraGetPluginOffset(rwID_D3DDRIVER));
    // Both globals point at locals of this test and must not outlive them.
    d3dEngineDevice = nullptr;
    d3dMemoryFuncs = nullptr;
}

TEST_F(D3DDeviceTest, RefusedRegistrationAnswersFalseAndTheDeviceDoesNotOpen) {
    struct Case {
        const char *refused;
        bool rasterFirst;  // the raster extension is registered beforehand
    };
    for (const Case &c : {Case{"raster", false}, Case{"camera", true}}) {
        // SetUp has already started the engine, so it is restarted to give each case registries
        // without the driver's extensions.
        ASSERT_TRUE(RwEngineShutdown());
        ASSERT_TRUE(RwEngineInit(&memory_));
        if (c.rasterFirst) {
            // With the raster extension already in place, the refusal falls on the camera
            // extension, the next one to be registered.
            ASSERT_GE(RwRasterRegisterPlugin((RwInt32)sizeof(RwD3DRasterExt), rwID_D3DDRIVER,
                                             nullptr, nullptr, nullptr),
                      0);
        }
        ExhaustRegistryEntries();
        RwDevice engineCopy;
        RwOsMemoryInterface engineMemory = memory_;
        // Armed after the spare entries are used up, because the helper switches failures off when
        // it ends.
        FailingMemory::FailAt(1);
        EXPECT_FALSE(request(rwDEVICESYSTEMREGISTER, &engineCopy, &engineMemory)) << c.refused;
        FailingMemory::FailAt(0);
        // The extension that was refused is left with an offset of -1.
        EXPECT_EQ(c.rasterFirst ? d3dCameraExtOffset : d3dRasterExtOffset, -1) << c.refused;
        RwEngineOpenParams params = {nullptr};
        // Opening has to be refused as well, since the driver would otherwise run without one of
        // its extensions.
        EXPECT_FALSE(request(rwDEVICESYSTEMOPEN, nullptr, &params)) << c.refused;
    }
}

struct SlotRow {
    RwInt32 id;
    RwStandardFunc function;
};

// The standard functions the driver installs so far; every other slot
// holds the null standard.
const SlotRow expectedSlots[] = {
    {rwSTANDARDCAMERABEGINUPDATE, _rwD3DCameraBeginUpdate},
    {rwSTANDARDCAMERAENDUPDATE, _rwD3DCameraEndUpdate},
    {rwSTANDARDRASTERSHOWRASTER, _rwD3DRasterShowRaster},
    {rwSTANDARDCAMERACLEAR, _rwD3DCameraClear},
    {rwSTANDARDRGBTOPIXEL, _rwD3DRGBToPixel},
    {rwSTANDARDPIXELTORGB, _rwD3DPixelToRGB},
    {rwSTANDARDIMAGEFINDRASTERFORMAT, _rwD3DImageFindRasterFormat},
    {rwSTANDARDIMAGEGETRASTER, _rwD3DImageGetRaster},
    {rwSTANDARDRASTERSETIMAGE, _rwD3DRasterSetImage},
    {rwSTANDARDSETRASTERCONTEXT, _rwD3DSetRasterContext},
    {rwSTANDARDRASTERCLEARRECT, _rwD3DRasterClearRect},
    {rwSTANDARDRASTERCLEAR, _rwD3DRasterClear},
    {rwSTANDARDRASTERRENDER, _rwD3DRasterRender},
    {rwSTANDARDRASTERRENDERSCALED, _rwD3DRasterRenderScaled},
    {rwSTANDARDRASTERRENDERFAST, _rwD3DRasterRenderFast},
    {rwSTANDARDNATIVETEXTUREGETSIZE, _rwD3DNativeTextureGetSize},
    {rwSTANDARDNATIVETEXTUREREAD, _rwD3DNativeTextureRead},
    {rwSTANDARDNATIVETEXTUREWRITE, _rwD3DNativeTextureWrite},
    {rwSTANDARDRASTERCREATE, _rwD3DRasterCreate},
    {rwSTANDARDRASTERDESTROY, _rwD3DRasterDestroy},
    {rwSTANDARDTEXTURESETRASTER, _rwD3DTextureSetRaster},
    {rwSTANDARDRASTERSUBRASTER, _rwD3DRasterSubRaster},
    {rwSTANDARDRASTERLOCK, _rwD3DRasterLock},
    {rwSTANDARDRASTERUNLOCK, _rwD3DRasterUnlock},
    {rwSTANDARDRASTERLOCKPALETTE, _rwD3DRasterLockPalette},
    {rwSTANDARDRASTERUNLOCKPALETTE, _rwD3DRasterUnlockPalette},
    {rwSTANDARDMESHOPTIMISE, rpMeshOptimise},
    {rwSTANDARDHINTRENDERF2B, _rwD3DHintRenderFront2Back},
};

TEST_F(D3DDeviceTest, StandardsFillEverySlotAskedForAndNoMore) {
    // A marker that matches no function in the table or the null standard. It is compared but not
    // called.
    const RwStandardFunc untouched = (RwStandardFunc)(void *)&expectedSlots;
    for (RwInt32 count : {10, 29, 40}) {
        // There are more slots than the largest count asks for, so a write past the requested
        // count lands on a marker and is seen.
        std::vector<RwStandardFunc> slots(64, untouched);
        ASSERT_TRUE(request(rwDEVICESYSTEMSTANDARDS, slots.data(), nullptr, count)) << count;
        for (RwInt32 id = 0; id < count; ++id) {
            // A slot without a row in the table must hold the null standard, not be left as it
            // was.
            RwStandardFunc expected = rwD3DNullStandard;
            for (const SlotRow &row : expectedSlots) {
                if (row.id == id) expected = row.function;
            }
            EXPECT_EQ(slots[id], expected) << "slot " << id << " of " << count;
        }
        for (RwInt32 id = count; id < 64; ++id) EXPECT_EQ(slots[id], untouched) << id;
    }
    EXPECT_FALSE(rwD3DNullStandard(nullptr, nullptr, 0));
}

TEST_F(D3DDeviceTest, RequestsWithoutAHandlerAnswerFalse) {
    // An arbitrary value that shows whether a refused request wrote to its output.
    RwInt32 out = 12345;
    for (RwInt32 code : {17, 18, 20, -1, 1000}) {
        EXPECT_FALSE(request(code, &out, nullptr, 0)) << code;
    }
    EXPECT_EQ(out, 12345);
}

TEST_F(D3DDeviceTest, PipelineRequestPutsThePipesTransformIn) {
    RwRenderPipeline pipeline = {};
    EXPECT_TRUE(request(rwDEVICESYSTEMINITPIPELINE, nullptr, &pipeline));
    EXPECT_EQ(pipeline.fpTransform, _rwD3DPipeTransform);
    // The pipeline was zeroed, so this shows that the request leaves the instance function alone.
    EXPECT_EQ(pipeline.fpInstance, nullptr);
}

TEST_F(D3DDeviceTest, QueriesAnswerFromTheEmptyModeAndEntryLists) {
    struct Query {
        RwInt32 code;
        RwInt32 answer;
    };
    // With empty lists the current mode is -1, meaning none, while the current subsystem is 0.
    // These requests still succeed.
    for (const Query &q : {Query{rwDEVICESYSTEMGETNUMMODES, 0}, Query{rwDEVICESYSTEMGETMODE, -1},
                           Query{rwDEVICESYSTEMGETNUMSUBSYSTEMS, 0},
                           Query{rwDEVICESYSTEMGETCURRENTSUBSYSTEM, 0}}) {
        // Reset for each query, so that an answer of 0 must have been written by the request.
        RwInt32 out = 12345;
        EXPECT_TRUE(request(q.code, &out)) << q.code;
        EXPECT_EQ(out, q.answer) << q.code;
    }
    // With no modes even index 0 is out of range. A refused request leaves the caller's mode
    // record unchanged.
    for (RwInt32 index : {-1, 0, 1}) {
        RwVideoMode mode = {7, 7, 7, 7};
        EXPECT_FALSE(request(rwDEVICESYSTEMGETMODEINFO, &mode, nullptr, index)) << index;
        EXPECT_EQ(mode.width, 7);
        EXPECT_FALSE(request(rwDEVICESYSTEMUSEMODE, nullptr, nullptr, index)) << index;
    }
    // Texture memory needs a started device, the largest texture an open one.
    RwUInt32 size = 12345;
    EXPECT_FALSE(request(rwDEVICESYSTEMGETTEXMEMSIZE, &size));
    EXPECT_FALSE(request(rwDEVICESYSTEMGETMAXTEXTURESIZE, &size));
    EXPECT_EQ(size, 12345u);
}

TEST_F(D3DDeviceTest, ModeRequestsFollowTheModeList) {
    RwVideoMode modes[2] = {{640, 480, 16, 1}, {800, 600, 32, 0}};
    // The driver's list is pointed at a local array, so the test can check mode requests without a
    // display.
    d3dVideoModes = modes;
    d3dNumVideoModes = 2;

    RwVideoMode mode = {};
    EXPECT_TRUE(request(rwDEVICESYSTEMGETMODEINFO, &mode, nullptr, 1));
    EXPECT_EQ(mode.width, 800);
    EXPECT_EQ(mode.depth, 32);
    // Index 2 equals the number of modes, the first one past the end.
    EXPECT_FALSE(request(rwDEVICESYSTEMGETMODEINFO, &mode, nullptr, 2));

    EXPECT_TRUE(request(rwDEVICESYSTEMUSEMODE, nullptr, nullptr, 1));
    RwInt32 current = -5;
    EXPECT_TRUE(request(rwDEVICESYSTEMGETMODE, &current));
    EXPECT_EQ(current, 1);
    // Selecting a mode updates both the index and the entry pointer, which have to agree.
    EXPECT_EQ(d3dCurVideoModeEntry, &modes[1]);

    // A started device keeps its mode, even for a valid index.
    d3dDirectDraw4 = (IDirectDraw4 *)&modes;
    // Index 0 is in range, so the refusal comes from the non-null DirectDraw pointer. That pointer
    // is just a marker for a started device.
    EXPECT_FALSE(request(rwDEVICESYSTEMUSEMODE, nullptr, nullptr, 0));
    d3dDirectDraw4 = nullptr;
    EXPECT_EQ(d3dCurVideoMode, 1);

    // The list and the current entry point at the local array, so they go back to the empty state
    // before it disappears.
    d3dVideoModes = nullptr;
    d3dNumVideoModes = 0;
    d3dCurVideoMode = -1;
    d3dCurVideoModeEntry = nullptr;
}

TEST_F(D3DDeviceTest, CameraExtensionStartsAsARingOfOne) {
    // Stands for a camera with its extension behind other data; the leading bytes serve as a
    // guard.
    struct {
        RwUInt8 before[16];
        rwD3DCameraExt ext;
    } camera;
    // Filling with a non-zero pattern means that each null or zero checked below was written by
    // the constructor.
    std::memset(&camera, 0xA5, sizeof camera);
    const RwInt32 offset = (RwInt32)offsetof(decltype(camera), ext);
    // The constructor gets the whole object and the extension's offset in it, and returns the
    // object on success.
    EXPECT_EQ(_rwD3DCameraCtor(&camera, offset, (RwInt32)sizeof camera.ext), &camera);
    EXPECT_EQ(camera.ext.renderSurface, nullptr);
    EXPECT_EQ(camera.ext.device, nullptr);
    EXPECT_EQ(camera.ext.backgroundMaterial, nullptr);
    EXPECT_EQ(camera.ext.backgroundColour[0], 0);
    // A lone camera is its own successor, so a walk round the ring ends where it began without a
    // null test.
    EXPECT_EQ(camera.ext.next, &camera.ext);
    EXPECT_EQ(camera.ext.ownerRaster, nullptr);
    EXPECT_EQ(camera.before[15], 0xA5) << "nothing before the extension is touched";
}

}  // namespace
