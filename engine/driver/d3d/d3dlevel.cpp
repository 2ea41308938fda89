// The surface binding in use and the memory levels that stand for surfaces
// off Windows and in tests.
#include "d3dlevel.h"

#include <cstring>

namespace {

// Stands in for a surface lock. The level's flag makes the lock exclusive, so a second one fails
// until memoryUnlock clears it, and `refuseLock` forces a failure. The caller gets a copy of the
// description, but its pixel pointer leads to the level's own memory, so writes take effect
// directly.
RwBool memoryLock(IDirectDrawSurface4 *surface, RwInt32 mode, RwD3DLockedLevel *out) {
    RwD3DMemoryLevel *level = rwD3DMemoryLevel(surface);
    RWASSERT(level && out);
    if (level == nullptr || out == nullptr || (mode & rwRASTERACCESSREADWRITE) == 0 ||
        level->locked || level->refuseLock) {
        return FALSE;
    }
    level->locked = TRUE;
    *out = level->level;
    return TRUE;
}

RwBool memoryUnlock(IDirectDrawSurface4 *surface) {
    RwD3DMemoryLevel *level = rwD3DMemoryLevel(surface);
    if (level == nullptr || !level->locked) return FALSE;
    level->locked = FALSE;
    return TRUE;
}

// Hands out a level still owned by its chain and counts no reference, which is why memoryRelease
// has nothing to do.
IDirectDrawSurface4 *memoryNextLevel(IDirectDrawSurface4 *surface) {
    RwD3DMemoryLevel *level = rwD3DMemoryLevel(surface);
    return level != nullptr ? rwD3DMemorySurface(level->next) : nullptr;
}

void memoryRelease(IDirectDrawSurface4 *) {}

// The palette pointer is really a plain array of entries, filled from its start; it must have room
// for `count` of them.
RwBool memorySetPaletteEntries(IDirectDrawPalette *palette, RwInt32 count,
                               const RwD3DPaletteEntry *entries) {
    if (palette == nullptr || entries == nullptr || count < 0 || count > 256) return FALSE;
    std::memcpy((RwD3DPaletteEntry *)palette, entries, sizeof *entries * (size_t)count);
    return TRUE;
}

// Supports fills only: a call with a source surface, without a fill flag or on a linear level is
// refused.
RwBool memoryBlit(IDirectDrawSurface4 *target, const RwRect *targetRect,
                  IDirectDrawSurface4 *source, const RwRect *, RwUInt32 flags, RwUInt32 fill) {
    RwD3DMemoryLevel *level = rwD3DMemoryLevel(target);
    if (level == nullptr || source != nullptr ||
        (flags & (rwD3DBLTCOLORFILL | rwD3DBLTDEPTHFILL)) == 0 || level->level.linearSize != 0) {
        return FALSE;
    }
    const RwD3DLockedLevel &l = level->level;
    const RwInt32 bytes = level->bytesPerPixel;
    RwRect r = targetRect != nullptr ? *targetRect : RwRect{0, 0, l.width, l.height};
    // DirectDraw refuses a rectangle outside the surface.
    if (r.x < 0 || r.y < 0 || r.w < 0 || r.h < 0 || (RwInt64)r.x + r.w > l.width ||
        (RwInt64)r.y + r.h > l.height) {
        return FALSE;
    }
    // The bounds were compared in 64 bits, so the sums here cannot overflow: a rectangle with x 1
    // and w 0x7FFFFFFF has already been refused.
    for (RwInt32 y = r.y; y < r.y + r.h; ++y) {
        for (RwInt32 x = r.x; x < r.x + r.w; ++x) {
            _rwD3DStorePixel(l.pixels + (ptrdiff_t)y * l.pitch + (ptrdiff_t)x * bytes, bytes, fill);
        }
    }
    return TRUE;
}

}  // namespace

// Stores the low `bytes` bytes of the value. Two and four bytes go through memcpy because the
// address need not be aligned; three are stored lowest first, so 0x123456 becomes 56 34 12. Any
// count other than 1, 2 or 3 writes four bytes.
void _rwD3DStorePixel(RwUInt8 *at, RwInt32 bytes, RwUInt32 value) {
    switch (bytes) {
    case 1:
        *at = (RwUInt8)value;
        break;
    case 2: {
        const RwUInt16 word = (RwUInt16)value;
        std::memcpy(at, &word, 2);
        break;
    }
    case 3:
        at[0] = (RwUInt8)value;
        at[1] = (RwUInt8)(value >> 8);
        at[2] = (RwUInt8)(value >> 16);
        break;
    default:
        std::memcpy(at, &value, 4);
        break;
    }
}

