// The wizard sheet with a made-up host: the pages a script enables, the
// buttons each offers, the licence page's texts, the folder page, the
// install on the progress page, Finish, Cancel and the module-folder flag.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "setup_wizard.h"
#include "setup_wizard_win32.h"

namespace {

// Runs the real property sheet inside the test process against a host made of plain functions.
// Wizard fills a Fake with settings and strings, start() opens the modeless sheet, and press()
// posts a button and pumps messages until its effects have settled. The host functions reach the
// current Fake through gFake and append a line to its calls list, so comparing that list checks
// both what happened and in which order. Tests change the Fake before start() when the value
// shapes the pages, and later only for values read at the time of use, such as the answer to a
// question.
const int kBack = 0x3023, kNext = 0x3024, kFinish = 0x3025;

// Everything a test can set up or look at afterwards. The defaults describe an install that
// succeeds and a user who answers Yes.
struct Fake {
    SetupSettings settings;
    SetupStrings strings;
    std::string folder = "C:\\Program Files\\Gandrovia\\Kelzamar";
    bool cancel = false;
    std::vector<std::string> calls;
    int installResult = 1;
    int answer = IDYES;
    bool restart = false;
    bool launch = false;
    bool holdInstall = false;  // Cancel is pressed during the install
    HWND background = nullptr;
};

// The host's functions take no context argument, so they find their state here. Wizard sets it
// first and clears it last, hence only one Wizard may live at a time.
Fake *gFake;

// A null for every page but the first makes the licence page fall back on its heading and body
// strings, which a test reads back.
const char *pageText(int page) {
    return page == 0 ? "Welcome to the test" : nullptr;
}
void streamIn(HWND edit, const char *text, bool) {
    SetWindowTextA(edit, text);
}
void sheetCreated(HWND) {
    gFake->calls.push_back("sheet");
}
// The sheet is modeless, and button presses, the start of the install and the placing of the focus
// are all posted messages. Nothing moves on unless the test dispatches them here.
void pump(DWORD ms) {
    const DWORD until = GetTickCount() + ms;
    MSG msg;
    do {
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        Sleep(5);
    } while (GetTickCount() < until);
}
int install(HWND bar, HWND status) {
    // The progress page's outputs, and no way back or on while it runs.
    HWND sheet = GetParent(GetParent(bar));
    // The buttons are switched off before the message that starts the install is posted, so they
    // must be off here already. A failed check changes the logged word and with it breaks the
    // tests' comparison.
    const bool buttonsOff = !IsWindowEnabled(GetDlgItem(sheet, kBack)) && !IsWindowEnabled(GetDlgItem(sheet, kNext)) &&
                            !IsWindowEnabled(GetDlgItem(sheet, kFinish));
    gFake->calls.push_back(std::string("install") + (bar != nullptr && status != nullptr ? "" : " without outputs") +
                           (buttonsOff ? "" : " with buttons on"));
    if (gFake->holdInstall) {
        // The user presses Cancel while the install runs; it goes on until
        // it sees the cancel flag.
        PropSheet_PressButton(sheet, PSBTN_CANCEL);
        // The press above is only posted, so pump has to run inside the install for the sheet to
        // ask its question and set the flag. The limit of 60 seconds turns a lost Cancel into a
        // logged failure instead of a hang.
        const DWORD until = GetTickCount() + 60000;
        while (!gFake->cancel && GetTickCount() < until) pump(20);
        gFake->calls.push_back(gFake->cancel ? "install stops" : "install was not cancelled");
    }
    // A 0 makes the page press Cancel itself; the cancel flag tells it whether the user stopped
    // the install or the install failed.
    return gFake->cancel ? 0 : gFake->installResult;
}
void postCopy() { gFake->calls.push_back("postCopy"); }
void undoCopy() { gFake->calls.push_back("undo"); }
bool restartRequired() { return gFake->restart; }
// Logs the number and any argument, as in "message 20 C:\\x", and answers every message with the
// same button.
int message(int number, const char *argument) {
    gFake->calls.push_back("message " + std::to_string(number) + (argument != nullptr ? std::string(" ") + argument : ""));
    return gFake->answer;
}
void setLaunch(bool launch) {
    gFake->launch = launch;
    gFake->calls.push_back(launch ? "launch on" : "launch off");
}
void finish(bool byButton) { gFake->calls.push_back(byButton ? "finish" : "finish starting nothing"); }

// Finish sends command 105 rather than posting it, so its entry follows "finish" directly in the
// list.
LRESULT CALLBACK backgroundProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_COMMAND && LOWORD(wp) == 105) gFake->calls.push_back("command 105");
    return DefWindowProcA(w, msg, wp, lp);
}

