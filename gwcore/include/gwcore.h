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

// A step of the program's start failed: "start failed: STEP" with the
// system's error code (GetLastError, an HRESULT) when not 0, written to the
// error log (GWErrorLog) and the standard error, so that a start that ends
// at once says why.
void RsStartFailure(const RwChar *step, RwUInt32 systemError);

// Starts the graphics engine on `window` with the device and video-mode
// choice; TRUE when it runs; a failed step is told by RsStartFailure. A failure after the engine opened closes and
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
// Frames RsRender has shown since the program started: whatever was built
// before a reading of it has been on screen once it has grown.
RwUInt32 RsFramesDrawn(void);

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
// Milliseconds the last frame counts: the time the poll measured, or the
// fixed count of the test clock.
RwUInt32 GWTimeGetFrameMs(void);
RwUInt32 GWTimeNow(void);
// The test clock: from now on every poll counts `ms` milliseconds as its
// frame's time, however long the frame took (the limiter still waits its
// 9 ms). 0 goes back to the measured time. A run that must see each timed
// screen for the same number of passes on any machine sets it.
void GWTimeSetFixedFrameMs(RwUInt32 ms);
// The clock the game's draws are seeded from: the platform's time, or
// under the test clock the fixed times of the passes polled since the last
// GWTimeRestartDrawClock, so that a match on the test clock draws the same
// whatever real time it starts at and however long its frames take.
RwUInt32 GWTimeDrawClock(void);
// Starts the test clock's count for the draws again from 0; the platform's
// time is left as it is.
void GWTimeRestartDrawClock(void);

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

// ---- Models, objects and the world ------------------------------------------
//
// Models are loaded clumps; objects are clones of them placed in GWWorld.
// Every handle-taking operation refuses a handle outside its table or of a
// free slot: it does nothing and answers -1, null or 0.

#define GWMAXMODELS 512
#define GWMAXOBJECTS 512

typedef RwInt32 GWModelId;
typedef RwInt32 GWObjId;

typedef struct GWModel {
    RpClump *clump;  // null: free slot
} GWModel;

typedef struct GWObject {
    RpClump *clump;      // a clone of a model's clump in GWWorld; null: free slot
    RwReal userValue;    // the caller's; 1.0 at creation
    RwUInt32 motion;     // non-zero: GWMotionUpdate moves the object
    RwV3d motionPos;     // relative to the world's origin
    RwV3d velocity;      // added to motionPos once per update
} GWObject;

extern GWModel GWModelTable[GWMAXMODELS];
extern GWObject GWObjectTable[GWMAXOBJECTS];

// ".dff" (any case): the first free model slot, or -1 when the table is
// full or the clump cannot be read. ".bsp": 0 once the world read becomes
// GWWorld (the world it replaces is destroyed), -1 with GWWorld kept when
// it cannot be read. Any other ending: 0, nothing loaded.
GWModelId GWModelLoad(const RwChar *fileName);
void GWModelDestroy(GWModelId model);
RpClump *GWModelGetClump(GWModelId model);

// Positions are relative to the world's origin, angles in degrees.
// The first free object slot holding a clone of the model at the origin,
// in GWWorld; -1 when the table is full, the model invalid or the clone fails.
GWObjId GWObjCreate(GWModelId model);
void GWObjDestroy(GWObjId object);
RpClump *GWObjGetClump(GWObjId object);
// Turns about the object's own axis.
void GWObjRotateX(GWObjId object, RwReal angle);
void GWObjRotateY(GWObjId object, RwReal angle);
void GWObjRotateZ(GWObjId object, RwReal angle);
// Moves along the world axis, orientation kept.
void GWObjTranslateX(GWObjId object, RwReal distance);
void GWObjTranslateY(GWObjId object, RwReal distance);
void GWObjTranslateZ(GWObjId object, RwReal distance);
// One coordinate set, the other two kept; the orientation is reset.
void GWObjSetX(GWObjId object, RwReal x);
void GWObjSetY(GWObjId object, RwReal y);
void GWObjSetZ(GWObjId object, RwReal z);
// The matrix becomes a translation to origin + pos / to the position + move,
// without flagging the frame.
void GWObjSetPos(GWObjId object, const RwV3d *pos);
void GWObjMove(GWObjId object, const RwV3d *move);
void GWObjGetPos(GWObjId object, RwV3d *pos);
// Scales every vertex of every morph target of the clump's geometries.
void GWObjScale(GWObjId object, RwReal factor);
void GWObjSetUserValue(GWObjId object, RwReal value);
void GWObjSetMotion(GWObjId object, RwUInt32 flag);
void GWObjSetMotionPos(GWObjId object, const RwV3d *pos);
void GWObjSetVelocity(GWObjId object, const RwV3d *velocity);

