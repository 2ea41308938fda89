// The opening checks shared by the world plugin's public operations: the
// module must be open in some instance and the pointers given must not be
// null. On failure they raise the error under the module's id and return
// `failure` (left empty in functions returning nothing).
#pragma once

#include "rpworlderror.h"

#define RPCHECKOPEN(numInstances, pluginID, failure)   \
    do {                                               \
        if ((numInstances) == 0) {                     \
            RWERRORID((pluginID), E_RW_PLUGINNOTINIT); \
            return failure;                            \
        }                                              \
    } while (0)

#define RPCHECKNULL(isNull, pluginID, failure) \
    do {                                       \
        if (isNull) {                          \
            RWERRORID((pluginID), E_RW_NULLP); \
            return failure;                    \
        }                                      \
    } while (0)

// Raises E_RW_NOMEM for `bytes` under a module id, the count clamped to the
// message's signed 32-bit field.
#define RPNOMEM(pluginID, bytes)                                                  \
    RWERRORID((pluginID), E_RW_NOMEM,                                             \
              (RwInt32)((RwUInt64)(bytes) > 0x7FFFFFFFu ? 0x7FFFFFFFu : (bytes)))
