// Shrink decoding: dynamic LZW of 9 to 13 bits with partial clearing.
#include "unzip_bits.h"

namespace {

enum {
    kMaxCodes = 8192,
    kFirstFree = 257,
    kControl = 256,
};

// Frees every code that is no other code's prefix. Literal codes stay.
void partialClear(UnzipMethodWork *w) {
    bool hasChild[kMaxCodes] = {};
    for (unsigned c = kFirstFree; c < kMaxCodes; ++c)
        if (w->shrinkUsed[c] != 0 && w->shrinkPrefix[c] >= kFirstFree) hasChild[w->shrinkPrefix[c]] = true;
    for (unsigned c = kFirstFree; c < kMaxCodes; ++c)
        if (!hasChild[c]) w->shrinkUsed[c] = 0;
}

unsigned lowestFree(const UnzipMethodWork *w, unsigned from) {
    while (from < kMaxCodes && w->shrinkUsed[from] != 0) ++from;
    return from;
}

// Writes code's string to the end of the stack; answers its start, or -1
// when the chain does not end in a literal within the stack (a corrupt
// table or a cycle).
int expandCode(UnzipMethodWork *w, unsigned code) {
    int top = kMaxCodes;
    while (code >= kFirstFree) {
        if (top == 0) return -1;
        w->shrinkStack[--top] = w->shrinkSuffix[code];
        code = w->shrinkPrefix[code];
    }
    if (code == kControl || top == 0) return -1;
    w->shrinkStack[--top] = static_cast<uint8_t>(code);
    return top;
}

}  // namespace

int UnzipUnshrink(UnzipInput *in, UnzipSink *sink, UnzipMethodWork *w, uint64_t size) {
    UnzipBits b;
    bitsInit(&b, in);
    UnzipOut o;
    outInit(&o, sink, w);
    for (unsigned c = 0; c < kMaxCodes; ++c) {
        w->shrinkUsed[c] = c <= kControl ? 1 : 0;
        w->shrinkPrefix[c] = 0;
        w->shrinkSuffix[c] = static_cast<uint8_t>(c);
    }
    unsigned codeSize = 9;
    unsigned nextFree = kFirstFree;
    int prev = -1;
    while (outCount(&o) < size) {
        unsigned code = bitsTake(&b, codeSize);
        if (bitsOverrun(&b)) return UNZIP_LZ_BAD_DATA;
        if (code == kControl) {
            unsigned what = bitsTake(&b, codeSize);
            if (bitsOverrun(&b)) return UNZIP_LZ_BAD_DATA;
            if (what == 1 && codeSize < 13) {
                ++codeSize;
            } else if (what == 2) {
                partialClear(w);
                nextFree = lowestFree(w, kFirstFree);
            } else {
                return UNZIP_LZ_BAD_DATA;
            }
            continue;
        }
        // A code not yet in the table can only be the one about to be
        // made: the previous string followed by its own first byte.
        bool pending = w->shrinkUsed[code] == 0;
        if (pending && (prev < 0 || code != nextFree)) return UNZIP_LZ_BAD_DATA;
        int start = expandCode(w, pending ? static_cast<unsigned>(prev) : code);
        if (start < 0) return UNZIP_LZ_BAD_DATA;
        size_t n = kMaxCodes - static_cast<size_t>(start);
        uint8_t first = w->shrinkStack[start];

        if (prev >= 0 && nextFree < kMaxCodes) {
            w->shrinkPrefix[nextFree] = static_cast<uint16_t>(prev);
            w->shrinkSuffix[nextFree] = first;
            w->shrinkUsed[nextFree] = 1;
            nextFree = lowestFree(w, nextFree + 1);
        }
        prev = static_cast<int>(code);

        if (o.pos + n + 1 > UNZIP_WINDOW_SIZE && !outSlide(&o)) return UNZIP_LZ_OK;
        uint64_t room = size - outCount(&o);
        size_t take = n < room ? n : static_cast<size_t>(room);
        std::memcpy(o.win + o.pos, w->shrinkStack + start, take);
        o.pos += take;
        if (pending && take < room) o.win[o.pos++] = first;
    }
    if (!o.stopped) outFlush(&o);
    return UNZIP_LZ_OK;
}
