// The content table, and the files its rows write.
#include <cstring>
#include <string>
#include <vector>

#include "contentrows.h"

namespace {

// What the sample content consists of, in the order it is made: textures
// before the world that reads them.
const KzContentItem contentTable[] = {
    {"court.bmp", kzMakeCourtImage},
    {"surround.bmp", kzMakeSurroundImage},
    {"court.bsp", kzMakeCourtWorld},
    {"player.dff", kzMakePlayerClump},
    {"flag.dff", kzMakeFlagClump},
    {"splash1.bmp", kzMakeSplashImage},
    {"splash4.bmp", kzMakeResultsImage},
    {"DataDecomp.bmp", kzMakeDataDecompImage},
    {"textures/Char0.bmp", kzMakePortraitImage},
    {"textures/Char1.bmp", kzMakePortraitImage},
    {"textures/Char2.bmp", kzMakePortraitImage},
    {"textures/Char3.bmp", kzMakePortraitImage},
    {"textures/Char4.bmp", kzMakePortraitImage},
    {"textures/Char5.bmp", kzMakePortraitImage},
    {"textures/Char6.bmp", kzMakePortraitImage},
    {"textures/Char7.bmp", kzMakePortraitImage},
    {"textures/Char8.bmp", kzMakePortraitImage},
    {"textures/Char9.bmp", kzMakePortraitImage},
    {"textures/Char10.bmp", kzMakePortraitImage},
    {"textures/Char11.bmp", kzMakePortraitImage},
    {"textures/Char12.bmp", kzMakePortraitImage},
    {"textures/Char13.bmp", kzMakePortraitImage},
    {"textures/Char14.bmp", kzMakePortraitImage},
    {"textures/Char15.bmp", kzMakePortraitImage},
    {"textures/Char16.bmp", kzMakePortraitImage},
    {"textures/Char17.bmp", kzMakePortraitImage},
    {"textures/Char18.bmp", kzMakePortraitImage},
    {"textures/Char19.bmp", kzMakePortraitImage},
    {"textures/Char20.bmp", kzMakePortraitImage},
    {"P001IG.dff", kzMakeSkinnedPlayerClump},
    {"sfx/IGSFX003.WAV", kzMakeBounceSound},
    {"sfx/IGSFX021.WAV", kzMakeRacketHitSound},
    {"music/femain.mid", kzMakeFrontEndTune},
};

// Null when the file cannot be opened; the callers then return FALSE with nothing to close.
RwStream *openForWriting(const RwChar *path) {
    return RwStreamOpen(rwSTREAMFILENAME, rwSTREAMWRITE, path);
}

// Closes the stream; TRUE when both the writes and the close succeeded.
RwBool closeWritten(RwStream *stream, bool written) {
    // Closed before `written` is looked at, because a failed write must still release the stream,
    // and `written && RwStreamClose(...)` would skip the close.
    const RwBool closed = RwStreamClose(stream, nullptr);
    return written && closed ? TRUE : FALSE;
}

}  // namespace

// The world stays the caller's, whatever the result. The write runs while the argument is
// evaluated, hence before closeWritten closes the stream.
RwBool kzWriteWorldFile(const RpWorld *world, const RwChar *path) {
    RwStream *stream = openForWriting(path);
    if (stream == nullptr) return FALSE;
    return closeWritten(stream, RpWorldStreamWrite(world, stream) != nullptr);
}

RwBool kzWriteClumpFile(RpClump *clump, const RwChar *path) {
    RwStream *stream = openForWriting(path);
    if (stream == nullptr) return FALSE;
    return closeWritten(stream, RpClumpStreamWrite(clump, stream) != nullptr);
}

// Takes over the clump: the pointer is dead after the call even when the write failed. Null is
// accepted so that a maker can hand on a creator's result unchecked.
RwBool kzWriteNewClumpFile(RpClump *clump, const RwChar *path) {
    if (clump == nullptr) return FALSE;
    const RwBool written = kzWriteClumpFile(clump, path);
    RpClumpDestroy(clump);
    return written;
}

// Calls `pixel` once for each place, row by row from y = 0, and passes `data` through untouched.
// The image lives only for this call.
RwBool kzWriteImageFile(const RwChar *path, RwInt32 width, RwInt32 height,
                        RwRGBA (*pixel)(RwInt32 x, RwInt32 y, void *data), void *data) {
    RwImage *image = RwImageCreate(width, height, 32);
    if (image == nullptr) return FALSE;
    // The image header exists before its pixels do, so a failure here still has the header to
    // destroy.
    if (RwImageAllocatePixels(image) == nullptr) {
        RwImageDestroy(image);
        return FALSE;
    }
    for (RwInt32 y = 0; y < height; ++y) {
        // Rows are found by the stride, which may exceed 4 * width; the size_t product keeps large
        // images from overflowing 32 bits.
        RwUInt8 *row = RwImageGetPixels(image) + (size_t)y * (size_t)RwImageGetStride(image);
        for (RwInt32 x = 0; x < width; ++x) {
            const RwRGBA colour = pixel(x, y, data);
            // Spelled out byte by byte so that the image gets red, green, blue, alpha whatever the
            // member order of RwRGBA.
            const RwUInt8 bytes[4] = {colour.red, colour.green, colour.blue, colour.alpha};
            std::memcpy(row + 4 * x, bytes, sizeof bytes);
        }
    }
    const RwBool written = RwImageWriteBMP(image, path) != nullptr ? TRUE : FALSE;
    RwImageDestroy(image);
    return written;
}

// The table is static: it outlives every caller and must not be freed.
const KzContentItem *kzContentTable(RwInt32 *count) {
    *count = (RwInt32)(sizeof contentTable / sizeof contentTable[0]);
    return contentTable;
}

std::vector<std::string> kzProgramFileNames(void) {
    std::vector<std::string> names;
    for (const KzContentItem &item : contentTable) {
        // Rows are picked by their maker, not by name, so a new portrait row joins by itself. The
        // present table gives 24 names: two splash pictures, the unpacking picture and 21
        // portraits.
        if (item.make == kzMakeSplashImage || item.make == kzMakeResultsImage || item.make == kzMakePortraitImage ||
            item.make == kzMakeDataDecompImage)
            names.push_back(item.fileName);
    }
    return names;
}

// With `only` null every row is made in table order; otherwise just the row of exactly that name,
// case included. Making "court.bsp" alone needs the court and surround images to be in the folder
// already, as its maker reads them from there.
RwBool kzContentMake(const RwChar *folder, const RwChar *only) {
    // Stays false when `only` matches no row, so an unknown name returns FALSE instead of passing
    // as done.
    bool found = only == nullptr;
    for (const KzContentItem &item : contentTable) {
        if (only != nullptr && std::strcmp(only, item.fileName) != 0) continue;
        found = true;
        const std::string path = std::string(folder) + "/" + item.fileName;
        // The first failure ends the run; files made before it stay in the folder.
        if (!item.make(folder, path.c_str())) return FALSE;
    }
    return found ? TRUE : FALSE;
}
