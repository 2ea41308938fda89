// The game's own files: settings, story status and saved progress, each read
// whole through the numbered-file layer and written whole through a
// temporary file that replaces it.
#include "gamefiles.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "gwplatform.h"
#include "match.h"
#include "player.h"

// Converts live game state to fixed-size byte images and back. The settings globals and player
// records are gathered into FeSettingsRecord and encoded at fixed offsets, the story status is
// shifted by a mask table, and the progress record goes through ProgressEncode and ProgressDecode.
// Reads go through readFile, where bad input ends in defaults, a reset or a cleared record; writes
// go through FeWriteFileSafely. Both keep their open handle in the shared DataCurrentFile, which
// is -1 again once they finish.
FeSettings FeSettingsRecord;
RwUInt8 FeSettingsLoaded = 0;
RwUInt8 StoryStatus[STORYCOURTS];
// Names the one step of a safe write that is made to report failure; with FEWRITE_NONE the steps
// report their real results.
RwInt32 FeWriteFailStep = FEWRITE_NONE;

// StatusWrite adds these bytes and StatusRead subtracts them, so changing an entry changes what
// existing status files mean.
const RwUInt8 StatusMask[STORYCOURTS] = {
    0xA9, 0xDF, 0xC4, 0x1C, 0x9E, 0xE1, 0x48, 0x5F, 0x33, 0xA8,
    0xC4, 0xB7, 0x10, 0x68, 0x36, 0x82, 0x36, 0xD3, 0x97, 0x51,
    0xD0, 0x4D, 0x11, 0x8C, 0xDF, 0x77, 0x42, 0x4E, 0xA7, 0x7C,
    0xAB, 0x5D, 0x99, 0x05, 0xB8, 0xEB, 0x4D, 0xCA, 0xC0, 0xB0,
    0xC6, 0x2F, 0xFC, 0x48, 0xA4, 0x94, 0xDF, 0x41, 0xA0, 0x63,
    0x73, 0x2D, 0xD6, 0x93, 0x7F, 0x44, 0x81, 0xBF, 0x76, 0xE7,
    0xB9, 0xA7, 0x0D, 0xF7, 0x59, 0x61, 0xD2, 0x1A, 0x12, 0xD1,
    0x1D, 0x53, 0x11, 0xA0, 0x4C, 0x55, 0xB2, 0xB1, 0x91, 0x0F,
    0xED, 0x16, 0xC4, 0x55, 0x0A, 0x49, 0xD5, 0x07, 0x5C, 0x08,
    0x08, 0xE2, 0x8E, 0xC7, 0x01, 0x79, 0x7D, 0xB7, 0xAA, 0x5A,
};

namespace {

constexpr const RwChar *kSettingsFile = "data\\FEDATA.TAD";
constexpr const RwChar *kStatusFile = "data\\STATUS.TAD";
constexpr const RwChar *kSaveFile = "data\\VXLData.tad";
constexpr RwUInt32 kPathSize = 260;
// A safe write writes its bytes in blocks of this size.
constexpr RwUInt32 kWriteBlock = 32;

// These defaults also replace out-of-range values in FeDataRead, so they must stay within the
// limits below.
constexpr RwUInt8 kDefaultLanguage = 0;
constexpr RwUInt16 kDefaultClock = 2;
constexpr RwUInt8 kDefaultGames = 2;
constexpr RwUInt16 kLastClockOption = 10;
constexpr RwUInt8 kLastGamesOption = 3;

bool failsAt(RwInt32 step) { return FeWriteFailStep == step; }

// The C runtime needs the host's form of the path. The result is ignored because there is often no
// leftover file to remove.
void removeFile(const RwChar *name) {
    RwChar host[kPathSize];
    if (_gwHostPath(name, host, sizeof host)) std::remove(host);
}

// Reads exactly `size` bytes of `name`, with nothing after them when
// `whole`; the file is closed in every case.
bool readFile(const RwChar *name, RwUInt8 *bytes, RwUInt32 size, bool whole) {
    DataCurrentFile = GWFileOpen(0, 0, name);
    if (DataCurrentFile == -1) return false;
    bool ok = GWFileRead(bytes, size, DataCurrentFile) == 1;
    if (ok && whole) {
        RwUInt8 extra;
        // One more byte is asked for: if it arrives, the file is longer than `size` and is
        // refused.
        ok = GWFileRead(&extra, 1, DataCurrentFile) != 1;
    }
    GWFileClose(DataCurrentFile);
    DataCurrentFile = -1;
    return ok;
}

// Low byte first, whatever the host's byte order: 0x1234 is stored as 34 12.
void putU16(RwUInt8 *at, RwUInt16 value) {
    at[0] = (RwUInt8)(value & 0xFF);
    at[1] = (RwUInt8)(value >> 8);
}

RwUInt16 getU16(const RwUInt8 *at) { return (RwUInt16)(at[0] | (at[1] << 8)); }

}  // namespace

