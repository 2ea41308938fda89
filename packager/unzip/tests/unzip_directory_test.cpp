// End record search, directory loading and the information commands.
#include <gtest/gtest.h>

#include <cstring>

#include "unzip_test_util.h"
#include "unzip_archive.h"
#include "unzip_context.h"
#include "unzip_text.h"

namespace {

std::vector<ZipMember> members(int n) {
    std::vector<ZipMember> m;
    for (int i = 0; i < n; ++i) m.push_back({"file" + std::to_string(i) + ".txt", std::string(i % 7, 'x')});
    return m;
}

TEST_F(UnzipTest, EndRecordIsFoundBehindTheLongestCommentOnly) {
    struct Case {
        const char *what;
        size_t comment;
        size_t tail;
        int expect;  // member count, or -code
    } cases[] = {
        {"no comment", 0, 0, 3},
        {"65,535-byte comment", 65535, 0, 3},
        {"longest comment and the last 22 bytes of the window", 65535, 22, 3},
        {"one byte more than the window", 65535, 23, -3},
        {"a longer tail", 65535, 1000, -3},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        ZipLayout layout;
        layout.comment = std::string(k.comment, 'c');
        layout.tail = std::string(k.tail, 't');
        std::string zip = Write("c.zip", ZipBuild(members(3), layout));
        display.shown.clear();
        EXPECT_EQ(Count(zip), k.expect);
        if (k.expect < 0) {
            EXPECT_TRUE(display.Showed("Zip file structure invalid (Problem reading ZIP file)"));
        }
    }
}

TEST_F(UnzipTest, EmptyArchiveHasNoMembersAndNoMatches) {
    std::vector<uint8_t> bytes = ZipBuild({});
    ASSERT_EQ(bytes.size(), 22u);
    std::string zip = Write("empty.zip", bytes);
    EXPECT_EQ(Count(zip), 0);
    UNZIPCMDSTRUCT c = Cmd(UNZIP_MATCHCOUNT, zip);
    char filespec[] = "*.*";
    c.lpszFilespec = filespec;
    c.returnCount = 55;
    EXPECT_EQ(UnzipCommand(&c), 0);
    EXPECT_EQ(c.returnCount, 0);
    UNZIPZINFO info;
    c = Cmd(UNZIP_NEXTMEMBERINFO, zip);
    c.zInfo = &info;
    EXPECT_EQ(UnzipCommand(&c), UNZIP_ERR_EOF);
}

TEST_F(UnzipTest, MemberInformationByIndex) {
    std::string zip = Write("a.zip", ZipBuild(members(5)));
    UNZIPZINFO info;
    UNZIPCMDSTRUCT c = Cmd(UNZIP_MEMBERINFOBYINDEX, zip);
    c.zInfo = &info;
    struct Case {
        int index;
        int expect;
        const char *name;
    } cases[] = {{0, 0, "file0.txt"}, {4, 0, "file4.txt"}, {2, 0, "file2.txt"}, {5, 25, nullptr}, {-1, 25, nullptr}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.index);
        display.shown.clear();
        c.index = k.index;
        EXPECT_EQ(UnzipCommand(&c), k.expect);
        if (k.name != nullptr) {
            EXPECT_STREQ(info.szFileName, k.name);
            EXPECT_EQ(info.wIndex, k.index);
            EXPECT_EQ(info.dwSize, (uint32_t)(k.index % 7));
        } else {
            EXPECT_TRUE(display.Showed("Index out of bounds (Specified index is out of range)"));
        }
    }
}

