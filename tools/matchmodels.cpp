// The match's models: the ball and its forms, shadows, markers, pickups,
// items, effects, serve pads, court pieces and the weight. Units are the
// game's (about 4 to a metre). Flat models lie in their x-y plane facing
// +z (the game turns them -90 degrees about X onto the ground); the ball,
// pickups and sparks face +z too (turned -45 degrees toward the camera);
// standing models have y up.
#include <cmath>
#include <cstdio>
#include <string>

#include "gamemodel.h"

namespace {

const RwReal pi = 3.14159265f;
const RwRGBA white = {255, 255, 255, 255};

RwV3d v3(RwReal x, RwReal y, RwReal z) { return RwV3d{x, y, z}; }

// Every maker of a model row: the clump of member `variant` of its family.
using ModelBuilder = RpClump *(*)(RwInt32 variant);

template <ModelBuilder build>
RwBool makeModel(const RwChar *folder, const RwChar *path, RwInt32 variant) {
    if (!kzUseGameTextures(folder)) return FALSE;
    return kzWriteNewClumpFile(build(variant), path);
}

// ---- The ball ----------------------------------------------------------------

const RwReal ballRadius = 0.6f;

// A ball of the colour with a seam of the other, in its x-y plane.
void addBall(KzModel *model, RwRGBA colour, RwRGBA seam, RwReal radius) {
    kzMeshAddSphere(&model->mesh, v3(0, 0, 0), v3(radius, radius, radius), model->Look(colour), white);
    const RwInt32 seamLook = model->Look(seam);
    const RwInt32 pieces = 16;
    for (RwInt32 i = 0; i < pieces; ++i) {
        const RwReal a0 = 2.0f * pi * (RwReal)i / pieces, a1 = 2.0f * pi * (RwReal)(i + 1) / pieces;
        // The seam winds about the ball, rising and falling twice a turn.
        const RwReal r = radius * 1.02f;
        const RwReal t0 = 0.45f * std::sin(2.0f * a0), t1 = 0.45f * std::sin(2.0f * a1);
        const RwV3d p0 = v3(r * std::cos(a0) * std::cos(t0), r * std::sin(t0), r * std::sin(a0) * std::cos(t0));
        const RwV3d p1 = v3(r * std::cos(a1) * std::cos(t1), r * std::sin(t1), r * std::sin(a1) * std::cos(t1));
        kzMeshAddTube(&model->mesh, p0, p1, radius * 0.08f, radius * 0.08f, seamLook, white, 4);
    }
}

RpClump *buildBall(RwInt32 form) {
    KzModel model;
    const RwRGBA seam = {245, 245, 235, 255};
    switch (form) {
    case 2:  // held: a glow about the ball
        addBall(&model, kzRGBA(205, 235, 40), seam, ballRadius);
        kzMeshAddSphere(&model.mesh, v3(0, 0, 0), v3(1.0f, 1.0f, 1.0f), model.Look(kzRGBA(255, 250, 120, 110)), white);
        break;
    case 3: addBall(&model, kzRGBA(225, 30, 30), kzRGBA(255, 220, 60), ballRadius * 1.2f); break;
    case 4: addBall(&model, kzRGBA(40, 80, 235), kzRGBA(200, 240, 255), ballRadius * 1.2f); break;
    case 5: {  // the power ball, with flames trailing behind
        addBall(&model, kzRGBA(255, 150, 20), kzRGBA(255, 240, 80), ballRadius * 1.1f);
        const RwInt32 flame = model.Look(kzRGBA(255, 90, 10, 170));
        const RwInt32 core = model.Look(kzRGBA(255, 230, 60, 200));
        for (RwInt32 i = 0; i < 5; ++i) {
            const RwReal a = 2.0f * pi * (RwReal)i / 5.0f;
            const RwV3d base = v3(0.35f * std::cos(a), 0.35f * std::sin(a), -0.2f);
            kzMeshAddTube(&model.mesh, base, v3(0.8f * std::cos(a), 0.8f * std::sin(a), -2.2f), 0.35f, 0.0f,
                          i % 2 == 0 ? flame : core, white, 6);
        }
        break;
    }
    case 10: addBall(&model, kzRGBA(250, 250, 250), kzRGBA(40, 160, 60), ballRadius); break;
    case 11: addBall(&model, kzRGBA(170, 60, 220), kzRGBA(255, 255, 255), ballRadius * 1.2f); break;
    case 12: addBall(&model, kzRGBA(120, 120, 130), kzRGBA(30, 30, 30), ballRadius * 1.3f); break;
    default: addBall(&model, kzRGBA(205, 235, 40), seam, ballRadius); break;
    }
    return kzModelClump(&model);
}

// Sparks of a ball hit: stars that grow from IGBALL09 to IGBALL06.
RpClump *buildBallSpark(RwInt32 number) {
    KzModel model;
    const RwReal size = 0.8f + 0.5f * (RwReal)(9 - number);
    kzMeshAddFlatOutline(&model.mesh, v3(0, 0, 0), kzStarOutline(6, size, size * 0.35f),
                         model.Look(kzRGBA(255, 245, 140, 220)), white, TRUE);
    return kzModelClump(&model);
}

// ---- Shadows and markers -------------------------------------------------------

RpClump *buildShadow(RwInt32 number) {
    KzModel model;
    const RwReal radius = number == 1 ? 0.7f : number == 2 ? 2.4f : 2.2f;
    std::vector<RwV2d> outline;
    for (RwInt32 i = 0; i < 16; ++i) {
        const RwReal a = 2.0f * pi * (RwReal)i / 16.0f;
        // The player's shadow is longer across its path than along it.
        outline.push_back(RwV2d{radius * std::cos(a), (number == 3 ? 0.7f : 1.0f) * radius * std::sin(a)});
    }
    kzMeshAddFlatOutline(&model.mesh, v3(0, 0, 0.02f), outline, model.Look(kzRGBA(0, 0, 0, 120)), white, TRUE);
    return kzModelClump(&model);
}

RpClump *buildAimer(RwInt32) {
    KzModel model;
    kzMeshAddFlatRing(&model.mesh, v3(0, 0, 0.03f), 1.1f, 1.6f, model.Look(kzRGBA(255, 230, 40, 200)), white, 24, TRUE);
    kzMeshAddFlatOutline(&model.mesh, v3(0, 0, 0.03f), kzStarOutline(4, 0.5f, 0.12f),
                         model.Look(kzRGBA(255, 120, 20, 220)), white, TRUE);
    return kzModelClump(&model);
}

RpClump *buildBallHit(RwInt32) {
    KzModel model;
    kzMeshAddFlatRing(&model.mesh, v3(0, 0, 0.03f), 1.5f, 2.0f, model.Look(kzRGBA(255, 255, 255, 200)), white, 24, TRUE);
    return kzModelClump(&model);
}

// The indicator: an arrow pointing down at the origin, in the player's
// colour.
RpClump *buildIndicator(RwInt32 player) {
    KzModel model;
    const RwInt32 look = model.Look(kzPlayerColour[player]);
    kzMeshAddTube(&model.mesh, v3(0, 1.2f, 0), v3(0, 0.05f, 0), 0.9f, 0.0f, look, white, 10);
    kzMeshAddTube(&model.mesh, v3(0, 1.2f, 0), v3(0, 3.0f, 0), 0.35f, 0.35f, look, white, 8);
    return kzModelClump(&model);
}

// ---- Pickups -------------------------------------------------------------------

// Energy pickups PU000001-07 and the thrown S008TW01: gems of their
// colours with a plus.
RpClump *buildEnergyPickup(RwInt32 number) {
    static const RwRGBA colours[] = {{60, 220, 90, 255},  {40, 160, 255, 255}, {255, 200, 30, 255},
                                     {255, 80, 60, 255},  {210, 80, 255, 255}, {255, 255, 255, 255},
                                     {255, 140, 200, 255}, {140, 90, 40, 255}};
    KzModel model;
    const RwInt32 index = (number - 1) % 8;
    kzMeshAddSphere(&model.mesh, v3(0, 0, 0), v3(1.1f, 1.1f, 0.7f), model.Look(colours[index]), white, 6, 4);
    const RwInt32 plus = model.Look(kzRGBA(255, 255, 255));
    const RwV3d a = v3(-0.6f, -0.15f, 0.6f), b = v3(0.6f, 0.15f, 0.8f);
    const RwV3d c = v3(-0.15f, -0.6f, 0.6f), d = v3(0.15f, 0.6f, 0.8f);
    kzMeshAddBox(&model.mesh, &a, &b, plus, white);
    kzMeshAddBox(&model.mesh, &c, &d, plus, white);
    return kzModelClump(&model);
}

// The BONUS letters PU000008-12: a letter on a round token.
RpClump *buildLetterPickup(RwInt32 number) {
    KzModel model;
    kzMeshAddSphere(&model.mesh, v3(0, 0, 0), v3(1.4f, 1.4f, 0.35f), model.Look(kzRGBA(250, 200, 30)), white, 16, 6);
    const char letter = "BONUS"[(number - 8) % 5];
    kzMeshAddBlockGlyph(&model.mesh, letter, v3(-0.75f, -1.05f, 0.2f), 0.3f, 0.3f, model.Look(kzRGBA(200, 20, 30)));
    return kzModelClump(&model);
}

// The item pickups IG000001-14: the item's icon on a square tile with a
// rim, both in the icon's own texture.
RpClump *buildItemPickup(RwInt32 number) {
    KzModel model;
    char name[16];
    std::snprintf(name, sizeof name, "IG%06d", (int)number);
    const RwInt32 icon = model.Look(white, name);
    const RwV3d face[4] = {{-1.3f, -1.3f, 0.2f}, {1.3f, -1.3f, 0.2f}, {1.3f, 1.3f, 0.2f}, {-1.3f, 1.3f, 0.2f}};
    const RwInt32 first = (RwInt32)model.mesh.vertices.size();
    kzMeshAddQuad(&model.mesh, face, icon, 1.0f, white);
    // The icon fills the face: corner (x, y) of the face takes the picture's
    // corner, the top of the picture up.
    for (RwInt32 i = 0; i < 4; ++i) {
        KzVertex &v = model.mesh.vertices[(size_t)(first + i)];
        v.uv = RwTexCoords{v.position.x > 0 ? 1.0f : 0.0f, v.position.y > 0 ? 0.0f : 1.0f};
    }
    const RwV3d lower = v3(-1.45f, -1.45f, -0.2f), upper = v3(1.45f, 1.45f, 0.18f);
    kzMeshAddBox(&model.mesh, &lower, &upper, model.Look(kzRGBA(60, 70, 90)), white);
    return kzModelClump(&model);
}

// ---- Effects -------------------------------------------------------------------

RpClump *buildFireball(RwInt32 number) {
    KzModel model;
    kzMeshAddSphere(&model.mesh, v3(0, 0, 0), v3(1.0f, 1.0f, 1.0f), model.Look(kzRGBA(255, 210, 40)), white);
    kzMeshAddSphere(&model.mesh, v3(0, 0, 0), v3(1.6f, 1.6f, 1.6f),
                    model.Look(kzRGBA(255, number == 1 ? 90 : 40, 10, 130)), white, 8, 6);
    return kzModelClump(&model);
}

// Smoke puffs S007SM01-08: grey balls that swell and fade.
RpClump *buildPuff(RwInt32 frame) {
    KzModel model;
    const RwReal size = 0.8f + 0.3f * (RwReal)frame;
    const RwUInt8 alpha = (RwUInt8)(230 - 25 * frame);
    const RwInt32 look = model.Look(kzRGBA(200, 200, 205, alpha));
    for (RwInt32 i = 0; i < 3; ++i) {
        const RwReal a = 2.0f * pi * (RwReal)i / 3.0f;
        kzMeshAddSphere(&model.mesh, v3(0.5f * size * std::cos(a), 0.5f * size * std::sin(a), 0), v3(size, size, size),
                        look, white, 8, 6);
    }
    return kzModelClump(&model);
}

// Flyers IG_BFZ01-02: a bee whose wings are up in one frame, down in the
// other.
RpClump *buildFlyer(RwInt32 frame) {
    KzModel model;
    kzMeshAddSphere(&model.mesh, v3(0, 0, 0), v3(0.6f, 0.5f, 1.0f), model.Look(kzRGBA(250, 200, 20)), white, 8, 6);
    for (RwInt32 i = 0; i < 3; ++i) {
        const RwReal z = -0.5f + 0.4f * (RwReal)i;
        kzMeshAddTube(&model.mesh, v3(0, 0, z), v3(0, 0, z + 0.15f), 0.62f, 0.62f, model.Look(kzRGBA(30, 30, 30)), white, 8);
    }
    const RwReal lift = frame == 1 ? 0.8f : -0.5f;
    const RwInt32 wing = model.Look(kzRGBA(220, 240, 255, 160));
    for (RwReal side : {-1.0f, 1.0f}) {
        const RwV3d corners[4] = {{0.4f * side, 0.3f, -0.3f}, {1.6f * side, 0.3f + lift, -0.4f},
                                  {1.6f * side, 0.3f + lift, 0.4f}, {0.4f * side, 0.3f, 0.3f}};
        kzMeshAddQuad(&model.mesh, corners, wing, 1.0f, white);
        const RwV3d back[4] = {corners[0], corners[3], corners[2], corners[1]};
        kzMeshAddQuad(&model.mesh, back, wing, 1.0f, white);
    }
    return kzModelClump(&model);
}

// Special bursts S003MR01-14: a star that grows and turns, hot to cool.
RpClump *buildBurst(RwInt32 frame) {
    KzModel model;
    const RwReal size = 1.0f + 0.45f * (RwReal)frame;
    std::vector<RwV2d> star = kzStarOutline(8, size, size * 0.45f);
    const RwReal turn = 0.12f * (RwReal)frame;
    for (RwV2d &p : star) {
        p = RwV2d{p.x * std::cos(turn) - p.y * std::sin(turn), p.x * std::sin(turn) + p.y * std::cos(turn)};
    }
    const RwUInt8 fade = (RwUInt8)(240 - 12 * frame);
    kzMeshAddFlatOutline(&model.mesh, v3(0, 0, 0), star, model.Look(kzRGBA(255, (RwUInt8)(250 - 10 * frame), (RwUInt8)(20 * frame % 255), fade)), white, TRUE);
    return kzModelClump(&model);
}

// Ring pieces Z002RG01-16: a sixteenth of a ring each, in turn round.
RpClump *buildRingPiece(RwInt32 piece) {
    KzModel model;
    const RwInt32 look = model.Look(kzRGBA(120, 220, 255, 210));
    const RwReal inner = 3.0f, outer = 3.8f;
    const RwInt32 steps = 4;
    for (RwInt32 i = 0; i < steps; ++i) {
        const RwReal a0 = pi / 8.0f * ((RwReal)(piece - 1) + (RwReal)i / steps);
        const RwReal a1 = pi / 8.0f * ((RwReal)(piece - 1) + (RwReal)(i + 1) / steps);
        const RwV3d front[4] = {{inner * std::cos(a0), inner * std::sin(a0), 0.0f},
                                {outer * std::cos(a0), outer * std::sin(a0), 0.0f},
                                {outer * std::cos(a1), outer * std::sin(a1), 0.0f},
                                {inner * std::cos(a1), inner * std::sin(a1), 0.0f}};
        const RwV3d back[4] = {front[0], front[3], front[2], front[1]};
        kzMeshAddQuad(&model.mesh, front, look, 1.0f, white);
        kzMeshAddQuad(&model.mesh, back, look, 1.0f, white);
    }
    return kzModelClump(&model);
}

// Flash A S004FH01-04: a bright burst facing the camera; flash B
// S005FH01-02: a flat glow on the ground.
RpClump *buildFlashA(RwInt32 frame) {
    KzModel model;
    const RwReal size = 1.5f + 1.0f * (RwReal)frame;
    kzMeshAddFlatOutline(&model.mesh, v3(0, 0, 0), kzStarOutline(12, size, size * 0.6f),
                         model.Look(kzRGBA(255, 255, 220, (RwUInt8)(250 - 40 * frame))), white, TRUE);
    return kzModelClump(&model);
}

RpClump *buildFlashB(RwInt32 frame) {
    KzModel model;
    kzMeshAddFlatRing(&model.mesh, v3(0, 0, 0.04f), 0.0f, 3.0f + 2.0f * (RwReal)frame,
                      model.Look(kzRGBA(255, 250, 200, (RwUInt8)(200 - 60 * frame))), white, 24, TRUE);
    return kzModelClump(&model);
}

RpClump *buildWhack(RwInt32) {
    KzModel model;
    kzMeshAddFlatOutline(&model.mesh, v3(0, 0, -0.05f), kzStarOutline(9, 3.4f, 1.8f), model.Look(kzRGBA(220, 30, 20)), white, TRUE);
    kzMeshAddFlatOutline(&model.mesh, v3(0, 0, 0.05f), kzStarOutline(9, 2.8f, 1.4f), model.Look(kzRGBA(255, 230, 30)), white, TRUE);
    return kzModelClump(&model);
}

// ---- Serve pads ---------------------------------------------------------------

// G_SPdG3..G0 (green, variant 3..0) and G_SPdR3..R0 (red, variant 13..10):
// a thin tile that unfolds from a flat strip (3) to its full square (0).
RpClump *buildPad(RwInt32 variant) {
    KzModel model;
    const bool red = variant >= 10;
    const RwInt32 stage = variant % 10;
    const RwReal half = 2.6f;
    const RwReal depth = half * (0.15f + 0.85f * (RwReal)(3 - stage) / 3.0f);
    const RwInt32 look = model.Look(red ? kzRGBA(225, 45, 40) : kzRGBA(45, 205, 70));
    const RwV3d lower = v3(-half, -depth, 0.0f), upper = v3(half, depth, 0.06f);
    kzMeshAddBox(&model.mesh, &lower, &upper, look, white);
    if (stage == 0) {
        kzMeshAddFlatRing(&model.mesh, v3(0, 0, 0.07f), 1.0f, 1.6f, model.Look(kzRGBA(255, 255, 255)), white, 20, FALSE);
    }
    return kzModelClump(&model);
}

// ---- Court pieces --------------------------------------------------------------

// The court spin S009PD01-12: a square of court surface with its lines,
// a twelfth of a turn further each frame.
RpClump *buildCourtSpin(RwInt32 frame) {
    KzModel model;
    const RwV3d lower = v3(-4.0f, 0.0f, -4.0f), upper = v3(4.0f, 0.4f, 4.0f);
    kzMeshAddBox(&model.mesh, &lower, &upper, model.Look(kzRGBA(60, 150, 70)), white);
    const RwV3d lineLow = v3(-4.0f, 0.4f, -0.2f), lineHigh = v3(4.0f, 0.45f, 0.2f);
    kzMeshAddBox(&model.mesh, &lineLow, &lineHigh, model.Look(kzRGBA(250, 250, 250)), white);
    RwMatrix *turn = RwMatrixCreate();
    if (turn == nullptr) return nullptr;
    const RwV3d axis = v3(0, 1, 0);
    RwMatrixRotate(turn, &axis, 30.0f * (RwReal)(frame - 1), rwCOMBINEOPREPLACE);
    kzMeshTransform(&model.mesh, 0, turn);
    RwMatrixDestroy(turn);
    return kzModelClump(&model);
}

// The court-line pieces S010PZ01-10: broken bits of white line.
RpClump *buildCourtPiece(RwInt32 piece) {
    KzModel model;
    const RwReal length = 1.0f + 0.3f * (RwReal)(piece % 4);
    const RwReal slant = 0.3f * (RwReal)((piece % 3) - 1);
    const RwV3d lower = v3(-length, 0.0f, -0.25f), upper = v3(length, 0.2f, 0.25f);
    kzMeshAddBox(&model.mesh, &lower, &upper, model.Look(kzRGBA(250, 250, 250)), white);
    RwMatrix *turn = RwMatrixCreate();
    if (turn == nullptr) return nullptr;
    const RwV3d axis = v3(0, 1, 0);
    RwMatrixRotate(turn, &axis, 36.0f * (RwReal)piece + 40.0f * slant, rwCOMBINEOPREPLACE);
    kzMeshTransform(&model.mesh, 0, turn);
    RwMatrixDestroy(turn);
    return kzModelClump(&model);
}

// The crushing weight: an iron block with a ring on top, standing on its
// origin.
RpClump *buildWeight(RwInt32) {
    KzModel model;
    const RwInt32 iron = model.Look(kzRGBA(70, 72, 80));
    kzMeshAddTube(&model.mesh, v3(0, 0, 0), v3(0, 6.0f, 0), 6.0f, 4.0f, iron, white, 4);
    kzMeshAddTube(&model.mesh, v3(-2.0f, 7.5f, 0), v3(2.0f, 7.5f, 0), 1.3f, 1.3f, iron, white, 10);
    kzMeshAddBlockGlyph(&model.mesh, 'T', v3(-0.9f, 1.0f, -5.4f), 0.45f, 0.4f, model.Look(kzRGBA(250, 250, 250)));
    return kzModelClump(&model);
}

// The ghost: a pale sheet with eyes that sways as it floats (sequence 0).
RpClump *buildGhost(RwInt32) {
    KzModel looks;
    std::vector<KzModelPart> parts(2);
    parts[0] = KzModelPart{-1, v3(0, 0, 0), {}, {}};
    KzModelPart &body = parts[1];
    body.parent = 0;
    body.position = v3(0, 0, 0);
    const RwInt32 sheet = looks.Look(kzRGBA(235, 240, 255, 170));
    kzMeshAddSphere(&body.mesh, v3(0, 5.0f, 0), v3(1.8f, 1.8f, 1.8f), sheet, white);
    kzMeshAddTube(&body.mesh, v3(0, 5.0f, 0), v3(0, 0.5f, 0), 1.8f, 2.6f, sheet, white, 12);
    const RwInt32 eye = looks.Look(kzRGBA(20, 20, 40));
    for (RwReal x : {-0.6f, 0.6f}) kzMeshAddSphere(&body.mesh, v3(x, 5.3f, 1.6f), v3(0.3f, 0.45f, 0.3f), eye, white, 6, 4);
    body.sequences.push_back(kzMoveSequence("float", {v3(0, 0, 0), v3(0.5f, 0.6f, 0), v3(0, 1.2f, 0), v3(-0.5f, 0.6f, 0), v3(0, 0, 0)}, 0.3f));
    return kzModelPartsClump(&parts, looks.looks);
}

void addRow(std::vector<KzGameItem> *rows, const std::string &name, RwBool (*make)(const RwChar *, const RwChar *, RwInt32),
            RwInt32 variant) {
    rows->push_back(KzGameItem{"models/" + name, make, variant});
}

std::string numbered(const char *format, RwInt32 n) {
    char name[64];
    std::snprintf(name, sizeof name, format, (int)n);
    return name;
}

}  // namespace

