// Locking, mip-map levels and copies of DirectDraw surfaces.
#include <cstring>

#include "d3dwin32.h"

namespace {

// Backs the three public locks, which differ only in the flags they pass. A null argument returns
// FALSE before anything is dereferenced.
BOOL lockWhole(IDirectDrawSurface4 *ddSurface, DDSURFACEDESC2 *lpDDSD2, DWORD flags) {
    RWASSERT(ddSurface && lpDDSD2);
    if (ddSurface == nullptr || lpDDSD2 == nullptr) return FALSE;
    std::memset(lpDDSD2, 0, sizeof *lpDDSD2);
    // DirectDraw refuses a description whose dwSize is not set, so it goes in after the clearing
    // and before the Lock.
    lpDDSD2->dwSize = sizeof(DDSURFACEDESC2);
    return RWD3DCHECK(ddSurface->Lock(nullptr, lpDDSD2, flags, nullptr)) == 0;
}

}  // namespace

BOOL D3DLockSurfaceForRead(IDirectDrawSurface4 *ddSurface, DDSURFACEDESC2 *lpDDSD2) {
    return lockWhole(ddSurface, lpDDSD2, DDLOCK_WAIT | DDLOCK_READONLY);
}

BOOL D3DLockSurfaceForWrite(IDirectDrawSurface4 *ddSurface, DDSURFACEDESC2 *lpDDSD2) {
    return lockWhole(ddSurface, lpDDSD2, DDLOCK_WAIT | DDLOCK_WRITEONLY);
}

BOOL D3DLockSurfaceForReadWrite(IDirectDrawSurface4 *ddSurface, DDSURFACEDESC2 *lpDDSD2) {
    return lockWhole(ddSurface, lpDDSD2, DDLOCK_WAIT);
}

BOOL D3DUnlockSurface(IDirectDrawSurface4 *ddSurface) {
    if (ddSurface == nullptr) {
        RWERROR(E_RW_NULLP);
        return FALSE;
    }
    return RWD3DCHECK(ddSurface->Unlock(nullptr)) == 0;
}

IDirectDrawSurface4 *getNextMipmap(IDirectDrawSurface4 *surface) {
    if (surface == nullptr) return nullptr;
    DDSCAPS2 caps = {};
    caps.dwCaps = DDSCAPS_TEXTURE | DDSCAPS_MIPMAP | DDSCAPS_COMPLEX;
    IDirectDrawSurface4 *next = nullptr;
    // Failure is the normal end of the chain: nothing to report.
    if (surface->GetAttachedSurface(&caps, &next) != DD_OK) return nullptr;
    return next;
}

BOOL _D3DCopySurface(IDirectDrawSurface4 *destination, IDirectDrawSurface4 *source) {
    DDSURFACEDESC2 from;
    DDSURFACEDESC2 to;
    if (!D3DLockSurfaceForRead(source, &from)) return FALSE;
    if (!D3DLockSurfaceForWrite(destination, &to)) {
        // The source is already locked here and would stay locked after the failure.
        D3DUnlockSurface(source);
        return FALSE;
    }
    // The rows are the destination's; a smaller source would be read past
    // its end.
    if (from.dwWidth < to.dwWidth || from.dwHeight < to.dwHeight ||
        from.ddpfPixelFormat.dwRGBBitCount != to.ddpfPixelFormat.dwRGBBitCount) {
        D3DUnlockSurface(destination);
        D3DUnlockSurface(source);
        return FALSE;
    }
    // Bits per pixel round up to whole bytes: 16 bits give (16 + 7) / 8 = 2, so a row 64 pixels
    // wide copies 128 bytes.
    const size_t rowBytes = (size_t)(to.ddpfPixelFormat.dwRGBBitCount + 7) / 8 * to.dwWidth;
    const BYTE *in = (const BYTE *)from.lpSurface;
    BYTE *outRow = (BYTE *)to.lpSurface;
    for (DWORD y = 0; y < to.dwHeight; ++y) {
        std::memcpy(outRow, in, rowBytes);
        in += from.lPitch;
        // Each surface steps by its own pitch, which may exceed rowBytes, so padding at the row
        // ends is neither copied nor overwritten.
        outRow += to.lPitch;
    }
    D3DUnlockSurface(destination);
    D3DUnlockSurface(source);
    return TRUE;
}
