// The application record, the event dispatcher and the game's handling of
// the events, the command line and the key messages.
#include <cstring>

#include "gwcore.h"
#include "gwplatform.h"
#include "rpanim.h"
#include "rpbone.h"
#include "rtpng.h"

namespace {

// Routes the application's events through RsEventHandler: the game's handler sees each one first,
// the default handling takes what it leaves, and a hook may watch the result. Start-up, engine
// start, resizing, idling and shutdown all travel this way, while key messages go to the handler
// stored in RsGlobal. The remaining functions are small services over the platform table and the
// engine's memory functions. rsINITIALISE belongs before any input handler is attached, because it
// resets the record and drops them.
RsPlatformGlobal platformGlobal;
RsEventHook eventHook = nullptr;

RsEventStatus answerOf(RwBool ok) { return ok ? rsEVENTPROCESSED : rsEVENTERROR; }

// Stops at the first plugin that fails. The engine accepts plugins only before it is opened, so
// this event has to come ahead of that.
RsEventStatus attachPlugins(void) {
    if (!RpWorldPluginAttach()) return rsEVENTERROR;
    if (!RpBonePluginAttach()) return rsEVENTERROR;
    if (!RpAnimPluginAttach()) return rsEVENTERROR;
    return rsEVENTPROCESSED;
}

RsEventStatus registerImageLoaders(void) {
    if (!RwImageRegisterImageFormat("bmp", RwImageReadBMP, nullptr)) return rsEVENTERROR;
    if (!RwImageRegisterImageFormat("png", RwImageReadPNG, nullptr)) return rsEVENTERROR;
    return rsEVENTPROCESSED;
}

// The default handling of events 1..16 the game left alone.
RsEventStatus defaultHandling(RsEvent event, void *param) {
    switch (event) {
    case rsCOMMANDLINE:
        return RsCommandLine((const RwChar *)param);
    case rsDEBUGINIT:
        return RsDebugInit();
    case rsIMAGELOADERS:
        return registerImageLoaders();
    case rsRWINITIALISE:
        return answerOf(RsEngineStart(param));
    case rsRWTERMINATE:
        RsEngineStop();
        return rsEVENTPROCESSED;
    case rsSELECTDEVICE:
        return answerOf(RsSelectDevice());
    case rsINITIALISE:
        return answerOf(RsGlobalInit());
    case rsTERMINATE:
        return rsEVENTPROCESSED;  // nothing to release
    default:
        return rsEVENTNOTPROCESSED;
    }
}

}  // namespace

RsGlobalType RsGlobal = {RSAPPNAME, 0, 0, 0, &platformGlobal,
                         {0, 0, nullptr}, {1, 0, nullptr}, {2, 0, nullptr}};

void RsEventHandlerSetHook(RsEventHook hook) { eventHook = hook; }

RsEventStatus RsEventHandler(RsEvent event, void *param) {
    RsEventStatus result = RsGameEventHandler(event, param);
    // Set whatever the game answered, so a handler cannot hold back the quit.
    if (event == rsQUIT) RsGlobal.quit = 1;
    // Only rsEVENTNOTPROCESSED passes an event on; after rsEVENTERROR the default handling is not
    // tried.
    if (result == rsEVENTNOTPROCESSED && event >= rsCOMMANDLINE && event <= rsTERMINATE) {
        result = defaultHandling(event, param);
    }
    // The hook sees the final result but cannot change it.
    if (eventHook != nullptr) eventHook(event, param, result);
    return result;
}

