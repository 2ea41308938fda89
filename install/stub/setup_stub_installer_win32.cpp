// The self-extracting installer that the packager carries: unpacks the
// files appended to its own program file into a new temporary folder,
// writes the control INI file there (section ZTRTP: ExePath = this
// program's folder, TempDir = the new folder), starts
// "install.exe <ini> <script>" from it and waits for it. The folder is its
// own, so it removes it with everything in it once install has ended;
// when install has left a restart to finish its work (files in use are
// replaced at the restart by sources in that folder), the folder stays and
// the restart removes it. Like an installer, it leaves a copy of itself in
// the system temporary folder: "sXYZ.exe" leaves "XYZ.exe".
//
// A finished setup writes ExitCode = "1" into the control INI file, and a
// setup that left a restart writes Restart = "1" there; then the stub ends
// with install's exit code. Otherwise (setup failed, was cancelled or never
// started its work) the stub ends with 93. Only this run's own control file
// answers: the restart's RunOnce value is the machine's, and another
// setup's would answer for a run that was cancelled.
//
// Payload, after the program's own bytes: per file a u32 name length, the
// name (a plain file name), a u32 size and the bytes; then the u32 file
// count, the u32 offset of the first file and the 8 bytes "KZSETUP1". The
// files must include "install.exe" and the script "setup.scr".
// Exit codes of its own: 90 no payload or a bad one, 91 a file cannot be
// written, 92 install.exe cannot be started, 93 setup did not finish. The
// first three are the stub's own failures, which nothing else shows: each
// is told in a box of the packager's, in the user's language as the
// packager names it in the environment it hands on (kPkgLanguageVariable;
// English when the stub runs on its own): 90 as the packager's 0045 (the
// download is corrupt, with this program's path), 91 as 0046 (the temporary
// file cannot be made), 92 as 0047 (the installer program cannot be
// started).
#include <windows.h>

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "pkg.h"
#include "setup_stub.h"

namespace {

const int kNoPayload = 90, kCannotWrite = 91, kCannotStart = 92, kNotFinished = 93;

uint32_t le32(const uint8_t *p) {
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

bool readWhole(const char *path, std::vector<uint8_t> *out) {
    HANDLE f = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    const DWORD size = GetFileSize(f, nullptr);
    bool ok = size != INVALID_FILE_SIZE;
    if (ok) {
        out->resize(size);
        DWORD got = 0;
        ok = size == 0 || (ReadFile(f, out->data(), size, &got, nullptr) && got == size);
    }
    CloseHandle(f);
    return ok;
}

// The system's file functions for the stub's writes (setup_stub.h).
void *createFile(const char *path) {
    HANDLE f = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    return f == INVALID_HANDLE_VALUE ? nullptr : f;
}

size_t writeFile(void *file, const uint8_t *data, size_t size) {
    DWORD put = 0;
    if (!WriteFile((HANDLE)file, data, (DWORD)size, &put, nullptr)) return 0;
    return put;
}

bool closeFile(void *file) {
    return CloseHandle((HANDLE)file) != 0;
}

bool copyFile(const char *from, const char *to) {
    return CopyFileA(from, to, FALSE) != 0;
}

bool removeFile(const char *path) {
    return DeleteFileA(path) != 0;
}

const SetupStubFiles kSystemFiles = {createFile, writeFile, closeFile, copyFile, removeFile};

// The appended files, every length checked against the program file.
bool readPayload(const std::vector<uint8_t> &self, std::vector<SetupStubEntry> *entries) {
    const size_t n = self.size();
    if (n < 16 || memcmp(self.data() + n - 8, "KZSETUP1", 8) != 0) return false;
    const uint32_t count = le32(self.data() + n - 16);
    size_t pos = le32(self.data() + n - 12);
    const size_t end = n - 16;
    for (uint32_t i = 0; i < count; ++i) {
        if (pos > end || end - pos < 4) return false;
        const uint32_t nameLength = le32(self.data() + pos);
        pos += 4;
        if (nameLength == 0 || nameLength > MAX_PATH || end - pos < nameLength) return false;
        SetupStubEntry e;
        e.name.assign((const char *)self.data() + pos, nameLength);
        pos += nameLength;
        // Plain names only: nothing may land outside the new folder.
        if (e.name.find_first_of("\\/:") != std::string::npos || e.name == "." || e.name == "..") return false;
        if (end - pos < 4) return false;
        e.size = le32(self.data() + pos);
        pos += 4;
        if (end - pos < e.size) return false;
        e.data = self.data() + pos;
        pos += e.size;
        entries->push_back(e);
    }
    return pos == end;
}

std::string shortPath(const std::string &path) {
    char buf[MAX_PATH];
    const DWORD n = GetShortPathNameA(path.c_str(), buf, sizeof buf);
    return n > 0 && n < sizeof buf ? std::string(buf) : path;
}

// Hands every file below folder (with its trailing backslash) to act, and
// each folder after everything in it, folder itself last; read-only files
// are made plain first. Stops at the first path that act refuses.
template <typename Act>
bool everyPath(const std::string &folder, Act act) {
    WIN32_FIND_DATAA fd;
    HANDLE find = FindFirstFileA((folder + "*").c_str(), &fd);
    bool done = true;
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = fd.cFileName;
            if (name == "." || name == "..") continue;
            const std::string path = folder + name;
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                done = everyPath(path + "\\", act);
            } else {
                SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                done = act(path, false);
            }
        } while (done && FindNextFileA(find, &fd));
        FindClose(find);
    }
    return done && act(folder.substr(0, folder.size() - 1), true);
}

