// The bone plugin's registration with the engine, its module open and
// close, the bone data of frames and geometries and the geometry's bone
// chunk.
#include "bonemod.h"

// Registers the bone plugin with the engine and keeps one pointer in each frame (its bone) and one
// in each geometry (its bone data), found through the offsets stored here. Both offsets stay -1
// until RpBonePluginAttach gets them from the engine, so no slot may be read or written before
// that. Bone data is also linked into one global list, which lets a bone that goes away be removed
// from the runs that point at it. The stream callbacks save runs by tag, without their bone
// pointers.
RpBoneModuleInfo _rpBoneModule = {0, -1, -1};

namespace {

// The address of the bone pointer inside the frame's plugin memory. The frame must not be null, so
// both functions that use this test it first.
RpBone **frameBoneSlot(const RwFrame *frame) {
    return (RpBone **)(static_cast<void *>((RwUInt8 *)frame + _rpBoneModule.frameDataOffset));
}

RpBoneGeometryData **geometryDataSlot(const RpGeometry *geometry) {
    return (RpBoneGeometryData **)(static_cast<void *>((RwUInt8 *)geometry +
                                                        _rpBoneModule.geometryDataOffset));
}

// Bytes of one stored run.
constexpr RwInt32 runRecordSize = 12;

// The bone data of every geometry that has some, most recent first.
RpBoneGeometryData *allBoneData = nullptr;

}  // namespace

// ---- Helpers shared by the plugin's files -------------------------------------

RpBone *_rpBoneFrameGetBone(const RwFrame *frame) {
    return frame != nullptr ? *frameBoneSlot(frame) : nullptr;
}

// Overwrites the slot and nothing else: a bone already there is neither freed nor taken out of the
// runs that point at it. _rpBoneDestroy does that work.
RwFrame *_rpBoneFrameSetBone(RwFrame *frame, RpBone *bone) {
    if (frame == nullptr) return nullptr;
    *frameBoneSlot(frame) = bone;
    return frame;
}

RpBoneGeometryData *RpBoneGeometryGetData(const RpGeometry *geometry) {
    return geometry != nullptr ? *geometryDataSlot(geometry) : nullptr;
}

// Unlike the getter this does not test for null, so the caller must have a geometry. Data already
// in the slot is not freed.
void _rpBoneGeometrySetData(RpGeometry *geometry, RpBoneGeometryData *data) {
    *geometryDataSlot(geometry) = data;
}

// The run with zero vertices ends the list and is not counted: vertex counts 4, 2, 0 give 2. A
// null list gives 0.
RwInt32 _rpBoneListCountRuns(const RpBoneList *boneList) {
    RwInt32 runs = 0;
    if (boneList != nullptr) {
        while (boneList[runs].numVertices != 0) ++runs;
    }
    return runs;
}

// Gaps between runs are allowed. For 10 vertices, runs (first 0, count 4) and (first 6, count 4)
// fit, while a second run starting at 3 fails because the first one holds vertices 0 to 3. The
// list itself must not be null.
RwBool _rpBoneListFits(const RpBoneList *boneList, RwInt32 numVertices) {
    RwInt32 next = 0;  // the first vertex no earlier run holds
    for (const RpBoneListEntry *entry = boneList; entry->numVertices != 0; ++entry) {
        // The first test also rejects a negative firstVertex, since next is never below 0. The
        // last one subtracts instead of adding first and count, so a huge count cannot overflow
        // the sum.
        if (entry->firstVertex < next || entry->numVertices < 0 ||
            entry->numVertices > numVertices - entry->firstVertex) {
            return FALSE;
        }
        next = entry->firstVertex + entry->numVertices;
    }
    return TRUE;
}