// ---- Safe writes ----------------------------------------------------------------------

void FeTemporaryName(const RwChar *name, RwChar *out, RwUInt32 size) {
    // "data\FEDATA.TAD" -> "data\FEDATA.TMP": the same folder, so the
    // replace never crosses a volume.
    RwUInt32 length = (RwUInt32)std::strlen(name);
    const RwChar *dot = std::strrchr(name, '.');
    RwUInt32 stem = dot != nullptr ? (RwUInt32)(dot - name) : length;
    // The 5 is ".TMP" plus its terminator: "data\FEDATA.TAD" has a stem of 11, so it needs 16
    // bytes. A name that does not fit gives an empty string, which FeWriteFileSafely takes as
    // failure.
    if (stem + 5 > size) {
        if (size > 0) out[0] = '\0';
        return;
    }
    std::memcpy(out, name, stem);
    std::memcpy(out + stem, ".TMP", 5);
}

// The target is not touched before FeReplaceFile, so a failure in any earlier step leaves the old
// file as it was. Files whose names differ only in extension would share one temporary file.
RwBool FeWriteFileSafely(const RwChar *name, const RwUInt8 *bytes, RwUInt32 size) {
    RwChar temporary[kPathSize];
    FeTemporaryName(name, temporary, sizeof temporary);
    if (temporary[0] == '\0') return FALSE;
    // The file layer's write mode keeps an existing file's bytes: a
    // leftover temporary file goes first.
    removeFile(temporary);
    DataCurrentFile = failsAt(FEWRITE_OPEN) ? -1 : GWFileOpen(0, 1, temporary);
    if (DataCurrentFile == -1) {
        removeFile(temporary);
        return FALSE;
    }
    bool ok = true;
    for (RwUInt32 at = 0; ok && at < size; at += kWriteBlock) {
        // The last block is whatever remains: 70 bytes go out as 32, 32 and 6. With 32 bytes or
        // fewer, a single block is both first and last.
        RwUInt32 block = size - at < kWriteBlock ? size - at : kWriteBlock;
        bool first = at == 0;
        bool last = at + block == size;
        if ((first && failsAt(FEWRITE_FIRSTWRITE)) || (last && failsAt(FEWRITE_LASTWRITE))) {
            ok = false;
        } else {
            ok = GWFileWrite(bytes + at, block, DataCurrentFile) == 1;
        }
    }
    // A seek of 0 from the current place flushes what the runtime holds.
    if (ok) ok = !failsAt(FEWRITE_FLUSH) && GWFileSeek(DataCurrentFile, 0, 1) == 1;
    // The close comes first in the condition so that the handle is released even when a write
    // failed or a close failure is simulated. It must also precede the replace and the removal.
    bool closed = GWFileClose(DataCurrentFile) == 1 && !failsAt(FEWRITE_CLOSE);
    DataCurrentFile = -1;
    ok = ok && closed;
    if (ok) ok = !failsAt(FEWRITE_REPLACE) && FeReplaceFile(temporary, name);
    if (!ok) removeFile(temporary);
    return ok ? TRUE : FALSE;
}

// ---- Settings -----------------------------------------------------------------------

