// Starting and stopping the graphics engine, and the device and video-mode
// choice: which modes the dialog lists, which it preselects, and what the
// choice sets.
#include <cstdio>

#include "gwcore.h"
#include "gwplatform.h"

RwInt32 RsChosenVideoMode = 0;

namespace {

// Sub-system names, read for the dialog (which shows no device list).
#define RSMAXSUBSYSTEMS 16
RwSubSystemInfo subSystems[RSMAXSUBSYSTEMS];

// How far RsEngineStart got, so that a take-down undoes exactly that.
enum EngineState { engineDown, engineInitialised, engineOpen, engineStarted };
EngineState engineState = engineDown;

RwBool listedFullScreenSize(const RwVideoMode &mode) {
    return (mode.width == 640 && mode.height == 480) || (mode.width == 800 && mode.height == 600) ||
           (mode.width == 1024 && mode.height == 768) || (mode.width == 1280 && mode.height == 1024);
}

}  // namespace

void RsStartFailure(const RwChar *step, RwUInt32 systemError) {
    RwChar line[GWPRINTBUFFERSIZE];
    if (systemError != 0) {
        std::snprintf(line, sizeof line, "start failed: %s (system error 0x%08lX)", step,
                      (unsigned long)systemError);
    } else {
        std::snprintf(line, sizeof line, "start failed: %s", step);
    }
    GWErrorLog("%s", line);
    std::fprintf(stderr, "%s\n", line);
    std::fflush(stderr);
}

namespace {

// The engine's own error of the failed step, when it recorded one.
RwUInt32 engineError(void) {
    RwError error;
    RwErrorGet(&error);
    return error.errorCode == E_RW_NOERROR ? 0u : (RwUInt32)error.errorCode;
}

RwBool failed(const RwChar *step) {
    RsStartFailure(step, engineError());
    return FALSE;
}

}  // namespace

RwBool RsEngineStart(void *window) {
    if (!RwEngineInit(nullptr)) return failed("graphics engine initialisation");
    engineState = engineInitialised;
    if (!RsPlatform()->engineInitialised()) return failed("graphics engine set-up");
    RsEventHandler(rsDEBUGINIT, nullptr);
    if (RsEventHandler(rsPLUGINATTACH, nullptr) == rsEVENTERROR) return failed("graphics engine plug-ins");
    if (RsEventHandler(rsINPUTHANDLERSET, nullptr) == rsEVENTERROR) return failed("input handler");
    RwEngineOpenParams params;
    params.displayID = window;
    if (!RwEngineOpen(&params)) return failed("graphics engine open");
    engineState = engineOpen;
    // The device choice says itself which of its steps failed.
    RwBool chosen = RsEventHandler(rsSELECTDEVICE, window) != rsEVENTERROR;
    if (!chosen || !RwEngineStart()) {
        if (chosen) failed("graphics engine start on the chosen device");
        RwEngineClose();
        RwEngineShutdown();
        engineState = engineDown;
        return FALSE;
    }
    engineState = engineStarted;
    RsEventHandler(rsIMAGELOADERS, nullptr);
    return TRUE;
}

void RsEngineStop(void) {
    RwEngineStop();
    RwEngineClose();
    RwEngineShutdown();
    engineState = engineDown;
}

void _rsEngineTakeDown(void) {
    if (engineState == engineStarted) RwEngineStop();
    if (engineState >= engineOpen) RwEngineClose();
    if (engineState >= engineInitialised) RwEngineShutdown();
    engineState = engineDown;
}

RwInt32 RsVideoModeListBuild(RsVideoModeList *list) {
    list->count = 0;
    list->defaultEntry = 0;
    RwInt32 modes = RwEngineGetNumVideoModes();
    for (RwInt32 i = 0; i < modes && list->count < rsMAXVIDEOMODEENTRIES; i++) {
        RwVideoMode mode;
        if (RwEngineGetVideoModeInfo(&mode, i) == nullptr) continue;
        RwBool fullScreen = (mode.flags & 1) != 0;
        if (fullScreen && !listedFullScreenSize(mode)) continue;
        RsVideoModeEntry *entry = &list->entries[list->count];
        // A windowed mode keeps the application's window size (only a
        // full-screen choice changes it), so its entry names that size, not
        // the desktop's that the driver's record holds.
        RwInt32 width = mode.width, height = mode.height;
        if (!fullScreen && RsGlobal.width > 0 && RsGlobal.height > 0) {
            width = RsGlobal.width;
            height = RsGlobal.height;
        }
        std::snprintf(entry->text, sizeof entry->text, "%lu x %lu x %lu %s", (unsigned long)(RwUInt32)width,
                      (unsigned long)(RwUInt32)height, (unsigned long)(RwUInt32)mode.depth,
                      fullScreen ? "(Fullscreen)" : "(Window)");
        entry->mode = i;
        if (fullScreen && mode.width == 640 && mode.height == 480) list->defaultEntry = list->count;
        list->count++;
    }
    return list->count;
}

RwBool RsSelectDevice(void) {
    RwInt32 count = RwEngineGetNumSubSystems();
    if (count <= 0) return failed("no graphics device");
    if (count > RSMAXSUBSYSTEMS) count = RSMAXSUBSYSTEMS;
    for (RwInt32 i = 0; i < count; i++) RwEngineGetSubSystemInfo(&subSystems[i], i);
    RwInt32 subSystem = RwEngineGetCurrentSubSystem();
    RwInt32 mode = RwEngineGetCurrentVideoMode();
    if (!RsPlatform()->selectVideoMode(PSGLOBAL(window), &mode)) return failed("device and mode dialog");
    RsChosenVideoMode = mode;
    if (!RwEngineSetSubSystem(subSystem)) return failed("graphics device");
    if (!RwEngineSetVideoMode(mode)) return failed("video mode");
    RwVideoMode info;
    if (RwEngineGetVideoModeInfo(&info, mode) != nullptr && (info.flags & 1) != 0) {
        RsGlobal.width = info.width;
        RsGlobal.height = info.height;
        PSGLOBAL(fullScreen) = 1;
    }
    return TRUE;
}
