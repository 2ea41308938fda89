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
// on the desktop window before they load their display driver), however
// long that takes; the harness's own deadline tells a hang from slowness.
//
//   kzdesktop [STATUS]
// With STATUS, it makes a hidden window once the display is there, so the
// desktop is known to work, and writes "ready" into that file, or "failed
// ERROR" and ends with exit code 1 when no window could be made.
#include <windows.h>

#include <cstdio>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR command, int) {
    // Asking for the desktop's window joins the desktop and has it made.
    HWND desktop = GetDesktopWindow();
    while (GetPropW(desktop, L"__wine_display_device_guid") == nullptr) Sleep(50);
    if (command != nullptr && command[0] != '\0') {
        HWND probe = CreateWindowExA(0, "STATIC", "kzdesktop", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, instance,
                                     nullptr);
        const DWORD error = probe != nullptr ? 0 : GetLastError();
        if (probe != nullptr) DestroyWindow(probe);
        FILE* status = fopen(command, "w");
        if (status != nullptr) {
            if (probe != nullptr) {
                fputs("ready\n", status);
            } else {
                fprintf(status, "failed %lu\n", static_cast<unsigned long>(error));
            }
            fclose(status);
        }
        if (probe == nullptr) return 1;
    }
    // Its thread has joined the desktop: it takes its messages as any
    // program there does, so nothing sent to it waits on it.
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
    return 0;
}
