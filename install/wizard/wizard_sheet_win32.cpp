// The wizard sheet and the procedure of its pages: page set-up, the
// buttons each page offers, the install on the progress page, and what
// Next, Back, Finish and Cancel do.
#include <windows.h>
#include <commctrl.h>
#include <richedit.h>
#include <shellapi.h>

#include <string.h>

#include "setup_picture_win32.h"
#include "setup_wizard.h"
#include "setup_wizard_win32.h"

namespace {

// The sheet's own Next and Finish buttons.
const int kSheetNext = 0x3024, kSheetFinish = 0x3025;
// Posted to a page that has become the current one: see focusThePage.
const UINT kPlaceFocus = WM_APP + 2;

struct WizardState {
    const SetupWizardHost *host;
    HWND background;
    SetupWizardPages pages;
    bool sheetSetUp, activated;
    bool installing, installFailed, installStarted, cancelledDuringInstall;
    char nextText[64], cancelText[64];
};

WizardState gWizard;

bool moduleFolder() {
    return gWizard.host->settings->moduleFolder == 1;
}

int pageOf(HWND page) {
    return (int)GetWindowLongPtrA(page, DWLP_USER);
}

// Answers a notification: result in DWLP_MSGRESULT.
INT_PTR answer(HWND page, LONG_PTR result) {
    SetWindowLongPtrA(page, DWLP_MSGRESULT, result);
    return TRUE;
}

void centreOnScreen(HWND sheet) {
    RECT r;
    if (!GetWindowRect(sheet, &r)) return;
    const int w = r.right - r.left, h = r.bottom - r.top;
    SetWindowPos(sheet, NULL, (GetSystemMetrics(SM_CXSCREEN) - w) / 2, (GetSystemMetrics(SM_CYSCREEN) - h) / 2, 0,
                 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void applyPageFont(HWND edit) {
    const SetupLogFont &f = gWizard.host->settings->pageFont;
    CHARFORMATA cf = {};
    cf.cbSize = sizeof cf;
    cf.dwMask = CFM_SIZE | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_FACE | CFM_CHARSET;
    HDC dc = GetDC(edit);
    const int dpi = dc != NULL ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
    if (dc != NULL) ReleaseDC(edit, dc);
    const int height = f.height < 0 ? -f.height : f.height;
    // Twentieths of a point.
    cf.yHeight = MulDiv(height, 1440, dpi > 0 ? dpi : 96);
    if (f.weight == 700) cf.dwEffects |= CFE_BOLD;
    if (f.italic) cf.dwEffects |= CFE_ITALIC;
    if (f.underline) cf.dwEffects |= CFE_UNDERLINE;
    cf.bCharSet = f.charSet;
    lstrcpynA(cf.szFaceName, f.faceName, LF_FACESIZE);
    SendMessageA(edit, EM_SETCHARFORMAT, SCF_ALL, (LPARAM)&cf);
}

// The page's text control is for reading only: it hands Return and Tab to
// the sheet, so Return presses the default button wherever the focus is,
// and shows no caret, which would only suggest that the text can be edited.
// Without a caret to move, the arrows and the Page, Home and End keys
// scroll the text itself (the licence text is reached with Tab to read it).
WNDPROC gTextProc;

int scrollOfKey(WPARAM key) {
    switch (key) {
    case VK_UP: return SB_LINEUP;
    case VK_DOWN: return SB_LINEDOWN;
    case VK_PRIOR: return SB_PAGEUP;
    case VK_NEXT: return SB_PAGEDOWN;
    case VK_HOME: return SB_TOP;
    case VK_END: return SB_BOTTOM;
    default: return -1;
    }
}

LRESULT CALLBACK textProc(HWND edit, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_KEYDOWN && scrollOfKey(wp) >= 0) {
        CallWindowProcA(gTextProc, edit, WM_VSCROLL, MAKEWPARAM(scrollOfKey(wp), 0), 0);
        return 0;
    }
    LRESULT r = CallWindowProcA(gTextProc, edit, msg, wp, lp);
    // Nor does Tab select the whole text, which would scroll it to its end.
    if (msg == WM_GETDLGCODE) r &= ~(LRESULT)(DLGC_WANTALLKEYS | DLGC_WANTMESSAGE | DLGC_WANTTAB | DLGC_HASSETSEL);
    // The control makes and shows its caret again as it moves it.
    if (GetFocus() == edit) DestroyCaret();
    return r;
}

void makeReadOnlyText(HWND edit) {
    const WNDPROC old = (WNDPROC)SetWindowLongPtrA(edit, GWLP_WNDPROC, (LONG_PTR)textProc);
    // Every page's text control is of the same class.
    if (old != textProc) gTextProc = old;
}

void setUpPage(HWND page, int index) {
    const SetupWizardHost *h = gWizard.host;
    const SetupSettings &s = *h->settings;
    HWND sheet = GetParent(page);
    if (!gWizard.sheetSetUp) {
        gWizard.sheetSetUp = true;
        centreOnScreen(sheet);
        h->sheetCreated(sheet);
    }
    HWND edit = GetDlgItem(page, 1002);
    const char *text = h->pageText(index);
    if (edit != NULL) {
        if (s.pageColour[index] == 0) SendMessageA(edit, EM_SETBKGNDCOLOR, 0, (LPARAM)GetSysColor(COLOR_BTNFACE));
        if (text != NULL) h->streamIn(edit, text, s.pageRichText[index] != 0);
        if (s.customFont != 0) applyPageFont(edit);
        SendMessageA(edit, EM_HIDESELECTION, TRUE, 0);
        makeReadOnlyText(edit);
    }
    switch (index) {
    case kSetupPageFolder: {
        // A longer folder would be cut short when Next reads it.
        SendDlgItemMessageA(page, 1008, EM_LIMITTEXT, MAX_PATH - 1, 0);
        SetDlgItemTextA(page, 1008, h->installFolder->c_str());
        HICON icon = (HICON)LoadImageA(GetModuleHandleA(NULL), MAKEINTRESOURCEA(134), IMAGE_ICON, 16, 16, 0);
        if (icon != NULL) SendDlgItemMessageA(page, 1022, BM_SETIMAGE, IMAGE_ICON, (LPARAM)icon);
        if (s.folderDialog1008 != 0) SetupDriveList(GetDlgItem(page, 1011));
        break;
    }
    case kSetupPageLicence:
        if (text == NULL) {
            if (h->strings->pageHeading[index][0] != '\0') SetDlgItemTextA(page, 1255, h->strings->pageHeading[index]);
            if (h->strings->pageBody[index][0] != '\0') SetDlgItemTextA(page, 1007, h->strings->pageBody[index]);
        }
        break;
    case kSetupPageFinish: {
        HWND box = GetDlgItem(page, 1004);
        if (s.launchFlag != 0) {
            const std::string label = SetupLaunchBoxText(s);
            if (!label.empty()) SetWindowTextA(box, label.c_str());
            SendMessageA(box, BM_SETCHECK, SetupLaunchBoxChecked(s) ? BST_CHECKED : BST_UNCHECKED, 0);
            ShowWindow(box, SW_SHOW);
        } else {
            ShowWindow(box, SW_HIDE);
        }
        break;
    }
    default: break;
    }
}

void activate(HWND page, int index) {
    const SetupWizardHost *h = gWizard.host;
    HWND sheet = GetParent(page);
    if (!gWizard.activated) {
        gWizard.activated = true;
        GetDlgItemTextA(sheet, kSheetNext, gWizard.nextText, sizeof gWizard.nextText);
        GetDlgItemTextA(sheet, IDCANCEL, gWizard.cancelText, sizeof gWizard.cancelText);
    }
    const bool licence = index == (int)kSetupPageLicence;
    const char *next = licence && h->strings->pageYes[0] != '\0' ? h->strings->pageYes : gWizard.nextText;
    const char *cancel = licence && h->strings->pageNo[0] != '\0' ? h->strings->pageNo : gWizard.cancelText;
    SetDlgItemTextA(sheet, kSheetNext, next);
    SetDlgItemTextA(sheet, IDCANCEL, cancel);
    if (index != (int)kSetupPageProgress || gWizard.installStarted || moduleFolder()) {
        PropSheet_SetWizButtons(sheet, SetupWizardButtons(gWizard.pages, index, h->settings->moduleFolder));
    } else {
        gWizard.installStarted = true;
        const bool last = index == gWizard.pages.last;
        // With every other button off the sheet makes Cancel the default,
        // and a Return typed ahead on the folder page, or pressed while the
        // files are copied, would ask to leave Setup. The disabled button
        // stays the default instead: Return presses nothing, and only Cancel
        // itself, Escape or the close box ask. Both are sent, not posted as
        // the sheet's macro posts the buttons, so that the default is the
        // last word and is in place before any key that waits.
        SendMessageA(sheet, PSM_SETWIZBUTTONS, 0, last ? PSWIZB_DISABLEDFINISH : 0);
        SendMessageA(sheet, DM_SETDEFID, last ? kSheetFinish : kSheetNext, 0);
        PostMessageA(page, WM_USER, 0, 0);
    }
    PostMessageA(page, kPlaceFocus, 0, 0);
}

bool takesFocus(HWND w) {
    return w != NULL && IsWindowVisible(w) && IsWindowEnabled(w);
}

// The focus follows the page: without a focus window Windows hands keys to
// the sheet as system keys, which the dialog manager ignores, and a focus
// left on a sheet button (the progress page leaves Cancel its only enabled
// button) would take Return or Space. The focus goes to the page's first
// control that takes it, else to the sheet's default button when it takes
// the focus and is not Cancel, else to the page, where Return and Space
// press nothing (the progress page's default is its disabled button). The
// licence text is a tab stop only to be reached: the focus starts on the
// button that agrees, also when the dialog manager put it into the text.
void focusThePage(HWND page) {
    HWND sheet = GetParent(page);
    HWND focus = GetFocus();
    if (takesFocus(focus) && IsChild(page, focus) && GetDlgCtrlID(focus) != 1002) return;
    HWND to = GetNextDlgTabItem(page, NULL, FALSE);
    if (!takesFocus(to) || !IsChild(page, to) || (GetWindowLongA(to, GWL_STYLE) & WS_TABSTOP) == 0 ||
        GetDlgCtrlID(to) == 1002) {
        const LRESULT id = SendMessageA(sheet, DM_GETDEFID, 0, 0);
        to = HIWORD(id) == DC_HASDEFID && LOWORD(id) != IDCANCEL ? GetDlgItem(sheet, LOWORD(id)) : NULL;
    }
    if (takesFocus(to)) {
        SendMessageA(sheet, WM_NEXTDLGCTL, (WPARAM)to, TRUE);
    } else {
        SetFocus(page);
    }
}

void runInstall(HWND page) {
    const SetupWizardHost *h = gWizard.host;
    HWND sheet = GetParent(page);
    *h->cancel = false;
    gWizard.installing = true;
    const int ok = h->install(GetDlgItem(page, 1008), GetDlgItem(page, 104));
    gWizard.installing = false;
    if (ok) {
        h->postCopy();
        PropSheet_PressButton(sheet, gWizard.pages.last == (int)kSetupPageProgress ? PSBTN_FINISH : PSBTN_NEXT);
        return;
    }
    if (!*h->cancel) gWizard.installFailed = true;
    PropSheet_PressButton(sheet, PSBTN_CANCEL);
}

// Copies WIN.INI into the chosen folder as "qxwiz.tmp" and deletes the
// copy again, through the shell without any box; the result is not used.
void probeFolder(const std::string &folder) {
    char windows[MAX_PATH];
    const UINT n = GetWindowsDirectoryA(windows, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return;
    std::string from = std::string(windows) + "\\WIN.INI";
    std::string to = folder;
    if (!to.empty() && to.back() != '\\') to += '\\';
    to += "qxwiz.tmp";
    from.push_back('\0');
    to.push_back('\0');
    SHFILEOPSTRUCTA op = {};
    op.wFunc = FO_COPY;
    op.pFrom = from.c_str();
    op.pTo = to.c_str();
    op.fFlags = FOF_NOCONFIRMATION | FOF_NOERRORUI | FOF_SILENT | FOF_NOCONFIRMMKDIR;
    SHFileOperationA(&op);
    SHFILEOPSTRUCTA del = {};
    del.wFunc = FO_DELETE;
    del.pFrom = to.c_str();
    del.fFlags = FOF_NOCONFIRMATION | FOF_NOERRORUI | FOF_SILENT;
    SHFileOperationA(&del);
}

// The folder page's folder, written as Windows reads it and shown so. A
// folder that is not a full path, or whose files would pass the platform's
// path limits, is refused with the script's message before anything is
// made, the page keeping the typed text selected.
bool folderTaken(HWND page, std::string *folder) {
    const SetupWizardHost *h = gWizard.host;
    char typed[MAX_PATH] = "";
    GetDlgItemTextA(page, 1008, typed, sizeof typed);
    *folder = SetupFolderNormal(typed);
    int refusal = -1;
    if (!SetupFolderIsFullPath(folder->c_str())) {
        refusal = kSetupMessageNotFullPath;
    } else if (!SetupFolderHoldsFiles(*folder, h->strings->fileList, h->osKind, nullptr)) {
        refusal = kSetupMessageFolderTooLong;
    }
    if (refusal >= 0) {
        h->message(refusal, refusal == kSetupMessageFolderTooLong ? folder->c_str() : nullptr);
        HWND edit = GetDlgItem(page, 1008);
        SetFocus(edit);
        SendMessageA(edit, EM_SETSEL, 0, -1);
        return false;
    }
    if (*folder != typed) SetDlgItemTextA(page, 1008, folder->c_str());
    return true;
}

void endSheet() {
    EnableWindow(gWizard.background, TRUE);
}

// The end of a finished wizard: the finish page's launch box decides the
// launch, and the install counts as done (with files in use, the restart
// is asked for). Leaving the finish page by Escape or its close box starts
// nothing, whatever the box shows: only Finish does.
void finishSetup(HWND page, int index, bool byButton) {
    const SetupWizardHost *h = gWizard.host;
    if (index == (int)kSetupPageFinish) h->setLaunch(byButton && IsDlgButtonChecked(page, 1004) == BST_CHECKED);
    h->finish(byButton);
    endSheet();
}

INT_PTR notify(HWND page, const NMHDR *n) {
    const SetupWizardHost *h = gWizard.host;
    const int index = pageOf(page);
    const bool progressBusy = index == (int)kSetupPageProgress && gWizard.installing;
    switch (n->code) {
    case PSN_SETACTIVE:
        activate(page, index);
        return answer(page, 0);
    case PSN_WIZNEXT:
        if (progressBusy) return answer(page, -1);
        if (index == (int)kSetupPageFolder) {
            std::string folder;
            if (!folderTaken(page, &folder)) return answer(page, -1);
            *h->installFolder = folder;
            if (!moduleFolder()) probeFolder(folder);
        }
        return answer(page, 0);
    case PSN_WIZBACK:
        return answer(page, progressBusy ? -1 : 0);
    case PSN_WIZFINISH:
        if (moduleFolder()) return answer(page, FALSE);
        if (progressBusy) return answer(page, TRUE);
        finishSetup(page, index, true);
        SendMessageA(gWizard.background, WM_COMMAND, 105, 0);
        return answer(page, FALSE);
    case PSN_QUERYCANCEL:
        if (moduleFolder()) return answer(page, FALSE);
        if (gWizard.cancelledDuringInstall && !gWizard.installing) {
            // The install has stopped after the user's Yes.
            if (!h->restartRequired()) h->undoCopy();
            endSheet();
            return answer(page, FALSE);
        }
        if (gWizard.installFailed) {
            h->undoCopy();
            endSheet();
            return answer(page, FALSE);
        }
        if (index == (int)kSetupPageFinish) {
            // The install is done once the finish page shows: closing it
            // by Escape or the close box ends setup as its Finish does,
            // but starts no program.
            finishSetup(page, index, false);
            return answer(page, FALSE);
        }
        if (h->message(0, nullptr) != IDYES) return answer(page, TRUE);
        if (gWizard.installing) {
            // The sheet stays until the install notices and stops.
            *h->cancel = true;
            gWizard.cancelledDuringInstall = true;
            return answer(page, TRUE);
        }
        if (!h->restartRequired()) h->undoCopy();
        endSheet();
        return answer(page, FALSE);
    default: return FALSE;
    }
}

}  // namespace

void SetupDrawPagePicture(const DRAWITEMSTRUCT *item, const uint8_t *picture, size_t size) {
    SetupBmpLayout l;
    if (picture == NULL || !SetupBmpCheck(picture, size, &l)) return;
    const BITMAPINFO *info = (const BITMAPINFO *)(picture + 14);
    const uint8_t *pixels = picture + l.pixelOffset;
    const int height = l.height < 0 ? -l.height : l.height;
    HDC dc = item->hDC;
    const RECT r = item->rcItem;
    if (l.bits <= 8) {
        SetupDibRealizePalette(dc, &info->bmiHeader);
        StretchDIBits(dc, r.left, r.top, l.width, height, 0, 0, l.width, height, pixels, info, DIB_RGB_COLORS,
                      SRCCOPY);
        return;
    }
    HPEN shadow = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    HPEN light = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
    HGDIOBJ old = SelectObject(dc, shadow);
    MoveToEx(dc, r.left, r.bottom - 1, NULL);
    LineTo(dc, r.left, r.top);
    LineTo(dc, r.right, r.top);
    SelectObject(dc, light);
    MoveToEx(dc, r.right - 1, r.top + 1, NULL);
    LineTo(dc, r.right - 1, r.bottom - 1);
    LineTo(dc, r.left, r.bottom - 1);
    SelectObject(dc, old);
    DeleteObject(shadow);
    DeleteObject(light);
    SetStretchBltMode(dc, COLORONCOLOR);
    StretchDIBits(dc, r.left + 1, r.top + 1, r.right - r.left - 2, r.bottom - r.top - 2, 0, 0, l.width, height, pixels,
                  info, DIB_RGB_COLORS, SRCCOPY);
}

INT_PTR CALLBACK SetupWizardPageProc(HWND page, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_INITDIALOG: {
        const PROPSHEETPAGEA *p = (const PROPSHEETPAGEA *)lp;
        SetWindowLongPtrA(page, DWLP_USER, p->lParam);
        setUpPage(page, (int)p->lParam);
        return TRUE;
    }
    case WM_NOTIFY: return notify(page, (const NMHDR *)lp);
    case WM_USER:
        if (pageOf(page) == (int)kSetupPageProgress) runInstall(page);
        return TRUE;
    case kPlaceFocus:
        if (GetParent(page) != NULL && PropSheet_GetCurrentPageHwnd(GetParent(page)) == page) focusThePage(page);
        return TRUE;
    case WM_DRAWITEM: {
        const DRAWITEMSTRUCT *item = (const DRAWITEMSTRUCT *)lp;
        if (item->CtlID != 65535) return FALSE;
        if (pageOf(page) != (int)kSetupPageLicence)
            SetupDrawPagePicture(item, gWizard.host->picture, gWizard.host->pictureSize);
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wp) == 1022 && HIWORD(wp) == BN_CLICKED && pageOf(page) == (int)kSetupPageFolder) {
            const std::string chosen = SetupBrowseFolder(GetParent(page), gWizard.host->strings->folderCaption);
            if (!chosen.empty()) {
                *gWizard.host->installFolder = chosen;
                SetDlgItemTextA(page, 1008, chosen.c_str());
            }
            return TRUE;
        }
        return FALSE;
    default: return FALSE;
    }
}

