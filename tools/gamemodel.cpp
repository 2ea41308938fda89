// The model builders' shared pieces: looks, the baked light, block letters
// and the texture path of the game folder.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <string>

#include "gamemodel.h"

namespace {

// The lamp baked into the prelight: above, in front and a little to the
// right; faces away from it keep this much of the light.
const RwV3d lamp = {0.30f, 0.80f, 0.52f};
const RwReal shadeFloor = 0.55f;

}  // namespace

const RwRGBA kzPlayerColour[2] = {{230, 40, 40, 255}, {40, 100, 235, 255}};

RwRGBA kzRGBA(RwUInt8 r, RwUInt8 g, RwUInt8 b, RwUInt8 a) { return RwRGBA{r, g, b, a}; }

// Looks are only ever appended, so an index handed out earlier stays valid while more are added.
// The search is linear, and asking twice for the same colour and texture gives the same index.
RwInt32 KzModel::Look(RwRGBA colour, const RwChar *texture) {
    for (size_t i = 0; i < looks.size(); ++i) {
        const KzMaterialDesc &look = looks[i];
        // Two missing textures count as equal; strcmp runs only when both names are present, since
        // it must not be given null.
        const bool sameTexture = (look.texture == nullptr && texture == nullptr) ||
                                 (look.texture != nullptr && texture != nullptr &&
                                  std::strcmp(look.texture, texture) == 0);
        // The byte comparison covers alpha too, so two colours that differ only in alpha become
        // separate looks.
        if (sameTexture && std::memcmp(&look.color, &colour, sizeof colour) == 0) return (RwInt32)i;
    }
    // The name must outlive the model's build: names are kept for the run.
    static std::set<std::string> names;
    // A set's elements do not move when others are inserted, so this pointer stays good, and
    // models that use the same name share one copy.
    const RwChar *kept = texture != nullptr ? names.insert(texture).first->c_str() : nullptr;
    looks.push_back(KzMaterialDesc{kept, colour});
    return (RwInt32)looks.size() - 1;
}

namespace {

// Works from the vertex normals, which must be of unit length, and overwrites any earlier
// prelight. Running it again on the same mesh therefore gives the same result.
void shade(KzMesh *mesh, bool lit) {
    RwV3d light = lamp;
    RwV3dNormalize(&light, &light);
    for (KzVertex &v : mesh->vertices) {
        // A face turned away from the lamp has a negative product; clamping it to zero leaves it
        // at the floor instead of darkening it further.
        const RwReal facing = std::max(0.0f, RwV3dDotProduct(&v.normal, &light));
        RwReal shade = shadeFloor + (1.0f - shadeFloor) * facing;
        if (lit) shade *= 0.6f;  // leave room for the match's lights
        // A face square to the lamp gets 255 and one turned away 0.55 * 255, cut to 140; when lit
        // these become 153 and 84. The cap keeps a product that rounds above 1 from exceeding the
        // byte's range.
        const RwUInt8 level = (RwUInt8)std::min(255.0f, 255.0f * shade);
        v.prelit = RwRGBA{level, level, level, 255};
    }
}

RwUInt32 geometryFlags(const std::vector<KzMaterialDesc> &looks, bool lit) {
    bool textured = false;
    // One textured look is enough to set the flag for the whole geometry, including triangles
    // whose look has no texture.
    for (const KzMaterialDesc &look : looks) textured = textured || look.texture != nullptr;
    RwUInt32 flags = rpGEOMETRYNORMALS | rpGEOMETRYPRELIT | rpGEOMETRYTRISTRIP;
    if (textured) flags |= rpGEOMETRYTEXTURED;
    if (lit) flags |= rpGEOMETRYLIGHT;
    return flags;
}

}  // namespace

RpClump *kzModelClump(KzModel *model, bool lit) {
    // Shading comes first because the clump is built from the mesh's vertices; the caller's mesh
    // keeps the new prelight.
    shade(&model->mesh, lit);
    return kzMeshClumpCreate(&model->mesh, model->looks.data(), (RwInt32)model->looks.size(),
                             geometryFlags(model->looks, lit));
}

// Three points with a span of 0.5 give nine reals and two spans, 0 to 1 and 1 to 2, one second in
// all. A single point gives a key and no span.
KzPartSequence kzMoveSequence(const char *name, const std::vector<RwV3d> &points, RwReal span) {
    KzPartSequence sequence = {name, rpANIMSEQUENCETRANSLATE, {}, {}};
    for (size_t k = 0; k < points.size(); ++k) {
        sequence.keys.insert(sequence.keys.end(), {points[k].x, points[k].y, points[k].z});
        if (k > 0) sequence.spans.push_back(RpAnimInterpolator{(RwInt32)k - 1, (RwInt32)k, span});
    }
    return sequence;
}

KzPartSequence kzTurnSequence(const char *name, const RwV3d &axis, const std::vector<RwReal> &degrees,
                              RwReal span) {
    KzPartSequence sequence = {name, rpANIMSEQUENCEROTATE, {}, {}};
    for (size_t k = 0; k < degrees.size(); ++k) {
        // A quaternion holds half the angle, so degrees go to radians with 360 in place of 180: 90
        // degrees gives about 0.785, whose sine and cosine are both about 0.707.
        const RwReal half = degrees[k] * 3.14159265f / 360.0f;
        const RwReal s = std::sin(half);
        // The key order is x, y, z, w. Each angle is measured from the unrotated pose, not from
        // the key before it.
        sequence.keys.insert(sequence.keys.end(), {axis.x * s, axis.y * s, axis.z * s, std::cos(half)});
        if (k > 0) sequence.spans.push_back(RpAnimInterpolator{(RwInt32)k - 1, (RwInt32)k, span});
    }
    return sequence;
}

