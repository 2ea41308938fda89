// The header every engine object starts with.
#pragma once

#include "rwtypes.h"

// Object type codes.
enum RwObjectType : RwUInt8 {
    rwFRAME = 0,
    rwATOMIC = 1,
    rwCLUMP = 2,
    rwLIGHT = 3,
    rwCAMERA = 4,
    rwTEXDICTIONARY = 6,
    rwWORLD = 7,
    rwGEOMETRY = 8
};

typedef struct RwObject {
    RwUInt8 type;          // RwObjectType
    RwUInt8 subType;
    RwUInt8 flags;
    RwUInt8 privateFlags;  // owned by the object's module
    void *parent;          // the frame, clump or world that holds the object
} RwObject;

static_assert(!rwPOINTER32 || sizeof(RwObject) == 8, "object header is 8 bytes");
