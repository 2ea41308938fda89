// Capability evaluation: the surface templates rasters are made from, the
// texture formats the device accepts and its preferred ones, and the
// colour-key limits measured by drawing.
#include <cstring>

#include "d3dconvert.h"
#include "d3dmachine.h"
#include "d3dwin32.h"

// The cast gives a reference into the node's own storage, so writes through the result change the
// description kept in the list. determineColorKeyLimits copies it before setting a size.
DDSURFACEDESC2 &rwD3DTextureFormatDesc(RwD3DTextureFormat *node) {
    return *(DDSURFACEDESC2 *)node->surfaceDesc;
}

namespace {

const D3DDEVICEDESC &currentDesc() { return d3dCurSubSystemEntry->d3dDesc; }

bool hasTransparency() {
    return (currentDesc().dpcTriCaps.dwTextureCaps & D3DPTEXTURECAPS_TRANSPARENCY) != 0;
}

// A key is given to formats without alpha bits and without a 4-bit or 8-bit palette. A 565 format
// passes, a 1555 format with alpha pixels does not.
bool keyableFormat(const DDPIXELFORMAT &format) {
    return (format.dwFlags &
            (DDPF_ALPHAPIXELS | DDPF_PALETTEINDEXED4 | DDPF_PALETTEINDEXED8)) == 0;
}

// Turns one reported format into a surface description in a new list node. A null format, or no
// node to be had, skips that format and lets the enumeration go on, so the list can be shorter
// than the device's own.
HRESULT CALLBACK _D3DEnumTextureFormats(DDPIXELFORMAT *format, void *) {
    if (format == nullptr) return D3DENUMRET_OK;
    RwD3DTextureFormat *node = newFormatinList();
    if (node == nullptr) return D3DENUMRET_OK;
    DDSURFACEDESC2 &desc = rwD3DTextureFormatDesc(node);
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
    desc.ddsCaps.dwCaps = DDSCAPS_TEXTURE;
    desc.ddsCaps.dwCaps2 = DDSCAPS2_TEXTUREMANAGE;
    desc.dwMipMapCount = 1;
    // Low and high are both 0, so the key matches the single pixel value 0. DDSD_CKSRCBLT, set
    // below for formats that can carry a key, is what marks it as valid.
    desc.ddckCKSrcBlt.dwColorSpaceLowValue = 0;
    desc.ddckCKSrcBlt.dwColorSpaceHighValue = 0;
    desc.ddpfPixelFormat = *format;
    if (hasTransparency() && keyableFormat(*format)) desc.dwFlags |= DDSD_CKSRCBLT;
    const RwD3DPixelFormat record = rwD3DPixelFormatFromDD(*format);
    node->code = _rwD3DpixelFormatToRwFormat(&record);
    _rwD3DTextureFormatClassify(node);
    return D3DENUMRET_OK;
}

// One 2D vertex of type 0x1C4: position, reciprocal w, two colours, u, v.
struct ProbeVertex {
    float x, y, z, rhw;
    DWORD diffuse, specular;
    float u, v;
};

// Eight fields of 4 bytes make 32. The device steps through the array by the size its vertex type
// implies, so padding or an added field would shift the vertices after the first.
static_assert(sizeof(ProbeVertex) == 32, "2D vertex is 32 bytes");

// Draws `texture` over the corner of the render surface and reads back the
// middle of its left edge: TRUE when the texel was drawn.
BOOL _TryColorKeyTest(IDirect3DTexture2 *texture) {
    rwD3DCameraExt &ext = d3dFullScreenCameraExt;
    const DDPIXELFORMAT &display = d3dPrimaryDesc.ddpfPixelFormat;
    // The three masks together are white in the display's own format: with 565 masks, 0xF800 |
    // 0x07E0 | 0x001F = 0xFFFF.
    const DWORD white = display.dwRBitMask | display.dwGBitMask | display.dwBBitMask;
    DDBLTFX fx = {};
    fx.dwSize = sizeof fx;
    fx.dwFillColor = white;
    RECT corner = {0, 0, 100, 100};
    RWD3DCHECK(ext.renderSurface->Blt(&corner, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx));

    IDirect3DDevice3 *device = ext.device;
    if (RWD3DCHECK(device->BeginScene()) == 0) {
        RWD3DCHECK(device->SetTexture(0, texture));
        // Stage 0 passes the texel on alone, so the white vertex colours do not reach the pixel.
        // The states set here are not put back afterwards.
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_POINT);
        device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFN_POINT);
        device->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTFP_POINT);
        // Depth test, fog and blending are off so that the colour key alone decides whether a
        // texel reaches the surface.
        device->SetRenderState(D3DRENDERSTATE_ZENABLE, FALSE);
        device->SetRenderState(D3DRENDERSTATE_SHADEMODE, D3DSHADE_FLAT);
        device->SetRenderState(D3DRENDERSTATE_FOGENABLE, FALSE);
        device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, FALSE);
        device->SetRenderState(D3DRENDERSTATE_COLORKEYENABLE, TRUE);
        // The triangle fills the half of the corner where x + y < 100. The pixel read back, x 2
        // and y 50, lies well inside it, since 2 + 50 = 52.
        ProbeVertex vertices[3] = {
            {0.0f, 0.0f, 0.0f, 1.0f, 0xFFFFFFFF, 0xFFFFFFFF, 0.0f, 0.0f},
            {100.0f, 0.0f, 0.0f, 1.0f, 0xFFFFFFFF, 0xFFFFFFFF, 1.0f, 0.0f},
            {0.0f, 100.0f, 0.0f, 1.0f, 0xFFFFFFFF, 0xFFFFFFFF, 0.0f, 1.0f},
        };
        RWD3DCHECK(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0x1C4, vertices, 3,
                                         D3DDP_DONOTCLIP | D3DDP_WAIT));
        RWD3DCHECK(device->EndScene());
        // Unbound here because determineColorKeyLimits releases the texture after measuring, and a
        // device holds a reference to a texture that is still set.
        device->SetTexture(0, nullptr);
    }

    DDSURFACEDESC2 locked;
    if (!D3DLockSurfaceForRead(ext.renderSurface, &locked)) return FALSE;
    // Row 50 is found by lPitch, the byte distance between rows, which can be larger than the
    // width in bytes. Pixel 2 starts at byte 4 with 16 bits and at byte 8 with 32 bits.
    const BYTE *row = (const BYTE *)locked.lpSurface + 50 * locked.lPitch;
    DWORD value = 0;
    switch (locked.ddpfPixelFormat.dwRGBBitCount) {
    case 8: value = row[2]; break;
    case 16: {
        WORD word;
        std::memcpy(&word, row + 4, sizeof word);
        value = word;
        break;
    }
    case 24:
    case 32: std::memcpy(&value, row + 8, sizeof value); break;
    default: break;
    }
    D3DUnlockSurface(ext.renderSurface);
    // White has bits in all three channels, so a pixel with an empty channel shows that the texel
    // was drawn. With 565 masks 0xFFFF gives FALSE, while 0x001F gives TRUE because red and green
    // are empty. The probe colour must therefore leave at least one channel at zero.
    const bool stillWhite = (value & display.dwRBitMask) != 0 &&
                            (value & display.dwGBitMask) != 0 &&
                            (value & display.dwBBitMask) != 0;
    return stillWhite ? FALSE : TRUE;
}

