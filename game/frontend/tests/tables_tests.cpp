// The selection lists built from the catalogue copies, the key names and
// the name length.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fetables.h"

namespace {

// One record to plant in the character copy. The slot and the number are separate so that a test
// can put a number at an index that differs from it.
struct Filled {
    RwUInt32 slot;
    RwUInt16 number;
    RwUInt32 locked;
};

// Replaces the whole copy and clears the built list, so nothing carries over from an earlier test.
// Both texts are made from the slot, not the number: a record planted in slot 3 still reads NAME3
// and F003 after it has moved, which shows where it came from. The count is taken as given and may
// disagree with the number of records.
void fillCharacters(const std::vector<Filled> &records, RwUInt16 count) {
    std::memset(CharacterCatalogueCopy, 0, sizeof CharacterCatalogueCopy);
    std::memset(FeCharacterList, 0, sizeof FeCharacterList);
    for (const Filled &r : records) {
        CharacterEntry &e = CharacterCatalogueCopy[r.slot];
        e.number = r.number;
        e.locked = r.locked;
        std::snprintf(e.displayName, sizeof e.displayName, "NAME%u", r.slot);
        std::snprintf(e.faceTexture, sizeof e.faceTexture, "F%03u", r.slot);
    }
    CharacterFileCount = count;
    // A value none of these tests expects, so a build that left the counter alone would be
    // noticed.
    CharacterAvailableCount = 77;
}

// Takes the number of every slot, empty ones as 0, so an index in the result is the slot in the
// copy.
std::vector<RwUInt16> numbersInCopy() {
    std::vector<RwUInt16> numbers;
    for (const CharacterEntry &e : CharacterCatalogueCopy) numbers.push_back(e.number);
    return numbers;
}

TEST(CharacterList, CompactsInOrderAndListsTheUnlocked) {
    // A locked character is moved but not listed; the go-to item comes last.
    fillCharacters({{3, 5, 0}, {7, 6, 1}, {990, 990, 0}}, 3);
    // Overwrites the F990 the helper wrote, so the list check below proves that this item's own
    // texture name is carried along.
    std::strcpy(CharacterCatalogueCopy[990].faceTexture, "fe_pgot");
    FeBuildCharacterList();
    std::vector<RwUInt16> numbers = numbersInCopy();
    EXPECT_EQ(numbers[0], 5);
    EXPECT_EQ(numbers[1], 6);
    EXPECT_EQ(numbers[2], 990);
    EXPECT_STREQ(CharacterCatalogueCopy[0].displayName, "NAME3");
    EXPECT_EQ(CharacterCatalogueCopy[1].locked, 1u);
    // The old slots must be emptied by the move, otherwise a record would appear twice in the
    // copy.
    for (RwUInt32 slot : {3u, 7u, 990u}) {
        const CharacterEntry &e = CharacterCatalogueCopy[slot];
        EXPECT_EQ(e.number, 0) << slot;
        EXPECT_EQ(e.displayName[0], '\0') << slot;
    }
    // The file counter takes in the locked character and the go-to item, the available counter
    // leaves out the locked one: 3 and 2.
    EXPECT_EQ(CharacterFileCount, 3);
    EXPECT_EQ(CharacterAvailableCount, 2);
    EXPECT_EQ(FeCharacterList[0].number, 5);
    EXPECT_STREQ(FeCharacterList[0].displayName, "NAME3");
    EXPECT_STREQ(FeCharacterList[0].faceTexture, "F003");
    EXPECT_EQ(FeCharacterList[1].number, 990);
    EXPECT_STREQ(FeCharacterList[1].faceTexture, "fe_pgot");
    // The list holds two entries here, and the one after them must still be empty.
    EXPECT_EQ(FeCharacterList[2].number, 0);
}

// The second fill stands for a fresh scan in which number 4 is no longer locked. The list has to
// be built anew from the copy: 4 must come between 2 and 9, not be added after 990.
TEST(CharacterList, UnlockedAfterARescanTakesItsCataloguePlace) {
    fillCharacters({{2, 2, 0}, {4, 4, 1}, {9, 9, 0}, {990, 990, 0}}, 4);
    FeBuildCharacterList();
    EXPECT_EQ(CharacterAvailableCount, 3);
    fillCharacters({{2, 2, 0}, {4, 4, 0}, {9, 9, 0}, {990, 990, 0}}, 4);
    FeBuildCharacterList();
    ASSERT_EQ(CharacterAvailableCount, 4);
    const RwUInt16 expected[] = {2, 4, 9, 990};
    for (int i = 0; i < 4; i++) EXPECT_EQ(FeCharacterList[i].number, expected[i]) << i;
}

// Catalogues the scan can leave: a filled slot 0 ("P0000.TAD" or a name
// without digits), two files of one number (the count larger than the
// filled slots), a count of zero, a full catalogue.
TEST(CharacterList, UnusualCataloguesCompactWithinBounds) {
    struct Case {
        const char *what;
        std::vector<Filled> records;
        RwUInt16 count;
        // The numbers expected from slot 0 on, without gaps. No record in these cases is locked,
        // so its size is also the value expected of both counters, whatever count went in: the
        // duplicate case passes 3 and must come out as 2.
        std::vector<RwUInt16> expected;
    } cases[] = {
        {"slot 0 filled", {{0, 1, 0}, {5, 5, 0}, {990, 990, 0}}, 3, {1, 5, 990}},
        {"duplicate number", {{7, 7, 0}, {990, 990, 0}}, 3, {7, 990}},
        {"empty catalogue", {}, 1, {}},
    };
    for (const Case &c : cases) {
        fillCharacters(c.records, c.count);
        FeBuildCharacterList();
        std::vector<RwUInt16> numbers = numbersInCopy();
        for (size_t i = 0; i < c.expected.size(); i++) EXPECT_EQ(numbers[i], c.expected[i]) << c.what << " " << i;
        EXPECT_EQ(CharacterFileCount, c.expected.size()) << c.what;
        EXPECT_EQ(CharacterAvailableCount, c.expected.size()) << c.what;
        // Looks through the rest of the copy for records left behind and reports just the slots
        // that are wrong.
        for (size_t i = c.expected.size(); i < numbers.size(); i++) {
            if (numbers[i] != 0) ADD_FAILURE() << c.what << ": slot " << i << " left filled";
        }
    }
    // Every slot filled: nothing moves and nothing runs past the end.
    std::vector<Filled> all;
    // Odd slots are locked, so 500 of the 1000 are available. Numbers run one ahead of their
    // slots, which is why slot 999 must still hold 1000 at the end.
    for (RwUInt32 i = 0; i < DATAMAXCHARACTERS; i++) all.push_back({i, (RwUInt16)(i + 1), i % 2});
    fillCharacters(all, 1000);
    FeBuildCharacterList();
    EXPECT_EQ(CharacterFileCount, 1000);
    EXPECT_EQ(CharacterAvailableCount, 500);
    EXPECT_EQ(CharacterCatalogueCopy[999].number, 1000);
}

TEST(CourtList, CompactsWithinBounds) {
    struct Case {
        const char *what;
        // Slot first, then the number stored there. In the case with number 0, slot 4 gets a name
        // but still counts as empty, so the counter must drop from 3 to 2.
        std::vector<std::pair<RwUInt32, RwUInt16>> records;
        RwUInt8 count;
        std::vector<RwUInt16> expected;
    } cases[] = {
        {"three courts", {{1, 1}, {2, 2}, {3, 3}}, 3, {1, 2, 3}},
        {"gaps", {{3, 3}, {7, 7}, {50, 50}}, 3, {3, 7, 50}},
        // A court file whose number byte is 0 was counted but fills nothing.
        {"court number 0", {{2, 2}, {4, 0}, {6, 6}}, 3, {2, 6}},
        {"slot 0 filled", {{0, 5}, {1, 1}}, 2, {5, 1}},
        // Files are counted, the go-to item is not: it stays at 99.
        {"go-to stays", {{1, 1}, {99, 99}}, 1, {1}},
    };
    for (const Case &c : cases) {
        std::memset(CourtCatalogueCopy, 0, sizeof CourtCatalogueCopy);
        for (const auto &r : c.records) {
            CourtCatalogueCopy[r.first].number = r.second;
            std::snprintf(CourtCatalogueCopy[r.first].courtName, DATANAMESIZE, "COURT%u", r.first);
        }
        CourtFileCount = c.count;
        FeBuildCourtList();
        EXPECT_EQ(CourtFileCount, c.expected.size()) << c.what;
        for (size_t i = 0; i < c.expected.size(); i++) {
            EXPECT_EQ(CourtCatalogueCopy[i].number, c.expected[i]) << c.what << " " << i;
        }
        // Stops before slot 99, which may rightly stay filled by the go-to item.
        for (size_t i = c.expected.size(); i < 99; i++) {
            if (CourtCatalogueCopy[i].number != 0) ADD_FAILURE() << c.what << ": slot " << i << " left filled";
        }
    }
    // These two checks read what the last case left in the copy, so "go-to stays" has to remain
    // last. Its court moved from slot 1 to slot 0 and kept the name COURT1.
    EXPECT_EQ(CourtCatalogueCopy[99].number, 99);
    EXPECT_STREQ(CourtCatalogueCopy[0].courtName, "COURT1");
}

// Checks the name, its zero padding and the letter flag for chosen key codes. The flag does not
// follow from a name of one character: "P" and "1" have it, the backslash does not.
TEST(KeyNames, PaddingAndTable) {
    FePadNames();
    struct Case {
        int code;
        const char *name;
        RwUInt32 letter;
    } cases[] = {{0, "", 0},         {1, "LEFT", 0},     {9, "", 0},       {18, "1", 1},    {27, "0", 1},
                 {30, "", 0},        {41, "P", 1},       {44, "ENTER", 0}, {54, "L", 1},    {59, "\\", 0},
                 {66, "M", 1},       {74, "", 0},        {98, "NUMPD0", 0}, {113, "PAD1L", 0}, {114, "", 0},
                 {255, "", 0},
                 // Player 2's punctuation keys are spelt out.
                 {56, "QUOTE", 0},   {67, "COMMA", 0},   {68, "PERIOD", 0}, {69, "SLASH", 0}};
    for (const Case &c : cases) {
        const FeKeyName &k = FeKeyNames[c.code];
        // A name may fill all 8 bytes without a closing zero, so the length is bounded before the
        // string is made.
        EXPECT_EQ(std::string(k.name, strnlen(k.name, 8)), c.name) << c.code;
        for (size_t i = std::strlen(c.name); i < 8; i++) EXPECT_EQ(k.name[i], '\0') << c.code << " " << i;
        EXPECT_EQ(k.letter, c.letter) << c.code;
    }
    // An 8-character name keeps all 8; blanks inside a name become zeros too.
    std::memcpy(FeKeyNames[200].name, "ABCDEFGH", 8);
    // Copied without a terminator: four letters and four blanks fill the field exactly.
    std::memcpy(FeKeyNames[201].name, "LEFT    ", 8);
    std::memcpy(FeKeyNames[202].name, "A B     ", 8);
    FePadNames();
    EXPECT_EQ(std::memcmp(FeKeyNames[200].name, "ABCDEFGH", 8), 0);
    EXPECT_EQ(std::memcmp(FeKeyNames[201].name, "LEFT\0\0\0\0", 8), 0);
    // The zero that replaces the inner blank ends the name for string functions, so all 8 bytes
    // are compared to see that the B is still in its place.
    EXPECT_EQ(std::memcmp(FeKeyNames[202].name, "A\0B\0\0\0\0\0", 8), 0);
    // The key table is shared by the whole program, so the made-up names are cleared again before
    // other tests read it.
    std::memset(FeKeyNames[200].name, 0, 8);
    std::memset(FeKeyNames[201].name, 0, 8);
    std::memset(FeKeyNames[202].name, 0, 8);
}

// The length never falls below 1, even for an empty name; from one character on it is the real
// length.
TEST(KeyNames, NameLength) {
    struct Case {
        const char *name;
        RwUInt8 length;
    } cases[] = {{"", 1}, {"A", 1}, {"AB", 2}, {"ABCDEFGHIJKLMNO", 15}};
    for (const Case &c : cases) {
        RwChar name[DATANAMESIZE] = {};
        std::strcpy(name, c.name);
        EXPECT_EQ(FeNameLength(name), c.length) << c.name;
    }
    RwChar full[DATANAMESIZE];
    // Sixteen letters fill the array and leave no room for a closing zero. The count must
    // therefore stop at the array's size and give 16 instead of reading on.
    std::memcpy(full, "ABCDEFGHIJKLMNOP", DATANAMESIZE);
    EXPECT_EQ(FeNameLength(full), 16);
}

}  // namespace
