// The device calls of the portable driver bound to IDirect3DDevice3, and
// the copy of the current renderer's capabilities they are checked against.
#include "d3drenderstate.h"
#include "d3dwin32.h"

// The portable side sends Direct3D's numbers under its own names.
static_assert(rwD3DRSANTIALIAS == D3DRENDERSTATE_ANTIALIAS &&
                  rwD3DRSTEXTUREPERSPECTIVE == D3DRENDERSTATE_TEXTUREPERSPECTIVE &&
                  rwD3DRSZENABLE == D3DRENDERSTATE_ZENABLE &&
                  rwD3DRSFILLMODE == D3DRENDERSTATE_FILLMODE &&
                  rwD3DRSSHADEMODE == D3DRENDERSTATE_SHADEMODE &&
                  rwD3DRSZWRITEENABLE == D3DRENDERSTATE_ZWRITEENABLE &&
                  rwD3DRSALPHATESTENABLE == D3DRENDERSTATE_ALPHATESTENABLE &&
                  rwD3DRSSRCBLEND == D3DRENDERSTATE_SRCBLEND &&
                  rwD3DRSDESTBLEND == D3DRENDERSTATE_DESTBLEND &&
                  rwD3DRSCULLMODE == D3DRENDERSTATE_CULLMODE &&
                  rwD3DRSZFUNC == D3DRENDERSTATE_ZFUNC &&
                  rwD3DRSALPHAREF == D3DRENDERSTATE_ALPHAREF &&
                  rwD3DRSALPHAFUNC == D3DRENDERSTATE_ALPHAFUNC &&
                  rwD3DRSDITHERENABLE == D3DRENDERSTATE_DITHERENABLE &&
                  rwD3DRSALPHABLENDENABLE == D3DRENDERSTATE_ALPHABLENDENABLE &&
                  rwD3DRSFOGENABLE == D3DRENDERSTATE_FOGENABLE &&
                  rwD3DRSSPECULARENABLE == D3DRENDERSTATE_SPECULARENABLE &&
                  rwD3DRSFOGCOLOR == D3DRENDERSTATE_FOGCOLOR &&
                  rwD3DRSFOGTABLEMODE == D3DRENDERSTATE_FOGTABLEMODE &&
                  rwD3DRSSTIPPLEENABLE == D3DRENDERSTATE_STIPPLEENABLE &&
                  rwD3DRSCOLORKEYENABLE == D3DRENDERSTATE_COLORKEYENABLE &&
                  rwD3DRSWRAP0 == D3DRENDERSTATE_WRAP0,
              "render states");
// setTextureStageState casts these numbers straight to Direct3D's enumeration, so a wrong one
// would silently set a different state; here it stops the build instead.
static_assert(rwD3DTSSCOLOROP == D3DTSS_COLOROP && rwD3DTSSCOLORARG1 == D3DTSS_COLORARG1 &&
                  rwD3DTSSCOLORARG2 == D3DTSS_COLORARG2 && rwD3DTSSALPHAOP == D3DTSS_ALPHAOP &&
                  rwD3DTSSALPHAARG1 == D3DTSS_ALPHAARG1 && rwD3DTSSALPHAARG2 == D3DTSS_ALPHAARG2 &&
                  rwD3DTSSADDRESS == D3DTSS_ADDRESS && rwD3DTSSBORDERCOLOR == D3DTSS_BORDERCOLOR &&
                  rwD3DTSSMAGFILTER == D3DTSS_MAGFILTER && rwD3DTSSMINFILTER == D3DTSS_MINFILTER &&
                  rwD3DTSSMIPFILTER == D3DTSS_MIPFILTER,
              "texture-stage states");
