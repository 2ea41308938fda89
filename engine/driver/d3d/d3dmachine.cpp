// Device entries, video modes, texture-format preferences, the colour-key
// measure and viewport numbers: the decisions, without DirectX.
#include "d3dmachine.h"

#include <cstdio>
#include <cstring>

#include "d3dconvert.h"
#include "d3ddds.h"

// Turns what a display device reports into the driver's choices, and keeps them in globals shared
// with the platform side. Enumeration appends device entries and video modes, and selection then
// works on the finished lists. Texture formats need a fixed order: open, then take and classify a
// node for each format, then add the alpha-palette copies and choose the preferred formats, since
// both of these read the slots classification fills. Hardware is reached only through probe
// callbacks or operation tables, so the same decisions run against fakes.
RwFreeList *formatFreeList = nullptr;
// Head of the list whose nodes come from formatFreeList.
RwD3DTextureFormat *d3dTextureFormats = nullptr;
// The slots borrow nodes of d3dTextureFormats and own nothing, so they must be cleared whenever
// the list is.
RwD3DFormatSlots d3dFormatSlots = {};

namespace {

void reportDriver(const RwChar *description, const RwChar *driverName) {
    // Room for two names of full size plus the fixed text; snprintf cuts anything longer.
    RwChar text[2 * rwSUBSYSTEMNAMESIZE + 64];
    std::snprintf(text, sizeof text, "\n\tlpDriverDesc [%s]\n\tlpDriverName [%s]",
                  description != nullptr ? description : "",
                  driverName != nullptr ? driverName : "");
    RWMESSAGE(text);
}

// The renderer must be found before fillEntry, which records the one just found. The count grows
// only after the entry is filled, so entries stay contiguous and a driver without such a renderer
// leaves no gap.
void addEntry(const RwD3DDriverProbe *probe, void *driver, const RwChar *description,
              const RwChar *driverName, RwBool hardware) {
    if (d3dNumSubSystems >= rwD3DMAXSUBSYSTEMS) return;
    if (!probe->findRenderer(driver, hardware)) return;
    RwChar name[rwSUBSYSTEMNAMESIZE];
    _rwD3DSubSystemName(name, description, driverName, hardware);
    probe->fillEntry(driver, hardware, d3dNumSubSystems, name);
    ++d3dNumSubSystems;
}

}  // namespace

void _rwD3DEnumDriverWith(const RwD3DDriverProbe *probe, void *driver,
                          const RwChar *description, const RwChar *driverName) {
    RWASSERT(probe);
    if (probe == nullptr) return;
    reportDriver(description, driverName);
    // A driver adds up to two entries: past 8 the second would not fit.
    if (d3dNumSubSystems >= rwD3DMAXSUBSYSTEMS - 1) return;
    if (!probe->open(driver)) return;
    // Software goes first, so a driver's hardware entry ends up last, where
    // _rwD3DChooseLastSubSystem picks it.
    addEntry(probe, driver, description, driverName, FALSE);
    addEntry(probe, driver, description, driverName, TRUE);
    probe->close(driver);
}

void _rwD3DSubSystemName(RwChar name[rwSUBSYSTEMNAMESIZE], const RwChar *description,
                         const RwChar *driverName, RwBool hardware) {
    const RwChar *kind = hardware ? "H/W" : "S/W";
    // A null description becomes empty text, as passing null for %s is undefined.
    if (description == nullptr) description = "";
    if (driverName != nullptr && driverName[0] != '\0') {
        std::snprintf(name, rwSUBSYSTEMNAMESIZE, "%s (%s) %s", description, driverName, kind);
    } else {
        std::snprintf(name, rwSUBSYSTEMNAMESIZE, "%s %s", description, kind);
    }
}

// With 24 bits taken, 16 replaces it but 32 does not; with 8 taken, 24 replaces it but another 8
// does not. The strict comparison keeps the first format on ties.
RwBool _rwD3DZBufferFormatBetter(RwBool taken, RwUInt32 takenBits, RwUInt32 newBits) {
    if (!taken) return TRUE;
    if (takenBits < 16) return newBits >= 16;
    return newBits >= 16 && newBits < takenBits;
}

// Three entries make index 2 current. On FALSE the previous d3dCurSubSystem stays as it was.
RwBool _rwD3DChooseLastSubSystem(void) {
    if (d3dNumSubSystems <= 0) return FALSE;
    d3dCurSubSystem = d3dNumSubSystems - 1;
    return TRUE;
}

// ---- Video modes ------------------------------------------------------------------

