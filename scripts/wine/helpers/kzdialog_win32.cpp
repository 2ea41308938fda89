// The scenario harness's dialog helper. Runs in the same Wine prefix as the
// program under test, finds its dialog and message-box windows, logs what
// they show and answers them by rules.
//
//   kzdialog LOG_FILE [--timeout SECONDS] [--settle MS] [--class NAME]... [RULE...]
//
// --timeout SECONDS ends it after that time (120 s when not given; 0: never,
// the prefix's end ends it). --class NAME also logs the top-level windows
// of that window class (a splash, say); rules apply to them as to dialogs.
//
// Rules, tried in order on each dialog the first time it is seen; MATCH is
// "id:N" (the dialog has a control with id N), "class:NAME" or any text
// that the caption or a control text contains:
//   --press MATCH=ID          clicks button ID
//   --check MATCH=ID          picks radio button or check box ID
//   --edit MATCH=ID:TEXT      sets the text of control ID
//   --sheet MATCH=BUTTON      presses a property-sheet button: back, next,
//                             finish, cancel (PSM_PRESSBUTTON)
//   --select MATCH=ID:ROW     selects row ROW of list box ID and tells the
//                             dialog, as a click on the row does
//   --choose MATCH=ID:TEXT    selects the first entry of combo box ID that
//                             contains TEXT and tells the dialog
//   --close MATCH             closes the dialog (WM_CLOSE)
// Several rules may match one dialog; all that match are applied in order.
//
// Log lines (UTF-8, fields separated by tabs, one dialog numbered N):
//   window N CLASS CAPTION LEFT TOP WIDTH HEIGHT TICK
//   control N ID CLASS TEXT STYLE(hex) LEFT TOP WIDTH HEIGHT
//   row N ID INDEX TEXT
//   answer N RULE
//   gone N TICK
// TICK is the millisecond clock (GetTickCount) when the helper noticed.
// The helper ends after TIMEOUT seconds (default 120) or when killed.
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

#include "wintext_win32.h"

