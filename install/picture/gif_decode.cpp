// GIF reading shared by the still decoder and the player: header, colour
// tables, image descriptors and the LZW image data; and the still decoder.
#include <string.h>

#include "gif_internal.h"

int gifCursorByte(GifCursor *cur, uint8_t *out) {
    if (cur->pos >= cur->size) return 0;
    *out = cur->data[cur->pos++];
    return 1;
}

int gifCursorBytes(GifCursor *cur, uint8_t *out, size_t n) {
    if (n > cur->size - cur->pos) return 0;
    memcpy(out, cur->data + cur->pos, n);
    cur->pos += n;
    return 1;
}

int gifCursorSkip(GifCursor *cur, size_t n) {
    if (n > cur->size - cur->pos) return 0;
    cur->pos += n;
    return 1;
}

int gifSkipSubBlocks(GifCursor *cur) {
    for (;;) {
        uint8_t n;
        if (!gifCursorByte(cur, &n)) return 0;
        if (n == 0) return 1;
        if (!gifCursorSkip(cur, n)) return 0;
    }
}

static int readColorTable(GifCursor *cur, uint8_t sizeField, GifColorTable *table) {
    const uint32_t count = 1u << ((sizeField & 7) + 1);
    if (!gifCursorBytes(cur, table->rgb, (size_t)count * 3)) return 0;
    table->count = count;
    table->present = 1;
    return 1;
}

int gifReadHeader(GifCursor *cur, GifScreen *screen, GifColorTable *table) {
    uint8_t h[13];
    table->count = 0;
    table->present = 0;
    // The version bytes after the letters are not examined.
    if (!gifCursorBytes(cur, h, sizeof h)) return 0;
    if (h[0] != 'G' || h[1] != 'I' || h[2] != 'F') return 0;
    screen->flags = h[10];
    screen->backgroundIndex = h[11];
    if (h[10] & 0x80) return readColorTable(cur, h[10], table);
    return 1;
}

int gifReadImageDesc(GifCursor *cur, GifDescriptor *desc) {
    uint8_t d[9];
    if (!gifCursorBytes(cur, d, sizeof d)) return 0;
    desc->left = (uint32_t)d[0] | (uint32_t)d[1] << 8;
    desc->top = (uint32_t)d[2] | (uint32_t)d[3] << 8;
    desc->width = (uint32_t)d[4] | (uint32_t)d[5] << 8;
    desc->height = (uint32_t)d[6] | (uint32_t)d[7] << 8;
    desc->flags = d[8];
    return 1;
}

static uint32_t depthOfTable(const GifColorTable *table) {
    if (!table->present) return 8;
    if (table->count <= 2) return 1;
    if (table->count <= 16) return 4;
    return 8;
}

int gifReadLocalTable(GifCursor *cur, const GifDescriptor *desc, GifColorTable *table,
                      uint32_t *depth) {
    if ((desc->flags & 0x80) && !readColorTable(cur, desc->flags, table)) return 0;
    *depth = depthOfTable(table);
    return 1;
}

int gifFrameCreate(SetupDib *frame, const GifDescriptor *desc, const GifColorTable *table,
                   uint32_t depth) {
    if (desc->width == 0 || desc->height == 0) return 0;
    if (!dibCreate(frame, (int32_t)desc->width, (int32_t)desc->height, depth)) return 0;
    if (table->present) {
        frame->info->header.biClrUsed = table->count;
        for (uint32_t i = 0; i < table->count; ++i) {
            SetupDibColor *c = &frame->info->colors[i];
            c->rgbRed = table->rgb[i * 3];
            c->rgbGreen = table->rgb[i * 3 + 1];
            c->rgbBlue = table->rgb[i * 3 + 2];
        }
    }
    return 1;
}

