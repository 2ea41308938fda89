// The wizard as the setup program runs it: the page texts, the host table
// the pages call back through, and the sheet's message loop.
#include <windows.h>
#include <commctrl.h>
#include <richedit.h>

#include <cstring>
#include <string>

#include "install_wizard_win32.h"
#include "setup_win32.h"
#include "setup_wizard.h"
#include "setup_wizard_win32.h"

namespace {

// SetupPreparePages fills both arrays and pageText reads them. The flag tells a page whose text is
// empty from a page that has none.
std::string gPageText[kSetupPageCount];
bool gPageHasText[kSetupPageCount];

// A template resource of type 300 as text; false when it is missing.
bool templateText(const char *name, std::string *out) {
    HRSRC r = FindResourceA(nullptr, name, MAKEINTRESOURCEA(300));
    HGLOBAL g = r != nullptr ? LoadResource(nullptr, r) : nullptr;
    const char *p = g != nullptr ? static_cast<const char *>(LockResource(g)) : nullptr;
    if (p == nullptr) return false;
    const DWORD size = SizeofResource(nullptr, r);
    // The resource's bytes need not end in a zero, so the search for one stops at the resource's
    // size.
    out->assign(p, strnlen(p, size));
    return true;
}

// NULL for a page number out of range or a page without text. The pointer reaches into gPageText,
// so it holds only until SetupPreparePages runs again.
const char *pageText(int page) {
    return page >= 0 && page < (int)kSetupPageCount && gPageHasText[page] ? gPageText[page].c_str() : nullptr;
}

struct StreamSource {
    const char *at;
    size_t left;
};

// The rich edit control calls this again and again until it is given 0 bytes. With 10 bytes of
// text and 4 wanted each time, it hands out 4, 4, 2 and then 0, moving the cursor in the
// StreamSource as it goes.
DWORD CALLBACK readStream(DWORD_PTR cookie, LPBYTE buffer, LONG wanted, LONG *given) {
    StreamSource *s = reinterpret_cast<StreamSource *>(cookie);
    const size_t n = s->left < (size_t)wanted ? s->left : (size_t)wanted;
    memcpy(buffer, s->at, n);
    s->at += n;
    s->left -= n;
    *given = (LONG)n;
    // Zero means no error; any other value would end the streaming early.
    return 0;
}

void streamIn(HWND edit, const char *text, bool rich) {
    // May live on the stack, since SendMessageA returns only when the control has finished
    // reading.
    StreamSource source{text, strlen(text)};
    EDITSTREAM es{};
    es.dwCookie = reinterpret_cast<DWORD_PTR>(&source);
    es.pfnCallback = readStream;
    SendMessageA(edit, EM_STREAMIN, rich ? SF_RTF : SF_TEXT, reinterpret_cast<LPARAM>(&es));
}

// The sheet's private message: the first gives the sheet the page font,
// later ones put the current page back in its place.
const UINT kPlacePage = WM_APP + 1;
const int kSheetBack = 0x3023, kSheetNext = 0x3024;

HFONT gPageFont, gDialogFont;
WNDPROC gSheetProc;
RECT gPageRect;  // in the sheet's client coordinates
// False until applyPageFont has measured the page. While it is false, sheetProc sends kPlacePage
// to applyPageFont; once true, the same message only moves the current page.
bool gPageRectKnown;

// The product name along the sheet's bottom, from 14 pixels in to the
// Cancel button, once in the highlight colour and once a pixel up and left
// in the shadow colour.
void paintCaptionStrip(HWND sheet) {
    const SetupScript &script = gSetup.script;
    if (script.settings.captionStrip == 0) return;
    HWND cancel = GetDlgItem(sheet, IDCANCEL);
    if (cancel == nullptr) return;
    RECT c;
    GetWindowRect(cancel, &c);
    // A RECT is passed as its two corner points, turned from screen to client coordinates.
    MapWindowPoints(nullptr, sheet, reinterpret_cast<POINT *>(&c), 2);
    RECT at{14, c.top, c.left, c.bottom};
    const char *text = script.strings.product[0] != '\0' ? script.strings.product : "Quilmont";
    HDC dc = GetDC(sheet);
    HGDIOBJ old = SelectObject(dc, gPageFont != nullptr ? gPageFont : gDialogFont);
    SetBkMode(dc, TRANSPARENT);
    const UINT format = DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX;
    SetTextColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
    DrawTextA(dc, text, -1, &at, format);
    // The shadow text goes on second, over the highlight, which stays visible only as an edge
    // below and to the right.
    OffsetRect(&at, -1, -1);
    SetTextColor(dc, GetSysColor(COLOR_BTNSHADOW));
    DrawTextA(dc, text, -1, &at, format);
    // The font belongs to the caller of SetupRunWizard and must not stay selected in the released
    // DC.
    SelectObject(dc, old);
    ReleaseDC(sheet, dc);
}

void applyPageFont(HWND sheet);

LRESULT CALLBACK sheetProc(HWND sheet, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == kPlacePage && !gPageRectKnown) {
        applyPageFont(sheet);
        return 0;
    }
    if (msg == kPlacePage) {
        HWND page = PropSheet_GetCurrentPageHwnd(sheet);
        if (gPageFont != nullptr && gPageRectKnown && page != nullptr)
            MoveWindow(page, gPageRect.left, gPageRect.top, gPageRect.right - gPageRect.left,
                       gPageRect.bottom - gPageRect.top, TRUE);
        return 0;
    }
    // Posted rather than sent, so the sheet's own procedure changes the page first and the new
    // page is the one that gets moved.
    if (msg == WM_COMMAND && (LOWORD(wp) == kSheetBack || LOWORD(wp) == kSheetNext)) PostMessageA(sheet, kPlacePage, 0, 0);
    const LRESULT r = CallWindowProcA(gSheetProc, sheet, msg, wp, lp);
    // Only after the sheet's own painting, which would otherwise cover the strip.
    if (msg == WM_PAINT) paintCaptionStrip(sheet);
    if (msg == PSM_SETCURSEL) PostMessageA(sheet, kPlacePage, 0, 0);
    return r;
}

