// The headless platform: no window, so every pump turn is idle; a fake
// clock; input devices that play a script; the video mode the harness
// chose; message boxes and debugger lines kept for the harness to read.
#include <climits>
#include <cstdlib>
#include <cstring>

#include "gw2d.h"
#include "gwheadless.h"
#include "gwtables.h"

namespace {

// Keeps all the state of a simulated platform in one static record, which the callbacks of the
// platform table read and change and the GWHeadless functions set up and report. Each pump
// advances the turn count, and that count picks the script frame that decides focus, key and
// joystick answers until the next pump. Starting clears the record before the first event is sent,
// so a script has to be set after the start. Stopping clears it again, so recorded messages, debug
// lines and device calls must be read before the stop. Script files store the same frames in a
// fixed byte layout.
struct Headless {
    GWHeadlessConfig config;
    RwUInt32 clock;
    RwInt32 turns;
    GWHeadlessFrame *script;
    RwInt32 scriptCount;
    RwInt32 scriptStart;  // turns when the script was set
    RwInt32 inputStarted;
    RwInt32 focused;      // the "window" has the focus
    RwInt32 keyboardAcquired;
    RwUInt32 timerPeriod;
    GWHeadlessMessage messages[GWHEADLESSMAXRECORDS];
    RwInt32 messageCount;
    RwChar debugLines[GWHEADLESSMAXRECORDS][256];
    RwInt32 debugLineCount;
    // Text since the last newline; it becomes a debug line only when a newline arrives.
    RwChar pendingLine[256];
    // One letter per device call in call order, K and J for acquire, k and j for unacquire; calls
    // after the 255th are dropped.
    RwChar deviceCalls[256];
};

Headless headless;

// The frame of the turn in progress; null before the script's first turn.
const GWHeadlessFrame *currentFrame(RwUInt8 *flags) {
    // The pump raises turns before anything reads the frame, hence the 1: a script set at turn 5
    // has index -1 until the next pump makes turns 6 and index 0.
    RwInt32 index = headless.turns - headless.scriptStart - 1;
    *flags = 0;
    if (headless.script == nullptr || index < 0) return nullptr;
    // Past the end the last frame's keys and joystick stay held, but its flags remain 0, so a
    // focus change or failure is not repeated on every later turn.
    if (index >= headless.scriptCount) return &headless.script[headless.scriptCount - 1];
    *flags = headless.script[index].flags;
    return &headless.script[index];
}

void recordDeviceCall(RwChar call) {
    size_t length = std::strlen(headless.deviceCalls);
    if (length + 1 < sizeof headless.deviceCalls) {
        headless.deviceCalls[length] = call;
        headless.deviceCalls[length + 1] = '\0';
    }
}

// Cuts to size - 1 characters and takes null as an empty text. strncpy writes no terminator when
// the text fills the space, so the last byte is set by hand; size must be at least 1.
void copyCut(RwChar *out, size_t size, const RwChar *text) {
    std::strncpy(out, text != nullptr ? text : "", size - 1);
    out[size - 1] = '\0';
}

// ---- The platform table ------------------------------------------------------

RwUInt32 headlessTimeNow(void) { return headless.clock++; }

RwBool headlessPumpMessages(void) {
    // Must come first: currentFrame counts from turns, so the flags below belong to the turn that
    // starts here.
    headless.turns++;
    RwUInt8 flags;
    currentFrame(&flags);
    if ((flags & GWHEADLESS_FOCUSLOST) != 0) {
        // A foreground device loses its acquisition with the focus.
        headless.focused = 0;
        headless.keyboardAcquired = 0;
        GWUSRISetFocus(FALSE);
    }
    // Tested after the loss, so a frame with both flags ends focused but with the keyboard still
    // unacquired.
    if ((flags & GWHEADLESS_FOCUSGAINED) != 0) {
        headless.focused = 1;
        GWUSRISetFocus(TRUE);
    }
    headless.clock += headless.config.frameWorkMs;
    return (flags & GWHEADLESS_MESSAGES) != 0;
}

RwBool headlessSelectVideoMode(void *, RwInt32 *mode) {
    if (headless.config.refuseMode) return FALSE;
    // A negative configured mode, the default, means the default entry of the built mode list; 0
    // is a real choice.
    if (headless.config.videoMode >= 0) {
        *mode = headless.config.videoMode;
        return TRUE;
    }
    static RsVideoModeList list;
    if (RsVideoModeListBuild(&list) == 0) return FALSE;
    *mode = list.entries[list.defaultEntry].mode;
    return TRUE;
}

void headlessMessageBox(const RwChar *text, const RwChar *caption, RsMessageKind kind) {
    // Once the table is full further messages are dropped, so the earliest ones are kept and the
    // count stays at the limit.
    if (headless.messageCount >= GWHEADLESSMAXRECORDS) return;
    GWHeadlessMessage *message = &headless.messages[headless.messageCount++];
    copyCut(message->text, sizeof message->text, text);
    copyCut(message->caption, sizeof message->caption, caption);
    message->kind = kind;
}

// Splits the stream into lines whatever the size of the pieces: "ab" followed by "c\n" stores the
// one line "abc". A line keeps its first 255 characters. The text must not be null.
void headlessDebugOutput(const RwChar *text) {
    for (; *text != '\0'; text++) {
        size_t length = std::strlen(headless.pendingLine);
        if (*text != '\n') {
            if (length + 1 < sizeof headless.pendingLine) {
                headless.pendingLine[length] = *text;
                headless.pendingLine[length + 1] = '\0';
            }
            continue;
        }
        if (headless.debugLineCount < GWHEADLESSMAXRECORDS) {
            std::memcpy(headless.debugLines[headless.debugLineCount++], headless.pendingLine,
                        sizeof headless.pendingLine);
        }
        // Cleared even when the table is full, so a dropped line does not run into the next one.
        headless.pendingLine[0] = '\0';
    }
}

FILE *headlessFileOpen(const RwChar *name, const RwChar *mode) {
    RwChar path[4096];
    if (!_gwHostPath(name, path, sizeof path)) return nullptr;
    return std::fopen(path, mode);
}

// The engine's own open function, saved when the mapping is installed; mappedEngineFileOpen calls
// it with the host's spelling of the name.
void *(*engineFileOpen)(const RwChar *name, const RwChar *mode) = nullptr;

void *mappedEngineFileOpen(const RwChar *name, const RwChar *mode) {
    RwChar path[4096];
    if (!_gwHostPath(name, path, sizeof path)) return nullptr;
    return engineFileOpen(path, mode);
}

RwBool headlessEngineInitialised(void) {
    RwOsFileInterface *files = RwOsGetFileInterface();
    if (files == nullptr) return FALSE;
    // Without this test a second call would save the mapping as the engine's function, and
    // mappedEngineFileOpen would then call itself without end.
    if (files->rwfopen != mappedEngineFileOpen) {
        engineFileOpen = files->rwfopen;
        files->rwfopen = mappedEngineFileOpen;
    }
    return TRUE;
}

void headlessTimerSet(void *, RwUInt32 period) { headless.timerPeriod = period; }

RwBool headlessInputStart(void *) {
    if (headless.config.inputFails) return FALSE;
    headless.inputStarted = 1;
    headless.keyboardAcquired = 0;  // made, not yet acquired
    return TRUE;
}

RwBool headlessKeyboardExists(void) { return headless.inputStarted; }

RwBool headlessKeyboardAcquire(void) {
    // Recorded before the outcome is known, so failed attempts show in the call string too.
    recordDeviceCall('K');
    RwUInt8 flags;
    currentFrame(&flags);
    // Needs the focus as well as a frame without the failure flag; after a focus loss, acquiring
    // fails until a frame gives the focus back.
    if (!headless.focused || (flags & GWHEADLESS_ACQUIREFAILS) != 0) return FALSE;
    headless.keyboardAcquired = 1;
    return TRUE;
}

void headlessKeyboardUnacquire(void) {
    recordDeviceCall('k');
    headless.keyboardAcquired = 0;
}

// Fills 256 bytes of key state. A scripted read failure leaves the keyboard acquired, so the next
// turn can read again without a new acquire.
RwBool headlessKeyboardRead(RwUInt8 *state) {
    RwUInt8 flags;
    const GWHeadlessFrame *frame = currentFrame(&flags);
    if (!headless.keyboardAcquired || (flags & GWHEADLESS_READFAILS) != 0) return FALSE;
    if (frame != nullptr) {
        std::memcpy(state, frame->keys, sizeof frame->keys);
    } else {
        // No script, or none of its turns pumped yet: no key is down.
        std::memset(state, 0, 256);
    }
    return TRUE;
}

RwBool headlessJoystickExists(void) { return headless.inputStarted && headless.config.joystick; }

RwBool headlessJoystickAcquire(void) {
    recordDeviceCall('J');
    return TRUE;
}

void headlessJoystickUnacquire(void) { recordDeviceCall('j'); }

// Unlike the keyboard, this needs neither focus nor an acquire, and the failure flags do not
// affect it.
void headlessJoystickRead(GWJoystickState *state) {
    RwUInt8 flags;
    const GWHeadlessFrame *frame = currentFrame(&flags);
    if (frame != nullptr) {
        *state = frame->joystick;
    } else {
        std::memset(state, 0, sizeof *state);
    }
}

const RsPlatformInterface headlessPlatform = {
    headlessTimeNow,         headlessPumpMessages,      headlessSelectVideoMode,
    headlessMessageBox,      headlessDebugOutput,       headlessFileOpen,
    headlessEngineInitialised, headlessTimerSet,        headlessInputStart,
    headlessKeyboardExists,  headlessKeyboardAcquire,   headlessKeyboardUnacquire,
    headlessKeyboardRead,    headlessJoystickExists,    headlessJoystickAcquire,
    headlessJoystickUnacquire, headlessJoystickRead,
};

void resetHeadless(const GWHeadlessConfig &config) {
    // The script is heap memory owned by the record, so it is freed before the memset wipes the
    // only pointer to it.
    std::free(headless.script);
    std::memset(&headless, 0, sizeof headless);
    headless.config = config;
    // The one field whose starting value is not zero; without it the keyboard could not be
    // acquired until a script gave the focus.
    headless.focused = 1;
}

// ---- Script files -------------------------------------------------------------

constexpr RwUInt32 scriptRecordSize = 256 + 4 + 4 + 32 + 1;
// Four tag bytes, then the frame count as four bytes.
constexpr RwUInt32 scriptHeaderSize = 8;

// Assembles the value byte by byte, lowest first, so files read the same on any host: 2, 1, 0, 0
// gives 258.
RwUInt32 readU32(const RwUInt8 *at) {
    return (RwUInt32)at[0] | (RwUInt32)at[1] << 8 | (RwUInt32)at[2] << 16 | (RwUInt32)at[3] << 24;
}

void writeU32(RwUInt8 *at, RwUInt32 value) {
    for (int i = 0; i < 4; i++) at[i] = (RwUInt8)(value >> (8 * i));
}

}  // namespace

