// Images: device-independent pictures in main memory (8-bit palette indices
// or 32-bit RwRGBA colours), their pixel memory, copies between depths,
// masks, gamma correction, the image search path, the registry of image
// file formats, the BMP and Sun raster readers and writers, and resampling.
#pragma once

#include "rwplugin.h"
#include "rwtypes.h"

struct RwRGBA;

// Flags of RwImage::flags.
enum RwImageFlag : RwInt32 {
    rwIMAGEOWNSPIXELS = 0x01,    // cpPixels is one block owned by the image
    rwIMAGEGAMMAAPPLIED = 0x02,  // RwImageGammaCorrect has run on the image
};

typedef struct RwImage {
    RwInt32 flags;     // RwImageFlag bits
    RwInt32 width;     // pixels per row
    RwInt32 height;    // rows
    RwInt32 depth;     // bits per pixel: 8 or 32
    RwInt32 stride;    // bytes from one row to the next
    RwUInt8 *cpPixels; // first row, or null
    RwRGBA *palette;   // 256 entries for 8-bit images, or null
    RwUInt8 state;     // change counter, wraps at 256
} RwImage;

static_assert(!rwPOINTER32 || sizeof(RwImage) == 32, "image record is 8 words on 32-bit targets");

// Reader of an image file format: full file name in, new image (with
// pixels) out, or null.
typedef RwImage *(*RwImageReadFn)(const RwChar *imageName);
// Writer: the image and a file name; the image on success, null on failure.
typedef RwImage *(*RwImageWriteFn)(RwImage *image, const RwChar *imageName);

// Characters of a format record's extension texts, terminator included: a
// dot and at most rwIMAGEEXTENSIONCHARS characters of the extension.
#define rwIMAGEEXTENSIONSIZE 20
#define rwIMAGEEXTENSIONCHARS 18

typedef struct RwImageFileFormat {
    RwChar lowerExtension[rwIMAGEEXTENSIONSIZE];  // ".bmp"
    RwChar upperExtension[rwIMAGEEXTENSIONSIZE];  // ".BMP"
    RwImageReadFn imageRead;                      // null: no reader
    RwImageWriteFn imageWrite;                    // null: no writer
    struct RwImageFileFormat *next;               // most recently registered first
} RwImageFileFormat;

// ---- Module ---------------------------------------------------------------

// Engine module of images (id 0x406). Open creates the image and format free
// lists and the 256-byte path buffer (empty path) and sets gamma 1.0;
// returns the instance, or null when an allocation fails (nothing left
// allocated). Close frees the scratch and path buffers, every format record
// and both free lists (images still alive are not visited); returns the
// instance.
void *_rwImageOpen(void *instance, RwInt32 offset, RwInt32 size);
void *_rwImageClose(void *instance, RwInt32 offset, RwInt32 size);

// Bytes of the image module's globals inside the engine instance.
RwInt32 _rwImageGlobalsSize(void);
