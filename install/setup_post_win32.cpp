// The system changes after the copy: the script's data files, shortcuts,
// self-registration and registry lines; and the command runner they share
// with the end of setup.
#include <windows.h>
#include <objbase.h>
#include <ole2.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cstdio>
#include <cstring>

#include "setup_win32.h"

namespace {

// Applies the script's changes to the system after the copy. SetupPostCopy runs the steps in
// order: data files, shortcuts and, unless pendingList holds something, self-registration and
// registry lines. They read folders, settings and data blocks from gSetup, which must be filled
// beforehand. A step that fails is passed over without a report to the caller. SetupRunCommand
// starts programs, and SetupSelfRegister uses it for .exe files.
bool writeWhole(const std::string &path, const std::vector<uint8_t> &bytes) {
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    // An empty vector skips the write, as its data() may be null, and still counts as success with
    // 0 bytes written. The size comparison below also catches a short write.
    BOOL ok = bytes.empty() || WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(h);
    return ok && written == bytes.size();
}

std::wstring wide(const std::string &s) {
    int n = MultiByteToWideChar(CP_ACP, 0, s.c_str(), -1, nullptr, 0);
    // n includes the terminating zero, which the resize below cuts off again. If the conversion
    // fails, n is 0 and the one zero character kept here makes the result empty.
    std::wstring w(n > 0 ? static_cast<size_t>(n) : 1, L'\0');
    MultiByteToWideChar(CP_ACP, 0, s.c_str(), -1, &w[0], n);
    w.resize(wcslen(w.c_str()));
    return w;
}

// The working folder: a macro stands for its folder alone.
std::string workFolderOf(const std::string &field) {
    if (field.empty() || field[0] != '<') return field;
    size_t close = field.find('>');
    std::string macro = close == std::string::npos ? field : field.substr(0, close + 1);
    return SetupExpandLeading(macro.c_str(), kSetupColumnCommand, gSetup.folders);
}

// COM must be initialised on this thread, which SetupShortcuts does. Optional fields are set only
// when the script gave them, so the shell's defaults hold otherwise.
void makeLink(const SetupShortcut &s, const std::string &folder) {
    IShellLinkA *link = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                reinterpret_cast<void **>(&link))))
        return;
    const SetupFolders &f = gSetup.folders;
    link->SetPath(SetupExpandLeading(s.target.c_str(), kSetupColumnCommand, f).c_str());
    link->SetDescription(s.name.c_str());
    if (!s.arguments.empty()) link->SetArguments(SetupExpandLeading(s.arguments.c_str(), kSetupColumnCommand, f).c_str());
    if (s.hotKey != 0) link->SetHotkey(s.hotKey);
    // A negative value means that the script gave no window state; 0 is a valid one, SW_HIDE.
    if (s.showCmd >= 0) link->SetShowCmd(s.showCmd);
    if (!s.iconFile.empty()) {
        size_t close = s.iconFile[0] == '<' ? s.iconFile.find('>') : std::string::npos;
        bool macro = s.iconFile[0] == '<';
        // An icon path with a macro counts only if a backslash follows the ">": "<Win>\a.ico" is
        // set, a bare "<Win>" is not. The npos test must come first, since close + 1 would wrap to
        // 0.
        if (!macro || (close != std::string::npos && s.iconFile.compare(close + 1, 1, "\\") == 0))
            link->SetIconLocation(SetupExpandLeading(s.iconFile.c_str(), kSetupColumnCommand, f).c_str(), s.iconIndex);
    }
    if (!s.workFolder.empty()) link->SetWorkingDirectory(workFolderOf(s.workFolder).c_str());
    std::string file = SetupJoin(folder, (s.name + ".lnk").c_str());
    // The folder is taken from the full file path, so a shortcut name that contains a backslash
    // gets its subfolder too. It must exist before Save.
    SetupMakeFolders(SetupFolderOf(file));
    IPersistFile *persist = nullptr;
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void **>(&persist)))) {
        persist->Save(wide(file).c_str(), TRUE);
        persist->Release();
    }
    link->Release();
}

