// Stands in for the second program: logs its command line, its folder and
// the show state its start-up information asks for.
#include "stublog_win32.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    StubLog("exe2.command", GetCommandLineA());
    StubLogCurrentFolder();
    STARTUPINFOA si;
    GetStartupInfoA(&si);
    char show[32];
    snprintf(show, sizeof show, "%u", (si.dwFlags & STARTF_USESHOWWINDOW) ? (unsigned)si.wShowWindow : 99u);
    StubLog("exe2.show", show);
    return 0;
}
