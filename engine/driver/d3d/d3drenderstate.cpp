// Render-state cache and Direct3D state mapping.
#include "d3drenderstate.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "d3dchain.h"
#include "d3dim2d.h"

// Translates engine render states into Direct3D render states and stage 0 texture states, and
// keeps a cache so that an unchanged value costs no device call. Setting checks the device
// capabilities, then compares with the cache and sends through a replaceable table of device
// calls; getting reads the cache alone. The start state is sent without comparing and brings cache
// and device into step, so it has to run on a device before the comparing setters can be relied
// on. Alpha blending is derived from both the vertex alpha and the bound texture, and is worked
// out again when either changes. Saving copies the cache, and restoring sends back what differs.
RwD3DDeviceCaps d3dDeviceCaps = {};
// Zeroed values say nothing about a real device; they gain meaning once the start state has been
// sent.
rwD3DRenderStateCache d3dRenderStateCache = {};
// The device calls in this code go through this table. It is not null: the setter below swaps null
// for the platform's table.
const RwD3DDeviceCalls *d3dDeviceCalls = &_rwD3DPlatformDeviceCalls;

namespace {

// The three fog tables built at open, by fog type 1..3.
RwUInt8 fogTables[3][256];

// Reports a Direct3D result at the calling line.
#define RSCHECK(result) _rwRePrintErrorDDD3D((result), RWFILENAME, __LINE__)

IDirect3DDevice3 *currentDevice() { return curCamExt != nullptr ? curCamExt->device : nullptr; }

// Sends a render state when the cache holds another value, then keeps it.
void sendRenderState(IDirect3DDevice3 *device, RwUInt32 state, RwUInt32 &cached,
                     RwUInt32 value) {
    // Correct only while the cache matches the device. A state changed on the device by another
    // route would make this skip a call that is needed.
    if (cached == value) return;
    RSCHECK(d3dDeviceCalls->setRenderState(device, state, value));
    cached = value;
}

// As sendRenderState, for a texture-stage state of stage 0.
void sendStageState(IDirect3DDevice3 *device, RwUInt32 state, RwUInt32 &cached, RwUInt32 value) {
    if (cached == value) return;
    RSCHECK(d3dDeviceCalls->setTextureStageState(device, 0, state, value));
    cached = value;
}

// Sends a render state unconditionally (the start state) and keeps it.
void forceRenderState(IDirect3DDevice3 *device, RwUInt32 state, RwUInt32 *cached,
                      RwUInt32 value) {
    RSCHECK(d3dDeviceCalls->setRenderState(device, state, value));
    // States that nothing here changes later have no cache field and pass null.
    if (cached != nullptr) *cached = value;
}

void forceStageState(IDirect3DDevice3 *device, RwUInt32 state, RwUInt32 *cached, RwUInt32 value) {
    RSCHECK(d3dDeviceCalls->setTextureStageState(device, 0, state, value));
    if (cached != nullptr) *cached = value;
}

// Engine state values travel inside the pointer argument itself, so the pointer is converted and
// not followed. Only the low 32 bits are kept.
RwUInt32 word(const void *value) { return (RwUInt32)(uintptr_t)value; }

// Texture filters as (mag, min, mip), by engine filter 1..6, with the
// capability each needs and the filter taken without it.
struct FilterRow {
    // Bit to look for in textureFilterCaps. Row 1 needs none, which makes it the last resort.
    RwUInt32 needs;
    RwUInt32 mag, min, mip;
    // Index of the row to try next, not a Direct3D value.
    RwInt32 otherwise;
};

// Indexed directly by the engine filter, so row 0 is only a placeholder. For mag and min, 1 is
// point and 2 is linear; for mip, 1 is none, 2 is point and 3 is linear.
const FilterRow filterRows[7] = {
    {0, 0, 0, 0, 0},
    {0, 1, 1, 1, 0},
    {rwD3DPTFILTERCAPSLINEAR, 2, 2, 1, 1},
    {rwD3DPTFILTERCAPSMIPNEAREST, 1, 1, 2, 2},
    {rwD3DPTFILTERCAPSMIPLINEAR, 2, 2, 2, 5},
    {rwD3DPTFILTERCAPSLINEARMIPNEAREST, 1, 1, 3, 3},
    {rwD3DPTFILTERCAPSLINEARMIPLINEAR, 2, 2, 3, 4},
};

// The filter of `wanted` that the device offers, falling back as the rows say.
const FilterRow &filterFor(RwInt32 wanted) {
    // The rows chain 6, 4, 5, 3, 2, 1, so the loop ends at row 1 at the latest. A device with only
    // the plain linear bit, asked for 6, walks 4, 5 and 3 and stops at 2. A changed fallback must
    // not form a cycle. The caller passes 1 to 6.
    while (wanted > 1 && (d3dDeviceCaps.textureFilterCaps & filterRows[wanted].needs) == 0) {
        wanted = filterRows[wanted].otherwise;
    }
    return filterRows[wanted];
}

void setFilter(IDirect3DDevice3 *device, const FilterRow &row) {
    rwD3DRenderStateCache &c = d3dRenderStateCache;
    // The three stages are compared one by one, so going from filter 4 to 6 sends only the mip
    // filter.
    sendStageState(device, rwD3DTSSMAGFILTER, c.magFilter, row.mag);
    sendStageState(device, rwD3DTSSMINFILTER, c.minFilter, row.min);
    sendStageState(device, rwD3DTSSMIPFILTER, c.mipFilter, row.mip);
}

// Blending, alpha test and alpha operation after the vertex alpha or the
// texture changed.
void updateAlphaBlending(IDirect3DDevice3 *device) {
    rwD3DRenderStateCache &c = d3dRenderStateCache;
    // Either source of alpha is enough to need blending.
    const RwUInt32 blend = (c.vertexAlpha || c.textureAlpha) ? 1u : 0u;
    sendRenderState(device, rwD3DRSALPHABLENDENABLE, c.alphaBlendEnable, blend);
    // The alpha test follows blending. With the reference of 0 set at start, it drops pixels that
    // are fully transparent.
    sendRenderState(device, rwD3DRSALPHATESTENABLE, c.alphaTestEnable,
                    (blend && c.alphaTestAvailable) ? 1u : 0u);
    // Argument 1 is the texture and argument 2 the vertex colour, as fixed by the start state.
    // Both alphas are multiplied; otherwise the one in use is selected. With neither, the old
    // operation can stay, since blending and alpha test are both off.
    if (c.textureAlpha && c.vertexAlpha) {
        sendStageState(device, rwD3DTSSALPHAOP, c.alphaOp, rwD3DTOPMODULATE);
    } else if (c.textureAlpha) {
        sendStageState(device, rwD3DTSSALPHAOP, c.alphaOp, rwD3DTOPSELECTARG1);
    } else if (c.vertexAlpha) {
        sendStageState(device, rwD3DTSSALPHAOP, c.alphaOp, rwD3DTOPSELECTARG2);
    }
}

void bindTexture(IDirect3DDevice3 *device, RwRaster *raster) {
    rwD3DRenderStateCache &c = d3dRenderStateCache;
    if (raster != nullptr) {
        // The texture is set on each bind, even for the same raster; only the states around it are
        // compared with the cache.
        RSCHECK(d3dDeviceCalls->setTexture(device, 0, _rwD3DTexCacheAccessRaster(raster)));
        sendStageState(device, rwD3DTSSCOLOROP, c.colourOp, rwD3DTOPMODULATE);
        const RwD3DRasterExt *rasExt = rwD3DRasterGetExt(raster);
        // Texture alpha comes from the pixel format of the raster's format record, not from the
        // texel contents. Without a record it counts as opaque.
        c.textureAlpha = (rasExt->rasFormat != nullptr &&
                          (rasExt->rasFormat->pixelFormat.flags & rwD3DPFALPHAPIXELS) != 0)
                             ? 1u
                             : 0u;
        // colourKey holds a flag bit, so it is reduced to 0 or 1 to compare equal with the cached
        // value.
        sendRenderState(device, rwD3DRSCOLORKEYENABLE, c.colourKeyEnable,
                        rasExt->colourKey != 0 ? 1u : 0u);
    } else {
        RSCHECK(d3dDeviceCalls->setTexture(device, 0, nullptr));
        // Without a texture the colour comes from the vertices alone, argument 2.
        sendStageState(device, rwD3DTSSCOLOROP, c.colourOp, rwD3DTOPSELECTARG2);
        c.textureAlpha = 0;
        sendRenderState(device, rwD3DRSCOLORKEYENABLE, c.colourKeyEnable, 0);
    }
    c.textureRaster = raster;
    // Needs the textureAlpha just set above, so it has to come after both branches.
    updateAlphaBlending(device);
}

RwBool setVertexAlpha(IDirect3DDevice3 *device, RwUInt32 on) {
    // Stored as 0 or 1 whatever nonzero value came in. The blend states are then derived again,
    // because the texture's alpha takes part in them too.
    d3dRenderStateCache.vertexAlpha = on ? 1u : 0u;
    if ((d3dDeviceCaps.shadeCaps & rwD3DPSHADECAPSALPHABLEND) == 0) return FALSE;
    updateAlphaBlending(device);
    return TRUE;
}

bool fogCapable() { return (d3dDeviceCaps.shadeCaps & rwD3DPSHADECAPSFOG) != 0; }

// Engine blend 1..11 that the device offers in `caps`.
bool blendOffered(RwUInt32 value, RwUInt32 caps) {
    // Capability bit n - 1 stands for blend n: value 5 tests 1 << 4 = 0x10. The range test comes
    // first, so the shift count stays within 0 to 10.
    return value >= 1 && value <= 11 && (caps & (1u << (value - 1))) != 0;
}

// Writes a whole pointer-sized word, even for a state that is only 0 or 1. The caller's variable
// must be that large.
void storeWord(void *out, uintptr_t value) { *(void **)out = (void *)value; }

}  // namespace

