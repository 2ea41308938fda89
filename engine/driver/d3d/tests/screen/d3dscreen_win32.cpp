// Frames for the screenshot checks (scripts/wine/screenshot.py): the
// engine runs the Direct3D driver in a 640 x 480 window, draws one scene
// per round, shows it, prints the window's client rectangle and the pixels
// the screenshot must have, and waits for the harness's line before the
// next round. Checks that need no screenshot make the program exit with 1.
//   rwdrvd3d_screen clear | sort | share | im3d | sprite | sprite32 | quad
#include <windows.h>

#include <cmath>
#include <cstdio>
#include <utility>
#include <cstring>
#include <string>
#include <vector>

#include "d3ddrv.h"
#include "rwcamera.h"
#include "rwframe.h"
#include "rwim2d.h"
#include "rwim3d.h"
#include "rwimage.h"
#include "rwimageraster.h"
#include "rwtexture.h"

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

const RwRGBA transparent = {0, 0, 0, 0};
const RwRGBA opaqueBlack = {0, 0, 0, 255};
const RwRGBA yellow = {255, 255, 0, 255};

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

// ---- Immediate-mode 3D through the generic polygon pipe ---------------------------

struct Point3 {
    double x, y, z;
};

// Camera space of a world point: the camera's view matrix.
Point3 cameraSpace(const RwMatrix &m, const RwV3d &p) {
    return {(double)p.x * m.right.x + (double)p.y * m.up.x + (double)p.z * m.at.x + m.pos.x,
            (double)p.x * m.right.y + (double)p.y * m.up.y + (double)p.z * m.at.y + m.pos.y,
            (double)p.x * m.right.z + (double)p.y * m.up.z + (double)p.z * m.at.z + m.pos.z};
}

// Where the pixel's ray meets the triangle's plane: the barycentric
// weights of a, b and c, and the camera-space depth there. The pipe maps
// x / z and y / z of camera space onto 0..width and 0..height.
struct Hit {
    double weight[3];
    double z;
};

Hit hitAt(const Point3 v[3], double px, double py) {
    const double u = px / clientWidth, w = py / clientHeight;
    // Rows: x - u z = 0, y - w z = 0, a + b + c = 1.
    double m[3][4];
    for (int k = 0; k < 3; ++k) {
        m[0][k] = v[k].x - u * v[k].z;
        m[1][k] = v[k].y - w * v[k].z;
        m[2][k] = 1.0;
    }
    m[0][3] = m[1][3] = 0.0;
    m[2][3] = 1.0;
    for (int col = 0; col < 3; ++col) {
        int pivot = col;
        for (int r = col + 1; r < 3; ++r) {
            if (std::fabs(m[r][col]) > std::fabs(m[pivot][col])) pivot = r;
        }
        for (int k = 0; k < 4; ++k) std::swap(m[col][k], m[pivot][k]);
        for (int r = 0; r < 3; ++r) {
            if (r == col) continue;
            const double f = m[r][col] / m[col][col];
            for (int k = 0; k < 4; ++k) m[r][k] -= f * m[col][k];
        }
    }
    Hit hit;
    hit.z = 0.0;
    for (int k = 0; k < 3; ++k) {
        hit.weight[k] = m[k][3] / m[k][k];
        hit.z += hit.weight[k] * v[k].z;
    }
    return hit;
}

// Inside the drawn (clipped) triangle, outside it, or too near an edge to
// say, judged over a box of 3 pixels around the point.
enum Side { inside, outside, edge };

Side sideAt(const Point3 v[3], double nearPlane, double px, double py) {
    int in = 0, out = 0;
    for (double dy = -3; dy <= 3; dy += 3) {
        for (double dx = -3; dx <= 3; dx += 3) {
            const Hit h = hitAt(v, px + dx, py + dy);
            const bool drawn = h.weight[0] >= 0 && h.weight[1] >= 0 && h.weight[2] >= 0 &&
                               h.z >= nearPlane;
            (drawn ? in : out) += 1;
        }
    }
    return out == 0 ? inside : in == 0 ? outside : edge;
}

