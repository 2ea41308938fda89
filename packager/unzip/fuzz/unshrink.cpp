// Unshrink over arbitrary bytes: the first two bytes give the uncompressed
// size. Corrupt tables must end in an error, never a hang or a fault.
#include "fuzz_sink.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 2) return 0;
    uint64_t outSize = data[0] | static_cast<unsigned>(data[1]) << 8;
    UnzipInput in;
    UnzipInputFromMemory(&in, data + 2, size - 2);
    FuzzSink sink;
    UnzipMethodWork *work = FuzzWork();
    int rc = UnzipUnshrink(&in, &sink.sink, work, outSize);
    if (rc == UNZIP_LZ_OK && sink.out.size() != outSize) __builtin_trap();
    return 0;
}
