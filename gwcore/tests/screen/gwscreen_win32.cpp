// The shell's frame on the display, for the screenshot check
// (scripts/wine/screenshot.py): RsInitInstance on the Direct3D driver with
// the dialog's first windowed mode chosen from a second thread, a clear
// colour that is not black and a few idle renders; then the client
// rectangle and probes all over it, which must all have that colour. The
// harness's "quit" line destroys the window. Checks that need no
// screenshot make the program exit with 1.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "gwcore.h"
#include "gwwin32.h"

namespace {

bool checksPassed = true;
int idleRenders = 0;
volatile bool stopWatching = false;

void check(bool condition, const char *what) {
    if (!condition) {
        std::printf("check failed: %s\n", what);
        checksPassed = false;
    }
}

void countIdle(RsEvent event, void *, RsEventStatus answer) {
    if (event == rsIDLE && answer == rsEVENTPROCESSED) idleRenders++;
}

// Chooses the first windowed entry of dialog 104 and presses OK.
BOOL CALLBACK chooseWindowedMode(HWND window, LPARAM) {
    HWND combo = GetDlgItem(window, rsVIDEOMODELIST);
    if (combo == nullptr || !IsWindowVisible(window)) return TRUE;
    LRESULT count = SendMessageA(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; i++) {
        char text[128] = {};
        SendMessageA(combo, CB_GETLBTEXT, (WPARAM)i, (LPARAM)text);
        if (std::strstr(text, "(Window)") != nullptr) {
            SendMessageA(combo, CB_SETCURSEL, (WPARAM)i, 0);
            SendMessageA(window, WM_COMMAND, MAKEWPARAM(rsVIDEOMODELIST, CBN_SELCHANGE), (LPARAM)combo);
            break;
        }
    }
    PostMessageA(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)GetDlgItem(window, IDOK));
    stopWatching = true;
    return FALSE;
}

DWORD WINAPI watchDialog(void *mainThread) {
    for (int turn = 0; turn < 500 && !stopWatching; turn++) {
        EnumThreadWindows((DWORD)(UINT_PTR)mainThread, chooseWindowedMode, 0);
        Sleep(20);
    }
    return 0;
}

}  // namespace

int main() {
    HANDLE watcher = CreateThread(nullptr, 0, watchDialog, (void *)(UINT_PTR)GetCurrentThreadId(), 0, nullptr);
    RsInitInstance(GetModuleHandleA(nullptr), nullptr, nullptr, SW_SHOW);
    stopWatching = true;
    WaitForSingleObject(watcher, INFINITE);
    CloseHandle(watcher);
    HWND window = (HWND)PSGLOBAL(window);
    check(GWMainCamera != nullptr && window != nullptr, "the shell started on the Direct3D driver");
    if (!checksPassed) return 1;
    check(PSGLOBAL(fullScreen) == 0, "a windowed mode was chosen");

    GWClearColour = {40, 160, 220, 255};
    RsEventHandlerSetHook(countIdle);
    for (int turn = 0; turn < 60; turn++) RsFramePump();
    check(idleRenders >= 3, "idle turns rendered");

    POINT origin = {0, 0};
    ClientToScreen(window, &origin);
    RECT client;
    GetClientRect(window, &client);
    check(client.right == 640 && client.bottom == 480, "the client area is 640 x 480");
    std::printf("client-rect: %ld %ld %ld %ld\n", (long)origin.x, (long)origin.y, (long)client.right,
                (long)client.bottom);
    for (int y = 0; y < 5; y++) {
        for (int x = 0; x < 5; x++) {
            int px = x * 639 / 4, py = y * 479 / 4;
            std::printf("probe: clear-%d-%d %d %d 40 160 220\n", x, y, px, py);
        }
    }
    std::printf("ready\n");
    std::fflush(stdout);
    char line[64];
    if (std::fgets(line, sizeof line, stdin) == nullptr) checksPassed = false;
    RsWindowDestroy();
    check(RsGlobal.quit == 1, "the window's destruction set quit");
    std::fflush(stdout);
    return checksPassed ? 0 : 1;
}
