// The engine's Windows side under Wine: prompts through the caller's display
// and the engine's own boxes, the logs in the Windows folder, per-thread
// contexts and the message pump.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "unzip_archive.h"
#include "unzip_message.h"
#include "unzip_test_util.h"

namespace {

// Runs the engine against real Windows services. Messages are either answered by the fixture's
// recorder or, when the engine opens its own box, by a ButtonPresser working from a second thread.
// Other tests read the log files back, run a command on another thread in the middle of a message,
// and watch the thread's message queue during progress calls. Several of them fill the thread's
// context by hand and call inner functions directly instead of going through UnzipCommand.
std::string windowsFile(const char *name) {
    char dir[MAX_PATH];
    UINT n = GetWindowsDirectoryA(dir, sizeof dir);
    EXPECT_GT(n, 0u);
    return std::string(dir) + name;
}

// Presses a button of the first window with this caption, from another
// thread, once it shows up: however long a loaded machine takes to show
// it, up to the end of the presser's scope.
class ButtonPresser {
public:
    ButtonPresser(const char *caption, int button) : caption_(caption), button_(button) {
        // Started in the constructor body, not in the initializer list: thread_ is declared before
        // the two flags, so an earlier start could read stop_ before it is set.
        thread_ = std::thread([this] {
            while (!stop_) {
                HWND w = FindWindowA(nullptr, caption_.c_str());
                if (w != nullptr) {
                    // Posted rather than sent, so this thread does not wait for the dialog to
                    // handle the click.
                    PostMessageA(w, WM_COMMAND, MAKEWPARAM(button_, BN_CLICKED), 0);
                    pressed_ = true;
                    return;
                }
                Sleep(10);
            }
        });
    }
    ~ButtonPresser() {
        // The flag ends the loop if the window never came up. The join must follow, since
        // destroying a thread that can still be joined ends the program.
        stop_ = true;
        thread_.join();
    }
    bool pressed() const { return pressed_; }

private:
    std::string caption_;
    int button_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> pressed_{false};
};

TEST_F(UnzipTest, Win32PromptsGoThroughTheCallersDisplay) {
    // No end record on a drive treated as removable: the engine asks for the last disk.
    ZipLayout none;
    none.endRecord = false;
    std::string zip = Write("first.zip", ZipBuild({{"a.txt", "a"}}, none));
    // Style 1 is the OK/Cancel prompt and gets 2, Cancel; anything else gets 1, OK.
    display.answer = [](const ShownMessage &m) { return m.style == 1 ? 2 : 1; };
    UNZIPCMDSTRUCT c = Cmd(UNZIP_MEMBERCOUNT, zip);
    c.wUnzipSubOptions = UNZIP_OPT_REMOVABLE;
    EXPECT_EQ(UnzipCommand(&c), UNZIP_ERR_USERCANCEL);
    // One prompt for the disk, then the report of the cancel.
    ASSERT_EQ(display.shown.size(), 2u);
    EXPECT_EQ(display.shown[0].type, 0);
    EXPECT_EQ(display.shown[0].style, 1);
    EXPECT_EQ(display.shown[0].b, -1);
    EXPECT_EQ(display.shown[0].caption, "Tarnix UnZIP Request:");
    EXPECT_EQ(display.shown[0].text,
              "Please insert the last disk of the Multi-Volume set. \nPress OK when ready or Cancel to abort.");
    EXPECT_EQ(display.shown[1].type, 11);
    EXPECT_EQ(display.shown[1].a, 48);
    EXPECT_EQ(display.shown[1].text, "Tarnix UnZIP Error: User cancelled this operation (Problem reading ZIP file)\n");
    EXPECT_FALSE(display.translated.empty()) << "texts are offered for translation first";

    // A middle disk of a spanned set: read without asking, then the next disk is asked for.
    std::vector<uint8_t> whole = ZipBuild({{"m.txt", "m"}, {"n.txt", "n"}});
    // Finds the first central directory header by its signature. Dropping all before it and the 22
    // bytes of the end record leaves a file with directory entries alone.
    size_t dir = 0;
    while (!(whole[dir] == 'P' && whole[dir + 1] == 'K' && whole[dir + 2] == 1 && whole[dir + 3] == 2)) ++dir;
    std::vector<uint8_t> middle(whole.begin() + (long)dir, whole.end() - 22);
    // Emptied so that the indexes below count from this command on.
    display.shown.clear();
    c = Cmd(UNZIP_MEMBERCOUNT, Write("middle.zip", middle));
    c.wUnzipSubOptions = UNZIP_OPT_REMOVABLE;
    EXPECT_EQ(UnzipCommand(&c), UNZIP_ERR_USERCANCEL);
    ASSERT_GE(display.shown.size(), 1u);
    EXPECT_EQ(display.shown[0].type, 0);
    EXPECT_EQ(display.shown[0].a, 2);
    EXPECT_EQ(display.shown[0].text, "Please insert Disk Volume 2.  \nPress OK when ready or Cancel to abort.");

    // The same prompt answered OK goes on to the next question.
    display.shown.clear();
    int prompts = 0;
    // The counter moves only for messages of type 0, because && stops before it for others. The
    // first prompt gets OK, the second falls through to Cancel, and the closing error report is
    // not counted, which gives 2.
    display.answer = [&prompts](const ShownMessage &m) { return m.type == 0 && prompts++ == 0 ? 1 : (m.style == 1 ? 2 : 1); };
    c = Cmd(UNZIP_MEMBERCOUNT, zip);
    c.wUnzipSubOptions = UNZIP_OPT_REMOVABLE;
    EXPECT_EQ(UnzipCommand(&c), UNZIP_ERR_USERCANCEL);
    EXPECT_EQ(prompts, 2) << "OK asks again after a second look finds no end record";
}

TEST_F(UnzipTest, Win32SpannedSetIsNotExtractedOntoItsOwnVolume) {
    // Disk 2 of a set on a drive treated as removable, with the destination
    // on that same drive.
    ZipLayout layout;
    // Disk numbers in the records count from 0, so 1 is the second disk.
    layout.thisDisk = 1;
    layout.startDisk = 1;
    std::string zip = Write("span.zip", ZipBuild({{"a.txt", "a"}}, layout));
    std::string dest = folder + "\\out";
    UNZIPCMDSTRUCT c = Cmd(UNZIP_EXTRACTFILES, zip);
    // A writable array, since the record takes a plain char pointer; like dest, it must live until
    // the command returns.
    char filespec[] = "*.*";
    c.lpszFilespec = filespec;
    c.lpszDestination = &dest[0];
    c.wUnzipSubOptions = UNZIP_OPT_REMOVABLE;
    EXPECT_EQ(UnzipCommand(&c), UNZIP_ERR_SYNTAX);
    EXPECT_EQ(c.returnCount, 0);
    ASSERT_FALSE(display.shown.empty());
    EXPECT_EQ(display.shown.back().type, UNZIP_SHOW_SAME_VOLUME);
    EXPECT_EQ(display.shown.back().text, "The same disk volume can not be used as both the source and destination");
    // The refusal has to come before any output is created.
    EXPECT_EQ(GetFileAttributesA((dest + "\\a.txt").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(UnzipTest, Win32AnswerThatDoesNotFitShowsTheEnginesBox) {
    UnzipContext *ctx = UnzipContextGet();
    // No command runs here, so the record from which the message code takes the display is put
    // into the context by hand.
    ctx->work = Cmd(UNZIP_MEMBERCOUNT, "x.zip");
    display.answer = [](const ShownMessage &) { return 6; };  // Yes to an OK/Cancel prompt
    {
        // The presser must exist before the call, which blocks this thread until the box is
        // closed.
        ButtonPresser press("Tarnix UnZIP Request:", IDOK);
        EXPECT_EQ(UnzipShowMessage(ctx, UNZIP_SHOW_DISK_OF, UNZIP_MB_OKCANCEL, 1, 2, nullptr), IDOK);
    }
    // The display was asked once, and its unusable answer led to the box, not to a second
    // question.
    ASSERT_EQ(display.shown.size(), 1u);
    // Without a display the overwrite question opens the confirmation dialog.
    ctx->work.lpMessageDisplay = nullptr;
    {
        // 1004 and 1005 are the dialog's button ids for yes to all and rename; the engine turns
        // them into its own answer values.
        ButtonPresser press("Tarnix UnZIP Warning", 1004);
        EXPECT_EQ(UnzipShowMessage(ctx, UNZIP_SHOW_CONFIRM, UNZIP_MB_CONFIRM, 0, 0, "C:\\a.txt exists"),
                  UNZIP_ANSWER_YESTOALL);
    }
    {
        ButtonPresser press("Tarnix UnZIP Warning", 1005);
        EXPECT_EQ(UnzipShowMessage(ctx, UNZIP_SHOW_CONFIRM, UNZIP_MB_CONFIRM, 0, 0, "C:\\a.txt exists"),
                  UNZIP_ANSWER_RENAME);
    }
}

TEST_F(UnzipTest, Win32LogsAreWrittenInTheWindowsFolder) {
    std::string diag = windowsFile("\\TARNIX.LOG"), activity = windowsFile("\\TUNZLOG.TXT");
    // Old logs must go first: the header is looked for at position 0, where text from an earlier
    // run would match as well.
    DeleteFileA(diag.c_str());
    DeleteFileA(activity.c_str());
    std::string zip = Write("a.zip", ZipBuild({{"a.txt", "a"}}));
    UNZIPCMDSTRUCT c = Cmd(UNZIP_MEMBERCOUNT, zip);
    c.dwDiagnostic = 1;
    c.wUnzipSubOptions = UNZIP_OPT_ACTIVITYLOG;
    ASSERT_EQ(UnzipCommand(&c), 0);
    // Function 0 is unknown and fails with 47. With quietFlag set, the error text must still reach
    // both logs.
    c.Function = 0;
    c.quietFlag = 1;
    ASSERT_EQ(UnzipCommand(&c), 47);
    UnzipContext *ctx = UnzipContextGet();
    // Start writes the dated header, and the activity line must follow it directly, as the last
    // check on this file shows.
    UnzipLogSessionStart(ctx);
    UnzipLogActivity(ctx, "C:\\out\\a.txt [Extracted]");
    UnzipLogSessionEnd(ctx);

    std::string d = ZipReadFile(diag);
    // rfind with position 0 tests whether the text starts with the header.
    EXPECT_EQ(d.rfind("\r\n--- Tarnix UnZIP Diagnostic Log - Version: 4.00.04 - ", 0), 0u) << d;
    for (const char *part : {"Function: 1 \r\n", "Function: 0 \r\n", "quietFlag: 1 \r\n", "wUnzipSubOptions: 0x100 \r\n",
                             "Tarnix UnZIP Response: 0 success \r\nreturnCount: 1\r\n",
                             "\r\nTarnix UnZIP Error: Command syntax error (Unknown function requested)\n\r\n",
                             "Tarnix UnZIP Response: 47 Command syntax error \r\n"})
        EXPECT_NE(d.find(part), std::string::npos) << part;
    std::string a = ZipReadFile(activity);
    EXPECT_NE(a.find("Tarnix UnZIP Error: Command syntax error (Unknown function requested)\n\r\n"), std::string::npos) << a;
    EXPECT_NE(a.find("--- Tarnix UnZIP Log - Version: 4.00.04 - "), std::string::npos) << a;
    EXPECT_NE(a.find(" ---\r\nC:\\out\\a.txt [Extracted]\r\n"), std::string::npos) << a;
    DeleteFileA(diag.c_str());
    DeleteFileA(activity.c_str());
}

TEST_F(UnzipTest, Win32EachThreadHasItsOwnContext) {
    std::string zip = Write("a.zip", ZipBuild({{"a.txt", "a"}, {"b.txt", "b"}}));
    int otherThread = -1;
    // While this thread is busy in its display, another thread's command runs.
    display.answer = [&](const ShownMessage &) {
        // This runs inside the engine's call on the first thread. The new thread issues its
        // command without an explicit attach and detaches itself before it ends.
        std::thread t([&] {
            UNZIPCMDSTRUCT c;
            PkgUnzipCmdInit(&c);
            c.Function = UNZIP_MEMBERCOUNT;
            std::string p = zip;
            c.lpszZIPFile = &p[0];
            otherThread = UnzipCommand(&c) == 0 ? c.returnCount : -1;
            UnzipThreadDetach();
        });
        // Joining here makes the inner command finish while the outer one is still waiting for its
        // answer.
        t.join();
        return 1;
    };
    // Function 12 is unknown, which is enough to make the engine show a message and so call the
    // lambda.
    UNZIPCMDSTRUCT c = Cmd(12, zip);
    EXPECT_EQ(UnzipCommand(&c), 47);
    EXPECT_EQ(otherThread, 2);
}

TEST_F(UnzipTest, Win32ProgressPumpsMessagesUnlessTold) {
    UnzipContext *ctx = UnzipContextGet();
    ctx->work = Cmd(UNZIP_EXTRACTFILES, "x.zip");
    ctx->io.itemSize = 100;
    const UINT kMsg = WM_APP + 7;
    MSG m;
    // Windows gives a thread its queue at the first such call; before that PostThreadMessage would
    // fail.
    PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE);  // makes the thread's queue
    ctx->subOptions = UNZIP_OPT_NOPUMP;
    ASSERT_TRUE(PostThreadMessageA(GetCurrentThreadId(), kMsg, 0, 0));
    UnzipProgressMajor(ctx, 10);
    // PM_NOREMOVE leaves the message in the queue, so the second half can see whether the pump
    // takes it away.
    EXPECT_TRUE(PeekMessageA(&m, nullptr, kMsg, kMsg, PM_NOREMOVE));
    ctx->subOptions = 0;
    UnzipProgressMajor(ctx, 20);
    EXPECT_FALSE(PeekMessageA(&m, nullptr, kMsg, kMsg, PM_NOREMOVE));
}

TEST_F(UnzipTest, Win32NoProgressProgramMeansNoProgressWindow) {
    UnzipContext *ctx = UnzipContextGet();
    UnzipStartProgressProgram(ctx, 1);
    EXPECT_EQ(ctx->msg.progressInUse, 0);
    EXPECT_EQ(ctx->msg.progressWindow, nullptr);
    // Stopping must also work when nothing was started.
    UnzipStopProgressProgram(ctx);
}

}  // namespace
