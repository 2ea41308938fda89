// The packager program: tool mode when the command line asks for a tool,
// else the first run of the package that it carries.
#include "pkg.h"
#include "pkgwin_win32.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    const PkgCommandLine line = PkgSplitCommandLine(GetCommandLineA());
    const int code = PkgRunTools(line);
    if (code >= 0) return code;
    return PkgFirstRun(instance, line.ownPath);
}
