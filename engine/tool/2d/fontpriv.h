// The font module's state, shared by its reader and its drawing.
#pragma once

#include "rt2dpriv.h"

typedef struct rt2dFontModule {
    RwFreeList *freeList;
    RwChar path[rt2dFONTPATHSIZE];  // folder of metrics files and images
} rt2dFontModule;

extern rt2dFontModule rt2dFontGlobals;
