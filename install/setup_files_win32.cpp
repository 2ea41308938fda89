// File installation: the sources into the working temp folder (from
// cabinets or disks), then every file-list entry to its target under the
// overwrite rules, with targets in use queued for the restart.
#include <windows.h>
#include <commctrl.h>
#include <prsht.h>
#include <shlobj.h>

#include "setup_win32.h"
#include "member_name.h"

SetupRun gSetup;

// ---- Path and file helpers ---------------------------------------------------

namespace {

// Errors of drives without media answer quietly instead of with a box.
struct QuietErrors {
    UINT old;
    QuietErrors() : old(SetErrorMode(SEM_FAILCRITICALERRORS)) {}
    ~QuietErrors() { SetErrorMode(old); }
};

std::string rootOf(const char *path) {
    if (path[0] != '\0' && path[1] == ':') return std::string(path, 2) + "\\";
    return std::string();
}

bool sameNoCase(const std::string &a, const std::string &b) { return lstrcmpiA(a.c_str(), b.c_str()) == 0; }

}  // namespace

int SetupFileExists(const char *path) {
    QuietErrors quiet;
    DWORD a = GetFileAttributesA(path);
    if (a == INVALID_FILE_ATTRIBUTES) return 0;
    return (a & FILE_ATTRIBUTE_DIRECTORY) != 0 ? 2 : 1;
}

bool SetupFileInUse(const char *path) {
    HANDLE h = CreateFileA(path, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
        CloseHandle(h);
        return false;
    }
    return GetLastError() == ERROR_SHARING_VIOLATION;
}

bool SetupIsRemovable(const char *path) {
    std::string root = rootOf(path);
    if (root.empty()) return false;
    UINT type = GetDriveTypeA(root.c_str());
    return type == DRIVE_REMOVABLE || type == DRIVE_CDROM;
}

bool SetupDriveReady(const char *path) {
    if (!SetupIsRemovable(path)) return true;
    QuietErrors quiet;
    return GetFileAttributesA((rootOf(path) + ".").c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool SetupMakeFolders(const std::string &path) {
    // Past a drive ("C:\") or a share ("\\server\share\"), every component.
    size_t at = 0;
    if (path.size() >= 2 && path[1] == ':') {
        at = 2;
    } else if (path.compare(0, 2, "\\\\") == 0) {
        at = path.find('\\', 2);
        at = at == std::string::npos ? path.size() : path.find('\\', at + 1);
        if (at == std::string::npos) at = path.size();
    }
    while (at < path.size()) {
        size_t next = path.find('\\', at + 1);
        if (next == std::string::npos) next = path.size();
        std::string part = path.substr(0, next);
        if (!part.empty() && part.back() != '\\' && part.back() != ':' && SetupFileExists(part.c_str()) != 2 &&
            !CreateDirectoryA(part.c_str(), nullptr) && SetupFileExists(part.c_str()) != 2)
            return false;
        at = next;
    }
    return true;
}

SetupCopyHook gSetupCopyHook = nullptr;

bool SetupCopyOnce(const char *source, const char *target, bool failIfExists) {
    bool copied = false;
    if (gSetupCopyHook != nullptr && gSetupCopyHook(source, target, failIfExists, &copied)) return copied;
    return CopyFileA(source, target, failIfExists ? TRUE : FALSE) != 0;
}

bool SetupCopyFile(const char *source, const char *target) {
    // A target that is read-only, hidden or system refuses the copy until
    // its attributes are cleared; a new one has none to clear.
    if (SetupCopyOnce(source, target, false)) return true;
    return SetFileAttributesA(target, FILE_ATTRIBUTE_NORMAL) && SetupCopyOnce(source, target, false);
}

SetupEntryHook gSetupEntryHook = nullptr;

void SetupPumpMessages() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (gSetup.sheet != nullptr && SendMessageA(gSetup.sheet, PSM_ISDIALOGMESSAGE, 0, reinterpret_cast<LPARAM>(&msg)))
            continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

void SetupSystemFolders(SetupFolders *f) {
    char buf[MAX_PATH + 1];
    UINT n = GetWindowsDirectoryA(buf, sizeof buf);
    f->windows = n > 0 && n < sizeof buf ? buf : "";
    n = GetSystemDirectoryA(buf, sizeof buf);
    f->system = n > 0 && n < sizeof buf ? buf : "";
    DWORD len = GetTempPathA(sizeof buf, buf);
    f->winTemp = len > 0 && len < sizeof buf ? buf : "";
    f->programFiles.clear();
    f->commonFiles.clear();
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", 0, KEY_READ, &key) ==
        ERROR_SUCCESS) {
        for (auto [name, out] : {std::pair{"ProgramFilesDir", &f->programFiles}, {"CommonFilesDir", &f->commonFiles}}) {
            DWORD type, size = sizeof buf - 1;
            if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE *>(buf), &size) == ERROR_SUCCESS &&
                type == REG_SZ) {
                buf[size] = '\0';
                *out = buf;
            }
        }
        RegCloseKey(key);
    }
    if (SHGetSpecialFolderPathA(nullptr, buf, CSIDL_FONTS, FALSE))
        f->fonts = buf;
    else
        f->fonts = SetupJoin(f->windows, "Fonts");
}

