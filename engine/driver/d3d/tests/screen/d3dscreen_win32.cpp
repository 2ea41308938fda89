// Frames for the screenshot checks (scripts/wine/screenshot.py): the
// engine runs the Direct3D driver in a 640 x 480 window, draws one scene
// per round, shows it, prints the window's client rectangle and the pixels
// the screenshot must have, and waits for the harness's line before the
// next round. Checks that need no screenshot make the program exit with 1.
//   rwdrvd3d_screen clear | sort | share
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "d3ddrv.h"
#include "rwcamera.h"
#include "rwframe.h"
#include "rwim2d.h"

namespace {

const int clientWidth = 640;
const int clientHeight = 480;

HWND window = nullptr;
bool checksPassed = true;

struct Probe {
    const char *name;
    int x, y;
    int red, green, blue;
};

void check(bool condition, const char *what) {
    if (!condition) {
        std::printf("check failed: %s\n", what);
        checksPassed = false;
    }
}

void pumpMessages() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

// Shows the camera's frame, hands the harness the round, and waits for it.
void showRound(RwCamera *camera, const std::vector<Probe> &probes) {
    RwCameraShowRaster(camera, window, 0);
    pumpMessages();
    Sleep(200);
    RwCameraShowRaster(camera, window, 0);
    POINT origin = {0, 0};
    ClientToScreen(window, &origin);
    RECT client;
    GetClientRect(window, &client);
    std::printf("client-rect: %ld %ld %ld %ld\n", (long)origin.x, (long)origin.y,
                (long)client.right, (long)client.bottom);
    for (const Probe &p : probes) {
        std::printf("probe: %s %d %d %d %d %d\n", p.name, p.x, p.y, p.red, p.green, p.blue);
    }
    std::printf("ready\n");
    std::fflush(stdout);
    char line[64];
    if (std::fgets(line, sizeof line, stdin) == nullptr) checksPassed = false;
}

RwCamera *makeCamera(RwRaster *frame, RwRaster *z) {
    RwCamera *camera = RwCameraCreate();
    if (camera == nullptr) return nullptr;
    RwCameraSetFrame(camera, RwFrameCreate());
    RwCameraSetRaster(camera, frame);
    RwCameraSetZRaster(camera, z);
    return camera;
}

void destroyCamera(RwCamera *camera) {
    RwFrame *frame = (RwFrame *)camera->object.object.parent;
    RwCameraSetFrame(camera, nullptr);
    RwFrameDestroy(frame);
    RwCameraDestroy(camera);
}

rwD3DCameraExt *extOf(RwCamera *camera) {
    return (rwD3DCameraExt *)((RwUInt8 *)camera + d3dCameraExtOffset);
}

bool clearAndUpdate(RwCamera *camera, RwRGBA colour, RwInt32 mode) {
    return RwCameraClear(camera, &colour, mode) != nullptr &&
           RwCameraBeginUpdate(camera) != nullptr && RwCameraEndUpdate(camera) != nullptr;
}

// A camera cleared to red has red at the centre; clearing only the
// z-buffer then leaves it red.
void clearScene(RwRaster *frame, RwRaster *z) {
    RwCamera *camera = makeCamera(frame, z);
    check(camera != nullptr, "camera");
    if (camera == nullptr) return;
    check(clearAndUpdate(camera, RwRGBA{255, 0, 0, 255}, rwCAMERACLEARIMAGE | rwCAMERACLEARZ),
          "red frame");
    showRound(camera, {{"centre", clientWidth / 2, clientHeight / 2, 255, 0, 0}});
    check(clearAndUpdate(camera, RwRGBA{0, 0, 255, 255}, rwCAMERACLEARZ), "z-only frame");
    showRound(camera, {{"centre-after-z-clear", clientWidth / 2, clientHeight / 2, 255, 0, 0}});
    destroyCamera(camera);
}

void triangle(RwReal x0, RwReal y0, RwReal x1, RwReal y1, RwReal x2, RwReal y2, RwReal z,
              RwUInt32 colour) {
    RwIm2DVertex v[3] = {{x0, y0, z, 1.0f, colour, 0, 0, 0},
                         {x1, y1, z, 1.0f, colour, 0, 0, 0},
                         {x2, y2, z, 1.0f, colour, 0, 0, 0}};
    check(RwIm2DRenderPrimitive(rwIMPRIMTRILIST, v, 3) != FALSE, "triangle");
}

// Over black, a near blue triangle submitted before a far red one: held
// back and drawn far to near, the overlap is blue over red.
void sortScene(RwRaster *frame, RwRaster *z) {
    RwCamera *camera = makeCamera(frame, z);
    check(camera != nullptr, "camera");
    if (camera == nullptr) return;
    RwRGBA black = {0, 0, 0, 255};
    check(RwCameraClear(camera, &black, rwCAMERACLEARIMAGE | rwCAMERACLEARZ) != nullptr, "clear");
    check(RwCameraBeginUpdate(camera) != nullptr, "begin update");
    RwRenderStateSet(rwRENDERSTATEVERTEXALPHAENABLE, (void *)1);
    RwRenderStateSet(rwRENDERSTATEALPHAPRIMITIVEBUFFER, (void *)1);
    triangle(600, 40, 600, 440, 40, 240, 0.2f, 0x800000FFu);  // near blue, pointing left
    triangle(40, 40, 600, 240, 40, 440, 0.8f, 0x80FF0000u);   // far red, pointing right
    check(RwCameraEndUpdate(camera) != nullptr, "end update");
    showRound(camera, {{"overlap", 320, 240, 64, 0, 128},
                       {"red-only", 100, 100, 128, 0, 0},
                       {"blue-only", 540, 100, 0, 0, 128},
                       {"outside", 320, 20, 0, 0, 0}});
    destroyCamera(camera);
}

// Two cameras on one raster share one device; the second outlives the
// first and then its raster.
void shareScene(RwRaster *frame, RwRaster *z) {
    RwCamera *first = makeCamera(frame, z);
    RwCamera *second = makeCamera(frame, z);
    check(first != nullptr && second != nullptr, "cameras");
    if (first == nullptr || second == nullptr) return;
    const int cx = clientWidth / 2, cy = clientHeight / 2;
    check(clearAndUpdate(first, RwRGBA{0, 255, 0, 255}, rwCAMERACLEARIMAGE | rwCAMERACLEARZ),
          "first camera's frame");
    check(clearAndUpdate(second, RwRGBA{0, 255, 0, 255}, rwCAMERACLEARZ), "second camera's frame");
    check(extOf(first)->device != nullptr && extOf(first)->device == extOf(second)->device,
          "one device for both cameras");
    showRound(first, {{"green", cx, cy, 0, 255, 0}});

    destroyCamera(first);
    check(rwD3DRasterGetExt(frame)->cameraLink == extOf(second), "second is the raster's first");
    check(clearAndUpdate(second, RwRGBA{255, 255, 0, 255}, rwCAMERACLEARIMAGE | rwCAMERACLEARZ),
          "second camera alone");
    showRound(second, {{"yellow", cx, cy, 255, 255, 0}});

    RwRasterDestroy(frame);
    RwRaster *another = RwRasterCreate(clientWidth, clientHeight, 0, rwRASTERTYPECAMERA);
    check(another != nullptr, "new raster");
    RwCameraSetRaster(second, another);
    check(clearAndUpdate(second, RwRGBA{0, 255, 255, 255}, rwCAMERACLEARIMAGE | rwCAMERACLEARZ),
          "second camera on a new raster");
    showRound(second, {{"cyan", cx, cy, 0, 255, 255}});
    destroyCamera(second);
    RwRasterDestroy(another);
}

HWND makeWindow() {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
    windowClass.lpszClassName = "KelzamarScreenTest";
    RegisterClassA(&windowClass);
    RECT frame = {0, 0, clientWidth, clientHeight};
    AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
    HWND made = CreateWindowA("KelzamarScreenTest", "Kelzamar", WS_OVERLAPPEDWINDOW, 40, 40,
                              frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                              windowClass.hInstance, nullptr);
    if (made != nullptr) {
        ShowWindow(made, SW_SHOW);
        UpdateWindow(made);
        pumpMessages();
    }
    return made;
}

}  // namespace