const RsPlatformInterface *GWHeadlessPlatform(void) { return &headlessPlatform; }

GWHeadlessConfig GWHeadlessDefaultConfig(void) {
    GWHeadlessConfig config;
    std::memset(&config, 0, sizeof config);
    config.videoMode = -1;
    return config;
}

RwBool GWHeadlessStart(const GWHeadlessConfig *config, const RwChar *commandLine) {
    RsPlatformSet(GWHeadlessPlatform());
    resetHeadless(config != nullptr ? *config : GWHeadlessDefaultConfig());
    if (RsEventHandler(rsINITIALISE, nullptr) == rsEVENTERROR) return FALSE;
    PSGLOBAL(window) = nullptr;
    PSGLOBAL(instance) = nullptr;
    _rsInputStart(nullptr);
    // A failure here has to undo the initialise above, so the window and terminate steps run
    // before returning; a failed rsINITIALISE returns with nothing to undo. Either way the
    // headless platform stays installed.
    if (RsEventHandler(rsRWINITIALISE, PSGLOBAL(window)) == rsEVENTERROR) {
        RsErrorMessage("rsEVENTERROR == RsEventHandler(rsRWINITIALISE, PSGLOBAL(window)");
        _rsWindowDestroyed();
        RsEventHandler(rsTERMINATE, nullptr);
        return FALSE;
    }
    RsEventHandler(rsCOMMANDLINE, (void *)commandLine);
    RwRect rect = {0, 0, RsGlobal.width, RsGlobal.height};
    RsEventHandler(rsCAMERARESIZE, &rect);
    GWConOpen();
    return TRUE;
}

