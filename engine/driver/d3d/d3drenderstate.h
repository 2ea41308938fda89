// Render states of the Direct3D driver: the cache of every Direct3D value
// last sent, the mapping of the engine's render states onto Direct3D's, the
// start state of a new device, the fog tables, and the saving and restoring
// of the whole cache around the replay of buffered alpha primitives.
//
// Everything here is portable. It reaches the device only through the
// device-call table below, which the Win32 side binds to IDirect3DDevice3
// and the tests to a recorder, and it reads the device's capabilities from
// the driver's own copy of the current entry's.
#pragma once

#include "d3ddrv.h"
#include "rwim2d.h"

// ---- Direct3D numbers the driver sends ------------------------------------------

// Render states.
constexpr RwUInt32 rwD3DRSANTIALIAS = 2;
constexpr RwUInt32 rwD3DRSTEXTUREPERSPECTIVE = 4;
constexpr RwUInt32 rwD3DRSZENABLE = 7;
constexpr RwUInt32 rwD3DRSFILLMODE = 8;
constexpr RwUInt32 rwD3DRSSHADEMODE = 9;
constexpr RwUInt32 rwD3DRSZWRITEENABLE = 14;
constexpr RwUInt32 rwD3DRSALPHATESTENABLE = 15;
constexpr RwUInt32 rwD3DRSSRCBLEND = 19;
constexpr RwUInt32 rwD3DRSDESTBLEND = 20;
constexpr RwUInt32 rwD3DRSCULLMODE = 22;
constexpr RwUInt32 rwD3DRSZFUNC = 23;
constexpr RwUInt32 rwD3DRSALPHAREF = 24;
constexpr RwUInt32 rwD3DRSALPHAFUNC = 25;
constexpr RwUInt32 rwD3DRSDITHERENABLE = 26;
constexpr RwUInt32 rwD3DRSALPHABLENDENABLE = 27;
constexpr RwUInt32 rwD3DRSFOGENABLE = 28;
constexpr RwUInt32 rwD3DRSSPECULARENABLE = 29;
constexpr RwUInt32 rwD3DRSFOGCOLOR = 34;
constexpr RwUInt32 rwD3DRSFOGTABLEMODE = 35;
constexpr RwUInt32 rwD3DRSSTIPPLEENABLE = 39;
constexpr RwUInt32 rwD3DRSCOLORKEYENABLE = 41;
constexpr RwUInt32 rwD3DRSWRAP0 = 128;

// Texture-stage states (stage 0 only).
constexpr RwUInt32 rwD3DTSSCOLOROP = 1;
constexpr RwUInt32 rwD3DTSSCOLORARG1 = 2;
constexpr RwUInt32 rwD3DTSSCOLORARG2 = 3;
constexpr RwUInt32 rwD3DTSSALPHAOP = 4;
constexpr RwUInt32 rwD3DTSSALPHAARG1 = 5;
constexpr RwUInt32 rwD3DTSSALPHAARG2 = 6;
constexpr RwUInt32 rwD3DTSSADDRESS = 12;
constexpr RwUInt32 rwD3DTSSBORDERCOLOR = 15;
constexpr RwUInt32 rwD3DTSSMAGFILTER = 16;
constexpr RwUInt32 rwD3DTSSMINFILTER = 17;
constexpr RwUInt32 rwD3DTSSMIPFILTER = 18;

// The light state of the fog mode.
#define rwD3DLIGHTSTATEFOGMODE 4u

// Values.
#define rwD3DSHADEFLAT 1u
#define rwD3DSHADEGOURAUD 2u
#define rwD3DCMPLESSEQUAL 4u
#define rwD3DCMPGREATER 5u
#define rwD3DCMPNOTEQUAL 6u
#define rwD3DCMPALWAYS 8u
#define rwD3DBLENDSRCALPHA 5u
#define rwD3DBLENDINVSRCALPHA 6u
#define rwD3DTADDRESSWRAP 1u
#define rwD3DTASELECTDIFFUSE 0u
#define rwD3DTASELECTTEXTURE 2u
#define rwD3DTOPSELECTARG1 2u
#define rwD3DTOPSELECTARG2 3u
#define rwD3DTOPMODULATE 4u
#define rwD3DFOGNONE 0u
#define rwD3DCULLNONE 1u
#define rwD3DFILLSOLID 3u

