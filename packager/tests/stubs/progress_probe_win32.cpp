// Drives the unzip engine's outside progress: extracts every member of the
// archive named first on the command line into the folder named second,
// with the progress program, its title the third word.
#include <string.h>

#include <string>

#include "stublog_win32.h"
#include "tzunzip.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    if (__argc < 4) return 2;
    std::string archive = __argv[1], folder = __argv[2], title = __argv[3];
    char everything[] = "*.*";
    if (!UnzipProcessAttach(nullptr) || !UnzipThreadAttach()) return 3;
    UNZIPZINFO info;
    memset(&info, 0, sizeof info);
    UNZIPCMDSTRUCT cmd;
    PkgUnzipCmdInit(&cmd);
    cmd.lpszZIPFile = &archive[0];
    cmd.zInfo = &info;
    cmd.Function = UNZIP_EXTRACTFILES;
    cmd.lpszFilespec = everything;
    cmd.lpszDestination = &folder[0];
    cmd.lpszExtProgTitle = &title[0];
    cmd.wUnzipSubOptions = UNZIP_OPT_PROGRAM;
    const int code = UnzipCommand(&cmd);
    char text[16];
    snprintf(text, sizeof text, "%d", code);
    StubLog("probe.result", text);
    UnzipThreadDetach();
    UnzipProcessDetach();
    return code;
}
