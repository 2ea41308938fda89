// Fuzz target: the BMP reader, and the BMP writer on what it accepts.
#include "imagefuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    return kzfuzz::ReadInput(data, size, RwImageReadBMP, RwImageWriteBMP);
}