// The inverse of _rwD3DStorePixel with the same byte order; bits above the pixel's size come back
// as zero.
RwUInt32 _rwD3DLoadPixel(const RwUInt8 *at, RwInt32 bytes) {
    switch (bytes) {
    case 1:
        return *at;
    case 2: {
        RwUInt16 word;
        std::memcpy(&word, at, 2);
        return word;
    }
    case 3:
        return (RwUInt32)at[0] | (RwUInt32)at[1] << 8 | (RwUInt32)at[2] << 16;
    default: {
        RwUInt32 value;
        std::memcpy(&value, at, 4);
        return value;
    }
    }
}

const RwD3DSurfaceOps _rwD3DMemorySurfaceOps = {
    memoryLock, memoryUnlock, memoryNextLevel, memoryRelease, memorySetPaletteEntries, memoryBlit,
};

// Returns the former binding so that a caller can put it back afterwards.
const RwD3DSurfaceOps *_rwD3DSetSurfaceOps(const RwD3DSurfaceOps *ops) {
    const RwD3DSurfaceOps *previous = d3dSurfaceOps;
    d3dSurfaceOps = ops;
    return previous;
}

RwD3DMemoryLevel *_rwD3DMemoryLevelsCreate(RwInt32 width, RwInt32 height, RwInt32 bitsPerPixel,
                                           RwInt32 levels, RwBool linear) {
    if (width < 1 || height < 1 || bitsPerPixel < 1 || bitsPerPixel > 32 || levels < 1) {
        return nullptr;
    }
    RwD3DMemoryLevel *top = nullptr;
    // `link` is the place for the next level's address: first `top`, then each level's `next`. A
    // level is linked before its pixels are allocated, so a failure there frees it along with the
    // rest of the chain.
    RwD3DMemoryLevel **link = &top;
    for (RwInt32 i = 0; i < levels; ++i) {
        RwD3DMemoryLevel *level = (RwD3DMemoryLevel *)RwMalloc(sizeof(RwD3DMemoryLevel));
        if (level == nullptr) {
            _rwD3DMemoryLevelsDestroy(top);
            return nullptr;
        }
        *level = RwD3DMemoryLevel{};
        *link = level;
        link = &level->next;
        level->bytesPerPixel = (bitsPerPixel + 7) / 8;
        RwD3DLockedLevel &l = level->level;
        l.width = width;
        l.height = height;
        RwUInt64 bytes = 0;
        if (linear) {
            // Linear levels are counted in blocks of 4 by 4 pixels, sides rounded up, and 16
            // pixels take bitsPerPixel * 2 bytes. At 4 bits, 10 by 6 pixels make 3 * 2 = 6 blocks
            // of 8 bytes, or 48.
            const RwUInt64 blocks = (RwUInt64)((width + 3) / 4) * (RwUInt64)((height + 3) / 4);
            l.linearSize = (RwUInt32)(blocks * (RwUInt64)bitsPerPixel * 2);
            l.pitch = 0;
            bytes = l.linearSize;
        } else {
            // Rows are padded to a multiple of 4 bytes: 3 pixels of 24 bits take 9 bytes and get a
            // pitch of 12.
            l.pitch = (RwInt32)((((RwInt64)width * ((bitsPerPixel + 7) / 8)) + 3) & ~3LL);
            bytes = (RwUInt64)l.pitch * (RwUInt64)height;
        }
        l.pixels = (RwUInt8 *)RwMalloc((size_t)bytes);
        if (l.pixels == nullptr) {
            _rwD3DMemoryLevelsDestroy(top);
            return nullptr;
        }
        std::memset(l.pixels, 0, (size_t)bytes);
        // Sides stop at 1 instead of reaching 0, so 8 by 2 continues as 4 by 1, 2 by 1 and 1 by 1
        // for as many levels as were asked for.
        width = width > 1 ? width / 2 : 1;
        height = height > 1 ? height / 2 : 1;
    }
    return top;
}

void _rwD3DMemoryLevelsDestroy(RwD3DMemoryLevel *top) {
    while (top != nullptr) {
        // Read before the level is freed, since the link lives inside it. A null `top` frees
        // nothing.
        RwD3DMemoryLevel *next = top->next;
        RwFree(top->level.pixels);
        RwFree(top);
        top = next;
    }
}
