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
