// Message table, display rules, progress and the logs' formats.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>

#include "unzip_archive.h"
#include "unzip_message.h"
#include "unzip_test_util.h"

namespace {

// The ids run from 2 to 149, which is 148 values. With 148 distinct ids between those bounds, none
// can be missing or doubled. Positions count from 0, and the one past the end answers 0, which is
// no message id.
TEST(UnzipMessages, TableHoldsEveryIdOnceInItsOrder) {
    EXPECT_EQ(UnzipMessageCount(), 148);
    std::set<int> ids;
    for (int i = 0; i < UnzipMessageCount(); ++i) ids.insert(UnzipMessageIdAt(i));
    EXPECT_EQ(ids.size(), 148u);
    EXPECT_EQ(*ids.begin(), 2);
    EXPECT_EQ(*ids.rbegin(), 149);
    EXPECT_EQ(UnzipMessageIdAt(72), 132) << "132 stands between 73 and 74";
    EXPECT_EQ(UnzipMessageIdAt(148), 0);
}

// Ids on either side of the table, 1 and 150, answer an empty string and not null, so a caller can
// print the result unchecked. The same holds for an error code without a text and for a lookup
// without a context.
TEST(UnzipMessages, Lookup) {
    struct Case {
        int id;
        const char *text;
    } cases[] = {
        {2, "Please insert the first disk of the Multi-Volume set. \nPress OK when ready or Cancel to abort.\n"},
        {13, "Tarnix UnZIP Alert"},
        {21, ""},
        {15, ""},
        {1, ""},
        {150, ""},
        {18, "Zip file structure invalid"},
        {60, "Busy, can't re-enter now"},
        {65, "Disk full"},
        {101, "\\TARNIX.LOG"},
        {143, "\\TUNZLOG.TXT"},
        {148, "Version: 4.00.04 - %s  %s"},
        {149, "Memory to Memory"},
    };
    for (const Case &k : cases) EXPECT_STREQ(UnzipMessageRaw(k.id), k.text) << k.id;
    EXPECT_STREQ(UnzipErrorText(0), "success");
    EXPECT_STREQ(UnzipErrorText(47), "Command syntax error");
    EXPECT_STREQ(UnzipErrorText(4), "Out of memory");
    EXPECT_STREQ(UnzipErrorText(1), "");
    EXPECT_STREQ(UnzipMessageText(nullptr, 13, 0), "");
}

// Sixteen bytes keep fifteen characters and the terminator, so the long path stops at "pat". The
// numbers fill each %d in turn. A directive the formatter does not know, such as %x, is copied as
// it stands, and a null text adds nothing for %s.
TEST(UnzipMessages, BoundedFormatting) {
    char out[16];
    UnzipFormat(out, sizeof out, "Disk %d of %d", nullptr, 2, 5);
    EXPECT_STREQ(out, "Disk 2 of 5");
    UnzipFormat(out, sizeof out, "%s exists", "a-very-long-path-name", 0, 0);
    EXPECT_STREQ(out, "a-very-long-pat");
    UnzipFormat(out, sizeof out, "100%% %x %s", nullptr, 0, 0);
    EXPECT_STREQ(out, "100% %x ");
}

// The numbers are those of the Windows message box: answer 2 is Cancel, which style 0 with its
// single OK button does not offer. Only the low four bits of the style choose the buttons, so 0x31
// is judged as 1 and 0x2013 as 3. Style 15 is the engine's own confirmation, which takes 100 but
// neither Retry nor OK.
TEST(UnzipMessages, AnswersMustFitTheButtons) {
    struct Case {
        int answer, style, fits;
    } cases[] = {
        {1, 0, 1},   {1, 1, 1},  {1, 3, 0},   {2, 0, 0},   {2, 1, 1},  {2, 3, 1},  {2, 5, 1},  {2, 15, 1},
        {3, 2, 1},   {3, 15, 1}, {3, 1, 0},   {5, 2, 1},   {4, 2, 1},  {4, 5, 1},  {4, 15, 0}, {6, 3, 1},
        {6, 4, 1},   {6, 15, 1}, {6, 1, 0},   {7, 4, 1},   {100, 15, 1}, {100, 3, 0}, {101, 0, 1}, {0, 1, 0},
        {1, 0x31, 1}, {6, 0x2013, 1},
    };
    for (const Case &k : cases) EXPECT_EQ(UnzipAnswerFitsStyle(k.answer, k.style), k.fits) << k.answer << "/" << k.style;
}

// The minor figure is the plain percentage. The major one is a point higher, so an item just begun
// shows 1 and a half-done one 51. Both stop at 100, and a total of zero gives 0 instead of a
// division by zero.
TEST(UnzipMessages, Percentages) {
    EXPECT_EQ(UnzipPercentMinor(125000, 250000), 50);
    EXPECT_EQ(UnzipPercentMinor(250000, 250000), 100);
    EXPECT_EQ(UnzipPercentMinor(500, 1000), 50);
    EXPECT_EQ(UnzipPercentMinor(5, 0), 0);
    EXPECT_EQ(UnzipPercentMinor(3000, 1000), 100);
    EXPECT_EQ(UnzipPercentMajor(1000, 1000), 100);
    EXPECT_EQ(UnzipPercentMajor(0, 1000), 1);
    EXPECT_EQ(UnzipPercentMajor(500, 1000), 51);
    EXPECT_EQ(UnzipPercentMajor(125000, 250000), 51);
    EXPECT_EQ(UnzipPercentMajor(10, 0), 0);
    // The sizes do not fit in a signed 32-bit number, so the arithmetic has to be 64-bit. The
    // quotient is 95.2, cut to 95 and raised by one.
    EXPECT_EQ(UnzipPercentMajor(4000000000LL, 4200000000LL), 96);
}

// Calls the display and progress functions directly on the thread's context, without running a
// command.
class UnzipDisplayTest : public UnzipTest {
protected:
    void SetUp() override {
        UnzipTest::SetUp();
        ctx = UnzipContextGet();
        // A fatal failure in SetUp keeps the test body from running, so no test gets to use a null
        // context.
        ASSERT_NE(ctx, nullptr);
        // The functions under test take their callbacks from this record, which a command would
        // otherwise have filled. The archive name is only a filler, as nothing here opens it.
        ctx->work = Cmd(UNZIP_MEMBERCOUNT, "x.zip");
    }
    UnzipContext *ctx = nullptr;
};

// Type 0 picks its prompt from the two numbers: -1 in the first asks for the first disk, -1 in the
// second for the last, otherwise the first number is the volume. Types 8, 9 and 12 show the
// caller's text and type 7 ignores it. Type 11 shows it for code 39 but not for code 1. An unknown
// type still raises an empty error box.
TEST_F(UnzipDisplayTest, EveryTypeShowsItsCaptionAndText) {
    struct Case {
        int type, a, b;
        const char *given, *caption, *text;
    } cases[] = {
        {0, -1, 0, nullptr, "Tarnix UnZIP Request:", "Please insert the first disk of the Multi-Volume set. \nPress OK when ready or Cancel to abort.\n"},
        {0, 3, 0, nullptr, "Tarnix UnZIP Request:", "Please insert Disk Volume 3.  \nPress OK when ready or Cancel to abort."},
        {0, 0, -1, nullptr, "Tarnix UnZIP Request:", "Please insert the last disk of the Multi-Volume set. \nPress OK when ready or Cancel to abort."},
        {1, 2, 4, nullptr, "Tarnix UnZIP Request:", "Please insert Disk Volume 2 of 4. \nPress OK when ready or Cancel to abort."},
        {2, 0, 0, nullptr, "Tarnix UnZIP Error:", "ZIP File open error!"},
        {3, 0, 0, nullptr, "Tarnix UnZIP Error:", "ZIP File read error!"},
        {4, 0, 0, nullptr, "Tarnix UnZIP Error:", "ZIP File write error!"},
        {5, 0, 0, nullptr, "Tarnix UnZIP Error:", "Target Media is NON-Removable and can not be used for a Multi-Volume operation."},
        {6, 0, 0, nullptr, "Tarnix UnZIP Error:", "The same disk volume can not be used as both the source and destination"},
        {7, 0, 0, "ignored", "Tarnix UnZIP Error:", ""},
        {8, 0, 0, "a.txt exists", "Tarnix UnZIP Warning", "a.txt exists"},
        {9, 0, 0, "go on?", "Tarnix UnZIP Error:", "go on?"},
        {10, 0, 0, nullptr, "Tarnix UnZIP Alert", "Invalid First Disk; Try again."},
        {11, 39, 0, "bad crc", "Tarnix UnZIP Error:", "bad crc"},
        {11, 1, 0, "code one", "Tarnix UnZIP Error:", ""},
        {12, 0, 0, "careful", "Tarnix UnZIP Warning", "careful"},
        {99, 0, 0, "other", "Tarnix UnZIP Error:", ""},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.type);
        display.shown.clear();
        // 101 fits the style 0 used here, so it is handed straight back and the engine's own box
        // stays out of the way.
        display.answer = [](const ShownMessage &) { return 101; };
        EXPECT_EQ(UnzipShowMessage(ctx, k.type, 0, k.a, k.b, k.given), 101);
        ASSERT_EQ(display.shown.size(), 1u);
        EXPECT_EQ(display.shown[0].type, k.type);
        EXPECT_EQ(display.shown[0].caption, k.caption);
        EXPECT_EQ(display.shown[0].text, k.text);
    }
}

