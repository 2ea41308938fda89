// Device entries and video modes over DirectDraw: the open's enumeration of
// the machine's display drivers and their renderers, and the mode list of
// the current entry.
#include <cstdio>

#include "d3dmachine.h"
#include "d3dpixel.h"
#include "d3dwin32.h"

// The portable decisions read DirectDraw's values under their own names.
static_assert(rwD3DPFPALETTEINDEXED4 == DDPF_PALETTEINDEXED4, "pixel-format flag");
static_assert(rwD3DPFPALETTEINDEXEDTO8 == DDPF_PALETTEINDEXEDTO8, "pixel-format flag");
static_assert(rwD3DPFPALETTEINDEXED8 == DDPF_PALETTEINDEXED8, "pixel-format flag");
static_assert(rwD3DPFRGB == DDPF_RGB, "pixel-format flag");
static_assert(rwD3DPFPALETTEINDEXED1 == DDPF_PALETTEINDEXED1, "pixel-format flag");
static_assert(rwD3DPFPALETTEINDEXED2 == DDPF_PALETTEINDEXED2, "pixel-format flag");
// The portable code tests the entry's render bit depths with its own constants, so they must have
// DirectDraw's values.
static_assert(rwD3DBD8 == DDBD_8 && rwD3DBD16 == DDBD_16 && rwD3DBD24 == DDBD_24 &&
                  rwD3DBD32 == DDBD_32,
              "render bit depths");
static_assert(rwD3DPCAPS4BIT == DDPCAPS_4BIT && rwD3DPCAPS8BIT == DDPCAPS_8BIT &&
                  rwD3DPCAPSALLOW256 == DDPCAPS_ALLOW256 && rwD3DPCAPSALPHA == DDPCAPS_ALPHA,
              "palette caps");
// DDSURFACEDESC2 contains a pointer, so its size depends on the build's pointer width. A build
// where it differs from the portable constant stops here.
static_assert(sizeof(DDSURFACEDESC2) == rwD3DSURFACEDESCSIZE, "surface description size");