// Primitive types.
#define rwD3DPTLINELIST 2u
#define rwD3DPTLINESTRIP 3u
#define rwD3DPTTRIANGLELIST 4u
#define rwD3DPTTRIANGLESTRIP 5u
#define rwD3DPTTRIANGLEFAN 6u

// Capability bits the mapping tests.
#define rwD3DPRASTERCAPSDITHER 0x1u
#define rwD3DPCMPCAPSGREATER 0x10u
#define rwD3DPCMPCAPSNOTEQUAL 0x20u
#define rwD3DPSHADECAPSCOLORFLATRGB 0x2u
#define rwD3DPSHADECAPSCOLORGOURAUDRGB 0x8u
#define rwD3DPSHADECAPSALPHABLEND 0x5000u  // flat or Gouraud alpha blending
#define rwD3DPSHADECAPSFOG 0xC0000u        // flat or Gouraud fog
#define rwD3DPTEXTURECAPSPERSPECTIVE 0x1u
#define rwD3DPTEXTURECAPSBORDER 0x10u
#define rwD3DPTFILTERCAPSLINEAR 0x2u
#define rwD3DPTFILTERCAPSMIPNEAREST 0x4u
#define rwD3DPTFILTERCAPSMIPLINEAR 0x8u
#define rwD3DPTFILTERCAPSLINEARMIPNEAREST 0x10u
#define rwD3DPTFILTERCAPSLINEARMIPLINEAR 0x20u
#define rwD3DPTADDRESSCAPSWRAP 0x1u
#define rwD3DPTADDRESSCAPSMIRROR 0x2u
#define rwD3DPTADDRESSCAPSCLAMP 0x4u
#define rwD3DPTADDRESSCAPSBORDER 0x8u

// ---- Capabilities ------------------------------------------------------------------

// The triangle capabilities of the current entry's renderer that the render
// states read; the Win32 side copies them at device start.
typedef struct RwD3DDeviceCaps {
    RwUInt32 rasterCaps;
    RwUInt32 zCmpCaps;
    RwUInt32 srcBlendCaps;
    RwUInt32 destBlendCaps;
    RwUInt32 alphaCmpCaps;
    RwUInt32 shadeCaps;
    RwUInt32 textureCaps;
    RwUInt32 textureFilterCaps;
    RwUInt32 textureAddressCaps;
} RwD3DDeviceCaps;

extern RwD3DDeviceCaps d3dDeviceCaps;

// ---- The device calls ------------------------------------------------------------------

// How the portable driver reaches a Direct3D device. Every entry returns
// Direct3D's result (0 for success), which the caller reports; none of
// them keeps a pointer it is given beyond the call. Vertices are of the
// screen-space type 0x1C4, drawn with waiting and without clipping.
typedef struct RwD3DDeviceCalls {
    // SetRenderState (state, value).
    RwInt32 (*setRenderState)(IDirect3DDevice3 *device, RwUInt32 state, RwUInt32 value);
    // SetLightState (state, value).
    RwInt32 (*setLightState)(IDirect3DDevice3 *device, RwUInt32 state, RwUInt32 value);
    // SetTextureStageState (stage, state, value).
    RwInt32 (*setTextureStageState)(IDirect3DDevice3 *device, RwUInt32 stage, RwUInt32 state,
                                    RwUInt32 value);
    // SetTexture (stage, texture or null).
    RwInt32 (*setTexture)(IDirect3DDevice3 *device, RwUInt32 stage, IDirect3DTexture2 *texture);
    // DrawPrimitive of `numVertices` vertices.
    RwInt32 (*drawPrimitive)(IDirect3DDevice3 *device, RwUInt32 primType,
                             const RwIm2DVertex *vertices, RwUInt32 numVertices);
    // DrawIndexedPrimitive of `numIndices` indices into `numVertices` vertices.
    RwInt32 (*drawIndexedPrimitive)(IDirect3DDevice3 *device, RwUInt32 primType,
                                    const RwIm2DVertex *vertices, RwUInt32 numVertices,
                                    const RwUInt16 *indices, RwUInt32 numIndices);
} RwD3DDeviceCalls;

// The platform's binding (IDirect3DDevice3 on Windows; elsewhere calls that
// do nothing and succeed).
extern const RwD3DDeviceCalls _rwD3DPlatformDeviceCalls;

