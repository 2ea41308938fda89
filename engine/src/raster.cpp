// Rasters: records from a pool, their plugin registry and the raster
// context stack; every pixel operation is the driver's standard function.
#include "rwraster.h"

#include <cstring>

#include "rwmodcheck.h"
#include "rwdevice.h"
#include "rwengine.h"
#include "rwerror.h"

namespace {

// Module state shared by the whole process. globalsOffset tells where this module's block lies
// inside the engine's globals, and numInstances goes up in _rwRasterOpen and down in
// _rwRasterClose, so zero means closed. The public calls test it before they touch the globals,
// because the offset means nothing until an open has stored it.
struct {
    RwInt32 globalsOffset;
    RwInt32 numInstances;
} rasterModule;

// Starts at the size of a bare RwRaster, and plugins add their data behind that. _rwRasterOpen
// reads the resulting totalSize once, when it creates the pool.
RwPluginRegistry rasterTKList = rwPLUGINREGISTRYINIT((RwInt32)sizeof(RwRaster), 0);

#define RWRASTERGLOBAL(field) (RWENGINEGLOBALS(rwRasterGlobals, rasterModule.globalsOffset)->field)

// Opening checks of the public operations: the module must be open and the
// pointers given non-null; errors are raised under the core's id.
#define RWRASTERCHECKOPEN(failure) RWCHECKOPEN(rasterModule.numInstances, rwID_COREPLUGIN, failure)
#define RWRASTERCHECKPTR(pointer, failure) \
    RWCHECKNULL((pointer) == nullptr, rwID_COREPLUGIN, failure)

// A standard function of the current instance; an empty slot (no driver
// installed yet) answers FALSE like the null standard.
RwBool rasterStandard(RwInt32 id, void *first, void *second, RwInt32 third) {
    // The id is used as an index without a range check, so callers must pass one of the rwSTANDARD
    // constants.
    RwStandardFunc fn = RWSRCGLOBAL(standards)[id];
    return fn != nullptr ? fn(first, second, third) : FALSE;
}

// Fails with E_RW_RASTERSTACKEMPTY when nothing but the empty raster is on
// the context stack.
RwBool rasterContextPushed(void) { return RWRASTERGLOBAL(rasterSP) > 0; }

}  // namespace

// Sets up the module's block in a new engine instance: the empty raster, the context stack and the
// record pool. It returns null on failure, before the instance is counted, so the public calls
// still treat the module as closed.
void *_rwRasterOpen(void *instance, RwInt32 offset, RwInt32 size) {
    if (size < rwRASTERGLOBALSSIZE) {
        return nullptr;
    }
    rasterModule.globalsOffset = offset;
    rwRasterGlobals *globals = RWENGINEGLOBALS(rwRasterGlobals, offset);
    std::memset(&globals->emptyRaster, 0, sizeof(globals->emptyRaster));
    // Marks the placeholder as having no pixels of its own; the memset has already zeroed its size
    // and offsets.
    globals->emptyRaster.cCreateFlags = rwRASTERNOPIXELS;
    globals->rasterSP = 0;
    // Slot 0 holds the empty raster for good. Popping the last real context thus still leaves
    // something to hand to the driver, and rasterSP equals the number of pushed contexts.
    globals->rasterStack[0] = &globals->emptyRaster;
    // The record size is fixed here for the life of the pool, which is why RwRasterRegisterPlugin
    // refuses to run once an instance is open.
    globals->rasterFreeList = RwFreeListCreate(rasterTKList.totalSize, 10);
    if (globals->rasterFreeList == nullptr) {
        return nullptr;
    }
    rasterModule.numInstances++;
    return instance;
}

// Destroys the pool and with it the memory of rasters not yet destroyed, without running their
// plugin destructors or the driver's destroy function.
void *_rwRasterClose(void *instance, RwInt32 offset, RwInt32 /*size*/) {
    rwRasterGlobals *globals = RWENGINEGLOBALS(rwRasterGlobals, offset);
    if (globals->rasterFreeList != nullptr) {
        RwFreeListDestroy(globals->rasterFreeList);
        globals->rasterFreeList = nullptr;
    }
    rasterModule.numInstances--;
    return instance;
}

