// Fuzz target: native texture chunk bodies and DDS blocks, read through the
// driver's portable half over memory levels. The first byte picks what the
// rest is (bits 0..1: a chunk body, a block in a chunk of the input's
// length, a block of unknown length), whether the device filters between
// mip levels (bit 2) and whether it lists compressed formats (bit 3).
// Whatever reads must write back exactly the bytes its size announces, and
// read again.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "d3dnative.h"
#include "d3dnative_test.h"

namespace {

RwTexture *readInput(RwStream *stream, int kind, RwUInt32 length) {
    if (kind == 0) {
        RwTexture *texture = nullptr;
        if (!_rwD3DNativeTextureRead(stream, &texture, (RwInt32)length)) return nullptr;
        return texture;
    }
    RwRaster *raster = readDDSFromStream(stream, kind == 1 ? length : 0);
    if (raster == nullptr) return nullptr;
    RwTexture *texture = RwTextureCreate(raster);
    if (texture == nullptr) RwRasterDestroy(raster);
    return texture;
}

// Writes the texture, checks the size, and reads the body back.
void writeAndReread(RwTexture *texture) {
    RwUInt32 size = 0;
    if (!_rwD3DNativeTextureGetSize(&size, texture, 0)) std::abort();
    RwStream *out = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMWRITE, nullptr);
    if (out == nullptr) return;
    const RwBool written = _rwD3DNativeTextureWrite(out, texture, 0);
    RwMemoryBlock block = {};
    RwStreamClose(out, &block);
    if (!written) std::abort();
    if (block.length != size) std::abort();
    RwStream *in = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &block);
    RwTexture *again = nullptr;
    if (in != nullptr) {
        if (!_rwD3DNativeTextureRead(in, &again, (RwInt32)block.length)) std::abort();
        RwStreamClose(in, nullptr);
    }
    if (again != nullptr) RwTextureDestroy(again);
    RwFree(block.start);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1 || size > 0x7FFFFFFF) return 0;
    const int kind = data[0] & 3;
    if (kind == 3) return 0;
    std::vector<RwD3DPixelFormat> formats = kztest::PlainFormats();
    if ((data[0] & 8) != 0) {
        formats.push_back(kztest::FourCCFormat(1));
        formats.push_back(kztest::FourCCFormat(3));
    }
    kztest::NativeTextureEngine engine;
    if (!engine.Up(formats, (data[0] & 4) != 0 ? rwD3DPTFILTERCAPSMIPMAPS : 0)) return 0;
    std::vector<RwUInt8> bytes(data + 1, data + size);
    RwMemoryBlock block = {bytes.data(), (RwUInt32)bytes.size()};
    RwStream *stream = bytes.empty() ? nullptr : RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &block);
    if (stream == nullptr) return 0;
    RwTexture *texture = readInput(stream, kind, block.length);
    RwStreamClose(stream, nullptr);
    if (texture != nullptr) {
        writeAndReread(texture);
        RwTextureDestroy(texture);
    }
    return 0;
}
