/*
 * Brings the shell up while a second thread answers its device dialog, which would otherwise hold
 * the main thread inside RsInitInstance. Once the window exists, the event hook counts the idle
 * turns that rendered, and the probes go to the script over stdout, with its answer read from
 * stdin. Failures gather in checksPassed, which never returns to true, so a program can ask for
 * the result at its end. startShell must come first, as the other steps work on its window.
 */
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "gwwin32.h"
#include "screenstart.h"

namespace gwscreen {

namespace {

bool checksPassed = true;
int idleRenders = 0;

void countIdle(RsEvent event, void *, RsEventStatus answer) {
    if (event == rsIDLE && answer == rsEVENTPROCESSED) idleRenders++;
}
volatile bool stopWatching = false;

// Chooses the first windowed entry of the device dialog and presses OK.
BOOL CALLBACK chooseWindowedMode(HWND window, LPARAM) {
    HWND combo = GetDlgItem(window, rsVIDEOMODELIST);
    // Returning TRUE moves on to the thread's next window; one without the mode list, or not yet
    // visible, is passed over and tried again in the next round.
    if (combo == nullptr || !IsWindowVisible(window)) return TRUE;
    LRESULT count = SendMessageA(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; i++) {
        char text[128] = {};
        SendMessageA(combo, CB_GETLBTEXT, (WPARAM)i, (LPARAM)text);
        if (std::strstr(text, "(Window)") != nullptr) {
            SendMessageA(combo, CB_SETCURSEL, (WPARAM)i, 0);
            // CB_SETCURSEL doesn't notify the parent, so the dialog has to be told of the new
            // selection by hand.
            SendMessageA(window, WM_COMMAND, MAKEWPARAM(rsVIDEOMODELIST, CBN_SELCHANGE), (LPARAM)combo);
            break;
        }
    }
    // Posted rather than sent, so this thread doesn't wait while the dialog handles OK.
    PostMessageA(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)GetDlgItem(window, IDOK));
    stopWatching = true;
    return FALSE;
}

// Watches until the dialog is answered or the shell has started without
// one: on a loaded machine Wine may take long to show it.
DWORD WINAPI watchDialog(void *mainThread) {
    while (!stopWatching) {
        EnumThreadWindows((DWORD)(UINT_PTR)mainThread, chooseWindowedMode, 0);
        Sleep(20);
    }
    return 0;
}

}  // namespace

void check(bool condition, const char *what) {
    if (!condition) {
        std::printf("check failed: %s\n", what);
        checksPassed = false;
    }
}

bool passed(void) { return checksPassed; }

bool startShell(void) {
    HANDLE watcher = CreateThread(nullptr, 0, watchDialog, (void *)(UINT_PTR)GetCurrentThreadId(), 0, nullptr);
    RsInitInstance(GetModuleHandleA(nullptr), nullptr, nullptr, SW_SHOW);
    // Ends the watcher when no dialog appeared; without it the wait below would never return.
    stopWatching = true;
    if (watcher != nullptr) {
        WaitForSingleObject(watcher, INFINITE);
        CloseHandle(watcher);
    }
    bool up = GWMainCamera != nullptr && PSGLOBAL(window) != nullptr;
    check(up, "the shell started on the Direct3D driver");
    if (up) check(PSGLOBAL(fullScreen) == 0, "a windowed mode was chosen");
    return up;
}

bool pumpUntilRendered(void) {
    idleRenders = 0;
    RsEventHandlerSetHook(countIdle);
    const ULONGLONG giveUp = GetTickCount64() + 60000;
    for (int turn = 0; turn < 60 || (idleRenders < 3 && GetTickCount64() < giveUp); turn++) RsFramePump();
    return idleRenders >= 3;
}

void round(const std::vector<Probe> &probes) {
    HWND window = (HWND)PSGLOBAL(window);
    POINT origin = {0, 0};
    ClientToScreen(window, &origin);
    RECT client;
    GetClientRect(window, &client);
    check(client.right == 640 && client.bottom == 480, "the client area is 640 x 480");
    std::printf("client-rect: %ld %ld %ld %ld\n", (long)origin.x, (long)origin.y, (long)client.right,
                (long)client.bottom);
    for (const Probe &p : probes) {
        std::printf("probe: %s %d %d %d %d %d", p.name, p.x, p.y, p.red, p.green, p.blue);
        if (p.tolerance > 0) std::printf(" %d", p.tolerance);
        std::printf("\n");
    }
    std::printf("ready\n");
    // The script must see the probes before this program blocks on its answer.
    std::fflush(stdout);
    char line[64];
    if (std::fgets(line, sizeof line, stdin) == nullptr) checksPassed = false;
}

}  // namespace gwscreen
