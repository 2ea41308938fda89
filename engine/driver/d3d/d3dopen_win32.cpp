// Device entries and video modes over DirectDraw: the open's enumeration of
// the machine's display drivers and their renderers, and the mode list of
// the current entry.
#include "d3dmachine.h"
#include "d3dwin32.h"

// The portable decisions read DirectDraw's values under their own names.
static_assert(rwD3DPFPALETTEINDEXED4 == DDPF_PALETTEINDEXED4, "pixel-format flag");
static_assert(rwD3DPFPALETTEINDEXEDTO8 == DDPF_PALETTEINDEXEDTO8, "pixel-format flag");
static_assert(rwD3DPFPALETTEINDEXED8 == DDPF_PALETTEINDEXED8, "pixel-format flag");
static_assert(rwD3DPFRGB == DDPF_RGB, "pixel-format flag");
static_assert(rwD3DPFPALETTEINDEXED1 == DDPF_PALETTEINDEXED1, "pixel-format flag");
static_assert(rwD3DPFPALETTEINDEXED2 == DDPF_PALETTEINDEXED2, "pixel-format flag");
static_assert(rwD3DBD8 == DDBD_8 && rwD3DBD16 == DDBD_16 && rwD3DBD24 == DDBD_24 &&
                  rwD3DBD32 == DDBD_32,
              "render bit depths");
static_assert(rwD3DPCAPS4BIT == DDPCAPS_4BIT && rwD3DPCAPS8BIT == DDPCAPS_8BIT &&
                  rwD3DPCAPSALLOW256 == DDPCAPS_ALLOW256 && rwD3DPCAPSALPHA == DDPCAPS_ALPHA,
              "palette caps");
static_assert(sizeof(DDSURFACEDESC2) == rwD3DSURFACEDESCSIZE, "surface description size");

namespace {

// Offers every display mode as a full-screen mode.
HRESULT WINAPI cbFindAllDDModes(DDSURFACEDESC2 *desc, void *) {
    if (desc != nullptr && d3dCurSubSystemEntry != nullptr) {
        const RwD3DPixelFormat format = rwD3DPixelFormatFromDD(desc->ddpfPixelFormat);
        rwD3DTestModeAndAddToList(&format, (RwInt32)desc->dwWidth, (RwInt32)desc->dwHeight,
                                  rwVIDEOMODEEXCLUSIVE,
                                  d3dCurSubSystemEntry->d3dDesc.dwDeviceRenderBitDepth,
                                  d3dCurSubSystemEntry->videoMemory);
    }
    return DDENUMRET_OK;
}

// The desktop mode of the primary display driver, windowed.
void offerDesktopMode(IDirectDraw4 *directDraw) {
    if (RWD3DCHECK(directDraw->SetCooperativeLevel(d3dWindow, DDSCL_NORMAL | DDSCL_FPUSETUP)) !=
        0) {
        return;
    }
    DDSURFACEDESC2 desc = {};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS;
    desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    IDirectDrawSurface4 *primary = nullptr;
    if (RWD3DCHECK(directDraw->CreateSurface(&desc, &primary, nullptr)) != 0) return;
    DDSURFACEDESC2 read = {};
    read.dwSize = sizeof read;
    if (RWD3DCHECK(primary->GetSurfaceDesc(&read)) == 0) {
        const RwD3DPixelFormat format = rwD3DPixelFormatFromDD(read.ddpfPixelFormat);
        rwD3DTestModeAndAddToList(&format, (RwInt32)read.dwWidth, (RwInt32)read.dwHeight, 0,
                                  d3dCurSubSystemEntry->d3dDesc.dwDeviceRenderBitDepth,
                                  d3dCurSubSystemEntry->videoMemory);
    }
    primary->Release();
}

}  // namespace

void rwD3DSelectSubSystemEntry(RwInt32 index) {
    d3dCurSubSystemEntry =
        index >= 0 && index < rwD3DMAXSUBSYSTEMS ? &d3dSubSystems[index] : nullptr;
}

const RwChar *_rwD3DSubSystemGetName(RwInt32 index) {
    return index >= 0 && index < d3dNumSubSystems ? d3dSubSystems[index].name : "";
}

RwBool rwD3DUpdateModeList(void) {
    _rwD3DFreeModeList();
    RwBool listed = FALSE;
    IDirectDraw *directDraw = nullptr;
    if (d3dCurSubSystemEntry != nullptr &&
        RWD3DCHECK(DirectDrawCreate(d3dCurSubSystemEntry->guidPtr, &directDraw, nullptr)) == 0) {
        IDirectDraw4 *directDraw4 = nullptr;
        if (RWD3DCHECK(directDraw->QueryInterface(IID_IDirectDraw4, (void **)&directDraw4)) == 0) {
            if (d3dCurSubSystemEntry->guidPtr == nullptr) offerDesktopMode(directDraw4);
            listed = RWD3DCHECK(directDraw4->EnumDisplayModes(0, nullptr, nullptr,
                                                              cbFindAllDDModes)) == 0;
            directDraw4->Release();
        }
        directDraw->Release();
    }
    _rwD3DSelectFirstMode();
    return listed;
}