namespace {

// ---- Renderer search ----------------------------------------------------------------

// What a renderer search keeps: the renderer found and its z-buffer format.
struct RendererSearch {
    // Set when a renderer has been accepted; later renderers are then skipped. During the z-buffer
    // enumeration it also says that zBufferFormat holds a candidate.
    BOOL found;
    // The renderer removes hidden surfaces without a z-buffer; zBufferFormat then stays zero.
    BOOL zBufferless;
    DDPIXELFORMAT zBufferFormat;
    // Set only while findDriverRenderer enumerates devices; null afterwards.
    IDirect3D3 *direct3D;
    // A copy, overwritten by each candidate. Candidates stop once one is accepted, so after a
    // successful search it describes that renderer.
    D3DDEVICEDESC desc;
    BOOL hardware;  // which of the two descriptions the search reads
};

// Keeps the best z-buffer format by bit depth, as judged by _rwD3DZBufferFormatBetter. It asks for
// the next format each time, so the whole list is compared rather than the first match taken.
HRESULT CALLBACK _D3DEnumZBuffers(DDPIXELFORMAT *format, void *context) {
    RendererSearch *search = (RendererSearch *)context;
    if (format == nullptr || search == nullptr) return D3DENUMRET_OK;
    if (_rwD3DZBufferFormatBetter(search->found, search->zBufferFormat.dwZBufferBitDepth,
                                  format->dwZBufferBitDepth)) {
        search->zBufferFormat = *format;
        search->found = TRUE;
    }
    return D3DENUMRET_OK;
}

// Accepts a renderer at once when it needs no z-buffer. Otherwise only the format callback can set
// found, so a renderer without an acceptable z-buffer format leaves it FALSE and the search goes
// on to the next one.
void CandidateRenderer(RendererSearch *search, GUID *guid, const D3DDEVICEDESC *desc) {
    search->desc = *desc;
    if ((desc->dpcTriCaps.dwRasterCaps & D3DPRASTERCAPS_ZBUFFERLESSHSR) != 0) {
        search->zBufferless = TRUE;
        search->found = TRUE;
        return;
    }
    search->zBufferless = FALSE;
    RWD3DCHECK(search->direct3D->EnumZBufferFormats(*guid, _D3DEnumZBuffers, search));
}

// _D3DFindD3DSWRenderer and _D3DFindD3DHWRenderer: the first renderer of
// RGB colour with perspective-correct textures, in the emulation or the
// hardware description.
HRESULT CALLBACK findRenderer(GUID *guid, char *, char *, D3DDEVICEDESC *hardwareDesc,
                              D3DDEVICEDESC *emulationDesc, void *context) {
    RendererSearch *search = (RendererSearch *)context;
    const D3DDEVICEDESC *desc = search->hardware ? hardwareDesc : emulationDesc;
    // After a success the enumeration still runs on, but each further renderer is passed over
    // here, which keeps the first match.
    if (search->found || desc == nullptr || guid == nullptr) return D3DENUMRET_OK;
    if ((desc->dcmColorModel & D3DCOLOR_RGB) == 0 ||
        (desc->dpcTriCaps.dwTextureCaps & D3DPTEXTURECAPS_PERSPECTIVE) == 0) {
        return D3DENUMRET_OK;
    }
    CandidateRenderer(search, guid, desc);
    return D3DENUMRET_OK;
}

// ---- Drivers ------------------------------------------------------------------------

// One DirectDraw driver while the enumeration looks at it.
struct DriverRecord {
    // Null for the driver enumerated without a GUID, otherwise the address of the guid member
    // below. A copied record would still point into the original.
    GUID *guidPtr;
    GUID guid;
    // Opened by openDriver and released by closeDriver; null when the open failed.
    IDirectDraw4 *directDraw;
    DDCAPS driverCaps;
    DDCAPS emulationCaps;
    DWORD videoMemory;
    RendererSearch search;
};

// Only reports the card's description and driver name; a failure here does not stop the driver
// from being used.
void ReportCard(IDirectDraw4 *directDraw) {
    DDDEVICEIDENTIFIER identifier = {};
    if (RWD3DCHECK(directDraw->GetDeviceIdentifier(&identifier, 0)) != 0) return;
    // The two strings together can be longer than this buffer; snprintf then cuts the text short.
    RwChar text[MAX_DDDEVICEID_STRING + 64];
    std::snprintf(text, sizeof text, "\n\tddDI.szDescription [%s]\n\tddDI.szDriver [%s]",
                  identifier.szDescription, identifier.szDriver);
    RWMESSAGE(text);
}

// Gets the IDirectDraw4 interface, the capabilities and the video memory size of one driver. It
// returns FALSE with no interface left open when a required step fails.
RwBool openDriver(void *context) {
    DriverRecord *driver = (DriverRecord *)context;
    IDirectDraw *first = nullptr;
    if (RWD3DCHECK(DirectDrawCreate(driver->guidPtr, &first, nullptr)) != 0) return FALSE;
    const HRESULT queried =
        RWD3DCHECK(first->QueryInterface(IID_IDirectDraw4, (void **)&driver->directDraw));
    // The queried interface holds its own reference, so the first one is released whether or not
    // the query succeeded.
    first->Release();
    if (queried != 0) return FALSE;
    ReportCard(driver->directDraw);
    driver->driverCaps = DDCAPS{};
    // DirectDraw checks dwSize to know which structure it was given, so both records need it
    // before GetCaps.
    driver->driverCaps.dwSize = sizeof(DDCAPS);
    driver->emulationCaps = DDCAPS{};
    driver->emulationCaps.dwSize = sizeof(DDCAPS);
    if (RWD3DCHECK(driver->directDraw->GetCaps(&driver->driverCaps, &driver->emulationCaps)) !=
        0) {
        driver->directDraw->Release();
        // Cleared so that a later closeDriver does not release it a second time.
        driver->directDraw = nullptr;
        return FALSE;
    }
    DDSCAPS2 caps = {};
    caps.dwCaps =
        DDSCAPS_PRIMARYSURFACE | DDSCAPS_3DDEVICE | DDSCAPS_VIDEOMEMORY | DDSCAPS_LOCALVIDMEM;
    DWORD total = 0;
    DWORD free = 0;
    // Takes the total rather than the free amount, so memory in use at the moment does not change
    // the result. When the driver cannot answer, 0x1000000 bytes (16 MB) are assumed.
    driver->videoMemory =
        RWD3DCHECK(driver->directDraw->GetAvailableVidMem(&caps, &total, &free)) == 0
            ? total
            : 0x1000000;
    return TRUE;
}

// _D3DDDDeviceHas3DEmulation and _D3DDDDeviceHas3DAcceleration.
RwBool findDriverRenderer(void *context, RwBool hardware) {
    DriverRecord *driver = (DriverRecord *)context;
    RendererSearch &search = driver->search;
    // One driver can be searched for both hardware and emulation; without this reset the second
    // search would start with the first one's result.
    search = RendererSearch{};
    search.hardware = hardware;
    if (RWD3DCHECK(driver->directDraw->QueryInterface(IID_IDirect3D3,
                                                      (void **)&search.direct3D)) != 0) {
        return FALSE;
    }
    // The callbacks run before EnumDevices returns, so search.direct3D can be released straight
    // after it.
    RWD3DCHECK(search.direct3D->EnumDevices(findRenderer, &search));
    search.direct3D->Release();
    search.direct3D = nullptr;
    return search.found;
}

// Copies what the probe learned into slot index of d3dSubSystems. It relies on a successful
// openDriver and findDriverRenderer for the same driver, and index must lie inside the table.
void fillEntry(void *context, RwBool hardware, RwInt32 index, const RwChar *name) {
    const DriverRecord *driver = (const DriverRecord *)context;
    RwD3DSubSystem &entry = d3dSubSystems[index];
    entry = RwD3DSubSystem{};
    if (driver->guidPtr != nullptr) {
        entry.guid = driver->guid;
        // Points at the entry's own copy, because the driver record is a local of
        // _D3DEnumDDDevices and is gone when that returns.
        entry.guidPtr = &entry.guid;
    }
    const DDCAPS &caps = hardware ? driver->driverCaps : driver->emulationCaps;
    entry.ddCaps = caps.dwCaps;
    entry.ddFXCaps = caps.dwFXCaps;
    std::snprintf(entry.name, sizeof entry.name, "%s", name);
    entry.zBufferFormat = driver->search.zBufferFormat;
    entry.zBufferless = driver->search.zBufferless;
    entry.hardware = hardware ? TRUE : FALSE;
    entry.d3dDesc = driver->search.desc;
    entry.videoMemory = driver->videoMemory;
}

void closeDriver(void *context) {
    DriverRecord *driver = (DriverRecord *)context;
    if (driver->directDraw != nullptr) driver->directDraw->Release();
    driver->directDraw = nullptr;
}

// The steps _rwD3DEnumDriverWith calls for one driver. The context handed to each is the
// DriverRecord made in _D3DEnumDDDevices.
const RwD3DDriverProbe directDrawProbe = {openDriver, findDriverRenderer, fillEntry, closeDriver};

BOOL WINAPI _D3DEnumDDDevices(GUID *guid, LPSTR description, LPSTR driverName, void *) {
    DriverRecord driver = {};
    // A null GUID stands for the primary display driver and stays null, which later marks the
    // entry that can offer the desktop mode.
    if (guid != nullptr) {
        driver.guid = *guid;
        driver.guidPtr = &driver.guid;
    }
    _rwD3DEnumDriverWith(&directDrawProbe, &driver, description, driverName);
    // Returned whatever became of this driver, so one that fails does not end the enumeration.
    return DDENUMRET_OK;
}

// ---- Modes --------------------------------------------------------------------------

// Offers every display mode as a full-screen mode.
HRESULT WINAPI cbFindAllDDModes(DDSURFACEDESC2 *desc, void *) {
    // Modes are judged by the render depths and video memory of the current entry, so without one
    // there is nothing to test against.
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
    // DirectDraw needs a cooperative level before it creates surfaces. The normal level leaves the
    // desktop mode as it is.
    if (RWD3DCHECK(directDraw->SetCooperativeLevel(d3dWindow, DDSCL_NORMAL | DDSCL_FPUSETUP)) !=
        0) {
        return;
    }
    DDSURFACEDESC2 desc = {};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS;
    desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    IDirectDrawSurface4 *primary = nullptr;
    // The primary surface is made only to read the desktop's size and pixel format from it, and is
    // released below.
    if (RWD3DCHECK(directDraw->CreateSurface(&desc, &primary, nullptr)) != 0) return;
    DDSURFACEDESC2 read = {};
    read.dwSize = sizeof read;
    if (RWD3DCHECK(primary->GetSurfaceDesc(&read)) == 0) {
        const RwD3DPixelFormat format = rwD3DPixelFormatFromDD(read.ddpfPixelFormat);
        // The flags are 0, without rwVIDEOMODEEXCLUSIVE, which marks the mode as windowed.
        rwD3DTestModeAndAddToList(&format, (RwInt32)read.dwWidth, (RwInt32)read.dwHeight, 0,
                                  d3dCurSubSystemEntry->d3dDesc.dwDeviceRenderBitDepth,
                                  d3dCurSubSystemEntry->videoMemory);
    }
    primary->Release();
}

}  // namespace

