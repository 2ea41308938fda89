// Test-only compressors, written from the zip application note, to feed the
// engine's decompressors; they aim at correct streams, not at good ratios.
#include "method_encoders.h"

#include <zlib.h>

#include <algorithm>
#include <map>
#include <memory>
#include <queue>
#include <unordered_map>

#include "unzip_methods.h"

// Packs the low bits first: put(1, 1) and then put(2, 2) leave the value 5 in three bits. Bits of
// value above the given width are masked off, and fewer than 8 bits stay in buf between calls.
void BitWriter::put(uint32_t value, unsigned bits) {
    buf |= static_cast<uint64_t>(value & ((uint64_t{1} << bits) - 1)) << count;
    count += bits;
    while (count >= 8) {
        out.push_back(static_cast<uint8_t>(buf));
        buf >>= 8;
        count -= 8;
    }
}

// Fills the last partial byte with zero bits. The bytes in out are kept, so a later put() would
// carry on after that padding.
Bytes BitWriter::finish() {
    if (count > 0) out.push_back(static_cast<uint8_t>(buf));
    buf = 0;
    count = 0;
    return out;
}

Bytes BitFields(std::initializer_list<std::pair<uint32_t, unsigned>> fields) {
    BitWriter w;
    for (auto f : fields) w.put(f.first, f.second);
    return w.finish();
}

// ---------------------------------------------------------------------------
// Shrink

namespace {

// The encoder's copy of the table that the decoder builds. Codes up to 256 are fixed and count as
// used from the start; strings take codes from 257 up, each stored as a shorter string's code plus
// one byte.
struct ShrinkTable {
    // prefix and suffix are not initialised; they hold a value only for used codes from 257 up.
    uint16_t prefix[8192];
    uint8_t suffix[8192];
    bool used[8192];
    // How many entries extend each code directly. TestShrink reads it to tell whether a partial
    // clear would free the code it has just sent.
    uint16_t children[8192] = {};
    std::unordered_map<uint32_t, uint16_t> lookup;  // prefix << 8 | byte -> code
    unsigned nextFree = 257;
    unsigned usedCount = 0;

    ShrinkTable() {
        for (unsigned c = 0; c < 8192; ++c) used[c] = c <= 256;
    }
    void add(unsigned prefixCode, uint8_t byte) {
        // A full table takes no more entries until a partial clear makes room.
        if (nextFree >= 8192) return;
        prefix[nextFree] = static_cast<uint16_t>(prefixCode);
        suffix[nextFree] = byte;
        used[nextFree] = true;
        ++children[prefixCode];
        // The pair can't be in the map yet: the search that produced prefixCode stopped because
        // this very pair was missing.
        lookup[prefixCode << 8 | byte] = static_cast<uint16_t>(nextFree);
        ++usedCount;
        while (nextFree < 8192 && used[nextFree]) ++nextFree;
    }
    void partialClear() {
        // Children are marked before anything is freed, so only the entries that are leaves now
        // will go. If 257 is "ab" and 258 is "abc", 258 is freed and 257 stays until a later
        // clear; a single pass could take both.
        bool hasChild[8192] = {};
        for (unsigned c = 257; c < 8192; ++c)
            if (used[c] && prefix[c] >= 257) hasChild[prefix[c]] = true;
        for (unsigned c = 257; c < 8192; ++c) {
            if (used[c] && !hasChild[c]) {
                used[c] = false;
                --children[prefix[c]];
                lookup.erase(static_cast<uint32_t>(prefix[c]) << 8 | suffix[c]);
                --usedCount;
            }
        }
        // Freed codes can lie anywhere, so the search restarts at the bottom and the lowest hole
        // is filled first.
        nextFree = 257;
        while (nextFree < 8192 && used[nextFree]) ++nextFree;
    }
};

}  // namespace

