// The viewer's scene and its probes.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <cstdio>
#include <string>

#include "kzview.h"
#include "rpanim.h"
#include "rpbone.h"
#include "rpworldstream.h"
#include "rtpng.h"

namespace {

// Where things stand, in court coordinates (metres; the court centred on
// the origin, its length along z, its surface at y = 0).
const RwV3d playerAt = {-1.5f, 0.0f, -8.0f};
const RwV3d cameraAt = {0.0f, 6.0f, -17.5f};   // above and behind the near baseline
// Only the difference between this point and cameraAt is used, so the world's origin cancels out
// of the gaze. It comes to (0, -6, 11.5), which unit() scales to length 1.
const RwV3d lookAt = {0.0f, 0.0f, -6.0f};
// Not quite unit length (about 1.001), so both users pass it through unit() first.
const RwV3d sunDirection = {0.3f, -0.7f, 0.65f};  // the way the light shines
// Keep the three channels equal here and in sunColour: litColour reads only the red one and
// applies it to red, green and blue alike.
const RwRGBAReal ambientColour = {0.35f, 0.35f, 0.35f, 1.0f};
const RwRGBAReal sunColour = {0.9f, 0.9f, 0.9f, 1.0f};
const RwRGBA background = {90, 110, 140, 255};

// The probes, in court coordinates; the shirt's in the player's own.
const RwV3d courtProbe = {2.5f, 0.0f, -3.0f};
const RwV3d surroundProbe = {-7.0f, 0.0f, -3.0f};
const RwV3d lineProbe = {4.115f, 0.01f, -9.0f};  // on a singles sideline
const RwV3d shirtProbe = {0.0f, 1.25f, 0.13f};     // the shirt's front
const RwV3d shirtNormal = {0.0f, 0.0f, 1.0f};

RwV3d add(const RwV3d &a, const RwV3d &b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

// Takes its argument by value, so the constants handed to it stay as they are while the copy is
// normalised in place.
RwV3d unit(RwV3d v) {
    _rwV3dNormalize(&v, &v);
    return v;
}

// A frame at `position` whose "at" is `at` (unit) with the world's up
// kept as near as can be.
void placeFrame(RwFrame *frame, const RwV3d &position, const RwV3d &at) {
    RwMatrix *m = RwFrameGetMatrix(frame);
    RwV3d up = {0.0f, 1.0f, 0.0f};
    // Within about 8 degrees of vertical the world's up is nearly parallel to `at` and their cross
    // product shrinks towards zero, so z stands in as the up hint.
    if (std::fabs(at.y) > 0.99f) up = {0.0f, 0.0f, 1.0f};
    // The order of the operands sets the handedness: for at = (0, 0, 1), up x at gives right = (1,
    // 0, 0), and at x right then gives back up = (0, 1, 0). Swapping either pair mirrors the
    // frame.
    RwV3dCrossProduct(&m->right, &up, &at);
    _rwV3dNormalize(&m->right, &m->right);
    // Needs no normalising, since `at` and right are already unit length and perpendicular.
    RwV3dCrossProduct(&m->up, &at, &m->right);
    m->at = at;
    m->pos = position;
    // The axes were written straight into the matrix, so its flags must be refreshed, and the
    // frame marked as changed, before the next sync can carry the new placement to the attached
    // object.
    RwMatrixUpdate(m);
    RwFrameUpdateObjects(frame);
}

// The scene's camera with its frame buffer and depth buffer, `viewWidth`
// wide in its view window, fog from 10 units before the far plane, at
// `position` looking along `gaze` (unit), placed in the scene's world.
// Answers false when a part cannot be made; what was made stays in the
// scene for its destruction.
bool makeCamera(KzViewScene *scene, RwInt32 width, RwInt32 height, RwReal viewWidth, RwReal nearPlane,
                RwReal farPlane, const RwV3d &position, const RwV3d &gaze) {
    // All four objects are made before any is checked. Three are held by the scene, so
    // kzViewSceneDestroy frees them after a failure; the frame is still a local and has to be
    // destroyed here.
    scene->frameBuffer = RwRasterCreate(width, height, 0, rwRASTERTYPECAMERA);
    scene->zBuffer = RwRasterCreate(width, height, 0, rwRASTERTYPEZBUFFER);
    scene->camera = RwCameraCreate();
    RwFrame *eye = RwFrameCreate();
    if (scene->frameBuffer == nullptr || scene->zBuffer == nullptr || scene->camera == nullptr || eye == nullptr) {
        if (eye != nullptr) RwFrameDestroy(eye);
        return false;
    }
    // From here on the frame is reached through the camera, and kzViewSceneDestroy fetches it from
    // there to free it.
    RwCameraSetFrame(scene->camera, eye);
    RwCameraSetRaster(scene->camera, scene->frameBuffer);
    RwCameraSetZRaster(scene->camera, scene->zBuffer);
    // The window's height follows the picture's shape so that pixels stay square: 0.6 wide at 640
    // x 480 gives 0.6 * 480 / 640 = 0.45. The width must not be zero.
    const RwV2d window = {viewWidth, viewWidth * (RwReal)height / (RwReal)width};
    RwCameraSetViewWindow(scene->camera, &window);
    RwCameraSetNearClipPlane(scene->camera, nearPlane);
    RwCameraSetFarClipPlane(scene->camera, farPlane);
    RwCameraSetFogDistance(scene->camera, farPlane - 10.0f);
    placeFrame(eye, position, gaze);
    RpWorldAddCamera(scene->world, scene->camera);
    return true;
}

// Opens the file, skips to the first chunk of the wanted type and hands the stream to `read`. The
// result is null when the file does not open, holds no such chunk or `read` fails; the stream is
// closed in each case where it opened. The caller owns the object.
template <typename T, typename Read>
T *readFile(const std::string &path, RwUInt32 chunk, Read read) {
    RwStream *stream = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMREAD, path.c_str());
    if (stream == nullptr) return nullptr;
    T *object = nullptr;
    if (RwStreamFindChunk(stream, chunk, nullptr, nullptr)) object = read(stream);
    RwStreamClose(stream, nullptr);
    return object;
}

// The mean colour of an image file on the image path: a texture's base
// colour, which its grain scatters around.
bool meanColour(const RwChar *fileName, RwRGBA *mean) {
    // The name is resolved against the image path, so RwImageSetPath must have been called before.
    RwImage *image = RwImageRead(fileName);
    if (image == nullptr) return false;
    double sum[3] = {0, 0, 0};
    const RwInt32 w = image->width, h = image->height;
    for (RwInt32 y = 0; y < h; y++) {
        // Rows are stepped by the stride, not by the width, because a row may be padded.
        const RwUInt8 *row = image->cpPixels + (size_t)y * image->stride;
        for (RwInt32 x = 0; x < w; x++) {
            RwRGBA c;
            // A 32-bit image holds its colours in the pixels, four bytes each; any other depth is
            // read as one palette index per byte.
            if (image->depth == 32) {
                c = {row[4 * x], row[4 * x + 1], row[4 * x + 2], row[4 * x + 3]};
            } else {
                c = image->palette[row[x]];
            }
            sum[0] += c.red;
            sum[1] += c.green;
            sum[2] += c.blue;
        }
    }
    // Adding 0.5 before the floor rounds the mean to the nearest value: pixels of 100 and 101
    // average 100.5 and give 101. The summed alpha is not needed, as the result is always opaque.
    const double n = (double)w * (double)h;
    *mean = {(RwUInt8)std::floor(sum[0] / n + 0.5), (RwUInt8)std::floor(sum[1] / n + 0.5),
             (RwUInt8)std::floor(sum[2] / n + 0.5), 255};
    RwImageDestroy(image);
    return true;
}

// A colour component on the 0..255 scale as the pipelines pack it.
RwUInt8 packed(RwReal value) {
    // Rounds down, unlike meanColour, and then clamps: 249.7 gives 249, -0.5 gives 0 and 300 gives
    // 255.
    const RwReal f = std::floor(value);
    return (RwUInt8)(f < 0.0f ? 0 : (f > 255.0f ? 255 : (RwInt32)f));
}

// The colour a lit vertex gets: prelight, plus the ambient and the
// directional light (grey lights) on a face of world normal `normal`,
// clamped when a light was applied, modulated by the material colour.
RwRGBA litColour(const RwRGBA &prelight, const RwRGBA &material, const RwSurfaceProperties &surface,
                 const RwV3d &normal, bool lit) {
    RwReal c[3] = {(RwReal)prelight.red, (RwReal)prelight.green, (RwReal)prelight.blue};
    if (lit) {
        const RwV3d l = unit(sunDirection);
        const RwReal ambient = surface.ambient * 255.0f * ambientColour.red;
        // The sign is turned because sunDirection points the way the light travels, so a face
        // towards the sun has a negative dot product. For an upward normal and a diffuse of 1, d
        // is 0.699 * 255, about 178.3.
        const RwReal d = -(normal.x * l.x + normal.y * l.y + normal.z * l.z) * surface.diffuse * 255.0f;
        for (RwReal &channel : c) {
            // Worked through from a black prelight with both surface factors 1 and an upward
            // normal: 0.35 * 255 = 89.25 of ambient plus 178.3 * 0.9 = 160.4 of sun make 249.7.
            // Faces turned away from the sun have d at or below zero and get the ambient part
            // alone.
            channel += ambient;
            if (d > 0.0f) channel += d * sunColour.red;
            channel = channel < 0.0f ? 0.0f : (channel > 255.0f ? 255.0f : channel);
        }
    }
    // The two paths differ in alpha: an opaque white material keeps the prelight's, any other
    // gives its own. The colour is scaled after the clamp, so 249.7 under a material value of 128
    // becomes 125.3 and packs to 125.
    const bool white = material.red == 255 && material.green == 255 && material.blue == 255 &&
                       material.alpha == 255;
    if (white) return {packed(c[0]), packed(c[1]), packed(c[2]), prelight.alpha};
    return {packed(c[0] * (material.red / 255.0f)), packed(c[1] * (material.green / 255.0f)),
            packed(c[2] * (material.blue / 255.0f)), material.alpha};
}

// The first coloured material of `world` without a texture: the lines'
// (the ground's materials are white).
const RpMaterial *firstPlainMaterial(RpWorld *world) {
    for (RwInt32 i = 0; i < RpWorldGetNumMaterials(world); i++) {
        const RpMaterial *material = RpWorldGetMaterial(world, i);
        const RwRGBA &c = material->color;
        // Alpha counts too, so a white that is not fully opaque is taken as coloured.
        const bool white = c.red == 255 && c.green == 255 && c.blue == 255 && c.alpha == 255;
        if (material->texture == nullptr && !white) return material;
    }
    return nullptr;
}

// A callback for RpClumpForAllAtomics. Returning null ends the walk after the first atomic. On a
// clump without atomics it does not run at all, so callers set their pointer to null beforehand.
RpAtomic *firstAtomic(RpAtomic *atomic, void *data) {
    *static_cast<RpAtomic **>(data) = atomic;
    return nullptr;
}

// The colour of the player's shirt: the material of the triangle nearest
// the shirt's centre in the player's geometry (the shirt is its only
// blue).
const RpMaterial *shirtMaterial(RpGeometry *geometry) {
    // The choice rests on the material list alone: the largest blue minus red wins, and the
    // earlier entry wins a tie. A colour of (30, 60, 200) scores 170, while any grey scores 0.
    const RpMaterial *best = nullptr;
    for (RwInt32 i = 0; i < geometry->matList.numMaterials; i++) {
        const RpMaterial *m = geometry->matList.materials[i];
        if (best == nullptr || m->color.blue - m->color.red > best->color.blue - best->color.red) best = m;
    }
    return best;
}

void projectProbe(const RwCamera *camera, RwInt32 width, RwInt32 height, KzViewProbe *probe) {
    RwV3d c;
    // Uses the camera's view matrix as it stands, so the frames have to be synced after the camera
    // is placed and before this runs.
    RwV3dTransformPoints(&c, &probe->world, 1, &camera->viewMatrix);
    // Dividing by depth gives 0 to 1 across the picture, which the size turns into pixels: 0.5 at
    // a width of 640 is x = 320. The point must lie in front of the camera, or the division means
    // nothing.
    probe->x = c.x / c.z * (RwReal)width;
    probe->y = c.y / c.z * (RwReal)height;
}

}  // namespace

