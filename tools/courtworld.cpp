// The tennis court world and its textures. Court measures are those of a
// doubles court, in metres; the court lies on y = 0, its length along z.
#include <algorithm>
#include <cmath>
#include <string>

#include "contentrows.h"

namespace {

enum CourtMaterial { courtSurface, courtSurround, courtLines, courtPosts, courtNet, courtMaterialCount };

const KzMaterialDesc courtMaterials[courtMaterialCount] = {
    {"court", {255, 255, 255, 255}},
    {"surround", {255, 255, 255, 255}},
    {nullptr, {245, 245, 240, 255}},
    {nullptr, {70, 72, 80, 255}},
    {nullptr, {28, 28, 32, 255}},
};

const RwReal doublesHalfWidth = 5.485f;
const RwReal singlesHalfWidth = 4.115f;
const RwReal halfLength = 11.885f;
const RwReal serviceLine = 6.40f;
const RwReal centreMark = 0.10f;
const RwReal lineHalfWidth = 0.025f;
const RwReal lineHeight = 0.01f;  // above the surface, so that lines are not drawn into it
const RwReal surroundHalfWidth = 9.0f;
const RwReal surroundHalfLength = 18.0f;
const RwReal postX = 6.40f;
const RwReal postHalfSize = 0.05f;
const RwReal postHeight = 1.07f;
const RwReal netCentreHeight = 0.914f;

// Ground cells and line and net pieces are no longer than this, so that
// the partitioner has small triangles to share out.
const RwReal longestPiece = 1.5f;
// Texture repeats per metre of ground.
const RwReal groundUVScale = 0.25f;

const RwRGBA fullLight = {255, 255, 255, 255};

// A painted line, by the centre of its two ends.
struct CourtLine {
    RwReal x0, z0, x1, z1;
};

const CourtLine paintedLines[] = {
    {-doublesHalfWidth, -halfLength, doublesHalfWidth, -halfLength},  // baselines
    {-doublesHalfWidth, halfLength, doublesHalfWidth, halfLength},
    {-doublesHalfWidth, -halfLength, -doublesHalfWidth, halfLength},  // doubles sidelines
    {doublesHalfWidth, -halfLength, doublesHalfWidth, halfLength},
    {-singlesHalfWidth, -halfLength, -singlesHalfWidth, halfLength},  // singles sidelines
    {singlesHalfWidth, -halfLength, singlesHalfWidth, halfLength},
    {-singlesHalfWidth, -serviceLine, singlesHalfWidth, -serviceLine},  // service lines
    {-singlesHalfWidth, serviceLine, singlesHalfWidth, serviceLine},
    {0.0f, -serviceLine, 0.0f, serviceLine},                        // centre service line
    {0.0f, -halfLength, 0.0f, -halfLength + centreMark},            // centre marks
    {0.0f, halfLength - centreMark, 0.0f, halfLength},
};

// Breakpoints that run through every one of `marks`, no two further
// apart than longestPiece.
std::vector<RwReal> breakpoints(const std::vector<RwReal> &marks) {
    std::vector<RwReal> points;
    for (size_t i = 0; i + 1 < marks.size(); ++i) {
        const RwInt32 pieces = (RwInt32)std::ceil((marks[i + 1] - marks[i]) / longestPiece);
        for (RwInt32 p = 0; p < pieces; ++p) {
            points.push_back(marks[i] + (marks[i + 1] - marks[i]) * (RwReal)p / (RwReal)pieces);
        }
    }
    points.push_back(marks.back());
    return points;
}

// An upward-facing rectangle from (x0, z0) to (x1, z1) at height y.
void addGroundRect(KzMesh *mesh, RwReal x0, RwReal z0, RwReal x1, RwReal z1, RwReal y,
                   RwInt32 material) {
    const RwV3d corners[4] = {{x0, y, z0}, {x0, y, z1}, {x1, y, z1}, {x1, y, z0}};
    kzMeshAddQuad(mesh, corners, material, groundUVScale, fullLight);
}

void addGround(KzMesh *mesh) {
    const std::vector<RwReal> xs = breakpoints(
        {-surroundHalfWidth, -doublesHalfWidth, doublesHalfWidth, surroundHalfWidth});
    const std::vector<RwReal> zs =
        breakpoints({-surroundHalfLength, -halfLength, halfLength, surroundHalfLength});
    for (size_t i = 0; i + 1 < xs.size(); ++i) {
        for (size_t j = 0; j + 1 < zs.size(); ++j) {
            const RwReal cx = 0.5f * (xs[i] + xs[i + 1]), cz = 0.5f * (zs[j] + zs[j + 1]);
            const bool inCourt = std::fabs(cx) < doublesHalfWidth && std::fabs(cz) < halfLength;
            addGroundRect(mesh, xs[i], zs[j], xs[i + 1], zs[j + 1], 0.0f,
                          inCourt ? courtSurface : courtSurround);
        }
    }
}

void addLines(KzMesh *mesh) {
    for (const CourtLine &line : paintedLines) {
        const std::vector<RwReal> along = line.x0 == line.x1 ? breakpoints({line.z0, line.z1})
                                                             : breakpoints({line.x0, line.x1});
        for (size_t i = 0; i + 1 < along.size(); ++i) {
            if (line.x0 == line.x1) {
                addGroundRect(mesh, line.x0 - lineHalfWidth, along[i], line.x0 + lineHalfWidth,
                              along[i + 1], lineHeight, courtLines);
            } else {
                addGroundRect(mesh, along[i], line.z0 - lineHalfWidth, along[i + 1],
                              line.z0 + lineHalfWidth, lineHeight, courtLines);
            }
        }
    }
}

// The net's top sags from the posts to the centre strap.
RwReal netTop(RwReal x) {
    return netCentreHeight + (postHeight - netCentreHeight) * std::fabs(x) / postX;
}

void addNet(KzMesh *mesh) {
    const std::vector<RwReal> xs = breakpoints({-postX, 0.0f, postX});
    for (size_t i = 0; i + 1 < xs.size(); ++i) {
        const RwReal x0 = xs[i], x1 = xs[i + 1];
        // Both faces: the net is seen from either end of the court.
        const RwV3d front[4] = {{x0, 0.0f, 0.0f}, {x1, 0.0f, 0.0f}, {x1, netTop(x1), 0.0f},
                                {x0, netTop(x0), 0.0f}};
        const RwV3d back[4] = {front[0], front[3], front[2], front[1]};
        kzMeshAddQuad(mesh, front, courtNet, 1.0f, fullLight);
        kzMeshAddQuad(mesh, back, courtNet, 1.0f, fullLight);
    }
    for (RwReal x : {-postX, postX}) {
        const RwV3d lower = {x - postHalfSize, 0.0f, -postHalfSize};
        const RwV3d upper = {x + postHalfSize, postHeight, postHalfSize};
        kzMeshAddBox(mesh, &lower, &upper, courtPosts, fullLight);
    }
}

// A little grain in a surface colour, the same on every run: at most 4
// either way, so that the surface stays within a screenshot check's
// tolerance of its base colour also where the device keeps the texture in
// 16 bits a pixel (which may take 7 more off a channel).
RwRGBA grainy(RwInt32 x, RwInt32 y, RwRGBA base) {
    const RwUInt32 hash = ((RwUInt32)x * 73856093u) ^ ((RwUInt32)y * 19349663u);
    const RwInt32 shade = (RwInt32)((hash >> 7) % 9u) - 4;
    auto channel = [shade](RwUInt8 c) { return (RwUInt8)std::clamp((RwInt32)c + shade, 0, 255); };
    return RwRGBA{channel(base.red), channel(base.green), channel(base.blue), 255};
}

RwRGBA courtPixel(RwInt32 x, RwInt32 y, void *) { return grainy(x, y, RwRGBA{48, 92, 150, 255}); }
RwRGBA surroundPixel(RwInt32 x, RwInt32 y, void *) { return grainy(x, y, RwRGBA{50, 120, 70, 255}); }

const RwInt32 textureSize = 64;

}  // namespace

