// The main menu (state 6), the two passes that fix the game mode (9 story,
// 10 free match), the court selection (13) and the character selection
// (12), which hands over to the match's presentation (22). Each is one
// step a pass: sub-state 0 builds the screen, 1 answers the menu flags,
// 2 waits for the closing wipe and frees what the screen made.
#pragma once

#include "gw2d.h"
#include "gwcore.h"

// The player whose character the character selection takes: 0 or 1.
extern RwUInt8 FeChoosingPlayer;

// What the selection screens hold; every handle is -1 when not held.
typedef struct FeSelectState {
    GWSprId arrows[2];            // left, right (mirrored)
    GWSprId courtPictures[2];     // court screen: front and back of a slide
    GWTexId courtTextures[2];
    RwUInt8 courtFront;
    GWSprId pictures[2][2];       // character screen: per player, two buffers
    GWTexId pictureTextures[2][2];
    RwUInt8 front[2];
    GWSprId courtBehind;          // the chosen court behind the characters
    GWTexId courtBehindTexture;
    GWSprId emblem;               // "FE_VS"
    GWTexId emblemTexture;
} FeSelectState;

extern FeSelectState FeSelect;

// Menu rows' y, items 0..6.
extern const RwReal FeMenuRowY[7];

void FeState6(void);
void FeState9(void);
void FeState10(void);
// Game mode 2; no state leads here.
void FeState11(void);
void FeState12(void);
void FeState13(void);