const char *const kEmpty = "";

std::string gBrowseTitle;
// Stands in for the shell's folder browser. The item list is a real one that the caller frees, and
// the title is copied so that the test can compare it after the call.
PIDLIST_ABSOLUTE WINAPI browseWindows(LPBROWSEINFOA info) {
    gBrowseTitle = info->lpszTitle;
    return ILCreateFromPathA("C:\\windows");
}

// One sheet with its host and background window. The host holds pointers into fake, so a Wizard
// must stay where it was built and not be copied.
struct Wizard {
    Fake fake;
    SetupWizardHost host;
    HWND sheet = nullptr;
    // enabled holds one character for each page, '1' for a page the script turns on: "0001001"
    // gives pages 3 and 6. It must be at least kSetupPageCount characters long.
    explicit Wizard(const char *enabled) {
        gFake = &fake;
        std::memset(&fake.settings, 0, sizeof fake.settings);
        fake.strings = SetupStrings();
        for (int i = 0; i < (int)kSetupPageCount; ++i) {
            fake.settings.pageEnabled[i] = enabled[i] == '1';
            // The sheet looks at the first character of these strings without testing for null, so
            // each one needs at least an empty string.
            fake.strings.pageTitle[i] = fake.strings.pageHeading[i] = fake.strings.pageBody[i] = kEmpty;
        }
        fake.strings.pageTitle[0] = "Welcome title";
        fake.strings.pageHeading[1] = "Licence heading";
        fake.strings.pageBody[1] = "Licence body";
        fake.strings.pageYes = "I agree";
        fake.strings.pageNo = "I refuse";
        fake.strings.folderCaption = "Choose";
        fake.strings.fileList = kEmpty;
        // The values go in by position and must follow the order of the host's members. The false
        // says that there are files to install, without which the progress page would be dropped;
        // the null and 0 mean no picture.
        host = {&fake.settings, &fake.strings, false, &fake.folder, &fake.cancel, pageText, streamIn,
                sheetCreated, install, postCopy, undoCopy, restartRequired, message, setLaunch, finish, nullptr, 0,
                kSetupOsNt};
        WNDCLASSA wc = {};
        wc.lpfnWndProc = backgroundProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "KzWizardBackground";
        // From the second Wizard on this fails because the class is already there. The result is
        // ignored, as the window can be created from the class registered first.
        RegisterClassA(&wc);
        fake.background = CreateWindowExA(0, wc.lpszClassName, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                          wc.hInstance, nullptr);
    }
    ~Wizard() {
        // A sheet that has ended still has its window until somebody destroys it. gFake is cleared
        // only after both windows are gone, since the background's procedure uses it.
        if (sheet != nullptr && IsWindow(sheet)) DestroyWindow(sheet);
        DestroyWindow(fake.background);
        gFake = nullptr;
    }
    void start() {
        sheet = SetupWizardRun(&host, fake.background);
        // A failed ASSERT leaves only start(), not the test that called it; current() therefore
        // copes with a null sheet.
        ASSERT_NE(sheet, nullptr);
        pump(300);
    }
    // A modeless sheet answers null here once it has been finished or cancelled, which is how the
    // tests see that the wizard has ended.
    HWND current() const { return sheet != nullptr ? PropSheet_GetCurrentPageHwnd(sheet) : nullptr; }
    // Gives the script's page number that the page stored at its creation, not its position in the
    // sheet: with "0001001" the first page shown is 3. It is -1 when the sheet has ended.
    int page() const {
        HWND p = current();
        return p != nullptr ? (int)GetWindowLongPtrA(p, DWLP_USER) : -1;
    }
    std::string text(int id) const {
        char buf[128] = "";
        GetDlgItemTextA(sheet, id, buf, sizeof buf);
        return buf;
    }
    // Offered buttons as "B", "N", "F" letters (enabled and shown).
    std::string buttons() const {
        std::string s;
        auto on = [&](int id) {
            HWND b = GetDlgItem(sheet, id);
            return b != nullptr && IsWindowVisible(b) && IsWindowEnabled(b);
        };
        if (on(kBack)) s += 'B';
        if (on(kNext)) s += 'N';
        if (on(kFinish)) s += 'F';
        return s;
    }
    // The press is posted, so the result can be checked only after the pump. An install started by
    // the press runs within that pump.
    void press(int button) {
        PropSheet_PressButton(sheet, button);
        pump(300);
    }
};

