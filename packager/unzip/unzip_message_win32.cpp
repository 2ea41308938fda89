// The unzip engine's windows on Win32: message boxes, the confirmation and
// rename dialogs, the message pump and the outside progress program.
#include <windows.h>
#include <commdlg.h>

#include <stdio.h>
#include <string.h>

#include "unzip_message.h"
#include "unzip_text.h"

namespace {

// In-memory dialog templates: WORD-aligned records, DWORD-aligned items.
struct TemplateBuilder {
    // Counted in 16-bit words, as is n, the index of the next free word.
    WORD words[1024];
    size_t n;
};

// An odd n is two bytes off a DWORD boundary, so one zero word is added as padding.
void tbAlignDword(TemplateBuilder *t) {
    if (t->n % 2 != 0) t->words[t->n++] = 0;
}

// Low word first, which is how a little-endian DWORD lies in memory.
void tbDword(TemplateBuilder *t, DWORD v) {
    t->words[t->n++] = LOWORD(v);
    t->words[t->n++] = HIWORD(v);
}

// Widens each byte to one UTF-16 unit, as templates hold Unicode text. The loop tests after
// copying, so the terminating zero is written too and "" still takes one word.
void tbText(TemplateBuilder *t, const char *s) {
    do t->words[t->n++] = (WORD)(unsigned char)*s;
    while (*s++ != '\0');
}

// Starts the template over by resetting n, so it must come before any tbItem call. The items count
// has to equal the number of tbItem calls that follow, because the dialog manager reads that many
// records.
void tbHeader(TemplateBuilder *t, DWORD style, WORD items, short cx, short cy, const char *title) {
    t->n = 0;
    tbDword(t, style);
    tbDword(t, 0);  // extended style
    t->words[t->n++] = items;
    t->words[t->n++] = 0;  // x
    t->words[t->n++] = 0;  // y
    t->words[t->n++] = (WORD)cx;
    t->words[t->n++] = (WORD)cy;
    t->words[t->n++] = 0;  // no menu
    t->words[t->n++] = 0;  // standard class
    tbText(t, title);
    // The point size and typeface belong in the template just when DS_SETFONT is given; otherwise
    // the reader would take them for the first item.
    if (style & DS_SETFONT) {
        t->words[t->n++] = 8;
        tbText(t, "MS Shell Dlg");
    }
}

void tbItem(TemplateBuilder *t, DWORD style, short x, short y, short cx, short cy, WORD id, WORD cls,
            const char *text) {
    // Alignment comes first because the previous record's text may end on an odd word.
    tbAlignDword(t);
    tbDword(t, style | WS_CHILD | WS_VISIBLE);
    tbDword(t, 0);
    t->words[t->n++] = (WORD)x;
    t->words[t->n++] = (WORD)y;
    t->words[t->n++] = (WORD)cx;
    t->words[t->n++] = (WORD)cy;
    t->words[t->n++] = id;
    // 0xFFFF says that the next word is a predefined class number and not the start of a class
    // name.
    t->words[t->n++] = 0xFFFF;
    t->words[t->n++] = cls;  // 0x80 button, 0x82 static
    tbText(t, text);
    t->words[t->n++] = 0;  // no creation data
}

struct ConfirmData {
    const char *text;
    const char *caption;
};

INT_PTR CALLBACK confirmProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
    // Indexed by button id minus 1001, so the order must match kButtons in UnzipConfirmDialog: id
    // 1004, "Yes to &All", picks entry 3.
    static const int kAnswers[] = {IDYES, IDNO, IDCANCEL, UNZIP_ANSWER_YESTOALL, UNZIP_ANSWER_RENAME};
    switch (msg) {
    case WM_INITDIALOG: {
        const ConfirmData *d = reinterpret_cast<const ConfirmData *>(lp);
        // Sets the text again through the ANSI call, which converts it by code page, whereas
        // tbText merely widens the bytes.
        SetDlgItemTextA(dlg, 1000, d->text);
        SetWindowTextA(dlg, d->caption);
        SetForegroundWindow(dlg);
        return TRUE;
    }
    case WM_COMMAND: {
        int id = LOWORD(wp);
        if (id >= 1001 && id <= 1005) EndDialog(dlg, kAnswers[id - 1001]);
        else if (id == IDCANCEL) EndDialog(dlg, IDCANCEL);
        return TRUE;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
        // Lets the gray brush show behind the text. Stock brushes are not owned by the dialog and
        // need no deleting.
        SetBkMode(reinterpret_cast<HDC>(wp), TRANSPARENT);
        return reinterpret_cast<INT_PTR>(GetStockObject(LTGRAY_BRUSH));
    case WM_CTLCOLORDLG: return reinterpret_cast<INT_PTR>(GetStockObject(LTGRAY_BRUSH));
    default: return FALSE;
    }
}

// Runs for the child dialog built from the template in UnzipRenameDialog and puts the proposed
// path, carried in lCustData, into its static control 8205.
UINT_PTR CALLBACK renameHook(HWND dlg, UINT msg, WPARAM, LPARAM lp) {
    if (msg == WM_INITDIALOG) {
        const OPENFILENAMEA *ofn = reinterpret_cast<const OPENFILENAMEA *>(lp);
        SetDlgItemTextA(dlg, 8205, reinterpret_cast<const char *>(ofn->lCustData));
    }
    return 0;
}

BOOL CALLBACK firstThreadWindow(HWND wnd, LPARAM lp) {
    *reinterpret_cast<HWND *>(lp) = wnd;
    // FALSE ends the enumeration at the first window; with no window at all the caller's handle
    // stays null.
    return FALSE;
}

}  // namespace

