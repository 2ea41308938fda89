// The memory driver's render states and immediate-mode drawing: a store of
// the sixteen render states with their ranges checked, and recorders of the
// immediate-mode 2D calls in place of drawing, whose log the recording
// polygon pipe also writes its immediate-mode 3D calls into.
#include <cstring>
#include <vector>

#include "memdrv_ext.h"
#include "rwim2d.h"

namespace {

// ---- Render states ----------------------------------------------------------

// How a state's value word is checked.
enum StateKind {
    stateAnyWord,   // pointer or packed colour: any value
    stateRange,     // an integer from low to high
    stateFogTable   // a pointer to 256 bytes, copied
};

// Both ends are inclusive and count only for stateRange.
struct StateRule {
    StateKind kind;
    RwInt32 low;
    RwInt32 high;
};

// Indexed by state code; entry 0 is unused.
const StateRule stateRules[rwRENDERSTATELAST + 1] = {
    {stateAnyWord, 0, 0},   // 0
    {stateAnyWord, 0, 0},   // texture raster
    {stateRange, 1, 4},     // texture address
    {stateRange, 0, 1},     // perspective
    {stateRange, 0, 1},     // z test
    {stateRange, 1, 2},     // shade mode
    {stateRange, 0, 1},     // z write
    {stateRange, 1, 6},     // texture filter
    {stateRange, 1, 11},    // source blend
    {stateRange, 1, 11},    // destination blend
    {stateRange, 0, 1},     // vertex alpha
    {stateAnyWord, 0, 0},   // border colour
    {stateRange, 0, 1},     // fog enable
    {stateAnyWord, 0, 0},   // fog colour
    {stateRange, 1, 3},     // fog type
    {stateFogTable, 0, 0},  // fog table
    {stateRange, 0, 1},     // alpha primitive buffer
};

void *word(intptr_t value) { return reinterpret_cast<void *>(value); }

// Drops the upper half of a 64-bit word, so it is used only once a range check has confined the
// value.
RwInt32 wordValue(void *value) { return (RwInt32)reinterpret_cast<intptr_t>(value); }

// The driver's three fog tables (linear, exponential, exponential squared),
// built once, and the caller's table copied by state 15.
RwUInt8 fogTables[3][rwMEMDRIVERFOGTABLESIZE];
// The driver's own copy lets the caller free or change its table after the set call; a later set
// overwrites it.
RwUInt8 callerFogTable[rwMEMDRIVERFOGTABLESIZE];

// At index i the second table holds 255 * (1 - 0.98^i) and the third the same with the power
// squared, both truncated. Entry 1 is 1, 5 and 10 in the three tables (255 - 249.9 = 5.1 and 255 -
// 244.9 = 10.1). Only the linear table reaches 255; the others end at 253 and 254.
void buildFogTables(void) {
    // The exponentials fall by a constant factor per step, computed by
    // repeated products so that every build gets the same bytes.
    RwReal clear = 1.0f;
    RwReal clearSquared = 1.0f;
    for (RwInt32 i = 0; i < rwMEMDRIVERFOGTABLESIZE; i++) {
        fogTables[0][i] = (RwUInt8)i;
        fogTables[1][i] = (RwUInt8)(255.0f - 255.0f * clear);
        fogTables[2][i] = (RwUInt8)(255.0f - 255.0f * clearSquared);
        clear *= 0.98f;
        clearSquared = clear * clear;
    }
}

// ---- Recorders ----------------------------------------------------------------

RwMemDriverPrimitive primitiveLog[rwMEMDRIVERPRIMITIVELOGSIZE];
// Counts past the end of the log: after 300 accepted primitives, entries 0 to 255 can be read and
// 256 to 299 cannot.
RwInt32 primitiveCount = 0;

// Copies of what each logged primitive was drawn from; `data` points into
// the vectors.
struct PrimitiveCopy {
    std::vector<RwIm2DVertex> vertices2D;
    std::vector<RwIm3DVertex> vertices3D;
    std::vector<RwUInt16> indices;
    RwMemDriverPrimitiveData data;
};
// Entries are filled in place and must not be copied, since a copy's `data` would still point into
// the vectors of the original.
PrimitiveCopy primitiveCopies[rwMEMDRIVERPRIMITIVELOGSIZE];

// An immediate-mode 2D call the device accepted.
void recordIm2D(RwInt32 call, RwInt32 primType, const RwIm2DVertex *vertices,
                RwInt32 numVertices, const RwUInt16 *indices, RwInt32 numIndices, RwInt32 v0,
                RwInt32 v1, RwInt32 v2) {
    const RwMemDriverPrimitive primitive = {2, call, primType, numVertices, numIndices,
                                            {v0, v1, v2}, TRUE};
    // Zero-filled so that the 3D fields read as absent. The pointers are only borrowed from the
    // caller, as the record function copies the arrays before it returns.
    RwMemDriverPrimitiveData drawnFrom = {};
    drawnFrom.vertices2D = vertices;
    drawnFrom.numVertices = numVertices;
    drawnFrom.indices = indices;
    drawnFrom.numIndices = numIndices;
    _rwMemDriverRecordPrimitiveData(&primitive, &drawnFrom);
}

bool primTypeOk(RwInt32 primType) { return _rwMemDriverPrimTypeOk(primType) != FALSE; }

bool vertexOk(RwInt32 vert, RwInt32 numVertices) { return vert >= 0 && vert < numVertices; }

bool indicesOk(const RwUInt16 *indices, RwInt32 numIndices, RwInt32 numVertices) {
    return _rwMemDriverIndicesOk(indices, numIndices, numVertices) != FALSE;
}

// ---- Immediate-mode 2D ----------------------------------------------------------

RwBool recIm2DLine(RwIm2DVertex *vertices, RwInt32 numVertices, RwInt32 v1, RwInt32 v2) {
    // Both ends may name the same vertex. A refused call returns before anything is logged, so the
    // count stays as it was.
    if (vertices == nullptr || !vertexOk(v1, numVertices) || !vertexOk(v2, numVertices)) {
        return FALSE;
    }
    recordIm2D(rwMEMDRIVERLINE, 0, vertices, numVertices, nullptr, 0, v1, v2, -1);
    return TRUE;
}

RwBool recIm2DTriangle(RwIm2DVertex *vertices, RwInt32 numVertices, RwInt32 v1, RwInt32 v2,
                       RwInt32 v3) {
    if (vertices == nullptr || !vertexOk(v1, numVertices) || !vertexOk(v2, numVertices) ||
        !vertexOk(v3, numVertices)) {
        return FALSE;
    }
    recordIm2D(rwMEMDRIVERTRIANGLE, 0, vertices, numVertices, nullptr, 0, v1, v2, v3);
    return TRUE;
}

RwBool recIm2DPrimitive(RwInt32 primType, RwIm2DVertex *vertices, RwInt32 numVertices) {
    // An empty call is accepted and logged, as null vertices are refused only when numVertices is
    // above 0.
    if (!primTypeOk(primType) || numVertices < 0 || (numVertices > 0 && vertices == nullptr)) {
        return FALSE;
    }
    recordIm2D(rwMEMDRIVERPRIMITIVE, primType, vertices, numVertices, nullptr, 0, -1, -1, -1);
    return TRUE;
}

RwBool recIm2DIndexedPrimitive(RwInt32 primType, RwIm2DVertex *vertices, RwInt32 numVertices,
                               RwUInt16 *indices, RwInt32 numIndices) {
    if (!primTypeOk(primType) || numVertices < 0 || (numVertices > 0 && vertices == nullptr) ||
        !indicesOk(indices, numIndices, numVertices)) {
        return FALSE;
    }
    // An empty index list may come with a null array, so the first index is read only when there
    // is one.
    recordIm2D(rwMEMDRIVERINDEXED, primType, vertices, numVertices, indices, numIndices,
               numIndices > 0 ? indices[0] : -1, -1, -1);
    return TRUE;
}

// Before the device starts nothing can be drawn, and nothing is recorded.
RwBool nullIm2DLine(RwIm2DVertex *, RwInt32, RwInt32, RwInt32) { return TRUE; }
RwBool nullIm2DTriangle(RwIm2DVertex *, RwInt32, RwInt32, RwInt32, RwInt32) { return TRUE; }
RwBool nullIm2DPrimitive(RwInt32, RwIm2DVertex *, RwInt32) { return TRUE; }
RwBool nullIm2DIndexedPrimitive(RwInt32, RwIm2DVertex *, RwInt32, RwUInt16 *, RwInt32) {
    return TRUE;
}

// Replaces just the four 2D pointers of the one record it is given, so each copy of the device
// record needs its own call.
void installIm2D(RwDevice *device, bool recording) {
    device->fpIm2DRenderLine = recording ? recIm2DLine : nullIm2DLine;
    device->fpIm2DRenderTriangle = recording ? recIm2DTriangle : nullIm2DTriangle;
    device->fpIm2DRenderPrimitive = recording ? recIm2DPrimitive : nullIm2DPrimitive;
    device->fpIm2DRenderIndexedPrimitive =
        recording ? recIm2DIndexedPrimitive : nullIm2DIndexedPrimitive;
}

// The states a freshly opened device holds.
void *renderStates[rwRENDERSTATELAST + 1];
// Tied to the fog table slot: choosing a type selects a table, and giving a table sets the type to
// rwFOGTYPENAFOGTYPE.
RwInt32 fogType;

}  // namespace

