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

// Pumps the shell's frames: sixty turns, and on until three of them have
// rendered, for a minute at most (a turn renders only when it found no
// message, and on a loaded machine sixty turns may all find one); TRUE
// once three have. Takes the event hook for the count.
bool pumpUntilRendered(void);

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
