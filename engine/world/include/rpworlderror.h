// The world plugin's own error codes (without the top bit; the common E_RW
// codes serve for everything else). Each module raises them under its own
// module id.
#pragma once

#include "rwerror.h"

enum RpWorldErrorCode : RwInt32 {
    E_RP_WORLD_INVSPHERE = 0,
    E_RP_WORLD_INVINTERSECTION,
    E_RP_WORLD_MATRANGE,
    E_RP_WORLD_CLUMPINWORLD,
    E_RP_WORLD_CLUMPNOTINWORLD,
    E_RP_WORLD_ATOMICNOFRAME,
    E_RP_WORLD_TOOMANYVERTICES,
    rpWORLDERRORCOUNT_END
};

// The code's name, " : " and its message formatted with the arguments, in a
// static buffer valid until the next call; an unknown code yields a text
// that says so.
const RwChar *_rpWorldErrorText(RwInt32 code, ...);

// Records {pluginID, code} and sends the ERROR message with the world
// plugin's text for the code.
void _rpWorldErrorRaise(const RwChar *file, RwInt32 line, const RwChar *function,
                        RwInt32 pluginID, RwInt32 code, ...);

// Raises a world plugin error from the calling function under a module id:
//   RPWORLDERROR(rpMATERIALMODULEID, E_RP_WORLD_MATRANGE);
#define RPWORLDERROR(pluginID, code, ...) \
    _rpWorldErrorRaise(RWFILENAME, __LINE__, __func__, (pluginID), (code)__VA_OPT__(, ) __VA_ARGS__)
