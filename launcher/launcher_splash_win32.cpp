// The splash shown while the game starts, the portraits, and the
// launcher's message boxes.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "launcher_win32.h"

#include <mmsystem.h>

namespace {

// Shows the start-up splash, loads and frees the portraits, and formats message boxes.
// LauncherSplashShow blocks its caller until the splash window is gone, and meanwhile lends its
// bitmap to splashProc through splashBitmap. The caller keeps ownership of that bitmap and deletes
// it afterwards. Paint messages reach the window through UpdateWindow or LauncherDispatchPending.
const char kSplashClass[] = "SPLASH";
HBITMAP splashBitmap = nullptr;

// Copies `bitmap` (width x height from its origin) to `dc` at (0, 0).
void drawBitmap(HDC dc, HBITMAP bitmap, int width, int height) {
    HDC memory = CreateCompatibleDC(dc);
    if (memory == nullptr) return;
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(dc, 0, 0, width, height, memory, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
}

LRESULT CALLBACK splashProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_PAINT) return DefWindowProcA(window, message, wParam, lParam);
    PAINTSTRUCT paint;
    // BeginPaint and EndPaint run even without a bitmap: they validate the window, which would
    // otherwise get WM_PAINT again and again.
    HDC dc = BeginPaint(window, &paint);
    BITMAP info;
    if (dc != nullptr && splashBitmap != nullptr && GetObjectA(splashBitmap, sizeof info, &info) != 0)
        drawBitmap(dc, splashBitmap, info.bmWidth, info.bmHeight);
    EndPaint(window, &paint);
    return 0;
}

}  // namespace

void LauncherDispatchPending() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

HBITMAP LauncherLoadBitmap(const char *path) {
    return (HBITMAP)LoadImageA(nullptr, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION);
}

void LauncherSplashShow(HINSTANCE instance, HBITMAP bitmap) {
    BITMAP info;
    if (GetObjectA(bitmap, sizeof info, &info) == 0) return;
    // A class name can be registered once per process, so a later call reuses it; after a failure
    // the next call tries again.
    static bool registered = false;
    if (!registered) {
        WNDCLASSA cls;
        std::memset(&cls, 0, sizeof cls);
        cls.style = CS_HREDRAW | CS_VREDRAW | CS_NOCLOSE;
        cls.lpfnWndProc = splashProc;
        cls.hInstance = instance;
        cls.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
        cls.lpszClassName = kSplashClass;
        if (RegisterClassA(&cls) == 0) return;
        registered = true;
    }
    const int width = info.bmWidth, height = info.bmHeight;
    const int x = GetSystemMetrics(SM_CXSCREEN) / 2 - width / 2;
    const int y = GetSystemMetrics(SM_CYSCREEN) / 2 - height / 2;
    // Set before the window exists, so that its first paint already finds the bitmap.
    splashBitmap = bitmap;
    HWND window = CreateWindowExA(0, kSplashClass, "", WS_POPUP | WS_VISIBLE, x, y, width, height, nullptr, nullptr,
                                  instance, nullptr);
    if (window == nullptr) {
        splashBitmap = nullptr;
        return;
    }
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    UpdateWindow(window);
    InvalidateRect(window, nullptr, FALSE);
    const DWORD shown = timeGetTime();
    do {
        Sleep(100);
        LauncherDispatchPending();
    } while (timeGetTime() - shown < 5000);
    // No messages are dispatched during this second half, so the window is not repainted.
    Sleep(5000);
    DestroyWindow(window);
    splashBitmap = nullptr;
}

void PortraitsLoad() {
    for (int i = 0; i < kPortraitCount; ++i) {
        char path[MAX_PATH];
        std::snprintf(path, sizeof path, "textures\\Char%d.bmp", i);
        // A failed load stores null, which shows as an empty portrait.
        launcher.portraits[i] = LauncherLoadBitmap(path);
    }
}

void PortraitsFree() {
    for (HBITMAP &portrait : launcher.portraits) {
        if (portrait != nullptr) DeleteObject(portrait);
        // Nulling the handle lets a second call pass without deleting it twice.
        portrait = nullptr;
    }
}

int LauncherMessageBox(UINT type, const char *caption, const char *format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(text, sizeof text - 2, format, args);
    va_end(args);
    // vsnprintf returns the length the full text would need, so it is capped at the 1021
    // characters that fit its 1022 bytes. "\r\n" then takes at most indexes 1021 and 1022, and the
    // terminator 1023. A formatting error leaves just the line end.
    size_t length = n < 0 ? 0 : (size_t)n < sizeof text - 2 ? (size_t)n : sizeof text - 3;
    text[length++] = '\r';
    text[length++] = '\n';
    text[length] = '\0';
    OutputDebugStringA(text);
    return MessageBoxA(nullptr, text, caption, type);
}
