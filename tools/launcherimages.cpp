// The launcher's pictures: the splash shown while the game starts, the
// results dialog's background and the 21 character portraits. Each has
// colours of its own, so that a screenshot tells them apart.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "contentrows.h"

namespace {

// The results dialog copies 627 x 400 pixels of its background.
const RwInt32 resultsWidth = 627, resultsHeight = 400;
const RwInt32 splashWidth = 400, splashHeight = 300;
const RwInt32 portraitWidth = 96, portraitHeight = 64;

RwRGBA splashPixel(RwInt32 x, RwInt32 y, void *) {
    const bool stripe = ((x + y) / 20) % 2 == 0;
    return RwRGBA{(RwUInt8)(stripe ? 0xF0 : 0x30), 0x90, 0x10, 0xFF};
}

// Red grows to the right and green downwards over a fixed blue, so every
// position of the background has its own colour.
RwRGBA resultsPixel(RwInt32 x, RwInt32 y, void *) {
    return RwRGBA{(RwUInt8)(x * 255 / (resultsWidth - 1)), (RwUInt8)(y * 255 / (resultsHeight - 1)), 0x40, 0xFF};
}

// Portrait n: a flat colour of its own inside a one-pixel black frame.
RwRGBA portraitPixel(RwInt32 x, RwInt32 y, void *data) {
    const RwInt32 n = *static_cast<RwInt32 *>(data);
    if (x == 0 || y == 0 || x == portraitWidth - 1 || y == portraitHeight - 1) return RwRGBA{0, 0, 0, 0xFF};
    return kzPortraitColour(n);
}

bool makeParent(const RwChar *path) {
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    return !error;
}

}  // namespace

RwRGBA kzPortraitColour(RwInt32 n) { return RwRGBA{(RwUInt8)(10 + 12 * n), (RwUInt8)(250 - 12 * n), 0xE0, 0xFF}; }

RwBool kzMakeSplashImage(const RwChar *, const RwChar *path) {
    return kzWriteImageFile(path, splashWidth, splashHeight, splashPixel, nullptr);
}

RwBool kzMakeResultsImage(const RwChar *, const RwChar *path) {
    return kzWriteImageFile(path, resultsWidth, resultsHeight, resultsPixel, nullptr);
}

RwBool kzMakePortraitImage(const RwChar *, const RwChar *path) {
    // The portrait's number is the one in its file name, "CharN.bmp".
    const std::string name = std::filesystem::path(path).stem().string();
    if (name.size() < 5 || name.compare(0, 4, "Char") != 0) return FALSE;
    RwInt32 n = (RwInt32)std::strtol(name.c_str() + 4, nullptr, 10);
    if (!makeParent(path)) return FALSE;
    return kzWriteImageFile(path, portraitWidth, portraitHeight, portraitPixel, &n);
}
