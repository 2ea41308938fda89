// The game's three courts (grass, clay and ice) in the game's units: the
// court and its lines, the net, and the surroundings (stands with a crowd,
// fences, floodlight masts, the umpire's chair) as prelit worlds; the front
// end's nearly empty world; and each court's set pieces (the net's frames,
// the court object, the bonus character and the cannons).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "gamemodel.h"

namespace {

const RwRGBA white = {255, 255, 255, 255};

RwV3d v3(RwReal x, RwReal y, RwReal z) { return RwV3d{x, y, z}; }

// Court measures (about 4 units to a metre).
const RwReal baseLine = 48.0f;
const RwReal doublesSide = 22.0f;
const RwReal singlesSide = 16.5f;
const RwReal serviceLine = 26.0f;
const RwReal lineHalf = 0.25f;
const RwReal lineLift = 0.05f;
const RwReal netHalfWidth = 24.0f;
const RwReal postX = 26.0f;
const RwReal netHeight = 3.8f;
const RwReal bandHeight = 4.2f;
// The ground reaches this far; stands and masts stand on it.
const RwReal groundX = 62.0f;
const RwReal groundZ = 85.0f;
// Ground cells are no larger than this, so the partitioner has pieces to
// share out.
const RwReal cellSize = 8.0f;

struct CourtLook {
    RwRGBA surface, stripe, surround, fence, seats, sky;
};

// Grass (mown stripes), clay and ice.
const CourtLook courtLooks[3] = {
    {{70, 160, 60, 255}, {85, 180, 72, 255}, {45, 115, 50, 255}, {30, 80, 50, 255}, {30, 110, 60, 255}, {0, 0, 0, 0}},
    {{200, 100, 55, 255}, {192, 95, 52, 255}, {150, 75, 45, 255}, {40, 70, 50, 255}, {160, 40, 40, 255}, {0, 0, 0, 0}},
    {{175, 215, 245, 255}, {165, 205, 240, 255}, {235, 240, 250, 255}, {70, 90, 140, 255}, {50, 80, 170, 255}, {0, 0, 0, 0}},
};

// A little grain in a prelit colour, the same on every run.
RwRGBA grain(RwRGBA c, RwReal x, RwReal z) {
    const RwUInt32 hash = ((RwUInt32)(RwInt32)std::floor(x * 3.0f) * 73856093u) ^
                          ((RwUInt32)(RwInt32)std::floor(z * 3.0f) * 19349663u);
    const RwInt32 shade = (RwInt32)((hash >> 9) % 9u) - 4;
    auto channel = [shade](RwUInt8 v) { return (RwUInt8)std::clamp((RwInt32)v + shade, 0, 255); };
    return RwRGBA{channel(c.red), channel(c.green), channel(c.blue), 255};
}

// An upward rectangle with its own prelit colour.
void groundRect(KzMesh *mesh, RwReal x0, RwReal z0, RwReal x1, RwReal z1, RwReal y, RwInt32 material, RwRGBA colour) {
    const RwV3d corners[4] = {{x0, y, z0}, {x0, y, z1}, {x1, y, z1}, {x1, y, z0}};
    kzMeshAddQuad(mesh, corners, material, 0.05f, colour);
}

// A box whose faces take the colour, the tops lighter than the sides.
void solidBox(KzMesh *mesh, RwV3d lower, RwV3d upper, RwInt32 material, RwRGBA colour) {
    const size_t first = mesh->vertices.size();
    kzMeshAddBox(mesh, &lower, &upper, material, colour);
    for (size_t v = first; v < mesh->vertices.size(); ++v) {
        KzVertex &vertex = mesh->vertices[v];
        const RwReal light = vertex.normal.y > 0.5f ? 1.0f : vertex.normal.y < -0.5f ? 0.5f : 0.78f;
        vertex.prelit = RwRGBA{(RwUInt8)(colour.red * light), (RwUInt8)(colour.green * light),
                               (RwUInt8)(colour.blue * light), 255};
    }
}

std::vector<RwReal> cuts(std::vector<RwReal> marks) {
    std::vector<RwReal> points;
    for (size_t i = 0; i + 1 < marks.size(); ++i) {
        const RwInt32 pieces = std::max(1, (RwInt32)std::ceil((marks[i + 1] - marks[i]) / cellSize));
        for (RwInt32 p = 0; p < pieces; ++p) points.push_back(marks[i] + (marks[i + 1] - marks[i]) * (RwReal)p / (RwReal)pieces);
    }
    points.push_back(marks.back());
    return points;
}

enum WorldLook { lookGround, lookLines, lookNet, lookSolid, lookCount };

void addGround(KzMesh *mesh, const CourtLook &look) {
    const std::vector<RwReal> xs = cuts({-groundX, -doublesSide - 6.0f, -doublesSide, doublesSide, doublesSide + 6.0f, groundX});
    const std::vector<RwReal> zs = cuts({-groundZ, -baseLine - 10.0f, -baseLine, baseLine, baseLine + 10.0f, groundZ});
    for (size_t i = 0; i + 1 < xs.size(); ++i) {
        for (size_t j = 0; j + 1 < zs.size(); ++j) {
            const RwReal cx = 0.5f * (xs[i] + xs[i + 1]), cz = 0.5f * (zs[j] + zs[j + 1]);
            const bool inPlay = std::fabs(cx) < doublesSide + 6.0f && std::fabs(cz) < baseLine + 10.0f;
            // Mown stripes across the court, a band per cell.
            const bool stripe = ((RwInt32)std::floor((cz + 200.0f) / cellSize)) % 2 == 0;
            const RwRGBA base = inPlay ? (stripe ? look.stripe : look.surface) : look.surround;
            groundRect(mesh, xs[i], zs[j], xs[i + 1], zs[j + 1], 0.0f, lookGround, grain(base, cx, cz));
        }
    }
}

void addLines(KzMesh *mesh) {
    struct Line {
        RwReal x0, z0, x1, z1;
    };
    const Line lines[] = {
        {-doublesSide, -baseLine, doublesSide, -baseLine}, {-doublesSide, baseLine, doublesSide, baseLine},
        {-doublesSide, -baseLine, -doublesSide, baseLine}, {doublesSide, -baseLine, doublesSide, baseLine},
        {-singlesSide, -baseLine, -singlesSide, baseLine}, {singlesSide, -baseLine, singlesSide, baseLine},
        {-singlesSide, -serviceLine, singlesSide, -serviceLine}, {-singlesSide, serviceLine, singlesSide, serviceLine},
        {0.0f, -serviceLine, 0.0f, serviceLine}, {0.0f, -baseLine, 0.0f, -baseLine + 1.2f}, {0.0f, baseLine - 1.2f, 0.0f, baseLine},
    };
    const RwRGBA paint = {250, 250, 250, 255};
    for (const Line &line : lines) {
        const bool alongZ = line.x0 == line.x1;
        const std::vector<RwReal> along = alongZ ? cuts({line.z0, line.z1}) : cuts({line.x0, line.x1});
        for (size_t i = 0; i + 1 < along.size(); ++i) {
            if (alongZ) {
                groundRect(mesh, line.x0 - lineHalf, along[i], line.x0 + lineHalf, along[i + 1], lineLift, lookLines, paint);
            } else {
                groundRect(mesh, along[i], line.z0 - lineHalf, along[i + 1], line.z0 + lineHalf, lineLift, lookLines, paint);
            }
        }
    }
}

void addNet(KzMesh *mesh) {
    const std::vector<RwReal> xs = cuts({-netHalfWidth, 0.0f, netHalfWidth});
    const RwRGBA mesh_ = {40, 40, 45, 255};
    const RwRGBA band = {250, 250, 250, 255};
    for (size_t i = 0; i + 1 < xs.size(); ++i) {
        const RwReal x0 = xs[i], x1 = xs[i + 1];
        for (int face = 0; face < 2; ++face) {
            RwV3d body[4] = {{x0, 0.3f, 0.0f}, {x1, 0.3f, 0.0f}, {x1, netHeight, 0.0f}, {x0, netHeight, 0.0f}};
            RwV3d top[4] = {{x0, netHeight, 0.0f}, {x1, netHeight, 0.0f}, {x1, bandHeight, 0.0f}, {x0, bandHeight, 0.0f}};
            if (face == 1) {
                std::swap(body[1], body[3]);
                std::swap(top[1], top[3]);
            }
            kzMeshAddQuad(mesh, body, lookNet, 1.0f, mesh_);
            kzMeshAddQuad(mesh, top, lookSolid, 1.0f, band);
        }
    }
    for (RwReal x : {-postX, postX}) solidBox(mesh, v3(x - 0.4f, 0.0f, -0.4f), v3(x + 0.4f, bandHeight + 0.3f, 0.4f), lookSolid, kzRGBA(30, 70, 45));
}

// Tiered stands with a crowd, `from` to `to` along the side they face.
void addStand(KzMesh *mesh, bool alongX, RwReal near, RwReal far, RwReal from, RwReal to, const CourtLook &look) {
    const RwInt32 tiers = 5;
    const RwReal depth = (far - near) / (RwReal)tiers;
    const RwReal sign = far > near ? 1.0f : -1.0f;
    for (RwInt32 t = 0; t < tiers; ++t) {
        const RwReal a = near + depth * (RwReal)t, b = a + depth;
        const RwReal height = 3.0f + 3.0f * (RwReal)t;
        const RwRGBA seat = t % 2 == 0 ? look.seats : kzRGBA((RwUInt8)(look.seats.red * 0.8f), (RwUInt8)(look.seats.green * 0.8f), (RwUInt8)(look.seats.blue * 0.8f));
        if (alongX) {
            solidBox(mesh, v3(from, 0.0f, std::min(a, b)), v3(to, height, std::max(a, b)), lookSolid, seat);
        } else {
            solidBox(mesh, v3(std::min(a, b), 0.0f, from), v3(std::max(a, b), height, to), lookSolid, seat);
        }
        // The crowd: a figure every few units along the tier, in coloured
        // shirts.
        for (RwReal s = from + 2.0f; s < to - 1.0f; s += 4.0f) {
            const RwUInt32 hash = (RwUInt32)(RwInt32)(s * 7.0f + 97.0f * (RwReal)t + 1000.0f) * 2654435761u;
            if ((hash >> 28) % 4u == 0) continue;
            const RwRGBA shirt = kzRGBA((RwUInt8)(60 + (hash >> 8) % 190u), (RwUInt8)(60 + (hash >> 16) % 190u), (RwUInt8)(60 + (hash >> 4) % 190u));
            const RwReal c = 0.5f * (a + b) + sign * 0.2f;
            if (alongX) {
                solidBox(mesh, v3(s - 0.8f, height, c - 0.6f), v3(s + 0.8f, height + 2.2f, c + 0.6f), lookSolid, shirt);
                solidBox(mesh, v3(s - 0.45f, height + 2.2f, c - 0.45f), v3(s + 0.45f, height + 3.1f, c + 0.45f), lookSolid, kzRGBA(225, 180, 140));
            } else {
                solidBox(mesh, v3(c - 0.6f, height, s - 0.8f), v3(c + 0.6f, height + 2.2f, s + 0.8f), lookSolid, shirt);
                solidBox(mesh, v3(c - 0.45f, height + 2.2f, s - 0.45f), v3(c + 0.45f, height + 3.1f, s + 0.45f), lookSolid, kzRGBA(225, 180, 140));
            }
        }
    }
}

void addSurroundings(KzMesh *mesh, const CourtLook &look) {
    // Stands behind the far baseline and along both sides.
    addStand(mesh, true, -62.0f, -84.0f, -50.0f, 50.0f, look);
    addStand(mesh, false, -40.0f, -60.0f, -56.0f, 40.0f, look);
    addStand(mesh, false, 40.0f, 60.0f, -56.0f, 40.0f, look);
    // Low fences (advertising boards) round the play area.
    const RwReal fenceX = 36.0f, fenceZ = 60.0f;
    solidBox(mesh, v3(-fenceX, 0.0f, -fenceZ - 0.5f), v3(fenceX, 2.5f, -fenceZ), lookSolid, look.fence);
    for (RwReal x : {-fenceX, fenceX}) {
        const RwReal inner = x < 0 ? x : x - 0.5f;
        solidBox(mesh, v3(inner, 0.0f, -fenceZ), v3(inner + 0.5f, 2.5f, fenceZ), lookSolid, look.fence);
    }
    // Floodlight masts at the corners, their lamps at the top.
    for (RwReal x : {-58.0f, 58.0f}) {
        for (RwReal z : {-75.0f, 55.0f}) {
            solidBox(mesh, v3(x - 0.8f, 0.0f, z - 0.8f), v3(x + 0.8f, 54.0f, z + 0.8f), lookSolid, kzRGBA(150, 150, 160));
            solidBox(mesh, v3(x - 4.0f, 54.0f, z - 1.5f), v3(x + 4.0f, 61.0f, z + 1.5f), lookSolid, kzRGBA(255, 250, 210));
        }
    }
    // The umpire's chair beside the net.
    const RwReal ux = -30.0f;
    const RwRGBA chair = kzRGBA(35, 85, 55);
    for (RwReal dx : {-1.2f, 1.2f}) {
        for (RwReal dz : {-1.2f, 1.2f}) solidBox(mesh, v3(ux + dx - 0.25f, 0.0f, dz - 0.25f), v3(ux + dx + 0.25f, 7.0f, dz + 0.25f), lookSolid, chair);
    }
    solidBox(mesh, v3(ux - 1.6f, 7.0f, -1.6f), v3(ux + 1.6f, 7.6f, 1.6f), lookSolid, chair);
    solidBox(mesh, v3(ux - 1.6f, 7.6f, -1.6f), v3(ux - 1.2f, 10.5f, 1.6f), lookSolid, chair);
    solidBox(mesh, v3(ux - 1.0f, 7.6f, -0.7f), v3(ux + 0.2f, 10.5f, 0.7f), lookSolid, kzRGBA(30, 30, 80));
    solidBox(mesh, v3(ux - 0.9f, 10.5f, -0.5f), v3(ux + 0.1f, 11.6f, 0.5f), lookSolid, kzRGBA(225, 180, 140));
}

const KzMaterialDesc worldLooks[lookCount] = {
    {nullptr, {255, 255, 255, 255}},
    {nullptr, {255, 255, 255, 255}},
    {nullptr, {255, 255, 255, 200}},
    {nullptr, {255, 255, 255, 255}},
};

RpWorld *buildWorld(const KzMesh &mesh) {
    std::vector<RpMaterial *> materials;
    if (!kzMaterialsCreate(worldLooks, lookCount, &materials)) return nullptr;
    RpWorld *world = kzWorldBuild(&mesh, materials, rpWORLDTRISTRIP | rpWORLDNORMALS | rpWORLDPRELIT, &kzDefaultSectorLimits);
    kzMaterialsDestroy(&materials);
    if (world == nullptr) return nullptr;
    // The colours are in the prelight: the match's bright ambient light
    // adds nothing to them, and the players' lights brighten the ground
    // about them a little.
    const RwSurfaceProperties surface = {0.0f, 0.0f, 0.3f};
    RpWorldSetSurfaceProperties(world, &surface);
    return world;
}

RwBool writeWorld(RpWorld *world, const RwChar *path) {
    if (world == nullptr) return FALSE;
    const RwBool written = kzWriteWorldFile(world, path);
    RpWorldDestroy(world);
    return written;
}

RwBool makeCourtWorld(const RwChar *, const RwChar *path, RwInt32 court) {
    return writeWorld(kzGameCourtWorldCreate(court), path);
}

RwBool makeBlankWorld(const RwChar *, const RwChar *path, RwInt32) { return writeWorld(kzBlankWorldCreate(), path); }

// ---- Set pieces ----------------------------------------------------------------

using ModelBuilder = RpClump *(*)(RwInt32 court, RwInt32 frame);

template <ModelBuilder build>
RwBool makeModel(const RwChar *folder, const RwChar *path, RwInt32 variant) {
    if (!kzUseGameTextures(folder)) return FALSE;
    return kzWriteNewClumpFile(build(variant / 100, variant % 100), path);
}

// A clump of the pieces over the looks, each piece an atomic on a frame of
// its own at the middle of its box: the bounds of each atomic hug its
// piece, so the camera may pass between and above the pieces of a set
// piece that spans the court without standing inside its bounds.
RpClump *piecesClump(std::vector<KzMesh> *pieces, const std::vector<KzMaterialDesc> &looks) {
    std::vector<KzModelPart> parts(1);
    parts[0] = KzModelPart{-1, v3(0, 0, 0), {}, {}};
    for (KzMesh &mesh : *pieces) {
        const RwBBox box = kzMeshBBox(&mesh);
        const RwV3d middle = v3(0.5f * (box.inf.x + box.sup.x), 0.5f * (box.inf.y + box.sup.y), 0.5f * (box.inf.z + box.sup.z));
        for (KzVertex &vertex : mesh.vertices) RwV3dSub(&vertex.position, &vertex.position, &middle);
        parts.push_back(KzModelPart{0, middle, std::move(mesh), {}});
    }
    return kzModelPartsClump(&parts, looks);
}

// The net's shadow on the court, at rest (frame 1) and bent towards either
// end (2 and 3): the game lays it flat (turned -90 about X), so it is
// drawn in the x-y plane, in six pieces along the net.
RpClump *buildNet(RwInt32, RwInt32 frame) {
    KzModel model;
    const RwInt32 look = model.Look(kzRGBA(10, 10, 20, 110));
    const RwInt32 strips = 12, stripsPerPiece = 2;
    std::vector<KzMesh> pieces(strips / stripsPerPiece);
    const RwReal bend = frame == 1 ? 0.0f : frame == 2 ? 1.6f : -1.6f;
    for (RwInt32 i = 0; i < strips; ++i) {
        const RwReal x0 = -netHalfWidth + 2.0f * netHalfWidth * (RwReal)i / strips;
        const RwReal x1 = -netHalfWidth + 2.0f * netHalfWidth * (RwReal)(i + 1) / strips;
        auto sag = [bend](RwReal x) { return bend * (1.0f - (x / netHalfWidth) * (x / netHalfWidth)); };
        const RwV3d front[4] = {{x0, sag(x0) - 0.6f, 0.03f}, {x1, sag(x1) - 0.6f, 0.03f}, {x1, sag(x1) + 0.6f, 0.03f}, {x0, sag(x0) + 0.6f, 0.03f}};
        const RwV3d back[4] = {front[0], front[3], front[2], front[1]};
        KzMesh *piece = &pieces[(size_t)(i / stripsPerPiece)];
        kzMeshAddQuad(piece, front, look, 1.0f, white);
        kzMeshAddQuad(piece, back, look, 1.0f, white);
    }
    return piecesClump(&pieces, model.looks);
}

// The court object: a scoreboard beside the court whose arrow points at
// the player who leads on energy (frames 1-4 player 0, 5-7 level, 8-11
// player 1), its lamps blinking from frame to frame.
RpClump *buildScoreboard(RwInt32 court, RwInt32 frame) {
    KzModel model;
    const RwReal x = 36.0f + 4.0f, z = -20.0f;
    const RwInt32 post = model.Look(kzRGBA(60, 60, 70));
    const RwInt32 board = model.Look(court == 3 ? kzRGBA(30, 40, 90) : kzRGBA(20, 60, 35));
    const RwV3d postLow = v3(x - 0.5f, 0.0f, z - 0.5f), postHigh = v3(x + 0.5f, 10.0f, z + 0.5f);
    kzMeshAddBox(&model.mesh, &postLow, &postHigh, post, white);
    const RwV3d boardLow = v3(x - 0.6f, 10.0f, z - 7.0f), boardHigh = v3(x + 0.6f, 18.0f, z + 7.0f);
    kzMeshAddBox(&model.mesh, &boardLow, &boardHigh, board, white);
    const RwInt32 leader = frame <= 4 ? 0 : frame <= 7 ? -1 : 1;
    // Each player's lamp, lit when that player leads or on a level board.
    for (RwInt32 p = 0; p < 2; ++p) {
        const bool on = leader == p || (leader < 0 && frame % 2 == 1);
        const RwRGBA colour = on ? kzPlayerColour[p] : kzRGBA(50, 50, 50);
        const RwReal lampZ = z + (p == 0 ? -4.0f : 4.0f);
        kzMeshAddSphere(&model.mesh, v3(x - 0.8f, 14.0f, lampZ), v3(0.5f, 1.8f, 1.8f), model.Look(colour), white, 10, 6);
    }
    // The arrow between the lamps, pointing at the leader (level: upright).
    const RwInt32 arrow = model.Look(kzRGBA(255, 220, 40));
    const RwReal wobble = 0.4f * (RwReal)(frame % 2);
    if (leader < 0) {
        kzMeshAddTube(&model.mesh, v3(x - 0.8f, 11.5f + wobble, z), v3(x - 0.8f, 16.5f + wobble, z), 0.8f, 0.0f, arrow, white, 6);
    } else {
        const RwReal dir = leader == 0 ? -1.0f : 1.0f;
        kzMeshAddTube(&model.mesh, v3(x - 0.8f, 14.0f, z - dir * (1.5f + wobble)), v3(x - 0.8f, 14.0f, z + dir * (2.5f - wobble)), 1.0f, 0.0f, arrow, white, 6);
    }
    return kzModelClump(&model);
}

// The bonus character: a sailor by the side of the court who walks out and
// throws (sequence 0) and goes back (sequence 1).
RpClump *buildBonusCharacter(RwInt32 court, RwInt32) {
    KzModel looks;
    std::vector<KzModelPart> parts(3);
    const RwV3d home = v3(-34.0f, 0.0f, 12.0f);
    parts[0] = KzModelPart{-1, v3(0, 0, 0), {}, {}};
    KzModelPart &body = parts[1];
    body.parent = 0;
    body.position = home;
    const RwRGBA coat = court == 2 ? kzRGBA(240, 240, 240) : kzRGBA(30, 50, 140);
    kzMeshAddTube(&body.mesh, v3(-0.6f, 0.0f, 0), v3(-0.6f, 3.0f, 0), 0.5f, 0.5f, looks.Look(kzRGBA(240, 240, 240)), white, 8);
    kzMeshAddTube(&body.mesh, v3(0.6f, 0.0f, 0), v3(0.6f, 3.0f, 0), 0.5f, 0.5f, looks.Look(kzRGBA(240, 240, 240)), white, 8);
    kzMeshAddTube(&body.mesh, v3(0, 2.8f, 0), v3(0, 6.0f, 0), 1.5f, 1.3f, looks.Look(coat), white, 10);
    kzMeshAddSphere(&body.mesh, v3(0, 7.0f, 0), v3(1.0f, 1.1f, 1.0f), looks.Look(kzRGBA(235, 190, 150)), white);
    kzMeshAddTube(&body.mesh, v3(0, 7.7f, 0), v3(0, 8.4f, 0), 1.2f, 1.0f, looks.Look(kzRGBA(250, 250, 250)), white, 10);
    // Out onto the court and back: the body walks in; the arm throws.
    const RwV3d out = v3(home.x + 14.0f, 0.0f, home.z - 6.0f);
    body.sequences.push_back(kzMoveSequence("comeout", {home, v3(home.x + 7.0f, 0.6f, home.z - 3.0f), out, out, out}, 0.5f));
    body.sequences.push_back(kzMoveSequence("goback", {out, v3(home.x + 7.0f, 0.6f, home.z - 3.0f), home}, 0.5f));
    KzModelPart &arm = parts[2];
    arm.parent = 1;
    arm.position = v3(1.6f, 5.6f, 0.0f);
    kzMeshAddTube(&arm.mesh, v3(0, 0, 0), v3(0, -2.6f, 0), 0.4f, 0.35f, looks.Look(coat), white, 6);
    kzMeshAddSphere(&arm.mesh, v3(0, -2.9f, 0), v3(0.5f, 0.5f, 0.5f), looks.Look(kzRGBA(235, 190, 150)), white, 6, 4);
    const RwV3d xAxis = v3(1, 0, 0);
    arm.sequences.push_back(kzTurnSequence("comeout", xAxis, {0.0f, 0.0f, 0.0f, -160.0f, 20.0f}, 0.5f));
    arm.sequences.push_back(kzTurnSequence("goback", xAxis, {0.0f, 0.0f, 0.0f}, 0.5f));
    return kzModelPartsClump(&parts, looks.looks);
}

// The cannons: two on towers beside the court, muzzles at (-28, 12, 0) and
// (28, 12, 0) (the game stands them at (0, 1, 0), so the muzzles meet the
// court file's points 1 higher), aimed across the court and recoiling as
// they fire in frames 2 to 11. Each cannon is a piece of its own.
RpClump *buildCannons(RwInt32 court, RwInt32 frame) {
    KzModel model;
    std::vector<KzMesh> pieces;
    const RwInt32 tower = model.Look(court == 3 ? kzRGBA(200, 210, 230) : kzRGBA(120, 95, 70));
    const RwInt32 iron = model.Look(kzRGBA(45, 45, 55));
    const RwInt32 fire = model.Look(kzRGBA(255, 170, 40, 220));
    static const RwReal recoil[12] = {0.0f, 0.3f, 0.6f, 0.9f, 2.0f, 1.8f, 1.4f, 1.0f, 0.7f, 0.4f, 0.2f, 0.0f};
    const RwReal back = recoil[(frame - 1) % 12];
    for (RwReal side : {-1.0f, 1.0f}) {
        const RwReal mx = 28.0f * side;
        const RwReal inward = -side;
        KzMesh *piece = &pieces.emplace_back();
        const RwV3d towerLow = v3(mx - inward * 5.0f - 2.0f, -1.0f, -2.0f), towerHigh = v3(mx - inward * 5.0f + 2.0f, 9.5f, 2.0f);
        kzMeshAddBox(piece, &towerLow, &towerHigh, tower, white);
        const RwReal muzzleX = mx - inward * back;
        kzMeshAddTube(piece, v3(muzzleX - inward * 5.0f, 11.0f, 0.0f), v3(muzzleX, 12.0f, 0.0f), 1.3f, 0.9f, iron, white, 10);
        kzMeshAddSphere(piece, v3(mx - inward * 5.0f, 10.4f, 1.8f), v3(1.3f, 1.3f, 0.4f), iron, white, 8, 4);
        kzMeshAddSphere(piece, v3(mx - inward * 5.0f, 10.4f, -1.8f), v3(1.3f, 1.3f, 0.4f), iron, white, 8, 4);
        if (frame == 5 || frame == 6) kzMeshAddSphere(piece, v3(mx + inward * 1.5f, 12.0f, 0.0f), v3(2.0f, 1.6f, 1.6f), fire, white, 8, 6);
    }
    return piecesClump(&pieces, model.looks);
}

std::string numbered(const char *format, RwInt32 a, RwInt32 b = 0) {
    char name[64];
    std::snprintf(name, sizeof name, format, (int)a, (int)b);
    return name;
}

}  // namespace

