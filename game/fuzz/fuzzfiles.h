// What the game-file fuzz targets share: the story rules played on the
// status that was read, with a court whose settings come from the input,
// and checks that what they leave stays inside its tables.
#pragma once

#include <cstdlib>
#include <cstring>

#include "frontend.h"
#include "fuzzdata.h"
#include "gamefiles.h"

namespace fuzzfiles {

// Every status value survives a write and a read, whatever it is.
inline bool statusRoundTrips(void) {
    RwUInt8 before[STORYCOURTS];
    std::memcpy(before, StoryStatus, sizeof before);
    StatusWrite();
    StatusRead();
    return std::memcmp(before, StoryStatus, sizeof before) == 0;
}

// Court numbers 1..5, a gap, 150 and 99 in the catalogue's copy; the
// current court's number, next court and unlock table from `data`.
inline void playStory(const uint8_t *data, size_t size) {
    std::memset(CourtCatalogueCopy, 0, sizeof CourtCatalogueCopy);
    const RwUInt16 numbers[] = {1, 2, 3, 4, 5, 0, 150, 99};
    for (int i = 0; i < 8; i++) CourtCatalogueCopy[i].number = numbers[i];
    std::memset(CharacterCatalogue, 0, sizeof CharacterCatalogue);
    auto byte = [&](size_t i) -> RwUInt8 { return size > 0 ? data[i % size] : 0; };
    std::memset(&CourtParams, 0, sizeof CourtParams);
    CourtParams.courtNumber = (RwUInt16)(byte(0) | byte(1) << 8);
    CourtParams.nextCourt = byte(2);
    for (int i = 0; i < 10; i++) {
        CourtParams.unlockTable[i] = (RwUInt16)(byte(3 + 2 * i) | byte(4 + 2 * i) << 8);
        if (CourtParams.unlockTable[i] < DATAMAXCHARACTERS) CharacterCatalogue[CourtParams.unlockTable[i]].locked = 1;
    }
    StoryBuildCourtList();
    FeCourtIndex = 0;
    if (FeCourtCount > DATAMAXCOURTS) std::abort();
    for (RwUInt8 i = 0; i < FeCourtCount; i++) {
        if (FeCourtList[i].number == 0 || FeCourtList[i].number >= STORYCOURTS) std::abort();
    }
    RwUInt8 unlocked = StoryUnlockCharacter();
    if (unlocked > 1) std::abort();
    if (StoryNextWinUnlocks() > 1) std::abort();
    StoryCountWin();
    if (FeCourtCount > 0 && FeCourtIndex >= FeCourtCount) std::abort();
    if (!statusRoundTrips()) std::abort();
}

}  // namespace fuzzfiles
