// install: the setup program's entry. The first stage reads its script,
// shows the background and installs; after a restart the second stage
// finishes what files in use held back and removes the program.
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "install_wizard_win32.h"
#include "setup_picture.h"
#include "setup_win32.h"

namespace {

std::string profileText(const char *file, const char *key) {
    char buf[kSetupPathWidth + 1] = "";
    GetPrivateProfileStringA("ZTRTP", key, "", buf, sizeof buf, file);
    return buf;
}

bool anyPage() {
    for (uint32_t p : gSetup.script.settings.pageEnabled)
        if (p != 0) return true;
    return false;
}

int firstStage(HINSTANCE instance, const SetupCommandLine &cl) {
    HMODULE richEdit = LoadLibraryA("RICHED32.DLL");
    HFONT dialogFont = CreateFontA(15, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial");
    int exitCode = 1;
    HFONT pageFont = nullptr;
    if (!SetupReadScript(cl.script.c_str(), &gSetup.script)) {
        exitCode = 0;
    } else {
        const SetupSettings &s = gSetup.script.settings;
        if (s.customFont != 0) {
            LOGFONTA lf{};
            const SetupLogFont &f = s.pageFont;
            lf.lfHeight = f.height, lf.lfWidth = f.width, lf.lfEscapement = f.escapement;
            lf.lfOrientation = f.orientation, lf.lfWeight = f.weight, lf.lfItalic = f.italic;
            lf.lfUnderline = f.underline, lf.lfStrikeOut = f.strikeOut, lf.lfCharSet = f.charSet;
            lf.lfOutPrecision = f.outPrecision, lf.lfClipPrecision = f.clipPrecision;
            lf.lfQuality = f.quality, lf.lfPitchAndFamily = f.pitchAndFamily;
            lstrcpynA(lf.lfFaceName, f.faceName, LF_FACESIZE);
            pageFont = CreateFontIndirectA(&lf);
        }
        SetupSystemFolders(&gSetup.folders);
        gSetup.controlFile = cl.control;
        if (s.moduleFolder != 0) {
            gSetup.folders.exe = gSetup.folders.temp = SetupModuleFolder();
        } else {
            gSetup.folders.exe = profileText(cl.control.c_str(), "ExePath");
            gSetup.folders.temp = profileText(cl.control.c_str(), "TempDir");
        }
        if (s.sourceMode == 3 && s.diskCount == 0) gSetup.folders.temp = gSetup.folders.exe;
        gSetup.folders.install = SetupDefaultFolder(s.defaultFolder, gSetup.script.strings.product, gSetup.folders);
        // The message dialog takes the page font, as the sheet does, or
        // else the program's dialog font.
        gSetup.messageFont = pageFont != nullptr ? pageFont : dialogFont;
        HWND wnd = SetupCreateBackground(instance);
        if (wnd == nullptr && s.windowMode <= 1) {
            exitCode = 0;
        } else if (!anyPage() || SetupPreparePages()) {
            // The wizard installs on its pages; with no page to show the
            // run is silent.
            bool done;
            if (SetupRunWizard(wnd, pageFont, dialogFont))
                done = s.moduleFolder == 0 && gSetup.installDone;
            else
                done = SetupSilentRun();
            if (done) {
                if (!SetupFinish())
                    exitCode = 0;
                else
                    WritePrivateProfileStringA("ZTRTP", "ExitCode", "1", cl.control.c_str());
            }
        }
        if (gSetup.background != nullptr) DestroyWindow(gSetup.background);
        SetupPictureFree();
        if (gSetup.scriptIcon != nullptr) DestroyIcon(gSetup.scriptIcon);
        gSetup.messageFont = nullptr;
    }
    if (pageFont != nullptr) DeleteObject(pageFont);
    if (dialogFont != nullptr) DeleteObject(dialogFont);
    if (richEdit != nullptr) FreeLibrary(richEdit);
    return exitCode;
}

// Tests never reboot: with KZSETUP_REBOOT_LOG set, the reboot appends a
// line to that file instead.
bool loggedReboot() {
    char path[MAX_PATH];
    DWORD n = GetEnvironmentVariableA("KZSETUP_REBOOT_LOG", path, sizeof path);
    if (n == 0 || n >= sizeof path) return false;
    HANDLE h = CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD written;
    WriteFile(h, "reboot\r\n", 8, &written, nullptr);
    CloseHandle(h);
    return true;
}

// Waits, the window messages pumped, while the file that the environment
// variable names exists.
void holdWhileFileOf(const char *variable) {
    char path[MAX_PATH];
    const DWORD n = GetEnvironmentVariableA(variable, path, sizeof path);
    if (n == 0 || n >= sizeof path) return;
    while (GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES) {
        SetupPumpMessages();
        Sleep(20);
    }
}

// Tests hold the install between entries: with KZSETUP_HOLD_FILE set, each
// entry waits while that file exists; with KZSETUP_HOLD_MEMBER set, each
// cabinet member waits so, written but still open.
void heldEntry() { holdWhileFileOf("KZSETUP_HOLD_FILE"); }
void heldMember() { holdWhileFileOf("KZSETUP_HOLD_MEMBER"); }

// Tests fill the drive where mounting a small one is not possible: with
// KZSETUP_FULL_AT set to a file name, the copy of a target of that name
// writes the first half of the file and fails as on a full drive.
bool fullDriveCopy(const char *source, const char *target, bool failIfExists, bool *copied) {
    char name[MAX_PATH];
    const DWORD n = GetEnvironmentVariableA("KZSETUP_FULL_AT", name, sizeof name);
    if (n == 0 || n >= sizeof name || lstrcmpiA(SetupFileName(target), name) != 0) return false;
    *copied = false;
    HANDLE from = CreateFileA(source, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (from == INVALID_HANDLE_VALUE) return true;
    HANDLE to = CreateFileA(target, GENERIC_WRITE, 0, nullptr, failIfExists ? CREATE_NEW : CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD error = GetLastError();
    if (to != INVALID_HANDLE_VALUE) {
        std::vector<char> half(GetFileSize(from, nullptr) / 2);
        DWORD got = 0, put = 0;
        if (!half.empty() && ReadFile(from, half.data(), (DWORD)half.size(), &got, nullptr))
            WriteFile(to, half.data(), got, &put, nullptr);
        CloseHandle(to);
        error = ERROR_DISK_FULL;
    }
    CloseHandle(from);
    SetLastError(error);
    return true;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR arguments, int) {
    gSetup.osKind = SetupOsKind();
    if (GetEnvironmentVariableA("KZSETUP_REBOOT_LOG", nullptr, 0) != 0) gSetupRebootHook = loggedReboot;
    if (GetEnvironmentVariableA("KZSETUP_HOLD_FILE", nullptr, 0) != 0) gSetupEntryHook = heldEntry;
    if (GetEnvironmentVariableA("KZSETUP_HOLD_MEMBER", nullptr, 0) != 0) gSetupMemberHook = heldMember;
    if (GetEnvironmentVariableA("KZSETUP_FULL_AT", nullptr, 0) != 0) gSetupCopyHook = fullDriveCopy;
    SetupDeleteRunOnce();
    SetupCommandLine cl = SetupSplitCommandLine(arguments);
    if (cl.stage == kSetupSecondStage) {
        SetupSecondStage(cl.pending.c_str());
        return 1;
    }
    if (cl.stage == kSetupExit) return 0;
    return firstStage(instance, cl);
}