// The new data becomes the head of allBoneData. The geometry's slot is overwritten, so callers
// create data only when the slot is empty.
RpBoneGeometryData *_rpBoneGeometryDataCreate(RpGeometry *geometry) {
    RpBoneGeometryData *data = (RpBoneGeometryData *)RwMalloc(sizeof(RpBoneGeometryData));
    if (data == nullptr) {
        BONENOMEM(sizeof(RpBoneGeometryData));
        return nullptr;
    }
    *data = RpBoneGeometryData{nullptr, nullptr, nullptr, nullptr, allBoneData};
    if (allBoneData != nullptr) allBoneData->prev = data;
    allBoneData = data;
    _rpBoneGeometrySetData(geometry, data);
    return data;
}

// The geometry's slot still points at the freed data afterwards, so the caller has to clear it.
// The bones named by the runs are left alone, as they belong to their frames.
void _rpBoneGeometryDataDestroy(RpBoneGeometryData *data) {
    // No predecessor means this is the head of the list, so the head itself has to move on.
    if (data->prev != nullptr) {
        data->prev->next = data->next;
    } else {
        allBoneData = data->next;
    }
    if (data->next != nullptr) data->next->prev = data->prev;
    if (data->boneList != nullptr) RwFree(data->boneList);
    if (data->bindVertices != nullptr) RwFree(data->bindVertices);
    if (data->bindNormals != nullptr) RwFree(data->bindNormals);
    RwFree(data);
}

// A failed allocation is only reported as null; no error is raised here. The bone knows its frame,
// but the frame finds the bone only after _rpBoneFrameSetBone.
RpBone *_rpBoneCreate(RwFrame *frame) {
    RpBone *bone = (RpBone *)RwMalloc(sizeof(RpBone));
    if (bone == nullptr) return nullptr;
    bone->frame = frame;
    RwMatrixSetIdentity(&bone->inverseBindMatrix);
    RwMatrixSetIdentity(&bone->skinMatrix);
    bone->flags = rpBONECREATEFLAGS;
    return bone;
}

namespace {

// Runs of any geometry may point at this bone, so the whole global list is searched and those
// pointers are nulled before the memory goes. The runs stay in place, and the skin update skips a
// run without a bone.
void _rpBoneDestroy(RpBone *bone) {
    for (RpBoneGeometryData *data = allBoneData; data != nullptr; data = data->next) {
        if (data->boneList == nullptr) continue;
        for (RpBoneListEntry *entry = data->boneList; entry->numVertices != 0; ++entry) {
            if (entry->bone == bone) entry->bone = nullptr;
        }
    }
    _rpBoneFrameSetBone(bone->frame, nullptr);
    RwFree(bone);
}

RwObject *_FrameGetAtomicCallBack(RwObject *object, void *data) {
    // Returning the object goes on to the next one, returning null ends the search. The caller's
    // pointer therefore receives the first match and stays null without one.
    if (object->type != rwATOMIC) return object;
    *(RpAtomic **)data = (RpAtomic *)(void *)object;
    return nullptr;
}

RwObject *_FrameGetSkinAtomicCallBack(RwObject *object, void *data) {
    if (object->type != rwATOMIC) return object;
    RpAtomic *atomic = (RpAtomic *)(void *)object;
    if (RpBoneGeometryGetData(RpAtomicGetGeometry(atomic)) == nullptr) return object;
    *(RpAtomic **)data = atomic;
    return nullptr;
}

// Bundles the visitor with its argument, because RwFrameForAllChildren hands its callback a single
// pointer.
struct BelowWalk {
    void (*visit)(RwFrame *frame, void *data);
    void *data;
};

// The frame is used again after the visit to reach its children, so the visitor must not destroy
// it.
RwFrame *walkFrame(RwFrame *frame, void *data) {
    BelowWalk *walk = (BelowWalk *)data;
    walk->visit(frame, walk->data);
    RwFrameForAllChildren(frame, walkFrame, walk);
    return frame;
}

}  // namespace

RpAtomic *FrameGetAtomic(RwFrame *frame) {
    RpAtomic *atomic = nullptr;
    RwFrameForAllObjects(frame, _FrameGetAtomicCallBack, &atomic);
    return atomic;
}

