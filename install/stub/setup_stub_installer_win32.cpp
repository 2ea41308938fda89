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
// A finished setup writes ExitCode = "1" into the control INI file, or
// leaves a restart to finish its work; then the stub ends with install's
// exit code. Otherwise (setup failed, was cancelled or never started its
// work) the stub ends with 93.
//
// Payload, after the program's own bytes: per file a u32 name length, the
// name (a plain file name), a u32 size and the bytes; then the u32 file
// count, the u32 offset of the first file and the 8 bytes "KZSETUP1". The
// files must include "install.exe" and the script "setup.scr".
// Exit codes of its own: 90 no payload or a bad one, 91 a file cannot be
// written, 92 install.exe cannot be started, 93 setup did not finish.
#include <windows.h>

#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

namespace {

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

bool writeWhole(const std::string &path, const uint8_t *data, size_t size) {
    HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    DWORD put = 0;
    const bool ok = size == 0 || (WriteFile(f, data, (DWORD)size, &put, nullptr) && put == size);
    CloseHandle(f);
    return ok;
}

struct Entry {
    std::string name;
    const uint8_t *data;
    size_t size;
};

// The appended files, every length checked against the program file.
bool readPayload(const std::vector<uint8_t> &self, std::vector<Entry> *entries) {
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
        Entry e;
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

// Whether install has left its second stage for the restart: its
// RunOnce value, which it deletes at every start.
bool restartPending() {
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce", 0,
                      KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return false;
    const bool found = RegQueryValueExA(key, "Quilmont", nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    RegCloseKey(key);
    return found;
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

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    char self[MAX_PATH], temp[MAX_PATH];
    const DWORD n = GetModuleFileNameA(nullptr, self, sizeof self);
    const DWORD t = GetTempPathA(sizeof temp, temp);
    if (n == 0 || n >= sizeof self || t == 0 || t >= sizeof temp) return 90;
    const char *base = strrchr(self, '\\');
    base = base != nullptr ? base + 1 : self;
    if (base[0] != '\0' && base[1] != '\0') CopyFileA(self, (std::string(temp) + (base + 1)).c_str(), FALSE);

    std::vector<uint8_t> bytes;
    std::vector<Entry> entries;
    if (!readWhole(self, &bytes) || !readPayload(bytes, &entries)) return 90;
    bool haveInstall = false, haveScript = false;
    for (const Entry &e : entries) {
        haveInstall = haveInstall || lstrcmpiA(e.name.c_str(), "install.exe") == 0;
        haveScript = haveScript || lstrcmpiA(e.name.c_str(), "setup.scr") == 0;
    }
    if (!haveInstall || !haveScript) return 90;

    // A new folder: a unique name from the system, made a folder.
    char unique[MAX_PATH];
    if (GetTempFileNameA(temp, "kzs", 0, unique) == 0) return 91;
    DeleteFileA(unique);
    if (!CreateDirectoryA(unique, nullptr)) return 91;
    const std::string folder = shortPath(unique) + "\\";
    for (const Entry &e : entries) {
        if (!writeWhole(folder + e.name, e.data, e.size)) {
            removeTree(folder);
            return 91;
        }
    }

    std::string exeFolder(self, (size_t)(base - self));
    exeFolder = shortPath(exeFolder);
    if (exeFolder.empty() || exeFolder.back() != '\\') exeFolder += '\\';
    const std::string ini = folder + "ztrtp.ini";
    if (!WritePrivateProfileStringA("ZTRTP", "ExePath", exeFolder.c_str(), ini.c_str()) ||
        !WritePrivateProfileStringA("ZTRTP", "TempDir", folder.c_str(), ini.c_str())) {
        removeTree(folder);
        return 91;
    }

    const std::string program = folder + "install.exe";
    std::string command = "\"" + program + "\" " + ini + " " + folder + "setup.scr";
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessA(program.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &si, &pi)) {
        removeTree(folder);
        return 92;
    }
    CloseHandle(pi.hThread);
    WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hProcess);
    char finished[8] = "";
    GetPrivateProfileStringA("ZTRTP", "ExitCode", "", finished, sizeof finished, ini.c_str());
    // A restart that install left to replace files in use, now or later,
    // finishes the setup with sources in this folder: the folder stays
    // until then, and the restart removes it.
    const bool restart = restartPending();
    const bool done = strcmp(finished, "1") == 0 || restart;
    if (!restart || !removeAtRestart(folder)) removeTree(folder);
    return done ? (int)code : 93;
}