// A triangle with red, green and blue corners: red beyond the window's
// left edge, blue behind the near plane. Colours are interpolated along
// the triangle in camera space, so each probe's colour is the mix of the
// corners' at the point its pixel sees.
void im3dScene(RwRaster *frame, RwRaster *z) {
    RwCamera *camera = makeCamera(frame, z);
    check(camera != nullptr, "camera");
    if (camera == nullptr) return;
    const RwReal nearPlane = 1.0f;
    RwCameraSetNearClipPlane(camera, nearPlane);
    RwCameraSetFarClipPlane(camera, 100.0f);
    const RwV2d window = {1.0f, 0.75f};
    RwCameraSetViewWindow(camera, &window);
    RwRGBA black = {0, 0, 0, 255};
    check(RwCameraClear(camera, &black, rwCAMERACLEARIMAGE | rwCAMERACLEARZ) != nullptr, "clear");
    check(RwCameraBeginUpdate(camera) != nullptr, "begin update");
    const RwMatrix view = camera->viewMatrix;

    // Which way is left on the screen.
    const RwV3d probe = {-1.0f, 0.0f, 2.0f};
    const Point3 left = cameraSpace(view, probe);
    const RwReal toLeft = left.x / left.z < 0.5 ? 1.0f : -1.0f;
    RwIm3DVertex vertices[3] = {};
    vertices[0].objVertex = {toLeft * -6.0f, -0.5f, 4.0f};
    vertices[0].color = {255, 0, 0, 255};
    vertices[1].objVertex = {toLeft * 2.0f, 1.5f, 6.0f};
    vertices[1].color = {0, 255, 0, 255};
    vertices[2].objVertex = {toLeft * 0.5f, -1.0f, 0.5f};
    vertices[2].color = {0, 0, 255, 255};
    check(RwIm3DTransform(vertices, 3, nullptr, 0) != nullptr, "transform");
    // Either winding: the pipe drops the one that faces away.
    RwUInt16 windings[6] = {0, 1, 2, 0, 2, 1};
    check(RwIm3DRenderIndexedPrimitive(rwIMPRIMTRILIST, windings, 6) != FALSE, "triangle");
    RwIm3DEnd();
    check(RwCameraEndUpdate(camera) != nullptr, "end update");

    Point3 v[3];
    for (int k = 0; k < 3; ++k) v[k] = cameraSpace(view, vertices[k].objVertex);
    const double redX = v[0].x / v[0].z * clientWidth;
    check(redX < 0, "the red corner lies beyond the left edge");
    check(v[2].z < nearPlane, "the blue corner lies behind the near plane");

    std::vector<Probe> probes;
    static char names[64][24];
    int count = 0, insideCount = 0, outsideCount = 0;
    for (int gy = 0; gy < 7 && count < 64; ++gy) {
        for (int gx = 0; gx < 9 && count < 64; ++gx) {
            const int px = 24 + gx * 74, py = 24 + gy * 72;
            const Side side = sideAt(v, nearPlane, px, py);
            if (side == edge) continue;
            Probe p = {names[count], px, py, 0, 0, 0};
            if (side == inside) {
                const Hit h = hitAt(v, px, py);
                p.red = (int)std::floor(h.weight[0] * 255.0 + 0.5);
                p.green = (int)std::floor(h.weight[1] * 255.0 + 0.5);
                p.blue = (int)std::floor(h.weight[2] * 255.0 + 0.5);
                std::snprintf(names[count], sizeof names[count], "in-%d-%d", px, py);
                ++insideCount;
            } else {
                std::snprintf(names[count], sizeof names[count], "out-%d-%d", px, py);
                ++outsideCount;
            }
            probes.push_back(p);
            ++count;
        }
    }
    check(insideCount >= 5 && outsideCount >= 5, "probes on both sides");
    showRound(camera, probes);
    destroyCamera(camera);
}

// ---- Sprites and textures ---------------------------------------------------------

// A 32-bit image whose pixels `paint` gives by position.
template <typename Paint>
RwImage *paintedImage(RwInt32 width, RwInt32 height, Paint paint) {
    RwImage *image = RwImageCreate(width, height, 32);
    if (image == nullptr) return nullptr;
    if (RwImageAllocatePixels(image) == nullptr) {
        RwImageDestroy(image);
        return nullptr;
    }
    for (RwInt32 y = 0; y < height; ++y) {
        RwRGBA *row = (RwRGBA *)(image->cpPixels + (ptrdiff_t)y * image->stride);
        for (RwInt32 x = 0; x < width; ++x) row[x] = paint(x, y);
    }
    return image;
}