RpAtomic *FrameGetSkinAtomic(RwFrame *frame) {
    RpAtomic *atomic = nullptr;
    RwFrameForAllObjects(frame, _FrameGetSkinAtomicCallBack, &atomic);
    return atomic;
}

void _rpBoneLocalInverse(RwMatrix *inverse, RwFrame *frame) {
    RwMatrixSetIdentity(inverse);
    RwMatrixInvert(inverse, RwFrameGetMatrix(frame));
}

void _rpBoneWalkBelow(RwFrame *root, void (*visit)(RwFrame *frame, void *data), void *data) {
    BelowWalk walk = {visit, data};
    RwFrameForAllChildren(root, walkFrame, &walk);
}

// ---- Module and extensions --------------------------------------------------------

namespace {

// BONECHECKS tests this count, so the public operations work only while at least one engine
// instance is open.
void *_rpBoneOpen(void *instance, RwInt32, RwInt32) {
    _rpBoneModule.numInstances++;
    return instance;
}

void *_rpBoneClose(void *instance, RwInt32, RwInt32) {
    _rpBoneModule.numInstances--;
    return instance;
}

// Plugin memory needs a defined start: the destructor frees whatever non-null pointer it finds in
// the slot.
void *_rpBoneGeomConstructor(void *object, RwInt32, RwInt32) {
    _rpBoneGeometrySetData((RpGeometry *)object, nullptr);
    return object;
}

void *_rpBoneGeomDestructor(void *object, RwInt32, RwInt32) {
    RpBoneGeometryData *data = RpBoneGeometryGetData((RpGeometry *)object);
    if (data != nullptr) {
        _rpBoneGeometryDataDestroy(data);
        _rpBoneGeometrySetData((RpGeometry *)object, nullptr);
    }
    return object;
}

// A copied geometry has no bone data of its own.
void *_rpBoneGeomCopy(void *dstObject, const void *, RwInt32, RwInt32) { return dstObject; }

void *_rpBoneFrameDataConstructor(void *object, RwInt32, RwInt32) {
    _rpBoneFrameSetBone((RwFrame *)object, nullptr);
    return object;
}

// The bone lives as long as its frame. _rpBoneDestroy also clears the frame's slot.
void *_rpBoneFrameDataDestructor(void *object, RwInt32, RwInt32) {
    RpBone *bone = _rpBoneFrameGetBone((RwFrame *)object);
    if (bone != nullptr) _rpBoneDestroy(bone);
    return object;
}

// Copies only between two bones that already exist; a destination frame without a bone gets none
// here. The assignment overwrites the back pointer too, so it is set to the destination frame
// again.
void *_rpBoneFrameDataCopy(void *dstObject, const void *srcObject, RwInt32, RwInt32) {
    const RpBone *source = _rpBoneFrameGetBone((const RwFrame *)srcObject);
    RpBone *destination = _rpBoneFrameGetBone((RwFrame *)dstObject);
    if (source != nullptr && destination != nullptr) {
        *destination = *source;
        destination->frame = (RwFrame *)dstObject;
    }
    return dstObject;
}

}  // namespace

// Has to run before any frame or geometry is created, since the engine reserves the slots inside
// them from these registrations. A negative result from any step ends the attach with FALSE.
RwBool RpBonePluginAttach(void) {
    RWAPIFUNCTION();
    if (RwEngineRegisterPlugin(0, rpBONEPLUGINID, _rpBoneOpen, _rpBoneClose) < 0) return FALSE;
    _rpBoneModule.geometryDataOffset =
        RpGeometryRegisterPlugin((RwInt32)sizeof(RpBoneGeometryData *), rpBONEPLUGINID,
                                 _rpBoneGeomConstructor, _rpBoneGeomDestructor, _rpBoneGeomCopy);
    if (_rpBoneModule.geometryDataOffset < 0) return FALSE;
    if (RpGeometryRegisterPluginStream(rpBONEPLUGINID, _rpBoneGeomRead, _rpBoneGeomWrite,
                                       _rpBoneGeomGetSize) < 0) {
        return FALSE;
    }
    _rpBoneModule.frameDataOffset =
        RwFrameRegisterPlugin((RwInt32)sizeof(RpBone *), rpBONEPLUGINID,
                              _rpBoneFrameDataConstructor, _rpBoneFrameDataDestructor,
                              _rpBoneFrameDataCopy);
    if (_rpBoneModule.frameDataOffset < 0) return FALSE;
    return TRUE;
}