namespace {

enum RuleKind { rulePress, ruleCheck, ruleEdit, ruleSheet, ruleSelect, ruleChoose, ruleClose };

struct Rule {
    RuleKind kind;
    std::wstring match;
    int id;
    std::wstring text;  // edit text, or the sheet button's name
    std::wstring spelling;
};

struct Seen {
    HWND hwnd;
    int number;
};

FILE *logFile = nullptr;
std::vector<Rule> rules;
std::vector<Seen> seen;
std::vector<std::wstring> extraClasses;
int settleMs = 300;

void logLine(const std::string &line) {
    std::fprintf(logFile, "%s\n", line.c_str());
    std::fflush(logFile);
}

bool isListBox(const std::wstring &cls) { return _wcsicmp(cls.c_str(), L"ListBox") == 0; }

// A dialog or message box: the dialog class, visible, not yet gone.
bool isDialog(HWND hwnd) {
    if (!IsWindowVisible(hwnd)) return false;
    const std::wstring cls = className(hwnd);
    if (cls == L"#32770") return true;
    for (const std::wstring &extra : extraClasses)
        if (_wcsicmp(cls.c_str(), extra.c_str()) == 0) return true;
    return false;
}

struct ChildList {
    std::vector<HWND> children;
};

BOOL CALLBACK collectChild(HWND hwnd, LPARAM data) {
    reinterpret_cast<ChildList *>(data)->children.push_back(hwnd);
    return TRUE;
}

std::vector<HWND> childrenOf(HWND dialog) {
    ChildList list;
    EnumChildWindows(dialog, collectChild, (LPARAM)&list);
    return list.children;
}

void logDialog(HWND dialog, int number, DWORD noticed) {
    RECT r;
    GetWindowRect(dialog, &r);
    const std::string n = std::to_string(number);
    logLine("window\t" + n + "\t" + utf8(className(dialog)) + "\t" + utf8(windowText(dialog)) + "\t" +
            std::to_string(r.left) + "\t" + std::to_string(r.top) + "\t" + std::to_string(r.right - r.left) + "\t" +
            std::to_string(r.bottom - r.top) + "\t" + std::to_string(noticed));
    for (HWND child : childrenOf(dialog)) {
        const int id = GetDlgCtrlID(child);
        const std::wstring cls = className(child);
        char style[16];
        std::snprintf(style, sizeof style, "%08lx", (unsigned long)GetWindowLongW(child, GWL_STYLE));
        RECT cr;
        GetWindowRect(child, &cr);
        logLine("control\t" + n + "\t" + std::to_string(id) + "\t" + utf8(cls) + "\t" + utf8(windowText(child)) +
                "\t" + style + "\t" + std::to_string(cr.left) + "\t" + std::to_string(cr.top) + "\t" +
                std::to_string(cr.right - cr.left) + "\t" + std::to_string(cr.bottom - cr.top));
        if (!isListBox(cls)) continue;
        // The wide call: across processes Wine hands the ANSI one wide
        // text, which then reads as one character.
        const LRESULT count = SendMessageW(child, LB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            const LRESULT len = SendMessageW(child, LB_GETTEXTLEN, (WPARAM)i, 0);
            if (len < 0) continue;
            std::wstring row((size_t)len + 1, L'\0');
            const LRESULT got = SendMessageW(child, LB_GETTEXT, (WPARAM)i, (LPARAM)&row[0]);
            row.resize(got > 0 ? (size_t)got : 0);
            logLine("row\t" + n + "\t" + std::to_string(id) + "\t" + std::to_string((long long)i) + "\t" + utf8(row));
        }
    }
}

bool matches(HWND dialog, const std::wstring &match) {
    if (match.compare(0, 3, L"id:") == 0) return GetDlgItem(dialog, _wtoi(match.c_str() + 3)) != nullptr;
    if (match.compare(0, 6, L"class:") == 0) {
        for (HWND child : childrenOf(dialog))
            if (_wcsicmp(className(child).c_str(), match.c_str() + 6) == 0) return true;
        return false;
    }
    if (windowText(dialog).find(match) != std::wstring::npos) return true;
    for (HWND child : childrenOf(dialog))
        if (windowText(child).find(match) != std::wstring::npos) return true;
    return false;
}

int sheetButton(const std::wstring &name) {
    if (name == L"back") return PSBTN_BACK;
    if (name == L"next") return PSBTN_NEXT;
    if (name == L"finish") return PSBTN_FINISH;
    if (name == L"cancel") return PSBTN_CANCEL;
    return -1;
}

void apply(HWND dialog, const Rule &rule) {
    HWND control = GetDlgItem(dialog, rule.id);
    switch (rule.kind) {
    case rulePress:
        // WM_COMMAND from the button, as a click sends it; works also
        // for buttons that are hidden behind a bitmap.
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(rule.id, BN_CLICKED), (LPARAM)control);
        break;
    case ruleCheck:
        SendMessageW(control, BM_CLICK, 0, 0);
        break;
    case ruleEdit:
        SendMessageW(control, WM_SETTEXT, 0, (LPARAM)rule.text.c_str());
        break;
    case ruleSheet:
        PostMessageW(dialog, PSM_PRESSBUTTON, (WPARAM)sheetButton(rule.text), 0);
        break;
    case ruleSelect:
        SendMessageW(control, LB_SETCURSEL, (WPARAM)_wtoi(rule.text.c_str()), 0);
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(rule.id, LBN_SELCHANGE), (LPARAM)control);
        break;
    case ruleChoose: {
        const LRESULT count = SendMessageW(control, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; i++) {
            const LRESULT len = SendMessageW(control, CB_GETLBTEXTLEN, (WPARAM)i, 0);
            if (len < 0) continue;
            std::wstring entry((size_t)len + 1, L'\0');
            SendMessageW(control, CB_GETLBTEXT, (WPARAM)i, (LPARAM)&entry[0]);
            if (entry.find(rule.text) == std::wstring::npos) continue;
            SendMessageW(control, CB_SETCURSEL, (WPARAM)i, 0);
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(rule.id, CBN_SELCHANGE), (LPARAM)control);
            break;
        }
        break;
    }
    case ruleClose:
        PostMessageW(dialog, WM_CLOSE, 0, 0);
        break;
    }
}

