// Inflate over arbitrary bytes must never fault, and must accept exactly the
// streams that zlib accepts, with the same output.
#include <zlib.h>

#include <cstdlib>

#include "fuzz_sink.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    UnzipInput in;
    UnzipInputFromMemory(&in, data, size);
    FuzzSink ours;
    UnzipMethodWork *work = FuzzWork();
    int rc = UnzipInflate(&in, &ours.sink, work);

    z_stream z{};
    if (inflateInit2(&z, -15) != Z_OK) return 0;
    static std::vector<uint8_t> ref;
    ref.resize(ours.cap + 1);
    z.next_in = const_cast<Bytef *>(data);
    z.avail_in = static_cast<uInt>(size);
    z.next_out = ref.data();
    z.avail_out = static_cast<uInt>(ref.size());
    int zrc = inflate(&z, Z_FINISH);
    ref.resize(z.total_out);
    inflateEnd(&z);
    if (ref.size() > ours.cap) return 0;  // too large to compare; ours stopped
    if ((rc == UNZIP_INFLATE_OK) != (zrc == Z_STREAM_END)) std::abort();
    if (rc == UNZIP_INFLATE_OK && ours.out != ref) std::abort();
    return 0;
}