#ifndef _WIN32
// (The Windows box is exercised by the Wine tests.)
TEST_F(UnzipDisplayTest, AnswersThatDoNotFitFallBackToTheEnginesOwnBox) {
    display.answer = [](const ShownMessage &) { return 6; };  // yes to an OK/Cancel prompt
    EXPECT_EQ(UnzipShowMessage(ctx, 1, 1, 1, 2, nullptr), 2) << "the portable box answers Cancel";
    // The display is asked once only. After an unfit answer the engine decides by itself and does
    // not ask again.
    EXPECT_EQ(display.shown.size(), 1u);
    display.answer = [](const ShownMessage &) { return 1; };
    EXPECT_EQ(UnzipShowMessage(ctx, 1, 1, 1, 2, nullptr), 1);
    EXPECT_EQ(UnzipShowMessage(ctx, 8, 15, 0, 0, "x exists"), 2) << "OK is no button of the confirmation";
    display.answer = [](const ShownMessage &) { return 100; };
    EXPECT_EQ(UnzipShowMessage(ctx, 8, 15, 0, 0, "x exists"), 100);
    // Cancel does not fit a box that has only OK, so the fallback answers instead, and for this
    // style it answers OK.
    display.answer = [](const ShownMessage &) { return 2; };
    EXPECT_EQ(UnzipShowMessage(ctx, 2, 0, 0, 0, nullptr), 1) << "an OK-only alert answers OK";
}
#endif

