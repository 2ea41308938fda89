// The end of setup: the program the script names, or the restart with its
// pending-work file, queued replacements and RunOnce value; the second
// stage after the restart, and the program's removal of itself.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cstring>

#include "setup_win32.h"

SetupRebootHook gSetupRebootHook = nullptr;

namespace {

const char kRunOnce[] = "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
const char kRunOnceValue[] = "Quilmont";

std::string shortPath(const std::string &path) {
    char buf[MAX_PATH];
    DWORD n = GetShortPathNameA(path.c_str(), buf, sizeof buf);
    return n > 0 && n < sizeof buf ? std::string(buf) : path;
}

std::string longPath(const std::string &path) {
    char buf[MAX_PATH];
    DWORD n = GetLongPathNameA(path.c_str(), buf, sizeof buf);
    return n > 0 && n < sizeof buf ? std::string(buf) : path;
}

std::string modulePath() {
    char buf[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, buf, sizeof buf);
    return n > 0 && n < sizeof buf ? std::string(buf) : std::string();
}

std::string windowsTemp() {
    char buf[MAX_PATH];
    DWORD n = GetTempPathA(sizeof buf, buf);
    return n > 0 && n < sizeof buf ? std::string(buf) : std::string();
}

bool readWhole(const char *path, std::vector<uint8_t> *out) {
    FILE *f = fopen(path, "rb");
    if (f == nullptr) return false;
    uint8_t buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) out->insert(out->end(), buf, buf + n);
    bool ok = ferror(f) == 0;
    fclose(f);
    return ok;
}

// Writes bytes to path; on failure the last error tells why.
bool writeWhole(const std::string &path, const std::vector<uint8_t> &bytes) {
    HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    DWORD put = 0;
    bool ok = WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr) && put == bytes.size();
    const DWORD error = ok ? ERROR_SUCCESS : GetLastError();
    ok = CloseHandle(f) && ok;
    if (error != ERROR_SUCCESS) SetLastError(error);
    return ok;
}

// The launch command with every macro expanded; "" when it does not run.
std::string launchCommand() {
    const SetupScript &s = gSetup.script;
    if (!gSetup.startPrograms || s.settings.launchFlag == 0 || s.strings.launchCommand[0] == '\0')
        return std::string();
    return SetupExpandMacros(s.strings.launchCommand, gSetup.folders);
}

// Whether path names a program file, tried as the system tries a command's
// prefixes: a name without an extension is tried with ".exe".
bool isProgramFile(const std::string &path) {
    std::string file = path;
    if (strchr(SetupFileName(file.c_str()), '.') == nullptr) file += ".exe";
    const DWORD attributes = GetFileAttributesA(file.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The folder of the program that a command runs, found as the system finds
// it: an unquoted command whose program lies in a folder with blanks runs
// that program, and from its folder.
std::string commandFolder(const std::string &command) {
    return SetupFolderOf(SetupCommandProgram(command, isProgramFile));
}

// Files in use are replaced by the system at the restart.
void queueReplacements() {
    for (const std::string &pair : SetupSplitList(gSetup.pendingList.c_str())) {
        size_t semi = pair.find(';');
        if (semi == std::string::npos) return;
        std::string source = pair.substr(0, semi), target = pair.substr(semi + 1);
        if (gSetup.osKind == kSetupOsNt) {
            MoveFileExA(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_DELAY_UNTIL_REBOOT);
            continue;
        }
        std::string copy = target;
        if (!copy.empty()) copy.back() = '_';
        if (!CopyFileA(source.c_str(), copy.c_str(), FALSE)) continue;
        std::string ini = SetupJoin(gSetup.folders.windows, "wininit.ini");
        WritePrivateProfileStringA("rename", shortPath(target).c_str(), shortPath(copy).c_str(), ini.c_str());
    }
}

// Tells that the restart cannot be arranged: a full drive by its own
// message, any other failure by message with what could not be written
// (NULL: no argument).
void tellRestartFailed(DWORD error, int32_t message, const char *what) {
    // The wizard's end posted the quit message, which would close the box
    // as soon as it is up.
    MSG quit;
    PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    if (SetupCopyFailedMessage(error) == 12) {
        SetupMessage(12, nullptr);
        return;
    }
    SetupMessage(message, what);
}

bool rebootNow() {
    if (gSetupRebootHook != nullptr) return gSetupRebootHook();
    if (gSetup.osKind == kSetupOsNt) {
        HANDLE token;
        if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) return false;
        TOKEN_PRIVILEGES tp{};
        tp.PrivilegeCount = 1;
        tp.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
        bool ok = LookupPrivilegeValueA(nullptr, SE_SHUTDOWN_NAME, &tp.Privileges[0].Luid) &&
                  AdjustTokenPrivileges(token, FALSE, &tp, 0, nullptr, nullptr) && GetLastError() == ERROR_SUCCESS;
        CloseHandle(token);
        if (!ok) return false;
    }
    return ExitWindowsEx(EWX_REBOOT, 0) != 0;
}

}  // namespace