Bytes TestShrink(const Bytes &data, unsigned clearAt) {
    BitWriter w;
    auto table = std::make_unique<ShrinkTable>();
    unsigned codeSize = 9;
    auto emit = [&](unsigned code) {
        // The pair 256, 1 widens the codes by one bit and is itself sent at the old width. Code
        // 600 at 9 bits first sends 256 and 1 in 9 bits each, then 600 in 10. The width doesn't
        // shrink again, not even after a partial clear.
        while (code >= (1u << codeSize)) {
            w.put(256, codeSize);
            w.put(1, codeSize);
            ++codeSize;
        }
        w.put(code, codeSize);
    };
    int prev = -1;
    size_t i = 0;
    while (i < data.size()) {
        // The decoder makes the entry (previous string + this string's first
        // byte) when it reads this code; the encoder makes it at the same
        // point so that partial clears leave both tables alike.
        if (prev >= 0) table->add(static_cast<unsigned>(prev), data[i]);
        // Extends the string for as long as the table knows it. The entry added just above can
        // already match: "aaa" sends 97 and then 257, a code the decoder is only now about to
        // define.
        unsigned code = data[i++];
        while (i < data.size()) {
            auto it = table->lookup.find(code << 8 | data[i]);
            if (it == table->lookup.end()) break;
            code = it->second;
            ++i;
        }
        emit(code);
        prev = static_cast<int>(code);
        // A partial clear frees the code just sent when no code extends it,
        // and the decoder's next entry would then hang off a freed code. So
        // near the limit the clear waits for a code that stays, and only a
        // full table forces it.
        bool stays = code < 256 || table->children[code] > 0;
        // With clearAt at 1000, a code that stays triggers the clear from 936 codes on, and any
        // code does at 1000. The 257 fixed codes count towards both limits.
        if ((table->usedCount + 257 >= clearAt - 64 && stays) || table->usedCount + 257 >= clearAt) {
            w.put(256, codeSize);
            w.put(2, codeSize);
            table->partialClear();
        }
    }
    return w.finish();
}

// ---------------------------------------------------------------------------
// Huffman lengths limited to 16 bits for implode's trees

namespace {

// Builds a Huffman tree and returns each symbol's depth. If a depth exceeds the limit, the
// frequencies are flattened and the tree is built again.
std::vector<uint8_t> limitedLengths(std::vector<uint64_t> freq, unsigned limit) {
    size_t n = freq.size();
    for (;;) {
        using Node = std::pair<uint64_t, int>;
        std::priority_queue<Node, std::vector<Node>, std::greater<Node>> q;
        // Leaves take the numbers 0 to n - 1 and the n - 1 inner nodes follow, so 2n slots are
        // enough. The root keeps -1, which ends the walk up from a leaf.
        std::vector<int> parent(2 * n, -1);
        for (size_t s = 0; s < n; ++s) q.push({freq[s], static_cast<int>(s)});
        int next = static_cast<int>(n);
        while (q.size() > 1) {
            Node a = q.top();
            q.pop();
            Node b = q.top();
            q.pop();
            parent[a.second] = next;
            parent[b.second] = next;
            q.push({a.first + b.first, next++});
        }
        std::vector<uint8_t> lens(n);
        unsigned maxLen = 0;
        for (size_t s = 0; s < n; ++s) {
            unsigned d = 0;
            for (int p = parent[s]; p >= 0; p = parent[p]) ++d;
            lens[s] = static_cast<uint8_t>(d);
            maxLen = std::max(maxLen, d);
        }
        if (maxLen <= limit) return lens;
        // Halving narrows the gaps between frequencies, and the + 1 keeps each above zero: 100
        // becomes 51 while 1 stays 1. Repeated rounds leave only 1s and 2s, whose tree is nearly
        // balanced, so the loop ends.
        for (auto &f : freq) f = f / 2 + 1;
    }
}

// Codes of the zip application note for the given lengths, each as its
// length's worth of bits to send first-bit-first.
std::vector<uint16_t> shannonFanoCodes(const std::vector<uint8_t> &lens) {
    // Symbols are sorted by length, and the stable sort keeps equal lengths in symbol order. The
    // decoder rebuilds the codes from the lengths alone, so this order is part of the format.
    std::vector<int> order(lens.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return lens[a] < lens[b]; });
    std::vector<uint16_t> codes(lens.size());
    uint32_t code = 0, increment = 0;
    unsigned lastLen = 0;
    // Codes are handed out from the longest back to the shortest, counting up in a 16-bit field
    // aligned to its top. Lengths 1, 2, 2 give the last symbol 00, the middle one 01 and the first
    // 1.
    for (int i = static_cast<int>(order.size()) - 1; i >= 0; --i) {
        code += increment;
        unsigned len = lens[order[i]];
        if (len != lastLen) {
            lastLen = len;
            increment = 1u << (16 - len);
        }
        codes[order[i]] = static_cast<uint16_t>(code >> (16 - len));
    }
    return codes;
}