TEST_F(UnzipDisplayTest, TextsAreOfferedForTranslation) {
    display.translated.clear();
    // The text is built in one of three slots of the context, and the slot number is clamped to 0
    // to 2. The pointer stays good only until the same slot is filled again, so two texts needed
    // together must use different slots.
    const char *t = UnzipMessageText(ctx, 66, 5);
    EXPECT_EQ(t, ctx->msg.slots[2]) << "slots above 2 are slot 2";
    EXPECT_STREQ(t, "Tarnix UnZIP Error:");
    ASSERT_EQ(display.translated.size(), 1u);
    EXPECT_EQ(display.translated[0], 66);
    EXPECT_EQ(UnzipMessageText(ctx, 13, -4), ctx->msg.slots[0]);
    // A display that rewrites the text in place replaces it.
    ctx->work.lpMessageDisplay = [](int type, int, int id, int, char *text, char *, void *) {
        // The two 13s differ in meaning: the first is the message type that offers a text for
        // translation, the second the id of the text offered. The buffer is the slot itself, so
        // what is written here is what the caller gets.
        if (type == 13 && id == 13) strcpy(text, "Alarme");
        return 0;
    };
    EXPECT_STREQ(UnzipMessageText(ctx, 13, 1), "Alarme");
}

struct StatusCalls {
    std::vector<std::string> log;
    int answer = 0;
};

