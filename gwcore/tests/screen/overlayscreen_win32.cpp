// The 2D overlay on the display, for the screenshot check: the shell in a
// 640 x 480 window on the Direct3D driver, sprites drawn by its idle
// renders, then one frame drawn here with the debug console's cells and the
// pointer cursor on top. Probes: a sprite's four corner colours, the upper
// of two overlapping sprites, a textured sprite's four texel quarters, a
// sprite whose fade has ended in its end colour, a console glyph in its
// cell and the cursor's outline and fill at its position.
//
// One unit of the overlay is the window's height (480 pixels), y upward.
#include <windows.h>

#include <cstdio>
#include <vector>

#include "gw2d.h"
#include "gwcore.h"
#include "screenstart.h"

namespace {

using gwscreen::check;

int pixelX(RwReal x) { return (int)(x * 480.0f); }
int pixelY(RwReal y) { return (int)((1.0f - y) * 480.0f); }

// A 64 x 64 texture of four quarters, red and green above, blue and white
// below, written where the overlay reads textures.
bool writeQuarters(void) {
    CreateDirectoryA("textures", nullptr);
    RwImage *image = RwImageCreate(64, 64, 32);
    if (image == nullptr || RwImageAllocatePixels(image) == nullptr) return false;
    const RwRGBA quarters[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255},
                                {255, 255, 255, 255}};
    for (int y = 0; y < 64; y++) {
        RwRGBA *row = (RwRGBA *)(RwImageGetPixels(image) + y * RwImageGetStride(image));
        for (int x = 0; x < 64; x++) row[x] = quarters[(y / 32) * 2 + x / 32];
    }
    RwChar *old = RwImageGetPath();
    char saved[256];
    std::snprintf(saved, sizeof saved, "%s", old != nullptr ? old : "");
    RwImageSetPath("");
    bool written = RwImageWriteBMP(image, "textures\\quarters.bmp") != nullptr;
    RwImageSetPath(saved);
    RwImageDestroy(image);
    return written;
}

// A pixel of glyph `c` of a white character set whose right and lower
// neighbours are drawn too, as an offset within its cell.
bool glyphPixel(char c, int *px, int *py) {
    const RwRGBA white = {255, 255, 255, 255}, clear = {0, 0, 0, 0};
    RtCharset *charset = RtCharsetCreate(&white, &clear);
    if (charset == nullptr) return false;
    RwImage *image = RwImageCreate(128, 128, 32);
    bool found = false;
    if (image != nullptr && RwImageAllocatePixels(image) != nullptr &&
        RwImageSetFromRaster(image, charset) != nullptr) {
        int index = c - 32, left = (index % 16) * 8, top = (index / 16) * 14;
        auto lit = [&](int x, int y) {
            const RwRGBA *row = (const RwRGBA *)(RwImageGetPixels(image) + y * RwImageGetStride(image));
            return row[x].alpha > 128 && row[x].red > 128;
        };
        for (int y = 0; y < 13 && !found; y++) {
            for (int x = 0; x < 7 && !found; x++) {
                if (lit(left + x, top + y) && lit(left + x + 1, top + y) && lit(left + x, top + y + 1)) {
                    *px = x;
                    *py = y;
                    found = true;
                }
            }
        }
    }
    if (image != nullptr) RwImageDestroy(image);
    RtCharsetDestroy(charset);
    return found;
}

// A frame as the idle render draws it, with the console and the cursor.
void drawFrame(void) {
    RwCamera *camera = RsCurrentCamera;
    RwCameraClear(camera, &GWClearColour, rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
    if (RwCameraBeginUpdate(camera) != nullptr) {
        RwRenderStateSet(rwRENDERSTATETEXTUREFILTER, (void *)1);
        GW2DRender(0);
        RpWorldRender(GWWorld);
        GW2DRender(1);
        GWConDraw();
        GWCursorRender(camera);
        RwCameraEndUpdate(camera);
    }
    RsCameraShowRaster(camera);
}

}  // namespace

