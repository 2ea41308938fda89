// Deflate decoding (RFC 1951): stored, fixed and dynamic blocks.
#include "unzip_bits.h"
#include "unzip_sys.h"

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
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
#else
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
    return v;
#endif
}

inline uint64_t lowBits(uint64_t v, unsigned n) {
    return v & ((uint64_t{1} << n) - 1);
}

// Decode entries of the literal/length and distance codes, packed into one
// word so that a code and the extra bits after it are taken in one step:
//   bits 0-7    bits to drop: the code and, for a length or a distance, its
//               extra bits (a link: the root's index bits)
//   bits 8-11   the code's own length (a link: its sub-table's index bits)
//   bits 12-15  kind: kLiteral, kLink, kEnd or kInvalid (none: a base value)
//   bits 16-31  literal byte, base value or sub-table offset
enum : uint32_t {
    kLiteral = 0x1000,
    kLink = 0x2000,
    kEnd = 0x4000,
    kInvalid = 0x8000,
    kExceptional = kLink | kEnd | kInvalid,
};

inline unsigned entryDrop(uint32_t e) { return e & 0xFF; }

// The base value plus the extra bits that followed the code in bits.
inline size_t entryValue(uint32_t e, uint64_t bits) {
    return (e >> 16) + static_cast<size_t>(lowBits(bits, entryDrop(e)) >> ((e >> 8) & 0xF));
}

// The literal/length and distance codes of one block in the packed form.
struct BlockCodes {
    uint32_t *lit;  // root of 1 << litRoot entries, then its sub-tables
    uint32_t *dist;
    uint64_t litMask;
    uint64_t distMask;
};

uint32_t packEntry(const UnzipHuffTable *t, UnzipHuffEntry e) {
    switch (e.op & UNZIP_HUFF_KIND) {
    case 0:
        return uint32_t{e.value} << 16 | uint32_t{e.bits} << 8 | (e.bits + (e.op & UNZIP_HUFF_EXTRA));
    case UNZIP_HUFF_LITERAL:
        return uint32_t{e.value} << 16 | kLiteral | uint32_t{e.bits} << 8 | e.bits;
    case UNZIP_HUFF_LINK:
        if (!huffLinkFits(t, e)) return kInvalid;
        return uint32_t{e.value} << 16 | kLink | uint32_t(e.op & UNZIP_HUFF_EXTRA) << 8 | e.bits;
    case UNZIP_HUFF_END:
        return kEnd | e.bits;
    default:
        return kInvalid;
    }
}

// Packs the built tables of a block into one block of memory (freed with
// UnzipMemFree(codes->lit)).
int packCodes(const UnzipHuffTable *lit, const UnzipHuffTable *dist, BlockCodes *codes) {
    auto *mem = static_cast<uint32_t *>(UnzipMemAlloc((size_t{lit->entries} + dist->entries) * sizeof(uint32_t)));
    if (mem == nullptr) return UNZIP_INFLATE_NO_MEMORY;
    for (unsigned i = 0; i < lit->entries; ++i) mem[i] = packEntry(lit, lit->entry[i]);
    uint32_t *d = mem + lit->entries;
    for (unsigned i = 0; i < dist->entries; ++i) d[i] = packEntry(dist, dist->entry[i]);
    codes->lit = mem;
    codes->dist = d;
    codes->litMask = (uint64_t{1} << lit->rootBits) - 1;
    codes->distMask = (uint64_t{1} << dist->rootBits) - 1;
    return UNZIP_INFLATE_OK;
}

// Copies len bytes from dist back to dst. Writes up to 24 bytes past the
// match, which the room past UNZIP_WINDOW_LIMIT holds.
inline void copyMatch(uint8_t *dst, size_t dist, size_t len) {
    const uint8_t *src = dst - dist;
    if (dist >= 8) {
        uint8_t *stop = dst + len;
        std::memcpy(dst, src, 8);
        std::memcpy(dst + 8, src + 8, 8);
        std::memcpy(dst + 16, src + 16, 8);
        dst += 24;
        src += 24;
        while (dst < stop) {
            std::memcpy(dst, src, 8);
            std::memcpy(dst + 8, src + 8, 8);
            dst += 16;
            src += 16;
        }
    } else if (dist == 1) {
        std::memset(dst, *src, len);
    } else {
        for (size_t i = 0; i < len; ++i) dst[i] = src[i];
    }
}

// The bit buffer and output position of inflateCodes, held in registers.
struct CodeRegs {
    uint64_t buf;
    unsigned cnt;
    const uint8_t *next;
    uint8_t *win;
    size_t pos;
};

// Tops the buffer up to at least 56 bits with one unaligned load; next must
// have 8 readable bytes. Bits above cnt are always the stream's own next
// bits (or zero), so loading them again changes nothing.
inline void refillFast(CodeRegs &r) {
    r.buf |= load64le(r.next) << r.cnt;
    r.next += (63 - r.cnt) >> 3;
    r.cnt |= 56;
}

inline void dropBits(CodeRegs &r, unsigned n) {
    r.buf >>= n;
    r.cnt -= n;
}