void putCode(BitWriter &w, uint16_t code, unsigned len) {
    // BitWriter sends low bits first but a prefix code must start with its top bit, so the bits go
    // one at a time.
    for (int k = static_cast<int>(len) - 1; k >= 0; --k) w.put((code >> k) & 1, 1);
}

void putTree(BitWriter &w, const std::vector<uint8_t> &lens) {
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < lens.size();) {
        size_t j = i;
        while (j < lens.size() && lens[j] == lens[i] && j - i < 16) ++j;
        // One byte holds the run less 1 above the length less 1: three symbols of length 8 give
        // 0x27. Runs stop at 16 and lengths must be 1 to 16, or the halves would not fit.
        bytes.push_back(static_cast<uint8_t>(((j - i - 1) << 4) | (lens[i] - 1)));
        i = j;
    }
    // The count of bytes is sent less 1, so that 256 of them still fit in 8 bits.
    w.put(static_cast<uint32_t>(bytes.size() - 1), 8);
    for (uint8_t b : bytes) w.put(b, 8);
}

// One step over the input. A dist of 0 marks a literal, which has len 1.
struct Match {
    size_t len;
    size_t dist;
};

// Greedy longest matches through 3-byte hash chains.
std::vector<Match> findMatches(const Bytes &data, size_t minLen, size_t maxLen, size_t maxDist) {
    // The lengths of the returned steps add up to data.size(), so callers can follow the input by
    // summing them.
    std::vector<Match> out;
    std::unordered_map<uint32_t, std::vector<size_t>> chains;
    auto key = [&](size_t i) { return uint32_t{data[i]} | uint32_t{data[i + 1]} << 8 | uint32_t{data[i + 2]} << 16; };
    size_t i = 0;
    while (i < data.size()) {
        Match best{0, 0};
        if (i + 3 <= data.size()) {
            auto &c = chains[key(i)];
            int tries = 0;
            // The newest positions come first, so distances only grow and the first one too far
            // ends the search. The limit of 48 tries bounds the time on repetitive data.
            for (auto it = c.rbegin(); it != c.rend() && tries < 48; ++it, ++tries) {
                size_t d = i - *it;
                if (d > maxDist) break;
                // The source may run into the bytes being matched, so a run of one byte matches
                // itself at distance 1.
                size_t l = 0;
                while (i + l < data.size() && l < maxLen && data[*it + l] == data[i + l]) ++l;
                if (l > best.len) best = {l, d};
            }
        }
        // The chains are keyed on three bytes and can miss a two-byte match, hence this direct
        // look back over at most 64 positions.
        if (best.len < minLen && minLen == 2 && i >= 1 && i + 2 <= data.size()) {
            // two-byte matches are worth trying when no tree codes literals
            for (size_t d = 1; d <= std::min(i, size_t{64}); ++d)
                if (data[i - d] == data[i] && data[i - d + 1] == data[i + 1]) {
                    best = {2, d};
                    break;
                }
        }
        size_t step = best.len >= minLen ? best.len : 1;
        if (best.len < minLen) best = {0, 0};
        out.push_back(best.len >= minLen ? best : Match{1, 0});
        // Positions inside a match are entered too, so later matches can start there. This comes
        // after the search, which keeps a position from matching itself.
        for (size_t k = 0; k < step; ++k, ++i)
            if (i + 3 <= data.size()) chains[key(i)].push_back(i);
    }
    return out;
}

}  // namespace

