// The screens the main menu opens that all lead back to it: the match
// options (state 16), the controls (17) and the credits (18). Each is one
// step a pass: sub-state 0 builds the screen, 1 answers the menu flags,
// 2 waits for the closing wipe and frees what the screen made.
#pragma once

#include "gw2d.h"
#include "gwcore.h"

// The highlighted row of the options and controls.
extern RwUInt8 FeMenuItem;

typedef struct FeOptionsState {
    GWSprId arrows[4][2];  // per row: left, right
} FeOptionsState;

typedef struct FeControlsState {
    RwUInt8 player;          // the player whose keys are shown
    RwUInt8 previousPlayer;
    RwUInt32 waiting;        // 1 while the next key becomes the row's binding
    RwUInt32 redraw;
    GWSprId arrows[2];
} FeControlsState;

typedef struct FeCreditsState {
    RwUInt8 page;        // 0..3
    RwUInt8 lines;
    RwReal timer;        // seconds since the last page turn
    RwUInt8 front;       // the text set in front, 0 or 1
    RwInt32 sets[2][10];
} FeCreditsState;

extern FeOptionsState FeOptions;
extern FeControlsState FeControls;
extern FeCreditsState FeCredits;

// The credits: four pages of up to ten lines; kind 0 ends a page, 1 shows
// a text of the language table, 2 a credited name.
typedef struct FeCreditLine {
    RwUInt8 kind;
    RwUInt8 index;
    RwReal y;
} FeCreditLine;

#define FECREDITPAGES 4
#define FECREDITLINES 10
extern const FeCreditLine FeCreditPages[FECREDITPAGES][FECREDITLINES];
extern const RwChar FeCreditNames[9][20];

// The clock's seconds for options 0..9 (10 plays without a clock) and the
// games to win for options 0..3.
extern const RwUInt16 FeClockSeconds[10];
extern const RwUInt8 FeGamesToWin[4];

void FeState16(void);
void FeState17(void);
void FeState18(void);

// ---- Character gallery (state 14) ---------------------------------------------

#define FEGALLERYCARDS 6

typedef struct FeGalleryCard {
    GWSprId panel, lock, face;
    GWTexId faceTexture;  // -1 when none is held
    RwInt32 name, number;
} FeGalleryCard;

typedef struct FeGalleryState {
    RwUInt8 cursor, previousCursor;  // card 0..5
    RwUInt16 top, previousTop;       // copy index on card 0, even, at most 14
    GWSprId portraits[2];
    GWTexId portraitTextures[2];
    RwUInt8 front;                   // the portrait in front
    FeGalleryCard cards[FEGALLERYCARDS];
    GWSprId background, sidePanels[2], frame, upArrow, downArrow;
    RwInt32 details[6];              // the values beside the labels
} FeGalleryState;

extern FeGalleryState FeGallery;

void FeState14(void);