BOOL CALLBACK visitTopLevel(HWND hwnd, LPARAM) {
    if (!isDialog(hwnd)) return TRUE;
    for (const Seen &s : seen)
        if (s.hwnd == hwnd) return TRUE;
    const int number = (int)seen.size() + 1;
    seen.push_back({hwnd, number});
    const DWORD noticed = GetTickCount();
    // Let the dialog finish filling itself before reading it.
    Sleep((DWORD)settleMs);
    logDialog(hwnd, number, noticed);
    for (const Rule &rule : rules) {
        if (!matches(hwnd, rule.match)) continue;
        logLine("answer\t" + std::to_string(number) + "\t" + utf8(rule.spelling));
        apply(hwnd, rule);
    }
    return TRUE;
}

void noteGone() {
    for (Seen &s : seen) {
        if (s.hwnd == nullptr || IsWindow(s.hwnd)) continue;
        logLine("gone\t" + std::to_string(s.number) + "\t" + std::to_string(GetTickCount()));
        s.hwnd = nullptr;
    }
}

bool parseRule(const std::wstring &option, const std::wstring &value, Rule *rule) {
    rule->spelling = option + L" " + value;
    if (option == L"--close") {
        rule->kind = ruleClose;
        rule->match = value;
        rule->id = 0;
        return true;
    }
    const size_t eq = value.rfind(L'=');
    if (eq == std::wstring::npos) return false;
    rule->match = value.substr(0, eq);
    std::wstring rest = value.substr(eq + 1);
    if (option == L"--sheet") {
        rule->kind = ruleSheet;
        rule->text = rest;
        rule->id = 0;
        return sheetButton(rest) >= 0;
    }
    if (option == L"--edit" || option == L"--select" || option == L"--choose") {
        // MATCH=ID:TEXT; the text may itself hold "=", so split at the
        // first "=" instead.
        const size_t first = value.find(L'=');
        rule->match = value.substr(0, first);
        rest = value.substr(first + 1);
        const size_t colon = rest.find(L':');
        if (colon == std::wstring::npos) return false;
        rule->kind = option == L"--edit" ? ruleEdit : option == L"--select" ? ruleSelect : ruleChoose;
        rule->id = _wtoi(rest.substr(0, colon).c_str());
        rule->text = rest.substr(colon + 1);
        return true;
    }
    rule->id = _wtoi(rest.c_str());
    if (option == L"--press") rule->kind = rulePress;
    else if (option == L"--check") rule->kind = ruleCheck;
    else return false;
    return true;
}

}  // namespace

int main() {
    int argc = 0;
    wchar_t **argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argv == nullptr || argc < 2) {
        std::fprintf(stderr, "usage: kzdialog LOG_FILE [--timeout S] [--settle MS] [RULE...]\n");
        return 2;
    }
    logFile = _wfopen(argv[1], L"a");
    if (logFile == nullptr) return 1;
    DWORD timeoutMs = 120000;
    for (int i = 2; i < argc; i += 2) {
        if (i + 1 >= argc) return 2;
        const std::wstring option = argv[i], value = argv[i + 1];
        if (option == L"--timeout") {
            timeoutMs = (DWORD)_wtoi(value.c_str()) * 1000;
            continue;
        }
        if (option == L"--class") {
            extraClasses.push_back(value);
            continue;
        }
        if (option == L"--settle") {
            settleMs = _wtoi(value.c_str());
            continue;
        }
        Rule rule;
        if (!parseRule(option, value, &rule)) {
            std::fprintf(stderr, "kzdialog: bad rule %ls %ls\n", option.c_str(), value.c_str());
            return 2;
        }
        rules.push_back(rule);
    }
    logLine("ready");
    const DWORD start = GetTickCount();
    // --timeout 0: until the prefix ends it.
    while (timeoutMs == 0 || GetTickCount() - start < timeoutMs) {
        EnumWindows(visitTopLevel, 0);
        noteGone();
        Sleep(100);
    }
    std::fclose(logFile);
    return 0;
}
