// Shared pieces of the decompression fuzz targets.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "unzip_methods.h"

// Collects output up to a cap, then stops the method as an overrun would.
struct FuzzSink {
    std::vector<uint8_t> out;
    size_t cap = 1 << 18;
    UnzipSink sink{write, this};

    static int write(void *user, const uint8_t *data, size_t count) {
        auto *s = static_cast<FuzzSink *>(user);
        if (s->out.size() + count > s->cap) return 1;
        s->out.insert(s->out.end(), data, data + count);
        return 0;
    }
};

// One work area for the whole session: the methods must not depend on what
// an earlier run left in it.
inline UnzipMethodWork *FuzzWork() {
    static UnzipMethodWork *work = new UnzipMethodWork();
    return work;
}
