// The game's own files in "data": the settings (FEDATA.TAD), the story
// status (STATUS.TAD) and the saved progress (VXLData.tad), and the story
// rules that change the status. Every file is read once while loading and
// written whole through a temporary file that then replaces it, so a
// failed write leaves the previous file as it was.
#pragma once

#include "gamedata.h"
#include "gwcore.h"

// ---- Settings -----------------------------------------------------------------------

#define FESETTINGSSIZE 58
#define FENAMESIZE 16

// The settings file's record; its fields live in the variables that use
// them while the game runs (options 9, 12 and 13 and bytes 1 and 5 only
// here).
typedef struct FeSettings {
    RwUInt8 language;
    RwUInt8 unused1;
    RwUInt16 lastCharacter;   // FeCharIndex[0]
    RwUInt8 courtIndex;       // FeCourtIndex
    RwUInt8 unused5;
    RwUInt16 clockOption;
    RwUInt8 gamesOption;
    RwUInt8 option9;
    RwUInt8 paceOption;
    RwUInt8 handicapOption;
    RwUInt8 option12;
    RwUInt8 option13;
    RwUInt8 keys[2][6];
    RwChar names[2][FENAMESIZE];  // a 16-character name has no terminator
} FeSettings;

extern FeSettings FeSettingsRecord;
// 1 once FeDataRead has run in this program run: until then the live
// variables hold start-up values, and writing them would replace the
// player's settings.
extern RwUInt8 FeSettingsLoaded;

void FeSettingsEncode(const FeSettings *record, RwUInt8 *out);
void FeSettingsDecode(const RwUInt8 *bytes, FeSettings *record);

// The defaults in the live variables: language 0, clock 2, games 2, pace 1,
// handicap 1, options 250, 10, 10, the players' names of the language.
void FeSetDefaults(void);
// Applies the file only when all 58 bytes were read; a language above 5,
// clock option above 10 or games option above 3 takes its default. Sets
// FeSettingsLoaded whether or not the file was there.
void FeDataRead(void);
void FeDataWrite(void);

// ---- Story status -------------------------------------------------------------------

#define STORYCOURTS 100
#define STORYLOCKED 255
#define STORYMAXWINS 10

// Per court number: 255 locked, 0..9 open with that many wins.
extern RwUInt8 StoryStatus[STORYCOURTS];
// The fixed mask the status file is stored with.
extern const RwUInt8 StatusMask[STORYCOURTS];

// Every court locked but court 1, then written.
void StatusReset(void);
// A missing, short or unreadable file gives StatusReset; every value 0 to
// 255 reads back as it was written.
void StatusRead(void);
void StatusWrite(void);

// ---- Story rules ----------------------------------------------------------------------

// The open courts of the court catalogue's copy into FeCourtList; courts
// numbered 0 or 100 and above are never listed.
void StoryBuildCourtList(void);
void StoryBuildCourtList2(void);
// 1 when the current court has a further opponent after the next win.
RwUInt8 StoryNextWinUnlocks(void);
// Counts a win on the current court; the court's last opponent completes
// it, opens the next court and makes that one current. Answers 0.
RwUInt8 StoryCountWin(void);
// Writes the freed flag into the file of the character the current win
// count names, when it is locked: 1 only when that write succeeded.
RwUInt8 StoryUnlockCharacter(void);
// The catalogue index of the current court's unlock entry `wins` (0..9);
// 0 (none) for other counts and for entries of 1000 and more.
RwUInt16 StoryUnlockEntry(RwUInt32 wins);

// ---- Saved progress -----------------------------------------------------------------

// Reads "data\VXLData.tad" into SaveRecord (an empty record unless the
// file is whole and its checksum right); then runPlayTime = totalPlayTime
// and every hasLastTime 0.
void SaveRead(void);
// Writes SaveRecord; a non-zero updateRun first turns runPlayTime into the
// play time of this run and keeps the longest run.
void SaveWrite(RwUInt8 updateRun);

// The game's debug number, 0 at start; only SaveParseOption sets it.
extern RwInt32 SaveDebugNumber;
// A command-line word that starts with "-djirr": the decimal number after
// those six characters (a sign, then digits up to the first other
// character; none reads as 0, beyond the i32 range as its nearest end) is
// stored in SaveDebugNumber and answered. Any other word answers the
// non-zero result of comparing its first six characters with "-djirr" and
// stores nothing. Nothing in the game calls it.
RwInt32 SaveParseOption(const RwChar *word);

// ---- Safe writes ----------------------------------------------------------------------

// Writes `size` bytes as the file `name` ("data\NAME"): a temporary file in
// the same folder, every write, the flush and the close checked, then the
// temporary file replaces the target. On any failure the temporary file is
// removed and the target stays untouched. TRUE when the target was replaced.
RwBool FeWriteFileSafely(const RwChar *name, const RwUInt8 *bytes, RwUInt32 size);

// The steps of a safe write that a test can make fail.
enum FeWriteStep {
    FEWRITE_NONE = 0,
    FEWRITE_OPEN,
    FEWRITE_FIRSTWRITE,
    FEWRITE_LASTWRITE,
    FEWRITE_FLUSH,
    FEWRITE_CLOSE,
    FEWRITE_REPLACE,
};
extern RwInt32 FeWriteFailStep;

// The temporary file's name for `name` (both game names with "\").
void FeTemporaryName(const RwChar *name, RwChar *out, RwUInt32 size);

// Replaces the file `to` by the file `from` (game names); TRUE on success.
RwBool FeReplaceFile(const RwChar *from, const RwChar *to);