// Works in two passes over the same tokens: the first counts symbols to build the trees, the
// second sends them. Both must derive the symbols in the same way, or a code would be sent for a
// symbol that was not counted.
Bytes TestImplode(const Bytes &data, unsigned flags) {
    const bool literalTree = (flags & 4) != 0;
    const unsigned dictBits = (flags & 2) != 0 ? 7 : 6;
    const size_t minLen = literalTree ? 3 : 2;
    // The upper part of a distance is one of 64 symbols, which gives a reach of 4096 with 6 low
    // bits and 8192 with 7.
    const size_t maxDist = size_t{64} << dictBits;
    std::vector<Match> tokens = findMatches(data, minLen, 63 + 255 + minLen, maxDist);

    // Starting at 1 gives unused symbols a code as well, because putTree can't express a length of
    // 0.
    std::vector<uint64_t> litFreq(256, 1), lenFreq(64, 1), distFreq(64, 1);
    size_t pos = 0;
    for (const Match &m : tokens) {
        if (m.dist == 0) {
            ++litFreq[data[pos]];
        } else {
            ++lenFreq[std::min<size_t>(m.len - minLen, 63)];
            ++distFreq[(m.dist - 1) >> dictBits];
        }
        pos += m.len;
    }
    auto litLens = limitedLengths(litFreq, 16);
    auto lenLens = limitedLengths(lenFreq, 16);
    auto distLens = limitedLengths(distFreq, 16);
    auto litCodes = shannonFanoCodes(litLens);
    auto lenCodes = shannonFanoCodes(lenLens);
    auto distCodes = shannonFanoCodes(distLens);

    BitWriter w;
    if (literalTree) putTree(w, litLens);
    putTree(w, lenLens);
    putTree(w, distLens);
    pos = 0;
    for (const Match &m : tokens) {
        if (m.dist == 0) {
            w.put(1, 1);
            uint8_t c = data[pos];
            if (literalTree)
                putCode(w, litCodes[c], litLens[c]);
            else
                w.put(c, 8);
        } else {
            w.put(0, 1);
            // Distances are sent less 1. With 6 low bits, distance 200 becomes 199: low bits 7,
            // then the code for 3.
            size_t d = m.dist - 1;
            w.put(static_cast<uint32_t>(d & ((1u << dictBits) - 1)), dictBits);
            size_t hi = d >> dictBits;
            putCode(w, distCodes[hi], distLens[hi]);
            size_t l = m.len - minLen;
            size_t sym = std::min<size_t>(l, 63);
            putCode(w, lenCodes[sym], lenLens[sym]);
            // Symbol 63 is followed by an extra byte, even when that byte is 0. With a minimum of
            // 3, length 100 gives 97, sent as symbol 63 and 34.
            if (sym == 63) w.put(static_cast<uint32_t>(l - 63), 8);
        }
        pos += m.len;
    }
    return w.finish();
}

// ---------------------------------------------------------------------------
// Reduce

