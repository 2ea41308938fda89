// What the results dialog shows of the saved progress: times, captions and
// the rows of its three lists.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "launcher.h"

namespace {

// Turns a progress record into the texts, portrait numbers and row mapping of the results dialog.
// ResultsBuild has to run first: it numbers the entries that have a best time and sums those times
// in a ResultsView. The beaten list, the totals and the row lookup read that view, while the
// details of one entry come straight from the record. The functions keep no state, and callers
// supply the row buffers.
const char *const kSubmitCaptions[kLauncherLanguageCount] = {
    "Submit hi-score to Gandrovia", "Visiter Gandrovia", "Besuchen Sie Gandrovia", "Visita Gandrovia",
    "Visitar Gandrovia",            "Gandrovia bezoeken", "Visit Gandrovia",       "Visit Gandrovia",
    "Visit Gandrovia",              "Visit Gandrovia",   "Visit Gandrovia",        "Visit Gandrovia",
    "Visit Gandrovia",              "Visit Gandrovia",   "Visit Gandrovia",        "Visit Gandrovia",
};

const char *const kQuitCaptions[kLauncherLanguageCount] = {
    "Quit", "Quitter", "Beenden", "Quit", "Quit", "Quit", "Quit", "Quit",
    "Quit", "Quit",    "Quit",    "Quit", "Quit", "Quit", "Quit", "Quit",
};

const char kNoSavedGame[] = "Unable to find a saved game to submit scores from.";

// An unknown language falls back to entry 0.
int32_t languageEntry(int32_t lang) { return lang >= 0 && lang < kLauncherLanguageCount ? lang : 0; }

// 12345 centiseconds labelled "Best time" become "Best time: 00h02m03.45s"; longer text is cut to
// the row size.
void formatTime(ResultsRow row, const char *label, float centiseconds) {
    const LauncherTime t = LauncherSplitTime(centiseconds);
    std::snprintf(row, kResultsRowSize, "%s: %02dh%02dm%02d.%02ds", label, t.hours, t.minutes, t.seconds,
                  t.hundredths);
}

bool validEntry(int32_t k) { return k >= 0 && k < (int32_t)kProgressEntryCount; }

}  // namespace

// Converting an out-of-range float to an integer is undefined, so NaN gives 0 and the rest is
// clamped. The upper test uses 2147483648 because a float cannot hold INT32_MAX.
int32_t LauncherFloorToInt(float v) {
    if (std::isnan(v)) return 0;
    const float f = std::floor(v);
    if (f >= 2147483648.0f) return INT32_MAX;
    if (f < -2147483648.0f) return INT32_MIN;
    return (int32_t)f;
}

// An hour is 360000 centiseconds and a minute 6000. For 12345: 0 hours, 2 minutes, (12345 - 12000)
// * 0.01 floored to 3 seconds, and 12345 % 100 = 45 hundredths.
LauncherTime LauncherSplitTime(float t) {
    LauncherTime r;
    r.hours = LauncherFloorToInt(t * 2.7777778e-6f);
    const float hoursPart = (float)r.hours * 360000.0f;
    r.minutes = LauncherFloorToInt((t - hoursPart) * 0.00016666666f);
    r.seconds = LauncherFloorToInt((t - (float)r.minutes * 6000.0f - hoursPart) * 0.01f);
    r.hundredths = LauncherFloorToInt(t) % 100;
    return r;
}

const char *LauncherSubmitCaption(int32_t lang) { return kSubmitCaptions[languageEntry(lang)]; }
const char *LauncherQuitCaption(int32_t lang) { return kQuitCaptions[languageEntry(lang)]; }
const char *LauncherMessageText(int32_t) { return kNoSavedGame; }

void ResultsBuild(const ProgressRecord *record, ResultsView *view) {
    view->storyTime = 0.0f;
    view->beatenCount = 0;
    view->firstEntry = -1;
    for (size_t k = 0; k < kProgressEntryCount; ++k) {
        view->rowMap[k] = -1;
        const ResultEntry &e = record->entries[k];
        // Exactly 0 means not beaten; a negative or NaN time still counts.
        if (e.bestTime == 0.0f) continue;
        if (view->firstEntry < 0) view->firstEntry = (int32_t)k;
        // With times at entries 1, 3 and 4, these get rows 0, 1 and 2, and the others keep -1.
        view->rowMap[k] = view->beatenCount++;
        view->storyTime += e.bestTime;
    }
}

int32_t ResultsListRows(const ProgressRecord *record, const ResultsView *view, ResultsRow rows[kProgressEntryCount]) {
    if (view->beatenCount == 0) {
        std::snprintf(rows[0], kResultsRowSize, "%s", "No-one beaten yet");
        // One row although beatenCount is 0; ResultsEntryForRow finds no entry for it.
        return 1;
    }
    for (size_t k = 0; k < kProgressEntryCount; ++k) {
        const int32_t row = view->rowMap[k];
        if (row >= 0) ProgressEntryName(&record->entries[k], rows[row]);
    }
    return view->beatenCount;
}

int32_t ResultsEntryForRow(const ResultsView *view, int32_t row) {
    if (row < 0) return -1;
    for (size_t k = 0; k < kProgressEntryCount; ++k)
        if (view->rowMap[k] == row) return (int32_t)k;
    return -1;
}

const ResultEntry *ResultsBeatenBy(const ProgressRecord *record, int32_t k) {
    if (!validEntry(k)) return nullptr;
    const int32_t by = record->entries[k].beatenBy;
    // Null when beatenBy is not an entry index; the detail row then ends after "Beaten by ".
    return validEntry(by) ? &record->entries[by] : nullptr;
}

int32_t ResultsDetailRows(const ProgressRecord *record, int32_t k, ResultsRow rows[kResultsDetailRows]) {
    if (!validEntry(k)) return 0;
    const ResultEntry &e = record->entries[k];
    char victor[kProgressNameSize + 1] = "";
    if (const ResultEntry *by = ResultsBeatenBy(record, k)) ProgressEntryName(by, victor);
    std::snprintf(rows[0], kResultsRowSize, "Beaten by %s", victor);
    // The two low bytes hold the two sides of the score: 0x0603 shows as "6-3".
    std::snprintf(rows[1], kResultsRowSize, "Best score: %d-%d", (int)((e.bestScore >> 8) & 0xFF),
                  (int)(e.bestScore & 0xFF));
    formatTime(rows[2], "Best time", e.bestTime);
    // rows[3] stays unwritten here, so callers must go by the returned count.
    if (e.hasLastTime == 0) return 3;
    formatTime(rows[3], "Last time", e.lastTime);
    return 4;
}

int32_t ResultsDetailPortrait(const ProgressRecord *record, int32_t k) {
    // Entries above 20 leave the current picture alone, whereas an unknown characterId asks for
    // none.
    if (!validEntry(k) || k > 20) return kResultsPortraitKeep;
    const int32_t id = record->entries[k].characterId;
    return id >= 0 && id <= 20 ? id : kResultsPortraitNone;
}

void ResultsTotalRows(const ProgressRecord *record, const ResultsView *view, ResultsRow rows[kResultsTotalRows]) {
    formatTime(rows[0], "Total time", record->totalPlayTime);
    std::snprintf(rows[1], kResultsRowSize, "Beaten %02d of 20", (int)view->beatenCount);
    formatTime(rows[2], "Story time", view->storyTime);
}
