// The light module: its free list, lights and their properties, the light
// plugin registry and the light chunk.
#include <cmath>
#include <cstring>

#include "objplugin.h"
#include "rplight.h"
#include "rpworldpipe.h"
#include "rwchunk.h"
#include "rwpluginstream.h"
#include "worldmod.h"

namespace {

// Process-wide: where the module's globals sit and how many instances
// have it open.
struct {
    // The offset is -1 until _rpLightOpen stores the real one, so lightGlobals() gives a usable
    // pointer only after that.
    RwInt32 globalsOffset;
    // Zero means closed, and the public calls that touch a light refuse to run while it is zero.
    RwInt32 numInstances;
} lightModule = {-1, 0};

// Starts at the plain size of RpLight and grows as plugins register. _rpLightOpen takes totalSize
// as the block size of the free list, so the layout has to be settled before the module opens.
RwPluginRegistry lightRegistry = rwPLUGINREGISTRYINIT((RwInt32)sizeof(RpLight), 0);

rpLightGlobals *lightGlobals() {
    return RWENGINEGLOBALS(rpLightGlobals, lightModule.globalsOffset);
}

// The open test comes before the null test, so a null light passed to a closed module is reported
// as a closed module. The first argument is what the calling function returns when either test
// fails.
#define LIGHTCHECKS(failure, isNull)                                 \
    RPCHECKOPEN(lightModule.numInstances, rpLIGHTMODULEID, failure); \
    RPCHECKNULL(isNull, rpLIGHTMODULEID, failure)

// The stored struct: radius, red, green, blue, cone (float32 each), then
// the type and flags word.
const RwUInt32 lightStructSize = 24;
// Five reals of 4 bytes fill bytes 0 to 19, which leaves the sixth word, at byte 20, for type and
// flags.
const RwUInt32 lightStructReals = 20;

// Only the kinds the world pipelines have an apply function for.
bool knownLightType(RwInt32 type) {
    return type == rpLIGHTDIRECTIONAL || type == rpLIGHTAMBIENT || type == rpLIGHTPOINT ||
           type == rpLIGHTSPOT || type == rpLIGHTSPOTSOFT;
}

// Sets the private flag to 1 when the three channels are exactly equal, so (0.5, 0.5, 0.5) gives 1
// and (0.5, 0.5, 0.6) gives 0. Alpha plays no part. Code that writes the colour has to call this
// afterwards, as RpLightSetColor and RpLightStreamRead do.
void setGreyFlag(RpLight *light) {
    const RwRGBAReal *color = &light->color;
    light->object.object.privateFlags =
        color->red == color->green && color->red == color->blue ? 1 : 0;
}

void rwLightTidyDestroyLight(void *light, void *) { RpLightDestroy((RpLight *)light); }

}  // namespace

void *_rpLightOpen(void *instance, RwInt32 offset, RwInt32 size) {
    if (size < rpLIGHTGLOBALSSIZE) return nullptr;
    // Has to be stored before the first lightGlobals() call, which computes its address from it.
    lightModule.globalsOffset = offset;
    lightGlobals()->lightFreeList = RwFreeListCreate(lightRegistry.totalSize, 20);
    if (lightGlobals()->lightFreeList == nullptr) return nullptr;
    // Counted last, so an open that fails to get its free list leaves the module closed.
    lightModule.numInstances++;
    return instance;
}

void *_rpLightClose(void *instance, RwInt32, RwInt32) {
    rpLightGlobals *globals = lightGlobals();
    if (globals->lightFreeList != nullptr) {
        // Lights still allocated are destroyed one by one, so their plugin destructors run and
        // their frames are released. This must happen before the count drops below, because
        // RpLightDestroy refuses to work in a closed module.
        RwFreeListForAllUsed(globals->lightFreeList, rwLightTidyDestroyLight, nullptr);
        RwFreeListDestroy(globals->lightFreeList);
        globals->lightFreeList = nullptr;
    }
    lightModule.numInstances--;
    return instance;
}

