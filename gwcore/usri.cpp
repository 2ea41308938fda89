// The input layer GWUSRI: the frame clock with its 9 ms limiter, the focus
// the window's activation reports, and the key state and edge arrays built
// from the keyboard and joystick readings of the platform's devices.
#include <cstring>

#include "gwcore.h"
#include "gwplatform.h"

GWUSRIState GWUSRI;

namespace {

// GWUSRIKey codes of joystick buttons 0..7.
constexpr RwUInt8 joystickButtonKeys[8] = {120, 117, 119, 118, 123, 124, 121, 122};

GWJoystickState joystick;

// Milliseconds each frame counts under the test clock; 0 when frames count
// the time measured.
RwUInt32 fixedFrameMs;
// The fixed times polled since the draws' clock was last started again.
RwUInt32 drawClock;

void stateAtProgramStart(void) {
    std::memset(&GWUSRI, 0, sizeof GWUSRI);
    GWUSRI.enabled = 1;
    std::memset(&joystick, 0, sizeof joystick);
    fixedFrameMs = 0;
    drawClock = 0;
}

struct StartState {
    StartState() { stateAtProgramStart(); }
} startState;

void readJoystick(const RsPlatformInterface *platform) {
    if (!platform->joystickExists()) return;
    if (!platform->joystickAcquire()) return;
    platform->joystickRead(&joystick);
    GWUSRI.keyState[GWUSRIKEY_JOYLEFT] = joystick.x < 0 ? 1 : 0;
    GWUSRI.keyState[GWUSRIKEY_JOYRIGHT] = joystick.x > 0 ? 1 : 0;
    GWUSRI.keyState[GWUSRIKEY_JOYUP] = joystick.y < 0 ? 1 : 0;
    GWUSRI.keyState[GWUSRIKEY_JOYDOWN] = joystick.y > 0 ? 1 : 0;
    for (int button = 0; button < 8; button++) {
        GWUSRI.keyState[joystickButtonKeys[button]] = (joystick.buttons[button] & 0x80) != 0 ? 1 : 0;
    }
}

}  // namespace

void _gwUSRIReset(void) { stateAtProgramStart(); }

RwBool GWUSRIInit(void *window) {
    if (!RsPlatform()->inputStart(window)) return FALSE;
    std::memset(GWUSRI.previousBuffer, 0, sizeof GWUSRI.previousBuffer);
    std::memset(GWUSRI.keyEdge, 0, sizeof GWUSRI.keyEdge);
    GWUSRI.window = window;
    GWUSRI.focus = 1;
    GWUSRI.acquired = 1;
    GWUSRI.initialised = 1;
    return TRUE;
}

void GWUSRIShutdown(void) {
    GWUSRI.acquired = 0;
    GWUSRI.enabled = 0;
}

void GWUSRISetFocus(RwBool focus) { GWUSRI.focus = focus ? 1 : 0; }

RwInt32 GWUSRISetCallback(GWUSRICallback callback) {
    GWUSRI.callback = callback;
    return 1;
}

void GWUSRISetRate(RwUInt8 rate) {
    GWUSRI.rate = rate;
    // A rate of 0 has no period: the timer stays as it is.
    if (GWUSRI.initialised && rate != 0) RsPlatform()->timerSet(GWUSRI.window, 1000u / rate);
}

RwUInt32 GWTimeNow(void) { return RsPlatform()->timeNow(); }
RwReal GWTimeGetFPS(void) { return GWUSRI.frameRate; }
RwUInt32 GWTimeGetFrameMs(void) { return GWUSRI.frameMs; }
void GWTimeSetFixedFrameMs(RwUInt32 ms) { fixedFrameMs = ms; }
RwUInt32 GWTimeDrawClock(void) { return fixedFrameMs != 0 ? drawClock : GWTimeNow(); }
void GWTimeRestartDrawClock(void) { drawClock = 0; }

RwBool GWUSRIReadDevices(void) {
    const RsPlatformInterface *platform = RsPlatform();
    if (platform->keyboardExists()) {
        if (!platform->keyboardRead(GWUSRI.keyboardBuffer) && !platform->keyboardAcquire()) {
            // Nothing new was read: the keys keep their states, and no key
            // is pressed or released again this frame.
            std::memset(GWUSRI.keyEdge, 0, sizeof GWUSRI.keyEdge);
            return FALSE;
        }
        for (int code = 0; code < 256; code++) {
            GWUSRIKey key = GWUSRIKeyFromCode((RwUInt8)code);
            RwUInt8 now = GWUSRI.keyboardBuffer[code];
            GWUSRI.keyEdge[key] = 0;
            if (now != GWUSRI.previousBuffer[code]) {
                GWUSRI.keyEdge[key] = now == 0 ? 2 : 1;
                GWUSRI.keyState[key] = now;
            }
            GWUSRI.previousBuffer[code] = now;
        }
    }
    readJoystick(platform);
    return TRUE;
}

void GWUSRIPoll(void) {
    const RsPlatformInterface *platform = RsPlatform();
    if (GWUSRI.frameCounter == 0) GWUSRI.startTime = GWTimeNow();
    GWUSRI.frameCounter++;
    RwUInt32 elapsed = GWUSRI.currentStamp - GWUSRI.startTime;
    GWUSRI.frameRate = (RwReal)((double)GWUSRI.frameCounter / ((double)elapsed / 1000.0));
    if (GWUSRI.frameCounter > 200000000u) GWUSRI.frameCounter = 0;

    GWUSRI.previousStamp = GWUSRI.currentStamp;
    do {
        GWUSRI.currentStamp = GWTimeNow();
    } while (GWUSRI.currentStamp - GWUSRI.previousStamp < 9u);
    GWUSRI.frameMs = fixedFrameMs != 0 ? fixedFrameMs : GWUSRI.currentStamp - GWUSRI.previousStamp;
    drawClock += fixedFrameMs;

    if (!GWUSRI.enabled) return;
    if (GWUSRI.focus != GWUSRI.acquired) {
        GWUSRI.acquired = GWUSRI.focus;
        if (!platform->keyboardExists()) return;
        if (GWUSRI.focus) {
            platform->keyboardAcquire();
            if (platform->joystickExists()) platform->joystickAcquire();
        } else {
            if (platform->joystickExists()) platform->joystickUnacquire();
            platform->keyboardUnacquire();
        }
    }
    GWUSRIReadDevices();
    if (GWUSRI.callback != nullptr) GWUSRI.callback(GWUSRI.keyState, GWUSRI.keyEdge);
}
