// The error module: the held error, the code tables and the text builders.
#include <cstdio>
#include <cstring>

#include "rwengine.h"
#include "rwerror.h"

namespace {

// Holds the first error raised until it is read, and turns error codes into text. _rwErrorRaise
// picks the common or core table by the code's top bit, builds "NAME : text" in that table's
// static buffer and hands it to _rwErrorReport, which records the code through RwErrorSet and
// sends the text as a debug message. The held error lives in the engine instance at an offset that
// _rwErrorOpen stores, so nothing is held before that module opens or after it closes, though
// messages can still be sent. RwErrorGet returns the held error and clears it for the next one.
struct ErrorCodeText {
    const char *name;
    const char *text;
};

// A row's position is its code without the top bit, so rows must keep the order of the
// enumeration. Each text is a format string, and whoever raises the code must pass arguments that
// match its conversions: E_RW_NOMEM needs one int, E_RW_BADPARAM one string.
const ErrorCodeText commonCodes[] = {
    {"E_RW_NOERROR", "No Error"},
    {"E_RW_NULLP", "NULL pointer passed to library routine"},
    {"E_RW_NOMEM", "Unable to allocate %d bytes of memory"},
    {"E_RW_BADOPEN", "Error opening the file %s"},
    {"E_RW_READ", "Read error on stream"},
    {"E_RW_WRITE", "Write error on stream"},
    {"E_RW_BADPARAM", "Invalid Parameter passed. %s"},
    {"E_RW_PLUGINNOTINIT", "Plugin not initialised"},
    {"E_RW_PLUGININIT", "Plugin has already been initialised"},
    {"E_RW_RANGE", "A supplied parameter was outside the expected range"},
    {"E_RW_NOFRAME", "Unable to find Frame"},
    {"E_RW_DEBUGSTACK", "Debug Library has Stack Depth mismatch"},
    {"E_RW_INVIMAGEFORMAT", "Image has no pixel memory allocated"},
    {"E_RW_INVIMAGEMASK", "The mask and image are not the same size"},
    {"E_RW_INVIMAGESIZE", "Destination and source images are of differing sizes"},
    {"E_RW_INVIMAGEDEPTH", "Invalid Image Depth"},
    {"E_RW_INVRASTERSIZE", "Invalid Raster size"},
    {"E_RW_INVRASTERFORMAT", "Unrecognised raster format"},
    {"E_RW_INVRASTERDEPTH", "Invalid Raster depth"},
    {"E_RW_FRAMENOMATRIX", "The frame does not have an associated matrix"},
    {"E_RW_BADVERSION", "The binary file format version is incompatible with this library"},
};
// Catches a row missing or added at compile time, but compares only the counts; two swapped rows
// would still pass.
static_assert(sizeof commonCodes / sizeof commonCodes[0] ==
              (size_t)(rwERRORCOMMONCOUNT_END - E_RW_NOERROR));

// Core codes start at 0 without the top bit, so the code itself is the row number. The same rules
// on order and arguments hold as for the common table; E_RW_READTEXMASK, for one, takes two
// strings.
const ErrorCodeText coreCodes[] = {
    {"E_RW_INVSTREAMACCESSTYPE", "Invalid stream access type."},
    {"E_RW_INVSTREAMTYPE", "Invalid stream type."},
    {"E_RW_ENDOFSTREAM", "At the end of the stream."},
    {"E_RW_CHUNKTYPEGET", "Unable to get a chunk of the given type"},
    {"E_RW_FREELISTFREED", "Free List value already on the free list"},
    {"E_RW_FREELISTINVMEMBOUND", "Invalid Free List memory boundary"},
    {"E_RW_FREELISTINVADDRESS", "Invalid Free List memory address"},
    {"E_RW_FREELISTTRASH", "An unused Free List entry has been overwritten"},
    {"E_RW_READTEXMASK", "Unable to read Texture %s / Mask %s"},
    {"E_RW_DEVICESTART", "Attempt to start Device failed"},
    {"E_RW_DEVICEOPEN", "Request to open device system refused"},
    {"E_RW_DEVICEERROR", "Device specific error: %s"},
    {"E_RW_STREAMOPEN", "Unable to open stream : %s"},
    {"E_RW_RASTERSTACK", "Insufficient Raster stack space available"},
    {"E_RW_RASTERSTACKEMPTY", "No Raster Currently on Stack"},
    {"E_RW_RASTERRECT", "Rectangle is not totally within Raster"},
    {"E_RW_ZEROLENGTH", "A Vector of Zero Length was passed for normalizing"},
    {"E_RW_NOPARENT", "The given object has no parent"},
    {"E_RW_SYSTEMREQUEST", "A system request call has failed, request code : 0x%x"},
    {"E_RW_NEGCLIPPLANE", "Negative positioned clip planes are invalid"},
    {"E_RW_NOCAMERA", "Cannot render until a Camera has been created"},
    {"E_RW_BADWINDOW", "Invalid view window dimensions supplied"},
    {"E_RW_NOFRAMEBUFFER", "Camera has no frame buffer raster"},
    {"E_RW_FRAMEBUFFERMISMATCH",
     "Resolutions of parent rasters of frame buffer and Z buffer are different"},
    {"E_RW_INSUFFICIENTRESOURCES", "Insufficient resources to satisfy the allocation of %d bytes."},
    {"E_RW_P2_LOCKEDPIPE", "Illegal operation on a locked pipeline"},
    {"E_RW_P2_EMPTYPIPELINE", "RwPipeline2Execute cannot execute a pipeline with no nodes :)"},
    {"E_RW_P2_RUNTOANDRUNFROM", "RwPipeline2Execute cannot accept both RunTo *and* RunFrom"},
    {"E_RW_P2_RUNTONOTVALID", "RunTo node not a member of the specified pipeline"},
    {"E_RW_P2_RUNFROMNOTVALID", "RunFrom node not a member of the specified pipeline"},
    {"E_RW_P2_PACKETPTRINVALID", "Value of input/output interruption packets pointer not as expected"},
    {"E_RW_P2_PACKETSCOPYFAILED", "Failed to make copies of packets input to RwPipeline2Execute()"},
    {"E_RW_P2_INVALIDRESUMEPIPELINE",
     "RwPipeline2Execute cannot resume a different pipeline to the one previously interrupted"},
    {"E_RW_P2_UNFINISHEDPIPELINE", "RwPipeline2Execute must resume and finish an interrupted pipeline"},
    {"E_RW_P2_IM3DNOTACTIVE",
     "Cannot render Im3D primitives outside of a RwIm3dTransform()/RwIm3dEnd() pair"},
    {"E_RW_P2_NOVERTS", "Cannot render Im3D primitive - not enough vertices transformed"},
    {"E_RW_P2_TOOMANYVERTS", "More than 65536 vertices passed to RwIm3DTransform. Not allowed"},
    {"E_RW_P2_INVALIDPRIMTYPE", "Unknown primitive type"},
};
static_assert(sizeof coreCodes / sizeof coreCodes[0] == (size_t)rwERRORCORECOUNT_END);

// The error module's own state; the held error lives in the instance.
struct ErrorModule {
    // Where the held RwError lies within an instance; -1 until the module is first opened.
    RwInt32 globalsOffset;
    // Opens less closes. While it is 0, globalsOffset must not be used.
    RwInt32 numInstances;
};
ErrorModule errorModule = {-1, 0};

// Gives null when the module is not open or no instance is current, so callers have to check. An
// error raised before RwEngineStart is therefore reported as a message but not held.
RwError *heldError() {
    if (errorModule.numInstances <= 0 || _rwEngineCurrent == nullptr) return nullptr;
    return RWENGINEGLOBALS(RwError, errorModule.globalsOffset);
}

// Builds "NAME : text" into `out`. The text is formatted into a local buffer
// first and copied afterwards, so an argument may point into `out` itself
// (a builder's earlier result); anything beyond the buffer is cut off.
const RwChar *buildCodeText(RwChar *out, const ErrorCodeText *table, size_t count, size_t index,
                            RwInt32 code, va_list args) {
    RwChar text[rwDEBUGBUFFERSIZE];
    if (index < count) {
        int used = std::snprintf(text, sizeof text, "%s : ", table[index].name);
        if (used < 0) used = 0;
        // snprintf returns the length it wanted, which can exceed the buffer. Without this test
        // the subtraction below would wrap round to a huge size.
        if ((size_t)used < sizeof text) {
            std::vsnprintf(text + used, sizeof text - (size_t)used, table[index].text, args);
        }
    } else {
        // Shows the full code and not the index: common code 0x80000050 gives index 80, past the
        // end of the table, and reads "Unknown error code 0x80000050".
        std::snprintf(text, sizeof text, "Unknown error code 0x%x", (unsigned)code);
    }
    // Copies the whole array whatever the text's length, so `out` must hold at least
    // rwDEBUGBUFFERSIZE characters.
    std::memcpy(out, text, sizeof text);
    return out;
}

// One buffer per table, so a common text and a core text can be in use together. A returned text
// lasts until the next one is built from the same table.
RwChar commonTextBuffer[rwDEBUGBUFFERSIZE];
RwChar coreTextBuffer[rwDEBUGBUFFERSIZE];

}  // namespace