HWND SetupWizardRun(const SetupWizardHost *host, HWND background) {
    memset(&gWizard, 0, sizeof gWizard);
    gWizard.host = host;
    gWizard.background = background;
    gWizard.pages = SetupWizardPagesOf(*host->settings, host->fileListEmpty);
    if (gWizard.pages.first < 0) return NULL;
    // The pages' text controls are the rich-edit controls of this library.
    if (LoadLibraryA("RICHED32.DLL") == NULL) return NULL;
    INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_PROGRESS_CLASS | ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&icc);
    PROPSHEETPAGEA pages[kSetupPageCount];
    UINT count = 0;
    for (int i = 0; i < (int)kSetupPageCount; ++i) {
        if (!gWizard.pages.exists[i]) continue;
        PROPSHEETPAGEA &p = pages[count++];
        memset(&p, 0, sizeof p);
        p.dwSize = sizeof p;
        p.hInstance = GetModuleHandleA(NULL);
        p.pszTemplate = MAKEINTRESOURCEA(SetupWizardDialogId(i, *host->settings));
        p.pfnDlgProc = SetupWizardPageProc;
        p.lParam = i;
        if (host->strings->pageTitle[i][0] != '\0') {
            p.dwFlags |= PSP_USETITLE;
            p.pszTitle = host->strings->pageTitle[i];
        }
    }
    PROPSHEETHEADERA header = {};
    header.dwSize = sizeof header;
    header.dwFlags = PSH_WIZARD | PSH_MODELESS | PSH_PROPSHEETPAGE;
    header.hwndParent = background;
    header.hInstance = GetModuleHandleA(NULL);
    header.nPages = count;
    header.ppsp = pages;
    const INT_PTR sheet = PropertySheetA(&header);
    return sheet > 0 ? (HWND)sheet : NULL;
}
