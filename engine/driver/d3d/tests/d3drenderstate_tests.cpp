// Render states through a recording device: the cache, the capability
// checks and fall-backs, texture binds and alpha, fog, the start state and
// the store and restore around the replay.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "d3dframe.h"

namespace {

using kztest::D3DFrameTest;
using kztest::D3DTestRaster;
using kztest::DebugCapture;
using Strings = std::vector<std::string>;

// Set and Get go through the driver's render state calls, and Lines gives the recorded device
// calls as text. RS is a render state, TSS a texture stage state, LS a light state and TEX a
// texture bind, each with the device's own numbers in decimal.
class D3DRenderStateTest : public D3DFrameTest {};

// Each value differs from the one in force at the start, or the first Set would already be silent.
// The second Set must still report success although nothing reaches the device.
TEST_F(D3DRenderStateTest, SettingTheSameValueTwiceMakesOneCall) {
    struct Case {
        RwInt32 state;
        uintptr_t value;
    } cases[] = {
        {rwRENDERSTATETEXTUREADDRESS, 3},    {rwRENDERSTATETEXTUREPERSPECTIVE, 0},
        {rwRENDERSTATEZTESTENABLE, 0},       {rwRENDERSTATESHADEMODE, 1},
        {rwRENDERSTATEZWRITEENABLE, 0},      {rwRENDERSTATETEXTUREFILTER, 1},
        {rwRENDERSTATESRCBLEND, 2},          {rwRENDERSTATEDESTBLEND, 3},
        {rwRENDERSTATEVERTEXALPHAENABLE, 1}, {rwRENDERSTATEBORDERCOLOR, 0xFF00FF00},
        {rwRENDERSTATEFOGENABLE, 1},         {rwRENDERSTATEFOGCOLOR, 0x123456},
    };
    for (const Case &c : cases) {
        recorder_.Clear();
        ASSERT_TRUE(Set(c.state, c.value)) << c.state;
        EXPECT_FALSE(recorder_.Calls().empty()) << c.state;
        recorder_.Clear();
        ASSERT_TRUE(Set(c.state, c.value)) << c.state;
        EXPECT_EQ(Lines(), Strings{}) << c.state;
    }
}

TEST_F(D3DRenderStateTest, TextureFilterFallsBackToWhatTheDeviceHas) {
    struct Case {
        RwUInt32 filterCaps;
        const char *mag, *min, *mip;
        uintptr_t get;
    } cases[] = {
        {0x3F, "TSS 16 2", "TSS 17 2", "TSS 18 3", 6},          // trilinear
        {0x1F, "TSS 16 2", "TSS 17 2", "TSS 18 2", 4},          // 6 -> 4
        {0x17, "TSS 16 1", "TSS 17 1", "TSS 18 3", 5},          // 6 -> 4 -> 5
        {0x07, "TSS 16 1", "TSS 17 1", "TSS 18 2", 3},          // ... -> 3
        {rwD3DPTFILTERCAPSLINEAR, "TSS 16 2", "TSS 17 2", "TSS 18 1", 2},  // bilinear only
        {0x01, "TSS 16 1", "TSS 17 1", "TSS 18 1", 1},          // nearest needs nothing
    };
    for (const Case &c : cases) {
        d3dDeviceCaps.textureFilterCaps = c.filterCaps;
        // Clearing the cached filters makes the driver send all three again. Otherwise a row that
        // shares a filter with the row before it, as the first two share 2 for magnification,
        // would record fewer calls.
        d3dRenderStateCache.magFilter = d3dRenderStateCache.minFilter = 0;
        d3dRenderStateCache.mipFilter = 0;
        recorder_.Clear();
        ASSERT_TRUE(Set(rwRENDERSTATETEXTUREFILTER, 6)) << c.filterCaps;
        EXPECT_EQ(Lines(), (Strings{c.mag, c.min, c.mip})) << c.filterCaps;
        // Get answers with the filter really in force: after asking for 6 with capabilities 0x17
        // it returns 5, not 6.
        EXPECT_EQ(Get(rwRENDERSTATETEXTUREFILTER), c.get) << c.filterCaps;
    }
    // Filters run from 1 to 6, and values outside that range are refused instead of falling back.
    for (uintptr_t refused : {0, 7}) EXPECT_FALSE(Set(rwRENDERSTATETEXTUREFILTER, refused));
}

TEST_F(D3DRenderStateTest, BlendValuesNeedTheirCapabilityBit) {
    for (RwInt32 state : {rwRENDERSTATESRCBLEND, rwRENDERSTATEDESTBLEND}) {
        // The reference lets one loop edit either the source or the destination capabilities,
        // whichever the state is checked against.
        RwUInt32 &caps = state == rwRENDERSTATESRCBLEND ? d3dDeviceCaps.srcBlendCaps
                                                        : d3dDeviceCaps.destBlendCaps;
        const RwUInt32 d3dState = state == rwRENDERSTATESRCBLEND ? 19u : 20u;
        for (RwUInt32 value = 1; value <= 11; ++value) {
            // Value v needs bit v - 1, so 5 needs 0x10. First all bits except that one are set and
            // the value must be refused, then that bit alone must be enough.
            caps = ~(1u << (value - 1));
            EXPECT_FALSE(Set(state, value)) << state << " " << value;
            caps = 1u << (value - 1);
            recorder_.Clear();
            EXPECT_TRUE(Set(state, value)) << state << " " << value;
            EXPECT_EQ(Get(state), value);
            // The value reaches the device unchanged in a single call. Neighbouring passes use
            // different values, so the cache does not swallow it.
            EXPECT_EQ(Lines(),
                      Strings{"RS " + std::to_string(d3dState) + " " + std::to_string(value)});
        }
        // With all bits set, 0 and 12 can only be refused for being out of range.
        caps = ~0u;
        EXPECT_FALSE(Set(state, 0));
        EXPECT_FALSE(Set(state, 12));
    }
}

TEST_F(D3DRenderStateTest, CapabilitiesRefuseWhatTheDeviceCannotDo) {
    struct Case {
        const char *what;
        RwUInt32 RwD3DDeviceCaps::*caps;
        // These bits are taken away from a full set of capabilities, so a refusal in a row can
        // only come from them.
        RwUInt32 without;
        RwInt32 state;
        uintptr_t value;
    } cases[] = {
        {"wrap", &RwD3DDeviceCaps::textureAddressCaps, 0x1, rwRENDERSTATETEXTUREADDRESS, 1},
        {"mirror", &RwD3DDeviceCaps::textureAddressCaps, 0x2, rwRENDERSTATETEXTUREADDRESS, 2},
        {"clamp", &RwD3DDeviceCaps::textureAddressCaps, 0x4, rwRENDERSTATETEXTUREADDRESS, 3},
        {"border", &RwD3DDeviceCaps::textureAddressCaps, 0x8, rwRENDERSTATETEXTUREADDRESS, 4},
        {"perspective", &RwD3DDeviceCaps::textureCaps, 0x1, rwRENDERSTATETEXTUREPERSPECTIVE, 1},
        {"z test", &RwD3DDeviceCaps::zCmpCaps, ~0u, rwRENDERSTATEZTESTENABLE, 1},
        {"z write", &RwD3DDeviceCaps::zCmpCaps, ~0u, rwRENDERSTATEZWRITEENABLE, 1},
        {"flat", &RwD3DDeviceCaps::shadeCaps, 0x2, rwRENDERSTATESHADEMODE, 1},
        {"gouraud", &RwD3DDeviceCaps::shadeCaps, 0x8, rwRENDERSTATESHADEMODE, 2},
        {"border colour", &RwD3DDeviceCaps::textureCaps, 0x10, rwRENDERSTATEBORDERCOLOR, 5},
        {"fog enable", &RwD3DDeviceCaps::shadeCaps, 0xC0000, rwRENDERSTATEFOGENABLE, 1},
        {"fog colour", &RwD3DDeviceCaps::shadeCaps, 0xC0000, rwRENDERSTATEFOGCOLOR, 7},
        {"fog type", &RwD3DDeviceCaps::shadeCaps, 0xC0000, rwRENDERSTATEFOGTYPE, 2},
    };
    static const RwUInt8 table[256] = {9};
    for (const Case &c : cases) {
        d3dDeviceCaps = kztest::AllD3DCaps();
        d3dDeviceCaps.*c.caps &= ~c.without;
        // The copy is compared after the call: a refused state must leave the cache as it was, or
        // a later Get would report a value the device never received.
        const rwD3DRenderStateCache before = d3dRenderStateCache;
        recorder_.Clear();
        EXPECT_FALSE(Set(c.state, c.value)) << c.what;
        EXPECT_EQ(Lines(), Strings{}) << c.what;
        EXPECT_TRUE(kztest::SameCache(before, d3dRenderStateCache)) << c.what;
    }
    // A fog table too needs fog.
    d3dDeviceCaps.shadeCaps = ~0xC0000u;
    // The table starts with 9, so reading 0 at its first entry below shows that the linear table
    // from the start is still in place.
    EXPECT_FALSE(Set(rwRENDERSTATEFOGTABLE, (uintptr_t)table));
    EXPECT_EQ(Get(rwRENDERSTATEFOGTYPE), 1u);
    EXPECT_EQ(((const RwUInt8 *)Get(rwRENDERSTATEFOGTABLE))[0], 0);
}

// This state is an exception to the rule that a refusal changes nothing: Set returns FALSE and
// sends nothing, yet the cache holds the new value and Get returns it.
TEST_F(D3DRenderStateTest, VertexAlphaWithoutBlendingIsRefusedButKept) {
    d3dDeviceCaps.shadeCaps &= ~rwD3DPSHADECAPSALPHABLEND;
    EXPECT_FALSE(Set(rwRENDERSTATEVERTEXALPHAENABLE, 1));
    EXPECT_EQ(Lines(), Strings{});
    // The next bind sees the vertex alpha: blending, the alpha test and the
    // diffuse alpha.
    ASSERT_TRUE(Set(rwRENDERSTATETEXTURERASTER, 0));
    // No alpha operation is sent, because the start state already selected the diffuse alpha.
    EXPECT_EQ(Lines(), (Strings{"TEX null", "RS 27 1", "RS 15 1"}));
    EXPECT_EQ(d3dRenderStateCache.alphaOp, rwD3DTOPSELECTARG2);
    EXPECT_EQ(Get(rwRENDERSTATEVERTEXALPHAENABLE), 1u);
}

// The steps build on each other, so each list shows merely what changed since the step before.
// MakeRaster's first switch gives the raster alpha, the second a colour key.
TEST_F(D3DRenderStateTest, TextureBindsChooseColourAlphaAndColourKey) {
    D3DTestRaster alpha, opaque, keyed;
    MakeRaster(alpha, true, false);
    MakeRaster(opaque, false, false);
    MakeRaster(keyed, false, true);

    ASSERT_TRUE(Set(rwRENDERSTATEVERTEXALPHAENABLE, 1));
    EXPECT_EQ(Lines(), (Strings{"RS 27 1", "RS 15 1"}));  // alpha op is already diffuse

    recorder_.Clear();
    ASSERT_TRUE(Set(rwRENDERSTATETEXTURERASTER, 0));
    EXPECT_EQ(Lines(), (Strings{"TEX null"}));
    EXPECT_EQ(d3dRenderStateCache.alphaOp, rwD3DTOPSELECTARG2);

    recorder_.Clear();
    ASSERT_TRUE(Set(rwRENDERSTATETEXTURERASTER, (uintptr_t)&alpha.raster));
    // Texture and vertex colours are now combined, and so are both alphas. Blending and the alpha
    // test are already on from the vertex alpha and are not sent again.
    EXPECT_EQ(Lines(), (Strings{"TEX set", "TSS 1 4", "TSS 4 4"}));
    EXPECT_EQ(recorder_.Calls()[0].texture, (IDirect3DTexture2 *)0x7E0);
    EXPECT_EQ(Get(rwRENDERSTATETEXTURERASTER), (uintptr_t)&alpha.raster);

    recorder_.Clear();
    // The texture still has alpha, so blending stays on and just the alpha operation changes.
    ASSERT_TRUE(Set(rwRENDERSTATEVERTEXALPHAENABLE, 0));
    EXPECT_EQ(Lines(), (Strings{"TSS 4 2"}));  // the texture's alpha alone

    recorder_.Clear();
    ASSERT_TRUE(Set(rwRENDERSTATETEXTURERASTER, (uintptr_t)&keyed.raster));
    // The colour key comes on, and with neither vertex nor texture alpha left, blending and the
    // alpha test go off. The alpha operation is left as it was, since nothing is translucent.
    EXPECT_EQ(Lines(), (Strings{"TEX set", "RS 41 1", "RS 27 0", "RS 15 0"}));
    EXPECT_EQ(Get(rwRENDERSTATEVERTEXALPHAENABLE), 0u);

    recorder_.Clear();
    ASSERT_TRUE(Set(rwRENDERSTATETEXTURERASTER, (uintptr_t)&opaque.raster));
    EXPECT_EQ(Lines(), (Strings{"TEX set", "RS 41 0"}));

    recorder_.Clear();
    ASSERT_TRUE(Set(rwRENDERSTATETEXTURERASTER, 0));
    // Without a texture the colour operation goes back to the diffuse colour alone.
    EXPECT_EQ(Lines(), (Strings{"TEX null", "TSS 1 3"}));
}

// All three tables run from 0 to 255 and differ in between: at entry 128 the linear one has 128,
// the exponential one 240 and the squared one 192. That middle entry is what tells them apart
// best.
TEST_F(D3DRenderStateTest, FogTablesAndTypes) {
    struct Case {
        uintptr_t type;
        RwUInt8 values[5];  // at 0, 1, 128, 254, 255
    } cases[] = {
        {rwFOGTYPELINEAR, {0, 1, 128, 254, 255}},
        {rwFOGTYPEEXPONENTIAL, {0, 6, 240, 254, 255}},
        {rwFOGTYPEEXPONENTIAL2, {0, 1, 192, 254, 255}},
    };
    const int at[5] = {0, 1, 128, 254, 255};
    EXPECT_EQ(Get(rwRENDERSTATEFOGTYPE), (uintptr_t)rwFOGTYPELINEAR);  // after open
    for (const Case &c : cases) {
        ASSERT_TRUE(Set(rwRENDERSTATEFOGTYPE, c.type));
        EXPECT_EQ(Get(rwRENDERSTATEFOGTYPE), c.type);
        const RwUInt8 *table = (const RwUInt8 *)Get(rwRENDERSTATEFOGTABLE);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(table[at[i]], c.values[i]) << c.type << " " << at[i];
    }
    // Types outside 1 to 3 are refused and the last accepted one stays.
    EXPECT_FALSE(Set(rwRENDERSTATEFOGTYPE, 0));
    EXPECT_FALSE(Set(rwRENDERSTATEFOGTYPE, 4));
    EXPECT_EQ(Get(rwRENDERSTATEFOGTYPE), (uintptr_t)rwFOGTYPEEXPONENTIAL2);

    RwUInt8 own[256];
    // The falling table differs from the built-in ones at its very first entry, 255 against 0.
    for (int i = 0; i < 256; ++i) own[i] = (RwUInt8)(255 - i);
    ASSERT_TRUE(Set(rwRENDERSTATEFOGTABLE, (uintptr_t)own));
    // Type 0 stands for a caller's own table; it can be read here although setting it directly was
    // refused above.
    EXPECT_EQ(Get(rwRENDERSTATEFOGTYPE), 0u);
    EXPECT_EQ(std::memcmp((const RwUInt8 *)Get(rwRENDERSTATEFOGTABLE), own, 256), 0);
    EXPECT_EQ(Lines(), Strings{});  // the tables are the driver's, not the device's
}

TEST_F(D3DRenderStateTest, NullFogTableIsRefusedAndChangesNothing) {
    // The exponential type is not the one set at the start, so a fall back to the default table
    // would show as well as a change to type 0.
    ASSERT_TRUE(Set(rwRENDERSTATEFOGTYPE, rwFOGTYPEEXPONENTIAL));
    const rwD3DRenderStateCache before = d3dRenderStateCache;
    DebugCapture capture;
    EXPECT_FALSE(Set(rwRENDERSTATEFOGTABLE, 0));
    EXPECT_TRUE(capture.Contains(rwDEBUGASSERT, "table"));
    EXPECT_TRUE(kztest::SameCache(before, d3dRenderStateCache));
    EXPECT_EQ(Get(rwRENDERSTATEFOGTYPE), (uintptr_t)rwFOGTYPEEXPONENTIAL);
}

// The start state of a device with every capability.
const Strings startState = {
    "RS 4 1",  "RS 128 0",                                      // 1 perspective, wrap
    "RS 7 1",  "RS 14 1", "RS 23 4",                            // 2 depth
    "RS 9 2",                                                   // 3 Gouraud
    "RS 24 0", "RS 15 0", "RS 25 5",                            // 4 alpha test
    "RS 19 5", "RS 20 6", "RS 27 0", "RS 41 0",                 // 5 blending, colour key
    "TSS 12 1", "TSS 2 2", "TSS 3 0", "TSS 5 2", "TSS 6 0", "TSS 4 3", "TSS 1 3",  // 6 stage 0
    "TEX null",                                                 // 7 no texture
    "TSS 16 2", "TSS 17 2", "TSS 18 3",                         // 8 filters
    "RS 26 1",                                                  // 9 dither
    "RS 28 0", "RS 34 0", "RS 35 0", "LS 4 0",                  // 10 fog
    "RS 39 0", "RS 22 1", "RS 8 3", "RS 29 0", "RS 2 0",        // 11 the rest
};

TEST_F(D3DRenderStateTest, StartStateIsSentInFull) {
    // This address differs from the device the other tests use, which shows that the calls go to
    // the device passed in and not to the current one.
    IDirect3DDevice3 *other = (IDirect3DDevice3 *)(uintptr_t)0xBEEF;
    _rwD3DSetStartRenderingState(other);
    EXPECT_EQ(Lines(), startState);
    for (const kztest::D3DCall &call : recorder_.Calls()) EXPECT_EQ(call.device, other);
    EXPECT_EQ(d3dRenderStateCache.alphaPrimitiveBuffer, 0u);
    EXPECT_EQ(d3dRenderStateCache.alphaTestAvailable, 1u);
    EXPECT_EQ(Get(rwRENDERSTATETEXTURERASTER), 0u);
    EXPECT_EQ(Get(rwRENDERSTATEZTESTENABLE), 1u);
    EXPECT_EQ(Get(rwRENDERSTATESHADEMODE), (uintptr_t)rwSHADEMODEGOURAUD);

    // A device without perspective, dither or filters.
    d3dDeviceCaps.textureCaps = d3dDeviceCaps.rasterCaps = d3dDeviceCaps.textureFilterCaps = 0;
    recorder_.Clear();
    _rwD3DSetStartRenderingState(other);
    Strings plain = startState;
    // The indices count through startState from 0: perspective first, the three filters at 21 to
    // 23, dither at 24. Reordering that list means changing them here too.
    plain[0] = "RS 4 0";
    plain[21] = "TSS 16 1";
    plain[22] = "TSS 17 1";
    plain[23] = "TSS 18 1";
    plain[24] = "RS 26 0";
    EXPECT_EQ(Lines(), plain);
}

// Greater is preferred, not-equal is the second choice, and with neither the function becomes 8,
// which lets every pixel pass, and the test is marked as unavailable.
TEST_F(D3DRenderStateTest, StartStateAlphaFunctionFollowsTheCapabilities) {
    struct Case {
        RwUInt32 alphaCmpCaps;
        const char *function;
        RwUInt32 available;
    } cases[] = {
        {rwD3DPCMPCAPSGREATER | rwD3DPCMPCAPSNOTEQUAL, "RS 25 5", 1},
        {rwD3DPCMPCAPSGREATER, "RS 25 5", 1},
        {rwD3DPCMPCAPSNOTEQUAL, "RS 25 6", 1},
        {0xFF & ~(rwD3DPCMPCAPSGREATER | rwD3DPCMPCAPSNOTEQUAL), "RS 25 8", 0},
    };
    for (const Case &c : cases) {
        d3dDeviceCaps.alphaCmpCaps = c.alphaCmpCaps;
        recorder_.Clear();
        _rwD3DSetStartRenderingState(kztest::FakeD3DDevice());
        // Entry 8 of the start list is the alpha function.
        EXPECT_EQ(Lines()[8], c.function) << c.alphaCmpCaps;
        EXPECT_EQ(d3dRenderStateCache.alphaTestAvailable, c.available);
        // Translucency turns the alpha test on only where it is available.
        recorder_.Clear();
        ASSERT_TRUE(Set(rwRENDERSTATEVERTEXALPHAENABLE, 1));
        EXPECT_EQ(Lines(), (c.available ? Strings{"RS 27 1", "RS 15 1"} : Strings{"RS 27 1"}));
        ASSERT_TRUE(Set(rwRENDERSTATEVERTEXALPHAENABLE, 0));
    }
}

// Each state set here differs from the start state, so that restoring it has something to send.
TEST_F(D3DRenderStateTest, StoreAndRestoreRoundTripInOrder) {
    D3DTestRaster raster;
    MakeRaster(raster, true, true);
    ASSERT_TRUE(Set(rwRENDERSTATETEXTURERASTER, (uintptr_t)&raster.raster));
    ASSERT_TRUE(Set(rwRENDERSTATEBORDERCOLOR, 0x11));
    ASSERT_TRUE(Set(rwRENDERSTATETEXTUREADDRESS, 2));
    ASSERT_TRUE(Set(rwRENDERSTATETEXTUREFILTER, 1));
    ASSERT_TRUE(Set(rwRENDERSTATEFOGCOLOR, 0x22));
    ASSERT_TRUE(Set(rwRENDERSTATEFOGENABLE, 1));
    ASSERT_TRUE(Set(rwRENDERSTATESRCBLEND, 2));
    ASSERT_TRUE(Set(rwRENDERSTATEDESTBLEND, 1));
    ASSERT_TRUE(Set(rwRENDERSTATESHADEMODE, 1));
    ASSERT_TRUE(Set(rwRENDERSTATEZWRITEENABLE, 0));
    ASSERT_TRUE(Set(rwRENDERSTATETEXTUREPERSPECTIVE, 0));
    ASSERT_TRUE(Set(rwRENDERSTATEVERTEXALPHAENABLE, 1));
    rwD3DSavedRenderState saved;
    storeRenderState(&saved);
    // The cache is copied at the moment of the store, to be compared with what the restore
    // rebuilds.
    const rwD3DRenderStateCache kept = d3dRenderStateCache;

    // Everything else, then back.
    _rwD3DSetStartRenderingState(kztest::FakeD3DDevice());
    // The start state does not send a border colour, and it turns the z test on just as it was
    // when stored. Both are changed by hand, or their restoring would go unseen.
    ASSERT_TRUE(Set(rwRENDERSTATEBORDERCOLOR, 0x33));
    ASSERT_TRUE(Set(rwRENDERSTATEZTESTENABLE, 0));
    recorder_.Clear();
    restoreRenderState(&saved);
    // The alpha operation is sent twice: at the bind the cached vertex alpha is still 0, so the
    // texture's alpha is used alone (TSS 4 2), and restoring the vertex alpha at the end combines
    // both (TSS 4 4). Colours appear in decimal, 0x11 as 17 and 0x22 as 34.
    EXPECT_EQ(Lines(), (Strings{"TSS 15 17", "TSS 12 2", "TSS 16 1", "TSS 17 1", "TSS 18 1",
                              "TEX set", "TSS 1 4", "RS 41 1", "RS 27 1", "RS 15 1", "TSS 4 2",
                              "RS 34 34", "RS 28 1", "RS 19 2", "RS 20 1", "RS 9 1", "RS 7 1",
                              "RS 14 0", "RS 4 0", "TSS 4 4"}));
    EXPECT_TRUE(kztest::SameCache(kept, d3dRenderStateCache));

    // Restoring what is in force sends only the texture.
    recorder_.Clear();
    // A texture bind is passed on even when the same raster is already bound; the states that
    // depend on it go through the cache and stay silent.
    restoreRenderState(&saved);
    EXPECT_EQ(Lines(), (Strings{"TEX set"}));
}

TEST_F(D3DRenderStateTest, WithoutACameraInUpdateNothingIsSet) {
    // Without the current camera's extension, both plain states and texture binds must fail with
    // an assertion before they reach the device.
    curCamExt = nullptr;
    DebugCapture capture;
    EXPECT_FALSE(Set(rwRENDERSTATEZTESTENABLE, 0));
    EXPECT_FALSE(Set(rwRENDERSTATETEXTURERASTER, 0));
    EXPECT_TRUE(capture.Contains(rwDEBUGASSERT, "curCamExt"));
    EXPECT_EQ(Lines(), Strings{});
    EXPECT_EQ(Get(rwRENDERSTATEZTESTENABLE), 1u);  // get answers from the cache
}

TEST_F(D3DRenderStateTest, StatesOutsideTheTableAreRefused) {
    // These lie just below and just above the known states, and -1 checks that a negative number
    // is caught as well.
    for (RwInt32 state : {0, 17, -1}) {
        EXPECT_FALSE(Set(state, 1)) << state;
        EXPECT_EQ(Get(state), ~(uintptr_t)0) << state;
    }
    EXPECT_FALSE(_rwD3DGetRenderState(rwRENDERSTATEZTESTENABLE, nullptr));
    // Here the state is known and the value is not: addressing modes end at 4.
    EXPECT_FALSE(Set(rwRENDERSTATETEXTUREADDRESS, 5));
    EXPECT_EQ(Lines(), Strings{});
}

}  // namespace