// The first error wins: while one is held, later ones are ignored until RwErrorGet clears it. The
// argument is returned whether or not it was stored.
RwError *RwErrorSet(RwError *error) {
    RWAPIFUNCTION();
    RwError *held = heldError();
    if (held != nullptr && error != nullptr && held->pluginID == 0 &&
        held->errorCode == E_RW_NOERROR) {
        held->errorCode = error->errorCode;
        // E_RW_NOERROR serves as a mask for the top bit here. A common code is held under plugin 0
        // whoever raised it, while a core code keeps its plugin id, which is needed to tell whose
        // code it is.
        held->pluginID = (error->errorCode & E_RW_NOERROR) != 0 ? 0 : error->pluginID;
    }
    return error;
}

// Reading clears the held error, so a second call in a row reports E_RW_NOERROR. A null argument
// just clears it and returns null.
RwError *RwErrorGet(RwError *error) {
    RWAPIFUNCTION();
    RwError *held = heldError();
    if (error != nullptr) {
        if (held != nullptr) {
            *error = *held;
        } else {
            // With nothing to read from, the caller still gets a filled-in record that says no
            // error.
            error->pluginID = 0;
            error->errorCode = E_RW_NOERROR;
        }
    }
    if (held != nullptr) {
        held->pluginID = 0;
        held->errorCode = E_RW_NOERROR;
    }
    return error;
}

