// The front end's selection state that the data loaders read and reset.
#pragma once

#include "gamedata.h"

// 0 story, 1 free match.
extern RwUInt8 GameMode;

// The open courts (built from the court catalogue's copy) and their count;
// court number 99 is the go-to item.
extern CourtEntry FeCourtList[DATAMAXCOURTS];
extern RwUInt8 FeCourtCount;
// Selected entry of FeCourtList; the court loader takes its number.
extern RwUInt8 FeCourtIndex;
// Entry shown for player 0 and player 1.
extern RwUInt16 FeCharIndex[2];