void GWHeadlessStop(void) {
    _gw2DReset();
    // With quit already set, the window and terminate steps are skipped and only the teardown
    // below runs.
    if (!RsGlobal.quit) {
        _rsWindowDestroyed();
        RsEventHandler(rsTERMINATE, nullptr);
    }
    // What the tables still hold goes with the scene.
    _gwAnimReset();
    GWWorldDestroy();
    GWTablesReset();
    if (GWMainCamera != nullptr || GWWorld != nullptr) {
        RsEventHandler(rsRWTERMINATE, nullptr);
    } else {
        _rsEngineTakeDown();
    }
    _gwUSRIReset();
    _gwFileReset();
    RsGlobalInit();
    RsChosenVideoMode = 0;
    GWClearColour = {0, 0, 0, 255};
    _gwCameraStateReset();
    _gwModelStateReset();
    // Frees the script and drops the records, after the teardown that may still call the platform
    // table.
    resetHeadless(GWHeadlessDefaultConfig());
    RsPlatformSet(nullptr);
}

RwBool GWHeadlessSetScript(const GWHeadlessFrame *frames, RwInt32 count) {
    std::free(headless.script);
    headless.script = nullptr;
    headless.scriptCount = 0;
    // Playback is relative to this turn, so the new script's first frame plays at the next pump.
    headless.scriptStart = headless.turns;
    if (frames == nullptr || count <= 0) return TRUE;
    headless.script = (GWHeadlessFrame *)std::malloc(sizeof(GWHeadlessFrame) * (size_t)count);
    if (headless.script == nullptr) return FALSE;
    // The script is a copy; the caller may free or change its frames afterwards.
    std::memcpy(headless.script, frames, sizeof(GWHeadlessFrame) * (size_t)count);
    headless.scriptCount = count;
    return TRUE;
}

