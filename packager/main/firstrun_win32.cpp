// The first run: check the own package, read the user's details, run the
// installer, record the user, unpack the extra files, run the audio tool,
// the second program and the data unpacking, and write the win.ini section.
#include <windows.h>

#include <shellapi.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

#include <vector>

#include "pkg.h"
#include "pkgconfig.h"
#include "pkgfile.h"
#include "pkgwin_win32.h"

namespace {

const char kGandrovia[] = "Software\\Gandrovia";
const DWORD kCopyDeleteTries = 30;  // a second apart

void showSix(int code, uint32_t lang, const char *text) {
    PkgMessageBox(kPkgCaption, PkgRunMessage(code, lang), text, text, text, text, text, text);
}

void show(int code, uint32_t lang) { PkgMessageBox(kPkgCaption, "%s", PkgRunMessage(code, lang)); }

std::string fullPath(const std::string &path) {
    char buffer[MAX_PATH];
    const DWORD n = GetFullPathNameA(path.c_str(), sizeof buffer, buffer, nullptr);
    return n == 0 || n >= sizeof buffer ? path : std::string(buffer, n);
}

HKEY createKey(HKEY root, const std::string &path) {
    HKEY key = nullptr;
    if (RegCreateKeyExA(root, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return nullptr;
    return key;
}

bool writeInstaller(const std::string &path, const uint8_t *bytes, uint32_t size) {
    FILE *f = fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    const bool written = size == 0 || fwrite(bytes, 1, size, f) == size;
    if (fclose(f) != 0 || !written) {
        DeleteFileA(path.c_str());
        return false;
    }
    return true;
}

// Waits for a process while the splash and any other window keep being
// served; the process's end is its handle, not an exit code that a
// program may well end with.
void waitServingMessages(HANDLE process) {
    for (;;) {
        const DWORD r = MsgWaitForMultipleObjects(1, &process, FALSE, INFINITE, QS_ALLINPUT);
        if (r != WAIT_OBJECT_0 + 1) break;
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
}

void runAndWait(const char *application, std::string commandLine, const char *folder, WORD show, bool useShow) {
    STARTUPINFOA si;
    memset(&si, 0, sizeof si);
    si.cb = sizeof si;
    if (useShow) {
        si.dwFlags = STARTF_USESHOWWINDOW;
        si.wShowWindow = show;
    }
    PROCESS_INFORMATION pi;
    if (!CreateProcessA(application, &commandLine[0], nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS, nullptr, folder,
                        &si, &pi))
        return;
    CloseHandle(pi.hThread);
    waitServingMessages(pi.hProcess);
    CloseHandle(pi.hProcess);
}

// The copy that the installer leaves in the system temporary folder; a
// file that will not go is given up after half a minute.
void deleteInstallerCopy(const std::string &tempName) {
    char temp[MAX_PATH + 1];
    const DWORD n = GetTempPathA(sizeof temp, temp);
    if (n == 0 || n >= sizeof temp) return;
    const std::string copy = PkgInstallerCopyPath(temp, tempName);
    for (DWORD tries = 0; !DeleteFileA(copy.c_str()) && PkgFileExists(copy.c_str()) && tries < kCopyDeleteTries;
         tries++)
        Sleep(1000);
}

void writeUser(HKEY key, const PkgUserDat &user) {
    PkgRegSetString(key, "firstname", user.firstName.c_str());
    PkgRegSetString(key, "lastname", user.lastName.c_str());
    PkgRegSetDword(key, "userid", (DWORD)user.userId);
    PkgRegSetDword(key, "page_id", (DWORD)user.pageId);
    PkgRegSetDword(key, "lang", (DWORD)user.lang);
}

void writeWinIniSection(uint32_t lang) {
    std::vector<char> names(65536);
    const DWORD n = GetPrivateProfileSectionNamesA(names.data(), (DWORD)names.size(), "win.ini");
    if (PkgHasSection(names.data(), n, "QOV 10")) return;
    WritePrivateProfileStringA("QOV 10", "Language", PkgLanguageName(lang), "win.ini");
    WritePrivateProfileStringA("QOV 10", "DeviceID", "0", "win.ini");
}

}  // namespace

int PkgFirstRun(HINSTANCE instance, const std::string &ownPath) {
    uint32_t lang = 0;
    // 1. The own package, whole and summed.
    std::vector<uint8_t> bytes;
    PkgPackage package;
    if (!PkgReadFile(ownPath.c_str(), &bytes) || !PkgChecksumMatches(bytes.data(), bytes.size()) ||
        !PkgRead(bytes.data(), bytes.size(), &package)) {
        showSix(45, lang, ownPath.c_str());
        return PKG_EXIT_FAILED;
    }
    // 2. Language and flags.
    const PkgBody &body = package.body;
    lang = body.lang;
    const uint32_t flags = body.flags;

    // 3. The companion archive; kept by its full name, as the current
    // folder changes before the data is unpacked.
    const std::vector<std::string> names = PkgCompanionNames(ownPath);
    std::string companion;
    for (const std::string &name : names) {
        if (PkgFileExists(name.c_str())) {
            companion = fullPath(name);
            break;
        }
    }
    if (companion.empty() && !(flags & PKG_FLAG_NODAT)) {
        showSix(1, lang, names[0].c_str());
        return PKG_EXIT_FAILED;
    }

    // 4. The user's details.
    PkgUserDat user;
    if (!companion.empty() && PkgReadUserDat(companion.c_str(), &user)) lang = (uint32_t)user.lang;

    // 5. The address of the game's pages.
    HKEY root = createKey(HKEY_LOCAL_MACHINE, kGandrovia);
    if (root == nullptr) {
        show(49, lang);
        return PKG_EXIT_REGISTRY;
    }
    const LONG written = PkgRegSetString(root, "WebRoot", PKG_WEB_ROOT);
    RegCloseKey(root);
    if (written == ERROR_ACCESS_DENIED) {
        show(49, lang);
        return PKG_EXIT_REGISTRY;
    }

    // 6. A later part installs where the previous part is.
    std::string target = ".";
    if (body.previousGame.present) {
        HKEY previous = nullptr;
        char path[261];
        const std::string key = std::string(kGandrovia) + "\\" + body.previousGame.text;
        const bool opened = RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &previous) == ERROR_SUCCESS;
        const bool found = opened && PkgRegGetString(previous, "InstallPath", path, 260) != 0;
        if (opened) RegCloseKey(previous);
        if (!found) {
            show(48, lang);
            return PKG_EXIT_FAILED;
        }
        target = path;
    }

    // 7. The installer, written under a temporary name.
    std::string tempName, installer;
    for (uint32_t counter = 0;; counter++) {
        tempName = PkgTempName(GetCurrentProcessId(), counter);
        installer = target + tempName + "exe";
        if (!PkgFileExists(installer.c_str())) break;
    }
    const uint8_t *installerBytes = bytes.data() + body.installerOffset;
    if (!writeInstaller(installer, installerBytes, body.installerSize)) {
        const bool retry = target == ".";
        if (retry) installer = "C:" + tempName + "exe";
        if (!retry || !writeInstaller(installer, installerBytes, body.installerSize)) {
            show(46, lang);
            return PKG_EXIT_FAILED;
        }
    }

    // 8, 9. Open it with the shell. The installer tells its own failures
    // in the user's language, which it learns from the environment it
    // inherits.
    SetEnvironmentVariableA(kPkgLanguageVariable, std::to_string(lang).c_str());
    SHELLEXECUTEINFOA sei;
    memset(&sei, 0, sizeof sei);
    sei.cbSize = sizeof sei;
    // The shell's own error box is not shown: message 0047 tells the user.
    sei.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    sei.lpVerb = "open";
    sei.lpFile = installer.c_str();
    sei.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExA(&sei) || (INT_PTR)sei.hInstApp <= 32) {
        if (sei.hProcess != nullptr) CloseHandle(sei.hProcess);
        DeleteFileA(installer.c_str());
        show(47, lang);
        return PKG_EXIT_FAILED;
    }
    // 10. Its end; without a process handle there is nothing to wait for.
    DWORD installerCode = 0;
    if (sei.hProcess != nullptr) {
        WaitForSingleObject(sei.hProcess, INFINITE);
        if (!GetExitCodeProcess(sei.hProcess, &installerCode)) installerCode = 0;
        CloseHandle(sei.hProcess);
    }
    // 11. Its copy, then the written file.
    deleteInstallerCopy(tempName);
    DeleteFileA(installer.c_str());
    // A setup that was cancelled or failed installed no game: nothing is
    // recorded for one, and the installer's code tells the caller why.
    if (!PkgSetupFinished(installerCode)) return (int)installerCode;

    // 12. The user under both roots.
    const std::string gameKey = std::string(kGandrovia) + "\\" + body.game.text;
    HKEY userKey = createKey(HKEY_CURRENT_USER, gameKey);
    HKEY machineKey = createKey(HKEY_LOCAL_MACHINE, gameKey);
    if (userKey != nullptr) writeUser(userKey, user);
    if (machineKey != nullptr) {
        writeUser(machineKey, user);
        PkgRegSetDword(machineKey, "F_G_T", (DWORD)time(nullptr));
        PkgRegSetDword(machineKey, "F_P_T", 0);
        PkgRegSetDword(machineKey, "Episode", PkgNextEpisode(PkgRegGetDword(machineKey, "Episode", 0)));
    }
    if (userKey != nullptr) RegCloseKey(userKey);
    if (machineKey != nullptr) RegCloseKey(machineKey);

    // 13. The install folder and the extra files.
    HKEY gameRoot = nullptr;
    char install[261] = "";
    bool installed = false;
    if (body.game.present) {
        gameRoot = createKey(HKEY_LOCAL_MACHINE, gameKey);
        if (gameRoot != nullptr) {
            PkgRegSetDword(gameRoot, "F_L_T", 0);
            installed = PkgRegGetString(gameRoot, "InstallPath", install, 260) != 0;
        }
    }
    // A step that could not write all it had to has told the user so, and
    // the run goes on with the next; its end then says it failed.
    bool stepsWritten = true;
    if (installed) {
        // Extra files go into the install folder or nowhere: never beside
        // the package because the folder is missing.
        if (SetCurrentDirectoryA(install)) stepsWritten = PkgUnpackExtraFiles(bytes.data(), package);

        // 14. Audio tool, second program and data.
        const std::string tool = std::string(install) + "\\eco2wav.exe";
        const bool haveTool = PkgFileExists(tool.c_str());
        HBITMAP bitmap = nullptr;
        HWND splash = nullptr;
        if (haveTool || body.exe2.present || body.dataFolder.present) {
            bitmap = (HBITMAP)LoadImageA(nullptr, "DataDecomp.bmp", IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
            if (bitmap != nullptr) splash = PkgSplashShow(instance, bitmap);
        }
        if (haveTool) runAndWait(nullptr, PkgAudioToolCommand(install, flags), nullptr, 0, false);
        if (body.exe2.present) {
            const std::string program = PkgSecondProgram(body.exe2.text);
            runAndWait(program.c_str(), body.exe2.text, install, SW_SHOWMINIMIZED, true);
        }
        if (body.dataFolder.present && !companion.empty()) {
            const std::string data = std::string(install) + "\\" + body.dataFolder.text;
            CreateDirectoryA(data.c_str(), nullptr);
            if (!PkgUnpackCompanion(companion.c_str(), data.c_str())) stepsWritten = false;
        }
        PkgSplashClose(splash);
        if (bitmap != nullptr) DeleteObject(bitmap);
    }

    // 15. The game key, and the old game's settings section.
    if (gameRoot != nullptr) RegCloseKey(gameRoot);
    if (flags & PKG_FLAG_QOVHACK) writeWinIniSection(lang);
    return stepsWritten ? PKG_EXIT_OK : PKG_EXIT_FAILED;
}
