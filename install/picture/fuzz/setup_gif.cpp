// Runs the still decoder, an animation start and a number of ticks on the
// fuzzer's bytes, read from a block of exactly their size. Checks that the
// picture keeps a consistent header, that ticks never change its size, and
// that every block comes back at the end.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "setup_picture.h"

namespace {

// Blocks handed out and not yet released. Failed allocations and releases of NULL leave it alone,
// so it is zero exactly when the two sides balance.
long gLive = 0;

void *countedAlloc(size_t size) {
    void *p = malloc(size);
    if (p != NULL) ++gLive;
    return p;
}
void countedRelease(void *block) {
    if (block == NULL) return;
    --gLive;
    free(block);
}
void noFill(SetupWindow, int32_t, int32_t, int32_t w, int32_t h, uint32_t) {
    if (w < 0 || h < 0) abort();
}
void noPalette(SetupWindow, const SetupDib *dib) {
    if (SetupDibColorCount(&dib->info->header) > 256) abort();
}
void checkDraw(SetupWindow, int32_t, int32_t, const SetupDib *dib) {
    const SetupDibHeader &h = dib->info->header;
    // The stored image size must equal the row size times the height.
    if (h.biSizeImage != SetupDibRowSize(h.biWidth, h.biBitCount) * (uint32_t)h.biHeight) abort();
}
void noSetTimer(SetupWindow, uint32_t, uint32_t ms) {
    // A GIF delay is 16 bits in hundredths of a second, so 655350 ms is the longest.
    if (ms > 65535u * 10) abort();
}
void noKillTimer(SetupWindow, uint32_t) {}

// A clock that stands still keeps the outcome dependent on the input alone.
uint64_t noClock(void) { return 0; }
const SetupPictureHost kHost = {countedAlloc, countedRelease, noFill,     noPalette,
                                checkDraw,    noSetTimer,     noKillTimer, noClock};

void checkPicture() {
    // No picture is a valid result for input that did not decode.
    if (SetupPicture.info == NULL) return;
    const SetupDibHeader &h = SetupPicture.info->header;
    if (h.biWidth <= 0 || h.biHeight <= 0) abort();
    if (h.biBitCount != 1 && h.biBitCount != 4 && h.biBitCount != 8) abort();
    if (h.biSizeImage != SetupDibRowSize(h.biWidth, h.biBitCount) * (uint32_t)h.biHeight) abort();
    if (h.biClrUsed > 256) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    bytes.shrink_to_fit();
    const uint8_t *gif = bytes.empty() ? NULL : bytes.data();
    // Installed before the first allocation, so each block passes through the counters.
    SetupPictureUseHost(&kHost);

    SetupPictureReset();
    SetupGifDecodeStill(gif, size);
    checkPicture();

    SetupPictureReset();
    (void)SetupGifIsAnimated(gif, size);
    // The first byte picks a value from 0 to 2 for the third field; empty input has no first byte
    // and takes 0.
    SetupGifData d = {gif, size, size > 0 ? data[0] % 3u : 0u, 0x00102030};
    if (SetupGifPlay(&d, 1, SETUP_GIF_TIMER, NULL, 3, 4)) {
        checkPicture();
        const int32_t w = SetupPicture.info->header.biWidth, h = SetupPicture.info->header.biHeight;
        for (int i = 0; i < 12; ++i) {
            // A tick that answers 0 ends the run before the size is compared.
            if (!SetupGifPlay(&d, 0, SETUP_GIF_TIMER, NULL, 3, 4)) break;
            if (SetupPicture.info->header.biWidth != w || SetupPicture.info->header.biHeight != h) abort();
        }
        checkPicture();
    }

    // The picture is freed while the counting host is still installed; switching hosts first would
    // leave its release uncounted.
    SetupPictureFree();
    if (gLive != 0) abort();
    SetupPictureUseHost(NULL);
    return 0;
}
