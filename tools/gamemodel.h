// What the game folder's model builders share: a soup with its own list of
// looks, shaded by a light baked into the prelight, and the writers of the
// rows.
#pragma once

#include <string>
#include <vector>

#include "contentrows.h"

// A model being described: its soup and the looks its triangles name.
struct KzModel {
    KzMesh mesh;
    std::vector<KzMaterialDesc> looks;

    // The index of the look of this colour and texture (added when new).
    RwInt32 Look(RwRGBA colour, const RwChar *texture = nullptr);
};

// The model's clump: one atomic whose prelight is the light of a lamp above
// and in front (so that shapes read without lights) and that the match's
// lights add to when `lit`. Null on failure.
RpClump *kzModelClump(KzModel *model, bool lit = false);

// Points the texture reads of the builders at the game folder's textures.
RwBool kzUseGameTextures(const RwChar *folder);

// Colours shared by models and pictures.
extern const RwRGBA kzPlayerColour[2];  // the two players' indicators
RwRGBA kzRGBA(RwUInt8 r, RwUInt8 g, RwUInt8 b, RwUInt8 a = 255);

// A letter or digit as strokes of a 5 x 7 grid (row 0 at the top); "#"
// marks a filled cell. Null for a character without a pattern.
const char *const *kzBlockGlyph(char c);

// Adds the character's cells as boxes `cell` wide, the letter's lower left
// corner at `origin`, `depth` deep along z from origin.z; x-y is the
// letter's plane, facing +z.
void kzMeshAddBlockGlyph(KzMesh *mesh, char c, const RwV3d &origin, RwReal cell, RwReal depth,
                         RwInt32 material);

// The rows of the game folder's families, appended to `rows`.
void kzAddMatchModelRows(std::vector<KzGameItem> *rows);

// One named sequence of a model part: keys of 3 reals (translation) or 4
// (rotation quaternion), one span between each key and the next.
struct KzPartSequence {
    std::string name;
    RwInt32 type;  // rpANIMSEQUENCETRANSLATE or rpANIMSEQUENCEROTATE
    std::vector<RwReal> keys;
    std::vector<RpAnimInterpolator> spans;
};

// A translation through the points, `span` seconds from each to the next.
KzPartSequence kzMoveSequence(const char *name, const std::vector<RwV3d> &points, RwReal span);
// A rotation about the axis (unit) through the angles in degrees.
KzPartSequence kzTurnSequence(const char *name, const RwV3d &axis, const std::vector<RwReal> &degrees,
                              RwReal span);

// A part of an animated model: a frame at `position` relative to its
// parent part's (the first part is the root, parent -1), carrying an atomic
// of its soup (none when empty) and its sequences in order.
struct KzModelPart {
    RwInt32 parent;
    RwV3d position;
    KzMesh mesh;
    std::vector<KzPartSequence> sequences;
};

// The clump of the parts over the looks, shaded as kzModelClump shades;
// null on failure.
RpClump *kzModelPartsClump(std::vector<KzModelPart> *parts, const std::vector<KzMaterialDesc> &looks,
                           bool lit = false);

// Court n's world (1 grass, 2 clay, 3 ice; null for another number) and
// the front end's world, in the game's units.
RpWorld *kzGameCourtWorldCreate(RwInt32 court);
RpWorld *kzBlankWorldCreate(void);
void kzAddCourtRows(std::vector<KzGameItem> *rows);
// The characters' models and portraits.
void kzAddCharacterRows(std::vector<KzGameItem> *rows);
// The sounds and tunes.
void kzAddSoundRows(std::vector<KzGameItem> *rows);
// The font texture.
void kzAddFontRows(std::vector<KzGameItem> *rows);
// The front end's models.
void kzAddFrontEndModelRows(std::vector<KzGameItem> *rows);
// The rows of the data files of the game's data description.
void kzAddDataRows(std::vector<KzGameItem> *rows);
