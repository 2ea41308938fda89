// The game folder's pictures: item icons and the other textures of the
// front end and the match. Transparent pictures are PNG, the others BMP.
#include <cmath>
#include <cstdio>
#include <string>

#include "gamepicture.h"

namespace {

const RwReal pi = 3.14159265f;
const RwRGBA clear = {0, 0, 0, 0};
const RwRGBA whiteInk = {255, 255, 255, 255};

using PictureBuilder = RwBool (*)(const RwChar *path, RwInt32 variant);

RwBool makePicture(PictureBuilder build, const RwChar *folder, const RwChar *path, RwInt32 variant) {
    (void)folder;
    return build(path, variant);
}

template <PictureBuilder build>
RwBool pictureRow(const RwChar *folder, const RwChar *path, RwInt32 variant) {
    return makePicture(build, folder, path, variant);
}

void addRow(std::vector<KzGameItem> *rows, const std::string &name, RwBool (*make)(const RwChar *, const RwChar *, RwInt32),
            RwInt32 variant) {
    rows->push_back(KzGameItem{"textures/" + name, make, variant});
}

std::string numbered(const char *format, RwInt32 n) {
    char name[64];
    std::snprintf(name, sizeof name, format, (int)n);
    return name;
}

// ---- Item icons ----------------------------------------------------------------

// Icon n (1..14): a round tile of its own colour with its own sign.
RwBool buildItemIcon(const RwChar *path, RwInt32 n) {
    static const RwRGBA tiles[14] = {
        {230, 60, 50, 255},  {50, 140, 230, 255}, {250, 190, 30, 255}, {90, 200, 80, 255},  {180, 80, 220, 255},
        {240, 120, 30, 255}, {40, 190, 190, 255}, {220, 60, 150, 255}, {120, 120, 130, 255}, {250, 230, 80, 255},
        {70, 90, 200, 255},  {160, 100, 60, 255}, {30, 160, 110, 255}, {200, 200, 220, 255}};
    KzCanvas c(64, 64, clear);
    const RwRGBA tile = tiles[(n - 1) % 14];
    c.Disc(32, 32, 30, kzRGBA(20, 20, 30));
    c.Disc(32, 32, 27, tile);
    const RwRGBA ink = n == 10 || n == 14 ? kzRGBA(30, 30, 40) : whiteInk;
    switch ((n - 1) % 7) {
    case 0: c.Line(20, 44, 44, 20, 4, ink); c.Line(20, 20, 44, 44, 4, ink); break;  // a cross
    case 1: c.Ring(32, 32, 9, 15, ink); break;                                       // a ring
    case 2:  // a bolt
        c.Line(36, 12, 24, 34, 4, ink);
        c.Line(24, 34, 40, 30, 4, ink);
        c.Line(40, 30, 28, 52, 4, ink);
        break;
    case 3: c.Line(32, 14, 32, 50, 4, ink); c.Line(14, 32, 50, 32, 4, ink); break;  // a plus
    case 4:  // an arrow up
        c.Line(32, 50, 32, 16, 4, ink);
        c.Line(32, 14, 20, 28, 4, ink);
        c.Line(32, 14, 44, 28, 4, ink);
        break;
    case 5: c.Disc(32, 32, 12, ink); c.Disc(32, 32, 6, tile); break;                 // a dot in a ring
    default:                                                                          // three dots
        for (RwInt32 i = 0; i < 3; ++i) c.Disc(18 + 14 * i, 32, 5, ink);
        break;
    }
    // Items past the seventh carry a bar under their sign.
    if (n > 7) c.Rect(20, 52, 44, 56, ink);
    return c.WritePng(path);
}

// The hand that points at the chosen item.
RwBool buildHand(const RwChar *path, RwInt32) {
    KzCanvas c(64, 64, clear);
    const RwRGBA skin = kzRGBA(245, 205, 160);
    const RwRGBA edge = kzRGBA(90, 50, 30);
    c.Rect(14, 26, 46, 56, edge);
    c.Rect(16, 28, 44, 54, skin);
    c.Rect(26, 4, 36, 30, edge);
    c.Rect(28, 6, 34, 30, skin);
    c.Rect(44, 30, 54, 42, edge);
    c.Rect(44, 32, 52, 40, skin);
    return c.WritePng(path);
}

}  // namespace

void kzAddPictureRows(std::vector<KzGameItem> *rows) {
    for (RwInt32 n = 1; n <= 14; ++n) addRow(rows, numbered("IG%06d.png", n), pictureRow<buildItemIcon>, n);
    addRow(rows, "IG_HAND.png", pictureRow<buildHand>, 0);
    (void)pi;
}
