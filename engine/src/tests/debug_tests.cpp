// Debug messages, the default handler's log and call tracing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "coretest.h"

namespace {

using kztest::CoreTest;
using kztest::DebugCapture;
using kztest::MemoryFiles;

// Checks how debug messages are formatted, where they go and how calls are traced. _rwDebugMessage
// builds one line and passes it to the installed handler: the default one appends to rwdebug.log,
// and DebugCapture puts in a handler that collects messages for as long as it lives. Log tests put
// MemoryFiles in place before the first message, since the log is opened on demand. The tracing
// tests share the global depth counter, which has to be back at 0 when a test is done.
class DebugTest : public CoreTest {};

TEST_F(DebugTest, MessagesHaveFileLineTypeFunctionAndText) {
    DebugCapture capture;
    const struct {
        RwDebugType type;
        const char *expected;
    } cases[] = {
        {rwDEBUGASSERT, "frame.cpp(12): ASSERT: RwFrameCreate: text"},
        {rwDEBUGERROR, "frame.cpp(12): ERROR: RwFrameCreate: text"},
        {rwDEBUGMESSAGE, "frame.cpp(12): MESSAGE: RwFrameCreate: text"},
        {rwDEBUGTRACE, "frame.cpp(12): TRACE: RwFrameCreate: text"},
        {(RwDebugType)7, "Invalid Type"},
        {rwNADEBUGTYPE, "Invalid Type"},
    };
    for (const auto &c : cases) {
        capture.Clear();
        _rwDebugMessage(c.type, "frame.cpp", 12, "RwFrameCreate", "text");
        ASSERT_EQ(capture.Messages().size(), 1u);
        EXPECT_EQ(capture.Messages()[0].type, c.type);
        EXPECT_EQ(capture.Messages()[0].text, c.expected);
    }
}

TEST_F(DebugTest, LongMessagesAreCutToTheBuffer) {
    DebugCapture capture;
    std::string name(3000, 'n');
    _rwDebugMessage(rwDEBUGERROR, "image.cpp", 1, "RwImageRead", name.c_str());
    ASSERT_EQ(capture.Messages().size(), 1u);
    // One byte of the buffer goes to the terminating zero, so the longest text is one less than
    // its size.
    EXPECT_EQ(capture.Messages()[0].text.size(), (size_t)rwDEBUGBUFFERSIZE - 1);
}

TEST_F(DebugTest, AssertionsReportAndCarryOn) {
    DebugCapture capture;
    int reached = 0;
    // This assertion fails, as reached is still 0, and the next one holds. One message in total
    // therefore shows both that a failure is reported and that a success is silent.
    RWASSERT(reached == 1);
    RWASSERT(reached == 0);
    reached = 1;
    ASSERT_EQ(capture.Messages().size(), 1u);
    EXPECT_EQ(capture.Messages()[0].type, rwDEBUGASSERT);
    EXPECT_NE(capture.Messages()[0].text.find(": ASSERT: "), std::string::npos);
    EXPECT_NE(capture.Messages()[0].text.find("reached == 1"), std::string::npos);
    EXPECT_EQ(reached, 1);
}

// Splits the log into its lines (each ends in a newline).
std::vector<std::string> logLines(const std::string &log) {
    std::vector<std::string> lines;
    size_t start = 0;
    // Empty lines are kept, which the banner checks rely on: "a\n\nb\n" gives "a", "" and "b",
    // with start ending at 5, the size of the text. Any tail without a newline leaves start short
    // of the size and fails the check after the loop.
    for (size_t nl; (nl = log.find('\n', start)) != std::string::npos; start = nl + 1) {
        lines.push_back(log.substr(start, nl - start));
    }
    EXPECT_EQ(start, log.size()) << "log does not end in a newline";
    return lines;
}

void expectBanner(const std::vector<std::string> &lines, size_t at) {
    // A banner takes four lines: blank, title, dashes and blank. This assertion stops the helper
    // before it indexes past the end, but the calling test carries on.
    ASSERT_GE(lines.size(), at + 4);
    EXPECT_EQ(lines[at], "");
    const std::string &banner = lines[at + 1];
    // Only the start is compared, because what follows the prefix varies from session to session.
    EXPECT_EQ(banner.rfind("Vorthane(TM) V3.0.1 Debugging Session: ", 0), 0u) << banner;
    EXPECT_NE(banner.back(), '\n');
    // The underline is as long as the title. A newline left inside the title would split it and
    // put something else on this line.
    EXPECT_EQ(lines[at + 2], std::string(banner.size(), '-'));
    EXPECT_EQ(lines[at + 3], "");
}

TEST_F(DebugTest, FreshLogGetsTheBannerOnceThenMessages) {
    MemoryFiles files;
    _rwDebugMessage(rwDEBUGMESSAGE, "a.cpp", 1, "F", "one");
    _rwDebugMessage(rwDEBUGERROR, "b.cpp", 2, "G", "two");

    std::vector<std::string> lines = logLines(files.Get("rwdebug.log"));
    // Four banner lines and two messages; a banner written for each message would give ten.
    ASSERT_EQ(lines.size(), 6u);
    expectBanner(lines, 0);
    EXPECT_EQ(lines[4], "a.cpp(1): MESSAGE: F: one");
    EXPECT_EQ(lines[5], "b.cpp(2): ERROR: G: two");
    // The log stays open between messages, through a single handle.
    EXPECT_EQ(files.OpenHandles(), 1);
}

TEST_F(DebugTest, LogIsAppendedToAnExistingFile) {
    MemoryFiles files;
    files.Put("rwdebug.log", "earlier session\n");
    _rwDebugMessage(rwDEBUGMESSAGE, "a.cpp", 1, "F", "one");
    std::vector<std::string> lines = logLines(files.Get("rwdebug.log"));
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "earlier session");
    expectBanner(lines, 1);
}

