// The texture chain's listing and eviction over DirectDraw and Direct3D.
#include "d3dchain.h"
#include "d3dwin32.h"

namespace {

RwBool surfaceSize(IDirectDrawSurface4 *surface, RwInt32 *width, RwInt32 *height) {
    if (surface == nullptr) return FALSE;
    DDSURFACEDESC2 desc = {};
    // DirectDraw checks dwSize and rejects the call if it is not set. On failure width and height
    // are left untouched.
    desc.dwSize = sizeof desc;
    if (RWD3DCHECK(surface->GetSurfaceDesc(&desc)) != 0) return FALSE;
    *width = (RwInt32)desc.dwWidth;
    *height = (RwInt32)desc.dwHeight;
    return TRUE;
}

IDirectDrawSurface4 *nextLevel(IDirectDrawSurface4 *surface) {
    if (surface == nullptr) return nullptr;
    DDSCAPS2 caps = {};
    caps.dwCaps = DDSCAPS_TEXTURE | DDSCAPS_MIPMAP;
    IDirectDrawSurface4 *next = nullptr;
    // The smallest level has nothing attached, so a failure here is the normal end of the walk and
    // is not reported through RWD3DCHECK. On success DirectDraw has already added the reference
    // that releaseSurface drops.
    if (surface->GetAttachedSurface(&caps, &next) != DD_OK) return nullptr;
    return next;
}

void releaseSurface(IDirectDrawSurface4 *surface) {
    if (surface != nullptr) surface->Release();
}

const RwD3DSurfaceReader directDrawReader = {surfaceSize, nextLevel, releaseSurface};

}  // namespace

void _rwD3DPrintChain(void) { _rwD3DPrintChainWith(&directDrawReader); }

RwBool _rwD3DReloadTextureCache(void) {
    if (d3dDirect3D3 == nullptr) return FALSE;
    // Eviction drops only the video-memory copies; Direct3D uploads managed textures again from
    // its system-memory copies when they are next used.
    return RWD3DCHECK(d3dDirect3D3->EvictManagedTextures()) == 0;
}
