// setup-wizard-walk LOG STEP...: walks the setup program's wizard from
// beside it, in the same prefix. It finds the sheet (the dialog with the
// sheet's Next button), reads each page as it comes, presses the sheet's
// buttons and answers the program's message boxes, one step after the
// other, and logs what it saw (UTF-8, tab-separated fields):
//
//   page                 waits for a page other than the last one read, reads it
//   page:INDEX           the same for the page of that index (the pages before
//                        it, such as a long install's progress, go unread)
//   reread               reads the current page again after a second
//   edit:ID:TEXT         sets the text of a control of the current page
//   check:ID             ticks the check box ID of the current page
//   focus:ID             waits until control ID of the sheet or its current
//                        page has the focus, then reads the page
//   scrolled:ID          waits until the first visible line of the text ID
//                        differs from the last read's, then reads the page
//   click:ID             clicks the left button into control ID of the current
//                        page, near its top left corner
//   press:BUTTON         presses back, next, finish or cancel
//   key:KEY              brings the sheet to the front and types KEY (return,
//                        escape, tab, down, pagedown or space) into whatever
//                        has the focus there
//   close                clicks the sheet's close box (its system command)
//   answer:CAPTION:ID    waits for a box whose caption holds CAPTION, logs its
//                        texts and presses its button ID
//   pause:NAME           logs the sheet's place and waits until LOG.NAME exists
//   gone                 waits until the sheet has gone
//   others               the sheets shown now are another run's: the steps
//                        after it walk a sheet shown later and leave them be
//                        (logs how many it set aside)
//
// Log lines: "page N INDEX TITLE", "button N ID TEXT OFFERED RECT", "control
// N ID CLASS TEXT VISIBLE CHECKED RECT", "focus N FOCUS CARET" (the control
// ids of the sheet thread's focus and caret windows, -1 for none), "scroll N
// ID FIRST" (the first visible line of each multi-line text), "row N ID
// TEXT FREE", "drive LETTER TYPE",
// "box CAPTION TEXTS...", "others COUNT", "pause NAME SHEET-LEFT TOP WIDTH HEIGHT CLIENT-LEFT
// TOP HIGHLIGHT SHADOW FACE", "gone", "failed STEP". Page N counts the reads;
// RECT is LEFT TOP WIDTH HEIGHT on the screen; colours are COLORREF in hex.
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "wintext_win32.h"

