// The story's result table after a win: new entries, better times and
// scores, the winner's index and the table's limit.
#include <gtest/gtest.h>

#include <cstring>

#include "festory.h"
#include "match.h"

namespace {

class Results : public ::testing::Test {
protected:
    void SetUp() override { std::memset(&SaveRecord, 0, sizeof SaveRecord); }
    // An entry in use for `character` with a best time and score.
    static void addEntry(RwInt32 character, RwReal best, RwUInt32 bestScore, RwInt32 beatenBy = 0) {
        ResultEntry &e = SaveRecord.entries[SaveRecord.entryCount++];
        e.characterId = character;
        e.bestTime = e.lastTime = best;
        e.bestScore = e.lastScore = bestScore;
        e.beatenBy = e.lastBeatenBy = beatenBy;
    }
};

TEST_F(Results, FirstWinEverCreatesEntryZeroBeatenByZero) {
    ASSERT_TRUE(FeRecordResult(7, "SEVEN", 3, 3, 1, 1234.0f));
    EXPECT_EQ(SaveRecord.entryCount, 1u);
    const ResultEntry &e = SaveRecord.entries[0];
    EXPECT_EQ(e.characterId, 7);
    EXPECT_EQ(e.bestTime, 1234.0f);
    EXPECT_EQ(e.lastTime, 1234.0f);
    EXPECT_EQ(e.bestScore, 0x0301u);
    EXPECT_EQ(e.lastScore, 0x0301u);
    EXPECT_EQ(e.beatenBy, 0);
    EXPECT_EQ(e.lastBeatenBy, 0);
    EXPECT_EQ(e.hasLastTime, 1u);
    EXPECT_STREQ(e.characterName, "SEVEN");
}

TEST_F(Results, AgainKeepsTheSmallerTimeAndTheBetterScore) {
    struct Case {
        RwReal time;
        RwUInt8 games0, games1;
        RwReal bestTime;
        RwUInt32 bestScore;
    };
    // Best so far: 3-1 in 500.
    const Case cases[] = {
        {400.0f, 3, 0, 400.0f, 0x0300},  // fewer games lost
        {600.0f, 4, 1, 500.0f, 0x0401},  // as many lost, more won
        {450.0f, 2, 1, 450.0f, 0x0301},  // as many lost, fewer won
        {900.0f, 3, 2, 500.0f, 0x0301},  // more lost
    };
    for (const Case &c : cases) {
        SetUp();
        addEntry(7, 500.0f, 0x0301);
        ASSERT_TRUE(FeRecordResult(7, "SEVEN", 3, c.games0, c.games1, c.time));
        const ResultEntry &e = SaveRecord.entries[0];
        EXPECT_EQ(SaveRecord.entryCount, 1u);
        EXPECT_EQ(e.bestTime, c.bestTime) << c.time;
        EXPECT_EQ(e.bestScore, c.bestScore) << c.time;
        EXPECT_EQ(e.lastTime, c.time);
        EXPECT_EQ(e.lastScore, (RwUInt32)((c.games0 << 8) | c.games1));
        EXPECT_EQ(e.hasLastTime, 1u);
    }
}

TEST_F(Results, WinnerIsTheIndexOfItsOwnEntryOrZero) {
    struct Case {
        RwUInt16 winnerCharacter;
        RwInt32 storedBeatenBy;
        RwInt32 beatenBy, lastBeatenBy;
    };
    // Entries: 0 character 9, 1 character 4, 2 character 7 (the beaten one).
    const Case cases[] = {
        {4, 0, 1, 1},   // character 4 sorts before 9: it takes over
        {9, 1, 1, 0},   // character 9 does not beat 4
        {12, 1, 1, 0},  // no entry of its own: index 0, whose character 9 does not beat 4
        {4, 40, 1, 1},  // an index from the file past the entries in use
        {9, -3, 0, 0},
    };
    for (const Case &c : cases) {
        SetUp();
        addEntry(9, 100.0f, 0x0300);
        addEntry(4, 100.0f, 0x0300);
        addEntry(7, 500.0f, 0x0301, c.storedBeatenBy);
        ASSERT_TRUE(FeRecordResult(7, "SEVEN", c.winnerCharacter, 3, 1, 450.0f));
        const ResultEntry &e = SaveRecord.entries[2];
        EXPECT_EQ(e.lastBeatenBy, c.lastBeatenBy) << c.winnerCharacter << " " << c.storedBeatenBy;
        EXPECT_EQ(e.beatenBy, c.beatenBy) << c.winnerCharacter << " " << c.storedBeatenBy;
    }
    // A new entry for a winner without one names entry 0.
    SetUp();
    addEntry(9, 100.0f, 0x0300);
    ASSERT_TRUE(FeRecordResult(5, "FIVE", 12, 3, 0, 300.0f));
    EXPECT_EQ(SaveRecord.entries[1].beatenBy, 0);
    EXPECT_EQ(SaveRecord.entries[1].lastBeatenBy, 0);
}

TEST_F(Results, AFullTableRecordsNoNewCharacterButKeepsUpdatingItsEntries) {
    for (RwInt32 i = 0; i < 25; i++) addEntry(100 + i, 500.0f, 0x0301);
    ResultEntry last = SaveRecord.entries[24];
    EXPECT_FALSE(FeRecordResult(3, "THREE", 100, 3, 0, 200.0f));
    EXPECT_EQ(SaveRecord.entryCount, 25u);
    EXPECT_EQ(std::memcmp(&SaveRecord.entries[24], &last, sizeof last), 0);
    EXPECT_TRUE(FeRecordResult(124, "LAST", 100, 3, 0, 200.0f));
    EXPECT_EQ(SaveRecord.entries[24].bestTime, 200.0f);
    // A count past the table from a file is read as a full table.
    SaveRecord.entryCount = 90;
    EXPECT_FALSE(FeRecordResult(3, "THREE", 100, 3, 0, 200.0f));
    EXPECT_EQ(SaveRecord.entryCount, 90u);
}

}  // namespace