int main() {
    if (!gwscreen::startShell()) return 1;
    GWClearColour = {30, 30, 30, 255};
    GW2DInit();
    check(GWConGet() != nullptr, "the shell made the console");

    GWSprId corners = GWSprCreate(-1, 0.05f, 0.55f, 0.35f, 0.35f, 1, 3, 0);
    GWSprSetCornerRGB(corners, 255, 0, 0, GWSPRCORNER0);
    GWSprSetCornerRGB(corners, 0, 255, 0, GWSPRCORNER1);
    GWSprSetCornerRGB(corners, 0, 0, 255, GWSPRCORNER2);
    GWSprSetCornerRGB(corners, 255, 255, 0, GWSPRCORNER3);
    GWSprId upper = GWSprCreate(-1, 0.5f, 0.55f, 0.3f, 0.3f, 1, 2, 0);
    GWSprSetRGB(upper, 255, 0, 0);
    GWSprId lower = GWSprCreate(-1, 0.65f, 0.65f, 0.3f, 0.3f, 1, 4, 0);
    GWSprSetRGB(lower, 0, 0, 255);
    check(writeQuarters(), "texture file written");
    GWTexId texture = GWTexLoad("quarters");
    check(texture >= 0, "texture loaded");
    GWSprCreate(texture, 1.0f, 0.55f, 0.3f, 0.3f, 1, 3, 0);
    GWSprId faded = GWSprCreate(-1, 0.05f, 0.1f, 0.3f, 0.3f, 1, 3, 0);
    GWSprFade(faded, 0, 0, 0, 255, 200, 100, 48, 255, 0.05f);

    // A turn renders, and so moves the fade on, only when it found no
    // message: on a loaded machine sixty turns may not take a twentieth of a
    // second of drawn time. Pump until the fade has ended, for a minute at
    // most.
    const ULONGLONG giveUp = GetTickCount64() + 60000;
    for (int turn = 0; turn < 60 || (GWSprIsFading(faded) != 0 && GetTickCount64() < giveUp); turn++) {
        RsFramePump();
    }
    check(GWSprIsFading(faded) == 0, "the fade ended");

    GWConPrintf("HHHH\n");
    int gx = 0, gy = 0;
    check(glyphPixel('H', &gx, &gy), "a lit pixel of H");
    check(GWCursorCreate() == 1, "cursor raster");
    GWCursorSetPos(400.0f, 300.0f);
    drawFrame();
    Sleep(200);
    drawFrame();

    const int consoleRow = GWConGet() != nullptr ? GWConGet()->rows - 2 : 0;
    std::vector<gwscreen::Probe> probes = {
        // Corner colours go 3, 2, 1, 0 from the lower left counter-clockwise.
        {"corner-lower-left", pixelX(0.05f) + 4, pixelY(0.55f) - 5, 255, 255, 0, 32},
        {"corner-lower-right", pixelX(0.40f) - 5, pixelY(0.55f) - 5, 0, 0, 255, 32},
        {"corner-upper-right", pixelX(0.40f) - 5, pixelY(0.90f) + 4, 0, 255, 0, 32},
        {"corner-upper-left", pixelX(0.05f) + 4, pixelY(0.90f) + 4, 255, 0, 0, 32},
        {"overlap-upper", 348, 120, 255, 0, 0, 0},
        {"lower-alone", 420, 50, 0, 0, 255, 0},
        {"upper-alone", 270, 190, 255, 0, 0, 0},
        {"texel-upper-left", 516, 108, 255, 0, 0, 0},
        {"texel-upper-right", 588, 108, 0, 255, 0, 0},
        {"texel-lower-left", 516, 180, 0, 0, 255, 0},
        {"texel-lower-right", 588, 180, 255, 255, 255, 0},
        {"fade-end", 96, 336, 200, 100, 48, 8},
        {"console-glyph", gx, consoleRow * 14 + gy, 255, 255, 255, 0},
        {"console-next-cell", 8 + gx, consoleRow * 14 + gy, 255, 255, 255, 0},
        // The keyed copy lifts opaque black off the colour key to (8, 8, 8).
        {"cursor-outline", 400, 300, 8, 8, 8, 0},
        {"cursor-fill", 402, 305, 255, 255, 128, 8},
        {"background", 300, 400, 30, 30, 30, 0},
    };
    gwscreen::round(probes);
    GWCursorDestroy();
    GW2DShutdown();
    GW2DClose();
    RsWindowDestroy();
    std::fflush(stdout);
    return gwscreen::passed() ? 0 : 1;
}
