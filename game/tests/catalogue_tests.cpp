// The scans of "data" into the character and court catalogues.
#include <cstring>
#include <string>
#include <vector>

#include "frontend.h"
#include "gamedata.h"
#include "gametest.h"

namespace {

using gametest::DataBytes;
using gametest::DataTest;
using gametest::FixtureDescription;

// Writes small data files under chosen names, runs DataScanCharacters or DataScanCourts over them
// and checks which catalogue slot each file filled and with what. The digits in the file name
// choose the slot, while the entry's contents come from the file's bytes. The catalogues and
// counts are globals that outlive a test, so SetUp clears both catalogues, and it adds an
// unrelated text file that the scans must ignore. The last two tests check the helpers that join
// strings and write fixed-width digits.
class Catalogue : public DataTest {
protected:
    void SetUp() override {
        DataTest::SetUp();
        std::memset(CharacterCatalogue, 0, sizeof CharacterCatalogue);
        std::memset(CourtCatalogue, 0, sizeof CourtCatalogue);
        character_ = DataBytes(FixtureDescription(), "P0001.TAD");
        court_ = DataBytes(FixtureDescription(), "C01.TAD");
        Folder()->Write("data/readme.txt", "not a data file");
    }
    std::vector<uint8_t> character_, court_;
};

// Only a capital Y in byte 162 makes a character available: both 'y' and 'N' leave it locked. The
// file name itself may be in lower case, as p0009.tad shows.
TEST_F(Catalogue, CharacterFieldsAndAvailability) {
    struct Case {
        const char *file;
        int byte162;
        int slot;
        const char *face;
        RwUInt32 locked;
    } cases[] = {{"P0007.TAD", 'Y', 7, "P007FECC", 0}, {"P0008.TAD", 'y', 8, "P008FECC", 1},
                 {"P0123.TAD", 'N', 123, "P123FECC", 1}, {"p0009.tad", 'Y', 9, "P009FECC", 0}};
    for (const Case &c : cases) {
        std::vector<uint8_t> bytes = character_;
        bytes[162] = (uint8_t)c.byte162;
        Folder()->Write(std::string("data/") + c.file, bytes);
    }
    GameMode = 0;
    // Both start away from 0 so that a reset can be told from an index that was kept.
    FeCharIndex[0] = FeCharIndex[1] = 5;
    DataScanCharacters();
    for (const Case &c : cases) {
        const CharacterEntry &e = CharacterCatalogue[c.slot];
        EXPECT_EQ(e.number, 1) << c.file;  // bytes 4 and 5 of the file
        EXPECT_EQ(e.locked, c.locked) << c.file;
        EXPECT_STREQ(e.faceTexture, c.face);
        EXPECT_EQ(std::string(e.displayName, 5), "ARDEN");
        EXPECT_STREQ(e.secondText, "THE QUICK");
        EXPECT_STREQ(e.thirdText, "HARBOUR TOWN");
        EXPECT_EQ(e.values[0], 1);
        EXPECT_EQ(e.values[3], 80);
        // The shift binds before the OR, so this is 0x80FF: 255 in the lowest byte and 128 in the
        // next.
        EXPECT_EQ(e.colour, 255u | 128u << 8);
    }
    EXPECT_EQ(CharacterFileCount, 5);       // four files plus one
    EXPECT_EQ(CharacterAvailableCount, 3);  // two available plus one
    EXPECT_EQ(FeCharIndex[0], 0);
    EXPECT_EQ(FeCharIndex[1], 5);  // kept in the story
    GameMode = 1;
    DataScanCharacters();
    EXPECT_EQ(FeCharIndex[1], 0);
    EXPECT_EQ(std::memcmp(CharacterCatalogueCopy, CharacterCatalogue, sizeof CharacterCatalogue), 0);
}

// A character scan does not empty the catalogue first: slot 4 keeps its entry after its file is
// gone. The count covers only the current scan, so it falls to 1, which is the fixed entry in slot
// 990.
TEST_F(Catalogue, GoToCharacterAndSlotsFromEarlierScans) {
    Folder()->Write("data/P0004.TAD", character_);
    DataScanCharacters();
    Folder()->Remove("data/P0004.TAD");
    DataScanCharacters();
    const CharacterEntry &go = CharacterCatalogue[990];
    EXPECT_EQ(go.number, 990);
    EXPECT_STREQ(go.faceTexture, "fe_pgot");
    EXPECT_EQ(go.displayName[0], '\0');
    EXPECT_EQ(go.locked, 0u);
    EXPECT_EQ(CharacterCatalogue[4].number, 1);  // left from the first scan
    EXPECT_EQ(CharacterFileCount, 1);
}

TEST_F(Catalogue, CourtFields) {
    std::vector<uint8_t> zero = court_;
    // Byte 4 supplies the court's number, so this copy yields number 0 in slot 40 while its name
    // and picture are still filled in.
    zero[4] = 0;
    Folder()->Write("data/C12.TAD", court_);
    Folder()->Write("data/C03.TAD", court_);
    Folder()->Write("data/C40.TAD", zero);
    FeCourtIndex = 4;
    DataScanCourts();
    struct Case {
        int slot;
        const char *picture;
        RwUInt16 number;
    } cases[] = {{12, "C12_FE", 1}, {3, "C03_FE", 1}, {40, "C40_FE", 0}};
    for (const Case &c : cases) {
        EXPECT_STREQ(CourtCatalogue[c.slot].pictureTexture, c.picture);
        EXPECT_EQ(CourtCatalogue[c.slot].number, c.number) << c.slot;
        EXPECT_STREQ(CourtCatalogue[c.slot].courtName, "HARBOUR");
        EXPECT_EQ(CourtCatalogue[c.slot].flag, 0);
    }
    // Unlike the character count, this one does not include the fixed go-to entry.
    EXPECT_EQ(CourtFileCount, 3);  // the one whose byte 4 is 0 is read and counts
    EXPECT_EQ(FeCourtIndex, 0);
    EXPECT_EQ(std::memcmp(CourtCatalogueCopy, CourtCatalogue, sizeof CourtCatalogue), 0);
}

// The court scan does clear old entries: C05 fills slot 5 in the first scan, and the slot must be
// back to 0 after the second.
TEST_F(Catalogue, NoCourtFilesLeaveOnlyTheGoToEntry) {
    Folder()->Write("data/C05.TAD", court_);
    DataScanCourts();
    Folder()->Remove("data/C05.TAD");
    DataScanCourts();
    EXPECT_EQ(CourtFileCount, 0);
    for (int slot = 0; slot < DATAMAXCOURTS; slot++) {
        EXPECT_EQ(CourtCatalogue[slot].number, slot == 99 ? 99 : 0) << slot;
    }
    EXPECT_STREQ(CourtCatalogue[99].pictureTexture, "FE_GOTO");
    EXPECT_STREQ(CourtCatalogue[99].courtName, "");
}

TEST_F(Catalogue, ShortFilesReadAsZeroBytes) {
    // Bytes 4 and 5 hold the number and the name starts at byte 6, so nine bytes leave three
    // letters of it.
    std::vector<uint8_t> shortCharacter(character_.begin(), character_.begin() + 9);  // name cut after "ARD"
    std::vector<uint8_t> shortCourt(court_.begin(), court_.begin() + 5);
    Folder()->Write("data/P0006.TAD", shortCharacter);
    Folder()->Write("data/C06.TAD", shortCourt);
    CharacterEntry &e = CharacterCatalogue[6];
    // Filled with 'x' so that the zeros checked below must have been written by the scan and not
    // left over from SetUp.
    std::memset(&e, 'x', sizeof e);
    std::memset(&CourtCatalogue[6], 'x', sizeof CourtCatalogue[6]);
    DataScanCharacters();
    DataScanCourts();
    EXPECT_EQ(e.number, 1);
    EXPECT_EQ(std::string(e.displayName, 16), std::string("ARD") + std::string(13, '\0'));
    EXPECT_EQ(std::string(e.secondText, 16), std::string(16, '\0'));
    EXPECT_EQ(e.values[2], 0);
    EXPECT_EQ(e.colour, 0u);
    // Byte 162 is past the end and reads as 0, which is not 'Y', so a cut file leaves the
    // character locked.
    EXPECT_EQ(e.locked, 1u);
    EXPECT_EQ(CourtCatalogue[6].number, 1);
    EXPECT_EQ(std::string(CourtCatalogue[6].courtName, 16), std::string(16, '\0'));
}

TEST_F(Catalogue, NamesThatDoNotFitThePathArePassedOver) {
    std::string longName = "P0011" + std::string(241, 'X') + ".TAD";  // 250 characters
    ASSERT_EQ(longName.size(), 250u);
    Folder()->Write("data/" + longName, character_);
    std::string longCourt = "C11" + std::string(243, 'X') + ".TAD";
    Folder()->Write("data/" + longCourt, court_);
    Folder()->Write("data/P0002.TAD", character_);
    DataScanCharacters();
    DataScanCourts();
    EXPECT_EQ(CharacterCatalogue[11].number, 0);
    EXPECT_EQ(CharacterCatalogue[2].number, 1);
    // P0002 plus the fixed entry: the overlong name is neither stored nor counted, and the scan
    // still takes the other file.
    EXPECT_EQ(CharacterFileCount, 2);
    EXPECT_EQ(CourtCatalogue[11].number, 0);
    EXPECT_EQ(CourtFileCount, 0);
}

// At most four digits are read after the P, so P012345 gives 0123 = 123. A name with no digit at
// that place, such as C-1, gives slot 0.
TEST_F(Catalogue, NumbersInNamesEndAtTheFirstNonDigit) {
    struct Case {
        const char *file;
        int slot;
    } cases[] = {{"P0-12.TAD", 0}, {"P0X.TAD", 0}, {"P05.TAD", 5}, {"P012345.TAD", 123}};
    for (const Case &c : cases) {
        // Needed for each name because the scan keeps old entries: P0-12 and P0X share slot 0, and
        // the first would hide a failure of the second.
        std::memset(CharacterCatalogue, 0, sizeof CharacterCatalogue);
        Folder()->Write(std::string("data/") + c.file, character_);
        DataScanCharacters();
        EXPECT_EQ(CharacterCatalogue[c.slot].number, 1) << c.file;
        Folder()->Remove(std::string("data/") + c.file);
    }
    Folder()->Write("data/C-1.TAD", court_);
    Folder()->Write("data/C7.TAD", court_);
    DataScanCourts();
    EXPECT_EQ(CourtCatalogue[0].number, 1);
    EXPECT_EQ(CourtCatalogue[7].number, 1);
    EXPECT_STREQ(CourtCatalogue[7].pictureTexture, "C07_FE");
}

// The terminator must fit as well: "data\AB" takes 7 + 1 = 8 bytes, and one letter more is refused
// with the buffer emptied. Joining two empty strings also gives an empty buffer, so only the
// return value tells success from refusal.
TEST(UtilJoin, JoinsWithinTheBufferOrNotAtAll) {
    char out[8];
    EXPECT_TRUE(UtilJoin(out, sizeof out, "data\\", "AB"));
    EXPECT_STREQ(out, "data\\AB");
    EXPECT_FALSE(UtilJoin(out, sizeof out, "data\\", "ABC"));
    EXPECT_STREQ(out, "");
    EXPECT_TRUE(UtilJoin(out, sizeof out, "", ""));
    EXPECT_STREQ(out, "");
}

// Pads with leading zeros and writes no terminator, so the dots after the digits survive: 7 in two
// digits gives "07..". A number too large for the width, such as 100 in two digits, leaves the
// text untouched.
TEST(DataPutDigits, FixedDigitsOrNothing) {
    struct Case {
        RwUInt32 number;
        int digits;
        bool fits;
        const char *text;
    } cases[] = {{7, 2, true, "07.."}, {99, 2, true, "99.."}, {100, 2, false, "...."},
                 {12, 3, true, "012."}, {9999, 4, true, "9999"}, {10000, 4, false, "...."}};
    for (const Case &c : cases) {
        char text[5] = "....";
        EXPECT_EQ(DataPutDigits(text, c.number, c.digits), c.fits ? TRUE : FALSE) << c.number;
        EXPECT_STREQ(text, c.text);
    }
}

}  // namespace