// Checked apart from the render states because it goes through SetLightState, which has a
// numbering of its own.
static_assert(rwD3DLIGHTSTATEFOGMODE == D3DLIGHTSTATE_FOGMODE, "light state");
// State values travel as plain 32-bit integers through every setter, so the compiler cannot catch
// a value from the wrong enumeration. These checks are what ties the two sets of numbers together.
static_assert(rwD3DSHADEFLAT == D3DSHADE_FLAT && rwD3DSHADEGOURAUD == D3DSHADE_GOURAUD &&
                  rwD3DCMPLESSEQUAL == D3DCMP_LESSEQUAL && rwD3DCMPGREATER == D3DCMP_GREATER &&
                  rwD3DCMPNOTEQUAL == D3DCMP_NOTEQUAL && rwD3DCMPALWAYS == D3DCMP_ALWAYS &&
                  rwD3DBLENDSRCALPHA == D3DBLEND_SRCALPHA &&
                  rwD3DBLENDINVSRCALPHA == D3DBLEND_INVSRCALPHA &&
                  rwD3DTADDRESSWRAP == D3DTADDRESS_WRAP && rwD3DTASELECTDIFFUSE == D3DTA_DIFFUSE &&
                  rwD3DTASELECTTEXTURE == D3DTA_TEXTURE && rwD3DTOPSELECTARG1 == D3DTOP_SELECTARG1 &&
                  rwD3DTOPSELECTARG2 == D3DTOP_SELECTARG2 && rwD3DTOPMODULATE == D3DTOP_MODULATE &&
                  rwD3DFOGNONE == D3DFOG_NONE && rwD3DCULLNONE == D3DCULL_NONE &&
                  rwD3DFILLSOLID == D3DFILL_SOLID,
              "state values");
// The two draw calls cast the primitive type without translating it, so a new type used by the
// portable side needs its own line here.
static_assert(rwD3DPTLINELIST == D3DPT_LINELIST && rwD3DPTLINESTRIP == D3DPT_LINESTRIP &&
                  rwD3DPTTRIANGLELIST == D3DPT_TRIANGLELIST &&
                  rwD3DPTTRIANGLESTRIP == D3DPT_TRIANGLESTRIP &&
                  rwD3DPTTRIANGLEFAN == D3DPT_TRIANGLEFAN,
              "primitive types");
// rwD3DCopyDeviceCaps copies the capability words unchanged, so the portable masks must match
// Direct3D's bits. The alpha-blend and fog masks each join a flat and a Gouraud bit: a non-zero
// test passes when either is present, while needing both takes a comparison with the whole mask.
static_assert(rwD3DPRASTERCAPSDITHER == D3DPRASTERCAPS_DITHER &&
                  rwD3DPCMPCAPSGREATER == D3DPCMPCAPS_GREATER &&
                  rwD3DPCMPCAPSNOTEQUAL == D3DPCMPCAPS_NOTEQUAL &&
                  rwD3DPSHADECAPSCOLORFLATRGB == D3DPSHADECAPS_COLORFLATRGB &&
                  rwD3DPSHADECAPSCOLORGOURAUDRGB == D3DPSHADECAPS_COLORGOURAUDRGB &&
                  rwD3DPSHADECAPSALPHABLEND ==
                      (D3DPSHADECAPS_ALPHAFLATBLEND | D3DPSHADECAPS_ALPHAGOURAUDBLEND) &&
                  rwD3DPSHADECAPSFOG == (D3DPSHADECAPS_FOGFLAT | D3DPSHADECAPS_FOGGOURAUD) &&
                  rwD3DPTEXTURECAPSPERSPECTIVE == D3DPTEXTURECAPS_PERSPECTIVE &&
                  rwD3DPTEXTURECAPSBORDER == D3DPTEXTURECAPS_BORDER &&
                  rwD3DPTFILTERCAPSLINEAR == D3DPTFILTERCAPS_LINEAR &&
                  rwD3DPTFILTERCAPSMIPNEAREST == D3DPTFILTERCAPS_MIPNEAREST &&
                  rwD3DPTFILTERCAPSMIPLINEAR == D3DPTFILTERCAPS_MIPLINEAR &&
                  rwD3DPTFILTERCAPSLINEARMIPNEAREST == D3DPTFILTERCAPS_LINEARMIPNEAREST &&
                  rwD3DPTFILTERCAPSLINEARMIPLINEAR == D3DPTFILTERCAPS_LINEARMIPLINEAR &&
                  rwD3DPTADDRESSCAPSWRAP == D3DPTADDRESSCAPS_WRAP &&
                  rwD3DPTADDRESSCAPSMIRROR == D3DPTADDRESSCAPS_MIRROR &&
                  rwD3DPTADDRESSCAPSCLAMP == D3DPTADDRESSCAPS_CLAMP &&
                  rwD3DPTADDRESSCAPSBORDER == D3DPTADDRESSCAPS_BORDER,
              "capability bits");
// The device steps through the vertices by the size their format implies, not by sizeof: 16 bytes
// of position and reciprocal w, 4 of diffuse, 4 of specular and 8 for one pair of texture
// coordinates make 32. Padding or an added field would shift every vertex after the first.
static_assert(sizeof(RwIm2DVertex) == 32, "vertex of type 0x1C4");

