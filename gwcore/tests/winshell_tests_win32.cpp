// The Windows shell under a real window: its creation and the device
// dialog driven from a second thread, message boxes, key and drop
// messages, DirectInput keys, the frame clock on the system clock and the
// window's destruction. The engine runs on the memory driver.
#include <windows.h>
#include <shlobj.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "gwtest.h"
#include "gwwin32.h"
#include "rwdrvmem.h"
#include "rwdrvmemrec.h"

namespace {

struct ShownBox {
    std::string text;
    std::string caption;
};

// Watches the main thread's dialogs from a thread of its own: dialog 104
// (the window with the mode list) is handed to `onDialog`, which must end
// it; every other dialog is a message box, which is recorded and closed.
class DialogDriver {
public:
    explicit DialogDriver(std::function<void(HWND)> onDialog = PressOk)
        : onDialog_(std::move(onDialog)), mainThread_(GetCurrentThreadId()) {
        thread_ = CreateThread(nullptr, 0, Run, this, 0, nullptr);
    }
    ~DialogDriver() {
        stop_ = true;
        WaitForSingleObject(thread_, INFINITE);
        CloseHandle(thread_);
    }
    DialogDriver(const DialogDriver &) = delete;
    DialogDriver &operator=(const DialogDriver &) = delete;

    static void PressOk(HWND dialog) {
        PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)GetDlgItem(dialog, IDOK));
    }
    std::vector<ShownBox> Boxes() {
        Sleep(50);
        return boxes_;
    }
    int Dialogs() const { return dialogs_; }

private:
    static DWORD WINAPI Run(void *self) {
        DialogDriver *driver = (DialogDriver *)self;
        while (!driver->stop_) {
            EnumThreadWindows(driver->mainThread_, Visit, (LPARAM)driver);
            Sleep(20);
        }
        return 0;
    }
    static BOOL CALLBACK Visit(HWND window, LPARAM self) {
        DialogDriver *driver = (DialogDriver *)self;
        char className[64] = {};
        GetClassNameA(window, className, sizeof className);
        if (std::strcmp(className, "#32770") != 0 || !IsWindowVisible(window)) return TRUE;
        if (window == driver->handled_) return TRUE;
        driver->handled_ = window;
        if (GetDlgItem(window, rsVIDEOMODELIST) != nullptr) {
            driver->dialogs_++;
            driver->onDialog_(window);
            return TRUE;
        }
        char text[512] = {}, caption[128] = {};
        GetDlgItemTextA(window, 0xFFFF, text, sizeof text);
        GetWindowTextA(window, caption, sizeof caption);
        driver->boxes_.push_back({text, caption});
        PostMessageA(window, WM_COMMAND, IDOK, 0);
        return TRUE;
    }

    std::function<void(HWND)> onDialog_;
    DWORD mainThread_;
    HANDLE thread_;
    std::atomic<bool> stop_{false};
    std::atomic<int> dialogs_{0};
    HWND handled_ = nullptr;
    std::vector<ShownBox> boxes_;
};

// The shell's window: this thread's window of the shell's class. Every
// program of the shell makes one of the same class and title, and test
// programs side by side share a desktop: a search of the desktop may find
// another program's.
BOOL CALLBACK FindShellWindow(HWND window, LPARAM found) {
    char className[64] = {};
    GetClassNameA(window, className, sizeof className);
    if (std::strcmp(className, rsWINDOWCLASS) != 0) return TRUE;
    *(HWND *)found = window;
    return FALSE;
}

HWND mainWindow() {
    HWND found = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindShellWindow, (LPARAM)&found);
    return found;
}

// Runs a program of the display's own system (not a Windows one) and waits
// for it.
void runOnDisplay(const std::string &commandLine) {
    std::string command = "start.exe /wait /unix " + commandLine;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                       &startup, &process)) {
        WaitForSingleObject(process.hProcess, 10000);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
}