// Lists the drivers, chooses an entry, then builds that entry's modes. inOut points to the window
// handle, or is null for no window.
RwBool devicesystemopen(void *, void *inOut, RwInt32) {
    d3dNumSubSystems = 0;
    d3dWindow = inOut != nullptr ? *(HWND *)inOut : nullptr;
    if (RWD3DCHECK(DirectDrawEnumerateA(_D3DEnumDDDevices, d3dSubSystems)) != 0) return FALSE;
    if (!_rwD3DChooseLastSubSystem()) return FALSE;
    // The entry must be selected before the modes are listed, since the list is built for the
    // current entry. The list's result is not tested, so failing to enumerate modes does not fail
    // the open.
    rwD3DSelectSubSystemEntry(d3dCurSubSystem);
    rwD3DUpdateModeList();
    return TRUE;
}

// An index outside the table selects no entry. The texture capabilities are taken again in either
// case, so they do not stay behind from the previous entry.
void rwD3DSelectSubSystemEntry(RwInt32 index) {
    d3dCurSubSystemEntry =
        index >= 0 && index < rwD3DMAXSUBSYSTEMS ? &d3dSubSystems[index] : nullptr;
    rwD3DTakeTextureCaps();
}

// An index without an entry gives an empty string, not null.
const RwChar *_rwD3DSubSystemGetName(RwInt32 index) {
    return index >= 0 && index < d3dNumSubSystems ? d3dSubSystems[index].name : "";
}

