// The launcher's settings in the registry key the packager writes.
#include <cstring>

#include "launcher_win32.h"

DWORD LauncherRegGetDword(HKEY key, const char *name, DWORD def) {
    BYTE data[4] = {0, 0, 0, 0};
    DWORD size = sizeof data;
    DWORD type = 0;
    if (RegQueryValueExA(key, name, nullptr, &type, data, &size) == ERROR_SUCCESS) {
        return (DWORD)data[0] | (DWORD)data[1] << 8 | (DWORD)data[2] << 16 | (DWORD)data[3] << 24;
    }
    const BYTE stored[4] = {(BYTE)def, (BYTE)(def >> 8), (BYTE)(def >> 16), (BYTE)(def >> 24)};
    RegSetValueExA(key, name, 0, REG_DWORD, stored, sizeof stored);
    return def;
}

namespace {

int32_t settingsDword(const char *name, DWORD def) {
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, LAUNCHER_SETTINGS_KEY, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &key) !=
        ERROR_SUCCESS)
        return (int32_t)def;
    const DWORD value = LauncherRegGetDword(key, name, def);
    RegCloseKey(key);
    return (int32_t)value;
}

}  // namespace

int32_t LauncherGetLang() { return settingsDword("lang", 0); }
int32_t LauncherGetUserId() { return settingsDword("userid", 0xFFFFFFFFu); }
void LauncherLoadLang() { launcher.lang = LauncherGetLang(); }

int LauncherRegGetString(HKEY root, const char *path, const char *name, char *buffer, DWORD size) {
    if (size == 0) return 0;
    buffer[0] = '\0';
    HKEY key;
    if (RegOpenKeyExA(root, path, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return 0;
    DWORD type = 0, got = size;
    const LONG result = RegQueryValueExA(key, name, nullptr, &type, (BYTE *)buffer, &got);
    RegCloseKey(key);
    // Too long for the buffer (ERROR_MORE_DATA) or not a string: the caller
    // takes its default.
    if (result != ERROR_SUCCESS || type != REG_SZ) {
        buffer[0] = '\0';
        return 0;
    }
    // A string stored without its terminator fits only when there is room
    // to add one.
    if (got > 0 && std::memchr(buffer, '\0', got) != nullptr) return 1;
    if (got >= size) {
        buffer[0] = '\0';
        return 0;
    }
    buffer[got] = '\0';
    return 1;
}