const RwD3DDeviceCalls *_rwD3DSetDeviceCalls(const RwD3DDeviceCalls *calls) {
    const RwD3DDeviceCalls *previous = d3dDeviceCalls;
    d3dDeviceCalls = calls != nullptr ? calls : &_rwD3DPlatformDeviceCalls;
    // The caller can hand the returned table back later to undo the change.
    return previous;
}

RwBool rwD3DInstallFogTable(const RwUInt8 *table) {
    RWASSERT(table);
    if (table == nullptr) return FALSE;
    // The table is copied, so the caller may free or reuse its own afterwards. It must hold as
    // many bytes as the cached table.
    std::memcpy(d3dRenderStateCache.fogTable, table, sizeof d3dRenderStateCache.fogTable);
    return TRUE;
}

void _rwD3DBuildFogTables(void) {
    // Entry i maps a distance of i / 255 to a fog amount, rising from 0 to 255 in the three
    // tables. The exponential ones use 255 - 255 / 256^x, and x squared for the third: at i = 128
    // they give 128, 240 and 192.
    for (RwInt32 i = 0; i < 256; ++i) {
        const double x = (double)i / 255.0;
        fogTables[0][i] = (RwUInt8)i;
        fogTables[1][i] = (RwUInt8)(255 - (RwInt32)(255.0 / std::pow(256.0, x)));
        fogTables[2][i] = (RwUInt8)(255 - (RwInt32)(255.0 / std::pow(256.0, x * x)));
    }
    // Linear fog is the default until a type or table is set.
    rwD3DInstallFogTable(fogTables[0]);
    d3dRenderStateCache.fogType = rwFOGTYPELINEAR;
}

