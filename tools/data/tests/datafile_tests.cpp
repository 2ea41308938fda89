// The data writer: what each block writes where, and every refusal with
// the line it names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kzdatafile.h"

namespace {

// Uses EXPECT rather than ASSERT because gtest's ASSERT macros can only be used in functions
// returning void. A refused description is therefore reported with its message and the test
// carries on with an empty list.
std::vector<KzDataFile> parse(const std::string &text) {
    std::vector<KzDataFile> files;
    std::string error;
    EXPECT_TRUE(kzDataParse(text, &files, &error)) << error;
    return files;
}

// Joins two bytes high byte first, the order the data files use: 0x01 0x2C reads as 1 * 256 + 44 =
// 300.
int u16(const std::vector<uint8_t> &bytes, int at) { return bytes[(size_t)at] * 256 + bytes[(size_t)at + 1]; }

TEST(DataWriter, FileNamesAndSizes) {
    std::vector<KzDataFile> files =
        parse("character 7\nend\ncourt 5\nend\nlayout 12\nend\ntexts\nend\ncharacter 999\nend\ncourt 0\nend\n");
    ASSERT_EQ(files.size(), 6u);
    const char *names[] = {"P0007.TAD", "C05.TAD", "AD012.DAT", "Language.TAD", "P0999.TAD", "C00.TAD"};
    // The layout sum is 17 leading bytes, three captions of four value bytes plus a terminator,
    // the billboard count, and two billboards of five bytes. An empty texts block still holds all
    // 155 entries of six texts, one end byte each.
    const size_t sizes[] = {163, 125, 13 + 4 + 3 * 5 + 1 + 10, 155 * 6, 163, 125};
    for (size_t i = 0; i < files.size(); i++) {
        EXPECT_EQ(files[i].name, names[i]);
        EXPECT_EQ(files[i].bytes.size(), sizes[i]) << names[i];
    }
    // The number defaults to the block's; fields left out read as 0.
    EXPECT_EQ(u16(files[0].bytes, 4), 7);
    EXPECT_EQ(files[1].bytes[4], 5);
    // A zero field need not be stored as zero bytes. Box values are kept as value * 100 + 10000 so
    // that negatives fit an unsigned pair, hence 10000 here.
    EXPECT_EQ(u16(files[0].bytes, 102), 10000);
    // cpuBase is stored as 255 minus the value, so leaving it out must write 255; a plain zero
    // byte would read back as 255.
    EXPECT_EQ(files[0].bytes[146], 255);
    EXPECT_EQ(u16(files[1].bytes, 39), 10000);
    EXPECT_EQ(files[1].bytes[71], 0);
}

TEST(DataWriter, ScaledValuesAtTheirPlaces) {
    std::vector<KzDataFile> files = parse(
        "character 3  # comment\n"
        "  number 300\n"
        "  name \"A \\\"Q\\\"\"\n"
        "  width 4.55\n"
        "  shotMatrix 1 2 3 4 5 6 7 8 655.35\n"
        "  forehandBox -100 555.35 0 0.01 1 -1\n"
        "  cpuBase 200\n"
        "  available yes\n"
        "end\n"
        "court 2\n"
        "  shotFactor 0.85\n"
        "  story yes\n"
        "  closeUpMode3End0 -128 127 0 0 0 -1\n"
        "end\n");
    const std::vector<uint8_t> &p = files[0].bytes;
    EXPECT_EQ(u16(p, 4), 300);
    // The name fills a fixed 16 bytes: five characters once the escapes are resolved, then eleven
    // zeros.
    EXPECT_EQ(std::string((const char *)&p[6], 16), std::string("A \"Q\"") + std::string(11, '\0'));
    EXPECT_EQ(p[101], 46);  // 4.55 rounds to the nearest tenth
    EXPECT_EQ(u16(p, 82), 100);
    // The ninth matrix value sits at 82 + 8 * 2 = 98, and 655.35 * 100 = 65535 is the largest that
    // fits the pair.
    EXPECT_EQ(u16(p, 98), 65535);
    // The box limits follow from its offset: -100 gives 0 and 555.35 gives 65535. Further on, 0.01
    // gives 10001 and -1 gives 9900.
    EXPECT_EQ(u16(p, 102), 0);
    EXPECT_EQ(u16(p, 104), 65535);
    EXPECT_EQ(u16(p, 108), 10001);
    EXPECT_EQ(u16(p, 112), 9900);
    EXPECT_EQ(p[146], 55);
    EXPECT_EQ(p[162], 'Y');
    const std::vector<uint8_t> &c = files[1].bytes;
    EXPECT_EQ(u16(c, 32), 850);
    // Flags have no common encoding: a court's story is stored as 34, while a character's
    // available is the letter Y.
    EXPECT_EQ(c[71], 34);
    // Close-up values are signed bytes in two's complement, so -128 is 0x80 and -1 is 0xFF.
    EXPECT_EQ(c[119], 0x80);
    EXPECT_EQ(c[120], 0x7F);
    EXPECT_EQ(c[124], 0xFF);
}

TEST(DataWriter, LayoutInFileOrder) {
    std::vector<KzDataFile> files = parse(
        "layout 1\n"
        "  text1 0.5 0 0 0 \"ONE\"\n"
        "  text2 0.25 0 0 0 \"TWO\"\n"
        "  text3 0.75 0 0 0 \"THREE\"\n"
        "  billboards 3\n"
        "  billboard2 9 0.5 0 0 0.99609375\n"
        "end\n");
    const std::vector<uint8_t> &b = files[0].bytes;
    std::vector<uint8_t> expected(17, 0);
    auto add = [&](std::initializer_list<int> values) {
        for (int v : values) expected.push_back((uint8_t)v);
    };
    // Caption values are stored in 256ths: 0.5 becomes 128. The third caption comes before the
    // second in the file, whatever order the description gives them in.
    add({128, 0, 0, 0, 'O', 'N', 'E', 0});
    add({192, 0, 0, 0, 'T', 'H', 'R', 'E', 'E', 0});
    add({64, 0, 0, 0, 'T', 'W', 'O', 0});
    // The billboard count does not set the number of records: it says 3, yet two are written, the
    // first all zeros because it was left out. 0.99609375 is 255/256, the largest storable
    // fraction.
    add({3, 0, 0, 0, 0, 0, 9, 128, 0, 0, 255});
    EXPECT_EQ(b, expected);
}

// A shorter caption ends with a zero byte, but one of the full 30 characters is followed directly
// by the next caption. The exact size check would catch a stray terminator.
TEST(DataWriter, CaptionOfThirtyHasNoTerminator) {
    std::string thirty(30, 'Z');
    std::vector<KzDataFile> files = parse("layout 1\n text1 0 0 0 0 \"" + thirty + "\"\nend\n");
    const std::vector<uint8_t> &b = files[0].bytes;
    EXPECT_EQ(std::string((const char *)&b[21], 30), thirty);
    EXPECT_EQ(b.size(), 21u + 30 + 5 + 5 + 11);
}

TEST(DataWriter, TextsInTheGameSet) {
    std::vector<KzDataFile> files = parse("texts\n text 1 \"ÄÖÜ\" \"ŒŠ™\"\n text 154 \"Z\"\nend\n");
    const std::vector<uint8_t> &b = files[0].bytes;
    // Entry 0: six empty texts; entry 1: the two given and four empty.
    std::vector<uint8_t> expected(6, 0xFE);
    // Each text is one byte per character in Windows-1252, closed by 0xFE even when empty, so the
    // reader can count six texts per entry.
    for (int v : {196, 214, 220, 0xFE, 140, 138, 153, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE}) expected.push_back((uint8_t)v);
    EXPECT_EQ(std::vector<uint8_t>(b.begin(), b.begin() + (long)expected.size()), expected);
    // Entry 154 is the last: its first text is Z, followed by six end bytes, which puts Z seventh
    // from the end.
    EXPECT_EQ(b[b.size() - 7], 'Z');
}

TEST(DataWriter, WhereTheTextsAreShown) {
    const std::string text = "texts\n at 14 menu 0.5 0.717 0.04 0.142 \"item 0\"\n text 14 \"VS\"\n"
                             " at 14 court 0.5 0.93 0.07 0.9 \"title\"\nend\n";
    std::vector<KzTextUse> uses;
    std::string error;
    ASSERT_TRUE(kzDataTextUses(text, &uses, &error)) << error;
    ASSERT_EQ(uses.size(), 2u);
    EXPECT_EQ(uses[0].entry, 14);
    EXPECT_EQ(uses[0].screen, "menu");
    EXPECT_FLOAT_EQ(uses[0].y, 0.717f);
    EXPECT_FLOAT_EQ(uses[0].height, 0.04f);
    EXPECT_FLOAT_EQ(uses[0].maxWidth, 0.142f);
    EXPECT_EQ(uses[0].beside, "item 0");
    // Lines are counted from 1 over the whole description, so the text line between the two uses
    // counts as well.
    EXPECT_EQ(uses[1].line, 4);
    // The table writes nothing: the file holds the texts alone.
    EXPECT_EQ(parse(text)[0].bytes, parse("texts\n text 14 \"VS\"\nend\n")[0].bytes);
}

TEST(DataWriter, GameTextConversion) {
    struct Case {
        const char *utf8;
        bool drawn;
        const char *bad;
    } cases[] = {
        {"HELLO 1-2", true, ""}, {"œ", true, ""}, {"É", true, ""}, {"hello", false, "h"}, {"€", false, "€"},
        {"Ø", false, "Ø"}, {"A\x80", false, "\x80"}, {"日", false, "日"}, {"{", false, "{"},
    };
    // A character can fail in two ways: 日 has no Windows-1252 code, while € has one but is not
    // drawn. A lone 0x80 is malformed UTF-8 and is reported as that raw byte.
    for (const Case &c : cases) {
        std::string out, bad;
        EXPECT_EQ(kzDataToGameText(c.utf8, &out, &bad), c.drawn) << c.utf8;
        if (!c.drawn) {
            EXPECT_EQ(bad, c.bad) << c.utf8;
        }
    }
}

// Many cases sit one step past a limit: 25.6 in tenths is 256, too big for a byte, and 65.536 in
// thousandths is 65536, too big for two. A block without an end is reported at its head line.
TEST(DataWriter, RefusalsNameTheirLine) {
    struct Case {
        std::string text;
        std::string error;  // the start of the message
    } cases[] = {
        {"character 1\n  width 25.6\nend\n", "line 2: width: 25.6 does not fit"},
        {"character 1\n  stats 1 2 3\nend\n", "line 2: stats takes 7 values, not 3"},
        {"character 1\n\n  stats 1 2 3 4 5 6 256\nend\n", "line 3: stats: 256 does not fit"},
        {"character 1\n  forehandBox -100.01 0 0 0 0 0\nend\n", "line 2: forehandBox: -100.01 does not fit"},
        {"character 1\n  name \"SEVENTEEN LETTERS\"\nend\n", "line 2: name \"SEVENTEEN LETTERS\" is longer than 16"},
        {"character 1\n  name \"Arden\"\nend\n", "line 2: name \"Arden\": the game cannot draw \"r\""},
        {"character 1\n  speed 1\nend\n", "line 2: no field \"speed\" in a character"},
        {"character 1000\nend\n", "line 1: character number 1000 is not 0..999"},
        {"court 100\nend\n", "line 1: court number 100 is not 0..99"},
        {"court 1\n  closeUpMode2End1 0 0 0 0 0 128\nend\n", "line 2: closeUpMode2End1: 128 does not fit"},
        {"court 1\n  shotFactor 65.536\nend\n", "line 2: shotFactor: 65.536 does not fit"},
        {"court 1\n  story maybe\nend\n", "line 2: story takes yes or no"},
        {"court 1\n  gravity x\nend\n", "line 2: \"x\" is not a number"},
        {"layout 1\n  text1 0 0 0 0 \"" + std::string(31, 'A') + "\"\nend\n", "line 2: caption \""},
        {"layout 1\n  text1 0 0 0 1 \"A\"\nend\n", "line 2: text1: 1 does not fit"},
        {"texts\n  text 3 \"" + std::string(59, 'A') + "\"\nend\n", "line 2: text \""},
        {"texts\n  text 155 \"A\"\nend\n", "line 2: text entry 155 is not 0..154"},
        {"texts\n  text 1 \"a\"\nend\n", "line 2: text \"a\": the game cannot draw \"a\""},
        {"texts\n  text 1 \"A\" \"B\" \"C\" \"D\" \"E\" \"F\" \"G\"\nend\n", "line 2: text takes 1 to 6 texts"},
        {"texts\n  text 1 \"open\nend\n", "line 2: a text without its closing quote"},
        {"texts\n  at 1 menu 0.5 0.5 0.04 \"x\"\nend\n", "line 2: at takes an entry, a screen"},
        {"texts\n  at 155 menu 0.5 0.5 0.04 0.2 \"x\"\nend\n", "line 2: text entry 155 is not 0..154"},
        {"texts\n  at 1 menu 0.5 0.5 0.04 1.5 \"x\"\nend\n", "line 2: 1.5 is not a fraction of the screen"},
        {"court 1\n  name \"HARBOUR\"\n", "line 1: the court block has no end"},
        {"players\nend\n", "line 1: \"players\" begins no block"},
    };
    for (const Case &c : cases) {
        std::vector<KzDataFile> files;
        std::string error;
        EXPECT_FALSE(kzDataParse(c.text, &files, &error)) << c.text;
        // Only the start of the message is compared, so the wording after it can change without
        // breaking the test.
        EXPECT_EQ(error.substr(0, c.error.size()), c.error) << c.text;
        EXPECT_TRUE(files.empty());
    }
}

}  // namespace