namespace {

// XYZRHW marks positions already in screen space, so Direct3D neither transforms nor lights them.
// The flags combine as 0x004 | 0x040 | 0x080 | 0x100 = 0x1C4, and RwIm2DVertex must keep its
// fields in the order this format lays down.
const DWORD im2DVertexType = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1;
// The first flag makes a draw wait while the device is busy instead of failing at once. The second
// tells Direct3D to skip clipping, so callers must pass vertices that already lie within the
// viewport.
const DWORD drawFlags = D3DDP_WAIT | D3DDP_DONOTCLIP;

// The HRESULT comes back unchanged as a signed integer, as in the other wrappers: negative means
// failure, and zero or more success.
RwInt32 setRenderState(IDirect3DDevice3 *device, RwUInt32 state, RwUInt32 value) {
    return device->SetRenderState((D3DRENDERSTATETYPE)state, value);
}

RwInt32 setLightState(IDirect3DDevice3 *device, RwUInt32 state, RwUInt32 value) {
    return device->SetLightState((D3DLIGHTSTATETYPE)state, value);
}

RwInt32 setTextureStageState(IDirect3DDevice3 *device, RwUInt32 stage, RwUInt32 state,
                             RwUInt32 value) {
    return device->SetTextureStageState(stage, (D3DTEXTURESTAGESTATETYPE)state, value);
}

// A null texture is valid and unbinds whatever the stage held.
RwInt32 setTexture(IDirect3DDevice3 *device, RwUInt32 stage, IDirect3DTexture2 *texture) {
    return device->SetTexture(stage, texture);
}

// The count is of vertices, not primitives: two separate triangles pass 6 as a list, or 4 as a
// strip when they share an edge. The cast only removes const, because Direct3D declares the
// parameter as a non-const pointer.
RwInt32 drawPrimitive(IDirect3DDevice3 *device, RwUInt32 primType, const RwIm2DVertex *vertices,
                      RwUInt32 numVertices) {
    return device->DrawPrimitive((D3DPRIMITIVETYPE)primType, im2DVertexType,
                                 const_cast<RwIm2DVertex *>(vertices), numVertices, drawFlags);
}

// Indices are 16-bit and count from the start of `vertices`, so each must be below numVertices. A
// quad drawn as a triangle list passes 4 vertices and 6 indices.
RwInt32 drawIndexedPrimitive(IDirect3DDevice3 *device, RwUInt32 primType,
                             const RwIm2DVertex *vertices, RwUInt32 numVertices,
                             const RwUInt16 *indices, RwUInt32 numIndices) {
    return device->DrawIndexedPrimitive((D3DPRIMITIVETYPE)primType, im2DVertexType,
                                        const_cast<RwIm2DVertex *>(vertices), numVertices,
                                        const_cast<RwUInt16 *>(indices), numIndices, drawFlags);
}

}  // namespace

// Filled by position, so the order must follow the members of RwD3DDeviceCalls. The first two
// functions have the same signature, and swapping them would still compile while sending render
// states to SetLightState.
const RwD3DDeviceCalls _rwD3DPlatformDeviceCalls = {
    setRenderState, setLightState, setTextureStageState,
    setTexture,     drawPrimitive, drawIndexedPrimitive,
};

// Reads the triangle capabilities only; those for lines are not consulted, though lines are drawn
// with the same states. Each call overwrites the one global copy, so it describes the device
// passed last and must be refreshed when the renderer changes.
void rwD3DCopyDeviceCaps(const D3DDEVICEDESC &desc) {
    const D3DPRIMCAPS &tri = desc.dpcTriCaps;
    d3dDeviceCaps.rasterCaps = tri.dwRasterCaps;
    d3dDeviceCaps.zCmpCaps = tri.dwZCmpCaps;
    d3dDeviceCaps.srcBlendCaps = tri.dwSrcBlendCaps;
    d3dDeviceCaps.destBlendCaps = tri.dwDestBlendCaps;
    d3dDeviceCaps.alphaCmpCaps = tri.dwAlphaCmpCaps;
    d3dDeviceCaps.shadeCaps = tri.dwShadeCaps;
    d3dDeviceCaps.textureCaps = tri.dwTextureCaps;
    d3dDeviceCaps.textureFilterCaps = tri.dwTextureFilterCaps;
    d3dDeviceCaps.textureAddressCaps = tri.dwTextureAddressCaps;
}
