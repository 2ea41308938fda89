// Implode decoding: LZ77 with Shannon-Fano coded literals, lengths and
// distances. The trees' codes, generated as the zip application note
// describes, are the bitwise complements of canonical codes of the same
// lengths when the tree is complete, so canonical tables are used with the
// input bits inverted; incomplete trees are refused.
#include "unzip_bits.h"

namespace {

// Reads one tree: a count byte, then bytes of (bit length - 1) in the low
// four bits and (repeat - 1) in the high four. Answers 0, or the explode
// error code.
int readTree(UnzipBits *b, unsigned count, unsigned lookup, UnzipHuffTable **chain,
             UnzipHuffTable **tree) {
    uint8_t lens[256];
    unsigned entries = bitsTake(b, 8) + 1;
    unsigned n = 0;
    for (unsigned i = 0; i < entries; ++i) {
        unsigned v = bitsTake(b, 8);
        unsigned len = (v & 15) + 1;
        unsigned repeat = (v >> 4) + 1;
        if (n + repeat > count) return UNZIP_EXPLODE_BAD_TREE;
        while (repeat-- > 0) lens[n++] = static_cast<uint8_t>(len);
    }
    if (bitsOverrun(b)) return UNZIP_EXPLODE_BAD_DATA;
    if (n != count) return UNZIP_EXPLODE_BAD_TREE;
    unsigned bits = lookup;
    int rc = UnzipBuildHuffman(lens, count, count, nullptr, nullptr, chain, &bits);
    if (rc == UNZIP_HUFF_OK) {
        *tree = *chain;
        return UNZIP_EXPLODE_OK;
    }
    if (rc == UNZIP_HUFF_NO_MEMORY) return UNZIP_EXPLODE_NO_MEMORY;
    return rc == UNZIP_HUFF_INCOMPLETE ? UNZIP_EXPLODE_INCOMPLETE : UNZIP_EXPLODE_BAD_DATA;
}

int explodeData(UnzipBits *b, UnzipOut *o, const UnzipHuffTable *lit, const UnzipHuffTable *len,
                const UnzipHuffTable *dist, unsigned dictBits, uint64_t size) {
    const unsigned minMatch = lit != nullptr ? 3 : 2;
    while (outCount(o) < size) {
        if (o->pos >= UNZIP_WINDOW_LIMIT && !outSlide(o)) return UNZIP_EXPLODE_OK;
        if (bitsTake(b, 1) != 0) {
            unsigned c;
            if (lit != nullptr) {
                UnzipHuffEntry e = bitsDecode(b, lit, true);
                if (e.op != UNZIP_HUFF_LITERAL) return UNZIP_EXPLODE_BAD_DATA;
                c = e.value;
            } else {
                c = bitsTake(b, 8);
            }
            if (bitsOverrun(b)) return UNZIP_EXPLODE_BAD_DATA;
            o->win[o->pos++] = static_cast<uint8_t>(c);
            continue;
        }
        unsigned low = bitsTake(b, dictBits);
        UnzipHuffEntry d = bitsDecode(b, dist, true);
        if (d.op != UNZIP_HUFF_LITERAL) return UNZIP_EXPLODE_BAD_DATA;
        size_t distance = ((static_cast<size_t>(d.value) << dictBits) | low) + 1;
        UnzipHuffEntry l = bitsDecode(b, len, true);
        if (l.op != UNZIP_HUFF_LITERAL) return UNZIP_EXPLODE_BAD_DATA;
        uint64_t length = l.value;
        if (length == 63) length += bitsTake(b, 8);
        length += minMatch;
        if (bitsOverrun(b) || distance > o->pos) return UNZIP_EXPLODE_BAD_DATA;
        if (length > size - outCount(o)) length = size - outCount(o);
        outCopyMatch(o, distance, static_cast<size_t>(length));
    }
    return UNZIP_EXPLODE_OK;
}

}  // namespace

int UnzipExplode(UnzipInput *in, UnzipSink *sink, UnzipMethodWork *work, unsigned flags,
                 uint64_t size, uint64_t compressedSize) {
    UnzipBits b;
    bitsInit(&b, in);
    UnzipOut o;
    outInit(&o, sink, work);
    UnzipHuffTable *chain = nullptr;
    UnzipHuffTable *lit = nullptr;
    UnzipHuffTable *len = nullptr;
    UnzipHuffTable *dist = nullptr;
    int rc = UNZIP_EXPLODE_OK;
    if ((flags & 4) != 0) rc = readTree(&b, 256, 9, &chain, &lit);
    if (rc == UNZIP_EXPLODE_OK) rc = readTree(&b, 64, 7, &chain, &len);
    if (rc == UNZIP_EXPLODE_OK) rc = readTree(&b, 64, compressedSize > 200000 ? 8 : 7, &chain, &dist);
    if (rc == UNZIP_EXPLODE_OK) rc = explodeData(&b, &o, lit, len, dist, (flags & 2) != 0 ? 7 : 6, size);
    UnzipFreeHuffman(&chain);
    if (rc == UNZIP_EXPLODE_OK && !o.stopped) outFlush(&o);
    return rc;
}