namespace {

const int kBack = 0x3023, kNext = 0x3024, kFinish = 0x3025;
const DWORD kWaitMs = 120000;

FILE *gLog;
std::wstring gLogPath;
HWND gLastPage;
int gReads;
std::map<int, long long> gFirstLine;  // text id -> first visible line at the last read
std::set<HWND> gOthers;               // sheets of other runs, which no step touches

void logLine(const std::string &line) {
    std::fprintf(gLog, "%s\n", line.c_str());
    std::fflush(gLog);
}

struct Found {
    HWND sheet;
    const wchar_t *caption;  // boxes: the caption to look for
    HWND box;
};

BOOL CALLBACK findWindow(HWND hwnd, LPARAM data) {
    Found *f = reinterpret_cast<Found *>(data);
    if (!IsWindowVisible(hwnd) || className(hwnd) != L"#32770") return TRUE;
    if (GetDlgItem(hwnd, kNext) != nullptr) {
        if (gOthers.count(hwnd) == 0) f->sheet = hwnd;
    } else if (f->caption != nullptr && windowText(hwnd).find(f->caption) != std::wstring::npos) {
        f->box = hwnd;
    }
    return TRUE;
}

HWND sheet() {
    Found f{nullptr, nullptr, nullptr};
    EnumWindows(findWindow, (LPARAM)&f);
    return f.sheet;
}

HWND currentPage(HWND s) {
    return s != nullptr ? (HWND)SendMessageW(s, PSM_GETCURRENTPAGEHWND, 0, 0) : nullptr;
}

// A window's rectangle on the screen as "\tLEFT\tTOP\tWIDTH\tHEIGHT".
std::string rectOf(HWND hwnd) {
    RECT r = {};
    GetWindowRect(hwnd, &r);
    return "\t" + std::to_string(r.left) + "\t" + std::to_string(r.top) + "\t" + std::to_string(r.right - r.left) +
           "\t" + std::to_string(r.bottom - r.top);
}

bool offered(HWND s, int id) {
    HWND b = GetDlgItem(s, id);
    return b != nullptr && IsWindowVisible(b) && IsWindowEnabled(b);
}

// The rows of a list view in another process: the item record and its
// text buffer live in that process.
void logRows(int read, HWND list) {
    const int count = (int)SendMessageW(list, LVM_GETITEMCOUNT, 0, 0);
    DWORD pid = 0;
    GetWindowThreadProcessId(list, &pid);
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
    if (process == nullptr) return;
    const SIZE_T textSize = 128;
    char *remote = (char *)VirtualAllocEx(process, nullptr, sizeof(LVITEMW) + textSize * sizeof(wchar_t),
                                          MEM_COMMIT, PAGE_READWRITE);
    for (int i = 0; remote != nullptr && i < count; ++i) {
        std::string fields;
        for (int column = 0; column < 2; ++column) {
            LVITEMW item = {};
            item.iSubItem = column;
            item.pszText = (LPWSTR)(remote + sizeof(LVITEMW));
            item.cchTextMax = (int)textSize;
            wchar_t text[128] = L"";
            SIZE_T moved = 0;
            WriteProcessMemory(process, remote, &item, sizeof item, &moved);
            SendMessageW(list, LVM_GETITEMTEXTW, (WPARAM)i, (LPARAM)remote);
            ReadProcessMemory(process, remote + sizeof(LVITEMW), text, sizeof text, &moved);
            text[127] = L'\0';
            fields += "\t" + utf8(text);
        }
        logLine("row\t" + std::to_string(read) + "\t" + std::to_string(GetDlgCtrlID(list)) + fields);
    }
    if (remote != nullptr) VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    CloseHandle(process);
}

void logPage(HWND s, HWND page) {
    const int read = ++gReads;
    const std::string n = std::to_string(read);
    const LONG_PTR index = GetWindowLongPtrW(page, DWLP_USER);
    logLine("page\t" + n + "\t" + std::to_string((long long)index) + "\t" + utf8(windowText(s)));
    for (int id : {kBack, kNext, kFinish, IDCANCEL})
        logLine("button\t" + n + "\t" + std::to_string(id) + "\t" + utf8(windowText(GetDlgItem(s, id))) + "\t" +
                (offered(s, id) ? "1" : "0") + rectOf(GetDlgItem(s, id)));
    for (HWND child = GetWindow(page, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        const std::wstring cls = className(child);
        const LRESULT checked = SendMessageW(child, BM_GETCHECK, 0, 0);
        logLine("control\t" + n + "\t" + std::to_string(GetDlgCtrlID(child)) + "\t" + utf8(cls) + "\t" +
                utf8(windowText(child)) + "\t" + (IsWindowVisible(child) ? "1" : "0") + "\t" +
                (_wcsicmp(cls.c_str(), L"Button") == 0 && checked == BST_CHECKED ? "1" : "0") + rectOf(child));
        if (_wcsicmp(cls.c_str(), WC_LISTVIEWW) == 0) logRows(read, child);
        if ((GetWindowLongW(child, GWL_STYLE) & ES_MULTILINE) != 0 &&
            (_wcsicmp(cls.c_str(), L"RichEdit") == 0 || _wcsicmp(cls.c_str(), L"Edit") == 0)) {
            const long long first = (long long)SendMessageW(child, EM_GETFIRSTVISIBLELINE, 0, 0);
            gFirstLine[GetDlgCtrlID(child)] = first;
            logLine("scroll\t" + n + "\t" + std::to_string(GetDlgCtrlID(child)) + "\t" + std::to_string(first));
        }
    }
    GUITHREADINFO gui = {};
    gui.cbSize = sizeof gui;
    const bool known = GetGUIThreadInfo(GetWindowThreadProcessId(s, nullptr), &gui) != FALSE;
    auto idOf = [&](HWND w) { return std::to_string(known && w != nullptr ? GetDlgCtrlID(w) : -1); };
    logLine("focus\t" + n + "\t" + idOf(gui.hwndFocus) + "\t" + idOf(gui.hwndCaret));
}

// Types a key into the sheet's focus window: the sheet must be the
// foreground window, as when the user types.
bool typeKey(WORD key) {
    HWND s = sheet();
    if (s == nullptr) return false;
    if (GetForegroundWindow() != s) {
        SetForegroundWindow(s);
        Sleep(300);
        if (GetForegroundWindow() != s) return false;
    }
    INPUT input[2] = {};
    const DWORD extended = key == VK_DOWN || key == VK_NEXT ? KEYEVENTF_EXTENDEDKEY : 0;
    for (int i = 0; i < 2; ++i) {
        input[i].type = INPUT_KEYBOARD;
        input[i].ki.wVk = key;
        input[i].ki.wScan = (WORD)MapVirtualKeyW(key, MAPVK_VK_TO_VSC);
        input[i].ki.dwFlags = extended | (i == 1 ? KEYEVENTF_KEYUP : 0);
    }
    return SendInput(2, input, sizeof input[0]) == 2;
}

bool waitFor(bool (*ready)(void *), void *data) {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < kWaitMs) {
        if (ready(data)) return true;
        Sleep(100);
    }
    return false;
}

bool newPage(void *) {
    HWND s = sheet();
    HWND page = currentPage(s);
    if (page == nullptr || page == gLastPage) return false;
    // Let the page finish setting itself up before reading it.
    Sleep(500);
    if (currentPage(s) != page) return false;
    gLastPage = page;
    logPage(s, page);
    return true;
}

bool newPageOfIndex(void *index) {
    HWND page = currentPage(sheet());
    if (page == nullptr || GetWindowLongPtrW(page, DWLP_USER) != *static_cast<LONG_PTR *>(index)) return false;
    return newPage(nullptr);
}

bool focusOn(void *id) {
    HWND s = sheet();
    HWND page = currentPage(s);
    GUITHREADINFO gui = {};
    gui.cbSize = sizeof gui;
    if (page == nullptr || !GetGUIThreadInfo(GetWindowThreadProcessId(s, nullptr), &gui)) return false;
    if (gui.hwndFocus == nullptr || GetDlgCtrlID(gui.hwndFocus) != *static_cast<int *>(id) ||
        !IsChild(s, gui.hwndFocus))
        return false;
    logPage(s, page);
    return true;
}

bool scrolled(void *id) {
    const int text = *static_cast<int *>(id);
    HWND s = sheet();
    HWND page = currentPage(s);
    HWND control = page != nullptr ? GetDlgItem(page, text) : nullptr;
    if (control == nullptr) return false;
    const auto last = gFirstLine.find(text);
    if (last != gFirstLine.end() && SendMessageW(control, EM_GETFIRSTVISIBLELINE, 0, 0) == last->second) return false;
    logPage(s, page);
    return true;
}

bool sheetGone(void *) {
    return sheet() == nullptr;
}

bool fileThere(void *path) {
    return GetFileAttributesW(static_cast<const wchar_t *>(path)) != INVALID_FILE_ATTRIBUTES;
}

struct BoxWait {
    std::wstring caption;
    HWND box;
};

bool boxShown(void *data) {
    BoxWait *w = static_cast<BoxWait *>(data);
    Found f{nullptr, w->caption.c_str(), nullptr};
    EnumWindows(findWindow, (LPARAM)&f);
    w->box = f.box;
    return f.box != nullptr;
}

int pressOf(const std::wstring &name) {
    if (name == L"back") return PSBTN_BACK;
    if (name == L"next") return PSBTN_NEXT;
    if (name == L"finish") return PSBTN_FINISH;
    if (name == L"cancel") return PSBTN_CANCEL;
    return -1;
}

void logPause(const std::wstring &name) {
    HWND s = sheet();
    RECT r;
    GetWindowRect(s, &r);
    POINT client = {0, 0};
    ClientToScreen(s, &client);
    char colours[64];
    std::snprintf(colours, sizeof colours, "%06lx\t%06lx\t%06lx", (unsigned long)GetSysColor(COLOR_BTNHIGHLIGHT),
                  (unsigned long)GetSysColor(COLOR_BTNSHADOW), (unsigned long)GetSysColor(COLOR_BTNFACE));
    logLine("pause\t" + utf8(name) + "\t" + std::to_string(r.left) + "\t" + std::to_string(r.top) + "\t" +
            std::to_string(r.right - r.left) + "\t" + std::to_string(r.bottom - r.top) + "\t" +
            std::to_string(client.x) + "\t" + std::to_string(client.y) + "\t" + colours);
}

// One step; false when it could not be done in time.
bool step(const std::wstring &s) {
    const size_t colon = s.find(L':');
    const std::wstring verb = s.substr(0, colon), rest = colon == std::wstring::npos ? L"" : s.substr(colon + 1);
    if (verb == L"page" && colon == std::wstring::npos) return waitFor(newPage, nullptr);
    if (verb == L"page") {
        LONG_PTR index = _wtoi(rest.c_str());
        return waitFor(newPageOfIndex, &index);
    }
    if (verb == L"focus" || verb == L"scrolled") {
        int id = _wtoi(rest.c_str());
        return waitFor(verb == L"focus" ? focusOn : scrolled, &id);
    }
    if (verb == L"reread") {
        Sleep(1000);
        HWND page = currentPage(sheet());
        if (page == nullptr) return false;
        logPage(sheet(), page);
        return true;
    }
    if (verb == L"edit" || verb == L"check") {
        HWND control = GetDlgItem(currentPage(sheet()), _wtoi(rest.c_str()));
        if (control == nullptr) return false;
        if (verb == L"check") {
            SendMessageW(control, BM_SETCHECK, BST_CHECKED, 0);
            return true;
        }
        const size_t at = rest.find(L':');
        return at != std::wstring::npos && SendMessageW(control, WM_SETTEXT, 0, (LPARAM)rest.substr(at + 1).c_str());
    }
    if (verb == L"press") {
        HWND sh = sheet();
        const int button = pressOf(rest);
        return sh != nullptr && button >= 0 && PostMessageW(sh, PSM_PRESSBUTTON, (WPARAM)button, 0);
    }
    if (verb == L"click") {
        HWND control = GetDlgItem(currentPage(sheet()), _wtoi(rest.c_str()));
        return control != nullptr && PostMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5)) &&
               PostMessageW(control, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    }
    if (verb == L"key") {
        const struct {
            const wchar_t *name;
            WORD key;
        } keys[] = {{L"return", VK_RETURN}, {L"escape", VK_ESCAPE}, {L"tab", VK_TAB}, {L"down", VK_DOWN},
                    {L"pagedown", VK_NEXT}, {L"space", VK_SPACE}};
        for (const auto &k : keys)
            if (rest == k.name) return typeKey(k.key);
        return false;
    }
    if (verb == L"close") {
        HWND sh = sheet();
        return sh != nullptr && PostMessageW(sh, WM_SYSCOMMAND, SC_CLOSE, 0);
    }
    if (verb == L"answer") {
        const size_t at = rest.rfind(L':');
        if (at == std::wstring::npos) return false;
        BoxWait w{rest.substr(0, at), nullptr};
        if (!waitFor(boxShown, &w)) return false;
        Sleep(300);
        std::string line = "box\t" + utf8(windowText(w.box));
        for (HWND child = GetWindow(w.box, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
            line += "\t" + utf8(windowText(child));
        logLine(line);
        const int id = _wtoi(rest.substr(at + 1).c_str());
        return PostMessageW(w.box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)GetDlgItem(w.box, id));
    }
    if (verb == L"pause") {
        logPause(rest);
        std::wstring go = gLogPath + L"." + rest;
        return waitFor(fileThere, &go[0]);
    }
    if (verb == L"others") {
        for (HWND other = sheet(); other != nullptr; other = sheet()) gOthers.insert(other);
        logLine("others\t" + std::to_string(gOthers.size()));
        return true;
    }
    if (verb == L"gone") {
        if (!waitFor(sheetGone, nullptr)) return false;
        logLine("gone");
        return true;
    }
    return false;
}

void logDrives() {
    const DWORD drives = GetLogicalDrives();
    for (int i = 0; i < 26; ++i) {
        if ((drives & (1u << i)) == 0) continue;
        const char root[4] = {(char)('A' + i), ':', '\\', '\0'};
        logLine(std::string("drive\t") + root[0] + "\t" + std::to_string(GetDriveTypeA(root)));
    }
}

}  // namespace

int main() {
    int argc = 0;
    wchar_t **argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argv == nullptr || argc < 2) {
        std::fprintf(stderr, "usage: setup-wizard-walk LOG STEP...\n");
        return 2;
    }
    gLogPath = argv[1];
    gLog = _wfopen(argv[1], L"a");
    if (gLog == nullptr) return 1;
    logDrives();
    logLine("ready");
    int failed = 0;
    for (int i = 2; i < argc && failed == 0; ++i) {
        if (step(argv[i])) continue;
        logLine("failed\t" + utf8(argv[i]));
        failed = 1;
    }
    std::fclose(gLog);
    return failed;
}
