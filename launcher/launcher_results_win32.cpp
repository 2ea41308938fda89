// The results dialog (dialog 104) and the hand-over of the hi-score
// address to the browser.
#include "launcher_win32.h"

#include <shellapi.h>

// Shows the saved results in a dialog and opens a web address built from them. ResultsDlgProc
// looks after the frame (position, captions, background, closing) and passes every message on to
// ResultsDlgContent, which reads the save, fills the lists and follows the selection. The dialog
// leaves its data in launcher.progress and launcher.view, and HiscoreSubmit builds the address
// from these, so it has to run after the dialog has filled them. The dialog ends with 0 for submit
// and 1 for quit or an unreadable save.
LauncherState launcher;

namespace {

const char kProgressFile[] = "data\\VXLData.tad";

// The beaten list needs its rows in the order added, because a selected row number is mapped back
// to an entry.
void addRow(HWND dialog, int list, const char *row) { SendDlgItemMessageA(dialog, list, LB_ADDSTRING, 0, (LPARAM)row); }

void showPortrait(HWND dialog, int32_t portrait) {
    if (portrait == kResultsPortraitKeep) return;
    // Outside 0 to 20, or where the bitmap failed to load, the handle is null and the control's
    // picture is cleared.
    HBITMAP bitmap = portrait >= 0 && portrait < kPortraitCount ? launcher.portraits[portrait] : nullptr;
    SendDlgItemMessageA(dialog, kPortraitControl, STM_SETIMAGE, IMAGE_BITMAP, (LPARAM)bitmap);
}

// Appends to the detail list, so the caller empties that list first.
void showDetails(HWND dialog, int32_t k) {
    showPortrait(dialog, ResultsDetailPortrait(&launcher.progress, k));
    ResultsRow rows[kResultsDetailRows];
    const int32_t count = ResultsDetailRows(&launcher.progress, k, rows);
    for (int32_t i = 0; i < count; ++i) addRow(dialog, kDetailList, rows[i]);
}

// The background stretched over the whole client area: the dialog's size in
// pixels follows its font, which differs from one system to the next.
void paintBackground(HWND dialog, HDC dc) {
    BITMAP info;
    RECT client;
    if (launcher.background == nullptr || GetObjectA(launcher.background, sizeof info, &info) != sizeof info ||
        !GetClientRect(dialog, &client))
        return;
    HDC memory = CreateCompatibleDC(dc);
    if (memory == nullptr) return;
    HGDIOBJ old = SelectObject(memory, launcher.background);
    // The default mode combines dropped pixels with their neighbours, which spoils colours when
    // shrinking; this one just leaves them out.
    SetStretchBltMode(dc, COLORONCOLOR);
    StretchBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
    // The bitmap must leave the memory DC before anyone can delete it; it still belongs to
    // `launcher`.
    SelectObject(memory, old);
    DeleteDC(memory);
}

void centreOverParent(HWND dialog) {
    HWND parent = GetParent(dialog);
    if (parent == nullptr) parent = GetDesktopWindow();
    RECT outer, own;
    if (!GetWindowRect(parent, &outer) || !GetWindowRect(dialog, &own)) return;
    // With a parent from 0 to 1920 and a dialog 600 wide, left is 0 + (1920 - 600) / 2 = 660.
    const int left = outer.left + ((outer.right - outer.left) - (own.right - own.left)) / 2;
    const int top = outer.top + ((outer.bottom - outer.top) - (own.bottom - own.top)) / 2;
    SetWindowPos(dialog, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void reportBadCharacter(char c, void *) {
    LauncherMessageBox(MB_ICONEXCLAMATION, LAUNCHER_CAPTION, "Error - unexpected character (%c) in URL.", c);
}

}  // namespace

bool LauncherReadProgress() {
    // Cleared first, so a file that cannot be opened does not leave an earlier result standing.
    launcher.progressValid = false;
    HANDLE f = CreateFileA(kProgressFile, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    // One byte more than a saved game holds, so a longer file shows.
    BYTE bytes[kProgressFileSize + 1];
    DWORD done = 0;
    while (done < sizeof bytes) {
        DWORD got = 0;
        // Ends at the end of the file, on an error or with a full buffer. An error leaves `done`
        // short, and the decoder then refuses the data for its size.
        if (!ReadFile(f, bytes + done, (DWORD)sizeof bytes - done, &got, nullptr) || got == 0) break;
        done += got;
    }
    CloseHandle(f);
    launcher.progressValid = ProgressDecode(bytes, done, &launcher.progress);
    return launcher.progressValid;
}

INT_PTR ResultsDlgContent(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        if (!LauncherReadProgress()) {
            LauncherMessageBox(MB_OK, LAUNCHER_CAPTION, "%s", LauncherMessageText(launcher.lang));
            // Ending with 1 keeps WinMain from submitting when there is no progress to send.
            EndDialog(dialog, 1);
            return TRUE;
        }
        // Must come before the row functions, which read the row numbers and sums it stores in the
        // view.
        ResultsBuild(&launcher.progress, &launcher.view);
        ResultsRow rows[kProgressEntryCount];
        const int32_t count = ResultsListRows(&launcher.progress, &launcher.view, rows);
        for (int32_t i = 0; i < count; ++i) addRow(dialog, kBeatenList, rows[i]);
        if (launcher.view.beatenCount == 0) {
            showPortrait(dialog, 0);
        } else {
            // LB_SETCURSEL sends no LBN_SELCHANGE, so the details are filled in directly. Row 0
            // belongs to firstEntry because rows are numbered in entry order.
            SendDlgItemMessageA(dialog, kBeatenList, LB_SETCURSEL, 0, 0);
            showDetails(dialog, launcher.view.firstEntry);
        }
        ResultsRow totals[kResultsTotalRows];
        ResultsTotalRows(&launcher.progress, &launcher.view, totals);
        for (const ResultsRow &row : totals) addRow(dialog, kTotalList, row);
        return TRUE;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == kBeatenList && HIWORD(wParam) == LBN_SELCHANGE) {
        const LRESULT row = SendDlgItemMessageA(dialog, kBeatenList, LB_GETCURSEL, 0, 0);
        if (row == LB_ERR) return FALSE;
        const int32_t k = ResultsEntryForRow(&launcher.view, (int32_t)row);
        // The "No-one beaten yet" row maps to no entry, so selecting it changes nothing.
        if (k < 0) return FALSE;
        // From the last row down, so that a deletion does not shift the rows still to go. With
        // three rows present, deleting index 3 just returns LB_ERR.
        for (int i = kResultsDetailRows - 1; i >= 0; --i)
            SendDlgItemMessageA(dialog, kDetailList, LB_DELETESTRING, (WPARAM)i, 0);
        showDetails(dialog, k);
        return TRUE;
    }
    return FALSE;
}

INT_PTR CALLBACK ResultsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    INT_PTR answer = FALSE;
    switch (message) {
    case WM_INITDIALOG:
        centreOverParent(dialog);
        SetDlgItemTextA(dialog, kSubmitButton, LauncherSubmitCaption(launcher.lang));
        SetDlgItemTextA(dialog, kQuitButton, LauncherQuitCaption(launcher.lang));
        answer = TRUE;
        break;
    case WM_ERASEBKGND:
        paintBackground(dialog, (HDC)wParam);
        // A dialog procedure's TRUE only says "handled"; the message's own result goes through
        // DWLP_MSGRESULT, where 1 means the background is erased.
        SetWindowLongPtrA(dialog, DWLP_MSGRESULT, 1);
        answer = TRUE;
        break;
    case WM_PAINT:
        // The answer stays FALSE, so the default dialog handling still paints and validates the
        // dialog itself.
        UpdateWindow(GetDlgItem(dialog, kSubmitButton));
        UpdateWindow(GetDlgItem(dialog, kQuitButton));
        break;
    case WM_COMMAND:
        // The whole wParam is compared: a click has notification code 0 in the high word, so it
        // equals the bare control id.
        if (wParam == kSubmitButton) EndDialog(dialog, 0);
        else if (wParam == kQuitButton) EndDialog(dialog, 1);
        break;
    default:
        break;
    }
    // `|` does not short-circuit, so the content handler also sees messages already answered
    // above.
    return answer | ResultsDlgContent(dialog, message, wParam, lParam);
}

void LauncherOpenUrl(const char *address) { ShellExecuteA(nullptr, nullptr, address, nullptr, nullptr, SW_SHOWNORMAL); }

void HiscoreSubmit() {
    // `settings` points into these buffers, so they have to last until the address is built.
    static char base[kHiscoreBaseSize], tp[kHiscoreTpSize];
    HiscoreSettings settings;
    settings.base = LauncherRegGetString(HKEY_CURRENT_USER, LAUNCHER_SETTINGS_KEY, "HS_BASE", base, sizeof base)
                        ? base
                        : HiscoreDefaultBase();
    settings.tp = LauncherRegGetString(HKEY_CURRENT_USER, LAUNCHER_SETTINGS_KEY, "HS_TP", tp, sizeof tp)
                      ? tp
                      : HiscoreDefaultTp();
    settings.userid = LauncherGetUserId();
    // Read from the registry again, so it can differ from launcher.lang, which was read at the
    // start.
    settings.lang = LauncherGetLang();
    static HiscoreText address;
    HiscoreBuildAddress(&settings, &launcher.progress, &launcher.view, &address, reportBadCharacter, nullptr);
    LauncherOpenUrl(address.text);
}
