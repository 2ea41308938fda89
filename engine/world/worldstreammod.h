// What the world stream's reader and writer share: the stored layout of
// the world, plane and sector structs and the module check.
#pragma once

#include <cstring>

#include "rpworldstream.h"
#include "rwchunk.h"
#include "worldmod.h"
#include "worldobj.h"

// Bytes of the stored structs.
#define rpWORLDSTRUCTSIZE 52u
#define rpPLANESTRUCTSIZE 24u
#define rpSECTORSTRUCTSIZE 44u

// Format bit: plane sectors carry their left and right values.
#define rpWORLDFORMATPLANEVALUES 0x40000000u

// The deepest chain of plane sectors the sector walks' fixed stacks (and
// the stream's own recursion) support.
#define rpWORLDSTREAMMAXDEPTH rpSECTORSTACKSIZE

#define BINWORLDCHECKS(failure, isNull)                                             \
    RPCHECKOPEN(_rpBinaryWorldGetNumInstances(), rpBINWORLDMODULEID, failure); \
    RPCHECKNULL(isNull, rpBINWORLDMODULEID, failure)

// A real as the bits of its stored float32, and back.
inline RwUInt32 rpWorldStreamStoredReal(RwReal value) {
    RwMemRealToFloat32(&value, sizeof value);
    RwUInt32 bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

inline RwReal rpWorldStreamRealFromStored(RwUInt32 bits) {
    RwReal value;
    std::memcpy(&value, &bits, sizeof value);
    RwMemFloat32ToReal(&value, sizeof value);
    return value;
}

// Bytes a sector's per-vertex arrays take in the stream for each vertex,
// with the world's flags.
inline RwUInt32 rpWorldStreamVertexSize(RwUInt32 flags) {
    RwUInt32 size = 12;
    if ((flags & rpWORLDNORMALS) != 0) size += 4;
    if ((flags & rpWORLDPRELIT) != 0) size += 4;
    if ((flags & rpWORLDTEXTURED) != 0) size += 8;
    if ((flags & rpWORLDCOLORED) != 0) size += 4;
    return size;
}

// The sector struct chunk's length for these counts: struct, arrays,
// polygons and the collision block.
inline RwUInt64 rpWorldStreamSectorStructSize(RwUInt32 flags, RwUInt64 numVertices,
                                              RwUInt64 numPolygons, bool collision) {
    return rpSECTORSTRUCTSIZE + rpWorldStreamVertexSize(flags) * numVertices + 4 * numPolygons +
           (collision ? rpCOLLSECTORBLOCKSIZE : 0);
}