TEST_F(UnzipTest, NextMemberInformationWalksToTheEndAndRestartsWithACount) {
    std::string zip = Write("a.zip", ZipBuild(members(3)));
    std::vector<std::string> expect = {"file0.txt", "file1.txt", "file2.txt"};
    EXPECT_EQ(Names(zip), expect);
    EXPECT_EQ(Names(zip), expect);
    // Naming another archive restarts the walk by itself.
    std::string other = Write("b.zip", ZipBuild(members(2)));
    UNZIPZINFO info;
    UNZIPCMDSTRUCT c = Cmd(UNZIP_NEXTMEMBERINFO, other);
    c.zInfo = &info;
    ASSERT_EQ(UnzipCommand(&c), 0);
    EXPECT_STREQ(info.szFileName, "file0.txt");
    EXPECT_EQ(info.wIndex, 0);
    ASSERT_EQ(UnzipCommand(&c), 0);
    EXPECT_EQ(info.wIndex, 1);
    EXPECT_EQ(UnzipCommand(&c), UNZIP_ERR_EOF);
    // A missing item record is a syntax error.
    c.zInfo = nullptr;
    EXPECT_EQ(UnzipCommand(&c), 47);
    EXPECT_TRUE(display.Showed("Item list not provided"));
}

TEST_F(UnzipTest, ItemRecordFields) {
    ZipMember m{"Dir/Some Long Name.text", "abcdef"};
    m.flags = 1;
    m.method = 8;
    m.externalAttr = 0x12345621;
    m.time = (14 << 11) | (7 << 5) | 21;  // 14:07:42
    m.date = (44 << 9) | (3 << 5) | 5;   // 5 March 2024
    std::string zip = Write("a.zip", ZipBuild({m}));
    UNZIPZINFO info;
    memset(&info, 0x55, sizeof info);
    UNZIPCMDSTRUCT c = Cmd(UNZIP_MEMBERINFOBYINDEX, zip);
    c.zInfo = &info;
    c.index = 0;
    ASSERT_EQ(UnzipCommand(&c), 0);
    EXPECT_EQ(info.dwSize, 6u);
    EXPECT_EQ(info.dwCompressedSize, 6u);
    EXPECT_EQ(info.wMethod, 8);
    EXPECT_EQ(info.wFlags, 1);
    EXPECT_EQ(info.wHasPath, 1);
    EXPECT_EQ(info.dwCrc, 0x4B8E39EFu);
    EXPECT_STREQ(info.szDateTime, "03/05/24  14:07");
    EXPECT_STREQ(info.szFileName, "Dir/Some Long Name.text");
    EXPECT_EQ(info.dwAttributes, 0x5621u | UNZIP_ATTR_ENCRYPTED | UNZIP_ATTR_LONGNAME);
    EXPECT_EQ(info.dwSeconds, 42u);
    EXPECT_EQ(info.dwReserved, 0u);
}

TEST_F(UnzipTest, NamesMadeByZip) {
    std::string zip = ZipFixture("names.zip");
    EXPECT_EQ(Count(zip), 7);
    std::vector<std::string> all = {"Readme.txt", "LONGFILENAME.TEXT", "docs/", "docs/Guide Book.txt",
                                    "docs/sub/", "docs/sub/deep.txt", "docs/a.b"};
    EXPECT_EQ(Names(zip), all);
    std::vector<std::string> shortOnly = {"Readme.txt", "docs/", "docs/sub/", "docs/sub/deep.txt", "docs/a.b"};
    EXPECT_EQ(Names(zip, UNZIP_OPT_SKIPLONG), shortOnly);
    std::vector<std::string> shortened = {"Readme.txt", "LONGFILE.TEX", "docs/", "docs/GuideBoo.txt",
                                          "docs/sub/", "docs/sub/deep.txt", "docs/a.b"};
    EXPECT_EQ(Names(zip, UNZIP_OPT_SHORTNAMES), shortened);

    UNZIPCMDSTRUCT c = Cmd(UNZIP_MEMBERCOUNT, zip);
    c.wUnzipSubOptions = UNZIP_OPT_SKIPLONG;
    ASSERT_EQ(UnzipCommand(&c), 0);
    EXPECT_EQ(c.returnCount, 5);

    UNZIPZINFO info;
    c = Cmd(UNZIP_MEMBERINFOBYINDEX, zip);
    c.zInfo = &info;
    c.index = 3;
    ASSERT_EQ(UnzipCommand(&c), 0);
    EXPECT_STREQ(info.szFileName, "docs/Guide Book.txt");
    EXPECT_EQ(info.dwAttributes & UNZIP_ATTR_LONGNAME, UNZIP_ATTR_LONGNAME);
    EXPECT_STREQ(info.szDateTime, "03/05/24  14:07");
    EXPECT_EQ(info.dwSeconds, 42u);
    // Counting only 8.3 names, index 3 is docs/sub/deep.txt and index 5 runs out.
    c.wUnzipSubOptions = UNZIP_OPT_SKIPLONG;
    ASSERT_EQ(UnzipCommand(&c), 0);
    EXPECT_STREQ(info.szFileName, "docs/sub/deep.txt");
    EXPECT_EQ(info.dwAttributes & UNZIP_ATTR_LONGNAME, 0u);
    c.index = 5;
    EXPECT_EQ(UnzipCommand(&c), 25);
    EXPECT_TRUE(display.Showed("Index references Long File Name."));
}

