// The packager's picture: shown while the first run unpacks the game's
// data. Blue bands over grey, unlike the launcher's pictures.
#include "contentrows.h"

namespace {

const RwInt32 dataDecompWidth = 320, dataDecompHeight = 120;

RwRGBA dataDecompPixel(RwInt32 x, RwInt32, void *) {
    const bool band = (x / 16) % 2 == 0;
    return RwRGBA{0x50, 0x50, (RwUInt8)(band ? 0xE0 : 0x70), 0xFF};
}

}  // namespace

RwBool kzMakeDataDecompImage(const RwChar *, const RwChar *path) {
    return kzWriteImageFile(path, dataDecompWidth, dataDecompHeight, dataDecompPixel, nullptr);
}
