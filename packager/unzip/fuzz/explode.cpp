// Explode over arbitrary bytes: the first byte gives the flags, the next two
// the uncompressed size.
#include "fuzz_sink.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 3) return 0;
    unsigned flags = data[0] & 6u;
    uint64_t outSize = data[1] | static_cast<unsigned>(data[2]) << 8;
    UnzipInput in;
    UnzipInputFromMemory(&in, data + 3, size - 3);
    FuzzSink sink;
    UnzipMethodWork *work = FuzzWork();
    int rc = UnzipExplode(&in, &sink.sink, work, flags, outSize, size - 3);
    if (rc == UNZIP_EXPLODE_OK && sink.out.size() != outSize) __builtin_trap();
    return 0;
}