// Builds a raster in three stages: a record from the pool, the driver's creation, then the plugin
// constructors. A failure at one stage undoes the stages before it in reverse and returns null.
RwRaster *RwRasterCreate(RwInt32 width, RwInt32 height, RwInt32 depth, RwInt32 flags) {
    RWAPIFUNCTION();
    RWRASTERCHECKOPEN(nullptr);
    RwRaster *raster = static_cast<RwRaster *>(RwFreeListAlloc(RWRASTERGLOBAL(rasterFreeList)));
    if (raster == nullptr) {
        return nullptr;
    }
    // A top-level raster is its own parent. RwRasterSubRaster copies this pointer, so following
    // parent once from a sub-raster, however deeply nested, reaches the top-level raster.
    raster->parent = raster;
    raster->cpPixels = nullptr;
    raster->palette = nullptr;
    raster->width = width;
    raster->height = height;
    raster->depth = depth;
    raster->stride = 0;
    raster->offsetX = 0;
    raster->offsetY = 0;
    raster->cType = 0;
    raster->cCreateFlags = 0;
    raster->cPrivateFlags = 0;
    raster->cPixelFormat = 0;
    raster->cState = 0;
    // The base fields are filled in before this call because the driver receives the record itself
    // and may read or replace them. The creation flags are passed only as the third argument and
    // are not stored here.
    if (!rasterStandard(rwSTANDARDRASTERCREATE, nullptr, raster, flags)) {
        RwFreeListFree(RWRASTERGLOBAL(rasterFreeList), raster);
        return nullptr;
    }
    if (rwPluginRegistryInitObject(&rasterTKList, raster) == nullptr) {
        // A plugin refused the raster: undo the driver's half as well.
        rasterStandard(rwSTANDARDRASTERDESTROY, nullptr, raster, 0);
        RwFreeListFree(RWRASTERGLOBAL(rasterFreeList), raster);
        return nullptr;
    }
    return raster;
}

// Tears down in the opposite order to RwRasterCreate: the plugin destructors run first, while the
// driver's part of the raster still exists, and the record goes back to the pool last.
RwBool RwRasterDestroy(RwRaster *raster) {
    RWAPIFUNCTION();
    RWRASTERCHECKOPEN(FALSE);
    RWRASTERCHECKPTR(raster, FALSE);
    rwPluginRegistryDeInitObject(&rasterTKList, raster);
    rasterStandard(rwSTANDARDRASTERDESTROY, nullptr, raster, 0);
    RwFreeListFree(RWRASTERGLOBAL(rasterFreeList), raster);
    return TRUE;
}

// Turns subRaster into a window onto part of raster. The caller supplies both records, and
// subRaster must have been created with rwRASTERNOPIXELS; otherwise the call returns null without
// raising an error here.
RwRaster *RwRasterSubRaster(RwRaster *subRaster, RwRaster *raster, RwRect *rect) {
    RWAPIFUNCTION();
    RWRASTERCHECKOPEN(nullptr);
    RWRASTERCHECKPTR(subRaster, nullptr);
    RWRASTERCHECKPTR(raster, nullptr);
    RWRASTERCHECKPTR(rect, nullptr);
    if ((subRaster->cCreateFlags & rwRASTERNOPIXELS) == 0) {
        return nullptr;
    }
    // Sums in 64 bits so that extreme rectangles cannot wrap into range; a
    // negative size would let the window reach outside the raster.
    const RwInt64 right = (RwInt64)rect->x + rect->w;
    const RwInt64 bottom = (RwInt64)rect->y + rect->h;
    // The corner must lie inside the raster and the far edges may touch its border. With a width
    // of 64, x = 60 and w = 4 gives right = 64 and passes, while w = 5 fails. A zero width or
    // height is allowed, but x = 64 is refused even with w = 0.
    if (rect->x < 0 || rect->x >= raster->width || rect->y < 0 || rect->y >= raster->height ||
        rect->w < 0 || rect->h < 0 || right > raster->width || bottom > raster->height) {
        RWERROR(E_RW_RASTERRECT);
        return nullptr;
    }
    subRaster->width = rect->w;
    subRaster->height = rect->h;
    // Offsets accumulate, so they are relative to the top-level raster and not to the raster
    // passed in. A window at x = 8 inside one whose offsetX is 16 gets offsetX 24.
    subRaster->offsetX = (RwInt16)(raster->offsetX + rect->x);
    subRaster->offsetY = (RwInt16)(raster->offsetY + rect->y);
    if (!rasterStandard(rwSTANDARDRASTERSUBRASTER, subRaster, raster, 0)) {
        return nullptr;
    }
    // Counts each successful attachment, so a caller that kept an earlier RwRasterGetState value
    // can see that the raster now shows something else.
    subRaster->cState++;
    subRaster->parent = raster->parent;
    return subRaster;
}

