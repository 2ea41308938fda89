// Stands in for the game's installer: logs its command line, its folder and
// its own path; leaves a copy of itself in the system temporary folder as an
// installer does; on request records an install folder and puts files
// there; ends with the exit code asked for.
//   KZ_STUB_INSTALL_KEY    game name: write HKLM Software\Gandrovia\<name>
//                          InstallPath = KZ_STUB_INSTALL_PATH
//   KZ_STUB_INSTALL_FILES  files (separated by ";") copied into that folder
//   KZ_STUB_EXIT           exit code (default 0)
#include <string.h>

#include <string>

#include "stublog_win32.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    StubLog("installer.command", GetCommandLineA());
    StubLogCurrentFolder();
    char self[MAX_PATH];
    const DWORD n = GetModuleFileNameA(nullptr, self, sizeof self);
    if (n > 0 && n < sizeof self) {
        StubLog("installer.self", self);
        // "sXYZ.exe" leaves "XYZ.exe" behind in the temporary folder.
        const char *base = strrchr(self, '\\');
        base = base ? base + 1 : self;
        char temp[MAX_PATH];
        const DWORD t = GetTempPathA(sizeof temp, temp);
        if (t > 0 && t < sizeof temp && base[0] != '\0') {
            const std::string copy = std::string(temp) + (base + 1);
            StubLog("installer.copy", copy.c_str());
            CopyFileA(self, copy.c_str(), FALSE);
        }
    }
    const char *game = getenv("KZ_STUB_INSTALL_KEY");
    const char *folder = getenv("KZ_STUB_INSTALL_PATH");
    if (game != nullptr && folder != nullptr) {
        // The folder with every folder above it.
        const std::string target = folder;
        for (size_t at = target.find('\\', 3); at != std::string::npos; at = target.find('\\', at + 1))
            CreateDirectoryA(target.substr(0, at).c_str(), nullptr);
        CreateDirectoryA(folder, nullptr);
        HKEY key;
        const std::string path = std::string("Software\\Gandrovia\\") + game;
        if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) ==
            ERROR_SUCCESS) {
            RegSetValueExA(key, "InstallPath", 0, REG_SZ, (const BYTE *)folder, (DWORD)strlen(folder) + 1);
            RegCloseKey(key);
        }
        const char *files = getenv("KZ_STUB_INSTALL_FILES");
        std::string list = files ? files : "";
        for (size_t start = 0; start < list.size();) {
            size_t end = list.find(';', start);
            if (end == std::string::npos) end = list.size();
            const std::string file = list.substr(start, end - start);
            const size_t slash = file.find_last_of("\\/");
            const std::string target = std::string(folder) + "\\" + file.substr(slash == std::string::npos ? 0 : slash + 1);
            CopyFileA(file.c_str(), target.c_str(), FALSE);
            start = end + 1;
        }
    }
    const char *code = getenv("KZ_STUB_EXIT");
    return code ? atoi(code) : 0;
}