RwBool kzViewRegisterImageFormats(void) {
    // PNG gets no writer, so it can only be read. If BMP fails to register, PNG is not tried.
    return RwImageRegisterImageFormat("bmp", RwImageReadBMP, RwImageWriteBMP) &&
           RwImageRegisterImageFormat("png", RwImageReadPNG, nullptr);
}

KzViewScene *kzViewSceneCreate(const RwChar *folder, RwBool lit, RwInt32 width, RwInt32 height,
                               std::string *error) {
    const std::string base = std::string(folder) + "/";
    // The one way out on failure: it reports the reason if the caller gave a string, frees
    // whatever the scene holds so far and returns null. Anything made must therefore be stored in
    // the scene, or freed by hand, before this is called.
    auto fail = [error](KzViewScene *scene, const char *what) -> KzViewScene * {
        if (error != nullptr) *error = what;
        kzViewSceneDestroy(scene);
        return nullptr;
    };
    // The braces set each pointer to null, which is how kzViewSceneDestroy tells what was made.
    KzViewScene *scene = new KzViewScene{};
    // Has to come before the world and the player are read, because their textures are looked up
    // on this path while the streams load.
    if (RwImageSetPath(base.c_str()) == nullptr) return fail(scene, "the image path cannot be set");
    scene->world = readFile<RpWorld>(base + "court.bsp", rwCHUNK_WORLD, RpWorldStreamRead);
    if (scene->world == nullptr) return fail(scene, "court.bsp does not read");
    scene->player = readFile<RpClump>(base + "player.dff", rwCHUNK_CLUMP, RpClumpStreamRead);
    if (scene->player == nullptr) return fail(scene, "player.dff does not read");
    // The world's data is stored shifted by this origin, so each court position gets it added
    // once: with an origin x of 10, the player's -1.5 would be stored as 8.5.
    const RwV3d origin = scene->world->worldOrigin;

    // The player on the court, turned to face the camera.
    RwFrame *playerFrame = RpClumpGetFrame(scene->player);
    const RwV3d yAxis = {0.0f, 1.0f, 0.0f};
    // Replaces whatever transform the file gave the frame. The turn must precede the translation;
    // the other way round it would swing the player about the court's centre to (1.5, 0, 8).
    RwFrameRotate(playerFrame, &yAxis, 180.0f, rwCOMBINEOPREPLACE);
    const RwV3d playerStored = add(playerAt, origin);
    RwFrameTranslate(playerFrame, &playerStored, rwCOMBINEOPAFTER);
    RpWorldAddClump(scene->world, scene->player);

    // The camera with its frame buffer and depth buffer.
    const RwV3d eyeAt = add(cameraAt, origin);
    const RwV3d gaze = unit({lookAt.x - cameraAt.x, lookAt.y - cameraAt.y, lookAt.z - cameraAt.z});
    if (!makeCamera(scene, width, height, 0.6f, 0.1f, 100.0f, eyeAt, gaze))
        return fail(scene, "the camera cannot be made");

    if (lit) {
        scene->ambient = RpLightCreate(rpLIGHTAMBIENT);
        scene->directional = RpLightCreate(rpLIGHTDIRECTIONAL);
        // Held only by this local until RpLightSetFrame, so the failure branch below destroys it
        // itself, while the lights are left to the scene's destruction.
        RwFrame *sun = RwFrameCreate();
        if (scene->ambient == nullptr || scene->directional == nullptr || sun == nullptr) {
            if (sun != nullptr) RwFrameDestroy(sun);
            return fail(scene, "the lights cannot be made");
        }
        RpLightSetColor(scene->ambient, &ambientColour);
        RpLightSetColor(scene->directional, &sunColour);
        RpLightSetFrame(scene->directional, sun);
        // A directional light uses only the frame's "at"; the position has no effect on it.
        placeFrame(sun, origin, unit(sunDirection));
        RpWorldAddLight(scene->world, scene->ambient);
        RpWorldAddLight(scene->world, scene->directional);
    }
    // The camera's view matrix and the player's placement for the probes.
    rwFrameSyncDirty();

    RwRGBA court, surround;
    // Reads the same folder's images again for their pixels, through the image path set at the
    // start.
    if (!meanColour("court.bmp", &court) || !meanColour("surround.bmp", &surround)) {
        return fail(scene, "the texture images do not read");
    }
    const RpMaterial *lines = firstPlainMaterial(scene->world);
    RpAtomic *atomic = nullptr;
    RpClumpForAllAtomics(scene->player, firstAtomic, &atomic);
    if (lines == nullptr || atomic == nullptr || atomic->geometry == nullptr) {
        return fail(scene, "the court or the player lacks what the probes look at");
    }
    const RpMaterial *shirt = shirtMaterial(atomic->geometry);
    const RwRGBA white = {255, 255, 255, 255};
    // The shirt starts from black, so its expected colour comes from the lights alone; without
    // lights it is black.
    const RwRGBA black = {0, 0, 0, 255};
    const RwSurfaceProperties &worldSurface = *RpWorldGetSurfaceProperties(scene->world);
    RwV3d shirtWorld, shirtWorldNormal;
    const RwMatrix *ltm = RwFrameGetLTM(playerFrame);
    // The half turn takes (0, 1.25, 0.13) to (0, 1.25, -0.13), and the translation then puts it at
    // (-1.5, 1.25, -8.13) on the court, plus the origin.
    RwV3dTransformPoints(&shirtWorld, &shirtProbe, 1, ltm);
    // Vectors are transformed without the translation, so the normal stays a direction. It becomes
    // (0, 0, -1), which faces both the camera and the sun.
    RwV3dTransformVectors(&shirtWorldNormal, &shirtNormal, 1, ltm);
    const RwV3d up = {0.0f, 1.0f, 0.0f};
    // The court is prelit white: lit or not, its vertices stay white and
    // the textures show as they are.
    const RwRGBA lineColour = litColour(white, lines->color, worldSurface, up, lit != FALSE);
    const RwRGBA shirtColour =
        litColour(black, shirt->color, atomic->geometry->surfaceProps, shirtWorldNormal, lit != FALSE);
    // The two zeros are the screen position, filled in by projectProbe below. The last value picks
    // the tolerance that kzViewProbeLines prints.
    scene->probes = {
        {"court", add(courtProbe, origin), 0, 0, court, TRUE},
        {"surround", add(surroundProbe, origin), 0, 0, surround, TRUE},
        {"line", add(lineProbe, origin), 0, 0, lineColour, FALSE},
        {"shirt", shirtWorld, 0, 0, shirtColour, FALSE},
    };
    for (KzViewProbe &probe : scene->probes) projectProbe(scene->camera, width, height, &probe);
    return scene;
}

