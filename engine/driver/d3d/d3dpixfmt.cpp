// Raster format codes of DirectDraw pixel formats.
#include "d3ddrv.h"

namespace {

const RwUInt32 noKey = 0xFFFFFFFFu;

RwUInt32 setBits(RwUInt32 mask) {
    RwUInt32 count = 0;
    for (; mask != 0; mask &= mask - 1) ++count;
    return count;
}

}  // namespace

RwInt32 _rwD3DpixelFormatToRwFormat(const RwD3DPixelFormat *pixelFormat) {
    RWASSERT(pixelFormat);
    if (pixelFormat == nullptr) return 0;
    if (pixelFormat->fourCC != 0) return (RwInt32)pixelFormat->fourCC;

    // Alpha, red, green, blue bit counts as one hexadecimal key: 0x1555 is
    // one alpha bit and five of each colour. A channel of 16 bits or more
    // does not fit its digit and matches no key.
    const RwUInt32 counts[4] = {setBits(pixelFormat->alphaMask), setBits(pixelFormat->redMask),
                                setBits(pixelFormat->greenMask), setBits(pixelFormat->blueMask)};
    RwUInt32 key = 0;
    for (RwUInt32 count : counts) key = count < 16 && key != noKey ? key << 4 | count : noKey;
    switch (pixelFormat->bitCount) {
    case 4:
        return 0x4600;
    case 8:
        return 0x2600;
    case 16:
        if (key == 0x0565) return 0x200;
        if (key == 0x1555) return 0x100;
        if (key == 0x4444) return 0x300;
        return 0x700;
    case 24:
        return key == 0x0888 ? 0x600 : 0x800;
    case 32:
        return key == 0x8888 ? 0x500 : 0x900;
    default:
        return 0;
    }
}