// Empties the model, object, camera and light slots (and the lights' attach
// flags); the current camera becomes the main camera, its handle -1.
void GWTablesReset(void);
void GWTablesInit(void);
// Takes out and destroys every object, camera, model and light, in that
// order; the world stays and the slots keep their values.
void GWWorldDestroy(void);
RwInt32 GWMotionOpen(void);
RwInt32 GWMotionClose(void);
// Every object with motion: motion position += velocity, then placed there. 0.
RwInt32 GWMotionUpdate(void);

// The clump / world of a file (null when it cannot be read); the image path
// becomes the textures folder beside the file's folder.
RpClump *GWClumpRead(const RwChar *fileName);
RpWorld *GWWorldRead(const RwChar *fileName);
// Sets the image path to the file's folder followed by `sub` and "\"; 0 for
// a null name or no memory, else 1.
RwInt32 GWImagePathFromModel(const RwChar *fileName, const RwChar *sub);

// ---- Cameras and lights --------------------------------------------------------

#define GWMAXCAMERAS 64
#define GWMAXLIGHTS 10

typedef RwInt32 GWCamId;
typedef RwInt32 GWLightId;

typedef struct GWCamera {
    RwCamera *camera;     // null: free slot
    RwUInt32 attached;    // 1: follows `object`
    GWObjId object;
    RwReal attachOffset;  // along the camera's own at vector
} GWCamera;

typedef struct GWLight {
    RpLight *light;       // null: free slot
    RwUInt32 attached;
    GWObjId object;
} GWLight;

extern GWCamera GWCameraTable[GWMAXCAMERAS];
extern GWLight GWLightTable[GWMAXLIGHTS];
extern RpLight *GWAmbientLight;

// A camera of the window's size with a depth buffer, far 200, near 0.1, at
// the centre of GWWorld's box: the first free slot, or -1 when the table is
// full or the camera cannot be made.
GWCamId GWCamCreate(void);
void GWCamDestroy(GWCamId camera);
// Places the camera, unrotated, at the centre of GWWorld's box. TRUE;
// FALSE for a bad handle or without a world.
RwBool GWCamCentre(GWCamId camera);
void GWCamAddToWorld(GWCamId camera);
// The camera becomes the one the idle render and the overlay use.
void GWCamSelect(GWCamId camera);
GWCamId GWCamGetCurrent(void);
// One coordinate set (origin + value), the others kept, orientation reset;
// writes the matrix without flagging the frame.
void GWCamSetX(GWCamId camera, RwReal x);
void GWCamSetY(GWCamId camera, RwReal y);
void GWCamSetZ(GWCamId camera, RwReal z);
void GWCamTranslateX(GWCamId camera, RwReal distance);
void GWCamTranslateY(GWCamId camera, RwReal distance);
void GWCamTranslateZ(GWCamId camera, RwReal distance);
void GWCamRotateX(GWCamId camera, RwReal angle);
void GWCamRotateY(GWCamId camera, RwReal angle);
void GWCamRotateZ(GWCamId camera, RwReal angle);
// Orientation from rotations about X, Y and Z in radians; the position is
// kept and the frame is not flagged.
void GWCamSetRotation(GWCamId camera, RwReal angleX, RwReal angleY, RwReal angleZ);
void GWCamAttach(GWCamId camera, GWObjId object);
void GWCamSetAttachOffset(GWCamId camera, RwReal offset);
// View window (size, size); the size is kept for GWCamGetViewWindow.
void GWCamSetViewWindow(GWCamId camera, RwReal size);
RwReal GWCamGetViewWindow(void);
void GWCamSetClearColour(RwUInt8 red, RwUInt8 green, RwUInt8 blue, RwUInt8 alpha);
// New frame and rasters of the application's size for the camera, centred
// in the world: GWCamCentre's answer; FALSE for a bad handle or when the
// frame or a raster cannot be made.
RwBool GWCamResize(GWCamId camera);

