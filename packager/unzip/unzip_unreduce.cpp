// Reduce decoding: a follower-set coded byte stream that escapes LZ77
// matches with the byte 144.
#include "unzip_bits.h"

namespace {

enum { kDle = 144 };

// Number of bits that can index n follower bytes (at least 1).
unsigned followerBits(unsigned n) {
    // Starts at 1, so a lone follower still costs one index bit; 5 followers need 3 bits.
    unsigned bits = 1;
    while ((1u << bits) < n) ++bits;
    return bits;
}

}  // namespace

int UnzipUnreduce(UnzipInput *in, UnzipSink *sink, UnzipMethodWork *w, int factor, uint64_t size) {
    if (factor < 1 || factor > 4) return UNZIP_LZ_BAD_DATA;
    UnzipBits b;
    bitsInit(&b, in);
    UnzipOut o;
    outInit(&o, sink, w);
    // Sets are stored from byte 255 down to 0, each a 6-bit count (0 to 63) and then its bytes.
    for (int x = 255; x >= 0; --x) {
        unsigned n = bitsTake(&b, 6);
        w->followerCount[x] = static_cast<uint8_t>(n);
        for (unsigned i = 0; i < n; ++i) w->followers[x][i] = static_cast<uint8_t>(bitsTake(&b, 8));
    }
    if (bitsOverrun(&b)) return UNZIP_LZ_BAD_DATA;

    const unsigned lenMask = 0x7Fu >> (factor - 1);
    unsigned last = 0;
    // 0 expects a literal or the escape, 1 the byte after it, 2 an extra length byte, 3 the low
    // distance byte.
    int state = 0;
    unsigned v = 0;
    size_t len = 0;
    while (outCount(&o) < size) {
        if (o.pos >= UNZIP_WINDOW_LIMIT && !outSlide(&o)) return UNZIP_LZ_OK;
        // The follower stage gives the next byte of the escaped stream.
        unsigned n = w->followerCount[last];
        unsigned c;
        // With an empty set no flag bit is read; the literal follows directly.
        if (n == 0 || bitsTake(&b, 1) != 0) {
            c = bitsTake(&b, 8);
        } else {
            unsigned i = bitsTake(&b, followerBits(n));
            // Rounding up the bits lets an index pass the set: 5 followers read 0 to 7.
            if (i >= n) return UNZIP_LZ_BAD_DATA;
            c = w->followers[last][i];
        }
        if (bitsOverrun(&b)) return UNZIP_LZ_BAD_DATA;
        // The context is the last byte of the escaped stream, not of the output, so copied match
        // bytes don't change it.
        last = c;

        switch (state) {
        case 0:
            if (c != kDle)
                o.win[o.pos++] = static_cast<uint8_t>(c);
            else
                state = 1;
            break;
        case 1:
            if (c == 0) {
                o.win[o.pos++] = kDle;
                state = 0;
            } else {
                v = c;
                len = v & lenMask;
                state = len == lenMask ? 2 : 3;
            }
            break;
        case 2:
            len += c;
            state = 3;
            break;
        default: {
            // With factor 2, v = 0x85 and c = 16, the length is 5 + 3 = 8 and the distance 2 * 256
            // + 16 + 1 = 529.
            size_t distance = ((static_cast<size_t>(v) >> (8 - factor)) << 8) + c + 1;
            if (distance > o.pos) return UNZIP_LZ_BAD_DATA;
            uint64_t count = len + 3;
            // Cuts the last match so that output ends exactly at size.
            if (count > size - outCount(&o)) count = size - outCount(&o);
            outCopyMatch(&o, distance, static_cast<size_t>(count));
            state = 0;
            break;
        }
        }
    }
    if (!o.stopped) outFlush(&o);
    return UNZIP_LZ_OK;
}
