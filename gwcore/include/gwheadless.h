// The headless platform and its harness: the program's start and stop
// without a window, a fake clock, scripted input and recorded messages.
// A headless start sends what RsInitInstance sends (rsINITIALISE,
// rsRWINITIALISE with the engine on the driver the program links, input
// start, rsCOMMANDLINE, rsCAMERARESIZE); a headless stop takes it all down
// again, so the next start begins from program start.
#pragma once

#include "gwcore.h"
#include "gwplatform.h"

// Flags of one scripted frame.
enum GWHeadlessFrameFlags : RwUInt8 {
    GWHEADLESS_READFAILS = 1,     // the keyboard read fails this frame
    GWHEADLESS_ACQUIREFAILS = 2,  // so does every keyboard acquire
    GWHEADLESS_FOCUSLOST = 4,     // the window loses the focus at this turn
    GWHEADLESS_FOCUSGAINED = 8,   // the window gains it
    GWHEADLESS_MESSAGES = 16      // the turn finds window messages, so it draws nothing
};

// What the devices hold during one pump turn.
typedef struct GWHeadlessFrame {
    RwUInt8 keys[256];  // DirectInput keyboard bytes, 0x80 = held
    GWJoystickState joystick;
    RwUInt8 flags;      // GWHeadlessFrameFlags
} GWHeadlessFrame;

typedef struct GWHeadlessConfig {
    RwInt32 videoMode;   // the mode "chosen in the dialog"; -1: the dialog's preselected one
    RwInt32 refuseMode;  // non-zero: the choice is refused, as a dialog that fails
    RwInt32 joystick;    // non-zero: a joystick is attached
    RwInt32 inputFails;  // non-zero: the input devices cannot be created
    RwUInt32 frameWorkMs;  // fake milliseconds each pump turn takes before the poll
} GWHeadlessConfig;

// The configuration of a start: mode -1, no joystick, input works, no work time.
GWHeadlessConfig GWHeadlessDefaultConfig(void);

// Starts the program headless (a null config: the defaults): TRUE when
// rsRWINITIALISE succeeded and everything after it ran.
RwBool GWHeadlessStart(const GWHeadlessConfig *config, const RwChar *commandLine);
// Tears everything down: scene and engine, input, files, records, script.
void GWHeadlessStop(void);

// Input of the pump turns from the next one on: frame i of `frames` holds
// during turn i after this call; after the last frame its keys and
// joystick stay, without its flags. The frames are copied. FALSE when no
// memory is left (the script is then empty).
RwBool GWHeadlessSetScript(const GWHeadlessFrame *frames, RwInt32 count);

// Script files: "KZIN", a u32 count, then per frame the 256 key bytes, x
// and y as i32, the 32 button bytes and the flags byte; little-endian.
// Reading refuses (FALSE, script unchanged) a file that is not exactly that.
RwBool GWHeadlessReadScript(const RwUInt8 *data, RwUInt32 size);
RwBool GWHeadlessLoadScript(const RwChar *fileName);
RwBool GWHeadlessSaveScript(const RwChar *fileName, const GWHeadlessFrame *frames, RwInt32 count);

// The fake clock: every reading answers the time and advances it by 1 ms.
RwUInt32 GWHeadlessClock(void);
void GWHeadlessSetClock(RwUInt32 now);
void GWHeadlessSetFrameWork(RwUInt32 milliseconds);

// Pump turns so far.
RwInt32 GWHeadlessTurns(void);

// Recorded output: message boxes and debugger lines, the oldest first; the
// records keep the first 64 of each, cut to 255 characters.
#define GWHEADLESSMAXRECORDS 64
typedef struct GWHeadlessMessage {
    RwChar text[256];
    RwChar caption[64];
    RsMessageKind kind;
} GWHeadlessMessage;
RwInt32 GWHeadlessMessageCount(void);
const GWHeadlessMessage *GWHeadlessGetMessage(RwInt32 index);
RwInt32 GWHeadlessDebugLineCount(void);
const RwChar *GWHeadlessGetDebugLine(RwInt32 index);

// The device calls made, in order, as letters: 'K' keyboard acquire, 'k'
// keyboard unacquire, 'J' joystick acquire, 'j' joystick unacquire; the
// first 255 calls since the last clear.
const RwChar *GWHeadlessDeviceCalls(void);
void GWHeadlessClearDeviceCalls(void);

// Timer 0's period in milliseconds, 0 while there is none.
RwUInt32 GWHeadlessTimerPeriod(void);