// Two interfaces to one texture surface: fillTexture writes through the first and textureDrawn
// draws through the second. determineColorKeyLimits owns both references.
struct KeyProbeContext {
    IDirectDrawSurface4 *surface;
    IDirect3DTexture2 *texture;
};

RwBool fillTexture(void *context, RwUInt32 pixel) {
    KeyProbeContext *probe = (KeyProbeContext *)context;
    DDBLTFX fx = {};
    fx.dwSize = sizeof fx;
    fx.dwFillColor = pixel;
    return RWD3DCHECK(probe->surface->Blt(nullptr, nullptr, nullptr,
                                          DDBLT_COLORFILL | DDBLT_WAIT, &fx)) == 0;
}

RwBool textureDrawn(void *context) {
    return _TryColorKeyTest(((KeyProbeContext *)context)->texture);
}

const RwD3DColorKeyProbe drawingProbe = {fillTexture, textureDrawn};

void determineColorKeyLimits(void) {
    for (RwD3DTextureFormat *node = d3dTextureFormats; node != nullptr; node = node->next) {
        if (node->paletteCaps != 0) continue;
        DDSURFACEDESC2 desc = rwD3DTextureFormatDesc(node);
        // Only colour formats can be filled with a colour: compressed and
        // bump-map formats have no colour-key limits to measure.
        if ((desc.ddpfPixelFormat.dwFlags & DDPF_RGB) == 0) continue;
        desc.dwWidth = 32;
        desc.dwHeight = 32;
        KeyProbeContext probe = {nullptr, nullptr};
        if (RWD3DCHECK(d3dDirectDraw4->CreateSurface(&desc, &probe.surface, nullptr)) != 0) {
            continue;
        }
        DDCOLORKEY key = {0, 0};
        RWD3DCHECK(probe.surface->SetColorKey(DDCKEY_SRCBLT, &key));
        // QueryInterface adds a reference of its own, hence two Release calls below on success and
        // one here on failure.
        if (RWD3DCHECK(probe.surface->QueryInterface(IID_IDirect3DTexture2,
                                                     (void **)&probe.texture)) != 0) {
            probe.surface->Release();
            continue;
        }
        _rwD3DSetStartRenderingState(d3dFullScreenCameraExt.device);
        const RwD3DPixelFormat format = rwD3DPixelFormatFromDD(desc.ddpfPixelFormat);
        RwUInt8 found[3];
        _rwD3DMeasureColorKeyWith(&drawingProbe, &probe, &format, found);
        probe.texture->Release();
        probe.surface->Release();
    }
}

}  // namespace