// The meaning of the first argument depends on the record layout: a size, the text pointer or the
// user data pointer. Comparing it with the other two arguments lets the log name which one came,
// and a plain number is logged as it is.
int recordStatus(intptr_t first, char *text, int percent, void *data) {
    StatusCalls *s = static_cast<StatusCalls *>(data);
    char line[400];
    snprintf(line, sizeof line, "%s|%d|%s", first == reinterpret_cast<intptr_t>(data) ? "data"
                                             : first == reinterpret_cast<intptr_t>(text) ? "text"
                                                                                         : std::to_string(first).c_str(),
             percent, text);
    s->log.push_back(line);
    return s->answer;
}

// The first argument is normally the item's size. With the cancel option on the newer layout it is
// the text pointer, and a nonzero answer then sets abort. On the oldest layout the size comes back
// and the answer is ignored, though the option is still set and the callback still answers 1.
TEST_F(UnzipDisplayTest, ItemProgressByLayout) {
    StatusCalls calls;
    ctx->work.lpMajorStatus = recordStatus;
    ctx->work.lpMajorUserData = &calls;
    strcpy(ctx->io.itemText, "Extracting: a.txt");
    ctx->io.itemSize = 1000;
    ctx->level = UNZIP_LEVEL_142;
    UnzipProgressMajor(ctx, 500);
    ctx->subOptions = UNZIP_OPT_STATUSCANCEL;
    calls.answer = 1;
    UnzipProgressMajor(ctx, 1000);
    EXPECT_EQ(ctx->io.abort, 1);
    ctx->io.abort = 0;
    ctx->level = UNZIP_LEVEL_100;
    UnzipProgressMajor(ctx, 1000);
    EXPECT_EQ(ctx->io.abort, 0) << "the oldest layout cannot cancel";
    std::vector<std::string> expect = {"1000|51|Extracting: a.txt", "text|100|Extracting: a.txt",
                                       "1000|100|Extracting: a.txt"};
    EXPECT_EQ(calls.log, expect);
    // Output beyond the item's size by more than 1,000 bytes stops it.
    UnzipProgressMajor(ctx, 2001);
    EXPECT_EQ(ctx->io.abort, 1);
    EXPECT_EQ(ctx->io.overrun, 1);
    // File to memory measures against the block.
    ctx->io.abort = ctx->io.overrun = 0;
    ctx->memMode = UNZIP_MEM_FILETOMEM;
    ctx->memSize = 100;
    // Cleared because the overrun call above may have logged a line, and the next check counts
    // exactly one.
    calls.log.clear();
    // 50 of the block's 100 bytes gives 51. Against the item size, which is still 1,000, it would
    // be 6.
    UnzipProgressMajor(ctx, 50);
    ASSERT_EQ(calls.log.size(), 1u);
    EXPECT_EQ(calls.log[0], "100|51|Extracting: a.txt");
    ctx->memMode = UNZIP_MEM_MEMTOMEM;
    UnzipProgressMajor(ctx, 50);
    EXPECT_EQ(calls.log.size(), 1u) << "memory to memory reports no item progress";
}

// The total comes before the amount done, the reverse of UnzipPercentMinor: 125,000 of 250,000
// logs 50. On the newer layout the callback's answer is returned. The oldest layout returns 0
// although the callback still answers 1.
TEST_F(UnzipDisplayTest, CommandProgressByLayout) {
    StatusCalls calls;
    EXPECT_EQ(UnzipProgressMinor(ctx, "Item 1 of 2", 2, 1), 0);
    ctx->work.lpMinorStatus = recordStatus;
    ctx->work.lpMinorUserData = &calls;
    ctx->level = UNZIP_LEVEL_142;
    calls.answer = 1;
    EXPECT_EQ(UnzipProgressMinor(ctx, "Item 1 of 2", 250000, 125000), 1);
    ctx->level = UNZIP_LEVEL_100;
    EXPECT_EQ(UnzipProgressMinor(ctx, "Item 2 of 2", 2, 2), 0);
    std::vector<std::string> expect = {"data|50|Item 1 of 2", "text|100|Item 2 of 2"};
    EXPECT_EQ(calls.log, expect);
    // The callback's answer does not count on this layout, so the 1 can only come from the abort
    // already pending.
    ctx->io.abort = 1;
    EXPECT_EQ(UnzipProgressMinor(ctx, "x", 2, 2), 1);
}

