// The program's host on Windows: the shell's window, engine and scene.
#include <windows.h>

#include "feloop.h"

namespace {

void showCursor(RwBool show) { ShowCursor(show ? TRUE : FALSE); }

}  // namespace

FeHostTable FeDefaultHost(void) { return FeHostTable{RsInitInstance, RsWindowDestroy, showCursor}; }