TEST(WizardSheet, AllSevenPagesInOrder) {
    Wizard w("1111111");
    w.fake.settings.launchFlag = 1;
    w.fake.settings.pageSetting1148 = 1;
    // The 9 bytes are the eight characters of the label and its closing zero.
    std::memcpy(w.fake.settings.area1152, "Play now", 9);
    w.start();
    EXPECT_EQ(w.page(), 0);
    EXPECT_EQ(w.buttons(), "N");
    EXPECT_EQ(w.fake.calls.front(), "sheet");
    char text[64] = "";
    GetDlgItemTextA(w.current(), 1002, text, sizeof text);
    EXPECT_STREQ(text, "Welcome to the test");
    // The sheet's own captions are kept here because the licence page replaces both; page 2 must
    // show them again.
    const std::string next = w.text(kNext), cancel = w.text(IDCANCEL);

    w.press(PSBTN_NEXT);
    ASSERT_EQ(w.page(), 1);
    EXPECT_EQ(w.buttons(), "BN");
    EXPECT_EQ(w.text(kNext), "I agree");
    EXPECT_EQ(w.text(IDCANCEL), "I refuse");
    GetDlgItemTextA(w.current(), 1255, text, sizeof text);
    EXPECT_STREQ(text, "Licence heading");
    GetDlgItemTextA(w.current(), 1007, text, sizeof text);
    EXPECT_STREQ(text, "Licence body");

    w.press(PSBTN_NEXT);
    ASSERT_EQ(w.page(), 2);
    EXPECT_EQ(w.text(kNext), next);
    EXPECT_EQ(w.text(IDCANCEL), cancel);
    EXPECT_EQ(w.buttons(), "BN");

    w.press(PSBTN_NEXT);
    ASSERT_EQ(w.page(), 3);
    GetDlgItemTextA(w.current(), 1008, text, sizeof text);
    EXPECT_STREQ(text, "C:\\Program Files\\Gandrovia\\Kelzamar");
    // Browse: the chosen folder becomes the install folder and the edit's text.
    SetupBrowseFolderUse(browseWindows);
    // The message is sent, so the browser has returned before the next line puts the real one
    // back.
    SendMessageA(w.current(), WM_COMMAND, MAKEWPARAM(1022, BN_CLICKED), (LPARAM)GetDlgItem(w.current(), 1022));
    SetupBrowseFolderUse(nullptr);
    // The title comes from folderCaption. The paths below are compared without regard to case, as
    // the shell may write the folder's name differently.
    EXPECT_EQ(gBrowseTitle, "Choose");
    EXPECT_EQ(lstrcmpiA(w.fake.folder.c_str(), "C:\\windows"), 0) << w.fake.folder;
    GetDlgItemTextA(w.current(), 1008, text, sizeof text);
    EXPECT_EQ(lstrcmpiA(text, "C:\\windows"), 0) << text;
    SetDlgItemTextA(w.current(), 1008, "C:\\kzwizard");
    CreateDirectoryA("C:\\kzwizard", nullptr);

    // Next from the folder page takes the folder and starts the install,
    // which moves on to page 5 by itself.
    w.press(PSBTN_NEXT);
    EXPECT_EQ(w.fake.folder, "C:\\kzwizard");
    // Next copies a small file into the folder as a probe and must have deleted it again. A
    // leftover would also keep the folder from being removed.
    EXPECT_EQ(GetFileAttributesA("C:\\kzwizard\\qxwiz.tmp"), INVALID_FILE_ATTRIBUTES);
    RemoveDirectoryA("C:\\kzwizard");
    pump(300);
    ASSERT_EQ(w.page(), 5);
    EXPECT_EQ(w.buttons(), "N");

    w.press(PSBTN_NEXT);
    ASSERT_EQ(w.page(), 6);
    // Back is offered here only because page 5 exists; it leads there and not to the install.
    EXPECT_EQ(w.buttons(), "BF");
    HWND box = GetDlgItem(w.current(), 1004);
    EXPECT_TRUE(IsWindowVisible(box));
    EXPECT_EQ(SendMessageA(box, BM_GETCHECK, 0, 0), BST_CHECKED);
    GetWindowTextA(box, text, sizeof text);
    EXPECT_STREQ(text, "Play now");

    w.press(PSBTN_FINISH);
    EXPECT_EQ(w.current(), nullptr);
    EXPECT_TRUE(w.fake.launch);
    // The launch choice must reach the host before finish, and the background hears of the end
    // last. No message appears, as nothing was refused or cancelled.
    const std::vector<std::string> expected = {"sheet", "install", "postCopy", "launch on", "finish", "command 105"};
    EXPECT_EQ(w.fake.calls, expected);
}

