// The engine lifecycle: initialisation with the core module table, open,
// start, stop, close and shut-down, module registration, and the device
// queries and settings.
#include "engine.h"

#include <cstdio>

#include "rwcamera.h"
#include "rwcolour.h"
#include "rwdevice.h"
#include "rwerror.h"
#include "rwframe.h"
#include "rwim3d.h"
#include "rwimage.h"
#include "rwmatrix.h"
#include "rwmem.h"
#include "rwos.h"
#include "rwpipeline.h"
#include "rwraster.h"
#include "rwresources.h"
#include "rwstream.h"
#include "rwtexture.h"
#include "rwvector.h"

// Takes the engine from init through open, start, stop and close to shutdown, and passes device
// queries and settings on to the driver. RwEngineInit opens the base modules on the static
// template and registers the core modules here. RwEngineOpen allocates an instance sized by this
// registry and opens the device, and RwEngineStart runs the registered open functions on that
// instance. RwEngineStop and RwEngineClose undo those steps in turn and leave the template current
// again. The steps share _rwEngineCurrent and engineInstancesOpened, so their order matters, and
// modules can be registered only while no instance is open.
RwPluginRegistry engineModuleRegistry = rwPLUGINREGISTRYINIT(rwENGINEINSTANCEBASESIZE, 0);