RwBool _rwD3DSetRenderState(RwInt32 state, void *value) {
    RWASSERT(curCamExt);
    // Setting needs a current camera, since the device is taken from it.
    if (curCamExt == nullptr) return FALSE;
    IDirect3DDevice3 *device = curCamExt->device;
    rwD3DRenderStateCache &c = d3dRenderStateCache;
    const RwD3DDeviceCaps &caps = d3dDeviceCaps;
    const RwUInt32 v = word(value);
    switch (state) {
    case rwRENDERSTATETEXTURERASTER:
        // A null raster is allowed and unbinds the texture.
        bindTexture(device, (RwRaster *)value);
        return TRUE;
    case rwRENDERSTATETEXTUREADDRESS: {
        static const RwUInt32 addressCaps[5] = {0, rwD3DPTADDRESSCAPSWRAP, rwD3DPTADDRESSCAPSMIRROR,
                                                rwD3DPTADDRESSCAPSCLAMP, rwD3DPTADDRESSCAPSBORDER};
        // The range test also guards the index into addressCaps. The engine's values 1 to 4 are
        // sent on unchanged as Direct3D's.
        if (v < 1 || v > 4 || (caps.textureAddressCaps & addressCaps[v]) == 0) return FALSE;
        sendStageState(device, rwD3DTSSADDRESS, c.textureAddress, v);
        return TRUE;
    }
    case rwRENDERSTATETEXTUREPERSPECTIVE:
        // Turning perspective correction off is accepted on a device that lacks it; only turning
        // it on needs the capability.
        if (v != 0 && (caps.textureCaps & rwD3DPTEXTURECAPSPERSPECTIVE) == 0) return FALSE;
        sendRenderState(device, rwD3DRSTEXTUREPERSPECTIVE, c.texturePerspective, v);
        return TRUE;
    case rwRENDERSTATEZTESTENABLE:
        // No depth comparison at all is taken as having no z-buffer support.
        if (caps.zCmpCaps == 0) return FALSE;
        // Held-back primitives need the depth test they were drawn with.
        if (v == 0) replayBufferedAlphaPolys();
        sendRenderState(device, rwD3DRSZENABLE, c.zEnable, v != 0 ? 1u : 0u);
        return TRUE;
    case rwRENDERSTATESHADEMODE: {
        // Anything other than flat is treated as Gouraud.
        const bool flat = v == rwSHADEMODEFLAT;
        if ((caps.shadeCaps &
             (flat ? rwD3DPSHADECAPSCOLORFLATRGB : rwD3DPSHADECAPSCOLORGOURAUDRGB)) == 0) {
            return FALSE;
        }
        sendRenderState(device, rwD3DRSSHADEMODE, c.shadeMode,
                        flat ? rwD3DSHADEFLAT : rwD3DSHADEGOURAUD);
        return TRUE;
    }
    case rwRENDERSTATEZWRITEENABLE:
        if (caps.zCmpCaps == 0) return FALSE;
        sendRenderState(device, rwD3DRSZWRITEENABLE, c.zWriteEnable, v != 0 ? 1u : 0u);
        return TRUE;
    case rwRENDERSTATETEXTUREFILTER:
        if (v < 1 || v > 6) return FALSE;
        // Succeeds even when the device lacks the filter: the nearest fallback is set instead, and
        // a later get reports that one.
        setFilter(device, filterFor((RwInt32)v));
        return TRUE;
    case rwRENDERSTATESRCBLEND:
        // Engine and Direct3D number the blends alike, so the checked value is sent as it is.
        if (!blendOffered(v, caps.srcBlendCaps)) return FALSE;
        sendRenderState(device, rwD3DRSSRCBLEND, c.srcBlend, v);
        return TRUE;
    case rwRENDERSTATEDESTBLEND:
        if (!blendOffered(v, caps.destBlendCaps)) return FALSE;
        sendRenderState(device, rwD3DRSDESTBLEND, c.destBlend, v);
        return TRUE;
    case rwRENDERSTATEVERTEXALPHAENABLE:
        return setVertexAlpha(device, v);
    case rwRENDERSTATEBORDERCOLOR:
        if ((caps.textureCaps & rwD3DPTEXTURECAPSBORDER) == 0) return FALSE;
        sendStageState(device, rwD3DTSSBORDERCOLOR, c.borderColour, v);
        return TRUE;
    case rwRENDERSTATEFOGENABLE:
        if (!fogCapable()) return FALSE;
        sendRenderState(device, rwD3DRSFOGENABLE, c.fogEnable, v != 0 ? 1u : 0u);
        return TRUE;
    case rwRENDERSTATEFOGCOLOR:
        if (!fogCapable()) return FALSE;
        sendRenderState(device, rwD3DRSFOGCOLOR, c.fogColour, v);
        return TRUE;
    case rwRENDERSTATEFOGTYPE:
        if (!fogCapable() || v < rwFOGTYPELINEAR || v > rwFOGTYPEEXPONENTIAL2) return FALSE;
        // Types 1 to 3 select tables 0 to 2. Only the cached table changes here; no state goes to
        // the device.
        rwD3DInstallFogTable(fogTables[v - 1]);
        c.fogType = v;
        return TRUE;
    case rwRENDERSTATEFOGTABLE:
        // A null table would be read as 256 bytes at address 0.
        if (!fogCapable() || !rwD3DInstallFogTable((const RwUInt8 *)value)) return FALSE;
        // A caller's table matches none of the three built-in types, so the type is marked as not
        // applicable.
        c.fogType = rwFOGTYPENAFOGTYPE;
        return TRUE;
    case rwRENDERSTATEALPHAPRIMITIVEBUFFER:
        // Primitives still held back are drawn before buffering is switched off. Switching off
        // when it is already off does nothing.
        if (v == 0 && c.alphaPrimitiveBuffer) {
            replayBufferedAlphaPolys();
            c.alphaPrimitiveBuffer = 0;
        } else if (v != 0) {
            c.alphaPrimitiveBuffer = 1;
        }
        return TRUE;
    default:
        return FALSE;
    }
}

