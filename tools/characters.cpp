// The game's eight characters: the skinned player in each one's colours,
// its special shot's projectile, trail frames and impact frames (a shape
// and colour of its own per character), and its portrait.
#include <cmath>
#include <cstdio>
#include <string>

#include "gamepicture.h"

namespace {

// Goes with every mesh call here; the character's own colour comes in through the model's look
// instead.
const RwRGBA white = {255, 255, 255, 255};
// Applies to the player only; the special shot's sizes are written out directly.
const RwReal gameScale = 4.0f;

RwV3d v3(RwReal x, RwReal y, RwReal z) { return RwV3d{x, y, z}; }

// The table below fills these fields by position. The colours share one type, so swapping two
// fields would still compile and silently recolour the characters.
struct Character {
    RwRGBA skin, shirt, shorts, racket, hair;
    RwRGBA special;  // the colour of its special shot
    RwInt32 shape;   // 0 ball, 1 star, 2 cube, 3 ring
};

const Character characters[8] = {
    {{235, 190, 150, 255}, {220, 40, 40, 255}, {245, 245, 245, 255}, {40, 40, 40, 255}, {90, 50, 20, 255}, {255, 90, 30, 255}, 0},
    {{180, 130, 95, 255}, {40, 100, 230, 255}, {30, 30, 60, 255}, {230, 230, 230, 255}, {20, 20, 20, 255}, {80, 180, 255, 255}, 1},
    {{245, 210, 175, 255}, {250, 210, 30, 255}, {40, 120, 60, 255}, {200, 30, 30, 255}, {240, 200, 80, 255}, {255, 240, 60, 255}, 2},
    {{120, 80, 55, 255}, {40, 170, 80, 255}, {250, 250, 250, 255}, {250, 140, 20, 255}, {30, 20, 15, 255}, {80, 255, 120, 255}, 3},
    {{235, 185, 145, 255}, {150, 60, 200, 255}, {240, 240, 240, 255}, {60, 60, 60, 255}, {200, 60, 30, 255}, {210, 100, 255, 255}, 1},
    {{210, 160, 120, 255}, {250, 130, 20, 255}, {40, 40, 40, 255}, {30, 90, 200, 255}, {60, 40, 20, 255}, {255, 160, 40, 255}, 0},
    {{240, 200, 170, 255}, {30, 30, 30, 255}, {200, 30, 30, 255}, {240, 240, 240, 255}, {230, 230, 230, 255}, {255, 40, 90, 255}, 2},
    {{160, 110, 80, 255}, {40, 200, 210, 255}, {30, 60, 120, 255}, {250, 220, 40, 255}, {120, 20, 120, 255}, {60, 255, 240, 255}, 3},
};

// Numbers start at 1 and wrap after 8, so 9 is the first character again. Zero or less must not be
// passed: 0 would give index -1.
const Character &characterOf(RwInt32 number) { return characters[(number - 1) % 8]; }

RpClump *buildPlayer(RwInt32 number) {
    const Character &c = characterOf(number);
    const KzPlayerStyle style = {gameScale, c.skin, c.shirt, c.shorts, c.racket, c.hair, TRUE};
    return kzStyledPlayerClumpCreate(&style);
}

// The projectile's shape at `size`, in the character's colour.
void addShape(KzModel *model, RwInt32 shape, RwReal size, RwRGBA colour) {
    // One look serves whichever shape is chosen. Each shape scales `size` its own way: at 1.2 the
    // star gets 1.68 and 0.72, the ring 0.72 and 1.56, and the cube is 2.4 wide.
    const RwInt32 look = model->Look(colour);
    switch (shape) {
    case 1:
        kzMeshAddFlatOutline(&model->mesh, v3(0, 0, 0), kzStarOutline(5, size * 1.4f, size * 0.6f), look, white, TRUE);
        break;
    case 2: {
        const RwV3d lower = v3(-size, -size, -size), upper = v3(size, size, size);
        kzMeshAddBox(&model->mesh, &lower, &upper, look, white);
        break;
    }
    case 3:
        kzMeshAddFlatRing(&model->mesh, v3(0, 0, 0), size * 0.6f, size * 1.3f, look, white, 16, TRUE);
        break;
    default:
        kzMeshAddSphere(&model->mesh, v3(0, 0, 0), v3(size, size, size), look, white);
        break;
    }
}

// Variant: character * 100 + frame (0 the projectile, 1..8 trail, 11..18
// impact).
RpClump *buildSpecial(RwInt32 variant) {
    // 314 splits into character 3 and frame 14, which is impact step 4. kzAddCharacterRows builds
    // its variants by the same rule, so the two must change together.
    const Character &c = characterOf(variant / 100);
    const RwInt32 frame = variant % 100;
    KzModel model;
    if (frame == 0) {
        addShape(&model, c.shape, 1.2f, c.special);
        // A translucent sphere in the same colour makes a glow around the solid shape.
        kzMeshAddSphere(&model.mesh, v3(0, 0, 0), v3(1.9f, 1.9f, 1.9f), model.Look(kzRGBA(c.special.red, c.special.green, c.special.blue, 90)), white, 8, 6);
    } else if (frame <= 8) {
        // The trail shrinks and fades with each frame: size 1.0 and alpha 198 at frame 1, size 0.3
        // and alpha 44 at frame 8.
        const RwUInt8 alpha = (RwUInt8)(220 - 22 * frame);
        addShape(&model, c.shape, 1.1f - 0.1f * (RwReal)frame, kzRGBA(c.special.red, c.special.green, c.special.blue, alpha));
    } else {
        // The burst grows as it fades, from size 1.8 and alpha 215 at step 1 to size 7.4 and alpha
        // 40 at step 8. Alpha would drop below zero from step 10 and wrap in the cast, so more
        // frames need a slower fade.
        const RwInt32 step = frame - 10;
        const RwReal size = 1.0f + 0.8f * (RwReal)step;
        const RwUInt8 alpha = (RwUInt8)(240 - 25 * step);
        // Adding the shape number gives the outline a count from 6 to 9, so impacts differ in form
        // as well as colour.
        kzMeshAddFlatOutline(&model.mesh, v3(0, 0, 0), kzStarOutline(6 + c.shape, size, size * 0.5f),
                             model.Look(kzRGBA(c.special.red, c.special.green, c.special.blue, alpha)), white, TRUE);
        // The small z offset keeps the ring out of the star's plane, where the two flat shapes
        // would coincide.
        kzMeshAddFlatRing(&model.mesh, v3(0, 0, 0.05f), size * 0.9f, size * 1.1f, model.Look(kzRGBA(255, 255, 255, alpha)), white, 20, TRUE);
    }
    return kzModelClump(&model);
}

// Each builder gets its own function with the same signature as makePortrait, so both kinds fit
// the item rows.
template <RpClump *(*build)(RwInt32)>
RwBool makeModel(const RwChar *folder, const RwChar *path, RwInt32 variant) {
    // The textures are set up before the builder runs; if that fails, nothing is built or written.
    if (!kzUseGameTextures(folder)) return FALSE;
    return kzWriteNewClumpFile(build(variant), path);
}

// The portrait: the character's head and shirt on a court-green ground,
// framed.
RwBool makePortrait(const RwChar *, const RwChar *path, RwInt32 number) {
    KzCanvas canvas(128, 128, kzRGBA(30, 60, 110));
    canvas.Gradient(0, 128, kzRGBA(90, 170, 240), kzRGBA(30, 90, 60));
    kzPaintCharacterFace(&canvas, number, 64, 64, 1.0f);
    // Drawn last so that the frame lies over the shirt, which reaches the picture's edge.
    canvas.Ring(64, 64, 61, 64, kzRGBA(255, 255, 255));
    return canvas.WriteBmp(path);
}

std::string numbered(const char *format, RwInt32 a, RwInt32 b = 0) {
    char name[64];
    // A format with one number simply ignores the second argument. With two, 3 and 5 turn
    // "models/P%03dST%02d.dff" into "models/P003ST05.dff".
    std::snprintf(name, sizeof name, format, (int)a, (int)b);
    return name;
}

}  // namespace

