// The sample-content tool: builds the files the game reads (worlds, models
// and their textures) with the engine's own writers, from descriptions in
// code. Each file is one row of the content table: a name and the function
// that makes it. Adding content means adding a builder and a row.
//
// Every function here needs the engine started by kzContentEngineStart;
// failures return FALSE or null with the engine's error left set.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "rpanim.h"
#include "rpworld.h"
#include "rpworldstream.h"

// ---- Engine ---------------------------------------------------------------------

// Brings the engine up on the memory driver with the world and animation
// plugins, the BMP
// and PNG image formats and kzContentTextureRead: initialise, attach, open, start.
// FALSE, with whatever came up taken down again, when a step fails.
RwBool kzContentEngineStart(void);

// Stops, closes and shuts down what kzContentEngineStart brought up.
void kzContentEngineStop(void);

// The texture read the tool installs: the texture `name` stands for the
// image file of that name (any registered extension) on the image path,
// which must read; the texture itself only carries the name into the
// files (a 1 x 1 raster). Null when the image cannot be read.
RwTexture *kzContentTextureRead(const RwChar *name, const RwChar *maskName);

// ---- Triangle soups -------------------------------------------------------------

// One vertex in the caller's coordinates (metres, y up).
typedef struct KzVertex {
    RwV3d position;
    RwV3d normal;  // unit length
    RwTexCoords uv;
    RwRGBA prelit;
} KzVertex;

// Three vertex indices (counter-clockwise seen from the front) and an index
// into the soup's material descriptions.
typedef struct KzTriangle {
    RwInt32 vertex[3];
    RwInt32 material;
} KzTriangle;

// A surface look: colour and, when `texture` is not null, the name of the
// texture (its BMP file is `texture`.bmp beside the model).
typedef struct KzMaterialDesc {
    const RwChar *texture;
    RwRGBA color;
} KzMaterialDesc;

// A soup of triangles being described.
typedef struct KzMesh {
    std::vector<KzVertex> vertices;
    std::vector<KzTriangle> triangles;
} KzMesh;

// Adds a flat quad of corners a, b, c, d (counter-clockwise seen from the
// side the normal points to) as two triangles; the texture coordinates are
// the corners' x and z (or x and y for a quad facing along z) times
// `uvScale`.
void kzMeshAddQuad(KzMesh *mesh, const RwV3d corners[4], RwInt32 material, RwReal uvScale,
                   RwRGBA prelit);

// Adds the six faces of the box from `lower` to `upper`, facing out.
void kzMeshAddBox(KzMesh *mesh, const RwV3d *lower, const RwV3d *upper, RwInt32 material,
                  RwRGBA prelit);

// The box of every vertex position.
RwBBox kzMeshBBox(const KzMesh *mesh);

// One box of a model, in metres, from `lower` to `upper`, of a material
// given by index.
typedef struct KzBox {
    RwV3d lower;
    RwV3d upper;
    RwInt32 material;
} KzBox;

// A lit geometry of the boxes (normals, full prelight, strips), its meshes
// built, holding its own references to the materials; null on failure.
RpGeometry *kzBoxesGeometry(const KzBox *boxes, RwInt32 count,
                            const std::vector<RpMaterial *> &materials);

// Adds the sphere (an ellipsoid of the three radii) about `centre`, of
// `slices` around and `stacks` from pole to pole, facing out.
void kzMeshAddSphere(KzMesh *mesh, const RwV3d &centre, const RwV3d &radii, RwInt32 material,
                     RwRGBA prelit, RwInt32 slices = 12, RwInt32 stacks = 8);

// Adds a tube from `from` to `to` whose radius goes from `fromRadius` to
// `toRadius` (0 makes a cone), with its ends capped, facing out.
void kzMeshAddTube(KzMesh *mesh, const RwV3d &from, const RwV3d &to, RwReal fromRadius,
                   RwReal toRadius, RwInt32 material, RwRGBA prelit, RwInt32 sides = 8);

// Adds a flat shape in the plane z = centre.z, facing +z (and -z too when
// `twoSided`): a fan about `centre` through the outline's points (offsets
// from the centre, counter-clockwise), or a ring between two radii.
void kzMeshAddFlatOutline(KzMesh *mesh, const RwV3d &centre, const std::vector<RwV2d> &outline,
                          RwInt32 material, RwRGBA prelit, RwBool twoSided);
void kzMeshAddFlatRing(KzMesh *mesh, const RwV3d &centre, RwReal inner, RwReal outer,
                       RwInt32 material, RwRGBA prelit, RwInt32 sides, RwBool twoSided);

