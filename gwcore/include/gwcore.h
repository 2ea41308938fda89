// The game engine library's platform layer: the application shell and its
// events, the frame pump with the frame clock and input (GWUSRI), the INI
// reader, the numbered-file layer and the core utilities.
//
// Everything here runs on the game's one thread. What differs between
// Windows and a program without a window (the clock, the message pump, the
// device dialog, message boxes, debugger output and the input devices) is
// reached through the platform table of gwplatform.h.
#pragma once

#include <cstdarg>
#include <cstdio>

#include "rpworld.h"
#include "rwcore.h"

#if defined(_WIN32)
#define GWCDECL __cdecl
#else
#define GWCDECL
#endif

// ---- Application events -----------------------------------------------------

enum RsEvent : RwInt32 {
    rsCAMERARESIZE = 0,     // parameter: RwRect * of the new size, or null
    rsCOMMANDLINE = 1,      // parameter: the command line text
    rsFILEARGUMENT = 2,     // parameter: one file name
    rsDEBUGINIT = 3,
    rsINPUTHANDLERSET = 4,
    rsPLUGINATTACH = 8,
    rsIMAGELOADERS = 9,
    rsRWINITIALISE = 12,    // parameter: the main window
    rsRWTERMINATE = 13,
    rsSELECTDEVICE = 14,    // parameter: the main window
    rsINITIALISE = 15,
    rsTERMINATE = 16,
    rsIDLE = 17,
    rsKEYDOWN = 18,         // parameter: RsKeyStatus *
    rsKEYUP = 19,           // parameter: RsKeyStatus *
    rsQUIT = 20
};

enum RsEventStatus : RwInt32 {
    rsEVENTERROR = 0,
    rsEVENTPROCESSED = 1,
    rsEVENTNOTPROCESSED = 2
};

// The parameter of rsKEYDOWN and rsKEYUP.
typedef struct RsKeyStatus {
    RwInt32 scanCode;  // bits 16-23 of the key message, + 0x80 for an extended key
    RwInt32 keyCode;   // RsScanCodeKey of the scan code; 0xFF above 0xFF
} RsKeyStatus;

typedef RsEventStatus (*RsInputEventHandler)(RsEvent event, void *param);

typedef struct RsInputDevice {
    RwInt32 inputDeviceType;  // the device's number
    RwInt32 used;             // 1 once a handler is attached
    RsInputEventHandler inputEventHandler;
} RsInputDevice;

// The Win32 part of the application record.
typedef struct RsPlatformGlobal {
    void *window;     // the main window (HWND), null without a window
    void *instance;   // the module instance (HINSTANCE)
    RwInt32 fullScreen;  // 1 once the dialog chose a full-screen mode
    RwInt32 spare[2];
} RsPlatformGlobal;

typedef struct RsGlobalType {
    const RwChar *appName;  // the window title
    RwInt32 width;          // client area and main camera size in pixels
    RwInt32 height;
    RwInt32 quit;           // 1 once the program is to end
    RsPlatformGlobal *ps;
    RsInputDevice keyboard;  // device 0
    RsInputDevice device1;   // device 1: never takes a handler
    RsInputDevice device2;   // device 2
} RsGlobalType;

extern RsGlobalType RsGlobal;

#define PSGLOBAL(field) (RsGlobal.ps->field)

// The title of the window and of the application's messages.
#define RSAPPNAME "Kelzamar - Gandrovia"

// Dispatches one event: the game's handling first, then the default
// handling of events 1..16 the game did not process; rsQUIT sets quit.
// Answers rsEVENTERROR, rsEVENTPROCESSED or rsEVENTNOTPROCESSED.
RsEventStatus RsEventHandler(RsEvent event, void *param);

// The game's handling of every event; rsEVENTNOTPROCESSED for the events it
// leaves to the default handling and for every number above 19.
RsEventStatus RsGameEventHandler(RsEvent event, void *param);

// Sees every event that passed RsEventHandler with its final answer; set
// by tests only. Null (the default) changes nothing.
typedef void (*RsEventHook)(RsEvent event, void *param, RsEventStatus answer);
void RsEventHandlerSetHook(RsEventHook hook);

// Device 0 or 2: stores the handler and answers TRUE; any other device
// answers FALSE and stores nothing.
RwBool RsInputDeviceAttach(RwInt32 device, RsInputEventHandler handler);

// Device 0's and device 2's handler, or rsEVENTNOTPROCESSED without one.
RsEventStatus RsKeyboardEventHandler(RsEvent event, void *param);
RsEventStatus RsInputDevice2EventHandler(RsEvent event, void *param);

// Defaults of the application record; TRUE.
RwBool RsGlobalInit(void);

// Sends every blank-separated word of `commandLine` (of any length) as
// rsFILEARGUMENT; null or empty sends nothing. rsEVENTPROCESSED.
RsEventStatus RsCommandLine(const RwChar *commandLine);

