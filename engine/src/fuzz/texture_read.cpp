// Fuzz target of the default texture read callback: the input (after its
// first byte) is served as the image file "tex" and the mask file "mask"
// in the second folder of a two-folder image path, as a BMP or a Sun
// raster file. The callback searches the path for the extension, reads
// the image and mask, resamples what the memory driver's largest texture
// cannot hold, corrects gamma and uploads the raster. The first byte picks
// the format (bit 0), a mask (bit 1), a gamma of 2.2 (bit 2) and
// automatic mipmaps (bit 3). Every read must end without a fault or a leak.
#include <cstring>

#include "imagefuzz.h"

namespace {

const RwChar *gExtension = ".bmp";

// Opens for reading only "tex" and "mask" with the chosen extension, and
// only in the path's second folder, so that the search walks past the
// first; writes go to the harness's sink.
void *openServed(const RwChar *name, const RwChar *mode) {
    if (name == nullptr || mode == nullptr) return nullptr;
    if (mode[0] != 'r') return kzfuzz::FileOpen(name, mode);
    const char *folder = "second\\";
    const size_t folderLength = std::strlen(folder);
    if (std::strncmp(name, folder, folderLength) != 0) return nullptr;
    const RwChar *base = name + folderLength;
    const size_t length = std::strlen(base);
    const size_t extension = std::strlen(gExtension);
    if (length <= extension || std::strcmp(base + length - extension, gExtension) != 0) {
        return nullptr;
    }
    const size_t stem = length - extension;
    const bool known = (stem == 3 && std::strncmp(base, "tex", 3) == 0) ||
                       (stem == 4 && std::strncmp(base, "mask", 4) == 0);
    return known ? new kzfuzz::OpenFile{0, false} : nullptr;
}

bool setUp() {
    if (!kzfuzz::Start()) return false;
    RwOsGetFileInterface()->rwfopen = openServed;
    return RwImageRegisterImageFormat("bmp", RwImageReadBMP, nullptr) &&
           RwImageRegisterImageFormat("ras", RwImageReadRAS, nullptr) &&
           RwImageSetPath("first\\;second\\") != nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const bool up = setUp();
    if (!up || size < 1) return 0;
    const uint8_t choice = data[0];
    gExtension = (choice & 1) != 0 ? ".ras" : ".bmp";
    RwImageGammaCorrectionSetGamma((choice & 4) != 0 ? 2.2f : 1.0f);
    RwTextureSetAutoMipMapState((choice & 8) != 0 ? TRUE : FALSE);
    kzfuzz::CurrentInput() = {data + 1, size - 1};
    RwTexture *texture = _rwTextureDefaultRead("tex", (choice & 2) != 0 ? "mask" : nullptr);
    if (texture != nullptr) RwTextureDestroy(texture);
    kzfuzz::CurrentInput() = {};
    RwErrorGet(nullptr);
    return 0;
}
