// Registry values and the splash window of the packager program.
#include <stdlib.h>
#include <string.h>

#include "pkgwin_win32.h"

// Registry values go in and out here, and a borderless window shows a bitmap until it is closed.
// The registry calls pass byte arrays, with a DWORD laid out low byte first. Reading a DWORD can
// also write one, because PkgRegGetDword repairs a missing or odd value through PkgRegSetDword.
// The bitmap handle travels from PkgSplashShow to splashProc in the window's user data, is neither
// copied nor deleted here, and so must outlive the window.
LONG PkgRegSetDword(HKEY key, const char *name, DWORD value) {
    BYTE bytes[4] = {(BYTE)value, (BYTE)(value >> 8), (BYTE)(value >> 16), (BYTE)(value >> 24)};
    return RegSetValueExA(key, name, 0, REG_DWORD, bytes, sizeof bytes);
}

LONG PkgRegSetString(HKEY key, const char *name, const char *value) {
    // A seam for the tests: Wine grants every write to HKEY_LOCAL_MACHINE,
    // so the refusal a restricted Windows user meets is asked for by name.
    const char *deny = getenv("KZ_PKG_DENY_REGISTRY_VALUE");
    if (deny != nullptr && strcmp(deny, name) == 0) return ERROR_ACCESS_DENIED;
    return RegSetValueExA(key, name, 0, REG_SZ, (const BYTE *)value, (DWORD)strlen(value) + 1);
}

DWORD PkgRegGetDword(HKEY key, const char *name, DWORD fallback) {
    BYTE bytes[4];
    DWORD type = 0, size = sizeof bytes;
    // A value of another type or length counts as missing and is overwritten with the fallback.
    // The key therefore needs write access for the repair, whose result is not looked at.
    if (RegQueryValueExA(key, name, nullptr, &type, bytes, &size) != ERROR_SUCCESS || type != REG_DWORD ||
        size != sizeof bytes) {
        PkgRegSetDword(key, name, fallback);
        return fallback;
    }
    return (DWORD)bytes[0] | (DWORD)bytes[1] << 8 | (DWORD)bytes[2] << 16 | (DWORD)bytes[3] << 24;
}

DWORD PkgRegGetString(HKEY key, const char *name, char *buffer, DWORD size) {
    if (size == 0) return 0;
    // One byte is held back for the NUL: a buffer of 16 offers the query 15. A longer value makes
    // the query fail, and the answer is then empty.
    DWORD type = 0, got = size - 1;
    buffer[0] = '\0';
    if (RegQueryValueExA(key, name, nullptr, &type, (BYTE *)buffer, &got) != ERROR_SUCCESS || type != REG_SZ) {
        buffer[0] = '\0';
        return 0;
    }
    // Stored without its NUL, or cut: end it here.
    buffer[got < size ? got : size - 1] = '\0';
    return (DWORD)strlen(buffer);
}

namespace {

const char kSplashClass[] = "SPLASH";

LRESULT CALLBACK splashProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        // Null until PkgSplashShow has stored the handle; such a paint draws nothing but still has
        // to pass through EndPaint, or Windows would keep sending WM_PAINT.
        HBITMAP bitmap = (HBITMAP)GetWindowLongPtrA(window, GWLP_USERDATA);
        BITMAP info;
        if (dc != nullptr && bitmap != nullptr && GetObjectA(bitmap, sizeof info, &info) != 0) {
            HDC memory = CreateCompatibleDC(dc);
            if (memory != nullptr) {
                HGDIOBJ old = SelectObject(memory, bitmap);
                BitBlt(dc, 0, 0, info.bmWidth, info.bmHeight, memory, 0, 0, SRCCOPY);
                // The bitmap must leave the memory DC before that is deleted, so that the next
                // paint can select it again.
                SelectObject(memory, old);
                DeleteDC(memory);
            }
        }
        EndPaint(window, &paint);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

HWND PkgSplashShow(HINSTANCE instance, HBITMAP bitmap) {
    BITMAP info;
    if (bitmap == nullptr || GetObjectA(bitmap, sizeof info, &info) == 0) return nullptr;
    WNDCLASSA wc;
    memset(&wc, 0, sizeof wc);
    wc.lpfnWndProc = splashProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorA(nullptr, (LPCSTR)IDC_WAIT);
    wc.lpszClassName = kSplashClass;
    RegisterClassA(&wc);  // a second splash finds the class already there
    const int x = (GetSystemMetrics(SM_CXSCREEN) - info.bmWidth) / 2;
    const int y = (GetSystemMetrics(SM_CYSCREEN) - info.bmHeight) / 2;
    HWND window = CreateWindowExA(0, kSplashClass, "", WS_POPUP, x, y, info.bmWidth, info.bmHeight, nullptr, nullptr,
                                  instance, nullptr);
    if (window == nullptr) return nullptr;
    // Stored before the window is shown, since UpdateWindow calls splashProc for the first paint
    // at once.
    SetWindowLongPtrA(window, GWLP_USERDATA, (LONG_PTR)bitmap);
    ShowWindow(window, SW_SHOWNOACTIVATE);
    UpdateWindow(window);
    return window;
}

void PkgSplashClose(HWND splash) {
    if (splash != nullptr) DestroyWindow(splash);
}