RpLight *RpLightCreate(RwInt32 type) {
    RWAPIFUNCTION();
    RPCHECKOPEN(lightModule.numInstances, rpLIGHTMODULEID, nullptr);
    // A light of another type would get no apply function and fail when
    // first lit.
    if (!knownLightType(type)) {
        RWERRORID(rpLIGHTMODULEID, E_RW_BADPARAM, "Invalid light type");
        return nullptr;
    }
    RpLight *light = (RpLight *)RwFreeListAlloc(lightGlobals()->lightFreeList);
    if (light == nullptr) return nullptr;
    RwObject *object = &light->object.object;
    object->type = rwLIGHT;
    object->subType = (RwUInt8)type;
    object->flags = 0;
    // Agrees with the white set below, whose channels are equal, so setGreyFlag need not be
    // called.
    object->privateFlags = 1;
    object->parent = nullptr;
    light->object.sync = _rpLightSync;
    light->applyLight = nullptr;
    light->radius = 0.0f;
    light->color = RwRGBAReal{1.0f, 1.0f, 1.0f, 1.0f};
    light->cone = 0.0f;
    rwLinkListInitialize(&light->sectorTies);
    light->inWorldLink.next = nullptr;
    light->inWorldLink.prev = nullptr;
    // One behind the current counter, so a new light does not look as if it had already been
    // handled in this light frame. The cast wraps, so a counter of 0 gives 65535.
    light->lightFrame = (RwUInt16)(RWSRCGLOBAL(lightFrame) - 1);
    light->state = 0;
    // Adds one to the state, so a freshly created light reports at least 1 and not 0.
    RpLightSetFlags(light, rpLIGHTLIGHTATOMICS | rpLIGHTLIGHTWORLD);
    // The choice depends on the light's type, so subType must already be set. The null stored in
    // applyLight above is just a placeholder until this call.
    rpPipeSetupLightApply(light);
    // Plugin constructors run last and find every built-in field filled in. If they fail, the
    // block goes straight back to the free list instead of through RpLightDestroy, which would run
    // the plugin destructors.
    if (rwPluginRegistryInitObject(&lightRegistry, light) == nullptr) {
        RwFreeListFree(lightGlobals()->lightFreeList, light);
        return nullptr;
    }
    return light;
}

RwBool RpLightDestroy(RpLight *light) {
    RWAPIFUNCTION();
    LIGHTCHECKS(FALSE, light == nullptr);
    // Plugin destructors go first, while the light still has its frame and its fields. The memory
    // goes back last.
    rwPluginRegistryDeInitObject(&lightRegistry, light);
    rwObjectHasFrameReleaseFrame(light);
    RwFreeListFree(lightGlobals()->lightFreeList, light);
    return TRUE;
}

// The light keeps no data derived from its frame that would need refreshing here, so the object is
// handed back unchanged.
RwObjectHasFrame *_rpLightSync(RwObjectHasFrame *object) { return object; }

// The counter is 8 bits wide and wraps from 255 to 0. Compare it with a remembered value for
// inequality, not for order.
RwUInt8 RpLightGetState(const RpLight *light) {
    RWAPIFUNCTION();
    LIGHTCHECKS(0, light == nullptr);
    return light->state;
}

RpLight *RpLightSetRadius(RpLight *light, RwReal radius) {
    RWAPIFUNCTION();
    LIGHTCHECKS(nullptr, light == nullptr);
    RWASSERT(radius >= (RwReal)(0.0));
    // Written as a negated test so that a NaN radius is refused along with negative ones; zero
    // passes.
    if (!(radius >= 0.0f)) {
        RWERRORID(rpLIGHTMODULEID, E_RW_BADPARAM, "Negative radius");
        return nullptr;
    }
    light->radius = radius;
    RwFrame *frame = (RwFrame *)light->object.object.parent;
    // A new radius changes the light's reach just as a move would, so the frame is told to update
    // its objects. A light without a frame skips this.
    if (frame != nullptr) RwFrameUpdateObjects(frame);
    light->state++;
    return light;
}

RwReal RpLightGetRadius(const RpLight *light) {
    RWAPIFUNCTION();
    LIGHTCHECKS(0.0f, light == nullptr);
    return light->radius;
}

RpLight *RpLightSetColor(RpLight *light, const RwRGBAReal *color) {
    RWAPIFUNCTION();
    LIGHTCHECKS(nullptr, light == nullptr || color == nullptr);
    light->color = *color;
    // Reads the colour back from the light, so it must follow the assignment.
    setGreyFlag(light);
    light->state++;
    return light;
}

