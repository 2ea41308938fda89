// Reads every string chunk of arbitrary bytes, as the texture readers read
// the names in a texture chunk. No input may read past the data, allocate
// what a length merely claims, or give back an unterminated string.
#include <cstring>

#include "fuzzengine.h"
#include "rwstringchunk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const bool up = kzfuzz::engineUp(nullptr);
    RwMemoryBlock block;
    RwStream *stream = up ? kzfuzz::openInput(data, size, &block) : nullptr;
    if (stream == nullptr) return 0;
    while (RwChar *text = rwStringStreamFindAndRead(stream)) {
        // Touches every byte up to the terminator.
        volatile size_t length = std::strlen(text);
        (void)length;
        rwStringDestroy(text);
    }
    RwStreamClose(stream, nullptr);
    kzfuzz::clearError();
    return 0;
}
