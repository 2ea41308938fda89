// The animation player: the first frame becomes the picture, each timer
// tick decodes the next frame, composes it into the picture and draws it.
#include <string.h>

#include "gif_internal.h"

namespace {

struct PlayerState {
    int active;
    GifColorTable table;
    uint32_t background;
    // From the last graphic control extension read.
    uint32_t delay;
    int transparent;
    uint32_t transparentIndex;
    // Byte offsets from the start of the data; 0: not set yet.
    size_t restartOffset;
    size_t nextOffset;
    // The frame drawn last, in frame coordinates.
    uint32_t lastDisposal;
    int32_t lastLeft, lastTop, lastWidth, lastHeight;
};

PlayerState gState;

// The composed picture as it was before the frame drawn last.
uint8_t *gSaved = NULL;
size_t gSavedSize = 0;

void copyClipped(uint8_t *to, size_t toSize, const uint8_t *from, size_t fromSize) {
    if (to == NULL || from == NULL) return;
    memcpy(to, from, toSize < fromSize ? toSize : fromSize);
}

size_t pictureSize(void) {
    return SetupPicture.info != NULL ? SetupPicture.info->header.biSizeImage : 0;
}

// The saved copy sized to size bytes, starting as zeros when it is new.
int ensureSaved(size_t size) {
    if (gSaved != NULL && gSavedSize == size) return 1;
    pictureRelease(gSaved);
    gSaved = NULL;
    gSavedSize = 0;
    gSaved = (uint8_t *)pictureAlloc(size);
    if (gSaved == NULL) return 0;
    memset(gSaved, 0, size);
    gSavedSize = size;
    return 1;
}

// Pacing of the ticks. A delay below two hundredths (0 is common) would run
// the timer flat out; such frames are shown a tenth of a second each, as web
// browsers show them, which is how their authors saw them. And whatever the
// delays, a tick waits at least kCostFactor times as long as its own decode
// and drawing took, so that large frames cannot take more than a fifth of
// the window's thread from the wizard, whose input then always comes first.
const uint32_t kShortestDelay = 2, kShortDelayShownAs = 10;
const uint64_t kCostFactor = 4;

uint32_t timerPeriodMs(uint32_t delay, uint64_t costMicroseconds) {
    const uint64_t shown = (delay < kShortestDelay ? kShortDelayShownAs : delay) * 10u;
    const uint64_t paced = (costMicroseconds * kCostFactor + 999u) / 1000u;
    const uint64_t period = shown > paced ? shown : paced;
    return period > 0x7FFFFFFFu ? 0x7FFFFFFFu : (uint32_t)period;
}

uint32_t colorRef(const GifColorTable *t, uint32_t i) {
    return (uint32_t)t->rgb[i * 3] | (uint32_t)t->rgb[i * 3 + 1] << 8 | (uint32_t)t->rgb[i * 3 + 2] << 16;
}

// Reads blocks from cur up to an image descriptor. disposal is set by a
// graphic control extension, else stays as given.
int scanToImage(GifCursor *cur, GifDescriptor *desc, uint32_t *disposal) {
    for (;;) {
        const size_t offset = cur->pos;
        uint8_t kind, label;
        if (!gifCursorByte(cur, &kind)) return 0;
        if (kind == 0x2C) {
            if (gState.restartOffset == 0) gState.restartOffset = offset;
            return gifReadImageDesc(cur, desc);
        }
        if (kind != 0x21 || !gifCursorByte(cur, &label)) return 0;
        const int sized = cur->pos < cur->size;
        const uint8_t size = sized ? cur->data[cur->pos] : 0;
        if (label == 0xFF && sized && size == 0x0B) {
            if (!gifSkipSubBlocks(cur)) return 0;
            continue;
        }
        if (gState.restartOffset == 0) gState.restartOffset = offset;
        if (label == 0xF9 && sized && size == 0x04) {
            uint8_t g[6];
            if (!gifCursorBytes(cur, g, sizeof g)) return 0;
            gState.transparent = g[1] & 1;
            *disposal = (uint32_t)(g[1] >> 2) & 7;
            gState.delay = (uint32_t)g[2] | (uint32_t)g[3] << 8;
            gState.transparentIndex = g[4];
            continue;
        }
        if (!gifSkipSubBlocks(cur)) return 0;
    }
}

int beginPlayer(const SetupGifData *gif, GifCursor *cur) {
    memset(&gState, 0, sizeof gState);
    GifScreen screen;
    if (!gifReadHeader(cur, &screen, &gState.table)) return 0;
    gState.background = gif->backgroundStyle == 0 ? gif->backgroundColor : 0;
    if (gState.table.present && screen.backgroundIndex < gState.table.count) {
        gState.background = colorRef(&gState.table, screen.backgroundIndex);
    }
    return 1;
}

}  // namespace