void _rwD3DFreeModeList(void) {
    if (d3dVideoModes != nullptr) {
        RWASSERT(d3dMemoryFuncs);
        d3dMemoryFuncs->rwfree(d3dVideoModes);
    }
    // The current entry points into the freed array, so it is cleared together with the list, the
    // count and the index.
    d3dVideoModes = nullptr;
    d3dNumVideoModes = 0;
    d3dCurVideoMode = -1;
    d3dCurVideoModeEntry = nullptr;
}

RwBool rwD3DTestModeAndAddToList(const RwD3DPixelFormat *format, RwInt32 width, RwInt32 height,
                                 RwInt32 flags, RwUInt32 renderBitDepths, RwUInt32 videoMemory) {
    RWASSERT(format);
    if (format == nullptr || d3dMemoryFuncs == nullptr) return FALSE;
    // DirectDraw sets the RGB flag on palettised formats as well, so the RGB test alone would let
    // them through.
    const RwUInt32 palettised = rwD3DPFPALETTEINDEXED1 | rwD3DPFPALETTEINDEXED2 |
                                rwD3DPFPALETTEINDEXED4 | rwD3DPFPALETTEINDEXED8 |
                                rwD3DPFPALETTEINDEXEDTO8;
    if ((format->flags & rwD3DPFRGB) == 0 || (format->flags & palettised) != 0) return FALSE;
    RwUInt32 depthBit = 0;
    switch (format->bitCount) {
    case 8: depthBit = rwD3DBD8; break;
    case 16: depthBit = rwD3DBD16; break;
    case 24: depthBit = rwD3DBD24; break;
    case 32: depthBit = rwD3DBD32; break;
    default: return FALSE;
    }
    if ((renderBitDepths & depthBit) == 0) return FALSE;
    if ((flags & rwVIDEOMODEEXCLUSIVE) != 0) {
        // Front, back and z-buffer: 64-bit so that no mode wraps past the memory.
        const RwUInt64 needed =
            (RwUInt64)((format->bitCount + 7) / 8) * (RwUInt32)width * (RwUInt32)height * 3;
        if (needed > videoMemory) return FALSE;
    }
    const size_t bytes = sizeof(RwVideoMode) * (size_t)(d3dNumVideoModes + 1);
    // The result goes to a separate pointer so that a failed reallocation leaves the old list and
    // its count intact. Growing may move the array, so pointers into it, such as
    // d3dCurVideoModeEntry, have to be taken after the last mode is added.
    RwVideoMode *grown =
        (RwVideoMode *)(d3dVideoModes != nullptr ? d3dMemoryFuncs->rwrealloc(d3dVideoModes, bytes)
                                                 : d3dMemoryFuncs->rwmalloc(bytes));
    if (grown == nullptr) return FALSE;
    d3dVideoModes = grown;
    d3dVideoModes[d3dNumVideoModes] = RwVideoMode{width, height, (RwInt32)format->bitCount, flags};
    ++d3dNumVideoModes;
    return TRUE;
}

// Call once the list is complete, since the entry pointer refers into the array that adding modes
// can move.
void _rwD3DSelectFirstMode(void) {
    d3dCurVideoMode = 0;
    d3dCurVideoModeEntry = d3dNumVideoModes > 0 ? &d3dVideoModes[0] : nullptr;
}

// ---- Texture formats ----------------------------------------------------------------

RwBool _rwD3DTextureFormatsOpen(void) {
    // The free list survives repeated opens; only a first open, or one after a close, creates it.
    if (formatFreeList == nullptr) {
        formatFreeList = RwFreeListCreate((RwInt32)sizeof(RwD3DTextureFormat), 5);
        if (formatFreeList == nullptr) {
            RWERROR(E_RW_DEVICEERROR, "Unable to create D3D Texture format free list");
            return FALSE;
        }
    }
    // Nodes of an earlier evaluation go back before the list is forgotten.
    while (d3dTextureFormats != nullptr) {
        RwD3DTextureFormat *next = d3dTextureFormats->next;
        RwFreeListFree(formatFreeList, d3dTextureFormats);
        d3dTextureFormats = next;
    }
    // The slots still point at the nodes just returned, so they are reset with the list.
    d3dFormatSlots = RwD3DFormatSlots{};
    return TRUE;
}

// Nodes go back before the free list that holds their memory is destroyed. A repeated call finds
// no free list and merely clears the globals again.
void _rwD3DTextureFormatsClose(void) {
    if (formatFreeList != nullptr) {
        while (d3dTextureFormats != nullptr) {
            RwD3DTextureFormat *next = d3dTextureFormats->next;
            RwFreeListFree(formatFreeList, d3dTextureFormats);
            d3dTextureFormats = next;
        }
        RwFreeListDestroy(formatFreeList);
        formatFreeList = nullptr;
    }
    d3dTextureFormats = nullptr;
    d3dFormatSlots = RwD3DFormatSlots{};
}

