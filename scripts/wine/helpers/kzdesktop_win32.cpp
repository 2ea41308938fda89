// Holds the Wine desktop of the prefix that the tests share, for as long as
// it runs (scripts/with-wine starts it when KZ_WINE_DESKTOP names it).
//
// Wine closes a desktop once its last program has ended, and the next
// program waits for Wine to start the desktop's window again. On a loaded
// machine Wine may give up that wait, and the program then gets no window
// at all (CreateWindow fails with no error code). With this program on the
// desktop, the desktop's window is started once and stays up.
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    // Asking for the desktop's window joins the desktop and has it made.
    GetDesktopWindow();
    for (;;) Sleep(INFINITE);
}