namespace {

enum { kMaxCodes = 4096 };

struct LzwWork {
    uint16_t prefix[kMaxCodes];
    uint8_t suffix[kMaxCodes];
    uint8_t stack[kMaxCodes];
};

// Codes, least significant bit first, across the data sub-blocks.
struct CodeReader {
    GifCursor *cur;
    uint8_t block[256];
    uint32_t len, pos;
    uint32_t acc;
    uint32_t bits;
};

int loadSubBlock(CodeReader *r) {
    uint8_t n;
    // A zero size byte inside the image data ends it too early.
    if (!gifCursorByte(r->cur, &n) || n == 0) return 0;
    if (!gifCursorBytes(r->cur, r->block, n)) return 0;
    r->len = n;
    r->pos = 0;
    return 1;
}

int readCode(CodeReader *r, uint32_t width, uint32_t *code) {
    while (r->bits < width) {
        if (r->pos == r->len && !loadSubBlock(r)) return 0;
        r->acc |= (uint32_t)r->block[r->pos++] << r->bits;
        r->bits += 8;
    }
    *code = r->acc & ((1u << width) - 1);
    r->acc >>= width;
    r->bits -= width;
    return 1;
}

// Places pixels in row order (or the four interlace passes) and composes.
struct PixelSink {
    SetupDib *frame;
    const GifCompose *compose;
    int32_t left, top;
    int32_t width, height;
    uint32_t mask;
    int interlaced;
    int pass;
    int32_t x, y;
    int32_t rowsDone;
};

const int32_t kPassStart[4] = {0, 4, 2, 1};
const int32_t kPassStep[4] = {8, 8, 4, 2};

// 1 when the image is complete after this pixel.
int emitPixel(PixelSink *s, uint32_t value) {
    uint32_t v = value & s->mask;
    const GifCompose *c = s->compose;
    if (c != NULL) {
        const int32_t px = s->left + s->x, py = s->top + s->y;
        const int inside = px < c->picture->info->header.biWidth &&
                           py < c->picture->info->header.biHeight;
        if (c->transparent && v == c->transparentIndex && inside) v = dibGetPixel(c->picture, px, py);
        if (inside) dibSetPixel(c->picture, px, py, v);
    }
    dibSetPixel(s->frame, s->x, s->y, v);
    if (++s->x < s->width) return 0;
    s->x = 0;
    if (++s->rowsDone == s->height) return 1;
    if (!s->interlaced) {
        ++s->y;
        return 0;
    }
    s->y += kPassStep[s->pass];
    while (s->y >= s->height) {
        // A pass without rows in the image is passed over; the row count
        // ends the image before the passes run out.
        if (++s->pass == 4) return 1;
        s->y = kPassStart[s->pass];
    }
    return 0;
}

enum DecodeResult { kFailed, kEnded };

DecodeResult runLzw(CodeReader *r, uint32_t minSize, LzwWork *w, PixelSink *sink) {
    const uint32_t clear = 1u << minSize, end = clear + 1;
    uint32_t next = clear + 2, width = minSize + 1, old = 0, code;
    for (uint32_t i = 0; i < clear; ++i) {
        w->prefix[i] = 0;
        w->suffix[i] = (uint8_t)i;
    }
    if (!readCode(r, width, &code)) return kFailed;
    for (;;) {
        if (code == end) return kEnded;
        if (code == clear) {
            next = clear + 2;
            width = minSize + 1;
            do {
                if (!readCode(r, width, &code)) return kFailed;
            } while (code == clear);
            if (code == end) return kFailed;
            if (code >= next) code = 0;
            if (emitPixel(sink, code)) return kEnded;
            old = code;
        } else {
            if (code > next) return kFailed;
            uint32_t depth = 0, c = code;
            if (code == next) {
                // The string of the old code followed by its first byte:
                // that byte comes out last, so it goes on the stack first.
                uint32_t first = old, steps = 0;
                while (first >= clear) {
                    if (++steps > kMaxCodes) return kFailed;
                    first = w->prefix[first];
                }
                w->stack[depth++] = (uint8_t)first;
                c = old;
            }
            while (c >= clear) {
                if (depth >= kMaxCodes) return kFailed;
                w->stack[depth++] = w->suffix[c];
                c = w->prefix[c];
            }
            if (depth >= kMaxCodes) return kFailed;
            w->stack[depth++] = (uint8_t)c;
            const uint8_t firstByte = (uint8_t)c;
            // A full table takes no entry: an encoder may defer the clear
            // code, and the codes stay 12 bits wide until it comes.
            if (next < kMaxCodes) {
                w->prefix[next] = (uint16_t)old;
                w->suffix[next] = firstByte;
                ++next;
                if (next == (1u << width) && width < 12) ++width;
            }
            while (depth > 0) {
                if (emitPixel(sink, w->stack[--depth])) return kEnded;
            }
            old = code;
        }
        if (!readCode(r, width, &code)) return kFailed;
    }
}

}  // namespace