TEST_F(UnzipTest, SplitArchiveLastSegmentReadsItsDirectory) {
    std::string zip = ZipFixture("split.zip");
    EXPECT_EQ(Count(zip), 2);
    std::vector<std::string> expect = {"big.bin", "small.txt"};
    EXPECT_EQ(Names(zip), expect);
    UNZIPCMDSTRUCT c = Cmd(UNZIP_COMMENTLENGTH, zip);
    EXPECT_EQ(UnzipCommand(&c), 0);
    EXPECT_EQ(c.returnCount, 0);
}

TEST_F(UnzipTest, SpannedDirectoryAsksForItsDisks) {
    // The directory starts on disk 1 of 3 while disk 3 is in the drive.
    ZipLayout layout;
    layout.thisDisk = 2;
    layout.startDisk = 0;
    layout.entriesHere = 1;
    std::string zip = Write("span.zip", ZipBuild(members(2), layout));
    EXPECT_EQ(Count(zip), 2);
    display.answer = [](const ShownMessage &m) { return m.style == 1 ? 2 : 1; };  // Cancel the prompt
    UNZIPZINFO info;
    UNZIPCMDSTRUCT c = Cmd(UNZIP_NEXTMEMBERINFO, zip);
    c.zInfo = &info;
    EXPECT_EQ(UnzipCommand(&c), UNZIP_ERR_USERCANCEL);
    ASSERT_FALSE(display.shown.empty());
    EXPECT_EQ(display.shown[0].type, 1);
    EXPECT_EQ(display.shown[0].style, 1);
    EXPECT_EQ(display.shown[0].text, "Please insert Disk Volume 1 of 3. \nPress OK when ready or Cancel to abort.");
    EXPECT_EQ(display.shown[0].caption, "Tarnix UnZIP Request:");

    // Answering OK reads each "disk" (the same file here) until the total is held.
    display.shown.clear();
    display.answer = [](const ShownMessage &) { return 1; };
    c = Cmd(UNZIP_NEXTMEMBERINFO, Write("span2.zip", ZipBuild(members(2), layout)));
    c.zInfo = &info;
    ASSERT_EQ(UnzipCommand(&c), 0);
    EXPECT_GE(display.shown.size(), 1u);
}

TEST_F(UnzipTest, UnreadableSpannedDirectoryIsNotAskedForWithoutEnd) {
    // A spanned set whose directory is not where its end record says, and a
    // display that answers OK to every prompt, quiet or not.
    ZipLayout layout;
    layout.thisDisk = 1;
    layout.entriesHere = 1;
    std::vector<uint8_t> bytes = ZipBuild(members(2), layout);
    for (size_t i = 0; i + 4 <= bytes.size(); ++i)
        if (bytes[i] == 'P' && bytes[i + 1] == 'K' && bytes[i + 2] == 1 && bytes[i + 3] == 2) bytes[i] = 'X';
    std::string zip = Write("lost.zip", bytes);
    for (int quiet : {0, 1}) {
        SCOPED_TRACE(quiet);
        display.shown.clear();
        UNZIPZINFO info;
        UNZIPCMDSTRUCT c = Cmd(UNZIP_NEXTMEMBERINFO, zip);
        c.zInfo = &info;
        c.quietFlag = quiet;
        EXPECT_EQ(UnzipCommand(&c), UNZIP_ERR_STRUCTURE);
        EXPECT_TRUE(display.Showed("Please insert Disk Volume 1 of 2"));
        EXPECT_LE(display.shown.size(), 2u * UNZIP_MAX_DISK_PROMPTS + 2);
    }
}

