// Private state of the 2D overlay, shared by its files (overlay.cpp,
// sprite.cpp, cursor.cpp).
#pragma once

#include "gw2d.h"

typedef struct GWOverlayState {
    RwUInt32 ready;        // set by GW2DInit
    RwUInt32 toolkitOpen;  // the 2D toolkit was opened by GW2DInit
    Rt2dBrush *brush;
    RwTexture *textures[GWTEXMAX];
    Rt2dFont *fonts[GWFONTMAX];
    RwInt32 freeHead, freeTail;
    RwInt32 layerHead[GWSPRLAYERS], layerTail[GWSPRLAYERS];
    RwUInt32 drawnCount;
    RwUInt32 still;        // GW2DSetStill
    GWSprite sprites[GWSPRMAX];
} GWOverlayState;

extern GWOverlayState gwOverlay;

// The record of a sprite in use while the overlay is ready, else null.
GWSprite *_gwSprLive(GWSprId sprite);

// Forgets the cursor's raster and position (program start).
void _gwCursorReset(void);