RwBool _rwD3DGetRenderState(RwInt32 state, void *value) {
    if (value == nullptr) return FALSE;
    // Answers from the cache, so neither a current camera nor a device call is needed.
    const rwD3DRenderStateCache &c = d3dRenderStateCache;
    switch (state) {
    case rwRENDERSTATETEXTURERASTER:
        storeWord(value, (uintptr_t)c.textureRaster);
        return TRUE;
    case rwRENDERSTATETEXTUREADDRESS:
        // Fails while the cache holds no valid mode, as before the start state has been sent.
        if (c.textureAddress < 1 || c.textureAddress > 4) return FALSE;
        storeWord(value, c.textureAddress);
        return TRUE;
    case rwRENDERSTATETEXTUREPERSPECTIVE:
        storeWord(value, c.texturePerspective);
        return TRUE;
    case rwRENDERSTATEZTESTENABLE:
        storeWord(value, c.zEnable);
        return TRUE;
    case rwRENDERSTATESHADEMODE:
        // The cache keeps Direct3D's shade value, so it is translated back to the engine's.
        storeWord(value, c.shadeMode == rwD3DSHADEGOURAUD ? rwSHADEMODEGOURAUD : rwSHADEMODEFLAT);
        return TRUE;
    case rwRENDERSTATEZWRITEENABLE:
        storeWord(value, c.zWriteEnable);
        return TRUE;
    case rwRENDERSTATETEXTUREFILTER: {
        // Pairs by mip filter (none, point, linear); the second of each
        // pair magnifies linearly.
        const RwUInt32 base = c.mipFilter == 3 ? 5u : c.mipFilter == 2 ? 3u : 1u;
        storeWord(value, base + (c.magFilter == 2 ? 1u : 0u));
        return TRUE;
    }
    case rwRENDERSTATESRCBLEND:
    case rwRENDERSTATEDESTBLEND: {
        const RwUInt32 blend = state == rwRENDERSTATESRCBLEND ? c.srcBlend : c.destBlend;
        if (blend < 1 || blend > 11) return FALSE;
        storeWord(value, blend);
        return TRUE;
    }
    case rwRENDERSTATEVERTEXALPHAENABLE:
        // Reports alpha from either source. After vertex alpha is set to 0 this still reads 1
        // while a texture with alpha is bound.
        storeWord(value, (c.vertexAlpha || c.textureAlpha) ? 1u : 0u);
        return TRUE;
    case rwRENDERSTATEBORDERCOLOR:
        storeWord(value, c.borderColour);
        return TRUE;
    case rwRENDERSTATEFOGENABLE:
        storeWord(value, c.fogEnable != 0 ? 1u : 0u);
        return TRUE;
    case rwRENDERSTATEFOGCOLOR:
        storeWord(value, c.fogColour);
        return TRUE;
    case rwRENDERSTATEFOGTYPE:
        storeWord(value, c.fogType);
        return TRUE;
    case rwRENDERSTATEFOGTABLE:
        // Hands out the live table, not a copy, so its contents change with the next fog type or
        // table set.
        storeWord(value, (uintptr_t)d3dRenderStateCache.fogTable);
        return TRUE;
    case rwRENDERSTATEALPHAPRIMITIVEBUFFER:
        storeWord(value, c.alphaPrimitiveBuffer);
        return TRUE;
    default:
        return FALSE;
    }
}