// Refused data leaves the current script playing, because nothing is replaced before the checks
// pass. A count of 0 is valid and clears the script.
RwBool GWHeadlessReadScript(const RwUInt8 *data, RwUInt32 size) {
    if (data == nullptr || size < scriptHeaderSize || std::memcmp(data, "KZIN", 4) != 0) return FALSE;
    RwUInt32 count = readU32(data + 4);
    // The first test keeps the allocation size and the signed count in range; the others demand an
    // exact fit. Two frames need 8 + 2 * 297 = 602 bytes, so 603 is refused for its remainder of
    // 1.
    if (count > (RwUInt32)INT32_MAX / sizeof(GWHeadlessFrame) ||
        count != (size - scriptHeaderSize) / scriptRecordSize ||
        (size - scriptHeaderSize) % scriptRecordSize != 0) {
        return FALSE;
    }
    GWHeadlessFrame *frames = nullptr;
    if (count > 0) {
        frames = (GWHeadlessFrame *)std::malloc(sizeof(GWHeadlessFrame) * count);
        if (frames == nullptr) return FALSE;
    }
    const RwUInt8 *at = data + scriptHeaderSize;
    for (RwUInt32 i = 0; i < count; i++, at += scriptRecordSize) {
        GWHeadlessFrame *frame = &frames[i];
        std::memcpy(frame->keys, at, 256);
        frame->joystick.x = (RwInt32)readU32(at + 256);
        frame->joystick.y = (RwInt32)readU32(at + 260);
        std::memcpy(frame->joystick.buttons, at + 264, 32);
        frame->flags = at[296];
    }
    RwBool ok = GWHeadlessSetScript(frames, (RwInt32)count);
    std::free(frames);
    return ok;
}

