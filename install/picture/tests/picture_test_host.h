// A picture host that records what the player draws and sets, counts live
// blocks and can fail the Nth allocation.
#ifndef SETUP_PICTURE_TEST_HOST_H
#define SETUP_PICTURE_TEST_HOST_H

#include <stdint.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "setup_picture.h"

namespace picturetest {

struct DrawCall {
    std::string what;  // "fill", "palette", "draw", "set", "kill"
    int32_t x = 0, y = 0, w = 0, h = 0;
    uint32_t value = 0;  // fill colour, timer period or timer id
    std::vector<uint32_t> pixels;  // a drawn frame's pixels, row by row from the top
};

struct Recorder {
    std::vector<DrawCall> calls;
    long live = 0;
    long allocations = 0;
    long failAt = 0;  // 0: never
    // The clock: each reading moves it on by step microseconds.
    uint64_t clock = 0, clockStep = 0;
};

inline Recorder &rec() {
    static Recorder r;
    return r;
}

inline uint32_t pixelOf(const SetupDib *dib, int32_t x, int32_t y) {
    const uint8_t *p = SetupDibPixelAddress(&dib->info->header, dib->pixels, x, y);
    switch (dib->info->header.biBitCount) {
    case 1: return (uint32_t)(*p >> (7 - (x & 7))) & 1u;
    case 4: return (x & 1) ? (uint32_t)(*p & 0x0F) : (uint32_t)(*p >> 4);
    default: return *p;
    }
}

// A bitmap's pixels, row by row from the top.
inline std::vector<uint32_t> pixelsOf(const SetupDib *dib) {
    std::vector<uint32_t> v;
    for (int32_t y = 0; y < dib->info->header.biHeight; ++y) {
        for (int32_t x = 0; x < dib->info->header.biWidth; ++x) v.push_back(pixelOf(dib, x, y));
    }
    return v;
}

inline void *hostAlloc(size_t size) {
    Recorder &r = rec();
    if (++r.allocations == r.failAt) return nullptr;
    ++r.live;
    return malloc(size);
}
inline void hostRelease(void *block) {
    if (block == nullptr) return;
    --rec().live;
    free(block);
}
inline void hostFill(SetupWindow, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t color) {
    DrawCall c;
    c.what = "fill";
    c.x = x, c.y = y, c.w = w, c.h = h, c.value = color;
    rec().calls.push_back(c);
}
inline void hostPalette(SetupWindow, const SetupDib *dib) {
    DrawCall c;
    c.what = "palette";
    c.value = SetupDibColorCount(&dib->info->header);
    rec().calls.push_back(c);
}
inline void hostDraw(SetupWindow, int32_t x, int32_t y, const SetupDib *dib) {
    DrawCall c;
    c.what = "draw";
    c.x = x, c.y = y, c.w = dib->info->header.biWidth, c.h = dib->info->header.biHeight;
    c.pixels = pixelsOf(dib);
    rec().calls.push_back(c);
}
inline void hostSetTimer(SetupWindow, uint32_t id, uint32_t ms) {
    DrawCall c;
    c.what = "set";
    c.x = (int32_t)id;
    c.value = ms;
    rec().calls.push_back(c);
}
inline void hostKillTimer(SetupWindow, uint32_t id) {
    DrawCall c;
    c.what = "kill";
    c.value = id;
    rec().calls.push_back(c);
}

inline uint64_t hostMicroseconds() {
    Recorder &r = rec();
    return r.clock += r.clockStep;
}

inline const SetupPictureHost *recordingHost() {
    static const SetupPictureHost host = {hostAlloc, hostRelease,   hostFill,      hostPalette,
                                          hostDraw,  hostSetTimer, hostKillTimer, hostMicroseconds};
    return &host;
}

// Installs the recorder for a test and checks that nothing leaks.
struct RecordingHost {
    RecordingHost() {
        rec() = Recorder();
        SetupPictureUseHost(recordingHost());
    }
    ~RecordingHost() {
        SetupPictureFree();
        if (rec().live != 0) ADD_FAILURE() << rec().live << " blocks left after SetupPictureFree";
        SetupPictureUseHost(nullptr);
    }
    const DrawCall *last(const std::string &what) const {
        for (auto it = rec().calls.rbegin(); it != rec().calls.rend(); ++it) {
            if (it->what == what) return &*it;
        }
        return nullptr;
    }
    int count(const std::string &what) const {
        int n = 0;
        for (const DrawCall &c : rec().calls) n += c.what == what;
        return n;
    }
};

}  // namespace picturetest

#endif