// The first free light slot with a light on a frame at the world's origin,
// not yet in the world; -1 when the table is full or the light cannot be
// made. Point lights: radius 8, lighting atomics and the world.
GWLightId GWLightCreateDirectional(void);
GWLightId GWLightCreatePoint(void);
void GWLightSetRadius(GWLightId light, RwReal radius);
void GWLightSetPos(GWLightId light, RwReal x, RwReal y, RwReal z);
void GWLightAddToWorld(GWLightId light);
void GWLightAttachToWorld(GWLightId light);
void GWLightRemoveFromWorld(GWLightId light);
void GWLightDestroy(GWLightId light);
// Each byte / 255.
void GWLightSetColour(GWLightId light, RwUInt8 red, RwUInt8 green, RwUInt8 blue, RwUInt8 alpha);
void GWLightRotateX(GWLightId light, RwReal angle);
void GWLightRotateY(GWLightId light, RwReal angle);
void GWLightRotateZ(GWLightId light, RwReal angle);
void GWLightAttach(GWLightId light, GWObjId object);
// The ambient light (0.25 grey) in GWWorld; the previous one is destroyed.
void GWLightCreateAmbient(void);
void GWLightSetAmbientColour(RwUInt8 red, RwUInt8 green, RwUInt8 blue, RwUInt8 alpha);
// Takes the ambient light out of the world and forgets it.
void GWLightRemoveAmbient(void);
// Attached lights to their object's position, attached cameras to it plus
// their offset along their own at vector.
void GWAttachUpdate(void);

// ---- Animated clumps --------------------------------------------------------------

#define GWANIMMAXCLUMPS 32
#define GWANIMMAXQUEUE 32
#define GWANIMMAXRANGES 16
#define GWANIMMAXNAMES 128
#define GWANIMMAXFRAMES 128

#define GWANIMSEQNONE 254   // no sequence played yet
#define GWANIMSEQBLEND 255  // blending

enum GWAnimPlayMode : RwInt32 {
    GWANIMPLAY_QUEUE = 0,
    GWANIMPLAY_BLEND = 1,
    GWANIMPLAY_CUT = 2
};

typedef struct GWAnimRange {
    RwReal start;  // seconds
    RwReal end;
} GWAnimRange;

typedef struct GWAnimClump {
    RpClump *clump;
    RwReal step;         // seconds per update
    RwReal time;         // current time
    RwUInt8 queue[GWANIMMAXQUEUE];
    RwUInt8 queueCount;
    GWAnimRange ranges[GWANIMMAXRANGES];  // range mode, by sequence number
    RwUInt8 current;     // GWANIMSEQNONE, GWANIMSEQBLEND or a sequence number
    RwChar names[GWANIMMAXNAMES][9];  // named mode, by sequence number
    RwUInt32 named;      // 1 named mode, 0 range mode
    RwUInt8 rangeCount;  // ranges read from the INI
    RwUInt8 nameCount;   // names collected
    RwUInt8 blendTarget; // the sequence a blend ends in
} GWAnimClump;

// Makes the clump animated: named mode (mode 1) numbers the clump's own
// sequences in the order their names are met; range mode reads the ranges of
// section `section` of "DFFANIMS.INI" in the current folder. The clump, or
// null when 32 clumps are already animated.
RpClump *GWAnimClumpInit(RpClump *clump, const RwChar *section, RwInt32 mode);
// Forgets the clump and takes its blend sequences off; 1.
RwInt32 GWAnimClumpRemove(RpClump *clump);
// Plays sequence `sequence` (GWAnimPlayMode): 1, or 0 when the engine would
// not start it, the clump is not animated or the number is unknown.
RwInt32 GWAnimPlay(RpClump *clump, RwUInt8 sequence, RwInt32 mode);
// The current sequence; GWANIMSEQNONE for a clump that is not animated.
RwUInt8 GWAnimGetSequence(RpClump *clump);
void GWAnimSetStep(RpClump *clump, RwReal step);
RwReal GWAnimGetStep(RpClump *clump);
// Advances every animated clump by its step.
void GWAnimUpdate(void);

// The records in use, for tests.
RwInt32 GWAnimClumpCount(void);
const GWAnimClump *GWAnimClumpGet(RwInt32 index);
// Removes every animated clump (tests and the headless stop).
void _gwAnimReset(void);

// ---- Math library --------------------------------------------------------------

typedef struct Vec2D {
    RwReal x, y;
} Vec2D;
typedef struct Vec3D {
    RwReal x, y, z;
} Vec3D;
typedef struct Vec4D {
    RwReal x, y, z, w;
} Vec4D;
typedef struct Matrix22 {
    RwReal m[4];
} Matrix22;
typedef struct Matrix33 {
    RwReal m[9];
} Matrix33;
// Rows right, up, at and position, each followed by a word never touched.
typedef struct Matrix34 {
    Vec3D right;
    RwUInt32 pad0;
    Vec3D up;
    RwUInt32 pad1;
    Vec3D at;
    RwUInt32 pad2;
    Vec3D pos;
    RwUInt32 pad3;
} Matrix34;
// Row by row; translation in elements 12, 13, 14.
typedef struct Matrix44 {
    RwReal m[16];
} Matrix44;