namespace {

// Match scene placements, in the game's units (the court centred on the
// origin).
const RwV3d matchCamera = {0.0f, 60.0f, 85.0f};
const RwReal matchTilt = 35.0f;  // degrees down
const RwV3d nearPlayer = {-8.0f, 0.0f, 34.0f};
const RwV3d farPlayer = {7.0f, 0.0f, -34.0f};
const RwV3d ballAt = {10.0f, 6.0f, 6.0f};
const RwV3d surfaceProbe = {-4.0f, 0.0f, 12.0f};
const RwV3d matchLineProbe = {16.5f, 0.05f, 18.0f};  // on a singles side line
// The shirt's middle in the player's own space (its back and front).
const RwV3d shirtBack = {0.0f, 5.0f, -0.53f};
// Each player shows the camera a different side: the near one is turned by 180 degrees and seen
// from behind, the far one is not turned and seen from the front.
const RwV3d shirtFront = {0.0f, 5.0f, 0.53f};
const RwRGBAReal matchAmbient = {1.0f, 1.0f, 1.0f, 1.0f};

// Places the clump at `at` (game units) turned by `heading` about Y and
// `tilt` about X, then lifted into the world's stored coordinates.
void placeClump(RpClump *clump, const RwV3d &at, RwReal heading, RwReal tilt, const RwV3d &origin) {
    RwFrame *frame = RpClumpGetFrame(clump);
    const RwV3d xAxis = {1.0f, 0.0f, 0.0f}, yAxis = {0.0f, 1.0f, 0.0f};
    // The tilt replaces the file's own transform, the heading turns the tilted model and the
    // translation comes last. Each step builds on the one before, so the order cannot change
    // without moving or skewing the model.
    RwFrameRotate(frame, &xAxis, tilt, rwCOMBINEOPREPLACE);
    RwFrameRotate(frame, &yAxis, heading, rwCOMBINEOPAFTER);
    const RwV3d stored = add(at, origin);
    RwFrameTranslate(frame, &stored, rwCOMBINEOPAFTER);
}

// The prelit colour of the lowest world triangle under (x, z): the ground
// at that place.
bool groundColour(const RpSector *node, RwReal x, RwReal z, RwReal *lowest, RwRGBA *colour) {
    // A negative type marks a leaf, which is a world sector; anything else is a dividing plane
    // with two subtrees.
    if (node->type >= 0) {
        const RpPlaneSector *plane = (const RpPlaneSector *)node;
        // Both sides are searched, since the lowest triangle may lie in either, and the results
        // are kept in variables so that || cannot skip the second search. `lowest` is shared by
        // all the calls and only ever falls.
        const bool a = groundColour(plane->leftSubTree, x, z, lowest, colour);
        const bool b = groundColour(plane->rightSubTree, x, z, lowest, colour);
        return a || b;
    }
    const RpWorldSector *sector = (const RpWorldSector *)node;
    bool found = false;
    // A sector without prelight colours has nothing to report and is passed over whole.
    for (RwInt32 p = 0; p < sector->numPolygons && sector->preLitLum != nullptr; ++p) {
        const RwV3d &v0 = sector->vertices[sector->polygons[p].vertIndex[0]];
        const RwV3d &v1 = sector->vertices[sector->polygons[p].vertIndex[1]];
        const RwV3d &v2 = sector->vertices[sector->polygons[p].vertIndex[2]];
        // Tells on which side of the edge a-b the point lies, seen from above; heights play no
        // part.
        auto side = [x, z](const RwV3d &a, const RwV3d &b) { return (b.x - a.x) * (z - a.z) - (b.z - a.z) * (x - a.x); };
        const RwReal s0 = side(v0, v1), s1 = side(v1, v2), s2 = side(v2, v0);
        // Inside means that no two signs disagree, so either winding passes and so does a point on
        // an edge. For the triangle (0,0), (4,0), (0,4), the point (1,1) gives 4, 8 and 4 and is
        // kept; (5,5) gives 20, -24 and 20 and is not.
        if (!((s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0))) continue;
        // The mean of the corners stands for the height at the point, which is exact only for a
        // level triangle.
        const RwReal y = (v0.y + v1.y + v2.y) / 3.0f;
        // Of triangles at the same height the first one met wins. The colour is that of its first
        // corner, not a blend, so it suits triangles of one colour.
        if (y < *lowest) {
            *lowest = y;
            *colour = sector->preLitLum[sector->polygons[p].vertIndex[0]];
            found = true;
        }
    }
    // False says only that this sector had nothing lower than what was already found, which is why
    // the callers combine the answers with "or".
    return found;
}

// The colour of the triangle of the world nearest above the surface at the
// place (a painted line lies just above the ground).
bool paintColour(const RpSector *node, RwReal x, RwReal z, RwReal below, RwReal *best, RwRGBA *colour) {
    // Walks the tree as groundColour does, with the same test for a triangle over the point.
    if (node->type >= 0) {
        const RpPlaneSector *plane = (const RpPlaneSector *)node;
        const bool a = paintColour(plane->leftSubTree, x, z, below, best, colour);
        const bool b = paintColour(plane->rightSubTree, x, z, below, best, colour);
        return a || b;
    }
    const RpWorldSector *sector = (const RpWorldSector *)node;
    bool found = false;
    for (RwInt32 p = 0; p < sector->numPolygons && sector->preLitLum != nullptr; ++p) {
        const RwV3d &v0 = sector->vertices[sector->polygons[p].vertIndex[0]];
        const RwV3d &v1 = sector->vertices[sector->polygons[p].vertIndex[1]];
        const RwV3d &v2 = sector->vertices[sector->polygons[p].vertIndex[2]];
        auto side = [x, z](const RwV3d &a, const RwV3d &b) { return (b.x - a.x) * (z - a.z) - (b.z - a.z) * (x - a.x); };
        const RwReal s0 = side(v0, v1), s1 = side(v1, v2), s2 = side(v2, v0);
        if (!((s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0))) continue;
        const RwReal y = (v0.y + v1.y + v2.y) / 3.0f;
        // Takes the lowest triangle that is still above `below`. With the ground at 0, `below` at
        // 0.01 and triangles at 0.05 and 20 over the place, the one at 0.05 is chosen.
        if (y > below && y < *best) {
            *best = y;
            *colour = sector->preLitLum[sector->polygons[p].vertIndex[0]];
            found = true;
        }
    }
    return found;
}

// The player's shirt: the material of its geometry with the most blue or
// red over green that the shirt box's vertices carry is hard to tell from
// the file, so the shirt is the material of the triangle whose centre lies
// nearest the shirt's middle.
const RpMaterial *materialNear(RpGeometry *geometry, const RwV3d &point) {
    const RpMaterial *best = nullptr;
    RwReal nearest = 1e30f;
    // The vertices are in the model's own space, so `point` must be as well, before the clump's
    // frame is applied.
    const RwV3d *vertices = RpMorphTargetGetVertices(RpGeometryGetMorphTarget(geometry, 0));
    RpTriangle *triangles = RpGeometryGetTriangles(geometry);
    for (RwInt32 t = 0; t < RpGeometryGetNumTriangles(geometry); ++t) {
        RwV3d centre = {0.0f, 0.0f, 0.0f};
        for (int k = 0; k < 3; ++k) {
            const RwV3d &v = vertices[triangles[t].vertIndex[k]];
            centre = {centre.x + v.x / 3.0f, centre.y + v.y / 3.0f, centre.z + v.z / 3.0f};
        }
        // Two nested calls give the distance in three dimensions: offsets of 3, 4 and 12 make 5
        // and then 13.
        const RwReal d = std::hypot(std::hypot(centre.x - point.x, centre.y - point.y), centre.z - point.z);
        if (d < nearest) {
            nearest = d;
            best = RpGeometryGetMaterial(geometry, triangles[t].matIndex);
        }
    }
    // Null when the geometry has no triangles.
    return best;
}

RpClump *readModel(const std::string &path) { return readFile<RpClump>(path, rwCHUNK_CLUMP, RpClumpStreamRead); }

// Poses the player `time` seconds into the named sequence and moves its
// skin to the pose; false when it has no such sequence.
bool posePlayer(RpClump *player, const RwChar *pose, RwReal time) {
    // The bones are set up even when no pose is asked for; a null name then leaves the player as
    // it was read and counts as success.
    if (RpBoneClumpInitialize(player) != player) return false;
    if (pose == nullptr) return true;
    if (RpAnimClumpAddSequence(player, pose, nullptr, nullptr) != player) return false;
    if (RpAnimClumpStartSequence(player, pose, 1, 0, 0.0f) != player) return false;
    // The clock must be advanced after the sequence starts and before the skin update, which is
    // what applies the pose to the skin.
    RpAnimClumpAddTime(player, time);
    return RpBoneClumpSkinUpdate(player) != FALSE;
}

}  // namespace