// With a custom page font: the sheet and every page get it, each page
// selected in turn and the first again, the tab control hidden; the page
// rectangle is remembered with its bottom 2 pixels above the Back button.
void applyPageFont(HWND sheet) {
    if (gPageFont == nullptr) return;
    HWND tab = PropSheet_GetTabControl(sheet);
    if (tab != nullptr) ShowWindow(tab, SW_HIDE);
    SetupApplyFont(sheet, gPageFont);
    const int count = tab != nullptr ? TabCtrl_GetItemCount(tab) : 0;
    // Counting down ends on page 0, so the first page is left selected. A page's window is made
    // only when it is first selected, so each has to be shown once before it can take the font.
    for (int i = count - 1; i >= 0; --i) {
        PropSheet_SetCurSel(sheet, nullptr, i);
        HWND page = PropSheet_GetCurrentPageHwnd(sheet);
        if (page != nullptr) SetupApplyFont(page, gPageFont);
    }
    HWND page = PropSheet_GetCurrentPageHwnd(sheet);
    HWND back = GetDlgItem(sheet, kSheetBack);
    if (page == nullptr || back == nullptr) return;
    GetWindowRect(page, &gPageRect);
    MapWindowPoints(nullptr, sheet, reinterpret_cast<POINT *>(&gPageRect), 2);
    RECT b;
    GetWindowRect(back, &b);
    MapWindowPoints(nullptr, sheet, reinterpret_cast<POINT *>(&b), 2);
    // Left, top and right stay as the sheet placed the page; only the bottom is set anew. With the
    // Back button's top at 300, the page ends at 298.
    gPageRect.bottom = b.top - 2;
    gPageRectKnown = true;
    PostMessageA(sheet, kPlacePage, 0, 0);
}

void sheetCreated(HWND sheet) {
    // The former procedure is kept because sheetProc passes the messages on to it. The subclassing
    // must come before the post below, as only sheetProc knows kPlacePage.
    gSheetProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(sheet, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(sheetProc)));
    // The first page is still being made: the font comes after it.
    PostMessageA(sheet, kPlacePage, 0, 0);
}

int install(HWND bar, HWND status) {
    SetupSettings &s = gSetup.script.settings;
    // Expanded when the install starts, so that it uses the folders as they stand then; the host
    // table holds the address of the install folder.
    gSetup.backupFolder = SetupExpandLeading(s.backupFolder, kSetupColumnFolder, gSetup.folders);
    gSetup.progressBar = bar;
    gSetup.progressText = status;
    const int ok = SetupInstall();
    // The two windows belong to the wizard, so the pointers are kept only while SetupInstall runs.
    gSetup.progressBar = gSetup.progressText = nullptr;
    return ok;
}

bool restartRequired() {
    return gSetup.restartRequired;
}

