// Scenario helper: presses one key in the game's window as the keyboard
// does, held for a while so that several input polls see it.
//
//   kzsendkey SCANCODE [HOLD_MS]  (0xE0nn: the extended key nn, as the
//                                  arrows)
//   kzsendkey --down SCANCODE     presses the key and leaves it down
//   kzsendkey --up SCANCODE       lets it go again (a driver that watches
//                                 the game's trace holds a key until the
//                                 game has taken it, however slow its
//                                 frames)
//   kzsendkey --rect      prints "client-rect: LEFT TOP WIDTH HEIGHT" of the
//                         game's window in screen coordinates
//
// The window is brought to the front first unless it is there already;
// when it has not the keyboard focus after that, the helper tries once
// more. Exit code 0 when the key
// went to the game's window, 1 when there was none, 2 when it never had
// the focus, 4 when Wine took no key (SendInput inserted nothing; the
// output says Wine's error).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool focusOn(HWND window) {
    if (GetForegroundWindow() == window) return true;
    for (int attempt = 0; attempt < 2; attempt++) {
        ShowWindow(window, SW_RESTORE);
        SetForegroundWindow(window);
        SetActiveWindow(window);
        Sleep(300);
        if (GetForegroundWindow() == window) return true;
    }
    return false;
}

// Whether Wine took the key; when not, says why on the output.
bool sendScanCode(WORD code, bool up) {
    bool extended = (code & 0xFF00) == 0xE000;
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wScan = (WORD)(code & 0xFF);
    input.ki.wVk = (WORD)MapVirtualKeyA(extended ? code : code & 0xFF, MAPVK_VSC_TO_VK_EX);
    input.ki.dwFlags = KEYEVENTF_SCANCODE | (extended ? KEYEVENTF_EXTENDEDKEY : 0) | (up ? KEYEVENTF_KEYUP : 0);
    if (SendInput(1, &input, sizeof input) == 1) return true;
    std::printf("Wine took no key %s for 0x%X: error %lu\n", up ? "up" : "down", (unsigned)code,
                (unsigned long)GetLastError());
    return false;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: kzsendkey SCANCODE [HOLD_MS] | --down|--up SCANCODE | --rect\n");
        return 3;
    }
    // On a loaded machine Wine may answer a moment late: ask again for a
    // few seconds before saying there is no window.
    HWND window = nullptr;
    for (int attempt = 0; attempt < 20 && window == nullptr; attempt++) {
        window = FindWindowA("RwAppClass", nullptr);
        if (window == nullptr) Sleep(250);
    }
    if (window == nullptr) {
        // Said on the output: an exit code of 1 alone may also be Wine's own
        // when it could not start the program.
        std::printf("no game window\n");
        return 1;
    }
    if (std::strcmp(argv[1], "--rect") == 0) {
        POINT origin = {0, 0};
        ClientToScreen(window, &origin);
        RECT client;
        GetClientRect(window, &client);
        std::printf("client-rect: %ld %ld %ld %ld\n", (long)origin.x, (long)origin.y, (long)client.right,
                    (long)client.bottom);
        return 0;
    }
    bool down = std::strcmp(argv[1], "--down") == 0, up = std::strcmp(argv[1], "--up") == 0;
    if ((down || up) && argc < 3) {
        std::fprintf(stderr, "usage: kzsendkey --down|--up SCANCODE\n");
        return 3;
    }
    if (!focusOn(window)) return 2;
    if (down || up) {
        if (!sendScanCode((WORD)std::strtoul(argv[2], nullptr, 0), up)) return 4;
        std::printf("%s %s in the game's window\n", argv[2], up ? "up" : "down");
        return 0;
    }
    DWORD hold = argc > 2 ? (DWORD)std::strtoul(argv[2], nullptr, 0) : 400;
    WORD code = (WORD)std::strtoul(argv[1], nullptr, 0);
    if (!sendScanCode(code, false)) return 4;
    Sleep(hold);
    if (!sendScanCode(code, true)) return 4;
    std::printf("sent %u to the game's window\n", (unsigned)code);
    return 0;
}