// The outline of a star of `points` points between the two radii, its
// first point straight up (+y).
std::vector<RwV2d> kzStarOutline(RwInt32 points, RwReal outer, RwReal inner);

// Moves the vertices from `firstVertex` on by the matrix.
void kzMeshTransform(KzMesh *mesh, RwInt32 firstVertex, const RwMatrix *matrix);

// The geometry of the soup with the given geometry flags (positions,
// normals, texture coordinates and prelight as the flags keep them), its
// meshes built; null on failure or for a triangle of a material outside
// the list.
RpGeometry *kzMeshGeometry(const KzMesh *mesh, const std::vector<RpMaterial *> &materials,
                           RwUInt32 flags);

// A clump of one atomic of the soup's geometry on one frame at the
// origin; null on failure.
RpClump *kzMeshClumpCreate(const KzMesh *mesh, const KzMaterialDesc *materials,
                           RwInt32 numMaterials, RwUInt32 flags);

// ---- Materials ------------------------------------------------------------------

// A material for each description (the textures read through the engine's
// texture read, so their images must be on the image path). FALSE, nothing
// kept, when one cannot be made; the caller releases the materials with
// kzMaterialsDestroy.
RwBool kzMaterialsCreate(const KzMaterialDesc *descs, RwInt32 count,
                         std::vector<RpMaterial *> *materials);
void kzMaterialsDestroy(std::vector<RpMaterial *> *materials);

// ---- Worlds ---------------------------------------------------------------------

// What the partitioner may put in one world sector.
typedef struct KzSectorLimits {
    RwInt32 maxVertices;  // at most 256: polygons address vertices with a byte
    RwInt32 maxPolygons;  // at most 127: one collision tree leaf holds them all at worst
} KzSectorLimits;

// The limits the sample worlds use.
extern const KzSectorLimits kzDefaultSectorLimits;

// Makes a world of the soup: RpWorldCreate's origin for the soup's box (so
// every stored coordinate is well above zero), then sectors of at most the
// limits' vertices and polygons, whose materials lie within 256 of each
// other, under a tree of plane sectors that splits the triangles at the
// median of their centroids along the axis where the centroids spread
// widest; each plane's left and right values are the extents its subtrees'
// sector boxes reach. Every sector gets its collision tree and the world's
// box is the box of its vertices. `flags` are the world flags.
// Null: E_RW_BADPARAM for a soup whose indices point outside it, or
// limits outside 1..256 / 1..127; E_RP_WORLD_TOOMANYVERTICES when the
// triangles cannot be split within 64 planes; the engine's errors.
RpWorld *kzWorldBuild(const KzMesh *mesh, const std::vector<RpMaterial *> &materials,
                      RwUInt32 flags, const KzSectorLimits *limits);

// ---- Files ----------------------------------------------------------------------

// Writes the world chunk / clump chunk to the file `path`. FALSE when the
// file cannot be opened or a write fails.
RwBool kzWriteWorldFile(const RpWorld *world, const RwChar *path);
RwBool kzWriteClumpFile(RpClump *clump, const RwChar *path);

// Writes a 32-bit image of `width` x `height` whose pixel (x, y) is
// `pixel` (x, y, data) as the BMP file `path`. FALSE on failure.
RwBool kzWriteImageFile(const RwChar *path, RwInt32 width, RwInt32 height,
                        RwRGBA (*pixel)(RwInt32 x, RwInt32 y, void *data), void *data);

// The same picture as a PNG file with its alpha (8 bits a channel).
RwBool kzWritePngFile(const RwChar *path, RwInt32 width, RwInt32 height,
                      RwRGBA (*pixel)(RwInt32 x, RwInt32 y, void *data), void *data);

// The colour of the frame of character n's portrait ("textures/CharN.bmp"),
// its own for each n; the launcher's pictures are 24-bit BMP files.
RwRGBA kzPortraitColour(RwInt32 n);

// ---- Animated rigid models ---------------------------------------------------------

// One sequence of a part: `numKeys` keys of 3 reals (translation, x y z)
// or 4 reals (rotation, a quaternion x y z w) and its interpolators.
typedef struct KzSequenceDesc {
    const RwChar *name;  // at most 62 characters
    RwInt32 type;        // rpANIMSEQUENCETRANSLATE or rpANIMSEQUENCEROTATE
    const RwReal *keys;
    RwInt32 numKeys;
    const RpAnimInterpolator *interpolators;
    RwInt32 numInterpolators;
} KzSequenceDesc;

