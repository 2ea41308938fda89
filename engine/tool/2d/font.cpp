// Fonts: bitmap glyphs on up to four texture rasters, or outline glyphs
// stroked with the brush; their module, measuring, showing and flowing.
#include <cstring>

#include "fontpriv.h"

rt2dFontModule rt2dFontGlobals;

namespace {

const RwInt32 fontsPerBlock = 20;

}  // namespace

RwBool _rt2dFontOpen(void) {
    rt2dFontGlobals.freeList = RwFreeListCreate((RwInt32)sizeof(Rt2dFont), fontsPerBlock);
    std::strcpy(rt2dFontGlobals.path, "fonts\\");
    return rt2dFontGlobals.freeList != nullptr ? TRUE : FALSE;
}

void _rt2dFontClose(void) {
    if (rt2dFontGlobals.freeList != nullptr) {
        RwFreeListDestroy(rt2dFontGlobals.freeList);
        rt2dFontGlobals.freeList = nullptr;
    }
}

const RwChar *Rt2dFontSetPath(const RwChar *path) {
    RWAPIFUNCTION();
    if (path == nullptr || std::strlen(path) >= sizeof rt2dFontGlobals.path) {
        return nullptr;
    }
    std::strcpy(rt2dFontGlobals.path, path);
    return path;
}
