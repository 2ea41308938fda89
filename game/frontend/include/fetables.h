// The front end's tables: the selection lists built from the catalogue
// copies, the key names that the binding screens show, and the key
// bindings with the input callback that turns the keys into the players'
// flags and the menu flags.
#pragma once

#include "gamedata.h"
#include "player.h"

// ---- Selection lists ----------------------------------------------------------

typedef struct FeCharacterItem {
    RwUInt16 number;
    RwChar displayName[DATANAMESIZE];
    RwChar faceTexture[10];
} FeCharacterItem;

// The characters the player may choose, in catalogue order, the go-to item
// last; CharacterAvailableCount holds their number.
extern FeCharacterItem FeCharacterList[DATAMAXCHARACTERS];

// Compact the catalogue copy in one pass in index order: the filled slots
// (number not 0) move down to 0, 1, 2, ... and the slots they leave are
// cleared, until as many records as the copy's count are in place or the
// array ends; the count then says how many are in place.
// FeBuildCharacterList also lists every unlocked record in
// FeCharacterList and sets CharacterAvailableCount to the items listed.
void FeBuildCharacterList(void);
void FeBuildCourtList(void);

// ---- Key names ----------------------------------------------------------------

typedef struct FeKeyName {
    RwChar name[8];  // blank-padded in the table, zero-padded once prepared
    RwUInt32 letter; // 1 for the letter and digit keys
} FeKeyName;

// One entry for every GWUSRIKey code.
#define FEKEYNAMES 256
extern FeKeyName FeKeyNames[FEKEYNAMES];

// Turns the blanks of every key name into zero bytes.
void FePadNames(void);
// The index of the first zero byte among positions 1..15 of the name, 16
// when there is none (position 0 is not tested).
RwUInt8 FeNameLength(const RwChar *name);

// ---- Key bindings and the input callback ----------------------------------------

// The menus' eight bindings: up, down, left, right, confirm, back, overlay, pause.
#define FEMENUKEYS 8
extern RwUInt8 FeMenuKeys[FEMENUKEYS];

// 1 in the menus, 0 while a match is played.
extern RwInt32 FeInputMode;
// 1 until the first callback call, which clears the key states once.
extern RwInt32 FeInputFlush;
// Callback calls since the last reset; menu keys count from the 41st.
extern RwUInt32 FePollCount;
// 1 while the callback still ignores menu keys: the first 40 calls, and
// until the screen last built has been seen (FeScreenBuilt).
RwInt32 FeMenuKeysQuiet(void);
// A screen has been built: every screen that takes keys opens with a wipe
// (FeWipeOpen), which calls this. The screen starts with no last key and
// takes presses by ScreenBuilt's rule (match.h), which the match's court
// follows too: FeScreenSeen is 1 once it does. A key held since then
// needs a new press.
void FeScreenBuilt(void);
// The last key pressed (the lowest code of a frame).
extern RwUInt8 FeLastKey;
// 1 for each key code whose press the callback has read since the trace's
// last line: FeTracePass lists them and clears them.
extern RwUInt8 FeKeyEdgesSeen[256];

// The default bindings of both players and the menus.
void FeSetDefaultKeys(void);
// The game's input callback: the players' flags from the key states, the
// menu flags from the key edges.
void GWCDECL FeInputCallback(RwUInt8 *keyState, RwUInt8 *keyEdge);