TEST_F(DebugTest, ReinstallingTheDefaultHandlerChangesNothing) {
    MemoryFiles files;
    _rwDebugMessage(rwDEBUGMESSAGE, "a.cpp", 1, "F", "one");
    // Null stands for the default handler, and the return value is the handler that was installed
    // before. Neither call may close the log or write a second banner, hence the six lines below.
    EXPECT_EQ(RwDebugSetHandler(nullptr), _rwDebugDefaultHandler);
    EXPECT_EQ(RwDebugSetHandler(_rwDebugDefaultHandler), _rwDebugDefaultHandler);
    _rwDebugMessage(rwDEBUGMESSAGE, "a.cpp", 2, "F", "two");
    EXPECT_EQ(logLines(files.Get("rwdebug.log")).size(), 6u);
    EXPECT_EQ(files.OpenHandles(), 1);
}

// Replacing the default handler closes the log and greets the new handler;
// going back opens the log again with one banner, not two.
TEST_F(DebugTest, SwitchingHandlersClosesAndReopensTheLog) {
    MemoryFiles files;
    _rwDebugMessage(rwDEBUGMESSAGE, "a.cpp", 1, "F", "one");
    ASSERT_EQ(files.OpenHandles(), 1);

    std::vector<kztest::CapturedMessage> seen;
    {
        DebugCapture capture;
        // Installing the capture is what closes the log, before any message is sent. Leaving this
        // block puts the default handler back.
        EXPECT_EQ(files.OpenHandles(), 0);
        EXPECT_EQ(RWSRCGLOBAL(logFile), nullptr);
        _rwDebugMessage(rwDEBUGMESSAGE, "a.cpp", 2, "F", "captured");
        EXPECT_EQ(capture.Count(rwDEBUGMESSAGE), 1u);
    }
    _rwDebugMessage(rwDEBUGMESSAGE, "a.cpp", 3, "F", "three");

    std::vector<std::string> lines = logLines(files.Get("rwdebug.log"));
    ASSERT_EQ(lines.size(), 10u);
    expectBanner(lines, 0);
    EXPECT_EQ(lines[4], "a.cpp(1): MESSAGE: F: one");
    expectBanner(lines, 5);
    EXPECT_EQ(lines[9], "a.cpp(3): MESSAGE: F: three");
}

TEST_F(DebugTest, NewHandlerReceivesTheBanner) {
    std::vector<kztest::CapturedMessage> banner;
    // A lambda without captures is needed to convert to a plain function pointer, so it reaches
    // the vector through a static. The pointer has to be set before the handler is installed,
    // because the banner arrives during that call.
    static std::vector<kztest::CapturedMessage> *sink = nullptr;
    sink = &banner;
    RwDebugHandler previous = RwDebugSetHandler([](RwDebugType type, const RwChar *text) {
        sink->push_back({type, text});
    });
    EXPECT_EQ(previous, _rwDebugDefaultHandler);
    ASSERT_EQ(banner.size(), 4u);
    for (const auto &m : banner) EXPECT_EQ(m.type, rwDEBUGMESSAGE);
    EXPECT_EQ(banner[0].text, "");
    EXPECT_EQ(banner[1].text.rfind("Vorthane(TM) V3.0.1 Debugging Session: ", 0), 0u);
    EXPECT_EQ(banner[2].text, std::string(banner[1].text.size(), '-'));
    EXPECT_EQ(banner[3].text, "");
    // The default handler goes back before the local vector is destroyed, or a later message would
    // be pushed into a dead object.
    RwDebugSetHandler(nullptr);
}

