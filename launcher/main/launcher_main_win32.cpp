// The launcher: splash, the game, its results and, on request, the
// hi-score submission.
#include "launcher_win32.h"

#include <mmsystem.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    timeBeginPeriod(1);
    LauncherLoadLang();
    PortraitsLoad();
    HBITMAP splash = LauncherLoadBitmap("splash1.bmp");
    if (splash != nullptr) {
        LauncherSplashShow(instance, splash);
        DeleteObject(splash);
    }
    LauncherStartGame();
    LauncherWaitGame();
    launcher.background = LauncherLoadBitmap("splash4.bmp");
    if (launcher.background != nullptr) {
        const INT_PTR result =
            DialogBoxParamA(instance, MAKEINTRESOURCEA(kResultsDialog), nullptr, ResultsDlgProc, 0);
        DeleteObject(launcher.background);
        launcher.background = nullptr;
        if (result == 0) HiscoreSubmit();
    }
    PortraitsFree();
    timeEndPeriod(1);
    return 0;
}
