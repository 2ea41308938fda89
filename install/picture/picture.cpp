// The current picture, the host table, and the bitmap helpers that the
// decoders and the picture area share.
#include <string.h>

#include "gif_internal.h"
#include "setup_picture.h"

// Holds the current picture and the host table, and maps pixel coordinates to bits of bottom-up
// bitmaps. Blocks are taken and given back through whichever table is in use at that moment.
// dibCreate makes a bitmap's two blocks and dibFree returns them; the pixel functions find their
// byte through SetupDibPixelAddress, which relies on the same SetupDibRowSize that sized the
// allocation.
SetupDib SetupPicture = {NULL, NULL};

// NULL stands for the platform's table, so allocation works without any earlier call of
// SetupPictureUseHost.
static const SetupPictureHost *gHost = NULL;

const SetupPictureHost *SetupPictureHostInUse(void) {
    return gHost != NULL ? gHost : SetupPictureHostPlatform();
}

void SetupPictureUseHost(const SetupPictureHost *host) {
    gHost = host;
}

void *pictureAlloc(size_t size) {
    return SetupPictureHostInUse()->alloc(size);
}

void pictureRelease(void *block) {
    if (block != NULL) SetupPictureHostInUse()->release(block);
}

// Clearing both pointers lets an already empty bitmap be freed again, as pictureRelease skips
// NULL.
void dibFree(SetupDib *dib) {
    pictureRelease(dib->info);
    pictureRelease(dib->pixels);
    dib->info = NULL;
    dib->pixels = NULL;
}

uint32_t SetupDibRowSize(int32_t width, uint32_t bitsPerPixel) {
    // Rounds up to whole 32-bit units: 10 pixels at 4 bits are 40 bits, (40 + 31) / 32 = 2 units,
    // so 8 bytes. The product is 64-bit so that a large width cannot wrap it.
    return (uint32_t)((((uint64_t)(uint32_t)width * bitsPerPixel + 31) / 32) * 4);
}

// Pixel blocks larger than this are refused as if memory were out: the
// picture area is at most a screen, and a stated size must not make the
// reader ask for gigabytes (nor overflow biSizeImage).
static const uint64_t kMaxPixelBytes = 32u << 20;

// Overwrites both pointers without releasing them, so a bitmap that still holds blocks must go
// through dibFree first.
int dibCreate(SetupDib *dib, int32_t width, int32_t height, uint32_t bits) {
    dib->info = NULL;
    dib->pixels = NULL;
    if (width <= 0 || height <= 0) return 0;
    const uint64_t size = (uint64_t)SetupDibRowSize(width, bits) * (uint64_t)height;
    if (size > kMaxPixelBytes) return 0;
    SetupDibInfo *info = (SetupDibInfo *)pictureAlloc(sizeof(SetupDibInfo));
    if (info == NULL) return 0;
    uint8_t *pixels = (uint8_t *)pictureAlloc((size_t)size);
    if (pixels == NULL) {
        pictureRelease(info);
        return 0;
    }
    // The host's alloc leaves contents undefined; clearing also supplies the header fields not set
    // below, such as biCompression and biClrUsed.
    memset(info, 0, sizeof *info);
    memset(pixels, 0, (size_t)size);
    info->header.biSize = 40;
    info->header.biWidth = width;
    info->header.biHeight = height;
    info->header.biPlanes = 1;
    info->header.biBitCount = (uint16_t)bits;
    info->header.biSizeImage = (uint32_t)size;
    dib->info = info;
    dib->pixels = pixels;
    return 1;
}

int SetupPictureCreate(int32_t width, int32_t height) {
    // The old picture goes first, so a failure below leaves none.
    dibFree(&SetupPicture);
    // Rows of the width rounded up to 4 bytes: the 8-bit row size.
    if (!dibCreate(&SetupPicture, width, height, 8)) return 0;
    for (int i = 0; i < 256; ++i) {
        SetupDibColor *c = &SetupPicture.info->colors[i];
        c->rgbRed = c->rgbGreen = c->rgbBlue = (uint8_t)i;
    }
    return 1;
}

int SetupPictureReset(void) {
    return SetupPictureCreate(16, 16);
}

void SetupPictureFree(void) {
    dibFree(&SetupPicture);
    gifPlayerFree();
}

static uint32_t readLe32(const uint8_t *p) {
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

uint32_t SetupDibColorCount(const void *header) {
    const uint8_t *h = (const uint8_t *)header;
    uint32_t bits;
    if (readLe32(h) == 12) {
        bits = (uint32_t)h[10] | (uint32_t)h[11] << 8;
    } else {
        // Offset 32 is biClrUsed, so at least 36 bytes must be readable unless the size field is
        // 12.
        const uint32_t used = readLe32(h + 32);
        if (used != 0) return used;
        bits = (uint32_t)h[14] | (uint32_t)h[15] << 8;
    }
    switch (bits) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
    }
}

uint8_t *SetupDibPixelAddress(const SetupDibHeader *header, uint8_t *pixels, int32_t x, int32_t y) {
    const uint32_t row = SetupDibRowSize(header->biWidth, header->biBitCount);
    // Row 0 from the top is stored last: in a 16 x 16 picture at 8 bits, pixel 3, 0 is at 16 * 15
    // + 3 = 243.
    return pixels + (size_t)row * (size_t)(header->biHeight - y - 1) +
           ((size_t)x * header->biBitCount) / 8;
}

uint32_t dibGetPixel(const SetupDib *dib, int32_t x, int32_t y) {
    const uint8_t *p = SetupDibPixelAddress(&dib->info->header, dib->pixels, x, y);
    switch (dib->info->header.biBitCount) {
    // The leftmost pixel is the highest bit: x = 10 is in the row's second byte, shifted down by 7
    // - 2 = 5.
    case 1: return (uint32_t)(*p >> (7 - (x & 7))) & 1u;
    case 4: return (x & 1) ? (uint32_t)(*p & 0x0F) : (uint32_t)(*p >> 4);
    default: return *p;
    }
}

void dibSetPixel(SetupDib *dib, int32_t x, int32_t y, uint32_t value) {
    uint8_t *p = SetupDibPixelAddress(&dib->info->header, dib->pixels, x, y);
    switch (dib->info->header.biBitCount) {
    case 1: {
        const uint8_t bit = (uint8_t)(0x80u >> (x & 7));
        *p = (uint8_t)((value & 1u) ? (*p | bit) : (*p & ~bit));
        break;
    }
    case 4:
        // Odd x is the low half of the byte, even x the high half; the neighbour's half is kept.
        if (x & 1) *p = (uint8_t)((*p & 0xF0) | (value & 0x0F));
        else *p = (uint8_t)((*p & 0x0F) | (value & 0x0F) << 4);
        break;
    default: *p = (uint8_t)value; break;
    }
}
