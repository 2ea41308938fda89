// The surface binding over DirectDraw.
#include "d3dlevel.h"
#include "d3dwin32.h"

// Carries out the surface operations of RwD3DSurfaceOps through DirectDraw and driver helpers,
// translating between the engine's types and DirectDraw's structures. A caller locks a level, uses
// the pixels it is described with, and unlocks it before the surface is blitted or locked again.
// Blit flags pass through unconverted, which is why the assertions here tie the portable constants
// to DirectDraw's own.
static_assert(rwD3DBLTCOLORFILL == DDBLT_COLORFILL, "colour fill");
static_assert(rwD3DBLTKEYSRC == DDBLT_KEYSRC, "source key");
static_assert(rwD3DBLTWAIT == DDBLT_WAIT, "wait");
static_assert(rwD3DBLTDEPTHFILL == DDBLT_DEPTHFILL, "depth fill");

namespace {

// A `mode` with neither access bit set matches no case, so `locked` stays FALSE and `level` is
// left untouched. The pixel pointer is good only until ddUnlock.
RwBool ddLock(IDirectDrawSurface4 *surface, RwInt32 mode, RwD3DLockedLevel *level) {
    RWASSERT(surface && level);
    if (surface == nullptr || level == nullptr) return FALSE;
    DDSURFACEDESC2 desc;
    BOOL locked = FALSE;
    switch (mode & rwRASTERACCESSREADWRITE) {
    case rwRASTERACCESSWRITE: locked = D3DLockSurfaceForWrite(surface, &desc); break;
    case rwRASTERACCESSREAD: locked = D3DLockSurfaceForRead(surface, &desc); break;
    case rwRASTERACCESSREADWRITE: locked = D3DLockSurfaceForReadWrite(surface, &desc); break;
    default: break;
    }
    if (!locked) return FALSE;
    level->pixels = (RwUInt8 *)desc.lpSurface;
    level->width = (RwInt32)desc.dwWidth;
    level->height = (RwInt32)desc.dwHeight;
    // DirectDraw keeps lPitch and dwLinearSize in one union, so the flag decides which was
    // written; the other field of the level is set to 0.
    const bool linear = (desc.dwFlags & DDSD_LINEARSIZE) != 0;
    level->linearSize = linear ? desc.dwLinearSize : 0;
    level->pitch = linear ? 0 : (RwInt32)desc.lPitch;
    return TRUE;
}

RwBool ddUnlock(IDirectDrawSurface4 *surface) { return D3DUnlockSurface(surface); }

void ddRelease(IDirectDrawSurface4 *surface) {
    if (surface != nullptr) surface->Release();
}

RwBool ddSetPaletteEntries(IDirectDrawPalette *palette, RwInt32 count,
                           const RwD3DPaletteEntry *entries) {
    // The upper bound keeps the loop inside the 256 entries of `written`.
    if (palette == nullptr || entries == nullptr || count < 0 || count > 256) return FALSE;
    PALETTEENTRY written[256];
    for (RwInt32 i = 0; i < count; ++i) {
        written[i] = PALETTEENTRY{entries[i].red, entries[i].green, entries[i].blue, entries[i].flags};
    }
    return RWD3DCHECK(palette->SetEntries(0, 0, (DWORD)count, written)) == 0;
}

// RECT holds exclusive right and bottom edges instead of a size: x 10 with w 20 gives left 10,
// right 30. The sum is made in 64 bits because a signed 32-bit overflow would be undefined.
RECT toRect(const RwRect &r) {
    return RECT{(LONG)r.x, (LONG)r.y, (LONG)((RwInt64)r.x + r.w), (LONG)((RwInt64)r.y + r.h)};
}

RwBool ddBlit(IDirectDrawSurface4 *target, const RwRect *targetRect, IDirectDrawSurface4 *source,
              const RwRect *sourceRect, RwUInt32 flags, RwUInt32 fill) {
    if (target == nullptr) return FALSE;
    DDBLTFX fx = {};
    fx.dwSize = sizeof fx;
    if ((flags & DDBLT_COLORFILL) != 0) fx.dwFillColor = fill;
    if ((flags & DDBLT_DEPTHFILL) != 0) fx.dwFillDepth = fill;
    RECT to = targetRect != nullptr ? toRect(*targetRect) : RECT{};
    RECT from = sourceRect != nullptr ? toRect(*sourceRect) : RECT{};
    // A null rectangle must reach Blt as null to mean the whole surface; the zeroed RECT standing
    // in for it is never passed.
    return RWD3DCHECK(target->Blt(targetRect != nullptr ? &to : nullptr, source,
                                  sourceRect != nullptr ? &from : nullptr, flags, &fx)) == 0;
}

// The initialisers are positional and must follow the member order of RwD3DSurfaceOps.
const RwD3DSurfaceOps directDrawOps = {
    ddLock, ddUnlock, getNextMipmap, ddRelease, ddSetPaletteEntries, ddBlit,
};

}  // namespace

const RwD3DSurfaceOps *d3dSurfaceOps = &directDrawOps;