RpWorld *kzGameCourtWorldCreate(RwInt32 court) {
    if (court < 1 || court > 3) return nullptr;
    const CourtLook &look = courtLooks[court - 1];
    KzMesh mesh;
    addGround(&mesh, look);
    addLines(&mesh);
    addNet(&mesh);
    addSurroundings(&mesh, look);
    return buildWorld(mesh);
}

RpWorld *kzBlankWorldCreate(void) {
    // Four thin pillars far off at the corners and a floor well below the
    // view: a box that holds every front-end placement and the camera.
    KzMesh mesh;
    const RwRGBA dark = kzRGBA(20, 30, 60);
    groundRect(&mesh, -100.0f, -100.0f, 100.0f, 100.0f, -70.0f, lookGround, dark);
    for (RwReal x : {-100.0f, 99.0f}) {
        for (RwReal z : {-100.0f, 99.0f}) solidBox(&mesh, v3(x, -70.0f, z), v3(x + 1.0f, 70.0f, z + 1.0f), lookSolid, dark);
    }
    return buildWorld(mesh);
}

void kzAddCourtRows(std::vector<KzGameItem> *rows) {
    rows->push_back(KzGameItem{"models/blank.bsp", makeBlankWorld, 0});
    for (RwInt32 court = 1; court <= 3; ++court) {
        for (RwInt32 n = 1; n <= 3; ++n) rows->push_back(KzGameItem{numbered("models/C%02dNET%02d.dff", court, n), makeModel<buildNet>, court * 100 + n});
        for (RwInt32 n = 1; n <= 11; ++n) rows->push_back(KzGameItem{numbered("models/C%02d_CD%02d.dff", court, n), makeModel<buildScoreboard>, court * 100 + n});
        rows->push_back(KzGameItem{numbered("models/C%02dBNS01.dff", court), makeModel<buildBonusCharacter>, court * 100 + 1});
        for (RwInt32 n = 1; n <= 12; ++n) rows->push_back(KzGameItem{numbered("models/C%02dcnn%02d.DFF", court, n), makeModel<buildCannons>, court * 100 + n});
        rows->push_back(KzGameItem{numbered("models/C%02dCourt.bsp", court), makeCourtWorld, court});
    }
}