KzViewScene *kzViewMatchSceneCreate(const RwChar *folder, RwInt32 court, const RwChar *pose, RwReal poseTime,
                                    RwInt32 width, RwInt32 height, std::string *error) {
    const std::string base = std::string(folder) + "/";
    auto fail = [error](KzViewScene *scene, const std::string &what) -> KzViewScene * {
        if (error != nullptr) *error = what;
        kzViewSceneDestroy(scene);
        return nullptr;
    };
    KzViewScene *scene = new KzViewScene{};
    if (RwImageSetPath((base + "textures/").c_str()) == nullptr) return fail(scene, "the image path cannot be set");
    char worldName[32];
    // Two digits with a leading zero: court 1 gives models/C01Court.bsp. The same buffer names the
    // file in the error message.
    std::snprintf(worldName, sizeof worldName, "models/C%02dCourt.bsp", (int)court);
    scene->world = readFile<RpWorld>(base + worldName, rwCHUNK_WORLD, RpWorldStreamRead);
    if (scene->world == nullptr) return fail(scene, std::string(worldName) + " does not read");
    const RwV3d origin = scene->world->worldOrigin;
    struct Piece {
        const char *file;
        RwV3d at;
        RwReal heading, tilt;
    };
    // The players must stay first and in this order, because the posing and the shirt probes below
    // take them as extras[0] and extras[1]. The shadows lie at 0.1 to clear both the ground at 0
    // and the lines at about 0.05.
    const Piece pieces[] = {
        {"models/P001IG.dff", nearPlayer, 180.0f, 0.0f},
        {"models/P002IG.dff", farPlayer, 0.0f, 0.0f},
        {"models/IGSHAD03.dff", {nearPlayer.x, 0.1f, nearPlayer.z}, 0.0f, -90.0f},
        {"models/IGSHAD03.dff", {farPlayer.x, 0.1f, farPlayer.z}, 0.0f, -90.0f},
        {"models/IGBALL01.dff", ballAt, 0.0f, -45.0f},
        {"models/IGSHAD01.dff", {ballAt.x, 0.1f, ballAt.z}, 0.0f, -90.0f},
    };
    for (const Piece &piece : pieces) {
        RpClump *clump = readModel(base + piece.file);
        if (clump == nullptr) return fail(scene, std::string(piece.file) + " does not read");
        // Stored before anything else is done with it, so that a later failure frees it along with
        // the scene.
        scene->extras.push_back(clump);
        placeClump(clump, piece.at, piece.heading, piece.tilt, origin);
        RpWorldAddClump(scene->world, clump);
    }
    for (int p = 0; p < 2; ++p) {
        if (!posePlayer(scene->extras[(size_t)p], pose, poseTime)) return fail(scene, std::string("the players cannot take the pose ") + (pose != nullptr ? pose : ""));
    }

    // In radians for the sine and cosine. The gaze comes to about (0, -0.574, -0.819): down, and
    // along the court towards the far player.
    const RwReal tilt = matchTilt * 3.14159265f / 180.0f;
    if (!makeCamera(scene, width, height, 0.5f, 1.0f, 200.0f, add(matchCamera, origin), unit({0.0f, -std::sin(tilt), -std::cos(tilt)})))
        return fail(scene, "the camera cannot be made");
    scene->ambient = RpLightCreate(rpLIGHTAMBIENT);
    if (scene->ambient == nullptr) return fail(scene, "the light cannot be made");
    RpLightSetColor(scene->ambient, &matchAmbient);
    RpWorldAddLight(scene->world, scene->ambient);
    rwFrameSyncDirty();

    RwRGBA surface = {0, 0, 0, 255}, line = {0, 0, 0, 255};
    RwReal lowest = 1e30f;
    // The tree holds stored coordinates, so the origin is added to x and z before the search.
    // `lowest` comes back as a stored height too.
    const bool haveSurface = groundColour(scene->world->rootSector, surfaceProbe.x + origin.x, surfaceProbe.z + origin.z, &lowest, &surface);
    RwReal above = 1e30f;
    // The search starts 0.01 above the ground found at the surface probe, not at the line itself,
    // so it relies on the court being level between the two places.
    const bool haveLine = paintColour(scene->world->rootSector, matchLineProbe.x + origin.x, matchLineProbe.z + origin.z, lowest + 0.01f, &above, &line);
    if (!haveSurface || !haveLine) return fail(scene, "the court has no ground or line at the probes");
    scene->probes = {
        {"surface", add(surfaceProbe, origin), 0, 0, surface, FALSE},
        {"line", add(matchLineProbe, origin), 0, 0, line, FALSE},
    };
    const RwV3d *shirts[2] = {&shirtBack, &shirtFront};
    for (int p = 0; p < 2; ++p) {
        RpClump *player = scene->extras[(size_t)p];
        RpAtomic *atomic = nullptr;
        RpClumpForAllAtomics(player, firstAtomic, &atomic);
        if (atomic == nullptr) return fail(scene, "a player has no atomic");
        const RpMaterial *shirt = materialNear(RpAtomicGetGeometry(atomic), *shirts[p]);
        RwV3d at;
        // Only the clump's own frame is applied, not the pose. The near player's (0, 5, -0.53)
        // turns to (0, 5, 0.53) and lands at (-8, 5, 34.53); the far player's point lands at (7,
        // 5, -33.47). Both are on the camera's side.
        RwV3dTransformPoints(&at, shirts[p], 1, RwFrameGetLTM(RpClumpGetFrame(player)));
        const RwRGBA c = shirt->color;
        // The ambient light is 1 in each channel, so the expected colour equals the material's; a
        // dimmer matchAmbient would scale it here as well.
        const RwRGBA lit = {packed(std::floor(c.red * matchAmbient.red)), packed(std::floor(c.green * matchAmbient.green)),
                            packed(std::floor(c.blue * matchAmbient.blue)), 255};
        scene->probes.push_back({p == 0 ? "shirt0" : "shirt1", at, 0, 0, lit, FALSE});
    }
    for (KzViewProbe &probe : scene->probes) projectProbe(scene->camera, width, height, &probe);
    return scene;
}