KzFaceColours kzCharacterFaceColours(RwInt32 number) {
    const Character &c = characterOf(number);
    return KzFaceColours{c.skin, c.hair, c.shirt};
}

void kzPaintCharacterFace(KzCanvas *canvas, RwInt32 number, RwReal cx, RwReal cy, RwReal scale) {
    const KzFaceColours c = kzCharacterFaceColours(number);
    // Positions as on the 128-pixel portrait, whose head is at (64, 64).
    auto x = [&](RwReal at) { return cx + (at - 64) * scale; };
    // At scale 0.5 around cy = 32, the eyes' 60 becomes 32 - 2 = 30.
    auto y = [&](RwReal at) { return cy + (at - 64) * scale; };
    // Rect needs whole pixels. Flooring, unlike a plain cast, rounds the same way on both sides of
    // zero, so a face partly off the canvas keeps its shape.
    auto ix = [&](RwReal at) { return (RwInt32)std::floor(x(at)); };
    auto iy = [&](RwReal at) { return (RwInt32)std::floor(y(at)); };
    const RwRGBA eye = kzRGBA(20, 20, 30);
    // Later shapes cover earlier ones, so the order matters: shirt, neck, hair, face, fringe, then
    // eyes and mouth. The shirt's disc reaches down to 210 on the portrait's scale, and only the
    // canvas edge cuts it off.
    canvas->Disc(x(64), y(150), 60 * scale, c.shirt);
    canvas->Rect(ix(54), iy(78), ix(74), iy(96), c.skin);
    canvas->Disc(x(64), y(50), 31 * scale, c.hair);
    canvas->Disc(x(64), y(64), 25 * scale, c.skin);
    // The fringe overlaps the top of the face, which begins at 64 - 25 = 39.
    canvas->Rect(ix(42), iy(34), ix(86), iy(44), c.hair);
    canvas->Disc(x(53), y(60), 4 * scale, eye);
    canvas->Disc(x(75), y(60), 4 * scale, eye);
    canvas->Line(x(54), y(76), x(74), y(76), 2 * scale, kzRGBA(150, 40, 40));
}

// Appends 19 rows for each character, 152 in all, and leaves rows already in the list alone.
void kzAddCharacterRows(std::vector<KzGameItem> *rows) {
    for (RwInt32 ch = 1; ch <= 8; ++ch) {
        rows->push_back(KzGameItem{numbered("textures/P%03dFECC.bmp", ch), makePortrait, ch});
        rows->push_back(KzGameItem{numbered("models/P%03dSM01.dff", ch), makeModel<buildSpecial>, ch * 100});
        for (RwInt32 n = 1; n <= 8; ++n) rows->push_back(KzGameItem{numbered("models/P%03dST%02d.dff", ch, n), makeModel<buildSpecial>, ch * 100 + n});
        // The extra 10 moves impacts past the trail's frames: character 3, n = 5 gives variant
        // 315.
        for (RwInt32 n = 1; n <= 8; ++n) rows->push_back(KzGameItem{numbered("models/P%03dSE%02d.dff", ch, n), makeModel<buildSpecial>, ch * 100 + 10 + n});
        // The player's builder takes the plain character number, not the hundreds form used for
        // the special shot.
        rows->push_back(KzGameItem{numbered("models/P%03dIG.dff", ch), makeModel<buildPlayer>, ch});
    }
}