// ---- Render-state store -------------------------------------------------------------

void _rwMemRenderStatesReset(void) {
    // The tables outlive a close, so opening the device again only resets the states.
    static bool tablesBuilt = false;
    if (!tablesBuilt) {
        buildFogTables();
        tablesBuilt = true;
    }
    // States not set below rest at zero, among them no texture raster, fog off and vertex alpha
    // off.
    std::memset(renderStates, 0, sizeof renderStates);
    renderStates[rwRENDERSTATETEXTUREADDRESS] = word(1);
    renderStates[rwRENDERSTATETEXTUREPERSPECTIVE] = word(TRUE);
    renderStates[rwRENDERSTATEZTESTENABLE] = word(TRUE);
    renderStates[rwRENDERSTATESHADEMODE] = word(rwSHADEMODEGOURAUD);
    renderStates[rwRENDERSTATEZWRITEENABLE] = word(TRUE);
    renderStates[rwRENDERSTATETEXTUREFILTER] = word(2);
    renderStates[rwRENDERSTATESRCBLEND] = word(rwBLENDSRCALPHA);
    renderStates[rwRENDERSTATEDESTBLEND] = word(rwBLENDINVSRCALPHA);
    fogType = rwFOGTYPELINEAR;
    renderStates[rwRENDERSTATEFOGTABLE] = fogTables[0];
}

