// Table building over arbitrary code lengths: the first byte gives the root
// width, every further byte one length (0 to 16). Whatever builds must decode
// each symbol's canonical code back to that symbol.
#include <cstdlib>

#include "unzip_bits.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 2) return 0;
    unsigned lookup = data[0] % 12 + 1;
    size_t count = size - 1 > 320 ? 320 : size - 1;
    uint8_t lens[320];
    for (size_t i = 0; i < count; ++i) lens[i] = data[1 + i] % 17;
    UnzipHuffTable *chain = nullptr;
    unsigned bits = lookup;
    int rc = UnzipBuildHuffman(lens, static_cast<unsigned>(count), static_cast<unsigned>(count), nullptr,
                               nullptr, &chain, &bits);
    if (rc > UNZIP_HUFF_INCOMPLETE) {
        if (chain != nullptr) std::abort();
        return 0;
    }
    unsigned lenCount[17] = {}, next[18] = {};
    for (size_t i = 0; i < count; ++i) ++lenCount[lens[i]];
    lenCount[0] = 0;
    unsigned code = 0;
    for (unsigned n = 1; n <= 16; ++n) {
        code = (code + lenCount[n - 1]) << 1;
        next[n] = code;
    }
    for (size_t s = 0; s < count; ++s) {
        unsigned len = lens[s];
        if (len == 0) continue;
        unsigned c = next[len]++;
        uint8_t buf[4] = {};
        for (unsigned k = 0; k < len; ++k)
            if ((c >> (len - 1 - k)) & 1) buf[k / 8] |= static_cast<uint8_t>(1u << (k % 8));
        UnzipInput in;
        UnzipInputFromMemory(&in, buf, sizeof buf);
        UnzipBits b;
        bitsInit(&b, &in);
        UnzipHuffEntry e = bitsDecode(&b, chain, false);
        if (e.op != UNZIP_HUFF_LITERAL || e.value != s || e.bits != len) std::abort();
    }
    UnzipFreeHuffman(&chain);
    return 0;
}