int main(int argc, char **argv) {
    const std::string scene = argc > 1 ? argv[1] : "";
    if (scene != "clear" && scene != "sort" && scene != "share") {
        std::printf("usage: rwdrvd3d_screen clear|sort|share\n");
        return 2;
    }
    window = makeWindow();
    RwEngineOpenParams params = {window};
    if (window == nullptr || !RwEngineInit(nullptr) || !RwEngineOpen(&params) ||
        !RwEngineStart()) {
        std::printf("check failed: the engine does not start\n");
        return 1;
    }
    RwRaster *frame = RwRasterCreate(clientWidth, clientHeight, 0, rwRASTERTYPECAMERA);
    RwRaster *z = RwRasterCreate(clientWidth, clientHeight, 0, rwRASTERTYPEZBUFFER);
    check(frame != nullptr && z != nullptr, "rasters");
    if (frame != nullptr && z != nullptr) {
        if (scene == "clear") clearScene(frame, z);
        if (scene == "sort") sortScene(frame, z);
        if (scene == "share") {
            shareScene(frame, z);
            frame = nullptr;  // the scene replaces it
        }
    }
    if (frame != nullptr) RwRasterDestroy(frame);
    if (z != nullptr) RwRasterDestroy(z);
    RwEngineStop();
    RwEngineClose();
    RwEngineShutdown();
    DestroyWindow(window);
    std::printf("%s\n", checksPassed ? "checks passed" : "checks FAILED");
    return checksPassed ? 0 : 1;
}