// Rebuilds the mode list from nothing for the current entry. TRUE means the full-screen modes were
// enumerated; the desktop mode alone does not count.
RwBool rwD3DUpdateModeList(void) {
    _rwD3DFreeModeList();
    RwBool listed = FALSE;
    IDirectDraw *directDraw = nullptr;
    if (d3dCurSubSystemEntry != nullptr &&
        RWD3DCHECK(DirectDrawCreate(d3dCurSubSystemEntry->guidPtr, &directDraw, nullptr)) == 0) {
        IDirectDraw4 *directDraw4 = nullptr;
        if (RWD3DCHECK(directDraw->QueryInterface(IID_IDirectDraw4, (void **)&directDraw4)) == 0) {
            // Only the primary display driver has a desktop to draw windows on. Its mode is
            // offered ahead of the full-screen ones.
            if (d3dCurSubSystemEntry->guidPtr == nullptr) offerDesktopMode(directDraw4);
            listed = RWD3DCHECK(directDraw4->EnumDisplayModes(0, nullptr, nullptr,
                                                              cbFindAllDDModes)) == 0;
            directDraw4->Release();
        }
        directDraw->Release();
    }
    // Runs on failure too, because the old list and any selection from it are already gone.
    _rwD3DSelectFirstMode();
    return listed;
}