// The shell started with RsInitInstance and torn down again after the test.
class ShellTest : public ::testing::Test {
protected:
    void Start(DialogDriver &driver, RwChar *commandLine = nullptr) {
        (void)driver;
        RsInitInstance(GetModuleHandleA(nullptr), nullptr, commandLine, SW_SHOW);
    }
    void TearDown() override {
        if (mainWindow() != nullptr) RsWindowDestroy();
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        }
        if (GWMainCamera != nullptr) RsEventHandler(rsRWTERMINATE, nullptr);
        _rsEngineTakeDown();
        UnregisterClassA(rsWINDOWCLASS, GetModuleHandleA(nullptr));
        _gwUSRIReset();
        RsGlobalInit();
        RsInputDeviceAttach(0, nullptr);
        RsGlobal.keyboard.used = 0;
        _rwMemDriverSetVideoModes(nullptr, 0);
    }
    static void Offer(std::vector<RwVideoMode> modes) {
        ASSERT_TRUE(_rwMemDriverSetVideoModes(modes.data(), (RwInt32)modes.size()));
    }
};

TEST_F(ShellTest, InitInstanceCreatesTheWindowAndStartsInput) {
    // KZ_SCREENSHOTS names a folder of the display's system that takes a
    // picture of the screen while the dialog shows.
    DialogDriver driver([](HWND dialog) {
        if (const char *folder = std::getenv("KZ_SCREENSHOTS")) {
            Sleep(300);
            runOnDisplay(std::string("/usr/bin/import -window root ") + folder + "/dialog104.png");
        }
        DialogDriver::PressOk(dialog);
    });
    Start(driver);
    HWND window = mainWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window, (HWND)PSGLOBAL(window));
    RECT client;
    GetClientRect(window, &client);
    EXPECT_EQ(client.right - client.left, 640);
    EXPECT_EQ(client.bottom - client.top, 480);
    EXPECT_EQ(driver.Dialogs(), 1);
    EXPECT_TRUE(driver.Boxes().empty()) << driver.Boxes()[0].text;
    EXPECT_TRUE(GWUSRI.initialised);
    EXPECT_NE(GWMainCamera, nullptr);
    EXPECT_EQ(PSGLOBAL(fullScreen), 0);
    EXPECT_TRUE(IsWindowVisible(window));
}

TEST_F(ShellTest, ASecondInstanceShowsTheBoxAndCreatesNothing) {
    DialogDriver driver;
    RsInitInstance(GetModuleHandleA(nullptr), (void *)GetModuleHandleA(nullptr), nullptr, SW_SHOW);
    std::vector<ShownBox> boxes = driver.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "A Vorthane(tm) Application is already running...");
    EXPECT_EQ(boxes[0].caption, "Vorthanef(tm) Application Error");
    EXPECT_EQ(mainWindow(), nullptr);
    EXPECT_EQ(driver.Dialogs(), 0);
    EXPECT_EQ(RsGlobal.width, 0);
}

std::vector<std::string> listTexts(HWND dialog) {
    HWND combo = GetDlgItem(dialog, rsVIDEOMODELIST);
    std::vector<std::string> texts;
    LRESULT count = SendMessageA(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; i++) {
        char text[128] = {};
        SendMessageA(combo, CB_GETLBTEXT, (WPARAM)i, (LPARAM)text);
        texts.push_back(text);
    }
    return texts;
}