Bytes TestReduce(const Bytes &data, int factor) {
    // A higher factor moves bits from the length to the distance: factor 1 has 7 length bits and
    // reaches 512 bytes back, factor 4 has 4 and reaches 4096.
    const unsigned lenMask = 0x7Fu >> (factor - 1);
    const size_t maxDist = size_t{256} << factor;
    const size_t maxLen = lenMask + 255 + 3;
    std::vector<Match> tokens = findMatches(data, 3, maxLen, maxDist);

    // The escaped stream: byte 144 starts a match; a literal 144 is 144, 0.
    Bytes mid;
    size_t pos = 0;
    for (const Match &m : tokens) {
        size_t len = m.len;
        // A match of 3 within 256 bytes would need the escape 144, 0,
        // which means a literal 144: send such matches as literals.
        if (m.dist != 0 && !(len == 3 && m.dist <= 256)) {
            // With factor 1, length 10 at distance 300 becomes 144, 0x87, 43: the top bit of 0x87
            // is the distance's high part, its low bits are 10 - 3, and 43 is the low byte of 299.
            size_t l = len - 3;
            size_t hi = (m.dist - 1) >> 8;
            unsigned field = static_cast<unsigned>(std::min<size_t>(l, lenMask));
            mid.push_back(144);
            mid.push_back(static_cast<uint8_t>((hi << (8 - factor)) | field));
            // A full length field announces one more length byte, so it is sent even when it is 0.
            if (field == lenMask) mid.push_back(static_cast<uint8_t>(l - lenMask));
            mid.push_back(static_cast<uint8_t>((m.dist - 1) & 0xFF));
        } else {
            for (size_t k = 0; k < len; ++k) {
                mid.push_back(data[pos + k]);
                if (data[pos + k] == 144) mid.push_back(0);
            }
        }
        pos += len;
    }

    // Follower sets: up to 32 most frequent successors of each byte.
    std::vector<std::map<uint8_t, uint64_t>> pairs(256);
    // Counting starts from byte 0 as the previous one, and the sending loop below must start the
    // same way to use matching sets.
    unsigned last = 0;
    for (uint8_t c : mid) {
        ++pairs[last][c];
        last = c;
    }
    std::vector<std::vector<uint8_t>> sets(256);
    for (unsigned x = 0; x < 256; ++x) {
        std::vector<std::pair<uint64_t, uint8_t>> v;
        for (auto &p : pairs[x]) v.push_back({p.second, p.first});
        // Ties go to the lower byte value, which makes the choice of 32 and the stream repeatable.
        std::sort(v.begin(), v.end(), [](auto &a, auto &b) { return a.first > b.first || (a.first == b.first && a.second < b.second); });
        for (size_t k = 0; k < v.size() && k < 32; ++k) sets[x].push_back(v[k].second);
    }
    BitWriter w;
    // The format stores the sets from byte 255 down to 0, each with a 6-bit size.
    for (int x = 255; x >= 0; --x) {
        w.put(static_cast<uint32_t>(sets[x].size()), 6);
        for (uint8_t c : sets[x]) w.put(c, 8);
    }
    last = 0;
    for (uint8_t c : mid) {
        const auto &s = sets[last];
        if (s.empty()) {
            w.put(c, 8);
        } else {
            auto it = std::find(s.begin(), s.end(), c);
            if (it == s.end()) {
                w.put(1, 1);
                w.put(c, 8);
            } else {
                // An index takes at least one bit, even in a set of one. Five followers need 3
                // bits, and a full set of 32 needs 5.
                unsigned bits = 1;
                while ((1u << bits) < s.size()) ++bits;
                w.put(0, 1);
                w.put(static_cast<uint32_t>(it - s.begin()), bits);
            }
        }
        last = c;
    }
    return w.finish();
}

// ---------------------------------------------------------------------------
// zlib as the reference

