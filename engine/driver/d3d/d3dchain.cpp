// Texture chain bookkeeping and its listing.
#include "d3dchain.h"

#include <cstdio>

namespace {

RwD3DTexChainEntry *chainHead = nullptr;

// Takes the caller's function and line, so that a message points to the place that reported it and
// not to this helper.
void chainMessage(const RwChar *function, RwInt32 line, const RwChar *text) {
    _rwDebugMessage(rwDEBUGMESSAGE, RWFILENAME, line, function, text);
}

}  // namespace

RwBool _rwD3DTexCacheOpen(void) {
    chainHead = nullptr;
    return TRUE;
}

RwBool _rwD3DTexCacheClose(void) { return TRUE; }

RwD3DTexChainEntry *_rwD3DChainFirst(void) { return chainHead; }

void _rwD3DChainAppend(RwD3DRasterExt *rasExt) {
    RWASSERT(rasExt);
    if (rasExt == nullptr) return;
    // `link` points at the pointer to change, not at an entry, so the walk ends on the slot for
    // the new entry and an empty chain needs no special case.
    RwD3DTexChainEntry **link = &chainHead;
    for (; *link != nullptr; link = &(*link)->next) {
        if ((*link)->rasExt == rasExt) {
            chainMessage(__func__, __LINE__, "Attempting to add a chain tex already present\n");
        }
    }
    RwD3DTexChainEntry *entry = (RwD3DTexChainEntry *)RwMalloc(sizeof(RwD3DTexChainEntry));
    if (entry == nullptr) {
        _rwD3DDebugOutput("Failed to allocate tex chain element\n");
        return;
    }
    entry->next = nullptr;
    // Copied once, without a reference. If the raster's surface is replaced, the raster must be
    // released and appended again, or the listing would read the old pointer.
    entry->ddSurface = rasExt->ddSurface;
    entry->rasExt = rasExt;
    *link = entry;
}

// Goes on to the end of the chain because _rwD3DChainAppend allows duplicates. After an unlink
// `link` stays put, since it already leads to the following entry: releasing B from A, B, B, C
// leaves A, C.
void _rwD3DChainRelease(RwD3DRasterExt *rasExt) {
    RwD3DTexChainEntry **link = &chainHead;
    while (*link != nullptr) {
        RwD3DTexChainEntry *entry = *link;
        if (entry->rasExt == rasExt) {
            *link = entry->next;
            RwFree(entry);
        } else {
            link = &entry->next;
        }
    }
}

void _rwD3DCacheChain(RwRaster *raster) {
    RWASSERT(raster);
    if (raster != nullptr) _rwD3DChainAppend(rwD3DRasterGetExt(raster));
}

void _rwD3DTexCacheReleaseRaster(RwRaster *raster) {
    RWASSERT(raster);
    if (raster != nullptr) _rwD3DChainRelease(rwD3DRasterGetExt(raster));
}

// Reads the raster's extension without searching the chain, so a raster that could not be chained
// still gives its texture.
IDirect3DTexture2 *_rwD3DTexCacheAccessRaster(RwRaster *raster) {
    RWASSERT(raster);
    return raster != nullptr ? rwD3DRasterGetExt(raster)->d3dTexture : nullptr;
}

void _rwD3DPrintChainWith(const RwD3DSurfaceReader *reader) {
    RWASSERT(reader);
    if (reader == nullptr) return;
    // 64-bit counts: a long chain of large textures passes 2^31 pixels.
    RwInt64 total = 0;
    RwInt64 topLevel = 0;
    RwChar size[64];
    RwChar line[96];
    for (RwD3DTexChainEntry *entry = chainHead; entry != nullptr; entry = entry->next) {
        RwInt32 width = 0;
        RwInt32 height = 0;
        // An unreadable surface is skipped together with its levels and counts towards neither
        // total.
        if (!reader->getSize(entry->ddSurface, &width, &height)) continue;
        // Formatted now because the level loop below reuses width and height.
        std::snprintf(size, sizeof size, "%dx%d", (int)width, (int)height);
        // A 64x64 texture with 32x32 and 16x16 levels adds 4096 + 1024 + 256 = 5376 to total but
        // only 4096 to topLevel, printed as about 10k and 8k.
        total += (RwInt64)width * height;
        topLevel += (RwInt64)width * height;

        bool levels = false;
        IDirectDrawSurface4 *level = reader->nextLevel(entry->ddSurface);
        while (level != nullptr) {
            if (reader->getSize(level, &width, &height)) {
                total += (RwInt64)width * height;
                levels = true;
            }
            // The next level must be fetched before this one is released, as the reference held on
            // `level` is what keeps it usable. The entry's own surface is not released, since the
            // chain took no reference on it.
            IDirectDrawSurface4 *below = reader->nextLevel(level);
            reader->release(level);
            level = below;
        }
        if (levels) {
            std::snprintf(line, sizeof line, "Mipmap %s", size);
            chainMessage(__func__, __LINE__, line);
        } else {
            chainMessage(__func__, __LINE__, size);
        }
    }
    std::snprintf(line, sizeof line, "Total pixel count %lld (approx %lldk)", (long long)total,
                  (long long)(total / 512));
    chainMessage(__func__, __LINE__, line);
    std::snprintf(line, sizeof line, "Toplevel pixel count %lld (approx %lldk)\n",
                  (long long)topLevel, (long long)(topLevel / 512));
    chainMessage(__func__, __LINE__, line);
}
