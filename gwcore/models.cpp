// The model and object tables, the current world, the clump and world
// readers and the objects' motion.
#include <cstring>

#include "gwcore.h"
#include "gwtables.h"
#include "rpworldstream.h"

// Models are loaded into fixed slots and kept as templates; objects are clones of them, placed in
// the current world and addressed by slot index. In both tables a non-null clump is what marks a
// slot as used, so creating fills the first free slot and destroying clears the pointer again.
// Object calls look the record or its frame up first and do nothing, or answer null, for a bad
// index or an empty slot. A world has to be loaded before objects can be created, and its origin
// is added to the coordinates that the position setters and the motion step take.
GWModel GWModelTable[GWMAXMODELS];
GWObject GWObjectTable[GWMAXOBJECTS];

namespace {

// Gives null both for an index out of range and for a free slot, so callers need just one test.
RpClump *modelClump(GWModelId model) {
    if (model < 0 || model >= GWMAXMODELS) return nullptr;
    return GWModelTable[model].clump;
}

GWObject *usedObject(GWObjId object) {
    if (object < 0 || object >= GWMAXOBJECTS) return nullptr;
    GWObject *record = &GWObjectTable[object];
    return record->clump != nullptr ? record : nullptr;
}

RwFrame *objectFrame(GWObjId object) {
    GWObject *record = usedObject(object);
    return record != nullptr ? RpClumpGetFrame(record->clump) : nullptr;
}

// Folds only the name's letters to lower case, so `ending` has to be passed in lower case:
// "LEVEL.BSP" matches ".bsp", but nothing would match ".BSP".
RwBool endsWith(const RwChar *name, const RwChar *ending) {
    size_t length = std::strlen(name);
    size_t endingLength = std::strlen(ending);
    if (length < endingLength) return FALSE;
    const RwChar *tail = name + length - endingLength;
    for (size_t i = 0; i < endingLength; i++) {
        RwChar c = tail[i];
        if (c >= 'A' && c <= 'Z') c = (RwChar)(c - 'A' + 'a');
        if (c != ending[i]) return FALSE;
    }
    return TRUE;
}

// Opens `fileName`, finds the chunk and reads what it holds with `read`.
template <typename T>
T *readChunkFile(const RwChar *fileName, RwUInt32 chunk, T *(*read)(RwStream *)) {
    RwStream *stream = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMREAD, fileName);
    if (stream == nullptr) return nullptr;
    T *object = nullptr;
    // Finding the chunk leaves the stream at its contents, where `read` goes on. A missing chunk
    // or a failed read gives null, and the stream is closed either way.
    if (RwStreamFindChunk(stream, chunk, nullptr, nullptr)) object = read(stream);
    RwStreamClose(stream, nullptr);
    return object;
}

void setTexturesPath(const RwChar *fileName) {
    RwChar *textures = RsPathnameCreate("../textures");
    GWImagePathFromModel(fileName, textures);
    RsPathnameDestroy(textures);
}

enum Axis { X, Y, Z };

// Replaces one coordinate, counted from the world origin, and keeps the other two. With the origin
// at x = 10, a value of 5 puts the frame at x = 15.
void setObjectCoordinate(GWObjId object, Axis axis, RwReal value) {
    RwFrame *frame = objectFrame(object);
    if (frame == nullptr) return;
    RwV3d origin = _gwWorldOrigin();
    RwV3d pos = RwFrameGetMatrix(frame)->pos;
    if (axis == X) pos.x = origin.x + value;
    if (axis == Y) pos.y = origin.y + value;
    if (axis == Z) pos.z = origin.z + value;
    _gwFramePlace(frame, &pos);
}

// Combining before the present matrix turns the object about its own axes and leaves its position
// alone; the angle is in degrees.
void rotateObject(GWObjId object, const RwV3d &axis, RwReal angle) {
    RwFrame *frame = objectFrame(object);
    if (frame != nullptr) RwFrameRotate(frame, &axis, angle, rwCOMBINEOPBEFORE);
}

// Combining after the present matrix moves along the axes of the surrounding space, however the
// object is turned.
void translateObject(GWObjId object, const RwV3d &move) {
    RwFrame *frame = objectFrame(object);
    if (frame != nullptr) RwFrameTranslate(frame, &move, rwCOMBINEOPAFTER);
}

