// kzcontent-view FOLDER [--unlit | --both]: shows the sample content of
// FOLDER (the court with the player on it, lit by an ambient and a
// directional light, or without lights) in a 640 x 480 window on the
// Direct3D driver. For the screenshot check it prints, per picture,
// "client-rect: LEFT TOP WIDTH HEIGHT", the probe points with their
// expected colours and "ready", then keeps the picture up until "quit"
// arrives on its standard input, the window is closed or a minute has
// passed. --both shows the lit picture, then the one without lights.
// --court N shows a game folder's court N as the match does, with two
// players, the ball and the shadows (--pose: the players half a second
// into that sequence). --front 1, 2 or 3 shows a front-end screen's models
// (the title logo, the title with its backdrop and flag, the pre-match
// logo) as the front end's camera sees them; --models lays out every
// match model on the first court.
// Exit status 0 when the pictures were shown, 1 when something could not
// be made, 2 for bad usage.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kzview.h"
#include "rpanim.h"
#include "rpbone.h"

namespace {

constexpr RwInt32 width = 640;
constexpr RwInt32 height = 480;
constexpr DWORD showMilliseconds = 60000;

KzViewScene *scene = nullptr;
HWND window = nullptr;
volatile LONG quitLines = 0;  // "quit" lines read from the standard input

// Counts the "quit" lines of the standard input until it ends.
DWORD WINAPI readQuitLines(void *) {
    char line[64];
    while (std::fgets(line, sizeof line, stdin) != nullptr) {
        if (std::strncmp(line, "quit", 4) == 0) InterlockedIncrement(&quitLines);
    }
    return 0;
}

void printMessage(RwDebugType type, const RwChar *text) {
    if (type == rwDEBUGERROR || type == rwDEBUGASSERT) std::fprintf(stderr, "%s\n", text);
}

void draw() {
    if (scene == nullptr) return;
    if (kzViewSceneRender(scene)) RwCameraShowRaster(scene->camera, window, 0);
}

LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        BeginPaint(hwnd, &paint);
        EndPaint(hwnd, &paint);
        draw();
        return 0;
    }
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

HWND makeWindow(HINSTANCE instance) {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    windowClass.lpszClassName = "KelzamarContentView";
    if (!RegisterClassA(&windowClass)) return nullptr;
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    RECT frame = {0, 0, width, height};
    AdjustWindowRect(&frame, style, FALSE);
    HWND hwnd = CreateWindowA("KelzamarContentView", "Kelzamar content", style, 0, 0,
                              frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                              instance, nullptr);
    if (hwnd != nullptr) {
        ShowWindow(hwnd, SW_SHOW);
        UpdateWindow(hwnd);
    }
    return hwnd;
}

// Shows one picture and holds it until the next "quit", the window's
// close or the time limit; false when the window was closed.
bool holdPicture(void) {
    RECT client;
    GetClientRect(window, &client);
    POINT corner = {0, 0};
    ClientToScreen(window, &corner);
    std::printf("client-rect: %ld %ld %ld %ld\n", corner.x, corner.y, client.right - client.left,
                client.bottom - client.top);
    std::printf("%sready\n", kzViewProbeLines(scene).c_str());
    std::fflush(stdout);
    const LONG quitsBefore = quitLines;
    const DWORD start = GetTickCount();
    MSG message;
    while (quitLines == quitsBefore && GetTickCount() - start < showMilliseconds) {
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) return false;
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        draw();
        Sleep(50);
    }
    return true;
}

// The match scene's court (0: the sample scene) and the players' pose.
RwInt32 court = 0;
const char *pose = nullptr;
// The front-end screen (0: none).
RwInt32 front = 0;
// The match models laid out on the court.
bool models = false;

int run(const char *folder, const std::vector<bool> &rounds) {
    window = makeWindow(GetModuleHandleA(nullptr));
    if (window == nullptr) {
        std::fprintf(stderr, "kzcontent-view: the window cannot be made\n");
        return 1;
    }
    RwEngineOpenParams params = {window};
    if (!RwEngineInit(nullptr)) return 1;
    RwDebugSetHandler(printMessage);
    if (!RpWorldPluginAttach() || !RpBonePluginAttach() || !RpAnimPluginAttach() || !RwEngineOpen(&params)) {
        std::fprintf(stderr, "kzcontent-view: the engine does not open\n");
        RwEngineShutdown();
        return 1;
    }
    if (!RwEngineStart()) {
        std::fprintf(stderr, "kzcontent-view: the engine does not start\n");
        RwEngineClose();
        RwEngineShutdown();
        return 1;
    }
    HANDLE reader = CreateThread(nullptr, 0, readQuitLines, nullptr, 0, nullptr);
    if (reader != nullptr) CloseHandle(reader);
    int status = 0;
    std::string error;
    if (!kzViewRegisterImageFormats()) {
        std::fprintf(stderr, "kzcontent-view: the BMP format cannot be registered\n");
        status = 1;
    }
    for (size_t r = 0; r < rounds.size() && status == 0; r++) {
        scene = court > 0   ? kzViewMatchSceneCreate(folder, court, pose, 0.5f, width, height, &error)
                : front > 0 ? kzViewFrontSceneCreate(folder, front, width, height, &error)
                : models    ? kzViewModelsSceneCreate(folder, width, height, &error)
                            : kzViewSceneCreate(folder, rounds[r] ? TRUE : FALSE, width, height, &error);
        if (scene == nullptr) {
            std::fprintf(stderr, "kzcontent-view: %s\n", error.c_str());
            status = 1;
            break;
        }
        draw();
        const bool open = holdPicture();
        kzViewSceneDestroy(scene);
        scene = nullptr;
        if (!open) break;
    }
    RwEngineStop();
    RwEngineClose();
    RwEngineShutdown();
    if (IsWindow(window)) DestroyWindow(window);
    return status;
}

}  // namespace

int main(int argc, char **argv) {
    std::vector<bool> rounds;  // lit or not, per picture
    if (argc == 2) {
        rounds = {true};
    } else if (argc == 3 && std::strcmp(argv[2], "--unlit") == 0) {
        rounds = {false};
    } else if (argc == 3 && std::strcmp(argv[2], "--both") == 0) {
        rounds = {true, false};
    } else if ((argc == 4 || (argc == 6 && std::strcmp(argv[4], "--pose") == 0)) &&
               std::strcmp(argv[2], "--court") == 0 && std::atoi(argv[3]) > 0) {
        rounds = {true};
        court = std::atoi(argv[3]);
        pose = argc == 6 ? argv[5] : nullptr;
    } else if (argc == 3 && std::strcmp(argv[2], "--models") == 0) {
        rounds = {true};
        models = true;
    } else if (argc == 4 && std::strcmp(argv[2], "--front") == 0 && std::atoi(argv[3]) > 0) {
        rounds = {true};
        front = std::atoi(argv[3]);
    } else {
        std::fprintf(stderr, "usage: kzcontent-view FOLDER [--unlit | --both | --court N [--pose SEQUENCE] | --front SCREEN | --models]\n");
        return 2;
    }
    return run(argv[1], rounds);
}
