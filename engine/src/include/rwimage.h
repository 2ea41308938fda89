// Images: device-independent pictures in main memory (8-bit palette indices
// or 32-bit RwRGBA colours), their pixel memory, copies between depths,
// masks, gamma correction, the image search path, the registry of image
// file formats, the BMP and Sun raster readers and writers, and resampling.
#pragma once

#include "rwcolour.h"
#include "rwplugin.h"
#include "rwtypes.h"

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

// Every public operation below (except the plugin registration and offset
// look-up and the two array functions) fails with E_RW_PLUGINNOTINIT while
// the module is closed, and with E_RW_NULLP for a null image or colour.

// ---- Images ---------------------------------------------------------------

// New image without pixels (stride 0, no flags); null with
// E_RW_INVIMAGEDEPTH for a depth other than 8 and 32, or when no record can
// be had. Width and height are not checked here.
RwImage *RwImageCreate(RwInt32 width, RwInt32 height, RwInt32 depth);

// Frees an owned pixel block, runs the plugin destructors and returns the
// record; TRUE. Borrowed pixels are left alone.
RwBool RwImageDestroy(RwImage *image);

// Gives the image one owned block: rows of `stride` bytes (the row's bytes
// rounded up to 4) and, for depth 8, the 256-entry palette behind them.
// Null without an error when the image already has pixels; E_RW_BADPARAM
// for a negative size or a block beyond 2^31 - 1 bytes, E_RW_NOMEM when the
// allocation fails: the image is then unchanged.
RwImage *RwImageAllocatePixels(RwImage *image);

// Frees the owned block; null with E_RW_INVIMAGEFORMAT when there is none.
RwImage *RwImageFreePixels(RwImage *image);

// Store the value as given (nothing checked, freed or flagged); return the
// image.
RwImage *RwImageSetStride(RwImage *image, RwInt32 stride);
RwImage *RwImageSetPixels(RwImage *image, RwUInt8 *pixels);
RwImage *RwImageSetPalette(RwImage *image, RwRGBA *palette);

// The field; -1 (or null) on failure.
RwInt32 RwImageGetWidth(const RwImage *image);
RwInt32 RwImageGetHeight(const RwImage *image);
RwInt32 RwImageGetDepth(const RwImage *image);
RwInt32 RwImageGetStride(const RwImage *image);
RwUInt8 *RwImageGetPixels(const RwImage *image);
RwRGBA *RwImageGetPalette(const RwImage *image);
// The change counter, 0 on failure.
RwInt32 RwImageGetState(const RwImage *image);

// Copies the source's pixels (and, between 8-bit images, the palette) into
// the destination: same depths row by row, or 8-bit source into a 32-bit
// destination through the palette. Null with E_RW_INVIMAGESIZE for
// differing sizes, E_RW_INVIMAGEFORMAT for any other depth pair.
RwImage *RwImageCopy(RwImage *destImage, const RwImage *sourceImage);

// Alpha of every pixel (32-bit) or palette entry (8-bit) becomes the
// largest of its red, green and blue.
RwImage *RwImageMakeMask(RwImage *image);

// The image's alpha becomes the mask's: an owned 8-bit image is first made
// a 32-bit one through its palette. Null with E_RW_INVIMAGEMASK for
// differing sizes, E_RW_INVIMAGEFORMAT for a depth other than 8 and 32 or
// an 8-bit image that does not own its pixels, E_RW_NOMEM when the 32-bit
// block cannot be had; the image is then unchanged.
RwImage *RwImageApplyMask(RwImage *image, const RwImage *mask);

// ---- Gamma correction -----------------------------------------------------

// Rebuilds the correction tables for `gamma`; FALSE with E_RW_BADPARAM for
// a gamma that is not above 0.
RwBool RwImageGammaCorrectionSetGamma(RwReal gamma);
// The gamma last set, 0.0 while the module is closed.
RwReal RwImageGammaCorrectionGetGamma(void);

// Corrects the palette (8-bit) or the pixels (32-bit) in place and sets
// rwIMAGEGAMMAAPPLIED; null with E_RW_NULLP when they are missing.
RwImage *RwImageGammaCorrect(RwImage *image);
// Corrects one colour in place (alpha kept); returns it.
RwRGBA *RwRGBAGammaCorrect(RwRGBA *rgb);
// out[i] = in[i] corrected (or uncorrected), alpha kept; out may be in.
void _rwImageGammaCorrectArrayOfRGBA(RwRGBA *out, const RwRGBA *in, RwUInt32 count);
void _rwImageGammaUnCorrectArrayOfRGBA(RwRGBA *out, const RwRGBA *in, RwUInt32 count);

// Device pixel of a colour in a raster format, through the driver's
// standard function; 0 on failure.
RwUInt32 RwRGBAToPixel(const RwRGBA *rgbIn, RwInt32 rasterFormat);
// Colour of a device pixel; returns `rgbOut`, null on failure.
RwRGBA *RwRGBASetFromPixel(RwRGBA *rgbOut, RwUInt32 pixelValue, RwInt32 rasterFormat);

// ---- Plugins --------------------------------------------------------------

// Registers plugin data on images; only while the module is closed
// (E_RW_PLUGININIT), size not negative (E_RW_BADPARAM). Offset or -1.
RwInt32 RwImageRegisterPlugin(RwInt32 size, RwInt32 pluginID, RwPluginConstructorFn constructCB,
                              RwPluginDestructorFn destructCB, RwPluginCopyFn copyCB);
