// Stands in for the audio tool: logs its exact command line.
#include "stublog_win32.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    StubLog("eco2wav.command", GetCommandLineA());
    return 0;
}
