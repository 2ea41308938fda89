// Replacing a file by another on Windows: the move replaces an existing
// target.
#include <windows.h>

#include "gamefiles.h"
#include "gwplatform.h"

RwBool FeReplaceFile(const RwChar *from, const RwChar *to) {
    RwChar hostFrom[MAX_PATH];
    RwChar hostTo[MAX_PATH];
    if (!_gwHostPath(from, hostFrom, sizeof hostFrom) || !_gwHostPath(to, hostTo, sizeof hostTo)) return FALSE;
    return MoveFileExA(hostFrom, hostTo, MOVEFILE_REPLACE_EXISTING) ? TRUE : FALSE;
}