TEST_F(UnzipTest, WalkStartsAtTheFirstMemberAfterAMatchCount) {
    std::string zip = Write("walk.zip", ZipBuild(members(3)));
    char filespec[] = "*.txt";
    UNZIPCMDSTRUCT c = Cmd(UNZIP_MATCHCOUNT, zip);
    c.lpszFilespec = filespec;
    ASSERT_EQ(UnzipCommand(&c), 0);
    EXPECT_EQ(c.returnCount, 3);
    for (int function : {UNZIP_NEXTMEMBERINFO, UNZIP_NEXTMATCHINFO}) {
        SCOPED_TRACE(function);
        UNZIPZINFO info;
        c.Function = function;
        c.zInfo = &info;
        ASSERT_EQ(UnzipCommand(&c), 0);
        EXPECT_STREQ(info.szFileName, "file0.txt");
        c.Function = UNZIP_MATCHCOUNT;
        ASSERT_EQ(UnzipCommand(&c), 0);
    }
}

TEST_F(UnzipTest, OverlongNamesAreCutForDisplayOnly) {
    std::string longName = std::string(150, 'a') + "/" + std::string(149, 'b');
    ASSERT_EQ(longName.size(), 300u);
    std::string huge(65535, 'h');
    std::string zip = Write("long.zip", ZipBuild({{longName, "x"}, {huge, "y"}, {"../evil.txt", "z"},
                                                 {"/etc/passwd", "w"}, {"C:\\boot.ini", "v"}}));
    std::vector<std::string> names = Names(zip);
    ASSERT_EQ(names.size(), 5u);
    EXPECT_EQ(names[0], longName.substr(0, 259));
    EXPECT_EQ(names[1], huge.substr(0, 259));
    EXPECT_EQ(names[2], "../evil.txt");
    EXPECT_EQ(names[3], "/etc/passwd");
    EXPECT_EQ(names[4], "C:\\boot.ini");
    UNZIPZINFO info;
    UNZIPCMDSTRUCT c = Cmd(UNZIP_MEMBERINFOBYINDEX, zip);
    c.zInfo = &info;
    c.index = 1;
    ASSERT_EQ(UnzipCommand(&c), 0);
    EXPECT_EQ(info.dwAttributes & UNZIP_ATTR_LONGNAME, UNZIP_ATTR_LONGNAME);
    EXPECT_EQ(strlen(info.szFileName), 259u);
    // Extraction refuses the cut names and takes the others.
    UnzipContext *ctx = UnzipContextGet();
    EXPECT_EQ(UnzipEntryNameCheck(ctx), UNZIP_ERR_STRUCTURE);
    uint16_t length = 0;
    ASSERT_NE(UnzipEntryRawName(ctx, &length), nullptr);
    EXPECT_EQ(length, 65535);
    for (int index : {0, 2}) {
        c.index = index;
        ASSERT_EQ(UnzipCommand(&c), 0);
        EXPECT_EQ(UnzipEntryNameCheck(ctx), index == 0 ? UNZIP_ERR_STRUCTURE : 0) << index;
    }
}

