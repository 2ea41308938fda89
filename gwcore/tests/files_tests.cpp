// The INI reader, the numbered files, the error log and the utilities.
#include <cstring>
#include <filesystem>

#include "gwtest.h"

namespace {

using gwtest::TempFolder;

class IniTest : public gwtest::HeadlessTest {
protected:
    RwInt32 Read(const std::string &text, const char *section, const char *key,
                 RwInt32 defaultValue = 4321) {
        folder_.Write("test.ini", text);
        return GWIniGetInt(section, key, defaultValue, "test.ini");
    }
    TempFolder folder_;
};

TEST_F(IniTest, AnswersTheValueOrTheDefault) {
    const struct {
        const char *text;
        const char *section;
        const char *key;
        RwInt32 answer;
    } rows[] = {
        {"[ANIM]\r\nSEQUENCECOUNT=3\r\n", "anim", "SequenceCount", 3},
        {"[anim]\r\nsequencecount = 3\r\n", "ANIM", "SEQUENCECOUNT", 3},
        {"[A]\r\nK=12\r\n", "B", "K", 4321},
        {"[A]\r\nK=12\r\n", "A", "L", 4321},
        // A key without "=" on its line, and then with it.
        {"[A]\r\nK\r\nJ=1\r\n", "A", "K", 4321},
        {"[A]\r\nK\r\nJ=1\r\nK=8\r\n", "A", "K", 8},
        // The key of another section does not count.
        {"[A]\r\nX=1\r\n[B]\r\nK=2\r\n[C]\r\nK=3\r\n", "C", "K", 3},
        {"[A]\r\nX=1\r\n[B]\r\nK=2\r\n", "A", "K", 4321},
        // A section found twice is searched in both places.
        {"[S]\r\nA=1\r\n[T]\r\nB=2\r\n[S]\r\nC=3\r\n", "S", "C", 3},
        {"[S]\r\nC=1\r\n[T]\r\nB=2\r\n[S]\r\nC=3\r\n", "S", "C", 1},
        {"[A]\r\nK= 12 \r\n", "A", "K", 12},
        {"[A]\r\nK=-4\r\n", "A", "K", -4},
        {"[A]\r\nK=X\r\n", "A", "K", 0},
        {"[A]\r\nK=\r\n", "A", "K", 0},
        {"[A]\r\nK=+7x\r\n", "A", "K", 7},
        {"[A]\r\nK=99999999999999\r\n", "A", "K", 2147483647},
        {"[A]\r\nK=-99999999999999\r\n", "A", "K", -2147483647 - 1},
        // Keys match wherever their letters stand.
        {"[A]\r\nSTART10=7\r\n", "A", "START1", 7},
        {"[A]\r\nBA=5\r\n", "A", "A", 5},
        // Lines ending in a line feed alone run to the next CR.
        {"[A]\nK=\nL=7\n", "A", "K", 0},
        {"[A]\nK=6\nL=7\n", "A", "K", 6},
        {"\t [A]\r\nK=\t5 \xA0\r\n", "A", "K", 5},
        {"", "A", "K", 4321},
        // The search goes on after a line where the key stands without "=",
        // passing over a "[" on that line.
        {"[A]\r\nK [B]\r\nK=5\r\n", "A", "K", 5},
        // An empty key stands everywhere: the first "=" of the section.
        {"[A]\r\n\r\nK\r\nJ=4\r\n", "A", "", 4},
        {"[A]\r\n\r\n", "A", "", 4321},
    };
    for (const auto &row : rows) {
        EXPECT_EQ(Read(row.text, row.section, row.key), row.answer)
            << "[" << row.section << "] " << row.key << " in " << ::testing::PrintToString(row.text);
    }
}

TEST_F(IniTest, AMissingFileAnswersTheDefault) {
    EXPECT_EQ(GWIniGetInt("A", "K", -9, "missing.ini"), -9);
    EXPECT_EQ(GWIniGetInt("A", "K", -9, nullptr), -9);
}

TEST_F(IniTest, LongFilesAndLongValuesReadWithoutOverflow) {
    // The reader reads the first 65,535 bytes: a key past them is missing.
    std::string text = "[A]\r\nK=1\r\n" + std::string(70000, 'x') + "\r\nL=2\r\n";
    EXPECT_EQ(Read(text, "A", "K"), 1);
    EXPECT_EQ(Read(text, "A", "L"), 4321);
    // A value of 200 characters is cut to its first 63.
    std::string digits = std::string(62, '0') + "78" + std::string(136, '9');
    EXPECT_EQ(Read("[A]\r\nK=" + digits + "\r\n", "A", "K"), 7);
    EXPECT_EQ(Read("[A]\r\nK=" + std::string(200, ' ') + "\r\n", "A", "K"), 0);
}

TEST_F(IniTest, NamesWithBackslashesAndOtherCasesOpen) {
    folder_.Write("Data/Anims.ini", "[A]\r\nK=3\r\n");
    EXPECT_EQ(GWIniGetInt("A", "K", 0, "DATA\\ANIMS.INI"), 3);
    EXPECT_EQ(GWIniGetInt("A", "K", 0, ".\\data\\anims.ini"), 3);
}

TEST(StrTrim, RemovesBlanksTabsAndHighBytesAtBothEnds) {
    const struct {
        const char *in;
        const char *out;
    } rows[] = {{"  a b  ", "a b"}, {"\t\x80x\xFF", "x"}, {"", ""}, {" \t ", ""}, {"abc", "abc"},
                {"\xC3\xA9t\xC3\xA9", "t"}};
    for (const auto &row : rows) {
        std::string text = row.in;
        GWStrTrim(text.data());
        EXPECT_STREQ(text.c_str(), row.out);
    }
    std::string longText = "  " + std::string(70000, 'y') + "  ";
    GWStrTrim(longText.data());
    EXPECT_EQ(std::strlen(longText.c_str()), 70000u);
}

// ---- Numbered files ------------------------------------------------------------------

class FileTest : public ::testing::Test {
protected:
    void SetUp() override { GWFileInit(); }
    void TearDown() override { _gwFileReset(); }
    TempFolder folder_;
};

TEST_F(FileTest, NothingOpensBeforeInit) {
    _gwFileReset();
    folder_.Write("a.bin", "abc");
    EXPECT_EQ(GWFileOpen(0, 0, "a.bin"), -1);
    EXPECT_EQ(GWFileClose(1), -1);
    EXPECT_EQ(GWFileInit(), 1);
    EXPECT_EQ(GWFileOpen(0, 0, "a.bin"), 1);
    EXPECT_EQ(GWFileInit(), 1);  // a second init keeps the open file
    EXPECT_EQ(GWFileClose(1), 1);
}

TEST_F(FileTest, ModesOpenAsTheTableSays) {
    folder_.Write("old.bin", "0123456789");
    EXPECT_EQ(GWFileOpen(0, 0, "missing.bin"), -1);
    EXPECT_EQ(GWFileOpen(0, 2, "missing.bin"), -1);
    EXPECT_EQ(GWFileOpen(0, 3, "old.bin"), -1);
    EXPECT_EQ(GWFileOpen(0, -1, "old.bin"), -1);
    EXPECT_EQ(GWFileOpen(0, 0, nullptr), -1);
    // None of the failures took a slot.
    GWFileHandle created = GWFileOpen(0, 1, "new.bin");
    EXPECT_EQ(created, 1);
    EXPECT_EQ(GWFileWrite("xyz", 3, created), 1);
    EXPECT_EQ(GWFileClose(created), 1);
    EXPECT_EQ(folder_.Read("new.bin"), "xyz");
    // Mode 1 on an existing file reads and writes it in place.
    GWFileHandle both = GWFileOpen(0, 1, "old.bin");
    char buffer[4] = {};
    EXPECT_EQ(GWFileRead(buffer, 3, both), 1);
    EXPECT_STREQ(buffer, "012");
    EXPECT_EQ(GWFileSeek(both, 5, 0), 1);
    EXPECT_EQ(GWFileWrite("ab", 2, both), 1);
    EXPECT_EQ(GWFileClose(both), 1);
    EXPECT_EQ(folder_.Read("old.bin"), "01234ab789");
}

TEST_F(FileTest, TheEleventhOpenFails) {
    folder_.Write("f", "x");
    for (GWFileHandle expected = 1; expected <= 10; expected++) {
        EXPECT_EQ(GWFileOpen(0, 0, "f"), expected);
    }
    EXPECT_EQ(GWFileOpen(0, 0, "f"), -1);
    EXPECT_EQ(GWFileClose(4), 1);
    EXPECT_EQ(GWFileOpen(0, 0, "f"), 4);  // the first free slot
    for (GWFileHandle handle = 1; handle <= 10; handle++) EXPECT_EQ(GWFileClose(handle), 1);
}

TEST_F(FileTest, BadHandlesAndShortBlocksAnswerFailure) {
    folder_.Write("data.bin", std::string(200, 'd'));
    GWFileHandle handle = GWFileOpen(0, 0, "data.bin");
    char buffer[200];
    for (GWFileHandle bad : {0, -1, 11, 2}) {
        EXPECT_EQ(GWFileRead(buffer, 1, bad), -1);
        EXPECT_EQ(GWFileWrite(buffer, 1, bad), -1);
        EXPECT_EQ(GWFileSeek(bad, 0, 0), -1);
        EXPECT_EQ(GWFileClose(bad), -1);
    }
    EXPECT_EQ(GWFileRead(nullptr, 1, handle), -1);
    EXPECT_EQ(GWFileWrite(nullptr, 1, handle), -1);
    // 100 bytes 50 before the end.
    EXPECT_EQ(GWFileSeek(handle, 150, 0), 1);
    EXPECT_EQ(GWFileRead(buffer, 100, handle), -1);
    // Origin 3 does not move.
    EXPECT_EQ(GWFileSeek(handle, 20, 0), 1);
    EXPECT_EQ(GWFileSeek(handle, 0, 3), -1);
    EXPECT_EQ(GWFileSeek(handle, 10, 1), 1);
    EXPECT_EQ(GWFileRead(buffer, 170, handle), 1);
    EXPECT_EQ(GWFileRead(buffer, 1, handle), -1);
    EXPECT_EQ(GWFileSeek(handle, 0xFFFFFFF0u, 2), 1);  // a negative offset from the end
    EXPECT_EQ(GWFileRead(buffer, 16, handle), 1);
    EXPECT_EQ(GWFileClose(handle), 1);
    EXPECT_EQ(GWFileClose(handle), -1);
    EXPECT_EQ(GWFileNoOp(), -1);
}

TEST_F(FileTest, TheGamesNamesOpen) {
    folder_.Write("data/X.TAD", "tad");
    folder_.Write("Data2/Sub/file.Bin", "bin");
    for (const char *name : {"data\\X.TAD", "DATA\\x.tad", "data/X.TAD", ".\\Data\\X.tad",
                             "data2\\sub\\FILE.BIN"}) {
        GWFileHandle handle = GWFileOpen(0, 0, name);
        EXPECT_NE(handle, -1) << name;
        EXPECT_EQ(GWFileClose(handle), 1) << name;
    }
    // A new file goes into the folder that exists under another case.
    GWFileHandle made = GWFileOpen(0, 1, "DATA\\NEW.TAD");
    ASSERT_NE(made, -1);
    EXPECT_EQ(GWFileClose(made), 1);
    EXPECT_TRUE(std::filesystem::exists(folder_.Path() + "/data/NEW.TAD"));
}

// ---- Utilities ------------------------------------------------------------------------

TEST(ErrorLog, AppendsLinesAndCutsLongMessages) {
    TempFolder folder;
    GWErrorLog("first %d", 1);
    GWErrorLog("%s", "second");
    std::string longMessage(1000, 'm');
    GWErrorLog("%s", longMessage.c_str());
    // The log is a text file: Windows ends its lines with CR LF.
#if defined(_WIN32)
    const std::string eol = "\r\n";
#else
    const std::string eol = "\n";
#endif
    std::string expected = "first 1" + eol + "second" + eol + std::string(254, 'm') + eol;
    EXPECT_EQ(folder.Read("ERRORLOG.LOG"), expected);
}

TEST(ErrorLog, DropsTheMessageWhenTheLogCannotOpen) {
    TempFolder folder;
    std::filesystem::create_directory(folder.Path() + "/ERRORLOG.LOG");
    GWErrorLog("lost");
    EXPECT_TRUE(std::filesystem::is_directory(folder.Path() + "/ERRORLOG.LOG"));
}

TEST(DebugPrint, CutsLongTextsAndAddsNoLineEnd) {
    ::testing::internal::CaptureStdout();
    GWDebugPrint("a%db", 1);
    GWDebugPrint("%s", std::string(1000, 'p').c_str());
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "a1b" + std::string(255, 'p'));
}

TEST(Memory, CopiesOverlapAndFills) {
    char buffer[16] = "abcdefgh";
    GWMemCopy(buffer + 2, buffer, 6);
    EXPECT_STREQ(buffer, "ababcdef");
    GWMemCopy(buffer, buffer + 2, 6);
    EXPECT_STREQ(buffer, "abcdefef");
    GWMemSet(buffer, 'z', 3);
    EXPECT_STREQ(buffer, "zzzdefef");
    void *block = GWMemAlloc(100);
    ASSERT_NE(block, nullptr);
    GWMemFree(block);
}

}  // namespace
