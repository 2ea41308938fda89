// The launcher's Windows shell: settings, splash, the game process, the
// results dialog and the hand-over of the hi-score address. One thread; the
// program-wide state lives in `launcher`.
#pragma once

#include <windows.h>

#include "launcher.h"

enum : int {
    kResultsDialog = 104,
    kSubmitButton = 1000,
    kQuitButton = 1001,
    kDetailList = 1002,
    kBeatenList = 1003,
    kTotalList = 1005,
    kPortraitControl = 1006,
    kPortraitCount = 21,
    // A Kelzamar.exe that still cannot be deleted after this many polls
    // (one a second) is left behind, so that the launcher goes on.
    kGameDeletePolls = 30,
};

#define LAUNCHER_SETTINGS_KEY "Software\\Gandrovia\\Kelzamar"
#define LAUNCHER_CAPTION "Gandrovia"

struct LauncherState {
    int32_t lang;                      // language index, read once at start
    HANDLE gameProcess;                // the started game, null once it has ended
    bool gameGone;                     // the game has ended and its file is gone
    int32_t failedDeletes;             // polls at which Kelzamar.exe could not be deleted
    HBITMAP portraits[kPortraitCount]; // "textures\CharN.bmp", null when missing
    HBITMAP background;                // "splash4.bmp" while the dialog is open
    ProgressRecord progress;           // the saved progress as last read
    bool progressValid;
    ResultsView view;                  // filled when the dialog opens, read by the submission
};

extern LauncherState launcher;

// ---- Settings (HKEY_CURRENT_USER\Software\Gandrovia\Kelzamar) ---------------

// A 4-byte value of `key`; a missing value, or one longer than 4 bytes, is
// written back as REG_DWORD `def` and `def` is returned. Shorter data reads
// zero-extended.
DWORD LauncherRegGetDword(HKEY key, const char *name, DWORD def);

// `lang` (default 0) and `userid` (default -1) of the settings key; when
// the key cannot be opened, the default, and nothing is written.
int32_t LauncherGetLang();
int32_t LauncherGetUserId();
// Reads `lang` into launcher.lang.
void LauncherLoadLang();

// Nonzero when the key opened and the value is a REG_SZ that fits `size`
// with its terminator; `buffer` then holds it. Otherwise `buffer` is
// emptied and 0 returned.
int LauncherRegGetString(HKEY root, const char *path, const char *name, char *buffer, DWORD size);

// ---- The game ----------------------------------------------------------------

// Writes Gandrovia.dat out as Kelzamar.exe and starts it with the command
// line "Kelzamar". Only a complete copy is started; a partial one is
// deleted. Reports nothing: without a game, the first poll goes on.
void LauncherStartGame();
// Dispatches messages and polls once a second until the game is gone.
void LauncherWaitGame();
// One poll: when the game has ended, deletes Kelzamar.exe.
void LauncherPollGame();

// ---- Splash, portraits, messages ------------------------------------------------

// Dispatches every message waiting for the thread.
void LauncherDispatchPending();
// A bitmap file of its own size as a DIB section; null when it cannot load.
HBITMAP LauncherLoadBitmap(const char *path);
// Shows `bitmap` centred in a popup for about ten seconds.
void LauncherSplashShow(HINSTANCE instance, HBITMAP bitmap);
void PortraitsLoad();
void PortraitsFree();

// Formats into 1024 bytes, adds "\r\n", sends the text to the debugger
// and shows it in a message box without owner; returns the box's answer.
int LauncherMessageBox(UINT type, const char *caption, const char *format, ...);

// ---- Results and submission -------------------------------------------------------

// Reads "data\VXLData.tad" into launcher.progress; true only for a file of
// exactly 1220 bytes with a matching checksum.
bool LauncherReadProgress();
INT_PTR CALLBACK ResultsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR ResultsDlgContent(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Builds the address from the settings and the results the dialog
// computed, and opens it.
void HiscoreSubmit();
// Asks the shell to open the address with its default action.
void LauncherOpenUrl(const char *address);