enum Step { kStepOn, kStepBlockEnd, kStepBad };

// Decodes a literal, a match or the end of the block from a buffer of at
// least 56 bits, with pos below UNZIP_WINDOW_LIMIT. Unchecked, next has 16
// readable bytes and up to three literals are taken at once; checked, the
// buffer may hold padding (padBits) and the step fails once it is used.
template <bool kChecked>
inline Step decodeStep(CodeRegs &r, const BlockCodes &c, unsigned padBits) {
    uint32_t e = c.lit[r.buf & c.litMask];
    if (e & kLiteral) {
        dropBits(r, entryDrop(e));
        r.win[r.pos++] = static_cast<uint8_t>(e >> 16);
        if (kChecked) return r.cnt < padBits ? kStepBad : kStepOn;
        // Two more literals fit in the 41 bits left.
        e = c.lit[r.buf & c.litMask];
        if (e & kLiteral) {
            dropBits(r, entryDrop(e));
            r.win[r.pos++] = static_cast<uint8_t>(e >> 16);
            e = c.lit[r.buf & c.litMask];
            if (e & kLiteral) {
                dropBits(r, entryDrop(e));
                r.win[r.pos++] = static_cast<uint8_t>(e >> 16);
                return kStepOn;
            }
        }
        refillFast(r);
    }
    if (e & kExceptional) {
        if (e & kLink) {
            dropBits(r, entryDrop(e));
            e = c.lit[(e >> 16) + lowBits(r.buf, (e >> 8) & 0xF)];
            if (e & kLiteral) {
                dropBits(r, entryDrop(e));
                r.win[r.pos++] = static_cast<uint8_t>(e >> 16);
                return kChecked && r.cnt < padBits ? kStepBad : kStepOn;
            }
        }
        if (e & kEnd) {
            dropBits(r, entryDrop(e));
            return kChecked && r.cnt < padBits ? kStepBad : kStepBlockEnd;
        }
        if (e & kExceptional) return kStepBad;
    }
    // A length (code and extra bits at most 20), then a distance (at most 28).
    uint64_t bits = r.buf;
    dropBits(r, entryDrop(e));
    size_t len = entryValue(e, bits);
    uint32_t d = c.dist[r.buf & c.distMask];
    if (d & kExceptional) {
        if (d & kLink) {
            dropBits(r, entryDrop(d));
            d = c.dist[(d >> 16) + lowBits(r.buf, (d >> 8) & 0xF)];
        }
        if (d & kExceptional) return kStepBad;
    }
    bits = r.buf;
    dropBits(r, entryDrop(d));
    size_t distance = entryValue(d, bits);
    // Before the item's first byte there is nothing to copy from.
    if (distance > r.pos || (kChecked && r.cnt < padBits)) return kStepBad;
    copyMatch(r.win + r.pos, distance, len);
    r.pos += len;
    return kStepOn;
}

// Decodes literal/length and distance codes until the end of the block.
// While the input load has 16 bytes left the buffer is refilled with whole
// words and nothing is checked but the codes and distances; near its end
// the bits come one byte a time through the input's loads.
int inflateCodes(UnzipBits *b, UnzipOut *o, const BlockCodes &codes) {
    UnzipInput *in = b->in;
    CodeRegs r{b->buf, b->count, in->next, o->win, o->pos};
    Step step = kStepOn;
    for (;;) {
        if (r.pos >= UNZIP_WINDOW_LIMIT) {
            o->pos = r.pos;
            if (!outSlide(o)) break;
            r.pos = o->pos;
        }
        if (in->end - r.next >= 16) {
            refillFast(r);
            step = decodeStep<false>(r, codes, 0);
        } else {
            in->next = r.next;
            b->buf = r.buf;
            b->count = r.cnt;
            bitsNeed(b, 56);
            r.buf = b->buf;
            r.cnt = b->count;
            r.next = in->next;
            step = decodeStep<true>(r, codes, b->padBits);
        }
        if (step != kStepOn) break;
    }
    in->next = r.next;
    b->buf = r.buf;
    b->count = r.cnt;
    o->pos = r.pos;
    return step == kStepBad ? UNZIP_INFLATE_BAD_DATA : UNZIP_INFLATE_OK;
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
        if (type == 0) {
            rc = inflateStored(&b, &o);
            continue;
        }
        if (type == 3) {
            rc = UNZIP_INFLATE_BAD_BLOCK;
            break;
        }
        UnzipHuffTable *chain = nullptr;
        UnzipHuffTable *lit = nullptr;
        UnzipHuffTable *dist = nullptr;
        rc = type == 1 ? buildFixed(&chain, &lit, &dist) : buildDynamic(&b, &chain, &lit, &dist);
        BlockCodes codes{};
        if (rc == UNZIP_INFLATE_OK) rc = packCodes(lit, dist, &codes);
        UnzipFreeHuffman(&chain);
        if (rc == UNZIP_INFLATE_OK) rc = inflateCodes(&b, &o, codes);
        UnzipMemFree(codes.lit);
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
