// The pointer cursor: a small arrow copied straight onto the camera's
// raster at its position.
#include "gwoverlay.h"

namespace {

// The pixel buffer, its stride and the image all take their size from these two. GWCursorCreate
// indexes the rows unchecked, so each string needs 11 characters.
const RwInt32 cursorWidth = 11;
const RwInt32 cursorHeight = 19;

// K outline, Y fill, . transparent.
const char *const cursorRows[cursorHeight] = {
    "K..........", "KK.........", "KYK........", "KYYK.......", "KYYYK......",
    "KYYYYK.....", "KYYYYYK....", "KYYYYYYK...", "KYYYYYYYK..", "KYYYYYYYYK.",
    "KYYYYYKKKKK", "KYYKYYK....", "KYK.KYYK...", "KK..KYYK...", "K....KYYK..",
    ".....KYYK..", "......KYYK.", "......KYYK.", ".......KK..",
};

struct CursorState {
    RwReal x, y;
    RwInt32 visible;
    RwRaster *raster;
};

CursorState cursor = {0.0f, 0.0f, 1, nullptr};

// Characters other than K and Y, the dot included, become white with alpha 0.
RwRGBA cursorColour(char c) {
    switch (c) {
    case 'K':
        return {0, 0, 0, 255};
    case 'Y':
        return {255, 255, 128, 255};
    default:
        return {255, 255, 255, 0};
    }
}

RwReal clampTo(RwReal value, RwReal limit) {
    // The negated test also turns a NaN into 0, which value < 0.0f would let through. With a limit
    // of 640, -5 gives 0 and 700 gives 640.
    if (!(value >= 0.0f)) return 0.0f;
    return value > limit ? limit : value;
}

}  // namespace

RwInt32 GWCursorCreate(void) {
    RwUInt8 pixels[cursorHeight][cursorWidth * 4];
    for (RwInt32 y = 0; y < cursorHeight; y++) {
        for (RwInt32 x = 0; x < cursorWidth; x++) {
            RwRGBA c = cursorColour(cursorRows[y][x]);
            pixels[y][x * 4 + 0] = c.red;
            pixels[y][x * 4 + 1] = c.green;
            pixels[y][x * 4 + 2] = c.blue;
            pixels[y][x * 4 + 3] = c.alpha;
        }
    }
    RwImage *image = RwImageCreate(cursorWidth, cursorHeight, 32);
    if (image == nullptr) return 0;
    RwImageSetStride(image, cursorWidth * 4);
    // The image borrows the stack array, so it must be destroyed before this function returns.
    RwImageSetPixels(image, &pixels[0][0]);
    RwInt32 width = 0, height = 0, depth = 0, format = 0;
    RwImageFindRasterFormat(image, 0, &width, &height, &depth, &format);
    // Gamma correction changes the pixels in place, so it has to precede the copy to the raster.
    RwImageGammaCorrect(image);
    RwRaster *raster = RwRasterCreate(width, height, depth, format);
    if (raster == nullptr) {
        RwImageDestroy(image);
        return 0;
    }
    RwRasterSetFromImage(raster, image);
    RwImageDestroy(image);
    // The old raster goes once its replacement is filled, so a failure above leaves the former
    // cursor in use.
    if (cursor.raster != nullptr) RwRasterDestroy(cursor.raster);
    cursor.raster = raster;
    return 1;
}

// Returns 1 when there was no raster and 0 after destroying one.
RwInt32 GWCursorDestroy(void) {
    if (cursor.raster == nullptr) return 1;
    RwRasterDestroy(cursor.raster);
    cursor.raster = nullptr;
    return 0;
}

void GWCursorRender(RwCamera *camera) {
    RwRaster *target = camera != nullptr ? RwCameraGetRaster(camera) : nullptr;
    if (target == nullptr) return;
    // The position is clamped before the visibility test, so a hidden cursor is kept within the
    // camera's raster too.
    cursor.x = clampTo(cursor.x, (RwReal)RwRasterGetWidth(target));
    cursor.y = clampTo(cursor.y, (RwReal)RwRasterGetHeight(target));
    if (cursor.raster == nullptr || !cursor.visible) return;
    if (RwRasterPushContext(target) == nullptr) return;
    RwRasterRender(cursor.raster, (RwInt32)cursor.x, (RwInt32)cursor.y);
    RwRasterPopContext();
}

void GWCursorShow(RwInt32 visible) { cursor.visible = visible; }

// Nothing is clamped here: until the next GWCursorRender, GWCursorGetPos can report a position
// outside the raster.
void GWCursorMove(RwReal dx, RwReal dy) {
    cursor.x += dx;
    cursor.y += dy;
}

void GWCursorSetPos(RwReal x, RwReal y) {
    cursor.x = x;
    cursor.y = y;
}

void GWCursorGetPos(RwReal *x, RwReal *y) {
    if (x != nullptr) *x = cursor.x;
    if (y != nullptr) *y = cursor.y;
}

void _gwCursorReset(void) {
    // The raster must be destroyed first, as the assignment below overwrites the pointer to it.
    GWCursorDestroy();
    cursor = {0.0f, 0.0f, 1, nullptr};
}