TEST(WizardSheet, FolderPageGoesOnOnlyWithAFullPath) {
    // Without the progress page, Next goes straight from the folder page to the finish page and no
    // install is logged.
    Wizard w("0001001");
    w.start();
    ASSERT_EQ(w.page(), 3);
    // Each refusal shows message 13 and keeps the page, the folder and the
    // typed text, which is selected for typing over.
    for (const char *typed : {"Games\\Kelzamar", "", "C:", "\\\\server"}) {
        // The cases are a path without a drive, nothing at all, a drive without its backslash and
        // a server without a share.
        SetDlgItemTextA(w.current(), 1008, typed);
        w.press(PSBTN_NEXT);
        ASSERT_EQ(w.page(), 3) << typed;
        EXPECT_EQ(w.fake.calls.back(), "message 13") << typed;
        EXPECT_EQ(w.fake.folder, "C:\\Program Files\\Gandrovia\\Kelzamar");
        char text[MAX_PATH] = "";
        GetDlgItemTextA(w.current(), 1008, text, sizeof text);
        EXPECT_STREQ(text, typed);
        // The start values differ from a selection that begins at 0, so an unanswered EM_GETSEL
        // cannot pass, not even for the empty text.
        DWORD from = 1, to = 0;
        SendDlgItemMessageA(w.current(), 1008, EM_GETSEL, (WPARAM)&from, (LPARAM)&to);
        EXPECT_EQ(from, 0u);
        EXPECT_EQ(to, (DWORD)strlen(typed));
    }
    // A folder whose deepest file would pass the path limit: message 20
    // with the folder, and nothing made.
    const std::string file = "data\\" + std::string(30, 'b') + ".txt";
    // Each entry is a name, a semicolon and a target, closed by a bar. The settings keep only the
    // pointer, so list has to live on through the presses that follow.
    const std::string list = "a;<InstallFolder>\\a|b;<InstallFolder>\\" + file + "|";
    w.fake.strings.fileList = list.c_str();
    // The prefix has 17 characters and the k's bring the folder to 220. With a backslash and the
    // 39 characters of file that makes 260, one more than MAX_PATH allows beside the closing zero.
    const std::string deep = "C:\\kzwizard-deep\\" + std::string(220 - 17, 'k');
    ASSERT_EQ(deep.size() + 1 + file.size(), 260u);
    // The backslash typed at the end must be gone from the folder named in the message.
    SetDlgItemTextA(w.current(), 1008, (deep + "\\").c_str());
    w.press(PSBTN_NEXT);
    ASSERT_EQ(w.page(), 3);
    EXPECT_EQ(w.fake.calls.back(), "message 20 " + deep);
    EXPECT_EQ(GetFileAttributesA("C:\\kzwizard-deep"), INVALID_FILE_ATTRIBUTES);
    // Typed with slashes and a trailing one: taken, and shown, as Windows
    // writes it.
    SetDlgItemTextA(w.current(), 1008, "C:/kzwizard-full/");
    w.press(PSBTN_NEXT);
    // Next's probe leaves the folder made.
    RemoveDirectoryA("C:\\kzwizard-full");
    EXPECT_EQ(w.page(), 6);
    EXPECT_EQ(w.fake.folder, "C:\\kzwizard-full");
    // Only the four bad paths gave message 13; neither the long folder nor the one with slashes
    // added another.
    EXPECT_EQ(std::count(w.fake.calls.begin(), w.fake.calls.end(), "message 13"), 4);
}

