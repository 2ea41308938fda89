// setup-probe: runs the file installation and the steps after the copy of
// a script, as the silent run does, for the Windows scenarios.
//   setup-probe SCRIPT --temp DIR [--exe DIR] [--os KIND] [--post]
//               [--answers N=A[:TEXT],...] [--log FILE] [--real]
// Messages go to the answers (per message number, in turn; 1 when none is
// left) and are logged as "number|argument|field"; --real shows them.
// --interactive DIR: each message is appended to DIR\asked.txt as in the log
// and answered by the "A[:TEXT]" that the scenario writes into DIR\answer.txt.
// Prints "install=R", "pending=...", "selfregister=..." and "fonts=F";
// with --fontface NAME also "fontface=1" when that face enumerates.
//   setup-probe --readlink LINK: prints the shell link's fields.
//   --ask N[:FIELD] (with or without --real) asks message N before the
//   installation, with FIELD as its argument (message 17: text argument 2),
//   and prints "answer=A", "field=..." and "restartnow=R"; nothing is
//   installed then.
// --silent runs the silent run in place of the installation and prints
// "silent=R", "restart=R" and "done=D"; --close checks the background
// window's close box before and after the install.
// --icon makes the background window and prints its class icon's size and
// most frequent colour ("icon=WxH", "iconcolour=RRGGBB") and what is left
// of the script's icon block ("block3=N").
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "setup_win32.h"