TEST_F(ShellTest, TheDialogListsTheModesAndAFullScreenChoiceTakesItsSize) {
    Offer({{640, 480, 32, 0}, {800, 600, 32, 0}, {640, 480, 32, 1}, {800, 600, 32, 1},
           {1152, 864, 32, 1}});
    std::vector<std::string> texts;
    LRESULT preselected = -1;
    bool stayedOpen = false;
    DialogDriver driver([&](HWND dialog) {
        texts = listTexts(dialog);
        HWND combo = GetDlgItem(dialog, rsVIDEOMODELIST);
        preselected = SendMessageA(combo, CB_GETCURSEL, 0, 0);
        // Neither Escape nor the close box ends it.
        PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
        PostMessageA(combo, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
        Sleep(300);
        stayedOpen = IsWindow(dialog) && IsWindowVisible(dialog);
        SendMessageA(combo, CB_SETCURSEL, 3, 0);
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(rsVIDEOMODELIST, CBN_SELCHANGE), (LPARAM)combo);
        DialogDriver::PressOk(dialog);
    });
    Start(driver);
    // The windowed 800 x 600 mode opens the 640 x 480 window, and says so.
    EXPECT_EQ(texts, (std::vector<std::string>{"640 x 480 x 32 (Window)", "640 x 480 x 32 (Window)",
                                               "640 x 480 x 32 (Fullscreen)",
                                               "800 x 600 x 32 (Fullscreen)"}));
    EXPECT_EQ(preselected, 2);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(RsGlobal.width, 800);
    EXPECT_EQ(RsGlobal.height, 600);
    EXPECT_EQ(PSGLOBAL(fullScreen), 1);
    EXPECT_EQ(RwEngineGetCurrentVideoMode(), 3);
    LONG style = GetWindowLongA(mainWindow(), GWL_STYLE);
    EXPECT_NE(style & WS_POPUP, 0);
    EXPECT_EQ(style & WS_CAPTION, 0);
    const RwV2d *view = RwCameraGetViewWindow(GWMainCamera);
    EXPECT_FLOAT_EQ(view->x, 0.7f);
    EXPECT_FLOAT_EQ(view->y, 0.525f);
}

TEST_F(ShellTest, WithOnlyWindowedModesTheFirstEntryIsPreselected) {
    Offer({{640, 480, 32, 0}, {640, 480, 16, 0}});
    LRESULT preselected = -1;
    DialogDriver driver([&](HWND dialog) {
        preselected = SendMessageA(GetDlgItem(dialog, rsVIDEOMODELIST), CB_GETCURSEL, 0, 0);
        DialogDriver::PressOk(dialog);
    });
    Start(driver);
    EXPECT_EQ(preselected, 0);
    EXPECT_EQ(RwEngineGetCurrentVideoMode(), 0);
    EXPECT_EQ(PSGLOBAL(fullScreen), 0);
}

TEST_F(ShellTest, ReturnInTheDialogPassesIt) {
    std::atomic<bool> passed{false}, judged{false};
    DialogDriver driver([&](HWND dialog) {
        // The key goes to the control that holds the dialog's focus, through
        // the dialog's own message loop, as a typed key would. Typing it on
        // the display instead depends on which window the X server gives the
        // focus to, and there is no window manager to settle that.
        GUITHREADINFO info = {};
        info.cbSize = sizeof info;
        HWND target = dialog;
        if (GetGUIThreadInfo(GetWindowThreadProcessId(dialog, nullptr), &info) && info.hwndFocus != nullptr)
            target = info.hwndFocus;
        PostMessageA(target, WM_KEYDOWN, VK_RETURN, 0x001C0001);
        PostMessageA(target, WM_KEYUP, VK_RETURN, 0xC01C0001);
        for (int wait = 0; wait < 250 && IsWindow(dialog); wait++) Sleep(20);
        passed = !IsWindow(dialog);
        // Not passed: end it so that the test fails instead of hanging.
        if (!passed) DialogDriver::PressOk(dialog);
        judged = true;
    });
    Start(driver);
    // The dialog closes before the driver's thread has looked: wait for its
    // verdict.
    for (int wait = 0; wait < 1000 && !judged; wait++) Sleep(20);
    EXPECT_TRUE(judged);
    EXPECT_TRUE(passed);
    EXPECT_NE(GWMainCamera, nullptr);
}

// ---- Messages of the running window ----------------------------------------------

std::vector<RsKeyStatus> keysSeen;
std::vector<RsEvent> keyEvents;
RsEventStatus keepKey(RsEvent event, void *param) {
    keyEvents.push_back(event);
    keysSeen.push_back(*(RsKeyStatus *)param);
    return rsEVENTPROCESSED;
}

void pump(int turns) {
    for (int i = 0; i < turns; i++) RsFramePump();
}