void gifPlayerFree(void) {
    memset(&gState, 0, sizeof gState);
    pictureRelease(gSaved);
    gSaved = NULL;
    gSavedSize = 0;
}

int SetupGifPlay(const SetupGifData *gif, int start, uint32_t timerId, SetupWindow window,
                 int32_t x, int32_t y) {
    const SetupPictureHost *host = SetupPictureHostInUse();
    const uint64_t began = host->microseconds();
    host->killTimer(window, timerId);
    if (gif == NULL || gif->bytes == NULL) return 0;
    GifCursor cur = {gif->bytes, gif->size, 0};
    if (start) {
        if (!beginPlayer(gif, &cur)) return 0;
    } else {
        if (!gState.active || gState.nextOffset > gif->size) return 0;
        cur.pos = gState.nextOffset;
    }

    uint32_t disposal = 0, depth;
    GifDescriptor desc;
    if (!scanToImage(&cur, &desc, &disposal) || !gifReadLocalTable(&cur, &desc, &gState.table, &depth)) {
        return 0;
    }
    // Later frames are composed into the picture pixel by pixel, which needs
    // the picture's own depth; a frame of another depth stops the animation.
    if (!start && (SetupPicture.info == NULL || SetupPicture.info->header.biBitCount != depth)) return 0;
    SetupDib frame;
    if (!gifFrameCreate(&frame, &desc, &gState.table, depth)) return 0;

    if (start) {
        if (!ensureSaved(frame.info->header.biSizeImage)) {
            dibFree(&frame);
            return 0;
        }
    } else if (gState.lastDisposal == 2) {
        host->fillRect(window, x + gState.lastLeft, y + gState.lastTop, gState.lastWidth, gState.lastHeight,
                       gState.background);
    } else if (gState.lastDisposal == 3) {
        copyClipped(SetupPicture.pixels, pictureSize(), gSaved, gSavedSize);
    }
    copyClipped(gSaved, gSavedSize, SetupPicture.pixels, pictureSize());

    GifCompose compose = {&SetupPicture, gState.transparent, gState.transparentIndex};
    if (!gifDecodeImage(&cur, &desc, &frame, start ? NULL : &compose)) {
        dibFree(&frame);
        return 0;
    }
    host->realizePalette(window, &frame);
    if (!start) host->drawDib(window, x + (int32_t)desc.left, y + (int32_t)desc.top, &frame);
    gState.lastLeft = (int32_t)desc.left;
    gState.lastTop = (int32_t)desc.top;
    gState.lastWidth = (int32_t)desc.width;
    gState.lastHeight = (int32_t)desc.height;
    gState.lastDisposal = disposal;
    if (start) {
        dibFree(&SetupPicture);
        SetupPicture = frame;
    } else {
        dibFree(&frame);
    }
    gState.nextOffset = cur.pos < cur.size && cur.data[cur.pos] == 0x3B ? gState.restartOffset : cur.pos;
    gState.active = 1;
    host->setTimer(window, timerId, timerPeriodMs(gState.delay, host->microseconds() - began));
    return 1;
}