RwBool GWHeadlessLoadScript(const RwChar *fileName) {
    FILE *file = headlessFileOpen(fileName, "rb");
    if (file == nullptr) return FALSE;
    RwBool ok = FALSE;
    if (std::fseek(file, 0, SEEK_END) == 0) {
        long size = std::ftell(file);
        std::rewind(file);
        // ftell answers -1 on failure, and the upper bound of 64 MiB also lets the size fit the
        // 32-bit argument below.
        if (size >= 0 && size <= 64L * 1024 * 1024) {
            // At least 1 byte is asked for, since malloc(0) may answer null; an empty file is then
            // refused by GWHeadlessReadScript for its missing header.
            RwUInt8 *data = (RwUInt8 *)std::malloc(size > 0 ? (size_t)size : 1);
            if (data != nullptr && std::fread(data, 1, (size_t)size, file) == (size_t)size) {
                ok = GWHeadlessReadScript(data, (RwUInt32)size);
            }
            std::free(data);
        }
    }
    std::fclose(file);
    return ok;
}

RwBool GWHeadlessSaveScript(const RwChar *fileName, const GWHeadlessFrame *frames, RwInt32 count) {
    if (count < 0 || (count > 0 && frames == nullptr)) return FALSE;
    FILE *file = headlessFileOpen(fileName, "wb");
    if (file == nullptr) return FALSE;
    RwUInt8 header[scriptHeaderSize] = {'K', 'Z', 'I', 'N'};
    writeU32(header + 4, (RwUInt32)count);
    bool ok = std::fwrite(header, sizeof header, 1, file) == 1;
    for (RwInt32 i = 0; ok && i < count; i++) {
        // Fields go to fixed offsets that GWHeadlessReadScript mirrors (keys 0, x 256, y 260,
        // buttons 264, flags 296), so struct padding never reaches the file.
        RwUInt8 record[scriptRecordSize];
        std::memcpy(record, frames[i].keys, 256);
        writeU32(record + 256, (RwUInt32)frames[i].joystick.x);
        writeU32(record + 260, (RwUInt32)frames[i].joystick.y);
        std::memcpy(record + 264, frames[i].joystick.buttons, 32);
        record[296] = frames[i].flags;
        ok = std::fwrite(record, sizeof record, 1, file) == 1;
    }
    // Buffered data may be written only at the close, so a full disk can first show here. A failed
    // save leaves the partial file behind.
    if (std::fclose(file) != 0) ok = false;
    return ok ? TRUE : FALSE;
}

// Reads the clock without moving it, unlike the platform's own time call.
RwUInt32 GWHeadlessClock(void) { return headless.clock; }
void GWHeadlessSetClock(RwUInt32 now) { headless.clock = now; }
// Takes effect at the next pump and lasts until the next start or stop replaces the configuration.
void GWHeadlessSetFrameWork(RwUInt32 milliseconds) { headless.config.frameWorkMs = milliseconds; }
RwInt32 GWHeadlessTurns(void) { return headless.turns; }

RwInt32 GWHeadlessMessageCount(void) { return headless.messageCount; }
// The pointer leads into the static record; a start or stop clears the text behind it.
const GWHeadlessMessage *GWHeadlessGetMessage(RwInt32 index) {
    return index >= 0 && index < headless.messageCount ? &headless.messages[index] : nullptr;
}
RwInt32 GWHeadlessDebugLineCount(void) { return headless.debugLineCount; }
const RwChar *GWHeadlessGetDebugLine(RwInt32 index) {
    return index >= 0 && index < headless.debugLineCount ? headless.debugLines[index] : nullptr;
}

const RwChar *GWHeadlessDeviceCalls(void) { return headless.deviceCalls; }
void GWHeadlessClearDeviceCalls(void) { headless.deviceCalls[0] = '\0'; }
RwUInt32 GWHeadlessTimerPeriod(void) { return headless.timerPeriod; }