// The shell folder of a list, "" when the shell reports none.
std::string listFolder(int list) {
    // Rows follow the order of strings.shortcuts; the columns are the current user's folder and
    // the one for all users. SendTo has no common folder, so it repeats its own.
    static const int kFolders[kSetupShortcutLists][2] = {
        {CSIDL_PROGRAMS, CSIDL_COMMON_PROGRAMS},
        {CSIDL_DESKTOPDIRECTORY, CSIDL_COMMON_DESKTOPDIRECTORY},
        {CSIDL_SENDTO, CSIDL_SENDTO},
        {CSIDL_STARTMENU, CSIDL_COMMON_STARTMENU},
        {CSIDL_STARTUP, CSIDL_COMMON_STARTUP},
    };
    bool allUsers = gSetup.osKind == kSetupOsNt && gSetup.script.settings.allUsers != 0;
    char buf[MAX_PATH];
    if (!SHGetSpecialFolderPathA(nullptr, buf, kFolders[list][allUsers ? 1 : 0], FALSE)) return std::string();
    std::string folder = buf;
    // Only the Programs list goes into a subfolder, the one named by the script.
    if (list == 0) folder = SetupJoin(folder, gSetup.script.strings.programsFolder);
    return folder;
}

HKEY rootKey(SetupRegRoot root) {
    switch (root) {
    case kRegClassesRoot: return HKEY_CLASSES_ROOT;
    case kRegLocalMachine: return HKEY_LOCAL_MACHINE;
    case kRegCurrentUser: return HKEY_CURRENT_USER;
    case kRegUsers: return HKEY_USERS;
    case kRegCurrentConfig: return HKEY_CURRENT_CONFIG;
    case kRegDynData: return HKEY_DYN_DATA;
    }
    return HKEY_CURRENT_USER;
}

DWORD regType(SetupRegType t) {
    switch (t) {
    case kRegString: return REG_SZ;
    case kRegExpandString: return REG_EXPAND_SZ;
    case kRegMultiString: return REG_MULTI_SZ;
    case kRegDword: return REG_DWORD;
    case kRegBinary: return REG_BINARY;
    }
    return REG_SZ;
}

}  // namespace

void SetupWriteDataFiles() {
    const SetupScript &s = gSetup.script;
    if (s.settings.dataFiles == 0) return;
    std::string path = SetupExpandLeading(s.settings.dataFilePath, kSetupColumnCommand, gSetup.folders);
    if (path.empty()) return;
    // The second file is written only once the first is complete.
    if (!writeWhole(path, s.block[6])) return;
    writeWhole(SetupSecondDataPath(path), s.block[7]);
}

void SetupShortcuts() {
    // A thread that already has OLE initialised returns S_FALSE, which passes this test and still
    // needs the matching OleUninitialize at the end.
    if (FAILED(OleInitialize(nullptr))) return;
    for (int list = 0; list < static_cast<int>(kSetupShortcutLists); ++list) {
        const std::vector<const char *> &entries = gSetup.script.strings.shortcuts[list];
        if (entries.empty()) continue;
        std::string folder = listFolder(list);
        if (folder.empty()) continue;
        SetupShortcut inherit, one;
        // All entries of a list are parsed with the same inherit, so what one entry leaves there
        // can reach the next. The reset keeps it from crossing into another list.
        SetupShortcutReset(&inherit);
        for (const char *e : entries)
            if (SetupParseShortcut(e, &inherit, &one)) makeLink(one, folder);
    }
    OleUninitialize();
}

void SetupRegWriteLines(const std::vector<uint8_t> &block) {
    std::string text(block.begin(), block.end());
    // Drops everything from the first zero byte on, so padding in the block does not become part
    // of the last line.
    text.resize(strlen(text.c_str()));
    for (const std::string &line : SetupSplitList(text.c_str())) {
        SetupRegLine r;
        if (!SetupParseRegLine(line, &r)) continue;
        SetupRegExpand(&r, gSetup.folders);
        HKEY key;
        // Opens the key if it exists and creates it otherwise. A line that cannot be parsed or
        // whose key cannot be opened is skipped, and the rest still run.
        if (RegCreateKeyA(rootKey(r.root), r.subKey.c_str(), &key) != ERROR_SUCCESS) continue;
        RegSetValueExA(key, r.valueName.c_str(), 0, regType(r.type), r.data.data(), static_cast<DWORD>(r.data.size()));
        RegCloseKey(key);
    }
}

void SetupSelfRegister(const char *path) {
    size_t n = strlen(path);
    // The length test keeps path + n - 4 from pointing before the string. An .exe registers itself
    // in a hidden process that is waited for; any other file is loaded and its DllRegisterServer
    // called.
    if (n >= 4 && lstrcmpiA(path + n - 4, ".exe") == 0) {
        SetupRunCommand(std::string(path) + " /REGSERVER", true, false, SW_HIDE, SetupFolderOf(path));
        return;
    }
    HMODULE lib = LoadLibraryA(path);
    if (lib == nullptr) return;
    typedef HRESULT(STDAPICALLTYPE * RegisterProc)();
    RegisterProc reg = reinterpret_cast<RegisterProc>(reinterpret_cast<void *>(GetProcAddress(lib, "DllRegisterServer")));
    if (reg != nullptr) reg();
    // The library must stay loaded until reg has returned, as that code lives inside it.
    FreeLibrary(lib);
}

