// Reads a package (trailer, body and extra-file area) from the fuzzer's
// bytes and checks that everything it answers lies inside them.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "pkg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    // A copy of exactly `size` bytes: any read past them is a finding.
    std::vector<uint8_t> bytes(data, data + size);
    bytes.shrink_to_fit();
    PkgPackage p;
    PkgTrailer trailer;
    const bool trailerOk = PkgReadTrailer(bytes.data(), bytes.size(), &trailer);
    if (!PkgRead(bytes.data(), bytes.size(), &p)) return 0;
    if (!trailerOk) abort();
    const size_t end = size - PKG_TRAILER_BYTES - p.trailer.areaSize;
    if (p.trailer.stubSize > end) abort();
    if (p.body.installerOffset < p.trailer.stubSize || p.body.installerOffset + p.body.installerSize > end) abort();
    for (const PkgExtraFile &f : p.extras) {
        if (f.offset < end || f.offset + f.size > size - PKG_TRAILER_BYTES) abort();
        if (memchr(f.name.data(), '\0', f.name.size()) != nullptr) abort();
    }
    // The listing of any package is bounded by the count the area holds.
    const std::string text = PkgExtraListText(p);
    if (text.empty()) abort();
    PkgChecksumMatches(bytes.data(), bytes.size());
    return 0;
}
