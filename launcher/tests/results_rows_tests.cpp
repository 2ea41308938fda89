// The rows of the results dialog's three lists, its portrait and captions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "launcher_test_util.h"

namespace {

// The view is built first because the list is made from it. It belongs to the caller, who can then
// map rows back to entries.
std::vector<std::string> listRows(const ProgressRecord &record, ResultsView *view) {
    ResultsBuild(&record, view);
    ResultsRow rows[kProgressEntryCount];
    // The inner call fills the array before rowsOf copies from it, whichever argument is evaluated
    // first, since only the array's address is passed.
    return rowsOf(rows, ResultsListRows(&record, view, rows));
}

std::vector<std::string> detailRows(const ProgressRecord &record, int32_t k) {
    ResultsRow rows[kResultsDetailRows];
    return rowsOf(rows, ResultsDetailRows(&record, k, rows));
}

std::vector<std::string> totalRows(const ProgressRecord &record) {
    ResultsView view;
    ResultsBuild(&record, &view);
    ResultsRow rows[kResultsTotalRows];
    // The number of total rows is fixed, so the whole array is copied, unlike the list and detail
    // rows, whose count is returned.
    ResultsTotalRows(&record, &view, rows);
    return rowsOf(rows, kResultsTotalRows);
}

TEST(ResultsRows, TheFixtureGivesTheCommittedRows) {
    const ProgressRecord record = fixtureRecord();
    // Not const, because operator[] may insert. A misspelt heading therefore gives an empty list
    // and a failed comparison.
    auto expected = fixtureRows();
    ResultsView view;
    EXPECT_EQ(listRows(record, &view), expected["[1003]"]);
    // Stops the test on a wrong count, as the loop below uses it to choose headings.
    ASSERT_EQ(view.beatenCount, 4);
    for (int32_t row = 0; row < view.beatenCount; ++row) {
        // Headings count list rows, not entries. Row 2 is entry 3, so "[1002 row 2]" is compared
        // with the details of entry 3.
        const int32_t k = ResultsEntryForRow(&view, row);
        EXPECT_EQ(detailRows(record, k), expected["[1002 row " + std::to_string(row) + "]"]) << row;
    }
    EXPECT_EQ(totalRows(record), expected["[1005]"]);
}

TEST(ResultsRows, GapEntriesLeaveNoGapAndEachRowMapsBackToItsEntry) {
    const ProgressRecord record = fixtureRecord();
    ResultsView view;
    ResultsBuild(&record, &view);
    EXPECT_EQ(view.firstEntry, 0);
    // Entry 2 has no row, so entry 3 moves up to row 2 and entry 4 to row 3.
    const int32_t expectedMap[5] = {0, 1, -1, 2, 3};
    for (int32_t k = 0; k < 5; ++k) EXPECT_EQ(view.rowMap[k], expectedMap[k]) << k;
    for (int32_t k = 5; k < 25; ++k) EXPECT_EQ(view.rowMap[k], -1) << k;
    const int32_t entryOfRow[4] = {0, 1, 3, 4};
    for (int32_t row = 0; row < 4; ++row) EXPECT_EQ(ResultsEntryForRow(&view, row), entryOfRow[row]);
    EXPECT_EQ(ResultsEntryForRow(&view, 4), -1);
    EXPECT_EQ(ResultsEntryForRow(&view, -1), -1);
}

TEST(ResultsRows, AnEntryWithoutALastTimeAfterOneWithItHasThreeDetailRows) {
    const ProgressRecord record = fixtureRecord();
    EXPECT_EQ(detailRows(record, 0).size(), 4u);
    // A missing last time shortens the list instead of leaving a blank row, and the score stays in
    // second place.
    EXPECT_EQ(detailRows(record, 1).size(), 3u);
    EXPECT_EQ(detailRows(record, 1)[1], "Best score: 6-3");
}

TEST(ResultsRows, NoEntryBeaten) {
    ProgressRecord record{};
    ResultsView view;
    // The placeholder is a list row without an entry behind it, which is why firstEntry is -1
    // although one row is returned.
    EXPECT_EQ(listRows(record, &view), (std::vector<std::string>{"No-one beaten yet"}));
    EXPECT_EQ(view.firstEntry, -1);
    EXPECT_EQ(totalRows(record),
              (std::vector<std::string>{"Total time: 00h00m00.00s", "Beaten 00 of 20", "Story time: 00h00m00.00s"}));
}

TEST(ResultsRows, TimesSplitIntoHoursMinutesSecondsAndHundredths) {
    struct Case {
        float t;
        const char *row;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // Times are in hundredths of a second: 12345678 is 123456.78 s, or 34h17m36.78s, and 99.75 is
    // cut to 99. At infinity each part saturates separately, and 2147483647 % 100 leaves 47; the
    // negative limit leaves -48. Floats near 3.0e12 lie 262144 hundredths apart, about 43.7
    // minutes, so that row shows 43m where exact arithmetic would give 20m.
    const Case cases[] = {
        {12345678.0f, "Total time: 34h17m36.78s"},
        {0.0f, "Total time: 00h00m00.00s"},
        {99.75f, "Total time: 00h00m00.99s"},
        {360000.0f, "Total time: 01h00m00.00s"},
        {359999.0f, "Total time: 00h59m59.99s"},
        // Values from an edited file saturate instead of overflowing.
        {std::nanf(""), "Total time: 00h00m00.00s"},
        {inf, "Total time: 2147483647h2147483647m2147483647.47s"},
        {-inf, "Total time: -2147483648h-2147483648m-2147483648.-48s"},
        {3.0e12f, "Total time: 8333333h43m00.47s"},
    };
    for (const Case &c : cases) {
        ProgressRecord record{};
        record.totalPlayTime = c.t;
        EXPECT_EQ(totalRows(record)[0], c.row) << c.t;
    }
}

TEST(ResultsRows, FloorToIntSaturates) {
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(LauncherFloorToInt(std::nanf("")), 0);
    EXPECT_EQ(LauncherFloorToInt(inf), INT32_MAX);
    EXPECT_EQ(LauncherFloorToInt(-inf), INT32_MIN);
    // This is 2^31, one above INT32_MAX, which a float cannot hold exactly. Converting it directly
    // to int32_t would be undefined, so the limit has to be tested before the cast. The next case,
    // -2^31, fits exactly.
    EXPECT_EQ(LauncherFloorToInt(2147483648.0f), INT32_MAX);
    EXPECT_EQ(LauncherFloorToInt(-2147483648.0f), INT32_MIN);
    // Rounds down, not towards zero, which would give 0.
    EXPECT_EQ(LauncherFloorToInt(-0.5f), -1);
    EXPECT_EQ(LauncherFloorToInt(12345.5f), 12345);
}

TEST(ResultsRows, ASixteenCharacterNameIsReadToItsFieldsEnd) {
    // The fixture's Bartholomew-Crux has no terminator; the next entry's
    // characterId (12) follows it in the file.
    const ProgressRecord record = fixtureRecord();
    ResultsView view;
    // Row 2 is entry 3. The details of entry 4 reach the same name through the entry that beat it,
    // so both paths must stop after 16 characters.
    EXPECT_EQ(listRows(record, &view)[2], "Bartholomew-Crux");
    EXPECT_EQ(detailRows(record, 4)[0], "Beaten by Bartholomew-Crux");
}

TEST(ResultsRows, BeatenByOutsideTheEntriesNamesNobody) {
    ProgressRecord record = fixtureRecord();
    // 25 is one past the last entry and -1 one before the first. The row keeps its wording and
    // leaves the name blank, so the null result must never be formatted as text.
    for (int32_t by : {25, -1, INT32_MIN}) {
        record.entries[1].beatenBy = by;
        EXPECT_EQ(ResultsBeatenBy(&record, 1), nullptr);
        EXPECT_EQ(detailRows(record, 1)[0], "Beaten by ") << by;
    }
}

TEST(ResultsRows, PortraitOfTheShownEntry) {
    ProgressRecord record = fixtureRecord();
    EXPECT_EQ(ResultsDetailPortrait(&record, 1), 3);
    // 20 is still a portrait; 21 and -1 below fall just outside the range and give none.
    EXPECT_EQ(ResultsDetailPortrait(&record, 3), 20);
    record.entries[1].characterId = 21;
    EXPECT_EQ(ResultsDetailPortrait(&record, 1), kResultsPortraitNone);
    record.entries[1].characterId = -1;
    EXPECT_EQ(ResultsDetailPortrait(&record, 1), kResultsPortraitNone);
    // Entries past 20 leave the portrait as it was.
    record.entries[21].characterId = 4;
    // The entry's index is checked apart from its characterId: entry 20 still answers, while entry
    // 21 keeps the old portrait even though its id 4 is in range.
    EXPECT_EQ(ResultsDetailPortrait(&record, 20), 0);
    EXPECT_EQ(ResultsDetailPortrait(&record, 21), kResultsPortraitKeep);
}

TEST(ResultsRows, DetailRowsOfAnIndexOutsideTheEntriesAreNone) {
    const ProgressRecord record = fixtureRecord();
    // No rows are returned, so nothing is copied from the helper's unfilled array.
    EXPECT_TRUE(detailRows(record, 25).empty());
    EXPECT_TRUE(detailRows(record, -1).empty());
}

TEST(LauncherCaptions, ByLanguageIndex) {
    struct Case {
        int32_t lang;
        const char *submit, *quit;
    };
    // Indexes 7 and 15 get the general "Visit" caption, while 16, 99 and -1 fall back to that of
    // index 0. The quit caption differs only for 1 and 2.
    const Case cases[] = {
        {0, "Submit hi-score to Gandrovia", "Quit"}, {1, "Visiter Gandrovia", "Quitter"},
        {2, "Besuchen Sie Gandrovia", "Beenden"},    {3, "Visita Gandrovia", "Quit"},
        {4, "Visitar Gandrovia", "Quit"},            {5, "Gandrovia bezoeken", "Quit"},
        {7, "Visit Gandrovia", "Quit"},              {15, "Visit Gandrovia", "Quit"},
        {16, "Submit hi-score to Gandrovia", "Quit"}, {99, "Submit hi-score to Gandrovia", "Quit"},
        {-1, "Submit hi-score to Gandrovia", "Quit"},
    };
    for (const Case &c : cases) {
        EXPECT_STREQ(LauncherSubmitCaption(c.lang), c.submit) << c.lang;
        EXPECT_STREQ(LauncherQuitCaption(c.lang), c.quit) << c.lang;
        // The message is the same for every index tried, including those out of range.
        EXPECT_STREQ(LauncherMessageText(c.lang), "Unable to find a saved game to submit scores from.");
    }
}

}  // namespace
