// Win32 debugger output and registry values for the engine's debug
// settings.
#include <windows.h>

#include "rwos.h"

// Passes text to the Win32 debugger and reads DWORD settings from the local machine's registry
// hive, reporting failure as FALSE with the caller's value untouched.
void _rwOsDebugOutput(const RwChar *text) {
    if (text != nullptr) OutputDebugStringA(text);
}

RwBool _rwOsRegistryReadDword(const RwChar *keyPath, const RwChar *valueName, RwInt32 *value) {
    if (keyPath == nullptr || valueName == nullptr || value == nullptr) return FALSE;
    HKEY key = nullptr;
    DWORD disposition = 0;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, keyPath, 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_READ | KEY_WRITE, nullptr, &key, &disposition) != ERROR_SUCCESS) {
        return FALSE;
    }
    DWORD type = 0;
    DWORD data = 0;
    // In and out: the buffer's size going in, the stored size coming back.
    DWORD size = sizeof data;
    LONG status = RegQueryValueExA(key, valueName, nullptr, &type, (LPBYTE)&data, &size);
    RegCloseKey(key);
    // A value of another type, such as a string, counts as not found.
    if (status != ERROR_SUCCESS || type != REG_DWORD || size != sizeof data) return FALSE;
    *value = (RwInt32)data;
    return TRUE;
}