// Runs as the module's constructor in RwEngineStart. It keeps the offset for heldError and clears
// the block, which the engine does not initialise when it allocates the instance.
void *_rwErrorOpen(void *instance, RwInt32 offset, RwInt32 /*size*/) {
    errorModule.globalsOffset = offset;
    RwError *held = (RwError *)(static_cast<void *>((RwUInt8 *)instance + offset));
    held->pluginID = 0;
    held->errorCode = E_RW_NOERROR;
    errorModule.numInstances++;
    return instance;
}

void *_rwErrorClose(void *instance, RwInt32 /*offset*/, RwInt32 /*size*/) {
    // When this reaches 0, heldError gives null and later errors are no longer held.
    errorModule.numInstances--;
    return instance;
}

RwInt32 _rwErrorCode(RwInt32 code) { return code; }

const RwChar *_rwErrorCommonTextV(RwInt32 code, va_list args) {
    // Drops the top bit to get the row: 0x80000002 becomes 2, and with the argument 64 the text is
    // "E_RW_NOMEM : Unable to allocate 64 bytes of memory".
    size_t index = (size_t)((RwUInt32)code & 0x7FFFFFFFu);
    return buildCodeText(commonTextBuffer, commonCodes, sizeof commonCodes / sizeof commonCodes[0],
                         index, code, args);
}

const RwChar *_rwErrorCoreTextV(RwInt32 code, va_list args) {
    // A negative code becomes the largest size_t, which fails the range check in buildCodeText and
    // gives the unknown-code text.
    size_t index = code < 0 ? (size_t)-1 : (size_t)code;
    return buildCodeText(coreTextBuffer, coreCodes, sizeof coreCodes / sizeof coreCodes[0], index,
                         code, args);
}

// Builds the text without recording an error or sending a message; _rwTraceExit uses it to word
// its own report.
const RwChar *_rwErrorCommonText(RwInt32 code, ...) {
    va_list args;
    va_start(args, code);
    const RwChar *text = _rwErrorCommonTextV(code, args);
    va_end(args);
    return text;
}

const RwChar *_rwErrorCoreText(RwInt32 code, ...) {
    va_list args;
    va_start(args, code);
    const RwChar *text = _rwErrorCoreTextV(code, args);
    va_end(args);
    return text;
}

// The message goes out even when an earlier error is already held, so the debug output can show
// errors that RwErrorGet will not return.
void _rwErrorReport(const RwChar *file, RwInt32 line, const RwChar *function, RwInt32 pluginID,
                    RwInt32 code, const RwChar *text) {
    RwError error = {pluginID, _rwErrorCode(code)};
    RwErrorSet(&error);
    // _rwDebugMessage formats the text into its own buffer before calling the handler, so a
    // handler that raises another error cannot spoil this message.
    _rwDebugMessage(rwDEBUGERROR, file, line, function, text);
}

void _rwErrorRaise(const RwChar *file, RwInt32 line, const RwChar *function, RwInt32 pluginID,
                   RwInt32 code, ...) {
    va_list args;
    va_start(args, code);
    // The top bit marks a common code. The unsigned cast keeps the test on the bit pattern,
    // whatever the code's sign.
    const RwChar *text = ((RwUInt32)code & 0x80000000u) != 0 ? _rwErrorCommonTextV(code, args)
                                                              : _rwErrorCoreTextV(code, args);
    // The arguments can be released here because the finished text already stands in a static
    // buffer.
    va_end(args);
    _rwErrorReport(file, line, function, pluginID, code, text);
}
