// Substitutes for the Win32 debugger output and registry where there are
// none: output goes to the standard error stream, and no registry value is
// ever found, so callers keep their defaults.
#include <cstdio>

#include "rwos.h"

void _rwOsDebugOutput(const RwChar *text) {
    if (text != nullptr) std::fputs(text, stderr);
}

RwBool _rwOsRegistryReadDword(const RwChar * /*keyPath*/, const RwChar * /*valueName*/,
                              RwInt32 * /*value*/) {
    return FALSE;
}