// The calls in use: the platform's unless replaced.
extern const RwD3DDeviceCalls *d3dDeviceCalls;

// Replaces the calls in use (null: the platform's); returns the previous.
// For tests.
const RwD3DDeviceCalls *_rwD3DSetDeviceCalls(const RwD3DDeviceCalls *calls);

// ---- The cache ----------------------------------------------------------------------------

// Every Direct3D value last sent to the current camera's device, and the
// engine's flags beside them.
typedef struct rwD3DRenderStateCache {
    RwUInt32 vertexAlpha;       // the engine's vertex alpha is on
    RwUInt32 textureAlpha;      // the bound raster's format has alpha
    RwUInt32 texturePerspective;
    RwUInt32 zEnable;
    RwUInt32 zWriteEnable;
    RwUInt32 shadeMode;
    RwUInt32 srcBlend;
    RwUInt32 destBlend;
    RwUInt32 fogEnable;
    RwUInt32 fogColour;
    RwUInt32 alphaBlendEnable;
    RwUInt32 colourKeyEnable;
    RwUInt32 alphaTestEnable;
    RwUInt32 textureAddress;
    RwUInt32 borderColour;
    RwUInt32 magFilter;
    RwUInt32 minFilter;
    RwUInt32 mipFilter;
    RwUInt32 colourOp;
    RwUInt32 alphaOp;
    RwRaster *textureRaster;      // last bound through state 1, or null
    RwUInt32 fogType;             // 0 after a caller's table, else 1..3
    RwUInt8 fogTable[256];        // the device fog table
    RwUInt32 alphaPrimitiveBuffer;  // alpha primitives are held back
    RwUInt32 alphaTestAvailable;    // the device can compare alpha
} rwD3DRenderStateCache;

extern rwD3DRenderStateCache d3dRenderStateCache;

// What a buffered alpha primitive keeps of the cache, in this order.
typedef struct rwD3DSavedRenderState {
    RwUInt32 vertexAlpha;
    RwUInt32 texturePerspective;
    RwUInt32 zEnable;
    RwUInt32 zWriteEnable;
    RwUInt32 shadeMode;
    RwUInt32 srcBlend;
    RwUInt32 destBlend;
    RwUInt32 fogEnable;
    RwUInt32 fogColour;
    RwUInt32 textureAddress;
    RwUInt32 borderColour;
    RwUInt32 magFilter;
    RwUInt32 minFilter;
    RwUInt32 mipFilter;
    RwUInt32 colourOp;
    RwUInt32 alphaOp;
    RwRaster *textureRaster;
} rwD3DSavedRenderState;

static_assert(!rwPOINTER32 || sizeof(rwD3DSavedRenderState) == 68, "saved state is 17 words");

// ---- Render states ---------------------------------------------------------------------------

// The device record's render-state set: (engine state 1..16, value word).
// FALSE without a camera in update (asserts "curCamExt"), for a state
// outside 1..16, a value the state does not accept, or a state the
// device's capabilities cannot honour. Direct3D states are sent only when
// they differ from the cache.
RwBool _rwD3DSetRenderState(RwInt32 state, void *value);

// The device record's render-state get: stores the state's value word at
// `value` from the cache alone. FALSE for a state outside 1..16, a null
// `value`, or a cached value outside the state's numbers.
RwBool _rwD3DGetRenderState(RwInt32 state, void *value);

// Copies 256 bytes from `table` into the device fog table. TRUE; FALSE
// for a null table (asserts "table").
RwBool rwD3DInstallFogTable(const RwUInt8 *table);

// Builds the linear, exponential and exponential-squared fog tables and
// installs the linear one (fog type 1).
void _rwD3DBuildFogTables(void);

// Copies the cache's saved fields into `renState` (asserts "renState").
void storeRenderState(rwD3DSavedRenderState *renState);

// A raster being destroyed: when it is the texture last bound, the cache
// holds null in its place, so that state 1 no longer answers it and nothing
// binds it again.
void _rwD3DRenderStateForgetRaster(const RwRaster *raster);

// Brings the current camera's device back to `renState`, sending only what
// differs; the texture and vertex alpha go through states 1 and 10 again.
void restoreRenderState(const rwD3DSavedRenderState *renState);