void _rwD3DSetStartRenderingState(IDirect3DDevice3 *device) {
    rwD3DRenderStateCache &c = d3dRenderStateCache;
    const RwD3DDeviceCaps &caps = d3dDeviceCaps;

    // States are forced here because the cache may hold values from before this device, and a
    // comparison could then skip a call it needs.
    forceRenderState(device, rwD3DRSTEXTUREPERSPECTIVE, &c.texturePerspective,
                     (caps.textureCaps & rwD3DPTEXTURECAPSPERSPECTIVE) != 0 ? 1u : 0u);
    forceRenderState(device, rwD3DRSWRAP0, nullptr, 0);

    forceRenderState(device, rwD3DRSZENABLE, &c.zEnable, 1);
    forceRenderState(device, rwD3DRSZWRITEENABLE, &c.zWriteEnable, 1);
    forceRenderState(device, rwD3DRSZFUNC, nullptr, rwD3DCMPLESSEQUAL);

    forceRenderState(device, rwD3DRSSHADEMODE, &c.shadeMode, rwD3DSHADEGOURAUD);

    RwUInt32 alphaFunction = rwD3DCMPALWAYS;
    c.alphaTestAvailable = 0;
    if ((caps.alphaCmpCaps & (rwD3DPCMPCAPSGREATER | rwD3DPCMPCAPSNOTEQUAL)) != 0) {
        c.alphaTestAvailable = 1;
        alphaFunction = (caps.alphaCmpCaps & rwD3DPCMPCAPSGREATER) != 0 ? rwD3DCMPGREATER
                                                                        : rwD3DCMPNOTEQUAL;
    }
    forceRenderState(device, rwD3DRSALPHAREF, nullptr, 0);
    forceRenderState(device, rwD3DRSALPHATESTENABLE, &c.alphaTestEnable, 0);
    forceRenderState(device, rwD3DRSALPHAFUNC, nullptr, alphaFunction);

    forceRenderState(device, rwD3DRSSRCBLEND, &c.srcBlend, rwD3DBLENDSRCALPHA);
    forceRenderState(device, rwD3DRSDESTBLEND, &c.destBlend, rwD3DBLENDINVSRCALPHA);
    // Blending off, no vertex alpha, no texture alpha and the vertex colour selected form one
    // consistent starting set for updateAlphaBlending.
    forceRenderState(device, rwD3DRSALPHABLENDENABLE, &c.alphaBlendEnable, 0);
    c.vertexAlpha = 0;
    forceRenderState(device, rwD3DRSCOLORKEYENABLE, &c.colourKeyEnable, 0);

    forceStageState(device, rwD3DTSSADDRESS, &c.textureAddress, rwD3DTADDRESSWRAP);
    // These four arguments are set only here. The operations chosen in bindTexture and
    // updateAlphaBlending rely on argument 1 being the texture and argument 2 the vertex colour.
    forceStageState(device, rwD3DTSSCOLORARG1, nullptr, rwD3DTASELECTTEXTURE);
    forceStageState(device, rwD3DTSSCOLORARG2, nullptr, rwD3DTASELECTDIFFUSE);
    forceStageState(device, rwD3DTSSALPHAARG1, nullptr, rwD3DTASELECTTEXTURE);
    forceStageState(device, rwD3DTSSALPHAARG2, nullptr, rwD3DTASELECTDIFFUSE);
    forceStageState(device, rwD3DTSSALPHAOP, &c.alphaOp, rwD3DTOPSELECTARG2);
    forceStageState(device, rwD3DTSSCOLOROP, &c.colourOp, rwD3DTOPSELECTARG2);

    c.textureRaster = nullptr;
    c.textureAlpha = 0;
    RSCHECK(d3dDeviceCalls->setTexture(device, 0, nullptr));

    // The best filter the device has; filter 6 falls back through them all.
    const FilterRow &filter = filterFor(6);
    forceStageState(device, rwD3DTSSMAGFILTER, &c.magFilter, filter.mag);
    forceStageState(device, rwD3DTSSMINFILTER, &c.minFilter, filter.min);
    forceStageState(device, rwD3DTSSMIPFILTER, &c.mipFilter, filter.mip);

    forceRenderState(device, rwD3DRSDITHERENABLE, nullptr,
                     (caps.rasterCaps & rwD3DPRASTERCAPSDITHER) != 0 ? 1u : 0u);

    forceRenderState(device, rwD3DRSFOGENABLE, &c.fogEnable, 0);
    forceRenderState(device, rwD3DRSFOGCOLOR, &c.fogColour, 0);
    // With both the table mode and the light-state mode off, Direct3D takes the fog factor from
    // the specular alpha of the vertices once fog is enabled.
    forceRenderState(device, rwD3DRSFOGTABLEMODE, nullptr, rwD3DFOGNONE);
    RSCHECK(d3dDeviceCalls->setLightState(device, rwD3DLIGHTSTATEFOGMODE, rwD3DFOGNONE));

    forceRenderState(device, rwD3DRSSTIPPLEENABLE, nullptr, 0);
    // The device draws both faces, so any back-face removal has to happen before primitives reach
    // it.
    forceRenderState(device, rwD3DRSCULLMODE, nullptr, rwD3DCULLNONE);
    forceRenderState(device, rwD3DRSFILLMODE, nullptr, rwD3DFILLSOLID);
    forceRenderState(device, rwD3DRSSPECULARENABLE, nullptr, 0);
    forceRenderState(device, rwD3DRSANTIALIAS, nullptr, 0);

    c.alphaPrimitiveBuffer = 0;
}