namespace {

struct Answer {
    int value;
    std::string text;
};
std::map<int, std::deque<Answer>> gAnswers;
FILE *gLog = nullptr;
std::string gInteractive;

Answer interactiveAnswer(int32_t number, const char *argument, const std::string *field) {
    std::string asked = gInteractive + "\\asked.txt", answer = gInteractive + "\\answer.txt";
    FILE *f = fopen(asked.c_str(), "ab");
    if (f != nullptr) {
        fprintf(f, "%d|%s|%s\n", number, argument != nullptr ? argument : "", field != nullptr ? field->c_str() : "");
        fclose(f);
    }
    char line[512] = "";
    for (int tries = 0; tries < 6000; ++tries) {
        f = fopen(answer.c_str(), "rb");
        if (f != nullptr) {
            size_t n = fread(line, 1, sizeof line - 1, f);
            line[n] = '\0';
            fclose(f);
            if (n > 0) break;
        }
        Sleep(50);
    }
    DeleteFileA(answer.c_str());
    const char *colon = strchr(line, ':');
    std::string text = colon != nullptr ? colon + 1 : "";
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return Answer{atoi(line), text};
}

int answerHook(int32_t number, const char *argument, std::string *field) {
    if (gLog != nullptr) {
        fprintf(gLog, "%d|%s|%s\n", number, argument != nullptr ? argument : "", field != nullptr ? field->c_str() : "");
        fflush(gLog);
    }
    Answer a{1, ""};
    auto &queue = gAnswers[number];
    if (!gInteractive.empty()) {
        a = interactiveAnswer(number, argument, field);
    } else if (!queue.empty()) {
        a = queue.front();
        queue.pop_front();
    }
    if (number == 15) gSetup.restartNow = a.text == "now";
    else if (!a.text.empty() && field != nullptr) *field = a.text;
    return a.value;
}

void parseAnswers(const std::string &list) {
    size_t at = 0;
    while (at < list.size()) {
        size_t end = list.find(',', at);
        if (end == std::string::npos) end = list.size();
        std::string one = list.substr(at, end - at);
        size_t eq = one.find('='), colon = one.find(':');
        if (eq != std::string::npos) {
            Answer a{atoi(one.c_str() + eq + 1), colon != std::string::npos ? one.substr(colon + 1) : ""};
            gAnswers[atoi(one.c_str())].push_back(a);
        }
        at = end + 1;
    }
}

int CALLBACK faceFound(const LOGFONTA *, const TEXTMETRICA *, DWORD, LPARAM found) {
    *reinterpret_cast<bool *>(found) = true;
    return 0;
}

bool faceEnumerates(const char *face) {
    LOGFONTA lf{};
    lf.lfCharSet = DEFAULT_CHARSET;
    lstrcpynA(lf.lfFaceName, face, LF_FACESIZE);
    HDC dc = GetDC(nullptr);
    bool found = false;
    EnumFontFamiliesExA(dc, &lf, faceFound, reinterpret_cast<LPARAM>(&found), 0);
    ReleaseDC(nullptr, dc);
    return found;
}

// The icon's size and its colour image's most frequent colour as RRGGBB.
void printIcon(HICON icon) {
    ICONINFO ii{};
    BITMAP bm{};
    if (icon == nullptr || !GetIconInfo(icon, &ii) || ii.hbmColor == nullptr ||
        GetObjectA(ii.hbmColor, sizeof bm, &bm) == 0) {
        printf("icon=none\n");
        return;
    }
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = bm.bmWidth;
    bi.bmiHeader.biHeight = -bm.bmHeight;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    std::vector<uint32_t> pixels(static_cast<size_t>(bm.bmWidth) * bm.bmHeight);
    HDC dc = GetDC(nullptr);
    GetDIBits(dc, ii.hbmColor, 0, static_cast<UINT>(bm.bmHeight), pixels.data(), &bi, DIB_RGB_COLORS);
    ReleaseDC(nullptr, dc);
    std::map<uint32_t, int> counts;
    for (uint32_t p : pixels) ++counts[p & 0xffffff];
    uint32_t most = 0;
    int best = -1;
    for (const auto &c : counts)
        if (c.second > best) most = c.first, best = c.second;
    printf("icon=%ldx%ld\niconcolour=%06x\n", static_cast<long>(bm.bmWidth), static_cast<long>(bm.bmHeight), most);
    DeleteObject(ii.hbmColor);
    if (ii.hbmMask != nullptr) DeleteObject(ii.hbmMask);
}

int readLink(const char *path) {
    if (FAILED(CoInitialize(nullptr))) return 1;
    IShellLinkA *link = nullptr;
    IPersistFile *file = nullptr;
    int rc = 1;
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                   reinterpret_cast<void **>(&link))) &&
        SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void **>(&file)))) {
        wchar_t wide[MAX_PATH];
        MultiByteToWideChar(CP_ACP, 0, path, -1, wide, MAX_PATH);
        if (SUCCEEDED(file->Load(wide, STGM_READ))) {
            char buf[MAX_PATH];
            int index = 0, show = 0;
            WORD hot = 0;
            link->GetPath(buf, MAX_PATH, nullptr, SLGP_RAWPATH);
            printf("path=%s\n", buf);
            link->GetArguments(buf, MAX_PATH);
            printf("arguments=%s\n", buf);
            link->GetDescription(buf, MAX_PATH);
            printf("description=%s\n", buf);
            link->GetWorkingDirectory(buf, MAX_PATH);
            printf("workdir=%s\n", buf);
            link->GetIconLocation(buf, MAX_PATH, &index);
            printf("icon=%s,%d\n", buf, index);
            link->GetHotkey(&hot);
            printf("hotkey=%04x\n", hot);
            link->GetShowCmd(&show);
            printf("show=%d\n", show);
            rc = 0;
        }
    }
    if (file != nullptr) file->Release();
    if (link != nullptr) link->Release();
    CoUninitialize();
    return rc;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: setup-probe SCRIPT --temp DIR [options]\n");
        return 2;
    }
    if (std::string(argv[1]) == "--readlink") return argc > 2 ? readLink(argv[2]) : 2;
    bool post = false, real = false;
    const char *face = nullptr;
    const char *ask = nullptr;
    bool silent = false, closeTest = false, iconTest = false;
    gSetup.osKind = kSetupOsNt;
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        const char *next = i + 1 < argc ? argv[i + 1] : "";
        if (a == "--temp") gSetup.folders.temp = next, ++i;
        else if (a == "--exe") gSetup.folders.exe = next, ++i;
        else if (a == "--os") gSetup.osKind = atoi(next), ++i;
        else if (a == "--answers") parseAnswers(next), ++i;
        else if (a == "--log") gLog = fopen(next, "w"), ++i;
        else if (a == "--post") post = true;
        else if (a == "--real") real = true;
        else if (a == "--fontface") face = next, ++i;
        else if (a == "--ask") ask = next, ++i;
        else if (a == "--silent") silent = true;
        else if (a == "--close") closeTest = true;
        else if (a == "--icon") iconTest = true;
        else if (a == "--interactive") gInteractive = next, ++i;
    }
    if (!SetupReadScript(argv[1], &gSetup.script)) {
        printf("install=script\n");
        return 3;
    }
    if (!real) gSetupMessageHook = answerHook;
    if (ask != nullptr) {
        int number = atoi(ask);
        const char *colon = strchr(ask, ':');
        std::string field = colon != nullptr ? colon + 1 : "";
        int answer = number == 17 ? SetupMessageEdit(17, &field, "2")
                                  : colon != nullptr ? SetupMessageEdit(number, &field) : SetupMessage(number, nullptr);
        printf("answer=%d\nfield=%s\nrestartnow=%d\n", answer, field.c_str(), gSetup.restartNow ? 1 : 0);
        return 0;
    }
    SetupSystemFolders(&gSetup.folders);
    const SetupSettings &s = gSetup.script.settings;
    gSetup.folders.install = SetupDefaultFolder(s.defaultFolder, gSetup.script.strings.product, gSetup.folders);
    gSetup.backupFolder = SetupExpandLeading(s.backupFolder, kSetupColumnFolder, gSetup.folders);
    if (iconTest) {
        HWND wnd = SetupCreateBackground(GetModuleHandleA(nullptr));
        printIcon(reinterpret_cast<HICON>(GetClassLongPtrA(wnd, GCLP_HICON)));
        printf("block3=%u\n", static_cast<unsigned>(gSetup.script.block[2].size()));
        return 0;
    }
    if (closeTest) {
        // Before the install the close box asks message 0 (answered from
        // --answers); afterwards it closes at once.
        HWND wnd = SetupCreateBackground(GetModuleHandleA(nullptr));
        SendMessageA(wnd, WM_CLOSE, 0, 0);
        printf("open-after-first-close=%d\n", IsWindow(wnd) ? 1 : 0);
        gSetup.installDone = true;
        SendMessageA(wnd, WM_CLOSE, 0, 0);
        printf("open-after-install=%d\n", IsWindow(wnd) ? 1 : 0);
        if (gLog != nullptr) fclose(gLog);
        return 0;
    }
    if (silent) {
        gSetup.background = SetupCreateBackground(GetModuleHandleA(nullptr));
        bool r = SetupSilentRun();
        printf("silent=%d\nrestart=%d\ndone=%d\npending=%s\n", r ? 1 : 0, gSetup.restartRequired ? 1 : 0,
               gSetup.installDone ? 1 : 0, gSetup.pendingList.c_str());
        fflush(stdout);
        if (gLog != nullptr) fclose(gLog);
        return 0;
    }
    int ok = SetupInstall();
    if (ok && post) SetupPostCopy();
    printf("install=%d\npending=%s\nselfregister=%s\nfonts=%d\n", ok, gSetup.pendingList.c_str(),
           gSetup.selfRegister.c_str(), gSetup.fontsAdded ? 1 : 0);
    if (face != nullptr) printf("fontface=%d\n", faceEnumerates(face) ? 1 : 0);
    fflush(stdout);
    if (gLog != nullptr) fclose(gLog);
    return ok ? 0 : 1;
}
