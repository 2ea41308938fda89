// The world plugin's error texts.
#include <cstdarg>
#include <cstdio>

#include "rpworlderror.h"

namespace {

struct WorldErrorText {
    const RwChar *name;
    const RwChar *message;
};

// The error code is the index into this table, so entries must stand in the order of the code
// enumeration; the assertion below checks the count, not the order.
const WorldErrorText worldErrors[] = {
    {"E_RP_WORLD_INVSPHERE", "The sphere is invalid"},
    {"E_RP_WORLD_INVINTERSECTION", "Invalid Intersection type"},
    {"E_RP_WORLD_MATRANGE", "Material requested was not within a valid range"},
    {"E_RP_WORLD_CLUMPINWORLD", "Clump already in a World"},
    {"E_RP_WORLD_CLUMPNOTINWORLD", "Clump is not currently in a World"},
    {"E_RP_WORLD_ATOMICNOFRAME", "The atomic does not have a frame attached"},
    {"E_RP_WORLD_TOOMANYVERTICES", "There are too many vertices for this operation"},
};
static_assert(sizeof worldErrors / sizeof worldErrors[0] == rpWORLDERRORCOUNT_END,
              "one text per world error code");

// Both public functions format through here into one static buffer, so a returned text lasts until
// the next call overwrites it.
const RwChar *worldErrorTextV(RwInt32 code, va_list args) {
    static RwChar text[rwDEBUGBUFFERSIZE];
    if (code < 0 || code >= rpWORLDERRORCOUNT_END) {
        std::snprintf(text, sizeof text, "Unknown world plugin error code %d", (int)code);
        return text;
    }
    // Entry 0 writes "E_RP_WORLD_INVSPHERE : ", so used is 23 and the message starts at text[23],
    // over the terminator. The message is itself a format string, which is why the caller's
    // arguments are passed on; the present texts contain no conversions.
    int used = std::snprintf(text, sizeof text, "%s : ", worldErrors[code].name);
    std::vsnprintf(text + used, sizeof text - (size_t)used, worldErrors[code].message, args);
    return text;
}

}  // namespace

const RwChar *_rpWorldErrorText(RwInt32 code, ...) {
    va_list args;
    va_start(args, code);
    const RwChar *text = worldErrorTextV(code, args);
    va_end(args);
    return text;
}

void _rpWorldErrorRaise(const RwChar *file, RwInt32 line, const RwChar *function,
                        RwInt32 pluginID, RwInt32 code, ...) {
    va_list args;
    va_start(args, code);
    const RwChar *text = worldErrorTextV(code, args);
    va_end(args);
    _rwErrorReport(file, line, function, pluginID, code, text);
}