RwBool rwD3DEvaluateCaps(void) {
    RwD3DSubSystem &entry = *d3dCurSubSystemEntry;
    const DWORD memory = entry.hardware ? DDSCAPS_VIDEOMEMORY : DDSCAPS_SYSTEMMEMORY;
    const DDPIXELFORMAT &display = d3dPrimaryDesc.ddpfPixelFormat;

    // Cleared first, so nothing of an earlier evaluation remains. Without a z-buffer, dwSize and
    // dwFlags stay 0 and the template records just a depth of 16.
    d3dZBufferTemplate = DDSURFACEDESC2{};
    if (!entry.zBufferless) {
        d3dZBufferTemplate.dwSize = sizeof d3dZBufferTemplate;
        d3dZBufferTemplate.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
        d3dZBufferTemplate.ddpfPixelFormat = entry.zBufferFormat;
        d3dZBufferTemplate.ddsCaps.dwCaps = DDSCAPS_ZBUFFER | DDSCAPS_3DDEVICE | memory;
        const RwD3DPixelFormat zFormat = rwD3DPixelFormatFromDD(entry.zBufferFormat);
        d3dZBufferRasterFormat = _rwD3DpixelFormatToRwFormat(&zFormat);
        d3dZBufferRasterDepth = (RwInt32)entry.zBufferFormat.dwZBufferBitDepth;
    } else {
        d3dZBufferTemplate.ddpfPixelFormat.dwZBufferBitDepth = 16;
        d3dZBufferRasterFormat = 0x700;
        d3dZBufferRasterDepth = 16;
    }

    d3dOffscreenTemplate = DDSURFACEDESC2{};
    d3dOffscreenTemplate.dwSize = sizeof d3dOffscreenTemplate;
    d3dOffscreenTemplate.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
    d3dOffscreenTemplate.ddpfPixelFormat = display;
    d3dOffscreenTemplate.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE | memory;
    d3dDisplayPixelFormat = rwD3DPixelFormatFromDD(display);
    d3dDisplayRasterFormat = _rwD3DpixelFormatToRwFormat(&d3dDisplayPixelFormat);
    d3dDisplayRasterDepth = (RwInt32)display.dwRGBBitCount;

    d3dTextureTemplate = DDSURFACEDESC2{};
    d3dTextureTemplate.dwSize = sizeof d3dTextureTemplate;
    d3dTextureTemplate.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
    d3dTextureTemplate.ddsCaps.dwCaps = DDSCAPS_SYSTEMMEMORY;
    d3dTextureTemplate.ddpfPixelFormat = display;
    if (hasTransparency() && keyableFormat(display)) {
        d3dTextureTemplate.dwFlags |= DDSD_CKSRCBLT;
    }

    const DWORD nonLocal = D3DDEVCAPS_TEXTURENONLOCALVIDMEM | D3DDEVCAPS_TEXTURESYSTEMMEMORY;
    // The reported capability is checked by creating a real 128 x 128 texture in non-local video
    // memory. If that fails, or the device is not hardware, both the non-local and the system
    // memory texturing bits are cleared. entry is a reference, so the change stays in the
    // subsystem entry.
    if ((entry.d3dDesc.dwDevCaps & D3DDEVCAPS_TEXTURENONLOCALVIDMEM) != 0) {
        bool kept = false;
        if (entry.hardware) {
            DDSURFACEDESC2 desc = {};
            desc.dwSize = sizeof desc;
            desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
            desc.dwWidth = 128;
            desc.dwHeight = 128;
            desc.ddsCaps.dwCaps = DDSCAPS_TEXTURE | DDSCAPS_VIDEOMEMORY | DDSCAPS_NONLOCALVIDMEM;
            IDirectDrawSurface4 *surface = nullptr;
            if (d3dDirectDraw4->CreateSurface(&desc, &surface, nullptr) == DD_OK) {
                surface->Release();
                kept = true;
            }
        }
        if (!kept) entry.d3dDesc.dwDevCaps &= ~nonLocal;
    }

    if (!_rwD3DTextureFormatsOpen()) return FALSE;
    if (RWD3DCHECK(d3dFullScreenCameraExt.device->EnumTextureFormats(_D3DEnumTextureFormats,
                                                                     nullptr)) != 0) {
        RWERROR(E_RW_DEVICEERROR, "Unable to enumerate D3D Texture formats");
        return FALSE;
    }
    const D3DPRIMCAPS &tri = entry.d3dDesc.dpcTriCaps;
    if ((tri.dwTextureCaps & D3DPTEXTURECAPS_ALPHAPALETTE) != 0) _rwD3DAddAlphaPaletteFormats();
    if (!_rwD3DChoosePreferredFormats(
            (tri.dwTextureBlendCaps & D3DPTBLENDCAPS_MODULATEALPHA) != 0, hasTransparency())) {
        return FALSE;
    }
    // Measuring draws on the render surface and walks the finished format list, so it comes last.
    // Its failures do not change the result.
    if (hasTransparency()) determineColorKeyLimits();
    return TRUE;
}
