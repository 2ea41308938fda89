// Errors and debug messages of the graphics engine.
//
// A failing engine operation records an RwError (the first error since the
// last RwErrorGet wins) and sends a readable ERROR message to the debug
// handler. The same handler receives assertion reports, plain messages and,
// with tracing on, "Enter"/"Exit" of the outermost engine call.
#pragma once

#include <cstdarg>

#include "rwtypes.h"

// The last error: plugin id of the module that raised it and its code.
// "No error" is {0, E_RW_NOERROR}.
typedef struct RwError {
    RwInt32 pluginID;
    RwInt32 errorCode;
} RwError;

static_assert(sizeof(RwError) == 8, "the error module keeps 8 bytes of globals");

// Common codes carry the top bit; their plugin id is always stored as 0.
enum RwErrorCodeCommon : RwInt32 {
    E_RW_NOERROR = INT32_MIN,  // 0x80000000
    E_RW_NULLP,
    E_RW_NOMEM,
    E_RW_BADOPEN,
    E_RW_READ,
    E_RW_WRITE,
    E_RW_BADPARAM,
    E_RW_PLUGINNOTINIT,
    E_RW_PLUGININIT,
    E_RW_RANGE,
    E_RW_NOFRAME,
    E_RW_DEBUGSTACK,
    E_RW_INVIMAGEFORMAT,
    E_RW_INVIMAGEMASK,
    E_RW_INVIMAGESIZE,
    E_RW_INVIMAGEDEPTH,
    E_RW_INVRASTERSIZE,
    E_RW_INVRASTERFORMAT,
    E_RW_INVRASTERDEPTH,
    E_RW_FRAMENOMATRIX,
    E_RW_BADVERSION,
    rwERRORCOMMONCOUNT_END
};

// Core codes: plain numbers, raised by the core modules under their own ids.
enum RwErrorCodeCore : RwInt32 {
    E_RW_INVSTREAMACCESSTYPE = 0,
    E_RW_INVSTREAMTYPE,
    E_RW_ENDOFSTREAM,
    E_RW_CHUNKTYPEGET,
    E_RW_FREELISTFREED,
    E_RW_FREELISTINVMEMBOUND,
    E_RW_FREELISTINVADDRESS,
    E_RW_FREELISTTRASH,
    E_RW_READTEXMASK,
    E_RW_DEVICESTART,
    E_RW_DEVICEOPEN,
    E_RW_DEVICEERROR,
    E_RW_STREAMOPEN,
    E_RW_RASTERSTACK,
    E_RW_RASTERSTACKEMPTY,
    E_RW_RASTERRECT,
    E_RW_ZEROLENGTH,
    E_RW_NOPARENT,
    E_RW_SYSTEMREQUEST,
    E_RW_NEGCLIPPLANE,
    E_RW_NOCAMERA,
    E_RW_BADWINDOW,
    E_RW_NOFRAMEBUFFER,
    E_RW_FRAMEBUFFERMISMATCH,
    E_RW_INSUFFICIENTRESOURCES,
    E_RW_P2_LOCKEDPIPE,
    E_RW_P2_EMPTYPIPELINE,
    E_RW_P2_RUNTOANDRUNFROM,
    E_RW_P2_RUNTONOTVALID,
    E_RW_P2_RUNFROMNOTVALID,
    E_RW_P2_PACKETPTRINVALID,
    E_RW_P2_PACKETSCOPYFAILED,
    E_RW_P2_INVALIDRESUMEPIPELINE,
    E_RW_P2_UNFINISHEDPIPELINE,
    E_RW_P2_IM3DNOTACTIVE,
    E_RW_P2_NOVERTS,
    E_RW_P2_TOOMANYVERTS,
    E_RW_P2_INVALIDPRIMTYPE,
    rwERRORCORECOUNT_END
};

enum RwDebugType : RwInt32 {
    rwNADEBUGTYPE = 0,
    rwDEBUGASSERT = 1,
    rwDEBUGERROR = 2,
    rwDEBUGMESSAGE = 3,
    rwDEBUGTRACE = 4
};

// Receives every debug message: its type and the formatted line (no
// newline). The text is only valid during the call.
typedef void (*RwDebugHandler)(RwDebugType type, const RwChar *text);

// Size of every text buffer of the error and debug module, terminator
// included; longer texts are cut short, never overrun.
#define rwDEBUGBUFFERSIZE 512

// ---- Error module -------------------------------------------------------

// Records `error` when no error is held (a common code is stored with plugin
// id 0); records nothing while the error module is not open. Returns `error`.
RwError *RwErrorSet(RwError *error);

// Copies the held error into `error` (when not null) and clears the held
// error to {0, E_RW_NOERROR}. Returns `error`. Before the error module is
// open it reports "no error".
RwError *RwErrorGet(RwError *error);

// Engine module open/close of the error module (plugin id 0x40F, 8 bytes of
// globals): open records the offset, counts itself open and clears the held
// error; returns `instance`. Close counts it closed; returns `instance`.
void *_rwErrorOpen(void *instance, RwInt32 offset, RwInt32 size);
void *_rwErrorClose(void *instance, RwInt32 offset, RwInt32 size);