int UnzipMessageBox(const char *text, const char *caption, int style) {
    return MessageBoxA(GetActiveWindow(), text, caption, (UINT)style);
}

int UnzipConfirmDialog(UnzipContext *, const char *text, const char *caption) {
    static const char *const kButtons[] = {"&Yes", "&No", "Cancel", "Yes to &All", "&Rename"};
    TemplateBuilder t;
    tbHeader(&t, DS_MODALFRAME | DS_CENTER | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU, 6, 300, 90,
             caption);
    tbItem(&t, SS_LEFT, 8, 8, 284, 50, 1000, 0x82, text);
    // Buttons are 52 wide at steps of 58: they start at 8, 66, 124, 182 and 240, and the last ends
    // at 292, leaving the same margin of 8 in the 300-wide dialog.
    for (int i = 0; i < 5; ++i)
        tbItem(&t, (i == 0 ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) | WS_TABSTOP, (short)(8 + i * 58), 66, 52, 16,
               (WORD)(1001 + i), 0x80, kButtons[i]);
    ConfirmData d = {text, caption};
    INT_PTR r = DialogBoxIndirectParamA(static_cast<HINSTANCE>(UnzipModuleInstance()),
                                        reinterpret_cast<LPCDLGTEMPLATEA>(t.words), GetActiveWindow(),
                                        confirmProc, reinterpret_cast<LPARAM>(&d));
    // DialogBoxIndirectParam gives 0 or -1 when the dialog can't be shown, which counts as Cancel,
    // so nothing is overwritten.
    return r <= 0 ? IDCANCEL : (int)r;
}

void UnzipRenameDialog(UnzipContext *ctx, char *path, const char *title) {
    char proposed[UNZIP_TEXT_MAX], file[256], folder[UNZIP_TEXT_MAX], ext[UNZIP_TEXT_MAX];
    UnzipStrCopy(proposed, sizeof proposed, path);
    UnzipStrCopy(file, sizeof file, UnzipFilePart(path));
    UnzipStrCopy(folder, sizeof folder, path);
    // Cuts the copy where the file part starts: offset 7 in C:\out\a.txt leaves C:\out\.
    folder[UnzipFilePart(path) - path] = '\0';
    const char *dot = UnzipStrRChr(UnzipFilePart(path), '.');
    UnzipStrCopy(ext, sizeof ext, dot != nullptr ? dot + 1 : "");
    char filter[] = "All Files|*.*||";
    // The dialog wants zero-separated pairs closed by an empty string. Zeros can't be seen by
    // string functions, so bars stand in for them until here.
    for (char *s = filter; *s != '\0'; ++s)
        if (*s == '|') *s = '\0';
    TemplateBuilder t;
    tbHeader(&t, WS_CHILD | WS_VISIBLE | DS_CONTROL | DS_3DLOOK | WS_CLIPSIBLINGS | DS_SETFONT, 1, 280, 24, "");
    tbItem(&t, SS_LEFT, 8, 4, 264, 16, 8205, 0x82, "");
    OPENFILENAMEA ofn;
    memset(&ofn, 0, sizeof ofn);
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = GetActiveWindow();
    ofn.hInstance = reinterpret_cast<HINSTANCE>(t.words);
    ofn.lpstrFilter = filter;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrInitialDir = folder;
    ofn.lpstrDefExt = ext[0] != '\0' ? ext : nullptr;
    ofn.lpstrTitle = title != nullptr ? title : UnzipMessageText(ctx, UNZIP_MSG_RENAME, 0);
    // The template lives in memory, so it is handed over by handle.
    ofn.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_ENABLEHOOK | OFN_ENABLETEMPLATEHANDLE | OFN_EXPLORER;
    ofn.lpfnHook = renameHook;
    ofn.lCustData = reinterpret_cast<LPARAM>(proposed);
    // On success file holds the full chosen path, not just the name it was given. A failed dialog
    // empties path just as Cancel does.
    if (GetSaveFileNameA(&ofn)) UnzipStrCopy(path, UNZIP_TEXT_MAX, file);
    else path[0] = '\0';
}