// For a raster that is not a window the result is the raster itself, so compare the two pointers
// rather than testing for null.
RwRaster *RwRasterGetParent(const RwRaster *raster) {
    RWAPIFUNCTION();
    RWRASTERCHECKOPEN(nullptr);
    RWRASTERCHECKPTR(raster, nullptr);
    return raster->parent;
}

// Failure is reported as -1 here and in the height, stride, depth and format getters, which keeps
// it apart from a legitimate zero.
RwInt32 RwRasterGetWidth(const RwRaster *raster) {
    RWAPIFUNCTION();
    RWRASTERCHECKOPEN(-1);
    RWRASTERCHECKPTR(raster, -1);
    return raster->width;
}

RwInt32 RwRasterGetHeight(const RwRaster *raster) {
    RWAPIFUNCTION();
    RWRASTERCHECKOPEN(-1);
    RWRASTERCHECKPTR(raster, -1);
    return raster->height;
}

RwInt32 RwRasterGetStride(const RwRaster *raster) {
    RWAPIFUNCTION();
    RWRASTERCHECKOPEN(-1);
    RWRASTERCHECKPTR(raster, -1);
    return raster->stride;
}

RwInt32 RwRasterGetDepth(const RwRaster *raster) {
    RWAPIFUNCTION();
    RWRASTERCHECKOPEN(-1);
    RWRASTERCHECKPTR(raster, -1);
    return raster->depth;
}

// The record keeps the format in units of 256, and the shift restores the flag position: a stored
// 0x05 is returned as 0x0500.
RwInt32 RwRasterGetFormat(const RwRaster *raster) {
    RWAPIFUNCTION();
    RWRASTERCHECKOPEN(-1);
    RWRASTERCHECKPTR(raster, -1);
    return (RwInt32)raster->cPixelFormat << 8;
}

// Failure returns 0, which is also the state of a newly cleared record, so the value alone does
// not reveal an error.
RwInt32 RwRasterGetState(const RwRaster *raster) {
    RWAPIFUNCTION();
    RWRASTERCHECKOPEN(0);
    RWRASTERCHECKPTR(raster, 0);
    return raster->cState;
}

RwRaster *RwRasterPushContext(RwRaster *raster) {
    RWAPIFUNCTION();
    RWRASTERCHECKOPEN(nullptr);
    RWRASTERCHECKPTR(raster, nullptr);
    // Slot 0 is taken by the empty raster, so at most rwRASTERCONTEXTSTACKSIZE - 1 contexts fit;
    // for a size of 10 the tenth push is refused.
    if (RWRASTERGLOBAL(rasterSP) >= rwRASTERCONTEXTSTACKSIZE - 1) {
        RWERROR(E_RW_RASTERSTACK);
        return nullptr;
    }
    // The driver is asked before the stack changes, so a refusal leaves the previous context on
    // top.
    if (!rasterStandard(rwSTANDARDSETRASTERCONTEXT, nullptr, raster, 0)) {
        return nullptr;
    }
    RWRASTERGLOBAL(rasterSP)++;
    RWRASTERGLOBAL(rasterStack)[RWRASTERGLOBAL(rasterSP)] = raster;
    return raster;
}