// Removes folder (with its trailing backslash) and everything in it.
void removeTree(const std::string &folder) {
    everyPath(folder, [](const std::string &path, bool isFolder) {
        if (isFolder) {
            RemoveDirectoryA(path.c_str());
        } else {
            DeleteFileA(path.c_str());
        }
        return true;
    });
}

// Queues folder (with its trailing backslash) and everything in it for
// removal at the restart, each file before its folder; the renames that
// install queued come first, so the sources they move are gone by then.
// False when the system takes no such order (Windows 9x, whose restart
// renames copies beside the targets instead).
bool removeAtRestart(const std::string &folder) {
    return everyPath(folder, [](const std::string &path, bool) {
        return MoveFileExA(path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT) != 0;
    });
}

// The user's language as the packager that started this program names it.
uint32_t userLanguage() {
    char text[16];
    const DWORD n = GetEnvironmentVariableA(kPkgLanguageVariable, text, sizeof text);
    return PkgLanguageSlot(n > 0 && n < sizeof text ? (uint32_t)atoi(text) : 0);
}

// Tells the user of one of the stub's own failures (see the top of the
// file) and answers its exit code.
int failed(int code, const char *self) {
    const uint32_t lang = userLanguage();
    if (code == kNoPayload) {
        PkgMessageBox(kPkgCaption, PkgRunMessage(45, lang), self, self, self, self, self, self);
    } else {
        PkgMessageBox(kPkgCaption, "%s", PkgRunMessage(code == kCannotWrite ? 46 : 47, lang));
    }
    return code;
}

// A key of the control INI file that install writes "1" into.
bool saysOne(const std::string &ini, const char *key) {
    char text[8] = "";
    GetPrivateProfileStringA("ZTRTP", key, "", text, sizeof text, ini.c_str());
    return strcmp(text, "1") == 0;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    char self[MAX_PATH], temp[MAX_PATH];
    const DWORD n = GetModuleFileNameA(nullptr, self, sizeof self);
    if (n == 0 || n >= sizeof self) return failed(kNoPayload, "");
    const DWORD t = GetTempPathA(sizeof temp, temp);
    if (t == 0 || t >= sizeof temp) return failed(kCannotWrite, self);
    const char *base = strrchr(self, '\\');
    base = base != nullptr ? base + 1 : self;
    if (base[0] != '\0' && base[1] != '\0')
        SetupStubLeaveCopy(&kSystemFiles, self, (std::string(temp) + (base + 1)).c_str());

    std::vector<uint8_t> bytes;
    std::vector<SetupStubEntry> entries;
    if (!readWhole(self, &bytes) || !readPayload(bytes, &entries)) return failed(kNoPayload, self);
    bool haveInstall = false, haveScript = false;
    for (const SetupStubEntry &e : entries) {
        haveInstall = haveInstall || lstrcmpiA(e.name.c_str(), "install.exe") == 0;
        haveScript = haveScript || lstrcmpiA(e.name.c_str(), "setup.scr") == 0;
    }
    if (!haveInstall || !haveScript) return failed(kNoPayload, self);

    // A new folder: a unique name from the system, made a folder.
    char unique[MAX_PATH];
    if (GetTempFileNameA(temp, "kzs", 0, unique) == 0) return failed(kCannotWrite, self);
    DeleteFileA(unique);
    if (!CreateDirectoryA(unique, nullptr)) return failed(kCannotWrite, self);
    const std::string folder = shortPath(unique) + "\\";
    std::string exeFolder(self, (size_t)(base - self));
    exeFolder = shortPath(exeFolder);
    if (exeFolder.empty() || exeFolder.back() != '\\') exeFolder += '\\';
    const std::string ini = folder + kSetupStubControlName;
    if (!SetupStubUnpack(&kSystemFiles, folder, exeFolder, entries)) {
        removeTree(folder);
        return failed(kCannotWrite, self);
    }

    const std::string program = folder + "install.exe";
    std::string command = "\"" + program + "\" " + ini + " " + folder + "setup.scr";
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessA(program.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &si, &pi)) {
        removeTree(folder);
        return failed(kCannotStart, self);
    }
    CloseHandle(pi.hThread);
    WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hProcess);
    // A restart that install left to replace files in use, now or later,
    // finishes the setup with sources in this folder: the folder stays
    // until then, and the restart removes it.
    const bool restart = saysOne(ini, "Restart");
    const bool done = saysOne(ini, "ExitCode") || restart;
    if (!restart || !removeAtRestart(folder)) removeTree(folder);
    return done ? (int)code : kNotFinished;
}