// A BMP file of w x h pixels of one colour (0xRRGGBB): 24 bits, or 8 bits
// whose pixels are entry 1 of a two-colour table.
std::vector<uint8_t> solidBmp(int bits, int w, int h, uint32_t rgb) {
    // Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits take 15 bytes and so a stride
    // of 16. An 8-bit file has a table of two 4-byte colours before its pixels.
    const int stride = ((w * bits / 8) + 3) & ~3, table = bits == 8 ? 2 * 4 : 0;
    std::vector<uint8_t> f(14 + 40 + table + stride * h);
    // Copies byte by byte because the header's fields do not all lie on 4-byte boundaries of the
    // buffer.
    auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&f[at], &v, 4); };
    f[0] = 'B', f[1] = 'M';
    put32(2, (uint32_t)f.size());
    put32(10, 14 + 40 + table);
    put32(14, 40);
    put32(18, (uint32_t)w);
    put32(22, (uint32_t)h);
    f[26] = 1;
    f[28] = (uint8_t)bits;
    if (bits == 8) {
        put32(46, 2);
        // Entry 0 stays black, so green pixels prove that the table was used. In memory 0xRRGGBB
        // lies as blue, green, red, zero, the order a table entry has.
        put32(54 + 4, rgb);
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t *px = &f[14 + 40 + table + y * stride + x * bits / 8];
            if (bits == 8) {
                px[0] = 1;
            } else {
                px[0] = (uint8_t)rgb, px[1] = (uint8_t)(rgb >> 8), px[2] = (uint8_t)(rgb >> 16);
            }
        }
    return f;
}