void SetupPostCopy() {
    SetupWriteDataFiles();
    SetupShortcuts();
    // With files still pending, registration and registry lines are left out here, while data
    // files and shortcuts have already been made.
    if (!gSetup.pendingList.empty()) return;
    for (const std::string &item : SetupSplitList(gSetup.selfRegister.c_str()))
        if (!item.empty()) SetupSelfRegister(item.c_str());
    SetupRegWriteLines(gSetup.script.block[5]);
}

namespace {

// A batch file in the Windows temp folder that runs the command and clears
// the console; "" when it cannot be made.
std::string makeBatch(const std::string &command) {
    char temp[MAX_PATH], file[MAX_PATH];
    if (GetTempPathA(sizeof temp, temp) == 0 || GetTempFileNameA(temp, "tty", 0, file) == 0) return std::string();
    // GetTempFileNameA creates the file as well as naming it. Only the name is wanted, with its
    // extension changed: tty1A2B.tmp becomes tty1A2B.bat.
    DeleteFileA(file);
    std::string bat = file;
    size_t dot = bat.find_last_of('.');
    if (dot != std::string::npos && dot > bat.find_last_of('\\')) bat.resize(dot);
    bat += ".bat";
    std::string body;
    size_t n = command.size();
    // A command that is itself a batch file has its contents copied, so that the cls can follow
    // them. The whole command is used as the file name, so this path has no room for arguments.
    if (n >= 4 && lstrcmpiA(command.c_str() + n - 4, ".bat") == 0) {
        FILE *in = fopen(command.c_str(), "rb");
        if (in != nullptr) {
            char buf[4096];
            size_t got;
            while ((got = fread(buf, 1, sizeof buf, in)) > 0) body.append(buf, got);
            fclose(in);
        }
        // An unreadable or empty batch file gives "", which SetupRunCommand reports as 0.
        if (body.empty()) return std::string();
        body += "\r\ncls\r\n";
    } else {
        body = "@echo off\r\n" + command + "\r\ncls\r\n";
    }
    if (!writeWhole(bat, std::vector<uint8_t>(body.begin(), body.end()))) {
        DeleteFileA(bat.c_str());
        return std::string();
    }
    return bat;
}

}  // namespace

// Returns 1 once the process has started and 0 if it could not; the exit code is not passed on.
// batch has an effect only together with wait, because the temporary file can be deleted only
// after the command is through with it.
int SetupRunCommand(const std::string &command, bool wait, bool batch, int show, const std::string &folder) {
    std::string line = command;
    std::string bat;
    if (wait && batch) {
        bat = makeBatch(command);
        if (bat.empty()) return 0;
        line = bat;
    }
    STARTUPINFOA si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = static_cast<WORD>(show);
    PROCESS_INFORMATION pi{};
    // CreateProcessA takes the command line through a non-const pointer, hence a writable copy
    // with its own terminator.
    std::vector<char> cmd(line.begin(), line.end());
    cmd.push_back('\0');
    if (!CreateProcessA(nullptr, cmd.data(), nullptr, nullptr, TRUE, 0, nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &si, &pi)) {
        if (!bat.empty()) DeleteFileA(bat.c_str());
        return 0;
    }
    CloseHandle(pi.hThread);
    if (wait) {
        // Waits on the process itself (an exit code of 259 is an ordinary
        // exit), offering every message to the wizard meanwhile.
        for (;;) {
            DWORD r = MsgWaitForMultipleObjects(1, &pi.hProcess, FALSE, INFINITE, QS_ALLINPUT);
            // WAIT_OBJECT_0 + 1 means that messages are waiting; any other result, the end of the
            // process or a failed wait, leaves the loop.
            if (r != WAIT_OBJECT_0 + 1) break;
            SetupPumpMessages();
            // Handling messages can destroy the background window. The wait then ends early, the
            // command may still be running, and the result is still 1.
            if (gSetup.background != nullptr && !IsWindow(gSetup.background)) break;
        }
        if (!bat.empty()) DeleteFileA(bat.c_str());
    }
    CloseHandle(pi.hProcess);
    return 1;
}
