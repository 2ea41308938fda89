// Canonical Huffman decoding tables: a root table indexed by the next
// rootBits input bits (least significant first), and for codes longer than
// the root, sub-tables reached through link entries.
#include <cstdlib>
#include <cstring>

#include "unzip_methods.h"
#include "unzip_sys.h"

namespace {

enum { kMaxBits = 16, kMaxSymbols = 320 };

// Reverses the low n bits of code: canonical codes are defined most
// significant bit first but arrive least significant bit first.
unsigned reverseBits(unsigned code, unsigned n) {
    unsigned r = 0;
    for (unsigned i = 0; i < n; ++i) {
        r = (r << 1) | (code & 1);
        code >>= 1;
    }
    return r;
}

UnzipHuffEntry entryFor(unsigned sym, unsigned simpleCount, const uint16_t *base,
                        const uint8_t *extra, unsigned bits) {
    UnzipHuffEntry e;
    e.bits = static_cast<uint8_t>(bits);
    if (sym < simpleCount) {
        e.value = static_cast<uint16_t>(sym);
        e.op = UNZIP_HUFF_LITERAL;
        return e;
    }
    unsigned i = sym - simpleCount;
    uint8_t x = extra != nullptr ? extra[i] : static_cast<uint8_t>(UNZIP_EXTRA_INVALID);
    if (x == UNZIP_EXTRA_END) {
        e.value = 0;
        e.op = UNZIP_HUFF_END;
    } else if (x == UNZIP_EXTRA_INVALID) {
        e.value = 0;
        e.op = UNZIP_HUFF_INVALID;
    } else {
        e.value = base[i];
        e.op = static_cast<uint8_t>(x & UNZIP_HUFF_EXTRA);
    }
    return e;
}

// Fills every slot of a table of 1 << width entries whose low n bits are
// code (reversed): the code's entry repeats for each value of the bits
// beyond it.
void fillSlots(UnzipHuffEntry *table, unsigned width, unsigned code, unsigned n, UnzipHuffEntry e) {
    for (unsigned i = code; i < (1u << width); i += 1u << n) table[i] = e;
}

}  // namespace

int UnzipBuildHuffman(const uint8_t *lengths, unsigned count, unsigned simpleCount,
                      const uint16_t *base, const uint8_t *extra, UnzipHuffTable **chain,
                      unsigned *lookupBits) {
    if (count > kMaxSymbols) return UNZIP_HUFF_OVERSUBSCRIBED;
    unsigned lenCount[kMaxBits + 1] = {};
    for (unsigned s = 0; s < count; ++s) {
        if (lengths[s] > kMaxBits) return UNZIP_HUFF_OVERSUBSCRIBED;
        ++lenCount[lengths[s]];
    }
    lenCount[0] = 0;

    // Kraft sum: over-subscribed sets cannot be decoded at all, incomplete
    // ones leave patterns that decode to nothing.
    long left = 1;
    unsigned maxLen = 0;
    for (unsigned n = 1; n <= kMaxBits; ++n) {
        left = (left << 1) - static_cast<long>(lenCount[n]);
        if (left < 0) return UNZIP_HUFF_OVERSUBSCRIBED;
        if (lenCount[n] != 0) maxLen = n;
    }

    // Symbols sorted by length, then by value: the canonical order.
    unsigned offset[kMaxBits + 2];
    offset[1] = 0;
    for (unsigned n = 1; n <= kMaxBits; ++n) offset[n + 1] = offset[n] + lenCount[n];
    uint16_t sorted[kMaxSymbols];
    for (unsigned s = 0; s < count; ++s)
        if (lengths[s] != 0) sorted[offset[lengths[s]]++] = static_cast<uint16_t>(s);
    unsigned used = 0;
    for (unsigned n = 1; n <= kMaxBits; ++n) used += lenCount[n];

    unsigned root = *lookupBits;
    if (root > maxLen) root = maxLen;
    if (root == 0) root = 1;
    *lookupBits = root;

    // First code of each length, most significant bit first.
    unsigned nextCode[kMaxBits + 2];
    unsigned code = 0;
    for (unsigned n = 1; n <= kMaxBits; ++n) {
        code = (code + lenCount[n - 1]) << 1;
        nextCode[n] = code;
    }

    // Size the sub-tables: the long codes sharing their first root bits are
    // neighbours in canonical order, and each group's table is as wide as
    // its last (longest) code needs.
    size_t total = size_t{1} << root;
    struct Group {
        unsigned prefix;
        unsigned width;
        unsigned offset;
    };
    Group groups[kMaxSymbols];
    unsigned groupCount = 0;
    {
        unsigned c[kMaxBits + 2];
        std::memcpy(c, nextCode, sizeof c);
        for (unsigned i = 0; i < used; ++i) {
            unsigned len = lengths[sorted[i]];
            unsigned cc = c[len]++;
            if (len <= root) continue;
            unsigned prefix = cc >> (len - root);
            if (groupCount == 0 || groups[groupCount - 1].prefix != prefix) {
                groups[groupCount].prefix = prefix;
                groups[groupCount].width = 0;
                ++groupCount;
            }
            groups[groupCount - 1].width = len - root;
        }
        for (unsigned g = 0; g < groupCount; ++g) {
            groups[g].offset = static_cast<unsigned>(total);
            total += size_t{1} << groups[g].width;
        }
    }

    auto *t = static_cast<UnzipHuffTable *>(
        UnzipMemAlloc(sizeof(UnzipHuffTable) + (total - 1) * sizeof(UnzipHuffEntry)));
    if (t == nullptr) return UNZIP_HUFF_NO_MEMORY;
    t->rootBits = root;
    t->entries = static_cast<unsigned>(total);
    UnzipHuffEntry invalid{0, 0, UNZIP_HUFF_INVALID};
    for (size_t i = 0; i < total; ++i) t->entry[i] = invalid;

    for (unsigned g = 0; g < groupCount; ++g) {
        UnzipHuffEntry link;
        link.value = static_cast<uint16_t>(groups[g].offset);
        link.bits = static_cast<uint8_t>(root);
        link.op = static_cast<uint8_t>(UNZIP_HUFF_LINK | groups[g].width);
        t->entry[reverseBits(groups[g].prefix, root)] = link;
    }

    unsigned g = 0;
    for (unsigned i = 0; i < used; ++i) {
        unsigned sym = sorted[i];
        unsigned len = lengths[sym];
        unsigned cc = nextCode[len]++;
        if (len <= root) {
            fillSlots(t->entry, root, reverseBits(cc, len), len,
                      entryFor(sym, simpleCount, base, extra, len));
            continue;
        }
        unsigned prefix = cc >> (len - root);
        while (groups[g].prefix != prefix) ++g;
        unsigned rest = len - root;
        fillSlots(t->entry + groups[g].offset, groups[g].width,
                  reverseBits(cc & ((1u << rest) - 1), rest), rest,
                  entryFor(sym, simpleCount, base, extra, rest));
    }

    t->next = *chain;
    *chain = t;
    return left > 0 ? UNZIP_HUFF_INCOMPLETE : UNZIP_HUFF_OK;
}

void UnzipFreeHuffman(UnzipHuffTable **chain) {
    UnzipHuffTable *t = *chain;
    while (t != nullptr) {
        UnzipHuffTable *next = t->next;
        UnzipMemFree(t);
        t = next;
    }
    *chain = nullptr;
}
