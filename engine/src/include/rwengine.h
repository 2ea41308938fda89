// The engine instance: the record holding all of the graphics engine's
// run-time state, reached through one current-instance pointer.
//
// The record has a fixed part (RwEngineInstance) followed by one globals
// block per registered engine module, at the offset the module received
// when it registered. Before the engine is opened (and again after it is
// closed) a static template holding only the fixed part is current, so the
// modules that run before open keep their state there.
#pragma once

#include "rwdevice.h"
#include "rwerror.h"
#include "rwlist.h"
#include "rwos.h"
#include "rwtypes.h"

typedef struct RwEngineInstance {
    RwDebugHandler debugHandler;  // receives every debug message; null drops them
    void *logFile;                // file-table handle of "rwdebug.log", null while closed
    RwInt32 traceDepth;           // nesting depth of public engine calls
    RwInt32 traceOn;              // non-zero: trace the outermost calls
    void *curCamera;              // camera between its begin-update and end-update
    void *curWorld;               // world of the camera being updated (world plugin)
    RwUInt16 renderFrame;         // frame counter of the world plugin, wraps at 2^16
    RwUInt16 lightFrame;          // atomic lighting's counter (world plugin), wraps at 2^16
    RwDevice device;              // copy of the driver's device record
    RwStandardFunctions standards;  // standard-function slots, filled at open
    RwLinkList dirtyFrameList;      // root frames waiting for synchronisation
    RwOsFileInterface fileInterface;
    RwOsStringInterface stringInterface;
    RwOsMemoryInterface memoryInterface;
    RwInt32 freeListChecks;  // non-zero: free lists check every entry freed
    void *metrics;           // what RwEngineGetMetrics returns; stays null
} RwEngineInstance;

static_assert(!rwPOINTER32 || sizeof(RwEngineInstance) == 336,
              "fixed part of the engine instance on 32-bit targets");

// An engine module's open and close: (instance, offset of the module's
// globals, size of the globals). Open returns the instance, or null on
// failure; close returns the instance.
typedef void *(*RwEngineModuleFn)(void *instance, RwInt32 offset, RwInt32 size);

// The current instance; null before engine initialisation.
extern RwEngineInstance *_rwEngineCurrent;

// The static template: current from initialisation until open and again
// after close. Holds the fixed part only.
extern RwEngineInstance _rwEngineTemplate;

// Count of open engine instances; plugin registration is refused while it
// is non-zero. The engine's open and close keep it.
extern RwInt32 engineInstancesOpened;

// Returns engineInstancesOpened.
RwInt32 rwGetNumEngineInstances(void);

// Size of the fixed part as the engine's module registry lays it out: the
// first module's globals start behind it, aligned to rwALIGNUNIT.
#define rwENGINEINSTANCEBASESIZE (rwAlignUp((RwInt32)sizeof(RwEngineInstance)))

// A field of the current instance's fixed part.
#define RWSRCGLOBAL(field) (_rwEngineCurrent->field)

// The globals of the module registered at `offset`, as a `type`.
#define RWENGINEGLOBALS(type, offset) \
    ((type *)(static_cast<void *>((RwUInt8 *)_rwEngineCurrent + (offset))))

// ---- Lifecycle ----------------------------------------------------------
//
// Calling order: RwEngineInit, the module registrations of plugins and the
// driver (RwEngineRegisterPlugin), RwEngineOpen, optional sub-system and
// video-mode selection, RwEngineStart; at the end RwEngineStop,
// RwEngineClose, RwEngineShutdown. Start, stop, close and the device
// queries need an open engine.

// What RwEngineOpen hands to the driver's open request: the display the
// driver renders to (the application's window on Windows).
typedef struct RwEngineOpenParams {
    void *displayID;
} RwEngineOpenParams;

// Makes the template current, opens strings, debug, memory (the caller's
// four functions, or the runtime's for null), file system and plugin
// registry, and registers the core modules (errors first, the resources
// arena last). FALSE, with what opened closed again, when one of them fails.
RwBool RwEngineInit(const RwOsMemoryInterface *memoryFunctions);

// Allocates the instance, copies the template into it and opens the device
// (`initParams` goes unchanged to the driver's open). FALSE, the template
// still current: E_RW_NULLP for null `initParams`, E_RW_NOMEM, or the
// driver's refusal. Module registration is refused from here on.
RwBool RwEngineOpen(void *initParams);

// Starts the device, then opens every module in registration order. FALSE
// when the device does not start, or when a module fails to open: the
// modules opened before it are closed in reverse order and the device is
// stopped again.
RwBool RwEngineStart(void);

// Closes every module in reverse registration order, then stops the
// device; the device's answer.
RwBool RwEngineStop(void);

// Closes the device, copies the instance's fixed part back into the
// template and frees the instance. FALSE, nothing changed, when the device
// refuses.
RwBool RwEngineClose(void);

// The counterpart of RwEngineInit: closes plugin registry, file system,
// memory and debug. FALSE, nothing changed, while an engine is open.
RwBool RwEngineShutdown(void);

// Registers an engine module with `size` bytes of globals in every instance
// and its open and close functions: the globals' offset, the first
// registration's offset for an id already registered, or -1 (while an
// engine is open, without an error; E_RW_BADPARAM for a negative size).
RwInt32 RwEngineRegisterPlugin(RwInt32 size, RwInt32 pluginID, RwEngineModuleFn openFn,
                               RwEngineModuleFn closeFn);

// Offset of the module's globals, or -1 when no module has that id.
RwInt32 RwEngineGetPluginOffset(RwInt32 pluginID);

// The engine's version, 0x301.
RwInt32 RwEngineGetVersion(void);

// The instance's metrics; null, since nothing fills them.
void *RwEngineGetMetrics(void);

// Device queries and settings, each one system request. Counts and indices
// are -1, records null and settings FALSE when the request fails; a
// negative index fails without asking the device, a null record with
// E_RW_NULLP.
RwInt32 RwEngineGetNumSubSystems(void);
RwSubSystemInfo *RwEngineGetSubSystemInfo(RwSubSystemInfo *subSystemInfo, RwInt32 subSystemIndex);
RwInt32 RwEngineGetCurrentSubSystem(void);
RwBool RwEngineSetSubSystem(RwInt32 subSystemIndex);
RwInt32 RwEngineGetNumVideoModes(void);
RwVideoMode *RwEngineGetVideoModeInfo(RwVideoMode *modeInfo, RwInt32 modeIndex);
RwInt32 RwEngineGetCurrentVideoMode(void);
RwBool RwEngineSetVideoMode(RwInt32 modeIndex);
RwInt32 RwEngineGetTextureMemorySize(void);
RwInt32 RwEngineGetMaxTextureSize(void);
// Tells the device the application gained (non-zero) or lost focus.
RwBool RwEngineSetFocus(RwBool enable);