// What the page draws into its picture control's item, asked as the
// control asks, on a 40 x 60 bitmap filled with kGround first (0xRRGGBB).
const uint32_t kGround = 0x123456;
std::vector<uint32_t> drawnPicture(HWND page) {
    const int w = 40, h = 60;
    BITMAPINFO bi = {};
    // The negative height puts the top row first, so pixel (x, y) is found at y * 40 + x.
    bi.bmiHeader = {sizeof bi.bmiHeader, w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    HDC dc = CreateCompatibleDC(nullptr);
    void *bits = nullptr;
    HBITMAP dib = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, dib);
    std::vector<uint32_t> out(w * h, kGround);
    std::memcpy(bits, out.data(), out.size() * 4);
    DRAWITEMSTRUCT item = {};
    item.CtlType = ODT_STATIC;
    item.CtlID = 65535;
    item.itemAction = ODA_DRAWENTIRE;
    item.hwndItem = GetDlgItem(page, 65535);
    item.hDC = dc;
    item.rcItem = {0, 0, w, h};
    // Calls the page's own handler directly, so the result does not depend on what is on the
    // screen.
    SendMessageA(page, WM_DRAWITEM, 65535, (LPARAM)&item);
    // GDI may still hold drawing calls back; they must be carried out before the bitmap's memory
    // is read.
    GdiFlush();
    std::memcpy(out.data(), bits, out.size() * 4);
    SelectObject(dc, old);
    DeleteObject(dib);
    DeleteDC(dc);
    // The fourth byte carries no colour, so it is cleared before comparing.
    for (uint32_t &p : out) p &= 0xffffff;
    return out;
}

uint32_t systemRgb(int index) {
    const COLORREF c = GetSysColor(index);
    // A COLORREF has red in its lowest byte, while the tests write red highest.
    return (uint32_t)GetRValue(c) << 16 | (uint32_t)GetGValue(c) << 8 | GetBValue(c);
}