void UnzipPumpMessages(UnzipContext *ctx) {
    // A null context has no options to consult and always pumps; UnzipStopProgressProgram relies
    // on this.
    if (ctx != nullptr && (ctx->subOptions & UNZIP_OPT_NOPUMP)) return;
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
}

void UnzipStartProgressProgram(UnzipContext *ctx, int closeWhenDone) {
    // Cleared first, so each early return below leaves the progress program marked as not in use.
    ctx->msg.progressInUse = 0;
    ctx->msg.progressWindow = nullptr;
    ctx->msg.progressClose = closeWhenDone;
    char line[UNZIP_TITLE_MAX + 32];
    snprintf(line, sizeof line, "tzprog32 /%c /u /T=%s", closeWhenDone ? 'c' : 'n', ctx->title);
    STARTUPINFOA si;
    memset(&si, 0, sizeof si);
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION pi;
    if (!CreateProcessA(nullptr, line, nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS, nullptr, nullptr, &si, &pi))
        return;
    // The new process needs time to create its window; the search below would find none if it ran
    // at once. The wait is limited to ten seconds.
    WaitForInputIdle(pi.hProcess, 10000);
    HWND wnd = nullptr;
    EnumThreadWindows(pi.dwThreadId, firstThreadWindow, reinterpret_cast<LPARAM>(&wnd));
    CloseHandle(pi.hThread);
    if (wnd == nullptr) {
        CloseHandle(pi.hProcess);
        return;
    }
    ctx->msg.progressProcess = pi.hProcess;
    ctx->msg.progressWindow = wnd;
    ctx->msg.progressInUse = 1;
}

void UnzipStopProgressProgram(UnzipContext *ctx) {
    HWND wnd = static_cast<HWND>(ctx->msg.progressWindow);
    if (wnd != nullptr) {
        PostMessageA(wnd, WM_CLOSE, 0, 0);
        DWORD start = GetTickCount();
        // Gives the window up to five seconds to close, pumping so this thread's own windows keep
        // responding. The unsigned difference survives the tick counter's wrap: from 0xFFFFFF00 to
        // 0x100 is 512 ms.
        while (IsWindow(wnd) && GetTickCount() - start < 5000) {
            UnzipPumpMessages(nullptr);
            Sleep(10);
        }
    }
    // Releases our handle and does not end the process, even if its window is still open.
    if (ctx->msg.progressProcess != nullptr) CloseHandle(static_cast<HANDLE>(ctx->msg.progressProcess));
    ctx->msg.progressProcess = nullptr;
    ctx->msg.progressWindow = nullptr;
    ctx->msg.progressInUse = 0;
}

intptr_t UnzipProgressWindowSend(UnzipContext *ctx, int code) {
    HWND wnd = static_cast<HWND>(ctx->msg.progressWindow);
    if (wnd == nullptr) return 0;
    unsigned char block[4 + UNZIP_PROGRESS_TEXT];
    int32_t pct = ctx->msg.progressPercent;
    memcpy(block, &pct, 4);
    // Zeroes the text area so that no stale stack bytes reach the other process after the text.
    memset(block + 4, 0, UNZIP_PROGRESS_TEXT);
    UnzipStrCopy(reinterpret_cast<char *>(block + 4), UNZIP_PROGRESS_TEXT, ctx->msg.progressText);
    COPYDATASTRUCT cds;
    cds.dwData = (ULONG_PTR)code;
    cds.cbData = sizeof block;
    cds.lpData = block;
    // SendMessage returns after the receiver has handled the block, so a local buffer is enough.
    return (intptr_t)SendMessageA(wnd, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds));
}
