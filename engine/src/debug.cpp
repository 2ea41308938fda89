// Debug messages: formatting, the handler, the "rwdebug.log" default handler
// with its session banner, and the call tracing of public operations.
#include <cstdio>
#include <cstring>

#include "rwengine.h"
#include "rwerror.h"

namespace {

const char *const debugTypeTexts[] = {"ASSERT", "ERROR", "MESSAGE", "TRACE"};

RwChar formatBuffer[rwDEBUGBUFFERSIZE];

// Sends the four banner lines of a debugging session to `handler`.
void sendBanner(RwDebugHandler handler) {
    if (handler == nullptr) return;
    RwChar timeText[256];
    if (_rwOsGetTimeString(timeText, (RwInt32)sizeof timeText) != nullptr) {
        size_t length = std::strlen(timeText);
        if (length > 0) timeText[length - 1] = '\0';  // the runtime's text ends in a newline
    } else {
        timeText[0] = '\0';
    }
    RwChar banner[rwDEBUGBUFFERSIZE];
    std::snprintf(banner, sizeof banner, "Vorthane(TM) V%d.%d.%d Debugging Session: %s",
                  (rwENGINEVERSION >> 8) & 0xFF, (rwENGINEVERSION >> 4) & 0xF,
                  rwENGINEVERSION & 0xF, timeText);
    RwChar dashes[rwDEBUGBUFFERSIZE];
    size_t length = std::strlen(banner);
    std::memset(dashes, '-', length);
    dashes[length] = '\0';

    handler(rwDEBUGMESSAGE, "");
    handler(rwDEBUGMESSAGE, banner);
    handler(rwDEBUGMESSAGE, dashes);
    handler(rwDEBUGMESSAGE, "");
}

}  // namespace

const RwChar *_rwDebugFormat(const RwChar *format, ...) {
    // Formatted into a local buffer first, so that an argument may be this
    // function's own earlier result.
    RwChar text[rwDEBUGBUFFERSIZE];
    va_list args;
    va_start(args, format);
    int used = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (used < 0) text[0] = '\0';
    std::memcpy(formatBuffer, text, sizeof text);
    return formatBuffer;
}

void _rwDebugMessage(RwDebugType type, const RwChar *file, RwInt32 line, const RwChar *function,
                     const RwChar *text) {
    if (_rwEngineCurrent == nullptr || RWSRCGLOBAL(debugHandler) == nullptr) return;
    // A buffer per call: a handler may itself raise a message.
    RwChar buffer[rwDEBUGBUFFERSIZE];
    if (type >= rwDEBUGASSERT && type <= rwDEBUGTRACE) {
        std::snprintf(buffer, sizeof buffer, "%s(%d): %s: %s: %s", file ? file : "", (int)line,
                      debugTypeTexts[type - rwDEBUGASSERT], function ? function : "",
                      text ? text : "");
    } else {
        std::snprintf(buffer, sizeof buffer, "%s", "Invalid Type");
    }
    RWSRCGLOBAL(debugHandler)(type, buffer);
}

void _rwDebugDefaultHandler(RwDebugType /*type*/, const RwChar *text) {
    if (_rwEngineCurrent == nullptr) return;
    RwOsFileInterface *files = &RWSRCGLOBAL(fileInterface);
    if (RWSRCGLOBAL(logFile) == nullptr) {
        if (files->rwfopen == nullptr) return;
        void *file = files->rwfopen("rwdebug.log", "at");
        if (file == nullptr) return;  // the next message tries again
        RWSRCGLOBAL(logFile) = file;
        RwDebugHandler installed = RWSRCGLOBAL(debugHandler);
        sendBanner(installed != nullptr ? installed : _rwDebugDefaultHandler);
    }
    void *file = RWSRCGLOBAL(logFile);
    if (file == nullptr) return;  // a banner line's handler may have closed it
    if (text != nullptr) files->rwfwrite(text, 1, std::strlen(text), file);
    files->rwfwrite("\n", 1, 1, file);
    files->rwfflush(file);
}

RwDebugHandler RwDebugSetHandler(RwDebugHandler handler) {
    if (_rwEngineCurrent == nullptr) return nullptr;
    if (handler == nullptr) handler = _rwDebugDefaultHandler;
    RwDebugHandler previous = RWSRCGLOBAL(debugHandler);
    if (handler == previous) return previous;
    RWSRCGLOBAL(debugHandler) = handler;
    // The default handler announces the session itself when it opens the
    // log; sending the banner here as well would write it twice.
    if (handler != _rwDebugDefaultHandler || RWSRCGLOBAL(logFile) != nullptr) sendBanner(handler);
    if (previous == _rwDebugDefaultHandler && handler != _rwDebugDefaultHandler &&
        RWSRCGLOBAL(logFile) != nullptr) {
        RWSRCGLOBAL(fileInterface).rwfclose(RWSRCGLOBAL(logFile));
        RWSRCGLOBAL(logFile) = nullptr;
    }
    return previous;
}

void RwDebugSetTraceState(RwBool state) {
    if (_rwEngineCurrent != nullptr) RWSRCGLOBAL(traceOn) = state;
}

RwBool _rwDebugOpen(void) {
    if (_rwEngineCurrent == nullptr) return FALSE;
    RWSRCGLOBAL(traceDepth) = 0;
    RWSRCGLOBAL(debugHandler) = _rwDebugDefaultHandler;
    RWSRCGLOBAL(logFile) = nullptr;
    RWSRCGLOBAL(traceOn) = 0;
    return TRUE;
}

RwBool _rwDebugClose(void) {
    if (_rwEngineCurrent != nullptr && RWSRCGLOBAL(logFile) != nullptr) {
        RWSRCGLOBAL(fileInterface).rwfclose(RWSRCGLOBAL(logFile));
        RWSRCGLOBAL(logFile) = nullptr;
    }
    return TRUE;
}

void _rwTraceEnter(RwTraceScope *scope) {
    if (_rwEngineCurrent == nullptr) {
        scope->entryDepth = -1;
        return;
    }
    scope->entryDepth = RWSRCGLOBAL(traceDepth);
    RWSRCGLOBAL(traceDepth) = scope->entryDepth + 1;
    if (RWSRCGLOBAL(traceOn) && scope->entryDepth == 0) {
        _rwDebugMessage(rwDEBUGTRACE, scope->file, scope->line, scope->function, "Enter");
    }
}

void _rwTraceExit(RwTraceScope *scope) {
    if (scope->entryDepth < 0 || _rwEngineCurrent == nullptr) return;
    RWSRCGLOBAL(traceDepth) -= 1;
    if (RWSRCGLOBAL(traceDepth) != scope->entryDepth) {
        _rwDebugMessage(rwDEBUGERROR, scope->file, scope->line, scope->function,
                        _rwErrorCommonText(E_RW_DEBUGSTACK));
        RWSRCGLOBAL(traceDepth) = scope->entryDepth;
    }
    if (RWSRCGLOBAL(traceOn) && scope->entryDepth == 0) {
        _rwDebugMessage(rwDEBUGTRACE, scope->file, scope->line, scope->function, "Exit");
    }
}