TEST(WizardSheet, PagePicturesDrawInTheirControlButOnTheLicencePage) {
    struct Case {
        const char *name;
        int bits;
        // Pixels (x, y) of the 40 x 60 control and what each must show.
        std::vector<std::pair<POINT, uint32_t>> seen;
    };
    const uint32_t red = 0xff0000, green = 0x00ff00, shadow = systemRgb(COLOR_BTNSHADOW),
                   light = systemRgb(COLOR_BTNHIGHLIGHT);
    // The frame is one pixel wide, so the 24-bit picture fills (1, 1) to (38, 58). The 8-bit one
    // is not stretched: its 4 x 4 pixels end at (3, 3) and (4, 4) still shows the ground.
    const Case cases[] = {
        {"24 bits: stretched inside a sunken frame", 24,
         {{{20, 0}, shadow}, {{0, 30}, shadow}, {{39, 30}, light}, {{20, 59}, light}, {{1, 1}, red},
          {{20, 30}, red}, {{38, 58}, red}}},
        {"8 bits: at its own size through its palette", 8,
         {{{0, 0}, green}, {{3, 3}, green}, {{4, 4}, kGround}, {{20, 30}, kGround}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Wizard w("1100000");
        const std::vector<uint8_t> bmp = solidBmp(c.bits, 4, 4, c.bits == 8 ? green : red);
        w.host.picture = bmp.data();
        w.host.pictureSize = bmp.size();
        w.start();
        ASSERT_EQ(w.page(), 0);
        std::vector<uint32_t> px = drawnPicture(w.current());
        for (const auto &[at, rgb] : c.seen) EXPECT_EQ(px[at.y * 40 + at.x], rgb) << at.x << "," << at.y;
        w.press(PSBTN_NEXT);
        ASSERT_EQ(w.page(), 1);
        // The bitmap starts out as kGround, so all 2400 pixels keep it when nothing is drawn.
        px = drawnPicture(w.current());
        EXPECT_EQ(std::count(px.begin(), px.end(), kGround), 40 * 60) << "the licence page draws no picture";
    }
}

TEST(WizardSheet, ProgressPageAloneInstallsAtOnceAndFinishes) {
    // The progress page is both first and last, so the install starts without a press and then
    // presses Finish instead of Next. No launch entry appears, as only the finish page has the
    // box.
    Wizard w("0000100");
    w.start();
    pump(300);
    EXPECT_EQ(w.current(), nullptr);
    const std::vector<std::string> expected = {"sheet", "install", "postCopy", "finish", "command 105"};
    EXPECT_EQ(w.fake.calls, expected);
}

TEST(WizardSheet, CancelAsksOnMiddlePagesOnly) {
    {
        Wizard w("1110001");
        w.start();
        w.press(PSBTN_NEXT);
        // With No the page stays and nothing is undone; the list below therefore has two questions
        // but a single undo.
        w.fake.answer = IDNO;
        w.press(PSBTN_CANCEL);
        EXPECT_EQ(w.page(), 1);
        w.fake.answer = IDYES;
        w.press(PSBTN_CANCEL);
        EXPECT_EQ(w.current(), nullptr);
        const std::vector<std::string> expected = {"sheet", "message 0", "message 0", "undo"};
        EXPECT_EQ(w.fake.calls, expected);
    }
    {
        // Cancel (Escape, the close box) on the finish page ends setup as
        // finished, without the question and without undoing anything, but
        // starts no program, though the launch box is ticked.
        Wizard w("1000001");
        w.fake.settings.launchFlag = 1;
        w.fake.settings.pageSetting1148 = 1;
        w.start();
        w.press(PSBTN_NEXT);
        ASSERT_EQ(w.page(), 6);
        EXPECT_EQ(w.buttons(), "F");
        ASSERT_EQ(IsDlgButtonChecked(w.current(), 1004), BST_CHECKED);
        w.press(PSBTN_CANCEL);
        EXPECT_EQ(w.current(), nullptr);
        const std::vector<std::string> expected = {"sheet", "launch off", "finish starting nothing"};
        EXPECT_EQ(w.fake.calls, expected);
    }
}

TEST(WizardSheet, CancelDuringTheInstallStopsItAndUndoes) {
    // When a restart is needed the files are not undone, so the second list ends at the stopped
    // install.
    const struct {
        bool restart;
        std::vector<std::string> expected;
    } cases[] = {
        {false, {"sheet", "install", "message 0", "install stops", "undo"}},
        {true, {"sheet", "install", "message 0", "install stops"}},
    };
    for (const auto &c : cases) {
        Wizard w("1000110");
        w.fake.holdInstall = true;
        w.fake.restart = c.restart;
        w.start();
        w.press(PSBTN_NEXT);
        // After stopping, the install makes the page press Cancel a second time. That press closes
        // the sheet without asking again, so "message 0" is listed once.
        pump(300);
        EXPECT_EQ(w.current(), nullptr);
        EXPECT_EQ(w.fake.calls, c.expected) << c.restart;
    }
}

TEST(WizardSheet, FailedInstallUndoesWithoutAsking) {
    Wizard w("0000111");
    // The install fails while the cancel flag is still false, which is what leads to undoing
    // without a question.
    w.fake.installResult = 0;
    w.start();
    pump(300);
    EXPECT_EQ(w.current(), nullptr);
    const std::vector<std::string> expected = {"sheet", "install", "undo"};
    EXPECT_EQ(w.fake.calls, expected);
}

TEST(WizardSheet, ModuleFolderFlagOffersFinishOnlyAndInstallsNothing) {
    Wizard w("1111111");
    w.fake.settings.moduleFolder = 1;
    w.start();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(w.buttons(), "F") << w.page();
        // The index is a position in the sheet; it equals the page number only because all seven
        // pages are on. The loop looks at pages 0, 3 and 4 and leaves the sheet on 5, passing the
        // progress page without an install.
        PropSheet_SetCurSel(w.sheet, nullptr, i + 3);
        pump(200);
    }
    EXPECT_EQ(w.page(), 5);
    w.press(PSBTN_FINISH);
    EXPECT_EQ(w.current(), nullptr);
    // With this flag Finish closes the sheet but calls neither the host's finish nor the
    // background.
    EXPECT_EQ(w.fake.calls, std::vector<std::string>{"sheet"});
}

}  // namespace
