// Reads every string chunk of arbitrary bytes, as the texture readers read
// the names in a texture chunk. No input may read past the data, allocate
// what a length merely claims, or give back an unterminated string.
#include <cstring>

#include "fuzzengine.h"
#include "rwstringchunk.h"

namespace {

void readStrings(RwStream *stream) {
    while (RwChar *text = rwStringStreamFindAndRead(stream)) {
        // Touches every byte up to the terminator.
        volatile size_t length = std::strlen(text);
        (void)length;
        rwStringDestroy(text);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const bool up = kzfuzz::engineUp(nullptr);
    if (up) kzfuzz::ReadThroughEachKind(data, size, readStrings);
    return 0;
}
