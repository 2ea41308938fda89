// The game's own files (settings, story status, saved progress) on files
// written, cut and patched in a scratch folder, their safe writes with
// each step made to fail, and the story rules that change the status.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "frontend.h"
#include "gamefiles.h"
#include "gametest.h"
#include "match.h"
#include "player.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A missing file reads as an empty vector, so a comparison with expected bytes fails instead of
// stopping the test.
Bytes readBytes(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool exists(const std::string &path) { return std::filesystem::exists(path); }

// The files of data that are not the named ones.
std::vector<std::string> otherFiles(const std::vector<std::string> &names) {
    // Needed to notice temporary files left behind, whatever they are called. The folder must
    // exist, which SetUp sees to.
    std::vector<std::string> others;
    for (const auto &entry : std::filesystem::directory_iterator("data")) {
        std::string name = entry.path().filename().string();
        bool known = false;
        for (const std::string &n : names) known = known || n == name;
        if (!known) others.push_back(name);
    }
    return others;
}

// Fixture with a `data` folder of its own and with the game's global records cleared before each
// test.
class GameFiles : public gametest::DataTest {
protected:
    void SetUp() override {
        // Comes first, because the relative path `data` below has to lie in the test's own folder.
        DataTest::SetUp();
        std::filesystem::create_directories("data");
        FeWriteFailStep = FEWRITE_NONE;
        // These records are globals that outlive a test; clearing them keeps one test's values out
        // of the next.
        std::memset(&SaveRecord, 0, sizeof SaveRecord);
        std::memset(&FeSettingsRecord, 0, sizeof FeSettingsRecord);
        std::memset(PlayerRecord, 0, sizeof PlayerRecord);
        // The default player names come from this text table, so it has to be filled before
        // FeSetDefaults.
        std::strcpy(LangTextTable[0][53], "Player One");
        std::strcpy(LangTextTable[0][54], "Player Two");
        FeSetDefaults();
    }
    void TearDown() override {
        // A test that stops between setting and clearing the failing step would otherwise make the
        // writes of later tests fail.
        FeWriteFailStep = FEWRITE_NONE;
        DataTest::TearDown();
    }
};

// ---- Saved progress -----------------------------------------------------------------

Bytes progressFile(const ProgressRecord &record) {
    // Encoding gives a complete file with a valid checksum, so a test can break exactly one thing
    // about it.
    Bytes bytes(kProgressFileSize);
    ProgressEncode(&record, bytes.data());
    return bytes;
}

// Later tests calculate with these numbers: 5000 played in total and a longest run of 1200. The
// name is copied with 6 bytes, five letters and the terminator.
ProgressRecord sampleRecord() {
    ProgressRecord r{};
    r.totalPlayTime = 5000.0f;
    r.longestRun = 1200.0f;
    r.entryCount = 2;
    r.entries[0].characterId = 7;
    r.entries[0].bestTime = 900.0f;
    r.entries[0].hasLastTime = 1;
    std::memcpy(r.entries[0].characterName, "Seven", 6);
    r.entries[1].characterId = 8;
    r.entries[1].bestTime = 950.0f;
    return r;
}

TEST_F(GameFiles, AZeroRecordsChecksumIsTheConstant) {
    ProgressRecord zero{};
    // Pins the checksum's starting constant: a record of zeros does not have a checksum of zero.
    EXPECT_EQ(SaveChecksum(&zero), 0xC0C0C0C4u);
}

TEST_F(GameFiles, ASavedProgressFileOfAnotherSizeOrChecksumGivesAnEmptyRecord) {
    Bytes good = progressFile(sampleRecord());
    struct Case {
        const char *what;
        Bytes bytes;
    };
    // Every bad file differs from the good one in a single respect: one byte more, one less, one
    // flipped bit in the data, or one in the checksum, which takes the last four of the 1220
    // bytes.
    Bytes longer = good;
    longer.push_back(0);
    Bytes shorter(good.begin(), good.end() - 1);
    Bytes changedByte = good;
    changedByte[100] ^= 0x01;
    Bytes changedChecksum = good;
    changedChecksum[1217] ^= 0x80;
    const Case cases[] = {{"1221 bytes", longer}, {"1219 bytes", shorter},
                          {"one changed byte", changedByte}, {"changed checksum", changedChecksum}};
    for (const Case &c : cases) {
        Folder()->Write("data/VXLData.tad", c.bytes);
        // A value left from before must disappear as well, so a refused file clears the record and
        // does not just leave it alone.
        SaveRecord.totalPlayTime = 1.0f;
        SaveRead();
        ProgressRecord empty{};
        EXPECT_EQ(std::memcmp(&SaveRecord, &empty, sizeof empty), 0) << c.what;
    }
    // The untouched file still loads, which shows that the refusals above came from the changes.
    Folder()->Write("data/VXLData.tad", good);
    SaveRead();
    EXPECT_EQ(SaveRecord.entryCount, 2u);
}

TEST_F(GameFiles, LoadingStartsTheRunAtTheTotalAndClearsTheRunsMarks) {
    ProgressRecord r = sampleRecord();
    // In memory this field holds the total at the start of the run, so the stored 42 has to give
    // way to 5000. Time played in the run is then the total minus this field.
    r.runPlayTime = 42.0f;
    for (ResultEntry &e : r.entries) e.hasLastTime = 1;
    Folder()->Write("data/VXLData.tad", progressFile(r));
    SaveRead();
    EXPECT_EQ(SaveRecord.runPlayTime, 5000.0f);
    for (const ResultEntry &e : SaveRecord.entries) EXPECT_EQ(e.hasLastTime, 0u);
    // The rest of the entry comes through the load unchanged.
    EXPECT_STREQ(SaveRecord.entries[0].characterName, "Seven");
}

// SaveWrite(1) turns the run's start back into its length. With 1500 played, the total is 6500 and
// the start 5000, so 1500 is stored as the run and beats the longest run of 1200.
TEST_F(GameFiles, TheExitWriteStoresTheRunAndKeepsTheLongestUnlessBeaten) {
    struct Case {
        float played;
        float runStored;
        float longestStored;
    };
    // Longest run 1200: no match, exactly as long, longer.
    const Case cases[] = {{0.0f, 0.0f, 1200.0f}, {1200.0f, 1200.0f, 1200.0f}, {1500.0f, 1500.0f, 1500.0f}};
    for (const Case &c : cases) {
        // Each row starts again from the sample file, since the write before it changed the stored
        // totals.
        Folder()->Write("data/VXLData.tad", progressFile(sampleRecord()));
        SaveRead();
        SaveRecord.totalPlayTime += c.played;
        SaveWrite(1);
        ProgressRecord stored;
        Bytes bytes = readBytes("data/VXLData.tad");
        ASSERT_TRUE(ProgressDecode(bytes.data(), bytes.size(), &stored)) << c.played;
        EXPECT_EQ(stored.runPlayTime, c.runStored) << c.played;
        EXPECT_EQ(stored.longestRun, c.longestStored) << c.played;
        EXPECT_EQ(stored.totalPlayTime, 5000.0f + c.played);
    }
    // A story win's write keeps the total at the run's start.
    SaveRead();
    // Loads what the last row stored, so the run starts at 6500. After 300 more, SaveWrite(0) must
    // store 6500 and not the run's length of 300.
    SaveRecord.totalPlayTime += 300.0f;
    SaveWrite(0);
    Bytes bytes = readBytes("data/VXLData.tad");
    ProgressRecord stored;
    ASSERT_TRUE(ProgressDecode(bytes.data(), bytes.size(), &stored));
    EXPECT_EQ(stored.runPlayTime, SaveRecord.totalPlayTime - 300.0f);
}

TEST_F(GameFiles, TheLaunchersFixtureIsReadAndWrittenBackByteForByte) {
    // The path leads from the game's own fixture to the one of the progress tests, so both readers
    // are held to the same bytes.
    std::filesystem::path fixture = std::filesystem::path(KZ_GAME_FIXTURE).parent_path() / ".." / ".." /
                                    "progress" / "tests" / "data" / "VXLData.tad";
    Bytes original = readBytes(fixture.string());
    ASSERT_EQ(original.size(), kProgressFileSize);
    Folder()->Write("data/VXLData.tad", original);
    SaveRead();
    // A file refused by the load would give an empty record; this stops the test before it
    // compares one.
    ASSERT_NE(SaveRecord.entryCount, 0u);
    // The fixture's run marks were cleared by the load; the launcher shows
    // them from the file, so they go back as they were for the comparison.
    ProgressRecord asStored;
    ASSERT_TRUE(ProgressDecode(original.data(), original.size(), &asStored));
    for (size_t k = 0; k < kProgressEntryCount; k++) {
        SaveRecord.entries[k].hasLastTime = asStored.entries[k].hasLastTime;
    }
    // The load replaced this field with the total, so it too needs its stored value back.
    SaveRecord.runPlayTime = asStored.runPlayTime;
    // Mode 0 writes the field as it stands. Mode 1 would replace it with the time played since the
    // load.
    SaveWrite(0);
    EXPECT_EQ(readBytes("data/VXLData.tad"), original);
}

TEST_F(GameFiles, ACountAboveTwentyFiveReadsAsTwentyFiveAndKeepsEveryEntry) {
    ProgressRecord r = sampleRecord();
    // The record is encoded with the count already at 26, so its checksum is valid and the count
    // alone is out of range. The last entry, index 24, must survive the correction.
    r.entryCount = 26;
    r.entries[24].characterId = 24;
    Folder()->Write("data/VXLData.tad", progressFile(r));
    SaveRead();
    EXPECT_EQ(SaveRecord.entryCount, 25u);
    EXPECT_EQ(SaveRecord.entries[24].characterId, 24);
}

// ---- Settings -----------------------------------------------------------------------

Bytes settingsBytes() {
    // Each byte holds its offset plus one, so a value read back tells where it came from: 11 in a
    // field means offset 10. A field read from the wrong place is caught by its number.
    Bytes b(FESETTINGSSIZE);
    for (size_t i = 0; i < b.size(); i++) b[i] = (uint8_t)(i + 1);
    b[0] = 4;                  // language
    // The clock takes two bytes, low byte first. It and the games option get valid values, because
    // the pattern's own would be replaced by the defaults.
    b[6] = 10, b[7] = 0;       // clock: no limit
    b[8] = 3;                  // games
    // Fills the 16 byte name completely, leaving no room for a terminator.
    std::memcpy(&b[26], "SixteenCharName!", 16);
    return b;
}

TEST_F(GameFiles, TheDebugOptionStoresTheNumberAfterItsSixCharacters) {
    // A taken word answers with its number, 0 when no digits follow, and numbers too large for 32
    // bits stop at the limits. Case matters, and a word cut short is not taken.
    const struct {
        const char *word;
        bool taken;
        RwInt32 number;
    } cases[] = {
        {"-djirr42", true, 42},         {"-djirr", true, 0},
        {"-djirr-7x", true, -7},        {"-djirr+15", true, 15},
        {"-djirr99999999999", true, INT32_MAX}, {"-djirr-99999999999", true, INT32_MIN},
        {"-djir", false, 0},            {"-DJIRR5", false, 0},
        {"-window", false, 0},          {"", false, 0},
    };
    for (const auto &c : cases) {
        // A marker value, so that a refused word can be seen to leave the stored number alone.
        SaveDebugNumber = 1234;
        RwInt32 answer = SaveParseOption(c.word);
        if (c.taken) {
            EXPECT_EQ(answer, c.number) << c.word;
            EXPECT_EQ(SaveDebugNumber, c.number) << c.word;
        } else {
            EXPECT_NE(answer, 0) << c.word;
            EXPECT_EQ(SaveDebugNumber, 1234) << c.word;
        }
    }
    // The number is a global and would stay set for later tests.
    SaveDebugNumber = 0;
}

TEST_F(GameFiles, SettingsTravelWholeThroughAReadAndAWrite) {
    Bytes b = settingsBytes();
    Folder()->Write("data/FEDATA.TAD", b);
    FeDataRead();
    EXPECT_EQ(FeLanguage, 4);
    // Offsets 2 and 3 hold 3 and 4; with the low byte first that makes 0x0403.
    EXPECT_EQ(FeCharIndex[0], 0x0403);
    EXPECT_EQ(FeCourtIndex, 5);
    EXPECT_EQ(FeClockOption, 10);
    EXPECT_EQ(FeGamesOption, 3);
    EXPECT_EQ(FePaceOption, 11);
    EXPECT_EQ(FeHandicapOption, 12);
    // Value 26 sits at offset 25, the last byte before the first name at offset 26.
    EXPECT_EQ(PlayerRecord[1].keys.keys[5], 26);
    // Built with an explicit length, because a name that fills its field has no terminator to stop
    // at.
    EXPECT_EQ(std::string(PlayerRecord[0].name, 16), "SixteenCharName!");
    FeDataWrite();
    // An identical file after the write shows that no field was lost, moved or corrected on the
    // way.
    EXPECT_EQ(readBytes("data/FEDATA.TAD"), b);
}

TEST_F(GameFiles, SettingsApplyOnlyWhenWholeAndOutOfRangeOptionsTakeTheirDefaults) {
    Bytes b = settingsBytes();
    // One byte short: nothing of it may be applied, not even the fields that lie wholly inside.
    Folder()->Write("data/FEDATA.TAD", Bytes(b.begin(), b.end() - 1));
    FeDataRead();
    EXPECT_EQ(FeLanguage, 0);
    EXPECT_EQ(FeClockOption, 2);
    EXPECT_EQ(FePaceOption, 1);
    EXPECT_STREQ(PlayerRecord[0].name, "Player One");

    // Each of the three lies just outside its range or beyond: language 9, clock 11, games 4. Each
    // falls back on its own default while its neighbours are still read.
    b[0] = 9, b[6] = 11, b[8] = 4;
    Folder()->Write("data/FEDATA.TAD", b);
    FeDataRead();
    EXPECT_EQ(FeLanguage, 0);
    EXPECT_EQ(FeClockOption, 2);
    EXPECT_EQ(FeGamesOption, 2);
    EXPECT_EQ(FePaceOption, 11);  // the rest applies
}

TEST_F(GameFiles, WithoutASettingsFileTheDefaultsStayAndTheExitWriteMakesIt) {
    FeDataRead();
    EXPECT_EQ(FeGamesOption, 2);
    EXPECT_EQ(FeHandicapOption, 1);
    EXPECT_STREQ(PlayerRecord[1].name, "Player Two");
    // Reading makes no file here, unlike StatusRead, which writes a new status at once.
    EXPECT_FALSE(exists("data/FEDATA.TAD"));
    FeDataWrite();
    Bytes b = readBytes("data/FEDATA.TAD");
    ASSERT_EQ(b.size(), 58u);
    EXPECT_EQ(b[9], 250);
    EXPECT_EQ(b[12], 10);
    EXPECT_EQ(b[13], 10);
    // The second name starts at offset 42, 16 bytes after the first.
    EXPECT_EQ(std::string((const char *)&b[42]), "Player Two");
}

// ---- Story status ---------------------------------------------------------------------

TEST_F(GameFiles, EveryStatusByteGoesThroughTheMaskAndBack) {
    // Goes through all 256 values, since the mask is added modulo 256 and some sums wrap. With a
    // mask byte of 2, the value 255 is stored as 1, and 1 - 2 gives 255 again in 8 bits.
    for (int value = 0; value < 256; value++) {
        std::memset(StoryStatus, value, sizeof StoryStatus);
        StatusWrite();
        Bytes b = readBytes("data/STATUS.TAD");
        ASSERT_EQ(b.size(), 100u);
        for (int i = 0; i < STORYCOURTS; i++) {
            ASSERT_EQ((uint8_t)(b[i] - StatusMask[i]), value) << "court " << i;
        }
        // Overwritten so that the values must come from the file and not from what was still in
        // memory.
        std::memset(StoryStatus, 1, sizeof StoryStatus);
        StatusRead();
        for (int i = 0; i < STORYCOURTS; i++) ASSERT_EQ(StoryStatus[i], value) << " court " << i;
    }
}

TEST_F(GameFiles, AMissingOrShortStatusFileGivesANewStatusAtOnce) {
    // The first pass has no file and ends with a whole one on disk; the second replaces that with
    // 60 of the 100 bytes.
    for (bool shortFile : {false, true}) {
        if (shortFile) Folder()->Write("data/STATUS.TAD", Bytes(60, 0));
        std::memset(StoryStatus, 3, sizeof StoryStatus);
        StatusRead();
        // A new status opens court 1 with no wins, 0, and leaves the others locked at 255.
        for (int i = 0; i < STORYCOURTS; i++) ASSERT_EQ(StoryStatus[i], i == 1 ? 0 : 255) << i;
        // The file must already be whole here, although no write was asked for.
        Bytes b = readBytes("data/STATUS.TAD");
        ASSERT_EQ(b.size(), 100u);
        EXPECT_EQ((uint8_t)(b[1] - StatusMask[1]), 0);
        EXPECT_EQ((uint8_t)(b[2] - StatusMask[2]), 255);
    }
}

// ---- Safe writes ----------------------------------------------------------------------

struct GameFile {
    // Pairs a file with the function that writes it, so that one test can put all three through
    // the same failures.
    const char *name;
    void (*write)(void);
};

// These wrappers give the writers one signature, which SaveWrite lacks because it takes an
// argument.
void writeSettings(void) { FeDataWrite(); }
void writeStatus(void) { StatusWrite(); }
void writeSave(void) { SaveWrite(1); }

TEST_F(GameFiles, AFailedWriteKeepsThePreviousFileAndLeavesNoTemporaryFile) {
    const GameFile files[] = {{"FEDATA.TAD", writeSettings}, {"STATUS.TAD", writeStatus},
                              {"VXLData.tad", writeSave}};
    const FeWriteStep steps[] = {FEWRITE_OPEN, FEWRITE_FIRSTWRITE, FEWRITE_LASTWRITE,
                                 FEWRITE_FLUSH, FEWRITE_CLOSE, FEWRITE_REPLACE};
    // Contents that no writer produces, so a file still holding them was plainly not touched.
    const Bytes previous = {'o', 'l', 'd'};
    for (const GameFile &file : files) {
        std::string path = std::string("data/") + file.name;
        for (FeWriteStep step : steps) {
            // A failure must leave the folder as it was: the old file kept where there was one,
            // and no file where there was none.
            for (bool hadFile : {true, false}) {
                if (hadFile) Folder()->Write(path, previous);
                else std::filesystem::remove(path);
                // Set just around the one write, so that the checks and the next round run with
                // working writes.
                FeWriteFailStep = step;
                file.write();
                FeWriteFailStep = FEWRITE_NONE;
                std::string what = std::string(file.name) + " step " + std::to_string(step);
                if (hadFile) EXPECT_EQ(readBytes(path), previous) << what;
                else EXPECT_FALSE(exists(path)) << what;
                // Whatever the failing step, even after the data was written, the temporary file
                // must be gone.
                EXPECT_EQ(otherFiles({file.name}), std::vector<std::string>()) << what;
            }
        }
        // The same writer succeeds once no step fails, so a failure leaves nothing that blocks the
        // next write.
        file.write();
        EXPECT_NE(readBytes(path), previous) << file.name;
        EXPECT_EQ(otherFiles({file.name}), std::vector<std::string>()) << file.name;
        // The next file's checks accept only its own name in the folder, so this one has to go.
        std::filesystem::remove(path);
    }
}

TEST_F(GameFiles, AWriteReplacesALongerFileAndALeftoverTemporaryFile) {
    // The old file is three times as long, so writing over it in place would leave 300 bytes and
    // not 100.
    Folder()->Write("data/STATUS.TAD", Bytes(300, 7));
    // Left as if an earlier write had been cut off; it must neither block the new write nor
    // survive it.
    Folder()->Write("data/STATUS.TMP", Bytes(300, 9));
    StatusReset();
    EXPECT_EQ(readBytes("data/STATUS.TAD").size(), 100u);
    EXPECT_FALSE(exists("data/STATUS.TMP"));
}

// ---- Story rules -------------------------------------------------------------------------

class Story : public GameFiles {
protected:
    // Sets up a small story: three courts in the catalogue, court 1 open without wins and the rest
    // locked.
    void SetUp() override {
        GameFiles::SetUp();
        std::memset(CourtCatalogueCopy, 0, sizeof CourtCatalogueCopy);
        std::memset(CharacterCatalogue, 0, sizeof CharacterCatalogue);
        std::memset(StoryStatus, STORYLOCKED, sizeof StoryStatus);
        // Courts 1, 2, 5 in the catalogue copy, with gaps.
        const RwUInt16 numbers[] = {1, 2, 5};
        // Uses entries 0, 2 and 4; the cleared ones between them have number 0 and must be skipped
        // when the list is built.
        for (int i = 0; i < 3; i++) CourtCatalogueCopy[i * 2].number = numbers[i];
        // Court 1 has to be open before the list is built, since locked courts are left out of it.
        StoryStatus[1] = 0;
        StoryBuildCourtList();
        FeCourtIndex = 0;
        useCourt(1, 2, {11, 12, 13});
    }
    // The settings of court `number` as its loader would have left them.
    void useCourt(RwUInt16 number, RwUInt8 next, std::vector<RwUInt16> opponents) {
        // Clearing first matters: the zeros after the given opponents mark the end of the unlock
        // table.
        std::memset(&CourtParams, 0, sizeof CourtParams);
        CourtParams.courtNumber = number;
        CourtParams.nextCourt = next;
        for (size_t i = 0; i < opponents.size(); i++) CourtParams.unlockTable[i] = opponents[i];
    }
};

// The status byte counts wins and is also the index of the current opponent. After two wins index
// 3 is empty, so no further unlock is announced and the third win completes the court: its count
// returns to 0 and court 2 goes from 255 to 0.
TEST_F(Story, ACourtWithThreeOpponentsIsCompletedOnTheThirdWin) {
    EXPECT_EQ(FeCourtCount, 1);
    EXPECT_EQ(StoryNextWinUnlocks(), 1);
    StoryCountWin();
    EXPECT_EQ(StoryStatus[1], 1);
    EXPECT_EQ(StoryNextWinUnlocks(), 1);
    StoryCountWin();
    EXPECT_EQ(StoryStatus[1], 2);
    EXPECT_EQ(StoryNextWinUnlocks(), 0);
    EXPECT_EQ(StoryStatus[2], 255);
    StoryCountWin();
    EXPECT_EQ(StoryStatus[1], 0);
    EXPECT_EQ(StoryStatus[2], 0);
    // The list is rebuilt with the new court in it, and the choice moves on to that court.
    ASSERT_EQ(FeCourtCount, 2);
    EXPECT_EQ(FeCourtList[1].number, 2);
    EXPECT_EQ(FeCourtIndex, 1);
    EXPECT_EQ(CourtParams.courtNumber, 2);  // loaded
}

TEST_F(Story, ACourtWithTenOpponentsIsCompletedOnTheTenth) {
    // Ten opponents run up to index 9, so after nine wins index 10 must count as none even though
    // no zero was set behind the last opponent.
    useCourt(1, 2, {11, 12, 13, 14, 15, 16, 17, 18, 19, 20});
    for (int win = 1; win <= 9; win++) {
        EXPECT_EQ(StoryNextWinUnlocks(), 1) << win;
        StoryCountWin();
        EXPECT_EQ(StoryStatus[1], win);
    }
    EXPECT_EQ(StoryNextWinUnlocks(), 0);
    StoryCountWin();
    EXPECT_EQ(StoryStatus[1], 0);
    EXPECT_EQ(StoryStatus[2], 0);
}

TEST_F(Story, CompletingTheLastCourtOpensTheNextNumberAndKeepsTheCurrentCourt) {
    useCourt(1, 7, {11});  // no court 7 in the catalogue
    StoryCountWin();
    // The status opens although the catalogue lacks the court; with nothing to move to, the choice
    // and the loaded settings stay.
    EXPECT_EQ(StoryStatus[7], 0);
    EXPECT_EQ(FeCourtIndex, 0);
    EXPECT_EQ(CourtParams.courtNumber, 1);
    EXPECT_EQ(CourtParams.unlockTable[0], 11);  // not reloaded
}

TEST_F(Story, OutOfRangeEntriesOfTheCourtFileChangeNothingOutsideTheirTables) {
    // Next court 200 lies outside the 100 status bytes, and 4000 is no valid character. The first
    // win therefore finds no second opponent and completes the court.
    useCourt(1, 200, {11, 4000});
    RwUInt8 before[STORYCOURTS];
    std::memcpy(before, StoryStatus, sizeof before);
    EXPECT_EQ(StoryNextWinUnlocks(), 0);  // entry 4000 is none
    StoryCountWin();                      // completes; there is no next court
    // Court 1 may end at 0 wins; every other status byte has to be as before.
    before[1] = 0;
    EXPECT_EQ(std::memcmp(before, StoryStatus, sizeof before), 0);
    EXPECT_EQ(StoryUnlockEntry(1), 0);
    // Courts numbered 0 or 100 and above are never listed.
    CourtCatalogueCopy[1].number = 150;
    CourtCatalogueCopy[3].number = 0;
    // Opens court 0, so that its number alone keeps it off the list. Number 150 would reach past
    // the status table if it were looked up.
    StoryStatus[0] = 0;
    StoryBuildCourtList();
    EXPECT_EQ(FeCourtCount, 1);
}

TEST_F(Story, AStoredWinCountAboveNineReadsBackAndCompletesTheCourtAtTheNextWin) {
    // 10 is the first count past the table's last index, and 254 the last one before 255, which
    // means locked.
    for (RwUInt8 stored : {10, 137, 254}) {
        useCourt(1, 2, {11, 12, 13});
        // The round before opened court 2, so the lock has to be put back for the check at the end
        // to mean anything.
        std::memset(StoryStatus, STORYLOCKED, sizeof StoryStatus);
        StoryStatus[1] = stored;
        StatusWrite();
        StoryStatus[1] = 0;
        StatusRead();
        ASSERT_EQ(StoryStatus[1], stored);
        // No unlock table entry answers for it.
        EXPECT_EQ(StoryUnlockEntry(StoryStatus[1]), 0);
        EXPECT_EQ(StoryNextWinUnlocks(), 0);
        EXPECT_EQ(StoryUnlockCharacter(), 0);
        // The count must go to 0 and not one higher: 254 + 1 would be 255 and lock the court
        // again.
        StoryCountWin();
        EXPECT_EQ(StoryStatus[1], 0) << (int)stored;
        EXPECT_EQ(StoryStatus[2], 0) << (int)stored;
    }
}

TEST_F(Story, UnlockingWritesTheFreedFlagIntoTheCharactersFile) {
    useCourt(1, 2, {990});
    CharacterCatalogue[990].locked = 1;
    // The number becomes four digits in the file name. Zeros all through make a single changed
    // byte easy to see.
    Folder()->Write("data/P0990.TAD", Bytes(200, 0));
    EXPECT_EQ(StoryUnlockCharacter(), 1);
    Bytes b = readBytes("data/P0990.TAD");
    // Same length and untouched neighbours: the flag is written into the file in place, at offset
    // 162.
    ASSERT_EQ(b.size(), 200u);
    EXPECT_EQ(b[162], 'Y');
    EXPECT_EQ(b[161], 0);
    EXPECT_EQ(b[163], 0);

    CharacterCatalogue[990].locked = 0;
    EXPECT_EQ(StoryUnlockCharacter(), 0);  // already free
}

TEST_F(Story, AnUnlockWhoseFileIsMissingAnswersZeroAndMakesNoFile) {
    useCourt(1, 2, {12});
    CharacterCatalogue[12].locked = 1;
    // The catalogue says locked, but without a file there is nothing to write the flag into, so no
    // unlock is reported.
    EXPECT_EQ(StoryUnlockCharacter(), 0);
    EXPECT_FALSE(exists("data/P0012.TAD"));
    // The count picks the entry: after one win the second opponent.
    StoryStatus[1] = 1;
    useCourt(1, 2, {12, 13});
    CharacterCatalogue[13].locked = 1;
    // At 163 bytes this is the shortest file that contains offset 162.
    Folder()->Write("data/P0013.TAD", Bytes(163, 0));
    EXPECT_EQ(StoryUnlockCharacter(), 1);
}

}  // namespace
