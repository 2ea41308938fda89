// The packager's boxes: the text goes to the debugger output, then into a
// message box without owner.
#include <windows.h>

#include "pkg.h"

void PkgShowPlatformMessage(const char *caption, const char *text) {
    OutputDebugStringA(text);
    MessageBoxA(nullptr, text, caption, MB_OK | MB_ICONEXCLAMATION);
}
