// Private state of the image module, shared by its files (image.cpp,
// imagepath.cpp, the format readers and writers, resampling).
#pragma once

#include "rwengine.h"
#include "rwimage.h"
#include "rwmem.h"

// The image module's globals, one block inside the engine instance.
typedef struct RwImageGlobals {
    RwFreeList *imageFreeList;
    RwChar *pathBuffer;        // search path, ';'-separated prefixes
    RwInt32 pathBufferSize;    // bytes allocated for pathBuffer
    RwUInt8 gammaCorrectTable[256];
    RwUInt8 gammaUncorrectTable[256];
    RwReal gammaValue;
    RwChar *scratchBuffer;     // full names tried along the search path
    RwInt32 scratchBufferSize;
    RwFreeList *formatFreeList;
    RwImageFileFormat *formatList;
} RwImageGlobals;

static_assert(!rwPOINTER32 || sizeof(RwImageGlobals) == 544,
              "image module globals are 544 bytes on 32-bit targets");

// Where the globals are and whether the module is open (0 or 1).
typedef struct RwImageModuleInfo {
    RwInt32 globalsOffset;
    RwInt32 numInstances;
} RwImageModuleInfo;

extern RwImageModuleInfo imageModule;

// Module id under which the image module registers and reports errors.
#define rwID_IMAGEMODULE 0x406

#define RWIMAGEGLOBAL(field) (RWENGINEGLOBALS(RwImageGlobals, imageModule.globalsOffset)->field)

// TRUE when the module is open; otherwise raises E_RW_PLUGINNOTINIT.
RwBool _rwImageModuleCheck(const RwChar *function);

// ---- Shared by the image file readers and writers -------------------------

// Encodes the image; FALSE when a write fails.
typedef RwBool (*RwImageStreamEncodeFn)(RwStream *stream, const RwImage *image);

// TRUE when a writer can take the image: name, pixels and (8-bit) palette
// present; otherwise raises E_RW_NULLP.
RwBool _rwImageCheckWritable(const RwImage *image, const RwChar *imageName);

// Creates `imageName`, encodes the image and closes the file; the image, or
// null when the open, a write or the close fails.
RwImage *_rwImageWriteFile(RwImage *image, const RwChar *imageName, RwImageStreamEncodeFn encode);
