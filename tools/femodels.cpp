// The front end's models, facing the front-end camera (which stands at
// z 80 looking down -z): the animated backdrop, the title's backing disc,
// the title in 3D letters, a waving flag per language and the animated
// computer-player emblem.
#include <cmath>
#include <cstdio>
#include <string>

#include "gamemodel.h"

namespace {

const RwRGBA white = {255, 255, 255, 255};

RwV3d v3(RwReal x, RwReal y, RwReal z) { return RwV3d{x, y, z}; }

template <RpClump *(*build)(RwInt32)>
RwBool makeModel(const RwChar *folder, const RwChar *path, RwInt32 variant) {
    if (!kzUseGameTextures(folder)) return FALSE;
    return kzWriteNewClumpFile(build(variant), path);
}

// A flat rectangle facing +z.
void addPanel(KzMesh *mesh, RwReal x0, RwReal y0, RwReal x1, RwReal y1, RwReal z, RwInt32 look) {
    const RwV3d corners[4] = {{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}};
    kzMeshAddQuad(mesh, corners, look, 1.0f, white);
}

// The backdrop (seen at z -70, about 128 x 96): bands from sky blue to
// court green with a court's lines, and tennis balls drifting across
// (sequence 0).
RpClump *buildBackdrop(RwInt32) {
    KzModel looks;
    std::vector<KzModelPart> parts(4);
    parts[0] = KzModelPart{-1, v3(0, 0, 0), {}, {}};
    const RwInt32 bands = 8;
    for (RwInt32 b = 0; b < bands; ++b) {
        const RwReal t = (RwReal)b / (RwReal)(bands - 1);
        const RwRGBA colour = b < 5 ? kzRGBA((RwUInt8)(40 + 30 * b), (RwUInt8)(110 + 20 * b), 235)
                                    : kzRGBA((RwUInt8)(50 + 10 * b), (RwUInt8)(150 - 8 * b), 70);
        const RwReal y1 = 48.0f - 96.0f * t, y0 = y1 - 96.0f / (RwReal)bands;
        addPanel(&parts[0].mesh, -64.0f, y0, 64.0f, y1 + 0.01f, 0.0f, looks.Look(colour));
    }
    const RwInt32 line = looks.Look(kzRGBA(250, 250, 250));
    addPanel(&parts[0].mesh, -50.0f, -46.0f, 50.0f, -45.0f, 0.1f, line);
    addPanel(&parts[0].mesh, -36.0f, -20.0f, 36.0f, -19.2f, 0.1f, line);
    addPanel(&parts[0].mesh, -0.4f, -46.0f, 0.4f, -19.2f, 0.1f, line);
    const RwInt32 ball = looks.Look(kzRGBA(205, 235, 40));
    for (RwInt32 i = 1; i <= 3; ++i) {
        KzModelPart &p = parts[(size_t)i];
        p.parent = 0;
        p.position = v3(-50.0f + 30.0f * (RwReal)i, 10.0f * (RwReal)(i - 2), 2.0f);
        kzMeshAddSphere(&p.mesh, v3(0, 0, 0), v3(3.0f, 3.0f, 3.0f), ball, white);
        const RwV3d a = p.position, b = v3(a.x + 20.0f, a.y + 8.0f * (RwReal)(i % 2 == 0 ? 1 : -1), a.z);
        p.sequences.push_back(kzMoveSequence("drift", {a, b, a}, 2.0f + 0.5f * (RwReal)i));
    }
    return kzModelPartsClump(&parts, looks.looks);
}

// The disc behind the title: a giant ball's face with its two seams, each
// the part of a ring that lies on the ball.
RpClump *buildTitleDisc(RwInt32) {
    KzModel model;
    const RwReal radius = 34.0f;
    kzMeshAddFlatRing(&model.mesh, v3(0, 0, -1.0f), 0.0f, radius, model.Look(kzRGBA(200, 230, 40)), white, 40, FALSE);
    const RwInt32 seam = model.Look(kzRGBA(250, 250, 240));
    const RwInt32 steps = 48;
    for (RwReal cx : {-30.0f, 30.0f}) {
        for (RwInt32 i = 0; i < steps; ++i) {
            const RwReal a0 = 6.2831853f * (RwReal)i / steps, a1 = 6.2831853f * (RwReal)(i + 1) / steps;
            const RwReal mid = 0.5f * (a0 + a1);
            if (std::hypot(cx + 22.0f * std::cos(mid), 22.0f * std::sin(mid)) > radius - 1.5f) continue;
            const RwV3d corners[4] = {{cx + 21.0f * std::cos(a0), 21.0f * std::sin(a0), -0.5f},
                                      {cx + 23.0f * std::cos(a0), 23.0f * std::sin(a0), -0.5f},
                                      {cx + 23.0f * std::cos(a1), 23.0f * std::sin(a1), -0.5f},
                                      {cx + 21.0f * std::cos(a1), 21.0f * std::sin(a1), -0.5f}};
            kzMeshAddQuad(&model.mesh, corners, seam, 1.0f, white);
        }
    }
    return kzModelClump(&model);
}

// The title in 3D block letters: KELZAMAR, gold on a dark edge (variant 1
// wide for the opening, 2 smaller for the pre-match screen).
RpClump *buildTitle(RwInt32 variant) {
    KzModel model;
    const char *text = "KELZAMAR";
    const RwReal cell = variant == 1 ? 1.3f : 0.9f;
    const RwReal width = 8.0f * 6.0f * cell - cell;
    const RwInt32 gold = model.Look(kzRGBA(255, 205, 40));
    const RwInt32 edge = model.Look(kzRGBA(120, 40, 20));
    for (RwInt32 i = 0; i < 8; ++i) {
        const RwV3d at = v3(-width / 2.0f + 6.0f * cell * (RwReal)i, -3.5f * cell, 0.0f);
        kzMeshAddBlockGlyph(&model.mesh, text[i], at, cell, cell * 1.2f, gold);
        kzMeshAddBlockGlyph(&model.mesh, text[i], v3(at.x + 0.3f * cell, at.y - 0.3f * cell, -cell * 0.6f), cell, cell * 0.6f, edge);
    }
    return kzModelClump(&model);
}

// A flag per language, our own designs: two colours in a pattern of 4
// rows by 6 columns (checks, a hoist with a bar, diagonals, a frame with a
// cross, a zigzag, a corner block), and the waving of its hinged cloth
// (sequence 0).
bool flagCell(RwInt32 design, RwInt32 row, RwInt32 column) {
    switch (design) {
    case 0: return (row + column) % 2 == 0;
    case 1: return column < 2 || row == 1;
    case 2: return (row + column) % 3 == 0;
    case 3: return row == 0 || row == 3 || column == 2 || column == 3;
    case 4: return column % 2 == 0 ? row < 2 : row >= 2;
    default: return row < 2 && column < 3;
    }
}

RpClump *buildFlag(RwInt32 n) {
    static const RwRGBA colours[6][2] = {
        {{20, 150, 150, 255}, {250, 250, 245, 255}}, {{110, 40, 150, 255}, {245, 200, 40, 255}},
        {{40, 150, 60, 255}, {250, 140, 30, 255}},   {{25, 35, 90, 255}, {240, 120, 170, 255}},
        {{200, 40, 50, 255}, {245, 235, 200, 255}},  {{110, 190, 240, 255}, {120, 70, 40, 255}},
    };
    const RwInt32 design = (n - 1) % 6;
    KzModel looks;
    const RwInt32 segments = 6, rows = 4;
    const RwReal width = 30.0f / (RwReal)segments, top = 11.0f, bottom = -9.0f;
    std::vector<KzModelPart> parts((size_t)(segments + 1));
    parts[0] = KzModelPart{-1, v3(0, 0, 0), {}, {}};
    kzMeshAddTube(&parts[0].mesh, v3(-15.5f, -22.0f, 0), v3(-15.5f, 13.0f, 0), 0.6f, 0.6f, looks.Look(kzRGBA(210, 210, 200)), white, 8);
    kzMeshAddSphere(&parts[0].mesh, v3(-15.5f, 13.5f, 0), v3(1.0f, 1.0f, 1.0f), looks.Look(kzRGBA(250, 200, 40)), white, 8, 6);
    const RwV3d yAxis = v3(0, 1, 0);
    for (RwInt32 s = 0; s < segments; ++s) {
        KzModelPart &p = parts[(size_t)(s + 1)];
        p.parent = s;
        p.position = s == 0 ? v3(-15.0f, 0, 0) : v3(width, 0, 0);
        for (RwInt32 r = 0; r < rows; ++r) {
            const RwInt32 look = looks.Look(colours[design][flagCell(design, r, s) ? 0 : 1]);
            const RwReal y1 = top - (top - bottom) * (RwReal)r / (RwReal)rows;
            const RwReal y0 = top - (top - bottom) * (RwReal)(r + 1) / (RwReal)rows;
            addPanel(&p.mesh, 0.0f, y0, width, y1, 0.0f, look);
            const RwV3d back[4] = {{0.0f, y0, 0.0f}, {0.0f, y1, 0.0f}, {width, y1, 0.0f}, {width, y0, 0.0f}};
            kzMeshAddQuad(&p.mesh, back, look, 1.0f, white);
        }
        // Each segment swings a little behind the one before it.
        std::vector<RwReal> angles;
        for (RwInt32 k = 0; k <= 8; ++k) angles.push_back(18.0f * std::sin(6.2831853f * ((RwReal)k / 8.0f - 0.125f * (RwReal)s)));
        p.sequences.push_back(kzTurnSequence("wave", yAxis, angles, 0.15f));
    }
    return kzModelPartsClump(&parts, looks.looks);
}

// The computer player's emblem: a racket and a ball that turn (sequence 0).
RpClump *buildComputer(RwInt32) {
    KzModel looks;
    std::vector<KzModelPart> parts(2);
    parts[0] = KzModelPart{-1, v3(0, 0, 0), {}, {}};
    KzModelPart &p = parts[1];
    p.parent = 0;
    p.position = v3(0, 0, 0);
    const RwInt32 frame = looks.Look(kzRGBA(230, 40, 40));
    for (RwInt32 i = 0; i < 16; ++i) {
        const RwReal a0 = 6.2831853f * (RwReal)i / 16.0f, a1 = 6.2831853f * (RwReal)(i + 1) / 16.0f;
        kzMeshAddTube(&p.mesh, v3(3.0f * std::cos(a0), 2.0f + 4.0f * std::sin(a0), 0), v3(3.0f * std::cos(a1), 2.0f + 4.0f * std::sin(a1), 0), 0.35f, 0.35f, frame, white, 5);
    }
    kzMeshAddTube(&p.mesh, v3(0, -2.0f, 0), v3(0, -7.0f, 0), 0.5f, 0.45f, looks.Look(kzRGBA(40, 40, 40)), white, 6);
    kzMeshAddSphere(&p.mesh, v3(3.5f, -5.0f, 1.0f), v3(1.4f, 1.4f, 1.4f), looks.Look(kzRGBA(205, 235, 40)), white);
    p.sequences.push_back(kzTurnSequence("spin", v3(0, 1, 0), {0.0f, 120.0f, 240.0f, 360.0f}, 0.5f));
    return kzModelPartsClump(&parts, looks.looks);
}

std::string numbered(const char *format, RwInt32 a) {
    char name[64];
    std::snprintf(name, sizeof name, format, (int)a);
    return name;
}

}  // namespace

void kzAddFrontEndModelRows(std::vector<KzGameItem> *rows) {
    rows->push_back(KzGameItem{"models/FE_BK001.dff", makeModel<buildBackdrop>, 0});
    rows->push_back(KzGameItem{"models/FE_BK002.dff", makeModel<buildTitleDisc>, 0});
    rows->push_back(KzGameItem{"models/KZ_lgo01.dff", makeModel<buildTitle>, 1});
    rows->push_back(KzGameItem{"models/KZ_lgo02.dff", makeModel<buildTitle>, 2});
    for (RwInt32 n = 1; n <= 6; ++n) rows->push_back(KzGameItem{numbered("models/FE_FLG%02d.dff", n), makeModel<buildFlag>, n});
    rows->push_back(KzGameItem{"models/FE_COM01.dff", makeModel<buildComputer>, 0});
}