int32_t SetupOsKind() {
    OSVERSIONINFOA v{};
    v.dwOSVersionInfoSize = sizeof v;
    if (!GetVersionExA(&v)) return kSetupOsOther;
    return SetupOsKindOf(v.dwPlatformId, v.dwMinorVersion);
}

std::string SetupModuleFolder() {
    std::string path = modulePath();
    size_t cut = path.find_last_of("\\:");
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

bool SetupRegSetString(HKEY root, const char *key, const char *name, const char *value) {
    HKEY k;
    if (RegCreateKeyA(root, key, &k) != ERROR_SUCCESS) return false;
    LONG r = RegSetValueExA(k, name, 0, REG_SZ, reinterpret_cast<const BYTE *>(value), static_cast<DWORD>(strlen(value) + 1));
    RegCloseKey(k);
    return r == ERROR_SUCCESS;
}

void SetupRegDeleteValue(HKEY root, const char *key, const char *name) {
    if (key[0] == '\0' || name[0] == '\0') return;
    HKEY k;
    if (RegOpenKeyExA(root, key, 0, KEY_ALL_ACCESS, &k) != ERROR_SUCCESS) return;
    RegDeleteValueA(k, name);
    RegCloseKey(k);
}

void SetupDeleteRunOnce() { SetupRegDeleteValue(HKEY_LOCAL_MACHINE, kRunOnce, kRunOnceValue); }

bool SetupBuildProgram(std::string *command, std::string *folder) {
    const SetupSettings &r = gSetup.script.settings;
    const char *program = gSetup.script.strings.program;
    if (!gSetup.startPrograms) return false;
    if (program[0] == '\0' && r.launcherText[0] == '\0' && r.argumentText[0] == '\0') return false;
    const SetupFolders &f = gSetup.folders;
    if (r.launcherText[0] == '\0') {
        std::string file = SetupExpandLeading(program, kSetupColumnCommand, f);
        std::string from = SetupFolderOf(file);
        char found[MAX_PATH] = "";
        HINSTANCE h = FindExecutableA(file.c_str(), from.empty() ? nullptr : from.c_str(), found);
        if (reinterpret_cast<INT_PTR>(h) <= 32) return false;
        *folder = SetupFolderOf(found);
        // Quoted when it holds a blank: a batch file's command interpreter
        // would otherwise run the path's first word.
        *command = strchr(found, ' ') != nullptr ? std::string("\"") + found + "\"" : std::string(found);
    } else {
        *command = shortPath(SetupExpandLeading(r.launcherText, kSetupColumnCommand, f));
        *folder = commandFolder(*command);
    }
    if (r.argumentText[0] != '\0') *command += " " + SetupExpandMacros(r.argumentText, f);
    if (program[0] != '\0') {
        std::string text = SetupExpandMacros(program, f);
        *command += text[0] == '"' ? " " + text : " \"" + text + "\"";
    }
    return true;
}

bool SetupWritePending(std::string *file) {
    char name[MAX_PATH];
    std::string temp = windowsTemp();
    *file = temp;
    if (temp.empty() || GetTempFileNameA(temp.c_str(), "sfx", 0, name) == 0) return false;
    *file = name;
    std::string command, folder;
    SetupBuildProgram(&command, &folder);
    std::vector<uint8_t> bytes = SetupPendingBuild(gSetup.script, gSetup.pendingList, gSetup.selfRegister,
                                                   launchCommand(), command, folder, gSetup.folders.install.c_str());
    if (!writeWhole(name, bytes)) {
        const DWORD error = GetLastError();
        DeleteFileA(name);
        SetLastError(error);
        return false;
    }
    return true;
}

int SetupFinish() {
    const SetupSettings &r = gSetup.script.settings;
    if (!gSetup.restartRequired) {
        if (gSetup.fontsAdded) SendMessageA(HWND_BROADCAST, WM_FONTCHANGE, 0, 0);
        std::string launch = launchCommand();
        if (!launch.empty()) SetupRunCommand(launch, false, false, static_cast<int>(r.launchShow), commandFolder(launch));
        SetupRemoveTempFolder();
        std::string command, folder;
        if (SetupBuildProgram(&command, &folder))
            SetupRunCommand(command, r.programWait != 0, r.programBatch != 0, static_cast<int>(r.programShow), folder);
        return 1;
    }
    // The restart is arranged in full before a file is queued for it: the
    // pending-work file, the copy that runs the second stage, the RunOnce
    // value, and the control file's mark that keeps the sources. A step
    // that fails is told, what the steps before it made is taken away and
    // setup ends unfinished, with nothing replaced at a restart: the
    // sources lie in a folder that the program which started this run
    // removes, and the registry lines would wait for a second stage that
    // never comes.
    std::string pending;
    if (!SetupWritePending(&pending)) {
        tellRestartFailed(GetLastError(), 11, pending.c_str());
        return 0;
    }
    // The copy runs from a folder of its own, which its removal takes away.
    char unique[MAX_PATH] = "";
    std::string temp = windowsTemp();
    std::string self = modulePath();
    std::string copy;
    bool runOnce = false;
    // Tells of the step that failed (its last error still set) and takes
    // away what the steps before it made.
    auto fail = [&](int32_t message, const std::string &what) {
        tellRestartFailed(GetLastError(), message, what.empty() ? nullptr : what.c_str());
        if (runOnce) SetupDeleteRunOnce();
        if (!copy.empty()) DeleteFileA(copy.c_str());
        if (unique[0] != '\0') RemoveDirectoryA(unique);
        DeleteFileA(pending.c_str());
        return 0;
    };
    if (GetTempFileNameA(temp.c_str(), kSetupCopyPrefix, 0, unique) == 0) {
        unique[0] = '\0';
        return fail(4, temp);
    }
    DeleteFileA(unique);
    if (!CreateDirectoryA(unique, nullptr)) {
        const std::string folder = unique;
        unique[0] = '\0';
        return fail(4, folder);
    }
    copy = SetupJoin(unique, SetupFileName(self.c_str()));
    if (!SetupCopyOnce(self.c_str(), copy.c_str(), false)) return fail(11, copy);
    std::string value = shortPath(copy) + " -s " + shortPath(pending);
    if (!SetupRegSetString(HKEY_LOCAL_MACHINE, kRunOnce, kRunOnceValue, value.c_str())) {
        SetLastError(ERROR_SUCCESS);
        return fail(7, std::string());
    }
    runOnce = true;
    // The replacements' sources lie in the working temp folder, which the
    // program that started this run keeps for the restart only when its
    // control file says so: the RunOnce value is the machine's, and another
    // run's would answer for this one.
    if (!WritePrivateProfileStringA("ZTRTP", "Restart", "1", gSetup.controlFile.c_str()))
        return fail(11, gSetup.controlFile);
    queueReplacements();
    if (gSetup.restartNow) {
        rebootNow();
        return 0;
    }
    return 1;
}

void SetupSecondStage(const char *pendingFile) {
    gSetup.owner = GetDesktopWindow();
    SetupSystemFolders(&gSetup.folders);
    std::vector<uint8_t> bytes;
    SetupPending p;
    if (readWhole(pendingFile, &bytes) && SetupPendingParse(bytes.data(), bytes.size(), &p)) {
        gSetup.folders.install = p.settings.defaultFolder;
        for (const std::string &pair : SetupSplitList(p.pendingList.c_str())) {
            size_t semi = pair.find(';');
            if (semi == std::string::npos) break;
            std::string target = pair.substr(semi + 1);
            if (lstrcmpiA(SetupFolderOf(target).c_str(), gSetup.folders.fonts.c_str()) == 0) {
                AddFontResourceA(target.c_str());
                gSetup.fontsAdded = true;
            }
        }
        for (const std::string &item : SetupSplitList(p.selfRegister.c_str()))
            if (!item.empty()) SetupSelfRegister(item.c_str());
        SetupRegWriteLines(p.registryLines);
        if (!p.launchCommand.empty())
            SetupRunCommand(p.launchCommand, false, false, static_cast<int>(p.settings.launchShow),
                            commandFolder(p.launchCommand));
        if (!p.programCommand.empty())
            SetupRunCommand(p.programCommand, p.settings.programWait != 0, p.settings.programBatch != 0,
                            static_cast<int>(p.settings.programShow), p.programFolder);
        if (gSetup.fontsAdded) SendMessageA(HWND_BROADCAST, WM_FONTCHANGE, 0, 0);
    }
    DeleteFileA(pendingFile);
    // Only the copy that the first stage made for the restart goes; a second
    // stage started from anywhere else leaves the program and its folder.
    if (SetupIsRestartCopy(longPath(modulePath()), longPath(windowsTemp()))) SetupSelfRemove();
}

void SetupSelfRemove() {
    const char *batch = "\\qxremov.bat";
    std::string self = modulePath();
    std::string folder = SetupFolderOf(self);
    FILE *f = fopen(batch, "wb");
    if (f == nullptr) return;
    fprintf(f, ":Repeat\r\ndel \"%s\"\r\nif exist \"%s\" goto Repeat\r\nrmdir \"%s\"\r\ndel \"%s\"\r\n", self.c_str(),
            self.c_str(), folder.c_str(), batch);
    fclose(f);
    STARTUPINFOA si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION pi{};
    char line[] = "\\qxremov.bat";
    if (!CreateProcessA(nullptr, line, nullptr, nullptr, FALSE, CREATE_SUSPENDED | IDLE_PRIORITY_CLASS, nullptr, "\\",
                        &si, &pi))
        return;
    SetThreadPriority(pi.hThread, THREAD_PRIORITY_IDLE);
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
    SetPriorityClass(GetCurrentProcess(), REALTIME_PRIORITY_CLASS);
    ResumeThread(pi.hThread);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
}