RwBool _rwMemSetRenderState(RwInt32 state, void *value) {
    if (state < rwRENDERSTATEFIRST || state > rwRENDERSTATELAST) {
        return FALSE;
    }
    const StateRule &rule = stateRules[state];
    switch (rule.kind) {
    case stateRange: {
        // Compared at full pointer width, so a large 64-bit word is refused instead of being cut
        // down to a number that fits.
        const intptr_t v = reinterpret_cast<intptr_t>(value);
        if (v < rule.low || v > rule.high) {
            return FALSE;
        }
        break;
    }
    case stateFogTable:
        if (value == nullptr) {
            return FALSE;
        }
        // Reads 256 bytes whatever the caller's table holds. The case returns by itself because
        // the common store at the end would keep the caller's pointer in place of the copy.
        std::memcpy(callerFogTable, value, sizeof callerFogTable);
        renderStates[rwRENDERSTATEFOGTABLE] = callerFogTable;
        fogType = rwFOGTYPENAFOGTYPE;
        return TRUE;
    case stateAnyWord:
        break;
    }
    // The range rule has held the type to 1..3, so the subscript stays in 0..2: type 2 picks
    // fogTables[1]. This displaces a table the caller gave, so of these two states the one set
    // last wins.
    if (state == rwRENDERSTATEFOGTYPE) {
        fogType = wordValue(value);
        renderStates[rwRENDERSTATEFOGTABLE] = fogTables[fogType - 1];
        return TRUE;
    }
    renderStates[state] = value;
    return TRUE;
}

// Writes a whole pointer through `value` even for integer states, so the caller must pass the
// address of a pointer-sized variable.
RwBool _rwMemGetRenderState(RwInt32 state, void *value) {
    if (state < rwRENDERSTATEFIRST || state > rwRENDERSTATELAST || value == nullptr) {
        return FALSE;
    }
    *(void **)value = state == rwRENDERSTATEFOGTYPE ? word(fogType) : renderStates[state];
    return TRUE;
}