int message(int number, const char *argument) {
    // Only message 0 gets the product name by default; other numbers pass a NULL argument on as it
    // is.
    if (argument == nullptr && number == 0) argument = gSetup.script.strings.product;
    return SetupMessage(number, argument);
}

void setLaunch(bool launch) {
    gSetup.script.settings.launchFlag = launch ? 1 : 0;
}

void finish(bool byButton) {
    // After the wizard has run, firstStage reads this flag to decide whether SetupFinish is
    // called. A wizard closed before this point leaves it as it was.
    gSetup.installDone = true;
    gSetup.startPrograms = byButton;
    SetupAskRestart();
}

}  // namespace

// Must run before SetupRunWizard, whose pages read these texts. False when a needed template
// resource is missing, and firstStage then installs nothing.
bool SetupPreparePages() {
    const SetupScript &script = gSetup.script;
    const SetupStrings &st = script.strings;
    for (int i = 0; i < (int)kSetupPageCount; ++i) {
        gPageHasText[i] = false;
        gPageText[i].clear();
        if (script.settings.pageEnabled[i] == 0) continue;
        // Index 0 is a valid text; only a negative one means that the script brings none. The
        // script's own text wins over the built-in template.
        if (script.pageTextIndex[i] >= 0) {
            gPageText[i] = script.pageTexts[script.pageTextIndex[i]];
            gPageHasText[i] = true;
            continue;
        }
        std::string templ;
        if (i == (int)kSetupPageWelcome) {
            if (!templateText("RTF", &templ)) return false;
            const char *const texts[6] = {st.product, st.edition, st.publisher, st.fullTitle, st.web, st.notice};
            gPageText[i] = SetupFillRtf(templ.c_str(), texts);
            gPageHasText[i] = true;
        } else if (i == (int)kSetupPageFolder) {
            if (!templateText("GENERAL", &templ)) return false;
            // The page's own heading and body; the sentence around the
            // heading already names what is installed.
            gPageText[i] = SetupFillGeneral(templ.c_str(), st.pageHeading[i], st.pageBody[i]);
            gPageHasText[i] = true;
        }
    }
    return true;
}

// False only when no sheet could be made, upon which firstStage goes on with the silent run. True
// says that the wizard ran, not that anything was installed.
bool SetupRunWizard(HWND background, HFONT pageFont, HFONT dialogFont) {
    gPageFont = pageFont;
    gDialogFont = dialogFont;
    gPageRectKnown = false;
    // Static because SetupWizardRun returns while the sheet is still open, and the table has to
    // outlive that call.
    static SetupWizardHost host;
    host = {&gSetup.script.settings, &gSetup.script.strings, gSetup.script.strings.fileList[0] == '\0',
            &gSetup.folders.install,
            &gSetup.cancel, pageText, streamIn, sheetCreated, install, SetupPostCopy, SetupUndoCopy,
            restartRequired, message, setLaunch, finish, nullptr, 0, gSetup.osKind};
    SetupPagePicture(&host.picture, &host.pictureSize);
    HWND sheet = SetupWizardRun(&host, background);
    if (sheet == nullptr) return false;
    gSetup.sheet = gSetup.owner = sheet;
    // The sheet is modeless, so disabling the window behind it is what makes it behave like a
    // modal one.
    EnableWindow(background, FALSE);
    MSG msg;
    for (;;) {
        // A modeless sheet does not destroy itself: a NULL current page is its sign that it has
        // ended. This is checked before each wait in GetMessageA, which could otherwise block with
        // the sheet already done.
        if (gSetup.sheet != nullptr && PropSheet_GetCurrentPageHwnd(gSetup.sheet) == nullptr) {
            // Enabled before the sheet goes, as Windows would otherwise have to activate some
            // other window in its place.
            if (gSetup.background != nullptr) EnableWindow(gSetup.background, TRUE);
            DestroyWindow(gSetup.sheet);
            gSetup.sheet = nullptr;
            if (gSetup.background != nullptr) DestroyWindow(gSetup.background);
        }
        if (gSetup.sheet == nullptr) break;
        if (GetMessageA(&msg, nullptr, 0, 0) <= 0) break;
        // Handles the sheet's keyboard keys, such as Tab and Enter; a message it has taken must
        // not be dispatched a second time.
        if (PropSheet_IsDialogMessage(gSetup.sheet, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    gSetup.sheet = nullptr;
    gSetup.owner = gSetup.background;
    return true;
}
