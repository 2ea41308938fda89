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
    RwUInt32 ahead;        // GW2DSetAhead
    // Of each pass, the milliseconds its next drawing moves the animations
    // beyond the last poll's frame time: the frame times of the turns that
    // drew nothing since it last drew, less the frame time a drawing ahead
    // already moved them.
    RwInt32 pendingMs[2];
    GWSprite sprites[GWSPRMAX];
} GWOverlayState;

extern GWOverlayState gwOverlay;

// The record of a sprite in use while the overlay is ready, else null.
GWSprite *_gwSprLive(GWSprId sprite);

// A turn of the frame pump that drew nothing (it found window messages):
// its frame time moves the animations at the overlay's next drawing, so
// that they keep to the game's time however few turns draw.
void GW2DFrameUndrawn(void);

// Forgets the cursor's raster and position (program start).
void _gwCursorReset(void);
