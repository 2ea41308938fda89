// The renderer's texture capabilities, from its Direct3D description.
#include "d3dpixel.h"
#include "d3dwin32.h"

// Copies the current entry's texture limits and capability bits into d3dTextureCaps, which the
// portable format choice reads. The record is zeroed first, so having no current entry leaves no
// limits from an earlier one.
void rwD3DTakeTextureCaps(void) {
    d3dTextureCaps = RwD3DTextureCaps{};
    if (d3dCurSubSystemEntry == nullptr) return;
    const D3DDEVICEDESC &desc = d3dCurSubSystemEntry->d3dDesc;
    d3dTextureCaps.textureCaps = desc.dpcTriCaps.dwTextureCaps;
    d3dTextureCaps.filterCaps = desc.dpcTriCaps.dwTextureFilterCaps;
    d3dTextureCaps.minWidth = (RwInt32)desc.dwMinTextureWidth;
    d3dTextureCaps.minHeight = (RwInt32)desc.dwMinTextureHeight;
    d3dTextureCaps.maxWidth = (RwInt32)desc.dwMaxTextureWidth;
    d3dTextureCaps.maxHeight = (RwInt32)desc.dwMaxTextureHeight;
}

// The capability words are copied above unchanged and tested with the portable constants, so a
// value that differs from Direct3D's must stop the build.
static_assert(rwD3DPTEXTURECAPSPOW2 == D3DPTEXTURECAPS_POW2, "pow2 cap");
static_assert(rwD3DPTEXTURECAPSTRANSPARENCY == D3DPTEXTURECAPS_TRANSPARENCY, "transparency cap");
static_assert(rwD3DPTEXTURECAPSSQUAREONLY == D3DPTEXTURECAPS_SQUAREONLY, "square-only cap");
static_assert(rwD3DPTFILTERCAPSMIPMAPS == (D3DPTFILTERCAPS_MIPNEAREST | D3DPTFILTERCAPS_MIPLINEAR |
                                           D3DPTFILTERCAPS_LINEARMIPNEAREST |
                                           D3DPTFILTERCAPS_LINEARMIPLINEAR),
              "mip-map filter caps");