namespace {

// Registry key and values of the engine's debug settings.
const RwChar debugSettingsKey[] = "Software\\Ossilund\\Vorthane";

// Module ids the engine registers under; their owners use the same.
const RwInt32 errorModuleID = 0x40F;
const RwInt32 imageModuleID = 0x406;

// One row for RwEngineRegisterPlugin: the size and id of a module's globals block, with the open
// and close that the registry runs as constructor and destructor. An open that returns null makes
// RwEngineStart fail.
struct CoreModule {
    RwInt32 size;
    RwInt32 pluginID;
    RwEngineModuleFn open;
    RwEngineModuleFn close;
};

// Registers the rows in order; FALSE when any registration failed (every
// row is still tried).
bool registerModules(const CoreModule *modules, size_t count) {
    bool registered = true;
    for (size_t i = 0; i < count; ++i) {
        const CoreModule &m = modules[i];
        // A registration answers with a negative number when it fails; the flag remembers this
        // while the loop goes on to the remaining rows.
        if (RwEngineRegisterPlugin(m.size, m.pluginID, m.open, m.close) < 0) registered = false;
    }
    return registered;
}

// The core modules in the order they open: errors first, so that every
// later module's failures are recorded; the driver's polygon pipe joins
// between the pipelines and immediate-mode 3D; the resources arena last.
bool registerCoreModules(void) {
    // The tables are built when the function runs, because the image row's size comes from a call.
    const CoreModule beforePipe[] = {
        {(RwInt32)sizeof(RwError), errorModuleID, _rwErrorOpen, _rwErrorClose},
        {rwVECTORGLOBALSSIZE, rwID_VECTORMODULE, _rwVectorOpen, _rwVectorClose},
        {rwCOLORGLOBALSSIZE, rwID_COLORMODULE, _rwColorOpen, _rwColorClose},
        {rwMATRIXGLOBALSSIZE, rwID_MATRIXMODULE, _rwMatrixOpen, _rwMatrixClose},
        {rwFRAMEGLOBALSSIZE, rwID_FRAMEMODULE, _rwFrameOpen, _rwFrameClose},
        {rwSTREAMGLOBALSSIZE, rwID_STREAMMODULE, _rwStreamModuleOpen, _rwStreamModuleClose},
        {rwCAMERAGLOBALSSIZE, rwID_CAMERAMODULE, _rwCameraOpen, _rwCameraClose},
        {_rwImageGlobalsSize(), imageModuleID, _rwImageOpen, _rwImageClose},
        {rwRASTERGLOBALSSIZE, rwID_RASTERMODULE, _rwRasterOpen, _rwRasterClose},
        {rwTEXTUREGLOBALSSIZE, rwID_TEXTUREMODULE, _rwTextureOpen, _rwTextureClose},
        {rwPIPEGLOBALSSIZE, rwID_PIPEMODULE, _rwRenderPipelineOpen, _rwRenderPipelineClose},
    };
    const CoreModule afterPipe[] = {
        {rwIM3DGLOBALSSIZE, rwID_IM3DMODULE, _rwIm3DOpen, _rwIm3DClose},
        {rwRESOURCESGLOBALSSIZE, rwID_RESOURCESMODULE, _rwResourcesOpen, _rwResourcesClose},
    };
    bool registered = registerModules(beforePipe, sizeof beforePipe / sizeof beforePipe[0]);
    // The pipe is attached between the two tables to keep its place in the opening order. A
    // failure is only noted here, and RwEngineInit acts on it after the last table.
    if (rwPipeAttach() < 0) registered = false;
    if (!registerModules(afterPipe, sizeof afterPipe / sizeof afterPipe[0])) registered = false;
    return registered;
}

// Reads one debug setting from the registry (`fallback` when it is missing)
// and reports it on the debugger output.
RwInt32 readDebugSetting(const RwChar *valueName, RwInt32 fallback, const RwChar *label,
                         RwInt32 line) {
    // Preset to the fallback, so a value missing from the registry leaves it standing: -1 for
    // RWBREAKALLOC is then reported as "RWCRTSETBREAKALLOC(-1)".
    RwInt32 value = fallback;
    _rwOsRegistryReadDword(debugSettingsKey, valueName, &value);
    RwChar text[rwDEBUGBUFFERSIZE];
    std::snprintf(text, sizeof text, "%s(%d): %s(%ld)\n", RWFILENAME, (int)line, label,
                  (long)value);
    _rwOsDebugOutput(text);
    return value;
}

// The modules opened before any registration, in opening order.
struct BaseModule {
    // Every open takes the memory functions so that one loop can call them all; modules with no
    // use for them get a wrapper that drops the argument.
    RwBool (*open)(const RwOsMemoryInterface *memoryFunctions);
    void (*close)(void);
};

// These wrappers fit the modules' own functions to the BaseModule signatures, ignoring the memory
// functions on open and the result on close.
RwBool openStrings(const RwOsMemoryInterface *) { return _rwStringOpen(); }
RwBool openDebug(const RwOsMemoryInterface *) { return _rwDebugOpen(); }
void closeDebug(void) { _rwDebugClose(); }
RwBool openFileSystem(const RwOsMemoryInterface *) { return _rwFileSystemOpen(); }
RwBool openPluginRegistry(const RwOsMemoryInterface *) { return _rwPluginRegistryOpen(); }
void closePluginRegistry(void) { _rwPluginRegistryClose(); }

// The order is a dependency order. Debug comes early because _rwDebugMessage drops messages until
// _rwDebugOpen has installed a handler, so the modules after it can report their failures.
const BaseModule baseModules[] = {
    {openStrings, _rwStringClose},
    {openDebug, closeDebug},
    {_rwMemoryOpen, _rwMemoryClose},
    {openFileSystem, _rwFileSystemClose},
    {openPluginRegistry, closePluginRegistry},
};
const size_t baseModuleCount = sizeof baseModules / sizeof baseModules[0];

// Closes the first `count` base modules, last opened first.
void closeBaseModules(size_t count) {
    while (count > 0) baseModules[--count].close();
}

// Sends a request to the current instance's device record. A request that both the driver and the
// engine's fallback decline raises E_RW_SYSTEMREQUEST and gives FALSE.
RwBool deviceRequest(RwInt32 request, void *out, void *inOut, RwInt32 integer) {
    return _rwDeviceSystemRequest(&RWSRCGLOBAL(device), request, out, inOut, integer);
}

// A count or index answered by a device request, or -1 when it fails.
RwInt32 deviceQuery(RwInt32 request) {
    RwInt32 value = 0;
    // With a driver that declines both, the number of sub-systems comes back as 1 from the
    // fallback, while the number of video modes has no fallback and comes back as -1.
    return deviceRequest(request, &value, nullptr, 0) ? value : -1;
}

// A record filled by a device request for entry `index` (a sub-system or
// a video mode): the record, or null.
void *deviceRecordQuery(const RwChar *function, RwInt32 request, void *record, RwInt32 index) {
    if (record == nullptr) {
        // The caller passes its own __func__, so the error names the public function and not this
        // helper.
        _rwErrorRaise(RWFILENAME, __LINE__, function, rwID_COREPLUGIN, E_RW_NULLP);
        return nullptr;
    }
    // A negative index gives null without reaching the driver and without raising an error.
    if (index < 0) return nullptr;
    return deviceRequest(request, record, nullptr, index) ? record : nullptr;
}

// Makes the template current again with the instance's fixed part, and
// frees the instance through its own memory interface.
void returnToTemplate(RwEngineInstance *instance) {
    // Only the fixed part is copied, as the module blocks behind it have no room in the template.
    // Changes made while the instance was open, such as a new debug handler, survive this way.
    _rwEngineTemplate = *instance;
    _rwEngineCurrent = &_rwEngineTemplate;
    // Must come last: the instance has to be copied and no longer current before its memory goes.
    // The function pointer is read from the instance before the call frees it.
    instance->memoryInterface.rwfree(instance);
}

}  // namespace