// ---- Stream -------------------------------------------------------------------------

RwInt32 _rpBoneGeomGetSize(const void *object, RwInt32, RwInt32) {
    const RpBoneGeometryData *data = RpBoneGeometryGetData((const RpGeometry *)object);
    if (data == nullptr || data->boneList == nullptr) return 0;
    // The terminator is stored as well: two runs take 12 * 3 = 36 bytes. This must match what
    // _rpBoneGeomWrite puts out.
    return runRecordSize * (_rpBoneListCountRuns(data->boneList) + 1);
}

RwStream *_rpBoneGeomWrite(RwStream *stream, RwInt32, const void *object, RwInt32, RwInt32) {
    const RpBoneGeometryData *data = RpBoneGeometryGetData((const RpGeometry *)object);
    if (data == nullptr || data->boneList == nullptr) return stream;
    const RpBoneListEntry *entry = data->boneList;
    // The record is written before the test for the end, so the terminator reaches the stream too;
    // the reader relies on it.
    for (;; ++entry) {
        const RwInt32 record[3] = {entry->firstVertex, entry->numVertices, entry->tag};
        if (RwStreamWriteInt(stream, record, sizeof record) == nullptr) return nullptr;
        if (entry->numVertices == 0) return stream;
    }
}

// Reads into a separate list and attaches it only once the whole chunk has passed, so a failed
// read leaves the geometry's bone data as it was.
RwStream *_rpBoneGeomRead(RwStream *stream, RwInt32 length, void *object, RwInt32, RwInt32) {
    RpGeometry *geometry = (RpGeometry *)object;
    // Whole records, the last (and only the last) the terminator.
    if (length <= 0 || length % runRecordSize != 0) {
        RWERRORID(rpBONEPLUGINID, E_RW_READ);
        return nullptr;
    }
    // A length of 36 gives 3 records: two runs and the terminator.
    const RwInt32 count = length / runRecordSize;
    const size_t bytes = (size_t)count * sizeof(RpBoneListEntry);
    RpBoneListEntry *list = (RpBoneListEntry *)RwMalloc(bytes);
    if (list == nullptr) {
        BONENOMEM(bytes);
        return nullptr;
    }
    for (RwInt32 i = 0; i < count; ++i) {
        RwInt32 record[3];
        if (RwStreamReadInt(stream, record, sizeof record) == nullptr) {
            RwFree(list);
            return nullptr;
        }
        const bool last = i == count - 1;
        // The count must be zero in the last record and in no other. Order, overlap and the skin's
        // vertex count are not tested here; that is left to _rpBoneListFits.
        if (record[0] < 0 || record[1] < 0 || (record[1] == 0) != last) {
            RwFree(list);
            RWERRORID(rpBONEPLUGINID, E_RW_READ);
            return nullptr;
        }
        // A stream holds no bone pointers, so each run starts unbound and keeps only its tag.
        list[i] = RpBoneListEntry{record[0], record[1], record[2], nullptr};
    }
    RpBoneGeometryData *data = RpBoneGeometryGetData(geometry);
    if (data == nullptr) data = _rpBoneGeometryDataCreate(geometry);
    if (data == nullptr) {
        RwFree(list);
        return nullptr;
    }
    // A second chunk of the same geometry replaces the first one's list.
    if (data->boneList != nullptr) RwFree(data->boneList);
    data->boneList = list;
    return stream;
}