RsEventStatus RsGameEventHandler(RsEvent event, void *param) {
    switch (event) {
    case rsCAMERARESIZE:
        RsCameraSize(RsCurrentCamera, (const RwRect *)param, 0.7f, 1.3333334f);
        return rsEVENTPROCESSED;
    case rsINPUTHANDLERSET:
        // Device 1 takes no handler; the refusal is the game's as well.
        RsInputDeviceAttach(1, RsGameEventHandler);
        return rsEVENTPROCESSED;
    case rsPLUGINATTACH:
        return attachPlugins();
    case rsRWINITIALISE:
        // RsSceneCreate starts the engine itself, and either answer ends the handling here, so the
        // default's RsEngineStart does not run a second time.
        return answerOf(RsSceneCreate(param));
    case rsRWTERMINATE:
        RsSceneDestroy();
        return rsEVENTPROCESSED;
    case rsINITIALISE:
        // Has just set both sizes to 0, so the lines below make them 640 by 480.
        RsGlobalInit();
        if (RsGlobal.width == 0) RsGlobal.width = 640;
        if (RsGlobal.height == 0) RsGlobal.height = 480;
        return rsEVENTPROCESSED;
    case rsIDLE:
        RsIdle();
        return rsEVENTPROCESSED;
    case rsKEYDOWN:
    case rsKEYUP:
        return rsEVENTPROCESSED;
    default:
        return rsEVENTNOTPROCESSED;
    }
}

RwBool RsGlobalInit(void) {
    RsGlobal.appName = RSAPPNAME;
    RsGlobal.width = 0;
    RsGlobal.height = 0;
    RsGlobal.quit = 0;
    RsGlobal.keyboard = {0, 0, nullptr};
    RsGlobal.device1 = {1, 0, nullptr};
    RsGlobal.device2 = {2, 0, nullptr};
    platformGlobal.fullScreen = 0;
    platformGlobal.spare[0] = 0;
    platformGlobal.spare[1] = 0;
    RsGlobal.ps = &platformGlobal;
    return TRUE;
}

// Takes device 0, the keyboard, and device 2; any other number returns FALSE and changes nothing.
// A later handler replaces the earlier one.
RwBool RsInputDeviceAttach(RwInt32 device, RsInputEventHandler handler) {
    RsInputDevice *target = nullptr;
    if (device == 0) target = &RsGlobal.keyboard;
    if (device == 2) target = &RsGlobal.device2;
    if (target == nullptr) return FALSE;
    target->inputEventHandler = handler;
    target->used = 1;
    return TRUE;
}

RsEventStatus RsKeyboardEventHandler(RsEvent event, void *param) {
    if (!RsGlobal.keyboard.used || RsGlobal.keyboard.inputEventHandler == nullptr) {
        return rsEVENTNOTPROCESSED;
    }
    return RsGlobal.keyboard.inputEventHandler(event, param);
}

RsEventStatus RsInputDevice2EventHandler(RsEvent event, void *param) {
    if (!RsGlobal.device2.used || RsGlobal.device2.inputEventHandler == nullptr) {
        return rsEVENTNOTPROCESSED;
    }
    return RsGlobal.device2.inputEventHandler(event, param);
}

RsEventStatus RsCommandLine(const RwChar *commandLine) {
    if (commandLine == nullptr) return rsEVENTPROCESSED;
    // A word is handed on whole, however long: it is copied into a buffer of
    // its own size.
    const RwChar *at = commandLine;
    while (*at != '\0') {
        // The length is 0 at a space, so a run of spaces yields no empty words: "a.txt  b.txt"
        // sends two events. Quotes have no special meaning, and a quoted name with a space in it
        // is split.
        size_t length = std::strcspn(at, " ");
        if (length > 0) {
            RwChar *word = (RwChar *)GWMemAlloc((RwUInt32)length + 1);
            // When memory runs out this word is skipped and the rest are still sent.
            if (word != nullptr) {
                std::memcpy(word, at, length);
                word[length] = '\0';
                RsEventHandler(rsFILEARGUMENT, word);
                // The word lives only as long as the event, so a handler that wants to keep it has
                // to copy it.
                GWMemFree(word);
            }
        }
        at += length;
        if (*at == ' ') at++;
    }
    return rsEVENTPROCESSED;
}