KzViewScene *kzViewFrontSceneCreate(const RwChar *folder, RwInt32 screen, RwInt32 width, RwInt32 height,
                                    std::string *error) {
    const std::string base = std::string(folder) + "/";
    auto fail = [error](KzViewScene *scene, const std::string &what) -> KzViewScene * {
        if (error != nullptr) *error = what;
        kzViewSceneDestroy(scene);
        return nullptr;
    };
    KzViewScene *scene = new KzViewScene{};
    if (RwImageSetPath((base + "textures/").c_str()) == nullptr) return fail(scene, "the image path cannot be set");
    scene->world = readFile<RpWorld>(base + "models/blank.bsp", rwCHUNK_WORLD, RpWorldStreamRead);
    if (scene->world == nullptr) return fail(scene, "models/blank.bsp does not read");
    const RwV3d origin = scene->world->worldOrigin;
    struct Piece {
        const char *file;
        RwV3d at;
        RwReal tilt;
    };
    std::vector<Piece> pieces;
    // Any number other than 1 or 2 falls through to the third set.
    if (screen == 1) {
        pieces = {{"models/FE_BK002.dff", {0.0f, 0.0f, -30.0f}, 0.0f}, {"models/KZ_lgo01.dff", {-1.0f, 0.0f, -25.0f}, 0.0f}};
    } else if (screen == 2) {
        pieces = {{"models/FE_BK001.dff", {0.0f, 0.0f, -70.0f}, -5.0f}, {"models/FE_FLG02.dff", {0.0f, 0.0f, -30.0f}, 0.0f}};
    } else {
        pieces = {{"models/FE_BK001.dff", {0.0f, 0.0f, -70.0f}, -5.0f}, {"models/KZ_lgo02.dff", {0.0f, 24.0f, -20.0f}, 0.0f}};
    }
    for (const Piece &piece : pieces) {
        RpClump *clump = readModel(base + piece.file);
        if (clump == nullptr) return fail(scene, std::string(piece.file) + " does not read");
        scene->extras.push_back(clump);
        placeClump(clump, piece.at, 0.0f, piece.tilt, origin);
        RpWorldAddClump(scene->world, clump);
    }
    // From z = 80 the backdrop at -70 is 150 units away, short of both the fog's start at 190 and
    // the far plane at 200. No light is added and no probes are set, so kzViewProbeLines gives an
    // empty string for this scene.
    if (!makeCamera(scene, width, height, 0.4f, 1.0f, 200.0f, add({0.0f, 0.0f, 80.0f}, origin), {0.0f, 0.0f, -1.0f}))
        return fail(scene, "the camera cannot be made");
    rwFrameSyncDirty();
    return scene;
}