// Removes the top context, makes the one below it current in the driver and returns the removed
// raster. After the last pop the driver is given the empty raster from slot 0.
RwRaster *RwRasterPopContext(void) {
    RWAPIFUNCTION();
    RWRASTERCHECKOPEN(nullptr);
    if (!rasterContextPushed()) {
        RWERROR(E_RW_RASTERSTACKEMPTY);
        return nullptr;
    }
    RwRaster *popped = RWRASTERGLOBAL(rasterStack)[RWRASTERGLOBAL(rasterSP)];
    RWRASTERGLOBAL(rasterSP)--;
    RwRaster *top = RWRASTERGLOBAL(rasterStack)[RWRASTERGLOBAL(rasterSP)];
    if (!rasterStandard(rwSTANDARDSETRASTERCONTEXT, nullptr, top, 0)) {
        return nullptr;
    }
    return popped;
}

// With nothing pushed this raises an error instead of exposing the empty raster, which stays
// internal to the module.
RwRaster *RwRasterGetCurrentContext(void) {
    RWAPIFUNCTION();
    RWRASTERCHECKOPEN(nullptr);
    if (!rasterContextPushed()) {
        RWERROR(E_RW_RASTERSTACKEMPTY);
        return nullptr;
    }
    return RWRASTERGLOBAL(rasterStack)[RWRASTERGLOBAL(rasterSP)];
}

namespace {

// The two positioned renders differ only in their standard function.
RwRaster *rasterRenderAt(RwInt32 id, RwRaster *raster, RwInt32 x, RwInt32 y) {
    if (!rasterContextPushed()) {
        RWERROR(E_RW_RASTERSTACKEMPTY);
        return nullptr;
    }
    // The coordinates travel as a pair in a local array, so the pointer is valid only until the
    // driver function returns.
    RwInt32 position[2] = {x, y};
    // The driver's answer is not examined: a non-null result means that the checks passed, not
    // that pixels were drawn.
    rasterStandard(id, raster, position, 0);
    return raster;
}

}  // namespace

RwRaster *RwRasterRender(RwRaster *raster, RwInt32 x, RwInt32 y) {
    RWAPIFUNCTION();
    RWRASTERCHECKOPEN(nullptr);
    RWRASTERCHECKPTR(raster, nullptr);
    return rasterRenderAt(rwSTANDARDRASTERRENDER, raster, x, y);
}

RwRaster *RwRasterRenderFast(RwRaster *raster, RwInt32 x, RwInt32 y) {
    RWAPIFUNCTION();
    RWRASTERCHECKOPEN(nullptr);
    RWRASTERCHECKPTR(raster, nullptr);
    return rasterRenderAt(rwSTANDARDRASTERRENDERFAST, raster, x, y);
}

// Takes the destination from the context stack, as the positioned renders do, but hands the
// caller's rectangle straight to the driver, without clipping or checking it here.
RwRaster *RwRasterRenderScaled(RwRaster *raster, RwRect *rect) {
    RWAPIFUNCTION();
    RWRASTERCHECKOPEN(nullptr);
    RWRASTERCHECKPTR(raster, nullptr);
    RWRASTERCHECKPTR(rect, nullptr);
    if (!rasterContextPushed()) {
        RWERROR(E_RW_RASTERSTACKEMPTY);
        return nullptr;
    }
    rasterStandard(rwSTANDARDRASTERRENDERSCALED, raster, rect, 0);
    return raster;
}

// Clears the current context. The value goes to the driver unchanged as the third argument, so it
// must already be in the form the driver expects.
RwBool RwRasterClear(RwInt32 pixelValue) {
    RWAPIFUNCTION();
    RWRASTERCHECKOPEN(FALSE);
    if (!rasterContextPushed()) {
        RWERROR(E_RW_RASTERSTACKEMPTY);
        return FALSE;
    }
    rasterStandard(rwSTANDARDRASTERCLEAR, nullptr, nullptr, pixelValue);
    return TRUE;
}

