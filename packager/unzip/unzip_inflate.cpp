// Deflate decoding (RFC 1951): stored, fixed and dynamic blocks.
#include "unzip_bits.h"

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#include <cpuid.h>
#define UNZIP_INFLATE_BMI2 1
#endif

// The decoding loop is compiled once per instruction set it runs on, so its
// pieces are always inlined into each copy.
#if defined(__GNUC__)
#define UNZIP_INLINE inline __attribute__((always_inline))
#else
#define UNZIP_INLINE inline
#endif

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

enum { kLitLookup = 11, kDistLookup = 8, kCodeLenLookup = 7 };
static_assert(UNZIP_INFLATE_LIT_ENTRIES >= (1 << kLitLookup) + 144 * (1 << (15 - kLitLookup)) &&
                  UNZIP_INFLATE_DIST_ENTRIES >= (1 << kDistLookup) + 16 * (1 << (15 - kDistLookup)),
              "room for the largest tables of complete codes");

UNZIP_INLINE uint64_t load64le(const uint8_t *p) {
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

UNZIP_INLINE uint64_t lowBits(uint64_t v, unsigned n) {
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

UNZIP_INLINE unsigned entryDrop(uint32_t e) { return e & 0xFF; }

// The base value plus the extra bits that followed the code in bits.
UNZIP_INLINE size_t entryValue(uint32_t e, uint64_t bits) {
    return (e >> 16) + static_cast<size_t>(lowBits(bits, entryDrop(e)) >> ((e >> 8) & 0xF));
}

// The literal/length and distance codes of one block in the packed form.
struct BlockCodes {
    const uint32_t *lit;  // root of 1 << kLitLookup entries, then its sub-tables
    const uint32_t *dist;
};

// Bit reversal of bytes, for codes that are defined most significant bit
// first but arrive least significant bit first.
struct ReversedBytes {
    uint8_t r[256];
    constexpr ReversedBytes() : r() {
        for (unsigned i = 0; i < 256; ++i)
            for (unsigned k = 0; k < 8; ++k)
                if (i & (1u << k)) r[i] = static_cast<uint8_t>(r[i] | (0x80u >> k));
    }
};
constexpr ReversedBytes kReversed;

inline unsigned reverseCode(unsigned code, unsigned len) {
    return (static_cast<unsigned>(kReversed.r[code & 0xFF]) << 8 | kReversed.r[(code >> 8) & 0xFF]) >> (16 - len);
}

// Builds the packed table of one code: count lengths (0 = unused, at most
// 15); symbols below simpleCount are literals, symbol s above gives
// base[s - simpleCount] with extra[s - simpleCount] extra bits or the
// UNZIP_EXTRA_* markers. The root indexes at most rootBits bits. Refuses
// over-subscribed sets, and incomplete ones but, when loneCode allows, a
// single one-bit code (RFC 1951 allows a lone distance code, which is sent
// with one bit).
int buildCodeTable(const uint8_t *lens, unsigned count, unsigned simpleCount, const uint16_t *base,
                   const uint8_t *extra, unsigned root, uint32_t *table, unsigned capacity, bool loneCode) {
    unsigned lenCount[16] = {};
    for (unsigned s = 0; s < count; ++s) ++lenCount[lens[s]];
    lenCount[0] = 0;
    int left = 1;
    unsigned maxLen = 0;
    for (unsigned n = 1; n <= 15; ++n) {
        left = 2 * left - static_cast<int>(lenCount[n]);
        if (left < 0) return UNZIP_INFLATE_BAD_BLOCK;
        if (lenCount[n] != 0) maxLen = n;
    }
    if (left > 0 && (maxLen > 1 || !loneCode)) return UNZIP_INFLATE_BAD_BLOCK;
    // An incomplete set leaves slots that no code fills.
    if (left > 0)
        for (unsigned i = 0; i < (1u << root); ++i) table[i] = kInvalid;

    // Symbols in canonical order: by length, then by value.
    unsigned offset[17];
    offset[1] = 0;
    for (unsigned n = 1; n < 16; ++n) offset[n + 1] = offset[n] + lenCount[n];
    uint16_t sorted[288 + 32];
    for (unsigned s = 0; s < count; ++s)
        if (lens[s] != 0) sorted[offset[lens[s]]++] = static_cast<uint16_t>(s);
    unsigned used = offset[15 + 1];

    unsigned code = 0;  // canonical code of sorted[i], most significant bit first
    unsigned total = 1u << root;
    // The root is filled a code length at a time: table[0, 1 << width) holds
    // the codes of up to width bits, and is doubled before longer ones.
    unsigned width = 1;
    unsigned groupPrefix = ~0u;
    uint32_t *group = nullptr;
    unsigned groupWidth = 0;
    for (unsigned i = 0; i < used; ++i) {
        unsigned sym = sorted[i];
        unsigned len = lens[sym];
        uint32_t value;  // the entry without its lengths
        unsigned more = 0;
        if (sym < simpleCount) {
            value = sym << 16 | kLiteral;
        } else {
            uint8_t x = extra[sym - simpleCount];
            if (x == UNZIP_EXTRA_END) {
                value = kEnd;
            } else if (x == UNZIP_EXTRA_INVALID) {
                value = kInvalid;
            } else {
                value = uint32_t{base[sym - simpleCount]} << 16;
                more = x;
            }
        }
        if (len <= root) {
            for (; width < len; ++width) std::memcpy(table + (1u << width), table, sizeof(uint32_t) << width);
            table[reverseCode(code, len)] = value == kInvalid ? kInvalid : value | len << 8 | (len + more);
        } else {
            for (; width < root; ++width) std::memcpy(table + (1u << width), table, sizeof(uint32_t) << width);
            unsigned prefix = code >> (len - root);
            if (prefix != groupPrefix) {
                // A new sub-table, as wide as the longest code under this
                // prefix: the rest of the set fills it exactly.
                unsigned width = len - root;
                int room = 1 << width;
                while (width + root < maxLen) {
                    room -= static_cast<int>(lenCount[width + root]);
                    if (room <= 0) break;
                    ++width;
                    room <<= 1;
                }
                if (total + (1u << width) > capacity) return UNZIP_INFLATE_BAD_BLOCK;
                groupPrefix = prefix;
                group = table + total;
                groupWidth = width;
                table[reverseCode(prefix, root)] = total << 16 | kLink | width << 8 | root;
                total += 1u << width;
            }
            unsigned rest = len - root;
            uint32_t e = value == kInvalid ? kInvalid : value | rest << 8 | (rest + more);
            for (unsigned k = reverseCode(code, rest); k < (1u << groupWidth); k += 1u << rest) group[k] = e;
        }
        // The next code of the same length, shifted to the next length;
        // lenCount keeps the codes not yet placed.
        --lenCount[len];
        ++code;
        if (i + 1 < used) code <<= lens[sorted[i + 1]] - len;
    }
    for (; width < root; ++width) std::memcpy(table + (1u << width), table, sizeof(uint32_t) << width);
    return UNZIP_INFLATE_OK;
}

// Copies len bytes from dist back to dst. Writes up to 24 bytes past the
// match, which the room past UNZIP_WINDOW_LIMIT holds.
UNZIP_INLINE void copyMatch(uint8_t *dst, size_t dist, size_t len) {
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
        uint64_t run = *src * uint64_t{0x0101010101010101};
        uint8_t *stop = dst + len;
        do {
            std::memcpy(dst, &run, 8);
            std::memcpy(dst + 8, &run, 8);
            dst += 16;
        } while (dst < stop);
    } else {
        for (size_t i = 0; i < len; ++i) dst[i] = src[i];
    }
}

// The bit buffer and output position of inflateCodes, held in registers.
struct CodeRegs {
    uint64_t buf;
    unsigned cnt;
    const uint8_t *next;
    const uint8_t *end;
    uint8_t *win;
    size_t pos;
};

// Tops the buffer up to at least 56 bits with one unaligned load; next must
// have 8 readable bytes. Bits above cnt are always the stream's own next
// bits (or zero), so loading them again changes nothing.
UNZIP_INLINE void refillFast(CodeRegs &r) {
    r.buf |= load64le(r.next) << r.cnt;
    r.next += (63 - r.cnt) >> 3;
    r.cnt |= 56;
}

UNZIP_INLINE void dropBits(CodeRegs &r, unsigned n) {
    r.buf >>= n;
    r.cnt -= n;
}

enum Step { kStepOn, kStepBlockEnd, kStepBad };

// Decodes a literal, a match or the end of the block from a buffer of at
// least 56 bits, with pos below UNZIP_WINDOW_LIMIT. Unchecked, next has 16
// readable bytes and up to three literals are taken at once; checked, the
// buffer may hold padding (padBits) and the step fails once it is used.
template <bool kChecked>
UNZIP_INLINE Step decodeStep(CodeRegs &r, const BlockCodes &c, unsigned padBits) {
    uint32_t e = c.lit[lowBits(r.buf, kLitLookup)];
    if (e & kLiteral) {
        dropBits(r, entryDrop(e));
        r.win[r.pos++] = static_cast<uint8_t>(e >> 16);
        if (kChecked) return r.cnt < padBits ? kStepBad : kStepOn;
        // Two more literals fit in the 41 bits left.
        e = c.lit[lowBits(r.buf, kLitLookup)];
        if (e & kLiteral) {
            dropBits(r, entryDrop(e));
            r.win[r.pos++] = static_cast<uint8_t>(e >> 16);
            e = c.lit[lowBits(r.buf, kLitLookup)];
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
    uint32_t d = c.dist[lowBits(r.buf, kDistLookup)];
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
UNZIP_INLINE int decodeBlock(UnzipBits *b, UnzipOut *o, const BlockCodes &codes) {
    UnzipInput *in = b->in;
    CodeRegs r{b->buf, b->count, in->next, in->end, o->win, o->pos};
    Step step = kStepOn;
    for (;;) {
        if (r.pos >= UNZIP_WINDOW_LIMIT) {
            o->pos = r.pos;
            if (!outSlide(o)) break;
            r.pos = o->pos;
        }
        if (r.end - r.next >= 16) {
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
            r.end = in->end;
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

int inflateCodesPortable(UnzipBits *b, UnzipOut *o, const BlockCodes &codes) {
    return decodeBlock(b, o, codes);
}

bool forcePortable = false;

#ifdef UNZIP_INFLATE_BMI2
// The same loop where shifts by a count in a register, and cutting the low
// bits of a word, are one instruction each.
__attribute__((target("bmi2"))) int inflateCodesBmi2(UnzipBits *b, UnzipOut *o, const BlockCodes &codes) {
    return decodeBlock(b, o, codes);
}

bool haveBmi2() {
    unsigned a, b, c, d;
    if (__get_cpuid_count(7, 0, &a, &b, &c, &d) == 0) return false;
    return (b & bit_BMI2) != 0;
}
#endif

int inflateCodes(UnzipBits *b, UnzipOut *o, const BlockCodes &codes) {
#ifdef UNZIP_INFLATE_BMI2
    static const bool bmi2 = haveBmi2();
    if (bmi2 && !forcePortable) return inflateCodesBmi2(b, o, codes);
#endif
    return inflateCodesPortable(b, o, codes);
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

// Builds the tables of a block from its literal/length and distance code
// lengths, into the work's table room.
int buildBlockCodes(const uint8_t *lens, unsigned nlit, unsigned ndist, UnzipMethodWork *work, BlockCodes *codes) {
    codes->lit = work->inflateLit;
    codes->dist = work->inflateDist;
    int rc = buildCodeTable(lens, nlit, 256, kLenBase, kLenExtra, kLitLookup, work->inflateLit,
                            UNZIP_INFLATE_LIT_ENTRIES, true);
    if (rc != UNZIP_INFLATE_OK) return rc;
    return buildCodeTable(lens + nlit, ndist, 0, kDistBase, kDistExtra, kDistLookup, work->inflateDist,
                          UNZIP_INFLATE_DIST_ENTRIES, true);
}

// Builds the tables of a fixed-code block.
int buildFixed(UnzipMethodWork *work, BlockCodes *codes) {
    uint8_t lens[288 + 32];
    for (int i = 0; i < 144; ++i) lens[i] = 8;
    for (int i = 144; i < 256; ++i) lens[i] = 9;
    for (int i = 256; i < 280; ++i) lens[i] = 7;
    for (int i = 280; i < 288; ++i) lens[i] = 8;
    for (int i = 288; i < 288 + 32; ++i) lens[i] = 5;
    return buildBlockCodes(lens, 288, 32, work, codes);
}

// Reads a dynamic block's code lengths and builds its tables.
int buildDynamic(UnzipBits *b, UnzipMethodWork *work, BlockCodes *blockCodes) {
    unsigned nlit = bitsTake(b, 5) + 257;
    unsigned ndist = bitsTake(b, 5) + 1;
    unsigned ncode = bitsTake(b, 4) + 4;
    if (nlit > 286 || ndist > 30) return UNZIP_INFLATE_BAD_DATA;
    uint8_t lens[286 + 30] = {};
    for (unsigned i = 0; i < ncode; ++i) lens[kCodeLengthOrder[i]] = static_cast<uint8_t>(bitsTake(b, 3));
    for (unsigned i = ncode; i < 19; ++i) lens[kCodeLengthOrder[i]] = 0;
    if (bitsOverrun(b)) return UNZIP_INFLATE_BAD_DATA;

    // The code-length code must be complete: every pattern decodes.
    uint32_t lengthCodes[1u << kCodeLenLookup];
    int rc = buildCodeTable(lens, 19, 19, nullptr, nullptr, kCodeLenLookup, lengthCodes, 1u << kCodeLenLookup, false);
    if (rc != UNZIP_INFLATE_OK) return rc;
    unsigned total = nlit + ndist;
    unsigned i = 0;
    while (i < total) {
        // A code and the extra bits of a repeat.
        bitsNeed(b, kCodeLenLookup + 7);
        uint32_t e = lengthCodes[lowBits(b->buf, kCodeLenLookup)];
        bitsDrop(b, entryDrop(e));
        unsigned sym = e >> 16;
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
    if (rc != UNZIP_INFLATE_OK) return rc;
    if (bitsOverrun(b) || lens[256] == 0) return UNZIP_INFLATE_BAD_DATA;

    return buildBlockCodes(lens, nlit, ndist, work, blockCodes);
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
        BlockCodes codes;
        rc = type == 1 ? buildFixed(work, &codes) : buildDynamic(&b, work, &codes);
        if (rc == UNZIP_INFLATE_OK) rc = inflateCodes(&b, &o, codes);
    }
    if (rc == UNZIP_INFLATE_OK && !o.stopped) outFlush(&o);
    return rc;
}

void UnzipInflatePortableOnly(int on) {
    forcePortable = on != 0;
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
