// The launcher's portable core: what the results dialog shows of the saved
// progress (rows, captions) and the hi-score submission address built from
// it. The Windows shell (launcher_*_win32.cpp) puts these on screen and
// hands the address to the browser.
#pragma once

#include <cstddef>
#include <cstdint>

#include "progress.h"

// ---- Times -----------------------------------------------------------------

// floor(v) as a 32-bit integer, saturated: NaN gives 0, values beyond the
// range give INT32_MIN or INT32_MAX. Times come from a file the user can
// edit, so no value may make the conversion undefined.
int32_t LauncherFloorToInt(float v);

struct LauncherTime {
    int32_t hours, minutes, seconds, hundredths;
};

// Splits centiseconds into hours, minutes, seconds and hundredths with the
// single-precision constants the results have always been computed with.
LauncherTime LauncherSplitTime(float centiseconds);

// ---- Captions ----------------------------------------------------------------

enum : int32_t { kLauncherLanguageCount = 16 };

// Texts of button 1000, button 1001 and the "no saved game" box for a
// language index; an index outside 0..15 uses entry 0.
const char *LauncherSubmitCaption(int32_t lang);
const char *LauncherQuitCaption(int32_t lang);
const char *LauncherMessageText(int32_t lang);

// ---- Results rows ----------------------------------------------------------

enum : int32_t {
    kResultsRowSize = 96,
    kResultsDetailRows = 4,
    kResultsTotalRows = 3,
    kResultsPortraitNone = -1,  // the portrait control is emptied
    kResultsPortraitKeep = -2,  // the portrait control keeps what it shows
};

typedef char ResultsRow[kResultsRowSize];

// What the results dialog computes when it opens, and the submission reads
// again afterwards.
struct ResultsView {
    int32_t rowMap[kProgressEntryCount];  // entry -> row of the beaten list, -1 = not listed
    float storyTime;                      // sum of the listed best times, centiseconds
    int32_t beatenCount;                  // listed entries
    int32_t firstEntry;                   // first listed entry, -1 = none
};

// Walks the 25 entries: every entry with a nonzero best time gets the next
// row, in entry order.
void ResultsBuild(const ProgressRecord *record, ResultsView *view);

// Rows of the beaten list (list 1003); returns their count: one row per
// listed entry, or the single row "No-one beaten yet".
int32_t ResultsListRows(const ProgressRecord *record, const ResultsView *view,
                        ResultsRow rows[kProgressEntryCount]);

// The entry a row of the beaten list shows, -1 when no entry has that row.
int32_t ResultsEntryForRow(const ResultsView *view, int32_t row);

// Rows of the detail list (list 1002) for entry k: "Beaten by", "Best
// score", "Best time" and, only with a last time, "Last time". Returns
// their count (3 or 4); 0 for an index outside 0..24.
int32_t ResultsDetailRows(const ProgressRecord *record, int32_t k, ResultsRow rows[kResultsDetailRows]);

// The portrait that showing entry k asks for: a character id 0..20, or
// kResultsPortraitNone / kResultsPortraitKeep.
int32_t ResultsDetailPortrait(const ProgressRecord *record, int32_t k);

// Rows of the totals list (list 1005): total time, beaten count, story time.
void ResultsTotalRows(const ProgressRecord *record, const ResultsView *view, ResultsRow rows[kResultsTotalRows]);

// The entry that entry k names as its victor, or null when beatenBy is
// outside 0..24 (shown and submitted as an empty name and id -1).
const ResultEntry *ResultsBeatenBy(const ProgressRecord *record, int32_t k);

// ---- Hi-score address -------------------------------------------------------

enum : size_t {
    kHiscoreBaseSize = 10000,  // HS_BASE buffer: at most 9999 characters
    kHiscoreTpSize = 2000,     // HS_TP buffer: at most 1999 characters
    // The prefix, and per entry two escaped names (9 characters per byte at
    // worst) and five numbers (13 characters at worst), with room to spare.
    kHiscoreTextSize = kHiscoreBaseSize + kHiscoreTpSize + 64 + 5 * 14 +
                       kProgressEntryCount * (2 * (9 * kProgressNameSize + 1) + 5 * 14) + 64,
};

// The text being built: always terminated, never longer than its buffer.
struct HiscoreText {
    char text[kHiscoreTextSize];
    size_t length;
};

// The settings the address is built from; base and tp already hold the
// defaults when the registry had nothing usable.
struct HiscoreSettings {
    const char *base;
    const char *tp;
    int32_t userid;
    int32_t lang;
};

extern const char kHiscoreAlphabet[65];

void HiscoreClear(HiscoreText *text);

// Appends the piece unchanged.
void HiscoreAppendText(HiscoreText *text, const char *piece);

// Appends the piece; with `escape` every character that is not A-Z, a-z or
// 0-9 becomes "%" and its value as a signed 8-bit number in "%02X" (a
// minus sign %2D, a blank %20, a byte 0x80 %FFFFFF80).
void HiscoreAppendEscaped(HiscoreText *text, const char *piece, bool escape);

// Appends a signed value, zero-padded to `width` when width > 0, escaped.
void HiscoreAppendNumber(HiscoreText *text, int32_t value, int32_t width);

// Appends the totals and one group of fields per listed entry.
void HiscoreAppendProgress(HiscoreText *text, const ProgressRecord *record, const ResultsView *view);

// The sum of the characters from `from` to the end, each as a signed 8-bit
// value.
int32_t HiscoreByteSum(const HiscoreText *text, size_t from);

// Builds the plain text: prefix, then the tail with its byte sum and "END".
// Returns the prefix's length.
size_t HiscoreBuildText(const HiscoreSettings *settings, const ProgressRecord *record,
                        const ResultsView *view, HiscoreText *text);

// Called for each tail character outside the alphabet.
typedef void (*HiscoreBadCharFn)(char c, void *data);

// Scrambles the tail of `text` (from `prefixLength`) into `address`, which
// starts with the prefix unchanged.
void HiscoreScramble(const HiscoreText *text, size_t prefixLength, HiscoreText *address,
                     HiscoreBadCharFn badChar, void *data);

// Both steps: the address that is handed to the browser.
void HiscoreBuildAddress(const HiscoreSettings *settings, const ProgressRecord *record,
                         const ResultsView *view, HiscoreText *address, HiscoreBadCharFn badChar, void *data);

// The built-in HS_BASE and HS_TP.
const char *HiscoreDefaultBase();
const char *HiscoreDefaultTp();