RpClump *kzModelPartsClump(std::vector<KzModelPart> *parts, const std::vector<KzMaterialDesc> &looks,
                           bool lit) {
    if (parts->empty() || (*parts)[0].parent != -1) return nullptr;
    std::vector<RpMaterial *> materials;
    // One material list serves the geometry of every part, so a look index means the same in all
    // of them.
    if (!kzMaterialsCreate(looks.data(), (RwInt32)looks.size(), &materials)) return nullptr;
    RpClump *clump = RpClumpCreate();
    std::vector<RwFrame *> frames;
    bool made = clump != nullptr;
    for (size_t p = 0; made && p < parts->size(); ++p) {
        KzModelPart &part = (*parts)[p];
        RwFrame *frame = RwFrameCreate();
        // A parent must come earlier in the list, because its frame is looked up in frames by
        // index.
        made = frame != nullptr && part.parent < (RwInt32)p;
        if (!made) {
            // This frame is not yet attached to the clump, so destroying the clump below would not
            // free it.
            if (frame != nullptr) RwFrameDestroy(frame);
            break;
        }
        RwFrameTranslate(frame, &part.position, rwCOMBINEOPREPLACE);
        if (part.parent < 0) {
            RpClumpSetFrame(clump, frame);
        } else {
            RwFrameAddChild(frames[(size_t)part.parent], frame);
        }
        frames.push_back(frame);
        // A part without triangles still gets its frame, which can carry sequences and child parts
        // as a pure joint.
        if (!part.mesh.triangles.empty()) {
            shade(&part.mesh, lit);
            RpGeometry *geometry = kzMeshGeometry(&part.mesh, materials, geometryFlags(looks, lit));
            RpAtomic *atomic = geometry != nullptr ? RpAtomicCreate() : nullptr;
            made = atomic != nullptr;
            if (made) {
                RpAtomicSetGeometry(atomic, geometry, 0);
                RpAtomicSetFrame(atomic, frame);
                RpClumpAddAtomic(clump, atomic);
            }
            // The atomic holds its own reference to the geometry, so this drops only the
            // creator's. If no atomic could be made, it frees the geometry.
            if (geometry != nullptr) RpGeometryDestroy(geometry);
        }
        for (size_t s = 0; made && s < part.sequences.size(); ++s) {
            const KzPartSequence &seq = part.sequences[s];
            // The key count is the number of reals divided by this width: eight reals are two
            // rotation keys.
            const RwInt32 width = seq.type == rpANIMSEQUENCEROTATE ? 4 : 3;
            const KzSequenceDesc desc = {seq.name.c_str(), seq.type, seq.keys.data(),
                                         (RwInt32)seq.keys.size() / width, seq.spans.data(),
                                         (RwInt32)seq.spans.size()};
            made = kzFrameAddSequence(frame, &desc) != FALSE;
        }
    }
    // Released on success and failure alike, once the last part's geometry has been built.
    kzMaterialsDestroy(&materials);
    if (!made) {
        if (clump != nullptr) RpClumpDestroy(clump);
        return nullptr;
    }
    return clump;
}

RwBool kzUseGameTextures(const RwChar *folder) {
    // The closing slash is needed because image names are joined directly to the path. The folder
    // must not be null.
    const std::string path = std::string(folder) + "/textures/";
    return RwImageSetPath(path.c_str()) != nullptr ? TRUE : FALSE;
}

// The match is exact, so a lower-case letter finds nothing. The returned rows belong to a static
// table and must not be freed.
const char *const *kzBlockGlyph(char c) {
    struct Glyph {
        char c;
        const char *rows[7];
    };
    static const Glyph glyphs[] = {
        {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
        {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
        {'C', {".####", "#....", "#....", "#....", "#....", "#....", ".####"}},
        {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
        {'G', {".####", "#....", "#....", "#.###", "#...#", "#...#", ".###."}},
        {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
        {'I', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "#####"}},
        {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
        {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "##.##", "#...#"}},
        {'Y', {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."}},
        {'!', {"..#..", "..#..", "..#..", "..#..", "..#..", ".....", "..#.."}},
        {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
        {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
        {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
        {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
        {'N', {"#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"}},
        {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
        {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
        {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
        {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
        {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
        {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
        {'Z', {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"}},
        {'0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
        {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
        {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
        {'3', {"####.", "....#", "....#", ".###.", "....#", "....#", "####."}},
    };
    for (const Glyph &glyph : glyphs) {
        if (glyph.c == c) return glyph.rows;
    }
    return nullptr;
}

void kzMeshAddBlockGlyph(KzMesh *mesh, char c, const RwV3d &origin, RwReal cell, RwReal depth,
                         RwInt32 material) {
    const char *const *rows = kzBlockGlyph(c);
    if (rows == nullptr) return;
    // The boxes' colour here does not last: shade writes every vertex's prelight when the clump is
    // built.
    const RwRGBA white = {255, 255, 255, 255};
    for (RwInt32 row = 0; row < 7; ++row) {
        for (RwInt32 col = 0; col < 5; ++col) {
            if (rows[row][col] != '#') continue;
            // Row 0 is the top of the letter while y grows upwards, hence 6 - row. With a cell of
            // 2 and the origin at zero, row 6, column 0 starts at (0, 0) and row 0, column 4 spans
            // (8, 12) to (10, 14).
            const RwV3d lower = {origin.x + cell * (RwReal)col, origin.y + cell * (RwReal)(6 - row), origin.z};
            const RwV3d upper = {lower.x + cell, lower.y + cell, origin.z + depth};
            kzMeshAddBox(mesh, &lower, &upper, material, white);
        }
    }
}