RwD3DTextureFormat *newFormatinList(void) {
    RWASSERT(formatFreeList);
    if (formatFreeList == nullptr) return nullptr;
    RwD3DTextureFormat *node = (RwD3DTextureFormat *)RwFreeListAlloc(formatFreeList);
    if (node == nullptr) return nullptr;
    // Free-list memory can hold the contents of an earlier node, so it is wiped before linking.
    // The code stays 0 until the caller sets it.
    std::memset(node, 0, sizeof *node);
    node->next = d3dTextureFormats;
    d3dTextureFormats = node;
    return node;
}

// The caller must have set `code` first. The caps depend on the palette bits alone, while a slot
// needs the whole code to match.
void _rwD3DTextureFormatClassify(RwD3DTextureFormat *node) {
    RWASSERT(node);
    if (node == nullptr) return;
    if ((node->code & rwRASTERPALETTE4) != 0) {
        node->paletteCaps = rwD3DPCAPS4BIT | rwD3DPCAPSALLOW256;
    } else if ((node->code & rwRASTERPALETTE8) != 0) {
        node->paletteCaps = rwD3DPCAPS8BIT | rwD3DPCAPSALLOW256;
    } else {
        node->paletteCaps = 0;
    }
    // When two nodes share a code, the one classified later takes the slot. A code without a slot
    // stays reachable through the list.
    switch (node->code) {
    case 0x100: d3dFormatSlots.format1555 = node; break;
    case 0x200: d3dFormatSlots.format565 = node; break;
    case 0x300: d3dFormatSlots.format4444 = node; break;
    case 0x500: d3dFormatSlots.format8888 = node; break;
    case 0x600: d3dFormatSlots.format888 = node; break;
    case 0x2600: d3dFormatSlots.formatPal8 = node; break;
    case 0x4600: d3dFormatSlots.formatPal4 = node; break;
    default: break;
    }
}

// Runs after classification, because the sources are taken from the slots. The copies are listed
// but given no slot, so formatPal4 and formatPal8 keep naming the originals.
void _rwD3DAddAlphaPaletteFormats(void) {
    const struct {
        RwD3DTextureFormat *source;
        RwInt32 code;
    } copies[] = {{d3dFormatSlots.formatPal4, 0x4500}, {d3dFormatSlots.formatPal8, 0x2500}};
    for (const auto &copy : copies) {
        if (copy.source == nullptr) continue;
        RwD3DTextureFormat *node = newFormatinList();
        // Running out of nodes is not reported: a copy already added stays, and the remaining ones
        // are absent from the list.
        if (node == nullptr) return;
        std::memcpy(node->surfaceDesc, copy.source->surfaceDesc, sizeof node->surfaceDesc);
        node->paletteCaps = copy.source->paletteCaps | rwD3DPCAPSALPHA;
        node->code = copy.code;
    }
}

// Each class takes the first available format of its own order. With 565, 1555 and 4444 present
// and alpha modulation supported, translucent images get 4444, masked ones 1555 and opaque ones
// 565. With colour keying only, all three get 565.
RwBool _rwD3DChoosePreferredFormats(RwBool modulateAlpha, RwBool transparency) {
    RwD3DFormatSlots &s = d3dFormatSlots;
    s.preferred16 = s.format565 != nullptr    ? s.format565
                    : s.format1555 != nullptr ? s.format1555
                                              : s.format4444;
    s.preferred24 = s.format888;
    s.preferred32 = s.format8888;
    // Past this test preferred16 is not null, and as the last candidate of both orders it
    // guarantees every image class a format. The 24- and 32-bit preferences may still be null.
    if (s.preferred16 == nullptr) {
        RWERROR(E_RW_DEVICEERROR, "Unable to find any suitable texture formats");
        return FALSE;
    }
    // A capability the renderer lacks turns its candidates into null, which the loops below skip.
    RwD3DTextureFormat *const withAlpha4444 = modulateAlpha ? s.format4444 : nullptr;
    RwD3DTextureFormat *const withAlpha1555 = modulateAlpha ? s.format1555 : nullptr;
    RwD3DTextureFormat *const keyed565 = transparency ? s.format565 : nullptr;
    RwD3DTextureFormat *const translucent[] = {withAlpha4444, withAlpha1555, keyed565,
                                               s.preferred16};
    RwD3DTextureFormat *const masked[] = {withAlpha1555, keyed565, withAlpha4444, s.preferred16};
    // The loops fill only null entries, so choices left from an earlier call would otherwise
    // stick.
    s.trueColour[rwD3DTRANSLUCENT] = nullptr;
    s.trueColour[rwD3DMASKED] = nullptr;
    for (RwD3DTextureFormat *node : translucent) {
        if (s.trueColour[rwD3DTRANSLUCENT] == nullptr) s.trueColour[rwD3DTRANSLUCENT] = node;
    }
    for (RwD3DTextureFormat *node : masked) {
        if (s.trueColour[rwD3DMASKED] == nullptr) s.trueColour[rwD3DMASKED] = node;
    }
    s.trueColour[rwD3DOPAQUE] = s.preferred16;
    s.palettised[rwD3DTRANSLUCENT] = s.trueColour[rwD3DTRANSLUCENT];
    s.palettised[rwD3DMASKED] = s.trueColour[rwD3DMASKED];
    // Only opaque images use the 8-bit palettised format; the other two classes fall back to their
    // true-colour choice.
    s.palettised[rwD3DOPAQUE] = s.formatPal8 != nullptr ? s.formatPal8 : s.trueColour[rwD3DOPAQUE];
    return TRUE;
}

