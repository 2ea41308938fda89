// The silent run, for a script that enables no wizard page.
#include <windows.h>

#include "setup_win32.h"

bool SetupSilentRun() {
    SetupSettings &s = gSetup.script.settings;
    gSetup.owner = gSetup.background;
    gSetup.backupFolder = SetupExpandLeading(s.backupFolder, kSetupColumnFolder, gSetup.folders);
    if (!SetupInstall()) return false;
    SetupPostCopy();
    gSetup.installDone = true;
    // Only the script's program runs at the end of a silent run.
    s.launchFlag = 0;
    return SetupAskRestart();
}

bool SetupAskRestart() {
    if (gSetup.pendingList.empty()) return true;
    for (;;) {
        if (SetupMessage(15, nullptr) == kSetupAnswerOk) {
            gSetup.restartRequired = true;
            return true;
        }
        if (SetupMessage(0, gSetup.script.strings.product) == IDYES) {
            SetupUndoCopy();
            gSetup.installDone = false;
            return false;
        }
    }
}