void storeRenderState(rwD3DSavedRenderState *renState) {
    RWASSERT(renState);
    if (renState == nullptr) return;
    const rwD3DRenderStateCache &c = d3dRenderStateCache;
    // Values are kept in their cached Direct3D form. Colour key, alpha test and texture alpha are
    // left out because binding the texture works them out again. The fog type, fog table and alpha
    // buffering are not part of the saved state either.
    renState->vertexAlpha = c.vertexAlpha;
    renState->texturePerspective = c.texturePerspective;
    renState->zEnable = c.zEnable;
    renState->zWriteEnable = c.zWriteEnable;
    renState->shadeMode = c.shadeMode;
    renState->srcBlend = c.srcBlend;
    renState->destBlend = c.destBlend;
    renState->fogEnable = c.fogEnable;
    renState->fogColour = c.fogColour;
    renState->textureAddress = c.textureAddress;
    renState->borderColour = c.borderColour;
    renState->magFilter = c.magFilter;
    renState->minFilter = c.minFilter;
    renState->mipFilter = c.mipFilter;
    renState->colourOp = c.colourOp;
    renState->alphaOp = c.alphaOp;
    // Only the pointer is saved, with no reference taken, so the raster has to outlive the saved
    // state.
    renState->textureRaster = c.textureRaster;
}