TEST_F(ShellTest, KeyMessagesDropRepeatsAndMarkExtendedKeys) {
    DialogDriver driver;
    Start(driver);
    keysSeen.clear();
    keyEvents.clear();
    RsInputDeviceAttach(0, keepKey);
    HWND window = mainWindow();
    PostMessageA(window, WM_KEYDOWN, VK_RETURN, 0x001C0001);
    PostMessageA(window, WM_KEYDOWN, VK_RETURN, 0x401C0001);  // auto-repeat
    PostMessageA(window, WM_KEYUP, VK_RETURN, (LPARAM)0xC01C0001u);
    PostMessageA(window, WM_KEYDOWN, VK_UP, 0x01480001);     // extended
    pump(3);
    ASSERT_EQ(keysSeen.size(), 3u);
    EXPECT_EQ(keyEvents, (std::vector<RsEvent>{rsKEYDOWN, rsKEYUP, rsKEYDOWN}));
    EXPECT_EQ(keysSeen[0].scanCode, 0x1C);
    EXPECT_EQ(keysSeen[0].keyCode, 0xAB);
    EXPECT_EQ(keysSeen[2].scanCode, 0xC8);
    EXPECT_EQ(keysSeen[2].keyCode, 0x93);
}

TEST_F(ShellTest, DroppedFilesArriveLastFirst) {
    DialogDriver driver;
    Start(driver);
    const char names[] = "C:\\first.dff\0C:\\second.dff\0";
    HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + sizeof names);
    DROPFILES *drop = (DROPFILES *)GlobalLock(memory);
    drop->pFiles = sizeof(DROPFILES);
    std::memcpy(drop + 1, names, sizeof names);
    GlobalUnlock(memory);
    gwtest::EventLog log;
    PostMessageA(mainWindow(), WM_DROPFILES, (WPARAM)memory, 0);
    pump(2);
    std::vector<std::string> files;
    for (const gwtest::SeenEvent &seen : log.Events()) {
        if (seen.event == rsFILEARGUMENT) {
            files.push_back(seen.text);
            EXPECT_EQ(seen.answer, rsEVENTNOTPROCESSED);
        }
    }
    EXPECT_EQ(files, (std::vector<std::string>{"C:\\second.dff", "C:\\first.dff"}));
}

std::vector<std::vector<RwUInt8>> statesSeen, shellEdgesSeen;
void GWCDECL shellKeepArrays(RwUInt8 *state, RwUInt8 *edge) {
    statesSeen.emplace_back(state, state + 256);
    shellEdgesSeen.emplace_back(edge, edge + 256);
}

void sendReturn(bool down) {
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = VK_RETURN;
    input.ki.wScan = 0x1C;
    input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
    SendInput(1, &input, sizeof input);
}

// Turns the pump until `seen` holds or a minute has gone by: what the
// display delivers comes whenever a loaded machine gets to it.
template <typename Seen>
bool pumpUntil(Seen seen) {
    const DWORD began = GetTickCount();
    while (!seen()) {
        if (GetTickCount() - began > 60000) return false;
        RsFramePump();
    }
    return true;
}

TEST_F(ShellTest, DirectInputKeysReachTheCallback) {
    DialogDriver driver;
    Start(driver);
    HWND window = mainWindow();
    SetForegroundWindow(window);
    SetFocus(window);
    ASSERT_TRUE(pumpUntil([&] { return GetForegroundWindow() == window; })) << "the window never came to the front";
    GWUSRISetCallback(shellKeepArrays);
    pump(20);
    statesSeen.clear();
    shellEdgesSeen.clear();
    // The key goes down; two more turns see it held; it comes up.
    sendReturn(true);
    ASSERT_TRUE(pumpUntil([] { return !statesSeen.empty() && statesSeen.back()[44] == 0x80; }))
        << "Return never came down";
    const size_t down = statesSeen.size() - 1;
    pump(2);
    sendReturn(false);
    ASSERT_TRUE(pumpUntil([] { return statesSeen.back()[44] == 0; })) << "Return never came up";
    const size_t up = statesSeen.size() - 1;
    ASSERT_EQ(shellEdgesSeen.size(), statesSeen.size());
    ASSERT_GE(up, down + 3);
    for (size_t i = 0; i < statesSeen.size(); i++) {
        // Up before the press, down from its turn, up again on the release's.
        const RwUInt8 edge = i == down ? 1 : i == up ? 2 : 0;
        const RwUInt8 state = i >= down && i < up ? 0x80 : 0;
        EXPECT_EQ(shellEdgesSeen[i][44], edge) << "turn " << i << " of " << down << " to " << up;
        EXPECT_EQ(statesSeen[i][44], state) << "turn " << i << " of " << down << " to " << up;
        for (int key = 113; key <= 124; key++) EXPECT_EQ(statesSeen[i][key], 0);
    }
    GWUSRISetCallback(nullptr);
}