// ---- Overwrite rules -----------------------------------------------------------

namespace {

SetupFileFacts factsOf(const char *path) {
    SetupFileFacts f{};
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (GetFileAttributesExA(path, GetFileExInfoStandard, &data)) {
        f.readOnly = (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
        f.writeTime = static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32 | data.ftLastWriteTime.dwLowDateTime;
    }
    DWORD ignored;
    DWORD size = GetFileVersionInfoSizeA(path, &ignored);
    if (size > 0) {
        std::vector<uint8_t> info(size);
        VS_FIXEDFILEINFO *fixed = nullptr;
        UINT len = 0;
        if (GetFileVersionInfoA(path, 0, size, info.data()) &&
            VerQueryValueA(info.data(), "\\", reinterpret_cast<void **>(&fixed), &len) && fixed != nullptr &&
            len >= sizeof *fixed) {
            f.hasVersion = true;
            f.version = static_cast<uint64_t>(fixed->dwFileVersionMS) << 32 | fixed->dwFileVersionLS;
        }
    }
    return f;
}

bool failWith(int32_t message, const std::string &argument) {
    SetupMessage(message, argument.c_str());
    return false;
}

// A copy to written failed: a full drive leaves a partly written file,
// which is no file of the game and goes (what was installed before it
// stays), and has a message of its own; anything else is a file that could
// not be written, named by shown.
bool failCopy(const std::string &written, const std::string &shown) {
    const DWORD error = GetLastError();
    const int32_t message = SetupCopyFailedMessage(error);
    if (message == 11) return failWith(11, shown);
    SetFileAttributesA(written.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(written.c_str());
    SetupMessage(message, nullptr);
    return false;
}

// After a target was copied: its attributes, and the source deleted when
// the script asks it of disk sources.
bool finishCopy(const std::string &source, const std::string &target, const SetupFileEntry &e) {
    const SetupSettings &s = gSetup.script.settings;
    if (e.setAttributes) SetFileAttributesA(target.c_str(), e.attributes);
    // The drive's type is asked last: it is a costly question.
    if (s.deleteSources != 0 && s.sourceMode == 3 && !SetupIsRemovable(source.c_str())) DeleteFileA(source.c_str());
    return true;
}

// Copies one file of the list under the overwrite rules; false fails the run.
bool copyWithRules(const std::string &source, const std::string &target, const SetupFileEntry &e) {
    const SetupSettings &s = gSetup.script.settings;
    // The entries mostly share their folder, which then needs no new walk.
    std::string folder = SetupFolderOf(target);
    if (!folder.empty() && folder != gSetup.targetFolderMade) {
        if (!SetupMakeFolders(folder)) return failWith(4, folder);
        gSetup.targetFolderMade = folder;
    }
    // A target that is not there yet is copied at once: in a folder of many
    // files each name looked up costs a search of the folder, and asking
    // first whether it exists would double that.
    if (SetupCopyOnce(source.c_str(), target.c_str(), true)) return finishCopy(source, target, e);
    if (SetupCopyFailedMessage(GetLastError()) != 11) return failCopy(target, target);
    int exists = SetupFileExists(target.c_str());
    // A folder of the target's name leaves no room for the file: the file
    // is not installed.
    if (exists == 2) return failWith(5, target);
    if (exists == 1) {
        int32_t question;
        SetupOverwrite d = SetupOverwriteDecide(s.overwriteMode, e.mode, s.readOnlyOverwrite != 0, gSetup.yesToAll,
                                                factsOf(source.c_str()), factsOf(target.c_str()), &question);
        if (d == kSetupAsk) {
            int r = SetupOverwriteAnswer(SetupMessage(question, target.c_str()), &gSetup.yesToAll);
            if (r < 0) return false;
            d = static_cast<SetupOverwrite>(r);
        }
        if (d == kSetupKeep) return true;
        if (SetupFileInUse(target.c_str())) {
            // Replaced at the restart, from the temp copy.
            gSetup.pendingList += source + ";" + target + "|";
            if (e.setAttributes) SetFileAttributesA(source.c_str(), e.attributes);
            return true;
        }
        if (s.backups != 0) {
            if (!gSetup.backupMade) {
                if (!SetupMakeFolders(gSetup.backupFolder)) return failWith(4, gSetup.backupFolder);
                gSetup.backupMade = true;
            }
            std::string copy = SetupJoin(gSetup.backupFolder, SetupFileName(target.c_str()));
            if (!SetupCopyFile(target.c_str(), copy.c_str())) return failCopy(copy, target);
        }
    }
    if (!SetupCopyFile(source.c_str(), target.c_str())) return failCopy(target, target);
    return finishCopy(source, target, e);
}

void advance(const std::string &shown) {
    ++gSetup.progress;
    if (gSetup.progressBar != nullptr) SendMessageA(gSetup.progressBar, PBM_SETPOS, gSetup.progress, 0);
    if (gSetup.progressText != nullptr) SetWindowTextA(gSetup.progressText, shown.c_str());
    SetupPumpMessages();
    if (gSetupEntryHook != nullptr) gSetupEntryHook();
}

// Asks message number until ready() holds; false when the user cancels. A
// message that answers itself unshown (its caption is empty) can be
// answered by nobody: the wait then ends as a cancel would.
template <class Ready> bool waitForDisk(int32_t number, const char *argument, Ready ready) {
    while (!ready()) {
        if (SetupMessageSilent(number, gSetup.script.strings.caption[number])) return false;
        if (SetupMessage(number, argument) == IDCANCEL || gSetup.cancel) return false;
    }
    return true;
}

// Copies one disk's group ("name;" each) from root into the temp folder.
bool copyDiskGroup(const std::string &root, const std::string &group) {
    std::vector<std::string> names = SetupSplitList(group.c_str(), ';');
    if (names.empty()) return true;
    std::string first = SetupJoin(root, names[0].c_str());
    if (!waitForDisk(18, names[0].c_str(), [&] { return SetupFileExists(first.c_str()) == 1; })) return false;
    for (const std::string &name : names) {
        std::string target = SetupJoin(gSetup.folders.temp, name.c_str());
        // A name from the script may not step out of the temp folder.
        if (!MemberNameIsSafe(name.c_str())) return failWith(11, target);
        std::string folder = SetupFolderOf(target);
        if (!folder.empty() && !SetupMakeFolders(folder)) return failWith(4, folder);
        if (!SetupCopyFile(SetupJoin(root, name.c_str()).c_str(), target.c_str())) return failCopy(target, target);
        advance(target);
        if (gSetup.cancel) return false;
    }
    return true;
}

bool copyDisks() {
    const SetupSettings &s = gSetup.script.settings;
    std::string root = gSetup.folders.exe.substr(0, 1) + ":\\";
    if (!SetupIsRemovable(root.c_str())) return true;
    if (!waitForDisk(19, root.c_str(), [&] { return SetupDriveReady(root.c_str()); })) return false;
    std::vector<std::string> groups = SetupSplitList(gSetup.script.strings.diskList, '|');
    for (uint32_t d = 0; d < s.diskCount; ++d) {
        if (d > 0) {
            std::string number = std::to_string(d + 1);
            if (SetupMessageEdit(17, &root, number.c_str()) == IDCANCEL) return false;
        }
        if (d < groups.size() && !copyDiskGroup(root, groups[d])) return false;
    }
    return true;
}

bool isSelfRegistered(const std::string &source) {
    const char *name = SetupFileName(source.c_str());
    for (const std::string &item : SetupSplitList(gSetup.script.strings.selfRegister))
        if (sameNoCase(SetupFileName(item.c_str()), name)) return true;
    return false;
}

}  // namespace

int SetupInstall() {
    const SetupSettings &s = gSetup.script.settings;
    const char *list = gSetup.script.strings.fileList;
    gSetup.yesToAll = false;
    gSetup.targetFolderMade.clear();
    if (list[0] == '\0') return 1;
    int32_t count = 0;
    for (const char *p = list; *p != '\0'; ++p) count += *p == '|';
    bool disks = s.sourceMode == 3 && s.diskCount != 0;
    gSetup.progress = 0;
    if (gSetup.progressBar != nullptr) {
        SendMessageA(gSetup.progressBar, PBM_SETRANGE32, 0, disks ? 2 * count : count);
        SendMessageA(gSetup.progressBar, PBM_SETPOS, 0, 0);
    }
    if (s.sourceMode == 0) {
        std::string cabFolder = gSetup.folders.temp;
        gSetup.folders.temp = SetupJoin(cabFolder, "~qx30");
        if (!SetupMakeFolders(gSetup.folders.temp)) return failWith(4, gSetup.folders.temp);
        if (!CabExtractList(cabFolder)) return 0;
    } else if (disks && !copyDisks()) {
        return 0;
    }
    for (const std::string &entry : SetupSplitList(list)) {
        if (entry.empty()) continue;
        SetupFileEntry e;
        if (!SetupParseFileEntry(entry, gSetup.osKind, &e)) return 0;
        bool isFont = false;
        std::string target = SetupExpandLeading(e.target.c_str(), kSetupColumnTarget, gSetup.folders, &isFont);
        if (e.isFolder) {
            if (!target.empty() && !SetupMakeFolders(target)) return failWith(4, target);
        } else {
            std::string source = SetupJoin(gSetup.folders.temp, e.source.c_str());
            if (isSelfRegistered(source)) gSetup.selfRegister += target + "|";
            if (!sameNoCase(source, target) && !copyWithRules(source, target, e)) return 0;
            if (isFont) {
                AddFontResourceA(target.c_str());
                gSetup.fontsAdded = true;
            }
        }
        advance(target);
        if (gSetup.cancel) return 0;
    }
    return 1;
}

void SetupUndoCopy() {
    const SetupSettings &s = gSetup.script.settings;
    auto mayDelete = [&](const std::string &path) {
        return !SetupIsRemovable(path.c_str()) && s.deleteSources != 0 && s.sourceMode == 3;
    };
    for (const std::string &entry : SetupSplitList(gSetup.script.strings.fileList)) {
        SetupFileEntry e;
        if (entry.empty() || !SetupParseFileEntry(entry, gSetup.osKind, &e) || e.isFolder) continue;
        std::string source = SetupJoin(gSetup.folders.temp, e.source.c_str());
        if (mayDelete(source)) DeleteFileA(source.c_str());
    }
    SetupRemoveTempFolder();
}

void SetupRemoveTempFolder() {
    const SetupSettings &s = gSetup.script.settings;
    const std::string &temp = gSetup.folders.temp;
    if (SetupIsRemovable(temp.c_str()) || s.deleteSources == 0 || s.sourceMode != 3) return;
    // Only an empty folder goes, and never a drive's root.
    std::string bare = temp;
    while (!bare.empty() && (bare.back() == '\\' || bare.back() == '/')) bare.pop_back();
    if (bare.empty() || (bare.size() == 2 && bare[1] == ':')) return;
    RemoveDirectoryA(bare.c_str());
}