void _rwD3DRenderStateForgetRaster(const RwRaster *raster) {
    // Keeps a later get or save from returning a pointer to a raster that is going away. A
    // different bound raster is left alone.
    if (raster != nullptr && d3dRenderStateCache.textureRaster == raster) {
        d3dRenderStateCache.textureRaster = nullptr;
    }
}

void restoreRenderState(const rwD3DSavedRenderState *renState) {
    RWASSERT(renState);
    RWASSERT(curCamExt);
    if (renState == nullptr || curCamExt == nullptr) return;
    IDirect3DDevice3 *device = currentDevice();
    rwD3DRenderStateCache &c = d3dRenderStateCache;
    // Saved values go straight to the senders, not through _rwD3DSetRenderState: they are already
    // Direct3D values, such as the shade mode, and need no capability check. Unchanged ones cost
    // no call.
    sendStageState(device, rwD3DTSSBORDERCOLOR, c.borderColour, renState->borderColour);
    sendStageState(device, rwD3DTSSADDRESS, c.textureAddress, renState->textureAddress);
    sendStageState(device, rwD3DTSSMAGFILTER, c.magFilter, renState->magFilter);
    sendStageState(device, rwD3DTSSMINFILTER, c.minFilter, renState->minFilter);
    sendStageState(device, rwD3DTSSMIPFILTER, c.mipFilter, renState->mipFilter);
    // Also settles the colour operation, colour key and texture alpha, which is why the saved
    // colourOp and alphaOp are not sent.
    bindTexture(device, renState->textureRaster);
    sendRenderState(device, rwD3DRSFOGCOLOR, c.fogColour, renState->fogColour);
    sendRenderState(device, rwD3DRSFOGENABLE, c.fogEnable, renState->fogEnable);
    sendRenderState(device, rwD3DRSSRCBLEND, c.srcBlend, renState->srcBlend);
    sendRenderState(device, rwD3DRSDESTBLEND, c.destBlend, renState->destBlend);
    sendRenderState(device, rwD3DRSSHADEMODE, c.shadeMode, renState->shadeMode);
    sendRenderState(device, rwD3DRSZENABLE, c.zEnable, renState->zEnable);
    sendRenderState(device, rwD3DRSZWRITEENABLE, c.zWriteEnable, renState->zWriteEnable);
    sendRenderState(device, rwD3DRSTEXTUREPERSPECTIVE, c.texturePerspective,
                    renState->texturePerspective);
    // Comes after the texture is bound, so blending and the alpha operation are worked out from
    // the restored texture alpha together with the restored vertex alpha.
    setVertexAlpha(device, renState->vertexAlpha);
}
