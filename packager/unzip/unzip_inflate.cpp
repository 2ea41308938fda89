// Deflate decoding (RFC 1951): stored, fixed and dynamic blocks.
#include "unzip_bits.h"

namespace {

// Length symbols 256..287 (256 ends the block, 286 and 287 do not exist).
const uint16_t kLenBase[32] = {0,  3,  4,  5,  6,  7,  8,  9,  10,  11,  13,  15,  17,  19,  23, 27,
                               31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258, 0,  0};
const uint8_t kLenExtra[32] = {UNZIP_EXTRA_END, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                               2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0,
                               UNZIP_EXTRA_INVALID, UNZIP_EXTRA_INVALID};
// Distance symbols 0..31 (30 and 31 do not exist).
const uint16_t kDistBase[32] = {1,    2,    3,    4,    5,    7,     9,     13,    17,    25,   33,
                                49,   65,   97,   129,  193,  257,   385,   513,   769,   1025, 1537,
                                2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577, 0,     0};
const uint8_t kDistExtra[32] = {0, 0, 0, 0, 1, 1, 2,  2,  3,  3,  4,  4,  5,  5,  6, 6,
                                7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13,
                                UNZIP_EXTRA_INVALID, UNZIP_EXTRA_INVALID};
const uint8_t kCodeLengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

enum { kLitLookup = 10, kDistLookup = 9, kCodeLenLookup = 7 };

inline uint64_t load64le(const uint8_t *p) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

// Copies a stored block of len bytes into the output.
int inflateStored(UnzipBits *b, UnzipOut *o) {
    bitsDrop(b, b->count & 7);
    unsigned len = bitsTake(b, 16);
    unsigned nlen = bitsTake(b, 16);
    if (bitsOverrun(b) || len != (~nlen & 0xFFFF)) return UNZIP_INFLATE_BAD_DATA;
    // Whole bytes still in the bit buffer come first.
    while (len > 0 && b->count >= 8) {
        if (o->pos >= UNZIP_WINDOW_LIMIT && !outSlide(o)) return UNZIP_INFLATE_OK;
        o->win[o->pos++] = static_cast<uint8_t>(bitsTake(b, 8));
        --len;
    }
    if (bitsOverrun(b)) return UNZIP_INFLATE_BAD_DATA;
    // Bytes copied straight from the input below must not reappear as
    // look-ahead bits of the buffer.
    if (b->count == 0) b->buf = 0;
    UnzipInput *in = b->in;
    while (len > 0) {
        if (in->next == in->end && !unzipInputMore(in)) return UNZIP_INFLATE_BAD_DATA;
        if (o->pos >= UNZIP_WINDOW_LIMIT && !outSlide(o)) return UNZIP_INFLATE_OK;
        size_t n = len;
        if (n > static_cast<size_t>(in->end - in->next)) n = static_cast<size_t>(in->end - in->next);
        if (n > UNZIP_WINDOW_LIMIT - o->pos) n = UNZIP_WINDOW_LIMIT - o->pos;
        std::memcpy(o->win + o->pos, in->next, n);
        o->pos += n;
        in->next += n;
        len -= static_cast<unsigned>(n);
    }
    return UNZIP_INFLATE_OK;
}

// Decodes literal/length and distance codes until the end of the block.
int inflateCodes(UnzipBits *b, UnzipOut *o, const UnzipHuffTable *lit, const UnzipHuffTable *dist) {
    UnzipInput *in = b->in;
    const UnzipHuffEntry *lt = lit->entry;
    const UnzipHuffEntry *dt = dist->entry;
    const uint64_t lmask = (uint64_t{1} << lit->rootBits) - 1;
    const uint64_t dmask = (uint64_t{1} << dist->rootBits) - 1;
    uint64_t buf = b->buf;
    unsigned cnt = b->count;
    uint8_t *win = o->win;
    size_t pos = o->pos;
    int rc = UNZIP_INFLATE_OK;

    for (;;) {
        if (pos >= UNZIP_WINDOW_LIMIT) {
            o->pos = pos;
            if (!outSlide(o)) break;
            pos = o->pos;
        }
        // At least 56 bits: enough for a length, a distance and their extras.
        if (in->end - in->next >= 8) {
            buf |= load64le(in->next) << cnt;
            in->next += (63 - cnt) >> 3;
            cnt |= 56;
        } else {
            b->buf = buf;
            b->count = cnt;
            bitsNeed(b, 56);
            buf = b->buf;
            cnt = b->count;
        }

        UnzipHuffEntry e = lt[buf & lmask];
        if ((e.op & UNZIP_HUFF_KIND) == UNZIP_HUFF_LINK) {
            if (!huffLinkFits(lit, e)) {
                rc = UNZIP_INFLATE_BAD_DATA;
                break;
            }
            buf >>= e.bits;
            cnt -= e.bits;
            e = lt[e.value + (buf & ((uint64_t{1} << (e.op & UNZIP_HUFF_EXTRA)) - 1))];
        }
        if (e.op == UNZIP_HUFF_LITERAL) {
            buf >>= e.bits;
            cnt -= e.bits;
            win[pos++] = static_cast<uint8_t>(e.value);
            if (cnt < b->padBits) {
                rc = UNZIP_INFLATE_BAD_DATA;
                break;
            }
            continue;
        }
        if ((e.op & UNZIP_HUFF_KIND) != 0) {
            if (e.op == UNZIP_HUFF_END) {
                buf >>= e.bits;
                cnt -= e.bits;
                if (cnt < b->padBits) rc = UNZIP_INFLATE_BAD_DATA;
            } else {
                rc = UNZIP_INFLATE_BAD_DATA;
            }
            break;
        }
        buf >>= e.bits;
        cnt -= e.bits;
        unsigned extra = e.op;
        size_t len = e.value + static_cast<size_t>(buf & ((uint64_t{1} << extra) - 1));
        buf >>= extra;
        cnt -= extra;

        UnzipHuffEntry d = dt[buf & dmask];
        if ((d.op & UNZIP_HUFF_KIND) == UNZIP_HUFF_LINK) {
            if (!huffLinkFits(dist, d)) {
                rc = UNZIP_INFLATE_BAD_DATA;
                break;
            }
            buf >>= d.bits;
            cnt -= d.bits;
            d = dt[d.value + (buf & ((uint64_t{1} << (d.op & UNZIP_HUFF_EXTRA)) - 1))];
        }
        if ((d.op & UNZIP_HUFF_KIND) != 0) {
            rc = UNZIP_INFLATE_BAD_DATA;
            break;
        }
        buf >>= d.bits;
        cnt -= d.bits;
        extra = d.op;
        size_t distance = d.value + static_cast<size_t>(buf & ((uint64_t{1} << extra) - 1));
        buf >>= extra;
        cnt -= extra;
        // Before the item's first byte there is nothing to copy from.
        if (distance > pos || cnt < b->padBits) {
            rc = UNZIP_INFLATE_BAD_DATA;
            break;
        }
        o->pos = pos;
        outCopyMatch(o, distance, len);
        pos = o->pos;
    }
    b->buf = buf;
    b->count = cnt;
    o->pos = pos;
    return rc;
}

// Builds the tables of a fixed-code block.
int buildFixed(UnzipHuffTable **chain, UnzipHuffTable **lit, UnzipHuffTable **dist) {
    uint8_t lens[288];
    for (int i = 0; i < 144; ++i) lens[i] = 8;
    for (int i = 144; i < 256; ++i) lens[i] = 9;
    for (int i = 256; i < 280; ++i) lens[i] = 7;
    for (int i = 280; i < 288; ++i) lens[i] = 8;
    unsigned bits = kLitLookup;
    int rc = UnzipBuildHuffman(lens, 288, 256, kLenBase, kLenExtra, chain, &bits);
    if (rc != UNZIP_HUFF_OK) return rc == UNZIP_HUFF_NO_MEMORY ? UNZIP_INFLATE_NO_MEMORY : UNZIP_INFLATE_BAD_BLOCK;
    *lit = *chain;
    for (int i = 0; i < 32; ++i) lens[i] = 5;
    bits = kDistLookup;
    rc = UnzipBuildHuffman(lens, 32, 0, kDistBase, kDistExtra, chain, &bits);
    if (rc != UNZIP_HUFF_OK) return rc == UNZIP_HUFF_NO_MEMORY ? UNZIP_INFLATE_NO_MEMORY : UNZIP_INFLATE_BAD_BLOCK;
    *dist = *chain;
    return UNZIP_INFLATE_OK;
}

// A literal/length or distance code set may be incomplete only when it is a
// single one-bit code (RFC 1951 allows one distance code; a lone code is
// sent with one bit).
int acceptCodeSet(int rc, const uint8_t *lens, unsigned count) {
    if (rc == UNZIP_HUFF_OK) return UNZIP_INFLATE_OK;
    if (rc == UNZIP_HUFF_NO_MEMORY) return UNZIP_INFLATE_NO_MEMORY;
    if (rc == UNZIP_HUFF_INCOMPLETE) {
        unsigned maxLen = 0;
        for (unsigned i = 0; i < count; ++i)
            if (lens[i] > maxLen) maxLen = lens[i];
        if (maxLen <= 1) return UNZIP_INFLATE_OK;
    }
    return UNZIP_INFLATE_BAD_BLOCK;
}

// Reads a dynamic block's code lengths and builds its tables.
int buildDynamic(UnzipBits *b, UnzipHuffTable **chain, UnzipHuffTable **lit, UnzipHuffTable **dist) {
    unsigned nlit = bitsTake(b, 5) + 257;
    unsigned ndist = bitsTake(b, 5) + 1;
    unsigned ncode = bitsTake(b, 4) + 4;
    if (nlit > 286 || ndist > 30) return UNZIP_INFLATE_BAD_DATA;
    uint8_t lens[286 + 30] = {};
    for (unsigned i = 0; i < ncode; ++i) lens[kCodeLengthOrder[i]] = static_cast<uint8_t>(bitsTake(b, 3));
    for (unsigned i = ncode; i < 19; ++i) lens[kCodeLengthOrder[i]] = 0;
    if (bitsOverrun(b)) return UNZIP_INFLATE_BAD_DATA;

    UnzipHuffTable *codes = nullptr;
    unsigned bits = kCodeLenLookup;
    int rc = UnzipBuildHuffman(lens, 19, 19, nullptr, nullptr, &codes, &bits);
    if (rc != UNZIP_HUFF_OK) {
        UnzipFreeHuffman(&codes);
        return rc == UNZIP_HUFF_NO_MEMORY ? UNZIP_INFLATE_NO_MEMORY : UNZIP_INFLATE_BAD_BLOCK;
    }
    unsigned total = nlit + ndist;
    unsigned i = 0;
    rc = UNZIP_INFLATE_OK;
    while (i < total) {
        UnzipHuffEntry e = bitsDecode(b, codes, false);
        if (e.op != UNZIP_HUFF_LITERAL) {
            rc = UNZIP_INFLATE_BAD_DATA;
            break;
        }
        unsigned sym = e.value;
        if (sym < 16) {
            lens[i++] = static_cast<uint8_t>(sym);
            continue;
        }
        uint8_t value = 0;
        unsigned repeat;
        if (sym == 16) {
            if (i == 0) {
                rc = UNZIP_INFLATE_BAD_DATA;
                break;
            }
            value = lens[i - 1];
            repeat = 3 + bitsTake(b, 2);
        } else if (sym == 17) {
            repeat = 3 + bitsTake(b, 3);
        } else {
            repeat = 11 + bitsTake(b, 7);
        }
        if (i + repeat > total) {
            rc = UNZIP_INFLATE_BAD_DATA;
            break;
        }
        while (repeat-- > 0) lens[i++] = value;
    }
    UnzipFreeHuffman(&codes);
    if (rc != UNZIP_INFLATE_OK) return rc;
    if (bitsOverrun(b) || lens[256] == 0) return UNZIP_INFLATE_BAD_DATA;

    bits = kLitLookup;
    rc = acceptCodeSet(UnzipBuildHuffman(lens, nlit, 256, kLenBase, kLenExtra, chain, &bits), lens, nlit);
    if (rc != UNZIP_INFLATE_OK) return rc;
    *lit = *chain;
    bits = kDistLookup;
    rc = acceptCodeSet(UnzipBuildHuffman(lens + nlit, ndist, 0, kDistBase, kDistExtra, chain, &bits),
                       lens + nlit, ndist);
    if (rc != UNZIP_INFLATE_OK) return rc;
    *dist = *chain;
    return UNZIP_INFLATE_OK;
}

}  // namespace