Bytes ZlibDeflateRaw(const Bytes &data, int level, int strategy) {
    z_stream z{};
    // Negative window bits select raw deflate, without the zlib header and checksum, as zip
    // members store it.
    deflateInit2(&z, level, Z_DEFLATED, -15, 8, strategy);
    // deflateBound covers the worst case, so the single Z_FINISH call below has room for the whole
    // stream.
    Bytes out(deflateBound(&z, static_cast<uLong>(data.size())) + 16);
    z.next_in = const_cast<Bytef *>(data.data());
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// Returns true only when the stream reaches its end marker. A truncated stream leaves the loop
// once the input is used up and gives false; out then still holds what was decoded.
bool ZlibInflateRaw(const Bytes &compressed, Bytes *out) {
    z_stream z{};
    inflateInit2(&z, -15);
    z.next_in = const_cast<Bytef *>(compressed.data());
    z.avail_in = static_cast<uInt>(compressed.size());
    out->clear();
    uint8_t buf[16384];
    int rc;
    do {
        z.next_out = buf;
        z.avail_out = sizeof buf;
        rc = inflate(&z, Z_NO_FLUSH);
        out->insert(out->end(), buf, buf + (sizeof buf - z.avail_out));
    } while (rc == Z_OK && (z.avail_in > 0 || z.avail_out == 0));
    inflateEnd(&z);
    return rc == Z_STREAM_END;
}

// ---------------------------------------------------------------------------
// Data

namespace {

uint32_t nextRandom(uint32_t &s) {
    // A state of 0 would stay 0 for good, which is why the callers set the seed's low bit. Seeds 2
    // and 3 therefore give the same data.
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
}

}  // namespace

Bytes TextData(size_t size, uint32_t seed) {
    static const char *const words[] = {"serve ", "volley ", "the ", "court ", "net ", "ball ",
                                        "match point", "\r\n", "deuce ", "advantage ", "game, set; ",
                                        "Kelzamar ", "0123456789 ", "tie-break\t"};
    uint32_t s = seed | 1;
    Bytes out;
    while (out.size() < size) {
        const char *w = words[nextRandom(s) % (sizeof words / sizeof words[0])];
        while (*w != '\0' && out.size() < size) out.push_back(static_cast<uint8_t>(*w++));
    }
    return out;
}

Bytes RandomData(size_t size, uint32_t seed) {
    uint32_t s = seed | 1;
    Bytes out(size);
    for (auto &b : out) b = static_cast<uint8_t>(nextRandom(s) >> 11);
    return out;
}

Bytes RunData(size_t size, uint32_t seed) {
    uint32_t s = seed | 1;
    Bytes out;
    while (out.size() < size) {
        // About a quarter of the runs use 144, the byte that reduce must escape.
        uint8_t b = static_cast<uint8_t>(nextRandom(s) % 4 == 0 ? 144 : nextRandom(s));
        size_t run = nextRandom(s) % 300;
        for (size_t k = 0; k < run && out.size() < size; ++k) out.push_back(b);
    }
    return out;
}

// ---------------------------------------------------------------------------
// Running the engine's methods

namespace {

struct ChunkedInput {
    // Must stay the first member: chunkRefill gets a pointer to it and casts that back to the
    // whole struct.
    UnzipInput in;
    const uint8_t *data;
    size_t size;
    size_t pos;
    size_t chunk;
};

int chunkRefill(UnzipInput *in) {
    auto *c = reinterpret_cast<ChunkedInput *>(in);
    // Hands out the next slice without copying, so the compressed bytes must outlive the run. A 0
    // reports the end of the input.
    if (c->pos >= c->size) return 0;
    size_t n = std::min(c->chunk, c->size - c->pos);
    in->next = c->data + c->pos;
    in->end = in->next + n;
    c->pos += n;
    return 1;
}

struct Collect {
    MethodRun *run;
    int stopAfter;
};

int collectWrite(void *user, const uint8_t *data, size_t count) {
    auto *c = static_cast<Collect *>(user);
    // The bytes are kept and counted before the stop is decided, so the output includes the write
    // that was refused. A stopAfter of 0 lets the method run to its end.
    c->run->out.insert(c->run->out.end(), data, data + count);
    ++c->run->writes;
    return c->stopAfter > 0 && c->run->writes >= c->stopAfter ? 1 : 0;
}

}  // namespace

// Runs one engine method over compressed and returns its code, output and number of writes. Small
// chunks make the method cross input boundaries in mid-code. Methods 0 and 8 don't use size, and
// an unknown method gives -1 with no output.
MethodRun RunMethod(int method, unsigned flags, const Bytes &compressed, uint64_t size, size_t chunk,
                    int stopAfter) {
    MethodRun run;
    ChunkedInput ci{};
    ci.data = compressed.data();
    ci.size = compressed.size();
    // A chunk of 0 means the whole input in one piece.
    ci.chunk = chunk == 0 ? compressed.size() + 1 : chunk;
    ci.in.refill = chunkRefill;
    // The window starts empty, so that even the first bytes come through chunkRefill in slices of
    // the chosen size.
    ci.in.next = ci.in.end = compressed.data();
    Collect col{&run, stopAfter};
    UnzipSink sink{collectWrite, &col};
    // One work area for every run: no method may depend on what an earlier
    // item left in it.
    static UnzipMethodWork *const shared = new UnzipMethodWork();
    UnzipMethodWork *work = shared;
    switch (method) {
    case 0: run.rc = UnzipCopyStored(&ci.in, &sink); break;
    case 1: run.rc = UnzipUnshrink(&ci.in, &sink, work, size); break;
    case 2: case 3: case 4: case 5:
        run.rc = UnzipUnreduce(&ci.in, &sink, work, method - 1, size);
        break;
    case 6: run.rc = UnzipExplode(&ci.in, &sink, work, flags, size, compressed.size()); break;
    case 8: run.rc = UnzipInflate(&ci.in, &sink, work); break;
    default: run.rc = -1; break;
    }
    return run;
}
