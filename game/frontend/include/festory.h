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