void FeSettingsEncode(const FeSettings *r, RwUInt8 *out) {
    out[0] = r->language;
    out[1] = r->unused1;
    putU16(out + 2, r->lastCharacter);
    out[4] = r->courtIndex;
    out[5] = r->unused5;
    putU16(out + 6, r->clockOption);
    out[8] = r->gamesOption;
    out[9] = r->option9;
    out[10] = r->paceOption;
    out[11] = r->handicapOption;
    out[12] = r->option12;
    out[13] = r->option13;
    std::memcpy(out + 14, r->keys, 12);
    std::memcpy(out + 26, r->names, 2 * FENAMESIZE);
}

void FeSettingsDecode(const RwUInt8 *b, FeSettings *r) {
    r->language = b[0];
    r->unused1 = b[1];
    r->lastCharacter = getU16(b + 2);
    r->courtIndex = b[4];
    r->unused5 = b[5];
    r->clockOption = getU16(b + 6);
    r->gamesOption = b[8];
    r->option9 = b[9];
    r->paceOption = b[10];
    r->handicapOption = b[11];
    r->option12 = b[12];
    r->option13 = b[13];
    std::memcpy(r->keys, b + 14, 12);
    std::memcpy(r->names, b + 26, 2 * FENAMESIZE);
}

// Call this before FeDataRead, which leaves these values standing when the file cannot be read.
// Options 9, 12 and 13 have no separate globals here and live in the record itself.
void FeSetDefaults(void) {
    FeLanguage = kDefaultLanguage;
    FeClockOption = kDefaultClock;
    FeGamesOption = kDefaultGames;
    FePaceOption = 1;
    FeHandicapOption = 1;
    FeSettingsRecord.option9 = 250;
    FeSettingsRecord.option12 = 10;
    FeSettingsRecord.option13 = 10;
    for (int p = 0; p < 2; p++) {
        // The text's first 16 bytes; a shorter one is zero-filled.
        RwChar *name = PlayerRecord[p].name;
        const RwChar *text = LangTextTable[FeLanguage][53 + p];
        std::memset(name, 0, FENAMESIZE);
        // A text of 16 characters or more fills the field without a terminator, so readers of the
        // name must stop at FENAMESIZE.
        for (RwUInt32 i = 0; i < FENAMESIZE && text[i] != '\0'; i++) name[i] = text[i];
    }
}

void FeDataRead(void) {
    // Set before the file is opened, so it says that a read was tried, not that it succeeded.
    FeSettingsLoaded = 1;
    RwUInt8 bytes[FESETTINGSSIZE];
    if (!readFile(kSettingsFile, bytes, sizeof bytes, false)) return;
    FeSettings &r = FeSettingsRecord;
    FeSettingsDecode(bytes, &r);
    FeLanguage = r.language < LANGCOUNT ? r.language : kDefaultLanguage;
    FeCharIndex[0] = r.lastCharacter;
    FeCourtIndex = r.courtIndex;
    // A stored 10 is kept, while 11 falls back to 2.
    FeClockOption = r.clockOption <= kLastClockOption ? r.clockOption : kDefaultClock;
    FeGamesOption = r.gamesOption <= kLastGamesOption ? r.gamesOption : kDefaultGames;
    FePaceOption = r.paceOption;
    FeHandicapOption = r.handicapOption;
    for (int p = 0; p < 2; p++) {
        std::memcpy(PlayerRecord[p].keys.keys, r.keys[p], sizeof r.keys[p]);
        std::memcpy(PlayerRecord[p].name, r.names[p], FENAMESIZE);
    }
}

void FeDataWrite(void) {
    // Only fields with a live counterpart are refreshed; the unused bytes and options 9, 12 and 13
    // go back out as the record holds them.
    FeSettings &r = FeSettingsRecord;
    r.language = FeLanguage;
    r.lastCharacter = FeCharIndex[0];
    r.courtIndex = FeCourtIndex;
    r.clockOption = FeClockOption;
    r.gamesOption = FeGamesOption;
    r.paceOption = FePaceOption;
    r.handicapOption = FeHandicapOption;
    for (int p = 0; p < 2; p++) {
        std::memcpy(r.keys[p], PlayerRecord[p].keys.keys, sizeof r.keys[p]);
        std::memcpy(r.names[p], PlayerRecord[p].name, FENAMESIZE);
    }
    RwUInt8 bytes[FESETTINGSSIZE];
    FeSettingsEncode(&r, bytes);
    FeWriteFileSafely(kSettingsFile, bytes, sizeof bytes);
}

