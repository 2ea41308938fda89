// The device requests that need the display.
#include "d3dcamera.h"
#include "d3dmachine.h"
#include "d3dwin32.h"

namespace {

// Free texture memory of the started device, in bytes.
RwBool devicesystemgettexmemsize(void *out, void *, RwInt32) {
    // The null test below stands on its own, so a missing out pointer is still refused if the
    // assertion lets the call continue.
    RWASSERT(out);
    // Without a preferred 16-bit texture format there is no texture to count.
    if (out == nullptr || d3dDirectDraw4 == nullptr || d3dCurSubSystemEntry == nullptr ||
        d3dFormatSlots.preferred16 == nullptr) {
        return FALSE;
    }
    // The memory query is made through the older IDirectDraw2 interface, and QueryInterface adds a
    // reference that has to be released.
    IDirectDraw2 *directDraw2 = nullptr;
    if (RWD3DCHECK(d3dDirectDraw4->QueryInterface(IID_IDirectDraw2, (void **)&directDraw2)) != 0) {
        return FALSE;
    }
    // Count the memory textures of the preferred 16-bit format can live in.
    const DWORD where = d3dCurSubSystemEntry->hardware
                            ? DDSCAPS_TEXTURE | DDSCAPS_VIDEOMEMORY | DDSCAPS_NONLOCALVIDMEM
                            : DDSCAPS_TEXTURE | DDSCAPS_SYSTEMMEMORY;
    DDSCAPS caps = {};
    // The mask keeps only the capability bits that say where a texture lives; the format's other
    // bits are left out of the query.
    caps.dwCaps = rwD3DTextureFormatDesc(d3dFormatSlots.preferred16).ddsCaps.dwCaps & where;
    DWORD total = 0;
    DWORD free = 0;
    const HRESULT result = RWD3DCHECK(directDraw2->GetAvailableVidMem(&caps, &total, &free));
    // Released before the result is looked at, so the failing path drops the reference too.
    directDraw2->Release();
    if (result != 0) return FALSE;
    *(RwUInt32 *)out = free;
    return TRUE;
}

// The largest texture side of the current entry's renderer.
RwBool devicesystemgetmaxtexturesize(void *out, void *, RwInt32) {
    RWASSERT(out);
    if (out == nullptr || d3dCurSubSystemEntry == nullptr) return FALSE;
    // The smaller of the two limits is returned, so a square of that side fits both: 2048 x 1024
    // gives 1024.
    const D3DDEVICEDESC &desc = d3dCurSubSystemEntry->d3dDesc;
    *(RwUInt32 *)out = desc.dwMaxTextureWidth < desc.dwMaxTextureHeight ? desc.dwMaxTextureWidth
                                                                         : desc.dwMaxTextureHeight;
    return TRUE;
}

const RwD3DRequestRow requestRows[] = {
    {rwDEVICESYSTEMOPEN, devicesystemopen},
    {rwDEVICESYSTEMSTART, devicesystemstart},
    {rwDEVICESYSTEMSTOP, devicesystemstop},
    {rwDEVICESYSTEMFOCUS, devicesystemfocus},
    {rwDEVICESYSTEMGETTEXMEMSIZE, devicesystemgettexmemsize},
    {rwDEVICESYSTEMGETMAXTEXTURESIZE, devicesystemgetmaxtexturesize},
};

}  // namespace

// These are written into the engine's slots after the portable rows, so a row here replaces a
// portable one with the same id.
const RwD3DStandardRow standardRows[] = {
    {rwSTANDARDCAMERABEGINUPDATE, _rwD3DCameraBeginUpdate},
    {rwSTANDARDCAMERAENDUPDATE, _rwD3DCameraEndUpdate},
    {rwSTANDARDRASTERSHOWRASTER, _rwD3DRasterShowRaster},
    {rwSTANDARDCAMERACLEAR, _rwD3DCameraClear},
    {rwSTANDARDRASTERCREATE, _rwD3DRasterCreate},
    {rwSTANDARDRASTERDESTROY, _rwD3DRasterDestroy},
    {rwSTANDARDRASTERLOCK, _rwD3DRasterLock},
    {rwSTANDARDRASTERUNLOCK, _rwD3DRasterUnlock},
    {rwSTANDARDRASTERLOCKPALETTE, _rwD3DRasterLockPalette},
    {rwSTANDARDRASTERUNLOCKPALETTE, _rwD3DRasterUnlockPalette},
};

// The counts come from the arrays, so a new row needs no other change. The extern declaration in
// the driver's header gives this const object external linkage.
const RwD3DPlatformTables _rwD3DPlatform = {
    requestRows, (RwInt32)(sizeof requestRows / sizeof requestRows[0]), standardRows,
    (RwInt32)(sizeof standardRows / sizeof standardRows[0])};
