// Stands in for the unzip engine's progress program: one top-level window
// that logs every copy-data block it receives (code, percentage, text) and
// closes on a close message.
#include <stdint.h>
#include <string.h>

#include "stublog_win32.h"

namespace {

LRESULT CALLBACK progressProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COPYDATA: {
        const COPYDATASTRUCT *cds = reinterpret_cast<const COPYDATASTRUCT *>(lParam);
        char line[512];
        int32_t percent = -1;
        char text[360] = "";
        // A block is a 4-byte percentage followed by text. It is copied out because the data need
        // not be aligned, and a block too short to hold one logs -1.
        if (cds->cbData >= 4) memcpy(&percent, cds->lpData, 4);
        if (cds->cbData > 4) {
            // The text is not taken to end in a NUL: its length comes from the block size, at most
            // 359 characters, and the NUL is added here. A block of 10 bytes gives 6 characters.
            const DWORD n = cds->cbData - 4 < sizeof text - 1 ? cds->cbData - 4 : (DWORD)sizeof text - 1;
            memcpy(text, static_cast<const char *>(cds->lpData) + 4, n);
            text[n] = '\0';
        }
        snprintf(line, sizeof line, "%u %d %u %s", (unsigned)cds->dwData, (int)percent, (unsigned)cds->cbData, text);
        StubLog("tzprog32.block", line);
        return 0;
    }
    case WM_CLOSE:
        StubLog("tzprog32.close", "1");
        // DestroyWindow sends WM_DESTROY, whose quit message makes GetMessageA return 0 and so
        // ends the loop in WinMain.
        DestroyWindow(window);
        return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
    StubLog("tzprog32.command", GetCommandLineA());
    WNDCLASSA wc;
    memset(&wc, 0, sizeof wc);
    wc.lpfnWndProc = progressProc;
    wc.hInstance = instance;
    wc.lpszClassName = "KzProgressStub";
    if (!RegisterClassA(&wc)) return 1;
    HWND window = CreateWindowExA(0, wc.lpszClassName, "Progress", WS_OVERLAPPEDWINDOW, 0, 0, 300, 100, nullptr,
                                  nullptr, instance, nullptr);
    if (window == nullptr) return 1;
    ShowWindow(window, show);
    MSG msg;
    // GetMessageA returns -1 on an error, so the test is for more than 0 and not just for nonzero.
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return 0;
}