const RwRGBAReal *RpLightGetColor(const RpLight *light) {
    RWAPIFUNCTION();
    LIGHTCHECKS(nullptr, light == nullptr);
    return &light->color;
}

RpLight *RpLightSetConeAngle(RpLight *light, RwReal angle) {
    RWAPIFUNCTION();
    LIGHTCHECKS(nullptr, light == nullptr);
    // The field holds the tangent, not the angle: 0.7854 radians (45 degrees) is stored as about
    // 1.0. RpLightGetConeAngle reverses this with atan, which returns the original angle, up to
    // rounding, for angles strictly between -pi/2 and pi/2.
    light->cone = std::tan(angle);
    light->state++;
    return light;
}

RwReal RpLightGetConeAngle(const RpLight *light) {
    RWAPIFUNCTION();
    LIGHTCHECKS(0.0f, light == nullptr);
    return std::atan(light->cone);
}

RpLight *RpLightSetFlags(RpLight *light, RwUInt32 flags) {
    RWAPIFUNCTION();
    LIGHTCHECKS(nullptr, light == nullptr);
    // Replaces the whole set instead of merging, and keeps the low 8 bits: 0x103 is stored as
    // 0x03.
    light->object.object.flags = (RwUInt8)flags;
    light->state++;
    return light;
}

RwUInt32 RpLightGetFlags(const RpLight *light) {
    RWAPIFUNCTION();
    LIGHTCHECKS(0, light == nullptr);
    return light->object.object.flags;
}

RpLight *RpLightSetFrame(RpLight *light, RwFrame *frame) {
    RWAPIFUNCTION();
    LIGHTCHECKS(nullptr, light == nullptr);
    rwObjectHasFrameSetFrame(light, frame);
    light->state++;
    return light;
}

RwFrame *RpLightGetFrame(const RpLight *light) {
    RWAPIFUNCTION();
    LIGHTCHECKS(nullptr, light == nullptr);
    return (RwFrame *)light->object.object.parent;
}

RwInt32 RpLightGetType(const RpLight *light) {
    RWAPIFUNCTION();
    LIGHTCHECKS(rpNALIGHTTYPE, light == nullptr);
    return light->object.object.subType;
}

// ---- Plugins -------------------------------------------------------------------

RwInt32 RpLightRegisterPlugin(RwInt32 size, RwInt32 pluginID, RwPluginConstructorFn constructCB,
                              RwPluginDestructorFn destructCB, RwPluginCopyFn copyCB) {
    RWAPIFUNCTION();
    // The instance count goes along because a plugin changes the size of a light, and that size is
    // fixed once the free list exists.
    return _rpObjectRegisterPlugin(&lightRegistry, lightModule.numInstances, rpLIGHTMODULEID, size,
                                   pluginID, constructCB, destructCB, copyCB);
}

RwInt32 RpLightRegisterPluginStream(RwInt32 pluginID, RwPluginStreamReadFn readCB,
                                    RwPluginStreamWriteFn writeCB,
                                    RwPluginStreamGetSizeFn getSizeCB) {
    RWAPIFUNCTION();
    return _rpObjectRegisterPluginStream(&lightRegistry, rpLIGHTMODULEID, pluginID, readCB, writeCB,
                                         getSizeCB);
}

RwInt32 RpLightGetPluginOffset(RwInt32 pluginID) {
    RWAPIFUNCTION();
    return rwPluginRegistryGetPluginOffset(&lightRegistry, pluginID);
}

RwBool RpLightValidatePlugins(const RpLight *light) {
    RWAPIFUNCTION();
    LIGHTCHECKS(FALSE, light == nullptr);
    return rwPluginRegistryValidateObject(&lightRegistry, light);
}

// ---- Stream ----------------------------------------------------------------------

RwUInt32 RpLightStreamGetSize(const RpLight *light) {
    RWAPIFUNCTION();
    LIGHTCHECKS(0, light == nullptr);
    // Counts the struct chunk with its header and the plugin data with its header, but not the
    // light chunk's own header, because this result is the length written into that header.
    return rwCHUNKHEADERSIZE + lightStructSize + rwCHUNKHEADERSIZE +
           (RwUInt32)rwPluginRegistryGetSize(&lightRegistry, light);
}