TEST_F(ShellTest, PumpTurnsLastNineMillisecondsAndIdleTurnsRender) {
    DialogDriver driver;
    Start(driver);
    // The turns are idle: the window's timer is stopped and nothing waits.
    // With the timer running, a loaded machine whose every turn outlasts
    // its 16 ms finds a tick in each turn and draws none (the next test
    // shows both kinds of turn one by one).
    KillTimer(mainWindow(), 0);
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    RwInt32 shown = _rwMemDriverGetCameraLog().framesShown;
    RsFramePump();
    // From the stamp of one frame to the stamp of the hundredth after it,
    // on the system clock the limiter reads.
    RwUInt32 start = GWUSRI.currentStamp;
    for (int turn = 0; turn < 100; turn++) {
        RsFramePump();
        EXPECT_GE(GWTimeGetFrameMs(), 9u);
    }
    EXPECT_GE(GWUSRI.currentStamp - start, 900u);
    EXPECT_GE(RsTimer() - start, 900u);
    EXPECT_GT(_rwMemDriverGetCameraLog().framesShown, shown);
    EXPECT_EQ(GWHeadlessTimerPeriod(), 0u);  // the headless platform is not in use
}

TEST_F(ShellTest, OnlyATurnThatFindsNoMessageDraws) {
    // The window's timer 0 ticks every 16 ms and keeps the queue from
    // staying empty: a turn that finds a tick, or any other message,
    // draws nothing.
    DialogDriver driver;
    Start(driver);
    HWND window = mainWindow();
    struct Case {
        const char *what;
        bool timer;   // timer 0 runs, and its period passes before the turn
        bool posted;  // a message of the program's own is waiting
        int frames;
    };
    const Case cases[] = {
        {"no message", false, false, 1},
        {"a tick alone", true, false, 0},
        {"a message of its own", false, true, 0},
        {"a tick and a message of its own", true, true, 0},
    };
    for (const Case &c : cases) {
        if (c.timer) {
            SetTimer(window, 0, 16, nullptr);
        } else {
            KillTimer(window, 0);
        }
        // Whatever waits from the start or the last case first.
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
        if (c.timer) Sleep(50);
        if (c.posted) PostMessageA(window, WM_USER + 7, 0, 0);
        const RwInt32 shown = _rwMemDriverGetCameraLog().framesShown;
        RsFramePump();
        EXPECT_EQ(_rwMemDriverGetCameraLog().framesShown - shown, c.frames) << c.what;
    }
}

TEST_F(ShellTest, TheErrorLogIsWrittenInTheCurrentFolder) {
    gwtest::TempFolder folder;
    GWErrorLog("sound %d", 3);
    EXPECT_EQ(folder.Read("ERRORLOG.LOG"), "sound 3\r\n");
}

TEST_F(ShellTest, DestroyingTheWindowSetsQuitAndPostsTheQuitMessage) {
    DialogDriver driver;
    Start(driver);
    pump(2);
    EXPECT_EQ(RsGlobal.quit, 0);
    RsWindowDestroy();
    EXPECT_EQ(RsGlobal.quit, 1);
    EXPECT_FALSE(GWUSRI.enabled);
    MSG message;
    bool quitPosted = false;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) quitPosted = true;
    }
    EXPECT_TRUE(quitPosted);
    EXPECT_EQ(RsFramePump(), 0);
}

}  // namespace
