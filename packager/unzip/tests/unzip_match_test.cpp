// Wildcards, 8.3 names, DOS dates, path helpers and member matching.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "unzip_test_util.h"
#include "unzip_text.h"

namespace {

TEST(UnzipText, WildcardMatch) {
    struct Case {
        const char *text, *pattern;
        int caseSensitive, expect;
    } cases[] = {
        {"README", "*", 0, 1},       {"", "*", 0, 1},           {"", "", 0, 1},
        {"A", "", 0, 0},             {"", "A", 0, 0},           {"ABC", "ABC", 0, 1},
        {"abc", "ABC", 0, 1},        {"abc", "ABC", 1, 0},      {"ABC", "A?C", 0, 1},
        {"ABC", "AB", 0, 0},         {"AB", "ABC", 0, 0},       {"AB", "AB??", 0, 1},
        {"AB", "AB?*", 0, 1},        {"ABCDEF", "AB*", 0, 1},   {"A", "AB*", 0, 0},
        {"ABXYZ", "AB*Q", 0, 1},     {"ABC", "?BC", 0, 1},      {"ABC", "??", 0, 0},
    };
    for (const Case &k : cases)
        EXPECT_EQ(UnzipWildcardMatch(k.text, k.pattern, k.caseSensitive), k.expect) << k.text << " ~ " << k.pattern;
    // Uncut, 400 characters against 300 would fail the way ABC fails against AB. Cut, both sides
    // have the same length and differ only in case, which the zero flag ignores.
    std::string longText(400, 'a'), longPattern(300, 'A');
    EXPECT_EQ(UnzipWildcardMatch(longText.c_str(), longPattern.c_str(), 0), 1) << "both are cut to 259";
}

// The rows follow a split at the first dot: A.B.C has the extension B.C, so "*.C" refuses it and
// "A.B*" takes it. "*.*" also takes a name without a dot. Unlike the bare wildcard matcher above,
// "*" refuses an empty name here.
TEST(UnzipText, MatchSpec) {
    struct Case {
        const char *name, *pattern;
        int expect;
    } cases[] = {
        {"README", "*.*", 1},       {"README", "*", 1},         {"", "*", 0},
        {"README", "", 0},          {"README.TXT", "*.TXT", 1}, {"README.DOC", "*.TXT", 0},
        {"README", "*.TXT", 0},     {"README", "READ*", 1},     {"A.TXT", "A", 0},
        {"A.B.C", "*.C", 0},        {"A.B.C", "A.B*", 1},       {"USER.DAT", "user.dat", 1},
        {"DIR\\FILE.TXT", "DIR\\FILE.TXT", 1},
    };
    for (const Case &k : cases) EXPECT_EQ(UnzipMatchSpec(k.name, k.pattern, 0), k.expect) << k.name << " ~ " << k.pattern;
}

// Each path component is shortened by itself, to eight characters before the dot and three after
// it. Spaces and quotes are dropped, and their presence makes a name long. A name that does not
// count as long can still change: A.B.C loses its second dot and becomes A.BC.
TEST(UnzipText, EightDotThreeNames) {
    struct Case {
        const char *name;
        int isLong;
        const char *shortForm;
    } cases[] = {
        {"README.TXT", 0, "README.TXT"},
        {"ABCDEFGH.ABC", 0, "ABCDEFGH.ABC"},
        {"ABCDEFGHI.ABC", 1, "ABCDEFGH.ABC"},
        {"README.TEXT", 1, "README.TEX"},
        {"My File.txt", 1, "MyFile.txt"},
        {"\"Q\".txt", 1, "Q.txt"},
        {"A.B.C", 0, "A.BC"},
        {"docs/LongFolderName/x.txt", 1, "docs/LongFold/x.txt"},
        {"C:\\DIR\\FILE", 0, "C:\\DIR\\FILE"},
        {"", 0, ""},
    };
    for (const Case &k : cases) {
        EXPECT_EQ(UnzipIsLongName(k.name), k.isLong) << k.name;
        char out[260];
        UnzipShortName(k.name, out, sizeof out);
        EXPECT_STREQ(out, k.shortForm) << k.name;
    }
}

// The text is month, day, two-digit year, hour, minute, second, two digits each. Years from 80 on
// belong to 1900 and lower ones to 2000, so 80 gives 1980 and 79 gives 2079. Zero can signal a
// refusal because a real date has a month and a day of at least 1.
TEST(UnzipText, DosDates) {
    struct Case {
        const char *text;
        uint32_t expect;
    } cases[] = {
        {"030524140742", UnzipPackDosDate(2024, 3, 5, 14, 7, 42)},
        {"123199235958", UnzipPackDosDate(1999, 12, 31, 23, 59, 58)},
        {"010180000000", (1u << 21) | (1u << 16)},
        {"010179000000", UnzipPackDosDate(2079, 1, 1, 0, 0, 0)},
        {"130524140742", 0},  // month 13
        {"003124140742", 0},  // month 0
        {"033224140742", 0},  // day 32
        {"030524250742", 0},  // hour 25
        {"030524246060", 0},  // minute 60
        {"030524240061", 0},  // second 61
        {"0305241407", 0},    // too short
        {"03052414074a", 0},
    };
    for (const Case &k : cases) EXPECT_EQ(UnzipDosDateFromText(k.text), k.expect) << k.text;
    // Years count from 1980, so 2024 is stored as 44. Seconds are stored halved, 42 as 21, so an
    // odd second cannot survive packing.
    EXPECT_EQ(UnzipPackDosDate(2024, 3, 5, 14, 7, 42), (44u << 25) | (3u << 21) | (5u << 16) | (14u << 11) | (7u << 5) | 21u);
    // A year before 1980 has no packed form. The whole date becomes midnight on 1 January 1980,
    // and the month, day and time given are dropped too.
    EXPECT_EQ(UnzipPackDosDate(1970, 6, 6, 6, 6, 6), (1u << 21) | (1u << 16));
    // The text of a ZInfo date stops at the minutes, so the seconds come in as a separate
    // argument.
    EXPECT_EQ(UnzipDosDateOfZInfo("03/05/24  14:07", 42), UnzipPackDosDate(2024, 3, 5, 14, 7, 42));
}

TEST(UnzipText, PathHelpers) {
    EXPECT_EQ(UnzipSameVolume("C:\\a", "c:\\b"), 1);
    EXPECT_EQ(UnzipSameVolume("C:\\a", "D:\\a"), 0);
    // For network paths the volume is server plus share, compared without regard to case. What
    // follows the share plays no part.
    EXPECT_EQ(UnzipSameVolume("\\\\srv\\share\\a", "\\\\SRV\\SHARE\\b\\c"), 1);
    EXPECT_EQ(UnzipSameVolume("\\\\srv\\share\\a", "\\\\srv\\other\\a"), 0);
    // A path that names no volume matches nothing, not even itself.
    EXPECT_EQ(UnzipSameVolume("a\\b", "a\\b"), 0);
    // Drives are numbered from 1 for A, in either case and with either slash.
    EXPECT_EQ(UnzipDriveOf("d:\\x"), 4);
    EXPECT_EQ(UnzipDriveOf("Z:/x"), 26);
    EXPECT_EQ(UnzipIsPlainName("file.txt"), 1);
    for (const char *bad : {"a*b", "a:b", "a<b", "a>b", "a?b", "a|b", "a\tb"}) EXPECT_EQ(UnzipIsPlainName(bad), 0) << bad;
    char out[260];
    UnzipStripQuotes("\"C:\\My Dir\"\\x", out, sizeof out);
    EXPECT_STREQ(out, "C:\\My Dir\\x");
    std::string huge(400, 'q');
    // The size passed is larger than the buffer. The call relies on the helper's own limit of 259
    // characters, which with the terminator exactly fills the 260 bytes of out. Raising that limit
    // would overrun the buffer here.
    UnzipStripQuotes(huge.c_str(), out, 1000);
    EXPECT_EQ(strlen(out), 259u);
    UnzipPathParts parts;
    UnzipPathSplit("C:\\Games\\Kz\\user.dat", &parts);
    EXPECT_STREQ(parts.drive, "C:");
    EXPECT_STREQ(parts.folder, "\\Games\\Kz\\");
    EXPECT_STREQ(parts.base, "user");
    EXPECT_STREQ(parts.ext, ".dat");
    // Joining must give back the path that was split, so the parts keep their separators: the
    // colon in the drive, both outer slashes in the folder and the dot in the extension.
    UnzipPathJoin(&parts, out, sizeof out);
    EXPECT_STREQ(out, "C:\\Games\\Kz\\user.dat");
    // Server and share together act as the drive. The extension again starts at the first dot, the
    // same split that member matching follows.
    UnzipPathSplit("\\\\srv\\share\\a.b.c", &parts);
    EXPECT_STREQ(parts.drive, "\\\\srv\\share");
    EXPECT_STREQ(parts.base, "a");
    EXPECT_STREQ(parts.ext, ".b.c");
    EXPECT_STREQ(UnzipFilePart("a\\b/c.txt"), "c.txt");
    EXPECT_EQ(UnzipEndsInSlash("a\\"), 1);
    EXPECT_EQ(UnzipEndsInSlash("a"), 0);
}

TEST(UnzipText, MemberNamesGoFromOemToAnsi) {
    const uint8_t oem[] = {'C', 0x82, 'l', 0x8E, 0xE1, 0xC4};
    char out[260];
    // The result is 0 when the whole name fits and 1 when it was cut.
    EXPECT_EQ(UnzipCopyName(out, sizeof out, oem, sizeof oem), 0);
#ifndef _WIN32
    EXPECT_STREQ(out, "C\xE9l\xC4\xDF_");  // é, Ä, ß; box drawing has no counterpart
#else
    EXPECT_EQ(strlen(out), sizeof oem);
#endif
    // Four bytes leave room for three characters, so the name is cut but still terminated.
    char small[4];
    EXPECT_EQ(UnzipCopyName(small, sizeof small, oem, sizeof oem), 1);
    EXPECT_EQ(strlen(small), 3u);
}

// The archive holds eight members: six files and the two directory entries docs/ and docs/sub/.
// The counts expected below depend on exactly this list.
class UnzipMatchTest : public UnzipTest {
protected:
    void SetUp() override {
        UnzipTest::SetUp();
        zip = Write("m.zip", ZipBuild({{"readme.txt", "r"},
                                       {"setup.exe", "s"},
                                       {"docs/", ""},
                                       {"docs/guide.txt", "g"},
                                       {"docs/My Notes.txt", "n"},
                                       {"docs/sub/", ""},
                                       {"docs/sub/deep.txt", "d"},
                                       {"data/user.dat", "u"}}));
    }
    // Answers the match count, or the error code negated so that one table column can hold both: a
    // syntax error reads as -47.
    int Matches(const char *filespec, int recurse = 1, int noDirectoryItems = 1) {
        UNZIPCMDSTRUCT c = Cmd(UNZIP_MATCHCOUNT, zip);
        // The record keeps a plain pointer to writable text, so this copy has to live until the
        // command has returned.
        std::string s = filespec;
        c.lpszFilespec = &s[0];
        c.recurseFlag = recurse;
        c.noDirectoryItemsFlag = noDirectoryItems;
        int code = UnzipCommand(&c);
        return code == 0 ? c.returnCount : -code;
    }
    std::string zip;
};

// With recursion, "*.*" finds the six files, and eight members once directory entries count;
// without it, only the two files at the top. "docs\\" alone means everything in that folder: two
// files, or three with deep.txt from the folder below. Items are separated by blanks, so a name
// containing one needs quotes.
TEST_F(UnzipMatchTest, FilespecItems) {
    struct Case {
        const char *filespec;
        int recurse, noDirs, expect;
    } cases[] = {
        {"*.*", 1, 1, 6},
        {"*.*", 0, 1, 2},
        {"*.*", 1, 0, 8},
        {"*.txt", 1, 1, 4},
        {"*.txt", 0, 1, 1},
        {"README.TXT", 0, 1, 1},
        {"user.dat", 1, 1, 1},
        {"user.dat", 0, 1, 0},
        {"docs\\*.txt", 0, 1, 2},
        {"docs\\*.txt", 1, 1, 3},
        {"docs\\", 0, 1, 2},
        {"docs\\", 1, 1, 3},
        {"docs\\", 1, 0, 5},
        {"docs\\", 0, 0, 3},
        {"docs\\*.*", 1, 0, 5},
        {"\"docs\\my notes.txt\"", 0, 1, 1},
        {"\"docs\\my notes.txt\" setup.exe", 0, 1, 2},
        {"  setup.exe   readme.txt  ", 0, 1, 2},
        {"nothing.here", 1, 1, 0},
        {"\"docs\\my notes.txt", 0, 1, -47},
    };
    for (const Case &k : cases)
        EXPECT_EQ(Matches(k.filespec, k.recurse, k.noDirs), k.expect) << k.filespec << " recurse " << k.recurse
                                                                  << " noDirs " << k.noDirs;
    // The display keeps what the loop above made it show. The last row, with its unclosed quote,
    // is the one that must have raised this alert.
    EXPECT_TRUE(display.Showed("Double Quotes mismatched."));
}

// The missing names make a filespec of nearly 12,000 characters whose only match is the very last
// item. A limit on its length or on the number of items would lose that match.
TEST_F(UnzipMatchTest, AThousandItems) {
    std::string filespec;
    for (int i = 0; i < 999; ++i) filespec += "nope" + std::to_string(i) + ".txt ";
    filespec += "\"docs\\my notes.txt\"";
    EXPECT_EQ(Matches(filespec.c_str()), 1);
    // Now 1,001 items, with a match at each end. user.dat lies in data/ and is found because
    // Matches recurses by default.
    filespec = "user.dat " + filespec;
    EXPECT_EQ(Matches(filespec.c_str()), 2);
}

// A filespec that was not set and one that is empty are different errors: the first answers that
// there are no files, the second is a syntax error with an alert.
TEST_F(UnzipMatchTest, EmptyOrMissingFilespec) {
    UNZIPCMDSTRUCT c = Cmd(UNZIP_MATCHCOUNT, zip);
    EXPECT_EQ(UnzipCommand(&c), UNZIP_ERR_NOFILES);
    char empty[] = "";
    c.lpszFilespec = empty;
    EXPECT_EQ(UnzipCommand(&c), UNZIP_ERR_SYNTAX);
    EXPECT_TRUE(display.Showed("ZIP filename or filespec empty"));
}

// Each call yields one match in archive order, and the first nonzero code ends the walk. An early
// error would end it too, so the whole list is compared and not just its start.
TEST_F(UnzipMatchTest, NextMatchWalksTheMatches) {
    UNZIPCMDSTRUCT c = Cmd(UNZIP_MEMBERCOUNT, zip);
    ASSERT_EQ(UnzipCommand(&c), 0);
    UNZIPZINFO info;
    char filespec[] = "*.txt";
    c.Function = UNZIP_NEXTMATCHINFO;
    c.lpszFilespec = filespec;
    c.zInfo = &info;
    std::vector<std::string> got;
    while (UnzipCommand(&c) == 0) got.push_back(info.szFileName);
    std::vector<std::string> expect = {"readme.txt", "docs/guide.txt", "docs/My Notes.txt", "docs/sub/deep.txt"};
    EXPECT_EQ(got, expect);
}

TEST_F(UnzipMatchTest, FreshenAndUpdateLookAtTheTarget) {
    std::string dest = folder + "/out";
    std::filesystem::create_directories(dest + "/docs");
    // An old readme and a new setup beside the destination.
    std::ofstream(dest + "/readme.txt") << "old";
    std::ofstream(dest + "/setup.exe") << "new";
    // The member dates in the archive must lie between the two files on disk: later than
    // readme.txt, set back five years here, and earlier than setup.exe, which keeps the time it
    // was just written.
    auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 365 * 5);
    std::filesystem::last_write_time(dest + "/readme.txt", old);
    struct Case {
        int freshen, update;
        const char *filespec;
        int expect;
    } cases[] = {
        {1, 0, "readme.txt", 1},   // older file: freshened
        {1, 0, "setup.exe", 0},    // newer file stays
        {1, 0, "user.dat", 0},     // missing: freshen passes over
        {0, 1, "user.dat", 1},     // missing: update takes it
        {0, 1, "setup.exe", 0},
    };
    for (const Case &k : cases) {
        UNZIPCMDSTRUCT c = Cmd(UNZIP_MATCHCOUNT, zip);
        std::string s = k.filespec, d = dest;
        c.lpszFilespec = &s[0];
        c.lpszDestination = &d[0];
        c.freshenFlag = k.freshen;
        c.updateFlag = k.update;
        ASSERT_EQ(UnzipCommand(&c), 0) << k.filespec;
        EXPECT_EQ(c.returnCount, k.expect) << k.filespec << " freshen " << k.freshen;
    }
    // Both options compare against files on disk, so a filespec alone is refused, and a relative
    // destination is refused as well. The same record serves both calls, with updateFlag still
    // set.
    UNZIPCMDSTRUCT c = Cmd(UNZIP_MATCHCOUNT, zip);
    char filespec[] = "*.*", rel[] = "out";
    c.lpszFilespec = filespec;
    c.updateFlag = 1;
    EXPECT_EQ(UnzipCommand(&c), 47);
    EXPECT_TRUE(display.Showed("Need destination path when updating or freshening"));
    c.lpszDestination = rel;
    EXPECT_EQ(UnzipCommand(&c), 47);
    EXPECT_TRUE(display.Showed("Destination path must include drive letter"));
}

}  // namespace
