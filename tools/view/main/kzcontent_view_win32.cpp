// kzcontent-view FOLDER [--unlit]: shows the sample content of FOLDER (the
// court with the player on it, lit by an ambient and a directional light,
// or without lights) in a 640 x 480 window on the Direct3D driver. It
// prints the window's client rectangle and the probe points with their
// expected colours ("ready" after them), then keeps the picture up until
// the window is closed or a minute has passed. Exit status 0 when the
// picture was shown, 1 when something could not be made, 2 for bad usage.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "kzview.h"

namespace {

constexpr RwInt32 width = 640;
constexpr RwInt32 height = 480;
constexpr DWORD showMilliseconds = 60000;

KzViewScene *scene = nullptr;
HWND window = nullptr;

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

int run(const char *folder, bool lit) {
    window = makeWindow(GetModuleHandleA(nullptr));
    if (window == nullptr) {
        std::fprintf(stderr, "kzcontent-view: the window cannot be made\n");
        return 1;
    }
    RwEngineOpenParams params = {window};
    if (!RwEngineInit(nullptr)) return 1;
    RwDebugSetHandler(printMessage);
    if (!RpWorldPluginAttach() || !RwEngineOpen(&params)) {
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
    int status = 0;
    std::string error;
    if (!kzViewRegisterImageFormats()) {
        error = "the BMP format cannot be registered";
    } else {
        scene = kzViewSceneCreate(folder, lit ? TRUE : FALSE, width, height, &error);
    }
    if (scene == nullptr) {
        std::fprintf(stderr, "kzcontent-view: %s\n", error.c_str());
        status = 1;
    } else {
        draw();
        RECT client;
        GetClientRect(window, &client);
        POINT corner = {0, 0};
        ClientToScreen(window, &corner);
        std::printf("client %ld %ld %ld %ld\n", corner.x, corner.y, client.right - client.left,
                    client.bottom - client.top);
        std::printf("%sready\n", kzViewProbeLines(scene).c_str());
        std::fflush(stdout);
        const DWORD start = GetTickCount();
        MSG message;
        bool open = true;
        while (open && GetTickCount() - start < showMilliseconds) {
            while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
                if (message.message == WM_QUIT) open = false;
                TranslateMessage(&message);
                DispatchMessageA(&message);
            }
            if (open) {
                draw();
                Sleep(50);
            }
        }
        kzViewSceneDestroy(scene);
        scene = nullptr;
    }
    RwEngineStop();
    RwEngineClose();
    RwEngineShutdown();
    if (IsWindow(window)) DestroyWindow(window);
    return status;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 2 || argc > 3 || (argc == 3 && std::strcmp(argv[2], "--unlit") != 0)) {
        std::fprintf(stderr, "usage: kzcontent-view FOLDER [--unlit]\n");
        return 2;
    }
    return run(argv[1], argc == 2);
}