#ifndef _WIN32
// The portable build writes the logs into $WINDIR.
class UnzipLogTest : public UnzipTest {
protected:
    void SetUp() override {
        UnzipTest::SetUp();
        const char *old = getenv("WINDIR");
        // Copied at once, because the setenv below may invalidate the pointer getenv returned.
        // hadOld tells an unset variable from an empty one, so TearDown can restore either state.
        saved = old != nullptr ? old : "";
        hadOld = old != nullptr;
        setenv("WINDIR", folder.c_str(), 1);
    }
    void TearDown() override {
        if (hadOld) setenv("WINDIR", saved.c_str(), 1);
        else unsetenv("WINDIR");
        UnzipTest::TearDown();
    }
    std::string saved;
    bool hadOld = false;
};

// Two commands write to one log, and the second must not erase the first. Each leaves its record
// as passed in and then its result, which is why returnCount reads 0 in the record and 1 in the
// response, for the archive's single member.
TEST_F(UnzipLogTest, DiagnosticLogHoldsTheRecordAndTheResult) {
    std::string zip = Write("a.zip", ZipBuild({{"a.txt", "a"}}));
    UNZIPCMDSTRUCT c = Cmd(UNZIP_MEMBERCOUNT, zip);
    c.dwDiagnostic = 1;
    char filespec[] = "*.txt";
    c.lpszFilespec = filespec;
    ASSERT_EQ(UnzipCommand(&c), 0);
    // No such function exists, so the command fails with a syntax error. The quiet flag does not
    // keep that error out of the log.
    c.Function = 12;
    c.quietFlag = 1;
    ASSERT_EQ(UnzipCommand(&c), 47);
    std::string log = ZipReadFile(folder + "/TARNIX.LOG");
    // Finding the text at position 0 means that the log starts with it. The rest of the heading
    // varies and is not compared.
    EXPECT_EQ(log.rfind("\r\n--- Tarnix UnZIP Diagnostic Log - Version: 4.00.04 - ", 0), 0u) << log;
    for (const char *line : {"Function: 1 \r\n", "index: -1 \r\n", "recurseFlag: 1 \r\n", "returnCount: 0 \r\n",
                             "wUnzipSubOptions: 0000 \r\n", "lMemBlockSize: 0 \r\n", "lStartingOffset: 0 \r\n",
                             "\r\n*.txt\r\n", "Tarnix UnZIP Response: 0 success \r\nreturnCount: 1\r\nlpszReturnString: 0 \r\n",
                             "Function: 12 \r\n",
                             "\r\nTarnix UnZIP Error: Command syntax error (Unknown function requested)\n\r\n",
                             "Tarnix UnZIP Response: 47 Command syntax error \r\n"})
        EXPECT_NE(log.find(line), std::string::npos) << line;
    EXPECT_NE(log.find("\r\n" + zip + "\r\n"), std::string::npos);
    // A pointer that was not set is logged as zero, with question marks in place of its text.
    EXPECT_NE(log.find("lpszDestination: 00000000 \r\n???\r\n"), std::string::npos);
}

// The session start and end calls bracket the writing, as they would in a command. The file stays
// open after a line is written, and ending the session closes it and clears the handle.
TEST_F(UnzipLogTest, ActivityLogStaysOpenForTheSession) {
    UnzipContext *ctx = UnzipContextGet();
    ctx->subOptions = UNZIP_OPT_ACTIVITYLOG;
    UnzipLogSessionStart(ctx);
    UnzipLogActivity(ctx, "a.txt [Extracted]");
    EXPECT_NE(ctx->msg.activityLog, nullptr);
    UnzipLogSessionEnd(ctx);
    EXPECT_EQ(ctx->msg.activityLog, nullptr);
    // Read only after the session has ended, so that no line is still waiting in a buffer.
    std::string log = ZipReadFile(folder + "/TUNZLOG.TXT");
    EXPECT_EQ(log.rfind("--- Tarnix UnZIP Log - Version: 4.00.04 - ", 0), 0u) << log;
    EXPECT_NE(log.find(" ---\r\na.txt [Extracted]\r\n"), std::string::npos) << log;
    ctx->subOptions = 0;
    // Without the option a line is dropped and the file is not even opened.
    UnzipLogActivity(ctx, "not logged");
    EXPECT_EQ(ctx->msg.activityLog, nullptr);
}
#endif

}  // namespace