RwInt32 RwImageGetPluginOffset(RwInt32 pluginID);
RwBool RwImageValidatePlugins(const RwImage *image);

// ---- Search path and file formats -----------------------------------------

// Sets the ';'-separated list of prefixes tried in front of relative names;
// returns `path`, null with E_RW_NOMEM (old path kept).
const RwChar *RwImageSetPath(const RwChar *path);
// The current path (valid until the next RwImageSetPath).
RwChar *RwImageGetPath(void);

// Registers (or completes) the format of an extension given without dot;
// only its first 18 characters count. A null reader or writer keeps the one
// registered earlier. FALSE when no record can be had.
RwBool RwImageRegisterImageFormat(const RwChar *extension, RwImageReadFn imageRead,
                                  RwImageWriteFn imageWrite);

// Reads a file through the reader of its extension, trying each search
// path entry in turn; null without an error when the extension is unknown
// or the file is found and read nowhere.
RwImage *RwImageRead(const RwChar *imageName);

// Writes through the writer of the name's extension (no search path); the
// writer's result, null when there is none.
RwImage *RwImageWrite(RwImage *image, const RwChar *imageName);

// The extension text (dot included, in the letter case found) under which
// `imageName` exists along the search path, or null.
const RwChar *RwImageFindFileType(const RwChar *imageName);

// Reads the image and, when `maskName` is neither null nor empty, the mask,
// whose brightness becomes the image's alpha (a 32-bit image results). Null
// when either fails; nothing is left allocated.
RwImage *RwImageReadMaskedImage(const RwChar *imageName, const RwChar *maskName);

// Receives each full name tried; returns non-null to go on, null to stop.
typedef RwChar *(*RwImagePathCallBack)(RwChar *fullName, void *data);

// Calls `callback` with `name` behind each search path entry (or once with
// the name alone when it is absolute or the path is empty); the scratch
// buffer holding the full name has `extra` spare bytes. Returns `name`, or
// null when no scratch memory could be had.
const RwChar *rwImagePathForAllFullNames(const RwChar *name, RwInt32 extra,
                                         RwImagePathCallBack callback, void *data);

// The module's scratch buffer grown to at least `size` bytes; null with
// E_RW_NOMEM (old buffer kept).
RwChar *rwImageGetScratchMem(RwInt32 size);

// ---- BMP and Sun raster files ---------------------------------------------

// Readers: new image with pixels, or null (nothing left open or
// allocated). Writers: the image, or null when any write fails.
RwImage *RwImageReadBMP(const RwChar *imageName);
RwImage *RwImageWriteBMP(RwImage *image, const RwChar *imageName);
RwImage *RwImageReadRAS(const RwChar *imageName);
RwImage *RwImageWriteRAS(RwImage *image, const RwChar *imageName);

// Decodes a whole image file from an open stream: new image or null.
typedef RwImage *(*RwImageStreamDecodeFn)(RwStream *stream);

// The frame of every file reader: opens `imageName` for reading, decodes
// it and closes it on every path; null with E_RW_NULLP for a null name.
RwImage *_rwImageReadFile(const RwChar *imageName, RwImageStreamDecodeFn decode);

// Longest side of a compressed image file the readers take: larger than
// any raster a display driver accepts, small enough that a file cannot
// make a reader allocate without end before its data shows what it holds.
#define rwIMAGEFILEMAXSIDE 16384

// TRUE when a reader may allocate the image a file states: `storedBytes`
// (an uncompressed image's rows) must all be left in the stream; a
// compressed image (`storedBytes` -1) may have sides of at most
// rwIMAGEFILEMAXSIDE. FALSE with E_RW_INVIMAGESIZE otherwise.
RwBool _rwImageFileSizeAccepted(RwStream *stream, RwInt32 width, RwInt32 height,
                                RwInt64 storedBytes);

// Stores one decoded file row (`span`, `spanBits` bits a pixel) as image
// row `row`, `width` pixels; `rgbOrder` 1 takes 24-bit pixels as red,
// green, blue (0: blue first). FALSE with E_RW_INVIMAGEDEPTH for a depth
// pair it cannot convert (row untouched).
RwBool rwImageSetSpan(RwImage *image, RwInt32 row, const RwUInt8 *span, RwInt32 spanBits,
                      RwInt32 rgbOrder);

// ---- Resampling -----------------------------------------------------------

// Box-filters the 32-bit source into the 32-bit destination's size and
// carries the gamma flag over. Null with E_RW_INVIMAGEDEPTH for another
// depth, E_RW_INVIMAGESIZE for a size of 0 or below, or a source wider or
// taller than 65535.
RwImage *RwImageResample(RwImage *destImage, const RwImage *sourceImage);

// New 32-bit image of the given size resampled from an 8- or 32-bit
// source; null on failure with nothing left allocated.
RwImage *RwImageCreateResample(const RwImage *srcImage, RwInt32 width, RwInt32 height);

// Average colour along row `y >> 16` from fixed-point x0 to x1; TRUE.
RwBool _rwImageResampleGetSpan(const RwImage *image, RwUInt32 x0, RwUInt32 x1, RwUInt32 y,
                               RwRGBAReal *out);
