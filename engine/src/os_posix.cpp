// Substitutes for the Win32 debugger output and registry where there are
// none: debugger output is dropped, and no registry value is ever found, so
// callers keep their defaults.
#include "rwos.h"

void _rwOsDebugOutput(const RwChar * /*text*/) {}

RwBool _rwOsRegistryReadDword(const RwChar * /*keyPath*/, const RwChar * /*valueName*/,
                              RwInt32 * /*value*/) {
    return FALSE;
}
