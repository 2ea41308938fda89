// What the screenshot programs of the shell share: starting the shell on
// the Direct3D driver with the device dialog answered, checks that make
// the program fail without a screenshot, and one round of the screenshot
// protocol (scripts/wine/screenshot.py).
#pragma once

#include <vector>

#include "gwcore.h"

namespace gwscreen {

// Records a failed check and prints it.
void check(bool condition, const char *what);
// FALSE once a check failed.
bool passed(void);

// RsInitInstance with the dialog's first windowed mode chosen from a
// second thread; TRUE when the shell runs in a window.
bool startShell(void);

struct Probe {
    const char *name;
    int x, y;
    int red, green, blue;
    int tolerance;  // 0: the script's default
};

// Prints the client rectangle and the probes, "ready", and waits for the
// script's answer line.
void round(const std::vector<Probe> &probes);

}  // namespace gwscreen
