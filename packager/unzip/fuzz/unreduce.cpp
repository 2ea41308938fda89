// Unreduce over arbitrary bytes: the first byte picks the factor, the next
// two give the uncompressed size.
#include "fuzz_sink.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 3) return 0;
    int factor = data[0] % 4 + 1;
    uint64_t outSize = data[1] | static_cast<unsigned>(data[2]) << 8;
    UnzipInput in;
    UnzipInputFromMemory(&in, data + 3, size - 3);
    FuzzSink sink;
    UnzipMethodWork *work = FuzzWork();
    int rc = UnzipUnreduce(&in, &sink.sink, work, factor, outSize);
    if (rc == UNZIP_LZ_OK && sink.out.size() != outSize) __builtin_trap();
    return 0;
}
