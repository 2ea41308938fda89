// Fuzz target: the PNG reader.
#include "imagefuzz.h"
#include "rtpng.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    return kzfuzz::ReadInput(data, size, RwImageReadPNG, nullptr);
}
