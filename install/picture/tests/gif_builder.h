// A small GIF writer for the tests: blocks as the format lays them out, an
// LZW encoder that can defer the clear code when its table is full, and raw
// code packing for streams no encoder would write.
#ifndef SETUP_GIF_BUILDER_H
#define SETUP_GIF_BUILDER_H

#include <stdint.h>
#include <string.h>

#include <map>
#include <utility>
#include <vector>

namespace giftest {

typedef std::vector<uint8_t> Bytes;

inline Bytes join(Bytes a, const Bytes &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// width-bit codes, least significant bit first.
inline Bytes packCodes(const std::vector<std::pair<uint32_t, uint32_t>> &codes) {
    Bytes out;
    uint32_t acc = 0, bits = 0;
    for (const auto &c : codes) {
        acc |= c.first << bits;
        bits += c.second;
        while (bits >= 8) {
            out.push_back((uint8_t)acc);
            acc >>= 8;
            bits -= 8;
        }
    }
    if (bits > 0) out.push_back((uint8_t)acc);
    return out;
}

// LZW codes (with their widths) for pixels, starting with a clear code and
// ending with the end code. deferClear: when the table is full, go on
// without a clear code (the decoder then adds no entries).
inline std::vector<std::pair<uint32_t, uint32_t>> lzwCodes(const Bytes &pixels, uint32_t minSize,
                                                             bool deferClear) {
    std::vector<std::pair<uint32_t, uint32_t>> codes;
    const uint32_t clear = 1u << minSize, end = clear + 1;
    std::map<std::pair<uint32_t, uint8_t>, uint32_t> dict;
    uint32_t encNext = clear + 2;
    // The decoder's view: its next free code and code width, one entry
    // behind the encoder.
    uint32_t decNext = clear + 2, width = minSize + 1;
    bool firstAfterClear = true;
    auto emit = [&](uint32_t code) {
        codes.push_back({code, width});
        if (code == clear) {
            decNext = clear + 2;
            width = minSize + 1;
            firstAfterClear = true;
            return;
        }
        if (firstAfterClear) {
            firstAfterClear = false;
            return;
        }
        if (decNext < 4096) {
            ++decNext;
            if (decNext == (1u << width) && width < 12) ++width;
        }
    };
    emit(clear);
    if (pixels.empty()) {
        emit(end);
        return codes;
    }
    uint32_t cur = pixels[0];
    for (size_t i = 1; i < pixels.size(); ++i) {
        const uint8_t k = pixels[i];
        auto it = dict.find({cur, k});
        if (it != dict.end()) {
            cur = it->second;
            continue;
        }
        emit(cur);
        if (encNext < 4096) {
            dict[{cur, k}] = encNext++;
        } else if (!deferClear) {
            emit(clear);
            dict.clear();
            encNext = clear + 2;
        }
        cur = k;
    }
    emit(cur);
    emit(end);
    return codes;
}

// Data sub-blocks of at most chunk bytes, and the terminator.
inline Bytes subBlocks(const Bytes &data, size_t chunk = 255) {
    Bytes out;
    for (size_t i = 0; i < data.size(); i += chunk) {
        const size_t n = data.size() - i < chunk ? data.size() - i : chunk;
        out.push_back((uint8_t)n);
        out.insert(out.end(), data.begin() + (long)i, data.begin() + (long)(i + n));
    }
    out.push_back(0);
    return out;
}

// Colour table of 2^(sizeField+1) entries, entry i = (i, 2i, 3i) mod 256.
inline Bytes rampTable(uint32_t sizeField) {
    Bytes t;
    for (uint32_t i = 0; i < (1u << (sizeField + 1)); ++i) {
        t.push_back((uint8_t)i);
        t.push_back((uint8_t)(2 * i));
        t.push_back((uint8_t)(3 * i));
    }
    return t;
}

struct Builder {
    Bytes out;

    void le16(uint32_t v) {
        out.push_back((uint8_t)v);
        out.push_back((uint8_t)(v >> 8));
    }
    // Header and logical screen descriptor; a global table of
    // 2^(sizeField+1) ramp entries when sizeField >= 0.
    Builder &header(uint32_t w, uint32_t h, int sizeField = 7, uint8_t background = 0,
                    const char *version = "89a") {
        out.insert(out.end(), {'G', 'I', 'F'});
        out.insert(out.end(), version, version + 3);
        le16(w);
        le16(h);
        out.push_back(sizeField >= 0 ? (uint8_t)(0x80 | sizeField) : 0);
        out.push_back(background);
        out.push_back(0);
        if (sizeField >= 0) {
            const Bytes t = rampTable((uint32_t)sizeField);
            out.insert(out.end(), t.begin(), t.end());
        }
        return *this;
    }
    Builder &table(const Bytes &t) {
        out.insert(out.end(), t.begin(), t.end());
        return *this;
    }
    Builder &loop() {
        out.insert(out.end(), {0x21, 0xFF, 0x0B});
        const char *id = "NETSCAPE2.0";
        out.insert(out.end(), id, id + 11);
        out.insert(out.end(), {0x03, 0x01, 0x00, 0x00, 0x00});
        return *this;
    }
    Builder &control(uint32_t disposal, bool transparent, uint32_t delay, uint8_t index) {
        out.insert(out.end(), {0x21, 0xF9, 0x04});
        out.push_back((uint8_t)(disposal << 2 | (transparent ? 1 : 0)));
        le16(delay);
        out.push_back(index);
        out.push_back(0);
        return *this;
    }
    Builder &comment(const char *text) {
        out.insert(out.end(), {0x21, 0xFE});
        Bytes t(text, text + strlen(text));
        const Bytes b = subBlocks(t);
        out.insert(out.end(), b.begin(), b.end());
        return *this;
    }
    Builder &descriptor(uint32_t left, uint32_t top, uint32_t w, uint32_t h, uint8_t flags = 0) {
        out.push_back(0x2C);
        le16(left);
        le16(top);
        le16(w);
        le16(h);
        out.push_back(flags);
        return *this;
    }
    // Image data: the minimum code size and the sub-blocks of data.
    Builder &data(uint32_t minSize, const Bytes &codeBytes, size_t chunk = 255) {
        out.push_back((uint8_t)minSize);
        const Bytes b = subBlocks(codeBytes, chunk);
        out.insert(out.end(), b.begin(), b.end());
        return *this;
    }
    // A whole image of pixels (row by row, as stored) at left, top.
    Builder &image(uint32_t left, uint32_t top, uint32_t w, uint32_t h, const Bytes &pixels,
                   uint32_t minSize = 8, uint8_t flags = 0, const Bytes &local = Bytes()) {
        descriptor(left, top, w, h, flags);
        table(local);
        return data(minSize, packCodes(lzwCodes(pixels, minSize, false)));
    }
    Builder &trailer() {
        out.push_back(0x3B);
        return *this;
    }
};

}  // namespace giftest

#endif