// Callback for each atomic of a clump; it returns the atomic even without a geometry, because a
// null would end the iteration. The vertices themselves are multiplied, so factors add up: 2 and
// then 3 leaves the shape 6 times its size. RenderWare clones share their geometry, so the model
// and its other objects change too.
RpAtomic *scaleAtomic(RpAtomic *atomic, void *data) {
    RwReal factor = *(const RwReal *)data;
    RpGeometry *geometry = RpAtomicGetGeometry(atomic);
    if (geometry == nullptr) return atomic;
    // The lock announces which data changes, and the engine brings its own copy up to date after
    // the unlock. Every morph target is scaled, or the shape would change size between key frames.
    RpGeometryLock(geometry, rpGEOMETRYLOCKVERTICES);
    RwInt32 vertices = RpGeometryGetNumVertices(geometry);
    for (RwInt32 t = 0; t < RpGeometryGetNumMorphTargets(geometry); t++) {
        RwV3d *points = RpMorphTargetGetVertices(RpGeometryGetMorphTarget(geometry, t));
        if (points == nullptr) continue;
        for (RwInt32 v = 0; v < vertices; v++) RwV3dScale(&points[v], &points[v], factor);
    }
    RpGeometryUnlock(geometry);
    return atomic;
}

}  // namespace

const RwV3d _gwXAxis = {1.0f, 0.0f, 0.0f};
const RwV3d _gwYAxis = {0.0f, 1.0f, 0.0f};
const RwV3d _gwZAxis = {0.0f, 0.0f, 1.0f};

// Without a world the origin counts as zero, so models can be loaded and placed before any world
// is.
RwV3d _gwWorldOrigin(void) {
    if (GWWorld == nullptr) return {0.0f, 0.0f, 0.0f};
    return *RpWorldGetOrigin(GWWorld);
}

// `pos` is absolute, with the origin already added. Replacing overwrites the whole matrix, so a
// rotation the frame held is lost as well.
void _gwFramePlace(RwFrame *frame, const RwV3d *pos) { RwFrameTranslate(frame, pos, rwCOMBINEOPREPLACE); }

// ---- Readers -------------------------------------------------------------------

RwInt32 GWImagePathFromModel(const RwChar *fileName, const RwChar *sub) {
    if (fileName == nullptr) return 0;
    RwOsMemoryInterface *memory = RwOsGetMemoryInterface();
    // With `sub`, the 2 extra bytes are the closing "\" and the terminator; without it, 1 byte for
    // the terminator is enough. For "models\car.dff" and "tex" that is 14 + 3 + 2 = 19 bytes, and
    // the path becomes "models\tex\".
    size_t size = std::strlen(fileName) + (sub != nullptr ? std::strlen(sub) + 2 : 1);
    RwChar *path = (RwChar *)memory->rwmalloc(size);
    if (path == nullptr) return 0;
    std::strcpy(path, fileName);
    // Cuts back to just after the last separator of either kind; a name without a folder leaves an
    // empty prefix.
    RwChar *cut = path + std::strlen(path);
    while (cut > path && cut[-1] != '\\' && cut[-1] != '/') cut--;
    *cut = '\0';
    if (sub != nullptr) {
        std::strcat(path, sub);
        std::strcat(path, "\\");
    }
    RwChar *converted = RsPathnameCreate(path);
    memory->rwfree(path);
    if (converted == nullptr) return 0;
    RwImageSetPath(converted);
    RsPathnameDestroy(converted);
    return 1;
}

RpClump *GWClumpRead(const RwChar *fileName) {
    // Has to come before the read, since the clump's textures are looked up along the image path
    // while it is being read.
    setTexturesPath(fileName);
    RwChar *converted = RsPathnameCreate(fileName);
    if (converted == nullptr) return nullptr;
    RpClump *clump = readChunkFile<RpClump>(converted, rwCHUNK_CLUMP, RpClumpStreamRead);
    RsPathnameDestroy(converted);
    return clump;
}

RpWorld *GWWorldRead(const RwChar *fileName) {
    setTexturesPath(fileName);
    return readChunkFile<RpWorld>(fileName, rwCHUNK_WORLD, RpWorldStreamRead);
}

// ---- Models ----------------------------------------------------------------------

