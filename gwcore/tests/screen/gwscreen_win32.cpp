// The shell's frame on the display, for the screenshot check
// (scripts/wine/screenshot.py): RsInitInstance on the Direct3D driver with
// the dialog's first windowed mode chosen from a second thread, a clear
// colour that is not black and a few idle renders; then the client
// rectangle and probes all over it, which must all have that colour. The
// harness's "quit" line destroys the window. Checks that need no
// screenshot make the program exit with 1.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "gwcore.h"
#include "screenstart.h"

int main() {
    using gwscreen::check;
    if (!gwscreen::startShell()) return 1;

    GWClearColour = {40, 160, 220, 255};
    check(gwscreen::pumpUntilRendered(), "idle turns rendered");

    std::vector<gwscreen::Probe> probes;
    static char names[25][16];
    for (int y = 0; y < 5; y++) {
        for (int x = 0; x < 5; x++) {
            char *name = names[y * 5 + x];
            std::snprintf(name, sizeof names[0], "clear-%d-%d", x, y);
            probes.push_back({name, x * 639 / 4, y * 479 / 4, 40, 160, 220, 0});
        }
    }
    gwscreen::round(probes);
    RsWindowDestroy();
    check(RsGlobal.quit == 1, "the window's destruction set quit");
    std::fflush(stdout);
    return gwscreen::passed() ? 0 : 1;
}