// One part of a rigid model: a frame placed at `position` relative to its
// parent part's frame (the first part is the root and has parent -1; a
// parent comes before its children), carrying one atomic of its boxes
// (none when it has no boxes) and its sequences.
typedef struct KzPartDesc {
    RwInt32 parent;
    RwV3d position;
    const KzBox *boxes;
    RwInt32 numBoxes;
    const KzSequenceDesc *sequences;
    RwInt32 numSequences;
} KzPartDesc;

// A clump of the parts over one list of materials. Null, nothing kept,
// with E_RW_BADPARAM for a first part that has a parent, a parent that
// does not come earlier, a box of a material outside the list, a sequence
// the engine refuses (a key index outside its keys, say); or the engine's
// error when a part cannot be made.
RpClump *kzRigidModelCreate(const KzPartDesc *parts, RwInt32 numParts,
                            const KzMaterialDesc *materials, RwInt32 numMaterials);

// Gives the frame the sequence of the description (the frame holds the
// only reference). FALSE, with E_RW_BADPARAM, when the engine refuses the
// sequence; FALSE when it cannot be made or added.
RwBool kzFrameAddSequence(RwFrame *frame, const KzSequenceDesc *desc);

// ---- The sample content ---------------------------------------------------------

// The tennis court: a textured court surface inside a textured surround,
// white lines, the net and its posts; in the caller's coordinates the court
// is centred on the origin, its length along z, its surface at y = 0.
// The textures' BMP files must be in `folder` already (see the table).
RpWorld *kzCourtWorldCreate(const RwChar *folder);

// The player: one atomic of boxes (legs, shorts, shirt, arms, head and a
// racket in the right hand) on one frame, standing with its feet at the
// origin, facing +z.
RpClump *kzPlayerClumpCreate(void);

// The player as the match animates it (the file the game reads for
// character 1): one skin atomic of the player's boxes, with normals, on the
// root frame; tagged bone frames at the joints (hips, torso, head, upper
// and lower arms, upper and lower legs, racket); the skin's vertices linked
// to the bone of their box and the bone list built; and rotation sequences
// on the bone frames, every one of them on the hips so that the sequences
// are first met in the order of the match's roles. Needs the bone plugin.
RpClump *kzSkinnedPlayerClumpCreate(void);

// A player's look: its size (1 for metres; the game's characters stand
// about 7 units high at 4) and colours; `game` builds the body rounded
// (tapered limbs, chest, hips, head with hair, shoes, a racket with an
// oval frame round its strings), turns every bone and places the hips in
// every sequence (sinking them to the ground while lying) and authors the
// sequences twice as long, as the match plays them at twice their speed.
typedef struct KzPlayerStyle {
    RwReal scale;
    RwRGBA skin, shirt, shorts, racket, hair;
    RwBool game;
} KzPlayerStyle;

// The skinned player in the style (kzSkinnedPlayerClumpCreate is the
// sample style: metres, the first colours, no game parts).
RpClump *kzStyledPlayerClumpCreate(const KzPlayerStyle *style);

// The number of the player's sequences and the name of the sequence of
// each role (null outside 0..count - 1), and the tag of a bone frame by
// name ("hips", "torso", "head", "upperArmL", "lowerArmL", "upperArmR",
// "lowerArmR", "racket", "upperLegL", "lowerLegL", "upperLegR",
// "lowerLegR"; -1 for another name).
RwInt32 kzSkinnedPlayerSequenceCount(void);
const RwChar *kzSkinnedPlayerSequenceName(RwInt32 role);
RwInt32 kzSkinnedPlayerBoneTag(const RwChar *bone);

// The flag: a pole on the root frame and a cloth of hinged segments, each
// on a child of the one before it, one atomic each; the looping rotation
// sequence "wave" swings each segment about its hinge (the y axis). The
// pole stands at the origin, the cloth reaching out along +x.
RpClump *kzFlagClumpCreate(void);

// The flag's cloth: how many segments, and segment i's "wave" (keys and
// interpolators) for the tests that play it.
RwInt32 kzFlagSegmentCount(void);
const KzSequenceDesc *kzFlagSegmentWave(RwInt32 segment);

// ---- Sounds and tunes -------------------------------------------------------------

// A sound being synthesised: 16-bit PCM samples, interleaved by channel.
typedef struct KzSound {
    RwUInt32 rate;      // samples per second
    RwUInt16 channels;  // 1 or 2
    std::vector<RwInt16> samples;
} KzSound;

// An empty sound of `seconds` of silence.
KzSound kzSoundCreate(RwUInt32 rate, RwUInt16 channels, RwReal seconds);

// Mixes a sine tone into every channel from `start` for `seconds` (cut to
// the sound's end): `amplitude` 0..1 of full scale at its start, falling
// exponentially by `decay` per second (0: steady), with 5 ms ramps at both
// ends so it does not click. Mixed samples saturate at full scale.
void kzSoundAddTone(KzSound *sound, RwReal start, RwReal seconds, RwReal frequency,
                    RwReal amplitude, RwReal decay);