// Installs RsDebugMessageHandler as the engine's debug handler and sends
// the "Debugging Initialised" message. rsEVENTPROCESSED.
RsEventStatus RsDebugInit(void);

// Writes `text` and "\n" to the debugger output.
void RsDebugMessageHandler(RwDebugType type, const RwChar *text);

// A key message's data word (lParam): sends rsKEYDOWN (`down` non-zero,
// dropped for an auto-repeat, bit 30) or rsKEYUP with its RsKeyStatus to
// RsKeyboardEventHandler. The handler's answer, rsEVENTNOTPROCESSED for a
// dropped repeat.
RsEventStatus RsKeyMessage(RwBool down, RwUInt32 keyData);

// The scan-code table: a scan code (with 0x80 for extended keys) to its
// key code; 0xFF = no key.
RwUInt32 RsScanCodeKey(RwUInt8 scanCode);

// ---- Engine start and scene -----------------------------------------------

// Starts the graphics engine on `window` with the device and video-mode
// choice; TRUE when it runs. A failure after the engine opened closes and
// shuts it down again.
RwBool RsEngineStart(void *window);
// Stops, closes and shuts the engine down.
void RsEngineStop(void);

// Starts the engine and creates the main camera and an empty world; TRUE,
// or FALSE with the camera gone when a step fails.
RwBool RsSceneCreate(void *window);
// Removes and destroys the main camera and the world, stops the engine.
void RsSceneDestroy(void);

// The device and video-mode choice (the dialog on Windows). TRUE when a
// mode is set; a full-screen mode sets the application size and fullScreen.
RwBool RsSelectDevice(void);

// Renders one frame with the current camera when a world and one exist.
void RsIdle(void);
// Clears the camera to GWClearColour, renders the world, shows the raster.
void RsRender(RpWorld *world, RwCamera *camera);

// A camera with a frame and a width x height frame-buffer sub-raster (and a
// depth one with `zBuffer`), or null with nothing left behind.
RwCamera *RsCameraCreate(RwInt32 width, RwInt32 height, RwBool zBuffer);
// Destroys the camera, its frame, its rasters and their parents; null: nothing.
void RsCameraDestroy(RwCamera *camera);
// Resizes the camera's rasters to `rect` (null: the mode's or the raster's
// size) and sets its view window from `viewWindow` and `aspectRatio`.
void RsCameraSize(RwCamera *camera, const RwRect *rect, RwReal viewWindow, RwReal aspectRatio);
// Shows the camera's raster in the main window.
void RsCameraShowRaster(RwCamera *camera);

// The world, the main camera and the camera the idle render draws.
extern RpWorld *GWWorld;
extern RwCamera *GWMainCamera;
extern RwCamera *RsCurrentCamera;
// Colour of every frame's clear; starts as opaque black.
extern RwRGBA GWClearColour;

// Milliseconds of the platform clock.
RwUInt32 RsTimer(void);

// A copy of `path` with every "/" turned into "\", allocated through the
// engine's memory interface; null on failure. RsPathnameDestroy frees it.
RwChar *RsPathnameCreate(const RwChar *path);
void RsPathnameDestroy(RwChar *path);
RwChar RsPathGetSeparator(void);

// Message boxes with the application's captions; TRUE.
RwBool RsErrorMessage(const RwChar *text);
RwBool RsWarningMessage(const RwChar *text);

// ---- Windows shell (Windows builds only) -------------------------------------

// Creates the application: events, window, engine, scene. Always 0.
RwInt32 RsInitInstance(void *instance, void *prevInstance, RwChar *commandLine, RwInt32 showCmd);
// Destroys the main window, sends rsTERMINATE; the wParam of the last
// message the frame pump read.
RwInt32 RsWindowDestroy(void);
RwBool RsWindowSetText(const RwChar *text);
RwBool RsAlwaysOnTop(RwBool flag);

// ---- Video mode list of the device dialog -------------------------------------

#define rsMAXVIDEOMODEENTRIES 64

typedef struct RsVideoModeEntry {
    RwChar text[64];  // "%lu x %lu x %lu %s"
    RwInt32 mode;     // the engine's video mode index
} RsVideoModeEntry;

typedef struct RsVideoModeList {
    RsVideoModeEntry entries[rsMAXVIDEOMODEENTRIES];
    RwInt32 count;
    RwInt32 defaultEntry;  // list position preselected
} RsVideoModeList;

// Fills `list` from the current sub-system's video modes as the dialog
// lists them; the count of entries.
RwInt32 RsVideoModeListBuild(RsVideoModeList *list);

// The mode the dialog chose; the engine's current mode until then.
extern RwInt32 RsChosenVideoMode;

// ---- Frame pump, frame clock and input -----------------------------------------

// One turn: messages, or the idle render when there were none, then the
// per-frame updates. 1 while quit is 0, else 0.
RwInt32 RsFramePump(void);