const RpLight *RpLightStreamWrite(const RpLight *light, RwStream *stream) {
    RWAPIFUNCTION();
    LIGHTCHECKS(nullptr, light == nullptr || stream == nullptr);
    RwReal reals[5] = {light->radius, light->color.red, light->color.green, light->color.blue,
                       light->cone};
    RwMemRealToFloat32(reals, sizeof reals);
    RwUInt32 stored[6];
    std::memcpy(stored, reals, lightStructReals);
    // Type in the upper half, flags in the lower: type 2 with flags 3 gives 0x00020003.
    stored[5] = (RwUInt32)light->object.object.subType << 16 | light->object.object.flags;
    RwMemLittleEndian(stored, sizeof stored);
    // The steps run in file order and stop at the first failure, so a failed write can leave part
    // of a chunk in the stream.
    if (rwStreamWriteVersionedChunkHeader(stream, rwCHUNK_LIGHT, RpLightStreamGetSize(light),
                                          rwLIBRARYCURRENTVERSION) == nullptr ||
        rwStreamWriteVersionedChunkHeader(stream, rwCHUNK_STRUCT, lightStructSize,
                                          rwLIBRARYCURRENTVERSION) == nullptr ||
        RwStreamWrite(stream, stored, sizeof stored) == nullptr ||
        rwPluginRegistryWriteDataChunks(&lightRegistry, stream, light) == nullptr) {
        return nullptr;
    }
    return light;
}

RpLight *RpLightStreamRead(RwStream *stream) {
    RWAPIFUNCTION();
    LIGHTCHECKS(nullptr, stream == nullptr);
    RwUInt32 length = 0, version = 0;
    // The light chunk's own header must already have been consumed; reading starts with the struct
    // inside it.
    if (!RwStreamFindChunk(stream, rwCHUNK_STRUCT, &length, &version)) return nullptr;
    if (!rwChunkVersionAccepted(version)) {
        RWERRORID(rpLIGHTMODULEID, E_RW_BADVERSION);
        return nullptr;
    }
    RWASSERT(length <= lightStructSize);
    // Zeroed so that a shorter struct leaves its missing fields 0. A length of 20, for example,
    // fills the five reals and leaves the type and flags word 0.
    RwUInt32 stored[6] = {0, 0, 0, 0, 0, 0};
    RwUInt32 wanted = length < lightStructSize ? length : lightStructSize;
    if (wanted > 0 && RwStreamRead(stream, stored, wanted) != wanted) return nullptr;
    // Passes over the surplus of a longer struct, so a length of 28 reads 24 bytes and skips 4,
    // leaving the stream at the next chunk.
    if (length > lightStructSize && RwStreamSkip(stream, length - lightStructSize) == nullptr) {
        return nullptr;
    }
    RwMemNative(stored, sizeof stored);
    RwReal reals[5];
    std::memcpy(reals, stored, lightStructReals);
    RwMemFloat32ToReal(reals, sizeof reals);
    // Repeats the test of RpLightSetRadius because the radius is stored directly below. Done
    // before the light is created, so there is nothing to release on failure.
    if (!(reals[0] >= 0.0f)) {
        RWERRORID(rpLIGHTMODULEID, E_RW_BADPARAM, "Negative radius");
        return nullptr;
    }
    // Takes the type from bits 16 to 23; RpLightCreate refuses an unknown one.
    RpLight *light = RpLightCreate((RwInt32)((stored[5] >> 16) & 0xFF));
    if (light == nullptr) return nullptr;
    light->radius = reals[0];
    // Alpha is not in the struct and keeps the 1.0 that RpLightCreate gave it.
    light->color.red = reals[1];
    light->color.green = reals[2];
    light->color.blue = reals[3];
    // Already a tangent in the stream, so it is stored as it is; RpLightSetConeAngle would take
    // the tangent a second time.
    light->cone = reals[4];
    setGreyFlag(light);
    RpLightSetFlags(light, stored[5] & 0xFFFF);
    if (rwPluginRegistryReadDataChunks(&lightRegistry, stream, light) == nullptr) {
        // The light is complete by now, so it takes the full way out, plugin destructors included.
        RpLightDestroy(light);
        return nullptr;
    }
    return light;
}
