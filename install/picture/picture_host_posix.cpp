// Off Windows there is no window: the heap, and drawing and timers that do
// nothing (the tests install a host that records them).
#include <stdlib.h>
#include <time.h>

#include "setup_picture.h"

namespace {

void *heapAlloc(size_t size) { return malloc(size); }
void heapRelease(void *block) { free(block); }
void noFill(SetupWindow, int32_t, int32_t, int32_t, int32_t, uint32_t) {}
void noPalette(SetupWindow, const SetupDib *) {}
void noDraw(SetupWindow, int32_t, int32_t, const SetupDib *) {}
void noSetTimer(SetupWindow, uint32_t, uint32_t) {}
void noKillTimer(SetupWindow, uint32_t) {}
uint64_t steadyMicroseconds(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (uint64_t)t.tv_sec * 1000000u + (uint64_t)t.tv_nsec / 1000u;
}

const SetupPictureHost kHost = {heapAlloc,   heapRelease, noFill, noPalette, noDraw, noSetTimer, noKillTimer,
                                steadyMicroseconds};

}  // namespace

const SetupPictureHost *SetupPictureHostPlatform(void) {
    return &kHost;
}
