// Replacing a file by another on systems whose rename replaces at once.
#include <cstdio>

#include "gamefiles.h"
#include "gwplatform.h"

RwBool FeReplaceFile(const RwChar *from, const RwChar *to) {
    RwChar hostFrom[260];
    RwChar hostTo[260];
    if (!_gwHostPath(from, hostFrom, sizeof hostFrom) || !_gwHostPath(to, hostTo, sizeof hostTo)) return FALSE;
    return std::rename(hostFrom, hostTo) == 0 ? TRUE : FALSE;
}
