// A component whose registration leaves a marker: "<dll>.registered" beside it.
#include <windows.h>

// Kept from process attach, since GetModuleFileNameA with a null module would name the host
// program instead of this DLL.
static HMODULE gSelf;

BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) gSelf = self;
    return TRUE;
}

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE DllRegisterServer() {
    char path[MAX_PATH + 16];
    DWORD n = GetModuleFileNameA(gSelf, path, MAX_PATH);
    // A result of MAX_PATH means a truncated path; otherwise the spare 16 bytes hold the suffix.
    if (n == 0 || n >= MAX_PATH) return E_FAIL;
    lstrcatA(path, ".registered");
    HANDLE h = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return E_FAIL;
    CloseHandle(h);
    return S_OK;
}
