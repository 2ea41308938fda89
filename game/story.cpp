// The story's rules: the open courts, the opponents a court's unlock table
// names for its win counts, counting a win and opening the next court, and
// freeing a beaten character in its file.
#include <cstring>

#include "frontend.h"
#include "gamefiles.h"

namespace {

// Byte of a character file whose 'Y' frees the character.
constexpr RwUInt32 kFreedFlagOffset = 162;

// The status of the current court, or null when its number is outside the
// status table.
RwUInt8 *currentStatus(void) {
    return CourtParams.courtNumber < STORYCOURTS ? &StoryStatus[CourtParams.courtNumber] : nullptr;
}

}  // namespace

RwUInt16 StoryUnlockEntry(RwUInt32 wins) {
    if (wins >= STORYMAXWINS) return 0;
    RwUInt16 entry = CourtParams.unlockTable[wins];
    return entry < DATAMAXCHARACTERS ? entry : 0;
}

void StoryBuildCourtList(void) {
    for (CourtEntry &slot : FeCourtList) slot.number = 0;
    RwUInt8 count = 0;
    for (const CourtEntry &court : CourtCatalogueCopy) {
        if (court.number == 0 || court.number >= STORYCOURTS) continue;
        if (StoryStatus[court.number] < STORYLOCKED) FeCourtList[count++] = court;
    }
    FeCourtCount = count;
}

void StoryBuildCourtList2(void) { StoryBuildCourtList(); }

RwUInt8 StoryNextWinUnlocks(void) {
    const RwUInt8 *status = currentStatus();
    if (status == nullptr) return 0;
    RwUInt32 next = (RwUInt32)*status + 1;
    if (next >= STORYMAXWINS) return 0;
    return StoryUnlockEntry(next) != 0 ? 1 : 0;
}

RwUInt8 StoryCountWin(void) {
    RwUInt8 *status = currentStatus();
    if (status == nullptr) return 0;
    RwUInt32 wins = (RwUInt32)*status + 1;
    if (wins < STORYMAXWINS && StoryUnlockEntry(wins) != 0) {
        *status = (RwUInt8)wins;
        return 0;
    }
    // The court is completed: the next one opens and this one starts again.
    RwUInt8 next = CourtParams.nextCourt;
    if (next < STORYCOURTS) StoryStatus[next] = 0;
    *status = 0;
    StoryBuildCourtList();
    if (next == 0 || next >= STORYCOURTS) return 0;
    for (RwUInt8 i = 0; i < FeCourtCount; i++) {
        if (FeCourtList[i].number == next) {
            FeCourtIndex = i;
            DataLoadCourt();
            break;
        }
    }
    return 0;
}

RwUInt8 StoryUnlockCharacter(void) {
    const RwUInt8 *status = currentStatus();
    if (status == nullptr) return 0;
    RwUInt16 index = StoryUnlockEntry(*status);
    if (CharacterCatalogue[index].locked != 1) return 0;
    RwChar name[] = "data\\P0000.TAD";
    DataPutDigits(name + 6, index, 4);
    // Opened for reading and writing as it stands: a missing file is not made.
    DataCurrentFile = GWFileOpen(0, 2, name);
    if (DataCurrentFile == -1) return 0;
    static const RwUInt8 freed = 'Y';
    bool ok = GWFileSeek(DataCurrentFile, kFreedFlagOffset, 0) == 1 && GWFileWrite(&freed, 1, DataCurrentFile) == 1;
    ok = GWFileClose(DataCurrentFile) == 1 && ok;
    DataCurrentFile = -1;
    return ok ? 1 : 0;
}