int gifDecodeImage(GifCursor *cur, const GifDescriptor *desc, SetupDib *frame,
                   const GifCompose *compose) {
    uint8_t minSize;
    if (!gifCursorByte(cur, &minSize) || minSize < 2 || minSize > 9) return 0;
    CodeReader reader;
    reader.cur = cur;
    reader.len = reader.pos = 0;
    reader.acc = reader.bits = 0;
    if (!loadSubBlock(&reader)) return 0;
    LzwWork *work = (LzwWork *)pictureAlloc(sizeof(LzwWork));
    if (work == NULL) return 0;
    PixelSink sink;
    sink.frame = frame;
    sink.compose = compose;
    sink.left = (int32_t)desc->left;
    sink.top = (int32_t)desc->top;
    sink.width = (int32_t)desc->width;
    sink.height = (int32_t)desc->height;
    sink.mask = (1u << frame->info->header.biBitCount) - 1;
    sink.interlaced = (desc->flags & 0x40) != 0;
    sink.pass = 0;
    sink.x = sink.y = 0;
    sink.rowsDone = 0;
    const DecodeResult result = runLzw(&reader, minSize, work, &sink);
    pictureRelease(work);
    if (result == kFailed) return 0;
    // The rest of the image data: sub-blocks the decoder did not need (the
    // end code may sit in a sub-block of its own) and the terminator. Data
    // that ends here leaves the cursor at the end, where the next read fails.
    if (!gifSkipSubBlocks(cur)) cur->pos = cur->size;
    return 1;
}

// The cursor over gif after its header and global colour table.
static int openGif(GifCursor *cur, const uint8_t *gif, size_t size, GifColorTable *table) {
    if (gif == NULL) return 0;
    cur->data = gif;
    cur->size = size;
    cur->pos = 0;
    GifScreen screen;
    return gifReadHeader(cur, &screen, table);
}

int SetupGifDecodeStill(const uint8_t *gif, size_t size) {
    GifCursor cur;
    GifColorTable table;
    if (!openGif(&cur, gif, size, &table)) return 0;
    for (;;) {
        uint8_t kind, label;
        if (!gifCursorByte(&cur, &kind)) return 0;
        if (kind == 0x2C) break;
        if (kind != 0x21 || !gifCursorByte(&cur, &label) || !gifSkipSubBlocks(&cur)) return 0;
    }
    GifDescriptor desc;
    uint32_t depth;
    SetupDib frame;
    if (!gifReadImageDesc(&cur, &desc) || !gifReadLocalTable(&cur, &desc, &table, &depth) ||
        !gifFrameCreate(&frame, &desc, &table, depth)) {
        return 0;
    }
    if (!gifDecodeImage(&cur, &desc, &frame, NULL)) {
        dibFree(&frame);
        return 0;
    }
    dibFree(&SetupPicture);
    SetupPicture = frame;
    return 1;
}

int SetupGifIsAnimated(const uint8_t *gif, size_t size) {
    GifCursor cur;
    GifColorTable table;
    uint8_t block[3];
    if (!openGif(&cur, gif, size, &table) || !gifCursorBytes(&cur, block, sizeof block)) return 0;
    return block[0] == 0x21 && block[1] == 0xFF && block[2] == 0x0B;
}