typedef RwUInt8 GWUSRIKey;

// Key codes of the joystick.
#define GWUSRIKEY_JOYLEFT 113
#define GWUSRIKEY_JOYRIGHT 114
#define GWUSRIKEY_JOYUP 115
#define GWUSRIKEY_JOYDOWN 116

// Receives the key state and key edge arrays (256 bytes each) every poll.
typedef void(GWCDECL *GWUSRICallback)(RwUInt8 *keyState, RwUInt8 *keyEdge);

// Starts the input devices for `window`; TRUE when the keyboard exists.
RwBool GWUSRIInit(void *window);
// Stops reading input; the devices stay.
void GWUSRIShutdown(void);
// Frame clock, 9 ms limiter, focus, device read and callback.
void GWUSRIPoll(void);
// Reads keyboard and joystick into the arrays; FALSE when the keyboard
// cannot be read (its edges are then cleared, its states kept).
RwBool GWUSRIReadDevices(void);
GWUSRIKey GWUSRIKeyFromCode(RwUInt8 code);
RwInt32 GWUSRISetCallback(GWUSRICallback callback);
// Stores the rate; after GWUSRIInit the timer gets 1000 / rate ms. Rate 0
// keeps the timer.
void GWUSRISetRate(RwUInt8 rate);
// The focus flag the window's activation writes.
void GWUSRISetFocus(RwBool focus);

RwReal GWTimeGetFPS(void);
RwUInt32 GWTimeGetFrameMs(void);
RwUInt32 GWTimeNow(void);

// What the input layer holds, for the platform and for tests.
typedef struct GWUSRIState {
    RwUInt8 keyState[256];
    RwUInt8 keyEdge[256];
    RwUInt8 keyboardBuffer[256];
    RwUInt8 previousBuffer[256];
    GWUSRICallback callback;
    void *window;
    RwUInt8 rate;
    RwInt32 initialised;  // GWUSRIInit succeeded
    RwInt32 focus;
    RwInt32 acquired;
    RwInt32 enabled;
    // frame clock
    RwUInt32 frameCounter;
    RwUInt32 startTime;
    RwUInt32 currentStamp;
    RwUInt32 previousStamp;
    RwReal frameRate;
    RwUInt32 frameMs;
} GWUSRIState;

extern GWUSRIState GWUSRI;

// Back to the state at program start (tests and the headless stop).
void _gwUSRIReset(void);

// ---- INI reader --------------------------------------------------------------

// The decimal value of `key` in `section` of the INI file `fileName`
// (section and key without regard to case), or `defaultValue` when the
// file, the section or the key is missing.
RwInt32 GWIniGetInt(const RwChar *section, const RwChar *key, RwInt32 defaultValue,
                    const RwChar *fileName);

// Removes leading and trailing blanks, tabs and bytes of 0x80 and above, in place.
void GWStrTrim(RwChar *text);

// ---- Numbered files ---------------------------------------------------------

#define GWFILEMAXHANDLES 10

typedef RwInt32 GWFileHandle;

// 1; the first call empties the ten slots.
RwInt32 GWFileInit(void);
// Handle 1..10, or -1. Mode 0 "rb", 1 "r+b" or else "wb", 2 "r+".
GWFileHandle GWFileOpen(RwInt32 unused, RwInt32 mode, const RwChar *fileName);
// 1, or -1 for a bad or free handle or a failed close.
RwInt32 GWFileClose(GWFileHandle handle);
// One whole block of `size` bytes: 1, or -1.
RwInt32 GWFileRead(void *buffer, RwUInt32 size, GWFileHandle handle);
RwInt32 GWFileWrite(const void *buffer, RwUInt32 size, GWFileHandle handle);
// Origin 0 start, 1 current, 2 end: 1, or -1.
RwInt32 GWFileSeek(GWFileHandle handle, RwUInt32 offset, RwInt32 origin);
RwInt32 GWFileNoOp(void);

// Closes every open slot and forgets the initialisation (tests and the
// headless stop).
void _gwFileReset(void);

// ---- Core utilities ----------------------------------------------------------

void *GWMemAlloc(RwUInt32 size);
void GWMemFree(void *memory);
void GWMemSet(void *memory, RwInt32 value, RwUInt32 count);
// Copies correctly between overlapping areas.
void GWMemCopy(void *destination, const void *source, RwUInt32 count);

// Size of the formatting buffers of GWDebugPrint and GWErrorLog, terminator
// included; longer texts are cut.
#define GWPRINTBUFFERSIZE 256

// Formats and writes to the standard output without a line end.
void GWDebugPrint(const RwChar *format, ...);
// Formats and appends the text and "\n" to ".\ERRORLOG.LOG"; nothing when
// the log cannot be opened.
void GWErrorLog(const RwChar *format, ...);

// Polygons of every sector and triangles of every clump's atomics in GWWorld.
RwUInt32 GWWorldCountPolygons(void);