namespace {

// Whether a listed format lays its pixels out as the display does.
bool displayLayout(const RwD3DTextureFormat *node) {
    RwD3DSurfaceDesc desc;
    d3dTextureOps->formatDesc(node, &desc);
    const RwD3DPixelFormat &f = desc.pixelFormat;
    const RwD3DPixelFormat &d = d3dDisplayPixelFormat;
    // An alpha mask counts only when its flag is set, so a leftover mask in a format without alpha
    // does not spoil the match.
    const RwUInt32 alpha = (f.flags & rwD3DPFALPHAPIXELS) != 0 ? f.alphaMask : 0;
    const RwUInt32 displayAlpha = (d.flags & rwD3DPFALPHAPIXELS) != 0 ? d.alphaMask : 0;
    return f.fourCC == d.fourCC && f.bitCount == d.bitCount && f.redMask == d.redMask &&
           f.greenMask == d.greenMask && f.blueMask == d.blueMask && alpha == displayAlpha;
}

}  // namespace

RwD3DTextureFormat *_rwD3DFindTextureFormat(RwInt32 code) {
    // The codes of the "other" layouts stand for several formats (Wine lists
    // X8R8G8B8 and X8B8G8R8, both 0x900): the one laid out as the display is
    // taken, so that a texture in the display's code copies onto camera
    // rasters pixel for pixel. Otherwise the newest listed.
    RwD3DTextureFormat *first = nullptr;
    for (RwD3DTextureFormat *node = d3dTextureFormats; node != nullptr; node = node->next) {
        if (node->code != code) continue;
        // New nodes are linked at the head, so the first match on the walk is the newest.
        if (first == nullptr) first = node;
        if (displayLayout(node)) return node;
    }
    return first;
}

// ---- Colour-key limits ----------------------------------------------------------------

RwBool _rwD3DMeasureColorKeyWith(const RwD3DColorKeyProbe *probe, void *context,
                                 const RwD3DPixelFormat *format, RwUInt8 found[3]) {
    RWASSERT(probe && format && found);
    if (probe == nullptr || format == nullptr || found == nullptr) return FALSE;
    // Must come before D3DConvertPixel, which packs the test colours for the format set here.
    D3DSetUpForDepthConversion(format);
    RwUInt8 measured[3];
    for (RwInt32 channel = 0; channel < 3; ++channel) {
        RwUInt32 value = 1;
        for (; value <= 32; ++value) {
            RwUInt8 colour[3] = {0, 0, 0};
            // The other two channels stay 0, so whether the texel is drawn depends on this channel
            // alone. If 1 to 7 are keyed away and 8 is drawn, the measure for the channel is 8.
            colour[channel] = (RwUInt8)value;
            if (!probe->fill(context, D3DConvertPixel(colour[0], colour[1], colour[2], 255))) {
                return FALSE;
            }
            if (probe->drawn(context)) break;
        }
        // A channel never drawn leaves the loop with 33. A first draw at 32 is refused too, so 31
        // is the largest accepted measure.
        if (value >= 32) return FALSE;
        measured[channel] = (RwUInt8)value;
    }
    D3DSetColorKeyThreshold(measured[0], measured[1], measured[2]);
    for (RwInt32 channel = 0; channel < 3; ++channel) found[channel] = measured[channel];
    return TRUE;
}

// ---- Viewport ---------------------------------------------------------------------------

void _rwD3DViewportClip(RwInt32 width, RwInt32 height, RwReal *clipHeight, RwReal *clipY) {
    RWASSERT(width > 0 && clipHeight && clipY);
    const RwReal h = width > 0 ? 2.0f * (RwReal)height / (RwReal)width : 0.0f;
    *clipHeight = h;
    *clipY = h / 2.0f;
}