KzViewScene *kzViewModelsSceneCreate(const RwChar *folder, RwInt32 width, RwInt32 height, std::string *error) {
    const std::string base = std::string(folder) + "/";
    auto fail = [error](KzViewScene *scene, const std::string &what) -> KzViewScene * {
        if (error != nullptr) *error = what;
        kzViewSceneDestroy(scene);
        return nullptr;
    };
    KzViewScene *scene = new KzViewScene{};
    if (RwImageSetPath((base + "textures/").c_str()) == nullptr) return fail(scene, "the image path cannot be set");
    scene->world = readFile<RpWorld>(base + "models/C01Court.bsp", rwCHUNK_WORLD, RpWorldStreamRead);
    if (scene->world == nullptr) return fail(scene, "models/C01Court.bsp does not read");
    const RwV3d origin = scene->world->worldOrigin;
    std::vector<std::string> names;
    std::error_code ignored;
    // With the error code passed in, a folder that cannot be opened yields no entries instead of
    // an exception, and the scene is then the court alone.
    for (const auto &entry : std::filesystem::directory_iterator(base + "models", ignored)) {
        const std::string name = entry.path().filename().string();
        const std::string extension = entry.path().extension().string();
        if (extension != ".dff" && extension != ".DFF") continue;
        // rfind(prefix, 0) == 0 is a test for "begins with", and it minds upper and lower case.
        if (name.rfind("P0", 0) == 0 || name.rfind("C0", 0) == 0 || name.rfind("FE_", 0) == 0 || name.rfind("KZ_", 0) == 0) continue;
        names.push_back(name);
    }
    // A directory is listed in no set order; sorting gives each model the same place in the grid
    // on every run.
    std::sort(names.begin(), names.end());
    const RwInt32 columns = 12;
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string &name = names[i];
        // Chooses the tilt: flat models are laid down by -90 degrees, standing ones are left
        // upright and the rest lean by -45. Whole names are compared with their extension, so its
        // case matters.
        const bool flat = name.rfind("IGSHAD", 0) == 0 || name.rfind("G_SPd", 0) == 0 || name == "IG_AIMER.dff" ||
                          name == "IG_BLLHT.dff" || name.rfind("S005FH", 0) == 0;
        const bool standing = name.rfind("IGPLR", 0) == 0 || name == "IG_GHOST.dff" || name == "IG_WEGHT.DFF";
        RpClump *clump = readModel(base + "models/" + name);
        if (clump == nullptr) return fail(scene, name + " does not read");
        scene->extras.push_back(clump);
        // Fills rows of 12, from x = -33 to 33, each row 7 units further from the camera. Model 14
        // falls in column 2 of row 1, at x = -33 + 12 = -21 and z = 30 - 7 = 23.
        const RwV3d at = {-33.0f + 6.0f * (RwReal)(i % columns), 1.5f, 30.0f - 7.0f * (RwReal)(i / columns)};
        placeClump(clump, at, 0.0f, flat ? -90.0f : standing ? 0.0f : -45.0f, origin);
        RpWorldAddClump(scene->world, clump);
    }
    // The gaze drops 55 units over 68.75 of its length and so meets the ground at z = 62 - 41.25 =
    // 20.75, among the rows.
    if (!makeCamera(scene, width, height, 0.5f, 1.0f, 200.0f, add({0.0f, 55.0f, 62.0f}, origin), unit({0.0f, -0.8f, -0.6f})))
        return fail(scene, "the camera cannot be made");
    scene->ambient = RpLightCreate(rpLIGHTAMBIENT);
    if (scene->ambient == nullptr) return fail(scene, "the light cannot be made");
    RpLightSetColor(scene->ambient, &matchAmbient);
    RpWorldAddLight(scene->world, scene->ambient);
    rwFrameSyncDirty();
    return scene;
}

