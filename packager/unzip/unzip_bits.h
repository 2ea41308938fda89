// Least-significant-bit-first bit reader and sliding output shared by the
// decompression methods. Private to the methods.
#pragma once

#include <cstring>

#include "unzip_methods.h"

// Bits taken from an UnzipInput. When the input has ended, zero bytes are
// appended so that decoding can look ahead; padBits counts them, and a
// reader that consumed any of them has run past the item's data.
struct UnzipBits {
    UnzipInput *in;
    uint64_t buf;
    unsigned count;    // bits in buf, padding included
    unsigned padBits;  // zero bits appended after the input ended
};

// Makes the next load current; answers false at the end of the data.
inline bool unzipInputMore(UnzipInput *in) {
    if (in->ended) return false;
    if (in->refill == nullptr || in->refill(in) == 0 || in->next >= in->end) {
        in->ended = 1;
        in->next = in->end;
        return false;
    }
    return true;
}

inline void bitsInit(UnzipBits *b, UnzipInput *in) {
    b->in = in;
    b->buf = 0;
    b->count = 0;
    b->padBits = 0;
}

// Ensures at least need (at most 57) bits are in the buffer.
inline void bitsNeed(UnzipBits *b, unsigned need) {
    while (b->count < need) {
        UnzipInput *in = b->in;
        if (in->next == in->end && !unzipInputMore(in)) {
            b->padBits += 8;
        } else {
            b->buf |= static_cast<uint64_t>(*in->next++) << b->count;
        }
        b->count += 8;
    }
}

// Looks at the next n bits without taking them (after bitsNeed).
inline unsigned bitsPeek(const UnzipBits *b, unsigned n) {
    return static_cast<unsigned>(b->buf & ((uint64_t{1} << n) - 1));
}

inline void bitsDrop(UnzipBits *b, unsigned n) {
    b->buf >>= n;
    b->count -= n;
}

// Takes n (at most 32) bits.
inline unsigned bitsTake(UnzipBits *b, unsigned n) {
    bitsNeed(b, n);
    unsigned v = bitsPeek(b, n);
    bitsDrop(b, n);
    return v;
}

// True once bits past the end of the input have been consumed.
inline bool bitsOverrun(const UnzipBits *b) {
    return b->count < b->padBits;
}

// True when a link entry's sub-table lies inside the table; the root is
// indexed through a mask of its width, so only links need the check.
inline bool huffLinkFits(const UnzipHuffTable *t, UnzipHuffEntry link) {
    return link.value >= (1u << t->rootBits) &&
           static_cast<unsigned>(link.value) + (1u << (link.op & UNZIP_HUFF_EXTRA)) <= t->entries;
}

// Decodes one symbol with a table of UnzipBuildHuffman. invert complements
// the input bits first (implode's codes are the complements of canonical
// ones). Answers the entry; on an invalid code its op is UNZIP_HUFF_INVALID.
inline UnzipHuffEntry bitsDecode(UnzipBits *b, const UnzipHuffTable *t, bool invert) {
    bitsNeed(b, 32);
    uint64_t bits = invert ? ~b->buf : b->buf;
    UnzipHuffEntry e = t->entry[bits & ((uint64_t{1} << t->rootBits) - 1)];
    if ((e.op & UNZIP_HUFF_KIND) == UNZIP_HUFF_LINK) {
        unsigned sub = e.op & UNZIP_HUFF_EXTRA;
        if (!huffLinkFits(t, e)) return UnzipHuffEntry{0, 0, UNZIP_HUFF_INVALID};
        bits >>= e.bits;
        const UnzipHuffEntry *s = &t->entry[e.value];
        unsigned root = e.bits;
        e = s[bits & ((uint64_t{1} << sub) - 1)];
        e.bits = static_cast<uint8_t>(e.bits + root);
    }
    if ((e.op & UNZIP_HUFF_KIND) != UNZIP_HUFF_INVALID) bitsDrop(b, e.bits);
    return e;
}

// Sliding output: bytes are decoded into work->window[pos]; window[0..pos)
// is history, of which window[flushed..pos) has not reached the sink yet.
struct UnzipOut {
    uint8_t *win;
    size_t pos;
    size_t flushed;
    uint64_t total;  // item bytes before window[0]
    UnzipSink *sink;
    bool stopped;    // the sink asked to stop
};

inline void outInit(UnzipOut *o, UnzipSink *sink, UnzipMethodWork *work) {
    o->win = work->window;
    o->pos = 0;
    o->flushed = 0;
    o->total = 0;
    o->sink = sink;
    o->stopped = false;
}

// Hands the pending bytes to the sink; answers false when it asks to stop.
inline bool outFlush(UnzipOut *o) {
    if (o->pos > o->flushed) {
        if (o->sink->write(o->sink->user, o->win + o->flushed, o->pos - o->flushed) != 0)
            o->stopped = true;
        o->flushed = o->pos;
    }
    return !o->stopped;
}

// Flushes and keeps only the history at the front of the window; call when
// pos has reached UNZIP_WINDOW_LIMIT. Answers false when the sink stopped.
inline bool outSlide(UnzipOut *o) {
    if (!outFlush(o)) return false;
    size_t drop = o->pos - UNZIP_HISTORY;
    std::memmove(o->win, o->win + drop, UNZIP_HISTORY);
    o->total += drop;
    o->pos = UNZIP_HISTORY;
    o->flushed = UNZIP_HISTORY;
    return true;
}

// Item bytes produced so far.
inline uint64_t outCount(const UnzipOut *o) {
    return o->total + o->pos;
}

// Copies len bytes from dist back (1 <= dist <= pos checked by the caller);
// the room for len bytes plus slack is guaranteed by UNZIP_WINDOW_LIMIT.
inline void outCopyMatch(UnzipOut *o, size_t dist, size_t len) {
    uint8_t *dst = o->win + o->pos;
    const uint8_t *src = dst - dist;
    o->pos += len;
    if (dist >= 8) {
        // Eight bytes a time; may write up to 7 bytes past the match, into
        // window room not yet holding output.
        uint8_t *stop = dst + len;
        do {
            std::memcpy(dst, src, 8);
            dst += 8;
            src += 8;
        } while (dst < stop);
    } else if (dist == 1) {
        std::memset(dst, *src, len);
    } else {
        for (size_t i = 0; i < len; ++i) dst[i] = src[i];
    }
}