TEST_F(UnzipTest, CommentTextFitsTheCallersBuffer) {
    ZipLayout layout;
    layout.comment = "Hello, comment!";
    std::string zip = Write("c.zip", ZipBuild(members(1), layout));
    UNZIPCMDSTRUCT c = Cmd(UNZIP_COMMENTLENGTH, zip);
    ASSERT_EQ(UnzipCommand(&c), 0);
    EXPECT_EQ(c.returnCount, 15);
    struct Case {
        int capacity;
        const char *text;
    } cases[] = {{100, "Hello, comment!"}, {16, "Hello, comment!"}, {15, "Hello, comment"}, {6, "Hello"}, {1, ""}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.capacity);
        char buf[128];
        memset(buf, '#', sizeof buf);
        c = Cmd(UNZIP_COMMENTTEXT, zip);
        c.lpszReturnString = buf;
        c.returnCount = k.capacity;
        ASSERT_EQ(UnzipCommand(&c), 0);
        EXPECT_STREQ(buf, k.text);
        EXPECT_EQ(c.returnCount, (int)strlen(k.text));
        EXPECT_EQ(buf[k.capacity], '#') << "wrote past the buffer";
    }
    // A comment that claims more than the file holds gives what is there.
    layout.commentLength = 500;
    zip = Write("d.zip", ZipBuild(members(1), layout));
    char buf[600];
    c = Cmd(UNZIP_COMMENTTEXT, zip);
    c.lpszReturnString = buf;
    c.returnCount = sizeof buf;
    ASSERT_EQ(UnzipCommand(&c), 0);
    EXPECT_STREQ(buf, "Hello, comment!");
    // No end record at all: an empty comment.
    layout.endRecord = false;
    zip = Write("e.zip", ZipBuild(members(1), layout));
    c = Cmd(UNZIP_COMMENTTEXT, zip);
    c.lpszReturnString = buf;
    c.returnCount = sizeof buf;
    EXPECT_EQ(UnzipCommand(&c), 0);
    EXPECT_EQ(c.returnCount, 0);
    EXPECT_STREQ(buf, "");
}

TEST_F(UnzipTest, LongestCommentIsReadWhole) {
    ZipLayout layout;
    layout.comment = std::string(65535, 'q');
    std::string zip = Write("c.zip", ZipBuild(members(1), layout));
    std::vector<char> buf(70000, '#');
    UNZIPCMDSTRUCT c = Cmd(UNZIP_COMMENTTEXT, zip);
    c.lpszReturnString = buf.data();
    c.returnCount = (int32_t)buf.size();
    ASSERT_EQ(UnzipCommand(&c), 0);
    EXPECT_EQ(c.returnCount, 65535);
    EXPECT_EQ(strlen(buf.data()), 65535u);
}

TEST_F(UnzipTest, DamagedDirectories) {
    struct Case {
        const char *what;
        std::vector<uint8_t> bytes;
        int count;      // member count, or -code
        int firstInfo;  // code of the first next member information
    };
    std::vector<uint8_t> shortDir = ZipBuild(members(3));
    ZipLayout more;
    more.totalEntries = 5;
    more.entriesHere = 5;
    std::vector<uint8_t> truncated = ZipBuild(members(2));
    truncated.resize(truncated.size() - 30);  // cuts into the end record
    ZipLayout tiny;
    tiny.endRecord = false;
    std::vector<uint8_t> garbage(40, 'P');
    Case cases[] = {
        {"total larger than the directory", ZipBuild(members(3), more), 5, 3},
        {"cut end record", truncated, -3, 3},
        {"no end record", ZipBuild(members(2), tiny), -3, 3},
        {"plain bytes", garbage, -3, 3},
        {"missing file", {}, -9, 9},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        std::string zip = k.bytes.empty() ? folder + "/none.zip" : Write("d.zip", k.bytes);
        EXPECT_EQ(Count(zip), k.count);
        UNZIPZINFO info;
        UNZIPCMDSTRUCT c = Cmd(UNZIP_NEXTMEMBERINFO, zip);
        c.zInfo = &info;
        EXPECT_EQ(UnzipCommand(&c), k.firstInfo);
    }
    // A missing archive is a problem reading it, not a bad archive name.
    display.shown.clear();
    UNZIPZINFO info;
    UNZIPCMDSTRUCT c = Cmd(UNZIP_MEMBERINFOBYINDEX, folder + "/none.zip");
    c.zInfo = &info;
    c.index = 0;
    EXPECT_EQ(UnzipCommand(&c), UNZIP_ERR_NOTFOUND);
    EXPECT_TRUE(display.Showed("File not found (Problem reading ZIP file)"));
}

TEST_F(UnzipTest, ChangedArchiveIsReadAgain) {
    std::string zip = Write("a.zip", ZipBuild(members(2)));
    EXPECT_EQ(Count(zip), 2);
    Write("a.zip", ZipBuild(members(4)));
    EXPECT_EQ(Count(zip), 4);
}

}  // namespace
