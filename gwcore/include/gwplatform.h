// The platform seam of the game engine library: everything the shell, the
// frame pump and the input layer need of the system, as one table with two
// implementations. The Windows one runs the window, the device dialog and
// DirectInput 7; the headless one (gwheadless.h) has no window, a fake
// clock and scripted input, so programs run natively and deterministically.
#pragma once

#include <cstdio>

#include "rwcore.h"

// One joystick reading: the axes in -1000..1000 (0 inside the dead zone)
// and the 32 button bytes (bit 0x80 set while held).
typedef struct GWJoystickState {
    RwInt32 x;
    RwInt32 y;
    RwUInt8 buttons[32];
} GWJoystickState;

enum RsMessageKind : RwInt32 {
    rsMESSAGESTOP = 0,     // stop icon
    rsMESSAGEWARNING = 1   // warning icon
};

typedef struct RsPlatformInterface {
    // Milliseconds of a free-running clock; wraps at 2^32.
    RwUInt32 (*timeNow)(void);
    // Dispatches every pending window message; TRUE when there was at least
    // one, so the turn is not idle.
    RwBool (*pumpMessages)(void);
    // Lets the user choose one of the current sub-system's video modes for
    // `window`, the engine open: TRUE with the engine's mode index in
    // *mode, FALSE when nothing was chosen.
    RwBool (*selectVideoMode)(void *window, RwInt32 *mode);
    // A message box of `kind` without an owner window.
    void (*messageBox)(const RwChar *text, const RwChar *caption, RsMessageKind kind);
    // Writes `text` as it is to the debugger output.
    void (*debugOutput)(const RwChar *text);
    // Opens a file of the runtime library by the game's name ("\" between
    // folders, any case on Windows) with an fopen mode; null when it cannot.
    FILE *(*fileOpen)(const RwChar *name, const RwChar *mode);
    // Runs once the engine is initialised, before its plugins attach; may
    // adapt the engine's file interface. FALSE fails the engine start.
    RwBool (*engineInitialised)(void);
    // Makes the window's timer 0 tick every `period` milliseconds.
    void (*timerSet)(void *window, RwUInt32 period);

    // Creates the input devices for `window`: TRUE when the keyboard exists
    // (a joystick is optional). FALSE leaves the program without input.
    RwBool (*inputStart)(void *window);
    // TRUE once the keyboard device exists.
    RwBool (*keyboardExists)(void);
    // Acquires the keyboard; FALSE when it cannot (as while unfocused).
    RwBool (*keyboardAcquire)(void);
    void (*keyboardUnacquire)(void);
    // Polls the keyboard and reads its 256 DirectInput bytes; FALSE, the
    // buffer untouched, when the read fails.
    RwBool (*keyboardRead)(RwUInt8 *state);
    // TRUE when a joystick was found at input start.
    RwBool (*joystickExists)(void);
    // Acquires the joystick; FALSE when it cannot.
    RwBool (*joystickAcquire)(void);
    void (*joystickUnacquire)(void);
    // Polls and reads the joystick into *state; input lost on the way is
    // followed by an acquire, and the state is used whatever the read gave.
    void (*joystickRead)(GWJoystickState *state);
} RsPlatformInterface;

// The platform in use: the Windows one on Windows builds, the headless one
// elsewhere, until RsPlatformSet changes it.
const RsPlatformInterface *RsPlatform(void);
// Installs `platform` (null: the build's own); the previous one.
const RsPlatformInterface *RsPlatformSet(const RsPlatformInterface *platform);

// The headless platform's table.
const RsPlatformInterface *GWHeadlessPlatform(void);
// The build's own platform table.
const RsPlatformInterface *_rsDefaultPlatform(void);

// The host's spelling of a name the game spells with "\" and in any case:
// on Windows the name itself; elsewhere "\" becomes "/", and when the name
// does not exist as spelt each folder and file name that exists under
// another case is taken in that case. FALSE when it does not fit `size`.
RwBool _gwHostPath(const RwChar *name, RwChar *out, size_t size);

// ---- What both platforms' window handling shares ------------------------------

// The input start of the window's creation: GWUSRIInit, then timer 0 at
// 16 ms, or on failure the message box "Error initializing GWUSRI" and no
// timer. TRUE when input started.
RwBool _rsInputStart(void *window);

// What the window's destruction does: quit = 1, input shut down.
void _rsWindowDestroyed(void);

// Undoes whatever RsEngineStart and RsEngineStop left done (stop, close,
// shut down as far as the engine got); nothing when the engine is down.
void _rsEngineTakeDown(void);
