// The opening checks shared by the world plugin's public operations: the
// module must be open in some instance and the pointers given must not be
// null. On failure they raise the error under the module's id and return
// `failure` (left empty in functions returning nothing).
#pragma once

#include "rpworlderror.h"
#include "rwmodcheck.h"

// The world plugin uses the engine's own module checks.
#define RPCHECKOPEN RWCHECKOPEN
#define RPCHECKNULL RWCHECKNULL

// Raises E_RW_NOMEM for `bytes` under a module id, the count clamped to the
// message's signed 32-bit field.
#define RPNOMEM(pluginID, bytes)                                                  \
    RWERRORID((pluginID), E_RW_NOMEM,                                             \
              (RwInt32)((RwUInt64)(bytes) > 0x7FFFFFFFu ? 0x7FFFFFFFu : (bytes)))