// Outputs come first; angles are radians.
RwInt32 GWMathSetSeed(RwUInt32 seed);
// -32768..32767 from a 16-bit step of the seed.
RwInt32 GWMathRandom(void);
RwReal GWVec2Dot(const Vec2D *a, const Vec2D *b);
RwReal GWVec2Length(const Vec2D *v);
void GWVec2Add(Vec2D *out, const Vec2D *a, const Vec2D *b);
void GWVec2Sub(Vec2D *out, const Vec2D *a, const Vec2D *b);
void GWVec2SwapNegate(Vec2D *out, const Vec2D *v);
void GWVec2NegateX(Vec2D *out, const Vec2D *v);
void GWVec2Normalize(Vec2D *out, const Vec2D *v);
void GWVec3Add(Vec3D *out, const Vec3D *a, const Vec3D *b);
void GWVec3Sub(Vec3D *out, const Vec3D *a, const Vec3D *b);
void GWVec3Scale(Vec3D *out, const Vec3D *v, RwReal s);
RwReal GWVec3Dot(const Vec3D *a, const Vec3D *b);
RwReal GWVec3Length(const Vec3D *v);
void GWVec3Normalize(Vec3D *out, const Vec3D *v);
// p moved onto the plane (normal x, y, z, distance w) along the normal.
void GWVec3ProjectOnPlane(Vec3D *out, const Vec3D *p, const Vec4D *plane);
void GWVec3Cross(Vec3D *out, const Vec3D *a, const Vec3D *b);
RwReal GWVec3Distance(const Vec3D *a, const Vec3D *b);
void GWVec3Set(Vec3D *out, RwReal x, RwReal y, RwReal z);
void GWVec3Lerp(Vec3D *out, const Vec3D *a, const Vec3D *b, RwReal t);
void GWVec3Copy(Vec3D *out, const Vec3D *v);
void GWVec4Add(Vec4D *out, const Vec4D *a, const Vec4D *b);
void GWVec4Sub(Vec4D *out, const Vec4D *a, const Vec4D *b);
RwReal GWVec4Dot(const Vec4D *a, const Vec4D *b);
RwReal GWMathZero(void);
void GWMathNop(void);
void GWMat34Identity(Matrix34 *m);
void GWMat34SetPos(Matrix34 *m, const Vec3D *v);
// Only the three diagonal elements change.
void GWMat34SetScale(Matrix34 *m, const Vec3D *v);
void GWMat34RotX(Matrix34 *m, RwReal angle);
void GWMat34RotY(Matrix34 *m, RwReal angle);
void GWMat34RotZ(Matrix34 *m, RwReal angle);
void GWMat44Identity(Matrix44 *m);
void GWMat44SetPos(Matrix44 *m, const Vec3D *v);
void GWMat44RotX(Matrix44 *m, RwReal angle);
void GWMat44RotY(Matrix44 *m, RwReal angle);
void GWMat44RotZ(Matrix44 *m, RwReal angle);
// out = the transpose of a b; out must not be a or b.
void GWMat44Mul(Matrix44 *out, const Matrix44 *a, const Matrix44 *b);
void GWMat44Projection(Matrix44 *m, RwReal distance);
// out = adjoint / determinant; a singular m prints a line and leaves
// non-finite elements. Input first.
void GWMat44Invert(const Matrix44 *m, Matrix44 *out);
void GWMat44Adjoint(const Matrix44 *m, Matrix44 *out);
RwReal GWMat44Det(const Matrix44 *m);
// Columns (a1, a2, a3), (b1, b2, b3), (c1, c2, c3).
RwReal GWMat33Det(RwReal a1, RwReal a2, RwReal a3, RwReal b1, RwReal b2, RwReal b3, RwReal c1,
                  RwReal c2, RwReal c3);
RwReal GWMat22Det(RwReal a, RwReal b, RwReal c, RwReal d);
// Debug lines on the standard output.
void GWVec2Print(const Vec2D *v);
void GWVec3Print(const Vec3D *v);
void GWVec4Print(const Vec4D *v);
void GWMat22Print(const Matrix22 *m);
void GWMat33Print(const Matrix33 *m);
void GWMat34Print(const Matrix34 *m);