RwBool RwRasterClearRect(RwRect *rect, RwInt32 pixelValue) {
    RWAPIFUNCTION();
    RWRASTERCHECKOPEN(FALSE);
    RWRASTERCHECKPTR(rect, FALSE);
    if (!rasterContextPushed()) {
        RWERROR(E_RW_RASTERSTACKEMPTY);
        return FALSE;
    }
    rasterStandard(rwSTANDARDRASTERCLEARRECT, nullptr, rect, pixelValue);
    return TRUE;
}

RwRaster *RwRasterShowRaster(RwRaster *raster, void *deviceHandle, RwUInt32 flags) {
    RWAPIFUNCTION();
    RWRASTERCHECKOPEN(nullptr);
    RWRASTERCHECKPTR(raster, nullptr);
    RWASSERT(raster->cType == rwRASTERTYPECAMERA);
    if (!rasterStandard(rwSTANDARDRASTERSHOWRASTER, raster, deviceHandle, (RwInt32)flags)) {
        return nullptr;
    }
    return raster;
}

// The driver writes the address through its first argument, and the raster goes second. A refusal
// returns null; otherwise the result is whatever address the driver stored.
RwUInt8 *RwRasterLock(RwRaster *raster, RwInt32 lockMode) {
    RWAPIFUNCTION();
    RWRASTERCHECKOPEN(nullptr);
    RWRASTERCHECKPTR(raster, nullptr);
    RwUInt8 *pixels = nullptr;
    if (!rasterStandard(rwSTANDARDRASTERLOCK, &pixels, raster, lockMode)) {
        return nullptr;
    }
    return pixels;
}

RwRaster *RwRasterUnlock(RwRaster *raster) {
    RWAPIFUNCTION();
    RWRASTERCHECKOPEN(nullptr);
    RWRASTERCHECKPTR(raster, nullptr);
    rasterStandard(rwSTANDARDRASTERUNLOCK, nullptr, raster, 0);
    return raster;
}

RwUInt8 *RwRasterLockPalette(RwRaster *raster, RwInt32 lockMode) {
    RWAPIFUNCTION();
    RWRASTERCHECKOPEN(nullptr);
    RWRASTERCHECKPTR(raster, nullptr);
    RwUInt8 *palette = nullptr;
    if (!rasterStandard(rwSTANDARDRASTERLOCKPALETTE, &palette, raster, lockMode)) {
        return nullptr;
    }
    return palette;
}

RwRaster *RwRasterUnlockPalette(RwRaster *raster) {
    RWAPIFUNCTION();
    RWRASTERCHECKOPEN(nullptr);
    RWRASTERCHECKPTR(raster, nullptr);
    rasterStandard(rwSTANDARDRASTERUNLOCKPALETTE, nullptr, raster, 0);
    return raster;
}

// Reserves size bytes in each raster created later. It must run while no instance is open, the
// reverse of RwRasterGetPluginOffset, which needs an open module. Both return -1 when their own
// checks fail.
RwInt32 RwRasterRegisterPlugin(RwInt32 size, RwInt32 pluginID, RwPluginConstructorFn constructCB,
                               RwPluginDestructorFn destructCB, RwPluginCopyFn copyCB) {
    RWAPIFUNCTION();
    // Pool records already have their final size once the module is open, so a plugin added then
    // would have its data beyond the end of each record.
    if (rasterModule.numInstances != 0) {
        RWERROR(E_RW_PLUGININIT);
        return -1;
    }
    if (size < 0) {
        RWERROR(E_RW_BADPARAM, "Invalid data block size specified");
        return -1;
    }
    return rwPluginRegistryAddPlugin(&rasterTKList, size, pluginID, constructCB, destructCB,
                                     copyCB);
}

RwInt32 RwRasterGetPluginOffset(RwInt32 pluginID) {
    RWAPIFUNCTION();
    RWRASTERCHECKOPEN(-1);
    return rwPluginRegistryGetPluginOffset(&rasterTKList, pluginID);
}

RwBool RwRasterValidatePlugins(const RwRaster *raster) {
    RWAPIFUNCTION();
    RWRASTERCHECKOPEN(FALSE);
    RWRASTERCHECKPTR(raster, FALSE);
    return rwPluginRegistryValidateObject(&rasterTKList, raster);
}