const RwUInt8 *_rwMemDriverFogTable(RwInt32 fogTypeIndex) {
    return fogTypeIndex >= 1 && fogTypeIndex <= 3 ? fogTables[fogTypeIndex - 1] : nullptr;
}

// ---- Immediate mode ------------------------------------------------------------------

void _rwMemIm2DInstall(RwDevice *device, RwBool recording) { installIm2D(device, recording != 0); }

RwInt32 _rwMemDriverGetPrimitiveCount(void) { return primitiveCount; }

const RwMemDriverPrimitive *_rwMemDriverGetPrimitive(RwInt32 index) {
    // Both limits are needed: entries from primitiveCount on may be left over from before a clear,
    // and the count itself can exceed the array.
    if (index < 0 || index >= primitiveCount || index >= rwMEMDRIVERPRIMITIVELOGSIZE) {
        return nullptr;
    }
    return &primitiveLog[index];
}

// Old entries stay in memory until new primitives overwrite them, which is when pointers handed
// out earlier begin to show other data.
void _rwMemDriverClearPrimitives(void) { primitiveCount = 0; }

void _rwMemDriverRecordPrimitive(const RwMemDriverPrimitive *primitive) {
    _rwMemDriverRecordPrimitiveData(primitive, nullptr);
}

void _rwMemDriverRecordPrimitiveData(const RwMemDriverPrimitive *primitive,
                                     const RwMemDriverPrimitiveData *drawnFrom) {
    if (primitiveCount < rwMEMDRIVERPRIMITIVELOGSIZE) {
        primitiveLog[primitiveCount] = *primitive;
        PrimitiveCopy &copy = primitiveCopies[primitiveCount];
        RwMemDriverPrimitiveData &data = copy.data;
        // Starts as a shallow copy whose pointers still name the caller's arrays; each one given
        // is redirected below to this entry's own vector.
        data = drawnFrom != nullptr ? *drawnFrom : RwMemDriverPrimitiveData{};
        const size_t numVertices = data.numVertices > 0 ? (size_t)data.numVertices : 0;
        const size_t numIndices =
            data.indices != nullptr && data.numIndices > 0 ? (size_t)data.numIndices : 0;
        // A slot reused after a clear still holds the previous primitive's vertices, and the
        // assigns below run only for arrays that were given.
        copy.vertices2D.clear();
        copy.vertices3D.clear();
        if (data.vertices2D != nullptr) {
            copy.vertices2D.assign(data.vertices2D, data.vertices2D + numVertices);
            data.vertices2D = copy.vertices2D.data();
        }
        if (data.vertices3D != nullptr) {
            copy.vertices3D.assign(data.vertices3D, data.vertices3D + numVertices);
            data.vertices3D = copy.vertices3D.data();
        }
        // Null indices make the count 0, so this assigns an empty range and drops what an earlier
        // use left. The pointer then stays null, which marks a call without indices.
        copy.indices.assign(data.indices, data.indices + numIndices);
        data.indices = data.indices != nullptr ? copy.indices.data() : nullptr;
        // Replaces whatever the caller put in renderStates.
        std::memcpy(data.renderStates, renderStates, sizeof renderStates);
    }
    primitiveCount++;
}

const RwMemDriverPrimitiveData *_rwMemDriverGetPrimitiveData(RwInt32 index) {
    // Both arrays are filled at the same index, so the primitive's bounds test serves here too.
    return _rwMemDriverGetPrimitive(index) != nullptr ? &primitiveCopies[index].data : nullptr;
}

RwBool _rwMemDriverPrimTypeOk(RwInt32 primType) {
    return primType >= rwIMPRIMLINELIST && primType <= rwIMPRIMTRIFAN;
}

RwBool _rwMemDriverIndicesOk(const RwUInt16 *indices, RwInt32 numIndices, RwInt32 numVertices) {
    if (numIndices < 0 || (numIndices > 0 && indices == nullptr)) {
        return FALSE;
    }
    for (RwInt32 i = 0; i < numIndices; i++) {
        // With 4 vertices index 3 passes and 4 fails. With none every index fails, so a call
        // without vertices passes only if its index list is empty too.
        if (indices[i] >= numVertices) {
            return FALSE;
        }
    }
    return TRUE;
}
