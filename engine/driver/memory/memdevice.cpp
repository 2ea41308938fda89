// The memory driver's device side: its device record and system function
// with one handler per request, and its table of standard functions. The
// drawing side (render states, immediate mode, the polygon pipe, cameras
// and raster contexts) is in the memdrv_*.cpp files.
#include <cstring>

#include "memdrv.h"
#include "memworld.h"
#include "rptristrip.h"
#include "memdrv_ext.h"
#include "memdrv_texture.h"

MemDriver memDriver = {nullptr, -1, nullptr, FALSE, FALSE, 0, 0, 0, nullptr, nullptr};

namespace {

// ---- Video modes and sub-systems -----------------------------------------

const RwVideoMode defaultVideoModes[] = {
    {640, 480, 32, 0},
    {800, 600, 32, 0},
    {1024, 768, 32, 0},
};

// The modes offered: the three windowed ones unless a test set others.
RwVideoMode videoModes[rwMEMDRIVERMAXVIDEOMODES];
RwInt32 videoModeCount = 0;

struct DefaultModes {
    DefaultModes() { _rwMemDriverSetVideoModes(nullptr, 0); }
} defaultModes;

#define MEMDRIVERERROR(code, ...) \
    RWERRORID(rwID_MEMDRIVER, (code)__VA_OPT__(, ) __VA_ARGS__)

RwBool memSystem(RwInt32 request, void *out, void *inOut, RwInt32 integer);

// The device record handed to the engine at register; 0.9999 as a float is
// the far screen Z every driver of the engine gives.
RwDevice memDevice = {
    1.0f,
    memSystem,
    0.0f,
    0.9999f,
    _rwMemSetRenderState,
    _rwMemGetRenderState,
    nullptr,  // immediate-mode 2D: stand-ins from register, recorders from start
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

// ---- Standard functions ---------------------------------------------------

RwBool memNullStandard(void *, void *, RwInt32) { return FALSE; }

// Every implemented standard function is reached through this entry, which
// declines it on request and logs it.
template <RwInt32 id, RwStandardFunc handler>
RwBool memStandardEntry(void *first, void *second, RwInt32 third) {
    RwBool result = FALSE;
    if ((memDriver.failStandards & (1u << id)) == 0) result = handler(first, second, third);
    if (memDriver.log != nullptr) memDriver.log(rwMEMDRIVERSTANDARD, id, result, memDriver.logData);
    return result;
}

struct StandardRow {
    RwInt32 id;
    RwStandardFunc function;
};

#define MEMSTANDARD(id, handler) {(id), memStandardEntry<(id), (handler)>}

// The standard functions the driver implements; every other slot gets the
// null standard.
const StandardRow standardRows[] = {
    MEMSTANDARD(rwSTANDARDRGBTOPIXEL, _rwMemRGBToPixel),
    MEMSTANDARD(rwSTANDARDPIXELTORGB, _rwMemPixelToRGB),
    MEMSTANDARD(rwSTANDARDRASTERCREATE, _rwMemRasterCreate),
    MEMSTANDARD(rwSTANDARDRASTERDESTROY, _rwMemRasterDestroy),
    MEMSTANDARD(rwSTANDARDRASTERLOCK, _rwMemRasterLock),
    MEMSTANDARD(rwSTANDARDRASTERUNLOCK, _rwMemRasterUnlock),
    MEMSTANDARD(rwSTANDARDRASTERLOCKPALETTE, _rwMemRasterLockPalette),
    MEMSTANDARD(rwSTANDARDRASTERUNLOCKPALETTE, _rwMemRasterUnlockPalette),
    MEMSTANDARD(rwSTANDARDCAMERABEGINUPDATE, _rwMemCameraBeginUpdate),
    MEMSTANDARD(rwSTANDARDCAMERAENDUPDATE, _rwMemCameraEndUpdate),
    MEMSTANDARD(rwSTANDARDSETRASTERCONTEXT, _rwMemSetRasterContext),
    MEMSTANDARD(rwSTANDARDRASTERSUBRASTER, _rwMemRasterSubRaster),
    MEMSTANDARD(rwSTANDARDRASTERCLEARRECT, _rwMemRasterClearRect),
    MEMSTANDARD(rwSTANDARDRASTERCLEAR, _rwMemRasterClear),
    MEMSTANDARD(rwSTANDARDRASTERSHOWRASTER, _rwMemRasterShowRaster),
    MEMSTANDARD(rwSTANDARDCAMERACLEAR, _rwMemCameraClear),
    MEMSTANDARD(rwSTANDARDIMAGEGETRASTER, _rwMemImageGetRaster),
    MEMSTANDARD(rwSTANDARDRASTERSETIMAGE, _rwMemRasterSetImage),
    MEMSTANDARD(rwSTANDARDTEXTURESETRASTER, _rwMemTextureSetRaster),
    MEMSTANDARD(rwSTANDARDIMAGEFINDRASTERFORMAT, _rwMemImageFindRasterFormat),
    MEMSTANDARD(rwSTANDARDNATIVETEXTUREGETSIZE, _rwMemNativeTextureGetSize),
    MEMSTANDARD(rwSTANDARDNATIVETEXTUREREAD, _rwMemNativeTextureRead),
    MEMSTANDARD(rwSTANDARDNATIVETEXTUREWRITE, _rwMemNativeTextureWrite),
    MEMSTANDARD(rwSTANDARDHINTRENDERF2B, _rwMemHintRenderF2B),
    MEMSTANDARD(rwSTANDARDMESHOPTIMISE, rpMeshOptimise),
};

// ---- System requests ------------------------------------------------------

RwBool memSystemOpen(void *, void *inOut, RwInt32) {
    // The open parameters start with the display; there is none to check.
    memDriver.displayID = inOut != nullptr ? ((RwEngineOpenParams *)inOut)->displayID : nullptr;
    memDriver.opened = TRUE;
    memDriver.started = FALSE;
    memDriver.currentMode = 0;
    _rwMemRenderStatesReset();
    _rwMemDrawStateReset();
    return TRUE;
}

RwBool memSystemClose(void *, void *, RwInt32) {
    if (!memDriver.opened || memDriver.started) return FALSE;
    memDriver.opened = FALSE;
    // The instance whose memory interface was kept goes away with the close.
    memDriver.memory = nullptr;
    return TRUE;
}

RwBool memSystemStart(void *, void *, RwInt32) {
    if (!memDriver.opened || memDriver.started) return FALSE;
    memDriver.started = TRUE;
    // Drawing works from now on, also through the engine's copy of the
    // device record.
    _rwMemIm2DInstall(&memDevice, TRUE);
    _rwMemIm2DInstall(&RWSRCGLOBAL(device), TRUE);
    return TRUE;
}

RwBool memSystemStop(void *, void *, RwInt32) {
    if (!memDriver.started) return FALSE;
    memDriver.started = FALSE;
    _rwMemIm2DInstall(&memDevice, FALSE);
    _rwMemIm2DInstall(&RWSRCGLOBAL(device), FALSE);
    return TRUE;
}

RwBool memSystemRegister(void *out, void *inOut, RwInt32) {
    if (out == nullptr) return FALSE;
    // Until the device starts, immediate-mode 2D draws nothing.
    _rwMemIm2DInstall(&memDevice, FALSE);
    std::memcpy(out, &memDevice, sizeof memDevice);
    memDriver.memory = (RwOsMemoryInterface *)inOut;
    // Registering again (a later open) finds the block already there.
    memDriver.rasterDataOffset =
        RwRasterRegisterPlugin((RwInt32)sizeof(MemRasterData), rwID_MEMDRIVER, nullptr, nullptr,
                               nullptr);
    return TRUE;
}

}  // namespace

RwBool _rwMemDriverSetVideoModes(const RwVideoMode *modes, RwInt32 count) {
    if (modes == nullptr) {
        modes = defaultVideoModes;
        count = (RwInt32)(sizeof defaultVideoModes / sizeof defaultVideoModes[0]);
    }
    if (count < 1 || count > rwMEMDRIVERMAXVIDEOMODES) return FALSE;
    for (RwInt32 i = 0; i < count; i++) videoModes[i] = modes[i];
    videoModeCount = count;
    if (memDriver.currentMode >= count) memDriver.currentMode = 0;
    return TRUE;
}

namespace {

RwBool memSystemGetNumModes(void *out, void *, RwInt32) {
    *(RwInt32 *)out = videoModeCount;
    return TRUE;
}

RwBool memSystemGetModeInfo(void *out, void *, RwInt32 index) {
    if (index < 0 || index >= videoModeCount) return FALSE;
    *(RwVideoMode *)out = videoModes[index];
    return TRUE;
}

RwBool memSystemUseMode(void *, void *, RwInt32 index) {
    if (index < 0 || index >= videoModeCount) return FALSE;
    memDriver.currentMode = index;
    return TRUE;
}

RwBool memSystemFocus(void *, void *, RwInt32) { return TRUE; }

// The polygon pipe the program links puts its stages into the pipeline.
RwBool memSystemInitPipeline(void *, void *inOut, RwInt32) {
    if (inOut == nullptr) return FALSE;
    _rwRenderPipelineInitDefaults((RwRenderPipeline *)inOut);
    return TRUE;
}

RwBool memSystemGetMode(void *out, void *, RwInt32) {
    *(RwInt32 *)out = memDriver.currentMode;
    return TRUE;
}

RwBool memSystemStandards(void *out, void *, RwInt32 count) {
    RwStandardFunc *slots = (RwStandardFunc *)out;
    for (RwInt32 i = 0; i < count; ++i) slots[i] = memNullStandard;
    for (const StandardRow &row : standardRows) {
        if (row.id >= 0 && row.id < count) slots[row.id] = row.function;
    }
    return TRUE;
}

RwBool memSystemGetTexMemSize(void *out, void *, RwInt32) {
    *(RwInt32 *)out = rwMEMDRIVERTEXMEMSIZE;
    return TRUE;
}

RwBool memSystemGetNumSubSystems(void *out, void *, RwInt32) {
    *(RwInt32 *)out = 1;
    return TRUE;
}

RwBool memSystemGetSubSystemInfo(void *out, void *, RwInt32 index) {
    if (index != 0) {
        MEMDRIVERERROR(E_RW_DEVICEERROR, "Invalid subsystem number");
        return FALSE;
    }
    std::strcpy(((RwSubSystemInfo *)out)->name, rwMEMDRIVERSUBSYSTEMNAME);
    return TRUE;
}

RwBool memSystemGetCurrentSubSystem(void *out, void *, RwInt32) {
    *(RwInt32 *)out = 0;
    return TRUE;
}

RwBool memSystemSetSubSystem(void *, void *, RwInt32 index) {
    if (index != 0) {
        MEMDRIVERERROR(E_RW_DEVICEERROR, "Invalid subsystem number");
        return FALSE;
    }
    return TRUE;
}

RwBool memSystemGetMaxTextureSize(void *out, void *, RwInt32) {
    *(RwInt32 *)out = rwMEMDRIVERMAXTEXTURESIZE;
    return TRUE;
}

typedef RwBool (*MemRequestHandler)(void *out, void *inOut, RwInt32 integer);

// One handler per request code; null: declined (17 and 18, whose answer
// the engine does not need).
const MemRequestHandler requestHandlers[] = {
    memSystemOpen,                 // 0
    memSystemClose,                // 1
    memSystemStart,                // 2
    memSystemStop,                 // 3
    memSystemRegister,             // 4
    memSystemGetNumModes,          // 5
    memSystemGetModeInfo,          // 6
    memSystemUseMode,              // 7
    memSystemFocus,                // 8
    memSystemInitPipeline,         // 9
    memSystemGetMode,              // 10
    memSystemStandards,            // 11
    memSystemGetTexMemSize,        // 12
    memSystemGetNumSubSystems,     // 13
    memSystemGetSubSystemInfo,     // 14
    memSystemGetCurrentSubSystem,  // 15
    memSystemSetSubSystem,         // 16
    nullptr,                       // 17
    nullptr,                       // 18
    memSystemGetMaxTextureSize,    // 19
};
const RwInt32 requestCount = (RwInt32)(sizeof requestHandlers / sizeof requestHandlers[0]);

// Requests whose out argument must be given.
bool needsOut(RwInt32 request) {
    switch (request) {
    case rwDEVICESYSTEMREGISTER:
    case rwDEVICESYSTEMGETNUMMODES:
    case rwDEVICESYSTEMGETMODEINFO:
    case rwDEVICESYSTEMGETMODE:
    case rwDEVICESYSTEMSTANDARDS:
    case rwDEVICESYSTEMGETTEXMEMSIZE:
    case rwDEVICESYSTEMGETNUMSUBSYSTEMS:
    case rwDEVICESYSTEMGETSUBSYSTEMINFO:
    case rwDEVICESYSTEMGETCURRENTSUBSYSTEM:
    case rwDEVICESYSTEMGETMAXTEXTURESIZE:
        return true;
    default:
        return false;
    }
}

RwBool memSystem(RwInt32 request, void *out, void *inOut, RwInt32 integer) {
    RwBool result = FALSE;
    if (request >= 0 && request < requestCount && requestHandlers[request] != nullptr &&
        (memDriver.failRequests & (1u << request)) == 0 && (out != nullptr || !needsOut(request))) {
        result = requestHandlers[request](out, inOut, integer);
    }
    if (memDriver.log != nullptr) memDriver.log(rwMEMDRIVERREQUEST, request, result, memDriver.logData);
    return result;
}

}  // namespace

RwDevice *_rwDeviceGetHandle(void) { return &memDevice; }

void _rwMemDriverSetLog(RwMemDriverLogFn log, void *data) {
    memDriver.log = log;
    memDriver.logData = data;
}

void _rwMemDriverFailRequests(RwUInt32 mask) { memDriver.failRequests = mask; }

void _rwMemDriverFailStandards(RwUInt32 mask) { memDriver.failStandards = mask; }