RwBool kzViewSceneRender(KzViewScene *scene) {
    // A copy, because the clear call takes a pointer to a colour it may write to and `background`
    // is constant.
    RwRGBA clear = background;
    RwCameraClear(scene->camera, &clear, rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
    // When the update does not begin, nothing may be drawn and there is no update to end, so this
    // returns at once.
    if (RwCameraBeginUpdate(scene->camera) == nullptr) return FALSE;
    RpWorldRender(scene->world);
    RwCameraEndUpdate(scene->camera);
    return TRUE;
}

void kzViewSceneDestroy(KzViewScene *scene) {
    // Accepts null and scenes that were only partly built; each member is checked before it is
    // released.
    if (scene == nullptr) return;
    for (RpLight *light : {scene->ambient, scene->directional}) {
        if (light == nullptr) continue;
        // A light may have been made but not yet added when the building failed, so it is removed
        // only if it has a world.
        if (RpLightGetWorld(light) != nullptr) RpWorldRemoveLight(RpLightGetWorld(light), light);
        // Destroying a light does not destroy its frame, so the frame is fetched first and freed
        // afterwards. The ambient light was given none.
        RwFrame *frame = RpLightGetFrame(light);
        RpLightDestroy(light);
        if (frame != nullptr) RwFrameDestroy(frame);
    }
    if (scene->camera != nullptr) {
        if (RwCameraGetWorld(scene->camera) != nullptr) {
            RpWorldRemoveCamera(RwCameraGetWorld(scene->camera), scene->camera);
        }
        RwFrame *frame = RwCameraGetFrame(scene->camera);
        RwCameraDestroy(scene->camera);
        if (frame != nullptr) RwFrameDestroy(frame);
    }
    // The rasters go after the camera that refers to them.
    if (scene->zBuffer != nullptr) RwRasterDestroy(scene->zBuffer);
    if (scene->frameBuffer != nullptr) RwRasterDestroy(scene->frameBuffer);
    for (RpClump *clump : scene->extras) {
        // A clump must leave the world before it is destroyed, or the world would keep a pointer
        // to it. Its frames go with it, so none are freed here.
        if (RpClumpGetWorld(clump) != nullptr) RpWorldRemoveClump(RpClumpGetWorld(clump), clump);
        RpClumpDestroy(clump);
    }
    if (scene->player != nullptr) {
        if (RpClumpGetWorld(scene->player) != nullptr) {
            RpWorldRemoveClump(RpClumpGetWorld(scene->player), scene->player);
        }
        RpClumpDestroy(scene->player);
    }
    // Last of the engine's objects, once nothing is attached to it any more.
    if (scene->world != nullptr) RpWorldDestroy(scene->world);
    delete scene;
}

std::string kzViewProbeLines(const KzViewScene *scene) {
    std::string lines;
    for (const KzViewProbe &p : scene->probes) {
        char line[160];
        std::snprintf(line, sizeof line, "probe: %s %d %d %d %d %d %d\n", p.name.c_str(),
                      (int)std::floor(p.x), (int)std::floor(p.y), p.expected.red, p.expected.green,
                      p.expected.blue, p.textured ? kzViewTexturedTolerance : kzViewLitTolerance);
        lines += line;
    }
    return lines;
}