// Must succeed before the other lifecycle calls. On failure the base modules opened so far are
// closed again.
RwBool RwEngineInit(const RwOsMemoryInterface *memoryFunctions) {
    readDebugSetting("RWBREAKALLOC", -1, "RWCRTSETBREAKALLOC", __LINE__);
    readDebugSetting("RWASSERTPRINT", 0, "RWCRTSETASSERTPRINT", __LINE__);

    // Set before the loop because base modules keep their state in the current instance;
    // _rwDebugOpen fails when there is none.
    _rwEngineCurrent = &_rwEngineTemplate;
    for (size_t i = 0; i < baseModuleCount; ++i) {
        if (!baseModules[i].open(memoryFunctions)) {
            // Closes only what did open: if the file system at index 3 fails, memory, debug and
            // strings at 2, 1 and 0 are closed in that order.
            closeBaseModules(i);
            return FALSE;
        }
    }
    if (!registerCoreModules()) {
        closeBaseModules(baseModuleCount);
        return FALSE;
    }
    return TRUE;
}

// Refuses while an instance is open. With five base modules the loop closes indexes 4 down to 1.
RwBool RwEngineShutdown(void) {
    if (engineInstancesOpened != 0) return FALSE;
    // The string interface stays installed: its close has nothing to undo.
    for (size_t i = baseModuleCount; i > 1; --i) baseModules[i - 1].close();
    return TRUE;
}

RwInt32 RwEngineRegisterPlugin(RwInt32 size, RwInt32 pluginID, RwEngineModuleFn openFn,
                               RwEngineModuleFn closeFn) {
    RWAPIFUNCTION();
    // An open instance was allocated with the registry's size at that time, so it has no room for
    // another block.
    if (engineInstancesOpened != 0) return -1;
    if (size < 0) {
        RWERROR(E_RW_BADPARAM, "Invalid data block size specified");
        return -1;
    }
    // The last argument is the copy function, which engine modules do not supply.
    return rwPluginRegistryAddPlugin(&engineModuleRegistry, size, pluginID, openFn, closeFn,
                                     nullptr);
}

RwInt32 RwEngineGetPluginOffset(RwInt32 pluginID) {
    RWAPIFUNCTION();
    return rwPluginRegistryGetPluginOffset(&engineModuleRegistry, pluginID);
}

// Allocates the instance, fills it from the template and opens the device with initParams. The
// module blocks stay unconstructed until RwEngineStart.
RwBool RwEngineOpen(void *initParams) {
    RWAPIFUNCTION();
    // Gives the error reports below an instance to work through, since _rwDebugMessage is silent
    // without one.
    if (_rwEngineCurrent == nullptr) _rwEngineCurrent = &_rwEngineTemplate;
    if (initParams == nullptr) {
        RWERROR(E_RW_NULLP);
        return FALSE;
    }
    RwDevice *driverDevice = _rwDeviceGetHandle();
    if (driverDevice == nullptr) return FALSE;

    // The fixed part plus the blocks of all modules registered so far.
    RwInt32 size = engineModuleRegistry.totalSize;
    RwEngineInstance *instance = (RwEngineInstance *)RwMalloc((size_t)size);
    if (instance == nullptr) {
        RWERROR(E_RW_NOMEM, size);
        return FALSE;
    }
    *instance = *_rwEngineCurrent;
    // Switched before the device is opened, because deviceRequest uses the current instance's
    // device record.
    _rwEngineCurrent = instance;

    // Sent to the driver's own handle, as the instance's device record is what this request is
    // there to fill in. The requests after it go through that record.
    _rwDeviceSystemRequest(driverDevice, rwDEVICESYSTEMREGISTER, &instance->device,
                           &instance->memoryInterface, 0);
    if (!deviceRequest(rwDEVICESYSTEMOPEN, nullptr, initParams, 0)) {
        returnToTemplate(instance);
        return FALSE;
    }
    deviceRequest(rwDEVICESYSTEMSTANDARDS, instance->standards, nullptr, rwSTANDARDNUMOFSTANDARD);
    // Counted only once the device is open, so a failed open leaves registration and shutdown
    // still possible.
    engineInstancesOpened++;
    return TRUE;
}