// The image in a new raster of `flags`; null when either fails.
RwRaster *rasterFromImage(RwImage *image, RwInt32 flags) {
    if (image == nullptr) return nullptr;
    RwRaster *raster = RwRasterCreate(image->width, image->height, 0, flags);
    if (raster != nullptr && RwRasterSetFromImage(raster, image) == nullptr) {
        RwRasterDestroy(raster);
        raster = nullptr;
    }
    RwImageDestroy(image);
    return raster;
}

// A 64 x 64 sprite drawn by the colour-keyed copies onto a camera raster
// cleared to blue: an opaque black band down its left eight columns, an
// opaque yellow square in its middle, transparent elsewhere. Drawn at its
// size at (100, 100) and stretched to 128 x 128 at (300, 100), the
// transparent pixels keep the blue, and the black band is drawn, lifted to
// (8, 8, 8) so that it is not taken for the key. The fast copy at
// (100, 300) draws every pixel, the transparent ones as black. `format`
// is the sprite's raster format: 565, or the display's own (scene
// sprite32), whose texture must be laid out as the display for the keyed
// copy to keep its colours.
void spriteScene(RwRaster *frame, RwRaster *z, RwInt32 format) {
    RwCamera *camera = makeCamera(frame, z);
    check(camera != nullptr, "camera");
    if (camera == nullptr) return;
    RwImage *image = paintedImage(64, 64, [](RwInt32 x, RwInt32 y) {
        if (x < 8) return opaqueBlack;
        return x >= 16 && x < 48 && y >= 16 && y < 48 ? yellow : transparent;
    });
    // A texture without alpha carries the colour key (0) that DirectDraw's
    // keyed copy leaves out; DirectDraw converts a 565 one to the display's
    // pixels.
    RwRaster *sprite = rasterFromImage(image, rwRASTERTYPETEXTURE | format);
    check(sprite != nullptr, "sprite raster");
    if (sprite != nullptr) {
        const RwD3DPixelFormat &f = rwD3DRasterGetExt(sprite)->rasFormat->pixelFormat;
        std::printf("sprite: depth %d, format 0x%04X, masks %08X %08X %08X, colour key %s\n",
                    (int)sprite->depth, (unsigned)RwRasterGetFormat(sprite),
                    (unsigned)f.redMask, (unsigned)f.greenMask, (unsigned)f.blueMask,
                    rwD3DRasterGetExt(sprite)->colourKey != 0 ? "set" : "none");
    }
    RwRGBA blue = {0, 0, 255, 255};
    check(RwCameraClear(camera, &blue, rwCAMERACLEARIMAGE | rwCAMERACLEARZ) != nullptr, "clear");
    check(RwCameraBeginUpdate(camera) != nullptr, "begin update");
    if (sprite != nullptr) {
        check(RwRasterPushContext(frame) != nullptr, "push the camera raster");
        RwRect stretched = {300, 100, 128, 128};
        check(RwRasterRender(sprite, 100, 100) != nullptr, "sprite");
        check(RwRasterRenderScaled(sprite, &stretched) != nullptr, "stretched sprite");
        check(RwRasterRenderFast(sprite, 100, 300) != nullptr, "fast sprite");
        check(RwRasterPopContext() == frame, "pop the camera raster");
    }
    check(RwCameraEndUpdate(camera) != nullptr, "end update");
    showRound(camera, {{"band", 104, 140, 8, 8, 8},
                       {"square", 132, 132, 255, 255, 0},
                       {"transparent-top", 132, 105, 0, 0, 255},
                       {"transparent-right", 160, 132, 0, 0, 255},
                       {"stretched-band", 310, 164, 8, 8, 8},
                       {"stretched-square", 364, 164, 255, 255, 0},
                       {"stretched-transparent", 364, 110, 0, 0, 255},
                       {"stretched-right", 420, 200, 0, 0, 255},
                       {"fast-square", 132, 332, 255, 255, 0},
                       {"fast-transparent", 132, 305, 0, 0, 0},
                       {"beside", 200, 132, 0, 0, 255}});
    if (sprite != nullptr) RwRasterDestroy(sprite);
    destroyCamera(camera);
}