// ---- Story status -------------------------------------------------------------------

void StatusReset(void) {
    std::memset(StoryStatus, STORYLOCKED, sizeof StoryStatus);
    StoryStatus[1] = 0;
    StatusWrite();
}

void StatusRead(void) {
    RwUInt8 bytes[STORYCOURTS];
    // A missing or short file is replaced by a fresh one here; extra bytes at the end are
    // accepted.
    if (!readFile(kStatusFile, bytes, sizeof bytes, false)) {
        StatusReset();
        return;
    }
    // Every value is kept as stored; the story's rules bound the win counts
    // where they index the unlock table.
    for (int i = 0; i < STORYCOURTS; i++) StoryStatus[i] = (RwUInt8)(bytes[i] - StatusMask[i]);
}

void StatusWrite(void) {
    RwUInt8 bytes[STORYCOURTS];
    // The sum wraps at 256 and the read wraps back: 0x30 with mask 0xDF is stored as 0x0F, and
    // 0x0F minus 0xDF gives 0x30 again.
    for (int i = 0; i < STORYCOURTS; i++) bytes[i] = (RwUInt8)(StoryStatus[i] + StatusMask[i]);
    FeWriteFileSafely(kStatusFile, bytes, sizeof bytes);
}

// ---- Saved progress -----------------------------------------------------------------

RwInt32 SaveDebugNumber = 0;

namespace {

// A decimal number as the runtime's conversion reads it, held to the i32
// range instead of overflowing.
RwInt32 decimalNumber(const RwChar *text) {
    bool negative = *text == '-';
    if (*text == '-' || *text == '+') text++;
    RwInt64 value = 0;
    for (; *text >= '0' && *text <= '9'; text++) {
        value = value * 10 + (*text - '0');
        // Holding at 2147483648, one above the largest i32, keeps long digit strings from
        // overflowing and still lets "-2147483648" through; the positive case is lowered by one
        // below.
        if (value > (RwInt64)INT32_MAX + 1) value = (RwInt64)INT32_MAX + 1;
    }
    if (negative) value = -value;
    if (value > INT32_MAX) value = INT32_MAX;
    return (RwInt32)value;
}

}  // namespace

// Without the "-djirr" prefix the nonzero comparison result comes back and SaveDebugNumber is
// unchanged. With it the number is returned, so "-djirr25" gives 25, and 0 means the prefix
// matched with no number or with zero.
RwInt32 SaveParseOption(const RwChar *word) {
    RwInt32 compared = std::strncmp(word, "-djirr", 6);
    if (compared != 0) return compared;
    SaveDebugNumber = decimalNumber(word + 6);
    return SaveDebugNumber;
}

void SaveRead(void) {
    RwUInt8 bytes[kProgressFileSize];
    if (!readFile(kSaveFile, bytes, sizeof bytes, true) || !ProgressDecode(bytes, sizeof bytes, &SaveRecord)) {
        // Clears whatever a failed decode may have left in the record.
        std::memset(&SaveRecord, 0, sizeof SaveRecord);
    }
    if (SaveRecord.entryCount > kProgressEntryCount) SaveRecord.entryCount = kProgressEntryCount;
    // From here until SaveWrite, runPlayTime holds the total at the start of the run, not a
    // duration.
    SaveRecord.runPlayTime = SaveRecord.totalPlayTime;
    for (ResultEntry &entry : SaveRecord.entries) entry.hasLastTime = 0;
}

void SaveWrite(RwUInt8 updateRun) {
    if (updateRun != 0) {
        // Turns the starting total into the run's length: 500 at the read and 620 now give 120.
        // Pass a nonzero `updateRun` only once per SaveRead, since a second pass would subtract
        // the length instead of the start.
        SaveRecord.runPlayTime = SaveRecord.totalPlayTime - SaveRecord.runPlayTime;
        if (SaveRecord.runPlayTime > SaveRecord.longestRun) SaveRecord.longestRun = SaveRecord.runPlayTime;
    }
    RwUInt8 bytes[kProgressFileSize];
    ProgressEncode(&SaveRecord, bytes);
    FeWriteFileSafely(kSaveFile, bytes, sizeof bytes);
}