void kzAddMatchModelRows(std::vector<KzGameItem> *rows) {
    addRow(rows, "IGSHAD01.dff", makeModel<buildShadow>, 1);
    addRow(rows, "IGSHAD02.dff", makeModel<buildShadow>, 2);
    addRow(rows, "IGSHAD03.dff", makeModel<buildShadow>, 3);
    for (RwInt32 n : {1, 2, 3, 4, 5, 10, 11, 12}) addRow(rows, numbered("IGBALL%02d.dff", n), makeModel<buildBall>, n);
    for (RwInt32 n = 6; n <= 9; ++n) addRow(rows, numbered("IGBALL%02d.dff", n), makeModel<buildBallSpark>, n);
    addRow(rows, "IGPLR01.dff", makeModel<buildIndicator>, 0);
    addRow(rows, "IGPLR02.dff", makeModel<buildIndicator>, 1);
    addRow(rows, "IG_AIMER.dff", makeModel<buildAimer>, 0);
    addRow(rows, "IG_GHOST.dff", makeModel<buildGhost>, 0);
    for (RwInt32 n = 1; n <= 7; ++n) addRow(rows, numbered("PU%06d.dff", n), makeModel<buildEnergyPickup>, n);
    addRow(rows, "S008TW01.dff", makeModel<buildEnergyPickup>, 8);
    for (RwInt32 n = 8; n <= 12; ++n) addRow(rows, numbered("PU%06d.dff", n), makeModel<buildLetterPickup>, n);
    for (RwInt32 n = 1; n <= 14; ++n) addRow(rows, numbered("IG%06d.dff", n), makeModel<buildItemPickup>, n);
    addRow(rows, "V001FB01.dff", makeModel<buildFireball>, 1);
    addRow(rows, "V001FB02.dff", makeModel<buildFireball>, 2);
    for (RwInt32 n = 1; n <= 8; ++n) addRow(rows, numbered("S007SM%02d.dff", n), makeModel<buildPuff>, n);
    addRow(rows, "IG_BFZ01.dff", makeModel<buildFlyer>, 1);
    addRow(rows, "IG_BFZ02.dff", makeModel<buildFlyer>, 2);
    for (RwInt32 n = 1; n <= 14; ++n) addRow(rows, numbered("S003MR%02d.dff", n), makeModel<buildBurst>, n);
    for (RwInt32 n = 1; n <= 16; ++n) addRow(rows, numbered("Z002RG%02d.dff", n), makeModel<buildRingPiece>, n);
    for (RwInt32 n = 1; n <= 4; ++n) addRow(rows, numbered("S004FH%02d.dff", n), makeModel<buildFlashA>, n);
    for (RwInt32 n = 1; n <= 2; ++n) addRow(rows, numbered("S005FH%02d.dff", n), makeModel<buildFlashB>, n);
    addRow(rows, "S006WK01.dff", makeModel<buildWhack>, 0);
    addRow(rows, "IG_BLLHT.dff", makeModel<buildBallHit>, 0);
    for (RwInt32 n = 3; n >= 0; --n) addRow(rows, numbered("G_SPdG%d.DFF", n), makeModel<buildPad>, n);
    for (RwInt32 n = 3; n >= 0; --n) addRow(rows, numbered("G_SPdR%d.DFF", n), makeModel<buildPad>, 10 + n);
    for (RwInt32 n = 1; n <= 12; ++n) addRow(rows, numbered("S009PD%02d.DFF", n), makeModel<buildCourtSpin>, n);
    for (RwInt32 n = 1; n <= 10; ++n) addRow(rows, numbered("S010PZ%02d.DFF", n), makeModel<buildCourtPiece>, n);
    addRow(rows, "IG_WEGHT.DFF", makeModel<buildWeight>, 0);
}