RwBool kzMakeCourtImage(const RwChar *, const RwChar *path) {
    return kzWriteImageFile(path, textureSize, textureSize, courtPixel, nullptr);
}

RwBool kzMakeSurroundImage(const RwChar *, const RwChar *path) {
    return kzWriteImageFile(path, textureSize, textureSize, surroundPixel, nullptr);
}

RpWorld *kzCourtWorldCreate(const RwChar *folder) {
    const std::string imagePath = std::string(folder) + "/";
    if (RwImageSetPath(imagePath.c_str()) == nullptr) return nullptr;
    std::vector<RpMaterial *> materials;
    if (!kzMaterialsCreate(courtMaterials, courtMaterialCount, &materials)) return nullptr;
    KzMesh mesh;
    addGround(&mesh);
    addLines(&mesh);
    addNet(&mesh);
    RpWorld *world = kzWorldBuild(
        &mesh, materials, rpWORLDTRISTRIP | rpWORLDTEXTURED | rpWORLDNORMALS | rpWORLDPRELIT,
        &kzDefaultSectorLimits);
    kzMaterialsDestroy(&materials);
    if (world == nullptr) return nullptr;
    const RwSurfaceProperties surface = {1.0f, 1.0f, 1.0f};
    RpWorldSetSurfaceProperties(world, &surface);
    return world;
}

RwBool kzMakeCourtWorld(const RwChar *folder, const RwChar *path) {
    RpWorld *world = kzCourtWorldCreate(folder);
    if (world == nullptr) return FALSE;
    const RwBool written = kzWriteWorldFile(world, path);
    RpWorldDestroy(world);
    return written;
}