// Mixes a burst of white noise the same way; `seed` makes it repeatable.
void kzSoundAddNoise(KzSound *sound, RwReal start, RwReal seconds, RwReal amplitude, RwReal decay,
                     RwUInt32 seed);

// The bytes of a WAV file of the sound: "RIFF" "WAVE", a 16-byte "fmt "
// chunk (PCM, 16 bits) and the "data" chunk, little-endian.
std::vector<RwUInt8> kzWavBytes(const KzSound *sound);
// Writes them to `path`, making its folder; TRUE when written.
RwBool kzWavWrite(const KzSound *sound, const RwChar *path);

// One note of a tune: from tick `start` for `length` ticks.
typedef struct KzMidiNote {
    RwUInt32 start;
    RwUInt32 length;
    RwUInt8 channel;   // 0..15; 9 is the General MIDI drum channel
    RwUInt8 key;       // 0..127, 60 = middle C
    RwUInt8 velocity;  // 1..127
} KzMidiNote;

// A tune: its timing, the instrument of each channel it sets, its notes
// (in any order) and its length in ticks (at least the last note's end).
typedef struct KzMidiTune {
    RwUInt16 ticksPerQuarter;
    RwUInt32 microsecondsPerQuarter;
    std::vector<std::pair<RwUInt8, RwUInt8>> programs;  // (channel, General MIDI program 0..127)
    std::vector<KzMidiNote> notes;
    RwUInt32 lengthTicks;
} KzMidiTune;

// The bytes of a Standard MIDI File of type 0 of the tune: the "MThd"
// header and one "MTrk" track holding the tempo, the program changes, the
// notes as note-on and note-off events (at one tick, offs before ons) and
// the end of the track at the tune's length. Big-endian, as the format is.
std::vector<RwUInt8> kzMidiBytes(const KzMidiTune *tune);
// Writes them to `path`, making its folder; TRUE when written.
RwBool kzMidiWrite(const KzMidiTune *tune, const RwChar *path);

// The sample sounds and tune: the ball's bounce, the racket's hit and the
// front end's tune.
KzSound kzBounceSound(void);
KzSound kzRacketHitSound(void);
KzMidiTune kzFrontEndTune(void);

// One file of the sample content: `make` writes it as `path`. The rows run
// in order, so a row may rely on the files of earlier rows (a world on its
// textures).
typedef struct KzContentItem {
    const RwChar *fileName;
    RwBool (*make)(const RwChar *folder, const RwChar *path);
} KzContentItem;

// The content table and its length.
const KzContentItem *kzContentTable(RwInt32 *count);

// The rows of the content table that the launcher and the packager open
// from the game folder: the launcher's splash, results background and
// portraits, and the packager's picture during the data unpacking. The
// engine samples (court, player and flag) are not among them.
std::vector<std::string> kzProgramFileNames(void);

// Makes every row of the table into `folder` (which must exist), or only
// the row named `only` when it is not null. FALSE when a row fails or
// `only` names none; the rows before a failure are written.
RwBool kzContentMake(const RwChar *folder, const RwChar *only);

// ---- The game folder ----------------------------------------------------------

// One file of the game folder: `make` writes it as `path` (under `folder`,
// the game folder); `variant` tells the members of a family of files
// apart. Names are relative to the game folder, with '/' between folders,
// spelt in the case the game uses.
typedef struct KzGameItem {
    std::string fileName;
    RwBool (*make)(const RwChar *folder, const RwChar *path, RwInt32 variant);
    RwInt32 variant;
} KzGameItem;

// The game folder's table, in the order it is made (textures before the
// models that name them).
const std::vector<KzGameItem> &kzGameContentTable(void);

// Makes every row of the game table into `folder` (which must exist), or
// only the row named `only`; its folders are created as needed. FALSE when
// a row fails or `only` names none.
RwBool kzGameContentMake(const RwChar *folder, const RwChar *only);

// Every file the game can open from the game folder `folder`: the fixed
// names of the game's tables, then each court's and each character's files
// for the courts and characters the game plays. Relative names as in the
// table.
std::vector<std::string> kzGameFileNames(const RwChar *folder);

// The names of kzGameFileNames that are not files in `folder`.
std::vector<std::string> kzGameContentMissing(const RwChar *folder);

// The game's courts and characters, by number.
RwInt32 kzGameCourtCount(void);
RwInt32 kzGameCharacterCount(void);

// The game's data description: the text of tools/content/game.kzd.
const char *kzGameDataDescription(void);
