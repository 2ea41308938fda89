// The image module: image records and their pixel memory, copies between
// depths, masks and gamma correction.
#include "image.h"

#include <cmath>
#include <cstring>

#include "rwerror.h"

RwImageModuleInfo imageModule = {-1, 0};

namespace {

// Plugin registry of image records.
RwPluginRegistry imageTKList = rwPLUGINREGISTRYINIT((RwInt32)sizeof(RwImage), 0);

// Images and format records come from free lists of these many entries a
// block.
constexpr RwInt32 imageFreeListBlock = 20;
constexpr RwInt32 formatFreeListBlock = 3;
constexpr RwInt32 initialPathSize = 256;

void buildGammaTables(RwReal gamma) {
    RwImageGlobals *g = RWENGINEGLOBALS(RwImageGlobals, imageModule.globalsOffset);
    g->gammaValue = gamma;
    const RwReal recip = 1.0f / gamma;
    const RwReal step = 1.0f / 255.0f;
    g->gammaCorrectTable[0] = 0;
    g->gammaUncorrectTable[0] = 0;
    for (int i = 1; i < 256; ++i) {
        const RwReal x = (RwReal)i * step;
        g->gammaCorrectTable[i] = (RwUInt8)(std::pow((double)x, (double)recip) * 255.0 + 0.5);
        g->gammaUncorrectTable[i] = (RwUInt8)(std::pow((double)x, (double)gamma) * 255.0 + 0.5);
    }
}

}  // namespace

RwInt32 _rwImageGlobalsSize(void) { return (RwInt32)sizeof(RwImageGlobals); }

void *_rwImageOpen(void *instance, RwInt32 offset, RwInt32 /*size*/) {
    imageModule.globalsOffset = offset;
    RwImageGlobals *g = (RwImageGlobals *)(static_cast<void *>((RwUInt8 *)instance + offset));
    g->imageFreeList = RwFreeListCreate(imageTKList.totalSize, imageFreeListBlock);
    if (g->imageFreeList == nullptr) return nullptr;
    g->formatFreeList = RwFreeListCreate((RwInt32)sizeof(RwImageFileFormat), formatFreeListBlock);
    if (g->formatFreeList == nullptr) {
        RwFreeListDestroy(g->imageFreeList);
        g->imageFreeList = nullptr;
        return nullptr;
    }
    g->pathBuffer = (RwChar *)RwMalloc(initialPathSize);
    if (g->pathBuffer == nullptr) {
        RwFreeListDestroy(g->formatFreeList);
        RwFreeListDestroy(g->imageFreeList);
        g->formatFreeList = nullptr;
        g->imageFreeList = nullptr;
        return nullptr;
    }
    g->pathBufferSize = initialPathSize;
    g->pathBuffer[0] = '\0';
    imageModule.numInstances++;
    buildGammaTables(1.0f);
    g->formatList = nullptr;
    g->scratchBuffer = nullptr;
    g->scratchBufferSize = 0;
    return instance;
}

void *_rwImageClose(void *instance, RwInt32 offset, RwInt32 /*size*/) {
    RwImageGlobals *g = (RwImageGlobals *)(static_cast<void *>((RwUInt8 *)instance + offset));
    if (g->scratchBuffer != nullptr) {
        RwFree(g->scratchBuffer);
        g->scratchBuffer = nullptr;
        g->scratchBufferSize = 0;
    }
    if (g->pathBuffer != nullptr) {
        RwFree(g->pathBuffer);
        g->pathBuffer = nullptr;
        g->pathBufferSize = 0;
    }
    while (g->formatList != nullptr) {
        RwImageFileFormat *next = g->formatList->next;
        RwFreeListFree(g->formatFreeList, g->formatList);
        g->formatList = next;
    }
    if (g->formatFreeList != nullptr) {
        RwFreeListDestroy(g->formatFreeList);
        g->formatFreeList = nullptr;
    }
    if (g->imageFreeList != nullptr) {
        RwFreeListDestroy(g->imageFreeList);
        g->imageFreeList = nullptr;
    }
    imageModule.numInstances--;
    return instance;
}

RwBool _rwImageModuleCheck(const RwChar *function) {
    if (imageModule.numInstances > 0) return TRUE;
    _rwErrorRaise(RWFILENAME, __LINE__, function, rwID_IMAGEMODULE, E_RW_PLUGINNOTINIT);
    return FALSE;
}