// Passes every error code on its way to RwErrorSet; returns `code`.
RwInt32 _rwErrorCode(RwInt32 code);

// Text builders: the code's name, " : ", then the code's text formatted with
// the arguments. Each returns its own static buffer (valid until the same
// builder runs again); a result may be passed as an argument to any builder,
// its own included. An unknown code yields a text that says so.
const RwChar *_rwErrorCommonText(RwInt32 code, ...);
const RwChar *_rwErrorCoreText(RwInt32 code, ...);
const RwChar *_rwErrorCommonTextV(RwInt32 code, va_list args);
const RwChar *_rwErrorCoreTextV(RwInt32 code, va_list args);

// Formats into a static buffer of its own (not shared with any builder) and
// returns it; longer results are cut to rwDEBUGBUFFERSIZE - 1 characters.
const RwChar *_rwDebugFormat(const RwChar *format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// The error path of an engine operation: records {pluginID, code} and sends
// the ERROR message "file(line): ERROR: function: text", the text built by
// the common builder for codes with the top bit set, else by the core one.
void _rwErrorRaise(const RwChar *file, RwInt32 line, const RwChar *function, RwInt32 pluginID,
                   RwInt32 code, ...);

// As _rwErrorRaise for plugins with their own code tables: `text` is the
// already built text (from the plugin's own builder).
void _rwErrorReport(const RwChar *file, RwInt32 line, const RwChar *function, RwInt32 pluginID,
                    RwInt32 code, const RwChar *text);

// ---- Debug messages -----------------------------------------------------

// Formats "%s(%d): %s: %s: %s" (file, line, type text, function, text), or
// "Invalid Type" for a type outside 1..4, and hands it to the installed
// handler; nothing happens without a handler or a current instance.
void _rwDebugMessage(RwDebugType type, const RwChar *file, RwInt32 line, const RwChar *function,
                     const RwChar *text);

// Installs `handler` (null: the default handler) and sends it the session
// banner; replacing the default handler closes its log file. Returns the
// previous handler. Installing the handler already installed changes nothing.
RwDebugHandler RwDebugSetHandler(RwDebugHandler handler);

// Switches call tracing on (non-zero) or off.
void RwDebugSetTraceState(RwBool state);

// Debug module open/close (opened second by engine initialisation): open
// resets the trace state and installs the default handler with no log open;
// close closes the log. Both return TRUE.
RwBool _rwDebugOpen(void);
RwBool _rwDebugClose(void);

// Appends `text` and a newline to "rwdebug.log" (opened for appending at the
// first message, with a four-line banner), flushing after each message. A
// log that cannot be opened loses only the message in hand.
void _rwDebugDefaultHandler(RwDebugType type, const RwChar *text);

// Call tracing of a public engine operation; see RWAPIFUNCTION.
typedef struct RwTraceScope {
    const RwChar *function;
    const RwChar *file;
    RwInt32 line;
    RwInt32 entryDepth;  // -1 when no instance was current at entry
} RwTraceScope;
void _rwTraceEnter(RwTraceScope *scope);
void _rwTraceExit(RwTraceScope *scope);

// Calls _rwTraceExit when the operation returns, on every path.
struct RwTraceGuard {
    RwTraceScope scope;
    RwTraceGuard(const RwChar *function, const RwChar *file, RwInt32 line)
        : scope{function, file, line, -1} {
        _rwTraceEnter(&scope);
    }
    ~RwTraceGuard() { _rwTraceExit(&scope); }
    RwTraceGuard(const RwTraceGuard &) = delete;
    RwTraceGuard &operator=(const RwTraceGuard &) = delete;
};

// First statement of every public engine operation: counts the call depth
// and, with tracing on, reports "Enter" and "Exit" of the outermost call.
#define RWAPIFUNCTION() RwTraceGuard rwTraceGuard_(__func__, RWFILENAME, __LINE__)

// Raises a core or common error from the calling function:
//   RWERROR(E_RW_NOMEM, (RwInt32)bytes);
#define RWERROR(code, ...) \
    _rwErrorRaise(RWFILENAME, __LINE__, __func__, rwID_COREPLUGIN, (code)__VA_OPT__(, ) __VA_ARGS__)

// As RWERROR under a given module id.
#define RWERRORID(pluginID, code, ...) \
    _rwErrorRaise(RWFILENAME, __LINE__, __func__, (pluginID), (code)__VA_OPT__(, ) __VA_ARGS__)

// Sends a MESSAGE from the calling function.
#define RWMESSAGE(text) _rwDebugMessage(rwDEBUGMESSAGE, RWFILENAME, __LINE__, __func__, (text))

// Reports a failed condition as an ASSERT message; execution goes on.
#define RWASSERT(condition)                                                              \
    ((condition) ? (void)0                                                               \
                 : _rwDebugMessage(rwDEBUGASSERT, RWFILENAME, __LINE__, __func__, #condition))