GWModelId GWModelLoad(const RwChar *fileName) {
    if (fileName == nullptr) return -1;
    if (endsWith(fileName, ".bsp")) {
        // The new world is read before the old one is touched, so a failed read leaves the current
        // world in place.
        RpWorld *world = GWWorldRead(fileName);
        if (world == nullptr) return -1;
        // The engine takes out what is still placed in the old world.
        RpWorld *replaced = GWWorld;
        GWWorld = world;
        if (replaced != nullptr) RpWorldDestroy(replaced);
        return 0;
    }
    // A world and a name with neither ending both answer 0, which is also the number of the first
    // model slot.
    if (!endsWith(fileName, ".dff")) return 0;
    for (GWModelId slot = 0; slot < GWMAXMODELS; slot++) {
        if (GWModelTable[slot].clump != nullptr) continue;
        RpClump *clump = GWClumpRead(fileName);
        // The slot is filled only after a successful read, so a failure leaves it free. A full
        // table gives -1 without opening the file.
        if (clump == nullptr) return -1;
        RwV3d origin = _gwWorldOrigin();
        _gwFramePlace(RpClumpGetFrame(clump), &origin);
        GWModelTable[slot].clump = clump;
        return slot;
    }
    return -1;
}

// Objects made from the model own their cloned clumps and stay in place.
void GWModelDestroy(GWModelId model) {
    RpClump *clump = modelClump(model);
    if (clump == nullptr) return;
    RpClumpDestroy(clump);
    GWModelTable[model].clump = nullptr;
}

RpClump *GWModelGetClump(GWModelId model) { return modelClump(model); }

// ---- Objects -----------------------------------------------------------------------

GWObjId GWObjCreate(GWModelId model) {
    RpClump *source = modelClump(model);
    if (source == nullptr || GWWorld == nullptr) return -1;
    for (GWObjId slot = 0; slot < GWMAXOBJECTS; slot++) {
        GWObject *record = &GWObjectTable[slot];
        if (record->clump != nullptr) continue;
        RpClump *clone = RpClumpClone(source);
        if (clone == nullptr) return -1;
        record->clump = clone;
        // Only the user value gets a starting value; the motion fields of a reused slot carry over
        // from its last object until they are set.
        record->userValue = 1.0f;
        RwV3d origin = _gwWorldOrigin();
        _gwFramePlace(RpClumpGetFrame(clone), &origin);
        RpWorldAddClump(GWWorld, clone);
        return slot;
    }
    return -1;
}

void GWObjDestroy(GWObjId object) {
    GWObject *record = usedObject(object);
    if (record == nullptr) return;
    // Asks the clump which world holds it, because that may be none. It must leave that world
    // before it is destroyed, or the world would keep a dangling entry.
    RpWorld *world = RpClumpGetWorld(record->clump);
    if (world != nullptr) RpWorldRemoveClump(world, record->clump);
    RpClumpDestroy(record->clump);
    record->clump = nullptr;
}

RpClump *GWObjGetClump(GWObjId object) {
    GWObject *record = usedObject(object);
    return record != nullptr ? record->clump : nullptr;
}

void GWObjRotateX(GWObjId object, RwReal angle) { rotateObject(object, _gwXAxis, angle); }
void GWObjRotateY(GWObjId object, RwReal angle) { rotateObject(object, _gwYAxis, angle); }
void GWObjRotateZ(GWObjId object, RwReal angle) { rotateObject(object, _gwZAxis, angle); }

void GWObjTranslateX(GWObjId object, RwReal distance) { translateObject(object, {distance, 0.0f, 0.0f}); }
void GWObjTranslateY(GWObjId object, RwReal distance) { translateObject(object, {0.0f, distance, 0.0f}); }
void GWObjTranslateZ(GWObjId object, RwReal distance) { translateObject(object, {0.0f, 0.0f, distance}); }

void GWObjSetX(GWObjId object, RwReal x) { setObjectCoordinate(object, X, x); }
void GWObjSetY(GWObjId object, RwReal y) { setObjectCoordinate(object, Y, y); }
void GWObjSetZ(GWObjId object, RwReal z) { setObjectCoordinate(object, Z, z); }

void GWObjSetPos(GWObjId object, const RwV3d *pos) {
    RwFrame *frame = objectFrame(object);
    if (frame == nullptr || pos == nullptr) return;
    RwV3d target;
    RwV3d origin = _gwWorldOrigin();
    RwV3dAdd(&target, &origin, pos);
    RwMatrixTranslate(RwFrameGetMatrix(frame), &target, rwCOMBINEOPREPLACE);
}

