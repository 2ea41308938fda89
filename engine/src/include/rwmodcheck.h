// The opening checks shared by the public operations of engine modules and
// plugins: the module must be open in some instance and the pointers given
// must not be null. On failure they raise the error under the module's id
// and return `failure` (leave it empty in functions returning nothing).
#pragma once

#include "rwerror.h"

#define RWCHECKOPEN(numInstances, pluginID, failure)     \
    do {                                                 \
        if ((numInstances) == 0) {                       \
            RWERRORID((pluginID), E_RW_PLUGINNOTINIT);   \
            return failure;                              \
        }                                                \
    } while (0)

#define RWCHECKNULL(isNull, pluginID, failure) \
    do {                                       \
        if (isNull) {                          \
            RWERRORID((pluginID), E_RW_NULLP); \
            return failure;                    \
        }                                      \
    } while (0)