// A texture of four 32 x 32 quarters (red, green at the top; blue, white
// below) on an immediate-mode quad over pixels 160 to 479 and 120 to 359
// over black, nearest texels: each corner pixel of the quad shows its
// quarter, and the pixels around the quad stay black. Pixel centres lie on
// whole coordinates, so the quad's edges lie half a pixel before them;
// edges on whole coordinates would sample the top row at v = 0 exactly,
// between the last and first texel rows.
void quadScene(RwRaster *frame, RwRaster *z) {
    RwCamera *camera = makeCamera(frame, z);
    check(camera != nullptr, "camera");
    if (camera == nullptr) return;
    RwImage *image = paintedImage(64, 64, [](RwInt32 x, RwInt32 y) {
        const RwRGBA quarters[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255},
                                    {255, 255, 255, 255}};
        return quarters[(y >= 32 ? 2 : 0) + (x >= 32 ? 1 : 0)];
    });
    RwInt32 width = 0, height = 0, depth = 0, format = 0;
    if (image != nullptr) {
        RwImageFindRasterFormat(image, rwRASTERTYPETEXTURE, &width, &height, &depth, &format);
    }
    RwRaster *raster = rasterFromImage(image, format);
    RwTexture *texture = raster != nullptr ? RwTextureCreate(raster) : nullptr;
    check(texture != nullptr, "texture");
    if (raster != nullptr) {
        std::printf("texture: depth %d, format 0x%04X\n", (int)raster->depth,
                    (unsigned)RwRasterGetFormat(raster));
    }
    RwRGBA black = opaqueBlack;
    check(RwCameraClear(camera, &black, rwCAMERACLEARIMAGE | rwCAMERACLEARZ) != nullptr, "clear");
    check(RwCameraBeginUpdate(camera) != nullptr, "begin update");
    if (texture != nullptr) {
        check(RwRenderStateSet(rwRENDERSTATETEXTURERASTER, raster) != FALSE, "texture state");
        check(RwRenderStateSet(rwRENDERSTATETEXTUREFILTER, (void *)rwFILTERNEAREST) != FALSE,
              "filter state");
        const RwUInt32 white = 0xFFFFFFFFu;
        RwIm2DVertex quad[4] = {{159.5f, 119.5f, 0.5f, 1.0f, white, 0, 0, 0},
                                {479.5f, 119.5f, 0.5f, 1.0f, white, 0, 1, 0},
                                {479.5f, 359.5f, 0.5f, 1.0f, white, 0, 1, 1},
                                {159.5f, 359.5f, 0.5f, 1.0f, white, 0, 0, 1}};
        check(RwIm2DRenderPrimitive(rwIMPRIMTRIFAN, quad, 4) != FALSE, "quad");
        RwRenderStateSet(rwRENDERSTATETEXTURERASTER, nullptr);
    }
    check(RwCameraEndUpdate(camera) != nullptr, "end update");
    showRound(camera, {{"top-left", 160, 120, 255, 0, 0},
                       {"top-right", 479, 120, 0, 255, 0},
                       {"bottom-left", 160, 359, 0, 0, 255},
                       {"bottom-right", 479, 359, 255, 255, 255},
                       {"above", 160, 119, 0, 0, 0},
                       {"left-of", 159, 120, 0, 0, 0},
                       {"right-of", 480, 359, 0, 0, 0},
                       {"below", 479, 360, 0, 0, 0}});
    if (texture != nullptr) RwTextureDestroy(texture);  // and its raster
    else if (raster != nullptr) RwRasterDestroy(raster);
    destroyCamera(camera);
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
    if (scene != "clear" && scene != "sort" && scene != "share" && scene != "im3d" &&
        scene != "sprite" && scene != "sprite32" && scene != "quad") {
        std::printf("usage: rwdrvd3d_screen clear|sort|share|im3d|sprite|sprite32|quad\n");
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
        if (scene == "im3d") im3dScene(frame, z);
        if (scene == "sprite") spriteScene(frame, z, rwRASTERPIXEL565);
        if (scene == "sprite32") spriteScene(frame, z, RwRasterGetFormat(frame) & 0x0F00);
        if (scene == "quad") quadScene(frame, z);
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