// Adds to the position the frame already has, so unlike in GWObjSetPos the world origin is not
// added again.
void GWObjMove(GWObjId object, const RwV3d *move) {
    RwFrame *frame = objectFrame(object);
    if (frame == nullptr || move == nullptr) return;
    RwMatrix *matrix = RwFrameGetMatrix(frame);
    RwV3d target;
    RwV3dAdd(&target, &matrix->pos, move);
    RwMatrixTranslate(matrix, &target, rwCOMBINEOPREPLACE);
}

// Answers the position as the frame holds it, with the world origin included.
void GWObjGetPos(GWObjId object, RwV3d *pos) {
    RwFrame *frame = objectFrame(object);
    if (frame == nullptr || pos == nullptr) return;
    *pos = RwFrameGetMatrix(frame)->pos;
}

void GWObjScale(GWObjId object, RwReal factor) {
    GWObject *record = usedObject(object);
    if (record != nullptr) RpClumpForAllAtomics(record->clump, scaleAtomic, &factor);
}

void GWObjSetUserValue(GWObjId object, RwReal value) {
    GWObject *record = usedObject(object);
    if (record != nullptr) record->userValue = value;
}

// Any non-zero flag makes GWMotionUpdate move the object; 0 stops it and keeps its motion position
// and velocity.
void GWObjSetMotion(GWObjId object, RwUInt32 flag) {
    GWObject *record = usedObject(object);
    if (record != nullptr) record->motion = flag;
}

void GWObjSetMotionPos(GWObjId object, const RwV3d *pos) {
    GWObject *record = usedObject(object);
    if (record != nullptr && pos != nullptr) record->motionPos = *pos;
}

void GWObjSetVelocity(GWObjId object, const RwV3d *velocity) {
    GWObject *record = usedObject(object);
    if (record != nullptr && velocity != nullptr) record->velocity = *velocity;
}

// ---- Tables --------------------------------------------------------------------------

RwInt32 GWMotionOpen(void) { return 0; }
RwInt32 GWMotionClose(void) { return 0; }

RwInt32 GWMotionUpdate(void) {
    for (GWObjId object = 0; object < GWMAXOBJECTS; object++) {
        GWObject *record = &GWObjectTable[object];
        // A free slot keeps its motion fields; only objects move.
        if (record->motion == 0 || record->clump == nullptr) continue;
        // The velocity is a distance per call, not per second. The motion position is the master
        // copy, so a position set directly on a moving object is overwritten here. With motion x
        // 2, velocity 0.5 and origin 10, the motion x becomes 2.5 and the frame's x 12.5.
        RwV3dAdd(&record->motionPos, &record->motionPos, &record->velocity);
        GWObjSetX(object, record->motionPos.x);
        GWObjSetY(object, record->motionPos.y);
        GWObjSetZ(object, record->motionPos.z);
    }
    return 0;
}

// Forgets the clumps without destroying them, so whatever they own must be released beforehand, as
// GWWorldDestroy does. Motion fields and user values stay.
void GWTablesReset(void) {
    for (GWModel &model : GWModelTable) model.clump = nullptr;
    for (GWObject &object : GWObjectTable) object.clump = nullptr;
    _gwCameraTablesReset();
}

void GWTablesInit(void) { GWTablesReset(); }

void GWWorldDestroy(void) {
    // Objects go first, each taken out of its world, then cameras, models and lights. GWWorld
    // itself is neither destroyed nor cleared here.
    for (GWObject &object : GWObjectTable) {
        if (object.clump == nullptr) continue;
        RpWorld *world = RpClumpGetWorld(object.clump);
        if (world != nullptr) RpWorldRemoveClump(world, object.clump);
        RpClumpDestroy(object.clump);
        object.clump = nullptr;
    }
    _gwCameraTablesDestroyCameras();
    for (GWModel &model : GWModelTable) {
        if (model.clump != nullptr) RpClumpDestroy(model.clump);
        model.clump = nullptr;
    }
    _gwCameraTablesDestroyLights();
}

// Zeroes whole records, motion fields and user values included, where GWTablesReset clears just
// the clump pointers. No clump is destroyed.
void _gwModelStateReset(void) {
    std::memset(GWModelTable, 0, sizeof GWModelTable);
    std::memset(GWObjectTable, 0, sizeof GWObjectTable);
}
