// The story's result table: one entry per beaten character with its best
// and last win.
#include <cstring>

#include "festory.h"
#include "gamedata.h"
#include "match.h"

namespace {

// The entries in use: the stored count, at most the table's size.
RwUInt32 usedEntries(void) {
    return SaveRecord.entryCount < (RwUInt32)kProgressEntryCount ? SaveRecord.entryCount
                                                                  : (RwUInt32)kProgressEntryCount;
}

RwInt32 findEntry(RwUInt16 character) {
    RwUInt32 used = usedEntries();
    for (RwUInt32 i = 0; i < used; i++) {
        if (SaveRecord.entries[i].characterId == (RwInt32)character) return (RwInt32)i;
    }
    return -1;
}

// Player 1's games fewer, or as many with more for player 0.
RwBool betterScore(RwUInt32 score, RwUInt32 best) {
    RwUInt32 lost = score & 0xFF, bestLost = best & 0xFF;
    if (lost != bestLost) return lost < bestLost;
    return ((score >> 8) & 0xFF) > ((best >> 8) & 0xFF);
}

}  // namespace

RwBool FeRecordResult(RwUInt16 beaten, const RwChar *beatenName, RwUInt16 winnerCharacter, RwUInt8 games0,
                      RwUInt8 games1, RwReal time) {
    RwInt32 index = findEntry(beaten);
    // Every reader takes the winner as an entry index: 0 stands in when
    // player 0's character has no entry of its own.
    RwInt32 winner = 0;
    if (SaveRecord.entryCount != 0) {
        RwInt32 found = findEntry(winnerCharacter);
        if (found >= 0) winner = found;
    }
    if (index < 0) {
        if (SaveRecord.entryCount >= (RwUInt32)kProgressEntryCount) return FALSE;
        index = (RwInt32)SaveRecord.entryCount++;
        std::memset(&SaveRecord.entries[index], 0, sizeof SaveRecord.entries[index]);
        SaveRecord.entries[index].characterId = beaten;
    }
    ResultEntry &entry = SaveRecord.entries[index];
    RwUInt32 score = ((RwUInt32)games0 << 8) | games1;
    if (entry.bestTime == 0.0f) {
        entry.bestTime = entry.lastTime = time;
        entry.bestScore = entry.lastScore = score;
        entry.beatenBy = entry.lastBeatenBy = winner;
        std::memset(entry.characterName, 0, sizeof entry.characterName);
        if (beatenName) std::strncpy(entry.characterName, beatenName, sizeof entry.characterName);
        entry.hasLastTime = 1;
        return TRUE;
    }
    entry.lastTime = time;
    if (entry.lastTime < entry.bestTime) entry.bestTime = entry.lastTime;
    if (betterScore(score, entry.bestScore)) entry.bestScore = score;
    entry.lastScore = score;
    entry.lastBeatenBy = winner;
    // A stored index that names no entry in use is not read.
    RwUInt32 used = usedEntries();
    if (entry.beatenBy < 0 || (RwUInt32)entry.beatenBy >= used) {
        entry.beatenBy = winner;
    } else if (SaveRecord.entries[winner].characterId < SaveRecord.entries[entry.beatenBy].characterId) {
        entry.beatenBy = winner;
    }
    entry.hasLastTime = 1;
    return TRUE;
}
