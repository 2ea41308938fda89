// From the character selection into a match and back: the court's
// presentation (state 22), the versus screen that loads the court (19),
// the match (20), and the story's bookkeeping after a win (21).
#pragma once

#include "gw2d.h"
#include "gwcore.h"

// Records a story win over character `beaten` (its catalogue name
// `beatenName`) by player 0's character `winnerCharacter` in the saved
// progress in memory: the beaten character's entry is found or appended,
// its times, scores and the entry index of the winner's own entry (0 when
// the winner has none) brought up to date. FALSE when the beaten character
// has no entry and the table is full: nothing is recorded then.
RwBool FeRecordResult(RwUInt16 beaten, const RwChar *beatenName, RwUInt16 winnerCharacter, RwUInt8 games0,
                      RwUInt8 games1, RwReal time);

// What the four states hold between passes.
typedef struct FeMatchStartState {
    GWModelId logoModel;          // state 22: "models\KZ_lgo02.dff"
    GWObjId logoObject;
    GWSprId bar;                  // the loading bar, states 22 and 19
    GWSprId emblem;               // state 19
    GWSprId pictures[2];
    GWTexId pictureTextures[2];
    RwInt32 names[2];
    RwUInt8 nextState;            // state 22's and 21's next state
    RwUInt8 result;               // MatchRun's last answer
    GWSprId freedPicture, lockPicture, gotoPicture;  // state 21
    GWTexId freedTexture;
    RwUInt16 beaten;              // state 21: the beaten character's catalogue index
    RwInt32 freedName;            // state 21: the freed character's name over its picture
} FeMatchStartState;

extern FeMatchStartState FeMatchStart;
// A step inside a sub-state of state 21.
extern RwUInt8 FeStep;

void FeState19(void);
void FeState20(void);
void FeState21(void);
void FeState22(void);