TEST_F(DebugTest, UnopenableLogLosesOnlyTheMessageInHand) {
    MemoryFiles files;
    files.FailOpens(true);
    _rwDebugMessage(rwDEBUGMESSAGE, "a.cpp", 1, "F", "lost");
    EXPECT_FALSE(files.Exists("rwdebug.log"));
    files.FailOpens(false);
    _rwDebugMessage(rwDEBUGMESSAGE, "a.cpp", 2, "F", "kept");
    std::vector<std::string> lines = logLines(files.Get("rwdebug.log"));
    // The failed open is not remembered: the next message tries again and still gets the full
    // banner first, so four lines and one message.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[4], "a.cpp(2): MESSAGE: F: kept");
}

TEST_F(DebugTest, CloseClosesTheLog) {
    MemoryFiles files;
    _rwDebugMessage(rwDEBUGMESSAGE, "a.cpp", 1, "F", "one");
    EXPECT_EQ(files.OpenHandles(), 1);
    EXPECT_TRUE(_rwDebugClose());
    EXPECT_EQ(files.OpenHandles(), 0);
    EXPECT_EQ(RWSRCGLOBAL(logFile), nullptr);
}

// ---- tracing ----------------------------------------------------------------

void tracedLeaf() { RWAPIFUNCTION(); }

// Three inner calls at depth two; if they were traced as well, the test below would see eight
// messages and not two.
void tracedNest() {
    RWAPIFUNCTION();
    tracedLeaf();
    tracedLeaf();
    tracedLeaf();
}

TEST_F(DebugTest, OnlyTheOutermostCallIsTraced) {
    DebugCapture capture;
    RwDebugSetTraceState(TRUE);
    tracedNest();
    RwDebugSetTraceState(FALSE);

    // Enter is sent when the function's trace scope begins and Exit when it ends, so both are in
    // place once tracedNest has returned.
    ASSERT_EQ(capture.Messages().size(), 2u);
    EXPECT_EQ(capture.Messages()[0].type, rwDEBUGTRACE);
    EXPECT_NE(capture.Messages()[0].text.find(": TRACE: tracedNest: Enter"), std::string::npos)
        << capture.Messages()[0].text;
    EXPECT_NE(capture.Messages()[1].text.find(": TRACE: tracedNest: Exit"), std::string::npos)
        << capture.Messages()[1].text;
    EXPECT_EQ(RWSRCGLOBAL(traceDepth), 0);
}

// An engine call nesting other engine calls: purging every free list purges
// each of them.
TEST_F(DebugTest, NestedEngineCallsGiveOneEnterAndOneExit) {
    RwFreeList *lists[3];
    // The lists are created before tracing is turned on and destroyed after it is turned off, so
    // those calls add nothing to the count of two.
    for (RwFreeList *&l : lists) l = RwFreeListCreate(16, 4);
    DebugCapture capture;
    RwDebugSetTraceState(TRUE);
    RwFreeListPurgeAllFreeLists();
    RwDebugSetTraceState(FALSE);
    EXPECT_EQ(capture.Count(rwDEBUGTRACE), 2u);
    EXPECT_TRUE(capture.Contains(rwDEBUGTRACE, "RwFreeListPurgeAllFreeLists: Enter"));
    EXPECT_TRUE(capture.Contains(rwDEBUGTRACE, "RwFreeListPurgeAllFreeLists: Exit"));
    for (RwFreeList *l : lists) RwFreeListDestroy(l);
}

TEST_F(DebugTest, NoTraceWhenTracingIsOff) {
    DebugCapture capture;
    tracedNest();
    EXPECT_TRUE(capture.Messages().empty());
}

void unbalancedCall() {
    RWAPIFUNCTION();
    // The surplus is found when this function's own scope ends and the depth differs from what it
    // was on entry.
    RWSRCGLOBAL(traceDepth) += 2;  // a callee that forgot to unwind
}

TEST_F(DebugTest, DepthMismatchIsReportedAndRepaired) {
    DebugCapture capture;
    // Tracing has not been turned on here, so the depth is kept and checked even when no Enter or
    // Exit is sent.
    unbalancedCall();
    EXPECT_TRUE(capture.Contains(rwDEBUGERROR, "E_RW_DEBUGSTACK : Debug Library has Stack Depth "
                                               "mismatch"));
    // Setting the depth right again matters beyond this call: a counter stuck above 0 would make
    // later outermost calls look nested and drop their trace.
    EXPECT_EQ(RWSRCGLOBAL(traceDepth), 0);
}

}  // namespace