// Starts the device first, so that the modules open on a running device, and stops it again if a
// module fails to open.
RwBool RwEngineStart(void) {
    RWAPIFUNCTION();
    if (!deviceRequest(rwDEVICESYSTEMSTART, nullptr, nullptr, 0)) return FALSE;
    if (rwPluginRegistryInitObject(&engineModuleRegistry, _rwEngineCurrent) == nullptr) {
        deviceRequest(rwDEVICESYSTEMSTOP, nullptr, nullptr, 0);
        return FALSE;
    }
    // Waits until the modules are open, as the image module is one of them.
    RwImageGammaCorrectionSetGamma(RWSRCGLOBAL(device).gammaCorrection);
    deviceRequest(rwDEVICESYSTEMFINALIZESTART, nullptr, nullptr, 0);
    return TRUE;
}

// Mirrors RwEngineStart: the modules close while the device is still running, and the device stops
// afterwards. The result is that of the final stop request alone.
RwBool RwEngineStop(void) {
    RWAPIFUNCTION();
    deviceRequest(rwDEVICESYSTEMINITIATESTOP, nullptr, nullptr, 0);
    rwPluginRegistryDeInitObject(&engineModuleRegistry, _rwEngineCurrent);
    return deviceRequest(rwDEVICESYSTEMSTOP, nullptr, nullptr, 0);
}

RwBool RwEngineClose(void) {
    RWAPIFUNCTION();
    // If closing is refused, the instance stays current and counted, so the call can be made
    // again.
    if (!deviceRequest(rwDEVICESYSTEMCLOSE, nullptr, nullptr, 0)) return FALSE;
    returnToTemplate(_rwEngineCurrent);
    engineInstancesOpened--;
    return TRUE;
}

RwInt32 RwEngineGetVersion(void) {
    RWAPIFUNCTION();
    return rwENGINEVERSION;
}

void *RwEngineGetMetrics(void) {
    RWAPIFUNCTION();
    return RWSRCGLOBAL(metrics);
}

RwInt32 RwEngineGetNumSubSystems(void) {
    RWAPIFUNCTION();
    return deviceQuery(rwDEVICESYSTEMGETNUMSUBSYSTEMS);
}

RwSubSystemInfo *RwEngineGetSubSystemInfo(RwSubSystemInfo *subSystemInfo, RwInt32 subSystemIndex) {
    RWAPIFUNCTION();
    return (RwSubSystemInfo *)deviceRecordQuery(__func__, rwDEVICESYSTEMGETSUBSYSTEMINFO,
                                                subSystemInfo, subSystemIndex);
}

RwInt32 RwEngineGetCurrentSubSystem(void) {
    RWAPIFUNCTION();
    return deviceQuery(rwDEVICESYSTEMGETCURRENTSUBSYSTEM);
}

RwBool RwEngineSetSubSystem(RwInt32 subSystemIndex) {
    RWAPIFUNCTION();
    // A negative index is turned away before the driver sees it. If the driver declines the
    // request, the fallback accepts index 0 only.
    if (subSystemIndex < 0) return FALSE;
    return deviceRequest(rwDEVICESYSTEMSETSUBSYSTEM, nullptr, nullptr, subSystemIndex);
}

RwInt32 RwEngineGetNumVideoModes(void) {
    RWAPIFUNCTION();
    return deviceQuery(rwDEVICESYSTEMGETNUMMODES);
}

RwVideoMode *RwEngineGetVideoModeInfo(RwVideoMode *modeInfo, RwInt32 modeIndex) {
    RWAPIFUNCTION();
    return (RwVideoMode *)deviceRecordQuery(__func__, rwDEVICESYSTEMGETMODEINFO, modeInfo,
                                            modeIndex);
}

RwInt32 RwEngineGetCurrentVideoMode(void) {
    RWAPIFUNCTION();
    return deviceQuery(rwDEVICESYSTEMGETMODE);
}

RwBool RwEngineSetVideoMode(RwInt32 modeIndex) {
    RWAPIFUNCTION();
    if (modeIndex < 0) return FALSE;
    return deviceRequest(rwDEVICESYSTEMUSEMODE, nullptr, nullptr, modeIndex);
}

RwInt32 RwEngineGetTextureMemorySize(void) {
    RWAPIFUNCTION();
    return deviceQuery(rwDEVICESYSTEMGETTEXMEMSIZE);
}

RwInt32 RwEngineGetMaxTextureSize(void) {
    RWAPIFUNCTION();
    return deviceQuery(rwDEVICESYSTEMGETMAXTEXTURESIZE);
}

RwBool RwEngineSetFocus(RwBool enable) {
    RWAPIFUNCTION();
    // Any non-zero value is passed on as exactly 1.
    return deviceRequest(rwDEVICESYSTEMFOCUS, nullptr, nullptr, enable ? 1 : 0);
}
