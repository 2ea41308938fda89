// Stands in for the second program: logs its command line, its folder and
// the show state its start-up information asks for, and the packager's
// splash as it stands while the program runs.
#include "stublog_win32.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    StubLog("exe2.command", GetCommandLineA());
    StubLogCurrentFolder();
    STARTUPINFOA si;
    GetStartupInfoA(&si);
    char show[32];
    snprintf(show, sizeof show, "%u", (si.dwFlags & STARTF_USESHOWWINDOW) ? (unsigned)si.wShowWindow : 99u);
    StubLog("exe2.show", show);
    HWND splash = FindWindowA("SPLASH", nullptr);
    RECT r;
    if (splash != nullptr && GetWindowRect(splash, &r)) {
        char rect[96];
        snprintf(rect, sizeof rect, "%ld %ld %ld %ld %d", r.left, r.top, r.right - r.left, r.bottom - r.top,
                 IsWindowVisible(splash) ? 1 : 0);
        StubLog("exe2.splash", rect);
    }
    return 0;
}