int UnzipInflate(UnzipInput *in, UnzipSink *sink, UnzipMethodWork *work) {
    UnzipBits b;
    bitsInit(&b, in);
    UnzipOut o;
    outInit(&o, sink, work);
    int rc = UNZIP_INFLATE_OK;
    unsigned last = 0;
    while (rc == UNZIP_INFLATE_OK && !o.stopped && last == 0) {
        last = bitsTake(&b, 1);
        unsigned type = bitsTake(&b, 2);
        if (bitsOverrun(&b)) {
            rc = UNZIP_INFLATE_BAD_DATA;
            break;
        }
        UnzipHuffTable *chain = nullptr;
        UnzipHuffTable *lit = nullptr;
        UnzipHuffTable *dist = nullptr;
        if (type == 0) {
            rc = inflateStored(&b, &o);
        } else if (type == 1) {
            rc = buildFixed(&chain, &lit, &dist);
            if (rc == UNZIP_INFLATE_OK) rc = inflateCodes(&b, &o, lit, dist);
        } else if (type == 2) {
            rc = buildDynamic(&b, &chain, &lit, &dist);
            if (rc == UNZIP_INFLATE_OK) rc = inflateCodes(&b, &o, lit, dist);
        } else {
            rc = UNZIP_INFLATE_BAD_BLOCK;
        }
        UnzipFreeHuffman(&chain);
    }
    if (rc == UNZIP_INFLATE_OK && !o.stopped) outFlush(&o);
    return rc;
}

int UnzipCopyStored(UnzipInput *in, UnzipSink *sink) {
    for (;;) {
        if (in->next == in->end && !unzipInputMore(in)) return 0;
        size_t n = static_cast<size_t>(in->end - in->next);
        const uint8_t *p = in->next;
        in->next = in->end;
        if (sink->write(sink->user, p, n) != 0) return 0;
    }
}

void UnzipInputFromMemory(UnzipInput *in, const uint8_t *data, size_t size) {
    in->next = data;
    in->end = data + size;
    in->refill = nullptr;
    in->user = nullptr;
    in->ended = 0;
}