void RsDebugMessageHandler(RwDebugType, const RwChar *text) {
    const RsPlatformInterface *platform = RsPlatform();
    platform->debugOutput(text != nullptr ? text : "");
    platform->debugOutput("\n");
}

RsEventStatus RsDebugInit(void) {
    RwDebugSetHandler(RsDebugMessageHandler);
    _rwDebugMessage(rwDEBUGMESSAGE, "virazizurazurovu\\gwcore\\main", 403, RsGlobal.appName,
                    "Debugging Initialised");
    return rsEVENTPROCESSED;
}

RsEventStatus RsKeyMessage(RwBool down, RwUInt32 keyData) {
    // Windows sets bit 30 when the key was already down. It is set on every key-up too, so it may
    // be tested only for a press.
    if (down && (keyData & (1u << 30)) != 0) return rsEVENTNOTPROCESSED;  // auto-repeat
    RsKeyStatus status;
    // Bits 16 to 23 hold the scan code and bit 24 marks an extended key, which is moved up by
    // 0x80: the right arrow, 0x4D, becomes 0xCD.
    status.scanCode = (RwInt32)((keyData >> 16) & 0xFF);
    if ((keyData & (1u << 24)) != 0) status.scanCode += 0x80;
    // An extended key of a scan code above 0x7F lies past the table: no key.
    status.keyCode = status.scanCode <= 0xFF ? (RwInt32)RsScanCodeKey((RwUInt8)status.scanCode) : 0xFF;
    // The status is a local variable, so a handler must not keep the pointer after it returns.
    return RsKeyboardEventHandler(down ? rsKEYDOWN : rsKEYUP, &status);
}

RwBool RsErrorMessage(const RwChar *text) {
    RsPlatform()->messageBox(text, "Vorthanef(tm) Application Error", rsMESSAGESTOP);
    return TRUE;
}

RwBool RsWarningMessage(const RwChar *text) {
    RsPlatform()->messageBox(text, "Vorthane(tm) Application Warning", rsMESSAGEWARNING);
    return TRUE;
}

RwUInt32 RsTimer(void) { return RsPlatform()->timeNow(); }

// Copies the path with each '/' turned into '\\', so "a/b" becomes "a\\b" and the caller's text
// stays untouched. The copy comes from the engine's allocator and has to go back through
// RsPathnameDestroy. A null path or failed allocation gives null.
RwChar *RsPathnameCreate(const RwChar *path) {
    if (path == nullptr) return nullptr;
    RwOsMemoryInterface *memory = RwOsGetMemoryInterface();
    if (memory == nullptr) return nullptr;
    size_t length = std::strlen(path);
    RwChar *copy = (RwChar *)memory->rwmalloc(length + 1);
    if (copy == nullptr) return nullptr;
    std::memcpy(copy, path, length + 1);
    for (RwChar *at = copy; *at != '\0'; at++) {
        if (*at == '/') *at = '\\';
    }
    return copy;
}

void RsPathnameDestroy(RwChar *path) {
    if (path == nullptr) return;
    RwOsMemoryInterface *memory = RwOsGetMemoryInterface();
    if (memory != nullptr) memory->rwfree(path);
}

RwChar RsPathGetSeparator(void) { return '\\'; }

RwBool _rsInputStart(void *window) {
    if (!GWUSRIInit(window)) {
        RsPlatform()->messageBox("Error initializing GWUSRI", "GWUSRI", rsMESSAGESTOP);
        return FALSE;
    }
    // Started only once input is up; a period of 16 ms asks for about 60 ticks a second.
    RsPlatform()->timerSet(window, 16);
    return TRUE;
}

void _rsWindowDestroyed(void) {
    // Sets quit directly instead of sending rsQUIT, so neither the game nor the hook gets an event
    // for it.
    RsGlobal.quit = 1;
    GWUSRIShutdown();
}
