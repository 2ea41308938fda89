// Holds the Wine desktop of a prefix for as long as it runs: scripts/
// with-wine starts it beside the prefix that the tests share (when
// KZ_WINE_DESKTOP names it), and each scenario's prefix starts it before
// the case's first program.
//
// Wine closes a desktop once its last program has ended, and the next
// program waits for Wine to start the desktop's window again. With this
// program on the desktop, the desktop's window is started once and stays
// up.
//
// The desktop is Wine's explorer, and a program waits ten seconds for it to
// start. On a loaded machine the explorer can take longer: Wine then gives
// the program a desktop window that has no display yet, and the program's
// windows get no driver at all (CreateWindow fails, "the explorer process
// failed to start"). This program waits instead until the explorer has
// named the desktop's display (the property Wine's own programs look for
// on the desktop window before they load their display driver), for up to
// DISPLAY_WAIT_MS: a desktop with no display by then never gets one.
//
//   kzdesktop [STATUS]
// With STATUS, it makes a hidden window once the display is there, so the
// desktop is known to work, and writes "ready" into that file, or "failed
// ERROR" and ends with exit code 1 when no window could be made. A desktop
// whose display never came ends it with exit code 2, and "failed" with the
// reason in STATUS.
#include <windows.h>

#include <cstdio>

namespace {

// Inside the five minutes that the harness and scripts/with-wine give the
// desktop's start, so that their failure names this one's reason; beside
// other Wine work on two cores the explorer took over a minute.
constexpr DWORD DISPLAY_WAIT_MS = 240000;

void writeStatus(const char *path, const char *text) {
    FILE *status = fopen(path, "w");
    if (status == nullptr) return;
    fputs(text, status);
    fclose(status);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR command, int) {
    const bool report = command != nullptr && command[0] != '\0';
    // Asking for the desktop's window joins the desktop and has it made.
    HWND desktop = GetDesktopWindow();
    const DWORD started = GetTickCount();
    while (GetPropW(desktop, L"__wine_display_device_guid") == nullptr) {
        if (GetTickCount() - started >= DISPLAY_WAIT_MS) {
            char text[160];
            snprintf(text, sizeof text, "failed the desktop's explorer named no display within %lu s\n",
                     static_cast<unsigned long>(DISPLAY_WAIT_MS / 1000));
            if (report) writeStatus(command, text);
            fputs(text, stderr);
            return 2;
        }
        Sleep(50);
    }
    if (report) {
        HWND probe = CreateWindowExA(0, "STATIC", "kzdesktop", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, instance,
                                     nullptr);
        const DWORD error = probe != nullptr ? 0 : GetLastError();
        if (probe != nullptr) DestroyWindow(probe);
        char text[64];
        if (probe != nullptr) {
            snprintf(text, sizeof text, "ready\n");
        } else {
            snprintf(text, sizeof text, "failed %lu\n", static_cast<unsigned long>(error));
        }
        writeStatus(command, text);
        if (probe == nullptr) return 1;
    }
    // Its thread has joined the desktop: it takes its messages as any
    // program there does, so nothing sent to it waits on it.
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
    return 0;
}
